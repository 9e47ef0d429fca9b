/*
 * Checks that a password file is read when its mode gives group and others no access, and refused
 * otherwise. Each case writes a real file into a TempDir, sets its mode and calls
 * readPasswordFile.
 */
#include "sync/password_file.h"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

struct ModeCase {
  mode_t mode;
  bool accepted;
};

class PasswordFileMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(PasswordFileMode, OnlyItsOwnerMayReadIt) {
  TempDir dir;
  const std::string path = dir.path() + "kennwort";
  // The CR LF and the second line show that the password is the first line without its line
  // ending.
  std::ofstream(path) << "s3cr3t\r\nsecond line\n";
  // Set explicitly because the mode at creation depends on the umask.
  ASSERT_EQ(::chmod(path.c_str(), GetParam().mode), 0);
  std::string password, why;
  EXPECT_EQ(readPasswordFile(path, &password, &why), GetParam().accepted) << why;
  if (GetParam().accepted) {
    EXPECT_EQ(password, "s3cr3t");
  } else {
    EXPECT_NE(why.find("chmod 600"), std::string::npos) << why;
    // The refusal names the remedy but must not repeat the file's content.
    EXPECT_EQ(why.find("s3cr3t"), std::string::npos);
  }
}

// The mode is printed in decimal, so 0600 appears as Mode384.
INSTANTIATE_TEST_SUITE_P(Table, PasswordFileMode,
                         ::testing::Values(ModeCase{0600, true}, ModeCase{0400, true},
                                           ModeCase{0640, false}, ModeCase{0604, false},
                                           ModeCase{0644, false}, ModeCase{0660, false}),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

TEST(PasswordFile, MissingFileAndDirectoryAreRefused) {
  TempDir dir;
  std::string password, why;
  EXPECT_FALSE(readPasswordFile(dir.path() + "fehlt", &password, &why));
  EXPECT_FALSE(readPasswordFile(dir.path(), &password, &why));
}

}  // namespace
