/*
 * Builds the title screen as one node tree on the HUD, hidden at first, and keeps it in step with
 * the user record. Create makes the nodes; ShowContent then refreshes numbers, pack list, video
 * button and music for each showing. Heart state is worked out from the record and the clock,
 * cached in members, and counted down by UpdateHeartRegen between full recomputations. The pack
 * panel's raised or lowered state decides where the Facebook button sits and whether the
 * characters are on screen. Button handlers do nothing once a round has been triggered; otherwise
 * they report the tap and open a dialog or call the record.
 */
#include "game/CTitleScreenLayer.h"

#include <algorithm>
#include <tuple>

#include "game/CTransitionHelper.h"
#include "bridges/AdMobX.h"
#include "bridges/AnalyticsX.h"
#include "bridges/GameCenterX.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CCommonUserData.h"
#include "game/CDialogPurchaseCoin.h"
#include "game/CDialogPurchaseHeart.h"
#include "game/CDialogSetting.h"
#include "data/CHeartEconomy.h"
#include "data/Utilities.h"
#include "engine/actions/ActionComposition.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "game/CPuzzleHUD.h"
#include "game/CPuzzleScene.h"
#include "game/CDialogGPGS.h"
#include "game/CPanelPaketSoalList.h"
#include "ui/CCustomAction.h"
#include "ui/CCustomUI.h"
#include "ui/CMenuItemSpriteBounce.h"
#include "ui/LayoutGlobals.h"

namespace {
constexpr const char* kTapSound = "se_ui_tap.mp3";

// Layout offsets in this code are divided by this factor, so a zero or negative scale falls back
// to 1 to keep the divisions valid. With a scale of 2, an offset of 36 becomes 18.
float Scale() {
  const float s = CCustomUI::getInstance()->GetContentScale();
  return s > 0 ? s : 1.0f;
}

// Where dialogs of the title go: the current screen's layer, or the HUD's parent when the HUD
// runs without the screen machinery.
engine::Node* DialogParent(CPuzzleHUD* hud) {
  if (engine::Node* screen = CTransitionHelper::GetCurrentSceneChild()) return screen;
  return hud->getParent() ? hud->getParent() : hud;
}

// The tag serves as z order as well as identity, so a dialog with a higher tag is drawn over one
// with a lower tag. The duplicate check looks at direct children of the current dialog parent.
void OpenDialog(CPuzzleHUD* hud, engine::Node* dialog, int tag) {
  if (!dialog) return;
  engine::Node* parent = DialogParent(hud);
  if (parent->getChildByTag(tag)) return;  // already up
  parent->addChild(dialog, tag, tag);
}

// A hook set on the HUD replaces the analytics singleton rather than adding to it, so an event
// goes out once.
void Report(CPuzzleHUD* hud, const char* action, const char* label) {
  if (hud->m_sHooks.m_fnAnalyticsEvent) {
    hud->m_sHooks.m_fnAnalyticsEvent("title", action, label, "");
  } else {
    AnalyticsX::sharedAnalyticsX()->reportEvent("title", action, label, "");
  }
}

bool RewardedVideoReady(CPuzzleHUD* hud) {
  if (hud->m_sHooks.m_fnIsRewardedVideoReady) return hud->m_sHooks.m_fnIsRewardedVideoReady();
  return AdMobX::sharedAdMobX()->isRewardedVideoReady();
}

// A pack's play button has started a round: the title stays up through the fade to black but is
// leaving, and a dialog opened now would sit over the round.
bool TitleLeaving() {
  // Peeking avoids relying on the helper being there: without one, outside the puzzle scene, or
  // when the current child is not a CPuzzleScene, the title counts as staying and its buttons
  // work.
  CTransitionHelper* helper = CTransitionHelper::peekInstance();
  if (!helper || helper->GetCurrentScene() != K_SCENE_PUZZLE) return false;
  auto* scene = dynamic_cast<CPuzzleScene*>(CTransitionHelper::GetCurrentSceneChild());
  return scene && scene->IsPlayTriggered();
}

// Resting places of the two side characters, measured from the top centre. The build, the entrance
// and the exit share them so that the sprites end up at the same spot. On a 640 by 1136 layer with
// s = 1 they are (162, 624) and (484, 632).
engine::Vec2 SariniHome(const engine::Size& size, float s) { return {size.width / 2 - 158 / s, size.height - 512 / s}; }
engine::Vec2 ZuboHome(const engine::Size& size, float s) { return {size.width / 2 + 164 / s, size.height - 504 / s}; }
}  // namespace

CTitleScreenLayer::CTitleScreenLayer(CPuzzleHUD& hud) : m_rHUD(hud) {}

// Call once, before the other methods have anything to act on; they check their node pointers and
// skip what is not there.
void CTitleScreenLayer::Create() {
  // The title screen fills this layer with its own content.
  m_pcTitleLayer = engine::Node::create();
  m_pcTitleLayer->setContentSize(m_rHUD.getContentSize());
  // Lets a fade applied to this one node carry through to its children.
  m_pcTitleLayer->setCascadeOpacityEnabled(true);
  m_rHUD.addChild(m_pcTitleLayer, 2);
  BuildTitleScreenContent();
}

void CTitleScreenLayer::SetVisible(bool visible) {
  if (m_pcTitleLayer) m_pcTitleLayer->setVisible(visible);
}

// Works without a record too: the coin label then starts at 0 and no pack panel is made, which is
// why later code checks m_pcPanelPaketSoal before using it.
void CTitleScreenLayer::BuildTitleScreenContent() {
  CCommonUserData* record = CPuzzleHUD::Record();
  if (!m_pcTitleLayer) return;
  if (record && record->m_mData["GameCenterAutoSign"].asBool()) GameCenterX::sharedGameCenterX()->signIn();
  const float s = Scale();
  const engine::Size size = m_rHUD.getContentSize();
  const float W = size.width, H = size.height, barY = H - 36 / s;
  CCustomUI* ui = CCustomUI::getInstance();

  engine::Sprite* background = CCustomUI::CreateFrameSprite("ui_home_background.png");
  // Anchored at its top centre, the picture hangs from the layer's upper edge, so a height
  // mismatch shows at the bottom.
  background->setAnchorPoint(engine::Vec2(0.5f, 1));
  background->setPosition(W / 2, H);
  m_pcTitleLayer->addChild(background);

  m_pcTitleMenu = engine::Menu::create();
  m_pcTitleMenu->setPosition(0, 0);
  // The menu's z of 1 keeps the buttons above the sprites added at z 0, including those added
  // later such as the logo and characters. The pack panel goes in at 2, above both.
  m_pcTitleLayer->addChild(m_pcTitleMenu, 1);

  engine::Sprite* levelFrame = CCustomUI::CreateFrameSprite("ui_home_bar_level_frame.png");
  levelFrame->setPosition(W / 2 - 222 / s, barY);
  m_pcTitleLayer->addChild(levelFrame);
  m_pcTitleLevelBar = engine::ProgressTimer::create(CCustomUI::CreateFrameSprite("ui_home_bar_level_content.png"));
  m_pcTitleLevelBar->setType(engine::ProgressTimer::Type::BAR);
  // Midpoint at the left edge plus a change rate on x alone makes the bar grow from left to right
  // at full height.
  m_pcTitleLevelBar->setMidpoint(engine::Vec2(0, 0.5f));
  m_pcTitleLevelBar->setBarChangeRate(engine::Vec2(1, 0));
  m_pcTitleLevelBar->setPercentage(0);
  m_pcTitleLevelBar->setPosition(W / 2 - 204 / s, barY + 1 / s);
  m_pcTitleLayer->addChild(m_pcTitleLevelBar);
  // Same z as the bar but added after it, so it is drawn over the bar's left end. The level label
  // is its child and is placed relative to its lower left corner.
  engine::Sprite* levelInfo = CCustomUI::CreateFrameSprite("ui_home_bar_level_info.png");
  levelInfo->setPosition(W / 2 - 222 / s, barY);
  m_pcTitleLayer->addChild(levelInfo);
  m_pcTitleLevelLabel = CCustomUI::CreateLabel("1", ui->m_fdCartoon24White);
  m_pcTitleLevelLabel->setPosition(24 / s, 24 / s);
  levelInfo->addChild(m_pcTitleLevelLabel);

  engine::Sprite* heartBar = CCustomUI::CreateFrameSprite("ui_home_bar_heart.png");
  heartBar->setPosition(W / 2, barY);
  m_pcTitleLayer->addChild(heartBar);
  m_pcTitleHeartLabel = CCustomUI::CreateLabel("0", ui->m_fdCartoon28White);
  m_pcTitleHeartLabel->setPosition(96 / s, 21 / s);
  heartBar->addChild(m_pcTitleHeartLabel);
  engine::Sprite* coinBar = CCustomUI::CreateFrameSprite("ui_home_bar_coin.png");
  coinBar->setPosition(W / 2 + 220 / s, barY + 1 / s);
  m_pcTitleLayer->addChild(coinBar);
  m_pcTitleCoinLabel =
      CCustomUI::CreateLabel(NumberFormat(record ? record->GetPlayerCoin() : 0), ui->m_fdCartoon28White);
  m_pcTitleCoinLabel->setPosition(86 / s, 21 / s);
  coinBar->addChild(m_pcTitleCoinLabel);

  // The inner callback copies the member pointer because it runs long after this helper's
  // arguments are gone. It also holds a plain `this`, so this object must outlive the menu's
  // buttons.
  auto addButton = [this](const char* frame, void (CTitleScreenLayer::*action)(), const engine::Vec2& at, bool wobble) {
    auto* button = CMenuItemSpriteBounce::create(CCustomUI::CreateFrameSprite(frame), [this, action](engine::Ref*) { (this->*action)(); },
                                                 1.0f, 1.0f);
    button->setPosition(at);
    m_pcTitleMenu->addChild(button);
    if (wobble) CCustomAction::StartEndlessPuddingActionForButtonSprite(button);
    return button;
  };
  addButton("ui_home_bar_button.png", &CTitleScreenLayer::MCB_TitleBuyHeart, {W / 2 + 68 / s, barY}, true);
  addButton("ui_home_bar_button.png", &CTitleScreenLayer::MCB_TitleBuyCoin, {W / 2 + 284 / s, barY}, true);
  addButton("ui_home_button_setting.png", &CTitleScreenLayer::MCB_TitleSetting, {W / 2 + 269 / s, H - 100 / s}, true);
  m_pcVideoAdsButton =
      addButton("ui_home_button_view_ads.png", &CTitleScreenLayer::MCB_TitleVideoAds, {W / 2 + 271 / s, H - 190 / s}, true);
  // Stays hidden until ShowContent finds a video ready and rewards left in the record.
  m_pcVideoAdsButton->setVisible(false);

  m_pcTitleLogo = CCustomUI::CreateFrameSprite("ui_home_logo.png");
  m_pcTitleLogo->setPosition(W / 2 - 2 / s, H - 190 / s);
  m_pcTitleLayer->addChild(m_pcTitleLogo);
  m_pcCharJono = CCustomUI::CreateFrameSprite("ui_home_char_jono.png");
  m_pcCharJono->setPosition(W / 2 + 5 / s, H - 517 / s);
  m_pcTitleLayer->addChild(m_pcCharJono);
  m_pcCharZubo = CCustomUI::CreateFrameSprite("ui_home_char_zubo.png");
  m_pcCharZubo->setPosition(ZuboHome(size, s));
  m_pcTitleLayer->addChild(m_pcCharZubo);
  m_pcCharSarini = CCustomUI::CreateFrameSprite("ui_home_char_sarini.png");
  m_pcCharSarini->setPosition(SariniHome(size, s));
  m_pcTitleLayer->addChild(m_pcCharSarini);

  addButton("ui_home_button_gpgs.png", &CTitleScreenLayer::MCB_GameCenter, {W / 2 - 250 / s, H - 132 / s}, true);

  if (record) {
    m_pcPanelPaketSoal = CPanelPaketSoalList::create(record);
    if (m_pcPanelPaketSoal) {
      // Places the panel by its left edge: a 600 wide panel on a 640 wide layer starts at x = 20.
      m_pcPanelPaketSoal->setPositionX(W / 2 - m_pcPanelPaketSoal->getContentSize().width / 2);
      m_pcPanelPaketSoal->m_pcHUD = &m_rHUD;
      m_pcTitleLayer->addChild(m_pcPanelPaketSoal, 2);
    }
  }

  // The y of 0 is a placeholder. The next call sets the real height from the panel's size and
  // travel, so the panel has to be built before this point.
  m_pcFacebookButton = addButton("ui_home_fb_connect.png", &CTitleScreenLayer::MCB_TitleFacebookLogin, {W / 2, 0}, false);
  PokeTitleScreenAfterFacebookLogin();
  // Shown by DisplayTitleScreen; until then its buttons and list must not take the board's touches.
  m_pcTitleLayer->setVisible(false);
}

void CTitleScreenLayer::AnimateEntrance() {
  AnimateLogoIn(0.33f);
  // A raised panel has already sent the characters away through PanelPaketSoalAscend, so they come
  // in here just when it is lowered or absent.
  if (!m_pcPanelPaketSoal || m_pcPanelPaketSoal->m_bLowered) AnimateCharsIn(0.33f);
}

// Brings the contents up to date but leaves the layer's visibility to SetVisible.
void CTitleScreenLayer::ShowContent() {
  RefreshDisplayData();
  RefreshPaketSoalList();
  CCommonUserData* record = CPuzzleHUD::Record();
  if (m_pcVideoAdsButton) {
    // The record is tested before its count is read, so a missing record simply hides the button.
    m_pcVideoAdsButton->setVisible(RewardedVideoReady(&m_rHUD) && record && record->GetRewardedVideoCount() > 0);
  }
  AdMobX::sharedAdMobX()->requestRewardedVideo();
  if (CTransitionHelper* helper = CTransitionHelper::peekInstance()) helper->AudioBGMPlay(K_BGM_TITLE);
}

void CTitleScreenLayer::OfferVideoButton() {
  if (m_pcVideoAdsButton) CCustomAction::PerformEnteringBouncyFast(m_pcVideoAdsButton, 0, 1);
}

void CTitleScreenLayer::RefreshDisplayData() {
  CCommonUserData* record = CPuzzleHUD::Record();
  if (!record) return;
  const int level = record->GetPlayerLevel();
  // Experience is stored as a running total, so the part belonging to earlier levels is subtracted
  // before the bar is filled. With a base of 300, a need of 200 and a total of 350, the bar shows
  // 25 percent.
  const int base = record->GetExpTotalFromLevel(level - 1);
  const int need = record->GetExpRequiredFromLevel(level);
  const int exp = record->m_mData["PlayerExp"].asInt();
  if (m_pcTitleLevelLabel) m_pcTitleLevelLabel->setString(std::to_string(level));
  if (m_pcTitleLevelBar) {
    // A last level has nothing more to earn: its bar stays full rather than dividing by zero.
    const float percent = need > 0 ? static_cast<float>(exp - base) * 100.0f / static_cast<float>(need) : 100.0f;
    // The cap covers a total that has run past the level's need: base 300, need 200 and total 550
    // give 125, shown as 100.
    m_pcTitleLevelBar->setPercentage(std::min(100.0f, percent));
  }
  if (m_pcTitleCoinLabel) m_pcTitleCoinLabel->setString(NumberFormat(record->GetPlayerCoin()));
  PrepareHeartDisplay();
}

void CTitleScreenLayer::RefreshPaketSoalList() {
  if (m_pcPanelPaketSoal) m_pcPanelPaketSoal->RefreshList();
}

// Full recomputation from the record and the current time. The three flags and the remaining
// seconds are kept for UpdateHeartRegen; without a record the previous values stay.
void CTitleScreenLayer::PrepareHeartDisplay() {
  CCommonUserData* record = CPuzzleHUD::Record();
  if (!record) return;
  const SHeartDisplayState state = CHeartEconomy::ComputeDisplay(*record, GetCurrentDateTime());
  m_bHeartRegenerating = state.m_bHeartRegenerating;
  m_bHeartFull = state.m_bHeartFull;
  m_bHeartEmpty = state.m_bHeartEmpty;
  m_fHeartNextSeconds = state.m_fHeartNextSeconds;
  if (m_pcTitleHeartLabel) m_pcTitleHeartLabel->setString(state.m_sLabel);
}

// Advances the cached countdown by dt without consulting the record. When AdvanceCountdown returns
// false, the state is rebuilt by PrepareHeartDisplay, which also picks up changed flags.
void CTitleScreenLayer::UpdateHeartRegen(float dt) {
  SHeartDisplayState state;
  state.m_bHeartRegenerating = m_bHeartRegenerating;
  state.m_bHeartFull = m_bHeartFull;
  state.m_bHeartEmpty = m_bHeartEmpty;
  state.m_fHeartNextSeconds = m_fHeartNextSeconds;
  if (CHeartEconomy::AdvanceCountdown(state, dt)) {
    m_fHeartNextSeconds = state.m_fHeartNextSeconds;
    // The countdown text replaces the label just while hearts are empty and regenerating; in other
    // states the label keeps what PrepareHeartDisplay last wrote.
    if (m_bHeartEmpty && m_bHeartRegenerating && m_pcTitleHeartLabel) m_pcTitleHeartLabel->setString(state.m_sLabel);
  } else {
    PrepareHeartDisplay();
  }
  if (m_rHUD.m_sHooks.m_fnUpdateHeartRegen) m_rHUD.m_sHooks.m_fnUpdateHeartRegen(dt);
}

// Can be run repeatedly: it recomputes the Facebook button's place, visibility and stamps from the
// current state instead of adjusting the old ones.
void CTitleScreenLayer::PokeTitleScreenAfterFacebookLogin() {
  // Must come first, since the travel and height read below belong to the panel it adjusts.
  if (m_pcPanelPaketSoal) m_pcPanelPaketSoal->AdjustDimensionFromFacebookLogin();
  if (!m_pcFacebookButton) return;
  const float s = Scale();
  const float travel = m_pcPanelPaketSoal ? m_pcPanelPaketSoal->m_fTravel : 388 / s;
  const bool lowered = !m_pcPanelPaketSoal || m_pcPanelPaketSoal->m_bLowered;
  const float panelHeight = m_pcPanelPaketSoal ? m_pcPanelPaketSoal->getContentSize().height : 0.0f;
  // The button rides 48 units above the panel's top edge. With s = 1, a panel 700 high and a
  // travel of 388, it sits at 360 when lowered and at 748 when raised. Without a panel the height
  // is 0 and the state counts as lowered, giving -340, below the layer's bottom edge.
  m_pcFacebookButton->setPositionY(panelHeight + 48 / s - (lowered ? travel : 0.0f));
  m_pcFacebookButton->setVisible(!CPanelPaketSoalList::s_fnFacebookLoggedIn());
  // Old stamps go before new ones are attached, so repeated calls do not pile them up. Sprites and
  // labels are numbered separately, and both kinds are cleared because the two branches below
  // attach different sets.
  m_pcFacebookButton->RemoveStampSprite(0);
  m_pcFacebookButton->RemoveStampLabel(0);
  m_pcFacebookButton->RemoveStampLabel(1);
  CCustomUI* ui = CCustomUI::getInstance();
  CCommonUserData* record = CPuzzleHUD::Record();
  // A stored Facebook ID means the player has connected before, so the button invites them to log
  // in again; otherwise it carries the reward stamp and the amount.
  if (record && !record->GetPlayerFacebookID().empty()) {
    m_pcFacebookButton->AttachStampLabel(CCustomUI::CreateLabel("login lagi yuk gaes!", ui->m_fdCartoon20White),
                                         engine::Vec2(14 / s, 0), 0, false);
  } else {
    m_pcFacebookButton->AttachStampSprite(CCustomUI::CreateFrameSprite("ui_home_fb_connect_stamp.png"), engine::Vec2(0, 0), 0,
                                          false, false);
    m_pcFacebookButton->AttachStampLabel(CCustomUI::CreateLabel("login dan dapatkan", ui->m_fdCartoon20White),
                                         engine::Vec2(-48 / s, 0), 0, false);
    m_pcFacebookButton->AttachStampLabel(CCustomUI::CreateLabel("300", ui->m_fdCartoon20White),
                                         engine::Vec2(254 / s, 0), 1, false);
  }
}

// Moves the button by the panel's own delay, duration and travel so the two slide together. The
// move is relative and equals the gap between the lowered and raised heights set in
// PokeTitleScreenAfterFacebookLogin, so ascents and descents have to alternate for the button to
// stay aligned.
void CTitleScreenLayer::PanelPaketSoalAscend() {
  AnimateCharsOut(0);
  if (m_pcFacebookButton && m_pcPanelPaketSoal) {
    m_pcFacebookButton->runAction(engine::Sequence::create(
        {engine::DelayTime::create(CPanelPaketSoalList::SLIDE_DELAY),
         engine::MoveBy::create(CPanelPaketSoalList::SLIDE_DURATION, engine::Vec2(0, m_pcPanelPaketSoal->m_fTravel))}));
  }
}

// Exact reverse of PanelPaketSoalAscend: the characters return at once while the button goes down
// by the same travel.
void CTitleScreenLayer::PanelPaketSoalDescend() {
  AnimateCharsIn(0);
  if (m_pcFacebookButton && m_pcPanelPaketSoal) {
    m_pcFacebookButton->runAction(engine::Sequence::create(
        {engine::DelayTime::create(CPanelPaketSoalList::SLIDE_DELAY),
         engine::MoveBy::create(CPanelPaketSoalList::SLIDE_DURATION, engine::Vec2(0, -m_pcPanelPaketSoal->m_fTravel))}));
  }
}

void CTitleScreenLayer::AnimateLogoIn(float delay) {
  if (m_pcTitleLogo) CCustomAction::PerformEnteringBouncy(m_pcTitleLogo, delay, 1);
}

// Restarts the entrance from a known state whatever was running. The three characters are handled
// together, so a missing one skips the whole animation.
void CTitleScreenLayer::AnimateCharsIn(float delay) {
  if (!m_pcCharSarini || !m_pcCharZubo || !m_pcCharJono) return;
  const float s = Scale();
  const engine::Size size = m_rHUD.getContentSize();
  // A leftover exit would still slide the sprites away and hide them in the middle of the
  // entrance, so it is stopped before they are put back home and made visible.
  m_pcCharSarini->stopAllActions();
  m_pcCharZubo->stopAllActions();
  m_pcCharSarini->setPosition(SariniHome(size, s));
  m_pcCharZubo->setPosition(ZuboHome(size, s));
  m_pcCharSarini->setVisible(true);
  m_pcCharZubo->setVisible(true);
  CCustomAction::PerformEnteringLeft(m_pcCharSarini, delay, 1);
  CCustomAction::PerformEnteringRight(m_pcCharZubo, delay, 1);
  m_pcCharJono->stopAllActions();
  m_pcCharJono->setVisible(true);
  // Starts from nothing and pops: up to 1.1, back to 0.9, then settles at 1.0. The three steps
  // take 0.3 + 0.125 + 0.075 = 0.5 seconds after the delay.
  m_pcCharJono->setScale(0);
  m_pcCharJono->runAction(engine::Sequence::create(
      {engine::DelayTime::create(delay), engine::EaseSineOut::create(engine::ScaleTo::create(0.3f, 1.1f)),
       engine::EaseSineInOut::create(engine::ScaleTo::create(0.125f, 0.9f)),
       engine::EaseSineIn::create(engine::ScaleTo::create(0.075f, 1.0f))}));
}

// Sends one side character off to the left and the other to the right while the middle one shrinks
// away.
void CTitleScreenLayer::AnimateCharsOut(float delay) {
  if (!m_pcCharSarini || !m_pcCharZubo || !m_pcCharJono) return;
  const float s = Scale();
  const engine::Size size = m_rHUD.getContentSize();
  const engine::Vec2 sariniHome = SariniHome(size, s);
  const engine::Vec2 zuboHome = ZuboHome(size, s);
  // The screen height, not its width: on the portrait screen it clears either side with room.
  const float run = SCREEN_SIZE_HEIGHT + 32 / s;
  for (auto [node, home, dx] : {std::make_tuple(m_pcCharSarini, sariniHome, -run), std::make_tuple(m_pcCharZubo, zuboHome, run)}) {
    node->stopAllActions();
    // The slide is relative, so a sprite caught halfway through its entrance is first put at home;
    // otherwise it would leave from the wrong spot.
    node->setPosition(home);
    // Hiding comes before the jump back home, so the return is not seen. AnimateCharsIn makes the
    // sprite visible again.
    node->runAction(engine::Sequence::create({engine::DelayTime::create(delay),
                                              engine::EaseSineIn::create(engine::MoveBy::create(0.3f, engine::Vec2(dx, 0))),
                                              engine::Hide::create(), engine::Place::create(home)}));
  }
  m_pcCharJono->stopAllActions();
  // Ends at scale 0 without being hidden; AnimateCharsIn scales it up again.
  m_pcCharJono->runAction(engine::Sequence::create(
      {engine::DelayTime::create(delay), engine::EaseSineIn::create(engine::ScaleTo::create(0.125f, 0))}));
}

// The leaving check comes first, so a late tap causes no report, sound or dialog. A tap while the
// dialog is already up still reports and sounds, because the duplicate check sits inside
// OpenDialog.
void CTitleScreenLayer::MCB_TitleBuyHeart() {
  if (TitleLeaving()) return;
  Report(&m_rHUD, "button", "heart");
  m_rHUD.PlaySound(kTapSound);
  OpenDialog(&m_rHUD, CDialogPurchaseHeart::create(true), CDialogPurchaseHeart::TAG);
}

void CTitleScreenLayer::MCB_TitleBuyCoin() {
  if (TitleLeaving()) return;
  Report(&m_rHUD, "button", "coin");
  m_rHUD.PlaySound(kTapSound);
  OpenDialog(&m_rHUD, CDialogPurchaseCoin::create(true), CDialogPurchaseCoin::TAG);
}

void CTitleScreenLayer::MCB_TitleSetting() {
  if (TitleLeaving()) return;
  Report(&m_rHUD, "button", "setting");
  m_rHUD.PlaySound(kTapSound);
  OpenDialog(&m_rHUD, CDialogSetting::create(), CDialogSetting::TAG);
  // Runs after the open attempt, whether or not the settings dialog was already up.
  if (CTransitionHelper* helper = CTransitionHelper::peekInstance()) helper->PokeAdsBannerTop(false);
}

void CTitleScreenLayer::MCB_TitleVideoAds() {
  if (TitleLeaving()) return;
  Report(&m_rHUD, "button", "video ads");
  if (CCommonUserData* record = CPuzzleHUD::Record()) record->RewardedVideoTrigger(K_VIDEO_REWARD_COIN);
  // Hidden right after the request so the same offer cannot be tapped twice; ShowContent decides
  // afresh on the next showing.
  if (m_pcVideoAdsButton) m_pcVideoAdsButton->setVisible(false);
}

void CTitleScreenLayer::MCB_GameCenter() {
  if (TitleLeaving()) return;
  Report(&m_rHUD, "button", "gamecenter");
  OpenDialog(&m_rHUD, CDialogGPGS::create(), CDialogGPGS::TAG);
}

// Hands the login to the record and leaves the button as it is; its stamps and visibility change
// when PokeTitleScreenAfterFacebookLogin runs.
void CTitleScreenLayer::MCB_TitleFacebookLogin() {
  if (TitleLeaving()) return;
  Report(&m_rHUD, "facebook", "login");
  if (CCommonUserData* record = CPuzzleHUD::Record()) record->PokeLoginFacebook();
}
