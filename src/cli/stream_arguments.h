// File arguments of lumo's exchange commands: a name, or "-" for standard
// input or output, so that lumo sits in a pipe.
#pragma once

#include <cstddef>
#include <string>

// Reads the whole file, or standard input for "-" (at most `limit` bytes
// and one more, so that a caller can tell a larger input). False after a
// message on stderr.
bool readInputArgument(const std::string& name, std::string* text,
                       std::size_t limit = static_cast<std::size_t>(-1) / 2);
// Writes `text` as the file (crash-safely, through a temporary name), or to
// standard output for "-". False when it could not be written.
bool writeOutputArgument(const std::string& name, const std::string& text);
