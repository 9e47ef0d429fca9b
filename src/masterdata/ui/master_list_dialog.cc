// The master-data list dialog ABTLISTEDIT and the warning before it.
#include "masterdata/ui/master_list_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "common/prompts.h"
#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"
#include "masterdata/master_data.h"
#include "masterdata/master_deletion.h"
#include "masterdata/master_files.h"
#include "masterdata/ui/deletion_dialogs.h"
#include "masterdata/ui/master_record_edit.h"

namespace {

// The list dialog for one kind of master data. It keeps no copy of the records: rows are positions
// in the program-wide list, so row i of list_ has to stand for record i at all times. Each handler
// therefore updates the list box after a change, either through fill() or, when only a name can
// differ, by setting the text of that row.
class MasterListDialog : public ResourceDialog {
 public:
  MasterListDialog(QWidget* owner, MasterKind kind, const std::string& directory,
                   AppointmentStore* store)
      : ResourceDialog("ABTLISTEDIT", owner),
        kind_(kind),
        directory_(directory),
        store_(store) {
    list_ = static_cast<QListWidget*>(make(102));
    QLabel* label = makeLabelFor(102);
    if (kind == MasterKind::areas) {
      setWindowTitle(QStringLiteral("Bereiche editieren"));
      label->setText(QStringLiteral("&Bereiche:"));
    }
    // Room for about 18 wide characters and ten lines, measured in the list's own font so that it
    // follows the font size.
    list_->setMinimumSize(list_->fontMetrics().horizontalAdvance('M') * 18,
                          list_->fontMetrics().height() * 10);
    fill(0);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { editSelected(); });

    auto* newButton = static_cast<QPushButton*>(make(103));
    auto* editButton = static_cast<QPushButton*>(make(104));
    auto* deleteButton = static_cast<QPushButton*>(make(105));
    connect(newButton, &QPushButton::clicked, this, [this] { addNew(); });
    connect(editButton, &QPushButton::clicked, this, [this] { editSelected(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { deleteSelected(); });
    // Deleting needs the appointment store, so the button is dead without one; deleteSelected()
    // tests the pointer again before dereferencing it.
    deleteButton->setEnabled(store != nullptr);

    auto* left = new QVBoxLayout;
    left->addWidget(label);
    left->addWidget(list_, 1);
    auto* buttons = new QVBoxLayout;
    // A gap as high as the label starts the buttons roughly level with the top of the list instead
    // of the label.
    buttons->addSpacing(label->sizeHint().height());
    buttons->addWidget(newButton);
    buttons->addWidget(editButton);
    buttons->addWidget(deleteButton);
    buttons->addStretch();
    buttons->addWidget(make(1));
    buttons->addWidget(make(500));
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    list_->setFocus();
  }

 private:
  bool areas() const { return kind_ == MasterKind::areas; }
  int count() const {
    return areas() ? masterData().areas.count() : masterData().departments.count();
  }
  // Does no range check of its own; callers pass a row below count().
  std::string nameAt(int row) const {
    return areas() ? masterData().areas.at(row).name : masterData().departments.at(row).name;
  }

  // The list box shows the list as it is now; `row` is selected where it
  // still exists.
  void fill(int row) {
    // Rebuilds all rows from the records. A row past the end moves to the last one: after deleting
    // row 4 of five entries, four are left and row 3 is selected. An empty list gets no current
    // row.
    list_->clear();
    for (int i = 0; i < count(); ++i) list_->addItem(toQt(nameAt(i)));
    if (count() > 0) list_->setCurrentRow(row < count() ? row : count() - 1);
  }

  void save() {
    if (areas())
      saveList(directory_, masterData().areas);
    else
      saveList(directory_, masterData().departments);
  }

  // The new record is edited as a local copy and joins the list only after the edit was accepted.
  // A record that comes back with kNoId is dropped before its editor opens. If add() refuses the
  // record, nothing is flagged, saved or redrawn.
  void addNew() {
    MasterData& data = masterData();
    bool added = false;
    if (areas()) {
      Area area = newArea(data);
      if (area.id != kNoId && editArea(this, data, &area)) added = data.areas.add(area);
      if (added) data.areas.setModified(true);
    } else {
      Department department = newDepartment(data);
      if (department.id != kNoId && editDepartment(this, data.departments, &department))
        added = data.departments.add(department);
      if (added) data.departments.setModified(true);
    }
    if (!added) return;
    save();
    fill(count() - 1);
  }

  // Edits a copy of the selected record and assigns it back to the same position once accepted, so
  // a cancelled edit leaves the list, its modified flag and the file alone. Without a valid row
  // there is only a beep.
  void editSelected() {
    const int row = list_->currentRow();
    if (row < 0 || row >= count()) {
      prompts().beep();
      return;
    }
    MasterData& data = masterData();
    if (areas()) {
      Area area = data.areas.at(row);
      if (!editArea(this, data, &area)) return;
      data.areas.at(row) = area;
      data.areas.setModified(true);
    } else {
      Department department = data.departments.at(row);
      if (!editDepartment(this, data.departments, &department)) return;
      data.departments.at(row) = department;
      data.departments.setModified(true);
    }
    save();
    // The record kept its position, so replacing the text of this one row is enough and the
    // selection stays where it was.
    list_->item(row)->setText(toQt(nameAt(row)));
  }

  // Passes the record's id, not its row, to the deletion, with a chooser that opens its dialogs
  // over this one. The directory goes along as well, and save() is not called here.
  void deleteSelected() {
    const int row = list_->currentRow();
    if (!store_ || row < 0 || row >= count()) return;
    MasterData& data = masterData();
    DialogDeletionChooser chooser(this);
    const bool deleted =
        areas() ? deleteArea(*store_, data, directory_, data.areas.at(row).id, chooser)
                : deleteDepartment(*store_, data, directory_, data.departments.at(row).id,
                                   chooser);
    // Asking for the same row again selects the record that moved up into the gap, or the last one
    // if the end of the list was deleted.
    if (deleted) fill(row);
  }

  MasterKind kind_;
  std::string directory_;
  // May be null, which rules out deletions but not adding or editing.
  AppointmentStore* store_;
  QListWidget* list_;
};

}  // namespace

bool confirmMasterDataChange(QWidget* owner) {
  ResourceDialog dialog("EDITWARNUNG", owner);
  auto* icon = static_cast<QLabel*>(dialog.makeUnnamed(0));
  const int size = dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
  icon->setPixmap(dialog.style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
  auto* attention = static_cast<QLabel*>(dialog.make(101));
  QFont bold = attention->font();
  bold.setBold(true);
  attention->setFont(bold);
  auto* text = static_cast<QLabel*>(dialog.make(102));
  text->setWordWrap(true);
  // A wrapping label can shrink to a narrow column, so a minimum width of about 22 wide characters
  // keeps the warning readable.
  text->setMinimumWidth(text->fontMetrics().horizontalAdvance('M') * 22);

  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addSpacing(10);
  auto* texts = new QVBoxLayout;
  texts->addWidget(attention);
  texts->addWidget(text);
  top->addLayout(texts, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(dialog.make(1));
  QWidget* cancel = dialog.make(2);
  buttons->addWidget(cancel);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(top);
  layout->addSpacing(8);
  layout->addLayout(buttons);
  // The keyboard starts on the cancel button, so confirming takes a deliberate step.
  cancel->setFocus();
  return dialog.exec() == QDialog::Accepted;
}

// Runs the whole command in a fixed order: warning, closing the views, list dialog, final write. A
// declined warning returns before anything was closed or changed.
void editMasterData(QWidget* owner, MasterKind kind, const std::string& directory,
                    AppointmentStore* store, const std::function<void()>& closeViews) {
  if (!confirmMasterDataChange(owner)) return;
  // An empty function is accepted and skipped.
  if (closeViews) closeViews();
  {
    MasterListDialog dialog(owner, kind, directory, store);
    dialog.exec();
  }
  MasterData& data = masterData();
  // The flag is read from the shared list after the dialog is gone, and the dialog's result is
  // ignored, so the way it was closed makes no difference to this write. Only the list of the
  // edited kind is looked at.
  if (kind == MasterKind::areas ? data.areas.modified() : data.departments.modified()) {
    if (kind == MasterKind::areas)
      saveList(directory, data.areas);
    else
      saveList(directory, data.departments);
  }
}
