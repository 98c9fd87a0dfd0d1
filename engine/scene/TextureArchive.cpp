/*
 * Packs one image into a byte buffer that describes itself, and turns such a buffer back into an
 * image. Writing deflates raw pixels or a PNG, puts a fixed header in front and, given a key,
 * appends a tag over both. Reading starts with inspect, which settles header, lengths, tag and
 * size limits without inflating; decode calls it first and then relies on the fields it passed. No
 * state is kept between calls, so the key comes in with each one.
 */
#include "engine/scene/TextureArchive.h"

#include <algorithm>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <zlib.h>

#include <cstring>
#include <iterator>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

constexpr uint8_t kMagic[4] = {'H', 'F', 'T', 'A'};
constexpr uint8_t kVersion = 1;
constexpr uint8_t kFlagKeyed = 1;
// A PNG payload inflates to its file; no texture file of ours comes near this.
constexpr uint32_t kMaxInflated = 256u * 1024u * 1024u;

// Highest byte first whatever the machine's own order: 258 is appended as 0, 0, 1, 2.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Needs four readable bytes at p. Each byte is widened before its shift, so a top byte of 0x80 or
// more does not run into the sign bit of an int.
uint32_t getU32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The length check holds the digest to the 32 bytes that the layout reserves for the tag.
bool tagOf(const std::vector<uint8_t>& key, const uint8_t* data, size_t size, uint8_t tag[32]) {
  unsigned int length = 0;
  return HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data, size, tag, &length) != nullptr &&
         length == 32;
}

}  // namespace

bool TextureArchive::isArchive(const uint8_t* data, size_t size) {
  return data != nullptr && size >= 4 && std::memcmp(data, kMagic, 4) == 0;
}

bool TextureArchive::encode(const Image& image, const std::vector<uint8_t>& key, Payload payload,
                            std::vector<uint8_t>& out) {
  if (!image.isValid()) return false;
  std::vector<uint8_t> plain;
  if (payload == Payload::PNG) {
    if (!image.encodePNG(plain)) return false;
  } else {
    // Raw payloads hold straight alpha, so the conversion works on a copy and the caller's image
    // keeps its pixels as they were.
    Image straight = image;
    straight.unpremultiplyAlpha();
    plain = straight.getData();
  }
  // compressBound gives the worst case, so the buffer suffices even for pixels that do not shrink.
  // compress2 takes deflatedSize as the capacity and replaces it with the length written, which
  // the resize then applies.
  uLongf deflatedSize = compressBound(static_cast<uLong>(plain.size()));
  std::vector<uint8_t> deflated(deflatedSize);
  if (compress2(deflated.data(), &deflatedSize, plain.data(), static_cast<uLong>(plain.size()), Z_BEST_COMPRESSION) != Z_OK) {
    return false;
  }
  deflated.resize(deflatedSize);

  out.assign(std::begin(kMagic), std::end(kMagic));
  out.reserve(kHeaderSize + deflated.size() + kTagSize);
  out.push_back(kVersion);
  out.push_back(key.empty() ? 0 : kFlagKeyed);
  out.push_back(static_cast<uint8_t>(payload));
  out.push_back(0);
  putU32(out, static_cast<uint32_t>(image.getWidth()));
  putU32(out, static_cast<uint32_t>(image.getHeight()));
  putU32(out, static_cast<uint32_t>(plain.size()));
  putU32(out, static_cast<uint32_t>(deflated.size()));
  out.insert(out.end(), deflated.begin(), deflated.end());
  if (!key.empty()) {
    uint8_t tag[kTagSize];
    // The tag is computed before it is appended, so it covers exactly the header and the deflated
    // bytes. inspect has to hash the same range.
    if (!tagOf(key, out.data(), out.size(), tag)) return false;
    out.insert(out.end(), tag, tag + kTagSize);
  }
  return true;
}

bool TextureArchive::writeToFile(const Image& image, const std::vector<uint8_t>& key, Payload payload,
                                 const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!encode(image, key, payload, bytes)) {
    engine::log("TextureArchive: cannot encode \"%s\"", path.c_str());
    return false;
  }
  // The string is built with an explicit length because the archive holds zero bytes, which would
  // end a C string early.
  return FileUtils::getInstance()->writeStringToFile(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                                     path);
}

bool TextureArchive::inspect(const uint8_t* data, size_t size, const std::vector<uint8_t>& key, int& outWidth, int& outHeight) {
  // The size check comes before the fixed header offsets are read. The outputs are set only on
  // success, so a refused archive leaves the caller's values alone.
  if (!isArchive(data, size) || size < kHeaderSize) {
    engine::log("TextureArchive: not a texture archive");
    return false;
  }
  uint8_t version = data[4];
  uint8_t flags = data[5];
  uint8_t payload = data[6];
  if (version != kVersion || (flags & ~kFlagKeyed) != 0 || payload > static_cast<uint8_t>(Payload::PNG) || data[7] != 0) {
    engine::log("TextureArchive: unknown version or flags");
    return false;
  }
  uint32_t width = getU32(data + 8);
  uint32_t height = getU32(data + 12);
  uint32_t inflated = getU32(data + 16);
  uint32_t deflated = getU32(data + 20);
  bool keyed = (flags & kFlagKeyed) != 0;
  // The length must match exactly, so a cut file and one with bytes added are both refused: 100
  // deflated bytes need 124 in all, or 156 when keyed.
  size_t expected = kHeaderSize + static_cast<size_t>(deflated) + (keyed ? kTagSize : 0);
  if (size != expected) {
    engine::log("TextureArchive: length does not match its header");
    return false;
  }
  if (keyed) {
    if (key.empty()) {
      engine::log("TextureArchive: the archive is keyed and no key is set");
      return false;
    }
    uint8_t tag[kTagSize];
    // CRYPTO_memcmp takes the same time wherever the first difference lies, unlike memcmp.
    if (!tagOf(key, data, size - kTagSize, tag) || CRYPTO_memcmp(tag, data + size - kTagSize, kTagSize) != 0) {
      engine::log("TextureArchive: the key does not open the archive, or it was changed");
      return false;
    }
  }
  // The inflated length is capped here because decode allocates that many bytes before it
  // inflates.
  if (width == 0 || height == 0 || width > static_cast<uint32_t>(Image::kMaxSide) ||
      height > static_cast<uint32_t>(Image::kMaxSide) || inflated > kMaxInflated) {
    engine::log("TextureArchive: refusing an image of %ux%u", width, height);
    return false;
  }
  // A raw 2×3 image must declare 24 bytes. A PNG's length does not follow from its sides, so
  // decode compares its dimensions instead.
  if (payload == static_cast<uint8_t>(Payload::RawRGBA8) && inflated != width * height * 4) {
    engine::log("TextureArchive: raw payload of the wrong length");
    return false;
  }
  outWidth = static_cast<int>(width);
  outHeight = static_cast<int>(height);
  return true;
}

bool TextureArchive::decode(const uint8_t* data, size_t size, const std::vector<uint8_t>& key, Image& out, int keepWidth,
                            int keepHeight) {
  int checkedWidth = 0, checkedHeight = 0;
  if (!inspect(data, size, key, checkedWidth, checkedHeight)) return false;
  const uint32_t width = static_cast<uint32_t>(checkedWidth);
  const uint32_t height = static_cast<uint32_t>(checkedHeight);
  const uint8_t payload = data[6];
  const uint32_t inflated = getU32(data + 16);
  const uint32_t deflated = getU32(data + 20);
  std::vector<uint8_t> plain(inflated);
  uLongf plainSize = inflated;
  // plainSize goes in as the capacity and comes back as the length produced. A stream longer than
  // declared fails in uncompress, and a shorter one fails the comparison.
  if (uncompress(plain.data(), &plainSize, data + kHeaderSize, deflated) != Z_OK || plainSize != inflated) {
    engine::log("TextureArchive: payload does not inflate");
    return false;
  }
  // Zero or less keeps the whole side, and a larger request is clipped: 512 asked of a 300 wide
  // picture keeps 300.
  const int keptWidth = keepWidth > 0 ? std::min(keepWidth, checkedWidth) : checkedWidth;
  const int keptHeight = keepHeight > 0 ? std::min(keepHeight, checkedHeight) : checkedHeight;
  Image image;
  if (payload == static_cast<uint8_t>(Payload::PNG)) {
    // The PNG's own size is checked against the header before anything is decoded.
    int pngWidth = 0, pngHeight = 0;
    if (!Image::readDimensions(plain.data(), plain.size(), pngWidth, pngHeight) ||
        pngWidth != static_cast<int>(width) || pngHeight != static_cast<int>(height) ||
        !image.initWithImageData(plain.data(), plain.size(), keptWidth, keptHeight) ||
        image.getWidth() != keptWidth || image.getHeight() != keptHeight) {
      engine::log("TextureArchive: PNG payload does not match its header");
      return false;
    }
  } else if (!image.initWithRawData(std::move(plain), static_cast<int>(width), static_cast<int>(height), false) ||
             !image.cropTo(keptWidth, keptHeight)) {
    return false;
  }
  // Built in a local image and moved only at the end, so a failed decode leaves the caller's image
  // untouched.
  out = std::move(image);
  return true;
}

}  // namespace engine
