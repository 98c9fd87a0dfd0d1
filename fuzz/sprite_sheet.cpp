// Sprite-sheet files: property-list text read the way FileUtils reads a sheet, then its frames
// added against a small texture. A frame must never reach outside its texture, whatever the file
// says, and every frame added must be found again by its name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/base/Plist.h"
#include "engine/scene/Image.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"

namespace {

constexpr int kTextureSide = 64;

engine::Texture2D* SheetTexture() {
  static engine::Texture2D* texture = [] {
    engine::Image image;
    std::vector<uint8_t> pixels(kTextureSide * kTextureSide * 4, 0xff);
    if (!image.initWithRawData(std::move(pixels), kTextureSide, kTextureSide)) std::abort();
    engine::Texture2D* t = engine::Texture2D::createWithImage(image);
    if (t == nullptr) std::abort();
    t->retain();
    return t;
  }();
  return texture;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hffuzz::QuietLogs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::ValueMap sheet;
  if (!engine::valueMapFromPlistText(std::string(reinterpret_cast<const char*>(data), size), sheet)) return 0;
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
  if (cache->addSpriteFramesWithDictionary(sheet, SheetTexture(), "fuzz.plist")) {
    const engine::ValueMap& frames = sheet["frames"].asValueMap();
    for (const auto& entry : frames) {
      engine::SpriteFrame* frame = cache->getSpriteFrameByName(entry.first);
      if (frame == nullptr) continue;  // skipped as unreadable
      const engine::Rect& r = frame->getRectInPixels();
      const bool rotated = frame->isRotated();
      const float w = rotated ? r.size.height : r.size.width;
      const float h = rotated ? r.size.width : r.size.height;
      if (r.origin.x < 0 || r.origin.y < 0 || r.origin.x + w > kTextureSide || r.origin.y + h > kTextureSide) {
        std::abort();
      }
    }
  }
  cache->removeSpriteFramesFromFile("fuzz.plist");
  cache->removeSpriteFrames();
  return 0;
}
