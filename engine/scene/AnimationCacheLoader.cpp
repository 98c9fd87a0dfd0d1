/*
 * Turns a property list into animations stored in a cache. The file entry point resolves the path
 * and parses the file, then hands the dictionary to the second one, which checks each entry, looks
 * its frames up by name and stores the result under the entry's name. An entry that fails a check
 * is skipped without stopping the rest.
 */
#include "engine/scene/AnimationCacheLoader.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

Animation* AnimationCacheLoader::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay, unsigned loops) {
  // A vector of SpriteFrame pointers does not convert to one of Ref pointers, so the pointers are
  // copied over in order.
  std::vector<Ref*> refs(frames.begin(), frames.end());
  return Animation::createWithFrames(refs, delay, loops);
}

bool AnimationCacheLoader::addAnimationsWithFile(const std::string& filename, AnimationCache* cache) {
  std::string full = FileUtils::getInstance()->fullPathForFilename(filename);
  if (full.empty()) {
    engine::log("AnimationCacheLoader: \"%s\" not found", filename.c_str());
    return false;
  }
  ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(full);
  return addAnimationsWithDictionary(dictionary, filename, cache);
}

bool AnimationCacheLoader::addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& source,
                                                       AnimationCache* cache) {
  if (cache == nullptr) cache = AnimationCache::getInstance();
  auto animations = dictionary.find("animations");
  if (animations == dictionary.end() || animations->second.getType() != Value::Type::MAP) {
    engine::log("AnimationCacheLoader: \"%s\" has no animations", source.c_str());
    return false;
  }
  SpriteFrameCache* frames = SpriteFrameCache::getInstance();
  int added = 0;
  for (const auto& entry : animations->second.asValueMap()) {
    const std::string& name = entry.first;
    const ValueMap& a = entry.second.asValueMap();
    auto delayIt = a.find("delay");
    float delay = delayIt == a.end() ? 0.0f : delayIt->second.asFloat();
    // The negated comparison also catches NaN, and isfinite catches infinity. A missing delay was
    // read as 0, so it fails here too.
    if (!(delay > 0.0f) || !std::isfinite(delay)) {
      engine::log("AnimationCacheLoader: animation \"%s\" of \"%s\" needs a positive delay", name.c_str(), source.c_str());
      continue;
    }
    auto loopsIt = a.find("loops");
    int loops = loopsIt == a.end() ? 1 : loopsIt->second.asInt();
    // Tested while still signed: -1 cast to unsigned would become a huge count. Zero passes.
    if (loops < 0) {
      engine::log("AnimationCacheLoader: animation \"%s\" of \"%s\" has a negative loop count", name.c_str(), source.c_str());
      continue;
    }
    std::vector<SpriteFrame*> list;
    auto framesIt = a.find("frames");
    if (framesIt != a.end()) {
      for (const Value& frameName : framesIt->second.asValueVector()) {
        // An unknown name just shortens the list: three names with one unknown give two frames.
        if (SpriteFrame* f = frames->getSpriteFrameByName(frameName.asString())) list.push_back(f);
      }
    }
    if (list.empty()) {
      engine::log("AnimationCacheLoader: animation \"%s\" of \"%s\" has no frames", name.c_str(), source.c_str());
      continue;
    }
    Animation* animation = createWithSpriteFrames(list, delay, static_cast<unsigned>(loops));
    if (animation == nullptr) continue;
    auto restore = a.find("restoreOriginalFrame");
    if (restore != a.end()) animation->setRestoreOriginalFrame(restore->second.asBool());
    cache->addAnimation(animation, name);
    ++added;
  }
  return added > 0;
}

}  // namespace engine
