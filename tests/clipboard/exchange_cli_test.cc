// lumo import and export on a fresh data directory: the three forms round
// trip, a missing answer is reported with exit code 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace {

// Runs the program through the shell and returns its exit code, or -1 if the pipe cannot be opened
// or the command did not end by exiting. Both strings reach the shell as they are, so blanks in
// them separate words.
int runLumo(const std::string& dir, const std::string& arguments, std::string* out) {
  std::string command = std::string(LUMO_CLI) + " --dir " + dir + " " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  out->clear();
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out->append(buffer, n);
  // pclose waits for the command and yields its status, which is why the output is read to its end
  // first.
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Binary mode keeps CR LF as written. A file that cannot be opened gives an empty string, so a
// missing export fails the comparison.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ExchangeCommands, FormsRoundTripThroughAFreshStore) {
  TempDir dir;
  std::string out;
  ASSERT_EQ(std::system(("cp " LUMO_PROGRAM_DIR "G_KAL.GK3 " + dir.path()).c_str()), 0);
  ASSERT_EQ(runLumo(dir.path(), "departments add Vertrieb", &out), 0);
  ASSERT_EQ(runLumo(dir.path(), "areas add Kunde --department 0 --symbol 42", &out), 0);
  {
    std::ofstream in(dir.path() + "in.txt", std::ios::binary);
    in << "24.12.1994 Feier\r\n 3.\t 4.\t 1995\t14:30\t* Vertrieb\tKundenbesuch\r\n";
  }
  EXPECT_EQ(runLumo(dir.path(), "import " + dir.path() + "in.txt", &out), 1);  // no --area
  ASSERT_EQ(runLumo(dir.path(), "import --area Kunde --department 0 " + dir.path() + "in.txt",
                    &out), 0);
  EXPECT_EQ(out, "1\n2\n");
  ASSERT_EQ(runLumo(dir.path(), "export " + dir.path() + "out.txt", &out), 0);
  EXPECT_EQ(fileText(dir.path() + "out.txt"),
            "24.\t12.\t 1994\t\t* Vertrieb\tFeier\r\n"
            " 3.\t 4.\t 1995\t14:30\t* Vertrieb\t* Vertrieb\tKundenbesuch\r\n");
  ASSERT_EQ(runLumo(dir.path(), "export --form lumorask --month --date 1995-04-03 " + dir.path() +
                                    "out.lr",
                    &out), 0);
  EXPECT_EQ(out, "1\n");
  EXPECT_EQ(fileText(dir.path() + "out.lr").size(), 137u);
  ASSERT_EQ(runLumo(dir.path(), "export --form rasktk2 " + dir.path() + "out.rk", &out), 0);
  EXPECT_EQ(fileText(dir.path() + "out.rk").size(), 2 * 296u + 1);
  // The records carry area and department: nothing to ask. The timed one
  // clashes with itself and is refused by the store.
  EXPECT_EQ(runLumo(dir.path(), "import --form lumorask " + dir.path() + "out.lr", &out), 2);
  EXPECT_EQ(runLumo(dir.path(), "import --form rasktk2 --area 0 --department 0 --date 2000-01-01 " +
                                    dir.path() + "out.rk",
                    &out), 2);
  EXPECT_EQ(out, "3\n");
}

}  // namespace

namespace {

// What `export --form text` writes, `import --form text` takes: the symbol
// column holds the symbol's code (1 unless the area was given another),
// and lines may end in LF CR.
TEST(ExchangeCommands, TheTextFormImportsWhatItsExportWrote) {
  TempDir from, into;
  std::string out;
  for (const TempDir* dir : {&from, &into}) {
    ASSERT_EQ(std::system(("cp " LUMO_PROGRAM_DIR "G_KAL.GK3 " + dir->path()).c_str()), 0);
    ASSERT_EQ(runLumo(dir->path(), "departments add Vertrieb", &out), 0);
    ASSERT_EQ(runLumo(dir->path(), "areas add Kunde --department 0", &out), 0);
  }
  ASSERT_EQ(runLumo(from.path(), "add --date 2024-06-03 --time 10:00 --text Besuch", &out), 0);
  ASSERT_EQ(runLumo(from.path(), "add --date 2024-06-04 --text 'ohne Zeit'", &out), 0);
  const std::string file = from.path() + "termine.txt";
  ASSERT_EQ(runLumo(from.path(), "export --form text --all " + file, &out), 0);
  ASSERT_NE(fileText(file).find('\x01'), std::string::npos);
  ASSERT_EQ(runLumo(into.path(), "import --form text --area 0 --department 0 " + file, &out), 0);
  EXPECT_EQ(out, "1\n2\n");
  ASSERT_EQ(runLumo(into.path(), "list --all", &out), 0);
  EXPECT_NE(out.find(" 3.\t 6.\t 2024\t10:00\t"), std::string::npos) << out;
  EXPECT_NE(out.find(" 4.\t 6.\t 2024\t\t"), std::string::npos) << out;
  // The symbol's code became a blank in the texts.
  EXPECT_NE(out.find(" Vertrieb\tVertrieb\tBesuch"), std::string::npos) << out;

  std::ofstream(into.path() + "lfcr.txt", std::ios::binary) << "5.6.2024 eins\n\r6.6.2024 zwei\n\r";
  ASSERT_EQ(runLumo(into.path(), "import --form text --area 0 --department 0 " + into.path() +
                                     "lfcr.txt",
                    &out),
            0);
  EXPECT_EQ(out, "3\n4\n");
}

}  // namespace
