/*
 * Asks for a search text and opens a list window on the matching appointments. searchText takes
 * the text and the case choice from the modal dialog and passes them to openSearchWindow, which
 * compiles the pattern into a query over all time and lets the window's load() find the lines. The
 * window joins the frame only when load() succeeded and left at least one line.
 */
#include "views/ui/text_search_command.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

#include "app/program_objects.h"
#include "common/file_names.h"
#include "common/prompts.h"
#include "common/ui/frame_host.h"
#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"
#include "common/string_table.h"
#include "store/appointment_store.h"
#include "views/list_selection.h"
#include "views/text_search.h"
#include "views/ui/list_window.h"

namespace {

constexpr int kPatternEdit = 101;
constexpr int kCaseBox = 102;
constexpr int kAllText = 70;        // "Gesamt"
constexpr int kNothingFoundText = 72;  // "Keine Termine gefunden!"
constexpr int kAttentionCaption = 40;
constexpr std::size_t kTitleTextLength = 20;

class SearchDialog : public ResourceDialog {
 public:
  explicit SearchDialog(QWidget* owner) : ResourceDialog("SEEKTXTDLG", owner) {
    auto* fields = new QVBoxLayout;
    // The edit is made before its label but laid out after it, so the label stands above.
    make(kPatternEdit);
    fields->addWidget(makeLabelFor(kPatternEdit));
    auto* edit = control<QLineEdit>(kPatternEdit);
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 40);
    fields->addWidget(edit);
    fields->addWidget(make(kCaseBox));
    fields->addStretch();
    auto* buttons = makeButtonColumn({1, 2, 500});
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(8);
    layout->addLayout(buttons);
  }

  std::string typed() const { return fromQt(control<QLineEdit>(kPatternEdit)->text()); }
  // The box asks for exact case, so its state is inverted here.
  bool ignoreCase() const { return !control<QCheckBox>(kCaseBox)->isChecked(); }
};

}  // namespace

std::string searchTitle(const std::string& typed, bool ignoreCase) {
  std::string text = ignoreCase ? upperSearchText(typed) : typed;
  // Windows-1252 has one byte per character, so the cut cannot split one: 20 stay whole, 21 become
  // 17 plus three dots.
  if (text.size() > kTitleTextLength) text = text.substr(0, kTitleTextLength - 3) + "...";
  return stringText(kAllText) + " - \"" + text + "\"";
}

void searchText(QWidget* owner) {
  AppointmentStore* store = programStore();
  if (!store) return;
  SearchDialog dialog(owner);
  if (dialog.exec() != QDialog::Accepted) return;
  const std::string typed = dialog.typed();
  // An empty text ends the command without a message.
  if (typed.empty()) return;
  const bool ignoreCase = dialog.ignoreCase();
  openSearchWindow(typed, ignoreCase);
}

ListWindow* openSearchWindow(const std::string& typed, bool ignoreCase) {
  FrameHost* host = frameHost();
  if (!programStore() || !host) return nullptr;
  const SearchPattern pattern = compilePattern(typed, ignoreCase);
  // The hits come from every day of every department and area.
  AppointmentList query;
  query.textFilter = pattern.bytes;
  query.hasTextFilter = true;
  query.ignoreCase = ignoreCase;
  query.listKind = kListAll;
  query.period = kPeriodAll;
  query.firstDay = kAllFirstDay;
  query.lastDay = kAllLastDay;
  // Held by unique_ptr so that both early returns below destroy the window before it is ever
  // shown.
  auto window = std::make_unique<ListWindow>(std::move(query), searchTitle(typed, ignoreCase));
  // load() has given its own message by now, so none is added.
  if (!window->load()) return nullptr;
  if (window->rows().empty()) {
    prompts().messageBox(stringText(kNothingFoundText), stringText(kAttentionCaption),
                         MessageIcon::exclamation, MessageButtons::ok);
    return nullptr;
  }
  ListWindow* shown = window.release();
  host->addChildWindow(shown);
  return shown;
}
