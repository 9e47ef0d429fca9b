/*
 * Loads the help file on first use and shows its topics, or a message about what is wrong, in one
 * reusable window. Context numbers and keywords are turned into a topic name, and showTopicNamed
 * does the rest for each way in. Lookups go through ensureLoaded first, whose outcome is kept in
 * the shared State until the file name is set again or quit is called.
 */
#include "common/ui/help_system.h"

#include <QApplication>
#include <QPointer>
#include <algorithm>
#include <map>

#include "common/file_names.h"
#include "common/ui/help_window.h"
#include "common/ui/qt_text.h"
#include "resources/help_file.h"

struct HelpSystem::State {
  std::string fileName;
  bool fileNameSet = false;
  bool loaded = false;
  HelpFile file;
  QString problem;
  // The window can be destroyed along with a dialog that owns it; the pointer then turns null and
  // window() makes a new one.
  QPointer<HelpWindow> window;
};

HelpSystem& HelpSystem::instance() {
  static HelpSystem system;
  return system;
}

HelpSystem::HelpSystem() : state_(new State) {}
HelpSystem::~HelpSystem() = default;

void HelpSystem::setFileName(const std::string& path) {
  state_->fileName = path;
  state_->fileNameSet = true;
  // Makes the next lookup read the new file; a page already shown stays.
  state_->loaded = false;
}

bool HelpSystem::ensureLoaded() {
  // A failed load counts as loaded too, so a missing file is not tried again at each request.
  if (state_->loaded) return state_->problem.isEmpty();
  if (!state_->fileNameSet) state_->fileName = helpFileName();
  state_->loaded = true;
  state_->problem.clear();
  std::string error;
  IoCode code = loadHelpFile(state_->fileName, &state_->file, &error);
  if (code == kIoFileNotFound || code == kIoPathNotFound) {
    state_->problem = "Die Hilfedatei " + QString::fromStdString(state_->fileName) +
                      " ist nicht vorhanden.";
  } else if (code != kIoOk) {
    state_->problem = "Die Hilfedatei " + QString::fromStdString(state_->fileName) +
                      " kann nicht gelesen werden";
    state_->problem += error.empty() ? "." : " (" + QString::fromUtf8(error.c_str()) + ").";
  }
  return state_->problem.isEmpty();
}

void HelpSystem::showProblem(const QString& text) {
  HelpWindow* shown = window();
  // The empty name keeps this page out of the Back history and makes shownTopic() return an empty
  // string.
  shown->showPage("", "Hilfe nicht verfügbar", "<p>" + text.toHtmlEscaped() + "</p>");
  shown->show();
  shown->raise();
}

HelpWindow* HelpSystem::window() const {
  // While a modal dialog is open, a window of its own would be blocked; the
  // help then opens as a window of the dialog.
  QWidget* owner = QApplication::activeModalWidget();
  if (state_->window && state_->window->parentWidget() != owner) {
    if (state_->window->isVisible() || owner) {
      // setParent hides the widget, so callers have to show it again afterwards.
      state_->window->setParent(owner, Qt::Window);
    }
  }
  if (!state_->window) state_->window = new HelpWindow(owner);
  return state_->window;
}

void HelpSystem::showTopicNamed(const std::string& name) {
  if (!ensureLoaded()) return showProblem(state_->problem);
  const HelpTopic* topic = state_->file.byName(name);
  if (!topic) return showProblem("Das Hilfethema " + QString::fromStdString(name) + " fehlt.");
  QString html = QString::fromUtf8(topic->html.c_str());
  if (topic->name == kHelpIndexTopic) {
    // The index ends with every keyword of the file, each leading to its topic.
    std::vector<std::pair<QString, std::string>> words;
    for (const HelpTopic& each : state_->file.topics())
      for (const std::string& word : each.keywords)
        words.emplace_back(QString::fromUtf8(word.c_str()), each.name);
    // Compared by the user's locale; the targets of equal words come in no fixed order.
    std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
      return QString::localeAwareCompare(a.first, b.first) < 0;
    });
    html += "<h3>Stichwörter</h3><p>";
    for (const auto& [word, target] : words)
      html += "<a href=\"#" + QString::fromStdString(target) + "\">" + word.toHtmlEscaped() +
              "</a><br>";
    html += "</p>";
  }
  HelpWindow* shown = window();
  shown->showPage(topic->name, QString::fromUtf8(topic->title.c_str()), html);
  shown->show();
  shown->raise();
}

void HelpSystem::showContext(long context) {
  if (!ensureLoaded()) return showProblem(state_->problem);
  const HelpTopic* topic = state_->file.byContext(context);
  if (!topic)
    return showProblem("Zur Kontextnummer " + QString::number(context) +
                       " gibt es kein Hilfethema.");
  // Going by name gives the index its keyword list here as well.
  showTopicNamed(topic->name);
}

void HelpSystem::showKeyword(const std::string& keyword) {
  if (!ensureLoaded()) return showProblem(state_->problem);
  // The file's keywords are UTF-8, while the argument is Windows-1252.
  const HelpTopic* topic = state_->file.byKeyword(ansiToUtf8(keyword));
  if (!topic) return showProblem("Zum Stichwort " + toQt(keyword) + " gibt es kein Hilfethema.");
  showTopicNamed(topic->name);
}

void HelpSystem::showIndex() { showTopicNamed(kHelpIndexTopic); }
void HelpSystem::showHelpOnHelp() { showTopicNamed(kHelpOnHelpTopic); }

void HelpSystem::quit() {
  // Deleting clears the QPointer, so the next request builds a new window with an empty history.
  delete state_->window.data();
  // A file name that was set stays, so the next request reads that file again.
  state_->loaded = false;
  state_->file = HelpFile();
  state_->problem.clear();
}

std::string HelpSystem::shownTopic() const {
  return state_->window ? state_->window->pageName() : std::string();
}
