#pragma once
// Work posted from other threads (HTTP transfers, the audio thread) to run on the main thread.
// The Director drains it at the start of every frame; nothing posted runs anywhere else.
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
 public:
  static MainThreadQueue& instance() {
    static MainThreadQueue queue;
    return queue;
  }

  void post(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.push_back(std::move(work));
  }

  // Runs everything posted so far, in posting order. Work posted while draining waits for the
  // next drain, so one frame never spins forever on work that keeps posting more.
  size_t drain() {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      batch.swap(m_pending);
    }
    for (auto& work : batch) work();
    return batch.size();
  }

  size_t pending() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pending.size();
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<std::function<void()>> m_pending;
};

}  // namespace engine
