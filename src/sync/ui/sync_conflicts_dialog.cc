/*
 * Shows the conflicts of a sync as table rows, the local version beside the server's, and collects
 * a choice for each row the user decides. The buttons only record a resolution under the
 * conflict's UID; the caller reads the collected choices after the dialog has closed and runs the
 * sync that applies them. Table rows and the stored conflict list share one order, which is how a
 * selected row leads back to its conflict.
 */
#include "sync/ui/sync_conflicts_dialog.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "calendar/date_text.h"
#include "common/codepage.h"
#include "common/time_text.h"
#include "common/ui/help_system.h"
#include "masterdata/master_data.h"
#include "resources/command_ids.h"

namespace {

QString kindText(ConflictKind kind) {
  switch (kind) {
    // The literal is split after the escape because "b" and "e" are hex digits and would be read
    // as part of it.
    case ConflictKind::clash: return "\xC3\x9C" "berschneidet einen Termin";
    case ConflictKind::both: return "Hier und auf dem Server ge\xC3\xA4ndert";
    case ConflictKind::deletedHere: return "Hier gel\xC3\xB6scht, dort ge\xC3\xA4ndert";
    case ConflictKind::deletedThere: return "Hier ge\xC3\xA4ndert, dort gel\xC3\xB6scht";
  }
  // Reached only for a value outside the enumerators; leaving out a default case lets compilers
  // warn when a new kind is not handled.
  return "";
}

// Builds one line from date, time span, area name and text. The parts are joined in the ANSI code
// page and converted once at the end, so anything added here must be ANSI too, not UTF-8.
QString versionText(const AppointmentRecord& r, const MasterData& data) {
  std::string text = dateText(r.date);
  // A negative start stands for no time of day, and the span is left out. Otherwise the end is
  // start plus duration in minutes: 540 and 90 give 630, that is 9:00 to 10:30.
  if (r.startTime >= 0)
    text += "  " + formatTimeOfDay(r.startTime) + " - " +
            formatTimeOfDay(static_cast<std::int16_t>(r.startTime + r.duration));
  // An area id missing from the master data simply leaves the name out.
  if (const Area* a = data.areas.findById(r.area)) text += "  " + a->name;
  text += "  " + r.textString();
  return QString::fromStdString(ansiToUtf8(text));
}

}  // namespace

SyncConflictsDialog::SyncConflictsDialog(QWidget* parent,
                                         const std::vector<ConflictReport>& conflicts,
                                         const MasterData& data)
    : QDialog(parent), conflicts_(conflicts) {
  setObjectName("SYNCKONFLIKT");
  setWindowTitle("Konflikte der Synchronisation");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Diese Termine wurden nicht abgeglichen. Nichts geht verloren, "
                               "bis Sie w\xC3\xA4hlen:"));
  table_ = new QTableWidget(static_cast<int>(conflicts.size()), 4);
  table_->setObjectName("103");
  table_->setHorizontalHeaderLabels({"Konflikt", "Hier", "Server", "Ihre Wahl"});
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Row i shows conflicts[i], and choose() relies on that to find the conflict again; sorting the
  // table would break the link.
  for (int i = 0; i < static_cast<int>(conflicts.size()); ++i) {
    const ConflictReport& c = conflicts[i];
    table_->setItem(i, 0, new QTableWidgetItem(kindText(c.kind)));
    // A clash is a server event not yet here: nothing was deleted.
    const QString noLocal = c.kind == ConflictKind::clash ? "(noch nicht hier)" : "(gel\xC3\xB6scht)";
    // Only a deletion on the server is known to be one; in the other kinds a missing server
    // version just means that none was reported.
    const QString noServer =
        c.kind == ConflictKind::deletedThere ? "(gel\xC3\xB6scht)" : "(unbekannt)";
    table_->setItem(i, 1, new QTableWidgetItem(c.hasLocal ? versionText(c.local, data) : noLocal));
    table_->setItem(i, 2, new QTableWidgetItem(c.hasServer ? versionText(c.server, data) : noServer));
    // The empty item has to exist, because choose() writes its text through item(row, 3), which is
    // null for a cell never set.
    table_->setItem(i, 3, new QTableWidgetItem(""));
  }
  // Sets the natural widths that the loop below then caps: a version column of 450 pixels shrinks
  // to 210, one of 120 stays.
  table_->resizeColumnsToContents();
  // Long texts must not push the choice out of sight at the dialog's size:
  // the versions get a bounded width, their whole text in the tooltip.
  for (int column = 0; column < 3; ++column)
    table_->setColumnWidth(column, std::min(table_->columnWidth(column), column == 0 ? 200 : 210));
  for (int i = 0; i < table_->rowCount(); ++i)
    for (int column = 1; column < 3; ++column)
      if (QTableWidgetItem* item = table_->item(i, column)) item->setToolTip(item->text());
  // Gives the buttons a current row from the start, so the first click already decides the first
  // conflict.
  if (!conflicts.empty()) table_->selectRow(0);
  layout->addWidget(table_);

  auto* row = new QHBoxLayout;
  auto* mine = new QPushButton("&Meine behalten");
  mine->setObjectName("101");
  auto* server = new QPushButton("&Server \xC3\xBC" "bernehmen");
  server->setObjectName("102");
  connect(mine, &QPushButton::clicked, this, [this] { choose(Resolution::keepMine); });
  connect(server, &QPushButton::clicked, this, [this] { choose(Resolution::takeServer); });
  row->addWidget(mine);
  row->addWidget(server);
  row->addStretch();
  layout->addLayout(row);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Help);
  buttons->button(QDialogButtonBox::Close)->setObjectName("2");
  buttons->button(QDialogButtonBox::Close)->setText("S&chlie\xC3\x9F" "en");
  buttons->button(QDialogButtonBox::Help)->setObjectName("500");
  buttons->button(QDialogButtonBox::Help)->setText("&Hilfe");
  // Close has the reject role, so its click arrives as rejected. The choices do not depend on the
  // dialog's result: the caller reads them however it was closed.
  connect(buttons, &QDialogButtonBox::rejected, this, &SyncConflictsDialog::accept);
  connect(buttons, &QDialogButtonBox::helpRequested, this,
          [] { helpSystem().showContext(kCmdSync); });
  layout->addWidget(buttons);
  resize(760, 320);
}

// Records the choice for the current row and moves on, so repeated clicks work down the list.
// Without a current row nothing happens. Choosing again for the same UID replaces the earlier
// choice, and a row never decided gets no entry in the map.
void SyncConflictsDialog::choose(Resolution resolution) {
  const int row = table_->currentRow();
  if (row < 0 || row >= static_cast<int>(conflicts_.size())) return;
  const ConflictReport& c = conflicts_[row];
  // A clash can only be kept out; the server's version then stays there.
  choices_[c.uid] = resolution;
  table_->item(row, 3)->setText(resolution == Resolution::keepMine ? "meine behalten"
                                                                   : "Server \xC3\xBC" "bernehmen");
  // On the last row the selection stays put: with 3 rows, row 2 fails the test 3 < 3.
  if (row + 1 < table_->rowCount()) table_->selectRow(row + 1);
}
