// The application object: start-up and shutdown of the desktop program in
// their fixed order.
//
// Start-up refuses a second instance (a lock file in the program
// directory) unless it hands its .ics file to the running one
// (ical/ui/ical_handover.h), shows the main frame, loads the calendar definition (ending
// with exit code 1 when that fails), makes the program directory current
// and builds the other program-wide objects. Shutdown destroys them in the
// fixed order and returns to the directory that was current at start.
#pragma once

#include <QStringList>
#include <memory>
#include <string>

#include "common/file_names.h"

class AppointmentStore;
class StoreLock;
class Calendar;
class FrameStoreListener;
class MainFrame;
class QLockFile;
struct Settings;

class Application {
 public:
  explicit Application(QStringList arguments);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs the start-up steps. 0 when the message loop may run, else the
  // program's exit code (the user has been told why).
  int start();
  // start(), the message loop, and the exit code.
  int run();
  // Releases the program-wide objects in their order; also done by the
  // destructor. Safe to call twice.
  void shutdown();

  MainFrame* frame() const { return frame_.get(); }

 private:
  QStringList arguments_;
  bool handedOver_ = false;  // a second start gave its file to the running one
  std::unique_ptr<QLockFile> lock_;
  // The writer lock of the data directory, from before the settings and
  // lists are read to the end of the run.
  std::unique_ptr<StoreLock> directoryLock_;
  std::unique_ptr<MainFrame> frame_;
  std::unique_ptr<Calendar> calendar_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<AppointmentStore> store_;
  std::unique_ptr<FrameStoreListener> listener_;
  std::string savedDirectory_;
  bool directoryChanged_ = false;
};

// The message of a second instance.
constexpr const char* kSingleInstanceMessage = "Diese Anwendung darf nur einmal gestartet werden!";
