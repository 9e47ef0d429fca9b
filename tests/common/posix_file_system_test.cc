// The POSIX file layer: the access mode of files that end up as data files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "common/file_system.h"
#include "support/temp_dir.h"

namespace {

mode_t modeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Packing and the undo at the end of a run build LUMO.TER and its indexes
// in temp files beside them and rename those over the old files; the
// renamed files must stay as readable as files the program creates.
TEST(PosixFileSystemTest, TempFileBesideDataFilesGetsTheModeOfACreatedFile) {
  TempDir dir;
  PosixFileSystem files;
  std::unique_ptr<File> created;
  ASSERT_EQ(files.create(dir.path() + "LUMO.TER", &created), kIoOk);
  created.reset();
  std::string temporary;
  ASSERT_EQ(files.makeTempFile(dir.path(), "WG", &temporary), kIoOk);
  EXPECT_EQ(modeOf(temporary), modeOf(dir.path() + "LUMO.TER"));
}

TEST(PosixFileSystemTest, TempFileInTheSystemTempDirectoryStaysPrivate) {
  PosixFileSystem files;
  std::string temporary;
  ASSERT_EQ(files.makeTempFile("", "WG", &temporary), kIoOk);
  EXPECT_EQ(modeOf(temporary), 0600u);
  files.remove(temporary);
}

}  // namespace
