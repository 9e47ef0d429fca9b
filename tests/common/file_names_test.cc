// Program directory, name expansion and the search for the calendar
// definition file.
#include "common/file_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "common/file_system.h"
#include "support/temp_dir.h"

namespace {

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  // A null value removes the variable instead of setting it. Only the pointer to the name is kept,
  // so the name must outlive the object; string literals do.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string because the pointer from getenv may become invalid once the environment
    // is changed.
    if (const char* old = std::getenv(name)) old_ = std::string(old);
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // A variable that did not exist before is removed again, not left behind as an empty one.
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Also overwrites: a test below replaces the contents "shipped" with the shorter "edited" and
// reads back just the new text.
void touch(const std::string& path, const std::string& contents = "x") {
  std::unique_ptr<File> file;
  ASSERT_EQ(fileSystem().create(path, &file), kIoOk);
  ASSERT_EQ(file->writeAt(0, contents.data(), contents.size()), kIoOk);
  file->close();
}

// Any read error gives the marker text, so a missing file cannot be confused with an empty one.
std::string contentsOf(const std::string& path) {
  std::string contents;
  return readWholeFile(path, &contents) == kIoOk ? contents : "<missing>";
}

TEST(FileNames, UpperAsciiLeavesUmlauts) {
  EXPECT_EQ(upperAscii("g_kal.gk3"), "G_KAL.GK3");
  // The byte FC is above the ASCII range and has to pass unchanged. The escape ends before r or R,
  // as neither is a hex digit.
  EXPECT_EQ(upperAscii("b\xFCro z"), "B\xFCRO Z");
}

TEST(FileNames, ExpandFileName) {
  std::string cwd = fileSystem().currentDirectory();
  // In the root directory the path already ends in a slash, and another would spoil the
  // comparison.
  if (cwd.back() != '/') cwd += '/';
  EXPECT_EQ(expandFileName(""), "");
  EXPECT_EQ(expandFileName("/daten/LUMO.TER"), "/daten/LUMO.TER");
  EXPECT_EQ(expandFileName("g_kal.gk3"), cwd + "g_kal.gk3");
  EXPECT_EQ(expandFileName("./sub/x"), cwd + "sub/x");
}

// Working directory, program directory and PATH belong to the whole process. The first two are put
// back in TearDown, which runs before root_ is destroyed, so the process is not left inside a
// deleted directory; pathEnv_ restores PATH.
class CalendarFileSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    oldCwd_ = fileSystem().currentDirectory();
    oldProgramDir_ = programDirectory();
    for (const char* sub : {"cwd", "prog", "path1", "path2"})
      ::mkdir((root_.path() + sub).c_str(), 0755);
    fileSystem().changeDirectory(root_.path() + "cwd");
    setProgramDirectory(root_.path() + "prog");
  }
  void TearDown() override {
    fileSystem().changeDirectory(oldCwd_);
    setProgramDirectory(oldProgramDir_);
  }
  std::string at(const std::string& name) const { return root_.path() + name; }

  TempDir root_;
  std::string oldCwd_;
  std::string oldProgramDir_;
  // The first entry has no closing slash and the second has one; results from both must contain
  // exactly one. The initialiser reads root_, and pathEnv_ reads path_, so the declaration order
  // matters.
  std::string path_ = root_.path() + "path1:" + root_.path() + "path2/";
  ScopedEnv pathEnv_{"PATH", path_.c_str()};
};

// Files are added from the lowest priority to the highest, and each new one hides those before it:
// path2, path1, program directory, working directory.
TEST_F(CalendarFileSearch, OrderOfTheSearch) {
  EXPECT_EQ(findCalendarFile("G_KAL"), "");
  touch(at("path2/G_KAL.GK3"));
  EXPECT_EQ(findCalendarFile("G_KAL"), at("path2/G_KAL.GK3"));
  touch(at("path1/G_KAL.GK3"));
  EXPECT_EQ(findCalendarFile("G_KAL"), at("path1/G_KAL.GK3"));
  touch(at("prog/G_KAL.GK3"));
  // With the extension given, the same file is found, so .GK3 is not appended twice.
  EXPECT_EQ(findCalendarFile("G_KAL.GK3"), at("prog/G_KAL.GK3"));
  touch(at("cwd/G_KAL.GK3"));
  EXPECT_EQ(findCalendarFile("G_KAL"), at("cwd/G_KAL.GK3"));
}

TEST_F(CalendarFileSearch, NamesAndDirectories) {
  // A directory of that name does not count, and the case of a name is kept.
  ::mkdir(at("prog/G_KAL.GK3").c_str(), 0755);
  EXPECT_EQ(findCalendarFile("G_KAL"), "");
  touch(at("path1/mein.kal"));
  // A name with an extension of its own is searched for as given.
  EXPECT_EQ(findCalendarFile("mein.kal"), at("path1/mein.kal"));
  EXPECT_EQ(findCalendarFile("MEIN.KAL"), "");
  // An absolute name is not looked for elsewhere.
  touch(at("path2/X.GK3"));
  // X.GK3 exists in path2, a PATH entry, yet the absolute name must not lead there.
  EXPECT_EQ(findCalendarFile(at("cwd/X.GK3")), "");
  EXPECT_EQ(findCalendarFile(at("path2/X")), at("path2/X.GK3"));
  EXPECT_EQ(findCalendarFile(""), "");
}

// Steps through the choices in order of precedence; later checks build on files left by earlier
// ones, so their order matters.
TEST(ProgramDirectory, Rules) {
  TempDir root;
  const std::string bin = root.path() + "bin/";
  ::mkdir(bin.c_str(), 0755);
  // Points into the temporary tree, as the calls below create directories and files there.
  ScopedEnv xdg("XDG_DATA_HOME", (root.path() + "data").c_str());
  {
    ScopedEnv dir("LUMORASK_DIR", "/somewhere/else");
    // The variable wins over the other places, and its value gains a closing slash.
    EXPECT_EQ(resolveProgramDirectory(bin + "lumorask"), "/somewhere/else/");
  }
  ScopedEnv dir("LUMORASK_DIR", "");
  // No G_KAL.GK3 beside the program: the data directory, created and given
  // the shipped file from ../share/lumorask/.
  ::mkdir((root.path() + "share").c_str(), 0755);
  ::mkdir((root.path() + "share/lumorask").c_str(), 0755);
  touch(root.path() + "share/lumorask/G_KAL.GK3", "shipped");
  EXPECT_EQ(resolveProgramDirectory(bin + "lumorask"), root.path() + "data/LumoRask/");
  EXPECT_EQ(contentsOf(root.path() + "data/LumoRask/G_KAL.GK3"), "shipped");
  // A file already there is kept.
  touch(root.path() + "data/LumoRask/G_KAL.GK3", "edited");
  EXPECT_EQ(resolveProgramDirectory(bin + "lumorask"), root.path() + "data/LumoRask/");
  EXPECT_EQ(contentsOf(root.path() + "data/LumoRask/G_KAL.GK3"), "edited");
  // A writable program directory holding the file is used as it is.
  touch(bin + "G_KAL.GK3");
  // The data directory still holds its own copy, but the one beside the program takes precedence.
  EXPECT_EQ(resolveProgramDirectory(bin + "lumorask"), bin);
}

TEST(ProgramDirectory, HomeWhenNoDataHomeIsSet) {
  TempDir root;
  ScopedEnv dir("LUMORASK_DIR", nullptr);
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", root.path().c_str());
  // Neither the program's directory nor a shipped file exists here; the missing levels below HOME
  // are created all the same.
  EXPECT_EQ(resolveProgramDirectory(root.path() + "nowhere/lumo"),
            root.path() + ".local/share/LumoRask/");
  EXPECT_TRUE(fileSystem().isDirectory(root.path() + ".local/share/LumoRask"));
  EXPECT_EQ(helpFileName(), programDirectory() + "LumoRask.HLP");
}

// An installed program reads the help where it was installed; a copy in the
// program directory comes first.
TEST(ProgramDirectory, HelpFileOfAnInstalledProgram) {
  TempDir root;
  const std::string bin = root.path() + "bin/";
  const std::string share = root.path() + "share/lumorask/";
  const std::string data = root.path() + "data/";
  // Parents come before children, since mkdir creates one level at a time.
  for (const std::string& directory : {bin, root.path() + "share/", share, data})
    ::mkdir(directory.c_str(), 0755);
  EXPECT_EQ(shippedDataDirectoryOf(root.path() + "nowhere/lumorask"), "");
  EXPECT_EQ(shippedDataDirectoryOf(bin + "lumorask"), share);

  EXPECT_EQ(helpFileNameFor(data, share), data + "LumoRask.HLP");  // neither: where expected
  touch(share + "LumoRask.HLP");
  EXPECT_EQ(helpFileNameFor(data, share), share + "LumoRask.HLP");
  // The installed help file exists by now, but without a share directory to look in, the answer
  // falls back to the data directory.
  EXPECT_EQ(helpFileNameFor(data, ""), data + "LumoRask.HLP");
  touch(data + "LumoRask.HLP");
  EXPECT_EQ(helpFileNameFor(data, share), data + "LumoRask.HLP");
}

}  // namespace
