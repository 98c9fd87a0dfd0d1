/*
 * Gathers the quads of a tree of sprites into one reused command and submits it once per visit. On
 * entry, accepts checks the whole subtree and setBatchOfTree then marks its sprites, so that their
 * own draw does nothing; removal clears the mark. During a visit, appendSprite walks the tree
 * itself, multiplying transforms on the way down and adding quads in draw order.
 */
#include "engine/scene/SpriteBatchNode.h"

#include "engine/base/Log.h"
#include "engine/scene/DrawCommand.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureCache.h"

namespace engine {
namespace {

void setBatchOfTree(Node* node, SpriteBatchNode* batch) {
  if (Sprite* sprite = dynamic_cast<Sprite*>(node)) sprite->setBatchNode(batch);
  for (Node* child : node->getChildren()) setBatchOfTree(child, batch);
}

}  // namespace

SpriteBatchNode* SpriteBatchNode::create(const std::string& filename, size_t capacity) {
  return createWithTexture(TextureCache::getInstance()->addImage(filename), capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, size_t capacity) {
  SpriteBatchNode* b = new (std::nothrow) SpriteBatchNode();
  return finishCreate(b, b && b->initWithTexture(texture, capacity));
}

// Each quad takes 4 vertices and 6 indices, so the default capacity of 29 reserves 116 and 174. A
// capacity of 0 means the default.
bool SpriteBatchNode::initWithTexture(Texture2D* texture, size_t capacity) {
  if (texture == nullptr || !Node::init()) return false;
  m_texture = texture;
  m_blend = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
  m_capacity = capacity == 0 ? kDefaultCapacity : capacity;
  m_command.vertices.reserve(m_capacity * 4);
  m_command.indices.reserve(m_capacity * 6);
  return true;
}

bool SpriteBatchNode::accepts(Node* child) const {
  Sprite* sprite = dynamic_cast<Sprite*>(child);
  if (sprite == nullptr) {
    engine::log("SpriteBatchNode: only sprites can be added");
    return false;
  }
  if (sprite->getTexture() != m_texture.get()) {
    engine::log("SpriteBatchNode: the sprite's texture is not the batch's texture");
    return false;
  }
  // Descendants are checked before anything is attached, so one unsuitable grandchild refuses the
  // whole subtree.
  for (Node* grandChild : child->getChildren()) {
    if (!accepts(grandChild)) return false;
  }
  return true;
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
  if (child == nullptr || !accepts(child)) return;
  Node::addChild(child, localZOrder, tag);
  // Sprites are marked only once Node::addChild has really made this node the parent.
  if (child->getParent() == this) setBatchOfTree(child, this);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
  if (child == nullptr || !accepts(child)) return;
  Node::addChild(child, localZOrder, name);
  if (child->getParent() == this) setBatchOfTree(child, this);
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
  if (child == nullptr || child->getParent() != this) return;
  // The parent may hold the last reference, and the subtree is still needed after removal to clear
  // its marks.
  RefPtr<Node> keep(child);
  Node::removeChild(child, cleanup);
  setBatchOfTree(child, nullptr);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
  // The child list must be copied, with references, before the base class empties it.
  std::vector<RefPtr<Node>> children(getChildren().begin(), getChildren().end());
  Node::removeAllChildrenWithCleanup(cleanup);
  for (auto& child : children) setBatchOfTree(child.get(), nullptr);
}

void SpriteBatchNode::appendSprite(Sprite* sprite, const AffineTransform& parentTransform) {
  if (!sprite->isVisible()) return;
  AffineTransform world = sprite->getNodeToParentTransform().concat(parentTransform);
  // The loops below rely on sorted children: the first stops at the first non-negative z order.
  // Children at -2, -1, 0 and 3 give the order -2, -1, the sprite itself, 0, 3.
  sprite->sortAllChildren();
  const std::vector<Node*>& children = sprite->getChildren();
  size_t i = 0;
  for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
    if (Sprite* s = dynamic_cast<Sprite*>(children[i])) appendSprite(s, world);
  }
  if (sprite->getTextureRect().size.width > 0 && sprite->getTextureRect().size.height > 0) {
    Quad q = sprite->computeQuad(world);
    m_command.addQuad(q.bl, q.br, q.tl, q.tr);
  }
  for (; i < children.size(); ++i) {
    if (Sprite* s = dynamic_cast<Sprite*>(children[i])) appendSprite(s, world);
  }
}

void SpriteBatchNode::visit(Renderer* renderer, const AffineTransform& parentTransform) {
  if (!isVisible()) return;
  AffineTransform world = getNodeToParentTransform().concat(parentTransform);
  sortAllChildren();
  beginDrawCommand(m_command, this, RenderCommandType::Quads, world, m_blend, kNoTexture);
  for (Node* child : getChildren()) {
    if (Sprite* sprite = dynamic_cast<Sprite*>(child)) appendSprite(sprite, world);
  }
  if (m_command.vertices.empty()) return;
  // 16-bit indices: one command holds at most 16384 quads.
  if (m_command.vertices.size() > 65536) {
    // Over the limit the whole batch is left out of this visit, not just the surplus quads.
    engine::log("SpriteBatchNode: too many sprites for one batch (%zu quads)", m_command.vertices.size() / 4);
    return;
  }
  if (m_command.vertices.size() / 4 > m_capacity) m_capacity = m_command.vertices.size() / 4;
  // The texture handle is asked for only when there is something to submit; until then the command
  // carries kNoTexture.
  m_command.texture = m_texture->getHandle();
  renderer->submit(m_command);
}

}  // namespace engine

