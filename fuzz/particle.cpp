// Particle files: property-list text into a particle system (with its embedded texture, when the
// file carries one), which then runs for a second of frames. Hostile numbers in the file must give
// a system that runs without faults, never one that overflows or divides by zero.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Plist.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/TextureCache.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hffuzz::QuietLogs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::ValueMap map;
  if (!engine::valueMapFromPlistText(std::string(reinterpret_cast<const char*>(data), size), map)) return 0;
  // Texture files are looked up by name; the file's own data is what is being read here.
  map.erase("textureFileName");
  {
    engine::RefPtr<engine::ParticleSystem> system(engine::ParticleSystem::createWithDictionary(map));
    if (system) {
      for (int frame = 0; frame < 60; ++frame) system->update(1.0f / 60.0f);
    }
  }
  engine::AutoreleasePool::getInstance().clear();
  engine::TextureCache::getInstance()->removeAllTextures();
  return 0;
}
