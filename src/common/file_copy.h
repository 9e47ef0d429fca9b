// Copying, moving and backing up files through the file-system interface,
// with the retry question after every failed step.
//
// All I/O goes through fileSystem(), all questions through prompts(). A step
// the user declines to repeat ends the operation; steps already done stay
// done (a half-written copy, for example, is not removed).
#pragma once

#include <cstddef>
#include <string>

// backupByRename's results: 1 for success, answerCancel (10001) for failure.
constexpr int kBackupDone = 1;
constexpr int kBackupFailed = 10001;

// The size of the transfer buffer copyFileChecked uses.
constexpr std::size_t kCopyBufferSize = 65024;

// Creates a new, empty, uniquely named file with the prefix "WG" in the
// system's temporary directory and returns its full name, or "" when none
// could be created.
std::string makeTempFileName();

// Copies `source` to `destination` and gives the copy the source's stamp.
// False when the source cannot be opened, is empty (no copy is made), the
// destination's file system has less than (size / 512 + 2) * 512 bytes free
// (the box "Nicht genügend Platz zum Anlegen einer .BAK - Datei!" is shown),
// the destination cannot be created, or a read or write is cancelled. A read
// or write error answered with No is passed over: the copy goes on with the
// next chunk, and that chunk of the copy holds zeros where the read failed.
bool copyFileChecked(const std::string& source, const std::string& destination);

// Renames `source` to `destination`; a rename across file systems (17)
// falls back to copyFileChecked and then removes the source, giving whether
// that remove succeeded. Other failures ask the retry question.
bool moveFile(const std::string& source, const std::string& destination);

// The backup name of `fileName`: its directory and base name with
// `backupExtension` (".AB~", dot included) in place of its extension.
std::string backupFileName(const std::string& fileName, const std::string& backupExtension);

// Makes the old file the backup: nothing to do (1) when `fileName` does not
// exist; otherwise an old backup is removed and the file moved to the backup
// name. Gives kBackupDone or kBackupFailed.
int backupByRename(const std::string& fileName, const std::string& backupExtension);

// Copies `fileName` to its backup name with copyFileChecked; the file stays.
bool backupByCopy(const std::string& fileName, const std::string& backupExtension);
