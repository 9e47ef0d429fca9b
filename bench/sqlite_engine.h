// The SQLite baseline: the appointments in one table with the store's three
// orderings as indexes, used as a careful engineer would use SQLite.
//
// Write-ahead log with synchronous=NORMAL, prepared statements kept for the
// life of the connection, one transaction around each batch. Texts are kept
// as UTF-8 and converted at the boundary, as a program whose memory holds
// Windows-1252 would have to do. The file is "lumo.db" in the directory.
#pragma once

#include "store_engine.h"

std::unique_ptr<StoreEngine> makeSqliteEngine();
