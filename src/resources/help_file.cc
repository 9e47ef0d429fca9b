/*
 * Turns the text of a help file into topics and finds them again by name, context number or
 * keyword. Loading reads the file in one piece and hands it to the parser, which opens a topic at
 * each "@@ " header and appends the lines below it to that topic's body. The lookup maps hold
 * positions in the topic list, not pointers, so they stay valid while the list grows and when it
 * is moved. Pointers returned by the lookups last only until the next successful parse.
 */
#include "resources/help_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/file_names.h"
#include "common/file_system.h"

namespace {

std::string trim(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  std::size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// Keeps empty parts: "a||b" gives "a", "" and "b", and an empty text gives one empty part. Header
// fields rely on this to keep their positions when one is left blank.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

bool parseContexts(const std::string& field, std::vector<long>* contexts) {
  for (const std::string& word : split(field, ' ')) {
    if (word.empty()) continue;
    // Digits only, so a sign or a tab refuses the whole field.
    if (word.find_first_not_of("0123456789") != std::string::npos || word.size() > 10) return false;
    long value = std::strtol(word.c_str(), nullptr, 10);
    if (value > 2147483647L) return false;
    contexts->push_back(value);
  }
  return true;
}

}  // namespace

bool HelpFile::parse(const std::string& text, std::string* error) {
  // Everything is built in locals and moved into the members at the very end, so a failed parse
  // leaves the topics of an earlier one in place.
  std::vector<HelpTopic> topics;
  std::map<long, std::size_t> contexts;
  std::map<std::string, std::size_t> names;
  std::vector<std::string> lines = split(text, '\n');
  auto fail = [&](std::size_t line, const std::string& why) {
    *error = "Zeile " + std::to_string(line + 1) + ": " + why;
    return false;
  };
  if (lines.empty() || trim(lines[0]) != kHelpSignature)
    return fail(0, "keine LumoRask-Hilfedatei");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.compare(0, 3, "@@ ") == 0) {
      // The title is the rest of the line and may hold "|" itself.
      std::vector<std::string> fields = split(line.substr(3), '|');
      if (fields.size() < 4) return fail(i, "Kopfzeile braucht vier Felder");
      for (std::size_t k = 4; k < fields.size(); ++k) fields[3] += "|" + fields[k];
      HelpTopic topic;
      topic.name = trim(fields[0]);
      if (topic.name.empty()) return fail(i, "Thema ohne Namen");
      if (names.count(topic.name)) return fail(i, "Thema doppelt: " + topic.name);
      if (!parseContexts(fields[1], &topic.contexts)) return fail(i, "ungültige Kontextnummer");
      for (const std::string& keyword : split(fields[2], ';'))
        if (!trim(keyword).empty()) topic.keywords.push_back(trim(keyword));
      topic.title = trim(fields[3]);
      names[topic.name] = topics.size();
      // Numbers are entered one by one, so a number repeated within one header is refused like one
      // taken by an earlier topic. The topic is pushed afterwards, which makes topics.size() its
      // coming position.
      for (long context : topic.contexts) {
        if (contexts.count(context)) return fail(i, "Kontextnummer doppelt");
        contexts[context] = topics.size();
      }
      topics.push_back(std::move(topic));
    } else if (topics.empty()) {
      if (!trim(line).empty()) return fail(i, "Text vor dem ersten Thema");
    } else {
      topics.back().html += line;
      topics.back().html += '\n';
    }
  }
  topics_ = std::move(topics);
  byContext_ = std::move(contexts);
  byName_ = std::move(names);
  return true;
}

const HelpTopic* HelpFile::byName(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &topics_[it->second];
}

const HelpTopic* HelpFile::byContext(long context) const {
  auto it = byContext_.find(context);
  return it == byContext_.end() ? nullptr : &topics_[it->second];
}

const HelpTopic* HelpFile::byKeyword(const std::string& keyword) const {
  const std::string wanted = upperAscii(trim(keyword));
  if (wanted.empty()) return nullptr;
  for (const HelpTopic& topic : topics_)
    for (const std::string& word : topic.keywords)
      if (upperAscii(word) == wanted) return &topic;
  // A second pass, so that an exact match in a later topic beats a mere beginning in an earlier
  // one: "druck" finds the topic with "Druck" even if "Drucken" comes first.
  for (const HelpTopic& topic : topics_)
    for (const std::string& word : topic.keywords)
      if (upperAscii(word).compare(0, wanted.size(), wanted) == 0) return &topic;
  return nullptr;
}

IoCode loadHelpFile(const std::string& path, HelpFile* file, std::string* error) {
  std::unique_ptr<File> handle;
  IoCode code = fileSystem().open(path, OpenMode::read, &handle);
  // Failures to open, size or read the file return their code and leave `*error` as it was.
  if (code != kIoOk) return code;
  std::uint64_t size = 0;
  code = handle->size(&size);
  if (code != kIoOk) return code;
  if (size > kMaxHelpFileSize) {
    *error = "Hilfedatei zu groß";
    return kIoReadFault;
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  // An empty file skips the read and then fails in the parser for want of the signature.
  if (size > 0) {
    code = handle->readAt(0, &text[0], text.size());
    if (code != kIoOk) return code;
  }
  handle->close();
  return file->parse(text, error) ? kIoOk : kIoReadFault;
}
