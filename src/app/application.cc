#include "app/application.h"

#include <QApplication>
#include <QLockFile>

#include "app/main_frame.h"
#include "app/program_objects.h"
#include "calendar/calendar_definition.h"
#include "common/file_names.h"
#include "common/file_system.h"
#include "common/prompts.h"

Application::Application(QStringList arguments) : arguments_(std::move(arguments)) {}

Application::~Application() { shutdown(); }

int Application::start() {
  const std::string directory = programDirectory();
  lock_ = std::make_unique<QLockFile>(QString::fromStdString(directory + kInstanceLockName));
  // A lock is taken over only when the process that holds it is gone; its age
  // alone says nothing about a program that runs for days.
  lock_->setStaleLockTime(0);
  if (!lock_->tryLock(0)) {
    const bool otherInstance = lock_->error() == QLockFile::LockFailedError;
    lock_.reset();
    if (otherInstance) {
      prompts().messageBox(kSingleInstanceMessage, "", MessageIcon::stop, MessageButtons::ok);
      return 1;
    }
    // The program directory cannot take the lock file (read-only media): the
    // single-instance guard is lost, the program still runs.
  }

  frame_ = std::make_unique<MainFrame>(arguments_);
  frame_->setStarted(false);
  frame_->show();

  calendar_ = loadCalendar("G_KAL.GK3");
  if (!calendar_) return 1;
  setProgramCalendar(calendar_.get());

  savedDirectory_ = fileSystem().currentDirectory();
  std::string current = directory;
  while (current.size() > 1 && current.back() == '/') current.pop_back();
  directoryChanged_ = fileSystem().changeDirectory(current) == kIoOk;

  frame_->setStarted(true);
  return 0;
}

int Application::run() {
  int code = start();
  if (code == 0) code = QApplication::exec();
  shutdown();
  return code;
}

void Application::shutdown() {
  frame_.reset();
  setProgramCalendar(nullptr);
  calendar_.reset();
  if (directoryChanged_) {
    fileSystem().changeDirectory(savedDirectory_);
    directoryChanged_ = false;
  }
  lock_.reset();
}
