// The selection dialogs ABTSEL and BERSEL over the program-wide lists.
#include "masterdata/ui/master_selection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <vector>

#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"
#include "masterdata/master_data.h"

namespace {

// Shows the dialog with `names`; the chosen row, or -1 when nothing was
// chosen.
int selectRow(QWidget* owner, const char* resourceName, const std::vector<std::string>& names,
              const std::string& heading) {
  ResourceDialog dialog(resourceName, owner);
  auto* list = static_cast<QListWidget*>(dialog.make(102));
  QLabel* label = dialog.makeLabelFor(102);
  auto* headingText = static_cast<QLabel*>(dialog.make(103));
  // Cuts the heading to its first 255 bytes before the conversion, so a longer one loses its end.
  headingText->setText(toQt(heading.substr(0, 255)));
  headingText->setWordWrap(true);
  // A hidden label takes no room in the layout, so the list moves up when there is no heading.
  headingText->setVisible(!heading.empty());
  for (const std::string& name : names) list->addItem(toQt(name));
  // With the first row selected, OK gives a result at once. An empty list has no current row, so
  // even an accepted dialog ends in -1 below.
  if (list->count() > 0) list->setCurrentRow(0);
  list->setMinimumWidth(list->fontMetrics().horizontalAdvance('M') * 18);
  // A double click closes the dialog just as OK does; the row clicked is already the current one.
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);

  auto* layout = new QHBoxLayout(&dialog);
  auto* left = new QVBoxLayout;
  left->addWidget(headingText);
  left->addWidget(label);
  left->addWidget(list, 1);
  layout->addLayout(left, 1);
  auto* buttons = dialog.makeButtonColumn({1, 2});
  layout->addLayout(buttons);
  list->setFocus();

  if (dialog.exec() != QDialog::Accepted) return -1;
  return list->currentRow() >= 0 && list->currentRow() < static_cast<int>(names.size())
             ? list->currentRow()
             : -1;
}

// Shared by both record kinds. The names are collected in list order, so the row that selectRow()
// returns is also the record's position, and equal names stay distinguishable. *id is written in
// either case: a cancelled selection replaces the caller's former value with kNoId, so a caller
// wanting to keep it must pass a separate variable.
template <typename Record>
bool selectFrom(QWidget* owner, const char* resourceName, const MasterList<Record>& list,
                std::int16_t* id, const std::string& heading) {
  std::vector<std::string> names;
  for (const Record& record : list.records()) names.push_back(record.name);
  const int row = selectRow(owner, resourceName, names, heading);
  // The list cannot change while the modal dialog runs, but a row is only
  // trusted while it still names a record.
  if (row < 0 || row >= list.count()) {
    *id = kNoId;
    return false;
  }
  *id = list.at(row).id;
  return true;
}

}  // namespace

bool selectDepartment(QWidget* owner, std::int16_t* departmentId, const std::string& heading) {
  return selectFrom(owner, "ABTSEL", masterData().departments, departmentId, heading);
}

bool selectArea(QWidget* owner, std::int16_t* areaId, const std::string& heading) {
  return selectFrom(owner, "BERSEL", masterData().areas, areaId, heading);
}
