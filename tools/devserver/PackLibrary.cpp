/*
 * Reads a folder of pack text files into one sorted list and looks packs up in it by id. Each load
 * starts from an empty list, so a failed load leaves no packs, and pointers or references obtained
 * earlier must not be used after it.
 */
#include "tools/devserver/PackLibrary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "engine/base/Log.h"

namespace devserver {

bool PackLibrary::load(const std::string& folder) {
  m_vPacks.clear();
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  // When the folder cannot be opened the iterator equals the end at once, so the loop above is
  // skipped and the error is seen here.
  if (error) {
    engine::log("devserver: cannot read the pack folder %s", folder.c_str());
    return false;
  }
  // Directory order is unspecified. Sorting makes the winner of a repeated id predictable: if
  // a.txt and b.txt both carry id 7, a.txt is kept.
  std::sort(files.begin(), files.end());

  std::set<int> ids;
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    SPackSource pack;
    std::vector<std::string> problems;
    if (!in || !ParsePackSource(text.str(), path.filename().string(), pack, problems)) {
      for (const std::string& problem : problems) engine::log("devserver: %s", problem.c_str());
      engine::log("devserver: pack file %s left out", path.filename().string().c_str());
      continue;
    }
    // Only a pack that parsed claims its id, so a broken file does not block a good one.
    if (!ids.insert(pack.m_iId).second) {
      engine::log("devserver: %s repeats pack id %d, left out", path.filename().string().c_str(), pack.m_iId);
      continue;
    }
    m_vPacks.push_back(std::move(pack));
  }
  std::stable_sort(m_vPacks.begin(), m_vPacks.end(), [](const SPackSource& a, const SPackSource& b) {
    if (a.m_iLevel != b.m_iLevel) return a.m_iLevel < b.m_iLevel;
    if (a.m_iOrderNumber != b.m_iOrderNumber) return a.m_iOrderNumber < b.m_iOrderNumber;
    return a.m_iId < b.m_iId;
  });
  if (m_vPacks.empty()) engine::log("devserver: no usable pack in %s", folder.c_str());
  return !m_vPacks.empty();
}

const SPackSource* PackLibrary::find(int id) const {
  for (const SPackSource& pack : m_vPacks) {
    if (pack.m_iId == id) return &pack;
  }
  return nullptr;
}

}  // namespace devserver
