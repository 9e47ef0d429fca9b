/*
 * Checks how appointments pass between memory and the 136-byte records of a file: the text is
 * converted to the chosen character set, the other fields keep their bytes. Each test starts on a
 * newly created LUMO.TER in a temporary directory. The tests look at raw bytes on disk as well as
 * at what is read back, because a mistake made alike in reading and writing would cancel itself
 * out. The last test puts a failing file system underneath and answers the retry questions from a
 * script.
 */
#include "store/appointment_io.h"

#include <gtest/gtest.h>

#include "common/fault_file_system.h"
#include "common/scripted_prompts.h"
#include "store/store_test_support.h"
#include "support/temp_dir.h"

namespace {

class AppointmentIoTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(file_.create(path(), 136), kIoOk); }
  std::string path() const { return dir_.path() + "LUMO.TER"; }
  // Closes the file so that its bytes can be read from disk, then opens it again for the rest of
  // the test. Record n starts at byte n * 136, so record 1 covers bytes 136 to 271. The number
  // must lie within the file, since the slice is not checked.
  std::vector<std::uint8_t> recordBytes(int number) {
    file_.close();
    const std::vector<std::uint8_t> bytes = fileBytes(path());
    EXPECT_EQ(file_.open(path(), 136), kIoOk);
    return std::vector<std::uint8_t>(bytes.begin() + number * 136,
                                     bytes.begin() + (number + 1) * 136);
  }

  // Order matters: promptsScope_ is built from prompts_, and destruction runs backwards, so file_
  // goes before the directory its file lies in.
  TempDir dir_;
  ScriptedPrompts prompts_;
  ScopedPrompts promptsScope_{prompts_};
  RecordFile file_;
};

TEST_F(AppointmentIoTest, TextIsStoredInTheCodePageOfTheSetting) {
  struct Case {
    CharacterSet set;
    std::uint8_t stored;
  } cases[] = {{CharacterSet::ascii, 0x9A}, {CharacterSet::ansi, 0xDC}};
  for (const Case& c : cases) {
    Appointment appointment = Appointment::makeNew(2451545, 3);
    // The literal is split because b is a hex digit: written in one piece, the escape would
    // swallow it.
    appointment.record.setText("\xDC" "bung");
    ASSERT_EQ(addAppointment(file_, c.set, &appointment), kIoOk);
    EXPECT_EQ(appointment.record.textString(), "\xDC" "bung");  // the caller's copy stays ANSI
    const std::vector<std::uint8_t> bytes = recordBytes(appointment.recordNumber);
    // Byte 8 holds the text length and the text begins at byte 9, so byte 9 is the stored Ü.
    EXPECT_EQ(bytes[8], 5);
    EXPECT_EQ(bytes[9], c.stored);

    Appointment back;
    back.recordNumber = appointment.recordNumber;
    ASSERT_EQ(readAppointment(file_, c.set, &back), kIoOk);
    EXPECT_EQ(back.record.textString(), "\xDC" "bung");
    back.record.setText("\xDC" "ber");
    ASSERT_EQ(writeAppointment(file_, c.set, back), kIoOk);
    EXPECT_EQ(recordBytes(back.recordNumber)[9], c.stored);
  }
}

TEST_F(AppointmentIoTest, RecordBytesSurviveTheRoundTrip) {
  std::vector<std::uint8_t> image(136);
  // 7 and 256 share no factor, so the 136 values all differ before the fixed bytes below are set.
  // A field read from the wrong offset then shows up.
  for (int i = 0; i < 136; ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 1);
  image[0] = image[1] = image[2] = image[3] = 0;
  image[8] = 100;  // a text of 100 characters fills bytes 9..108
  AppointmentRecord record;
  record.read(image.data());
  // Stored low byte first: bytes 4 and 5 are 29 and 36, which gives 29 + 36 * 256 = 9245.
  EXPECT_EQ(record.department, static_cast<std::int16_t>(image[4] | (image[5] << 8)));
  EXPECT_EQ(record.date, int32At(image, 109));
  EXPECT_EQ(record.recurrence.kind, image[122]);
  EXPECT_EQ(record.recurrence.param(1), static_cast<std::int16_t>(image[123] | (image[124] << 8)));
  EXPECT_EQ(record.textString().size(), 100u);
  std::vector<std::uint8_t> out(136);
  record.write(out.data());
  EXPECT_EQ(out, image);

  // Packing copies records without conversion, byte for byte.
  Appointment copy;
  copy.record = record;
  // The last argument turns the conversion off, so bytes above 127 stay as they are even with
  // ascii.
  ASSERT_EQ(addAppointment(file_, CharacterSet::ascii, &copy, false), kIoOk);
  EXPECT_EQ(recordBytes(copy.recordNumber), image);

  // A fresh appointment: all zero but the date, no time, 5 minutes.
  Appointment fresh = Appointment::makeNew(2460000, 4);
  fresh.record.write(out.data());
  std::vector<std::uint8_t> expected(136, 0);
  putInt32At(&expected, 109, 2460000);
  expected[4] = 4;
  // "No time" is -1, two bytes of 0xFF at 113 and 114; the duration follows at 115.
  expected[113] = expected[114] = 0xFF;
  expected[115] = 5;
  EXPECT_EQ(out, expected);
  EXPECT_TRUE(fresh.record.recurrence.isEmpty());
}

TEST_F(AppointmentIoTest, DamagedTextLengthIsHeldToOneHundred) {
  Appointment appointment = Appointment::makeNew(2451545, 1);
  appointment.record.setText(std::string(100, '\x81'));
  // Set after setText, which would otherwise put the true length back. The text has room for bytes
  // 9 to 108 only, so trusting 250 would run the conversion into the date at 109.
  appointment.record.textLength = 250;
  ASSERT_EQ(addAppointment(file_, CharacterSet::ascii, &appointment), kIoOk);
  Appointment back;
  back.recordNumber = appointment.recordNumber;
  ASSERT_EQ(readAppointment(file_, CharacterSet::ascii, &back), kIoOk);
  EXPECT_EQ(back.record.textLength, 250);
  EXPECT_EQ(back.record.textString().size(), 100u);
  EXPECT_EQ(back.record.date, 2451545);  // the fields behind the text are untouched
}

TEST_F(AppointmentIoTest, FailedReadAsksAndDeclinedReadLeavesTheCopy) {
  Appointment appointment = Appointment::makeNew(2451545, 1);
  appointment.record.setText("A");
  ASSERT_EQ(addAppointment(file_, CharacterSet::ascii, &appointment), kIoOk);
  PosixFileSystem posix;
  FaultFileSystem faults(posix);
  ScopedFileSystem scope(faults);
  // SetUp opened the file before the fault file system was in force; opening it again sends its
  // calls through faults.
  ASSERT_EQ(file_.open(path(), 136), kIoOk);

  Appointment back;
  back.recordNumber = appointment.recordNumber;
  // Two reads in a row fail, matched by the two retry answers below; the third attempt succeeds.
  faults.failAt(FaultFileSystem::Op::read, 1, kIoHardware, 2);
  prompts_.answerRetry(answerRetry);
  prompts_.answerRetry(answerRetry);
  ASSERT_EQ(readAppointment(file_, CharacterSet::ascii, &back), kIoOk);
  EXPECT_EQ(back.record.textString(), "A");
  ASSERT_EQ(prompts_.shown().size(), 2u);
  EXPECT_EQ(prompts_.shown()[0].caption, "Hardwarefehler - Wiederholen?");
  EXPECT_EQ(prompts_.shown()[0].text, path());

  faults.failAt(FaultFileSystem::Op::write, 1, kIoWriteFault);
  // Declining gives the error back to the caller. Memory then holds "B" while the file keeps "A",
  // as the second read shows.
  prompts_.answerRetry(answerNo);
  back.record.setText("B");
  EXPECT_EQ(writeAppointment(file_, CharacterSet::ascii, back), kIoWriteFault);
  Appointment again;
  again.recordNumber = back.recordNumber;
  ASSERT_EQ(readAppointment(file_, CharacterSet::ascii, &again), kIoOk);
  EXPECT_EQ(again.record.textString(), "A");

  // An add whose write is declined hands out no number and leaves no gap.
  faults.failAt(FaultFileSystem::Op::write, 1, kIoWriteFault);
  Appointment added = Appointment::makeNew(2451546, 1);
  EXPECT_EQ(addAppointment(file_, CharacterSet::ascii, &added), kIoWriteFault);
  EXPECT_EQ(added.recordNumber, 0);
  // The count includes record 0, so one stored appointment makes 2, and 2 is also the next number
  // to be handed out.
  EXPECT_EQ(file_.recordCount(), 2);
  ASSERT_EQ(addAppointment(file_, CharacterSet::ascii, &added), kIoOk);
  EXPECT_EQ(added.recordNumber, 2);
  file_.close();  // while the fault file system it was opened through lives
}

}  // namespace
