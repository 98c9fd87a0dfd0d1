// Texture archives (.pvr.ccz). The first byte picks how the rest is used:
//   even: the bytes are the archive as found, opened with the test key and with no key;
//   odd:  the bytes are an archive whose length field and tag are made right here (keyed with the
//         test key), so the size checks, the inflate step and the image decoders behind a good
//         tag get exercised.
// An archive that opens must write back to one that opens to the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <openssl/hmac.h>

#include "FuzzSupport.h"
#include "engine/scene/Image.h"
#include "engine/scene/TextureArchive.h"

using engine::Image;
using engine::TextureArchive;

namespace {

void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

void CheckRoundTrip(const Image& image) {
  const std::vector<uint8_t>& key = hffuzz::TestKey();
  std::vector<uint8_t> written;
  if (!TextureArchive::encode(image, key, TextureArchive::Payload::RawRGBA8, written)) std::abort();
  Image again;
  if (!TextureArchive::decode(written.data(), written.size(), key, again)) std::abort();
  if (again.getWidth() != image.getWidth() || again.getHeight() != image.getHeight() ||
      again.getData() != image.getData()) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hffuzz::QuietLogs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<uint8_t>& key = hffuzz::TestKey();
  std::vector<uint8_t> archive(data + 1, data + size);
  if ((data[0] & 1) != 0) {
    if (archive.size() < TextureArchive::kHeaderSize) return 0;
    std::memcpy(archive.data(), "HFTA", 4);
    archive[5] = 1;
    PutU32(archive.data() + 20, static_cast<uint32_t>(archive.size() - TextureArchive::kHeaderSize));
    unsigned char tag[EVP_MAX_MD_SIZE];
    unsigned int tagLength = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), archive.data(), archive.size(), tag, &tagLength);
    archive.insert(archive.end(), tag, tag + tagLength);
  }
  TextureArchive::isArchive(archive.data(), archive.size());
  Image image;
  if (TextureArchive::decode(archive.data(), archive.size(), key, image)) CheckRoundTrip(image);
  Image unkeyed;
  TextureArchive::decode(archive.data(), archive.size(), {}, unkeyed);
  return 0;
}
