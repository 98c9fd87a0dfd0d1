/*
 * Steps through numbered page images, hiding each change behind a black cover that fades in and
 * out. Taps and the page timer both call ShowComic with the next number, and a busy flag lets one
 * change finish before another starts. A number past the last page marks the comic as seen, saves
 * the record and moves on to the puzzle.
 */
#include "game/CComicScene.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/CTransitionHelper.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CCommonUserData.h"
#include "engine/actions/ActionComposition.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureCache.h"
#include "ui/LayoutGlobals.h"

CComicScene* CComicScene::create() {
  CComicScene* scene = new CComicScene();
  if (scene->init()) {
    scene->autorelease();
    return scene;
  }
  delete scene;
  return nullptr;
}

std::string CComicScene::PageFile(int page) {
  char name[32];
  std::snprintf(name, sizeof(name), "comic%d.jpg", page);
  return name;
}

bool CComicScene::init() {
  if (!CKeyResponderLayer::init()) return false;
  setContentSize(engine::Size(SCREEN_SIZE_WIDTH, SCREEN_SIZE_HEIGHT));
  m_pcCover = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), SCREEN_SIZE_WIDTH, SCREEN_SIZE_HEIGHT);
  addChild(m_pcCover, 1);

  auto* touches = engine::EventListenerTouchAllAtOnce::create();
  touches->onTouchesBegan = [this](const std::vector<engine::Touch*>&, engine::Event*) { ShowComic(m_iPage + 1); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);

  scheduleUpdate();
  // This call also sets the timer back to 0, so the first page gets its full time whatever value
  // the timer began with.
  ShowComic(1);
  return true;
}

void CComicScene::update(float dt) {
  m_fTimer += dt;
  // The timer restarts when a change begins, so the three seconds include the 0.2 s of fading.
  if (m_fTimer > PAGE_SECONDS) ShowComic(m_iPage + 1);
}

void CComicScene::ShowComic(int page) {
  // Taps during a fade are dropped, not queued; otherwise two sequences would run on the cover at
  // once.
  if (m_bBusy) return;
  m_bBusy = true;
  m_fTimer = 0.0f;
  if (page > PAGE_COUNT) {
    CCommonUserData* record = CAppDataAccessHelper::m_pcCommonUserData;
    if (record) {
      record->m_mData["TutorialComic"] = true;
      // Saved before the switch is asked for, so the boot screen goes straight to the puzzle next
      // time.
      record->SaveData();
    }
    engine::TextureCache::getInstance()->removeTextureForKey(PageFile(m_iPage));
    CTransitionHelper::getInstance()->GoToScene(K_SCENE_PUZZLE);
    // Busy stays set: nothing more is shown while the screen fades away.
    m_fTimer = -100.0f;
    return;
  }
  // The number moves on at once, although the picture changes only 0.1 s later when the cover is
  // opaque.
  m_iPage = page;
  auto swap = engine::CallFunc::create([this, page]() { SwapPage(page); });
  auto done = engine::CallFunc::create([this]() { m_bBusy = false; });
  m_pcCover->runAction(engine::Sequence::create(
      {engine::FadeTo::create(SWAP_HALF, 255), swap, engine::FadeTo::create(SWAP_HALF, 0), done}));
}

void CComicScene::SwapPage(int page) {
  if (m_pcPageSprite) {
    m_pcPageSprite->removeFromParent();
    m_pcPageSprite = nullptr;
  }
  // Page 1 has no page before it. Dropping the previous texture before loading the next keeps the
  // cache from holding both.
  if (page > 1) engine::TextureCache::getInstance()->removeTextureForKey(PageFile(page - 1));
  m_pcPageSprite = engine::Sprite::create(PageFile(page));
  if (!m_pcPageSprite) {
    // A page that is missing leaves the screen dark for its three seconds; the comic goes on.
    m_pcPageSprite = engine::Sprite::create();
  }
  addChild(m_pcPageSprite, 0);
  const engine::Size size = m_pcPageSprite->getContentSize();
  if (size.width > 0 && size.height > 0) {
    m_pcPageSprite->setScale(std::min(SCREEN_SIZE_WIDTH / size.width, SCREEN_SIZE_HEIGHT / size.height));
  }
  m_pcPageSprite->setPosition(SCREEN_SIZE_WIDTH / 2, SCREEN_SIZE_HEIGHT / 2);
}
