#pragma once
// The headless renderer: draws nothing and records what was submitted, so tests can check what
// a frame would show and in which order.
#include <map>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer : public Renderer {
 public:
  struct TextureInfo {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::RGBA8888;
    TextureParameters params;
    bool mipmaps = false;
    std::vector<uint8_t> pixels;  // kept only with setKeepPixels(true)
  };

  void beginFrame(const Color4F& clearColor) override;
  void submit(const RenderCommand& command) override;
  void endFrame() override;

  TextureHandle createTexture(int width, int height, PixelFormat format, const void* pixels) override;
  bool updateTexture(TextureHandle texture, int x, int y, int width, int height, const void* pixels) override;
  void destroyTexture(TextureHandle texture) override;
  void setTextureParameters(TextureHandle texture, const TextureParameters& params) override;
  void generateMipmaps(TextureHandle texture) override;

  bool beginRenderTarget(TextureHandle target, const Rect& viewport, const Color4F* clearColor) override;
  void endRenderTarget() override;
  // Gives the kept pixels when there are some, else a buffer of the texture's size filled with
  // the last clear colour of that target (transparent black by default).
  bool readPixels(TextureHandle texture, std::vector<uint8_t>& rgba, int& width, int& height) override;

  // Commands of the frame being built (between beginFrame and endFrame) ...
  const std::vector<RenderCommand>& currentFrame() const { return m_current; }
  // ... and of the last completed frame.
  const std::vector<RenderCommand>& lastFrame() const { return m_last; }
  // The submitting nodes of the last frame, in draw order (scissor commands left out).
  std::vector<const void*> lastFrameNodes() const;
  unsigned getFrameCount() const { return m_frames; }
  unsigned long long getTotalSubmitted() const { return m_totalSubmitted; }

  void setKeepPixels(bool keep) { m_keepPixels = keep; }
  bool wantsPixels() const override { return m_keepPixels; }
  const TextureInfo* getTexture(TextureHandle texture) const;
  size_t getTextureCount() const { return m_textures.size(); }
  // Bytes of pixels kept for all textures (with setKeepPixels(true)).
  size_t getKeptPixelBytes() const {
    size_t bytes = 0;
    for (const auto& entry : m_textures) bytes += entry.second.pixels.size();
    return bytes;
  }
  int getScissorDepth() const { return m_scissorDepth; }

 private:
  std::vector<RenderCommand> m_current;
  std::vector<RenderCommand> m_last;
  std::map<TextureHandle, TextureInfo> m_textures;
  std::map<TextureHandle, Color4F> m_targetClear;
  TextureHandle m_nextTexture = 1;
  TextureHandle m_activeTarget = kNoTexture;
  unsigned m_frames = 0;
  unsigned long long m_totalSubmitted = 0;
  int m_scissorDepth = 0;
  bool m_keepPixels = false;
};

}  // namespace engine
