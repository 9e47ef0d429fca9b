// Replacing a whole file so that a failure at any point leaves either the
// old file or the new one, never neither.
//
// The new contents go into a temporary file in the same directory, are made
// durable, and the temporary file is then renamed over the target. On any
// failure the temporary file is removed and the target is untouched.
#pragma once

#include <string>

#include "common/io_error.h"

// Writes `contents` as the new `path`. Each step runs in the retry loop of
// the retry question (file name `path`). Returns 0 or the code that ended it.
IoCode writeFileAtomically(const std::string& path, const std::string& contents);

// Writes `contents` durably into a new, uniquely named temporary file
// ("WG" and six characters) in the directory of `path`, with the mode and
// group of `path` where it exists, and gives its name; on failure nothing is
// left. For a caller that renames it into place later.
IoCode writeTemporaryBeside(const std::string& path, const std::string& contents,
                            std::string* temporary);
