#pragma once
// A parent for particle systems that share one texture, drawn together: the particles of all
// its visible systems go to the renderer in as few commands as their blend functions allow
// (one per run of children with the same blend). Only particle systems with no texture or the
// batch's texture can be added; a system without one takes the batch's.
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Texture2D.h"

namespace engine {

class ParticleBatchNode : public Node {
 public:
  // The capacity is a hint for how many particles the batch draws at once.
  static ParticleBatchNode* create(const std::string& imageFile, int capacity = 500);
  static ParticleBatchNode* createWithTexture(Texture2D* texture, int capacity = 500);

  bool initWithTexture(Texture2D* texture, int capacity);
  bool initWithFile(const std::string& imageFile, int capacity);

  Texture2D* getTexture() const { return m_texture.get(); }

  using Node::addChild;
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;

  void draw(Renderer* renderer, const AffineTransform& transform) override;

  ParticleBatchNode() = default;
  ~ParticleBatchNode() override;

 private:
  bool accept(Node* child);
  void flush(Renderer* renderer, RenderCommand& command, size_t& used);

  RefPtr<Texture2D> m_texture;
  int m_capacity = 0;
  std::vector<RenderCommand> m_commands;  // reused between frames
};

}  // namespace engine
