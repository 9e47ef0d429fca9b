/*
 * Appends server texts to one file as records that state their own lengths, and reads them back
 * through the offset and length in a `ServerCopyRef`. The first `add` opens the file and learns
 * its size, which is where the next record goes; `dirty_` remembers that appended records still
 * await `sync`. `compact` collects the live copies through `read`, replaces the file and closes
 * the old handle, so that the next append opens the new file.
 */
#include "sync/server_copies.h"

#include <cstdio>

#include "common/atomic_write.h"
#include "common/codepage.h"

namespace {

// The lengths are in bytes, so the parts need neither separators nor escaping. An href of 6, an
// ETag of 2 and a text of 300 bytes give "LUMOCOPY 6 2 300\n", 17 bytes, and a record of 325.
std::string headerOf(const std::string& href, const std::string& etag, const std::string& ics) {
  return "LUMOCOPY " + std::to_string(href.size()) + " " + std::to_string(etag.size()) + " " +
         std::to_string(ics.size()) + "\n";
}

std::string recordOf(const std::string& href, const std::string& etag, const std::string& ics) {
  return headerOf(href, etag, ics) + href + etag + ics;
}

std::string ioWhy(const std::string& path, IoCode code) {
  return path + ": " + ansiToUtf8(ioErrorText(code));
}

}  // namespace

bool ServerCopies::openForAppend(std::string* why) {
  if (file_) return true;
  FileSystem& fs = fileSystem();
  IoCode code = fs.exists(path_) ? fs.open(path_, OpenMode::readWrite, &file_)
                                 : fs.create(path_, &file_);
  if (code == kIoOk) code = file_->size(&size_);
  if (code != kIoOk) {
    // A handle left open here would pass for ready at the next call, although `size_` was never
    // filled.
    file_.reset();
    *why = ioWhy(path_, code);
    return false;
  }
  return true;
}

bool ServerCopies::add(const std::string& href, const std::string& etag, const std::string& ics,
                       ServerCopyRef* ref, std::string* why) {
  if (!openForAppend(why)) return false;
  const std::string record = recordOf(href, etag, ics);
  if (const IoCode code = file_->writeAt(size_, record.data(), record.size()); code != kIoOk) {
    *why = ioWhy(path_, code);
    return false;
  }
  // Reached only after a successful write: a failed one leaves `ref` and `size_` alone, and the
  // next record goes to the same offset.
  ref->etag = etag;
  ref->offset = size_;
  ref->length = record.size();
  size_ += record.size();
  dirty_ = true;
  return true;
}

bool ServerCopies::read(const std::string& href, const ServerCopyRef& ref, std::string* ics) {
  // Checked before the buffer is allocated; the upper limit is 256 MiB.
  if (ref.length == 0 || ref.length > (256u << 20)) return false;
  // Without an open append handle the file is opened for this one read, and `file_` stays unset.
  std::unique_ptr<File> own;
  File* file = file_.get();
  if (!file) {
    if (fileSystem().open(path_, OpenMode::read, &own) != kIoOk) return false;
    file = own.get();
  }
  std::string record(ref.length, '\0');
  if (file->readAt(ref.offset, &record[0], record.size()) != kIoOk) return false;
  unsigned long long h = 0, e = 0, t = 0;
  int used = 0;
  // `%n` does not count towards the result of `sscanf`, hence 3; `used` tells where the href
  // begins.
  if (std::sscanf(record.c_str(), "LUMOCOPY %llu %llu %llu\n%n", &h, &e, &t, &used) != 3 ||
      used <= 0)
    return false;
  // The header and the three lengths must fill the record exactly, as in 17 + 6 + 2 + 300 = 325.
  if (used + h + e + t != record.size()) return false;
  if (record.compare(used, h, href) != 0 || record.compare(used + h, e, ref.etag) != 0)
    return false;
  *ics = record.substr(used + h + e);
  return true;
}

bool ServerCopies::sync(std::string* why) {
  if (!dirty_ || !file_) return true;
  // On failure `dirty_` stays set, so a later call tries again.
  if (const IoCode code = file_->sync(); code != kIoOk) {
    *why = ioWhy(path_, code);
    return false;
  }
  dirty_ = false;
  return true;
}

bool ServerCopies::wantsCompaction(std::uint64_t live, bool* wanted, std::string* why) {
  *wanted = false;
  if (!file_ && !fileSystem().exists(path_)) return true;  // no copies yet
  if (!openForAppend(why)) return false;
  *wanted = size_ > 2 * live + (1u << 20);
  return true;
}

bool ServerCopies::compact(std::map<std::string, ServerCopyRef>* refs, std::string* why) {
  if (!file_ && !fileSystem().exists(path_)) return true;  // no copies yet
  // Opened once: the copies are read through this one handle.
  if (!openForAppend(why)) return false;
  std::uint64_t live = 0;
  for (const auto& [href, ref] : *refs) live += ref.length;
  const std::uint64_t size = size_;
  // The same limit as in `wantsCompaction`: 3 MiB of live copies allow a file of 7 MiB. The extra
  // 1 MiB keeps small files from being rewritten again and again.
  if (size <= 2 * live + (1u << 20)) return true;
  std::string contents;
  std::map<std::string, ServerCopyRef> moved;
  for (const auto& [href, ref] : *refs) {
    std::string ics;
    if (!read(href, ref, &ics)) continue;  // gone: fetched again when needed
    ServerCopyRef now = ref;
    const std::string record = recordOf(href, ref.etag, ics);
    now.offset = contents.size();
    now.length = record.size();
    contents += record;
    moved[href] = now;
  }
  // The handle belongs to the file about to be replaced. `refs` changes only after the write
  // succeeded, because its old offsets fit the old file.
  file_.reset();
  if (const IoCode code = writeFileAtomically(path_, contents); code != kIoOk) {
    *why = ioWhy(path_, code);
    return false;
  }
  size_ = contents.size();
  *refs = std::move(moved);
  return true;
}
