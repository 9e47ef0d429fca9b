// A fresh directory under the system's temp directory, removed with all its
// contents when the object goes.
#pragma once

#include <string>
#include <vector>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // Ends in "/".
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A file's bytes, whole ("" when it cannot be read), and a file written
// anew with `bytes`.
std::string readWhole(const std::string& path);
void writeWhole(const std::string& path, const std::string& bytes);

// The program's temporary files ("WG" and six characters) in `directory`.
std::vector<std::string> temporaryFilesIn(const std::string& directory);
