// No two controls of a dialog share a mnemonic letter: Alt with that
// letter would reach only one of them.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "resources/dialog_resource.h"
#include "resources/menu_resource.h"

namespace {

// The letter after a single "&" (upper-cased for ASCII), or "".
std::string mnemonicOf(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (*p != '&') continue;
    if (p[1] == '&') {
      ++p;
      continue;
    }
    if (p[1] == '\0') return "";
    // A UTF-8 letter is taken whole; ASCII letters in either case agree.
    const auto lead = static_cast<unsigned char>(p[1]);
    if (lead < 0x80) return std::string(1, static_cast<char>(std::toupper(lead)));
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return std::string(p + 1, length);
  }
  return "";
}

TEST(DialogMnemonicsTest, NoDialogGivesOneLetterTwice) {
  std::size_t count = 0;
  const DialogResource* dialogs = allDialogResources(&count);
  ASSERT_GT(count, 0u);
  for (std::size_t d = 0; d < count; ++d) {
    std::map<std::string, const char*> taken;
    for (std::size_t c = 0; c < dialogs[d].controlCount; ++c) {
      const DialogControl& control = dialogs[d].controls[c];
      const std::string letter = mnemonicOf(control.text);
      if (letter.empty()) continue;
      auto [it, fresh] = taken.emplace(letter, control.text);
      EXPECT_TRUE(fresh) << dialogs[d].name << ": \"" << it->second << "\" and \"" << control.text
                         << "\" share Alt+" << letter;
    }
  }
}

// The same for the entries of each menu (Alt+D E must open "B&ereich...").
TEST(DialogMnemonicsTest, NoMenuGivesOneLetterTwice) {
  std::size_t count = 0;
  const MenuEntry* entries = lumoMenu(&count);
  ASSERT_GT(count, 0u);
  // One map per open menu, the menu bar at the bottom.
  std::vector<std::map<std::string, const char*>> open(1);
  for (std::size_t i = 0; i < count; ++i) {
    const MenuEntry& entry = entries[i];
    if (entry.kind == MenuEntryKind::end) {
      ASSERT_GT(open.size(), 1u);
      open.pop_back();
      continue;
    }
    const std::string letter = mnemonicOf(entry.text);
    if (!letter.empty()) {
      auto [it, fresh] = open.back().emplace(letter, entry.text);
      EXPECT_TRUE(fresh) << "\"" << it->second << "\" and \"" << entry.text << "\" share Alt+"
                         << letter;
    }
    if (entry.kind == MenuEntryKind::popup) open.emplace_back();
  }
}

}  // namespace
