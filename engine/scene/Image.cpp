#include "engine/scene/Image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <cstring>
#include <initializer_list>
#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/PngDecoder.h"

namespace engine {
namespace {

void putU32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
  putU32(out, static_cast<uint32_t>(size));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + start, static_cast<uInt>(size + 4));
  putU32(out, static_cast<uint32_t>(crc));
}

bool sizeAcceptable(int width, int height) {
  return width > 0 && height > 0 && width <= Image::kMaxSide && height <= Image::kMaxSide;
}

bool withinLimits(long long width, long long height) {
  return width > 0 && height > 0 && width <= Image::kMaxSide && height <= Image::kMaxSide &&
         width * height <= Image::kMaxPixels;
}

uint32_t getBE32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Bits per pixel of a PNG colour type and depth; 0 for a combination the format does not have.
int pngBitsPerPixel(uint8_t colour, uint8_t depth) {
  auto depthIn = [depth](std::initializer_list<int> allowed) {
    for (int d : allowed) {
      if (d == depth) return true;
    }
    return false;
  };
  switch (colour) {
    case 0: return depthIn({1, 2, 4, 8, 16}) ? depth : 0;      // grey
    case 2: return depthIn({8, 16}) ? depth * 3 : 0;           // RGB
    case 3: return depthIn({1, 2, 4, 8}) ? depth : 0;          // palette
    case 4: return depthIn({8, 16}) ? depth * 2 : 0;           // grey and alpha
    case 6: return depthIn({8, 16}) ? depth * 4 : 0;           // RGBA
    default: return 0;
  }
}

bool pngDimensions(const uint8_t* data, size_t size, int& width, int& height) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 8 + 25 || std::memcmp(data, signature, 8) != 0) return false;
  if (getBE32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
  const uint32_t w = getBE32(data + 16), h = getBE32(data + 20);
  const int bits = pngBitsPerPixel(data[25], data[24]);  // colour type, bit depth
  if (bits == 0 || data[26] != 0 || data[27] != 0 || data[28] > 1) return false;
  if (!withinLimits(w, h)) return false;
  // Deflate expands at most about 1032 times: all the image data together must be able to make
  // the rows the header promises (the smallest layout, without interlacing), or the file lies.
  unsigned long long compressed = 0;
  for (size_t at = 33; size - at >= 12;) {
    const uint32_t length = getBE32(data + at);
    if (length > size - at - 12) break;
    if (std::memcmp(data + at + 4, "IDAT", 4) == 0) compressed += length;
    if (std::memcmp(data + at + 4, "IEND", 4) == 0) break;
    at += 12 + static_cast<size_t>(length);
  }
  const unsigned long long rowBytes = (static_cast<unsigned long long>(w) * bits + 7) / 8 + 1;
  if (rowBytes * h / 1032 > compressed + 64) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// The first frame header (SOFn) of a JPEG, walking the segments from the start.
bool jpegDimensions(const uint8_t* data, size_t size, int& width, int& height) {
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  size_t at = 2;
  while (at + 4 <= size) {
    if (data[at] != 0xFF) return false;
    const uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // end, or scan data before any frame
    const size_t length = (static_cast<size_t>(data[at + 2]) << 8) | data[at + 3];
    if (length < 2 || at + 2 + length > size) return false;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 8) return false;
      const long long h = (static_cast<long long>(data[at + 5]) << 8) | data[at + 6];
      const long long w = (static_cast<long long>(data[at + 7]) << 8) | data[at + 8];
      if (!withinLimits(w, h)) return false;
      width = static_cast<int>(w);
      height = static_cast<int>(h);
      return true;
    }
    at += 2 + length;
  }
  return false;
}

}  // namespace

bool Image::initWithImageFile(const std::string& filename) {
  std::string path = FileUtils::getInstance()->fullPathForFilename(filename);
  std::string bytes;
  if (path.empty() || !FileUtils::getInstance()->getContents(path, bytes)) {
    engine::log("Image: cannot find \"%s\"", filename.c_str());
    return false;
  }
  if (!initWithImageData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
    engine::log("Image: cannot decode \"%s\"", filename.c_str());
    return false;
  }
  return true;
}

bool Image::readDimensions(const uint8_t* data, size_t size, int& width, int& height) {
  if (data == nullptr) return false;
  return pngDimensions(data, size, width, height) || jpegDimensions(data, size, width, height);
}

bool Image::initWithImageData(const uint8_t* data, size_t size, int keepWidth, int keepHeight) {
  if (!decodeImageData(data, size, keepWidth, keepHeight)) return false;
  return keepWidth <= 0 || keepHeight <= 0 || cropTo(keepWidth, keepHeight);
}

bool Image::decodeImageData(const uint8_t* data, size_t size, int keepWidth, int keepHeight) {
  if (data == nullptr || size == 0 || size > static_cast<size_t>(INT32_MAX)) return false;
  // Size and memory are judged before any decoder runs: ours, SDL2_image or the libraries under
  // it would otherwise allocate (or crash on) whatever a header claims.
  int claimedWidth = 0, claimedHeight = 0;
  if (!readDimensions(data, size, claimedWidth, claimedHeight)) {
    engine::log("Image: not a PNG or JPEG of at most %d pixels a side and %lld in all", kMaxSide, kMaxPixels);
    return false;
  }
  // Our sheets take the quick path; every other file goes through SDL2_image below.
  {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    if (PngDecoder::decodeRGBA8(data, size, kMaxSide, pixels, width, height, keepWidth, keepHeight)) {
      return initWithRawData(std::move(pixels), width, height, false);
    }
  }
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (rw == nullptr) return false;
  SDL_Surface* loaded = IMG_Load_RW(rw, 1);
  if (loaded == nullptr) {
    engine::log("Image: decoder says: %s", IMG_GetError());
    return false;
  }
  if (!sizeAcceptable(loaded->w, loaded->h) || loaded->w != claimedWidth || loaded->h != claimedHeight) {
    engine::log("Image: refusing an image of %dx%d", loaded->w, loaded->h);
    SDL_FreeSurface(loaded);
    return false;
  }
  // RGBA32 is R, G, B, A in memory order whatever the machine's byte order. A decoded surface
  // already in that order is used as it is, and one that is not is let go as soon as it is
  // converted: a sheet is many megabytes, and every copy alive at once adds to the peak.
  SDL_Surface* rgba = loaded;
  if (loaded->format->format != SDL_PIXELFORMAT_RGBA32) {
    rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
  }
  if (rgba == nullptr) return false;
  std::vector<uint8_t> pixels(static_cast<size_t>(rgba->w) * rgba->h * 4);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(&pixels[static_cast<size_t>(y) * rgba->w * 4],
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
  }
  SDL_UnlockSurface(rgba);
  const bool ok = initWithRawData(std::move(pixels), rgba->w, rgba->h, false);
  SDL_FreeSurface(rgba);
  return ok;
}

bool Image::initWithRawData(const uint8_t* rgba, int width, int height, bool premultiplied) {
  if (rgba == nullptr || !sizeAcceptable(width, height)) return false;
  std::vector<uint8_t> pixels(rgba, rgba + static_cast<size_t>(width) * height * 4);
  return initWithRawData(std::move(pixels), width, height, premultiplied);
}

bool Image::initWithRawData(std::vector<uint8_t>&& rgba, int width, int height, bool premultiplied) {
  if (!sizeAcceptable(width, height) || rgba.size() != static_cast<size_t>(width) * height * 4) return false;
  m_data = std::move(rgba);
  m_width = width;
  m_height = height;
  m_premultiplied = premultiplied;
  return true;
}

bool Image::cropTo(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  width = std::min(width, m_width);
  height = std::min(height, m_height);
  if (width == m_width && height == m_height) return true;
  // Row by row towards the front: a row's new place never lies past its old one.
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int row = 1; row < height; ++row) {
    std::memmove(&m_data[row * rowBytes], &m_data[static_cast<size_t>(row) * m_width * 4], rowBytes);
  }
  m_data.resize(rowBytes * height);
  m_data.shrink_to_fit();
  m_width = width;
  m_height = height;
  return true;
}

uint32_t Image::getPixelRGBA(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  const uint8_t* p = &m_data[(static_cast<size_t>(y) * m_width + x) * 4];
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void Image::premultiplyAlpha() {
  if (m_premultiplied) return;
  for (size_t i = 0; i + 3 < m_data.size(); i += 4) {
    unsigned a = m_data[i + 3];
    // Opaque pixels keep their colour exactly and empty ones become black, as the sum below
    // gives them; most of a sheet is one or the other.
    if (a == 255) continue;
    if (a == 0) {
      m_data[i] = m_data[i + 1] = m_data[i + 2] = 0;
      continue;
    }
    for (int c = 0; c < 3; ++c) m_data[i + c] = static_cast<uint8_t>((m_data[i + c] * a + 127) / 255);
  }
  m_premultiplied = true;
}

void Image::unpremultiplyAlpha() {
  if (!m_premultiplied) return;
  for (size_t i = 0; i + 3 < m_data.size(); i += 4) {
    unsigned a = m_data[i + 3];
    for (int c = 0; c < 3; ++c) {
      unsigned v = a == 0 ? 0 : (m_data[i + c] * 255 + a / 2) / a;
      m_data[i + c] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
  }
  m_premultiplied = false;
}

bool Image::encodePNG(std::vector<uint8_t>& out) const {
  if (!isValid()) return false;
  Image straight;
  const Image* source = this;
  if (m_premultiplied) {
    straight = *this;
    straight.unpremultiplyAlpha();
    source = &straight;
  }
  // Each row is preceded by filter type 0 (none).
  size_t rowBytes = static_cast<size_t>(m_width) * 4;
  std::vector<uint8_t> raw((rowBytes + 1) * m_height);
  for (int y = 0; y < m_height; ++y) {
    raw[y * (rowBytes + 1)] = 0;
    std::memcpy(&raw[y * (rowBytes + 1) + 1], &source->m_data[y * rowBytes], rowBytes);
  }
  uLongf deflatedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> deflated(deflatedSize);
  if (compress2(deflated.data(), &deflatedSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
    return false;
  }
  deflated.resize(deflatedSize);

  out.clear();
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.insert(out.end(), signature, signature + 8);
  std::vector<uint8_t> header;
  putU32(header, static_cast<uint32_t>(m_width));
  putU32(header, static_cast<uint32_t>(m_height));
  header.push_back(8);  // bit depth
  header.push_back(6);  // colour type: RGBA
  header.push_back(0);  // deflate
  header.push_back(0);  // adaptive filtering
  header.push_back(0);  // no interlace
  putChunk(out, "IHDR", header.data(), header.size());
  putChunk(out, "IDAT", deflated.data(), deflated.size());
  putChunk(out, "IEND", nullptr, 0);
  return true;
}

bool Image::saveToFile(const std::string& path) const {
  std::vector<uint8_t> png;
  if (!encodePNG(png)) {
    engine::log("Image: nothing to save to \"%s\"", path.c_str());
    return false;
  }
  FileUtils* files = FileUtils::getInstance();
  // A picture saved into a folder of its own ("screen_shot/...") gets the folder made.
  std::string full = files->isAbsolutePath(path) ? path : files->getWritablePath() + path;
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(full).parent_path(), ignored);
  std::string data(reinterpret_cast<const char*>(png.data()), png.size());
  if (!files->writeStringToFile(data, full)) {
    engine::log("Image: cannot write \"%s\"", path.c_str());
    return false;
  }
  return true;
}

void Image::clear() {
  m_data.clear();
  m_data.shrink_to_fit();
  m_width = m_height = 0;
  m_premultiplied = false;
}

}  // namespace engine
