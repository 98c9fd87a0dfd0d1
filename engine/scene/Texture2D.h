#pragma once
// A texture: its size in pixels, its size in scene units, how it is sampled, and the renderer's
// handle for it.
//
// A texture of N pixels is N / contentScale scene units wide. Textures made from artwork use the
// Director's content scale factor; textures whose pixels are already scene units (rasterized
// text, render targets) use 1.
//
// Pixels are handed to the Director's renderer when the texture is made and then dropped when
// they can be produced again (a file texture re-reads its file, a label re-rasterizes), so a
// headless run does not hold every decoded image. If the renderer is replaced, the next
// getHandle() uploads again from that source.
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Image.h"

namespace engine {

// GL filter and wrap values used with TextureParameters.
namespace gl {
constexpr uint32_t NEAREST = 9728;
constexpr uint32_t LINEAR = 9729;
constexpr uint32_t NEAREST_MIPMAP_NEAREST = 9984;
constexpr uint32_t LINEAR_MIPMAP_NEAREST = 9985;
constexpr uint32_t NEAREST_MIPMAP_LINEAR = 9986;
constexpr uint32_t LINEAR_MIPMAP_LINEAR = 9987;
constexpr uint32_t REPEAT = 10497;
constexpr uint32_t CLAMP_TO_EDGE = 33071;
}  // namespace gl

class Texture2D : public Ref {
 public:
  // Produces the texture's pixels again (for a new renderer). Returns false when it cannot.
  using PixelSource = std::function<bool(Image& out)>;

  // contentScale <= 0 means the Director's content scale factor.
  static Texture2D* createWithImage(const Image& image, float contentScale = 0.0f);
  // An empty texture for rendering into (render targets), transparent until drawn into.
  static Texture2D* createRenderTarget(int width, int height, float contentScale = 1.0f);

  bool initWithImage(const Image& image, float contentScale = 0.0f);
  // The same, taking the pixels over instead of copying them (a sheet is many megabytes).
  bool initWithImage(Image&& image, float contentScale = 0.0f);
  bool initRenderTarget(int width, int height, float contentScale = 1.0f);
  // A texture of a known size whose pixels come from `source` only when a renderer first needs
  // them (its first draw, or prefetchPixels ahead of it). With nothing to draw on, a file texture
  // is never decoded at all.
  bool initDeferred(int width, int height, PixelSource source, float contentScale = 0.0f);
  // Pixels decoded now that `source` can make again: handed over to the renderer (none kept here).
  bool initWithImageAndSource(Image&& image, PixelSource source, float contentScale = 0.0f);
  // Starts making the pixels on a worker thread when the current renderer wants them and does not
  // have them yet, so the first draw finds them ready (or waits only for the rest of the work).
  // The source must be safe to call from another thread. Does nothing otherwise.
  void prefetchPixels();
  // Whether the current renderer holds this texture's pixels (or needs none).
  bool isReadyToDraw() const;
  // Whether prefetchPixels is making them (or has made them) for the first draw to take.
  bool isPrefetched() const { return m_pending.valid(); }
  // Whether the first draw would find its pixels without waiting: on the renderer, not needed by
  // it, or made by a finished prefetch.
  bool isReadyWithoutWaiting() const;
  // Gives back the renderer's copy of pixels the source can make again (a sheet of a screen not
  // shown now): the next draw, or prefetchPixels ahead of it, makes them again. A prefetch still
  // running is waited for and its pixels dropped. False, with nothing done, for render targets and
  // textures without a source.
  bool releasePixels();
  // How many draws so far had to make a texture's pixels on the spot or wait for a prefetch still
  // running: each one a frame late by a decode. Counted on the main thread.
  static unsigned long getDrawsThatWaitedForPixels();

  int getPixelsWide() const { return m_pixelsWide; }
  int getPixelsHigh() const { return m_pixelsHigh; }
  Size getContentSizeInPixels() const { return Size(static_cast<float>(m_pixelsWide), static_cast<float>(m_pixelsHigh)); }
  Size getContentSize() const { return getContentSizeInPixels() / m_contentScale; }
  float getContentScale() const { return m_contentScale; }
  bool hasPremultipliedAlpha() const { return m_premultiplied; }
  bool isRenderTarget() const { return m_renderTarget; }

  // Sampling. Stored here and passed to the renderer whenever the texture is (re)made.
  void setTexParameters(const TextureParameters& params);
  const TextureParameters& getTexParameters() const { return m_params; }
  // Linear filtering (keeps mipmap sampling for minification when the texture has mipmaps).
  void setAntiAliasTexParameters();
  // Nearest filtering, likewise.
  void setAliasTexParameters();
  void generateMipmap();
  bool hasMipmaps() const { return m_mipmaps; }

  // The renderer's texture, made on the Director's renderer if it is not there yet. kNoTexture
  // when there is no renderer or the pixels cannot be had.
  TextureHandle getHandle();
  // The handle if the texture is on the current renderer now, else kNoTexture; makes nothing.
  TextureHandle peekHandle() const;

  // Where the pixels come from after they were dropped. Without a source the texture keeps a
  // copy of its pixels.
  void setPixelSource(PixelSource source);

  // The file the texture was loaded from (empty for textures made in memory).
  const std::string& getPath() const { return m_path; }
  void setPath(const std::string& path) { m_path = path; }

  // Bytes this texture holds in memory itself (not what the renderer holds).
  size_t getRetainedPixelBytes() const { return m_pixels.getData().size(); }

  Texture2D() = default;
  ~Texture2D() override;

 private:
  // A texture of that size with no pixels yet; false for a size out of range.
  bool resetWithoutPixels(int width, int height, float contentScale, bool renderTarget);
  bool upload(Renderer* renderer, const Image* image);
  // Uploads pixels the texture will not keep, handing the buffer over.
  bool uploadAndDrop(Renderer* renderer, Image&& image);
  // Takes a new handle of the renderer's (false, with a log line, for none).
  bool adoptHandle(Renderer* renderer, TextureHandle handle);
  void releaseHandle();
  void applyParameters();

  // Each draw asks for the handle and the size: next to each other, one line of the cache.
  TextureHandle m_handle = kNoTexture;
  Renderer* m_owner = nullptr;  // the renderer m_handle belongs to
  int m_pixelsWide = 0;
  int m_pixelsHigh = 0;
  float m_contentScale = 1.0f;
  bool m_premultiplied = true;
  bool m_renderTarget = false;
  bool m_mipmaps = false;
  TextureParameters m_params;
  std::string m_path;

  Image m_pixels;  // kept only while no source can make them again
  PixelSource m_source;
  std::future<Image> m_pending;  // pixels being made by prefetchPixels
};

}  // namespace engine
