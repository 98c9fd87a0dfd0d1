/*
 * Stands in for the platform layer in scene tests: frames, touches and keys become direct calls on
 * the Director, which draws through a NullRenderer. Simulated time moves through step(), which
 * runs one main loop and adds dt to m_elapsed; runScene() and advance() are built on it. The
 * Director is looked up again for each call, while m_renderer is a plain pointer that is valid
 * only as long as the Director holding it.
 */
#include "tests/support/HeadlessHarness.h"

#include <cmath>
#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/Director.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Scene.h"

namespace hftest {

using engine::Director;

// The pool is cleared last, so objects autoreleased during the purge or the drain go too. The loop
// repeats until pending() is 0, which covers work posted while draining.
void HeadlessHarness::resetCore() {
  Director::purgeInstance();
  // Work posted by a previous test's threads must not run in the next test.
  while (engine::MainThreadQueue::instance().pending() > 0) engine::MainThreadQueue::instance().drain();
  engine::AutoreleasePool::getInstance().clear();
}

void HeadlessHarness::resetEngine() {
  // Transfers first: once the client is gone no response can be posted any more.
  engine::HttpClient::destroyInstance();
  resetCore();
  engine::SimpleAudioEngine::end();
  engine::AudioEngine::end();
  engine::UserDefault::destroyInstance();  // flushes through FileUtils, so before it
  engine::FileUtils::destroyInstance();
  while (engine::MainThreadQueue::instance().pending() > 0) engine::MainThreadQueue::instance().drain();
}

HeadlessHarness::HeadlessHarness(const engine::Size& frameSize, float contentScale) {
  resetCore();
  Director* d = Director::getInstance();
  d->setFrameSize(frameSize);
  d->setContentScaleFactor(contentScale);
  auto renderer = std::make_unique<engine::NullRenderer>();
  // Taken before the move, because the unique_ptr is null afterwards.
  m_renderer = renderer.get();
  d->setRenderer(std::move(renderer));
}

HeadlessHarness::~HeadlessHarness() { resetEngine(); }

Director* HeadlessHarness::director() const { return Director::getInstance(); }

void HeadlessHarness::runScene(engine::Scene* scene) {
  Director* d = director();
  if (d->getRunningScene() == nullptr) {
    d->runWithScene(scene);
  } else {
    d->replaceScene(scene);
    // Runs a whole main loop but adds 0 to m_elapsed, so the switch does not show in elapsed().
    step(0.0f);
  }
}

engine::Scene* HeadlessHarness::runEmptyScene() {
  engine::Scene* scene = engine::Scene::create();
  runScene(scene);
  return scene;
}

void HeadlessHarness::step(float dt) {
  director()->mainLoop(dt);
  m_elapsed += dt;
}

int HeadlessHarness::advance(float seconds, float dt) {
  if (dt <= 0.0f || seconds <= 0.0f) return 0;
  // Count whole frames in double so 0.3 s at 1/60 is exactly 18 frames.
  double ratio = static_cast<double>(seconds) / dt;
  // As floats, 0.3 / (1/60) gives about 17.9999998, which floor alone would cut to 17; the small
  // addition makes it 18.
  long whole = static_cast<long>(std::floor(ratio + 1e-6));
  int frames = 0;
  for (long i = 0; i < whole; ++i, ++frames) step(dt);
  // For 0.05 s at dt 0.02, two whole frames leave 0.01 s, stepped as a third. After rounding up,
  // the rest can be slightly negative, and the threshold skips it.
  double rest = seconds - whole * static_cast<double>(dt);
  if (rest > 1e-6) {
    step(static_cast<float>(rest));
    ++frames;
  }
  return frames;
}

void HeadlessHarness::touchBegan(int id, const engine::Vec2& location) { touchesBegan({{id, location}}); }
void HeadlessHarness::touchMoved(int id, const engine::Vec2& location) { touchesMoved({{id, location}}); }
void HeadlessHarness::touchEnded(int id, const engine::Vec2& location) { touchesEnded({{id, location}}); }
void HeadlessHarness::touchCancelled(int id, const engine::Vec2& location) { touchesCancelled({{id, location}}); }

void HeadlessHarness::touchesBegan(const std::vector<engine::TouchPoint>& points) { director()->handleTouchesBegan(points); }
void HeadlessHarness::touchesMoved(const std::vector<engine::TouchPoint>& points) { director()->handleTouchesMoved(points); }
void HeadlessHarness::touchesEnded(const std::vector<engine::TouchPoint>& points) { director()->handleTouchesEnded(points); }
void HeadlessHarness::touchesCancelled(const std::vector<engine::TouchPoint>& points) {
  director()->handleTouchesCancelled(points);
}

// No frame is stepped between the two events, so elapsed() does not move during a tap.
void HeadlessHarness::tap(const engine::Vec2& location, int id) {
  touchBegan(id, location);
  touchEnded(id, location);
}

void HeadlessHarness::keyPressed(engine::KeyCode code) { director()->handleKeyPressed(code); }
void HeadlessHarness::keyReleased(engine::KeyCode code) { director()->handleKeyReleased(code); }

}  // namespace hftest
