#pragma once
// Sprites of one texture drawn together: the batch node submits one command holding the quads of
// all its sprites (and their sprite children), in draw order. Only sprites of the batch's texture
// may be added; anything else is refused with a log line.
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Texture2D.h"

namespace engine {

class Sprite;

class SpriteBatchNode : public Node {
 public:
  static constexpr size_t kDefaultCapacity = 29;

  // An image file through the TextureCache; null when it fails.
  static SpriteBatchNode* create(const std::string& filename, size_t capacity = kDefaultCapacity);
  static SpriteBatchNode* createWithTexture(Texture2D* texture, size_t capacity = kDefaultCapacity);
  bool initWithTexture(Texture2D* texture, size_t capacity);

  Texture2D* getTexture() const { return m_texture.get(); }
  void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
  const BlendFunc& getBlendFunc() const { return m_blend; }
  // The number of quads room is kept for; grows as needed.
  size_t getCapacity() const { return m_capacity; }

  void addChild(Node* child) override { addChild(child, child ? child->getLocalZOrder() : 0); }
  void addChild(Node* child, int localZOrder) override { addChild(child, localZOrder, child ? child->getTag() : INVALID_TAG); }
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;

  void visit(Renderer* renderer, const AffineTransform& parentTransform) override;

  SpriteBatchNode() = default;

 private:
  bool accepts(Node* child) const;
  void appendSprite(Sprite* sprite, const AffineTransform& parentTransform);

  RefPtr<Texture2D> m_texture;
  BlendFunc m_blend = BlendFunc::ALPHA_PREMULTIPLIED;
  size_t m_capacity = kDefaultCapacity;
  RenderCommand m_command;
};

}  // namespace engine
