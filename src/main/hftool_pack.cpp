// hftool's question-pack commands:
//   pack build --out DIR FILE...   checks every pack text file (format in server/PackSource.h) and,
//                                  only when all of them are sound, writes DIR/category_list.bin
//                                  and DIR/category_detail_<id>.bin, sealed with the catalogue key
//   pack show FILE                 prints a pack cache file: a word file one answer per line with
//                                  its id, the list one pack per line in the pack list's order
// The catalogue key comes from the configuration hftool loaded; it is never printed.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "HfToolCommands.h"
#include "HfToolSupport.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "data/CheckedFile.h"
#include "data/Utilities.h"
#include "engine/base/Plist.h"
#include "server/PackSource.h"

using engine::Value;
using engine::ValueMap;
using hftool::Fail;
using hftool::FirstLogLine;
using hftool::kExitError;
using hftool::kExitOk;

namespace {

// Packaged pack files are resources every user of the game reads.
constexpr unsigned kPackagedFileMode = 0644;

const char kUsage[] = "usage: hftool pack build --out DIR FILE... | hftool pack show FILE";

const std::vector<unsigned char>* CatalogueKey() {
  CBuildConfig& config = CBuildConfig::Get();
  if (!config.EnsureLoaded() || config.CatalogueKey().empty()) return nullptr;
  return &config.CatalogueKey();
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return false;
  text = content.str();
  return true;
}

// Everything that makes a set of packs unusable together: two files for one id, and two packs at
// the same place of the list (their order would be left to chance).
void CheckPacksTogether(const std::vector<SPackSource>& packs, std::vector<std::string>& errors) {
  std::map<int, const SPackSource*> byId;
  std::map<std::pair<int, int>, const SPackSource*> byPlace;
  for (const SPackSource& pack : packs) {
    auto [sameId, newId] = byId.emplace(pack.m_iId, &pack);
    if (!newId) {
      errors.push_back(pack.m_sFileName + ": id " + std::to_string(pack.m_iId) + " is also the id of " +
                       sameId->second->m_sFileName);
    }
    auto [samePlace, newPlace] = byPlace.emplace(std::make_pair(pack.m_iLevel, pack.m_iOrderNumber), &pack);
    if (!newPlace) {
      errors.push_back(pack.m_sFileName + ": level " + std::to_string(pack.m_iLevel) + " order " +
                       std::to_string(pack.m_iOrderNumber) + " is also the place of " +
                       samePlace->second->m_sFileName);
    }
  }
}

int Build(const std::vector<std::string>& args) {
  std::string outDir;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return Fail("pack build: --out needs a DIR");
      outDir = args[++i];
    } else if (args[i].compare(0, 6, "--out=") == 0 && args[i].size() > 6) {
      outDir = args[i].substr(6);
    } else if (args[i].compare(0, 2, "--") == 0) {
      return Fail("pack build: unknown option \"" + args[i] + "\"");
    } else {
      files.push_back(args[i]);
    }
  }
  if (outDir.empty() || files.empty()) return Fail("pack build needs --out DIR and at least one FILE");
  const std::vector<unsigned char>* key = CatalogueKey();
  if (key == nullptr) return Fail("no catalogue key in the configuration");

  std::vector<SPackSource> packs;
  std::vector<std::string> errors;
  for (const std::string& file : files) {
    std::string text;
    if (!ReadWholeFile(file, text)) {
      errors.push_back(file + ": cannot read (" + std::strerror(errno) + ")");
      continue;
    }
    SPackSource pack;
    if (ParsePackSource(text, file, pack, errors)) packs.push_back(std::move(pack));
  }
  CheckPacksTogether(packs, errors);
  if (!errors.empty()) {
    for (const std::string& error : errors) Fail(error);
    return kExitError;
  }

  if (!MakeDirectoryRecursive(outDir)) return Fail("pack build: cannot create " + outDir + " (" + std::strerror(errno) + ")");
  if (outDir.back() != '/') outDir += '/';
  ValueMap list;
  size_t answers = 0;
  FirstLogLine log;
  for (const SPackSource& pack : packs) {
    list[std::to_string(pack.m_iId)] = PackCatalogueEntry(pack);
    const std::string path = outDir + CCommonUserData::CategoryDetailFileName(pack.m_iId);
    if (!WriteCheckedValueMapFile(path, *key, PackWordMap(pack), kPackagedFileMode)) {
      return Fail("pack build: cannot write " + path + ": " + log.Reason("write failed"));
    }
    answers += pack.m_vWords.size();
  }
  const std::string listPath = outDir + CCommonUserData::CATEGORY_LIST_FILE_NAME;
  if (!WriteCheckedValueMapFile(listPath, *key, list, kPackagedFileMode)) {
    return Fail("pack build: cannot write " + listPath + ": " + log.Reason("write failed"));
  }
  std::printf("%zu packs, %zu answers written to %s\n", packs.size(), answers, outDir.c_str());
  return kExitOk;
}

bool AllEntriesAreMapsWith(const ValueMap& map, const char* key) {
  return std::all_of(map.begin(), map.end(), [key](const auto& entry) {
    return entry.second.getType() == Value::Type::MAP && entry.second.asValueMap().count(key) != 0;
  });
}

std::string TextOf(const ValueMap& entry, const char* key) {
  auto it = entry.find(key);
  return it == entry.end() ? std::string() : it->second.asString();
}

int IntOf(const ValueMap& entry, const char* key) {
  auto it = entry.find(key);
  return it == entry.end() ? 0 : it->second.asInt();
}

// In the map's own order, which is the order the game reads the answers in.
void PrintWords(const ValueMap& words) {
  for (const auto& [id, entry] : words) std::printf("%s\t%s\n", id.c_str(), TextOf(entry.asValueMap(), "word").c_str());
}

// In the pack list's order: level, then order number; the id settles ties.
void PrintList(const ValueMap& list) {
  std::vector<std::tuple<long long, int, const std::string*, const ValueMap*>> rows;
  for (const auto& [id, entry] : list) {
    const ValueMap& pack = entry.asValueMap();
    rows.emplace_back(static_cast<long long>(IntOf(pack, "level")) * 1000 + IntOf(pack, "order_number"),
                      Value(id).asInt(), &id, &pack);
  }
  std::sort(rows.begin(), rows.end());
  for (const auto& row : rows) {
    const ValueMap& pack = *std::get<3>(row);
    std::string line = *std::get<2>(row) + "\tlevel " + std::to_string(IntOf(pack, "level")) + "\torder " +
                       std::to_string(IntOf(pack, "order_number")) + "\ttype " + std::to_string(IntOf(pack, "type")) +
                       "\t" + TextOf(pack, "name") + "\t" + TextOf(pack, "description");
    for (const char* optional : {"hashtag", "promote_name", "promote_url", "ads_images", "ads_url"}) {
      const std::string value = TextOf(pack, optional);
      if (!value.empty()) line += std::string("\t") + optional + " " + value;
    }
    std::printf("%s\n", line.c_str());
  }
}

int Show(const std::string& path) {
  const std::vector<unsigned char>* key = CatalogueKey();
  if (key == nullptr) return Fail("no catalogue key in the configuration");
  ValueMap map;
  {
    FirstLogLine log;
    if (!ReadCheckedValueMapFile(path, *key, map)) {
      return Fail("cannot read pack file " + path + ": " + log.Reason("not a pack file"));
    }
  }
  if (AllEntriesAreMapsWith(map, "word")) {
    PrintWords(map);
  } else if (AllEntriesAreMapsWith(map, "name")) {
    PrintList(map);
  } else {
    // Neither shape: show what is there rather than guess.
    std::fputs(engine::plistTextFromValueMap(map).c_str(), stdout);
  }
  return std::fflush(stdout) == 0 ? kExitOk : Fail("cannot write to standard output");
}

}  // namespace

int RunPackCommand(const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "build") return Build(std::vector<std::string>(args.begin() + 1, args.end()));
  if (args.size() == 2 && args[0] == "show") return Show(args[1]);
  if (!args.empty() && args[0] != "show") return Fail("unknown pack command \"" + args[0] + "\" (" + kUsage + ")");
  return Fail(kUsage);
}
