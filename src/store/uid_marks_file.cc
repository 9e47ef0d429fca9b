/*
 * Turns a UidMarks into one byte string and back. Writing appends the magic, six integers, both
 * lists of marks and a digest of all that, then brings the bytes to disk through a temporary file
 * and a rename. Reading checks that digest first and then walks the fields in the same order, so
 * the two functions have to change together. The caller's marks stay empty until the last check
 * has passed. The digests of stretches of lines are a separate matter, built up here one line at a
 * time.
 */
#include "store/uid_marks_file.h"

#include <cstring>
#include <memory>

#include "common/byte_digest.h"
#include "store/byte_order.h"
#include "common/file_system.h"

namespace {

constexpr char kMagic[8] = {'L', 'U', 'M', 'O', 'U', 'I', 'D', 'X'};
constexpr std::uint64_t kVersion = 1;
// The magic (8 bytes) and six 8-byte integers: version, uidsAt, journalAt, baseCount and the two
// counts, 8 + 6 * 8 = 56.
constexpr std::size_t kHeaderSize = 56;

// Reads little-endian integers from a buffer, failing past its end.
struct Cursor {
  const unsigned char* p;
  std::size_t left;
  bool take(std::size_t n, std::uint64_t* v) {
    if (left < n) return false;
    *v = 0;
    // Goes from the highest byte down: the bytes 01 02 give 2, then 2 << 8 | 1 = 0x0201.
    for (std::size_t i = n; i-- > 0;) *v = *v << 8 | p[i];
    p += n;
    left -= n;
    return true;
  }
};

}  // namespace

void StretchDigest::add(std::string_view line) {
  const std::uint64_t d = bytesDigest(line.data(), line.size());
  // The rotation by 23 bits before each line makes the result depend on the order of the lines,
  // not just on their set.
  h_ = ((h_ << 23 | h_ >> 41) ^ d) * 0x9E3779B97F4A7C15ull;
}

std::uint64_t stretchDigest(std::string_view stretch) {
  StretchDigest digest;
  while (!stretch.empty()) {
    const std::size_t lf = stretch.find('\n');
    // Without an LF, `lf` is npos and substr takes the whole rest, so an unterminated last line
    // counts as if it had ended in one.
    digest.add(stretch.substr(0, lf));
    if (lf == std::string_view::npos) break;
    stretch.remove_prefix(lf + 1);
  }
  return digest.value();
}

bool readUidMarks(const std::string& path, UidMarks* marks) {
  *marks = UidMarks();
  std::string bytes;
  if (!fileSystem().exists(path) || readWholeFile(path, &bytes) != kIoOk) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::uint64_t stored = 0;
  // The size is tested first: the comparison, the pointer to the last 8 bytes and the subtractions
  // below all need that many bytes.
  if (bytes.size() < kHeaderSize + 8 || std::memcmp(p, kMagic, 8) != 0 ||
      !Cursor{p + bytes.size() - 8, 8}.take(8, &stored) ||
      stored != bytesDigest(p, bytes.size() - 8))
    return false;
  Cursor c{p + 8, bytes.size() - 16};
  UidMarks m;
  std::uint64_t version = 0, records = 0, uids = 0;
  // The counts are held against the bytes left before anything is resized to them: a record mark
  // takes 24 bytes, a UID mark at least 20 (with an empty UID). A count too large for the file
  // fails here, not in an allocation.
  if (!c.take(8, &version) || version != kVersion || !c.take(8, &m.uidsAt) ||
      !c.take(8, &m.journalAt) || !c.take(8, &m.baseCount) || !c.take(8, &records) ||
      !c.take(8, &uids) || records > c.left / 24 || uids > c.left / 20)
    return false;
  m.records.resize(records);
  for (UidRecordMark& r : m.records) {
    std::uint64_t record = 0;
    if (!c.take(8, &r.offset) || !c.take(8, &r.digest) || !c.take(8, &record) ||
        record > 0x7FFFFFFF)
      return false;
    r.record = static_cast<std::int32_t>(record);
  }
  m.uids.resize(uids);
  for (UidKeyMark& u : m.uids) {
    std::uint64_t length = 0;
    if (!c.take(8, &u.offset) || !c.take(8, &u.digest) || !c.take(4, &length) || length > c.left)
      return false;
    u.uid.assign(reinterpret_cast<const char*>(c.p), length);
    c.p += length;
    c.left -= length;
  }
  // Bytes left over mean that counts and content disagree.
  if (c.left != 0) return false;
  *marks = std::move(m);
  return true;
}

bool writeUidMarks(const std::string& path, const std::string& uidFile, const UidMarks& m) {
  std::string out(kMagic, 8);
  appendUint64(out, kVersion);
  appendUint64(out, m.uidsAt);
  appendUint64(out, m.journalAt);
  appendUint64(out, m.baseCount);
  appendUint64(out, m.records.size());
  appendUint64(out, m.uids.size());
  for (const UidRecordMark& r : m.records) {
    appendUint64(out, r.offset);
    appendUint64(out, r.digest);
    appendUint64(out, static_cast<std::uint32_t>(r.record));
  }
  for (const UidKeyMark& u : m.uids) {
    appendUint64(out, u.offset);
    appendUint64(out, u.digest);
    appendUint32(out, static_cast<std::uint32_t>(u.uid.size()));
    out += u.uid;
  }
  appendUint64(out, bytesDigest(out.data(), out.size()));
  // A hint, not a record: no question to the user on a failure, and none
  // of it left behind.
  FileSystem& fs = fileSystem();
  std::string temp;
  std::unique_ptr<File> file;
  if (fs.makeTempFile(directoryOf(path), "WG", &temp) != kIoOk) return false;
  // Synced before the rename, so that the final name does not come to stand for content still on
  // its way to disk.
  bool ok = fs.create(temp, &file) == kIoOk && file->writeAt(0, out.data(), out.size()) == kIoOk &&
            file->sync() == kIoOk;
  file.reset();
  if (ok && fs.exists(uidFile)) ok = fs.copyAttributes(uidFile, temp) == kIoOk;
  if (ok) ok = fs.rename(temp, path) == kIoOk;
  if (!ok) fs.remove(temp);
  return ok;
}
