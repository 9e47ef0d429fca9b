// The run's backup of LUMO.TER: what LUMO.TER held before the first change
// of a run, so that "Nein" at the end of the run can put it back, and
// LUMO.TE~, the full copy of it that the user finds after the run.
//
// Copying the whole LUMO.TER at the first change would make that change
// cost as much as the file is long. Instead the first change makes LUMO.TE~
// a copy-on-write clone where the file system offers one (instant), and
// otherwise starts the before-image file (before_image_file.h), which keeps
// the old contents of only the records the run writes. LUMO.TE~ is made
// from it when the run ends: a copy of LUMO.TER with the old records played
// back into it. Until then LUMO.TE~ is the one of an earlier run.
//
// Crashes: every step is made so that the next start finds either the
// before-image file (and finishes the job: an undo that was begun is
// completed, otherwise LUMO.TE~ is made and the changes stay) or none, and
// LUMO.TE~ and LUMO.TER are always whole files (copies are renamed into
// place).
//
// The file steps ask the retry question; a declined step makes the
// operation give false.
//
// Internal to the store: code outside store/ asks AppointmentStore
// (store/appointment_store.h) and does not include this header.
#pragma once

#include <string>

#include "store/before_image_file.h"
#include "store/record_file.h"

class RunBackup {
 public:
  RunBackup(const std::string& directory, const std::string& dataName);
  RunBackup(const RunBackup&) = delete;
  RunBackup& operator=(const RunBackup&) = delete;

  // Before the first change of a run, with `data` (LUMO.TER) open: the clone
  // as LUMO.TE~, or the before-image file set as `data`'s write guard.
  // False when neither could be made: the run's changes then cannot be
  // undone.
  bool begin(RecordFile& data);
  // The before-image file is in use (no clone was made).
  bool holdsImages() const { return images_.isOpen(); }

  // Makes LUMO.TE~ the full copy of LUMO.TER as it was before the run's
  // first change and lets the before-image file go; `data` may be open (its
  // guard is taken off). Nothing to do after a clone. For the end of a run
  // whose changes stay and before LUMO.TER is rewritten whole. False when
  // LUMO.TE~ could not be made: the before-image file then stays on disk,
  // and the next start tries again.
  bool settle(RecordFile& data);
  // After a failed settle before a whole rewrite: the run can no longer be
  // undone; the before-image file goes.
  void abandon(RecordFile& data);
  // With LUMO.TER closed: puts back what it held before the run's first
  // change; LUMO.TE~ is a full copy of that afterwards. False when it could
  // not be done (LUMO.TER then holds the run's changes, or, for a cut
  // playback, is finished at the next start).
  bool restore(RecordFile& data);
  // After a failed restore: the undo was begun and the next start finishes
  // it.
  bool undoPending() const { return undoPending_; }

  // At open, before LUMO.TER is opened: finishes what a run cut short left
  // behind. True when the run's changes were undone (the indexes must then
  // be built anew).
  static bool recover(const std::string& directory, const std::string& dataName);

 private:
  bool clone();

  std::string dataName_;
  std::string backupName_;
  std::string imagesName_;
  BeforeImageFile images_;
  bool cloned_ = false;
  bool undoPending_ = false;
  // Learnt once per program run: the file system of the store offers no
  // clone, so later runs do not try again.
  bool cloneUnsupported_ = false;
};
