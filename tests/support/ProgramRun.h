#pragma once
// Running one of our programs (hftool, a Python check) the way an operator does: arguments,
// standard input from a text, both outputs captured, and the exit status.
#include <string>
#include <vector>

#include "tests/support/ScopedTempDir.h"

namespace hftest {

struct ProgramRun {
  int status = -1;  // -1 when it could not be started or did not exit normally
  std::string out, err;
};

// argv[0] is the program's path; the captured outputs go through files in dir.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& input, const ScopedTempDir& dir);

// Whole files as bytes; a missing file reads as empty.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace hftest
