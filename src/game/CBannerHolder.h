#pragma once
// Shows the sponsor banner of one pack. The banner is downloaded into the banner folder once (see
// CServerAPI::DownloadAdsBanner); the holder then looks for the file every second until it loads
// as a sprite, so a banner that arrives while the panel is up still appears.
#include <string>

#include "engine/scene/Node.h"

namespace engine {
class Sprite;
}

class CBannerHolder : public engine::Node {
 public:
  // key is the pack's catalogue key (its id in decimal). Null only when out of memory.
  static CBannerHolder* createBannerHolder(const char* key, float delay);

  // Always true. An empty key, or one that is no plain file name, makes an empty holder that
  // never polls.
  bool initBannerHolder(const char* key, float delay);
  // One look at the banner file; shows it and stops polling once it loads.
  void loadImage(float dt);

  const std::string& GetPath() const { return m_sPath; }
  engine::Sprite* GetSprite() const { return m_pcSprite; }
  bool IsPolling() const;

 private:
  static constexpr const char* POLL_KEY = "CBannerHolder::loadImage";
  static constexpr float POLL_INTERVAL = 1.0f;

  std::string m_sPath;
  engine::Sprite* m_pcSprite = nullptr;  // a child of this node once shown
};
