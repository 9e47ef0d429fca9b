// Reading the calendar definition file into a Calendar.
#include <cstring>

#include "calendar/calendar_definition.h"
#include "common/codepage.h"
#include "common/file_names.h"
#include "common/file_system.h"
#include "common/prompts.h"

namespace {

void showDefinitionMessage(const std::string& text) {
  prompts().messageBox(text, "", MessageIcon::exclamation, MessageButtons::ok);
}

bool signatureMatches(const unsigned char* header) {
  if (header[kSignatureLengthOffset] != kSignatureLength) return false;
  if (std::memcmp(header + kSignatureOffset, kSignatureText, kSignatureLength - 1) != 0)
    return false;
  return header[kSignatureOffset + kSignatureLength - 1] == kSignatureEnd;
}

// Beyond the signature, the counts must be those the program is built for:
// other numbers of weekday or month names would leave the date arithmetic
// without names, and a negative holiday count has no meaning.
bool headerUsable(const unsigned char* header) {
  const char kind = static_cast<char>(header[kKindOffset]);
  if (kind != kKindPlain && kind != kKindSubstitute) return false;
  if (!signatureMatches(header)) return false;
  if (header[kWeekdayCountOffset] != kWeekdayCount) return false;
  if (header[kMonthCountOffset] != kMonthCount) return false;
  const auto holidayCount = static_cast<std::int16_t>(
      header[kHolidayCountOffset] | (header[kHolidayCountOffset + 1] << 8));
  return holidayCount >= 0;
}

// Reads the definition's texts and rules from an open file, tracking the
// read position.
class DefinitionReader {
 public:
  DefinitionReader(File& file, const std::string& name, std::uint64_t size)
      : file_(file), name_(name), size_(size) {}

  // Reads `count` bytes at the position; a read error asks the retry
  // question once, a read past the end of the file counts as a read error.
  bool read(void* buffer, std::size_t count) {
    IoCode code = kIoOk;
    if (offset_ + count > size_) {
      code = kIoReadFault;
    } else {
      code = file_.readAt(offset_, buffer, count);
    }
    if (code != kIoOk) {
      askIoRetry(code, name_);
      return false;
    }
    offset_ += count;
    return true;
  }

  bool readText(std::string* text) {
    unsigned char length = 0;
    if (!read(&length, 1)) return false;
    std::string bytes(length, '\0');
    if (length != 0 && !read(&bytes[0], length)) return false;
    *text = oemToAnsi(std::move(bytes));
    return true;
  }

  bool readTexts(int count, std::vector<std::string>* texts) {
    for (int i = 0; i < count; ++i) {
      std::string text;
      if (!readText(&text)) return false;
      texts->push_back(std::move(text));
    }
    return true;
  }

 private:
  File& file_;
  const std::string& name_;
  std::uint64_t size_;
  std::uint64_t offset_ = kHeaderSize;
};

}  // namespace

char checkDefinitionFile(std::string& name) {
  name = findCalendarFile(name);
  if (name.empty()) return 0;
  std::unique_ptr<File> file;
  IoCode code = fileSystem().open(name, OpenMode::read, &file);
  if (code != kIoOk) {
    askIoRetry(code, name);
    return 0;
  }
  unsigned char header[kHeaderSize];
  code = file->readAt(0, header, kHeaderSize);
  file->close();
  if (code != kIoOk) {
    askIoRetry(code, name);
    return 0;
  }
  if (!headerUsable(header)) {
    showDefinitionMessage("Ung\xFCltige Kalender-Definitionsdatei (" + name + ")!");
    return 0;
  }
  return static_cast<char>(header[kKindOffset]);
}

void readDefinitionInto(Calendar& calendar, const std::string& fileName) {
  calendar.setLoaded(false);
  const std::string name = findCalendarFile(fileName);
  if (name.empty()) {
    askIoRetry(kIoFileNotFound, fileName);
    return;
  }
  calendar.setFileName(name);
  std::unique_ptr<File> file;
  IoCode code = fileSystem().open(name, OpenMode::read, &file);
  if (code != kIoOk) {
    askIoRetry(code, name);
    return;
  }
  WaitCursor wait;
  std::uint64_t size = 0;
  code = file->size(&size);
  HeaderBytes header{};
  if (code == kIoOk) code = size < kHeaderSize ? kIoReadFault : file->readAt(0, header.data(), kHeaderSize);
  if (code != kIoOk) {
    askIoRetry(code, name);
    return;
  }
  // The file may have changed since it was checked.
  if (!headerUsable(header.data())) {
    showDefinitionMessage("Datei " + name + " ung\xFCltig!");
    return;
  }
  calendar.setHeader(header);

  DefinitionReader reader(*file, name, size);
  std::vector<std::string> weekdayNames;
  std::vector<std::string> monthNames;
  const bool namesRead = reader.readTexts(calendar.weekdayCount(), &weekdayNames) &&
                         reader.readTexts(calendar.monthCount(), &monthNames);
  calendar.setWeekdayNames(std::move(weekdayNames));
  calendar.setMonthNames(std::move(monthNames));
  if (!namesRead) return;

  // Names and rules are read completely before the list is taken over, so
  // that every holiday in use has the rule of its own entry.
  const int holidayCount = calendar.holidayCountField();
  std::vector<Holiday> holidays;
  for (int i = 0; i < holidayCount; ++i) {
    Holiday holiday;
    if (!reader.readText(&holiday.name)) return;
    holidays.push_back(std::move(holiday));
  }
  for (Holiday& holiday : holidays) {
    unsigned char bytes[kHolidayRuleSize];
    if (!reader.read(bytes, sizeof bytes)) return;
    holiday.rule = holidayRuleFromBytes(bytes);
  }
  const HeaderBytes keep = calendar.header();
  calendar.setHolidays(std::move(holidays));
  calendar.setHeader(keep);
  file->close();
  calendar.setLoaded(true);
}

std::unique_ptr<Calendar> loadCalendar(const std::string& name) {
  std::string fullName = name;
  const char kind = checkDefinitionFile(fullName);
  if (fullName.empty()) {
    showDefinitionMessage("Datei " + name + " nicht gefunden!");
    return nullptr;
  }
  std::unique_ptr<Calendar> calendar;
  if (kind == kKindPlain) {
    calendar = std::make_unique<Calendar>();
  } else if (kind == kKindSubstitute) {
    calendar = std::make_unique<SubstituteDayCalendar>();
  } else {
    return nullptr;
  }
  readDefinitionInto(*calendar, fullName);
  return calendar;
}
