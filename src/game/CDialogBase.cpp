/*
 * Gives dialogs their shared life cycle and one route to sound, ads, links, analytics and the
 * server. Each service call tries its hook in s_sServices first and falls back to the game's own
 * object, so callers need not know which is in use. A dialog is set up by initDialog, which counts
 * its sprite sheet and starts the fade in; FadeOutAndRemove ends it, and the destructor gives the
 * sheet back. RunningBoard and RunningHUD let a dialog reach the round beneath it.
 */
#include "game/CDialogBase.h"
#include "ui/HookList.h"

#include <map>
#include <string>

#include "game/CTransitionHelper.h"
#include "bridges/AdMobX.h"
#include "bridges/AnalyticsX.h"
#include "bridges/ViralX.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CCommonUserData.h"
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
#include "game/CPuzzleScene.h"
#include "game/CPuzzleUserData.h"
#include "server/CServerAPI.h"
#include "ui/CMenuItemSpriteBounce.h"
#include "ui/CTouchBlockerNode.h"

SDialogServices CDialogBase::s_sServices;

namespace {
// Null when there is no helper, when another screen is current, or when the scene is not running.
// The cast also gives null if the current child is of another type, so callers need only the one
// check.
CPuzzleScene* RunningPuzzleScene() {
  CTransitionHelper* helper = CTransitionHelper::peekInstance();
  if (!helper || helper->GetCurrentScene() != K_SCENE_PUZZLE) return nullptr;
  auto* scene = dynamic_cast<CPuzzleScene*>(CTransitionHelper::GetCurrentSceneChild());
  return scene && scene->isRunning() ? scene : nullptr;
}
}  // namespace

// --- services -------------------------------------------------------------------------------------

void CDialogBase::PlaySound(const std::string& file) {
  // Three levels: the hook, then the helper, then the audio engine directly, so a dialog shown
  // without a helper can still be heard.
  if (s_sServices.m_fnSoundEffect) {
    s_sServices.m_fnSoundEffect(file);
  } else if (CTransitionHelper* helper = CTransitionHelper::peekInstance()) {
    helper->AudioSFXPlay(file);
  } else {
    engine::AudioEngine::play2d(file);
  }
}

void CDialogBase::ReportEvent(const std::string& category, const std::string& action, const std::string& label,
                              const std::string& value) {
  if (s_sServices.m_fnAnalyticsEvent) {
    s_sServices.m_fnAnalyticsEvent(category, action, label, value);
  } else {
    AnalyticsX::sharedAnalyticsX()->reportEvent(category, action, label, value);
  }
}

void CDialogBase::MusicSilent() {
  if (s_sServices.m_fnMusicSilent) {
    s_sServices.m_fnMusicSilent();
  } else if (CTransitionHelper* helper = CTransitionHelper::peekInstance()) {
    helper->AudioBGMPlay(K_BGM_SILENT);
  }
}

bool CDialogBase::IsRewardedVideoReady() {
  if (s_sServices.m_fnIsRewardedVideoReady) return s_sServices.m_fnIsRewardedVideoReady();
  return AdMobX::sharedAdMobX()->isRewardedVideoReady();
}

void CDialogBase::RewardedVideoExtend() {
  if (s_sServices.m_fnRewardedVideoExtend) {
    s_sServices.m_fnRewardedVideoExtend();
  } else if (CCommonUserData* record = CAppDataAccessHelper::m_pcCommonUserData) {
    record->RewardedVideoTrigger(K_VIDEO_REWARD_EXTEND);
  }
}

void CDialogBase::GoToSite(const std::string& url) {
  if (s_sServices.m_fnGoToSite) {
    s_sServices.m_fnGoToSite(url);
  } else {
    ViralX::sharedViralX()->goToSite(url);
  }
}

void CDialogBase::ShareScore(const std::string& text) {
  if (s_sServices.m_fnShareScore) {
    s_sServices.m_fnShareScore(text);
  } else {
    ViralX::sharedViralX()->shareScore(text);
  }
}

void CDialogBase::UpdateItemUser(int category, int type, const std::string& value) {
  if (s_sServices.m_fnUpdateItemUser) {
    s_sServices.m_fnUpdateItemUser(category, type, value);
  } else {
    CServerAPI::getInstance()->UpdateItemUser(category, type, value);
  }
}

void CDialogBase::InterstitialShow(const std::string& placement, bool show) {
  if (s_sServices.m_fnInterstitialShow) {
    s_sServices.m_fnInterstitialShow(placement, show);
  } else if (CTransitionHelper* helper = CTransitionHelper::peekInstance()) {
    helper->PokeAdsInterstitialShow(placement, show);
  }
}

CPuzzleBoardLayer* CDialogBase::RunningBoard() {
  // While a helper exists its answer is final: on another screen the result is null even if the
  // round model still points to a board. The model is asked only when there is no helper.
  if (CPuzzleScene* scene = RunningPuzzleScene()) return scene->GetPuzzleBoardLayer();
  // A board on a screen of its own (no transition helper): the one the round model knows.
  if (CTransitionHelper::peekInstance()) return nullptr;
  CPuzzleUserData* model = CAppDataAccessHelper::m_pcPuzzleUserData;
  CPuzzleBoardLayer* board = model ? model->m_pcBoardLayer : nullptr;
  return board && board->isRunning() ? board : nullptr;
}

CPuzzleHUD* CDialogBase::RunningHUD() {
  if (CPuzzleScene* scene = RunningPuzzleScene()) return scene->GetPuzzleHUD();
  // Same rule as for the board, so the two lookups agree on which round is meant.
  if (CTransitionHelper::peekInstance()) return nullptr;
  CPuzzleUserData* model = CAppDataAccessHelper::m_pcPuzzleUserData;
  CPuzzleHUD* hud = model ? model->m_pcHUD : nullptr;
  return hud && hud->isRunning() ? hud : nullptr;
}

// The action is copied into the button and called without a check, so it must not be empty, and
// whatever it captures must live as long as the button can be tapped.
CMenuItemSpriteBounce* CDialogBase::BounceButton(const std::string& frameName, std::function<void()> action) {
  return CMenuItemSpriteBounce::create(CPuzzleHUD::CreateFrameSprite(frameName),
                                       [action](engine::Ref*) { action(); }, 0.75f, 1);
}

// --- life -------------------------------------------------------------------------------------------

namespace {
// Dialogs alive per sheet. Several dialogs of one kind can be up at once (the tutorial pages a
// round stacks); the first one closed must not take the frames and texture from under the rest.
std::map<std::string, int>& SheetUsers() {
  // Built at the first call, so it is ready no matter when the first dialog is made.
  static std::map<std::string, int> users;
  return users;
}
}  // namespace

bool CDialogBase::initDialog(const char* sheet, uint8_t backdropOpacity) {
  // Failing here leaves m_sSheet empty, so the destructor does not give back a use that was never
  // counted.
  if (!CKeyResponderLayer::init()) return false;
  if (sheet) {
    m_sSheet = sheet;
    // A sheet seen for the first time starts from 0 and becomes 1. Every count taken here is
    // matched by one in the destructor.
    ++SheetUsers()[m_sSheet];
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(m_sSheet + ".plist");
  }
  const float s = engine::Director::getInstance()->getContentScaleFactor();
  // A zero or negative factor becomes 1, so m_fScale is positive for every dialog that was set up.
  m_fScale = s > 0 ? s : 1.0f;
  const engine::Size size = engine::Director::getInstance()->getWinSize();
  setContentSize(size);
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
  // Modal by claiming every touch, so nothing underneath reacts while the dialog is up.
  addChild(CTouchBlockerNode::create(), -3);
  m_pcBackdrop = engine::LayerColor::create(engine::Color4B(0, 0, 0, backdropOpacity), size.width, size.height);
  addChild(m_pcBackdrop, -2);
  m_pcCentre = engine::Node::create();
  m_pcCentre->setCascadeOpacityEnabled(true);
  m_pcCentre->setCascadeColorEnabled(true);
  m_pcCentre->setPosition(size.width / 2, size.height / 2);
  addChild(m_pcCentre);
  // Starts invisible; with cascading switched on above, this one fade carries the backdrop and the
  // content along.
  setOpacity(0);
  runAction(engine::FadeTo::create(FADE_DURATION, 255));
  return true;
}

CDialogBase::~CDialogBase() {
  if (m_sSheet.empty()) return;
  auto users = SheetUsers().find(m_sSheet);
  // With two dialogs on one sheet the first destructor lowers the count from 2 to 1 and returns.
  // The second reaches 0, drops the entry and unloads the frames and the texture.
  if (users != SheetUsers().end() && --users->second > 0) return;
  if (users != SheetUsers().end()) SheetUsers().erase(users);
  engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(m_sSheet + ".plist");
  engine::TextureCache::getInstance()->removeTextureForKey(m_sSheet + ".pvr.ccz");
}

// Returns true only for the call that starts the closing. A later call returns false and its
// `then` is never run.
bool CDialogBase::FadeOutAndRemove(std::function<void()> then) {
  if (m_bClosing) return false;
  m_bClosing = true;
  // Ends a fade in that may still be running, so it can't pull against the fade out. It has to
  // come before the new sequence, which it would otherwise stop as well.
  stopAllActions();
  // Nothing staged for later may still appear on a dialog that is going.
  unscheduleUpdate();
  unscheduleAllCallbacks();
  // `then` runs once the dialog is invisible but still attached; removal is the last step, so the
  // callback may still use the dialog.
  runAction(engine::Sequence::create({engine::FadeTo::create(FADE_DURATION, 0), engine::CallFunc::create([then] {
                                        if (then) then();
                                      }),
                                      engine::RemoveSelf::create()}));
  return true;
}

std::vector<const char*> SDialogServices::UnsetHooks() const {
  // The number matches the nine hooks noted below. A hook added to the struct needs its own line
  // here to be reported.
  HF_EVERY_HOOK_LISTED(SDialogServices, 9);
  std::vector<const char*> out;
  HF_NOTE_UNSET_HOOK(out, *this, m_fnSoundEffect);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnMusicSilent);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnIsRewardedVideoReady);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnRewardedVideoExtend);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnGoToSite);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnShareScore);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnAnalyticsEvent);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnUpdateItemUser);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnInterstitialShow);
  return out;
}
