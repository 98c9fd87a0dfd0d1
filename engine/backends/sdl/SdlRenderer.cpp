#include "engine/backends/sdl/SdlRenderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/backends/sdl/RasterQueue.h"
#include "engine/backends/sdl/SoftwareRasterizer.h"
#include "engine/backends/sdl/X11ShmPresenter.h"
#include "engine/base/Log.h"
#include "engine/platform/ProcessMemory.h"
#include "engine/scene/Image.h"

namespace engine {
namespace {

constexpr uint32_t kGlRepeat = 10497;
constexpr uint32_t kGlNearest = 9728;

// Four bytes R, G, B, A in memory, whatever the machine's byte order.
constexpr Uint32 kRgbaFormat = SDL_PIXELFORMAT_RGBA32;

void unpremultiply(uint8_t* px, size_t count) {
  for (size_t i = 0; i < count; ++i, px += 4) {
    const unsigned a = px[3];
    if (a == 0 || a == 255) continue;
    for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>(std::min(255u, (px[c] * 255u + a / 2) / a));
  }
}

// Whatever the engine hands over becomes RGBA (BGRA with `bgra`): alpha-only textures are white
// with that alpha (premultiplied, like everything else the caches make), RGB ones opaque.
std::vector<uint8_t> toRgba(int width, int height, PixelFormat format, const void* pixels, bool bgra) {
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint8_t> rgba(count * 4, 0);
  if (pixels == nullptr) return rgba;
  const uint8_t* src = static_cast<const uint8_t*>(pixels);
  switch (format) {
    case PixelFormat::RGBA8888:
      if (bgra) {
        FrameScaler::swapRedAndBlue(src, rgba.data(), count);
      } else {
        std::memcpy(rgba.data(), src, count * 4);
      }
      break;
    case PixelFormat::RGB888:
      for (size_t i = 0; i < count; ++i) {
        rgba[i * 4 + (bgra ? 2 : 0)] = src[i * 3 + 0];
        rgba[i * 4 + 1] = src[i * 3 + 1];
        rgba[i * 4 + (bgra ? 0 : 2)] = src[i * 3 + 2];
        rgba[i * 4 + 3] = 255;
      }
      break;
    case PixelFormat::A8:
      for (size_t i = 0; i < count; ++i) std::memset(&rgba[i * 4], src[i], 4);
      break;
  }
  return rgba;
}

inline uint8_t toByte(float f) {
  return static_cast<uint8_t>(f <= 0.0f ? 0 : f >= 1.0f ? 255 : static_cast<int>(f * 255.0f + 0.5f));
}

RasterSurface surfaceOf(SdlRenderer::Bitmap& bitmap) {
  RasterSurface surface;
  surface.rgba = bitmap.rgba.data();
  surface.width = bitmap.width;
  surface.height = bitmap.height;
  return surface;
}

// The largest rectangle of texels within `region` (texels, x1/y1 exclusive) that are all opaque;
// empty when none is. The whole region when all of it is.
RasterClip largestOpaqueRect(const SdlRenderer::Bitmap& tex, const RasterClip& region) {
  const int width = region.x1 - region.x0;
  // Per column, how many opaque texels end at the current row; the largest rectangle under that
  // histogram, row after row.
  std::vector<int> run(static_cast<size_t>(width) + 1, 0);
  std::vector<int> stack;
  RasterClip best{0, 0, 0, 0};
  int64_t bestSize = 0;
  for (int y = region.y0; y < region.y1; ++y) {
    const uint8_t* alpha = &tex.rgba[(static_cast<size_t>(y) * tex.width + region.x0) * 4 + 3];
    for (int x = 0; x < width; ++x) run[static_cast<size_t>(x)] = alpha[static_cast<size_t>(x) * 4] == 255 ? run[static_cast<size_t>(x)] + 1 : 0;
    stack.clear();
    for (int x = 0; x <= width; ++x) {
      const int h = x < width ? run[static_cast<size_t>(x)] : 0;
      while (!stack.empty() && run[static_cast<size_t>(stack.back())] >= h) {
        const int top = run[static_cast<size_t>(stack.back())];
        stack.pop_back();
        const int left = stack.empty() ? 0 : stack.back() + 1;
        const int64_t size = static_cast<int64_t>(top) * (x - left);
        if (size > bestSize) {
          bestSize = size;
          best = RasterClip{region.x0 + left, y + 1 - top, region.x0 + x, y + 1};
        }
      }
      stack.push_back(x);
    }
  }
  return best;
}

RasterTexture rasterTextureOf(const SdlRenderer::Bitmap& bitmap, TextureHandle handle) {
  RasterTexture texture;
  texture.rgba = bitmap.rgba.data();
  texture.width = bitmap.width;
  texture.height = bitmap.height;
  texture.repeatU = bitmap.params.wrapS == kGlRepeat;
  texture.repeatV = bitmap.params.wrapT == kGlRepeat;
  texture.nearest = bitmap.params.magFilter == kGlNearest;
  texture.identity = static_cast<uint64_t>(handle) << 32 | bitmap.version;
  return texture;
}

// A colour's bytes, red and blue traded with `bgra`.
void toBytes(const Color4F& color, uint8_t* px, bool bgra) {
  px[bgra ? 2 : 0] = toByte(color.r);
  px[1] = toByte(color.g);
  px[bgra ? 0 : 2] = toByte(color.b);
  px[3] = toByte(color.a);
}

// A 32-bit window surface's pixels and their layout.
WindowPixels windowPixelsOf(SDL_Surface* surface) {
  WindowPixels out;
  out.pixels = static_cast<uint8_t*>(surface->pixels);
  out.pitch = surface->pitch;
  out.width = surface->w;
  out.height = surface->h;
  out.redShift = surface->format->Rshift;
  out.greenShift = surface->format->Gshift;
  out.blueShift = surface->format->Bshift;
  out.alphaMask = surface->format->Amask;
  return out;
}

void fill(SdlRenderer::Bitmap& bitmap, const Color4F& color, bool bgra) {
  uint8_t px[4];
  toBytes(color, px, bgra);
  fillRect(surfaceOf(bitmap), RasterClip{0, 0, bitmap.width, bitmap.height}, px);
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    engine::log("SdlRenderer: bad offscreen size %dx%d", width, height);
    return nullptr;
  }
  return std::unique_ptr<SdlRenderer>(new SdlRenderer(width, height));
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, bool vsync, int frameWidth,
                                                          int frameHeight) {
  if (window == nullptr) return nullptr;
  if (frameWidth < 0 || frameHeight < 0 || frameWidth > 16384 || frameHeight > 16384 ||
      (frameWidth > 0) != (frameHeight > 0)) {
    engine::log("SdlRenderer: bad frame size %dx%d", frameWidth, frameHeight);
    return nullptr;
  }
  // The frame is finished in memory; all the window needs is a copy of it. The window's own
  // framebuffer (shared memory on X11) does that without loading a GL driver, which would double
  // the game's memory and spend a core copying one texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  std::string why;
  if (std::unique_ptr<X11ShmPresenter> shm = X11ShmPresenter::create(window, why)) {
    int outW = 0, outH = 0;
    SDL_GetWindowSizeInPixels(window, &outW, &outH);
    const int w = frameWidth > 0 ? frameWidth : outW, h = frameHeight > 0 ? frameHeight : outH;
    const WindowPixels& image = shm->pixels();
    const bool bgra = image.redShift == 16 && image.greenShift == 8 && image.blueShift == 0;
    const Letterbox box = Letterbox::fit(w, h, outW, outH);
    std::unique_ptr<SdlRenderer> r(new SdlRenderer(w, h, false));
    r->m_window = window;
    r->m_shm = std::move(shm);
    r->m_bgra = bgra;
    r->m_letterbox = box;
    // The image starts cleared, as a buffer of our own would.
    if (r->canDrawIntoImage(box)) {
      r->m_screenInImage = true;
    } else {
      r->m_screen.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    }
    return r;
  }
  engine::log("SdlRenderer: showing frames through SDL's window surface (%s)", why.c_str());
  if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
    const int w = frameWidth > 0 ? frameWidth : surface->w, h = frameHeight > 0 ? frameHeight : surface->h;
    std::unique_ptr<SdlRenderer> r(new SdlRenderer(w, h));
    r->m_window = window;
    // In the window's order, the copy to it moves no bytes around.
    const SDL_PixelFormat* format = surface->format;
    r->m_bgra = format->BytesPerPixel == 4 && format->Rshift == 16 && format->Gshift == 8 && format->Bshift == 0;
    r->m_letterbox = Letterbox::fit(w, h, surface->w, surface->h);
    return r;
  }
  engine::log("SdlRenderer: no window framebuffer (%s), presenting through SDL's renderer", SDL_GetError());
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    engine::log("SdlRenderer: cannot make a renderer for the window: %s", SDL_GetError());
    return nullptr;
  }
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer, &outW, &outH);
  const int w = frameWidth > 0 ? frameWidth : outW, h = frameHeight > 0 ? frameHeight : outH;
  SDL_Texture* presented = SDL_CreateTexture(renderer, kRgbaFormat, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (presented == nullptr) {
    engine::log("SdlRenderer: cannot make the window's frame texture: %s", SDL_GetError());
    SDL_DestroyRenderer(renderer);
    return nullptr;
  }
  // SDL keeps the aspect and draws the bars itself here.
  SDL_SetTextureScaleMode(presented, SDL_ScaleModeLinear);
  SDL_RenderSetLogicalSize(renderer, w, h);
  std::unique_ptr<SdlRenderer> r(new SdlRenderer(w, h));
  r->m_renderer = renderer;
  r->m_presented = presented;
  r->m_letterbox = Letterbox::fit(w, h, outW, outH);
  return r;
}

SdlRenderer::SdlRenderer(int width, int height, bool ownScreen) {
  m_screen.width = width;
  m_screen.height = height;
  if (ownScreen) m_screen.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  m_sceneWidth = static_cast<float>(width);
  m_sceneHeight = static_cast<float>(height);
  m_viewport = m_screenViewport = Rect(0, 0, m_sceneWidth, m_sceneHeight);
  m_screenQueue.reset(new RasterQueue(RasterQueue::defaultThreadCount()));
  m_letterbox = Letterbox::fit(width, height, width, height);
}

SdlRenderer::~SdlRenderer() {
  m_screenQueue.reset();
  m_textures.clear();
  if (m_presented) SDL_DestroyTexture(m_presented);
  if (m_renderer) SDL_DestroyRenderer(m_renderer);
}

void SdlRenderer::setSceneSize(float width, float height) {
  if (width <= 0 || height <= 0) return;
  m_sceneWidth = width;
  m_sceneHeight = height;
  m_screenViewport = Rect(0, 0, width, height);
  if (m_activeTarget == kNoTexture) m_viewport = m_screenViewport;
}

void SdlRenderer::warnOnce(const std::string& what) {
  if (std::find(m_warned.begin(), m_warned.end(), what) != m_warned.end()) return;
  m_warned.push_back(what);
  engine::log("SdlRenderer: %s", what.c_str());
}

SdlRenderer::Bitmap& SdlRenderer::output() {
  if (m_activeTarget != kNoTexture) {
    if (Bitmap* target = find(m_activeTarget)) return *target;
  }
  return m_screen;
}

// --- frame -------------------------------------------------------------------------------------

void SdlRenderer::beginFrame(const Color4F& clearColor) {
  if (m_activeTarget != kNoTexture) endRenderTarget();
  m_viewport = m_screenViewport;
  m_clipStack.clear();
  // A frame never shown leaves the screen as the last one that was.
  if (skipsThisFrame()) return;
  uint8_t px[4];
  toBytes(Color4F(clearColor.r, clearColor.g, clearColor.b, 1.0f), px, m_bgra);
  m_screenQueue->clearTo(px);
}

uint8_t* SdlRenderer::screenPixels() { return m_screenInImage ? m_shm->pixels().pixels : m_screen.rgba.data(); }

RasterSurface SdlRenderer::screenSurface() {
  // The server may still be reading the last update out of the image: drawing waits for it (by
  // the next frame it has normally long finished).
  if (m_screenInImage) m_shm->acquire();
  RasterSurface surface;
  surface.rgba = screenPixels();
  surface.width = m_screen.width;
  surface.height = m_screen.height;
  return surface;
}

bool SdlRenderer::canDrawIntoImage(const Letterbox& box) const {
  if (!m_shm) return false;
  const WindowPixels& image = m_shm->pixels();
  // One pixel per pixel over the whole window, rows without padding, the frame's channel order,
  // and no alpha the window would show (a depth-24 window ignores the fourth byte).
  const bool sameOrder = image.greenShift == 8 && (m_bgra ? image.redShift == 16 && image.blueShift == 0
                                                          : image.redShift == 0 && image.blueShift == 16);
  return image.pixels != nullptr && box.isIdentity() && box.coversOutput() && image.width == m_screen.width &&
         image.height == m_screen.height && image.pitch == m_screen.width * 4 && image.alphaMask == 0 && sameOrder;
}

void SdlRenderer::moveScreenIntoImage() {
  if (m_screenInImage) return;
  const WindowPixels& image = m_shm->acquire();
  std::memcpy(image.pixels, m_screen.rgba.data(), m_screen.rgba.size());
  // The buffer's 3.6 MB go back to the system.
  std::vector<uint8_t>().swap(m_screen.rgba);
  m_screenInImage = true;
}

void SdlRenderer::moveScreenOutOfImage() {
  if (!m_screenInImage) return;
  const size_t bytes = static_cast<size_t>(m_screen.width) * m_screen.height * 4;
  m_screen.rgba.resize(bytes);
  std::memcpy(m_screen.rgba.data(), m_shm->pixels().pixels, bytes);
  m_screenInImage = false;
  m_showWholeFrame = true;
}

void SdlRenderer::toOwnOrder(uint8_t* px, size_t pixels) const {
  if (m_bgra) FrameScaler::swapRedAndBlue(px, px, pixels);
}

void SdlRenderer::flushScreen() {
  if (m_screenQueue->empty()) return;
  // Part of a frame drawn early: the whole frame is drawn and shown.
  m_screenQueue->flush(screenSurface(), false);
  m_partialFrame = true;
  m_retired.clear();
}

void SdlRenderer::setBarColour(uint8_t r, uint8_t g, uint8_t b) {
  m_barColour[0] = r;
  m_barColour[1] = g;
  m_barColour[2] = b;
  m_showWholeFrame = true;
  if (m_renderer != nullptr) SDL_SetRenderDrawColor(m_renderer, r, g, b, 255);
}

void SdlRenderer::presentToWindow() {
  SDL_Window* window = static_cast<SDL_Window*>(m_window);
  if (m_shm && m_shm->failed()) {
    warnOnce("the X server refused the shared image; showing frames through SDL's window surface");
    // Our side of the image is still there to copy the frame out of.
    moveScreenOutOfImage();
    m_shm.reset();
    m_showWholeFrame = true;
  }
  // The window's pixels: the shared image, else SDL's surface (which a resized window gets anew
  // from SDL here).
  SDL_Surface* surface = nullptr;
  int outW = 0, outH = 0;
  if (m_shm) {
    SDL_GetWindowSizeInPixels(window, &outW, &outH);
    // The image is about to be remade at the window's new size: the frame leaves it first.
    if (m_screenInImage && (std::max(1, outW) != m_shm->pixels().width || std::max(1, outH) != m_shm->pixels().height)) {
      moveScreenOutOfImage();
    }
    bool ok = true;
    if (m_shm->resize(std::max(1, outW), std::max(1, outH), ok)) m_showWholeFrame = true;
    if (!ok) {
      warnOnce("no shared image for the resized window; showing frames through SDL's window surface");
      m_shm.reset();
      m_showWholeFrame = true;
    }
  }
  if (!m_shm) {
    surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0) {
      warnOnce(std::string("cannot show the frame in the window: ") + SDL_GetError());
      return;
    }
    outW = surface->w;
    outH = surface->h;
  }
  const Letterbox box = Letterbox::fit(m_screen.width, m_screen.height, outW, outH);
  const bool moved = box.outputWidth != m_letterbox.outputWidth || box.outputHeight != m_letterbox.outputHeight;
  m_letterbox = box;
  // Back to one pixel per pixel: the frame goes into the image, and the whole of it is shown.
  if (!m_screenInImage && canDrawIntoImage(box)) {
    moveScreenIntoImage();
    m_showWholeFrame = true;
  }
  // What changed since the window was updated: the tiles this frame drew, unless the window lost
  // its copy or part of the frame was drawn early (then all of it, bars included).
  const bool whole = m_showWholeFrame || moved || m_partialFrame ||
                     m_screenQueue->lastDrawnTiles() >= m_screenQueue->lastTileCount();
  m_showWholeFrame = false;
  const bool scaled = !box.isIdentity() || !box.coversOutput();
  std::vector<RasterClip>& areas = m_windowAreas;  // window pixels of the picture to write
  areas.clear();
  if (whole) {
    areas.push_back(RasterClip{box.x, box.y, box.x + box.width, box.y + box.height});
  } else {
    areas = m_screenQueue->lastDrawnAreas();
    FrameScaler::joinAreas(areas);
    if (scaled) {
      for (RasterClip& area : areas) area = box.frameAreaToOutput(area);
    }
  }
  if (areas.empty()) return;  // the window already shows this frame
  if (m_screenInImage) {
    // The frame was drawn where the window reads it.
    m_shm->put(areas);
    return;
  }
  WindowPixels out;
  if (m_shm) {
    out = m_shm->acquire();
  } else {
    out = windowPixelsOf(surface);
  }
  // Straight into the window's pixels when they are 32-bit; else through an RGBA copy that SDL
  // converts.
  const bool direct = surface == nullptr || surface->format->BytesPerPixel == 4;
  if (!direct) {
    m_scaledScratch.resize(static_cast<size_t>(outW) * outH * 4);
    out.pixels = m_scaledScratch.data();
    out.pitch = outW * 4;
    out.redShift = 0;
    out.greenShift = 8;
    out.blueShift = 16;
    out.alphaMask = 0xFF000000u;
  }
  std::vector<RasterClip>& shown = m_shownAreas;
  shown = areas;
  if (whole && scaled) {
    FrameScaler::fillBars(box, m_barColour, out);
    for (const RasterClip& bar : FrameScaler::bars(box)) shown.push_back(bar);
  }
  // The frame's red and blue are where the renderer keeps them.
  WindowPixels frameOut = out;
  if (m_bgra) std::swap(frameOut.redShift, frameOut.blueShift);
  for (const RasterClip& area : areas) {
    if (scaled) {
      m_scaler.show(m_screen.rgba.data(), box, area, frameOut);
    } else {
      FrameScaler::copy(m_screen.rgba.data(), m_screen.width, area, frameOut);
    }
  }
  if (m_shm) {
    m_shm->put(shown);
    return;
  }
  std::vector<SDL_Rect>& rects = m_windowRects;
  rects.clear();
  for (const RasterClip& area : shown) {
    const int w = area.x1 - area.x0, h = area.y1 - area.y0;
    if (w <= 0 || h <= 0) continue;
    if (!direct) {
      const SDL_PixelFormat* format = surface->format;
      const uint8_t* from = m_scaledScratch.data() + (static_cast<size_t>(area.y0) * outW + area.x0) * 4;
      uint8_t* to = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(area.y0) * surface->pitch +
                    static_cast<size_t>(area.x0) * format->BytesPerPixel;
      if (SDL_ConvertPixels(w, h, kRgbaFormat, from, outW * 4, format->format, to, surface->pitch) != 0) {
        warnOnce(std::string("cannot show the frame in the window: ") + SDL_GetError());
        return;
      }
    }
    rects.push_back(SDL_Rect{area.x0, area.y0, w, h});
  }
  if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
}

void SdlRenderer::presentThroughRenderer() {
  SDL_UpdateTexture(m_presented, nullptr, m_screen.rgba.data(), m_screen.width * 4);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(m_renderer, &outW, &outH);
  m_letterbox = Letterbox::fit(m_screen.width, m_screen.height, outW, outH);
  SDL_SetRenderDrawColor(m_renderer, m_barColour[0], m_barColour[1], m_barColour[2], 255);
  SDL_RenderClear(m_renderer);
  SDL_RenderCopy(m_renderer, m_presented, nullptr, nullptr);
  SDL_RenderPresent(m_renderer);
}

void SdlRenderer::setRasterThreads(int threads) {
  flushScreen();
  const size_t budget = m_screenQueue->keptLayerBudget();
  m_screenQueue.reset(new RasterQueue(threads));
  m_screenQueue->setReuseTiles(m_reuseTiles);
  m_screenQueue->setKeptLayerBudget(budget);
}

int SdlRenderer::getRasterThreads() const { return m_screenQueue->threadCount(); }

void SdlRenderer::setReuseUnchangedTiles(bool reuse) {
  m_reuseTiles = reuse;
  m_screenQueue->setReuseTiles(reuse);
}

int SdlRenderer::getLastDrawnTiles() const { return m_screenQueue->lastDrawnTiles(); }

int SdlRenderer::getTileCount() const { return m_screenQueue->lastTileCount(); }

int SdlRenderer::getLastTilesFromKeptLayers() const { return m_screenQueue->lastTilesFromKeptLayers(); }
size_t SdlRenderer::getTexturePixelBytes() const {
  size_t bytes = 0;
  for (const TextureSlot& slot : m_textures) bytes += slot.bitmap.rgba.size();
  return bytes;
}
void SdlRenderer::setKeptLayerBudget(size_t bytes) { m_screenQueue->setKeptLayerBudget(bytes); }
size_t SdlRenderer::getKeptLayerBytes() const { return m_screenQueue->keptLayerBytes(); }

void SdlRenderer::endFrame() {
  if (m_activeTarget != kNoTexture) endRenderTarget();
  if (!skipsThisFrame()) m_screenQueue->flush(screenSurface(), true);
  m_retired.clear();
  const auto showStart = m_timingShow ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
  if (m_window != nullptr && m_presenting) presentToWindow();
  m_partialFrame = false;
  if (m_renderer != nullptr && m_presenting) presentThroughRenderer();
  if (m_timingShow) {
    m_lastShowSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - showStart).count();
  }
  finishFrameStatistics();
}

void SdlRenderer::submit(const RenderCommand& command) {
  switch (command.type) {
    case RenderCommandType::PushScissor: {
      // The world rectangle in output pixels (y down), intersected with the clip in force.
      const Bitmap& out = output();
      const float sx = out.width / m_viewport.size.width;
      const float sy = out.height / m_viewport.size.height;
      const float left = (command.scissor.origin.x - m_viewport.origin.x) * sx;
      const float right = left + command.scissor.size.width * sx;
      const float top = out.height - (command.scissor.origin.y + command.scissor.size.height - m_viewport.origin.y) * sy;
      const float bottom = top + command.scissor.size.height * sy;
      float x0 = std::round(left), x1 = std::round(right), y0 = std::round(top), y1 = std::round(bottom);
      if (!m_clipStack.empty()) {
        const Rect& outer = m_clipStack.back();
        x0 = std::max(x0, outer.origin.x);
        y0 = std::max(y0, outer.origin.y);
        x1 = std::min(x1, outer.origin.x + outer.size.width);
        y1 = std::min(y1, outer.origin.y + outer.size.height);
      }
      m_clipStack.push_back(Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)));
      return;
    }
    case RenderCommandType::PopScissor:
      if (!m_clipStack.empty()) m_clipStack.pop_back();
      return;
    case RenderCommandType::Triangles:
    case RenderCommandType::Quads:
      draw(command);
      return;
  }
}

void SdlRenderer::draw(const RenderCommand& command) {
  if (command.vertices.empty()) return;
  // A catch-up step of the desktop loop is never shown: its screen needs no pixels.
  if (skipsThisFrame() && m_activeTarget == kNoTexture) return;
  Bitmap* tex = command.texture != kNoTexture ? find(command.texture) : nullptr;
  if (command.texture != kNoTexture && (tex == nullptr || command.texture == m_activeTarget)) {
    warnOnce("a command names a texture this renderer does not have (or the open target)");
    return;
  }
  Bitmap& out = output();
  RasterClip clip{0, 0, out.width, out.height};
  if (!m_clipStack.empty()) {
    const Rect& r = m_clipStack.back();
    clip.x0 = std::max(0, static_cast<int>(r.origin.x));
    clip.y0 = std::max(0, static_cast<int>(r.origin.y));
    clip.x1 = std::min(out.width, static_cast<int>(r.origin.x + r.size.width));
    clip.y1 = std::min(out.height, static_cast<int>(r.origin.y + r.size.height));
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
  }

  const float sx = out.width / m_viewport.size.width;
  const float sy = out.height / m_viewport.size.height;
  m_points.clear();
  m_points.reserve(command.vertices.size());
  for (const Vertex& v : command.vertices) {
    RasterVertex p;
    p.x = (v.position.x - m_viewport.origin.x) * sx;
    p.y = out.height - (v.position.y - m_viewport.origin.y) * sy;
    p.c[m_bgra ? 2 : 0] = v.color.r;
    p.c[1] = v.color.g;
    p.c[m_bgra ? 0 : 2] = v.color.b;
    p.c[3] = v.color.a;
    p.u = v.texCoords.u;
    p.v = v.texCoords.v;
    m_points.push_back(p);
  }
  const std::vector<uint16_t>& indices = command.indices;
  const size_t count = m_points.size();
  if (!indices.empty()) {
    for (uint16_t i : indices) {
      if (i >= count) {
        warnOnce("a command has indices past its vertices");
        return;
      }
    }
  }
  RasterTexture texture;
  if (tex != nullptr) texture = rasterTextureOf(*tex, command.texture);
  const RasterTexture* sampled = tex != nullptr ? &texture : nullptr;
  // The screen's triangles wait for the end of the frame, when several threads fill them; a
  // render target's are filled at once (what is drawn next may read them).
  const bool toScreen = m_activeTarget == kNoTexture;
  if (toScreen) m_screenQueue->beginBatch(clip, sampled, command.blend);
  const RasterSurface surface = surfaceOf(out);
  auto triangle = [&](size_t ia, size_t ib, size_t ic) {
    if (toScreen) {
      m_screenQueue->addTriangle(m_points[ia], m_points[ib], m_points[ic]);
    } else {
      rasterizeTriangle(surface, clip, m_points[ia], m_points[ib], m_points[ic], sampled, command.blend);
    }
  };
  // A quad (four vertices as two triangles, the way sprites come) that paints opaque pixels
  // lets the tiles it covers skip what lies under it.
  auto quadAt = [&](size_t first) {
    triangle(first, first + 1, first + 2);
    triangle(first + 2, first + 1, first + 3);
    RasterClip opaque;
    if (toScreen && m_skipHidden && opaqueQuadArea(&m_points[first], tex, command.blend, clip, opaque)) {
      m_screenQueue->markLastPairOpaque(opaque);
    }
  };
  if (!indices.empty()) {
    for (size_t t = 0; t + 2 < indices.size();) {
      const uint16_t* i = &indices[t];
      if (t + 5 < indices.size() && static_cast<size_t>(i[0]) + 3 < count && i[1] == i[0] + 1 && i[2] == i[0] + 2 &&
          i[3] == i[0] + 2 && i[4] == i[0] + 1 && i[5] == i[0] + 3) {
        quadAt(i[0]);
        t += 6;
      } else {
        triangle(i[0], i[1], i[2]);
        t += 3;
      }
    }
  } else if (command.type == RenderCommandType::Quads) {
    for (size_t q = 0; q + 3 < count; q += 4) quadAt(q);
  } else {
    for (size_t t = 0; t + 2 < count; t += 3) triangle(t, t + 1, t + 2);
  }
  countDraw(count);
}

bool SdlRenderer::opaqueQuadArea(const RasterVertex* q, Bitmap* tex, const BlendFunc& blend, const RasterClip& clip,
                                 RasterClip& area) {
  const bool overOrReplace = (blend.src == 1 && (blend.dst == 771 || blend.dst == 0)) || (blend.src == 770 && blend.dst == 771);
  if (!overOrReplace) return false;
  for (int i = 0; i < 4; ++i) {
    if (std::memcmp(q[i].c, q[0].c, 4) != 0) return false;
  }
  if (q[0].c[3] != 255) return false;
  // An upright rectangle, each corner once, its texture laid straight across it.
  const float left = std::min({q[0].x, q[1].x, q[2].x, q[3].x}), right = std::max({q[0].x, q[1].x, q[2].x, q[3].x});
  const float top = std::min({q[0].y, q[1].y, q[2].y, q[3].y}), bottom = std::max({q[0].y, q[1].y, q[2].y, q[3].y});
  // Only worth the look when it could hide a whole tile.
  if (!(right - left >= 64.0f && bottom - top >= 32.0f)) return false;
  int corners = 0;
  for (int i = 0; i < 4; ++i) {
    const bool atRight = q[i].x == right, atBottom = q[i].y == bottom;
    if ((!atRight && q[i].x != left) || (!atBottom && q[i].y != top)) return false;
    corners |= 1 << (int(atRight) | int(atBottom) << 1);
    for (int j = 0; j < i; ++j) {
      if (tex != nullptr && ((q[j].x == q[i].x && q[j].u != q[i].u) || (q[j].y == q[i].y && q[j].v != q[i].v))) return false;
    }
  }
  if (corners != 0xF) return false;
  // Pixels whose centres lie well inside; those within the clip are the ones it covers. The
  // texels are looked at for the whole quad, so that a sprite sliding in under a clip is looked
  // at once, not once a frame.
  const RasterClip inside{static_cast<int>(std::floor(left)) + 1, static_cast<int>(std::floor(top)) + 1,
                          static_cast<int>(std::ceil(right)) - 1, static_cast<int>(std::ceil(bottom)) - 1};
  area.x0 = std::max(clip.x0, inside.x0);
  area.y0 = std::max(clip.y0, inside.y0);
  area.x1 = std::min(clip.x1, inside.x1);
  area.y1 = std::min(clip.y1, inside.y1);
  if (area.x0 >= area.x1 || area.y0 >= area.y1) return false;
  if (tex == nullptr) return true;
  // Every texel sampled for those pixels (with its neighbour for filtering) must be opaque. (The
  // outermost pixels of a sheet's frame often blend with the transparent gap around it.)
  float uLeft = 0, uRight = 0, vTop = 0, vBottom = 0;
  for (int i = 0; i < 4; ++i) {
    (q[i].x == left ? uLeft : uRight) = q[i].u;
    (q[i].y == top ? vTop : vBottom) = q[i].v;
  }
  auto texelU = [&](float x) { return (uLeft + (x - left) / (right - left) * (uRight - uLeft)) * tex->width; };
  auto texelV = [&](float y) { return (vTop + (y - top) / (bottom - top) * (vBottom - vTop)) * tex->height; };
  const float ua = texelU(inside.x0 + 0.5f), ub = texelU(inside.x1 - 0.5f);
  const float va = texelV(inside.y0 + 0.5f), vb = texelV(inside.y1 - 0.5f);
  const float u0 = std::min(ua, ub), u1 = std::max(ua, ub), v0 = std::min(va, vb), v1 = std::max(va, vb);
  if (!(u0 > -1e6f && u1 < 1e6f && v0 > -1e6f && v1 < 1e6f)) return false;
  // A little slack for the rasterizer's own rounding of where each pixel samples.
  constexpr float kSlack = 1.0f / 32;
  int x0 = static_cast<int>(std::floor(u0 - 0.5f - kSlack)), x1 = static_cast<int>(std::floor(u1 + 0.5f + kSlack));
  int y0 = static_cast<int>(std::floor(v0 - 0.5f - kSlack)), y1 = static_cast<int>(std::floor(v1 + 0.5f + kSlack));
  const bool repeatU = tex->params.wrapS == kGlRepeat, repeatV = tex->params.wrapT == kGlRepeat;
  if ((repeatU && (x0 < 0 || x1 >= tex->width)) || (repeatV && (y0 < 0 || y1 >= tex->height))) return false;
  x0 = std::max(0, x0);
  y0 = std::max(0, y0);
  x1 = std::min(tex->width - 1, x1);
  y1 = std::min(tex->height - 1, y1);
  if (x0 > x1 || y0 > y1) return false;
  // The opaque part is looked for in the texels the quad's texture coordinates span (its frame
  // of a sheet), which stay the same however it moves or grows on the screen: a round button
  // pulsing on the title, a board tile falling, each is looked at once.
  const RasterClip frame{std::max(0, static_cast<int>(std::floor(std::min(uLeft, uRight) * tex->width))),
                         std::max(0, static_cast<int>(std::floor(std::min(vTop, vBottom) * tex->height))),
                         std::min(tex->width, static_cast<int>(std::ceil(std::max(uLeft, uRight) * tex->width))),
                         std::min(tex->height, static_cast<int>(std::ceil(std::max(vTop, vBottom) * tex->height)))};
  if (frame.x0 >= frame.x1 || frame.y0 >= frame.y1) return false;
  std::vector<OpaqueRegion>& known = tex->opaqueRegions;
  OpaqueRegion* region = nullptr;
  for (OpaqueRegion& r : known) {
    if (r.version == tex->version && r.texels.x0 == frame.x0 && r.texels.y0 == frame.y0 && r.texels.x1 == frame.x1 &&
        r.texels.y1 == frame.y1) {
      region = &r;
      break;
    }
  }
  if (region == nullptr) {
    // Answers for pixels since overwritten are never asked again; a texture drawn from in
    // endlessly many ways (a rectangle scrolled across it) starts its list again.
    known.erase(std::remove_if(known.begin(), known.end(), [&](const OpaqueRegion& r) { return r.version != tex->version; }),
                known.end());
    if (known.size() >= 64) known.clear();
    known.push_back(OpaqueRegion{tex->version, frame, largestOpaqueRect(*tex, frame), {}});
    region = &known.back();
  }
  const RasterClip& texels = region->opaque;
  if (texels.x0 >= texels.x1 || texels.y0 >= texels.y1) return false;
  // What follows depends on nothing but the quad's rectangle and texture coordinates and the
  // pixels the clip leaves of it: a quad drawn where it was last time gets the answer it got.
  OpaqueRegion::LastAnswer& last = region->last;
  const float asked[8] = {left, top, right, bottom, uLeft, uRight, vTop, vBottom};
  if (last.valid && std::memcmp(last.asked, asked, sizeof asked) == 0 && last.within.x0 == area.x0 &&
      last.within.y0 == area.y0 && last.within.x1 == area.x1 && last.within.y1 == area.y1) {
    if (!last.opaque) return false;
    area = last.area;
    return true;
  }
  std::memcpy(last.asked, asked, sizeof asked);
  last.within = area;
  last.valid = true;
  last.opaque = decideOpaqueArea(texels, x0, y0, x1, y1, texelU, texelV, area);
  last.area = area;
  return last.opaque;
}

template <typename TexelU, typename TexelV>
bool SdlRenderer::decideOpaqueArea(const RasterClip& texels, int x0, int y0, int x1, int y1, const TexelU& texelU,
                                   const TexelV& texelV, RasterClip& area) {
  // Every texel its pixels sample is opaque.
  if (texels.x0 <= x0 && texels.y0 <= y0 && texels.x1 > x1 && texels.y1 > y1) return true;
  // Only part of it is opaque (a tile's rounded corners, a frame's shadow): the pixels within the
  // clip whose samples all fall among those texels, with a margin for where the rasterizer's rounding and
  // the vertices' snapping to 1/16 pixel may move a sample.
  const float texelsPerPixel = std::max(std::fabs(texelU(1.0f) - texelU(0.0f)), std::fabs(texelV(1.0f) - texelV(0.0f)));
  const float margin = 0.125f + texelsPerPixel / 16.0f;
  // Along each axis the texel a pixel samples moves one way, so the pixels whose samples start at
  // or after the first opaque texel, and those whose samples end before the last, are each a run
  // from one side: found by halving.
  auto firstWhere = [](int lo, int hi, auto holds) {  // `holds` false, then true, over [lo, hi)
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (holds(mid)) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return lo;
  };
  auto within = [&](auto texel, int lo, int hi, int first, int end, int& from, int& to) {
    auto startsInside = [&](int p) { return std::floor(texel(p + 0.5f) - 0.5f - margin) >= static_cast<float>(first); };
    auto endsInside = [&](int p) { return std::floor(texel(p + 0.5f) + 0.5f + margin) < static_cast<float>(end); };
    if (texel(1.0f) >= texel(0.0f)) {
      from = firstWhere(lo, hi, startsInside);
      to = firstWhere(from, hi, [&](int p) { return !endsInside(p); });
    } else {
      from = firstWhere(lo, hi, endsInside);
      to = firstWhere(from, hi, [&](int p) { return !startsInside(p); });
    }
  };
  int px0 = 0, px1 = 0, py0 = 0, py1 = 0;
  within(texelU, area.x0, area.x1, texels.x0, texels.x1, px0, px1);
  within(texelV, area.y0, area.y1, texels.y0, texels.y1, py0, py1);
  // Too small to spare the layers under it much.
  if (px1 - px0 < 16 || py1 - py0 < 8) return false;
  area = RasterClip{px0, py0, px1, py1};
  return true;
}

// --- textures ----------------------------------------------------------------------------------

SdlRenderer::Bitmap* SdlRenderer::find(TextureHandle texture) {
  const size_t slot = texture & kSlotMask;
  if (texture == kNoTexture || slot >= m_textures.size() || m_textures[slot].handle != texture) return nullptr;
  return &m_textures[slot].bitmap;
}

TextureHandle SdlRenderer::addTexture(Bitmap&& bitmap) {
  uint32_t slot = 0;
  if (m_freeSlots.size() >= kSlotReuseAfter) {
    slot = m_freeSlots.front();
    m_freeSlots.pop_front();
  } else {
    if (m_textures.empty()) m_textures.emplace_back();  // slot 0 stays free
    if (m_textures.size() > kSlotMask) {
      engine::log("SdlRenderer: too many textures at once (%zu)", m_liveTextures);
      return kNoTexture;
    }
    slot = static_cast<uint32_t>(m_textures.size());
    m_textures.emplace_back();
  }
  TextureSlot& entry = m_textures[slot];
  // The slot's count of reuses above its number (never kNoTexture: the slot is not 0).
  entry.handle = (entry.handle & ~kSlotMask) | slot;
  entry.bitmap = std::move(bitmap);
  ++m_liveTextures;
  return entry.handle;
}

TextureHandle SdlRenderer::createTexture(int width, int height, PixelFormat format, const void* pixels) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    engine::log("SdlRenderer: bad texture size %dx%d", width, height);
    return kNoTexture;
  }
  Bitmap bitmap;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.rgba = toRgba(width, height, format, pixels, m_bgra);
  return addTexture(std::move(bitmap));
}

TextureHandle SdlRenderer::adoptTexture(int width, int height, std::vector<uint8_t>&& rgba) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    engine::log("SdlRenderer: bad texture %dx%d from %zu bytes", width, height, rgba.size());
    return kNoTexture;
  }
  Bitmap bitmap;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.rgba = std::move(rgba);
  toOwnOrder(bitmap.rgba.data(), bitmap.rgba.size() / 4);
  // A sheet's see-through margins and gaps are pages of zeros, only read from here on (a texture
  // written again takes its pages back as it is written).
  ReturnZeroPagesToTheSystem(bitmap.rgba.data(), bitmap.rgba.size());
  return addTexture(std::move(bitmap));
}

bool SdlRenderer::updateTexture(TextureHandle texture, int x, int y, int width, int height, const void* pixels) {
  Bitmap* bitmap = find(texture);
  if (bitmap == nullptr || pixels == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 ||
      x + width > bitmap->width || y + height > bitmap->height) {
    return false;
  }
  // Queued screen triangles that read the old pixels are drawn with them first.
  if (m_screenQueue->samples(bitmap->rgba.data())) flushScreen();
  ++bitmap->version;
  const uint8_t* src = static_cast<const uint8_t*>(pixels);
  for (int row = 0; row < height; ++row) {
    uint8_t* to = &bitmap->rgba[(static_cast<size_t>(y + row) * bitmap->width + x) * 4];
    const uint8_t* from = src + static_cast<size_t>(row) * width * 4;
    if (m_bgra) {
      FrameScaler::swapRedAndBlue(from, to, static_cast<size_t>(width));
    } else {
      std::memcpy(to, from, static_cast<size_t>(width) * 4);
    }
  }
  return true;
}

void SdlRenderer::destroyTexture(TextureHandle texture) {
  if (texture == m_activeTarget) endRenderTarget();
  Bitmap* bitmap = find(texture);
  if (bitmap == nullptr) return;
  // Queued screen triangles that read it keep its pixels until they are drawn; drawing them now
  // would cost the whole frame drawn twice (a label whose text changed drops its old texture).
  if (m_screenQueue->samples(bitmap->rgba.data())) m_retired.push_back(std::unique_ptr<Bitmap>(new Bitmap(std::move(*bitmap))));
  const uint32_t slot = texture & kSlotMask;
  m_textures[slot].bitmap = Bitmap();  // its pixels go now
  // Free, and its next handle one up in the count of reuses (which wraps after thousands).
  m_textures[slot].handle = ((m_textures[slot].handle >> kSlotBits) + 1) << kSlotBits;
  m_freeSlots.push_back(slot);
  --m_liveTextures;
}

void SdlRenderer::setTextureParameters(TextureHandle texture, const TextureParameters& params) {
  if (Bitmap* bitmap = find(texture)) bitmap->params = params;
}

// --- render targets ----------------------------------------------------------------------------

bool SdlRenderer::beginRenderTarget(TextureHandle target, const Rect& viewport, const Color4F* clearColor) {
  Bitmap* bitmap = find(target);
  if (bitmap == nullptr || m_activeTarget != kNoTexture || viewport.size.width <= 0 || viewport.size.height <= 0) {
    return false;
  }
  // What the screen so far reads of the target is drawn before the target changes.
  if (m_screenQueue->samples(bitmap->rgba.data())) flushScreen();
  ++bitmap->version;
  m_activeTarget = target;
  m_screenClipStack.swap(m_clipStack);
  m_clipStack.clear();
  m_viewport = viewport;
  if (clearColor != nullptr) {
    // Targets hold premultiplied pixels, as drawing into them produces.
    const float a = std::min(1.0f, std::max(0.0f, clearColor->a));
    fill(*bitmap, Color4F(clearColor->r * a, clearColor->g * a, clearColor->b * a, a), m_bgra);
  }
  return true;
}

void SdlRenderer::endRenderTarget() {
  if (m_activeTarget == kNoTexture) return;
  m_activeTarget = kNoTexture;
  m_viewport = m_screenViewport;
  m_clipStack.swap(m_screenClipStack);
  m_screenClipStack.clear();
}

bool SdlRenderer::readPixels(TextureHandle texture, std::vector<uint8_t>& rgba, int& width, int& height) {
  Bitmap* bitmap = find(texture);
  if (bitmap == nullptr || texture == m_activeTarget) return false;
  rgba = bitmap->rgba;
  toOwnOrder(rgba.data(), rgba.size() / 4);
  // Drawing leaves premultiplied pixels; a picture file wants them straight.
  unpremultiply(rgba.data(), rgba.size() / 4);
  width = bitmap->width;
  height = bitmap->height;
  return true;
}

bool SdlRenderer::readScreen(std::vector<uint8_t>& rgba, int& width, int& height) {
  flushScreen();
  const uint8_t* pixels = screenPixels();
  rgba.assign(pixels, pixels + static_cast<size_t>(m_screen.width) * m_screen.height * 4);
  toOwnOrder(rgba.data(), rgba.size() / 4);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  width = m_screen.width;
  height = m_screen.height;
  return true;
}

bool SdlRenderer::readWindow(std::vector<uint8_t>& rgba, int& width, int& height) {
  if (m_shm && m_shm->pixels().pixels != nullptr) {
    // The shared image is what the server was last given; the next write waits for its read.
    const WindowPixels& in = m_shm->acquire();
    width = in.width;
    height = in.height;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(in.pixels + static_cast<size_t>(y) * in.pitch);
      uint8_t* to = &rgba[static_cast<size_t>(y) * width * 4];
      for (int x = 0; x < width; ++x, to += 4) {
        to[0] = static_cast<uint8_t>(row[x] >> in.redShift);
        to[1] = static_cast<uint8_t>(row[x] >> in.greenShift);
        to[2] = static_cast<uint8_t>(row[x] >> in.blueShift);
      }
    }
  } else if (m_window != nullptr) {
    SDL_Surface* surface = SDL_GetWindowSurface(static_cast<SDL_Window*>(m_window));
    if (surface == nullptr) return false;
    width = surface->w;
    height = surface->h;
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    if (SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch, kRgbaFormat,
                          rgba.data(), width * 4) != 0) {
      return false;
    }
  } else if (m_renderer != nullptr) {
    if (SDL_GetRendererOutputSize(m_renderer, &width, &height) != 0) return false;
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    // Read with the logical size switched off, or SDL would read the frame's rectangle only.
    SDL_RenderSetLogicalSize(m_renderer, 0, 0);
    const int read = SDL_RenderReadPixels(m_renderer, nullptr, kRgbaFormat, rgba.data(), width * 4);
    SDL_RenderSetLogicalSize(m_renderer, m_screen.width, m_screen.height);
    if (read != 0) return false;
  } else {
    return false;
  }
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

bool SdlRenderer::saveScreenshot(const std::string& path) {
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  // In a window the picture is what the window shows, bars and all.
  if (!(m_window != nullptr || m_renderer != nullptr ? readWindow(rgba, width, height) : readScreen(rgba, width, height))) {
    return false;
  }
  Image image;
  return image.initWithRawData(std::move(rgba), width, height, false) && image.saveToFile(path);
}

}  // namespace engine
