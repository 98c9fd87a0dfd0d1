#pragma once
// What nodes submit when they draw, and the interface a backend implements to put it on screen.
//
// Nodes are visited in draw order (children with negative z first, then the node, then the rest)
// and each drawing node submits commands whose vertices are already in world coordinates (scene
// units, origin bottom-left, y up). A backend therefore only needs to draw indexed, coloured,
// optionally textured triangles in submission order, clipped by the scissor stack.
#include <cstdint>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

// A texture the renderer owns; 0 means "no texture" (untextured, vertex colour only).
using TextureHandle = uint32_t;
constexpr TextureHandle kNoTexture = 0;

// Blend factors use the GL enum values (GL_ONE = 1, GL_SRC_ALPHA = 770, GL_ONE_MINUS_SRC_ALPHA =
// 771, ...), which is what content files and game code speak.
struct BlendFunc {
  uint32_t src = 1;
  uint32_t dst = 771;

  bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
  bool operator!=(const BlendFunc& o) const { return !(*this == o); }

  static const BlendFunc DISABLE;                   // ONE, ZERO
  static const BlendFunc ALPHA_PREMULTIPLIED;       // ONE, ONE_MINUS_SRC_ALPHA
  static const BlendFunc ALPHA_NON_PREMULTIPLIED;   // SRC_ALPHA, ONE_MINUS_SRC_ALPHA
  static const BlendFunc ADDITIVE;                  // SRC_ALPHA, ONE
};

struct Tex2F {
  float u = 0.0f;
  float v = 0.0f;
};

struct Vertex {
  Vec2 position;   // world coordinates
  Color4B color;   // already multiplied by the node's displayed colour and opacity
  Tex2F texCoords; // 0..1 over the texture; v = 0 is the top row of the image
};

enum class RenderCommandType {
  Triangles,    // vertices + indices, three indices a triangle
  Quads,        // vertices in groups of four (bottom-left, bottom-right, top-left, top-right),
                // indices filled in as two triangles each
  PushScissor,  // clip later commands to `scissor` (world rect), intersected with the current clip
  PopScissor,   // undo the matching PushScissor
};

struct RenderCommand {
  RenderCommandType type = RenderCommandType::Triangles;
  const void* node = nullptr;  // the submitting node (identity only, for tests and debugging)
  float globalZOrder = 0.0f;
  AffineTransform transform;   // the node's node-to-world transform
  Color4B color;               // the node's displayed colour and opacity
  BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
  TextureHandle texture = kNoTexture;
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  Rect scissor;

  // Appends one quad (bl, br, tl, tr) and its two triangles.
  void addQuad(const Vertex& bl, const Vertex& br, const Vertex& tl, const Vertex& tr);
  void clearGeometry() {
    vertices.clear();
    indices.clear();
  }
};

enum class PixelFormat { RGBA8888, RGB888, A8 };

// Texture sampling, in GL enum values: GL_NEAREST 9728, GL_LINEAR 9729, GL_LINEAR_MIPMAP_LINEAR
// 9987, GL_CLAMP_TO_EDGE 33071, GL_REPEAT 10497.
struct TextureParameters {
  uint32_t minFilter = 9729;
  uint32_t magFilter = 9729;
  uint32_t wrapS = 33071;
  uint32_t wrapT = 33071;
};

class Renderer {
 public:
  virtual ~Renderer();

  virtual void beginFrame(const Color4F& clearColor) {}
  // Commands arrive in draw order; the renderer copies what it keeps.
  virtual void submit(const RenderCommand& command) = 0;
  virtual void endFrame() {}

  // Textures. `pixels` holds width × height pixels, rows top to bottom; it may be null to
  // create an empty texture (render targets). Returns kNoTexture on failure.
  virtual TextureHandle createTexture(int width, int height, PixelFormat format, const void* pixels) = 0;
  // The same for RGBA8888 pixels the caller gives up (width × height × 4 bytes): a renderer that
  // keeps pixels in that form takes the buffer over instead of copying a sheet's megabytes.
  virtual TextureHandle adoptTexture(int width, int height, std::vector<uint8_t>&& rgba) {
    return createTexture(width, height, PixelFormat::RGBA8888, rgba.data());
  }
  virtual bool updateTexture(TextureHandle texture, int x, int y, int width, int height, const void* pixels) = 0;
  virtual void destroyTexture(TextureHandle texture) = 0;
  virtual void setTextureParameters(TextureHandle texture, const TextureParameters& params) {}
  virtual void generateMipmaps(TextureHandle texture) {}

  // Render to texture: commands submitted between begin and end draw into `target` instead of
  // the screen (the world rect `viewport` maps onto the whole texture). Not nested.
  virtual bool beginRenderTarget(TextureHandle target, const Rect& viewport, const Color4F* clearColor) = 0;
  virtual void endRenderTarget() = 0;
  // Reads a texture back as RGBA8888, rows top to bottom. False when it cannot.
  virtual bool readPixels(TextureHandle texture, std::vector<uint8_t>& rgba, int& width, int& height) = 0;

  // Whether this renderer shows or keeps pixels; when it does not, nodes may skip work whose only
  // product is pixels (rasterising label text, say) and keep just the sizes.
  virtual bool wantsPixels() const { return true; }

  // Frame statistics of the last completed frame.
  unsigned getDrawCalls() const { return m_lastDrawCalls; }
  unsigned getDrawnVertices() const { return m_lastVertices; }

 protected:
  // Backends call these from their submit/endFrame to keep the statistics.
  void countDraw(size_t vertices) {
    ++m_drawCalls;
    m_vertices += static_cast<unsigned>(vertices);
  }
  void finishFrameStatistics() {
    m_lastDrawCalls = m_drawCalls;
    m_lastVertices = m_vertices;
    m_drawCalls = 0;
    m_vertices = 0;
  }

 private:
  unsigned m_drawCalls = 0;
  unsigned m_vertices = 0;
  unsigned m_lastDrawCalls = 0;
  unsigned m_lastVertices = 0;
};

}  // namespace engine
