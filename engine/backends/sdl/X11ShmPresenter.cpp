#include "engine/backends/sdl/X11ShmPresenter.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#if HF_HAVE_X11_SHM
#include <SDL2/SDL_syswm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#endif

namespace engine {

#if HF_HAVE_X11_SHM

struct X11ShmPresenter::X11 {
  xcb_connection_t* connection = nullptr;
  xcb_window_t window = 0;
  xcb_gcontext_t gc = 0;
  uint8_t depth = 0;
  uint8_t completionType = 0;
  int scanlinePad = 32;  // bits each image row is padded to
  uint32_t redMask = 0, greenMask = 0, blueMask = 0;
  xcb_shm_seg_t segment = 0;  // 0: no image
  void* memory = nullptr;
  bool failed = false;  // the server refused a request of ours
};

namespace {

// The shift of an 8-bit channel's mask within a 32-bit pixel; -1 for any other mask.
int channelShift(uint32_t mask) {
  for (int shift = 0; shift <= 24; shift += 8) {
    if (mask == (0xFFu << shift)) return shift;
  }
  return -1;
}

// Shared memory only reaches a server on this machine: ":0", "unix:0", or a socket path.
bool isLocalDisplay(const char* name) {
  if (name == nullptr) return false;
  return name[0] == ':' || name[0] == '/' || std::strncmp(name, "unix:", 5) == 0;
}

bool littleEndian() {
  const uint32_t one = 1;
  uint8_t first = 0;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

const xcb_visualtype_t* findVisual(const xcb_setup_t* setup, xcb_visualid_t id) {
  for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
    for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem; xcb_depth_next(&depth)) {
      for (xcb_visualtype_iterator_t visual = xcb_depth_visuals_iterator(depth.data); visual.rem;
           xcb_visualtype_next(&visual)) {
        if (visual.data->visual_id == id) return visual.data;
      }
    }
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<X11ShmPresenter> X11ShmPresenter::create(SDL_Window* window, std::string& why) {
  const char* force = std::getenv("HF_WINDOW_SHM");
  if (force != nullptr && std::strcmp(force, "0") == 0) {
    why = "HF_WINDOW_SHM=0";
    return nullptr;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    why = "the window is not an X11 one";
    return nullptr;
  }
  const char* name = XDisplayString(info.info.x11.display);
  if (!isLocalDisplay(name)) {
    why = std::string("the X display ") + (name != nullptr ? name : "?") + " is not on this machine";
    return nullptr;
  }
  std::unique_ptr<X11ShmPresenter> presenter(new X11ShmPresenter());
  presenter->m_x.reset(new X11());
  X11& x = *presenter->m_x;
  x.connection = xcb_connect(name, nullptr);
  if (xcb_connection_has_error(x.connection)) {
    why = std::string("cannot open a second connection to ") + name;
    return nullptr;
  }
  x.window = static_cast<xcb_window_t>(info.info.x11.window);
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(x.connection, &xcb_shm_id);
  if (shm == nullptr || !shm->present) {
    why = "the X server has no MIT-SHM";
    return nullptr;
  }
  x.completionType = static_cast<uint8_t>(shm->first_event + XCB_SHM_COMPLETION);
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(x.connection, xcb_get_window_attributes(x.connection, x.window), nullptr);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(x.connection, xcb_get_geometry(x.connection, x.window), nullptr);
  const xcb_visualid_t visualId = attributes != nullptr ? attributes->visual : 0;
  x.depth = geometry != nullptr ? geometry->depth : 0;
  std::free(attributes);
  std::free(geometry);
  const xcb_setup_t* setup = xcb_get_setup(x.connection);
  const xcb_visualtype_t* visual = findVisual(setup, visualId);
  int bitsPerPixel = 0;
  for (xcb_format_iterator_t format = xcb_setup_pixmap_formats_iterator(setup); format.rem; xcb_format_next(&format)) {
    if (format.data->depth == x.depth) {
      bitsPerPixel = format.data->bits_per_pixel;
      x.scanlinePad = format.data->scanline_pad;
    }
  }
  // SDL picks a direct-colour visual where there is one and gives the window an identity colour
  // map, so pixels mean there what they mean in a true-colour one.
  if (visual == nullptr || bitsPerPixel != 32 || x.scanlinePad < 8 ||
      (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR && visual->_class != XCB_VISUAL_CLASS_DIRECT_COLOR)) {
    why = "the window's visual is not 32-bit true colour";
    return nullptr;
  }
  x.redMask = visual->red_mask;
  x.greenMask = visual->green_mask;
  x.blueMask = visual->blue_mask;
  if (channelShift(x.redMask) < 0 || channelShift(x.greenMask) < 0 || channelShift(x.blueMask) < 0 ||
      (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != littleEndian()) {
    why = "the window's visual does not keep 8-bit channels in this machine's byte order";
    return nullptr;
  }
  x.gc = xcb_generate_id(x.connection);
  const uint32_t noExposures = 0;
  xcb_create_gc(x.connection, x.gc, x.window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  // The server must be able to attach our memory (a display forwarded from elsewhere cannot).
  int width = 0, height = 0;
  SDL_GetWindowSizeInPixels(window, &width, &height);
  bool ok = false;
  presenter->resize(std::max(1, width), std::max(1, height), ok);
  if (!ok) {
    why = "the X server cannot attach shared memory of ours";
    return nullptr;
  }
  return presenter;
}

X11ShmPresenter::~X11ShmPresenter() {
  if (!m_x || m_x->connection == nullptr) return;
  releaseImage();
  if (m_x->gc != 0) xcb_free_gc(m_x->connection, m_x->gc);
  xcb_disconnect(m_x->connection);
}

void X11ShmPresenter::releaseImage() {
  X11& x = *m_x;
  if (x.segment == 0) return;
  waitForCompletion();
  xcb_shm_detach(x.connection, x.segment);
  xcb_flush(x.connection);
  // The segment was marked for removal when it was made: it goes once the server lets go too.
  shmdt(x.memory);
  x.segment = 0;
  x.memory = nullptr;
  m_pixels = WindowPixels();
}

bool X11ShmPresenter::resize(int width, int height, bool& ok) {
  ok = true;
  X11& x = *m_x;
  if (x.segment != 0 && width == m_pixels.width && height == m_pixels.height) return false;
  releaseImage();
  ok = false;
  if (x.failed || width <= 0 || height <= 0 || width > 32767 || height > 32767) return false;
  const int padBytes = x.scanlinePad / 8;
  const int pitch = (width * 4 + padBytes - 1) / padBytes * padBytes;
  const size_t bytes = static_cast<size_t>(pitch) * static_cast<size_t>(height);
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* memory = shmat(id, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  const xcb_shm_seg_t segment = xcb_generate_id(x.connection);
  xcb_generic_error_t* error =
      xcb_request_check(x.connection, xcb_shm_attach_checked(x.connection, segment, static_cast<uint32_t>(id), 1));
  // Freed by the system once both sides have detached.
  shmctl(id, IPC_RMID, nullptr);
  if (error != nullptr || xcb_connection_has_error(x.connection)) {
    std::free(error);
    shmdt(memory);
    return false;
  }
  x.segment = segment;
  x.memory = memory;
  m_pixels.pixels = static_cast<uint8_t*>(memory);
  m_pixels.pitch = pitch;
  m_pixels.width = width;
  m_pixels.height = height;
  m_pixels.redShift = channelShift(x.redMask);
  m_pixels.greenShift = channelShift(x.greenMask);
  m_pixels.blueShift = channelShift(x.blueMask);
  // A visual with alpha shows the frame opaque; a 24-bit one ignores the spare byte.
  m_pixels.alphaMask = x.depth == 32 ? ~(x.redMask | x.greenMask | x.blueMask) : 0u;
  ok = true;
  return true;
}

void X11ShmPresenter::waitForCompletion() {
  if (!m_pending) return;
  X11& x = *m_x;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
  bool waited = false;
  while (m_pending) {
    // Events already read, else one read of what has arrived: normally the note is there.
    xcb_generic_event_t* event = xcb_poll_for_queued_event(x.connection);
    if (event == nullptr) event = xcb_poll_for_event(x.connection);
    if (event != nullptr) {
      const uint8_t type = event->response_type & 0x7F;
      if (type == 0) {
        // A put the server refused sends no note.
        x.failed = true;
        m_pending = false;
      } else if (type == x.completionType) {
        m_pending = false;
      }
      std::free(event);
      continue;
    }
    if (xcb_connection_has_error(x.connection)) {
      x.failed = true;
      m_pending = false;
      break;
    }
    waited = true;
    const long left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd connection{xcb_get_file_descriptor(x.connection), POLLIN, 0};
    if (left <= 0 || poll(&connection, 1, static_cast<int>(left)) <= 0) {
      // No note in a quarter of a second: the server is stuck; write anyway.
      m_pending = false;
    }
  }
  if (waited) ++m_waits;
}

const WindowPixels& X11ShmPresenter::acquire() {
  waitForCompletion();
  return m_pixels;
}

void X11ShmPresenter::put(const std::vector<RasterClip>& areas) {
  X11& x = *m_x;
  if (x.segment == 0 || areas.empty()) return;
  waitForCompletion();
  size_t last = areas.size();
  for (size_t i = 0; i < areas.size(); ++i) {
    const RasterClip& a = areas[i];
    if (std::max(0, a.x0) < std::min(a.x1, m_pixels.width) && std::max(0, a.y0) < std::min(a.y1, m_pixels.height)) last = i;
  }
  if (last == areas.size()) return;
  for (size_t i = 0; i <= last; ++i) {
    const RasterClip& a = areas[i];
    const int x0 = std::max(0, a.x0), y0 = std::max(0, a.y0);
    const int x1 = std::min(a.x1, m_pixels.width), y1 = std::min(a.y1, m_pixels.height);
    if (x0 >= x1 || y0 >= y1) continue;
    // Only the last put asks for the note: the server takes requests in order.
    xcb_shm_put_image(x.connection, x.window, x.gc, static_cast<uint16_t>(m_pixels.width),
                      static_cast<uint16_t>(m_pixels.height), static_cast<uint16_t>(x0), static_cast<uint16_t>(y0),
                      static_cast<uint16_t>(x1 - x0), static_cast<uint16_t>(y1 - y0), static_cast<int16_t>(x0),
                      static_cast<int16_t>(y0), x.depth, XCB_IMAGE_FORMAT_Z_PIXMAP, i == last ? 1 : 0, x.segment, 0);
  }
  xcb_flush(x.connection);
  m_pending = true;
}

bool X11ShmPresenter::failed() const { return m_x->failed; }

#else  // built without X11: frames always go through SDL's window surface

struct X11ShmPresenter::X11 {};

std::unique_ptr<X11ShmPresenter> X11ShmPresenter::create(SDL_Window*, std::string& why) {
  why = "built without X11";
  return nullptr;
}
X11ShmPresenter::~X11ShmPresenter() = default;
void X11ShmPresenter::releaseImage() {}
bool X11ShmPresenter::resize(int, int, bool& ok) {
  ok = false;
  return false;
}
void X11ShmPresenter::waitForCompletion() {}
const WindowPixels& X11ShmPresenter::acquire() { return m_pixels; }
void X11ShmPresenter::put(const std::vector<RasterClip>&) {}
bool X11ShmPresenter::failed() const { return true; }

#endif

}  // namespace engine
