// A small JSON reader for checking lumo's --json output: it accepts only
// well-formed JSON (RFC 8259), so a test that reads the output also checks
// that it is JSON.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

struct JsonValue {
  enum class Kind { null, boolean, number, string, array, object };
  Kind kind = Kind::null;
  bool boolean = false;
  double number = 0;
  std::string text;  // of a string, UTF-8
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;

  bool isNull() const { return kind == Kind::null; }
  bool has(const std::string& name) const { return members.count(name) != 0; }
  // The member `name`; a null value when there is none.
  const JsonValue& operator[](const std::string& name) const;
  const JsonValue& operator[](std::size_t index) const { return items.at(index); }
  std::size_t size() const { return kind == Kind::array ? items.size() : members.size(); }
};

// False (with the offset of the fault in `*error`) unless `text` is one JSON
// value, optionally surrounded by white space.
bool readJson(const std::string& text, JsonValue* value, std::string* error = nullptr);
