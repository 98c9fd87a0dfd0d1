#pragma once
// The desktop renderer. It rasterizes the engine's triangles itself into an RGBA frame (exact GL
// blend factors, texture repeat, bilinear sampling, scissors, render targets) and shows that
// frame in the window through SDL2's renderer. Offscreen, it needs no display and no SDL video
// at all. One drawing path for both, so what the window shows is what a screenshot shows.
//
// SDL's own software geometry could not be used for this: it accepts no custom blend modes, no
// texture coordinates outside 0..1, snaps vertices to whole pixels and maps textures wrongly on
// thin triangles.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/sdl/FrameScaler.h"
#include "engine/backends/sdl/Letterbox.h"
#include "engine/backends/sdl/SoftwareRasterizer.h"
#include "engine/render/Renderer.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class RasterQueue;
class X11ShmPresenter;

class SdlRenderer : public Renderer {
 public:
  // Draws into its own width × height frame only. Null on a bad size (logged).
  static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height);
  // Shows each frame in the window (through its framebuffer: a shared image of our own on X11,
  // else SDL's window surface; else SDL's renderer), with vsync
  // when asked. Frames are drawn at frameWidth × frameHeight whatever the window's size, and
  // shown scaled with the aspect kept and bars around them (0 × 0: the window's pixel size). The
  // window must outlive the renderer. Null on failure (logged).
  //
  // For a window whose pixels keep blue in the first byte (the usual X11 layout) the renderer
  // keeps every pixel of its own (textures, targets, the frame) with red and blue traded, so that
  // the frame is already in the window's layout: shown one pixel per pixel through the shared
  // image, it is drawn straight into that image, with no buffer of its own and no copy. Every
  // blend works channel by channel with alpha in the same byte either way, so the picture is the
  // same; pixels handed in and read out are RGBA as everywhere else.
  static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window, bool vsync, int frameWidth = 0,
                                                      int frameHeight = 0);

  ~SdlRenderer() override;

  // Scene units of the screen; they are scaled onto the output's pixels. Defaults to the
  // output size.
  void setSceneSize(float width, float height);

  void beginFrame(const Color4F& clearColor) override;
  void submit(const RenderCommand& command) override;
  void endFrame() override;

  TextureHandle createTexture(int width, int height, PixelFormat format, const void* pixels) override;
  TextureHandle adoptTexture(int width, int height, std::vector<uint8_t>&& rgba) override;
  bool updateTexture(TextureHandle texture, int x, int y, int width, int height, const void* pixels) override;
  void destroyTexture(TextureHandle texture) override;
  void setTextureParameters(TextureHandle texture, const TextureParameters& params) override;

  bool beginRenderTarget(TextureHandle target, const Rect& viewport, const Color4F* clearColor) override;
  void endRenderTarget() override;
  // Render targets come back with straight alpha (what a PNG wants); other textures as uploaded.
  bool readPixels(TextureHandle texture, std::vector<uint8_t>& rgba, int& width, int& height) override;

  // What the screen shows now: opaque RGBA, rows top first.
  bool readScreen(std::vector<uint8_t>& rgba, int& width, int& height);
  bool saveScreenshot(const std::string& path);
  // What the window shows now, bars included: opaque RGBA at the window's pixel size. False
  // offscreen.
  bool readWindow(std::vector<uint8_t>& rgba, int& width, int& height);
  // Where the frame sits in the window as last shown (the whole frame offscreen).
  const Letterbox& getLetterbox() const { return m_letterbox; }
  // Whether the window's frames go through the shared image of our own X connection (else SDL's
  // window surface or renderer).
  bool showsThroughSharedImage() const { return m_shm != nullptr; }
  // Whether frames are drawn straight into the shared image (the window shows them one pixel per
  // pixel), not into a buffer of the renderer's own first.
  bool drawsIntoWindowImage() const { return m_screenInImage; }
  // Seconds the last frame took to be shown in the window (conversion, scaling and the copy to
  // the window), apart from drawing it; 0 offscreen, and unless timed (two clock reads a frame
  // that the game itself has no use for).
  void setTimingShow(bool timing) { m_timingShow = timing; }
  double getLastShowSeconds() const { return m_lastShowSeconds; }
  // The colour of the bars beside a frame that does not fill the window.
  void setBarColour(uint8_t r, uint8_t g, uint8_t b);

  // How many threads fill a frame (the caller's included); see RasterQueue::defaultThreadCount.
  void setRasterThreads(int threads);
  int getRasterThreads() const;
  // Whether a frame may keep the parts of the last one that would come out the same (on by
  // default; off makes every frame draw every pixel, for measuring).
  void setReuseUnchangedTiles(bool reuse);
  // Whether a part of the screen that an opaque rectangle covers skips what was drawn under it
  // (on by default; the picture is the same either way).
  void setSkipHiddenPixels(bool skip) { m_skipHidden = skip; }
  // Of the last frame: tiles drawn and tiles in all.
  int getLastDrawnTiles() const;
  int getTileCount() const;
  // Of the tiles the last frame drew, those that started from still layers they kept.
  int getLastTilesFromKeptLayers() const;
  // The memory the screen's tiles may hold in kept still layers (RasterQueue::setKeptLayerBudget),
  // and what they hold now.
  void setKeptLayerBudget(size_t bytes);
  size_t getKeptLayerBytes() const;

  size_t getTextureCount() const { return m_liveTextures; }
  // The bytes of every texture's pixels held here (the screen's own buffer not counted).
  size_t getTexturePixelBytes() const;
  // Whether endFrame shows the frame in the window (catch-up steps of the desktop loop draw
  // without presenting, so vsync waits once per shown frame).
  void setPresenting(bool presenting) { m_presenting = presenting; }
  // The window lost what it showed (uncovered, restored): the next frame is shown whole.
  void showWholeFrameNext() { m_showWholeFrame = true; }

  // Of a rectangle of a texture's texels (x1/y1 exclusive), the largest opaque rectangle within it
  // (empty: none), as it was at `version`.
  struct OpaqueRegion {
    uint32_t version = 0;
    RasterClip texels;
    RasterClip opaque;
    // The last quad drawn from it (its rectangle and texture coordinates, and the pixels the clip
    // left of it) and the part of the screen it was found to cover.
    struct LastAnswer {
      float asked[8] = {};
      RasterClip within;
      RasterClip area;
      bool opaque = false;
      bool valid = false;
    } last;
  };
  struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top first, in the renderer's channel order (see m_bgra)
    TextureParameters params;
    uint32_t version = 0;  // counts changes to the pixels
    // The rectangles opaqueQuadArea looked at, kept with the texture: a few per texture (the
    // frames of a sheet that are drawn large), and no table to look them up in.
    std::vector<OpaqueRegion> opaqueRegions;
  };

 private:
  // `ownScreen`: the frame gets a buffer of its own now (else it is drawn into the window's image).
  SdlRenderer(int width, int height, bool ownScreen = true);
  Bitmap* find(TextureHandle texture);
  Bitmap& output();
  void draw(const RenderCommand& command);
  void warnOnce(const std::string& what);
  void flushScreen();
  // Where the frame's pixels are drawn; in the window's image, once the server has read its last
  // update of it.
  RasterSurface screenSurface();
  uint8_t* screenPixels();
  // Whether the frame can live in the shared image as the window shows it in `box`.
  bool canDrawIntoImage(const Letterbox& box) const;
  // The frame moves into the shared image (its pixels copied there) or out of it into a buffer of
  // its own (before the image is remade or dropped), the picture as it was.
  void moveScreenIntoImage();
  void moveScreenOutOfImage();
  // Colours and pixels into and out of the renderer's channel order.
  void toOwnOrder(uint8_t* px, size_t pixels) const;
  // A catch-up step of the desktop loop: drawn into nothing, never shown.
  bool skipsThisFrame() const { return !m_presenting && (m_window != nullptr || m_renderer != nullptr); }
  void presentToWindow();
  void presentThroughRenderer();
  // Whether four vertices of a quad paint an upright rectangle with opaque pixels (all of it, or
  // a part inside); `area` is then the pixels it surely covers with them.
  bool opaqueQuadArea(const RasterVertex* quad, Bitmap* texture, const BlendFunc& blend, const RasterClip& clip,
                      RasterClip& area);
  // Its last step: of the pixels in `area`, those whose samples all fall among the opaque
  // `texels` (texelU and texelV map pixel coordinates to texel ones); false when too few.
  template <typename TexelU, typename TexelV>
  static bool decideOpaqueArea(const RasterClip& texels, int x0, int y0, int x1, int y1, const TexelU& texelU,
                               const TexelV& texelV, RasterClip& area);

  void* m_window = nullptr;            // shown through its framebuffer; null offscreen
  std::unique_ptr<X11ShmPresenter> m_shm;  // the window's framebuffer on X11, else SDL's surface
  SDL_Renderer* m_renderer = nullptr;  // or through this, owned, where it has none
  SDL_Texture* m_presented = nullptr;  // the frame as the window shows it
  Letterbox m_letterbox;
  FrameScaler m_scaler;
  std::vector<uint8_t> m_scaledScratch;  // for windows whose pixels are not 32-bit
  std::vector<SDL_Rect> m_windowRects;    // what the last frame updated in the window
  std::vector<RasterClip> m_windowAreas, m_shownAreas;  // the same, kept for their memory
  uint8_t m_barColour[3] = {0, 0, 0};
  double m_lastShowSeconds = 0.0;
  bool m_timingShow = false;
  Bitmap m_screen;  // its pixels are in the shared image instead while m_screenInImage
  bool m_screenInImage = false;
  // Red and blue are traded in every pixel the renderer keeps: the window's layout (BGRX in
  // memory) is its own. Fixed when the renderer is made, so no texture ever needs converting again.
  bool m_bgra = false;
  std::unique_ptr<RasterQueue> m_screenQueue;
  bool m_reuseTiles = true;
  bool m_skipHidden = true;
  bool m_partialFrame = false;            // this frame was flushed early at least once
  bool m_showWholeFrame = true;           // the window's copy is stale (first frame, exposed)
  std::vector<RasterVertex> m_points;  // one command's vertices in output pixels
  bool m_presenting = true;
  float m_sceneWidth = 0.0f;
  float m_sceneHeight = 0.0f;

  // Textures by slot, the slot in a handle's low bits: every command of every frame finds its
  // texture, and an idle frame's lookups through a hash table's buckets and nodes, none of them
  // still in the cache, cost more than the rest of submitting. A slot given up is taken again by
  // a later texture under a new handle (its high bits count the slot's reuses), so a handle of a
  // texture that is gone finds nothing. Slots wait in line for kSlotReuseAfter others before
  // they are taken again, so that a handle comes back only after millions of textures (what is
  // kept per handle elsewhere, the tiles' record of what they drew, must not mistake a new
  // texture for an old one), while a label that changes its text every frame still reuses slots.
  static constexpr int kSlotBits = 20;
  static constexpr TextureHandle kSlotMask = (TextureHandle(1) << kSlotBits) - 1;
  static constexpr size_t kSlotReuseAfter = 1024;
  struct TextureSlot {
    TextureHandle handle = kNoTexture;  // the slot bits are 0 while the slot is free
    Bitmap bitmap;
  };
  TextureHandle addTexture(Bitmap&& bitmap);
  std::vector<TextureSlot> m_textures;  // slot 0 is never used: no handle is kNoTexture
  std::deque<uint32_t> m_freeSlots;     // oldest first
  size_t m_liveTextures = 0;
  // Textures destroyed while queued screen triangles still read them, freed once those are drawn.
  std::vector<std::unique_ptr<Bitmap>> m_retired;

  // Where world coordinates land: the current output (screen or target) in pixels and the world
  // rectangle mapped onto it.
  Rect m_viewport;
  TextureHandle m_activeTarget = kNoTexture;
  std::vector<Rect> m_clipStack;        // pixel rectangles of the current output
  std::vector<Rect> m_screenClipStack;  // the screen's, kept while a target is open
  Rect m_screenViewport;
  std::vector<std::string> m_warned;
};

}  // namespace engine
