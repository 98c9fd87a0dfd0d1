#pragma once
// The headless harness for scene tests: a Director with a chosen frame size and content scale,
// a NullRenderer that records each frame, exact frame steps and synthetic input.
//
// Each harness starts from a clean engine core and leaves a clean engine behind. On creation the
// Director (with the caches that registered purge hooks) and the autorelease pool are purged and
// work left in the main-thread queue is dropped; the other engine singletons are left alone, so a
// test may set up FileUtils or an audio backend before it makes its harness. On destruction the
// HTTP client, the audio players, UserDefault and FileUtils are shut down as well.
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/events/Event.h"
#include "engine/events/TouchInput.h"

namespace engine {
class Director;
class NullRenderer;
class Scene;
}  // namespace engine

namespace hftest {

class HeadlessHarness {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  explicit HeadlessHarness(const engine::Size& frameSize = engine::Size(640, 960), float contentScale = 1.0f);
  ~HeadlessHarness();
  HeadlessHarness(const HeadlessHarness&) = delete;
  HeadlessHarness& operator=(const HeadlessHarness&) = delete;

  engine::Director* director() const;
  engine::NullRenderer* renderer() const { return m_renderer; }

  // Runs `scene` now: the first scene starts at once, a later one replaces the running scene
  // before this returns (one zero-length frame is stepped for the switch).
  void runScene(engine::Scene* scene);
  // A fresh empty scene, running.
  engine::Scene* runEmptyScene();

  // One frame of exactly dt seconds.
  void step(float dt = kFrame);
  // Frames of dt until `seconds` are covered; the last frame is shorter when dt does not divide
  // it. Returns the number of frames stepped.
  int advance(float seconds, float dt = kFrame);
  double elapsed() const { return m_elapsed; }

  // Touches in scene coordinates.
  void touchBegan(int id, const engine::Vec2& location);
  void touchMoved(int id, const engine::Vec2& location);
  void touchEnded(int id, const engine::Vec2& location);
  void touchCancelled(int id, const engine::Vec2& location);
  void touchesBegan(const std::vector<engine::TouchPoint>& points);
  void touchesMoved(const std::vector<engine::TouchPoint>& points);
  void touchesEnded(const std::vector<engine::TouchPoint>& points);
  void touchesCancelled(const std::vector<engine::TouchPoint>& points);
  // Down and up at the same place.
  void tap(const engine::Vec2& location, int id = 0);

  void keyPressed(engine::KeyCode code);
  void keyReleased(engine::KeyCode code);

  // The Director, its purge hooks, the pool and the main-thread queue.
  static void resetCore();
  // resetCore and every other engine singleton; what the destructor does.
  static void resetEngine();

 private:
  engine::NullRenderer* m_renderer = nullptr;  // owned by the Director
  double m_elapsed = 0.0;
};

}  // namespace hftest
