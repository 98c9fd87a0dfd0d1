/*
 * Builds, fades and takes down the layer under a round's dialogs. initPlayDialog loads the sheet,
 * puts a touch blocker and a backdrop behind everything, and leaves m_pcCentre for a derived
 * dialog's content. FadeOutAndRemove ends the dialog, and the destructor then unloads the sheet.
 * Sounds and reports go out through the shared s_sServices, while RunningBoard and RunningHUD
 * reach the round through the puzzle model.
 */
#include "game/CPlayDialog.h"

#include "data/CAppDataAccessHelper.h"
#include "engine/actions/ActionComposition.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "game/CPuzzleBoardLayer.h"
#include "game/CPuzzleHUD.h"
#include "game/CPuzzleUserData.h"
#include "ui/CMenuItemSpriteBounce.h"
#include "ui/CTouchBlockerNode.h"

SPlayDialogServices CPlayDialog::s_sServices;

bool CPlayDialog::initPlayDialog(const std::string& sheet, uint8_t backdropOpacity) {
  if (!Layer::init()) return false;
  // Stored only once the base is initialised, so a layer that failed before this has an empty name
  // and its destructor unloads nothing.
  m_sSheet = sheet;
  if (!m_sSheet.empty()) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(m_sSheet + ".plist");
  engine::Director* director = engine::Director::getInstance();
  // A factor of zero or below counts as 1, so m_fScale can be divided by.
  m_fScale = director->getContentScaleFactor() > 0 ? director->getContentScaleFactor() : 1.0f;
  const engine::Size size = director->getWinSize();
  setContentSize(size);
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
  addChild(CTouchBlockerNode::create(), -2);
  addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, backdropOpacity), size.width, size.height), -1);
  m_pcCentre = engine::Node::create();
  // The centre has to cascade as well, or the layer's fade would stop here and not reach the
  // content.
  m_pcCentre->setCascadeOpacityEnabled(true);
  m_pcCentre->setCascadeColorEnabled(true);
  m_pcCentre->setPosition(size.width / 2, size.height / 2);
  addChild(m_pcCentre);
  setOpacity(0);
  runAction(engine::FadeTo::create(FADE_TIME, 255));
  return true;
}

CPlayDialog::~CPlayDialog() {
  if (m_sSheet.empty()) return;
  engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(m_sSheet + ".plist");
  engine::TextureCache::getInstance()->removeTextureForKey(m_sSheet + ".pvr.ccz");
}

void CPlayDialog::PlaySound(const std::string& file) {
  if (s_sServices.m_fnSoundEffect) {
    s_sServices.m_fnSoundEffect(file);
  } else {
    engine::AudioEngine::play2d(file);
  }
}

void CPlayDialog::Report(const std::string& category, const std::string& action, const std::string& label) {
  if (s_sServices.m_fnAnalyticsEvent) s_sServices.m_fnAnalyticsEvent(category, action, label, "");
}

void CPlayDialog::FadeOutAndRemove() {
  // A fade-in still running would go on setting the opacity against the fade-out.
  stopAllActions();
  runAction(engine::Sequence::create({engine::FadeTo::create(FADE_TIME, 0), engine::RemoveSelf::create()}));
}

CPuzzleBoardLayer* CPlayDialog::RunningBoard() {
  CPuzzleUserData* model = CAppDataAccessHelper::m_pcPuzzleUserData;
  CPuzzleBoardLayer* board = model ? model->m_pcBoardLayer : nullptr;
  // A board outside the running scene counts as none, even while the model still points at it.
  return board && board->isRunning() ? board : nullptr;
}

CPuzzleHUD* CPlayDialog::RunningHUD() {
  CPuzzleUserData* model = CAppDataAccessHelper::m_pcPuzzleUserData;
  CPuzzleHUD* hud = model ? model->m_pcHUD : nullptr;
  return hud && hud->isRunning() ? hud : nullptr;
}

CMenuItemSpriteBounce* CPlayDialog::CreateButton(const char* frame, std::function<void()> action) {
  return CMenuItemSpriteBounce::create(CPuzzleHUD::CreateFrameSprite(frame), [action](engine::Ref*) { action(); },
                                       0.75f, 1.0f);
}
