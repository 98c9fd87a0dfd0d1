#include "engine/network/HttpClient.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <cstring>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/platform/MainThreadQueue.h"

namespace engine {

namespace {

constexpr long kMaxRedirects = 5;

HttpClient* g_instance = nullptr;

const char* methodName(HttpRequest::Type type) {
  switch (type) {
    case HttpRequest::Type::GET: return "GET";
    case HttpRequest::Type::POST: return "POST";
    case HttpRequest::Type::PUT: return "PUT";
    case HttpRequest::Type::DELETE: return "DELETE";
  }
  return "GET";
}

// Query strings carry access tokens and user names, and an authority may carry a password: the
// log only ever gets scheme, host and path.
std::string redactedUrl(const std::string& url) {
  std::string shown = url.substr(0, url.find_first_of("?#"));
  size_t authority = shown.find("://");
  authority = authority == std::string::npos ? 0 : authority + 3;
  size_t pathStart = shown.find('/', authority);
  size_t at = shown.rfind('@', pathStart == std::string::npos ? std::string::npos : pathStart);
  if (at != std::string::npos && at >= authority) shown.erase(authority, at + 1 - authority);
  return shown;
}

size_t appendBody(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<std::vector<char>*>(user);
  body->insert(body->end(), data, data + size * count);
  return size * count;
}

size_t appendHeader(char* data, size_t size, size_t count, void* user) {
  auto* headers = static_cast<std::vector<std::string>*>(user);
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // Each answer of a redirect chain starts with its status line; keep only the last answer's.
  if (line.compare(0, 5, "HTTP/") == 0) headers->clear();
  if (!line.empty()) headers->push_back(line);
  return size * count;
}

void restrictToHttp(CURL* easy) {
#if LIBCURL_VERSION_NUM >= 0x075500
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
}

}  // namespace

struct HttpClient::Worker {
  std::thread thread;
  // Lives as long as the worker; destroyInstance wakes it to abandon a transfer at once.
  CURLM* multi = nullptr;
};

HttpClient& HttpClient::getInstance() {
  if (!g_instance) g_instance = new HttpClient();
  return *g_instance;
}

void HttpClient::destroyInstance() {
  delete g_instance;
  g_instance = nullptr;
}

HttpClient::HttpClient() : m_alive(std::make_shared<bool>(true)) {
  static std::once_flag once;
  std::call_once(once, [] {
    // The TLS library's tables of error texts are not loaded (libcurl's own messages, and the
    // reason a certificate was refused, are texts of their own): they cost the process most of
    // a megabyte of resident memory for messages nobody reads.
    OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_SSL_STRINGS | OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS, nullptr);
    curl_global_init(CURL_GLOBAL_DEFAULT);
  });
}

HttpClient::~HttpClient() {
  *m_alive = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    m_queue.clear();
    for (auto& worker : m_workers) curl_multi_wakeup(worker->multi);
  }
  m_wake.notify_all();
  for (auto& worker : m_workers) {
    if (worker->thread.joinable()) worker->thread.join();
    curl_multi_cleanup(worker->multi);
  }
}

void HttpClient::send(std::shared_ptr<HttpRequest> request) {
  if (!request) {
    log("HttpClient: send() without a request ignored");
    return;
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_stopping) return;
  ++m_inFlight;
  m_queue.push_back(std::move(request));
  if (m_idleWorkers == 0 && m_workers.size() < kMaxWorkers) {
    auto worker = std::make_unique<Worker>();
    worker->multi = curl_multi_init();
    Worker* raw = worker.get();
    worker->thread = std::thread([this, raw] { workerLoop(raw); });
    m_workers.push_back(std::move(worker));
  } else {
    m_wake.notify_one();
  }
}

void HttpClient::workerLoop(Worker* worker) {
  for (;;) {
    std::shared_ptr<HttpRequest> request;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      ++m_idleWorkers;
      m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
      --m_idleWorkers;
      if (m_stopping) return;
      request = std::move(m_queue.front());
      m_queue.pop_front();
    }
    auto response = std::make_shared<HttpResponse>(request);
    perform(worker, *response);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_stopping) return;
    }
    deliver(std::move(response));
  }
}

void HttpClient::perform(Worker* worker, HttpResponse& response) {
  const HttpRequest& request = *response.getHttpRequest();
  const char* method = methodName(request.getRequestType());
  if (request.getUrl().empty()) {
    response.setErrorBuffer("empty URL");
    logDetail("HttpClient: %s without a URL failed", method);
    return;
  }

  CURL* easy = curl_easy_init();
  if (!easy || !worker->multi) {
    if (easy) curl_easy_cleanup(easy);
    response.setErrorBuffer("cannot create a transfer");
    log("HttpClient: %s %s failed: cannot create a transfer", method, redactedUrl(request.getUrl()).c_str());
    return;
  }

  char error[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(easy, CURLOPT_URL, request.getUrl().c_str());
  restrictToHttp(easy);
  // One transfer, one connection. On a kept-alive connection that the peer closed without an
  // answer, libcurl silently sends the request a second time; the game counts its own attempts
  // against hard limits, so a request must never go out more often than the caller asked.
  curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, m_connectTimeoutMs.load());
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, m_transferTimeoutMs.load());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &response.responseData());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, appendHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &response.responseHeaders());

  const std::vector<char>& body = request.getRequestData();
  switch (request.getRequestType()) {
    case HttpRequest::Type::GET:
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
      break;
    case HttpRequest::Type::POST:
    case HttpRequest::Type::PUT:
    case HttpRequest::Type::DELETE:
      if (request.getRequestType() == HttpRequest::Type::POST) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
      } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method);
      }
      if (request.getRequestType() != HttpRequest::Type::DELETE || !body.empty()) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.empty() ? "" : body.data());
      }
      break;
  }

  // No "Expect: 100-continue" round trip: small servers that ignore it would stall every larger
  // form post by a second.
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  for (const std::string& line : request.getHeaders()) {
    if (curl_slist* grown = curl_slist_append(headers, line.c_str())) headers = grown;
  }
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

  CURLcode result = CURLE_OK;
  bool abandoned = false;
  curl_multi_add_handle(worker->multi, easy);
  for (;;) {
    int running = 0;
    if (curl_multi_perform(worker->multi, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    int queued = 0;
    bool finished = false;
    while (CURLMsg* message = curl_multi_info_read(worker->multi, &queued)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
        result = message->data.result;
        finished = true;
      }
    }
    if (finished) break;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_stopping) {
        abandoned = true;
        break;
      }
    }
    curl_multi_poll(worker->multi, nullptr, 0, 1000, nullptr);
  }
  curl_multi_remove_handle(worker->multi, easy);

  long code = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
  curl_easy_cleanup(easy);
  curl_slist_free_all(headers);

  if (abandoned) {
    response.setErrorBuffer("client shut down");
    return;
  }
  response.setResponseCode(code);
  if (result != CURLE_OK) {
    response.setErrorBuffer(error[0] ? error : curl_easy_strerror(result));
  } else if (code < 200 || code > 299) {
    response.setErrorBuffer("HTTP status " + std::to_string(code));
  } else {
    response.setSucceed(true);
  }
  // One line per attempt is detail (--verbose): the game says once, in its own words, when its
  // server cannot be reached.
  if (!response.isSucceed()) {
    logDetail("HttpClient: %s %s failed: %s", method, redactedUrl(request.getUrl()).c_str(),
        response.getErrorBuffer().c_str());
  }
}

void HttpClient::deliver(std::shared_ptr<HttpResponse> response) {
  std::shared_ptr<bool> alive = m_alive;
  HttpClient* client = this;
  MainThreadQueue::instance().post([alive, client, response] {
    if (!*alive) return;
    const HttpRequest::ResponseCallback& callback = response->getHttpRequest()->getResponseCallback();
    if (callback) callback(client, response.get());
  });
  --m_inFlight;
}

}  // namespace engine
