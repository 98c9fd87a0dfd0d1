#pragma once
// Shows frames in an X11 window through an image in shared memory, on an X connection of its own.
//
// SDL keeps the window and its events. SDL's own window surface waits for the X server to answer
// after every update (a round trip a frame, most of what showing a frame cost); here the changed
// rectangles are sent and nothing is waited for until the image is written again, a frame later.
//
// Showing a frame is one write to the socket and nothing else. Once set up, the connection is
// spoken to directly: the X library polls the socket before every write and the put's note that
// the server has read the image would cost a read of the socket every frame. Instead each put is
// followed by a request that has the server copy a pixel of a small pixmap of ours into a word past
// the image: the server takes one client's requests in order, so once that word is set it has
// finished reading the image. What the server sends back (those requests' replies, an error) is
// read every few dozen frames, or when the word is not set yet and there is nothing else to do but
// wait for the server. A resized window gets a connection anew (the X library sets it up again).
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
  // How many puts had to be waited for (the server had not read the image by the next frame).
  unsigned long long waitsForServer() const { return m_waits; }
  // How many times what the server sent was read from the socket.
  unsigned long long socketReads() const { return m_reads; }

 private:
  X11ShmPresenter() = default;
  // Opens the connection to the window's display and makes what a put needs; false with `why`.
  bool connect(std::string& why);
  void disconnect();
  void releaseImage();
  void waitForCompletion();
  // Whether the server has taken the last put (the word past the image is set, or, on a CPU that
  // could see that before the server's reads of the image are done, the last reply is in).
  bool lastPutTaken() const;
  // Reads what the server has sent, without waiting; an error or a closed socket fails.
  void readFromServer();
  // Writes these bytes of requests to the socket, waiting a while for room if it is full.
  bool send(const uint8_t* data, size_t size);

  struct X11;  // the Xlib state, kept out of this header
  std::unique_ptr<X11> m_x;
  WindowPixels m_pixels;
  bool m_pending = false;  // a put the server may not have taken yet
  unsigned long long m_waits = 0;
  unsigned long long m_reads = 0;
  unsigned m_putsSinceRead = 0;
  std::vector<uint8_t> m_requests;  // the next write's bytes, kept for their memory
};

}  // namespace engine
