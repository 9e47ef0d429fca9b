/*
 * Holds the fixed table of holiday regions and turns one entry into the title shown to users and
 * the path of its definition file. A caller finds an entry by code or walks the table, then hands
 * it to the title or path function. The table is built on the first call and lives until the
 * program ends, so a pointer to an entry may be kept.
 */
#include "calendar/holiday_regions.h"

#include "common/file_names.h"
#include "common/file_system.h"

const std::vector<HolidayRegion>& holidayRegions() {
  static const std::vector<HolidayRegion> regions = {
      {"DE", "Deutschland (bundesweit)"},
      {"DE-BB", "Brandenburg"},
      {"DE-BE", "Berlin"},
      {"DE-BW", "Baden-W\xFCrttemberg"},
      {"DE-BY", "Bayern"},
      {"DE-HB", "Bremen"},
      {"DE-HE", "Hessen"},
      {"DE-HH", "Hamburg"},
      {"DE-MV", "Mecklenburg-Vorpommern"},
      {"DE-NI", "Niedersachsen"},
      {"DE-NW", "Nordrhein-Westfalen"},
      {"DE-RP", "Rheinland-Pfalz"},
      {"DE-SH", "Schleswig-Holstein"},
      {"DE-SL", "Saarland"},
      {"DE-SN", "Sachsen"},
      {"DE-ST", "Sachsen-Anhalt"},
      {"DE-TH", "Th\xFCringen"},
      {"AT", "\xD6sterreich (bundesweit)"},
      {"AT-1", "Burgenland"},
      {"AT-2", "K\xE4rnten"},
      {"AT-3", "Nieder\xF6sterreich"},
      {"AT-4", "Ober\xF6sterreich"},
      {"AT-5", "Salzburg"},
      {"AT-6", "Steiermark"},
      {"AT-7", "Tirol"},
      {"AT-8", "Vorarlberg"},
      {"AT-9", "Wien"},
      {"CH", "Schweiz (bundesweit)"},
      {"CH-AG", "Aargau"},
      {"CH-AI", "Appenzell Innerrhoden"},
      {"CH-AR", "Appenzell Ausserrhoden"},
      {"CH-BE", "Bern"},
      {"CH-BL", "Basel-Landschaft"},
      {"CH-BS", "Basel-Stadt"},
      {"CH-FR", "Freiburg"},
      {"CH-GE", "Genf"},
      {"CH-GL", "Glarus"},
      {"CH-GR", "Graub\xFCnden"},
      {"CH-JU", "Jura"},
      {"CH-LU", "Luzern"},
      {"CH-NE", "Neuenburg"},
      {"CH-NW", "Nidwalden"},
      {"CH-OW", "Obwalden"},
      {"CH-SG", "St. Gallen"},
      {"CH-SH", "Schaffhausen"},
      {"CH-SO", "Solothurn"},
      {"CH-SZ", "Schwyz"},
      {"CH-TG", "Thurgau"},
      {"CH-TI", "Tessin"},
      {"CH-UR", "Uri"},
      {"CH-VD", "Waadt"},
      {"CH-VS", "Wallis"},
      {"CH-ZG", "Zug"},
      {"CH-ZH", "Z\xFCrich"},
  };
  return regions;
}

const HolidayRegion* findHolidayRegion(const std::string& code) {
  // Only the argument is put into capitals, so the codes in the table must be written in capitals
  // to be found: "de-by" becomes "DE-BY" and matches.
  const std::string wanted = upperAscii(code);
  for (const HolidayRegion& region : holidayRegions())
    if (wanted == region.code) return &region;
  return nullptr;
}

std::string regionTitle(const HolidayRegion& region) {
  return std::string(region.name) + " (" + region.code + ")";
}

std::string regionFileName(const HolidayRegion& region, const std::string& programDir) {
  const std::string relative = std::string(kRegionFolder) + region.code + ".GK3";
  if (!programDir.empty()) {
    // The slash is added only when absent, so "office" and "office/" both give
    // "office/Regionen/DE-BY.GK3" for Bavaria.
    std::string own = programDir;
    if (own.back() != '/') own += '/';
    own += relative;
    // A directory with the file's name does not count as the folder's own copy; the search then
    // goes on to the shipped file.
    if (fileSystem().exists(own) && !fileSystem().isDirectory(own)) return own;
  }
  return shippedFileName(relative);
}
