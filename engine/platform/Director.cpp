/*
 * Drives the game frame by frame and switches scenes between frames. Requests to replace, push or
 * pop are parked in m_pending and m_pendingScene, and mainLoop applies them before it steps timers
 * and actions, so a scene is not swapped out in the middle of its own update. Scene references are
 * counted by hand: the stack and the pending slot each own one, while m_runningScene relies on the
 * stack's. A purge takes scenes, actions, timers and listeners down before the services behind
 * them are deleted.
 */
#include "engine/platform/Director.h"

#include <map>

#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/Scheduler.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {
Director* g_director = nullptr;

// Held by pointer and left undeleted, so hooks can be registered from static initialisers and
// still be reached during program exit. The map outlives a purge: a director created later runs
// the same hooks.
std::map<std::string, std::function<void()>>& purgeHooks() {
  static auto* hooks = new std::map<std::string, std::function<void()>>();
  return *hooks;
}
}  // namespace

Director* Director::getInstance() {
  if (g_director == nullptr) g_director = new Director();
  return g_director;
}

Director* Director::peekInstance() { return g_director; }

void Director::addPurgeHook(const std::string& name, std::function<void()> hook) { purgeHooks()[name] = std::move(hook); }

void Director::purgeInstance() {
  Director* director = g_director;
  if (director == nullptr) return;
  director->m_touchInput->clear();
  director->tearDownScenes();
  director->m_actionManager->removeAllActions();
  director->m_scheduler->unscheduleAll();
  director->m_eventDispatcher->removeAllEventListeners();
  AutoreleasePool::getInstance().clear();
  // Caches may hold nodes, textures and timers: let them go while the services still exist.
  std::map<std::string, std::function<void()>> hooks = purgeHooks();
  // The loop walks a copy, so a hook may call addPurgeHook without disturbing it.
  for (auto& entry : hooks) {
    if (entry.second) entry.second();
  }
  // Hooks may have autoreleased objects or started actions and timers, hence the second round.
  AutoreleasePool::getInstance().clear();
  director->m_actionManager->removeAllActions();
  director->m_scheduler->unscheduleAll();
  // Cleared before the delete, so peekInstance() called from a destructor yields null and not a
  // half-destroyed director.
  g_director = nullptr;
  delete director;
}

// m_touchInput is handed the dispatcher's raw pointer, so the dispatcher must stay declared before
// it in the class: members are built in that order and destroyed in reverse.
Director::Director()
    : m_scheduler(new Scheduler()),
      m_actionManager(new ActionManager()),
      m_eventDispatcher(new EventDispatcher()),
      m_renderer(new NullRenderer()),
      m_touchInput(new TouchInput(m_eventDispatcher.get())) {}

// Defaulted here because the header only forward-declares the service types, and unique_ptr needs
// them complete to delete them.
Director::~Director() = default;

void Director::setRenderer(std::unique_ptr<Renderer> renderer) {
  // Null becomes a NullRenderer, so mainLoop can use m_renderer without a test.
  m_renderer = renderer ? std::move(renderer) : std::unique_ptr<Renderer>(new NullRenderer());
}

void Director::setContentScaleFactor(float factor) {
  if (factor <= 0.0f) {
    engine::log("Director: content scale factor must be positive (got %f)", static_cast<double>(factor));
    return;
  }
  m_contentScaleFactor = factor;
}

// Flips y within the frame height: at a height of 960, y = 100 becomes 860. convertToUI is the
// same flip and turns 860 back into 100.
Vec2 Director::convertToGL(const Vec2& viewPoint) const { return Vec2(viewPoint.x, m_frameSize.height - viewPoint.y); }

Vec2 Director::convertToUI(const Vec2& scenePoint) const { return Vec2(scenePoint.x, m_frameSize.height - scenePoint.y); }

// --- scenes ------------------------------------------------------------------------------------

void Director::enterScene(Scene* scene) {
  // Set before the callbacks, so getRunningScene() already returns the new scene inside onEnter.
  m_runningScene = scene;
  scene->onEnter();
  scene->onEnterTransitionDidFinish();
}

void Director::exitScene(Scene* scene, bool cleanup) {
  scene->onExitTransitionDidStart();
  scene->onExit();
  // A scene covered by a push skips this, since a later pop enters it again.
  if (cleanup) scene->cleanup();
}

void Director::runWithScene(Scene* scene) {
  if (scene == nullptr) {
    engine::log("Director: runWithScene with a null scene");
    return;
  }
  if (m_runningScene != nullptr) {
    engine::log("Director: a scene is already running; use replaceScene");
    replaceScene(scene);
    return;
  }
  scene->retain();
  m_sceneStack.push_back(scene);
  enterScene(scene);
}

void Director::replaceScene(Scene* scene) {
  if (scene == nullptr) return;
  if (m_runningScene == nullptr) {
    runWithScene(scene);
    return;
  }
  // Retained before the earlier request is released, as both may be the same scene. The latest
  // request wins.
  scene->retain();
  if (m_pendingScene) m_pendingScene->release();
  m_pendingScene = scene;
  m_pending = PendingKind::Replace;
}

void Director::pushScene(Scene* scene) {
  if (scene == nullptr) return;
  if (m_runningScene == nullptr) {
    runWithScene(scene);
    return;
  }
  scene->retain();
  if (m_pendingScene) m_pendingScene->release();
  m_pendingScene = scene;
  m_pending = PendingKind::Push;
}

void Director::popScene() {
  if (m_sceneStack.size() <= 1) {
    engine::log("Director: popScene with no scene below; ending");
    end();
    return;
  }
  if (m_pendingScene) {
    m_pendingScene->release();
    m_pendingScene = nullptr;
  }
  m_pending = PendingKind::Pop;
}

void Director::applyPendingScene() {
  PendingKind kind = m_pending;
  Scene* next = m_pendingScene;
  // Emptied before the scene callbacks run, so a switch requested from onEnter is kept for the
  // next frame.
  m_pending = PendingKind::None;
  m_pendingScene = nullptr;
  if (kind == PendingKind::None) return;

  Scene* old = m_runningScene;
  m_touchInput->cancelAll();
  if (kind == PendingKind::Replace) {
    // With a stack of [A, B], replacing by C gives [A, C]. B's reference is given back only after
    // its exit callbacks, which keeps it alive through them.
    m_sceneStack.pop_back();
    m_sceneStack.push_back(next);  // the stack takes the pending reference
    m_runningScene = nullptr;
    exitScene(old, true);
    old->release();
    enterScene(next);
  } else if (kind == PendingKind::Push) {
    m_sceneStack.push_back(next);
    m_runningScene = nullptr;
    exitScene(old, false);
    enterScene(next);
  } else {  // Pop
    m_sceneStack.pop_back();
    m_runningScene = nullptr;
    exitScene(old, true);
    old->release();
    enterScene(m_sceneStack.back());
  }
}

void Director::tearDownScenes() {
  if (m_pendingScene) {
    m_pendingScene->release();
    m_pendingScene = nullptr;
  }
  m_pending = PendingKind::None;
  std::vector<Scene*> stack;
  stack.swap(m_sceneStack);
  Scene* running = m_runningScene;
  m_runningScene = nullptr;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    Scene* scene = *it;
    // Only the running scene still has to exit; those below did so when they were covered.
    if (scene == running) {
      exitScene(scene, true);
    } else {
      scene->cleanup();
    }
    scene->release();
  }
}

// --- frame ---------------------------------------------------------------------------------------

void Director::mainLoop(float dt) {
  // Tested once per call, so end() called within a frame still lets that frame finish and draw.
  if (m_animationStopped || m_ended) return;
  if (dt < 0.0f) dt = 0.0f;

  MainThreadQueue::instance().drain();
  applyPendingScene();

  m_deltaTime = dt;
  m_actionManager->beginFrame();
  if (!m_paused) {
    m_scheduler->update(dt);
    m_actionManager->update(dt);
  }
  ++m_totalFrames;
  m_totalTime += dt;

  AutoreleasePool::getInstance().clear();

  m_renderer->beginFrame(m_clearColor);
  if (m_runningScene) {
    // Holds the scene for the whole visit, even if the stack lets go of it meanwhile.
    RefPtr<Scene> keep(m_runningScene);
    m_runningScene->visit(m_renderer.get(), AffineTransform::IDENTITY);
  }
  m_renderer->endFrame();
}

void Director::handleKeyPressed(KeyCode code) {
  EventKeyboard* event = new EventKeyboard(code, true);
  m_eventDispatcher->dispatchEvent(event);
  event->release();
}

void Director::handleKeyReleased(KeyCode code) {
  EventKeyboard* event = new EventKeyboard(code, false);
  m_eventDispatcher->dispatchEvent(event);
  event->release();
}

}  // namespace engine
