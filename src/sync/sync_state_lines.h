// The records of the sync's state and how one of them is written as a line
// of LUMOSYNC.DAT (sync_state.h), which LUMOSYNC.IDX (state_index_file.h)
// keeps as they are: fields separated by TAB, "%", TAB, CR, LF, DEL and
// every byte below 0x20 in a field written as %XX.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SyncItem {
  std::string uid;
  std::int16_t area = 0;
  std::string href;  // absolute URL
  std::string etag;
  std::uint64_t fingerprint = 0;
  bool series = false;
  // Sent after the collection's sync token was taken: a server may leave
  // out of its changes what was both added and removed since the token,
  // so the next fetch asks for it by name.
  bool unconfirmed = false;

  bool operator==(const SyncItem& o) const {
    return uid == o.uid && area == o.area && href == o.href && etag == o.etag &&
           fingerprint == o.fingerprint && series == o.series && unconfirmed == o.unconfirmed;
  }
  bool operator!=(const SyncItem& o) const { return !(*this == o); }
};

// Where the server's text of a resource lies in LUMOSYNC.ICS.
struct ServerCopyRef {
  std::string etag;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;

  bool operator==(const ServerCopyRef& o) const {
    return etag == o.etag && offset == o.offset && length == o.length;
  }
  bool operator!=(const ServerCopyRef& o) const { return !(*this == o); }
};

// One line (without its LF) of these fields; the first is the line's kind
// and is written as it is.
std::string stateLine(std::initializer_list<std::string> fields);
// The fields of a line. False for a bad %-sequence.
bool splitStateLine(const std::string& line, std::vector<std::string>* fields);

// "item  UID  AREA  URL  ETAG  FINGERPRINT(16 hex)  FLAGS"
std::string itemLine(const SyncItem& item);
bool itemFromFields(const std::vector<std::string>& f, SyncItem* item);
// "copy  URL  ETAG  OFFSET  LENGTH"
std::string copyLine(const std::string& href, const ServerCopyRef& ref);
bool copyFromFields(const std::vector<std::string>& f, std::string* href, ServerCopyRef* ref);

// Small readers shared by the state's files.
bool readStateArea(const std::string& text, std::int16_t* area);
bool readStateNumber(const std::string& text, std::uint64_t* value);
