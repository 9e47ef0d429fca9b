// "Synchronisation einrichten": server, user, password, interval and the
// collection of each area. Control ids (object names): 101 server, 102
// user, 103 password, 104 keep password, 105 interval, 106 the area table
// (column 1 the collection, empty for the default), 1 OK, 2 Cancel, 500
// help. OK checks the address (https, or http to this computer; no
// credentials in it) and the interval before it writes the settings.
#pragma once

#include <QDialog>

#include "settings/sync_settings.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;
struct MasterData;

class SyncSetupDialog : public QDialog {
  Q_OBJECT
 public:
  SyncSetupDialog(QWidget* parent, const SyncSettings& settings, const MasterData& data,
                  bool keychainAvailable);

  // What the user entered; valid after accept().
  SyncSettings settings() const;
  QString password() const;
  bool keepPassword() const;

  void accept() override;

 private:
  const MasterData& data_;
  QLineEdit* server_;
  QLineEdit* user_;
  QLineEdit* password_;
  QCheckBox* keep_;
  QSpinBox* interval_;
  QTableWidget* areas_;
};
