#pragma once
// A server on 127.0.0.1 for the targets that drive the game's HTTP clients: every request, on any
// path, is answered 200 with the body the current input set. PumpAnswers plays the main loop's
// part for the answers that come back.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "engine/network/HttpClient.h"
#include "engine/platform/MainThreadQueue.h"

namespace hffuzz {

class LoopbackPeer {
 public:
  // Started once per process and never stopped: libFuzzer ends the process without unwinding.
  static LoopbackPeer& Get() {
    static LoopbackPeer* peer = new LoopbackPeer();
    return *peer;
  }

  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

  void SetBody(std::string body) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_body = std::move(body);
  }

 private:
  LoopbackPeer() {
    auto answer = [this](const httplib::Request&, httplib::Response& response) {
      std::lock_guard<std::mutex> lock(m_mutex);
      response.status = 200;
      response.set_content(m_body, "application/json");
    };
    m_server.Get(".*", answer);
    m_server.Post(".*", answer);
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0) std::abort();
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  httplib::Server m_server;
  std::thread m_thread;
  std::mutex m_mutex;
  std::string m_body;
  int m_port = 0;
};

// Hands the answers of the requests on their way to their handlers, for up to `rounds` rounds of
// answers (a handler may send the next request), then drops whatever is still on its way, so
// nothing of one input reaches the next.
inline void PumpAnswers(int rounds) {
  engine::MainThreadQueue& queue = engine::MainThreadQueue::instance();
  for (int round = 0; round < rounds; ++round) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (engine::HttpClient::getInstance().getInFlightCount() > 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (queue.drain() == 0) break;
  }
  engine::HttpClient::destroyInstance();
  queue.drain();
}

}  // namespace hffuzz
