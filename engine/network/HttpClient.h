#pragma once
// The engine's HTTP client, on libcurl. Transfers run on a few worker threads; every response is
// handed to MainThreadQueue, so request callbacks only ever run on the main thread when the
// Director drains the queue at the start of a frame.
//
// Only http and https are spoken, redirects included; TLS peers are verified; every transfer has a
// bounded connect time and a bounded total time. A transfer that did not complete with a 2xx
// answer is reported as a failure.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

namespace engine {

class HttpClient {
 public:
  static constexpr size_t kMaxWorkers = 4;
  static constexpr std::chrono::milliseconds kDefaultConnectTimeout{15000};
  static constexpr std::chrono::milliseconds kDefaultTransferTimeout{60000};

  static HttpClient& getInstance();
  // Stops every transfer, joins the workers and drops what was queued: no callback of a request
  // sent before this runs afterwards, even one already waiting in MainThreadQueue. The next
  // getInstance() makes a fresh client.
  static void destroyInstance();

  // Queues the request; its callback runs later on the main thread with the response, whatever
  // happened (a bad or empty URL is a failed response, too). A null request is ignored.
  void send(std::shared_ptr<HttpRequest> request);

  // Requests sent whose response has not yet been handed to MainThreadQueue (queued or in
  // transfer). Zero together with an empty MainThreadQueue means nothing is on its way.
  size_t getInFlightCount() const { return m_inFlight.load(); }

  // Apply to transfers that start after the call.
  void setConnectTimeout(std::chrono::milliseconds timeout) { m_connectTimeoutMs = timeout.count(); }
  std::chrono::milliseconds getConnectTimeout() const { return std::chrono::milliseconds(m_connectTimeoutMs.load()); }
  void setTransferTimeout(std::chrono::milliseconds timeout) { m_transferTimeoutMs = timeout.count(); }
  std::chrono::milliseconds getTransferTimeout() const { return std::chrono::milliseconds(m_transferTimeoutMs.load()); }

  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

 private:
  struct Worker;

  HttpClient();
  ~HttpClient();

  void workerLoop(Worker* worker);
  void perform(Worker* worker, HttpResponse& response);
  void deliver(std::shared_ptr<HttpResponse> response);

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::shared_ptr<HttpRequest>> m_queue;
  std::vector<std::unique_ptr<Worker>> m_workers;
  size_t m_idleWorkers = 0;
  bool m_stopping = false;

  // Shared with every posted delivery; cleared (on the main thread) when the client goes away.
  std::shared_ptr<bool> m_alive;

  std::atomic<size_t> m_inFlight{0};
  std::atomic<long> m_connectTimeoutMs{kDefaultConnectTimeout.count()};
  std::atomic<long> m_transferTimeoutMs{kDefaultTransferTimeout.count()};
};

}  // namespace engine
