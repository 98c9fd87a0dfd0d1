#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests that talk to a real peer: it records every request
// it receives and answers through handlers chosen by path. One thread per connection, one
// request per connection (it answers with "Connection: close").
//
//   LoopbackHttpServer server;
//   ASSERT_TRUE(server.start());
//   server.handle("/v1/user/login/", [](const LoopbackHttpServer::Request& r) {
//     return LoopbackHttpServer::Response::json("{\"ok\":1}");
//   });
//   ... send to server.url("/v1/user/login/") ...
//   server.waitForRequests(1, std::chrono::seconds(5));
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class LoopbackHttpServer {
 public:
  struct Request {
    std::string method;
    std::string target;  // as sent: path and query
    std::string path;    // without the query
    std::string query;   // without the "?"
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    // Empty when absent; the name is matched without regard to case.
    std::string header(const std::string& name) const;
    // Decoded value of one field of an application/x-www-form-urlencoded body (or of the query
    // when fromQuery), empty when absent.
    std::string formField(const std::string& name, bool fromQuery = false) const;
  };

  struct Response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Wait this long before answering (the wait ends early when the server stops).
    std::chrono::milliseconds delay{0};
    // Never answer; the connection stays open until the server stops.
    bool hang = false;

    static Response text(const std::string& body, int status = 200,
                         const std::string& contentType = "text/plain");
    static Response json(const std::string& body, int status = 200);
    static Response redirect(const std::string& location, int status = 302);
  };

  using Handler = std::function<Response(const Request&)>;

  LoopbackHttpServer() = default;
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // Listens on an ephemeral port of 127.0.0.1.
  bool start();
  // The same over TLS, with a self-signed certificate for 127.0.0.1 made at start (so a client
  // that verifies its peers must refuse it). url() then starts with "https://".
  bool startTls();
  // Closes the listener and every open connection, and joins all threads.
  void stop();

  int port() const { return m_port; }
  // "http://127.0.0.1:<port>" followed by path.
  std::string url(const std::string& path = "/") const;

  // Handlers are chosen by exact path (query ignored); unmatched paths go to the default handler,
  // which answers 404 unless replaced.
  void handle(const std::string& path, Handler handler);
  void setDefaultHandler(Handler handler);

  std::vector<Request> requests() const;
  size_t requestCount() const;
  // True once at least count requests have been received (not necessarily answered).
  bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;
  // Answers written so far.
  size_t answeredCount() const;
  bool waitForAnswers(size_t count, std::chrono::milliseconds timeout) const;

  // A port on 127.0.0.1 that nothing listens on (bound and released at once).
  static int unusedPort();

 private:
  struct Channel;

  void acceptLoop();
  void serve(int fd);
  bool readRequest(Channel& channel, Request& request);
  Handler handlerFor(const std::string& path) const;
  bool sleepUnlessStopped(std::chrono::milliseconds duration);

  bool listen();

  int m_listenFd = -1;
  void* m_tls = nullptr;  // SSL_CTX when serving TLS
  int m_port = 0;
  std::atomic<bool> m_running{false};
  std::thread m_acceptThread;

  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  std::map<std::string, Handler> m_handlers;
  Handler m_defaultHandler;
  std::vector<Request> m_requests;
  size_t m_answered = 0;
  std::vector<std::thread> m_connectionThreads;
  std::vector<int> m_openFds;
};
