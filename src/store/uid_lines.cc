// The lines of LUMO.UID, the line reader and the spilling sort.
#include "store/uid_lines.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <queue>

// A negative sequence on either side means the order can't be told, and the answer is false. Equal
// versions are not older either, so a true result needs a strict difference.
bool isOlderVersion(const UidVersion& incoming, const UidVersion& stored) {
  if (incoming.sequence < 0 || stored.sequence < 0) return false;
  // Stamps count only on a tie: sequence 2 against 3 is older whatever the stamps say.
  if (incoming.sequence != stored.sequence) return incoming.sequence < stored.sequence;
  // DTSTAMPs in UTC compare as their texts do.
  return !incoming.stamp.empty() && !stored.stamp.empty() && incoming.stamp < stored.stamp;
}

// Zero is kept for a file that is absent or whose stamp can't be read, so a real stamp of 0 is
// returned as 1.
std::int64_t uidFileStamp(const std::string& path) {
  std::int64_t stamp = 0;
  if (!fileSystem().exists(path) || fileSystem().stamp(path, &stamp) != kIoOk) return 0;
  return stamp == 0 ? 1 : stamp;
}

bool parseRecordNumber(std::string_view text, std::int32_t* value) {
  // Nine digits reach at most 999999999, which fits in 32 bits, so the loop needs no overflow
  // check.
  if (text.empty() || text.size() > 9) return false;
  std::int32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  *value = n;
  return true;
}

bool parseFingerprint(std::string_view text, std::uint32_t* value) {
  // Exactly eight digits, the width entryLine writes with its zero padding: "0000001f" gives 31.
  if (text.size() != 8) return false;
  std::uint32_t n = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    n = (n << 4) | static_cast<std::uint32_t>(d);
  }
  *value = n;
  return true;
}

// Reads back the two fields versionFields writes, where "-" stands for an absent value. On false,
// version may already hold the sequence, so callers must go by the result.
bool parseVersion(std::string_view sequence, std::string_view stamp, UidVersion* version) {
  *version = UidVersion{};
  if (sequence != "-") {
    std::int32_t n = 0;
    if (!parseRecordNumber(sequence, &n)) return false;
    version->sequence = n;
  }
  if (stamp != "-") {
    if (stamp.empty() || stamp.size() > kMaxStampLength) return false;
    for (char c : stamp) {
      if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
    }
    version->stamp.assign(stamp);
  }
  return true;
}

// The last slot takes the rest of the line, tabs included: "a", "b", "c" parted by tabs with max 2
// give "a" and "b<tab>c". max must be at least 1, as one field is written even for an empty line.
// The fields point into the caller's text.
std::size_t splitFields(std::string_view line, std::string_view* fields, std::size_t max) {
  std::size_t n = 0;
  while (n + 1 < max) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) break;
    fields[n++] = line.substr(0, tab);
    line.remove_prefix(tab + 1);
  }
  fields[n++] = line;
  return n;
}

std::string versionFields(const UidVersion& version) {
  std::string out = version.sequence >= 0 ? std::to_string(version.sequence) : std::string("-");
  out += '\t';
  out += version.stamp.empty() ? std::string("-") : version.stamp;
  out += '\t';
  return out;
}

// The uid goes last, where splitFields can leave any tabs in it whole. Tag E, record 12,
// fingerprint 0x1f, sequence 3, no stamp and uid x give E, 12, 0000001f, 3, - and x.
std::string entryLine(char tag, std::int32_t record, const UidEntry& entry) {
  char head[40];
  std::snprintf(head, sizeof head, "%c\t%d\t%08x\t", tag, record, entry.fingerprint);
  std::string line = head;
  line += versionFields(entry.version);
  line += entry.uid;
  line += '\n';
  return line;
}

std::string uidLine(const std::string& uid, std::int32_t record) {
  return "U\t" + uid + "\t" + std::to_string(record) + "\n";
}

// --- LineReader ---------------------------------------------------------------

namespace {
constexpr std::size_t kPiece = 1u << 20;
}  // namespace

LineReader::LineReader(File& file, std::uint64_t from, std::uint64_t to)
    : file_(file), at_(from), to_(to), buffer_(kPiece), bufferAt_(from) {}

// Moves the unread tail to the front, then reads behind it. With 300 bytes left of a 1048576-byte
// buffer, up to 1048276 more are read. This overwrites the text that earlier lines pointed to.
bool LineReader::fill() {
  std::memmove(buffer_.data(), buffer_.data() + start_, used_ - start_);
  bufferAt_ += start_;
  used_ -= start_;
  start_ = 0;
  if (used_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);  // a line over 1 MB: damage
  const std::uint64_t want = std::min<std::uint64_t>(buffer_.size() - used_, to_ - at_);
  if (want == 0) return false;
  std::size_t got = 0;
  code_ = file_.readSomeAt(at_, buffer_.data() + used_, static_cast<std::size_t>(want), &got);
  if (code_ != kIoOk || got == 0) {
    // Pulling the end back makes the next call find nothing wanted and stop without another read.
    if (code_ == kIoOk) to_ = at_;  // the file is shorter than said
    return false;
  }
  at_ += got;
  used_ += got;
  return true;
}

// The line points into the buffer and holds only until the next call. A final line without a line
// feed is handed over with a false result and unterminated set, so callers must check that flag
// before taking false as the end.
bool LineReader::next(std::string_view* line, std::uint64_t* offset, bool* unterminated) {
  *unterminated = false;
  for (;;) {
    const char* from = buffer_.data() + start_;
    const void* lf = std::memchr(from, '\n', used_ - start_);
    if (lf) {
      const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lf) - from);
      *line = std::string_view(from, length);
      if (offset) *offset = bufferAt_ + start_;
      start_ += length + 1;
      return true;
    }
    if (!fill()) {
      // After a read error the tail may be a cut line, so it is not handed over.
      if (code_ == kIoOk && start_ < used_) {
        *unterminated = true;
        *line = std::string_view(buffer_.data() + start_, used_ - start_);
        if (offset) *offset = bufferAt_ + start_;
        start_ = used_;
      }
      return false;
    }
  }
}

// --- LineSort -----------------------------------------------------------------

struct LineSort::Run {
  std::string path;
  std::unique_ptr<File> file;
  std::uint64_t size = 0;
  std::unique_ptr<LineReader> reader;
  // The reader refers to the file, so it goes first; the file is closed before its path is
  // removed.
  ~Run() {
    reader.reset();
    file.reset();
    if (!path.empty()) fileSystem().remove(path);
  }
};

LineSort::LineSort(std::size_t memory) : memory_(memory) {}
LineSort::~LineSort() = default;

// Lines must hold no line feed, since a spilled run is split at them again. All adds belong before
// the first next, which sorts what is held.
bool LineSort::add(std::string line) {
  if (code_ != kIoOk) return false;
  held_ += line.size() + sizeof(std::string);
  lines_.push_back(std::move(line));
  return held_ < memory_ || spill();
}

bool LineSort::spill() {
  std::sort(lines_.begin(), lines_.end());
  auto run = std::make_unique<Run>();
  FileSystem& fs = fileSystem();
  code_ = fs.makeTempFile("", "WG", &run->path);
  if (code_ == kIoOk) code_ = fs.open(run->path, OpenMode::readWrite, &run->file);
  std::string piece;
  // The extra pass at i == lines_.size() writes the last, partly filled piece.
  for (std::size_t i = 0; code_ == kIoOk && i <= lines_.size(); ++i) {
    if (i < lines_.size()) {
      piece += lines_[i];
      piece += '\n';
    }
    if (!piece.empty() && (piece.size() >= kPiece || i == lines_.size())) {
      code_ = run->file->writeAt(run->size, piece.data(), piece.size());
      run->size += piece.size();
      piece.clear();
    }
  }
  // Swapping with an empty vector gives the memory back, which clear() would not.
  std::vector<std::string>().swap(lines_);
  held_ = 0;
  runs_.push_back(std::move(run));
  return code_ == kIoOk;
}

bool LineSort::startMerge() {
  merging_ = true;
  if (runs_.empty()) {
    std::sort(lines_.begin(), lines_.end());
    return true;
  }
  // Once one run is on disk, the remaining lines become a run too, so the merge has a single kind
  // of source.
  if (!lines_.empty() && !spill()) return false;
  for (auto& run : runs_) run->reader = std::make_unique<LineReader>(*run->file, 0, run->size);
  return true;
}

bool LineSort::next(std::string* line) {
  if (!merging_ && !startMerge()) return false;
  if (code_ != kIoOk) return false;
  if (runs_.empty()) {
    if (inMemoryAt_ >= lines_.size()) return false;
    *line = std::move(lines_[inMemoryAt_++]);
    return true;
  }
  // Few runs (a file of millions of entries makes a handful): the smallest
  // head is found by looking at each.
  if (heads_.size() != runs_.size()) heads_.assign(runs_.size(), Head{});
  std::size_t best = runs_.size();
  // Only the run whose head was taken last needs a refill. With heads "b", "a", "a" the second run
  // wins, as the strict comparison keeps the earlier of equals; duplicates all come out.
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    if (!heads_[i].has && runs_[i]->reader) {
      std::string_view text;
      bool unterminated = false;
      if (runs_[i]->reader->next(&text, nullptr, &unterminated)) {
        heads_[i].text.assign(text);
        heads_[i].has = true;
      } else {
        if (runs_[i]->reader->code() != kIoOk) code_ = runs_[i]->reader->code();
        // A finished run loses its reader and is not asked again.
        runs_[i]->reader.reset();
      }
    }
    if (heads_[i].has && (best == runs_.size() || heads_[i].text < heads_[best].text)) best = i;
  }
  if (code_ != kIoOk || best == runs_.size()) return false;
  *line = std::move(heads_[best].text);
  heads_[best].has = false;
  return true;
}
