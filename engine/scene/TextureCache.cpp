#include "engine/scene/TextureCache.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/scene/TextureArchive.h"

namespace engine {
namespace {
TextureCache* g_textureCache = nullptr;
}

TextureCache* TextureCache::getInstance() {
  if (g_textureCache == nullptr) {
    g_textureCache = new TextureCache();
    Director::addPurgeHook("TextureCache", [] { TextureCache::purgeInstance(); });
  }
  return g_textureCache;
}

void TextureCache::purgeInstance() {
  delete g_textureCache;
  g_textureCache = nullptr;
}

Texture2D* TextureCache::adopt(Image image) {
  // Not autoreleased: the cache's reference is the only one, so removeUnusedTextures works at
  // once rather than after the next frame.
  Texture2D* texture = new (std::nothrow) Texture2D();
  if (texture == nullptr) return nullptr;
  if (!texture->initWithImage(std::move(image))) {
    delete texture;
    return nullptr;
  }
  return texture;
}

std::string TextureCache::keyFor(const std::string& name) const {
  if (m_textures.count(name)) return name;
  std::string full = FileUtils::getInstance()->fullPathForFilename(name);
  return full.empty() ? name : full;
}

bool TextureCache::loadImageFile(const std::string& fullPath, Image& out) const {
  std::string bytes;
  if (fullPath.empty() || !FileUtils::getInstance()->getContents(fullPath, bytes)) return false;
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (TextureArchive::isArchive(data, bytes.size())) return TextureArchive::decode(data, bytes.size(), m_archiveKey, out);
  return out.initWithImageData(data, bytes.size());
}

Texture2D* TextureCache::addImage(const std::string& filename) { return addImage(filename, 0, 0); }

Texture2D* TextureCache::addImage(const std::string& filename, int usedWidth, int usedHeight) {
  return load(filename, usedWidth, usedHeight, false);
}

Texture2D* TextureCache::addImageDecodedWhenDrawn(const std::string& filename, int usedWidth, int usedHeight) {
  return load(filename, usedWidth, usedHeight, true);
}

Texture2D* TextureCache::load(const std::string& filename, int usedWidth, int usedHeight, bool decodeWhenDrawn) {
  if (filename.empty()) return nullptr;
  std::string key = keyFor(filename);
  auto it = m_textures.find(key);
  if (it != m_textures.end()) return it->second.get();

  std::string full = FileUtils::getInstance()->fullPathForFilename(filename);
  if (full.empty()) {
    engine::log("TextureCache: \"%s\" not found", filename.c_str());
    return nullptr;
  }
  // After the upload the file can give the pixels again, so the texture need not keep them.
  // The corner kept, decided from the file's size (0 × 0: all of it).
  auto cropFor = [usedWidth, usedHeight](int width, int height, int& keepWidth, int& keepHeight) {
    keepWidth = width;
    keepHeight = height;
    if (usedWidth <= 0 || usedHeight <= 0) return;
    const int w = std::min(width, usedWidth), h = std::min(height, usedHeight);
    const double spared = static_cast<double>(width) * height - static_cast<double>(w) * h;
    if (spared >= kMinCropSaving * width * height && spared * 4 >= kMinCropBytes) {
      keepWidth = w;
      keepHeight = h;
    }
  };
  // Safe on any thread (a prefetch runs it on a worker): the file is read by its full path and
  // decoded with the key as it is now.
  Texture2D::PixelSource source = [full, cropFor, key = m_archiveKey](Image& out) {
    std::ifstream in(full, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return false;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // The corner kept is known from the header, so the decoder never holds the rest of a sheet
    // (twice the memory, for a moment, on the workers that decode a round's sheets together).
    const bool archive = TextureArchive::isArchive(data, bytes.size());
    int fileWidth = 0, fileHeight = 0;
    const bool sized = archive ? TextureArchive::inspect(data, bytes.size(), key, fileWidth, fileHeight)
                               : Image::readDimensions(data, bytes.size(), fileWidth, fileHeight);
    int w = 0, h = 0;
    if (sized) cropFor(fileWidth, fileHeight, w, h);
    const bool decoded = archive ? TextureArchive::decode(data, bytes.size(), key, out, w, h)
                                 : out.initWithImageData(data, bytes.size(), w, h);
    if (!decoded) return false;
    cropFor(out.getWidth(), out.getHeight(), w, h);
    return out.cropTo(w, h);
  };
  Texture2D* texture = nullptr;
  std::string bytes;
  const Director* director = Director::peekInstance();
  const bool drawing = director != nullptr && director->getRenderer() != nullptr && director->getRenderer()->wantsPixels();
  if (!drawing || decodeWhenDrawn) {
    // Nothing draws (headless): an archive is checked and sized from its header, and its pixels
    // wait for a renderer that may never come. Sheets are most of a launch's time and memory.
    if (!FileUtils::getInstance()->getContents(full, bytes)) bytes.clear();
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (TextureArchive::isArchive(data, bytes.size())) {
      int width = 0, height = 0;
      if (!TextureArchive::inspect(data, bytes.size(), m_archiveKey, width, height)) {
        engine::log("TextureCache: cannot load \"%s\"", filename.c_str());
        return nullptr;
      }
      cropFor(width, height, width, height);
      texture = new (std::nothrow) Texture2D();
      if (texture == nullptr) return nullptr;
      if (!texture->initDeferred(width, height, source)) {
        delete texture;
        return nullptr;
      }
    }
  }
  if (texture == nullptr) {
    Image image;
    if (!source(image)) {
      engine::log("TextureCache: cannot load \"%s\"", filename.c_str());
      return nullptr;
    }
    texture = new (std::nothrow) Texture2D();
    if (texture == nullptr) return nullptr;
    if (!texture->initWithImageAndSource(std::move(image), std::move(source))) {
      delete texture;
      return nullptr;
    }
  }
  texture->setPath(full);
  m_textures[full] = texture;
  texture->release();  // the map holds it now
  return texture;
}

Texture2D* TextureCache::addImage(const Image& image, const std::string& key) {
  auto it = m_textures.find(key);
  if (it != m_textures.end()) return it->second.get();
  Texture2D* texture = adopt(image);
  if (texture == nullptr) return nullptr;
  m_textures[key] = texture;
  texture->release();
  return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& name) const {
  auto it = m_textures.find(keyFor(name));
  return it == m_textures.end() ? nullptr : it->second.get();
}

std::string TextureCache::getKeyForTexture(const Texture2D* texture) const {
  for (const auto& entry : m_textures) {
    if (entry.second.get() == texture) return entry.first;
  }
  return std::string();
}

void TextureCache::removeTexture(Texture2D* texture) {
  for (auto it = m_textures.begin(); it != m_textures.end();) {
    it = it->second.get() == texture ? m_textures.erase(it) : std::next(it);
  }
}

void TextureCache::removeTextureForKey(const std::string& name) { m_textures.erase(keyFor(name)); }

void TextureCache::removeUnusedTextures() {
  for (auto it = m_textures.begin(); it != m_textures.end();) {
    it = it->second->getReferenceCount() == 1 ? m_textures.erase(it) : std::next(it);
  }
}

void TextureCache::removeAllTextures() { m_textures.clear(); }

std::string TextureCache::getCachedTextureInfo() const {
  std::string info;
  char line[64];
  for (const auto& entry : m_textures) {
    std::snprintf(line, sizeof line, " %dx%d refs %u%s\n", entry.second->getPixelsWide(), entry.second->getPixelsHigh(),
                  entry.second->getReferenceCount(), entry.second->peekHandle() != kNoTexture ? " on the renderer" : "");
    info += entry.first + line;
  }
  return info;
}

}  // namespace engine
