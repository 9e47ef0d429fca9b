/*
 * Builds the modal about box from the controls of the "UEBERDLG" resource, arranges them in Qt
 * layouts and blocks until the user closes it.
 */
#include "app/about_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_icon.h"
#include "calendar/ui/holiday_region_dialog.h"
#include "common/ui/qt_text.h"
#include "common/ui/resource_dialog.h"

void showAboutBox(QWidget* parent) {
  ResourceDialog dialog("UEBERDLG", parent);
  auto* icon = static_cast<QLabel*>(dialog.make(101));
  icon->setPixmap(programIcon().pixmap(48, 48));
  auto* name = static_cast<QLabel*>(dialog.make(102));
  // QLabel::font() gives a copy, so the changes show only after setFont(); a 10 pt font becomes 13
  // pt.
  QFont bold = name->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  name->setFont(bold);
  QWidget* version = dialog.make(103);
  auto* region = static_cast<QLabel*>(dialog.make(104));
  const std::string regionText = chosenRegionText();
  region->setText(toQt("Feiertage: " + regionText));
  // With no region text the row is hidden, so the bare "Feiertage: " prefix never shows.
  region->setVisible(!regionText.empty());

  auto* layout = new QVBoxLayout(&dialog);
  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->addWidget(name);
  texts->addWidget(version);
  texts->addWidget(region);
  top->addSpacing(12);
  top->addLayout(texts);
  layout->addLayout(top);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(dialog.make(1));
  buttons->addStretch();
  layout->addSpacing(8);
  layout->addLayout(buttons);
  // exec() returns only after closing, so the dialog can live on the stack.
  dialog.exec();
}
