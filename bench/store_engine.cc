// Choosing an engine by name (see store_engine.h).
#include "store_engine.h"

#include "lumo_engine.h"
#include "sqlite_engine.h"

std::unique_ptr<StoreEngine> makeStoreEngine(const std::string& name) {
  if (name == "lumo") return makeLumoEngine();
  if (name == "sqlite") return makeSqliteEngine();
  return nullptr;
}
