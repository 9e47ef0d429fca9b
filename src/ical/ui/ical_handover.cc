// Handing .ics files to the running program; see ical_handover.h.
#include "ical/ui/ical_handover.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include "app/main_frame.h"
#include "ical/ui/ical_commands.h"

namespace {

constexpr int kWaitMilliseconds = 3000;
// A path longer than this is no path a file manager hands over.
constexpr qint64 kMaxLine = 8192;

bool isIcs(const QString& path) {
  return path.endsWith(".ics", Qt::CaseInsensitive) || path.endsWith(".ical", Qt::CaseInsensitive);
}

}  // namespace

QString icsHandoverName(const std::string& directory) {
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(directory), QCryptographicHash::Sha256);
  return "lumorask-" + QString::fromLatin1(hash.toHex().left(16));
}

bool handIcsToRunningProgram(const std::string& directory, const QString& path) {
  if (!isIcs(path)) return false;
  QLocalSocket socket;
  socket.connectToServer(icsHandoverName(directory));
  if (!socket.waitForConnected(kWaitMilliseconds)) return false;
  socket.write(QFileInfo(path).absoluteFilePath().toUtf8() + "\n");
  const bool sent = socket.waitForBytesWritten(kWaitMilliseconds);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kWaitMilliseconds);
  return sent;
}

void listenForHandedIcsFiles(MainFrame& frame, const std::string& directory) {
  auto* server = new QLocalServer(&frame);
  const QString name = icsHandoverName(directory);
  // A socket left by a program that died is taken over: this program holds
  // the single-instance lock, so no other one listens there.
  QLocalServer::removeServer(name);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(name)) return;
  MainFrame* owner = &frame;
  QObject::connect(server, &QLocalServer::newConnection, server, [server, owner] {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, owner] {
        if (!socket->canReadLine()) {
          if (socket->bytesAvailable() > kMaxLine) socket->abort();
          return;
        }
        const QString path = QString::fromUtf8(socket->readLine(kMaxLine)).trimmed();
        socket->disconnectFromServer();
        if (!isIcs(path) || !QFileInfo(path).isFile()) return;
        // After the socket's own signal: the import opens dialogs.
        QTimer::singleShot(0, owner, [owner, path] {
          owner->raise();
          owner->activateWindow();
          importIcalFile(owner, path);
        });
      });
    }
  });
}
