/*
 * Parses JSON by recursive descent with a single cursor that only moves forward. readJson clears
 * the target and hands it to a Reader, whose document() demands one value and then the end of the
 * text. read() chooses the parser by the first character, and objects and arrays call it again for
 * their contents. Any fault returns false through all levels, and the cursor then gives the offset
 * for the message. Values are filled in while reading, so after a failure the target may hold a
 * part of the text.
 */
#include "support/json_reader.h"

#include <cstdlib>

namespace {

class Reader {
 public:
  explicit Reader(const std::string& text) : s_(text) {}

  bool document(JsonValue* value) {
    space();
    if (!read(value, 0)) return false;
    space();
    // Refuses anything after the value, as in "1 2".
    return at_ == s_.size();
  }
  std::size_t offset() const { return at_; }

 private:
  void space() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\r' || s_[at_] == '\t'))
      ++at_;
  }
  bool literal(const char* word) {
    std::size_t n = 0;
    while (word[n]) ++n;
    // compare() stops at the end of the text, so a cut-off word such as "tru" is simply unequal.
    if (s_.compare(at_, n, word) != 0) return false;
    at_ += n;
    return true;
  }
  bool read(JsonValue* v, int depth) {
    // Limits the recursion, and so the stack, on deeply nested input: the outermost value has
    // depth 0 and depth 65 is refused.
    if (depth > 64 || at_ >= s_.size()) return false;
    const char c = s_[at_];
    if (c == '{') return object(v, depth);
    if (c == '[') return array(v, depth);
    if (c == '"') {
      v->kind = JsonValue::Kind::string;
      return string(&v->text);
    }
    if (c == 't' || c == 'f') {
      v->kind = JsonValue::Kind::boolean;
      v->boolean = c == 't';
      return literal(c == 't' ? "true" : "false");
    }
    // The kind needs no setting, since each value read into is newly made and starts as null.
    if (c == 'n') return literal("null");
    return number(v);
  }
  bool object(JsonValue* v, int depth) {
    v->kind = JsonValue::Kind::object;
    ++at_;
    space();
    // The empty object is settled here, so in the loop a name is required after every comma and
    // {"a":1,} fails.
    if (at_ < s_.size() && s_[at_] == '}') return ++at_, true;
    for (;;) {
      space();
      std::string name;
      if (at_ >= s_.size() || s_[at_] != '"' || !string(&name)) return false;
      if (v->members.count(name)) return false;  // a name twice is a fault of the writer
      space();
      if (at_ >= s_.size() || s_[at_++] != ':') return false;
      space();
      if (!read(&v->members[name], depth + 1)) return false;
      space();
      if (at_ >= s_.size()) return false;
      if (s_[at_] == '}') return ++at_, true;
      if (s_[at_++] != ',') return false;
    }
  }
  bool array(JsonValue* v, int depth) {
    v->kind = JsonValue::Kind::array;
    ++at_;
    space();
    if (at_ < s_.size() && s_[at_] == ']') return ++at_, true;
    for (;;) {
      space();
      v->items.emplace_back();
      // The pointer stays valid during the call, because nested reads grow the lists of the new
      // item and not this one.
      if (!read(&v->items.back(), depth + 1)) return false;
      space();
      if (at_ >= s_.size()) return false;
      if (s_[at_] == ']') return ++at_, true;
      if (s_[at_++] != ',') return false;
    }
  }
  // Example for two bytes: 0xFC gives 0xC0 | 3 = 0xC3 and 0x80 | 0x3C = 0xBC.
  static void appendUtf8(unsigned code, std::string* out) {
    if (code < 0x80) {
      *out += static_cast<char>(code);
    } else if (code < 0x800) {
      *out += static_cast<char>(0xC0 | (code >> 6));
      *out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      *out += static_cast<char>(0xE0 | (code >> 12));
      *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  // Expects the cursor on the opening quote and leaves it behind the closing one. Bytes from 0x80
  // up are copied unchanged.
  bool string(std::string* out) {
    ++at_;
    while (at_ < s_.size()) {
      const unsigned char c = static_cast<unsigned char>(s_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') {
        *out += static_cast<char>(c);
        continue;
      }
      if (at_ >= s_.size()) return false;
      const char e = s_[at_++];
      switch (e) {
        case '"': *out += '"'; break;
        case '\\': *out += '\\'; break;
        case '/': *out += '/'; break;
        case 'b': *out += '\b'; break;
        case 'f': *out += '\f'; break;
        case 'n': *out += '\n'; break;
        case 'r': *out += '\r'; break;
        case 't': *out += '\t'; break;
        case 'u': {
          if (at_ + 4 > s_.size()) return false;
          unsigned code = 0;
          for (int k = 0; k < 4; ++k) {
            const char h = s_[at_++];
            code <<= 4;
            if (h >= '0' && h <= '9') code |= h - '0';
            else if (h >= 'a' && h <= 'f') code |= h - 'a' + 10;
            else if (h >= 'A' && h <= 'F') code |= h - 'A' + 10;
            else return false;
          }
          appendUtf8(code, out);
          break;
        }
        default: return false;
      }
    }
    return false;
  }
  bool number(JsonValue* v) {
    const std::size_t start = at_;
    if (at_ < s_.size() && s_[at_] == '-') ++at_;
    auto digits = [&] {
      const std::size_t from = at_;
      while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
      return at_ > from;
    };
    // A leading zero stands alone: in "01" the number ends after the 0, and the caller then fails
    // on the 1.
    if (at_ < s_.size() && s_[at_] == '0') ++at_;
    else if (!digits()) return false;
    if (at_ < s_.size() && s_[at_] == '.') {
      ++at_;
      if (!digits()) return false;
    }
    if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
      ++at_;
      if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-')) ++at_;
      if (!digits()) return false;
    }
    v->kind = JsonValue::Kind::number;
    // strtod also takes forms such as "inf" or hexadecimal, so it gets only the stretch already
    // checked above.
    v->number = std::strtod(s_.substr(start, at_ - start).c_str(), nullptr);
    return true;
  }

  const std::string& s_;
  std::size_t at_ = 0;
};

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& name) const {
  // One shared null value that lives on, so lookups can be chained through missing members.
  static const JsonValue none;
  auto it = members.find(name);
  return it == members.end() ? none : it->second;
}

bool readJson(const std::string& text, JsonValue* value, std::string* error) {
  Reader reader(text);
  *value = JsonValue();
  if (reader.document(value)) return true;
  if (error) *error = "not JSON at offset " + std::to_string(reader.offset());
  return false;
}
