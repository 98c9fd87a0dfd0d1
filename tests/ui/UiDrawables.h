#pragma once
// Small drawables for the toolkit tests: flat-coloured sprites and system-font labels.
#include <vector>

#include "engine/scene/Image.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture2D.h"

namespace uitest {

inline engine::Texture2D* FlatTexture(int width, int height) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 255);
  engine::Image image;
  image.initWithRawData(std::move(rgba), width, height, false);
  return engine::Texture2D::createWithImage(image);
}

// A sprite of the given size in scene units at content scale 1.
inline engine::Sprite* FlatSprite(int width, int height) {
  return engine::Sprite::createWithTexture(FlatTexture(width, height));
}

inline engine::Label* SystemLabel(const std::string& text, float size = 20) {
  return engine::Label::createWithSystemFont(text, "", size);
}

}  // namespace uitest
