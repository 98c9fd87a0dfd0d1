/*
 * Stands in for a drawing renderer by keeping records in memory. Commands gather in m_current
 * between beginFrame() and endFrame(), which then moves them to m_last for inspection. Commands
 * sent while a render target is active are counted but not recorded, so the frame lists hold only
 * what goes to the screen. Textures are kept as descriptions, with pixel data only if m_keepPixels
 * was set when they were created.
 */
#include "engine/render/NullRenderer.h"

#include <algorithm>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {
namespace {
int bytesPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::RGBA8888: return 4;
    case PixelFormat::RGB888: return 3;
    case PixelFormat::A8: return 1;
  }
  return 4;
}
}  // namespace

void NullRenderer::beginFrame(const Color4F&) {
  m_current.clear();
  m_scissorDepth = 0;
}

void NullRenderer::submit(const RenderCommand& command) {
  if (command.type == RenderCommandType::PushScissor) {
    ++m_scissorDepth;
  } else if (command.type == RenderCommandType::PopScissor) {
    // An unmatched pop is logged and leaves the depth at 0, so it cannot cancel out a later push.
    if (m_scissorDepth == 0) {
      engine::log("NullRenderer: scissor pop without a push");
    } else {
      --m_scissorDepth;
    }
  } else {
    countDraw(command.vertices.size());
  }
  ++m_totalSubmitted;
  if (m_activeTarget == kNoTexture) m_current.push_back(command);
}

void NullRenderer::endFrame() {
  if (m_scissorDepth != 0) engine::log("NullRenderer: frame ended with %d scissor(s) still pushed", m_scissorDepth);
  // Swapping hands over the finished list without copying the commands; the older list comes back
  // and is emptied for reuse.
  m_last.swap(m_current);
  m_current.clear();
  ++m_frames;
  finishFrameStatistics();
}

std::vector<const void*> NullRenderer::lastFrameNodes() const {
  std::vector<const void*> nodes;
  for (const RenderCommand& c : m_last) {
    if (c.type == RenderCommandType::Triangles || c.type == RenderCommandType::Quads) nodes.push_back(c.node);
  }
  return nodes;
}

TextureHandle NullRenderer::createTexture(int width, int height, PixelFormat format, const void* pixels) {
  if (width <= 0 || height <= 0) {
    engine::log("NullRenderer: refusing a texture of %dx%d", width, height);
    return kNoTexture;
  }
  // Handles count up from 1 and are not reused after destroyTexture(), so an old handle does not
  // come to mean a newer texture.
  TextureHandle handle = m_nextTexture++;
  TextureInfo& info = m_textures[handle];
  info.width = width;
  info.height = height;
  info.format = format;
  if (m_keepPixels) {
    // Rows are packed without padding: 2x3 in RGB888 takes 18 bytes. The cast makes the whole
    // product size_t.
    size_t bytes = static_cast<size_t>(width) * height * bytesPerPixel(format);
    info.pixels.assign(bytes, 0);
    if (pixels) std::memcpy(info.pixels.data(), pixels, bytes);
  }
  return handle;
}

bool NullRenderer::updateTexture(TextureHandle texture, int x, int y, int width, int height, const void* pixels) {
  auto it = m_textures.find(texture);
  if (it == m_textures.end() || pixels == nullptr) return false;
  TextureInfo& info = it->second;
  // The rectangle must lie wholly inside the texture; nothing is clipped. This is checked even
  // when no pixels are kept, so a bad call fails either way.
  if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > info.width || y + height > info.height) return false;
  if (!info.pixels.empty()) {
    int bpp = bytesPerPixel(info.format);
    const uint8_t* src = static_cast<const uint8_t*>(pixels);
    for (int row = 0; row < height; ++row) {
      // The source is packed to the rectangle's width, the destination to the texture's. In a 10
      // pixel wide RGBA texture, x 2 and y 1 start at byte (1 * 10 + 2) * 4 = 48.
      std::memcpy(&info.pixels[(static_cast<size_t>(y + row) * info.width + x) * bpp],
                  src + static_cast<size_t>(row) * width * bpp, static_cast<size_t>(width) * bpp);
    }
  }
  return true;
}

void NullRenderer::destroyTexture(TextureHandle texture) {
  m_textures.erase(texture);
  m_targetClear.erase(texture);
}

void NullRenderer::setTextureParameters(TextureHandle texture, const TextureParameters& params) {
  auto it = m_textures.find(texture);
  if (it != m_textures.end()) it->second.params = params;
}

void NullRenderer::generateMipmaps(TextureHandle texture) {
  auto it = m_textures.find(texture);
  if (it != m_textures.end()) it->second.mipmaps = true;
}

bool NullRenderer::beginRenderTarget(TextureHandle target, const Rect&, const Color4F* clearColor) {
  // Targets do not nest: a second begin before endRenderTarget() is refused and the first stays
  // active.
  if (m_activeTarget != kNoTexture || m_textures.find(target) == m_textures.end()) return false;
  m_activeTarget = target;
  // Only remembered for readPixels(); kept pixels are not changed. Without a clear colour the one
  // from an earlier pass stays.
  if (clearColor) m_targetClear[target] = *clearColor;
  return true;
}

void NullRenderer::endRenderTarget() { m_activeTarget = kNoTexture; }

bool NullRenderer::readPixels(TextureHandle texture, std::vector<uint8_t>& rgba, int& width, int& height) {
  auto it = m_textures.find(texture);
  if (it == m_textures.end()) return false;
  const TextureInfo& info = it->second;
  width = info.width;
  height = info.height;
  size_t count = static_cast<size_t>(width) * height;
  // The result has four bytes per pixel whatever the texture's format, and starts as transparent
  // black.
  rgba.assign(count * 4, 0);
  if (!info.pixels.empty()) {
    int bpp = bytesPerPixel(info.format);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* p = &info.pixels[i * bpp];
      uint8_t* q = &rgba[i * 4];
      if (bpp == 4) {
        std::memcpy(q, p, 4);
      } else if (bpp == 3) {
        q[0] = p[0]; q[1] = p[1]; q[2] = p[2]; q[3] = 255;
      } else {
        // An alpha-only pixel reads as white with that alpha: 128 gives 255, 255, 255, 128.
        q[0] = q[1] = q[2] = 255; q[3] = p[0];
      }
    }
    return true;
  }
  auto clear = m_targetClear.find(texture);
  if (clear != m_targetClear.end()) {
    Color4B c(clear->second);
    for (size_t i = 0; i < count; ++i) {
      rgba[i * 4] = c.r; rgba[i * 4 + 1] = c.g; rgba[i * 4 + 2] = c.b; rgba[i * 4 + 3] = c.a;
    }
  }
  return true;
}

const NullRenderer::TextureInfo* NullRenderer::getTexture(TextureHandle texture) const {
  auto it = m_textures.find(texture);
  // The pointer leads into a std::map, so adding other textures leaves it valid; destroying this
  // one does not.
  return it == m_textures.end() ? nullptr : &it->second;
}

}  // namespace engine
