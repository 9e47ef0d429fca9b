// The conflicts a sync left: each with its version here and the server's.
// The user picks a row and "&Meine behalten" (id 101) or "&Server
// übernehmen" (id 102); the choices are collected and carried out by the
// next sync. Control ids: 103 the table, 2 close, 500 help.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <QDialog>

#include "sync/sync_engine.h"

class QTableWidget;
struct MasterData;

class SyncConflictsDialog : public QDialog {
  Q_OBJECT
 public:
  SyncConflictsDialog(QWidget* parent, const std::vector<ConflictReport>& conflicts,
                      const MasterData& data);

  // By UID.
  const std::map<std::string, Resolution>& choices() const { return choices_; }

 private:
  void choose(Resolution resolution);

  std::vector<ConflictReport> conflicts_;
  QTableWidget* table_;
  std::map<std::string, Resolution> choices_;
};
