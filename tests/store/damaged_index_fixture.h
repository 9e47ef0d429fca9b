// A store of timed appointments in three areas whose area index is damaged
// behind the stamps' back (they still say the files agree): for the tests
// that walk the area index outside the list queries (occupancy, free slots,
// the day overview's cells). Each damage is one a byte sweep of the file
// found: an item count gone bad to a lower value in a leaf or in the root,
// a key or a reference of a leaf changed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/scripted_prompts.h"
#include "store/appointment_store.h"
#include "store/byte_order.h"
#include "store_fixture.h"
#include "support/temp_dir.h"

namespace damaged_index {

constexpr std::size_t kPage = 1525;

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A view of the pages of an index file's bytes.
struct Pages {
  std::string& bytes;
  std::uint8_t* page(std::int32_t n) {
    return reinterpret_cast<std::uint8_t*>(&bytes[0]) + static_cast<std::size_t>(n) * kPage;
  }
  std::int32_t root() { return loadInt32(page(0) + 8); }
  int count(std::int32_t n) { return page(n)[0]; }
  std::int32_t child(std::int32_t n, int i) {
    return loadInt32(i == 0 ? page(n) + 1 : page(n) + 5 + (i - 1) * 19 + 4);
  }
  std::uint8_t* item(std::int32_t n, int i) { return page(n) + 5 + (i - 1) * 19; }
};

struct Damage {
  const char* name;
  std::function<void(Pages&)> apply;
};

inline std::ostream& operator<<(std::ostream& out, const Damage& d) { return out << d.name; }

// The damages of the area index the tests run over. The store below gives
// a root with leaves of 40 to 80 keys.
inline std::vector<Damage> areaIndexDamages() {
  const auto lower = [](Pages& p, std::int32_t page, int by) {
    ASSERT_GE(p.count(page) - by, page == p.root() ? 1 : 40) << "page " << page;
    p.page(page)[0] = static_cast<std::uint8_t>(p.count(page) - by);
  };
  // The first leaf with keys to lose above the 40 every page keeps.
  const auto fullLeaf = [](Pages& p) {
    for (int i = 0; i <= p.count(p.root()); ++i) {
      const std::int32_t leaf = p.child(p.root(), i);
      if (p.count(leaf) >= 46) return leaf;
    }
    ADD_FAILURE() << "no leaf with 46 keys";
    return p.child(p.root(), 0);
  };
  return {
      Damage{"LeafCountLowered", [=](Pages& p) { lower(p, fullLeaf(p), 6); }},
      Damage{"LastLeafCountLowered",
             [=](Pages& p) { lower(p, p.child(p.root(), p.count(p.root())), 2); }},
      Damage{"RootCountLowered", [=](Pages& p) { lower(p, p.root(), 1); }},
      Damage{"LeafKeyChanged",
             [=](Pages& p) {
               // The day of item 20 of a leaf one day later: the key points
               // at a record that does not carry it.
               std::uint8_t* day = p.item(fullLeaf(p), 20) + 8 + 1 + 2;
               day[3] = static_cast<std::uint8_t>(day[3] + 1);
             }},
      Damage{"LeafReferenceChanged",
             [=](Pages& p) {
               std::uint8_t* item = p.item(fullLeaf(p), 20);
               storeInt32(item, loadInt32(item) == 1 ? 2 : 1);
             }},
  };
}

// Area a of 1..3 on 12 days from kMonday: 08:00, 09:30, 11:00, 13:00 and
// 15:00, each for 45 minutes (180 appointments), plus one untimed each day.
inline void fillTimedStore(const std::string& dir, std::vector<Appointment>* booked) {
  auto store = AppointmentStore::open(dir);
  ASSERT_NE(store, nullptr);
  for (int day = 0; day < 12; ++day) {
    for (std::int16_t area = 1; area <= 3; ++area) {
      for (std::int16_t start : {480, 570, 660, 780, 900}) {
        Appointment a = makeAppointment(kMonday + day, start, 45, area, "T");
        ASSERT_TRUE(store->storeAppointment(a));
        booked->push_back(a);
      }
      Appointment untimed = makeAppointment(kMonday + day, -1, 5, area, "U");
      ASSERT_TRUE(store->storeAppointment(untimed));
    }
  }
  store->closeStore(false);
}

// The undamaged store, made once per test, and damaged copies of it.
class DamagedAreaIndexFixture : public ::testing::TestWithParam<Damage> {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(fillTimedStore(pristine_.path(), &booked_)); }

  // A fresh copy with the damage, its stamps as before. The store opened
  // on it is the writer, or with `reader` a reader beside none.
  std::unique_ptr<AppointmentStore> openDamaged(bool reader = false) {
    namespace fs = std::filesystem;
    copies_.push_back(std::make_unique<TempDir>());
    const std::string dir = copies_.back()->path();
    for (const auto& entry : fs::directory_iterator(pristine_.path())) {
      const std::string to = dir + entry.path().filename().string();
      fs::copy_file(entry.path(), to);
      fs::last_write_time(to, fs::last_write_time(entry.path()));
    }
    const std::string path = dir + kAreaIndexName;
    const auto stamp = fs::last_write_time(path);
    std::string bytes = readBytes(path);
    Pages pages{bytes};
    GetParam().apply(pages);
    writeBytes(path, bytes);
    fs::last_write_time(path, stamp);
    return reader ? AppointmentStore::openForReading(dir) : AppointmentStore::open(dir);
  }

  TempDir pristine_;
  std::vector<std::unique_ptr<TempDir>> copies_;
  std::vector<Appointment> booked_;
  ScriptedPrompts prompts_;
  ScopedPrompts scopedPrompts_{prompts_};
};

}  // namespace damaged_index
