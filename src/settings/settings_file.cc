// The keys of LumoRask.INI and their value forms.
#include "settings/settings_file.h"

#include <climits>
#include <cstdint>

#include "common/atomic_write.h"
#include "common/file_names.h"
#include "common/file_system.h"
#include "common/prompts.h"
#include "common/string_table.h"
#include "settings/character_set_journal.h"
#include "settings/ini_file.h"
#include "settings/ini_file_io.h"

namespace {

// Turns the text of the INI file into the fields of Settings and back. For reading, one Reader
// looks up each key by its string number and falls back to the values of a default-built Settings.
// For writing, each function loads the file afresh through updateIni, sets its own keys and writes
// the whole file back, so the writers share nothing but the file. A pending character-set switch
// is finished before the settings are loaded, and that step may itself call writeCharacterSet
// here.
const char kMainSection[] = "LumoRask";
const char kFontSection[] = "Font";
const char kCharsetSection[] = "Zeichensatz";

// String numbers of the keys.
enum Key {
  // stringText turns these numbers into the key names used in the file, so a changed number reads
  // and writes a different key. The right margin stands outside the run of the other margins.
  kWorkdayStart = 91, kWorkdayEnd = 92, kSaturdayStart = 93, kSaturdayEnd = 94,
  kFreeDayStart = 95, kFreeDayEnd = 96, kMarginLeft = 97, kMarginTop = 98,
  kMarginBottom = 99, kPrintDepartment = 100, kPrintAreas = 101, kMarginRight = 105,
  kHeight = 107, kWidth = 108, kEscapement = 109, kOrientation = 110, kWeight = 111,
  kItalic = 112, kUnderline = 113, kStrikeOut = 114, kCharSet = 115, kOutPrecision = 116,
  kClipPrecision = 117, kQuality = 118, kPitchAndFamily = 119, kFaceName = 120,
  kCharacterSet = 121,
};

// The leading integer of a value, as the platform's profile reader takes
// it: "12abc" is 12, "abc" is 0.
long leadingInteger(const std::string& text, bool* overflow) {
  std::size_t i = 0;
  bool negative = false;
  // One sign is taken at most: "-12" gives -12, "+7" gives 7, and a lone "-" gives 0.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  *overflow = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Stopping here keeps `value` far from the limit of long however many digits follow. The bound
    // lies above the 16-bit range, so 70000 still passes and is refused by the caller.
    if (value > 100000) {
      *overflow = true;
      return 0;
    }
  }
  return negative ? -value : value;
}

class Reader {
 public:
  explicit Reader(const IniFile& ini) : ini_(ini) {}

  // The fallback covers a missing key and a number outside 16 bits, such as 40000. Text without a
  // leading number is neither, so "abc" gives 0 and not the fallback.
  std::int16_t int16(const char* section, int key, std::int16_t fallback) const {
    std::string text;
    if (!ini_.value(section, stringText(key), &text)) return fallback;
    bool overflow = false;
    const long value = leadingInteger(text, &overflow);
    if (overflow || value < INT16_MIN || value > INT16_MAX) return fallback;
    return static_cast<std::int16_t>(value);
  }

  // A time of the working hours in minutes: a whole number, or hours and
  // minutes as "HH:MM", on the five-minute grid within 0..1440, or -1 for
  // a field left empty in the dialog. Anything else (451, "00:-5", "24:01",
  // a trailing word) keeps the default.
  std::int16_t timeOfDay(const char* section, int key, std::int16_t fallback) const {
    std::string text;
    if (!ini_.value(section, stringText(key), &text)) return fallback;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    text = text.substr(start);
    const auto digits = [](const std::string& part) {
      // The limit of four digits is enough for 1440 and keeps `value` at 9999 or less. An empty
      // part counts as invalid, so ":30" and "8:" both fail.
      if (part.empty() || part.size() > 4) return -1;
      int value = 0;
      for (char c : part) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
      }
      return value;
    };
    if (text == "-1") return -1;
    // From here on -1 means "not understood" and ends in the fallback; the real "no time" value
    // has already returned above.
    int minutes = -1;
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
      minutes = digits(text);
    } else {
      const int hours = digits(text.substr(0, colon));
      const int rest = digits(text.substr(colon + 1));
      // The length test demands exactly two minute digits: "8:30" has its colon at 1 and size 4,
      // giving 510, while "8:5" has size 3 and is refused.
      if (hours >= 0 && rest >= 0 && rest <= 59 && colon + 3 == text.size()) {
        minutes = hours * 60 + rest;
      }
    }
    if (minutes < 0 || minutes > 1440 || minutes % 5 != 0) return fallback;
    return static_cast<std::int16_t>(minutes);
  }

  // Masking follows the 16-bit range check: 300 becomes 44 and -1 becomes 255, but 40000 gives the
  // fallback.
  std::uint8_t byte(const char* section, int key, std::uint8_t fallback) const {
    return static_cast<std::uint8_t>(int16(section, key, fallback) & 0xFF);
  }

  std::string text(const char* section, int key, std::size_t maxLength) const {
    std::string text;
    if (!ini_.value(section, stringText(key), &text)) return std::string();
    if (text.size() > maxLength) text.resize(maxLength);
    return text;
  }

  // Tells a missing key from one with an empty value, which text() returns alike.
  bool has(const char* section, int key) const {
    std::string text;
    return ini_.value(section, stringText(key), &text);
  }

 private:
  // Held by reference, so the IniFile must outlive the Reader.
  const IniFile& ini_;
};

// Loads the file, lets `change` set its keys and writes it back whole.
template <typename Change>
bool updateIni(const std::string& path, Change change) {
  // Loading again before each write picks up lines changed since the start of the run. If loading
  // fails, nothing is written, because an empty `ini` would replace the user's file.
  IniFile ini;
  if (!loadIniFile(path, &ini)) return false;
  change(ini);
  return writeIniFile(path, ini);
}

// The int parameter also widens the font's byte fields, so they are written as decimal numbers and
// not as characters.
void setNumber(IniFile& ini, const char* section, int key, int value) {
  ini.setValue(section, stringText(key), std::to_string(value));
}

}  // namespace

std::string settingsFilePath(const std::string& directory) {
  return directory + kSettingsFileName;
}

// Only the first five bytes count, so "ascii-x" is ASCII too. Every other text, even an empty one,
// gives ANSI.
CharacterSet characterSetFromText(const std::string& text) {
  return upperAscii(text.substr(0, 5)) == "ASCII" ? CharacterSet::ascii : CharacterSet::ansi;
}

// The journal of the switch writes these words and compares them exactly when it is parsed, so a
// new spelling here must be matched there.
const char* characterSetText(CharacterSet set) {
  return set == CharacterSet::ascii ? "ASCII" : "ANSI";
}

bool readSettings(const std::string& path, Settings* settings) {
  WaitCursor wait;
  // A character-set switch cut by a crash after its commit is finished
  // first, so that the setting read below is the one the files are in.
  finishCharacterSetChange(directoryOf(path));
  IniFile ini;
  // The fields are filled even when this is false, so the caller gets usable settings together
  // with the failure.
  const bool read = loadIniFile(path, &ini);
  const Reader in(ini);
  // Fallbacks come from a fresh object and not from `*settings`, so a value held there before the
  // call does not survive a missing key.
  const Settings defaults;
  Settings& s = *settings;

  WorkingHours& hours = s.workingHours;
  const WorkingHours& h0 = defaults.workingHours;
  hours.workdayStart = in.timeOfDay(kMainSection, kWorkdayStart, h0.workdayStart);
  hours.workdayEnd = in.timeOfDay(kMainSection, kWorkdayEnd, h0.workdayEnd);
  hours.saturdayStart = in.timeOfDay(kMainSection, kSaturdayStart, h0.saturdayStart);
  hours.saturdayEnd = in.timeOfDay(kMainSection, kSaturdayEnd, h0.saturdayEnd);
  hours.freeDayStart = in.timeOfDay(kMainSection, kFreeDayStart, h0.freeDayStart);
  hours.freeDayEnd = in.timeOfDay(kMainSection, kFreeDayEnd, h0.freeDayEnd);

  s.marginLeft = in.int16(kMainSection, kMarginLeft, defaults.marginLeft);
  s.marginRight = in.int16(kMainSection, kMarginRight, defaults.marginRight);
  s.marginTop = in.int16(kMainSection, kMarginTop, defaults.marginTop);
  s.marginBottom = in.int16(kMainSection, kMarginBottom, defaults.marginBottom);
  // Any number but 0 switches the option on. A missing key also means on, but text such as "abc"
  // reads as 0 and switches it off.
  s.printDepartment = in.int16(kMainSection, kPrintDepartment, 1) != 0;
  s.printAreas = in.int16(kMainSection, kPrintAreas, defaults.printAreas);

  PrinterFont& font = s.printerFont;
  const PrinterFont& f0 = defaults.printerFont;
  font.height = in.int16(kFontSection, kHeight, f0.height);
  font.width = in.int16(kFontSection, kWidth, f0.width);
  font.escapement = in.int16(kFontSection, kEscapement, f0.escapement);
  font.orientation = in.int16(kFontSection, kOrientation, f0.orientation);
  font.weight = in.int16(kFontSection, kWeight, f0.weight);
  font.italic = in.byte(kFontSection, kItalic, f0.italic);
  font.underline = in.byte(kFontSection, kUnderline, f0.underline);
  font.strikeOut = in.byte(kFontSection, kStrikeOut, f0.strikeOut);
  font.charSet = in.byte(kFontSection, kCharSet, f0.charSet);
  font.outPrecision = in.byte(kFontSection, kOutPrecision, f0.outPrecision);
  font.clipPrecision = in.byte(kFontSection, kClipPrecision, f0.clipPrecision);
  font.quality = in.byte(kFontSection, kQuality, f0.quality);
  font.pitchAndFamily = in.byte(kFontSection, kPitchAndFamily, f0.pitchAndFamily);
  font.faceName = in.text(kFontSection, kFaceName, kMaxFaceNameLength);

  // A missing key means ASCII, whereas characterSetFromText would turn the empty text into ANSI;
  // hence the separate test.
  s.characterSet = in.has(kCharsetSection, kCharacterSet)
                       ? characterSetFromText(in.text(kCharsetSection, kCharacterSet, 5))
                       : CharacterSet::ascii;
  return read;
}

// Times go out as plain minutes, so a hand-written "08:30" comes back as 510. An empty time is
// written as -1, which timeOfDay accepts.
bool writeWorkingHours(const std::string& path, const Settings& settings) {
  const WorkingHours& h = settings.workingHours;
  return updateIni(path, [&](IniFile& ini) {
    setNumber(ini, kMainSection, kWorkdayStart, h.workdayStart);
    setNumber(ini, kMainSection, kWorkdayEnd, h.workdayEnd);
    setNumber(ini, kMainSection, kSaturdayStart, h.saturdayStart);
    setNumber(ini, kMainSection, kSaturdayEnd, h.saturdayEnd);
    setNumber(ini, kMainSection, kFreeDayStart, h.freeDayStart);
    setNumber(ini, kMainSection, kFreeDayEnd, h.freeDayEnd);
  });
}

// Margins and font go through one updateIni call, so they reach the file in a single replacement.
// New keys are added at the end of their section, which makes the order of these calls the order
// in a new file.
bool writePrintSettings(const std::string& path, const Settings& settings) {
  const PrinterFont& f = settings.printerFont;
  return updateIni(path, [&](IniFile& ini) {
    setNumber(ini, kMainSection, kMarginLeft, settings.marginLeft);
    setNumber(ini, kMainSection, kMarginRight, settings.marginRight);
    setNumber(ini, kMainSection, kMarginTop, settings.marginTop);
    setNumber(ini, kMainSection, kMarginBottom, settings.marginBottom);
    ini.setValue(kMainSection, stringText(kPrintDepartment), settings.printDepartment ? "1" : "0");
    setNumber(ini, kMainSection, kPrintAreas, settings.printAreas);
    setNumber(ini, kFontSection, kHeight, f.height);
    setNumber(ini, kFontSection, kWidth, f.width);
    setNumber(ini, kFontSection, kEscapement, f.escapement);
    setNumber(ini, kFontSection, kOrientation, f.orientation);
    setNumber(ini, kFontSection, kWeight, f.weight);
    setNumber(ini, kFontSection, kItalic, f.italic);
    setNumber(ini, kFontSection, kUnderline, f.underline);
    setNumber(ini, kFontSection, kStrikeOut, f.strikeOut);
    setNumber(ini, kFontSection, kCharSet, f.charSet);
    setNumber(ini, kFontSection, kOutPrecision, f.outPrecision);
    setNumber(ini, kFontSection, kClipPrecision, f.clipPrecision);
    setNumber(ini, kFontSection, kQuality, f.quality);
    setNumber(ini, kFontSection, kPitchAndFamily, f.pitchAndFamily);
    // A face name with a line break would end the line and start another.
    std::string face = f.faceName.substr(0, kMaxFaceNameLength);
    for (char& c : face)
      if (c == '\r' || c == '\n') c = ' ';
    ini.setValue(kFontSection, stringText(kFaceName), face);
  });
}

// Takes nothing but characterSet from `settings`. The journal relies on this: it passes an
// otherwise default Settings, which must not reset other keys.
bool writeCharacterSet(const std::string& path, const Settings& settings) {
  return updateIni(path, [&](IniFile& ini) {
    ini.setValue(kCharsetSection, stringText(kCharacterSet),
                 characterSetText(settings.characterSet));
  });
}
