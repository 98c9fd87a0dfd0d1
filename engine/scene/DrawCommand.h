#pragma once
// Filling in the common part of a node's render command before its vertices are added.
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

// The command a node fills and submits when it draws one, shared by all of them (the renderer
// copies what it keeps). Its vertices go to the same few lines of memory each time, where a
// command of each node's own would bring its vertices and indices, two more blocks of the heap
// that an idle frame finds cold, back into the cache for every node drawn.
inline RenderCommand& sharedDrawCommand() {
  static RenderCommand command;
  return command;
}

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
