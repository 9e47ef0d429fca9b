// lumo itself links neither libical nor libxml2: loading them (and the ICU
// they bring) took about as long as the whole of a `lumo list` of a week.
// The commands that need them, `import`/`export --form ics` and `sync`,
// run in lumo-exchange, the same program built with them, which lumo starts
// in its own place with the unchanged command line.
//
// lumo-exchange is looked for beside lumo (the build folder) and in
// ../libexec/lumorask from lumo's folder (the installed layout).
#pragma once

#include <string>

// Replaces this process with lumo-exchange on the same arguments. Returns
// only when it could not be started, after saying so: kExitUnusable.
int handOverToExchangeProgram();
