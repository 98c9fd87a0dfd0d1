#include "engine/backends/sdl/SdlRenderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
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

// Whatever the engine hands over becomes RGBA: alpha-only textures are white with that alpha
// (premultiplied, like everything else the caches make), RGB ones opaque.
std::vector<uint8_t> toRgba(int width, int height, PixelFormat format, const void* pixels) {
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint8_t> rgba(count * 4, 0);
  if (pixels == nullptr) return rgba;
  const uint8_t* src = static_cast<const uint8_t*>(pixels);
  switch (format) {
    case PixelFormat::RGBA8888:
      std::memcpy(rgba.data(), src, count * 4);
      break;
    case PixelFormat::RGB888:
      for (size_t i = 0; i < count; ++i) {
        rgba[i * 4 + 0] = src[i * 3 + 0];
        rgba[i * 4 + 1] = src[i * 3 + 1];
        rgba[i * 4 + 2] = src[i * 3 + 2];
        rgba[i * 4 + 3] = 255;
      }
      break;
    case PixelFormat::A8:
      for (size_t i = 0; i < count; ++i) std::memset(&rgba[i * 4], src[i], 4);
      break;
  }
  return rgba;
}

struct Point {
  float x, y;  // output pixels, y down
  float c[4];  // colour 0..1
  float u, v;
};

// GL's blend factor for one channel: s and d are the source and destination colours (0..1), ch the
// channel (3 is alpha). Unknown factors count as ONE, so a typo in a content file still shows.
inline float blendFactor(uint32_t factor, const float* s, const float* d, int ch) {
  switch (factor) {
    case 0: return 0.0f;
    case 1: return 1.0f;
    case 768: return s[ch];
    case 769: return 1.0f - s[ch];
    case 770: return s[3];
    case 771: return 1.0f - s[3];
    case 772: return d[3];
    case 773: return 1.0f - d[3];
    case 774: return d[ch];
    case 775: return 1.0f - d[ch];
    default: return 1.0f;
  }
}

// floor() without a library call (baseline x86-64 has no rounding instruction); texture
// coordinates stay far inside int range.
inline int floorToInt(float f) {
  const int i = static_cast<int>(f);
  return f < static_cast<float>(i) ? i - 1 : i;
}

inline int wrapIndex(int i, int size, bool repeat) {
  if (repeat) {
    i %= size;
    return i < 0 ? i + size : i;
  }
  return i < 0 ? 0 : i >= size ? size - 1 : i;
}

// The texel colour at (u, v) (0..1 each; outside that the texture repeats or its edge stretches),
// bilinear unless the texture asks for nearest, 0..1 per channel.
void sampleTexture(const SdlRenderer::Bitmap& tex, float u, float v, float* out) {
  const bool repeatU = tex.params.wrapS == kGlRepeat, repeatV = tex.params.wrapT == kGlRepeat;
  const float fx = u * tex.width, fy = v * tex.height;
  const uint8_t* data = tex.rgba.data();
  constexpr float kByte = 1.0f / 255.0f;
  if (tex.params.magFilter == kGlNearest) {
    const int x = wrapIndex(floorToInt(fx), tex.width, repeatU);
    const int y = wrapIndex(floorToInt(fy), tex.height, repeatV);
    const uint8_t* p = data + (static_cast<size_t>(y) * tex.width + x) * 4;
    for (int i = 0; i < 4; ++i) out[i] = p[i] * kByte;
    return;
  }
  const float sx = fx - 0.5f, sy = fy - 0.5f;
  const int ix = floorToInt(sx), iy = floorToInt(sy);
  const float tx = sx - static_cast<float>(ix), ty = sy - static_cast<float>(iy);
  const int x0 = wrapIndex(ix, tex.width, repeatU), x1 = wrapIndex(ix + 1, tex.width, repeatU);
  const int y0 = wrapIndex(iy, tex.height, repeatV), y1 = wrapIndex(iy + 1, tex.height, repeatV);
  const uint8_t* r0 = data + static_cast<size_t>(y0) * tex.width * 4;
  const uint8_t* r1 = data + static_cast<size_t>(y1) * tex.width * 4;
  const uint8_t *a = r0 + x0 * 4, *b = r0 + x1 * 4, *c = r1 + x0 * 4, *d = r1 + x1 * 4;
  const float wa = (1 - tx) * (1 - ty) * kByte, wb = tx * (1 - ty) * kByte, wc = (1 - tx) * ty * kByte, wd = tx * ty * kByte;
  for (int i = 0; i < 4; ++i) out[i] = a[i] * wa + b[i] * wb + c[i] * wc + d[i] * wd;
}

struct ClipBox {
  int x0, y0, x1, y1;  // pixels, x1/y1 exclusive
};

inline uint8_t toByte(float f) {
  return static_cast<uint8_t>(f <= 0.0f ? 0 : f >= 1.0f ? 255 : static_cast<int>(f * 255.0f + 0.5f));
}

// Fills one triangle: pixel centres inside it (edges shared by two triangles are drawn once).
void fillTriangle(SdlRenderer::Bitmap& dst, const ClipBox& clip, const Point& a, const Point& b, const Point& c,
                  const SdlRenderer::Bitmap* tex, const BlendFunc& blend) {
  // Vertices snap to 1/16 pixel and edges are evaluated in double, which is exact at these
  // magnitudes: a pixel centre on a shared edge or vertex then lands in exactly one triangle (no
  // holes in the middle of a fan, no seams drawn twice).
  auto snap = [](float f) { return std::round(static_cast<double>(f) * 16.0) / 16.0; };
  const double ax = snap(a.x), ay = snap(a.y), bx = snap(b.x), by = snap(b.y), cx = snap(c.x), cy = snap(c.y);
  const double area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  if (area == 0.0) return;
  const double orient = area > 0 ? 1.0 : -1.0;
  const double inv = 1.0 / std::fabs(area);
  const int minX = std::max(clip.x0, static_cast<int>(std::floor(std::min({ax, bx, cx}))));
  const int maxX = std::min(clip.x1 - 1, static_cast<int>(std::ceil(std::max({ax, bx, cx}))));
  const int minY = std::max(clip.y0, static_cast<int>(std::floor(std::min({ay, by, cy}))));
  const int maxY = std::min(clip.y1 - 1, static_cast<int>(std::ceil(std::max({ay, by, cy}))));
  if (minX > maxX || minY > maxY) return;
  // Edge function of p→q at a pixel centre, signed so that inside is positive whatever the
  // winding; it grows by dx per pixel to the right and dy per row down.
  struct Edge {
    double start, dx, dy;
    bool ownsZero;
  };
  auto makeEdge = [&](double px, double py, double qx, double qy) {
    Edge e;
    const double ex = (qx - px) * orient, ey = (qy - py) * orient;
    e.dx = -ey;
    e.dy = ex;
    e.start = ex * (minY + 0.5 - py) - ey * (minX + 0.5 - px);
    // Top-left style tie break: a pixel centre exactly on an edge belongs to one side only.
    e.ownsZero = ey < 0 || (ey == 0 && ex > 0);
    return e;
  };
  const Edge ea = makeEdge(bx, by, cx, cy), eb = makeEdge(cx, cy, ax, ay), ec = makeEdge(ax, ay, bx, by);
  const bool uniformColour = std::memcmp(a.c, b.c, sizeof a.c) == 0 && std::memcmp(a.c, c.c, sizeof a.c) == 0;
  const bool premultipliedOver = blend.src == 1 && blend.dst == 771;
  const bool straightOver = blend.src == 770 && blend.dst == 771;
  const bool replace = blend.src == 1 && blend.dst == 0;

  for (int y = minY; y <= maxY; ++y) {
    double ra = ea.start + ea.dy * (y - minY), rb = eb.start + eb.dy * (y - minY), rc = ec.start + ec.dy * (y - minY);
    uint8_t* p = &dst.rgba[(static_cast<size_t>(y) * dst.width + minX) * 4];
    for (int x = minX; x <= maxX; ++x, p += 4, ra += ea.dx, rb += eb.dx, rc += ec.dx) {
      if (ra < 0 || rb < 0 || rc < 0) continue;
      if ((ra == 0 && !ea.ownsZero) || (rb == 0 && !eb.ownsZero) || (rc == 0 && !ec.ownsZero)) continue;
      const float wa = static_cast<float>(ra * inv), wb = static_cast<float>(rb * inv), wc = static_cast<float>(rc * inv);
      float s[4];
      if (uniformColour) {
        std::memcpy(s, a.c, sizeof s);
      } else {
        for (int i = 0; i < 4; ++i) s[i] = a.c[i] * wa + b.c[i] * wb + c.c[i] * wc;
      }
      if (tex != nullptr) {
        float t[4];
        sampleTexture(*tex, a.u * wa + b.u * wb + c.u * wc, a.v * wa + b.v * wb + c.v * wc, t);
        for (int i = 0; i < 4; ++i) s[i] *= t[i];
      }
      if (replace || ((premultipliedOver || straightOver) && s[3] >= 1.0f)) {
        for (int i = 0; i < 4; ++i) p[i] = toByte(s[i]);
        continue;
      }
      if (premultipliedOver || straightOver) {
        if (s[3] <= 0.0f && (straightOver || (s[0] <= 0.0f && s[1] <= 0.0f && s[2] <= 0.0f))) continue;
        const float k = premultipliedOver ? 1.0f : s[3];
        const float keep = 1.0f - s[3];
        for (int i = 0; i < 3; ++i) p[i] = toByte(s[i] * k + p[i] * (1.0f / 255.0f) * keep);
        p[3] = toByte(s[3] * (premultipliedOver ? 1.0f : s[3]) + p[3] * (1.0f / 255.0f) * keep);
        continue;
      }
      float d[4];
      for (int i = 0; i < 4; ++i) d[i] = p[i] * (1.0f / 255.0f);
      for (int i = 0; i < 4; ++i) {
        p[i] = toByte(s[i] * blendFactor(blend.src, s, d, i) + d[i] * blendFactor(blend.dst, s, d, i));
      }
    }
  }
}

void fill(SdlRenderer::Bitmap& bitmap, const Color4F& color) {
  const uint8_t px[4] = {toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
  for (size_t i = 0; i < bitmap.rgba.size(); i += 4) std::memcpy(&bitmap.rgba[i], px, 4);
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    engine::log("SdlRenderer: bad offscreen size %dx%d", width, height);
    return nullptr;
  }
  return std::unique_ptr<SdlRenderer>(new SdlRenderer(width, height));
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, bool vsync) {
  if (window == nullptr) return nullptr;
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
  if (renderer == nullptr) {
    engine::log("SdlRenderer: no hardware presenting (%s), presenting in software", SDL_GetError());
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer == nullptr) {
    engine::log("SdlRenderer: cannot make a renderer for the window: %s", SDL_GetError());
    return nullptr;
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  SDL_Texture* presented = SDL_CreateTexture(renderer, kRgbaFormat, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (presented == nullptr) {
    engine::log("SdlRenderer: cannot make the window's frame texture: %s", SDL_GetError());
    SDL_DestroyRenderer(renderer);
    return nullptr;
  }
  std::unique_ptr<SdlRenderer> r(new SdlRenderer(w, h));
  r->m_renderer = renderer;
  r->m_presented = presented;
  return r;
}

SdlRenderer::SdlRenderer(int width, int height) {
  m_screen.width = width;
  m_screen.height = height;
  m_screen.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  m_sceneWidth = static_cast<float>(width);
  m_sceneHeight = static_cast<float>(height);
  m_viewport = m_screenViewport = Rect(0, 0, m_sceneWidth, m_sceneHeight);
}

SdlRenderer::~SdlRenderer() {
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
  fill(m_screen, Color4F(clearColor.r, clearColor.g, clearColor.b, 1.0f));
}

void SdlRenderer::endFrame() {
  if (m_activeTarget != kNoTexture) endRenderTarget();
  if (m_renderer != nullptr && m_presenting) {
    SDL_UpdateTexture(m_presented, nullptr, m_screen.rgba.data(), m_screen.width * 4);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_presented, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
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
  if (!m_presenting && m_renderer != nullptr && m_activeTarget == kNoTexture) return;
  const Bitmap* tex = command.texture != kNoTexture ? find(command.texture) : nullptr;
  if (command.texture != kNoTexture && (tex == nullptr || command.texture == m_activeTarget)) {
    warnOnce("a command names a texture this renderer does not have (or the open target)");
    return;
  }
  Bitmap& out = output();
  ClipBox clip{0, 0, out.width, out.height};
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
  std::vector<Point> points;
  points.reserve(command.vertices.size());
  for (const Vertex& v : command.vertices) {
    Point p;
    p.x = (v.position.x - m_viewport.origin.x) * sx;
    p.y = out.height - (v.position.y - m_viewport.origin.y) * sy;
    p.c[0] = v.color.r / 255.0f;
    p.c[1] = v.color.g / 255.0f;
    p.c[2] = v.color.b / 255.0f;
    p.c[3] = v.color.a / 255.0f;
    p.u = v.texCoords.u;
    p.v = v.texCoords.v;
    points.push_back(p);
  }
  std::vector<uint16_t> generated;
  const std::vector<uint16_t>* indices = &command.indices;
  if (indices->empty()) {
    if (command.type == RenderCommandType::Quads) {
      for (size_t q = 0; q + 3 < points.size(); q += 4) {
        for (size_t i : {0, 1, 2, 2, 1, 3}) generated.push_back(static_cast<uint16_t>(q + i));
      }
    } else {
      for (size_t i = 0; i < points.size(); ++i) generated.push_back(static_cast<uint16_t>(i));
    }
    indices = &generated;
  }
  for (size_t t = 0; t + 2 < indices->size(); t += 3) {
    const uint16_t ia = (*indices)[t], ib = (*indices)[t + 1], ic = (*indices)[t + 2];
    if (ia >= points.size() || ib >= points.size() || ic >= points.size()) {
      warnOnce("a command has indices past its vertices");
      return;
    }
    fillTriangle(out, clip, points[ia], points[ib], points[ic], tex, command.blend);
  }
  countDraw(points.size());
}

// --- textures ----------------------------------------------------------------------------------

SdlRenderer::Bitmap* SdlRenderer::find(TextureHandle texture) {
  auto it = m_textures.find(texture);
  return it == m_textures.end() ? nullptr : it->second.get();
}

TextureHandle SdlRenderer::createTexture(int width, int height, PixelFormat format, const void* pixels) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    engine::log("SdlRenderer: bad texture size %dx%d", width, height);
    return kNoTexture;
  }
  std::unique_ptr<Bitmap> bitmap(new Bitmap());
  bitmap->width = width;
  bitmap->height = height;
  bitmap->rgba = toRgba(width, height, format, pixels);
  const TextureHandle handle = m_nextTexture++;
  m_textures[handle] = std::move(bitmap);
  return handle;
}

bool SdlRenderer::updateTexture(TextureHandle texture, int x, int y, int width, int height, const void* pixels) {
  Bitmap* bitmap = find(texture);
  if (bitmap == nullptr || pixels == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 ||
      x + width > bitmap->width || y + height > bitmap->height) {
    return false;
  }
  const uint8_t* src = static_cast<const uint8_t*>(pixels);
  for (int row = 0; row < height; ++row) {
    std::memcpy(&bitmap->rgba[(static_cast<size_t>(y + row) * bitmap->width + x) * 4],
                src + static_cast<size_t>(row) * width * 4, static_cast<size_t>(width) * 4);
  }
  return true;
}

void SdlRenderer::destroyTexture(TextureHandle texture) {
  if (texture == m_activeTarget) endRenderTarget();
  m_textures.erase(texture);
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
  m_activeTarget = target;
  m_screenClipStack.swap(m_clipStack);
  m_clipStack.clear();
  m_viewport = viewport;
  if (clearColor != nullptr) {
    // Targets hold premultiplied pixels, as drawing into them produces.
    const float a = std::min(1.0f, std::max(0.0f, clearColor->a));
    fill(*bitmap, Color4F(clearColor->r * a, clearColor->g * a, clearColor->b * a, a));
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
  // Drawing leaves premultiplied pixels; a picture file wants them straight.
  unpremultiply(rgba.data(), rgba.size() / 4);
  width = bitmap->width;
  height = bitmap->height;
  return true;
}

bool SdlRenderer::readScreen(std::vector<uint8_t>& rgba, int& width, int& height) {
  rgba = m_screen.rgba;
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  width = m_screen.width;
  height = m_screen.height;
  return true;
}

bool SdlRenderer::saveScreenshot(const std::string& path) {
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  if (!readScreen(rgba, width, height)) return false;
  Image image;
  return image.initWithRawData(std::move(rgba), width, height, false) && image.saveToFile(path);
}

}  // namespace engine
