#include "app/application.h"

#include <QApplication>
#include <QLockFile>
#include <QTimer>
#include <sys/stat.h>
#include <functional>
#include <memory>

#include "app/frame_store_listener.h"
#include "app/main_frame.h"
#include "app/program_objects.h"
#include "app/termination_signal.h"
#include "calendar/calendar_definition.h"
#include "clipboard/ui/clipboard_commands.h"
#include "common/codepage.h"
#include "common/file_names.h"
#include "common/file_system.h"
#include "common/prompts.h"
#include "ical/ui/ical_commands.h"
#include "ical/ui/ical_handover.h"
#include "masterdata/master_data.h"
#include "masterdata/master_files.h"
#include "masterdata/ui/master_commands.h"
#include "printing/ui/print_commands.h"
#include "reminders/ui/reminder_commands.h"
#include "resources/command_ids.h"
#include "scheduling/ui/working_hours_dialog.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "settings/ui/character_set_dialog.h"
#include "store/appointment_store.h"
#include "store/store_lock.h"
#include "store/ui/appointment_commands.h"
#include "sync/ui/sync_commands.h"
#include "views/ui/list_commands.h"
#include "views/ui/day_overview_commands.h"

namespace {

// The message of a missing calendar definition: the loader's own line, where
// the program looked and what the user can do about it. Written in UTF-8
// here, shown in Windows-1252 like every prompt.
std::string missingDefinitionText(const std::string& directory) {
  std::string text = std::string("Datei ") + kDefinitionFileName + " nicht gefunden!\n\n";
  text += "Gesucht wurde im aktuellen Verzeichnis (" + fileSystem().currentDirectory() +
          "), im Programmverzeichnis (" + directory +
          ") und in den Verzeichnissen der Umgebungsvariablen PATH.\n\n";
  text += std::string("Kopieren Sie die Kalenderdefinition ") + kDefinitionFileName +
          " in das Programmverzeichnis";
  const std::string shipped = shippedDataDirectory();
  if (!shipped.empty()) text += " (sie liegt dem Programm in " + shipped + " bei)";
  text += " oder nennen Sie in der Umgebungsvariablen LUMORASK_DIR ein Verzeichnis, das sie "
          "enthält.";
  return utf8ToAnsi(text);
}

}  // namespace

Application::Application(QStringList arguments) : arguments_(std::move(arguments)) {}

Application::~Application() { shutdown(); }

int Application::start() {
  const std::string directory = programDirectory();
  lock_ = std::make_unique<QLockFile>(QString::fromStdString(directory + kInstanceLockName));
  // A lock is taken over only when the process that holds it is gone; its age
  // alone says nothing about a program that runs for days.
  lock_->setStaleLockTime(0);
  // The lock file, like every file beside the store, is made no wider than
  // LUMO.TER.
  struct stat data {};
  const bool modelled = ::stat((directory + kDataFileName).c_str(), &data) == 0;
  const mode_t savedMask = modelled ? ::umask(~data.st_mode & 0777) : 0;
  const bool locked = lock_->tryLock(0);
  if (modelled) ::umask(savedMask);
  if (!locked) {
    const bool otherInstance = lock_->error() == QLockFile::LockFailedError;
    lock_.reset();
    if (otherInstance) {
      // `lumorask FILE.ics` goes to the program that runs.
      if (!arguments_.isEmpty() && handIcsToRunningProgram(directory, arguments_.first())) {
        handedOver_ = true;
        return 1;
      }
      prompts().messageBox(kSingleInstanceMessage, "", MessageIcon::stop, MessageButtons::ok);
      return 1;
    }
    // The program directory cannot take the lock file (read-only media): the
    // single-instance guard is lost, the program still runs.
  }

  frame_ = std::make_unique<MainFrame>(arguments_);
  frame_->setStarted(false);
  frame_->show();

  if (findCalendarFile(kDefinitionFileName).empty()) {
    prompts().messageBox(missingDefinitionText(directory), "", MessageIcon::exclamation,
                         MessageButtons::ok);
    return 1;
  }
  calendar_ = loadCalendar(kDefinitionFileName);
  if (!calendar_) return 1;
  setProgramCalendar(calendar_.get());

  savedDirectory_ = fileSystem().currentDirectory();
  std::string current = directory;
  while (current.size() > 1 && current.back() == '/') current.pop_back();
  directoryChanged_ = fileSystem().changeDirectory(current) == kIoOk;

  // One writer at a time for every file of the directory: taken before
  // anything is read, so that nothing read here is changed by another
  // program during the run.
  {
    std::string holder;
    if (StoreLock::acquire(directory, StoreAccess::write, &directoryLock_, &holder) ==
        kIoAccessDenied) {
      prompts().messageBox("Die Termindatei wird gerade von einem anderen Programm benutzt! (" +
                               holder + ")",
                           "", MessageIcon::stop, MessageButtons::ok);
      return 1;
    }
  }

  // The settings come before the lists: the character set they name decides
  // how the names in LUMO.ABT and LUMO.BER are read.
  settings_ = std::make_unique<Settings>();
  {
    WaitCursor wait;
    readSettings(settingsFilePath(directory), settings_.get());
  }
  setStoredCharacterSet(settings_->characterSet);
  setProgramSettings(settings_.get());

  loadLists(directory, &masterData());

  store_ = AppointmentStore::open(directory);
  if (!store_) return 1;
  // The program stays open for hours: lumo's reading commands may read the
  // files between its changes, which leave them whole on disk.
  store_->shareWithReaders();
  if (directoryLock_) directoryLock_->shareBetweenChanges();
  store_->setSchedule(calendar_.get(), &settings_->workingHours);
  listener_ = std::make_unique<FrameStoreListener>(frame_.get());
  store_->addListener(listener_.get());
  setProgramStore(store_.get());
  AppointmentStore* store = store_.get();
  frame_->setStoreCloseCheck([store] { return !store->dirty() || store->closeStore(true); });
  // Ended from outside, the program ends as "Beenden" does, without asking:
  // the run's changes are kept and the files closed cleanly.
  // A change whose question is open (a clash, a retry) is let finish first.
  auto terminate = std::make_shared<std::function<void()>>();
  *terminate = [store, again = std::weak_ptr<std::function<void()>>(terminate)] {
    if (store->inChange()) {
      QTimer::singleShot(200, [again] {
        if (auto next = again.lock()) (*next)();
      });
      return;
    }
    store->closeStore(false);
    QApplication::exit(0);
  };
  installTerminationHandler([terminate] { (*terminate)(); });

  Settings* settings = settings_.get();
  MainFrame* frame = frame_.get();
  frame_->setCommandHandler(kCmdWorkingHours, [frame, settings, directory] {
    editWorkingHours(frame, *settings, settingsFilePath(directory));
  });
  frame_->setCommandHandler(kCmdCharacterSet, [frame, settings, directory, store] {
    chooseCharacterSet(frame, *settings, directory, masterData(), store);
  });
  installAppointmentCommands(*frame, *store);
  installMasterDataCommands(*frame, directory, store);
  installListCommands(*frame);
  installClipboardCommands(*frame);
  installIcalCommands(*frame, arguments_);
  if (lock_) listenForHandedIcsFiles(*frame, directory);
  installPrintCommands(*frame);
  installDayOverviewCommands(*frame, *store, *calendar_, settings->workingHours);
  installReminderCommands(*frame, *store, settingsFilePath(directory));
  installSyncCommands(*frame, *store, directory, calendar_.get());

  frame_->setStarted(true);
  return 0;
}

int Application::run() {
  int code = start();
  if (code == 0) code = QApplication::exec();
  if (handedOver_) code = 0;
  shutdown();
  return code;
}

void Application::shutdown() {
  frame_.reset();
  // Areas and departments first, then the calendar, then the store.
  masterData().areas = AreaList();
  masterData().departments = DepartmentList();
  setProgramCalendar(nullptr);
  calendar_.reset();
  setProgramStore(nullptr);
  if (store_ && listener_) store_->removeListener(listener_.get());
  store_.reset();
  listener_.reset();
  setProgramSettings(nullptr);
  settings_.reset();
  if (directoryChanged_) {
    fileSystem().changeDirectory(savedDirectory_);
    directoryChanged_ = false;
  }
  lock_.reset();
}
