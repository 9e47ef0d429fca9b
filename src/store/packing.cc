// Packing: the packed copy of LUMO.TER and its indexes are built beside the
// old files and take their place by rename.
#include "store/packing.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "common/codepage.h"
#include "common/file_system.h"
#include "common/prompts.h"
#include "common/string_table.h"
#include "store/appointment_keys.h"
#include "store/appointment_store.h"
#include "store/byte_order.h"
#include "store/file_sync.h"
#include "store/index_rebuild.h"

namespace {

constexpr int kCaptionAttention = 40;
constexpr std::size_t kRecordsPerStep = 480;

void tell(const char* utf8Text, MessageIcon icon) {
  prompts().messageBox(utf8ToAnsi(utf8Text), stringText(kCaptionAttention), icon,
                       MessageButtons::ok);
}

// The four temporary files; those still named here when it goes are removed.
struct TemporaryFiles {
  std::string data, date, department, area;

  ~TemporaryFiles() {
    for (const std::string* name : {&data, &date, &department, &area}) {
      if (!name->empty()) fileSystem().remove(*name);
    }
  }
  // Each beside the file it is to replace (at a link's target), with that
  // file's mode and group.
  bool make(const std::string& directory) {
    FileSystem& fs = fileSystem();
    std::string* names[] = {&data, &date, &department, &area};
    const char* targets[] = {kDataFileName, kDateIndexName, kDepartmentIndexName, kAreaIndexName};
    for (int i = 0; i < 4; ++i) {
      const std::string target = fs.resolvedPath(directory + targets[i]);
      if (fs.makeTempFile(directoryOf(target), "WG", names[i]) != kIoOk) {
        names[i]->clear();
        return false;
      }
      if (fs.exists(target)) fs.copyAttributes(target, *names[i]);
    }
    return true;
  }
};

}  // namespace

class StorePacker {
 public:
  explicit StorePacker(AppointmentStore& store) : s_(store) {}

  PackResult run(const std::function<void()>& closeViews) {
    RecordFile& data = s_.data_;
    if (!data.isOpen() || s_.readOnly()) return PackResult::failed;
    if (!needed()) {
      tell("Packen nicht erforderlich!", MessageIcon::exclamation);
      return PackResult::notNeeded;
    }
    if (prompts().messageBox(utf8ToAnsi("Haben Sie die Datensicherung durchgeführt?"),
                             stringText(kCaptionAttention), MessageIcon::question,
                             MessageButtons::yesNo) != MessageResult::yes) {
      return PackResult::declined;
    }
    if (closeViews) closeViews();
    AppointmentStore::ChangeScope change(s_);
    if (!change.ok()) return PackResult::failed;
    // The packed file renumbers the records: the run's before-images would
    // no longer fit it.
    s_.settleBackupBeforeRewrite();

    if (!s_.closeIndexes()) {
      reopenIndexes();
      return PackResult::failed;
    }
    TemporaryFiles temporary;
    if (!temporary.make(s_.directory_) || !s_.markIndexesStale()) {
      reopenIndexes();
      return PackResult::failed;
    }

    WaitCursor wait;
    // The old files are only read until the first rename: a failure before
    // it leaves them as they were, and the user is told so rather than sent
    // to the backups.
    bool changed = false;
    const bool built = build(temporary);
    if (!built) reopenIndexes();
    if (!built || !replace(temporary, &changed)) {
      if (changed)
        tell("Sorry - hoffentlich haben Sie Sicherungskopien!", MessageIcon::stop);
      else
        tell("Packen nicht möglich - die Dateien sind unverändert.",
             MessageIcon::exclamation);
      return PackResult::failed;
    }
    return PackResult::packed;
  }

 private:
  // Free records on the list, or records that read as absent without being
  // on it (left by a run that ended without closing).
  bool needed() {
    RecordFile& data = s_.data_;
    if (data.freeCount() != 0) return true;
    std::vector<KeySource> sources;
    if (!collectKeySources(data, &sources)) return true;
    return static_cast<std::int32_t>(sources.size()) != data.recordCount() - 1;
  }

  void reopenIndexes() {
    IndexFile* indexes[] = {s_.dateIndex_.get(), s_.departmentIndex_.get(), s_.areaIndex_.get()};
    const char* names[] = {kDateIndexName, kDepartmentIndexName, kAreaIndexName};
    for (int i = 0; i < 3; ++i) {
      if (!indexes[i]->isOpen()) indexes[i]->open(s_.fileName(names[i]), kStoreKeyLength, true);
    }
  }

  // The packed data file and its three indexes under the temporary names.
  // The old files are only read.
  bool build(const TemporaryFiles& temporary) {
    RecordFile& data = s_.data_;
    const std::size_t size = AppointmentRecord::kSize;
    std::vector<KeySource> sources;
    try {
      sources.reserve(static_cast<std::size_t>(std::max(data.usedCount(), 0)));
      std::unique_ptr<File> out;
      if (retryStep(temporary.data, [&] { return fileSystem().create(temporary.data, &out); }) !=
          kIoOk) {
        return false;
      }
      std::vector<std::uint8_t> chunk(kRecordsPerStep * size);
      RecordFile::buildHeader(chunk.data(), AppointmentRecord::kSize, -1, 0, 0);
      std::size_t filled = 1;
      std::uint64_t written = 0;
      std::int32_t next = 1;
      auto flush = [&]() -> bool {
        if (filled == 0) return true;
        if (retryStep(temporary.data, [&] {
              return out->writeAt(written, chunk.data(), filled * size);
            }) != kIoOk) {
          return false;
        }
        written += filled * size;
        filled = 0;
        return true;
      };
      // The records are copied byte for byte: their texts are already in
      // the stored code page.
      // Read a run of records, then keep those in use at the front of the
      // output chunk: one read and at most one write per run.
      std::vector<std::uint8_t> in(kRecordsPerStep * size);
      const std::int32_t count = data.recordCount();
      newNumberOf_.assign(static_cast<std::size_t>(std::max(count, 0)), 0);
      for (std::int32_t first = 1; first < count;) {
        const std::int32_t n =
            std::min<std::int32_t>(static_cast<std::int32_t>(kRecordsPerStep), count - first);
        if (data.readRecords(first, n, in.data()) != kIoOk) return false;
        for (std::int32_t i = 0; i < n; ++i) {
          const std::uint8_t* image = in.data() + static_cast<std::size_t>(i) * size;
          if (loadInt32(image) != 0) continue;
          std::memcpy(chunk.data() + filled * size, image, size);
          newNumberOf_[static_cast<std::size_t>(first + i)] = next;
          sources.push_back(keySourceOf(image, next++));
          if (++filled == kRecordsPerStep && !flush()) return false;
        }
        first += n;
      }
      if (!flush()) return false;
      if (retryStep(temporary.data, [&] { return out->close(); }) != kIoOk) return false;
    } catch (const std::bad_alloc&) {
      showOutOfMemory();
      return false;
    }

    const std::string* names[] = {&temporary.date, &temporary.department, &temporary.area};
    const IndexKind kinds[] = {IndexKind::date, IndexKind::department, IndexKind::area};
    for (int i = 0; i < 3; ++i) {
      IndexFile index(s_.cache_);
      index.setKindTag(indexKindTag(kinds[i]));
      if (index.create(*names[i], kStoreKeyLength, true) != kIoOk) return false;
      if (!fillIndex(index, kinds[i], sources)) return false;
      if (index.close() != kIoOk) return false;
    }
    for (const std::string* name : {&temporary.data, &temporary.date, &temporary.department,
                                    &temporary.area}) {
      syncFileByName(*name);
    }
    return true;
  }

  // Renames the packed files into place: the indexes first, LUMO.TER last.
  // A failure part way leaves LUMO.TER whole (old or packed) and the
  // indexes are then built anew from it. `changed` tells whether a file of
  // the store was replaced.
  bool replace(TemporaryFiles& temporary, bool* changed) {
    RecordFile& data = s_.data_;
    if (data.close() != kIoOk) {
      reopenIndexes();
      return false;
    }
    struct Move {
      std::string* from;
      const char* to;
    } moves[] = {{&temporary.date, kDateIndexName},
                 {&temporary.department, kDepartmentIndexName},
                 {&temporary.area, kAreaIndexName},
                 {&temporary.data, kDataFileName}};
    bool moved = true;
    for (const Move& move : moves) {
      const std::string target = fileSystem().resolvedPath(s_.fileName(move.to));
      if (retryStep(target, [&] { return fileSystem().rename(*move.from, target); }) != kIoOk) {
        moved = false;
        break;
      }
      move.from->clear();
      *changed = true;
    }
    fileSystem().syncDirectory(s_.directory_);

    if (!s_.openData()) return false;
    if (!*changed) {
      reopenIndexes();
      return false;
    }
    if (!moved) {
      s_.rebuildIndexes();
      return false;
    }
    if (!s_.openIndexes()) {
      s_.rebuildIndexes();
      return false;
    }
    // All four files are complete on disk and nothing is pending, so they
    // may be vouched for now.
    s_.indexesTrusted_ = true;
    s_.markFilesConsistent();
    // The UIDs follow their records to the new numbers. A crash just before
    // leaves entries whose fingerprints no longer match, which are then not
    // trusted.
    s_.uids().renumbered(newNumberOf_);
    return true;
  }

  AppointmentStore& s_;
  std::vector<std::int32_t> newNumberOf_;  // old record number -> new, 0 = gone
};

PackResult packStore(AppointmentStore& store, const std::function<void()>& closeViews) {
  return StorePacker(store).run(closeViews);
}
