// The program's own small reminder window, for a desktop without a
// notification service or tray: a list of the reminders shown in this run,
// newest on top, with "Öffnen" for the chosen one. It stays on top of the
// other windows and does not take the focus away from the user's work.
#pragma once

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

 private:
  void openSelected();

  QListWidget* list_;
};
