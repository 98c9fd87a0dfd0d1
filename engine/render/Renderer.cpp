/*
 * Defines the blend presets and turns the four corners of a quad into two indexed triangles.
 */
#include "engine/render/Renderer.h"

namespace engine {

const BlendFunc BlendFunc::DISABLE{1, 0};
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{1, 771};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{770, 771};
const BlendFunc BlendFunc::ADDITIVE{770, 1};

Renderer::~Renderer() = default;

void RenderCommand::addQuad(const Vertex& bl, const Vertex& br, const Vertex& tl, const Vertex& tr) {
  uint16_t base = static_cast<uint16_t>(vertices.size());
  vertices.push_back(bl);
  vertices.push_back(br);
  vertices.push_back(tl);
  vertices.push_back(tr);
  // The triangles share the br-tl diagonal. With four vertices already present, base is 4 and the
  // indices become 4, 5, 6, 6, 5, 7.
  const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
  for (uint16_t i : quad) indices.push_back(static_cast<uint16_t>(base + i));
}

}  // namespace engine
