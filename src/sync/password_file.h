// Reading the sync password from a file of its own.
//
// The file must be a regular file of the user running the program that no
// one else may read or write (mode 0600 or 0400): a password that others
// can read is no secret, and the program refuses to spread the habit. The
// first line counts; its line ending is not part of the password.
#pragma once

#include <string>

// False with a German message (UTF-8) that never shows the contents.
bool readPasswordFile(const std::string& path, std::string* password, std::string* why);
