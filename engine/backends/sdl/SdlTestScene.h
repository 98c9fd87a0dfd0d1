#pragma once
// A scene that exercises what the desktop backend draws: sprites turned, skewed, scaled, tinted and
// faded, a nine-slice panel, labels with outline and shadow, a colour layer, a progress bar, draw
// node shapes, particles in the three blend modes, a clipped scroll view and touches (a tap moves
// the marker there and bursts particles). Everything is made from generated pixels and one font,
// so it looks the same on every machine that has that font.
//
// The desktop binary shows it until the game's own screens run; the screenshot test compares it
// with a reference picture.
#include <string>
#include <vector>

namespace engine {

class Scene;

struct SdlTestSceneOptions {
  float width = 360.0f;
  float height = 640.0f;
  std::string fontFile;  // "" is the system font
  // Sprite frames (already in the SpriteFrameCache) shown in a row across the middle, when given.
  std::vector<std::string> frames;
};

// An autoreleased scene; the particle randomness is seeded, so equal steps give equal pictures.
Scene* createSdlTestScene(const SdlTestSceneOptions& options);

}  // namespace engine
