// The notification service's Notify call and its two signals.
#include "reminders/ui/desktop_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QStringList>
#include <QVariantMap>

// Sends each reminder as an asynchronous Notify call and maps the id the service returns to the
// caller's key. The successful reply fills the map, an action signal looks the key up and emits
// `activated`, and a close signal removes the entry. Without a bus connection no signal is
// subscribed and show emits `failed` at once.
DesktopNotifier::DesktopNotifier(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {
  if (!bus_.isConnected()) return;
  bus_.connect(kService, kPath, kService, "ActionInvoked", this,
               SLOT(actionInvoked(uint, QString)));
  bus_.connect(kService, kPath, kService, "NotificationClosed", this,
               SLOT(notificationClosed(uint, uint)));
}

void DesktopNotifier::show(quint32 key, const QString& title, const QString& body) {
  if (!bus_.isConnected()) {
    emit failed(key, title, body);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "Notify");
  QVariantMap hints;
  hints.insert("category", QStringLiteral("x-lumorask.reminder"));
  // The desktop entry (set by the program's start-up) names the icon too.
  const QString entry = QGuiApplication::desktopFileName();
  if (!entry.isEmpty()) hints.insert("desktop-entry", entry);
  hints.insert("urgency", QVariant::fromValue<uchar>(1));
  // Both open the appointment; services that show the default action (a
  // click on the notification) as a button of its own show two, and two
  // buttons of one label would look like a fault.
  const QStringList actions = {QStringLiteral("default"), QStringLiteral("Termin anzeigen"),
                               QString::fromLatin1(kOpenAction), QStringLiteral("\u00D6ffnen")};
  // Services that understand markup would read "<" and "&" in a text as
  // tags and entities.
  call << QStringLiteral("LumoRask") << uint(0)
       << (entry.isEmpty() ? QStringLiteral("appointment-soon") : entry)
       << title << body.toHtmlEscaped() << actions << hints << int(0);
  auto* watcher =
      new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeout), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, watcher, key, title, body] {
            QDBusPendingReply<uint> reply = *watcher;
            watcher->deleteLater();
            if (reply.isError()) {
              emit failed(key, title, body);
              return;
            }
            keys_[reply.value()] = key;
          });
}

void DesktopNotifier::actionInvoked(uint id, const QString& action) {
  auto it = keys_.find(id);
  if (it == keys_.end()) return;  // another program's notification
  if (action != QLatin1String(kOpenAction) && action != QLatin1String("default")) return;
  emit activated(it->second);
}

// Entries live until this signal, so a repeated action still finds its key. Erasing an unknown id
// does nothing.
void DesktopNotifier::notificationClosed(uint id, uint) { keys_.erase(id); }
