// The help file format, and the shipped help text: it parses, and every
// command, dialog and window that can ask for help finds a topic.
#include "resources/help_file.h"

#include <gtest/gtest.h>

#include <set>

#include "common/file_system.h"
#include "resources/command_ids.h"
#include "resources/dialog_resource.h"
#include "resources/help_contexts.h"
#include "resources/menu_resource.h"

namespace {

// Checks the help parser on small texts built in place, then holds the shipped help text against
// the program's own tables. The shipped tests load the real file through one helper and ask it for
// a topic for the menu commands, dialogs, listed contexts and links. That helper returns a value,
// so it can only use EXPECT: after a load error the test goes on with whatever the file holds. The
// last test needs no help text and compares the dialog tables with themselves.
HelpFile shippedHelp() {
  HelpFile file;
  std::string error;
  EXPECT_EQ(loadHelpFile(LUMO_SOURCE_DIR "data/help/lumorask_help.txt", &file, &error), kIoOk)
      << error;
  return file;
}

TEST(HelpFileTest, FindsTopicsByContextNameAndKeyword) {
  HelpFile file;
  std::string error;
  // A topic line holds name, contexts, keywords and title, split at bars. Spaces part the contexts
  // and semicolons the keywords, and the context field may be empty. The title comes last and
  // keeps any further bar, as the third topic shows.
  ASSERT_TRUE(file.parse("LumoRask-Hilfe 1\n"
                         "@@ index | 146 | Index | Inhalt\n<p>a</p>\n"
                         "@@ kalender | 141 52 | Kalenderfenster; Kalender | Kalender\n<p>b</p>\n"
                         "@@ aendern | | Kalender \xC3\xA4ndern | Kalender | \xC3\x84ndern\n",
                         &error))
      << error;
  ASSERT_EQ(file.topics().size(), 3u);
  EXPECT_EQ(file.byContext(52)->name, "kalender");
  EXPECT_EQ(file.byContext(146)->html, "<p>a</p>\n");
  EXPECT_EQ(file.byContext(53), nullptr);
  EXPECT_EQ(file.byName("aendern")->title, "Kalender | \xC3\x84ndern");
  // Case does not count: the topic spells this keyword with a capital K.
  EXPECT_EQ(file.byKeyword("kalenderfenster")->name, "kalender");
  EXPECT_EQ(file.byKeyword("Kalender \xC3\xA4ndern")->name, "aendern");
  // A keyword that is only the start of one finds it when nothing matches whole.
  EXPECT_EQ(file.byKeyword("Kalenderf")->name, "kalender");
  // An empty text is the start of every keyword, so it must be refused before the search by
  // beginnings could return some topic.
  EXPECT_EQ(file.byKeyword(""), nullptr);
}

TEST(HelpFileTest, RefusesDamagedFiles) {
  // The foreign file text is split after \x7f because E is a hex digit and would otherwise be read
  // as part of the escape.
  const struct {
    const char* what;
    const char* text;
  } cases[] = {
      {"no signature", "@@ a | 1 | | A\n"},
      {"foreign file", "\x7f" "ELF\x02\x01"},
      {"text before the first topic", "LumoRask-Hilfe 1\nhallo\n@@ a | 1 | | A\n"},
      {"three fields", "LumoRask-Hilfe 1\n@@ a | 1 | A\n"},
      {"no name", "LumoRask-Hilfe 1\n@@  | 1 | | A\n"},
      {"bad context", "LumoRask-Hilfe 1\n@@ a | 1x | | A\n"},
      {"negative context", "LumoRask-Hilfe 1\n@@ a | -1 | | A\n"},
      {"huge context", "LumoRask-Hilfe 1\n@@ a | 99999999999 | | A\n"},
      {"context twice", "LumoRask-Hilfe 1\n@@ a | 1 | | A\n@@ b | 1 | | B\n"},
      {"name twice", "LumoRask-Hilfe 1\n@@ a | 1 | | A\n@@ a | 2 | | B\n"},
  };
  for (const auto& c : cases) {
    HelpFile file;
    std::string error;
    EXPECT_FALSE(file.parse(c.text, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    // Topics read before the error must go as well: in "context twice" topic a is well formed, yet
    // the file ends up empty.
    EXPECT_TRUE(file.empty()) << c.what;
  }
}

TEST(HelpFileTest, MissingFileReportsItsCode) {
  HelpFile file;
  std::string error;
  EXPECT_EQ(loadHelpFile("/nonexistent/LumoRask.HLP", &file, &error), kIoFileNotFound);
}

TEST(HelpFileTest, ShippedHelpHasATopicForEveryContext) {
  HelpFile file = shippedHelp();
  std::size_t count = 0;
  const MenuEntry* entries = lumoMenu(&count);
  for (std::size_t i = 0; i < count; ++i) {
    if (entries[i].kind == MenuEntryKind::command) {
      EXPECT_NE(file.byContext(entries[i].command), nullptr) << entries[i].command;
    }
  }
  std::size_t dialogs = 0;
  const DialogResource* resources = allDialogResources(&dialogs);
  for (std::size_t i = 0; i < dialogs; ++i) {
    // A context of 0 marks a dialog without help and is skipped.
    if (resources[i].helpContext) {
      EXPECT_NE(file.byContext(resources[i].helpContext), nullptr) << resources[i].name;
    }
  }
  // These contexts are listed by hand, so a new one that neither the menu nor a dialog table
  // carries is checked only once it is added here.
  for (int context : {kHelpFrameCaption, kHelpFrameMinimize, kHelpFrameMaximize,
                      kHelpFrameSystemMenu, kHelpFrameBorder, kHelpDayOverview, kHelpListSelection,
                      kHelpCalendarGrid, kHelpCalendarInfo, kHelpCalendarCalculator,
                      kHelpListWindow, kHelpHolidays, kHelpDepartmentList, kHelpWorkingHours,
                      kHelpAreaEdit, kHelpCharacterSet, kHelpPrintOptions, kHelpEditAppointment,
                      kHelpDeleteMasterData, kHelpTextSearch, kHelpAppointmentWish})
    EXPECT_NE(file.byContext(context), nullptr) << context;
  EXPECT_NE(file.byName(kHelpIndexTopic), nullptr);
  EXPECT_NE(file.byName(kHelpOnHelpTopic), nullptr);
  for (const char* keyword : {"Abteilung", "Kalenderfenster", "Kalender \xC3\xA4ndern",
                              "Termine eingeben", "Wiedervorlage", "Planung"})
    EXPECT_NE(file.byKeyword(keyword), nullptr) << keyword;
}

TEST(HelpFileTest, ShippedHelpLinksLeadToTopics) {
  HelpFile file = shippedHelp();
  for (const HelpTopic& topic : file.topics()) {
    std::size_t at = 0;
    while ((at = topic.html.find("href=\"#", at)) != std::string::npos) {
      // Skips the 7 characters of href="# so that href="#index" yields the target index, and the
      // next search starts behind this match.
      at += 7;
      const std::string target = topic.html.substr(at, topic.html.find('"', at) - at);
      EXPECT_NE(file.byName(target), nullptr) << topic.name << " -> " << target;
    }
  }
}

TEST(ResourceTablesTest, DialogControlIdsAreUnique) {
  std::size_t count = 0;
  const DialogResource* dialogs = allDialogResources(&count);
  for (std::size_t i = 0; i < count; ++i) {
    std::set<int> ids;
    for (std::size_t k = 0; k < dialogs[i].controlCount; ++k) {
      const DialogControl& control = dialogs[i].controls[k];
      if (control.id == kNoControlId) continue;
      EXPECT_TRUE(ids.insert(control.id).second) << dialogs[i].name << " " << control.id;
    }
    // A second pass, since a buddy may stand later in the table than the control that names it.
    for (std::size_t k = 0; k < dialogs[i].controlCount; ++k) {
      if (dialogs[i].controls[k].buddy) {
        EXPECT_TRUE(ids.count(dialogs[i].controls[k].buddy)) << dialogs[i].name;
      }
    }
  }
}

}  // namespace
