// Stand-in MDI children for the Qt tests of commands that close the views
// (header-only: each *_uitest.cc is a program of its own): one that counts
// as a view, one that is a calendar window and must survive `CloseViews`.
#pragma once

#include "common/ui/mdi_child.h"

class ViewStandIn : public MdiChildWindow {
 public:
  ViewStandIn() : MdiChildWindow(507) {}
  bool isView() const override { return true; }
};

class CalendarStandIn : public MdiChildWindow {
 public:
  CalendarStandIn() : MdiChildWindow(52) {}
};
