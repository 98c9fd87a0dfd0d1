// hftool's save-file commands:
//   save show FILE    prints the record in FILE as property-list text
//   save write FILE   reads property-list text (one dict) from standard input and writes it to
//                     FILE as a save file, through the same atomic writer the game uses
// The save key comes from the configuration hftool loaded; it is never printed.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "HfToolCommands.h"
#include "HfToolSupport.h"
#include "data/CBuildConfig.h"
#include "data/CheckedFile.h"
#include "engine/base/Log.h"
#include "engine/base/Plist.h"

namespace {

using hftool::Fail;
using hftool::FirstLogLine;
using hftool::kExitOk;

const std::vector<unsigned char>* SaveKey() {
  CBuildConfig& config = CBuildConfig::Get();
  if (!config.EnsureLoaded() || config.SaveKey().empty()) return nullptr;
  return &config.SaveKey();
}

int Show(const std::string& path) {
  const std::vector<unsigned char>* key = SaveKey();
  if (key == nullptr) return Fail("no save key in the configuration");
  engine::ValueMap record;
  {
    FirstLogLine log;
    if (!ReadCheckedValueMapFile(path, *key, record)) {
      return Fail("cannot read save file " + path + ": " + log.Reason("not a save file"));
    }
  }
  std::fputs(engine::plistTextFromValueMap(record).c_str(), stdout);
  return std::fflush(stdout) == 0 ? kExitOk : Fail("cannot write to standard output");
}

int Write(const std::string& path) {
  const std::vector<unsigned char>* key = SaveKey();
  if (key == nullptr) return Fail("no save key in the configuration");
  std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (std::cin.bad()) return Fail("cannot read standard input");
  FirstLogLine log;
  engine::ValueMap record;
  if (!engine::valueMapFromPlistText(text, record)) {
    return Fail("standard input is not a property list holding a dict: " + log.Reason("unreadable"));
  }
  if (!WriteCheckedValueMapFile(path, *key, record)) {
    return Fail("cannot write save file " + path + ": " + log.Reason("write failed"));
  }
  return kExitOk;
}

}  // namespace

int RunSaveCommand(const std::vector<std::string>& args) {
  if (args.size() == 2 && args[0] == "show") return Show(args[1]);
  if (args.size() == 2 && args[0] == "write") return Write(args[1]);
  if (!args.empty() && args[0] != "show" && args[0] != "write") {
    return Fail("unknown save command \"" + args[0] + "\" (save show FILE, save write FILE)");
  }
  return Fail("usage: hftool save show FILE | hftool save write FILE");
}
