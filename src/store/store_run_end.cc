// The end of the store's run: the run's backup written before the first
// change, the question whether the changes stay with the undo behind its
// No, and the steps that settle the backup early.
#include "common/codepage.h"
#include "common/prompts.h"
#include "common/string_table.h"
#include "store/appointment_store.h"

namespace {

constexpr int kCaptionAttention = 40;  // "Achtung!"

}  // namespace

// --- The run's backup --------------------------------------------------------

void AppointmentStore::writeBackup() {
  // One attempt per run: a later copy would hold a state after the first
  // change, and "No" at the end would then quietly keep that change.
  if (backupTried_) return;
  backupTried_ = true;
  if (!runBackup_) return;
  backupWritten_ = backup_.begin(data_);
  uids_.takeSnapshot();
}

void AppointmentStore::settleBackupBeforeRewrite() {
  if (!backup_.holdsImages() || backup_.settle(data_)) return;
  backup_.abandon(data_);
  backupWritten_ = false;
}

// --- End of the run ----------------------------------------------------------

bool AppointmentStore::closeStore(bool ask) {
  if (readOnly_) {
    data_.abandon();
    closeIndexes();
    return true;
  }
  if (!data_.isOpen()) return true;
  bool undo = false;
  if (ask && dirty_) {
    // Asked before anything is closed, so that Cancel leaves the store as
    // it was.
    const MessageResult answer = prompts().messageBox(
        utf8ToAnsi("Änderungen in der Termindatei speichern?"), stringText(kCaptionAttention),
        MessageIcon::question, MessageButtons::yesNoCancel);
    if (answer == MessageResult::cancel) return false;
    undo = answer == MessageResult::no;
  }
  if (undo && !backupWritten_) {
    prompts().messageBox(
        utf8ToAnsi("Die Änderungen können nicht rückgängig gemacht werden, weil keine "
                   "Sicherungskopie der Termindatei angelegt werden konnte. Sie bleiben "
                   "erhalten."),
        stringText(kCaptionAttention), MessageIcon::exclamation, MessageButtons::ok);
    undo = false;
  }

  ChangeScope change(*this);
  bool closed = data_.close() == kIoOk;
  closed = closeIndexes() && closed;
  if (undo) {
    WaitCursor wait;
    if (!backup_.restore(data_)) {
      prompts().messageBox(
          utf8ToAnsi(backup_.undoPending()
                         ? "Die Termindatei konnte nicht ganz zurückgeholt werden; das wird "
                           "beim nächsten Start nachgeholt."
                         : "Die Termindatei konnte nicht zurückgeholt werden; die Änderungen "
                           "bleiben erhalten."),
          stringText(kCaptionAttention), MessageIcon::exclamation, MessageButtons::ok);
    } else if (openData()) {
      uids_.restoreSnapshot();
      closed = rebuildIndexes();
      closed = data_.close() == kIoOk && closed;
      closed = closeIndexes() && closed;
    } else {
      closed = false;
    }
  }
  // The changes stay: LUMO.TE~ becomes the full copy from before the run.
  if (!undo && backupWritten_) backup_.settle(data_);
  // Only files closed without a fault, whose indexes hold every key, are
  // vouched for; otherwise the marker stays and the next start rebuilds the
  // indexes.
  if (closed && indexesTrusted_) markFilesConsistent();
  if (data_.isOpen()) data_.abandon();
  dirty_ = false;
  backupTried_ = false;
  backupWritten_ = false;
  return true;
}

bool AppointmentStore::releaseDataFile() {
  if (!markIndexesStale()) return false;
  settleBackupBeforeRewrite();
  return data_.close() == kIoOk;
}

void AppointmentStore::acceptChanges() {
  // LUMO.TE~ now holds the run up to here; the next change starts anew.
  if (backupWritten_ && !backup_.settle(data_)) backup_.abandon(data_);
  dirty_ = false;
  backupTried_ = false;
  backupWritten_ = false;
}
