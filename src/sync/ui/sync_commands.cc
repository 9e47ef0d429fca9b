/*
 * Starts syncs on command or by timer, and carries the user's later conflict choices into the next
 * one. One controller object, tied to the main frame, reads the settings, gets the password and
 * hands both to a sync engine that runs on the calling thread. Network exchanges spin a local
 * event loop, so commands, timer ticks and close events can arrive in the middle of a sync; a
 * running flag turns them away. A sync the user asked for may open message boxes and the conflicts
 * dialog, while a timed one reports in the status bar.
 */
#include "sync/ui/sync_commands.h"

#include <QCloseEvent>
#include <QInputDialog>
#include <QMessageBox>
#include <QObject>
#include <QStatusBar>
#include <QTimer>

#ifdef LUMO_HAVE_QTKEYCHAIN
#include <QEventLoop>
#include <qt6keychain/keychain.h>
#endif

#include "app/main_frame.h"
#include "masterdata/master_data.h"
#include "resources/command_ids.h"
#include "settings/settings_file.h"
#include "settings/sync_settings.h"
#include "store/appointment_store.h"
#include "sync/ical_event_codec.h"
#include "sync/sync_engine.h"
#include "sync/ui/sync_conflicts_dialog.h"
#include "sync/ui/sync_setup_dialog.h"
#include "sync/ui/threaded_transport.h"

namespace {

const char kKeychainService[] = "LumoRask";

#ifdef LUMO_HAVE_QTKEYCHAIN
constexpr bool kKeychain = true;

// Runs a keychain job to its end in a local event loop.
template <typename Job>
bool finish(Job& job) {
  // The local loop turns the asynchronous job into a blocking call with a plain success result;
  // the connection has to exist before start() so that the finished signal cannot be missed.
  QEventLoop loop;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
  job.start();
  loop.exec();
  return job.error() == QKeychain::NoError;
}

bool readKeychain(const QString& key, QString* password) {
  QKeychain::ReadPasswordJob job(kKeychainService);
  // The job lives on the stack, so the library's default of deleting a finished job itself must be
  // switched off.
  job.setAutoDelete(false);
  job.setKey(key);
  if (!finish(job)) return false;
  *password = job.textData();
  return true;
}

void writeKeychain(const QString& key, const QString& password) {
  QKeychain::WritePasswordJob job(kKeychainService);
  job.setAutoDelete(false);
  job.setKey(key);
  job.setTextData(password);
  finish(job);
}
#else
constexpr bool kKeychain = false;
bool readKeychain(const QString&, QString*) { return false; }
void writeKeychain(const QString&, const QString&) {}
#endif

class SyncController : public QObject {
 public:
  // The frame is the QObject parent and deletes the controller; the store and the calendar are
  // only referred to and must outlive it.
  SyncController(MainFrame& frame, AppointmentStore& store, const std::string& directory,
                 const Calendar* calendar)
      : QObject(&frame), frame_(frame), store_(store), directory_(directory), calendar_(calendar) {
    timer_.setObjectName("syncTimer");
    connect(&timer_, &QTimer::timeout, this, [this] { run(false); });
    restartTimer();
    frame.installEventFilter(this);
  }

  // The program does not end under a running sync: the sync works on the
  // store and the windows of the frame between its exchanges.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (running_ && watched == &frame_ && event->type() == QEvent::Close) {
      event->ignore();
      status("Die Synchronisation l\xC3\xA4uft noch; bitte einen Augenblick warten.");
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

  void run(bool asked);
  void setUp();

 private:
  // Reads the file afresh on each call, so what the setup dialog saved counts from the next run on
  // without any cached copy to update.
  SyncSettings settings() const {
    SyncSettings s;
    readSyncSettings(settingsFilePath(directory_), &s);
    return s;
  }
  // User and address together form the key, so changing either one looks up a different keychain
  // entry.
  QString keyFor(const SyncSettings& s) const {
    return QString::fromStdString(s.user + "@" + s.serverUrl);
  }
  void restartTimer() {
    const SyncSettings s = settings();
    timer_.stop();
    // QTimer counts in milliseconds: 15 minutes give 15 * 60 * 1000 = 900000. An interval of 0 or
    // an empty address leaves the timer stopped.
    if (s.intervalMinutes > 0 && !s.serverUrl.empty()) timer_.start(s.intervalMinutes * 60 * 1000);
  }
  bool password(const SyncSettings& s, bool asked, std::string* out);
  void status(const QString& text) { frame_.statusBar()->showMessage(text, 15000); }

  MainFrame& frame_;
  AppointmentStore& store_;
  std::string directory_;
  const Calendar* calendar_;
  QTimer timer_;
  bool running_ = false;
  bool havePassword_ = false;
  QString password_;  // for this run of the program only
  // Choices from the conflicts dialog by UID, waiting for the next sync to pick them up.
  std::map<std::string, Resolution> pending_;
};

// Tries memory first, then the keychain, then a prompt. False means that no password could be had,
// and the caller gives up the run. Without a user name it succeeds and leaves `out` as it was.
bool SyncController::password(const SyncSettings& s, bool asked, std::string* out) {
  if (s.user.empty()) return true;  // a server without login
  if (!havePassword_ && kKeychain) havePassword_ = readKeychain(keyFor(s), &password_);
  if (!havePassword_) {
    // A timed sync must not open a prompt over the user's work.
    if (!asked) return false;
    bool ok = false;
    const QString entered = QInputDialog::getText(
        &frame_, "Synchronisieren",
        QString("Kennwort f\xC3\xBCr %1:").arg(QString::fromStdString(s.user)), QLineEdit::Password,
        QString(), &ok);
    if (!ok) return false;
    password_ = entered;
    havePassword_ = true;
  }
  *out = password_.toStdString();
  return true;
}

void SyncController::run(bool asked) {
  // Reached while a sync waits for the network, because its event loop still delivers timer ticks
  // and menu commands.
  if (running_) {
    if (asked) status("Die Synchronisation l\xC3\xA4uft bereits.");
    return;
  }
  SyncSettings s = settings();
  if (s.serverUrl.empty()) {
    if (asked) setUp();
    return;
  }
  std::string secret;
  if (!password(s, asked, &secret)) {
    if (!asked) status("Synchronisation: bitte einmal Datei | Synchronisieren w\xC3\xA4hlen (Kennwort).");
    return;
  }
  running_ = true;
  status("Synchronisation l\xC3\xA4uft...");
  CurlOptions options;
  options.user = s.user;
  options.password = secret;
  std::fill(secret.begin(), secret.end(), '\0');
  ThreadedTransport transport(options);
  IcalEventCodec codec(masterData(), calendar_);
  SyncEngine engine(store_, masterData(), codec, transport);
  SyncConfig config;
  config.serverUrl = s.serverUrl;
  config.collectionOf = s.collectionOf;
  // Copied before the clearing below, so each choice serves exactly one sync and is not applied
  // again to a later conflict.
  config.resolutions = pending_;
  pending_.clear();
  SyncReport report;
  engine.run(config, &report);
  // Must be reset before the dialogs below: the repeated run at the end would otherwise be turned
  // away by the check at the top.
  running_ = false;

  const std::size_t conflicts = report.conflicts.size();
  // Gives for example "2 gesendet, 0 \xC3\xBCbernommen, 1 Konflikt". The literal is split because
  // a hex escape swallows following hex digits, and the "b" would count as one.
  const QString counts = QString("%1 gesendet, %2 \xC3\xBC" "bernommen, %3 %4")
                             .arg(report.sent.size())
                             .arg(report.applied.size())
                             .arg(conflicts)
                             .arg(conflicts == 1 ? "Konflikt" : "Konflikte");
  bool loginRefused = false;
  // One error containing the 401 status is enough; the login message then replaces the whole error
  // list, while refusals are still appended.
  for (const std::string& e : report.errors) loginRefused = loginRefused || e.find("HTTP 401") != std::string::npos;
  QString problems;
  if (loginRefused) {
    havePassword_ = false;  // asked again next time
    problems = "Anmeldung abgelehnt \xE2\x80\x93 Benutzername oder Kennwort pr\xC3\xBC" "fen "
               "(Datei | Synchronisation einrichten).\n";
    status("Synchronisation abgebrochen: Anmeldung abgelehnt");
  } else {
    for (const std::string& e : report.errors) problems += QString::fromStdString(e) + "\n";
    status(report.completed ? "Synchronisation: " + counts
                            : "Synchronisation nicht abgeschlossen (" + counts + ")");
  }
  for (const std::string& r : report.refusals) problems += QString::fromStdString(r) + "\n";
  // A timed sync ends here: its problems and conflicts open no window.
  if (!asked) return;
  if (!problems.isEmpty()) QMessageBox::warning(&frame_, "Synchronisieren", problems);
  if (report.conflicts.empty()) return;
  SyncConflictsDialog dialog(&frame_, report.conflicts, masterData());
  dialog.exec();
  if (dialog.choices().empty()) return;
  pending_ = dialog.choices();
  // Carries the choices out at once. The new run may report conflicts again and reopen the dialog;
  // the chain ends when none are left or the user closes it without choosing.
  run(true);
}

void SyncController::setUp() {
  const SyncSettings before = settings();
  SyncSetupDialog dialog(&frame_, before, masterData(), kKeychain);
  if (dialog.exec() != QDialog::Accepted) return;
  const SyncSettings after = dialog.settings();
  // On failure the password in memory and the timer stay as they were, matching the settings still
  // in the file.
  if (!writeSyncSettings(settingsFilePath(directory_), after)) {
    QMessageBox::warning(&frame_, "Achtung!", "Die Einstellungen konnten nicht gespeichert werden.");
    return;
  }
  // An empty password field means no new password: the known one stays valid as long as user and
  // address are unchanged. Otherwise it is dropped, so that it is not sent to another account or
  // server.
  if (!dialog.password().isEmpty()) {
    password_ = dialog.password();
    havePassword_ = true;
    if (dialog.keepPassword()) writeKeychain(keyFor(after), password_);
  } else if (after.user != before.user || after.serverUrl != before.serverUrl) {
    havePassword_ = false;
  }
  // Needed for a new interval to take effect; it also starts the current waiting time over.
  restartTimer();
}

}  // namespace

void installSyncCommands(MainFrame& frame, AppointmentStore& store, const std::string& directory,
                         const Calendar* calendar) {
  auto* controller = new SyncController(frame, store, directory, calendar);
  frame.setCommandHandler(kCmdSync, [controller] { controller->run(true); });
  frame.setCommandHandler(kCmdSyncSetup, [controller] { controller->setUp(); });
}
