#pragma once
// Plays the Director's part for tests without a scene: drains MainThreadQueue on the calling
// thread, as the start of every frame does, until a condition holds or the time runs out.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/platform/MainThreadQueue.h"

inline bool pumpMainThreadUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    engine::MainThreadQueue::instance().drain();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Waits (without draining) until something has been posted to the queue.
inline bool waitForMainThreadWork(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (engine::MainThreadQueue::instance().pending() == 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}
