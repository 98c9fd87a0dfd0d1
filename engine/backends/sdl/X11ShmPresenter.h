#pragma once
// Shows frames in an X11 window through an image in shared memory, on an X connection of its own.
//
// SDL keeps the window and its events. SDL's own window surface waits for the X server to answer
// after every update (a round trip a frame, most of what showing a frame cost); here the changed
// rectangles are sent and the connection flushed, and the server's note that it has read the
// image (which arrives on this connection, never in SDL's queue) is only waited for before the
// image is written again, by which time, a frame later, it is normally already there.
//
// Only where the server can read our memory (a display on this machine with MIT-SHM) and the
// window's visual keeps 8-bit channels in 32-bit pixels; elsewhere create() says why not and the
// renderer shows frames through SDL's window surface. HF_WINDOW_SHM=0 in the environment forces
// that.
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/sdl/FrameScaler.h"
#include "engine/backends/sdl/SoftwareRasterizer.h"

struct SDL_Window;

namespace engine {

class X11ShmPresenter {
 public:
  // Null, with the reason in `why`, where frames cannot be shown this way.
  static std::unique_ptr<X11ShmPresenter> create(SDL_Window* window, std::string& why);
  ~X11ShmPresenter();
  X11ShmPresenter(const X11ShmPresenter&) = delete;
  X11ShmPresenter& operator=(const X11ShmPresenter&) = delete;

  // Makes the image the window's size in pixels. True when it had to be made anew (first use, a
  // resized window): its pixels are then unset and the whole window must be written. False with
  // no image (`ok` false) when the server refused the new one.
  bool resize(int width, int height, bool& ok);
  // The image to write into, once the server has finished reading the last put of it.
  const WindowPixels& acquire();
  // Sends these rectangles of the image to the window and flushes the connection, without waiting.
  void put(const std::vector<RasterClip>& areas);
  // The image as last written: what the window shows (null pixels before the first resize).
  const WindowPixels& pixels() const { return m_pixels; }

  // The server refused a request (the window went away): show frames some other way from now on.
  bool failed() const;
  // How many puts had to wait for the server's note (it had not arrived by the next frame).
  unsigned long long waitsForServer() const { return m_waits; }

 private:
  X11ShmPresenter() = default;
  void releaseImage();
  void waitForCompletion();

  struct X11;  // the Xlib state, kept out of this header
  std::unique_ptr<X11> m_x;
  WindowPixels m_pixels;
  bool m_pending = false;  // a put the server has not confirmed yet
  unsigned long long m_waits = 0;
};

}  // namespace engine
