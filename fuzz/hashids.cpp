// Decoding player-id texts: any text must decode without faults, and whatever list a text decodes
// to must encode and decode back to itself. The coder is the game's (alphabet, minimum length)
// with the test configuration's salt, plus one with the default alphabet and no minimum length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "server/CServerAPI.h"
#include "server/Hashids.h"

namespace {

void Check(const hashidsxx::Hashids& coder, const std::string& text) {
  const std::vector<uint64_t> numbers = coder.decode(text);
  if (numbers.empty()) return;
  const std::string encoded = coder.encode(numbers);
  if (coder.decode(encoded) != numbers) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hffuzz::QuietLogs();
  hffuzz::LoadTestConfig();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const hashidsxx::Hashids game = CServerAPI::CreatePlayerIdCoder();
  static const hashidsxx::Hashids plain("fuzz salt");
  const std::string text(reinterpret_cast<const char*>(data), size);
  Check(game, text);
  Check(plain, text);
  return 0;
}
