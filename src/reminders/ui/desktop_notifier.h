// Notifications through the freedesktop notification service
// (org.freedesktop.Notifications) on a D-Bus connection.
//
// Each notification carries the action "Öffnen". When the service invokes
// it (or the notification's default action), `activated` names the key the
// caller gave. A call that no service answers, and any error reply, gives
// `failed` with the notification, so that the caller can show it another
// way; nothing is lost silently.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <map>

class DesktopNotifier : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kService = "org.freedesktop.Notifications";
  static constexpr const char* kPath = "/org/freedesktop/Notifications";
  static constexpr const char* kOpenAction = "open";
  // How long a call waits for the service.
  static constexpr int kCallTimeout = 5000;

  DesktopNotifier(const QDBusConnection& bus, QObject* parent = nullptr);

  // Sends the notification; `body` is plain text (escaped for services
  // that read markup).
  void show(quint32 key, const QString& title, const QString& body);

 signals:
  void activated(quint32 key);
  void failed(quint32 key, const QString& title, const QString& body);

 private slots:
  void actionInvoked(uint id, const QString& action);
  void notificationClosed(uint id, uint reason);

 private:
  QDBusConnection bus_;
  std::map<uint, quint32> keys_;  // notification id -> caller's key
};
