/*
 * Supplies the text of list lines on demand, reading the record behind a row from the store and
 * keeping the result by row number. The rows come in two sorts: held in memory, or read through
 * the index, in which case rows_.indexed() is not null and most operations take a separate path. A
 * change of rows is announced first, then made, then the kept texts are dropped, and only then is
 * its end announced, since views may ask for lines again at that point. Index rows found stale are
 * reported by a signal sent later from the event loop.
 */
#include "views/ui/list_lines_model.h"

#include <QTimer>
#include <algorithm>

#include "common/ui/qt_text.h"
#include "common/ui/symbol_glyph.h"
#include "store/appointment_store.h"
#include "views/indexed_rows.h"
#include "views/list_line.h"

namespace {

// More than any window shows at once.
constexpr int kCachedLines = 1024;

}  // namespace

QString shownListLine(int listKind, const AppointmentRecord& record) {
  const std::string bytes = appointmentLine(listKind, record);
  const std::size_t symbol = appointmentLineSymbolOffset(listKind, record);
  // An offset at or past the end means that the line has no symbol. Otherwise that one byte
  // becomes a glyph and the bytes on both sides are converted as text: with offset 5, bytes 0 to 4
  // and those from 6 on.
  if (symbol >= bytes.size()) return toQt(bytes);
  return toQt(bytes.substr(0, symbol)) + symbolGlyph(static_cast<std::uint8_t>(bytes[symbol])) +
         toQt(bytes.substr(symbol + 1));
}

ListLinesModel::ListLinesModel(AppointmentStore* store, int listKind, QObject* parent)
    : QAbstractListModel(parent), store_(store), listKind_(listKind) {}

void ListLinesModel::replaceRows(ListRows rows) {
  beginResetModel();
  rows_ = std::move(rows);
  // New rows may go stale in their turn, so the signal is armed again.
  staleTold_ = false;
  forget();
  endResetModel();
}

// Called after reads through the index, since such a read can be what shows the rows to be stale.
// staleTold_ keeps it to one signal for each set of rows.
void ListLinesModel::checkStale() const {
  const IndexedRows* indexed = rows_.indexed();
  if (staleTold_ || !indexed || !indexed->stale()) return;
  staleTold_ = true;
  auto* self = const_cast<ListLinesModel*>(this);
  // Deferred because the receiver may replace the rows while the caller is still working with
  // them. The model as context cancels the call if it is destroyed first.
  QTimer::singleShot(0, self, [self] { emit self->staleLines(); });
}

int ListLinesModel::findLine(const Appointment& appointment) const {
  if (const IndexedRows* indexed = rows_.indexed()) {
    const int row = indexed->rowOf(appointment);
    checkStale();
    return row;
  }
  // The search takes the date and start time as well as the record number, so it needs the
  // appointment as it was listed, not as changed since.
  return rows_.find(appointment.recordNumber, appointment.record.date,
                    appointment.record.startTime);
}

// Views are told that `row` goes, while index rows are told only which appointment goes. The two
// must therefore mean the same line, as when `row` comes from findLine for `old`.
void ListLinesModel::removeLine(int row, const Appointment& old, std::uint16_t width) {
  IndexedRows* indexed = rows_.indexed();
  if (!indexed) return removeLine(row);
  if (row < 0 || row >= rows_.count()) return;
  beginRemoveRows(QModelIndex(), row, row);
  indexed->removed(old, width);
  forget();
  endRemoveRows();
}

int ListLinesModel::insertAppointment(const Appointment& appointment, std::uint16_t width) {
  if (IndexedRows* indexed = rows_.indexed()) {
    const int row = indexed->placeFor(appointment);
    checkStale();
    // Refused before beginInsertRows, because an announced insertion has to be carried out.
    if (row < 0) return -1;
    beginInsertRows(QModelIndex(), row, row);
    indexed->inserted(appointment, width);
    forget();
    endInsertRows();
    return row;
  }
  // Room is secured before the insertion is announced, so that a failure leaves both rows and
  // views as they were.
  if (!rows_.reserveFor(appointment.recordNumber)) return -1;
  const int row = rows_.insertPosition(appointment.record, reader());
  beginInsertRows(QModelIndex(), row, row);
  rows_.insertAt(row, ListRow{appointment.recordNumber, appointment.record.date,
                              appointment.record.startTime, width});
  forget();
  endInsertRows();
  return row;
}

void ListLinesModel::removeLine(int row) {
  // Index rows cannot be removed by number alone; they need the overload that takes the
  // appointment.
  if (row < 0 || row >= rows_.count() || rows_.indexed()) return;
  beginRemoveRows(QModelIndex(), row, row);
  rows_.removeAt(row);
  forget();
  endRemoveRows();
}

RecordReader ListLinesModel::reader() const {
  AppointmentStore* store = store_;
  // Captures the store and not the model, so the reader depends only on the store staying alive. A
  // record with a nonzero status counts as unreadable, and *record is then left untouched.
  return [store](std::int32_t recordNumber, AppointmentRecord* record) {
    if (!store) return false;
    Appointment a;
    a.recordNumber = recordNumber;
    if (!store->readAppointment(&a) || a.record.status != 0) return false;
    *record = a.record;
    return true;
  };
}

bool ListLinesModel::appointmentAt(int row, Appointment* appointment) const {
  if (row < 0 || row >= rows_.count() || !store_) return false;
  Appointment a;
  a.recordNumber = rows_.recordAt(row);
  // Placed after recordAt, whose look into the index may be what finds it stale.
  checkStale();
  // Record number 0 stands for a row without a record. *appointment is written only on success.
  if (a.recordNumber == 0 || !store_->readAppointment(&a) || a.record.status != 0) return false;
  *appointment = a;
  return true;
}

QString ListLinesModel::lineText(int row) const {
  auto found = cache_.constFind(row);
  if (found != cache_.constEnd()) return *found;
  Appointment a;
  QString line;
  if (appointmentAt(row, &a)) line = shownListLine(listKind_, a.record);
  // The whole cache is dropped when full, not single lines; it fills again from the lines asked
  // for next.
  if (cache_.size() >= kCachedLines) forget();
  // A line that could not be read is kept as an empty text too, so repainting does not repeat the
  // failed read until the cache is dropped.
  cache_.insert(row, line);
  return line;
}

int ListLinesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_.count();
}

QVariant ListLinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.count()) return QVariant();
  if (role == Qt::DisplayRole) return lineText(index.row());
  return QVariant();
}

Qt::ItemFlags ListLinesModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

// Handles only "starts with" searches on the shown text and leaves other kinds to the base class.
// A negative `hits` means no limit.
QModelIndexList ListLinesModel::match(const QModelIndex& start, int role, const QVariant& value,
                                      int hits, Qt::MatchFlags flags) const {
  const Qt::MatchFlags kind = flags & Qt::MatchTypeMask;
  if (role != Qt::DisplayRole || kind != Qt::MatchStartsWith || !start.isValid() ||
      rows_.empty() || (flags & Qt::MatchRecursive))
    return QAbstractListModel::match(start, role, value, hits, flags);
  const QString key = value.toString();
  if (rows_.indexed()) return matchByDays(start, key, hits, flags);
  const Qt::CaseSensitivity cs =
      flags & Qt::MatchCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  QModelIndexList found;
  const int count = rows_.count();
  const int first = start.row();
  // With 10 rows and a start at 7, 3 steps cover rows 7 to 9; with wrapping, 10 steps go on
  // through rows 0 to 6.
  const int steps = flags & Qt::MatchWrap ? count : count - first;
  // Lines come in date order: one date's beginning serves many lines.
  std::int32_t date = 0;
  QString head;
  bool haveHead = false;
  for (int step = 0; step < steps && (hits < 0 || found.size() < hits); ++step) {
    const int row = (first + step) % count;
    const ListRow& line = rows_.at(row);
    if (!haveHead || line.date != date) {
      date = line.date;
      head = toQt(appointmentLineDate(date));
      haveHead = true;
    }
    // A key no longer than the date part is decided by that part alone. A longer one must first
    // begin with the date part, and only then is the line read: if the date part has 10
    // characters, a key of 3 reads no record.
    const bool fits = key.size() <= head.size() ? head.startsWith(key, cs)
                                                : key.startsWith(head, cs) &&
                                                      lineText(row).startsWith(key, cs);
    if (fits) found << index(row, 0);
  }
  return found;
}

QModelIndexList ListLinesModel::matchByDays(const QModelIndex& start, const QString& key, int hits,
                                            Qt::MatchFlags flags) const {
  // As match above, a day at a time: the walk hands out where each day's
  // lines lie, so that only the lines of a day whose beginning fits are
  // read.
  const IndexedRows* indexed = rows_.indexed();
  const Qt::CaseSensitivity cs =
      flags & Qt::MatchCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  QModelIndexList found;
  const int first = start.row();
  // Searches rows from `from` up to but not including `to`; returning false from the visitor ends
  // the walk.
  const auto search = [&](int from, int to) {
    indexed->visitDays(from, [&](std::int32_t date, int firstRow, int rows) {
      if (firstRow >= to) return false;
      const QString head = toQt(appointmentLineDate(date));
      const bool whole = key.size() <= head.size();
      if (whole ? !head.startsWith(key, cs) : !key.startsWith(head, cs)) return true;
      // The day in which the search starts may begin earlier: for a day with rows 10 to 19 and
      // `from` 14, only 14 to 19 are tried.
      for (int row = std::max(firstRow, from); row < std::min(firstRow + rows, to); ++row) {
        if (!whole && !lineText(row).startsWith(key, cs)) continue;
        found << index(row, 0);
        if (hits >= 0 && found.size() >= hits) return false;
      }
      return true;
    });
  };
  search(first, rows_.count());
  // The wrapped part stops before the starting row, so no row is found twice.
  if ((flags & Qt::MatchWrap) && (hits < 0 || found.size() < hits)) search(0, first);
  return found;
}
