#pragma once
// Filling in the common part of a node's render command before its vertices are added.
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

// Sets the command's kind, node, depth, transform, node colour, blend and texture, and empties
// its geometry.
inline void beginDrawCommand(RenderCommand& command, const Node* node, RenderCommandType type,
                             const AffineTransform& transform, const BlendFunc& blend, TextureHandle texture) {
  command.type = type;
  command.node = node;
  command.globalZOrder = node->getGlobalZOrder();
  command.transform = transform;
  command.color = Color4B(node->getDisplayedColor(), node->getDisplayedOpacity());
  command.blend = blend;
  command.texture = texture;
  command.clearGeometry();
}

}  // namespace engine
