// A store in a fresh directory, with scripted prompts and clash questions,
// for the tests of the store, packing and scheduling.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/scripted_prompts.h"
#include "store/appointment_store.h"
#include "store/scripted_store_questions.h"
#include "store/store_listener.h"
#include "support/temp_dir.h"

// Monday, 3 June 2024.
constexpr std::int32_t kMonday = 2460465;

inline Appointment makeAppointment(std::int32_t date, std::int16_t start, std::int16_t duration,
                                   std::int16_t area, const std::string& text,
                                   std::int16_t department = 1) {
  Appointment a = Appointment::makeNew(date, department);
  a.record.startTime = start;
  a.record.duration = duration;
  a.record.area = area;
  a.record.setText(text);
  return a;
}

// Records every notification as "-text" (removed) or "+text" (added).
class RecordingListener : public StoreListener {
 public:
  void appointmentRemoved(const Appointment& old) override {
    events.push_back("-" + old.record.textString());
    numbers.push_back(old.recordNumber);
  }
  void appointmentAdded(const Appointment& now) override {
    events.push_back("+" + now.record.textString());
    numbers.push_back(now.recordNumber);
  }
  std::vector<std::string> events;
  std::vector<std::int32_t> numbers;
};

class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override { openStore(); }

  void openStore() {
    store_ = AppointmentStore::open(dir_.path());
    ASSERT_NE(store_, nullptr);
    store_->setQuestions(&questions_);
  }
  void reopenStore() {
    if (store_) store_->closeStore(false);
    store_.reset();
    openStore();
  }
  // Stores and returns the record number (0 when refused).
  std::int32_t add(Appointment a) {
    return store_->storeAppointment(a) ? a.recordNumber : 0;
  }
  // Texts of listByDate over every day, in list order.
  std::vector<std::string> allTexts() {
    AppointmentList list;
    EXPECT_TRUE(store_->listByDate(list, 0, 2147483647));
    std::vector<std::string> texts;
    for (const Appointment& a : list.entries()) texts.push_back(a.record.textString());
    return texts;
  }
  std::string path(const char* name) const { return dir_.path() + name; }

  TempDir dir_;
  ScriptedPrompts prompts_;
  ScopedPrompts scopedPrompts_{prompts_};
  ScriptedStoreQuestions questions_;
  std::unique_ptr<AppointmentStore> store_;
};
