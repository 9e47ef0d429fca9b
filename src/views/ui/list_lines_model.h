// The lines of a list window as a model for its view: the compact lines
// (views/list_rows.h) and the store they are read from. A line's text is
// made only when the view asks for it, which it does for the lines it
// shows; the few made last are kept until the lines change.
//
// Single lines come and go with rowsInserted / rowsRemoved; only a new
// period or a reload replaces all lines with a reset. Lines read from the
// index as they are shown (views/indexed_rows.h) that no longer fit it
// make the model say so (staleLines), once, after the call that found it.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QString>

#include "store/appointment_record.h"
#include "views/list_rows.h"

class AppointmentStore;

// The line of `record` as a list window shows it: appointmentLine, with the
// area's symbol as its glyph (a control code has no Windows-1252 letter).
QString shownListLine(int listKind, const AppointmentRecord& record);

class ListLinesModel : public QAbstractListModel {
  Q_OBJECT

 public:
  ListLinesModel(AppointmentStore* store, int listKind, QObject* parent);

  const ListRows& rows() const { return rows_; }
  int listKind() const { return listKind_; }

  // Every line anew (a reset).
  void replaceRows(ListRows rows);
  // Inserts a line for `appointment` at its sort place; its row, or -1 when
  // memory ran out (or, for lines read from the index, it is not one of
  // the list's).
  int insertAppointment(const Appointment& appointment, std::uint16_t width);
  // The line of `appointment` as it was listed (its keys as given), or -1.
  int findLine(const Appointment& appointment) const;
  // Removes line `row`, which shows `old` (of width `width`).
  void removeLine(int row, const Appointment& old, std::uint16_t width);
  void removeLine(int row);

  // The appointment of line `row` as stored now. False when it cannot be
  // read.
  bool appointmentAt(int row, Appointment* appointment) const;
  QString lineText(int row) const;
  // Reads a stored record for placing lines among equals.
  RecordReader reader() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // The list box's search as the user types: a line's beginning depends on
  // its date alone, so most lines are passed over without reading them.
  QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                        Qt::MatchFlags flags) const override;

 signals:
  void staleLines();

 private:
  QModelIndexList matchByDays(const QModelIndex& start, const QString& key, int hits,
                              Qt::MatchFlags flags) const;
  void checkStale() const;

  void forget() const { cache_.clear(); }

  AppointmentStore* store_;
  int listKind_;
  ListRows rows_;
  // Lines made lately, by row; cleared whenever rows move.
  mutable QHash<int, QString> cache_;
  mutable bool staleTold_ = false;
};
