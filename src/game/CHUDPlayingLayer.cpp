/*
 * Runs the part of the HUD seen during a round: the pack panel, the score and coin counters, the
 * strip of question letters and the pause and exit buttons. Create builds the nodes once,
 * PrepareToPlay resets them for each round, PerformPlaying clears the pack panel away and
 * FadeOutForResult hides the rest. The strip mirrors the front of the model's question queue, and
 * each queue entry points back to its label and its place. Rewards fly from a point to their
 * target and are added to the model only on landing, after which the counter is redrawn from the
 * model's total. Pausing goes through the HUD's hooks, with two flags that tell the player's pause
 * from a broadcast still to be undone.
 */
#include "game/CHUDPlayingLayer.h"

#include <algorithm>
#include <cmath>

#include "data/CCommonUserData.h"
#include "engine/actions/ActionComposition.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/platform/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ParticleBatchNode.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureCache.h"
#include "game/CParticleData.h"
#include "game/CPuzzleHUD.h"
#include "game/CPuzzleUserData.h"
#include "ui/CCustomAction.h"
#include "ui/CCustomUI.h"
#include "ui/CMenuItemSpriteBounce.h"
#include "ui/LayoutGlobals.h"

using engine::CallFunc;
using engine::EaseSineIn;
using engine::EaseSineOut;
using engine::FadeTo;
using engine::MoveTo;
using engine::RemoveSelf;
using engine::ScaleBy;
using engine::ScaleTo;
using engine::Sequence;
using engine::Spawn;
using engine::Vec2;

namespace {
// Layers within the playing node: flying letters and coins pass over the strip and the counters,
// which sit at 1, but stay under the buttons.
constexpr int kStripZOrder = 2;
constexpr int kFlyingZOrder = 3;
constexpr int kMenuZOrder = 11;

// Layout numbers are divided by this value, so a scale of zero or less is replaced by 1.
float ContentScale() {
  const float s = engine::Director::getInstance()->getContentScaleFactor();
  return s > 0 ? s : 1.0f;
}
}  // namespace

CHUDPlayingLayer::CHUDPlayingLayer(CPuzzleHUD& hud) : m_rHUD(hud) {}

// Without a playing layer the strip labels go straight onto the HUD.
engine::Node* CHUDPlayingLayer::StripParent() { return m_pcPlayingLayer ? m_pcPlayingLayer : &m_rHUD; }

void CHUDPlayingLayer::SetVisible(bool visible) {
  if (m_pcPlayingLayer) m_pcPlayingLayer->setVisible(visible);
}

// Must run before a round is prepared. Fixed offsets are divided by the content scale, and heights
// near the top are measured down from h, so the top row keeps its distance to the upper edge on
// taller screens.
void CHUDPlayingLayer::Create() {
  const float s = ContentScale();
  const engine::Size size = m_rHUD.getContentSize();
  const float h = size.height;
  CCustomUI* ui = CCustomUI::getInstance();

  m_pcPlayingLayer = engine::Node::create();
  m_pcPlayingLayer->setContentSize(size);
  m_rHUD.addChild(m_pcPlayingLayer, 0);

  m_pcFrameCenter = CCustomUI::CreateFrameSprite("ui_gameplay_hud_frame_center.png");
  m_pcFrameCenter->setCascadeOpacityEnabled(true);
  m_pcFrameCenter->setPosition(size.width / 2, 360 / s);
  m_pcPlayingLayer->addChild(m_pcFrameCenter);
  const engine::Size frame = m_pcFrameCenter->getContentSize();
  m_pcPackNameLabel = CCustomUI::CreateLabel("", ui->m_fdCartoon26YellowWide);
  m_pcPackNameLabel->setPosition(frame.width / 2, 240 / s);
  m_pcFrameCenter->addChild(m_pcPackNameLabel);
  m_pcPackDescLabel = CCustomUI::CreateLabel("", ui->m_fdCartoon24WhiteWide);
  m_pcPackDescLabel->setPosition(frame.width / 2, 120 / s);
  m_pcFrameCenter->addChild(m_pcPackDescLabel);
  m_pcPackInfoLabel = CCustomUI::CreateLabel("", ui->m_fdCartoon20Black);
  m_pcPackInfoLabel->setAnchorPoint(Vec2(0, 0.5f));
  m_pcPackInfoLabel->setPosition(frame.width / 2 - 78 / s, 25 / s);
  m_pcFrameCenter->addChild(m_pcPackInfoLabel);

  m_pcFrameTop = CCustomUI::CreateFrameSprite("ui_gameplay_hud_frame_top.png");
  m_pcFrameTop->setCascadeOpacityEnabled(true);
  m_pcFrameTop->setAnchorPoint(Vec2(0.5f, 1));
  m_pcFrameTop->setPosition(size.width / 2, h);
  m_pcPlayingLayer->addChild(m_pcFrameTop);
  m_pcScoreLabel = CCustomUI::CreateLabel("0", ui->m_fdCartoon20White);
  m_pcScoreLabel->setPosition(107 / s, h - 27 / s);
  m_pcPlayingLayer->addChild(m_pcScoreLabel, 1);
  m_pcCoinLabel = CCustomUI::CreateLabel("0", ui->m_fdCartoon20White);
  m_pcCoinLabel->setPosition(292 / s, h - 27 / s);
  m_pcPlayingLayer->addChild(m_pcCoinLabel, 1);
  // Flights end at these points, not at the middle of the labels: the coin target lies at 218,
  // well left of the coin label at 292.
  m_vScoreTarget = Vec2(107 / s, h - 24 / s);
  m_vCoinTarget = Vec2(218 / s, h - 26 / s);
  // Half the difference between design and screen width. The flights add it to the x of their
  // start point: with a design width 40 wider than the screen, a point at 100 starts at 120.
  m_fScreenOffsetX = (DESIGN_WIDTH - SCREEN_SIZE_WIDTH) / 2;

  m_fStripSpacing = 70 / s;
  m_vStripCentre = Vec2(size.width / 2, h - 128 / s);

  const SParticleData* spark = CParticleData::GetParticleData(PAR_ID_OBJECTIVE_REFRESH);
  engine::Texture2D* sparkTexture =
      spark && spark->textureFileName ? engine::TextureCache::getInstance()->addImage(spark->textureFileName) : nullptr;
  m_pcParticleLayer = engine::ParticleBatchNode::createWithTexture(sparkTexture, 500);
  m_pcParticleLayer->setScale(1 / s);
  m_pcPlayingLayer->addChild(m_pcParticleLayer, kFlyingZOrder);

  m_pcPauseButton = CMenuItemSpriteBounce::create(CCustomUI::CreateFrameSprite("ui_gameplay_hud_button_pause.png"),
                                                  [this](engine::Ref*) { MCB_PlayPause(); }, 1, 1);
  m_pcPauseButton->setPosition(size.width - 57 / s, h - 28 / s);
  m_pcExitButton = CMenuItemSpriteBounce::create(CCustomUI::CreateFrameSprite("ui_gameplay_hud_button_exit.png"),
                                                 [this](engine::Ref*) { MCB_PlayExit(); }, 1, 1);
  m_pcExitButton->setPosition(m_pcPauseButton->getPosition().x - 80 / s, h - 28 / s);
  m_pcExitButton->setVisible(false);
  m_pcPlayingMenu = engine::Menu::create({m_pcPauseButton, m_pcExitButton});
  // With the menu at the origin, the button positions above count directly in the playing layer's
  // coordinates.
  m_pcPlayingMenu->setPosition(0, 0);
  m_pcPlayingLayer->addChild(m_pcPlayingMenu, kMenuZOrder);
}

// Undoes what the last round left behind. The fades of PerformPlaying and FadeOutForResult end at
// opacity 0 and hidden, so running actions are stopped first and then both opacity and visibility
// are restored; restoring only one would leave the node unseen.
void CHUDPlayingLayer::PrepareToPlay() {
  if (m_rHUD.m_sHooks.m_fnMusicSilent) m_rHUD.m_sHooks.m_fnMusicSilent();
  for (engine::Node* frame : {static_cast<engine::Node*>(m_pcFrameCenter), static_cast<engine::Node*>(m_pcFrameTop)}) {
    if (!frame) continue;
    frame->stopAllActions();
    frame->setOpacity(255);
    frame->setVisible(true);
  }
  for (engine::Label* label : {m_pcScoreLabel, m_pcCoinLabel}) {
    if (!label) continue;
    label->stopAllActions();
    label->setString("0");
    label->setOpacity(255);
    label->setVisible(true);
  }
  for (engine::Label* label : m_vStripLabels) label->removeFromParent();
  m_vStripLabels.clear();
  // The labels were just removed, so the queue must forget them too: RelayStrip takes a non-null
  // m_pcLabel as a label still on the strip and would run actions on it.
  if (CPuzzleUserData* model = CPuzzleHUD::Model()) {
    for (SQuestionAlphabet& entry : model->m_vQuestionAlphabets) entry.m_pcLabel = nullptr;
  }
  PokePauseButton(true);
  if (m_pcPauseButton) {
    m_pcPauseButton->stopAllActions();
    m_pcPauseButton->setOpacity(255);
    m_pcPauseButton->setColor(NORMAL_COLOR);
  }
  if (m_pcExitButton) {
    m_pcExitButton->stopAllActions();
    m_pcExitButton->setOpacity(255);
    m_pcExitButton->setVisible(false);
  }
  // The flags are only cleared and no resume is broadcast, so a round that is still paused has to
  // be resumed before it is prepared again.
  m_bPaused = false;
  m_bPausedByHUD = false;
  PokePackInfo("");
  CPuzzleUserData* model = CPuzzleHUD::Model();
  CCommonUserData* record = CPuzzleHUD::Record();
  if (model && record && model->m_eGameMode == K_GAME_MODE_FALLING_LETTER) {
    const engine::ValueMap& pack = CPuzzleHUD::PackEntry(*record, model->m_iPaketSoalID);
    if (m_pcPackNameLabel) m_pcPackNameLabel->setString(CPuzzleHUD::PackText(pack, "name"));
    if (m_pcPackDescLabel) m_pcPackDescLabel->setString(CPuzzleHUD::PackText(pack, "description"));
  }
}

void CHUDPlayingLayer::PerformPlaying() {
  if (m_rHUD.m_sHooks.m_fnRecordingStart) m_rHUD.m_sHooks.m_fnRecordingStart();
  if (m_pcFrameCenter) {
    // The panel is also hidden once the fade is over; PrepareToPlay brings it back for the next
    // round.
    m_pcFrameCenter->runAction(Sequence::create({FadeTo::create(0.1333f, 0), engine::Hide::create()}));
  }
}

void CHUDPlayingLayer::PokePauseButton(bool visible) {
  m_rHUD.NoteCall([&] { return std::string("PokePauseButton ") + (visible ? "1" : "0"); });
  m_bPauseButtonVisible = visible;
  if (m_pcPauseButton) {
    m_pcPauseButton->setVisible(visible);
    // The button is disabled along with being hidden, so that it takes no taps while out of sight.
    m_pcPauseButton->setEnabled(visible);
  }
}

void CHUDPlayingLayer::PokePackInfo(const std::string& text) {
  // Empty text is the reset made by PrepareToPlay and is not noted as a call.
  if (!text.empty()) m_rHUD.NoteCall([&] { return "PokePackInfo " + text; });
  m_sPackInfo = text;
  if (m_pcPackInfoLabel) m_pcPackInfoLabel->setString(text);
}

void CHUDPlayingLayer::Boink(engine::Node* label) {
  // One label runs one boink at a time. When credits land in quick succession the text still
  // changes each time, but the movement is not started again until the running one has ended; the
  // tag set below is what finds it.
  if (!label || label->getActionByTag(CPuzzleHUD::TAG_BOINK)) return;
  engine::Action* boink = CCustomAction::CreateBoink(4 / ContentScale(), 0.2f);
  boink->setTag(CPuzzleHUD::TAG_BOINK);
  label->runAction(boink);
}

void CHUDPlayingLayer::PokeScoreDisplay(int score) {
  m_rHUD.NoteCall([&] { return "PokeScoreDisplay " + std::to_string(score); });
  if (!m_pcScoreLabel) return;
  m_pcScoreLabel->setString(std::to_string(score));
  Boink(m_pcScoreLabel);
}

void CHUDPlayingLayer::PokeCoinDisplay(int coin) {
  if (!m_pcCoinLabel) return;
  m_pcCoinLabel->setString(std::to_string(coin));
  Boink(m_pcCoinLabel);
}

// --- question strip --------------------------------------------------------------------------

Vec2 CHUDPlayingLayer::StripPosition(int j, int k) const {
  // Gives the place of slot j in a strip of k. With spacing 70 and k = 4 the slots lie at -70, 0,
  // 70 and 140 from the strip centre. All places depend on k, so a change in length moves the kept
  // labels as well.
  const float spacing = m_fStripSpacing;
  return Vec2(m_vStripCentre.x - (k - 1) * spacing / 2 + spacing / 2 + j * spacing, m_vStripCentre.y);
}

// The model must exist and index must be within its queue; the callers check both. The label and
// its place are written back into the entry, where RelayStrip looks for labels to keep and flying
// letters look for their target.
engine::Label* CHUDPlayingLayer::CreateStripLabel(int index, const Vec2& position) {
  SQuestionAlphabet& entry = CPuzzleHUD::Model()->m_vQuestionAlphabets[index];
  const std::string text = entry.m_bSeparator ? std::string(" ") : std::string(1, static_cast<char>('A' + entry.m_iLetter));
  engine::Label* label = CCustomUI::CreateLabel(text, CCustomUI::getInstance()->m_fdQuestionLetter);
  label->setPosition(position);
  // A label built for an entry already answered gets its tint here, since its letter will not land
  // a second time.
  if (entry.m_bAnswered) label->setColor(CPuzzleHUD::ANSWERED_TINT);
  StripParent()->addChild(label, kStripZOrder);
  entry.m_pcLabel = label;
  entry.m_vLabelPos = position;
  return label;
}

void CHUDPlayingLayer::BounceIn(engine::Label* label, float delay, float duration) {
  // The bounce only scales; the label starts transparent, so it also fades in as it appears,
  // otherwise the strip would stay invisible.
  label->setOpacity(0);
  // Both halves wait for the same delay, so the letter starts to show just as its bounce begins.
  label->runAction(Spawn::create({CCustomAction::CreateBouncyOut(delay, duration, 1),
                                  Sequence::create({engine::DelayTime::create(delay), FadeTo::create(0.1f, 255)})}));
}

// Takes labels from the front of the strip. They leave the list at once but stay on screen until
// their action removes them, so the caller can lay out the new strip meanwhile. With a stagger of
// 0.03 and a duration of 0.15 the third label starts at 0.06 s and is gone at 0.21 s. A count
// above the list's size is cut down to it.
void CHUDPlayingLayer::RemoveStripLabels(size_t count, float stagger, float duration) {
  count = std::min(count, m_vStripLabels.size());
  for (size_t j = 0; j < count; ++j) {
    engine::Label* label = m_vStripLabels[j];
    label->stopAllActions();
    label->runAction(Sequence::create({engine::DelayTime::create(j * stagger),
                                       Spawn::create({EaseSineIn::create(FadeTo::create(duration, 0)),
                                                      EaseSineIn::create(ScaleBy::create(duration, 1.8f))}),
                                       RemoveSelf::create()}));
  }
  m_vStripLabels.erase(m_vStripLabels.begin(), m_vStripLabels.begin() + static_cast<std::ptrdiff_t>(count));
}

// Replaces the whole strip. The entries' label pointers are cleared after the removal, since those
// labels are about to delete themselves, and new labels are made for the front of the queue.
void CHUDPlayingLayer::QuestionShow() {
  m_rHUD.NoteCall([&] { return "QuestionShow"; });
  const size_t oldCount = m_vStripLabels.size();
  RemoveStripLabels(oldCount, 0.03f, 0.15f);
  CPuzzleUserData* model = CPuzzleHUD::Model();
  if (!model) return;
  for (SQuestionAlphabet& entry : model->m_vQuestionAlphabets) entry.m_pcLabel = nullptr;
  // New letters wait until the old ones are gone. Five old labels give 0.35 s, while the last of
  // them starts at 0.12 s and ends at 0.27 s. The first new letter then bounces in at about 0.48
  // s.
  const float base = oldCount > 0 ? oldCount * 0.03f + 0.2f : 0.0f;
  const int k = std::min(model->PAD_QuestionShownCount(0), static_cast<int>(model->m_vQuestionAlphabets.size()));
  for (int j = 0; j < k; ++j) {
    engine::Label* label = CreateStripLabel(j, StripPosition(j, k));
    BounceIn(label, base + j * 0.033f + 0.1333f, 1);
    m_vStripLabels.push_back(label);
  }
  if (k > 0) SweepStripSpark(base);
}

void CHUDPlayingLayer::SweepStripSpark(float delay) {
  if (!m_pcPlayingLayer) return;
  const float s = ContentScale();
  const int k = static_cast<int>(m_vStripLabels.size());
  // Slot k is one past the last letter, so the spark runs from the strip centre to just beyond the
  // right end. With spacing 70 and four letters that is 210, which takes about 0.29 s at content
  // scale 1.
  const float distance = StripPosition(k, k).x - m_vStripCentre.x;
  const float duration = std::fabs(distance) / (480 / s) * 0.66f;
  // Distance and duration are fixed now, from the strip just laid out, while the layer is checked
  // again when the timer fires. The timer belongs to the HUD and captures this object, which must
  // still exist by then.
  m_rHUD.scheduleOnce(
      [this, s, distance, duration](float) {
        engine::ParticleSystem* spark = CParticleData::CreateParticleSystem(PAR_ID_OBJECTIVE_REFRESH);
        if (spark && m_pcPlayingLayer) {
          spark->setScale(1 / s);
          spark->setPosition(m_vStripCentre);
          m_pcPlayingLayer->addChild(spark, kFlyingZOrder);
          spark->runAction(Sequence::create(
              {EaseSineIn::create(engine::MoveBy::create(duration, Vec2(distance, 0))), RemoveSelf::create()}));
        }
        m_rHUD.PlaySound("se_objective_refresh.mp3");
      },
      delay, "strip_spark");
}

void CHUDPlayingLayer::QuestionShift(int n) {
  m_rHUD.NoteCall([&] { return "QuestionShift " + std::to_string(n); });
  RelayStrip(n, false);
}

void CHUDPlayingLayer::QuestionCycle(int n) {
  m_rHUD.NoteCall([&] { return "QuestionCycle " + std::to_string(n); });
  RelayStrip(n, true);
}

// The model must have changed its queue before this call, because the labels to keep are found by
// reading the new queue from its front. Shift and cycle differ in how many letters are shown and
// in timing.
void CHUDPlayingLayer::RelayStrip(int n, bool cycle) {
  // n is the index of the last label to go, so 2 removes three labels and -1 removes none. They
  // leave together, without a stagger.
  RemoveStripLabels(static_cast<size_t>(std::max(n + 1, 0)), 0.0f, 0.13f);
  CPuzzleUserData* model = CPuzzleHUD::Model();
  if (!model) return;
  std::vector<SQuestionAlphabet>& queue = model->m_vQuestionAlphabets;
  // The labels kept are those of the first entries of the new queue, in order.
  int kept = 0;
  bool keptMarker = false;
  // Counting stops at the first entry without a label, so only an unbroken run at the front counts
  // as kept. It also notes whether an end-of-word entry is among them.
  while (kept < static_cast<int>(queue.size()) && queue[kept].m_pcLabel) {
    keptMarker = keptMarker || queue[kept].m_bEndOfWord;
    ++kept;
  }
  int k = 0;
  // A shift that still has an end of word among its kept labels adds no letters; the strip just
  // closes up. Otherwise the model decides the count, and a cycle passes it the number of labels
  // kept.
  if (!cycle && keptMarker) {
    k = kept;
  } else {
    k = model->PAD_QuestionShownCount(cycle ? kept : 0);
  }
  // Never leave a kept label out of the layout: the strip must stay a prefix of the queue.
  k = std::min(std::max(k, kept), static_cast<int>(queue.size()));
  // In a shift the kept letters wait 0.1 s and slide for 0.1 s, so new ones appear at 0.2 s, when
  // the slide is over. In a cycle new letters come in at 0.03 s, while the others are still
  // sliding.
  const float moveTime = cycle ? 0.3f : 0.1f;
  const float appearDelay = cycle ? 0.03f : 0.2f;
  m_vStripLabels.clear();
  for (int j = 0; j < k; ++j) {
    SQuestionAlphabet& entry = queue[j];
    const Vec2 position = StripPosition(j, k);
    if (entry.m_pcLabel) {
      // A kept label may still be bouncing in. Stopping that can leave it half transparent or at
      // the wrong size, so opacity and scale are set to their final values before the slide.
      entry.m_pcLabel->stopAllActions();
      entry.m_pcLabel->setOpacity(255);
      entry.m_pcLabel->setScale(1);
      entry.m_pcLabel->runAction(Sequence::create(
          {engine::DelayTime::create(0.1f), EaseSineOut::create(MoveTo::create(moveTime, position))}));
      // The final place is stored at once, so a letter launched during the slide flies to where
      // the label will come to rest.
      entry.m_vLabelPos = position;
      m_vStripLabels.push_back(entry.m_pcLabel);
    } else {
      engine::Label* label = CreateStripLabel(j, position);
      BounceIn(label, appearDelay, 0.33f);
      m_vStripLabels.push_back(label);
    }
  }
}

// --- flying credits ----------------------------------------------------------------------------

void CHUDPlayingLayer::LandLetter(int serial) {
  CPuzzleUserData* model = CPuzzleHUD::Model();
  if (!model) return;
  // The entry may be gone by now (its word finished while the letter flew); the point still counts.
  for (SQuestionAlphabet& entry : model->m_vQuestionAlphabets) {
    // The entry is found by its serial, not its index, because the queue may have moved during the
    // flight.
    if (entry.m_iSerial == serial && entry.m_pcLabel) entry.m_pcLabel->setColor(CPuzzleHUD::ANSWERED_TINT);
  }
  m_rHUD.PlaySound("se_answered.mp3");
  // The point is added on landing, so the model's score lags behind the taps while letters are in
  // the air.
  model->m_sActiveData.ModifyScore(1);
  PokeScoreDisplay(model->m_sActiveData.GetScore());
}

void CHUDPlayingLayer::LandCoin() {
  CPuzzleUserData* model = CPuzzleHUD::Model();
  if (!model) return;
  model->m_sActiveData.ModifyCoin(1);
  PokeCoinDisplay(model->m_sActiveData.GetCoin());
}

// Adds the whole amount in one step when the flight ends, or at once when there is no layer to fly
// in.
void CHUDPlayingLayer::LandScore(int amount) {
  CPuzzleUserData* model = CPuzzleHUD::Model();
  if (!model) return;
  model->m_sActiveData.ModifyScore(amount);
  PokeScoreDisplay(model->m_sActiveData.GetScore());
}

void CHUDPlayingLayer::PokeFlyingAlphabet(const Vec2& point, int serial, float pace) {
  m_rHUD.NoteCall([&] { return "PokeFlyingAlphabet " + std::to_string(serial); });
  CPuzzleUserData* model = CPuzzleHUD::Model();
  if (!model) return;
  const SQuestionAlphabet* entry = nullptr;
  for (const SQuestionAlphabet& e : model->m_vQuestionAlphabets) {
    if (e.m_iSerial == serial) entry = &e;
  }
  // An unknown serial or a missing layer takes the same short way as a pace near zero, so the
  // point is not lost in those cases.
  if (pace < 0.01f || !entry || !m_pcPlayingLayer) {
    // The strip is about to change: credit at once, there is nothing left to fly to.
    LandLetter(serial);
    return;
  }
  Vec2 p = point;
  p.x += m_fScreenOffsetX;
  const Vec2 target = entry->m_vLabelPos;
  // Pace scales the flight time: 0.5 halves it.
  const float duration = CPuzzleHUD::FlightTime(p, target) * pace;
  // A negative letter index is raised to 0 and so drawn as "A", which keeps the character within
  // the alphabet.
  const std::string text(1, static_cast<char>('A' + std::max(0, entry->m_iLetter)));
  engine::Label* letter = CCustomUI::CreateLabel(text, CCustomUI::getInstance()->m_fdFlyingLetter);
  letter->setPosition(p);
  m_pcPlayingLayer->addChild(letter, kFlyingZOrder);
  // The credit comes between the flight and the vanishing, so the strip letter changes colour as
  // the flying one arrives. The callback holds only the serial, since a pointer to the entry could
  // be stale by then.
  letter->runAction(Sequence::create(
      {Spawn::create({EaseSineOut::create(MoveTo::create(duration, target)),
                      EaseSineOut::create(ScaleTo::create(duration, 0.75f)),
                      engine::TintTo::create(duration, CPuzzleHUD::ANSWERED_TINT)}),
       CallFunc::create([this, serial] { LandLetter(serial); }),
       Spawn::create({EaseSineOut::create(FadeTo::create(0.1f, 0)), EaseSineOut::create(ScaleBy::create(0.1f, 2))}),
       RemoveSelf::create()}));
}

// One call flies one coin and credits one; n goes only into the call note.
void CHUDPlayingLayer::PokeFlyingCoin(int n, const Vec2& point) {
  m_rHUD.NoteCall([&] { return "PokeFlyingCoin " + std::to_string(n); });
  if (!m_pcPlayingLayer) {
    LandCoin();
    return;
  }
  const float s = ContentScale();
  Vec2 p = point;
  p.x += m_fScreenOffsetX;
  engine::Sprite* coin = CCustomUI::CreateFrameSprite("game_efx_coin_01.png");
  coin->setPosition(p);
  coin->setScale(0);
  m_pcPlayingLayer->addChild(coin, kFlyingZOrder);
  // The spin runs beside the flight and is optional: without the animation the coin flies as a
  // still picture.
  if (engine::Animation* spin = engine::AnimationCache::getInstance()->getAnimation("coin_tap")) {
    coin->runAction(engine::Animate::create(spin));
  }
  const float t = CPuzzleHUD::FlightTime(p, m_vCoinTarget);
  // The coin pops up from nothing to 1, then 1.1, and 0.909091 brings it back to 1. That takes
  // 0.27 s of the 0.4 s hop, and the flight begins only when the hop ends. With t = 1 the credit
  // lands at 0.7 s.
  coin->runAction(Sequence::create(
      {Spawn::create({engine::JumpBy::create(0.4f, Vec2(0, 0), 90 / s, 1),
                      Sequence::create({EaseSineOut::create(ScaleTo::create(0.12f, 1)),
                                        EaseSineOut::create(ScaleBy::create(0.06f, 1.1f)),
                                        EaseSineOut::create(ScaleBy::create(0.09f, 0.909091f))})}),
       Spawn::create({EaseSineOut::create(MoveTo::create(t * 0.3f, m_vCoinTarget)), ScaleTo::create(t * 0.3f, 0.5f)}),
       CallFunc::create([this] { LandCoin(); }),
       Spawn::create({FadeTo::create(0.2f, 0), ScaleBy::create(0.2f, 1.5f)}), RemoveSelf::create()}));
}

void CHUDPlayingLayer::PokeFlyingScore(int amount, const Vec2& point) {
  m_rHUD.NoteCall([&] { return "PokeFlyingScore " + std::to_string(amount); });
  if (!m_pcPlayingLayer) {
    LandScore(amount);
    return;
  }
  Vec2 p = point;
  p.x += m_fScreenOffsetX;
  engine::Sprite* score = CCustomUI::CreateFrameSprite("game_score.png");
  score->setPosition(p);
  m_pcPlayingLayer->addChild(score, kFlyingZOrder);
  // As with the coin, only 0.3 of the computed time is used, but there is no hop first: t = 1
  // lands the score after 0.3 s.
  const float t = CPuzzleHUD::FlightTime(p, m_vScoreTarget);
  score->runAction(Sequence::create(
      {Spawn::create({EaseSineOut::create(MoveTo::create(t * 0.3f, m_vScoreTarget)), ScaleTo::create(t * 0.3f, 0.5f)}),
       CallFunc::create([this, amount] { LandScore(amount); }),
       Spawn::create({FadeTo::create(0.2f, 0), ScaleBy::create(0.2f, 1.5f)}), RemoveSelf::create()}));
}

// --- pause and exit ----------------------------------------------------------------------------

void CHUDPlayingLayer::MCB_PlayPause() {
  m_rHUD.PlaySound("se_ui_tap.mp3");
  // m_bPaused is the player's own pause, while m_bPausedByHUD records that a pause was broadcast
  // and still needs its resume. The dialog's way back runs through here as well if it calls this
  // again, since the second call is the resume.
  m_bPaused = !m_bPaused;
  const bool sceneRunning = static_cast<bool>(m_rHUD.m_sHooks.m_fnSceneBroadcastPause);
  if (!sceneRunning) return;
  if (m_bPaused) {
    if (m_rHUD.m_sHooks.m_fnPresentPauseDialog) m_rHUD.m_sHooks.m_fnPresentPauseDialog();
    m_bPausedByHUD = true;
    m_rHUD.m_sHooks.m_fnSceneBroadcastPause(false, true);
  } else {
    m_bPausedByHUD = false;
    if (m_rHUD.m_sHooks.m_fnSceneBroadcastResume) m_rHUD.m_sHooks.m_fnSceneBroadcastResume(false, true);
  }
}

void CHUDPlayingLayer::MCB_PlayExit() {
  m_rHUD.PlaySound("se_ui_tap.mp3");
  // Leaving from a paused round (the pause dialog's quit, the exit dialog): the scene, board and
  // HUD must run again first, or the switch to the title, timed on the paused scene, never comes
  // and the screen stays black.
  if (m_bPaused || m_bPausedByHUD) {
    m_bPaused = false;
    m_bPausedByHUD = false;
    if (m_rHUD.m_sHooks.m_fnSceneBroadcastResume) m_rHUD.m_sHooks.m_fnSceneBroadcastResume(true, true);
  }
  // The mark is set before the title hook runs, so it is already in place when the scene starts to
  // switch.
  if (CCommonUserData* record = CPuzzleHUD::Record()) record->m_bExitToTitle = true;
  if (m_rHUD.m_sHooks.m_fnSceneTitleScreen) m_rHUD.m_sHooks.m_fnSceneTitleScreen();
  if (m_rHUD.m_sHooks.m_fnRecordingStop) m_rHUD.m_sHooks.m_fnRecordingStop();
  if (m_rHUD.m_sHooks.m_fnMusicSilent) m_rHUD.m_sHooks.m_fnMusicSilent();
}

void CHUDPlayingLayer::BroadcastPauseIfNeeded() {
  // While the player has paused, the round is already stopped and nothing more is sent. m_bPaused
  // itself stays untouched, as this pause is not the player's.
  if (m_bPaused || !m_rHUD.m_sHooks.m_fnSceneBroadcastPause) return;
  m_bPausedByHUD = true;
  m_rHUD.m_sHooks.m_fnSceneBroadcastPause(true, true);
}

void CHUDPlayingLayer::BroadcastResumeIfNeeded() {
  // A pause made by the player outlasts this call: the round stays stopped until MCB_PlayPause or
  // one of the exits ends it.
  if (m_bPaused || !m_rHUD.m_sHooks.m_fnSceneBroadcastResume) return;
  m_bPausedByHUD = false;
  m_rHUD.m_sHooks.m_fnSceneBroadcastResume(true, true);
}


// --- leaving the round -------------------------------------------------------------------------

void CHUDPlayingLayer::FadeOutForResult() {
  // The parts leave in three steps of 0.1 s: buttons first, then the strip, then the top frame
  // with its counters, so all are hidden after 0.3 s. The nodes are kept, and PrepareToPlay shows
  // them again or, for the strip, removes them.
  for (engine::Node* button : {static_cast<engine::Node*>(m_pcPauseButton), static_cast<engine::Node*>(m_pcExitButton)}) {
    if (button) button->runAction(Sequence::create({FadeTo::create(0.1f, 0), engine::Hide::create()}));
  }
  for (engine::Label* label : m_vStripLabels) {
    // A label still bouncing in would show itself again after the fade.
    label->stopAllActions();
    label->runAction(Sequence::create({engine::DelayTime::create(0.1f), FadeTo::create(0.1f, 0), engine::Hide::create()}));
  }
  for (engine::Node* node : {static_cast<engine::Node*>(m_pcFrameTop), static_cast<engine::Node*>(m_pcScoreLabel),
                             static_cast<engine::Node*>(m_pcCoinLabel)}) {
    if (node) {
      node->runAction(Sequence::create({engine::DelayTime::create(0.2f), FadeTo::create(0.1f, 0), engine::Hide::create()}));
    }
  }
}

void CHUDPlayingLayer::EndPauseForTitle() {
  m_bPaused = false;
  // The resume is sent only if a pause broadcast is still open. The flag is cleared before the
  // hook runs, so a second call sends nothing.
  if (m_bPausedByHUD) {
    m_bPausedByHUD = false;
    if (m_rHUD.m_sHooks.m_fnSceneBroadcastResume) m_rHUD.m_sHooks.m_fnSceneBroadcastResume(false, false);
  }
}
