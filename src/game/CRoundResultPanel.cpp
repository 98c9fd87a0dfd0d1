/*
 * Shows the result of a finished round on top of the HUD. Create builds the hidden nodes once, and
 * Display refills them from the record and model and starts a timed sequence on the HUD. That
 * sequence ends by switching on m_bCounting, after which UpdateGameOverLayer counts the score up
 * call by call. When the count reaches its target, a second sequence brings the stars, recording
 * data, buttons and finally a level-up dialog or an advert. Both sequences share one tag, so
 * StopGameOverSteps can cancel whatever is pending. Outside services are reached through the HUD's
 * hooks, which are tested before use.
 */
#include "game/CRoundResultPanel.h"

#include <cstdlib>

#include "bridges/AnalyticsX.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CCommonUserData.h"
#include "engine/actions/ActionComposition.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "game/CParticleData.h"
#include "game/CPuzzleHUD.h"
#include "game/CPuzzleUserData.h"
#include "ui/CCustomAction.h"
#include "ui/CCustomUI.h"
#include "ui/CMenuItemSpriteBounce.h"
#include "ui/LayoutGlobals.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::FadeTo;
using engine::Sequence;
using engine::Spawn;
using engine::Vec2;

namespace {
constexpr float kPanelStep = 1.0f / 30.0f;
// The names of the game modes as the recording's developer data knows them.
const char* const GAME_MODE_TEXT[] = {"Single", "Multiplayer", "Event"};
const char* const kAnalyticsCategory = "complete level";

// Layout values are divided by this, so a scale of zero or less is replaced by 1.
float ContentScale() {
  const float s = engine::Director::getInstance()->getContentScaleFactor();
  return s > 0 ? s : 1.0f;
}
}  // namespace

// Only a reference is kept, so the HUD must outlive the panel.
CRoundResultPanel::CRoundResultPanel(CPuzzleHUD& hud) : m_rHUD(hud) {}

// Gives back the reference taken with retain in ACB_DisplayGameOverScoreUpdate.
CRoundResultPanel::~CRoundResultPanel() {
  if (m_pcGameOverParticle) m_pcGameOverParticle->release();
}

void CRoundResultPanel::SetVisible(bool visible) {
  if (m_pcGameOverLayer) m_pcGameOverLayer->setVisible(visible);
}

// Display calls this before it builds new sponsor content, because the layer is reused from round
// to round. The pointers must become null: a set m_pcSponsorBanner also keeps the video button
// away.
void CRoundResultPanel::ClearSponsor() {
  m_sSponsorLink.clear();
  if (m_pcSponsorBanner) {
    m_pcSponsorBanner->removeFromParent();
    m_pcSponsorBanner = nullptr;
  }
  if (m_pcSponsorMenu) {
    m_pcSponsorMenu->removeFromParent();
    m_pcSponsorMenu = nullptr;
  }
}

// Lets a video that becomes available later still bring its button in, under the same no-banner
// rule as ACB_DisplayGameOverButtons.
void CRoundResultPanel::OfferVideoButton() {
  if (m_pcVideoButton && !m_pcSponsorBanner) CCustomAction::PerformEnteringBouncyFast(m_pcVideoButton, 0, 1);
}

// Must run before Display, which returns false while there is no layer. A second call would add a
// second set of nodes to the HUD.
void CRoundResultPanel::Create() {
  const float s = ContentScale();
  const engine::Size size = m_rHUD.getContentSize();
  CCustomUI* ui = CCustomUI::getInstance();

  m_pcGameOverLayer = engine::Node::create();
  m_pcGameOverLayer->setContentSize(size);
  m_pcGameOverLayer->setCascadeOpacityEnabled(true);
  m_pcGameOverLayer->setCascadeColorEnabled(true);
  m_pcGameOverLayer->setVisible(false);
  m_rHUD.addChild(m_pcGameOverLayer, 1);

  // Its opacity of 220 is also the value the fade in ACB_DisplayGameOverScorePanel returns to
  // after Display has set it to 0.
  m_pcGameOverDim = engine::LayerColor::create(engine::Color4B(0, 0, 0, 220), size.width, size.height);
  m_pcGameOverLayer->addChild(m_pcGameOverDim);

  // A sprite without an image acts as the common parent, so one action moves all the artwork.
  // Cascading opacity lets the panel's fade reach the sprites placed on it.
  m_pcScorePanel = engine::Sprite::create();
  m_pcScorePanel->setCascadeOpacityEnabled(true);
  m_pcScorePanel->setCascadeColorEnabled(true);
  m_pcScorePanel->setAnchorPoint(Vec2(0.5f, 0.5f));
  m_pcScorePanel->setPosition(size.width / 2, size.height / 2);
  m_pcGameOverLayer->addChild(m_pcScorePanel);

  // Offsets are relative to the panel's origin. The sprite is returned because the frame is needed
  // again as the parent of labels and stars.
  auto placed = [this](const char* frame, float y, float scale) {
    engine::Sprite* sprite = CCustomUI::CreateFrameSprite(frame);
    sprite->setPosition(0, y);
    sprite->setScale(scale);
    m_pcScorePanel->addChild(sprite);
    return sprite;
  };
  placed("ui_play_complete_background_glow.png", 130 / s, 1);
  placed("ui_play_complete_logo.png", 396 / s, 1);
  placed("ui_play_complete_char_zubo.png", 80 / s, 0.9f);
  m_pcResultFrame = placed("ui_play_complete_frame.png", -162 / s, 1);

  const char* const captions[] = {"Kata:", "Score:", "Best Score:"};
  const float captionY[] = {260 / s, 204 / s, 147 / s};
  for (int i = 0; i < 3; ++i) {
    engine::Label* caption = CCustomUI::CreateLabel(captions[i], ui->m_fdCartoon20White);
    // Anchored at the left edge, so captions of different lengths line up at the same x.
    caption->setAnchorPoint(Vec2(0, 0.5f));
    caption->setPosition(126 / s, captionY[i]);
    m_pcResultFrame->addChild(caption);
  }
  m_pcWordsLabel = CCustomUI::CreateLabel("0 / 0", ui->m_fdCartoon24White);
  m_pcWordsLabel->setPosition(320 / s, 260 / s);
  m_pcResultFrame->addChild(m_pcWordsLabel);
  m_pcResultScoreLabel = CCustomUI::CreateLabel("0", ui->m_fdCartoon32WhiteB);
  m_pcResultScoreLabel->setPosition(346 / s, 204 / s);
  m_pcResultFrame->addChild(m_pcResultScoreLabel);
  m_pcResultBestLabel = CCustomUI::CreateLabel("0", ui->m_fdCartoon32WhiteB);
  m_pcResultBestLabel->setPosition(346 / s, 147 / s);
  m_pcResultFrame->addChild(m_pcResultBestLabel);
  const Vec2 starPositions[] = {Vec2(146 / s, 360 / s), Vec2(265 / s, 371 / s), Vec2(385 / s, 360 / s)};
  for (int i = 0; i < 3; ++i) {
    m_apcStar[i] = CCustomUI::CreateFrameSprite("ui_play_complete_star.png");
    m_apcStar[i]->setPosition(starPositions[i]);
    m_apcStar[i]->setVisible(false);
    m_pcResultFrame->addChild(m_apcStar[i]);
  }

  const float cx = size.width / 2;
  const float cy = size.height / 2;
  // The action is captured by value because the menu item keeps calling it long after Create has
  // returned. Each button starts hidden and is brought in later by an entering action.
  auto button = [](const char* frame, const Vec2& position, std::function<void()> action) {
    CMenuItemSpriteBounce* item =
        CMenuItemSpriteBounce::create(CCustomUI::CreateFrameSprite(frame), [action](engine::Ref*) { action(); }, 0.75f, 1);
    item->setPosition(position);
    item->setVisible(false);
    return item;
  };
  // The button callbacks hold a plain pointer to this panel, so the panel must exist for as long
  // as the buttons can be tapped.
  m_pcShareButton = button("ui_play_complete_button_share.png", Vec2(cx + 142 / s, cy - 320 / s),
                           [this] { MCB_GameOverShareScore(); });
  m_pcHomeButton =
      button("ui_play_complete_button_home.png", Vec2(cx - 141 / s, cy - 320 / s), [this] { MCB_GameOverExit(); });
  m_pcReplayButton =
      button("ui_play_complete_button_replay.png", Vec2(cx, cy - 321 / s), [this] { MCB_GameOverRetry(); });
  m_pcVideoButton =
      button("ui_play_complete_button_video_ads.png", Vec2(cx, cy - 416 / s), [this] { MCB_GameOverVideoAds(); });
  engine::Label* info = CCustomUI::CreateLabel("25 (Video Ads!)", ui->m_fdCartoon24White);
  m_pcVideoButton->AttachInfoText(info);
  m_pcVideoButton->AdjustInfoTextPosition(12 / s, -13 / s);
  for (CMenuItemSpriteBounce* item : {m_pcShareButton, m_pcHomeButton, m_pcReplayButton}) {
    CCustomAction::StartEndlessPuddingActionForButtonSprite(item);
  }
  CCustomAction::StartEndlessPuddingActionForButtonLongWood(m_pcVideoButton);
  m_pcGameOverMenu = engine::Menu::create({m_pcShareButton, m_pcHomeButton, m_pcReplayButton, m_pcVideoButton});
  // With the menu at the origin, the button positions above are coordinates of the whole layer.
  m_pcGameOverMenu->setPosition(0, 0);
  m_pcGameOverLayer->addChild(m_pcGameOverMenu, 1);
}

// Drops the particle and the pending steps; the nodes built by Create stay in place for the next
// Display.
void CRoundResultPanel::DestroyContent() {
  RemoveGameOverParticle();
  StopGameOverSteps();
}

// Every timed step has to start through here: without the tag StopGameOverSteps could not find it.
void CRoundResultPanel::RunGameOverStep(engine::Action* step) {
  step->setTag(CPuzzleHUD::TAG_GAME_OVER_SEQUENCE);
  m_rHUD.runAction(step);
}

// Several tagged actions can be alive at once, such as the closing sequence together with the
// delayed second and third stars, so the stop is repeated until none is left.
void CRoundResultPanel::StopGameOverSteps() {
  // The panel's timed steps belong to the round that ended: once the player has left it (home,
  // replay, the back key), a count-up or a level-up dialog must not turn up on the next screen.
  m_bCounting = false;
  while (m_rHUD.getActionByTag(CPuzzleHUD::TAG_GAME_OVER_SEQUENCE)) m_rHUD.stopActionByTag(CPuzzleHUD::TAG_GAME_OVER_SEQUENCE);
}

// The panel holds its own reference, so the pointer is still valid for removeFromParent even if
// the node has already left its parent. Clearing it makes a second call harmless.
void CRoundResultPanel::RemoveGameOverParticle() {
  if (m_pcGameOverParticle) {
    m_pcGameOverParticle->removeFromParent();
    m_pcGameOverParticle->release();
    m_pcGameOverParticle = nullptr;
  }
}

// Returns false before touching anything when the record, the model or the layer is absent.
bool CRoundResultPanel::Display() {
  CCommonUserData* record = CPuzzleHUD::Record();
  CPuzzleUserData* model = CPuzzleHUD::Model();
  if (!record || !model || !m_pcGameOverLayer) return false;
  const engine::Size size = m_rHUD.getContentSize();
  const float s = ContentScale();

  m_pcGameOverDim->setOpacity(0);
  // Clears what an earlier showing may have left running, so an old pop-in or star action cannot
  // play on into this one.
  m_pcScorePanel->stopAllActions();
  m_pcScorePanel->setVisible(false);
  m_pcScorePanel->setPosition(size.width / 2, size.height / 2);
  for (engine::Sprite* star : m_apcStar) {
    star->stopAllActions();
    star->setVisible(false);
  }
  // The buttons are hidden without stopping their actions, because their endless pudding action is
  // started just once, in Create.
  for (CMenuItemSpriteBounce* item : {m_pcShareButton, m_pcHomeButton, m_pcReplayButton, m_pcVideoButton}) {
    item->setVisible(false);
  }
  m_bCounting = false;
  m_iDisplayedScore = 0;
  m_iTargetScore = record->m_iLastScore;
  // Starts from the stored best and is raised by UpdateGameOverLayer once the counted score passes
  // it. With a best of 50 and a score of 80, it stays at 50 until the count goes above that.
  m_iShownBest = record->m_iLastBestScore;
  m_pcResultScoreLabel->setString("0");
  m_pcResultBestLabel->setString(std::to_string(m_iShownBest));

  // PAD_QuestionCycle goes on counting when words repeat after the list has been played through.
  // With 20 words and 23 cycles the label reads "20 / 20". The model's own counter is cut as well.
  if (model->m_iCycleCount > model->m_iWordCount) model->m_iCycleCount = model->m_iWordCount;
  m_pcWordsLabel->setString(std::to_string(model->m_iCycleCount) + " / " + std::to_string(model->m_iWordCount));

  // Has to come before the new sequence is started, since it stops everything that carries the
  // tag.
  StopGameOverSteps();
  // The HUD is cleared at once, the panel pops in at 1.32 s and the count-up begins at 1.98 s.
  engine::Action* steps = Sequence::create({CallFunc::create([this] { m_rHUD.ACB_DisplayGameOverHideUI(); }),
                                            DelayTime::create(1.32f),
                                            CallFunc::create([this] { ACB_DisplayGameOverScorePanel(); }),
                                            DelayTime::create(0.66f),
                                            CallFunc::create([this] { ACB_DisplayGameOverScoreUpdate(); })});
  RunGameOverStep(steps);

  // Nothing shows yet although the layer is visible: the dim is transparent, and the panel and
  // buttons are hidden until their steps run.
  m_pcGameOverLayer->setVisible(true);
  ClearSponsor();

  const engine::ValueMap& pack = CPuzzleHUD::PackEntry(*record, model->m_iPaketSoalID);
  const auto type = pack.find("type");
  // A pack without a type entry, or with any type other than 2, gets neither banner nor link.
  if (type != pack.end() && type->second.asInt() == 2) {
    const Vec2 at(size.width / 2, 50 / s);
    if (m_rHUD.m_sHooks.m_fnCreateSponsorBanner) {
      m_pcSponsorBanner = m_rHUD.m_sHooks.m_fnCreateSponsorBanner(std::to_string(model->m_iPaketSoalID));
      // The hook may return no banner. The pointer then stays null, and the video button can still
      // be offered.
      if (m_pcSponsorBanner) {
        m_pcSponsorBanner->setPosition(at);
        m_pcGameOverLayer->addChild(m_pcSponsorBanner, 2);
      }
    }
    m_sSponsorLink = CPuzzleHUD::PackText(pack, "ads_url");
    // An empty link or one starting with '#' gets no tap area; a banner is still shown.
    if (!m_sSponsorLink.empty() && m_sSponsorLink[0] != '#') {
      engine::Sprite* area = CCustomUI::CreateFrameSprite("dummy.png");
      const engine::Size areaSize = area->getContentSize();
      // Stretches the placeholder to the design width and a height of 100 / s. At scale 1, an
      // image 20 high is scaled by 5. An image without a size is left alone, as it would cause a
      // division by zero.
      if (areaSize.width > 0 && areaSize.height > 0) {
        area->setScale(DESIGN_WIDTH / areaSize.width, (100 / s) / areaSize.height);
      }
      engine::MenuItemSprite* link = engine::MenuItemSprite::create(area, nullptr, [this](engine::Ref*) { MCB_GameOverAds(); });
      link->setPosition(at);
      m_pcSponsorMenu = engine::Menu::create({link});
      m_pcSponsorMenu->setPosition(0, 0);
      // Placed one level above the banner, so the tap area covers it.
      m_pcGameOverLayer->addChild(m_pcSponsorMenu, 3);
    }
  }
  return true;
}

void CRoundResultPanel::ACB_DisplayGameOverScorePanel() {
  m_pcGameOverDim->runAction(FadeTo::create(0.133f, 220));
  m_pcScorePanel->setVisible(true);
  m_pcScorePanel->setOpacity(0);
  // Fade and bounce run side by side: the panel is opaque after 0.1 s while the bounce lasts 0.33
  // s.
  m_pcScorePanel->runAction(
      Spawn::create({FadeTo::create(0.1f, 255), CCustomAction::CreateBoink(32 / ContentScale(), 0.33f)}));
  m_rHUD.PlaySound("se_popup.mp3");
}

void CRoundResultPanel::ACB_DisplayGameOverScoreUpdate() {
  const float s = ContentScale();
  // Releases the sparkle of an earlier showing before the pointer is overwritten, otherwise its
  // reference would be lost.
  RemoveGameOverParticle();
  if (engine::ParticleSystem* sparkle = CParticleData::CreateParticleSystem(PAR_ID_FIREFLY)) {
    const engine::Size panel = m_pcScorePanel->getContentSize();
    sparkle->setPosition(panel.width / 2, panel.height / 2 + 66 / s);
    sparkle->setScale(1 / s);
    m_pcScorePanel->addChild(sparkle, CPuzzleHUD::TAG_GAME_OVER_PARTICLE, CPuzzleHUD::TAG_GAME_OVER_PARTICLE);
    // The extra reference keeps m_pcGameOverParticle valid even after the node has been detached;
    // RemoveGameOverParticle or the destructor gives it back.
    sparkle->retain();
    m_pcGameOverParticle = sparkle;
  }
  m_bCounting = true;
}

// Does nothing until the count-up is switched on. The elapsed time is ignored, so the pace depends
// on how often this is called.
void CRoundResultPanel::UpdateGameOverLayer(float) {
  if (!m_bCounting) return;
  if (m_iDisplayedScore != m_iTargetScore) {
    // Computed in 64 bits, so the difference of two distant ints cannot overflow.
    const long long gap = static_cast<long long>(m_iTargetScore) - m_iDisplayedScore;
    // Each call closes a fifth of the gap, cut to a whole number. For a target of 100 the label
    // shows 20, 36, 48, 58 and so on. Below a gap of 5 the fifth is cut to 0, so a step of one
    // point makes sure the target is reached.
    long long step = static_cast<long long>(gap * 0.2);
    if (step == 0) step = gap > 0 ? 1 : -1;
    m_iDisplayedScore = static_cast<int>(m_iDisplayedScore + step);
    m_pcResultScoreLabel->setString(std::to_string(m_iDisplayedScore));
    m_rHUD.PlaySoundOld("se_score_up.wav");
    if (m_iShownBest < m_iDisplayedScore) {
      m_iShownBest = m_iDisplayedScore;
      m_pcResultBestLabel->setString(std::to_string(m_iShownBest));
    }
    // The closing sequence waits for the call after the target is reached. A score of 0 goes
    // straight to it on the first call.
    return;
  }
  // Switched off before the sequence starts, so later calls cannot start it again.
  m_bCounting = false;
  CCommonUserData* record = CPuzzleHUD::Record();
  const int stars = record ? record->m_iLastStars : 0;
  // The first wait grows with the stars. With three stars the score is handed over at 0.6 s, the
  // recording stops at 0.733 s, the buttons enter at 1.0 s and the last step runs at 1.1 s. With
  // no stars that last step comes at 0.5 s.
  RunGameOverStep(Sequence::create({CallFunc::create([this] { ACB_DisplayGameOverDisplayStar(); }),
                              DelayTime::create(stars * 0.2f),
                              CallFunc::create([this] { ACB_DisplayGameOverShareBestScore(); }),
                              DelayTime::create(0.133f), CallFunc::create([this] { ACB_DisplayGameOverComplete(); }),
                              DelayTime::create(0.267f), CallFunc::create([this] { ACB_DisplayGameOverButtons(); }),
                              DelayTime::create(0.1f), CallFunc::create([this] {
                                // The record is fetched anew because this runs well after the
                                // sequence was built.
                                CCommonUserData* r = CPuzzleHUD::Record();
                                // A level-up takes the place of the "score_layer" advert, even
                                // when no hook is there to present it.
                                if (r && r->m_bLevelUp) {
                                  if (m_rHUD.m_sHooks.m_fnPresentLevelUp) m_rHUD.m_sHooks.m_fnPresentLevelUp(r->m_iLevelBefore, r->m_iLevelAfter);
                                } else if (m_rHUD.m_sHooks.m_fnAdsInterstitial) {
                                  m_rHUD.m_sHooks.m_fnAdsInterstitial("score_layer");
                                }
                              })}));
}

// The stars start at 0, 0.22 and 0.44 s. The later two are tagged steps of their own, so leaving
// the panel cancels them.
void CRoundResultPanel::ACB_DisplayGameOverDisplayStar() {
  CCommonUserData* record = CPuzzleHUD::Record();
  const int stars = record ? record->m_iLastStars : 0;
  if (stars >= 1) ACB_DisplayGameOverStar(1);
  if (stars >= 2) {
    RunGameOverStep(Sequence::create({DelayTime::create(0.22f), CallFunc::create([this] { ACB_DisplayGameOverStar(2); })}));
  }
  if (stars >= 3) {
    RunGameOverStep(Sequence::create({DelayTime::create(0.44f), CallFunc::create([this] { ACB_DisplayGameOverStar(3); })}));
  }
}

// Stars are numbered from 1 and stored from 0; other numbers are ignored. Each one shrinks from
// ten times its size in 0.2 s while fading in over 0.3 s. Star 2 plays "se_win_medal_2.mp3".
void CRoundResultPanel::ACB_DisplayGameOverStar(int star) {
  if (star < 1 || star > 3) return;
  engine::Sprite* sprite = m_apcStar[star - 1];
  sprite->setScale(10);
  sprite->setOpacity(0);
  sprite->setVisible(true);
  sprite->runAction(Spawn::create(
      {engine::EaseSineInOut::create(engine::ScaleTo::create(0.2f, 1)), FadeTo::create(0.3f, 255)}));
  m_rHUD.PlaySound("se_win_medal_" + std::to_string(star) + ".mp3");
}

void CRoundResultPanel::ACB_DisplayGameOverShareBestScore() {
  CCommonUserData* record = CPuzzleHUD::Record();
  CPuzzleUserData* model = CPuzzleHUD::Model();
  if (!record || !model) return;
  const int mode = static_cast<int>(model->m_eGameMode);
  // The mode's value indexes the table directly, so the order of the names must match the enum. A
  // mode outside 0 to 2 gives an empty key.
  const char* key = mode >= 0 && mode < 3 ? GAME_MODE_TEXT[mode] : "";
  if (m_rHUD.m_sHooks.m_fnRecordingSetData) m_rHUD.m_sHooks.m_fnRecordingSetData(key, std::to_string(record->m_iLastScore));
}

// Runs 0.133 s after the score has been handed to the recording hook, so the data goes in ahead of
// the stop.
void CRoundResultPanel::ACB_DisplayGameOverComplete() {
  if (m_rHUD.m_sHooks.m_fnRecordingStop) m_rHUD.m_sHooks.m_fnRecordingStop();
}

void CRoundResultPanel::ACB_DisplayGameOverButtons() {
  for (CMenuItemSpriteBounce* item : {m_pcShareButton, m_pcHomeButton, m_pcReplayButton}) {
    CCustomAction::PerformEnteringBouncyFast(item, 0, 1);
  }
  CCommonUserData* record = CPuzzleHUD::Record();
  // With no hook installed, no video counts as ready.
  const bool videoReady = m_rHUD.m_sHooks.m_fnIsRewardedVideoReady && m_rHUD.m_sHooks.m_fnIsRewardedVideoReady();
  // The video button needs a ready video, a remaining count in the record and a free banner place.
  // Otherwise it stays hidden, as Display left it.
  if (videoReady && record && record->GetRewardedVideoCount() > 0 && !m_pcSponsorBanner) {
    CCustomAction::PerformEnteringBouncyFast(m_pcVideoButton, 0, 1);
  }
  m_rHUD.PlaySound("se_popup.mp3");
  if (m_rHUD.m_sHooks.m_fnAdsInterstitial) m_rHUD.m_sHooks.m_fnAdsInterstitial("gameover");
}

// An installed hook replaces the direct analytics call, so a tap is reported once, not twice.
void CRoundResultPanel::ReportButton(const char* label) {
  if (m_rHUD.m_sHooks.m_fnAnalyticsEvent) {
    m_rHUD.m_sHooks.m_fnAnalyticsEvent(kAnalyticsCategory, "button", label, "");
  } else {
    AnalyticsX::sharedAnalyticsX()->reportEvent(kAnalyticsCategory, "button", label, "");
  }
}

void CRoundResultPanel::MCB_GameOverShareScore() {
  CCommonUserData* record = CPuzzleHUD::Record();
  // With no brag texts the button does nothing at all.
  if (!record || record->m_vShareTextsBrag.empty()) return;
  m_rHUD.PlaySound("se_ui_tap.mp3");
  ReportButton("share score");
  const std::vector<std::string>& texts = record->m_vShareTextsBrag;
  // The check for an empty list above also keeps this modulo from dividing by zero.
  const std::string& text = texts[static_cast<size_t>(lrand48()) % texts.size()];
  if (m_rHUD.m_sHooks.m_fnShareScore) m_rHUD.m_sHooks.m_fnShareScore(text);
}

void CRoundResultPanel::MCB_GameOverExit() {
  m_rHUD.PlaySound("se_ui_tap.mp3");
  ReportButton("home");
  if (m_rHUD.m_sHooks.m_fnSceneTitleScreen) m_rHUD.m_sHooks.m_fnSceneTitleScreen();
}

// Starts the same mode and pack again, both read from the model at the time of the tap.
void CRoundResultPanel::MCB_GameOverRetry() {
  m_rHUD.PlaySound("se_ui_tap.mp3");
  ReportButton("retry");
  CPuzzleUserData* model = CPuzzleHUD::Model();
  if (model && m_rHUD.m_sHooks.m_fnSceneTriggerToPlay) {
    m_rHUD.m_sHooks.m_fnSceneTriggerToPlay(static_cast<int>(model->m_eGameMode), model->m_iPaketSoalID);
  }
}

void CRoundResultPanel::MCB_GameOverVideoAds() {
  ReportButton("video ads");
  // Hidden before the hook runs, so one offer cannot be tapped twice. OfferVideoButton can bring
  // it back.
  m_pcVideoButton->setVisible(false);
  if (m_rHUD.m_sHooks.m_fnRewardedVideoCoin) m_rHUD.m_sHooks.m_fnRewardedVideoCoin();
}

void CRoundResultPanel::MCB_GameOverAds() {
  if (!m_sSponsorLink.empty() && m_rHUD.m_sHooks.m_fnGoToSite) m_rHUD.m_sHooks.m_fnGoToSite(m_sSponsorLink);
}
