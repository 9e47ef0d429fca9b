// The server's own text of each resource the sync took from it, kept in
// LUMOSYNC.ICS beside the store, so that a change made here goes back as
// that text with only the changed properties replaced (event_patch.h) and
// nothing a colleague entered is lost.
//
// The file only grows while the sync runs: each copy is appended as one
// record "LUMOCOPY <href length> <etag length> <text length>\n", the href,
// the ETag and the text, so a run writes in proportion to what it fetched.
// The state (sync_state.h) says where each href's copy lies; a copy is read
// only when its record names the same href and ETag, so a copy that a cut
// left unreferenced or a reference that points at the wrong place counts as
// missing, never as another resource's text. `compact` rewrites the file
// with the live copies once the dead ones outweigh them.
//
// Durability: `sync` makes the appended records durable; the run calls it
// before it writes a state that refers to them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "common/file_names.h"
#include "common/file_system.h"
#include "sync/sync_state.h"

class ServerCopies {
 public:
  explicit ServerCopies(std::string path) : path_(std::move(path)) {}
  ServerCopies(const ServerCopies&) = delete;
  ServerCopies& operator=(const ServerCopies&) = delete;

  // False with a message (UTF-8) when the file cannot be written.
  bool add(const std::string& href, const std::string& etag, const std::string& ics,
           ServerCopyRef* ref, std::string* why);
  // False when there is no such copy (or it cannot be read).
  bool read(const std::string& href, const ServerCopyRef& ref, std::string* ics);
  bool sync(std::string* why);
  // Whether `compact` would rewrite the file, for copies that name `live`
  // bytes of it. False when the file cannot be opened.
  bool wantsCompaction(std::uint64_t live, bool* wanted, std::string* why);
  // Rewrites the file with the copies `refs` names (their offsets change)
  // when it holds more than twice their size; a no-op otherwise.
  bool compact(std::map<std::string, ServerCopyRef>* refs, std::string* why);

 private:
  bool openForAppend(std::string* why);
  std::string path_;
  std::unique_ptr<File> file_;
  std::uint64_t size_ = 0;
  bool dirty_ = false;
};
