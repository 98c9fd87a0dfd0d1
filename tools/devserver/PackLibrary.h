#pragma once
// The question packs the server hands out: the same text files the packaged packs are built from,
// read with the same parser, so a fresh install and the server agree on every pack and word.
#include <string>
#include <vector>

#include "server/PackSource.h"

namespace devserver {

class PackLibrary {
 public:
  // Reads every "*.txt" in the folder. A file with problems is left out, each problem logged;
  // false when the folder cannot be read or no pack survives.
  bool load(const std::string& folder);

  // In the order the list is served: by level, then order number, then id.
  const std::vector<SPackSource>& packs() const { return m_vPacks; }
  const SPackSource* find(int id) const;

 private:
  std::vector<SPackSource> m_vPacks;
};

}  // namespace devserver
