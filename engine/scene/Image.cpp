#include "engine/scene/Image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <cstring>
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

bool Image::initWithImageData(const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0 || size > static_cast<size_t>(INT32_MAX)) return false;
  // Our sheets take the quick path; every other file goes through SDL2_image below.
  {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    if (PngDecoder::decodeRGBA8(data, size, kMaxSide, pixels, width, height)) {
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
  if (!sizeAcceptable(loaded->w, loaded->h)) {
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
