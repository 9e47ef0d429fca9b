// The one set of list-window hooks of the run.
#include "views/ui/list_window_hooks.h"

ListWindowHooks& listWindowHooks() {
  static ListWindowHooks hooks;
  return hooks;
}
