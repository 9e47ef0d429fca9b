/*
 * Lets the user replace a calendar's holidays with those of a region, from the choice to the saved
 * file. pickRegion runs the searchable list and returns a region or null; the change is then
 * planned, put as a question, applied, announced to the child windows and saved. Up to the user's
 * yes nothing in the calendar is altered, so each earlier return leaves it as it was. The chosen
 * region's code is kept in the settings file, from which the next dialog preselects its row.
 */
#include "calendar/ui/holiday_region_dialog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "calendar/holiday_regions.h"
#include "calendar/region_holidays.h"
#include "common/file_names.h"
#include "common/prompts.h"
#include "common/ui/child_messages.h"
#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"
#include "settings/region_settings.h"
#include "settings/settings_file.h"

namespace {

constexpr int kSearchId = 101;
constexpr int kListId = 102;
constexpr int kChosenId = 103;
constexpr char kCaption[] = "Feiertage einer Region";

std::string rememberedCode() {
  std::string code;
  readHolidayRegion(settingsFilePath(programDirectory()), &code);
  return code;
}

// Up and down in the search field move the list's selection, so that the
// dialog is used from the keyboard without leaving the field.
class SearchKeys : public QObject {
 public:
  SearchKeys(QListWidget* list, QObject* parent) : QObject(parent), list_(list) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Returning false lets other keys, such as letters, reach the search field as usual.
    if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_PageUp &&
        key != Qt::Key_PageDown)
      return false;
    // The list handles the key event itself, so paging and row limits are its own; returning true
    // then keeps the field from handling the same key again.
    QCoreApplication::sendEvent(list_, event);
    return true;
  }

 private:
  QListWidget* list_;
};

// Shows only the regions whose name or code holds the search text; keeps
// the selection where it is still shown, else takes the first shown.
void filterRegions(QListWidget* list, const QString& text) {
  const QString wanted = text.trimmed();
  QListWidgetItem* first = nullptr;
  for (int row = 0; row < list->count(); ++row) {
    QListWidgetItem* item = list->item(row);
    const bool shown = wanted.isEmpty() || item->text().contains(wanted, Qt::CaseInsensitive);
    item->setHidden(!shown);
    if (shown && first == nullptr) first = item;
  }
  QListWidgetItem* current = list->currentItem();
  // With no match `first` is null, which clears the current item; OK then finds nothing to accept.
  if (current == nullptr || current->isHidden()) list->setCurrentItem(first);
  if (list->currentItem()) list->scrollToItem(list->currentItem());
}

// The region picked in the dialog, or null after Cancel.
const HolidayRegion* pickRegion(QWidget* owner, const std::string& remembered) {
  ResourceDialog dialog("REGIONDLG", owner);
  auto* search = static_cast<QLineEdit*>(dialog.make(kSearchId));
  auto* list = static_cast<QListWidget*>(dialog.make(kListId));
  auto* chosen = static_cast<QLabel*>(dialog.make(kChosenId));
  const HolidayRegion* current = findHolidayRegion(remembered);
  for (const HolidayRegion& region : holidayRegions()) {
    auto* item = new QListWidgetItem(toQt(regionTitle(region)), list);
    // The row shows the title but carries the code, so the result can be looked up whatever the
    // filter hides.
    item->setData(Qt::UserRole, QString::fromLatin1(region.code));
    // Compares addresses, not codes: the row is preselected only if findHolidayRegion returned a
    // pointer to this very element of holidayRegions().
    if (&region == current) list->setCurrentItem(item);
  }
  // Without a known remembered region the first row is selected, so OK has a choice from the
  // start.
  if (list->currentItem() == nullptr && list->count() > 0) list->setCurrentRow(0);
  list->setMinimumWidth(list->fontMetrics().horizontalAdvance('M') * 22);
  list->setMinimumHeight(list->fontMetrics().height() * 14);
  chosen->setText(current ? toQt("Zuletzt gew\xE4hlt: " + regionTitle(*current))
                          : remembered.empty()
                                ? toQt("Bisher keine Region gew\xE4hlt.")
                                : toQt("Zuletzt gew\xE4hlt: " + remembered + " (unbekannt)"));
  // Installing a filter does not pass ownership; the dialog as parent deletes it.
  search->installEventFilter(new SearchKeys(list, &dialog));
  QObject::connect(search, &QLineEdit::textChanged, list,
                   [list](const QString& text) { filterRegions(list, text); });
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, [&dialog] { dialog.accept(); });

  auto* layout = new QHBoxLayout(&dialog);
  auto* fields = new QVBoxLayout;
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(dialog.makeLabelFor(kSearchId));
  searchRow->addWidget(search);
  fields->addLayout(searchRow);
  fields->addWidget(list);
  fields->addWidget(chosen);
  layout->addLayout(fields);
  layout->addLayout(dialog.makeButtonColumn({1, 2, 500}));
  search->setFocus();

  // An OK without a visible selection beeps and runs the same dialog again, so the search text and
  // the list stay as they were. For example, a search that matches no row leaves no current item,
  // and OK leads back to the dialog. Only Cancel or a visible row ends the loop.
  for (;;) {
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    QListWidgetItem* item = list->currentItem();
    if (item != nullptr && !item->isHidden())
      return findHolidayRegion(item->data(Qt::UserRole).toString().toStdString());
    prompts().beep();
  }
}

void remember(const HolidayRegion& region) {
  const std::string path = settingsFilePath(programDirectory());
  // A failed write is only reported; the calendar's holidays are not rolled back.
  if (!writeHolidayRegion(path, region.code))
    prompts().messageBox("Die Wahl der Region konnte nicht in " + path + " gespeichert werden!",
                         kCaption, MessageIcon::exclamation, MessageButtons::ok);
}

}  // namespace

std::string chosenRegionText() {
  const std::string code = rememberedCode();
  const HolidayRegion* region = findHolidayRegion(code);
  // A code that matches no known region is returned as it stands, not hidden.
  return region ? regionTitle(*region) : code;
}

void chooseHolidayRegion(QWidget* owner, Calendar& calendar) {
  const HolidayRegion* region = pickRegion(owner, rememberedCode());
  if (region == nullptr) return;
  RegionChange change;
  {
    WaitCursor wait;
    // A failed plan has already shown its message, so the return is silent. The block also ends
    // the wait cursor before the question appears.
    if (!planRegionChange(calendar, *region, programDirectory(), &change)) return;
  }
  if (!change.changes) {
    prompts().messageBox("Der Kalender hat bereits die Feiertage von " + regionTitle(*region) +
                             ".",
                         kCaption, MessageIcon::information, MessageButtons::ok);
    // Remembered even though the list stays the same, since the choice may differ from the region
    // remembered so far.
    remember(*region);
    return;
  }
  const std::string question = regionChangeQuestion(change) +
                               "\n\nDer Kalender wird danach in " + calendar.fileName() +
                               " gespeichert.";
  // Any answer but yes leaves both the calendar and the remembered region alone.
  if (prompts().messageBox(question, kCaption, MessageIcon::question, MessageButtons::yesNo) !=
      MessageResult::yes)
    return;
  applyRegionChange(calendar, change);
  // Sent after the change is applied, because the windows redraw from the calendar; the address
  // tells them whose holidays changed.
  postToChildren(kMsgHolidaysChanged, reinterpret_cast<std::intptr_t>(&calendar));
  // Saved at once, so that the file and the remembered region agree; a
  // failed save has said why and leaves the change to be saved later.
  if (calendar.saveDefinition(false)) remember(*region);
}
