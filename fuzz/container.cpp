// The checked compressed container, read from memory and from a file the way the game reads its
// save and pack cache files. The first byte picks how the rest is used:
//   even: the bytes are the whole file, as found on the disk (almost always a failed check);
//   odd:  the bytes are the compressed data, sealed here with the test key, so the inflate layer
//         and the framing behind a good tag get exercised as well.
// The memory and file readers must agree on every input, at any step size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "data/BinaryFraming.h"
#include "data/CHmacSha256.h"
#include "data/CInputHashCheckZipStreams.h"
#include "data/CheckedFile.h"
#include "engine/base/Plist.h"

namespace {

bool ReadFromMemory(const std::vector<unsigned char>& file, unsigned int chunk, std::string& text) {
  const std::vector<unsigned char>& key = hffuzz::TestKey();
  SHashCheckInfo info{chunk, key.data(), static_cast<unsigned int>(key.size()), nullptr};
  CInputHashCheckZipMemoryStream stream(file.data(), static_cast<unsigned int>(file.size()), info);
  return stream.IsValid() && ReadStringFromBinary(stream, text);
}

bool ReadFromFile(const std::string& path, unsigned int chunk, std::string& text) {
  const std::vector<unsigned char>& key = hffuzz::TestKey();
  SHashCheckInfo info{chunk, key.data(), static_cast<unsigned int>(key.size()), nullptr};
  CInputHashCheckZipFileStream stream;
  if (!stream.Open(path.c_str(), info)) return false;
  const bool ok = ReadStringFromBinary(stream, text);
  stream.Close();
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hffuzz::QuietLogs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool seal = (data[0] & 1) != 0;
  // A step must be longer than the tag; the game reads in steps of 256, shorter ones make the tag
  // straddle more reads.
  const unsigned int chunk = 33u + (data[0] >> 1);
  std::vector<unsigned char> file(data + 1, data + size);
  if (seal) {
    const std::vector<unsigned char>& key = hffuzz::TestKey();
    unsigned char tag[CHmacSha256::TAG_SIZE];
    CHmacSha256 hmac;
    hmac.Begin(key.data(), static_cast<unsigned int>(key.size()));
    hmac.Update(file.data(), static_cast<unsigned int>(file.size()));
    hmac.End(tag);
    file.insert(file.end(), tag, tag + sizeof tag);
  }

  std::string fromMemory;
  const bool memoryOk = ReadFromMemory(file, chunk, fromMemory);

  const hffuzz::ScratchFile scratch;
  scratch.write(file.data(), file.size());
  std::string fromFile;
  const bool fileOk = ReadFromFile(scratch.path(), chunk, fromFile);
  // The game's own reader, with its chunk size.
  std::string fromGame;
  const bool gameOk = ReadCheckedTextFile(scratch.path(), hffuzz::TestKey(), fromGame);
  if (memoryOk != fileOk || fromMemory != fromFile) std::abort();
  if (memoryOk != gameOk || fromMemory != fromGame) std::abort();

  if (fileOk) {
    engine::ValueMap map;
    engine::valueMapFromPlistText(fromFile, map);
  }
  return 0;
}
