#include "app/main_frame.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "app/about_dialog.h"
#include "app/app_icon.h"
#include "app/program_objects.h"
#include "calendar/calendar.h"
#include "calendar/ui/calendar_edit_dialogs.h"
#include "calendar/ui/calendar_window.h"
#include "calendar/ui/calendar_windows.h"
#include "calendar/ui/holiday_region_dialog.h"
#include "common/file_names.h"
#include "common/prompts.h"
#include "common/ui/accessible_menu_items.h"
#include "common/ui/help_mode.h"
#include "common/ui/help_system.h"
#include "common/ui/mdi_child.h"
#include "common/ui/window_placement.h"
#include "resources/accelerator_resource.h"
#include "resources/command_ids.h"
#include "resources/menu_resource.h"

namespace {

// A command listed here belongs to the active child alone: runCommand and updateCommandStates test
// this list before handlers_, so a handler installed for one of these numbers would not be called.
const int kViewCommands[] = {kCmdEditAppointment, kCmdChangeDate, kCmdPlanList, kCmdPreview,
                             kCmdPreviousPeriod,  kCmdNextPeriod, kCmdPrint,    kCmdCut,
                             kCmdCopy,            kCmdDelete,     kCmdPreviousDay, kCmdNextDay};

Qt::Key qtKey(AcceleratorKey key) {
  switch (key) {
    case AcceleratorKey::f1: return Qt::Key_F1;
    case AcceleratorKey::f2: return Qt::Key_F2;
    case AcceleratorKey::f3: return Qt::Key_F3;
    case AcceleratorKey::f4: return Qt::Key_F4;
    case AcceleratorKey::f5: return Qt::Key_F5;
    case AcceleratorKey::f9: return Qt::Key_F9;
    case AcceleratorKey::insert: return Qt::Key_Insert;
    case AcceleratorKey::del: return Qt::Key_Delete;
  }
  return Qt::Key_unknown;
}

// Starts with the object itself and climbs its parents, so widgets inside a menu count too. The
// filter helpers use it to leave menu events to Qt.
bool insideMenu(QObject* object) {
  for (QObject* o = object; o; o = o->parent())
    if (qobject_cast<QMenu*>(o) || qobject_cast<QMenuBar*>(o)) return true;
  return false;
}

// Events arrive at inner widgets, so the nearest enclosing child window is looked for. A click on
// the title bar gives null, because the QMdiSubWindow is the child's parent and not the other way
// round.
MdiChildWindow* childOf(QObject* object) {
  for (QObject* o = object; o; o = o->parent())
    if (auto* child = qobject_cast<MdiChildWindow*>(o)) return child;
  return nullptr;
}

}  // namespace

bool isViewCommand(int command) {
  for (int each : kViewCommands)
    if (each == command) return true;
  return false;
}

MainFrame::MainFrame(const QStringList& arguments, QWidget* parent) : QMainWindow(parent) {
  setObjectName("LRMDI");
  setWindowTitle("LumoRask für Windows");
  setWindowIcon(programIcon());
  keepWindowsOnScreen(this);
  mdiArea_ = new QMdiArea(this);
  mdiArea_->setObjectName("mdiClient");
  mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdiArea_);
  connect(mdiArea_, &QMdiArea::subWindowActivated, this, &MainFrame::childActivated);

  buildMenu();
  buildAccelerators();
  installOwnHandlers();
  setFrameHost(this);
  qApp->installEventFilter(this);
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
          &MainFrame::updateCommandStates);
  updateCommandStates();
  resize(960, 680);

  // A first argument naming the appointment file opens a list window as soon
  // as the message loop runs; the test is a substring test, as before.
  if (!arguments.isEmpty() &&
      upperAscii(arguments.first().toStdString()).find(kDataFileName) != std::string::npos) {
    // A message box during start-up runs the loop early; the command then
    // waits for the end of start-up instead of being lost.
    QTimer::singleShot(0, this, [this] {
      if (started_)
        dispatchCommand(kCmdNewList);
      else
        newListPending_ = true;
    });
  }
}

// Releases a waiting list command at most once: the flag is cleared before the timer is set, so a
// second setStarted(true) opens no second window. The timer tests started_ again, since it may
// have been set back to false in between.
void MainFrame::setStarted(bool started) {
  started_ = started;
  if (!started_ || !newListPending_) return;
  newListPending_ = false;
  QTimer::singleShot(0, this, [this] {
    if (started_) dispatchCommand(kCmdNewList);
  });
}

MainFrame::~MainFrame() {
  // Deleting the windows below sends events, and these must no longer pass through eventFilter of
  // an object being destroyed.
  qApp->removeEventFilter(this);
  // The children go while this object is still a MainFrame: their closing
  // activates others, and that must not reach a half-destroyed frame.
  mdiArea_->disconnect(this);
  for (QMdiSubWindow* window : mdiArea_->subWindowList()) delete window;
  // Only the frame's own registration is withdrawn; a host set later by someone else stays.
  if (frameHost() == this) setFrameHost(nullptr);
}

void MainFrame::buildMenu() {
  installAccessibleMenuItems();
  std::size_t count = 0;
  const MenuEntry* entries = lumoMenu(&count);
  std::vector<QMenu*> stack;
  int topLevel = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const MenuEntry& entry = entries[i];
    const QString text = QString::fromUtf8(entry.text);
    switch (entry.kind) {
      case MenuEntryKind::popup: {
        QMenu* menu = stack.empty() ? menuBar()->addMenu(text) : stack.back()->addMenu(text);
        menu->installEventFilter(this);
        if (stack.empty()) {
          if (topLevel == kWindowMenuIndex) windowMenu_ = menu;
          if (topLevel == 1) appointmentsMenu_ = menu;
          ++topLevel;
        }
        stack.push_back(menu);
        break;
      }
      case MenuEntryKind::command: {
        QAction* action = stack.back()->addAction(text);
        action->setData(entry.command);
        action->setObjectName(QString("command%1").arg(entry.command));
        connect(action, &QAction::triggered, this,
                [this, command = entry.command] { dispatchCommand(command); });
        actions_[entry.command] = action;
        break;
      }
      case MenuEntryKind::separator: stack.back()->addSeparator(); break;
      case MenuEntryKind::end: stack.pop_back(); break;
    }
  }
  if (windowMenu_) connect(windowMenu_, &QMenu::aboutToShow, this, &MainFrame::fillWindowMenu);
  // Paste follows the clipboard each time the menu opens.
  if (appointmentsMenu_)
    connect(appointmentsMenu_, &QMenu::aboutToShow, this, &MainFrame::updateCommandStates);
}

void MainFrame::buildAccelerators() {
  std::size_t count = 0;
  const Accelerator* accelerators = lumoAccelerators(&count);
  for (std::size_t i = 0; i < count; ++i) {
    const Accelerator& accelerator = accelerators[i];
    int key = qtKey(accelerator.key);
    if (accelerator.shift) key |= Qt::SHIFT;
    if (accelerator.control) key |= Qt::CTRL;
    if (QAction* target = action(accelerator.command)) {
      // Appended, not replaced, so that a command with two accelerators keeps both. The one that
      // comes first in the table stays the primary shortcut, which the menu shows.
      QList<QKeySequence> keys = target->shortcuts();
      keys.append(QKeySequence(key));
      target->setShortcuts(keys);
    }
  }
  // Shift+F1 enters help mode; it is no menu command.
  auto* helpModeKey = new QAction(this);
  helpModeKey->setObjectName("helpModeKey");
  helpModeKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
  connect(helpModeKey, &QAction::triggered, this, [] { setHelpMode(true); });
  addAction(helpModeKey);
}

void MainFrame::installOwnHandlers() {
  setCommandHandler(kCmdExit, [this] { close(); });
  setCommandHandler(kCmdTile, [this] { mdiArea_->tileSubWindows(); });
  setCommandHandler(kCmdCascade, [this] { mdiArea_->cascadeSubWindows(); });
  setCommandHandler(kCmdCloseAll, [this] { mdiArea_->closeAllSubWindows(); });
  setCommandHandler(kCmdArrangeIcons, [this] { arrangeIcons(); });
  setCommandHandler(kCmdHelpIndex, [] { helpSystem().showIndex(); });
  setCommandHandler(kCmdHelpOnHelp, [] { helpSystem().showHelpOnHelp(); });
  const std::pair<int, const char*> keywords[] = {
      {kCmdHelpDepartments, "Abteilung"},        {kCmdHelpCalendar, "Kalenderfenster"},
      {kCmdHelpCalendarEdit, "Kalender \xE4ndern"}, {kCmdHelpAppointments, "Termine eingeben"},
      {kCmdHelpResubmission, "Wiedervorlage"},   {kCmdHelpPlanning, "Planung"}};
  for (const auto& [command, keyword] : keywords)
    setCommandHandler(command, [word = std::string(keyword)] { helpSystem().showKeyword(word); });
  setCommandHandler(kCmdAbout, [this] { showAboutBox(this); });

  // The calendar commands do nothing while there is no calendar.
  auto withCalendar = [](void (*open)(Calendar&)) {
    return [open] {
      if (Calendar* calendar = programCalendar()) open(*calendar);
    };
  };
  setCommandHandler(kCmdCalendarGrid, withCalendar(openCalendarGrid));
  setCommandHandler(kCmdCalendarInfo, withCalendar(openCalendarInfo));
  setCommandHandler(kCmdCalendarCalculator, withCalendar(openCalendarCalculator));
  auto editing = [this](void (*edit)(QWidget*, Calendar&)) {
    return [this, edit] {
      if (Calendar* calendar = programCalendar()) edit(this, *calendar);
    };
  };
  setCommandHandler(kCmdEditWeekdays, editing(editWeekdayNames));
  setCommandHandler(kCmdEditMonths, editing(editMonthNames));
  setCommandHandler(kCmdEditWeekend, editing(editWeekend));
  setCommandHandler(kCmdEditHolidays, editing(editHolidays));
  setCommandHandler(kCmdHolidayRegion, editing(chooseHolidayRegion));
  setCommandHandler(kCmdSaveCalendar, [] {
    if (Calendar* calendar = programCalendar()) calendar->saveDefinition(false);
  });
}

QAction* MainFrame::action(int command) const {
  auto it = actions_.find(command);
  return it == actions_.end() ? nullptr : it->second;
}

// An entry in handlers_ is also what marks a command as enabled. An empty function is therefore
// erased instead of stored; stored, it would enable the command and throw std::bad_function_call
// when run.
void MainFrame::setCommandHandler(int command, std::function<void()> handler) {
  if (handler)
    handlers_[command] = std::move(handler);
  else
    handlers_.erase(command);
  updateCommandStates();
}

// Null when no window is active and also when the active one holds some other kind of widget, so
// callers have to test it.
MdiChildWindow* MainFrame::activeChild() const {
  QMdiSubWindow* window = mdiArea_->activeSubWindow();
  return window ? qobject_cast<MdiChildWindow*>(window->widget()) : nullptr;
}

// A disabled QAction ignores its shortcut as well, so this governs menu and keyboard alike.
// Callers can still reach dispatchCommand directly, which is why runCommand checks the child and
// the handler again.
void MainFrame::updateCommandStates() {
  MdiChildWindow* child = activeChild();
  for (auto& [command, action] : actions_) {
    bool enabled;
    if (isViewCommand(command))
      enabled = child && child->handlesCommand(command);
    else if (command == kCmdArrangeIcons)
      enabled = arrangeIconsFlag_ && handlers_.count(command);
    else if (command == kCmdPaste)
      enabled = handlers_.count(command) && clipboardHasAppointments();
    else
      enabled = handlers_.count(command) != 0;
    action->setEnabled(enabled);
  }
}

bool MainFrame::clipboardHasAppointments() const {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data) return false;
  // Any text is enough, whatever it says; whether it holds an appointment is left to the Paste
  // handler.
  if (data->hasText()) return true;
  for (const QString& format : data->formats())
    if (format.contains("LUMORASK") || format.contains("RASKTK2") || format == "text/calendar")
      return true;
  return false;
}

void MainFrame::dispatchCommand(int command) {
  // Sent before the branch, so listeners also hear of commands that help mode turns into a help
  // page and of those nobody handles.
  emit commandDispatched(command);
  if (helpMode()) return commandInHelpMode(command);
  runCommand(command);
}

void MainFrame::commandInHelpMode(int command) {
  setHelpMode(false);
  const bool ownTopic = (command >= 101 && command <= 138) || command == kCmdHelpIndex ||
                        (command >= kCmdImportIcal && command <= kCmdExportIcal) ||
                        command == kCmdSync || command == kCmdSyncSetup || command == kCmdReminders ||
                        command == kCmdHolidayRegion ||
                        (command >= kCmdArrangeIcons && command <= kCmdCloseAll) ||
                        command == kCmdExit;
  if (ownTopic)
    helpSystem().showContext(command);
  else if (command >= 139 && command <= 150)
    helpSystem().showHelpOnHelp();
  else
    prompts().beep();
}

void MainFrame::runCommand(int command) {
  // The valid numbers depend on the last filling of the window menu: with three entries they are
  // kCmdFirstWindowEntry to kCmdFirstWindowEntry + 2. A number beyond that falls through to the
  // tests below.
  if (command >= kCmdFirstWindowEntry &&
      command < kCmdFirstWindowEntry + static_cast<int>(windowEntries_.size())) {
    QMdiSubWindow* window = windowEntries_[command - kCmdFirstWindowEntry];
    // The window may have gone since the menu was filled. The QPointer is then null, and the list
    // check covers a window that has left the area.
    if (window && mdiArea_->subWindowList().contains(window)) mdiArea_->setActiveSubWindow(window);
    return;
  }
  if (isViewCommand(command)) {
    if (MdiChildWindow* child = activeChild())
      if (child->handlesCommand(command)) child->runCommand(command);
    return;
  }
  auto it = handlers_.find(command);
  if (it == handlers_.end()) return;
  std::function<void()> handler = it->second;  // the handler may replace itself
  handler();
}

void MainFrame::addChildWindow(MdiChildWindow* child) {
  QMdiSubWindow* window = mdiArea_->addSubWindow(child);
  // The subwindow owns the child, so closing it destroys both; pointers to the child must not be
  // kept beyond that.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowIcon(child->windowIcon().isNull() ? programIcon() : child->windowIcon());
  // A new child is at least wide enough to show its whole title.
  const int titleWidth = window->fontMetrics().horizontalAdvance(child->windowTitle()) + 110;
  const QSize size = window->sizeHint();
  // The limit of 720 applies last and to both widths: a title 300 pixels wide asks for 410, which
  // wins over a size hint of 380, while a hint of 900 is cut to 720.
  window->resize(std::min(std::max(size.width(), titleWidth), 720), size.height());
  window->show();
  child->setFocus();
}

// Creation order does not change when another window is activated, so notifications reach the
// children in a steady order. Subwindows with other widgets are left out.
std::vector<MdiChildWindow*> MainFrame::childWindows() const {
  std::vector<MdiChildWindow*> children;
  for (QMdiSubWindow* window : mdiArea_->subWindowList(QMdiArea::CreationOrder))
    if (auto* child = qobject_cast<MdiChildWindow*>(window->widget())) children.push_back(child);
  return children;
}

// Tells the old child before the new one. Qt passes null when no window is active any more; then
// only the old child is told. A repeated signal for the same window is dropped, so no child is
// activated twice in a row.
void MainFrame::childActivated(QMdiSubWindow* window) {
  if (lastActive_ == window) return;
  if (lastActive_)
    if (auto* previous = qobject_cast<MdiChildWindow*>(lastActive_->widget()))
      previous->activationChanged(false);
  lastActive_ = window;
  if (window)
    if (auto* child = qobject_cast<MdiChildWindow*>(window->widget()))
      child->activationChanged(true);
  updateCommandStates();
}

void MainFrame::closeViews() {
  for (QMdiSubWindow* window : mdiArea_->subWindowList(QMdiArea::CreationOrder)) {
    auto* child = qobject_cast<MdiChildWindow*>(window->widget());
    if (child && child->isView()) {
      // Deleting the window can activate another, and childActivated would then call into the one
      // being destroyed.
      if (lastActive_ == window) lastActive_ = nullptr;
      // Deleted directly and not through close(), so no close event is sent and the child cannot
      // refuse.
      delete window;
    }
  }
  updateCommandStates();
}

// Escape does nothing outside help mode. F1 takes the way of a menu command, so in help mode it
// shows the help topic of the index command instead of the index.
void MainFrame::clientKey(int key, Qt::KeyboardModifiers modifiers) {
  if (key == Qt::Key_Escape && helpMode()) {
    setHelpMode(false);
  } else if (key == Qt::Key_F1) {
    if (modifiers & Qt::ShiftModifier)
      setHelpMode(true);
    else
      dispatchCommand(kCmdHelpIndex);
  }
}

void MainFrame::setArrangeIconsEnabled(bool iconic) {
  if (iconic == arrangeIconsFlag_) return;
  arrangeIconsFlag_ = iconic;
  updateCommandStates();
}

void MainFrame::arrangeIcons() {
  // The minimised children are lined up along the bottom of the client area.
  int x = 0;
  const int bottom = mdiArea_->viewport()->height();
  for (QMdiSubWindow* window : mdiArea_->subWindowList(QMdiArea::CreationOrder)) {
    if (!window->isMinimized()) continue;
    const QSize size = window->size();
    if (x > 0 && x + size.width() > mdiArea_->viewport()->width()) x = 0;
    // Each window is placed by its own height, so the lower edges line up even when the heights
    // differ.
    window->move(x, bottom - size.height());
    x += size.width();
  }
}

void MainFrame::fillWindowMenu() {
  // The property tells the window entries of the last opening from the menu's fixed commands,
  // which stay. Deleting an action also takes it out of the menu.
  for (QAction* action : windowMenu_->actions())
    if (action->property("windowListEntry").toBool()) delete action;
  const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList(QMdiArea::CreationOrder);
  windowEntries_.clear();
  if (windows.isEmpty()) return;
  QAction* separator = windowMenu_->addSeparator();
  separator->setProperty("windowListEntry", true);
  int number = 1;
  for (QMdiSubWindow* window : windows) {
    QString title = window->windowTitle();
    // Only the first nine windows get a digit as mnemonic, such as "&3 Title"; from the tenth on
    // the title stands alone.
    QAction* entry = windowMenu_->addAction(
        number < 10 ? QString("&%1 %2").arg(number).arg(title) : title);
    entry->setProperty("windowListEntry", true);
    entry->setCheckable(true);
    entry->setChecked(window == mdiArea_->activeSubWindow());
    // Through the command dispatch, as every menu entry: in help mode the
    // entry beeps and ends the mode instead of activating the window.
    const int command = kCmdFirstWindowEntry + static_cast<int>(windowEntries_.size());
    windowEntries_.emplace_back(window);
    connect(entry, &QAction::triggered, this, [this, command] { dispatchCommand(command); });
    ++number;
  }
}

// More than a query: it can put questions to the user, save, and end the help system. Either
// refusal returns before the help is ended, so the program goes on with its help intact.
bool MainFrame::canClose() {
  if (Calendar* calendar = programCalendar())
    if (calendar->isModified() && !calendar->saveDefinition(true)) return false;
  if (storeCloseCheck_ && !storeCloseCheck_()) return false;
  helpSystem().quit();
  return true;
}

void MainFrame::closeEvent(QCloseEvent* event) {
  if (canClose())
    event->accept();
  else
    event->ignore();
}

// While a calendar window is active its buttons' mnemonics come before the
// menu bar's: Alt+A is "<- T&ag", not "&Anzeige". Both the shortcut check
// (ShortcutOverride, which keeps the menu bar from taking the key) and the
// key itself are answered; the key presses the button.
QAbstractButton* MainFrame::calendarMnemonic(QObject* watched, QKeyEvent* key) const {
  auto* widget = qobject_cast<QWidget*>(watched);
  // Keys in dialogs and other top-level windows are left alone, and so are those in an open menu.
  if (!widget || widget->window() != this || insideMenu(watched)) return nullptr;
  // Alt must be the only modifier, so Alt+Shift+A passes by. Qt's key codes from 0 to Z leave out
  // umlauts such as Ä.
  if (key->modifiers() != Qt::AltModifier || key->key() < Qt::Key_0 || key->key() > Qt::Key_Z)
    return nullptr;
  QMdiSubWindow* active = mdiArea_->activeSubWindow();
  auto* calendarWindow = active ? qobject_cast<CalendarWindow*>(active->widget()) : nullptr;
  if (!calendarWindow) return nullptr;
  const QKeySequence pressed(Qt::ALT | key->key());
  for (QAbstractButton* button : calendarWindow->findChildren<QAbstractButton*>()) {
    // A hidden or disabled button does not claim its key, which then goes on to the menu bar.
    if (button->isVisible() && button->isEnabled() &&
        QKeySequence::mnemonic(button->text()) == pressed) {
      return button;
    }
  }
  return nullptr;
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
      !helpMode()) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (QAbstractButton* button = calendarMnemonic(watched, key)) {
      // One key stroke can bring both events. The first is only accepted, which makes Qt deliver
      // the key as a KeyPress; clicking there alone gives a single click.
      if (event->type() == QEvent::KeyPress) {
        if (button->focusPolicy() & Qt::TabFocus) button->setFocus(Qt::ShortcutFocusReason);
        button->click();
      }
      event->accept();
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // F1 in an open menu chooses the highlighted entry in help mode.
    if (key->key() == Qt::Key_F1 && qobject_cast<QMenu*>(watched)) {
      auto* menu = static_cast<QMenu*>(watched);
      // An entry that opens a submenu carries no command, so F1 on it is passed on.
      if (menu->activeAction() && !menu->activeAction()->menu()) {
        setHelpMode(true);
        // The Return key lets the menu trigger the entry itself; the command then arrives in
        // dispatchCommand, finds help mode on and shows its help. Posted, the event is handled
        // after this filter has returned, and Qt's queue deletes it.
        QApplication::postEvent(menu, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return,
                                                    Qt::NoModifier));
        return true;
      }
    }
  }
  if (helpMode() && helpModeEvent(watched, event)) return true;
  return QMainWindow::eventFilter(watched, event);
}

// True swallows the event, so a click that asks for help does not also work the widget beneath it.
// Menus are left out so that a command can still be chosen for its help.
bool MainFrame::helpModeEvent(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this || insideMenu(watched)) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        clientKey(Qt::Key_Escape, Qt::NoModifier);
        return true;
      }
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
      if (MdiChildWindow* child = childOf(watched)) {
        setHelpMode(false);
        helpSystem().showContext(child->helpContext());
        return true;
      }
      // Reached only for a click outside the children, on the empty client area. Title bars match
      // neither test and keep working normally.
      if (widget == mdiArea_->viewport() || widget == mdiArea_) {
        setHelpMode(false);
        helpSystem().showIndex();
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}
