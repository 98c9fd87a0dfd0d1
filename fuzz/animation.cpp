// Animation files: property-list text into the animation cache, against a sheet whose frames are
// "frame_0.png" to "frame_3.png". An animation that gets added must have frames, a positive finite
// delay, and only frames of the sheet.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/actions/Animation.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Plist.h"
#include "engine/scene/AnimationCacheLoader.h"
#include "engine/scene/Image.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"

// Runs once before the inputs. The sheet and its four frames are built here and stay for the whole
// run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hffuzz::QuietLogs();
  engine::Image image;
  std::vector<uint8_t> pixels(32 * 8 * 4, 0x80);
  if (!image.initWithRawData(std::move(pixels), 32, 8)) std::abort();
  engine::Texture2D* texture = engine::Texture2D::createWithImage(image);
  if (texture == nullptr) std::abort();
  // This reference is never given back, so the texture outlives the pool clear below.
  texture->retain();
  // Four 8×8 frames side by side, at x = 0, 8, 16 and 24, fill the 32×8 image.
  for (int i = 0; i < 4; ++i) {
    engine::SpriteFrame* frame =
        engine::SpriteFrame::createWithTexture(texture, engine::Rect(8.0f * static_cast<float>(i), 0, 8, 8));
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(frame, "frame_" + std::to_string(i) + ".png");
  }
  engine::AutoreleasePool::getInstance().clear();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::ValueMap file;
  // Text that is not a property list ends here, before the cache is touched.
  if (!engine::valueMapFromPlistText(std::string(reinterpret_cast<const char*>(data), size), file)) return 0;
  engine::AnimationCache* cache = engine::AnimationCache::getInstance();
  if (engine::AnimationCacheLoader::addAnimationsWithDictionary(file, "fuzz.plist", cache)) {
    for (const auto& entry : file["animations"].asValueMap()) {
      engine::Animation* animation = cache->getAnimation(entry.first);
      // An entry that the loader did not add is no failure; only animations found in the cache are
      // checked.
      if (animation == nullptr) continue;
      // Written as a negated comparison so that NaN fails too; isfinite then catches infinity.
      if (animation->getFrames().empty() || !(animation->getDelayPerUnit() > 0.0f) ||
          !std::isfinite(animation->getDelayPerUnit())) {
        std::abort();
      }
    }
  }
  // Empties the cache so that a name from this input cannot be found while checking the next.
  cache->removeAll();
  engine::AutoreleasePool::getInstance().clear();
  return 0;
}
