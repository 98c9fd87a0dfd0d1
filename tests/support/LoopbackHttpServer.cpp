/*
 * Serves HTTP over loopback sockets with real threads. The accept thread gives each connection its
 * own thread, which reads one request, records it, runs the handler for its path, writes the
 * answer and closes. m_mutex guards the handlers, the recorded requests, the answer count, the
 * open sockets and the thread list; m_changed wakes both tests waiting on the counts and
 * connections sleeping on a delay. Shutdown clears m_running first, then wakes everything that may
 * block, then joins the accept thread before the connection threads.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Checked before each receive, so the header text can pass this by up to one 8192-byte buffer
// before the request is dropped.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
// A larger Content-Length is refused before the body is read. readMore() also caps the raw bytes,
// chunk framing included, at this plus kMaxHeaderBytes.
constexpr size_t kMaxBodyBytes = 16 * 1024 * 1024;

std::string lower(std::string text) {
  // The lambda takes unsigned char because tolower is undefined for negative char values other
  // than EOF.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// Decodes form encoding: "a+b%2Fc" becomes "a b/c". A "%" without two hex digits after it is kept
// as it stands, so "100%" comes back unchanged.
std::string percentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

const char* reasonPhrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // The phrase is informational and clients act on the number, so an unlisted status such as 418
    // goes out as "418 Status".
    default: return "Status";
  }
}

// A throwaway key and self-signed certificate for 127.0.0.1, valid for a day.
SSL_CTX* makeSelfSignedContext() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = X509_new();
  SSL_CTX* context = nullptr;
  if (key && certificate) {
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Starts a minute in the past, so the certificate is already valid at the first handshake.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer equal to subject is what makes it self-signed. It must be set before X509_sign, since
    // the signature covers it.
    X509_set_issuer_name(certificate, name);
    if (X509_sign(certificate, key, EVP_sha256()) > 0) {
      context = SSL_CTX_new(TLS_server_method());
      if (context && (SSL_CTX_use_certificate(context, certificate) != 1 || SSL_CTX_use_PrivateKey(context, key) != 1)) {
        SSL_CTX_free(context);
        context = nullptr;
      }
    }
  }
  // The context holds its own references to the certificate and key, so both are released here on
  // success as well as failure. Both calls accept null.
  X509_free(certificate);
  EVP_PKEY_free(key);
  return context;
}

}  // namespace

// One accepted connection, plain or TLS.
struct LoopbackHttpServer::Channel {
  int fd = -1;
  SSL* ssl = nullptr;

  // Returns the bytes read, or 0 or less when nothing more can be read. Every TLS failure or close
  // becomes -1; callers treat 0 and -1 alike.
  ssize_t receive(char* buffer, size_t size) {
    if (!ssl) return ::recv(fd, buffer, size, 0);
    int n = SSL_read(ssl, buffer, static_cast<int>(size));
    return n > 0 ? n : -1;
  }

  bool sendAll(const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
      // A write may take just part of the data, so the loop resumes at the first unsent byte.
      // MSG_NOSIGNAL turns a send to a closed connection into an error return instead of a SIGPIPE
      // that would end the test process.
      ssize_t n = ssl ? SSL_write(ssl, data.data() + sent, static_cast<int>(data.size() - sent))
                      : ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }
};

std::string LoopbackHttpServer::Request::header(const std::string& name) const {
  auto it = headers.find(lower(name));
  return it == headers.end() ? std::string() : it->second;
}

// Splits at "&" first and decodes afterwards, so an encoded "&" or "=" stays inside its value: in
// "a=1&b=x%26y", field b is "x&y". The first matching field wins, and a name without "=" gives an
// empty string.
std::string LoopbackHttpServer::Request::formField(const std::string& name, bool fromQuery) const {
  const std::string& source = fromQuery ? query : body;
  size_t start = 0;
  while (start <= source.size()) {
    size_t end = source.find('&', start);
    if (end == std::string::npos) end = source.size();
    std::string pair = source.substr(start, end - start);
    size_t eq = pair.find('=');
    if (percentDecode(pair.substr(0, eq)) == name) {
      return eq == std::string::npos ? std::string() : percentDecode(pair.substr(eq + 1));
    }
    // After the last pair this is source.size() + 1, which ends the loop.
    start = end + 1;
  }
  return std::string();
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::text(const std::string& body, int status,
                                                                const std::string& contentType) {
  Response response;
  response.status = status;
  response.headers.emplace_back("Content-Type", contentType);
  response.body = body;
  return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::json(const std::string& body, int status) {
  return text(body, status, "application/json");
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::redirect(const std::string& location, int status) {
  Response response;
  response.status = status;
  response.headers.emplace_back("Location", location);
  return response;
}

LoopbackHttpServer::~LoopbackHttpServer() { stop(); }

// Does nothing when already running, so a server started with startTls() stays on TLS.
bool LoopbackHttpServer::start() {
  if (m_running) return true;
  return listen();
}

bool LoopbackHttpServer::startTls() {
  // A server already running without TLS is not switched over; the call returns false.
  if (m_running) return m_tls != nullptr;
  // Set before listen(), because connection threads and url() read m_tls to choose between TLS and
  // plain.
  m_tls = makeSelfSignedContext();
  return m_tls && listen();
}

bool LoopbackHttpServer::listen() {
  m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listenFd < 0) return false;
  int yes = 1;
  ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname below reads back which one, so servers
  // running at the same time do not collide.
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(m_listenFd, 64) != 0 ||
      ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(m_listenFd);
    m_listenFd = -1;
    return false;
  }
  m_port = ntohs(address.sin_port);
  // Set before the thread starts, or acceptLoop() could see false and return at once.
  m_running = true;
  m_acceptThread = std::thread([this] { acceptLoop(); });
  return true;
}

// The exchange lets one call do the teardown; later calls, the destructor's included, return at
// once. It must not be called from a handler, whose thread would then be joining itself. Recorded
// requests and counts stay readable afterwards.
void LoopbackHttpServer::stop() {
  if (!m_running.exchange(false)) return;
  ::shutdown(m_listenFd, SHUT_RDWR);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Shut down but not closed: this unblocks a pending receive, while serve() still owns the
    // descriptor and closes it.
    for (int fd : m_openFds) ::shutdown(fd, SHUT_RDWR);
  }
  // Wakes the connections in sleepUnlessStopped(). Because m_mutex was taken after m_running was
  // cleared, a sleeper has either seen the change or is already waiting and gets this
  // notification.
  m_changed.notify_all();
  // Joined before the thread list is taken, so no connection can be added to it afterwards.
  if (m_acceptThread.joinable()) m_acceptThread.join();
  ::close(m_listenFd);
  m_listenFd = -1;
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Moved out under the lock but joined without it, because serve() needs m_mutex to finish and
    // would otherwise deadlock with this thread.
    threads.swap(m_connectionThreads);
  }
  for (auto& thread : threads) thread.join();
  // Freed after the joins, since connection threads create their SSL objects from it. A null
  // pointer is accepted.
  SSL_CTX_free(static_cast<SSL_CTX*>(m_tls));
  m_tls = nullptr;
}

std::string LoopbackHttpServer::url(const std::string& path) const {
  return (m_tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_port) + path;
}

void LoopbackHttpServer::handle(const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_handlers[path] = std::move(handler);
}

void LoopbackHttpServer::setDefaultHandler(Handler handler) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_defaultHandler = std::move(handler);
}

// Returns a copy, so the caller can look through it while connections go on adding requests.
std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

size_t LoopbackHttpServer::requestCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests.size();
}

bool LoopbackHttpServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The predicate is checked before waiting and after each wake-up, so requests that came in
  // earlier count and a timeout returns the final state.
  return m_changed.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
}

size_t LoopbackHttpServer::answeredCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_answered;
}

bool LoopbackHttpServer::waitForAnswers(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, timeout, [&] { return m_answered >= count; });
}

// The zeroed sin_port asks the system for a free port. Returns 0 when no socket could be made or
// bound.
int LoopbackHttpServer::unusedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

void LoopbackHttpServer::acceptLoop() {
  while (m_running) {
    int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // An interrupted call or a client that gave up early does not end the loop; other errors do,
      // including the one caused by stop() shutting the listener down.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Checked again under the lock: stop() may already have gone through m_openFds, and a
    // connection added now would not be shut down by it.
    if (!m_running) {
      ::close(fd);
      return;
    }
    // Listed before its thread starts and under the same lock, so stop() finds both the descriptor
    // and the thread or neither.
    m_openFds.push_back(fd);
    m_connectionThreads.emplace_back([this, fd] { serve(fd); });
  }
}

// Returns true when the full duration passed and false when the server stopped.
bool LoopbackHttpServer::sleepUnlessStopped(std::chrono::milliseconds duration) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait_for(lock, duration, [this] { return !m_running; });
  return m_running;
}

// Returns a copy, so serve() runs the handler without holding m_mutex and a handler may itself
// call requests() or handle().
LoopbackHttpServer::Handler LoopbackHttpServer::handlerFor(const std::string& path) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_handlers.find(path);
  if (it != m_handlers.end()) return it->second;
  return m_defaultHandler;
}

// Returns false when the client closes, goes silent past the timeout, or sends a malformed or
// oversized request. serve() then closes the connection without recording or answering it.
bool LoopbackHttpServer::readRequest(Channel& channel, Request& request) {
  std::string data;
  char buffer[8192];
  size_t headerEnd;
  // The blank line may be split between two reads, so the search runs over all the data collected
  // so far.
  while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
    if (data.size() > kMaxHeaderBytes) return false;
    ssize_t n = channel.receive(buffer, sizeof(buffer));
    if (n <= 0) return false;
    data.append(buffer, static_cast<size_t>(n));
  }

  std::string head = data.substr(0, headerEnd);
  // A read can run past the headers; these bytes are the start of the body.
  std::string rest = data.substr(headerEnd + 4);
  size_t lineEnd = head.find("\r\n");
  std::string requestLine = head.substr(0, lineEnd);
  // "GET /a?x=1 HTTP/1.1" gives method "GET", target "/a?x=1", path "/a" and query "x=1". With no
  // space at all, both searches fail and the check below refuses the line.
  size_t firstSpace = requestLine.find(' ');
  size_t secondSpace = requestLine.find(' ', firstSpace + 1);
  if (firstSpace == std::string::npos || secondSpace == std::string::npos) return false;
  request.method = requestLine.substr(0, firstSpace);
  request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  size_t question = request.target.find('?');
  request.path = request.target.substr(0, question);
  request.query = question == std::string::npos ? std::string() : request.target.substr(question + 1);

  size_t position = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
  while (position < head.size()) {
    size_t end = head.find("\r\n", position);
    if (end == std::string::npos) end = head.size();
    std::string line = head.substr(position, end - position);
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      request.headers[lower(trim(line.substr(0, colon)))] = trim(line.substr(colon + 1));
    }
    position = end + 2;
  }

  // Such a client holds its body back until it sees this interim answer, so it must go out before
  // the body is read.
  if (lower(request.header("expect")) == "100-continue") {
    if (!channel.sendAll("HTTP/1.1 100 Continue\r\n\r\n")) return false;
  }

  auto readMore = [&]() {
    ssize_t n = channel.receive(buffer, sizeof(buffer));
    if (n <= 0) return false;
    rest.append(buffer, static_cast<size_t>(n));
    return rest.size() <= kMaxBodyBytes + kMaxHeaderBytes;
  };

  // Chunked encoding is looked at first, and Content-Length is then ignored.
  if (lower(request.header("transfer-encoding")).find("chunked") != std::string::npos) {
    size_t position = 0;
    for (;;) {
      size_t sizeEnd;
      while ((sizeEnd = rest.find("\r\n", position)) == std::string::npos) {
        if (!readMore()) return false;
      }
      // For "4\r\nWiki\r\n0\r\n\r\n" the size line ends at 1, the data starts at 3 and the next
      // size line at 9. Parsing stops at the first non-hex character, which skips a chunk
      // extension after ";".
      size_t chunk = std::strtoul(rest.substr(position, sizeEnd - position).c_str(), nullptr, 16);
      size_t dataStart = sizeEnd + 2;
      // The extra 2 is the line break after the data; the closing zero chunk waits for one too.
      while (rest.size() < dataStart + chunk + 2) {
        if (!readMore()) return false;
      }
      if (chunk == 0) break;
      request.body.append(rest, dataStart, chunk);
      position = dataStart + chunk + 2;
    }
  } else {
    // A missing header parses as 0, so a request without a length has an empty body.
    size_t length = std::strtoul(request.header("content-length").c_str(), nullptr, 10);
    if (length > kMaxBodyBytes) return false;
    while (rest.size() < length) {
      if (!readMore()) return false;
    }
    request.body = rest.substr(0, length);
  }
  return true;
}

void LoopbackHttpServer::serve(int fd) {
  // Ten seconds without data make a receive fail, so a silent client cannot hold its thread for
  // good.
  timeval timeout{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  Channel channel;
  channel.fd = fd;
  bool ready = true;
  if (m_tls) {
    channel.ssl = SSL_new(static_cast<SSL_CTX*>(m_tls));
    ready = channel.ssl && SSL_set_fd(channel.ssl, fd) == 1 && SSL_accept(channel.ssl) == 1;
    ERR_clear_error();  // a client that refuses our certificate ends the handshake; that is fine
  }
  Request request;
  if (ready && readRequest(channel, request)) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Recorded before the handler runs, so waitForRequests() can return while the answer is
      // still pending, and the handler finds its own request in requests().
      m_requests.push_back(request);
    }
    m_changed.notify_all();

    Handler handler = handlerFor(request.path);
    Response response = handler ? handler(request) : Response::text("not found", 404);
    // A delay cut short by stop() gives no answer at all.
    bool answer = !response.hang && (response.delay.count() == 0 || sleepUnlessStopped(response.delay));
    // The day is just an upper bound; stop() ends the wait.
    if (response.hang) sleepUnlessStopped(std::chrono::hours(24));
    if (answer) {
      std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) + "\r\n";
      for (const auto& header : response.headers) out += header.first + ": " + header.second + "\r\n";
      // Taken from the body even for HEAD, which announces the length but gets no body.
      out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
      out += "Connection: close\r\n\r\n";
      if (request.method != "HEAD") out += response.body;
      channel.sendAll(out);
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counted once the send is over, so hung requests and those cut off by stop() are not
        // included.
        ++m_answered;
      }
      m_changed.notify_all();
    }
  }
  if (channel.ssl) {
    // Skipped when the handshake failed, as there is no TLS session to close.
    if (ready) SSL_shutdown(channel.ssl);
    SSL_free(channel.ssl);
  }
  ::shutdown(fd, SHUT_RDWR);
  // Held to the end of the function, so the descriptor leaves the list and is closed in one step.
  // Otherwise stop() could shut down a number the system had already given to another socket.
  std::lock_guard<std::mutex> lock(m_mutex);
  m_openFds.erase(std::remove(m_openFds.begin(), m_openFds.end(), fd), m_openFds.end());
  ::close(fd);
}
