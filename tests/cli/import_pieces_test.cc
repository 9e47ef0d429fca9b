// lumo import reads its file in pieces of about 1 MB: inputs of several
// pieces, from a file and from standard input, in all three forms, must be
// imported as a whole would be, with faults found and numbered anywhere in
// the file before anything is stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

// Imports files of more than one megabyte through the lumo program and compares the stored entries
// with what was written. The text files are built line by line with a running number, so a test
// can look for a single entry or spoil one chosen line. Every import goes into a directory of its
// own that was prepared with the same department and area, both with id 0. Listings are compared
// without their record numbers, so only the content and its order count.
constexpr int kLines = 40000;  // about 1.9 MB of text: two pieces

// Counts line ends, so a last line without one would not be included.
std::size_t lineCount(const std::string& text) {
  std::size_t count = 0;
  for (char c : text) count += c == '\n';
  return count;
}

// The lines of `list --all` without their record numbers.
std::string listedEntries(const std::string& dir) {
  const std::string listed = runLumo(dir, "list --all").out;
  std::string out;
  std::size_t start = 0;
  while (start < listed.size()) {
    std::size_t end = listed.find('\n', start);
    // A last line without a line end runs to the end of the text.
    if (end == std::string::npos) end = listed.size();
    const std::size_t tab = listed.find('\t', start);
    // Takes what follows the first tab, with the line end. For "7\tabc\n" the tab is at 1 and the
    // end at 5, so 4 characters from position 2 give "abc\n".
    out += listed.substr(tab + 1, end - tab) ;
    start = end + 1;
  }
  return out;
}

class ImportPiecesTest : public ::testing::Test {
 protected:
  // A data directory with one department and one area.
  static void prepare(const TempDir& dir) {
    std::filesystem::copy_file(std::string(LUMO_PROGRAM_DIR) + "G_KAL.GK3",
                               dir.path() + "G_KAL.GK3");
    // The department comes first because the area refers to it by its id 0.
    ASSERT_EQ(runLumo(dir.path(), "departments add Verwaltung").exitCode, 0);
    ASSERT_EQ(runLumo(dir.path(), "areas add Archiv --department 0").exitCode, 0);
  }
  // kLines text lines, untimed (nothing clashes); `line` (from 1), when
  // given, becomes `replacement`.
  std::string writeText(const std::string& name, int line = 0,
                        const std::string& replacement = "") {
    const std::string path = files_.path() + name;
    // Binary mode writes the "\r\n" below unchanged on every platform.
    std::ofstream out(path, std::ios::binary);
    for (int i = 1; i <= kLines; ++i) {
      // Lines count from 1, so the default of 0 replaces none.
      if (i == line) {
        out << replacement << "\r\n";
        continue;
      }
      out << (1 + i % 28) << '.' << (1 + i % 12) << ".2025 Eintrag " << i
          << " mit einem Text, der die Zeile f\xC3\xBCllt\r\n";
    }
    return path;
  }

  TempDir files_;
};

TEST_F(ImportPiecesTest, ATextOfSeveralPiecesIsImportedWholeFromAFileAndFromStandardInput) {
  const std::string text = writeText("lines.txt");
  // Guards the premise: a file of 1 MB or less might fit into a single piece and the test would
  // show nothing.
  ASSERT_GT(std::filesystem::file_size(text), 1u << 20);
  TempDir fromFile, fromStdin;
  prepare(fromFile);
  prepare(fromStdin);

  const LumoRun file = runLumo(fromFile.path(), "import --area 0 --department 0 '" + text + "'");
  ASSERT_EQ(file.exitCode, 0) << file.err;
  // The import prints one line for each entry it stores.
  EXPECT_EQ(lineCount(file.out), static_cast<std::size_t>(kLines));
  const LumoRun piped =
      runLumo(fromStdin.path(), "import --area 0 --department 0 - < '" + text + "'");
  ASSERT_EQ(piped.exitCode, 0) << piped.err;

  const std::string entries = listedEntries(fromFile.path());
  EXPECT_EQ(lineCount(entries), static_cast<std::size_t>(kLines));
  EXPECT_EQ(listedEntries(fromStdin.path()), entries);
  // The lines on both sides of the piece boundary are whole.
  for (int i : {1, kLines / 2, kLines / 2 + 1, kLines}) {
    // The words after the number are part of the search, so entry 1 is not found in entry 10000.
    EXPECT_NE(entries.find("Eintrag " + std::to_string(i) + " mit einem Text, der die Zeile f"),
              std::string::npos)
        << i;
  }
}

TEST_F(ImportPiecesTest, AFaultInALaterPieceStopsTheImportBeforeAnythingIsStored) {
  struct Case {
    int line;
    const char* replacement;
    const char* arguments;
    const char* message;
  };
  // One fault is reported by line and the other by entry. Both numbers equal the position in the
  // file, 40000 - 5 = 39995 and 40000 - 7 = 39993, because each line before them is one entry.
  const Case cases[] = {
      {kLines - 5, "3.3.2025 Steuer\x01zeichen", "--area 0 --department 0", "Zeile 39995: "},
      {kLines - 7, "ohne Datum", "--area 0 --department 0", "Eintrag 39993: es fehlt --date"},
  };
  for (const Case& c : cases) {
    // A new directory for each case, so that an empty listing afterwards speaks for this import
    // alone.
    TempDir dir;
    prepare(dir);
    const std::string text = writeText("faulty.txt", c.line, c.replacement);
    const LumoRun run = runLumo(dir.path(), std::string("import ") + c.arguments + " '" + text + "'");
    EXPECT_EQ(run.exitCode, 1) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Thousands of good lines precede the fault, and none of them may have been stored.
    EXPECT_EQ(runLumo(dir.path(), "list --all").out, "") << c.message;
  }
}

TEST_F(ImportPiecesTest, AZeroByteInALaterPieceEndsTheText) {
  TempDir dir;
  prepare(dir);
  const std::string text = writeText("zero.txt", 30001, std::string("\0", 1));
  const LumoRun run = runLumo(dir.path(), "import --area 0 --department 0 '" + text + "'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(lineCount(run.out), 30000u);
}

TEST_F(ImportPiecesTest, BinaryFormsOfSeveralPiecesRoundTrip) {
  TempDir source;
  prepare(source);
  ASSERT_EQ(runLumo(source.path(), "import --area 0 --department 0 '" + writeText("l.txt") + "'")
                .exitCode,
            0);
  const std::string entries = listedEntries(source.path());
  for (const char* form : {"lumorask", "rasktk2"}) {
    const std::string file = files_.path() + "export." + form;
    ASSERT_EQ(runLumo(source.path(), std::string("export --form ") + form + " --all '" + file + "'")
                  .exitCode,
              0);
    // The exported file must also exceed the size of one piece, here with more than 2 MB.
    ASSERT_GT(std::filesystem::file_size(file), 2u << 20) << form;
    TempDir target;
    prepare(target);
    const LumoRun run = runLumo(
        target.path(), std::string("import --form ") + form + " --area 0 --department 0 '" + file + "'");
    ASSERT_EQ(run.exitCode, 0) << form << ": " << run.err;
    // Compared with the source's own listing, so each form must bring back every entry that the
    // export took out.
    EXPECT_EQ(listedEntries(target.path()), entries) << form;
  }
}

}  // namespace
