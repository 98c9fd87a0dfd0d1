#pragma once
// The desktop renderer. It rasterizes the engine's triangles itself into an RGBA frame (exact GL
// blend factors, texture repeat, bilinear sampling, scissors, render targets) and shows that
// frame in the window through SDL2's renderer. Offscreen, it needs no display and no SDL video
// at all. One drawing path for both, so what the window shows is what a screenshot shows.
//
// SDL's own software geometry could not be used for this: it accepts no custom blend modes, no
// texture coordinates outside 0..1, snaps vertices to whole pixels and maps textures wrongly on
// thin triangles.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class SdlRenderer : public Renderer {
 public:
  // Draws into its own width × height frame only. Null on a bad size (logged).
  static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height);
  // Shows each frame in the window (hardware presenting when there is one, else software), with
  // vsync when asked. The window must outlive the renderer. Null on failure (logged).
  static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window, bool vsync);

  ~SdlRenderer() override;

  // Scene units of the screen; they are scaled onto the output's pixels. Defaults to the
  // output size.
  void setSceneSize(float width, float height);

  void beginFrame(const Color4F& clearColor) override;
  void submit(const RenderCommand& command) override;
  void endFrame() override;

  TextureHandle createTexture(int width, int height, PixelFormat format, const void* pixels) override;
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

  size_t getTextureCount() const { return m_textures.size(); }
  // Whether endFrame shows the frame in the window (catch-up steps of the desktop loop draw
  // without presenting, so vsync waits once per shown frame).
  void setPresenting(bool presenting) { m_presenting = presenting; }

  struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top first
    TextureParameters params;
  };

 private:
  SdlRenderer(int width, int height);
  Bitmap* find(TextureHandle texture);
  Bitmap& output();
  void draw(const RenderCommand& command);
  void warnOnce(const std::string& what);

  SDL_Renderer* m_renderer = nullptr;  // the window's, owned; null offscreen
  SDL_Texture* m_presented = nullptr;  // the frame as the window shows it
  Bitmap m_screen;
  bool m_presenting = true;
  float m_sceneWidth = 0.0f;
  float m_sceneHeight = 0.0f;

  std::map<TextureHandle, std::unique_ptr<Bitmap>> m_textures;
  TextureHandle m_nextTexture = 1;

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
