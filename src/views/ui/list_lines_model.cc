#include "views/ui/list_lines_model.h"

#include "common/ui/qt_text.h"
#include "common/ui/symbol_glyph.h"
#include "store/appointment_store.h"
#include "views/list_line.h"

namespace {

// More than any window shows at once.
constexpr int kCachedLines = 1024;

}  // namespace

QString shownListLine(int listKind, const AppointmentRecord& record) {
  const std::string bytes = appointmentLine(listKind, record);
  const std::size_t symbol = appointmentLineSymbolOffset(listKind, record);
  if (symbol >= bytes.size()) return toQt(bytes);
  return toQt(bytes.substr(0, symbol)) + symbolGlyph(static_cast<std::uint8_t>(bytes[symbol])) +
         toQt(bytes.substr(symbol + 1));
}

ListLinesModel::ListLinesModel(AppointmentStore* store, int listKind, QObject* parent)
    : QAbstractListModel(parent), store_(store), listKind_(listKind) {}

void ListLinesModel::replaceRows(ListRows rows) {
  beginResetModel();
  rows_ = std::move(rows);
  forget();
  endResetModel();
}

int ListLinesModel::insertAppointment(const Appointment& appointment, std::uint16_t width) {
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
  if (row < 0 || row >= rows_.count()) return;
  beginRemoveRows(QModelIndex(), row, row);
  rows_.removeAt(row);
  forget();
  endRemoveRows();
}

RecordReader ListLinesModel::reader() const {
  AppointmentStore* store = store_;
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
  if (!store_->readAppointment(&a) || a.record.status != 0) return false;
  *appointment = a;
  return true;
}

QString ListLinesModel::lineText(int row) const {
  auto found = cache_.constFind(row);
  if (found != cache_.constEnd()) return *found;
  Appointment a;
  QString line;
  if (appointmentAt(row, &a)) line = shownListLine(listKind_, a.record);
  if (cache_.size() >= kCachedLines) forget();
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

QModelIndexList ListLinesModel::match(const QModelIndex& start, int role, const QVariant& value,
                                      int hits, Qt::MatchFlags flags) const {
  const Qt::MatchFlags kind = flags & Qt::MatchTypeMask;
  if (role != Qt::DisplayRole || kind != Qt::MatchStartsWith || !start.isValid() ||
      rows_.empty() || (flags & Qt::MatchRecursive))
    return QAbstractListModel::match(start, role, value, hits, flags);
  const QString key = value.toString();
  const Qt::CaseSensitivity cs =
      flags & Qt::MatchCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  QModelIndexList found;
  const int count = rows_.count();
  const int first = start.row();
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
    const bool fits = key.size() <= head.size() ? head.startsWith(key, cs)
                                                : key.startsWith(head, cs) &&
                                                      lineText(row).startsWith(key, cs);
    if (fits) found << index(row, 0);
  }
  return found;
}
