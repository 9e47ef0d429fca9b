/*
 * Checks the conversion between times of day as text and as minutes since midnight, where -1
 * stands for no time. Parsing comes in two forms: parseTimeOfDay shows a message when it rejects a
 * text, readTimeOfDay stays silent.
 */
#include <gtest/gtest.h>

#include "common/codepage.h"
#include "common/scripted_prompts.h"
#include "common/time_text.h"

TEST(FormatTimeOfDay, TwoDigitsEachAndEmptyForNoTime) {
  // 485 is 8 * 60 + 5.
  EXPECT_EQ(formatTimeOfDay(485), "08:05");
  EXPECT_EQ(formatTimeOfDay(1050), "17:30");
  EXPECT_EQ(formatTimeOfDay(0), "00:00");
  EXPECT_EQ(formatTimeOfDay(1435), "23:55");
  EXPECT_EQ(formatTimeOfDay(-1), "");
}

TEST(ParseTimeOfDay, AcceptedTexts) {
  const struct {
    const char* text;
    int minutes;
  } cases[] = {
      {"", -1},         {"8:05", 485},   {"08.05", 485},  {"8 : 05", 485},
      {"ab 9:15", 555}, {"0:00", 0},     {"23:55", 1435}, {"12h30", 750},
  };
  for (const auto& c : cases) {
    ScriptedPrompts recorder;
    ScopedPrompts scope(recorder);
    // 99 is not a multiple of 5, so no accepted text could produce it.
    std::int16_t minutes = 99;
    EXPECT_TRUE(parseTimeOfDay(c.text, &minutes)) << c.text;
    EXPECT_EQ(minutes, c.minutes) << c.text;
    EXPECT_TRUE(recorder.shown().empty()) << c.text;
  }
}

TEST(ParseTimeOfDay, RejectedTextsShowTheGridMessage) {
  // Among others, 8:07 and 7:3 are off the five-minute grid, and 24:00 is past the last time,
  // 23:55.
  for (const char* text : {"8", "8:", "8:07", "7:3", "24:00", "-1:00", "12:60", "x", "8:0a",
                           "99999999999:00", "   "}) {
    ScriptedPrompts recorder;
    ScopedPrompts scope(recorder);
    std::int16_t minutes = 99;
    EXPECT_FALSE(parseTimeOfDay(text, &minutes)) << text;
    // A rejected text leaves the caller's value untouched.
    EXPECT_EQ(minutes, 99) << text;
    ASSERT_EQ(recorder.shown().size(), 1u) << text;
    // The message is recorded in Windows-1252, so the UTF-8 literal has to be converted first.
    EXPECT_EQ(recorder.shown()[0].text, utf8ToAnsi("Ungültige Zeitangabe (5-min.-Raster)!"));
    EXPECT_EQ(recorder.shown()[0].caption, "Achtung!");
    EXPECT_EQ(recorder.shown()[0].icon, MessageIcon::stop);
  }
}

TEST(ReadTimeOfDay, ShowsNothing) {
  ScriptedPrompts recorder;
  ScopedPrompts scope(recorder);
  std::int16_t minutes = 0;
  EXPECT_FALSE(readTimeOfDay("8:07", &minutes));
  EXPECT_TRUE(recorder.shown().empty());
}
