#pragma once
// Command groups of hftool. Each takes the words after the group name (e.g. for
// "hftool save show FILE" it gets {"show", "FILE"}) and returns the process exit status:
// 0 on success, 2 for an unknown command or an unreadable or bad file (after one error line).
#include <string>
#include <vector>

int RunSaveCommand(const std::vector<std::string>& args);
int RunPackCommand(const std::vector<std::string>& args);
