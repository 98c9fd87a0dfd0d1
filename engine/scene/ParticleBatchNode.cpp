/*
 * Draws several particle systems together by collecting their quads into shared render commands.
 * Both addChild overloads pass a child through accept, let Node attach it, then set the system's
 * m_batchNode, which makes the system's own draw return early. The removal methods and the
 * destructor clear that pointer, so a system taken out draws itself again. In draw, each run of
 * visible systems with one blend function fills one entry of m_commands, and flush submits it.
 */
#include "engine/scene/ParticleBatchNode.h"

#include "engine/base/Log.h"
#include "engine/scene/DrawCommand.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/TextureCache.h"

namespace engine {

ParticleBatchNode::~ParticleBatchNode() {
  // Children may outlive the batch (someone else retains them); they must not point at it.
  for (Node* child : getChildren()) {
    if (auto* system = dynamic_cast<ParticleSystem*>(child)) system->m_batchNode = nullptr;
  }
}

ParticleBatchNode* ParticleBatchNode::create(const std::string& imageFile, int capacity) {
  ParticleBatchNode* batch = new (std::nothrow) ParticleBatchNode();
  return finishCreate(batch, batch && batch->initWithFile(imageFile, capacity));
}

ParticleBatchNode* ParticleBatchNode::createWithTexture(Texture2D* texture, int capacity) {
  ParticleBatchNode* batch = new (std::nothrow) ParticleBatchNode();
  return finishCreate(batch, batch && batch->initWithTexture(texture, capacity));
}

bool ParticleBatchNode::initWithTexture(Texture2D* texture, int capacity) {
  if (!Node::init()) return false;
  m_texture = texture;
  m_capacity = capacity > 0 ? capacity : 500;
  return true;
}

bool ParticleBatchNode::initWithFile(const std::string& imageFile, int capacity) {
  Texture2D* texture = TextureCache::getInstance()->addImage(imageFile);
  // A failed load is not fatal: init goes on with a null texture, and draw then uses kNoTexture.
  if (texture == nullptr) engine::log("ParticleBatchNode: texture %s not loaded; drawing without it", imageFile.c_str());
  return initWithTexture(texture, capacity);
}

bool ParticleBatchNode::accept(Node* child) {
  auto* system = dynamic_cast<ParticleSystem*>(child);
  if (system == nullptr) {
    engine::log("ParticleBatchNode: only particle systems can be added");
    return false;
  }
  if (child->getParent() != nullptr) return true;  // Node::addChild refuses it with its own line
  // This changes the child before it is attached, which is why the parent check comes first: a
  // system that already sits elsewhere keeps its texture.
  if (system->getTexture() == nullptr) {
    system->setTexture(m_texture.get());
  } else if (system->getTexture() != m_texture.get()) {
    engine::log("ParticleBatchNode: a particle system with another texture cannot join the batch");
    return false;
  }
  return true;
}

void ParticleBatchNode::addChild(Node* child, int localZOrder, int tag) {
  if (child == nullptr || !accept(child)) return;
  Node::addChild(child, localZOrder, tag);
  // Node::addChild may refuse the child, so the parent is checked before linking. The cast holds
  // because accept has already turned away anything but a ParticleSystem.
  if (child->getParent() == this) static_cast<ParticleSystem*>(child)->m_batchNode = this;
}

void ParticleBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
  if (child == nullptr || !accept(child)) return;
  Node::addChild(child, localZOrder, name);
  if (child->getParent() == this) static_cast<ParticleSystem*>(child)->m_batchNode = this;
}

void ParticleBatchNode::removeChild(Node* child, bool cleanup) {
  // The link is cleared first, since the child may no longer exist once Node::removeChild returns.
  if (child != nullptr && child->getParent() == this) static_cast<ParticleSystem*>(child)->m_batchNode = nullptr;
  Node::removeChild(child, cleanup);
}

void ParticleBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
  for (Node* child : getChildren()) static_cast<ParticleSystem*>(child)->m_batchNode = nullptr;
  Node::removeAllChildrenWithCleanup(cleanup);
}

void ParticleBatchNode::flush(Renderer* renderer, RenderCommand& command, size_t& used) {
  if (command.vertices.empty()) return;
  renderer->submit(command);
  ++used;
}

void ParticleBatchNode::draw(Renderer* renderer, const AffineTransform& transform) {
  sortAllChildren();
  TextureHandle handle = m_texture ? m_texture->getHandle() : kNoTexture;
  size_t used = 0;
  RenderCommand* current = nullptr;
  for (Node* child : getChildren()) {
    auto* system = static_cast<ParticleSystem*>(child);
    if (!system->isVisible() || system->getParticleCount() == 0) continue;
    if (current == nullptr || current->blend != system->getBlendFunc()) {
      // Children blended A, A, B, A give three commands, as the last A does not rejoin the first
      // run. Flushing must come before emplace_back, which can invalidate current.
      if (current) flush(renderer, *current, used);
      if (m_commands.size() <= used) m_commands.emplace_back();
      current = &m_commands[used];
      beginDrawCommand(*current, this, RenderCommandType::Quads, transform, system->getBlendFunc(), handle);
      current->vertices.reserve(static_cast<size_t>(m_capacity) * 4);
    }
    system->appendQuads(*current, system->getNodeToParentTransform().concat(transform));
  }
  if (current) flush(renderer, *current, used);
}

}  // namespace engine
