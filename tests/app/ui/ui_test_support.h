// Helpers of the Qt Test programs (header-only: each *_uitest.cc is a
// program of its own): a temporary program directory holding the build's
// G_KAL.GK3 and the help file, a script that answers modal dialogs from a
// timer so that exec() returns, and the check that no window is left over.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "common/file_names.h"
#include "common/ui/help_system.h"

// A program directory of its own for one test program.
class TempProgramDirectory {
 public:
  explicit TempProgramDirectory(bool withCalendar = true) {
    if (withCalendar)
      QFile::copy(LUMO_PROGRAM_DIR "G_KAL.GK3", dir_.path() + "/G_KAL.GK3");
    QFile::copy(LUMO_SOURCE_DIR "data/help/lumorask_help.txt", dir_.path() + "/LumoRask.HLP");
    setProgramDirectory(path());
    helpSystem().setFileName(path() + "LumoRask.HLP");
  }
  std::string path() const { return dir_.path().toStdString() + "/"; }
  std::string calendarFile() const { return path() + "G_KAL.GK3"; }

 private:
  QTemporaryDir dir_;
};

// Answers the modal dialogs that the code under test opens, one step per
// dialog, in order. Each step gets the dialog (the active modal widget) and
// must close it. Steps not used by the end are reported by `finished`.
class ModalScript {
 public:
  using Step = std::function<void(QWidget*)>;

  ModalScript() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }
  ~ModalScript() { timer_.stop(); }

  ModalScript& then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  bool finished() const { return steps_.empty(); }
  int answered() const { return answered_; }

 private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == last_ || steps_.empty()) {
      if (!modal) last_ = nullptr;
      return;
    }
    last_ = modal;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    ++answered_;
    step(modal);
  }

  QTimer timer_;
  std::deque<Step> steps_;
  QPointer<QWidget> last_;
  int answered_ = 0;
};

// Presses the push button with object name `name` in `dialog`.
inline void clickControl(QWidget* dialog, const QString& name) {
  QWidget* button = dialog->findChild<QWidget*>(name);
  QVERIFY2(button, qPrintable("no control " + name + " in " + dialog->objectName()));
  QTest::mouseClick(button, Qt::LeftButton);
}

// Every visible top-level window, for the check after each test.
inline QStringList visibleTopLevels() {
  QStringList names;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible()) names << (widget->objectName() + ":" + widget->metaObject()->className());
  return names;
}
