// Index files that do not fit LUMO.TER although the stamps agree: the store
// finds out at open or during the query, rebuilds the indexes once, says
// so, and every list comes out complete.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "store/byte_order.h"
#include "store/store_checker.h"
#include "store/store_key_check.h"
#include "store_fixture.h"

namespace {

namespace fs = std::filesystem;

// Size of an index page with 10-byte keys: 5 leading bytes plus 80 items of 19. Page 0 is the
// header, so page n starts at byte n * 1525.
constexpr std::size_t kPage = 1525;

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The page must lie within the file; the range is not checked. File size and links to the page
// stay as they were, but the page now claims zero items.
void zeroPage(const std::string& path, std::size_t page) {
  std::string bytes = readBytes(path);
  std::fill(bytes.begin() + page * kPage, bytes.begin() + (page + 1) * kPage, '\0');
  writeBytes(path, bytes);
}

// The header holds the root's page number at byte 8.
std::int32_t rootOf(const std::string& path) {
  const std::string bytes = readBytes(path);
  return loadInt32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 8);
}

// A page below the root: the child of the root's first item.
std::int32_t leafOf(const std::string& path) {
  const std::string bytes = readBytes(path);
  // Skips the count byte and the leftmost child (5 bytes), then the item's reference (4 bytes).
  // With 400 keys the child is a leaf: a page holds at most 80, and a third level would take
  // thousands.
  const auto* root = reinterpret_cast<const std::uint8_t*>(bytes.data()) + rootOf(path) * kPage;
  return loadInt32(root + 5 + 4);
}

// Changes the item count of `page` by `by`.
void shiftCount(const std::string& path, std::int32_t page, int by) {
  std::string bytes = readBytes(path);
  char& count = bytes[static_cast<std::size_t>(page) * kPage];
  count = static_cast<char>(static_cast<std::uint8_t>(count) + by);
  writeBytes(path, bytes);
}

// A child of the root whose item count can go down by `down` and up by
// `up` and stay within 40..80.
std::int32_t leafWithRoom(const std::string& path, int down, int up) {
  const std::string bytes = readBytes(path);
  const auto* root = reinterpret_cast<const std::uint8_t*>(bytes.data()) + rootOf(path) * kPage;
  for (int i = 0; i <= root[0]; ++i) {
    const std::int32_t child = loadInt32(i == 0 ? root + 1 : root + 5 + (i - 1) * 19 + 4);
    const int count = static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(child) * kPage]);
    if (count - down >= 40 && count + up <= 80) return child;
  }
  ADD_FAILURE() << "no leaf with room in " << path;
  return 1;
}

// Fills `dir` with `count` appointments over 40 days in four areas and two
// departments; their texts carry `tag`.
void fillStore(const std::string& dir, int count, const std::string& tag,
               std::multiset<std::string>* texts, int shift = 0) {
  auto store = AppointmentStore::open(dir);
  ASSERT_NE(store, nullptr);
  for (int i = 0; i < count; ++i) {
    // 7 and 40 share no factor, so 400 appointments put ten on each day. The shift moves the same
    // i to another day: i = 6 falls on day 2 without it and on day 5 with shift 3.
    Appointment a = makeAppointment(kMonday + (i * 7 + shift) % 40, -1, 5,
                                    static_cast<std::int16_t>(1 + i % 4),
                                    tag + std::to_string(i), static_cast<std::int16_t>(1 + i % 2));
    ASSERT_TRUE(store->storeAppointment(a));
    if (texts) texts->insert(a.record.textString());
  }
  store->closeStore(false);
}

// One way to spoil a closed store. The name ends up in the test name, so it must be unique and
// made of letters and digits.
struct Damage {
  const char* name;
  std::function<void(const std::string& dir, const std::string& other)> apply;
};

class DamagedIndexQueryTest : public ::testing::TestWithParam<Damage> {
 protected:
  // The order matters: fill and close both stores, damage the files, then level the stamps,
  // because rewriting a file gives it a new time.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(fillStore(dir_.path(), 400, "T", &texts_));
    // Another office's store of the same size: its index files hold as
    // many keys, under other dates.
    ASSERT_NO_FATAL_FAILURE(fillStore(other_.path(), 400, "X", nullptr, 3));
    GetParam().apply(dir_.path(), other_.path());
    // The stamps say the indexes fit.
    const auto stamp = fs::last_write_time(dir_.path() + kDataFileName);
    for (const char* name : {kDateIndexName, kDepartmentIndexName, kAreaIndexName}) {
      fs::last_write_time(dir_.path() + name, stamp);
    }
    ASSERT_TRUE(storeFilesAgree(dir_.path()));
  }

  TempDir dir_;
  TempDir other_;
  std::multiset<std::string> texts_;
  ScriptedPrompts prompts_;
  ScopedPrompts scopedPrompts_{prompts_};
};

TEST_P(DamagedIndexQueryTest, EveryListIsCompleteAndTheRepairIsToldOnce) {
  auto store = AppointmentStore::open(dir_.path());
  ASSERT_NE(store, nullptr);
  // Every query of each index, whole and for one week.
  for (std::int32_t last : {kMonday + 6, 2147483647}) {
    AppointmentList byDate;
    ASSERT_TRUE(store->listByDate(byDate, kMonday, last));
    std::multiset<std::string> dates, areas, departments;
    for (const Appointment& a : byDate.entries()) dates.insert(a.record.textString());
    for (std::int16_t area = 1; area <= 4; ++area) {
      AppointmentList list;
      ASSERT_TRUE(store->listByArea(list, area, kMonday, last));
      for (const Appointment& a : list.entries()) areas.insert(a.record.textString());
    }
    for (std::int16_t department = 1; department <= 2; ++department) {
      AppointmentList list;
      ASSERT_TRUE(store->listByDepartment(list, department, kMonday, last));
      for (const Appointment& a : list.entries()) departments.insert(a.record.textString());
    }
    if (last == 2147483647) {
      // Only the open range covers the whole store. For the week the indexes are compared with
      // each other, and the size check below rules out lists that agree because they are empty.
      EXPECT_EQ(dates, texts_);
    }
    EXPECT_EQ(areas, dates);
    EXPECT_EQ(departments, dates);
    EXPECT_GT(dates.size(), 0u);
  }
  store->closeStore(false);

  std::size_t told = 0;
  // Counts the rebuild notice from open to close: a repair that did not last would show it again,
  // a silent one not at all.
  for (const auto& shown : prompts_.shown()) {
    if (shown.text.find("neu aufgebaut") != std::string::npos) ++told;
  }
  EXPECT_EQ(told, 1u);
  std::vector<std::string> faults;
  EXPECT_TRUE(checkStoreKeys(dir_.path(), &faults)) << faults.front();
  EXPECT_TRUE(storeFilesAgree(dir_.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedIndexQueryTest,
    ::testing::Values(
        Damage{"ZeroedRoot",
               [](const std::string& dir, const std::string&) {
                 zeroPage(dir + kDateIndexName, static_cast<std::size_t>(rootOf(dir + kDateIndexName)));
               }},
        Damage{"ZeroedLeaf",
               [](const std::string& dir, const std::string&) {
                 zeroPage(dir + kAreaIndexName, static_cast<std::size_t>(leafOf(dir + kAreaIndexName)));
               }},
        Damage{"SwappedFiles",
               [](const std::string& dir, const std::string&) {
                 fs::rename(dir + kDateIndexName, dir + "x");
                 fs::rename(dir + kAreaIndexName, dir + kDateIndexName);
                 fs::rename(dir + "x", dir + kAreaIndexName);
               }},
        Damage{"SwappedFilesWithoutCounts",
               [](const std::string& dir, const std::string&) {
                 // As the DOS edition writes them: nothing behind byte 52.
                 for (const char* name : {kDateIndexName, kAreaIndexName}) {
                   std::string bytes = readBytes(dir + name);
                   std::fill(bytes.begin() + 52, bytes.begin() + kPage, '\0');
                   writeBytes(dir + name, bytes);
                 }
                 fs::rename(dir + kDateIndexName, dir + "x");
                 fs::rename(dir + kAreaIndexName, dir + kDateIndexName);
                 fs::rename(dir + "x", dir + kAreaIndexName);
               }},
        Damage{"AnotherStoresIndex",
               [](const std::string& dir, const std::string& other) {
                 fs::copy_file(other + kDepartmentIndexName, dir + kDepartmentIndexName,
                               fs::copy_options::overwrite_existing);
               }},
        // An item count gone bad in a leaf or the root: a list of one area
        // or department loses keys (or stops at keys of another page)
        // without a total to compare with.
        Damage{"AreaLeafCountDown",
               [](const std::string& dir, const std::string&) {
                 const std::string path = dir + kAreaIndexName;
                 shiftCount(path, leafWithRoom(path, 5, 0), -5);
               }},
        Damage{"DepartmentLeafCountDown",
               [](const std::string& dir, const std::string&) {
                 const std::string path = dir + kDepartmentIndexName;
                 shiftCount(path, leafWithRoom(path, 1, 0), -1);
               }},
        Damage{"AreaLeafCountUp",
               [](const std::string& dir, const std::string&) {
                 const std::string path = dir + kAreaIndexName;
                 shiftCount(path, leafWithRoom(path, 0, 6), 6);
               }},
        Damage{"AreaRootCountDown",
               [](const std::string& dir, const std::string&) {
                 const std::string path = dir + kAreaIndexName;
                 shiftCount(path, rootOf(path), -1);
               }},
        Damage{"CutToTheHeader",
               [](const std::string& dir, const std::string&) {
                 fs::resize_file(dir + kDateIndexName, kPage);
               }},
        Damage{"EmptiedToTheHeader",
               [](const std::string& dir, const std::string&) {
                 std::string bytes = readBytes(dir + kAreaIndexName).substr(0, kPage);
                 std::fill(bytes.begin(), bytes.begin() + 12, '\0');
                 storeInt32(reinterpret_cast<std::uint8_t*>(&bytes[0]), -1);
                 writeBytes(dir + kAreaIndexName, bytes);
               }}),
    [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

}  // namespace
