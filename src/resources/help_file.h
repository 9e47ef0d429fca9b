// The help file LumoRask.HLP: German HTML topics, each reachable by a name
// (for links between topics), by any number of help context numbers and by
// keywords.
//
// The file is UTF-8 text:
//   line 1            "LumoRask-Hilfe 1"
//   "@@ " header      "@@ name | context context ... | keyword; keyword | title"
//                     (the title is the rest of the line, "|" included)
//   following lines   the topic's HTML body, up to the next header
// Lines before the first header other than the signature, and a body
// without a header, are errors. Context numbers are decimal 0..2^31-1.
// A link "#name" in a body leads to the topic of that name. The topics
// named "index" and "hilfe" are the index and the help on using help.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "common/io_error.h"

struct HelpTopic {
  std::string name;
  std::vector<long> contexts;
  std::vector<std::string> keywords;
  std::string title;
  std::string html;
};

constexpr const char* kHelpSignature = "LumoRask-Hilfe 1";
constexpr const char* kHelpIndexTopic = "index";
constexpr const char* kHelpOnHelpTopic = "hilfe";
// A help file larger than this is refused unread.
constexpr std::size_t kMaxHelpFileSize = 8 * 1024 * 1024;

class HelpFile {
 public:
  // Parses the whole text; on failure keeps nothing and tells, in
  // `*error`, the line number and what was wrong.
  bool parse(const std::string& text, std::string* error);

  const HelpTopic* byName(const std::string& name) const;
  const HelpTopic* byContext(long context) const;
  // The first topic with that keyword, compared with a-z folded to A-Z;
  // failing that, the first whose keyword begins with it.
  const HelpTopic* byKeyword(const std::string& keyword) const;
  const std::vector<HelpTopic>& topics() const { return topics_; }
  bool empty() const { return topics_.empty(); }

 private:
  std::vector<HelpTopic> topics_;
  std::map<long, std::size_t> byContext_;
  std::map<std::string, std::size_t> byName_;
};

// Reads and parses the file. kIoOk on success; a read failure gives its
// code; a file that is too large or does not parse gives kIoReadFault and
// the reason in `*error`.
IoCode loadHelpFile(const std::string& path, HelpFile* file, std::string* error);
