#pragma once
// Frame animations from files into the AnimationCache.
//
// An animation file is a property list:
//   "animations" { name: { "frames": [sprite frame names], "delay": seconds per frame,
//                          "loops": count (default 1), "restoreOriginalFrame": bool (default false) } }
// Frames come from the SpriteFrameCache, so their sheets are loaded first. An unknown frame is
// skipped with a log line; an animation left without frames, or with a delay that is not a
// positive number, is not added.
#include <string>
#include <vector>

#include "engine/actions/Animation.h"
#include "engine/base/Value.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

class AnimationCacheLoader {
 public:
  // False when the file is missing or malformed or adds no animation; the valid ones are added
  // even when others are not.
  static bool addAnimationsWithFile(const std::string& filename, AnimationCache* cache = nullptr);
  static bool addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& source,
                                          AnimationCache* cache = nullptr);

  // An animation of the frames, each shown for `delay` seconds.
  static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay, unsigned loops = 1);
};

}  // namespace engine
