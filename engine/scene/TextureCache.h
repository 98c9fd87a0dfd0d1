#pragma once
// Textures by name. Names are looked up through FileUtils and the texture is kept under its full
// path, so "boot.pvr.ccz" and the path it resolves to are the same entry. The cache holds one
// reference to each texture; sprites and frames hold their own, so removing a texture from the
// cache never pulls it from under a sprite that shows it.
//
// Files: PNG and JPEG images, and our texture archives (TextureArchive), which are recognised by
// their content whatever their name. The archive key is set once at launch.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Texture2D.h"

namespace engine {

class TextureCache {
 public:
  // Created on first use; purged with the Director.
  static TextureCache* getInstance();
  static void purgeInstance();

  // The cached texture for the name, loading it if needed. Null (with a log line) when the file is
  // missing or cannot be decoded.
  Texture2D* addImage(const std::string& filename);
  // The same, for a file of which only the top-left usedWidth × usedHeight pixels are ever drawn
  // (a sprite sheet's frames): when the file is first loaded and the rest is a good part of it,
  // the texture keeps only that corner, and is that much smaller. Frame rectangles, counted from
  // the top left, stay valid.
  Texture2D* addImage(const std::string& filename, int usedWidth, int usedHeight);
  // The same, except that an archive's pixels are decoded only when it is first drawn or
  // prefetched, even on a renderer that draws: for sheets of a screen that is not shown yet. An
  // archive that is not sound is refused here, as addImage refuses it.
  Texture2D* addImageDecodedWhenDrawn(const std::string& filename, int usedWidth, int usedHeight);
  // An image made in memory, cached under `key` as given. An existing entry is returned as is.
  Texture2D* addImage(const Image& image, const std::string& key);

  // The cached texture, or null; loads nothing.
  Texture2D* getTextureForKey(const std::string& name) const;
  // The key a texture is cached under ("" when it is not cached).
  std::string getKeyForTexture(const Texture2D* texture) const;

  void removeTexture(Texture2D* texture);
  void removeTextureForKey(const std::string& name);
  // Drops every texture that nothing but the cache holds.
  void removeUnusedTextures();
  void removeAllTextures();

  size_t getTextureCount() const { return m_textures.size(); }
  // One line per texture: key, pixel size, references, whether the renderer holds its pixels (for
  // debugging).
  std::string getCachedTextureInfo() const;

  // The key that opens keyed texture archives. Never logged.
  void setTextureArchiveKey(const std::vector<uint8_t>& key) { m_archiveKey = key; }
  bool hasTextureArchiveKey() const { return !m_archiveKey.empty(); }

  // Decodes a file found through FileUtils (image or archive) with this cache's archive key.
  bool loadImageFile(const std::string& fullPath, Image& out) const;

  // A corner is kept only when it spares at least this share of the pixels and this many bytes
  // (small textures are not worth it).
  static constexpr double kMinCropSaving = 0.25;
  static constexpr double kMinCropBytes = 1 << 20;

 private:
  std::string keyFor(const std::string& name) const;
  Texture2D* load(const std::string& filename, int usedWidth, int usedHeight, bool decodeWhenDrawn);
  // A new texture whose one reference is the caller's.
  static Texture2D* adopt(Image image);

  std::map<std::string, RefPtr<Texture2D>> m_textures;
  std::vector<uint8_t> m_archiveKey;
};

}  // namespace engine
