#pragma once
// Runs the game: owns the scheduler, the action manager, the event dispatcher and the renderer,
// holds the running scene and advances everything by exactly the frame step it is given.
//
// One frame, mainLoop(dt): drain the MainThreadQueue, switch scenes if one was requested, step
// the scheduler (updates, then timers), step the actions, drain the autorelease pool, then
// visit the running scene into the renderer. A stopped or ended director does nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/events/Event.h"
#include "engine/events/TouchInput.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

class Director {
 public:
  // Created on first use (with a NullRenderer).
  static Director* getInstance();
  // The instance if one exists, else null; never creates one.
  static Director* peekInstance();
  // Tears the running scenes down, runs the purge hooks, then deletes the instance.
  static void purgeInstance();
  // Called by purgeInstance, after the scenes are gone and before the renderer is, once each.
  // Engine caches (textures, sprite frames, animations) register here so a purge leaves no
  // state behind. Registering a name again replaces its hook.
  static void addPurgeHook(const std::string& name, std::function<void()> hook);

  // --- frame ------------------------------------------------------------------------------
  void mainLoop(float dt);
  void stopAnimation() { m_animationStopped = true; }
  void startAnimation() { m_animationStopped = false; }
  bool isAnimationStopped() const { return m_animationStopped; }
  // Paused: frames are drawn but the scheduler and actions stand still.
  void pause() { m_paused = true; }
  void resume() { m_paused = false; }
  bool isPaused() const { return m_paused; }
  // Asks the host loop to finish; the director steps no more frames.
  void end() { m_ended = true; }
  bool isEnded() const { return m_ended; }

  unsigned long long getTotalFrames() const { return m_totalFrames; }
  double getTotalTime() const { return m_totalTime; }
  float getDeltaTime() const { return m_deltaTime; }
  // The logical frame step the host loop uses (1/60 s by default).
  void setAnimationInterval(double seconds) { m_animationInterval = seconds; }
  double getAnimationInterval() const { return m_animationInterval; }
  void setDisplayStats(bool show) { m_displayStats = show; }
  bool isDisplayStats() const { return m_displayStats; }

  // --- scenes -----------------------------------------------------------------------------
  // The first scene runs at once.
  void runWithScene(Scene* scene);
  // The switch happens at the start of the next frame, so it is safe from inside callbacks.
  void replaceScene(Scene* scene);
  void pushScene(Scene* scene);
  void popScene();
  Scene* getRunningScene() const { return m_runningScene; }
  size_t getSceneStackSize() const { return m_sceneStack.size(); }

  // --- screen -----------------------------------------------------------------------------
  // Scene units are screen pixels: the window size is the frame size.
  void setFrameSize(const Size& size) { m_frameSize = size; }
  const Size& getFrameSize() const { return m_frameSize; }
  Size getWinSize() const { return m_frameSize; }
  Size getVisibleSize() const { return m_frameSize; }
  Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
  // A texture of N pixels is N / factor scene units wide.
  void setContentScaleFactor(float factor);
  float getContentScaleFactor() const { return m_contentScaleFactor; }
  // View coordinates (origin top-left, y down) to scene coordinates and back.
  Vec2 convertToGL(const Vec2& viewPoint) const;
  Vec2 convertToUI(const Vec2& scenePoint) const;
  void setClearColor(const Color4F& color) { m_clearColor = color; }
  const Color4F& getClearColor() const { return m_clearColor; }

  // --- services ---------------------------------------------------------------------------
  Scheduler* getScheduler() const { return m_scheduler.get(); }
  ActionManager* getActionManager() const { return m_actionManager.get(); }
  EventDispatcher* getEventDispatcher() const { return m_eventDispatcher.get(); }
  Renderer* getRenderer() const { return m_renderer.get(); }
  // Replaces the renderer (textures made by the old one are gone with it).
  void setRenderer(std::unique_ptr<Renderer> renderer);

  // --- input (backends and the headless harness, between frames) -------------------------
  void handleTouchesBegan(const std::vector<TouchPoint>& points) { m_touchInput->touchesBegan(points); }
  void handleTouchesMoved(const std::vector<TouchPoint>& points) { m_touchInput->touchesMoved(points); }
  void handleTouchesEnded(const std::vector<TouchPoint>& points) { m_touchInput->touchesEnded(points); }
  void handleTouchesCancelled(const std::vector<TouchPoint>& points) { m_touchInput->touchesCancelled(points); }
  void handleKeyPressed(KeyCode code);
  void handleKeyReleased(KeyCode code);
  TouchInput* getTouchInput() const { return m_touchInput.get(); }

 private:
  Director();
  ~Director();
  void applyPendingScene();
  void enterScene(Scene* scene);
  void exitScene(Scene* scene, bool cleanup);
  void tearDownScenes();

  std::unique_ptr<Scheduler> m_scheduler;
  std::unique_ptr<ActionManager> m_actionManager;
  std::unique_ptr<EventDispatcher> m_eventDispatcher;
  std::unique_ptr<Renderer> m_renderer;
  std::unique_ptr<TouchInput> m_touchInput;

  Scene* m_runningScene = nullptr;  // retained
  std::vector<Scene*> m_sceneStack;  // retained; back() is the running scene
  enum class PendingKind { None, Replace, Push, Pop };
  PendingKind m_pending = PendingKind::None;
  Scene* m_pendingScene = nullptr;  // retained

  Size m_frameSize{640, 960};
  float m_contentScaleFactor = 1.0f;
  Color4F m_clearColor{0, 0, 0, 1};
  double m_animationInterval = 1.0 / 60.0;
  bool m_displayStats = false;
  bool m_animationStopped = false;
  bool m_paused = false;
  bool m_ended = false;
  unsigned long long m_totalFrames = 0;
  double m_totalTime = 0.0;
  float m_deltaTime = 0.0f;
};

}  // namespace engine
