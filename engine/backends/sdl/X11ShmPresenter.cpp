#include "engine/backends/sdl/X11ShmPresenter.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#if HF_HAVE_X11_SHM
#include <SDL2/SDL_syswm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#endif

namespace engine {

#if HF_HAVE_X11_SHM

struct X11ShmPresenter::X11 {
  std::string display;  // its name, to connect again
  xcb_connection_t* connection = nullptr;
  int fd = -1;
  xcb_window_t window = 0;
  xcb_gcontext_t gc = 0;
  xcb_pixmap_t marker = 0;  // one pixel, never zero, copied past the image after each put
  uint8_t depth = 0;
  uint8_t shmOpcode = 0;
  int scanlinePad = 32;  // bits each image row is padded to
  uint32_t redMask = 0, greenMask = 0, blueMask = 0;
  xcb_shm_seg_t segment = 0;  // 0: no image
  void* memory = nullptr;
  uint32_t markerOffset = 0;  // of the word past the image, in the segment
  bool spokenTo = false;      // requests written past the X library: it must not use the socket again
  bool failed = false;        // the server refused a request of ours, or went away
  unsigned long long repliesDue = 0;  // replies asked for since the connection was opened
  unsigned long long repliesRead = 0;
  std::vector<uint8_t> unread;  // the start of a packet whose rest has not arrived yet
};

namespace {

constexpr uint32_t kMarkerPixel = 0x00FFFFFFu;
// The first byte of what the server sends: 0 an error, 1 a reply, 35 an event of any length; the
// rest are events of 32 bytes.
constexpr uint8_t kErrorPacket = 0, kReplyPacket = 1, kLongEventPacket = 35;
// What the server sends is read at least this often (in puts); errors are found that late.
constexpr unsigned kReadEveryPuts = 32;
// How long a put may go unconfirmed, or a write wait for room, before the server is taken as stuck.
constexpr auto kServerPatience = std::chrono::milliseconds(250);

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

template <typename Request>
void appendRequest(std::vector<uint8_t>& bytes, const Request& request) {
  static_assert(sizeof(Request) % 4 == 0, "X requests are whole 4-byte words");
  const uint8_t* from = reinterpret_cast<const uint8_t*>(&request);
  bytes.insert(bytes.end(), from, from + sizeof(Request));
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
  x.display = name;
  x.window = static_cast<xcb_window_t>(info.info.x11.window);
  if (!presenter->connect(why)) return nullptr;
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

bool X11ShmPresenter::connect(std::string& why) {
  X11& x = *m_x;
  x.connection = xcb_connect(x.display.c_str(), nullptr);
  if (xcb_connection_has_error(x.connection)) {
    why = "cannot open a second connection to " + x.display;
    return false;
  }
  x.fd = xcb_get_file_descriptor(x.connection);
  x.spokenTo = false;
  x.repliesDue = x.repliesRead = 0;
  x.unread.clear();
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(x.connection, &xcb_shm_id);
  if (shm == nullptr || !shm->present) {
    why = "the X server has no MIT-SHM";
    return false;
  }
  x.shmOpcode = shm->major_opcode;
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
    return false;
  }
  x.redMask = visual->red_mask;
  x.greenMask = visual->green_mask;
  x.blueMask = visual->blue_mask;
  if (channelShift(x.redMask) < 0 || channelShift(x.greenMask) < 0 || channelShift(x.blueMask) < 0 ||
      (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != littleEndian()) {
    why = "the window's visual does not keep 8-bit channels in this machine's byte order";
    return false;
  }
  x.gc = xcb_generate_id(x.connection);
  const uint32_t gcValues[] = {kMarkerPixel, 0};  // foreground, no exposure events
  xcb_create_gc(x.connection, x.gc, x.window, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, gcValues);
  x.marker = xcb_generate_id(x.connection);
  xcb_create_pixmap(x.connection, x.depth, x.marker, x.window, 1, 1);
  const xcb_rectangle_t pixel{0, 0, 1, 1};
  xcb_poly_fill_rectangle(x.connection, x.marker, x.gc, 1, &pixel);
  return true;
}

void X11ShmPresenter::disconnect() {
  X11& x = *m_x;
  if (x.connection == nullptr) return;
  // The server frees the connection's pixmap, context and segment with it.
  xcb_disconnect(x.connection);
  x.connection = nullptr;
  x.fd = -1;
  x.gc = 0;
  x.marker = 0;
  x.segment = 0;
}

X11ShmPresenter::~X11ShmPresenter() {
  if (!m_x || m_x->connection == nullptr) return;
  releaseImage();
  disconnect();
}

void X11ShmPresenter::releaseImage() {
  X11& x = *m_x;
  if (x.memory == nullptr) return;
  waitForCompletion();
  // The segment was marked for removal when it was made: it goes once the server lets go too
  // (when the connection closes).
  shmdt(x.memory);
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
  if (x.segment != 0 || x.spokenTo) {
    // The X library no longer knows where the connection stands: a new one, set up by it.
    disconnect();
    std::string why;
    if (!connect(why)) {
      x.failed = true;
      return false;
    }
  }
  const int padBytes = x.scanlinePad / 8;
  const int pitch = (width * 4 + padBytes - 1) / padBytes * padBytes;
  const size_t imageBytes = static_cast<size_t>(pitch) * static_cast<size_t>(height);
  // The marker's word sits on a line of its own past the image.
  const size_t markerOffset = (imageBytes + 63) / 64 * 64;
  const int id = shmget(IPC_PRIVATE, markerOffset + 64, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* memory = shmat(id, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  const xcb_shm_seg_t segment = xcb_generate_id(x.connection);
  // Not read-only: the server writes the marker's word (and nothing else of it).
  xcb_generic_error_t* error =
      xcb_request_check(x.connection, xcb_shm_attach_checked(x.connection, segment, static_cast<uint32_t>(id), 0));
  // Freed by the system once both sides have detached.
  shmctl(id, IPC_RMID, nullptr);
  // The context and the marker were made without a check: their errors are queued by now.
  for (xcb_generic_event_t* event; (event = xcb_poll_for_queued_event(x.connection)) != nullptr; std::free(event)) {
    if ((event->response_type & 0x7F) == 0) x.failed = true;
  }
  if (error != nullptr || x.failed || xcb_connection_has_error(x.connection)) {
    std::free(error);
    shmdt(memory);
    return false;
  }
  x.segment = segment;
  x.memory = memory;
  x.markerOffset = static_cast<uint32_t>(markerOffset);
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

bool X11ShmPresenter::lastPutTaken() const {
  const X11& x = *m_x;
  if (x.repliesRead >= x.repliesDue) return true;
#if defined(__x86_64__) || defined(__i386__)
  // The server copies the marker after it has read the image, and on these CPUs no write becomes
  // visible before the reads that came first: the word set means the server is done with the image.
  const uint32_t* word = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(x.memory) + x.markerOffset);
  return __atomic_load_n(word, __ATOMIC_ACQUIRE) != 0;
#else
  return false;
#endif
}

void X11ShmPresenter::readFromServer() {
  X11& x = *m_x;
  if (x.fd < 0) return;
  uint8_t buffer[4096];
  for (;;) {
    const ssize_t n = recv(x.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    ++m_reads;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      x.failed = true;  // the server closed the connection
      break;
    }
    x.unread.insert(x.unread.end(), buffer, buffer + n);
    size_t at = 0;
    while (x.unread.size() - at >= 32) {
      const uint8_t* packet = x.unread.data() + at;
      const uint8_t type = packet[0] & 0x7F;
      size_t size = 32;
      if (type == kReplyPacket || type == kLongEventPacket) {
        uint32_t words = 0;
        std::memcpy(&words, packet + 4, 4);
        size += static_cast<size_t>(words) * 4;
      }
      if (x.unread.size() - at < size) break;
      if (type == kErrorPacket) x.failed = true;  // an error: a request of ours was refused
      if (type == kReplyPacket) ++x.repliesRead;
      at += size;
    }
    x.unread.erase(x.unread.begin(), x.unread.begin() + static_cast<long>(at));
    if (static_cast<size_t>(n) < sizeof buffer) break;  // nothing more has arrived
  }
}

bool X11ShmPresenter::send(const uint8_t* data, size_t size) {
  X11& x = *m_x;
  const auto deadline = std::chrono::steady_clock::now() + kServerPatience;
  while (size > 0 && !x.failed) {
    const ssize_t n = ::send(x.fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The socket is full: the server is not reading. Wait a while, reading what it sends.
      const long left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      pollfd connection{x.fd, POLLOUT | POLLIN, 0};
      if (left > 0 && poll(&connection, 1, static_cast<int>(left)) > 0) {
        if ((connection.revents & POLLIN) != 0) readFromServer();
        continue;
      }
    }
    // Gone, stuck, or part of a request written: the connection cannot be used any more.
    x.failed = true;
  }
  return !x.failed;
}

void X11ShmPresenter::waitForCompletion() {
  if (!m_pending) return;
  X11& x = *m_x;
  m_pending = false;
  if (x.failed || lastPutTaken()) return;
  ++m_waits;
  const auto deadline = std::chrono::steady_clock::now() + kServerPatience;
  for (;;) {
    readFromServer();
    if (x.failed || lastPutTaken()) return;
    const long left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd connection{x.fd, POLLIN, 0};
    // No word and no reply in a quarter of a second: the server is stuck; write anyway.
    if (left <= 0 || poll(&connection, 1, static_cast<int>(left)) <= 0) return;
  }
}

const WindowPixels& X11ShmPresenter::acquire() {
  waitForCompletion();
  return m_pixels;
}

void X11ShmPresenter::put(const std::vector<RasterClip>& areas) {
  X11& x = *m_x;
  if (x.segment == 0 || x.failed || areas.empty()) return;
  waitForCompletion();
  std::vector<uint8_t>& bytes = m_requests;
  bytes.clear();
  for (const RasterClip& a : areas) {
    const int x0 = std::max(0, a.x0), y0 = std::max(0, a.y0);
    const int x1 = std::min(a.x1, m_pixels.width), y1 = std::min(a.y1, m_pixels.height);
    if (x0 >= x1 || y0 >= y1) continue;
    xcb_shm_put_image_request_t request{};
    request.major_opcode = x.shmOpcode;
    request.minor_opcode = XCB_SHM_PUT_IMAGE;
    request.length = sizeof request / 4;
    request.drawable = x.window;
    request.gc = x.gc;
    request.total_width = static_cast<uint16_t>(m_pixels.width);
    request.total_height = static_cast<uint16_t>(m_pixels.height);
    request.src_x = static_cast<uint16_t>(x0);
    request.src_y = static_cast<uint16_t>(y0);
    request.src_width = static_cast<uint16_t>(x1 - x0);
    request.src_height = static_cast<uint16_t>(y1 - y0);
    request.dst_x = static_cast<int16_t>(x0);
    request.dst_y = static_cast<int16_t>(y0);
    request.depth = x.depth;
    request.format = XCB_IMAGE_FORMAT_Z_PIXMAP;
    request.send_event = 0;
    request.shmseg = x.segment;
    request.offset = 0;
    appendRequest(bytes, request);
  }
  if (bytes.empty()) return;
  xcb_shm_get_image_request_t marker{};
  marker.major_opcode = x.shmOpcode;
  marker.minor_opcode = XCB_SHM_GET_IMAGE;
  marker.length = sizeof marker / 4;
  marker.drawable = x.marker;
  marker.width = 1;
  marker.height = 1;
  marker.plane_mask = ~0u;
  marker.format = XCB_IMAGE_FORMAT_Z_PIXMAP;
  marker.shmseg = x.segment;
  marker.offset = x.markerOffset;
  appendRequest(bytes, marker);
  // Cleared before the server can see the request (the write to the socket orders it).
  uint32_t* word = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(x.memory) + x.markerOffset);
  __atomic_store_n(word, 0u, __ATOMIC_RELAXED);
  // Replies and any error pile up on the socket meanwhile; a read takes dozens at once.
  if (++m_putsSinceRead >= kReadEveryPuts) {
    m_putsSinceRead = 0;
    readFromServer();
    if (x.failed) return;
  }
  x.spokenTo = true;
  if (!send(bytes.data(), bytes.size())) return;
  ++x.repliesDue;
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
