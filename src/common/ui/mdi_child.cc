/*
 * Stores the help context and hands the parent to QWidget.
 */
#include "common/ui/mdi_child.h"

MdiChildWindow::MdiChildWindow(int helpContext, QWidget* parent)
    : QWidget(parent), helpContext_(helpContext) {}
