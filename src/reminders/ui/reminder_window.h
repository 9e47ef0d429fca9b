// The program's own small reminder window, for a desktop without a
// notification service or tray: a list of the reminders shown in this run,
// newest on top, with "Öffnen" for the chosen one. It stays on top of the
// other windows and does not take the focus away from the user's work.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class QListWidget;

class ReminderWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ReminderWindow(QWidget* parent = nullptr);

  // Adds the reminder on top, selects it and shows the window.
  void addReminder(quint32 key, const QString& title, const QString& body);

 signals:
  void activated(quint32 key);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void openSelected();

  QListWidget* list_;
  // Where the keyboard was when a reminder showed the window unasked: many
  // window systems (Wayland compositors, some X11 window managers) activate
  // a new window whatever it asks for, and the activation that comes soon
  // after the show is handed back.
  QPointer<QWidget> activeBefore_;
  QPointer<QWidget> focusBefore_;
  QElapsedTimer shownAt_;
};
