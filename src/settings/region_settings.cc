#include "settings/region_settings.h"

#include "settings/ini_file.h"
#include "settings/ini_file_io.h"

bool readHolidayRegion(const std::string& path, std::string* code) {
  IniFile ini;
  const bool read = loadIniFile(path, &ini);
  code->clear();
  ini.value(kRegionSection, "Region", code);
  return read;
}

bool writeHolidayRegion(const std::string& path, const std::string& code) {
  IniFile ini;
  if (!loadIniFile(path, &ini)) return false;
  std::string value;
  // A hand-edited value could hold a line break only if the caller let one
  // through; region codes never do.
  for (char c : code)
    if (c != '\r' && c != '\n') value += c;
  ini.setValue(kRegionSection, "Region", value);
  return writeIniFile(path, ini);
}
