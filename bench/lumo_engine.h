// LumoRask's own appointment store as a benchmark engine: the record file,
// the three B-tree index files and the shared page cache, driven through
// the store's public operations exactly as the program drives them.
#pragma once

#include "store_engine.h"

std::unique_ptr<StoreEngine> makeLumoEngine();
