/*
 * Swaps the app's screens under one retained root scene and manages the sprite sheets that come
 * and go with them. GoToScene records the target, fades the cover out, then runs four one-shot
 * timers in a fixed order: remove the old layer, release its sheets, load the new sheets, create
 * the new layer. m_eCurrentScene keeps naming the old screen until the last of these steps, while
 * m_eNextScene names the target from the start. Establish must run before the first GoToScene,
 * since the steps use the root scene and the cover. SwapSheetsWhileDark is a separate static tool
 * that works on the node its caller passes in.
 */
#include "game/CTransitionHelper.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "game/CAdsLayer.h"
#include "game/CBootScene.h"
#include "game/CComicScene.h"
#include "game/CKeypadLayer.h"
#include "data/CAppDataAccessHelper.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/ProcessMemory.h"
#include "engine/platform/Scheduler.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"
#include "engine/scene/TextureCache.h"
#include "game/CPuzzleScene.h"
#include "ui/CCustomAction.h"
#include "ui/LayoutGlobals.h"

namespace {
CTransitionHelper* s_pcInstance = nullptr;
float s_fSheetWaitLimit = CTransitionHelper::SHEET_WAIT_LIMIT;

constexpr const char* kBootPlist = "boot.plist";
constexpr const char* kBootTexture = "boot.pvr.ccz";
constexpr const char* kEffectTexture = "ui_effect.pvr.ccz";

void SetMipmappedRepeat(engine::Texture2D* texture) {
  engine::TextureParameters params;
  // This minification filter reads the smaller mip levels, so it has to go together with
  // generateMipmap below; without them the texture would be incomplete for OpenGL.
  params.minFilter = engine::gl::LINEAR_MIPMAP_LINEAR;
  params.magFilter = engine::gl::LINEAR;
  params.wrapS = engine::gl::REPEAT;
  params.wrapT = engine::gl::REPEAT;
  texture->setTexParameters(params);
  texture->generateMipmap();
}
}  // namespace

CTransitionHelper* CTransitionHelper::getInstance() {
  if (!s_pcInstance) s_pcInstance = new CTransitionHelper();
  return s_pcInstance;
}

CTransitionHelper* CTransitionHelper::peekInstance() { return s_pcInstance; }

void CTransitionHelper::purgeInstance() {
  if (!s_pcInstance) return;
  CTransitionHelper* instance = s_pcInstance;
  // Cleared before the release, so code that peeks while the destructor runs gets null instead of
  // an object being torn down.
  s_pcInstance = nullptr;
  instance->release();
}

CTransitionHelper::~CTransitionHelper() {
  if (engine::Director* director = engine::Director::peekInstance()) {
    // Pending steps and their lambdas hold a raw this, so they must not outlive the helper.
    director->getScheduler()->unscheduleAllForTarget(this);
  }
  if (m_pcRootScene) {
    // The screens point into the player data, which ends with the application object; the
    // Director may keep the empty root a little longer.
    m_pcRootScene->removeAllChildrenWithCleanup(true);
    m_pcRootScene->release();
  }
  engine::SimpleAudioEngine::end();
}

void CTransitionHelper::Establish() {
  // A second call does nothing, which keeps the root scene and its layers single.
  if (m_pcRootScene) return;
  m_pcRootScene = engine::Scene::create();
  m_pcRootScene->retain();
  // Until this is set, MusicOn and EffectsOn answer false and no sound is started.
  m_pcCommonUserData = CAppDataAccessHelper::m_pcCommonUserData;

  LoadCompulsoryTextures();

  m_pcTransitionCover = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), SCREEN_SIZE_WIDTH, SCREEN_SIZE_HEIGHT);
  m_pcTransitionCover->setCascadeColorEnabled(true);
  m_pcTransitionCover->setCascadeOpacityEnabled(true);
  m_pcTransitionCover->setVisible(false);
  // The tag serves as z-order too. Screens are added at z 0, so the cover at 19 hides them, while
  // the key layer at 22 and the ads layer at 23 stay above the cover.
  m_pcRootScene->addChild(m_pcTransitionCover, COVER_TAG, COVER_TAG);

  m_pcKeypadLayer = CKeypadLayer::create();
  if (m_pcKeypadLayer) m_pcRootScene->addChild(m_pcKeypadLayer, KEYPAD_TAG, KEYPAD_TAG);
  m_pcAdsLayer = CAdsLayer::create();
  if (m_pcAdsLayer) m_pcRootScene->addChild(m_pcAdsLayer, ADS_TAG, ADS_TAG);
}

// --- screens ----------------------------------------------------------------------------------

engine::Node* CTransitionHelper::GetCurrentSceneChild() {
  // Reads the pointer directly, so asking never creates the helper. In mid-switch, after the old
  // layer is removed and before the new one is added, the lookup finds no child and the answer is
  // null.
  CTransitionHelper* helper = s_pcInstance;
  if (!helper || !helper->m_pcRootScene || helper->m_eCurrentScene == K_SCENE_NONE) return nullptr;
  return helper->m_pcRootScene->getChildByTag(helper->m_eCurrentScene);
}

void CTransitionHelper::ScheduleStep(void (CTransitionHelper::*step)(), float delay, const char* key) {
  // Interval 0 with 0 repeats makes the timer fire once after the delay. The helper is the target,
  // which is what lets the destructor cancel whatever is still waiting.
  engine::Director::getInstance()->getScheduler()->schedule([this, step](float) { (this->*step)(); }, this, 0.0f, 0,
                                                            delay, false, key);
}

void CTransitionHelper::GoToScene(K_SCENE scene) {
  if (scene == m_eCurrentScene) return;
  m_eNextScene = scene;
  // The first screen has nothing to fade or release, so the switch begins at the loading step.
  if (m_eCurrentScene == K_SCENE_NONE) {
    LoadNextSceneResources();
    return;
  }
  // The delay equals the fade's length, so the old layer goes only when the 0.2 seconds of fading
  // out are over.
  ScheduleStep(&CTransitionHelper::ReleaseCurrentScene, FADE_DURATION, "ReleaseCurrentScene");
  CCustomAction::PerformTransitionOut(m_pcTransitionCover, 0.0f, FADE_DURATION);
}

void CTransitionHelper::ReleaseCurrentScene() {
  if (engine::Node* child = GetCurrentSceneChild()) child->removeFromParentAndCleanup(true);
  // The next frame: a delay of 0 fires on the next scheduler pass.
  ScheduleStep(&CTransitionHelper::ReleaseCurrentSceneResources, 0.0f, "ReleaseCurrentSceneResources");
}

void CTransitionHelper::ReleaseCurrentSceneResources() {
  // m_eCurrentScene is still the old screen here, and its layer was removed in the step before, so
  // the sheets are released after the nodes that drew from them.
  ReleaseSceneResources(m_eCurrentScene);
  ScheduleStep(&CTransitionHelper::LoadNextSceneResources, 0.0f, "LoadNextSceneResources");
}

void CTransitionHelper::LoadNextSceneResources() {
  LoadCompulsoryTextures();
  LoadSceneResources(m_eNextScene);
  ScheduleStep(&CTransitionHelper::LoadNextScene, 0.0f, "LoadNextScene");
}

void CTransitionHelper::LoadNextScene() {
  engine::Node* layer = CreateSceneLayer(m_eNextScene);
  if (layer) {
    // The screen's enum value becomes its tag, which is how GetCurrentSceneChild finds it again.
    m_pcRootScene->addChild(layer, 0, m_eNextScene);
  } else {
    engine::log("[CTransitionHelper] screen %d could not be created", static_cast<int>(m_eNextScene));
  }
  // Has to come before the assignment below: it tests the old value, because for the first screen
  // the cover was never faded out and needs no fade in.
  if (m_eCurrentScene != K_SCENE_NONE) CCustomAction::PerformTransitionIn(m_pcTransitionCover, 0.0f, FADE_DURATION);
  m_eCurrentScene = m_eNextScene;
  // Built only after the layer is attached and recorded as current, so code run from BuildLayers
  // can already reach the puzzle through GetCurrentSceneChild.
  if (m_eCurrentScene == K_SCENE_PUZZLE && layer) static_cast<CPuzzleScene*>(layer)->BuildLayers();
}

engine::Node* CTransitionHelper::CreateSceneLayer(K_SCENE scene) {
  switch (scene) {
    case K_SCENE_BOOT:
      return CBootScene::create();
    case K_SCENE_COMIC:
      return CComicScene::create();
    case K_SCENE_PUZZLE:
      return CPuzzleScene::create();
    default:
      return nullptr;
  }
}

void CTransitionHelper::LoadSceneResources(K_SCENE scene) {
  switch (scene) {
    case K_SCENE_BOOT:
      CBootScene::loadResources();
      break;
    case K_SCENE_COMIC:
      CComicScene::loadResources();
      break;
    case K_SCENE_PUZZLE:
      CPuzzleScene::loadResources();
      break;
    default:
      break;
  }
}

void CTransitionHelper::ReleaseSceneResources(K_SCENE scene) {
  switch (scene) {
    case K_SCENE_BOOT:
      CBootScene::releaseResources();
      break;
    case K_SCENE_COMIC:
      CComicScene::releaseResources();
      break;
    case K_SCENE_PUZZLE:
      CPuzzleScene::releaseResources();
      break;
    default:
      break;
  }
}

void CTransitionHelper::LoadCompulsoryTextures() {
  engine::TextureCache* textures = engine::TextureCache::getInstance();
  // Makes repeated calls cheap: the sheet is read again only if its texture has left the cache.
  if (textures->getTextureForKey(COMPULSORY_TEXTURE)) return;
  engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(COMPULSORY_PLIST);
  // Looked up a second time because the texture's presence in the cache is the test of whether the
  // load worked.
  if (engine::Texture2D* texture = textures->getTextureForKey(COMPULSORY_TEXTURE)) {
    texture->setAntiAliasTexParameters();
  } else {
    engine::log("[CTransitionHelper] %s did not load", COMPULSORY_PLIST);
  }
}

void CTransitionHelper::SetSheetWaitLimit(float seconds) { s_fSheetWaitLimit = seconds; }

void CTransitionHelper::SwapSheetsWhileDark(engine::Node* owner, const std::vector<std::string>& leaving,
                                            const std::vector<std::string>& coming, std::function<void()> then,
                                            const std::string& key) {
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  for (const std::string& sheet : leaving) {
    // A sheet on both lists keeps its pixels. With A and B leaving and B and C coming, only A is
    // released, then B and C are prefetched.
    if (std::find(coming.begin(), coming.end(), sheet) == coming.end()) frames->releaseSheetPixels(sheet);
  }
  // Placed between release and prefetch, so the freed memory is handed back before decoding asks
  // for more.
  engine::ReturnFreedMemoryToTheSystem();
  for (const std::string& sheet : coming) frames->prefetchSheet(sheet);
  // Captures the list by value, since the timer below can run long after the caller's vector is
  // gone. An empty list counts as ready, so `then` runs at once.
  auto ready = [coming]() {
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    return std::all_of(coming.begin(), coming.end(),
                       [cache](const std::string& sheet) { return cache->isSheetReadyWithoutWaiting(sheet); });
  };
  if (ready()) {
    if (then) then();
    return;
  }
  // Counted on the wall clock, as the decoding takes real time however fast frames are run, and
  // on the game's clock too: a run that steps frames faster than real time (headless, drawing
  // off screen for a screenshot) would otherwise sit in the dark for many seconds of game time
  // and miss what comes next; there the draw waits for the pixels instead.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                              std::chrono::duration<float>(s_fSheetWaitLimit));
  // Shared, so the count survives copying of the callback and can be raised from a lambda whose
  // own captures are const.
  auto held = std::make_shared<float>(0.0f);
  owner->schedule(
      [owner, ready, then, key, giveUp, held](float dt) {
        *held += dt;
        // Waits on only while a sheet is missing and both clocks are under the limit. At the
        // default 0.5 seconds and 60 frames a second that is about 30 frames at most.
        if (!ready() && std::chrono::steady_clock::now() < giveUp && *held < s_fSheetWaitLimit) return;
        // Copied to a local first, because unscheduling may destroy this lambda along with its
        // captures. Unscheduling before the call also lets `next` start a new wait under the same
        // key.
        const std::function<void()> next = then;
        owner->unschedule(key);
        if (next) next();
      },
      key);
}

void CTransitionHelper::TriggerReloadSceneRecources() {
  ScheduleStep(&CTransitionHelper::PerformReloadSceneRecources, 0.2f, "PerformReloadSceneRecources");
}

void CTransitionHelper::PerformReloadSceneRecources() {
  LoadCompulsoryTextures();
  engine::TextureCache* textures = engine::TextureCache::getInstance();
  if (engine::Texture2D* effect = textures->getTextureForKey(kEffectTexture)) SetMipmappedRepeat(effect);
  // Tests the target and not the current screen, so the puzzle counts from the moment GoToScene
  // accepts it.
  if (m_eNextScene != K_SCENE_PUZZLE) return;
  if (engine::Texture2D* efx = textures->getTextureForKey(COMPULSORY_TEXTURE)) {
    // Mipmaps are generated only when the texture has none, so a repeated reload skips that work.
    if (!efx->hasMipmaps()) SetMipmappedRepeat(efx);
    efx->setAntiAliasTexParameters();
  }
}

// --- ad hooks ---------------------------------------------------------------------------------
// The game announces its ad moments but shows no banner or box from them; only the rewarded
// video (through the ads delegate) is ever on screen.

void CTransitionHelper::PokeAdsBannerTop(bool) {}
void CTransitionHelper::PokeAdsBannerBottom(bool) {}
void CTransitionHelper::PokeAdsBoxPause(bool) {}
void CTransitionHelper::PokeAdsBoxGameOver(bool) {}
void CTransitionHelper::PokeAdsBoxExit(bool) {}
void CTransitionHelper::PokeAdsInterstitialCache(const std::string&, bool) {}
void CTransitionHelper::PokeAdsInterstitialShow(const std::string&, bool) {}
void CTransitionHelper::PokeVirality() {}
