// The character-set switch and the conversion of the data files.
#include "settings/character_set_change.h"

#include <cstdint>
#include <vector>

#include "common/prompts.h"
#include "masterdata/master_files.h"
#include "settings/settings_file.h"
#include "store/appointment_io.h"
#include "store/appointment_store.h"

namespace {

bool saveBothLists(const std::string& directory, MasterData& data) {
  return saveList(directory, data.departments) && saveList(directory, data.areas);
}

// Rewrites each record of `numbers` from `from` to `to`. A record that
// cannot be read is left as it is; false at the first failed write.
bool convertRecords(RecordFile& file, const std::vector<std::int32_t>& numbers,
                    CharacterSet from, CharacterSet to, std::vector<std::int32_t>* converted) {
  for (std::int32_t number : numbers) {
    Appointment appointment;
    appointment.recordNumber = number;
    if (readAppointment(file, from, &appointment) != kIoOk) continue;
    if (appointment.record.status != 0) continue;  // a free record holds no text
    if (writeAppointment(file, to, appointment) != kIoOk) return false;
    if (converted) converted->push_back(number);
  }
  return true;
}

void fallBack(CharacterSet oldSet, Settings& settings, const std::string& directory,
              MasterData& data) {
  setStoredCharacterSet(oldSet);
  settings.characterSet = oldSet;
  saveBothLists(directory, data);
}

}  // namespace

CharacterSetChange changeCharacterSet(CharacterSet newSet, Settings& settings,
                                      const std::string& directory, MasterData& data,
                                      AppointmentStore* store) {
  const CharacterSet oldSet = settings.characterSet;
  if (newSet == oldSet) return CharacterSetChange::unchanged;

  WaitCursor wait;
  settings.characterSet = newSet;
  setStoredCharacterSet(newSet);
  if (!saveBothLists(directory, data)) {
    fallBack(oldSet, settings, directory, data);
    return CharacterSetChange::listsFailed;
  }

  RecordFile* file = store && store->isOpen() ? &store->dataFile() : nullptr;
  std::vector<std::int32_t> converted;
  if (file) {
    std::vector<std::int32_t> all;
    for (std::int32_t n = 1; n < file->recordCount(); ++n) all.push_back(n);
    if (!convertRecords(*file, all, oldSet, newSet, &converted)) {
      convertRecords(*file, converted, newSet, oldSet, nullptr);
      fallBack(oldSet, settings, directory, data);
      return CharacterSetChange::recordsFailed;
    }
    // The run's backup holds the texts in the old set; restoring it at the
    // end of the run would now garble them, so the run's changes are final.
    store->acceptChanges();
  }

  if (!writeCharacterSet(settingsFilePath(directory), settings)) {
    // The next start would read the files in the old set: put them back.
    if (file) convertRecords(*file, converted, newSet, oldSet, nullptr);
    fallBack(oldSet, settings, directory, data);
    return CharacterSetChange::keyFailed;
  }
  return CharacterSetChange::done;
}
