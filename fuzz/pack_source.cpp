// Pack source files: any text must parse or be refused with reasons, and a pack that parses must
// give a catalogue entry and a word map whose answers all pass the word check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "server/PackSource.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hffuzz::QuietLogs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  SPackSource pack;
  std::vector<std::string> errors;
  const bool ok = ParsePackSource(text, "fuzz.txt", pack, errors);
  if (ok != errors.empty()) std::abort();
  if (!ok) return 0;
  if (pack.m_vWords.size() < static_cast<size_t>(PACK_MIN_WORDS) ||
      pack.m_vWords.size() > static_cast<size_t>(PACK_MAX_WORDS) || pack.m_vWords.size() != pack.m_vWordLines.size()) {
    std::abort();
  }
  for (const std::string& word : pack.m_vWords) {
    std::string problem;
    if (!CheckPackWord(word, problem)) std::abort();
  }
  PackCatalogueEntry(pack);
  if (PackWordMap(pack).size() != pack.m_vWords.size()) std::abort();
  return 0;
}
