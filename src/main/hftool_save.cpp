// Placeholder until the save-file commands land.
#include <cstdio>

#include "HfToolCommands.h"

int RunSaveCommand(const std::vector<std::string>&) {
  std::fprintf(stderr, "hftool: save commands are not available in this build\n");
  return 2;
}
