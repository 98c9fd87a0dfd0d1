/*
 * Plays two logos behind one black curtain while the first server requests go out, then asks for
 * the next screen. The curtain's action sequence and the timer in update run side by side without
 * signalling each other, so their lengths must agree. The player record is read twice: at the
 * start to decide on a login, and at the end to choose between comic and puzzle.
 */
#include "game/CBootScene.h"

#include "game/CTransitionHelper.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CCommonUserData.h"
#include "engine/actions/ActionComposition.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "server/CServerAPI.h"
#include "ui/LayoutGlobals.h"

namespace {
engine::Sprite* CenteredLogo(const char* frame) {
  // A missing frame gives an empty sprite instead of null, so the position can be set and the boot
  // goes on without the picture.
  engine::Sprite* logo = engine::SpriteFrameCache::getInstance()->hasSpriteFrame(frame)
                             ? engine::Sprite::createWithSpriteFrameName(frame)
                             : engine::Sprite::create();
  logo->setPosition(SCREEN_SIZE_WIDTH / 2, SCREEN_SIZE_HEIGHT / 2);
  return logo;
}
}  // namespace

CBootScene* CBootScene::create() {
  CBootScene* scene = new CBootScene();
  if (scene->init()) {
    scene->autorelease();
    return scene;
  }
  delete scene;
  return nullptr;
}

void CBootScene::loadResources() { engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(PLIST); }

void CBootScene::releaseResources() {
  engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(PLIST);
  engine::TextureCache::getInstance()->removeTextureForKey(TEXTURE);
}

bool CBootScene::init() {
  if (!CKeyResponderLayer::init()) return false;
  setContentSize(engine::Size(SCREEN_SIZE_WIDTH, SCREEN_SIZE_HEIGHT));

  auto* first = engine::LayerColor::create(engine::Color4B(51, 222, 231, 255), SCREEN_SIZE_WIDTH, SCREEN_SIZE_HEIGHT);
  first->addChild(CenteredLogo("boot_melqar.png"));
  addChild(first, 0);

  // At depth 3 the curtain lies over both logo layers (0 and 1). It starts opaque, so the first
  // logo is revealed by fading the curtain out.
  auto* curtain = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), SCREEN_SIZE_WIDTH, SCREEN_SIZE_HEIGHT);
  addChild(curtain, 3);
  // Runs while the curtain is fully black, so the change of logo is not seen. The new layer is
  // opaque and covers the first one, which stays in place beneath it.
  auto showSecond = engine::CallFunc::create([this]() {
    auto* second = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), SCREEN_SIZE_WIDTH, SCREEN_SIZE_HEIGHT);
    second->addChild(CenteredLogo("boot_lu_mx.png"));
    addChild(second, 1);
  });
  auto sting = engine::CallFunc::create([]() {
    if (CTransitionHelper* helper = CTransitionHelper::peekInstance()) helper->AudioSFXPlay("se_tavrek.mp3");
  });
  // The steps add up to 0.2 + 0.2 + 1.33 + 0.2 + 0.2 + 1.33 = 3.46 s, the same as DURATION. The
  // second logo comes in at 1.93 s. Change a step and DURATION has to change with it, or the
  // screen leaves too early or lingers.
  curtain->runAction(engine::Sequence::create({engine::DelayTime::create(0.2f), sting, engine::FadeTo::create(0.2f, 0),
                                               engine::DelayTime::create(1.33f), engine::FadeTo::create(0.2f, 255),
                                               showSecond, engine::FadeTo::create(0.2f, 0),
                                               engine::DelayTime::create(1.33f)}));

  CServerAPI* server = CServerAPI::getInstance();
  server->ShowCategoryList(1);
  server->GetConfig();
  CCommonUserData* record = CAppDataAccessHelper::m_pcCommonUserData;
  // A player id of 0 means there is no registered player to log in.
  if (record && record->GetPlayerID() != 0) server->Login();

  scheduleUpdate();
  return true;
}

void CBootScene::update(float dt) {
  m_fTimer += dt;
  if (m_fTimer <= DURATION) return;
  CCommonUserData* record = CAppDataAccessHelper::m_pcCommonUserData;
  // Without a record the comic counts as not seen and is shown.
  const bool comicSeen = record && record->m_mData["TutorialComic"].asBool();
  CTransitionHelper::getInstance()->GoToScene(comicSeen ? K_SCENE_PUZZLE : K_SCENE_COMIC);
  // Far below the threshold, so the switch is asked for once.
  m_fTimer = -100.0f;
}
