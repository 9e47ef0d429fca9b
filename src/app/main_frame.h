// The main window "LumoRask für Windows": an MDI frame with the menu
// "LUMOMEN" and the accelerators "LUMOACC", which routes every command to
// its handler or to the active child, keeps Paste in step with the
// clipboard, runs the context-help mode, and decides at shutdown whether
// the program may end.
//
// A command is enabled only while something carries it out: a handler of
// the frame (its own, or one installed with `setCommandHandler` by the
// subsystem that does the work), or the active child (view commands). So
// no menu entry is live that would do nothing.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <vector>

#include "common/ui/frame_host.h"

class QAbstractButton;
class QKeyEvent;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

class MainFrame : public QMainWindow, public FrameHost {
  Q_OBJECT

 public:
  // `arguments` are the command-line arguments after the program name.
  explicit MainFrame(const QStringList& arguments = {}, QWidget* parent = nullptr);
  ~MainFrame() override;

  // Carries out a command, or in help mode opens its help instead.
  void dispatchCommand(int command);
  // Installs (or with an empty function removes) the handler of a frame
  // command; the command is enabled while it has one.
  void setCommandHandler(int command, std::function<void()> handler);
  // Asked at shutdown after the calendar: false keeps the program running.
  void setStoreCloseCheck(std::function<bool()> check) { storeCloseCheck_ = std::move(check); }
  // The can-close sequence: calendar save question, then the store.
  bool canClose();
  // Whether start-up got far enough for queued commands to run. A command
  // queued before that waits and runs once start-up has finished.
  void setStarted(bool started);

  QAction* action(int command) const;
  QMdiArea* mdiArea() const { return mdiArea_; }
  QMenu* windowMenu() const { return windowMenu_; }
  // Re-reads which commands are enabled (also after the clipboard changed).
  void updateCommandStates();

  // FrameHost
  void addChildWindow(MdiChildWindow* child) override;
  std::vector<MdiChildWindow*> childWindows() const override;
  void clientKey(int key, Qt::KeyboardModifiers modifiers) override;
  void setArrangeIconsEnabled(bool iconic) override;
  void updateCommands() override { updateCommandStates(); }

  // Closes every list window and day overview (the CloseViews message).
  void closeViews();

 signals:
  // Every command that reaches the dispatcher, before it is handled.
  void commandDispatched(int command);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildMenu();
  void buildAccelerators();
  void installOwnHandlers();
  void commandInHelpMode(int command);
  void runCommand(int command);
  MdiChildWindow* activeChild() const;
  void childActivated(QMdiSubWindow* window);
  void fillWindowMenu();
  void arrangeIcons();
  bool clipboardHasAppointments() const;
  bool helpModeEvent(QObject* watched, QEvent* event);
  // The button of the active calendar window whose mnemonic `key` is.
  QAbstractButton* calendarMnemonic(QObject* watched, QKeyEvent* key) const;

  QMdiArea* mdiArea_;
  QMenu* windowMenu_ = nullptr;
  // The windows of the "&Fenster" list, by their entry's command number
  // counted from kCmdFirstWindowEntry.
  std::vector<QPointer<QMdiSubWindow>> windowEntries_;
  QMenu* appointmentsMenu_ = nullptr;
  std::map<int, QAction*> actions_;
  std::map<int, std::function<void()>> handlers_;
  std::function<bool()> storeCloseCheck_;
  QMdiSubWindow* lastActive_ = nullptr;
  bool arrangeIconsFlag_ = false;
  bool started_ = true;
  bool newListPending_ = false;
};

// The frame's view commands: carried out by the active list window or day
// overview, which enables them while it is active.
bool isViewCommand(int command);
