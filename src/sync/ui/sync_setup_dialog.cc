/*
 * Lets the user edit the sync settings and hands them back as a new value, without storing
 * anything itself. The constructor fills the widgets from the given settings and adds one table
 * row per area; from then on the widgets hold the only state. On OK, the settings are rebuilt from
 * the widgets and their addresses checked, and the dialog closes only if all pass. The caller then
 * fetches the settings, the password and the wish to keep it through separate methods.
 */
#include "sync/ui/sync_setup_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/codepage.h"
#include "common/ui/help_system.h"
#include "masterdata/master_data.h"
#include "resources/command_ids.h"
#include "sync/sync_url.h"

namespace {

// Strings of the sync settings are UTF-8 already, while names from the master data are in the ANSI
// code page. Using the wrong helper garbles umlauts.
QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }
QString fromAnsi(const std::string& text) { return QString::fromStdString(ansiToUtf8(text)); }

}  // namespace

SyncSetupDialog::SyncSetupDialog(QWidget* parent, const SyncSettings& settings,
                                 const MasterData& data, bool keychainAvailable)
    : QDialog(parent), data_(data) {
  setObjectName("SYNCSETUP");
  setWindowTitle("Synchronisation einrichten");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  server_ = new QLineEdit(fromUtf8(settings.serverUrl));
  server_->setObjectName("101");
  server_->setPlaceholderText("https://server.example.org/dav/  oder  http://127.0.0.1:5232/name/");
  user_ = new QLineEdit(fromUtf8(settings.user));
  user_->setObjectName("102");
  // The field starts empty even if a password is kept somewhere, so an empty password() can simply
  // mean that the user typed nothing.
  password_ = new QLineEdit;
  password_->setObjectName("103");
  password_->setEchoMode(QLineEdit::Password);
  keep_ = new QCheckBox("Kennwort im &Schl\xC3\xBCsselbund des Systems aufbewahren");
  keep_->setObjectName("104");
  keep_->setEnabled(keychainAvailable);
  if (!keychainAvailable) keep_->setToolTip("Kein Schl\xC3\xBCsselbund verf\xC3\xBCgbar: das Kennwort wird einmal je Programmlauf erfragt.");
  interval_ = new QSpinBox;
  interval_->setObjectName("105");
  // The special text below is shown in place of the minimum, so the range must start at 0 for "nur
  // auf Befehl" to stand for interval 0.
  interval_->setRange(0, 1440);
  interval_->setSuffix(" min");
  interval_->setSpecialValueText("nur auf Befehl");
  // The value is set after the range, because a spin box clamps to its current range: with the
  // default maximum of 99, an interval of 120 would turn into 99.
  interval_->setValue(settings.intervalMinutes);
  form->addRow("&Server:", server_);
  form->addRow("&Benutzer:", user_);
  form->addRow("&Kennwort:", password_);
  form->addRow("", keep_);
  form->addRow("&Intervall:", interval_);
  layout->addLayout(form);

  layout->addWidget(new QLabel("Sammlung je Bereich (leer: eine eigene, die LumoRask anlegt):"));
  areas_ = new QTableWidget(data.areas.count(), 2);
  areas_->setObjectName("106");
  areas_->setHorizontalHeaderLabels({"Bereich", "Sammlung auf dem Server"});
  areas_->horizontalHeader()->setStretchLastSection(true);
  areas_->verticalHeader()->hide();
  for (int i = 0; i < data.areas.count(); ++i) {
    const Area& area = data.areas.at(i);
    auto* name = new QTableWidgetItem(fromAnsi(area.name));
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    // The area's id travels with the name item, so settings() can assign each collection by id and
    // depends neither on the name nor on the row order.
    name->setData(Qt::UserRole, area.id);
    areas_->setItem(i, 0, name);
    auto it = settings.collectionOf.find(area.id);
    areas_->setItem(i, 1, new QTableWidgetItem(it == settings.collectionOf.end() ? "" : fromUtf8(it->second)));
  }
  areas_->resizeColumnToContents(0);
  layout->addWidget(areas_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                       QDialogButtonBox::Help);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
  buttons->button(QDialogButtonBox::Cancel)->setText("Abbrechen");
  buttons->button(QDialogButtonBox::Help)->setObjectName("500");
  buttons->button(QDialogButtonBox::Help)->setText("&Hilfe");
  connect(buttons, &QDialogButtonBox::accepted, this, &SyncSetupDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &SyncSetupDialog::reject);
  connect(buttons, &QDialogButtonBox::helpRequested, this,
          [] { helpSystem().showContext(kCmdSyncSetup); });
  layout->addWidget(buttons);
  resize(620, 420);
}

// Starts from a default SyncSettings, not from the one passed to the constructor. The password is
// not part of the result.
SyncSettings SyncSetupDialog::settings() const {
  SyncSettings s;
  s.serverUrl = server_->text().trimmed().toStdString();
  s.user = user_->text().trimmed().toStdString();
  s.intervalMinutes = interval_->value();
  for (int i = 0; i < areas_->rowCount(); ++i) {
    const QString url = areas_->item(i, 1) ? areas_->item(i, 1)->text().trimmed() : QString();
    // An area with a blank collection gets no entry at all, which the constructor shows as an
    // empty cell again. Spaces around an address are trimmed first, so a cell of spaces counts as
    // blank.
    if (!url.isEmpty())
      s.collectionOf[static_cast<std::int16_t>(areas_->item(i, 0)->data(Qt::UserRole).toInt())] =
          url.toStdString();
  }
  return s;
}

QString SyncSetupDialog::password() const { return password_->text(); }
// A disabled box counts as not checked, so without a keychain the answer is false.
bool SyncSetupDialog::keepPassword() const { return keep_->isEnabled() && keep_->isChecked(); }

void SyncSetupDialog::accept() {
  const SyncSettings s = settings();
  std::string why;
  // An empty server address is accepted without a check, which lets the user clear the setting.
  // Otherwise checkServerUrl supplies the text of the warning, and the dialog stays open with the
  // input intact.
  if (!s.serverUrl.empty() && !checkServerUrl(s.serverUrl, nullptr, &why)) {
    QMessageBox::warning(this, "Achtung!", QString::fromStdString(why));
    server_->setFocus();
    return;
  }
  for (const auto& [area, url] : s.collectionOf) {
    if (url.rfind("/", 0) == 0) continue;  // a path on the server
    if (!checkServerUrl(url, nullptr, &why)) {
      QMessageBox::warning(this, "Achtung!", QString::fromStdString(why));
      areas_->setFocus();
      return;
    }
  }
  QDialog::accept();
}
