/*
 * Celebrates a new player level in timed stages. initLevelUp starts the chime, the reports and the
 * darkening at once, and schedules ShowPlate, ShowReward and ShowButtons; each adds its pieces to
 * m_pcCentre when its time comes. The buttons, and with them the pointers to them, exist only
 * after the last stage, so code that runs earlier has to allow for null. Closing hands an
 * interstitial request to the fade-out.
 */
#include "game/CDialogPlayerLevelUp.h"

#include <cstdio>
#include <cstdlib>

#include "data/CAppDataAccessHelper.h"
#include "data/CCommonUserData.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "game/CParticleData.h"
#include "game/CPuzzleHUD.h"
#include "ui/CCustomAction.h"
#include "ui/CCustomUI.h"
#include "ui/CMenuItemSpriteBounce.h"

namespace {
std::string LevelText(int level) {
  // Sixteen bytes hold any 32-bit int: the longest, -2147483648, takes 11 characters and the
  // terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", level);
  return text;
}

engine::Sprite* BouncyPiece(engine::Node* parent, const char* frame, float x, float y, int z = 0) {
  engine::Sprite* sprite = CPuzzleHUD::CreateFrameSprite(frame);
  sprite->setPosition(x, y);
  // Hidden at scale 0 until the bounce brings it up to full size.
  sprite->setScale(0);
  sprite->runAction(CCustomAction::CreateBouncyShowFF(0.5f, 1));
  parent->addChild(sprite, z);
  return sprite;
}
}  // namespace

CDialogPlayerLevelUp* CDialogPlayerLevelUp::create(int levelBefore, int levelAfter) {
  auto* dialog = new (std::nothrow) CDialogPlayerLevelUp();
  return engine::finishCreate(dialog, dialog && dialog->initLevelUp(levelBefore, levelAfter));
}

bool CDialogPlayerLevelUp::initLevelUp(int levelBefore, int levelAfter) {
  if (!initDialog("ui_play_levelup", 0)) return false;
  m_iLevelBefore = levelBefore;
  m_iLevelAfter = levelAfter;
  PlaySound("se_levelup_chime.mp3");
  scheduleOnce([](float) { PlaySound("se_levelup_clap.mp3"); }, CLAP_DELAY, "LevelUpClap");

  const std::string level = LevelText(levelAfter);
  CCommonUserData* record = CAppDataAccessHelper::m_pcCommonUserData;
  // A player ID of 0 sends no update. The level goes out as a quoted string, so level 12 becomes
  // {"level":"12"}.
  if (record && record->GetPlayerID() != 0) UpdateItemUser(0, 2, "{\"level\":\"" + level + "\"}");
  ReportEvent("player level up", level, "", "");

  // The darkening comes up with the dialog instead of being there from the start.
  m_pcBackdrop->runAction(engine::FadeTo::create(FADE_DURATION, BACKDROP_OPACITY));

  scheduleOnce([this](float) { ShowPlate(); }, STAGE_PLATE, "LevelUpPlate");
  scheduleOnce([this](float) { ShowReward(); }, STAGE_REWARD, "LevelUpReward");
  scheduleOnce([this](float) { ShowButtons(); }, STAGE_BUTTONS, "LevelUpButtons");
  return true;
}

void CDialogPlayerLevelUp::ShowPlate() {
  const float s = m_fScale;
  engine::Sprite* glow = CPuzzleHUD::CreateFrameSprite("ui_play_levelup_glow.png");
  glow->setPosition(0, 180 / s);
  glow->setOpacity(0);
  glow->runAction(engine::FadeTo::create(0.2f, 255));
  m_pcCentre->addChild(glow, 0);
  BouncyPiece(m_pcCentre, "ui_play_levelup_ribbon.png", 0, 290 / s, 2);
  engine::Sprite* plate = BouncyPiece(m_pcCentre, "ui_play_levelup_number.png", 0, 180 / s, 1);
  m_pcLevelLabel = CCustomUI::CreateLabel(LevelText(m_iLevelAfter), CCustomUI::getInstance()->m_fdCartoon90White);
  const engine::Size plateSize = plate->getContentSize();
  m_pcLevelLabel->setPosition(plateSize.width / 2, plateSize.height / 2);
  // A child of the plate, so the number grows together with it during the bounce.
  plate->addChild(m_pcLevelLabel);
}

void CDialogPlayerLevelUp::ShowReward() {
  const float s = m_fScale;
  // The effect is optional: without a particle system the reward is shown all the same. Drawn at
  // -1, it lies behind the glow at 0, the plate at 1, the ribbon at 2 and the reward pieces at 3.
  if (engine::ParticleSystem* sparkle = CParticleData::CreateParticleSystem(PAR_ID_FIREFLY)) {
    sparkle->setScale(1 / s);
    sparkle->setPosition(0, 180 / s);
    m_pcCentre->addChild(sparkle, -1);
  }
  BouncyPiece(m_pcCentre, "ui_play_levelup_zubo.png", -150 / s, -120 / s, 3);
  BouncyPiece(m_pcCentre, "ui_play_levelup_reward.png", 110 / s, -60 / s, 3);
  engine::Label* unlock = CCustomUI::CreateLabel("unlock soal baru", CCustomUI::getInstance()->m_fdCartoon24White);
  unlock->setPosition(110 / s, -150 / s);
  m_pcCentre->addChild(unlock, 3);
}

void CDialogPlayerLevelUp::ShowButtons() {
  const float s = m_fScale;
  m_pcCloseButton = CMenuItemSpriteBounce::create(CPuzzleHUD::CreateFrameSprite("ui_play_levelup_button_close.png"),
                                                  [this](engine::Ref* sender) { MCB_Close(sender); }, 0.75f, 1);
  m_pcCloseButton->setPosition(-110 / s, -330 / s);
  m_pcShareButton = CMenuItemSpriteBounce::create(CPuzzleHUD::CreateFrameSprite("ui_play_levelup_button_share.png"),
                                                  [this](engine::Ref* sender) { MCB_Share(sender); }, 0.75f, 1);
  m_pcShareButton->setPosition(110 / s, -330 / s);
  m_pcMenu = engine::Menu::create({m_pcCloseButton, m_pcShareButton});
  m_pcMenu->setPosition(0, 0);
  m_pcCentre->addChild(m_pcMenu, 4);
  CCustomAction::PerformEnteringBouncyFast(m_pcCloseButton, 0, 1);
  CCustomAction::PerformEnteringBouncyFast(m_pcShareButton, 0.066f, 1);
}

void CDialogPlayerLevelUp::MCB_Share(engine::Ref*) {
  if (m_bClosing) return;
  CCommonUserData* record = CAppDataAccessHelper::m_pcCommonUserData;
  // Without texts there is nothing to share, and the modulo below would divide by zero.
  if (!record || record->m_vShareTextsComplete.empty()) return;
  const std::vector<std::string>& texts = record->m_vShareTextsComplete;
  // lrand48 is never negative, so the remainder is a valid index; with 3 texts it is 0, 1 or 2.
  ShareScore(texts[static_cast<size_t>(lrand48()) % texts.size()]);
  PlaySound(TAP_SOUND);
}

void CDialogPlayerLevelUp::MCB_Close(engine::Ref* sender) {
  // Before ShowButtons the button is null and equals a null sender; the second test keeps that
  // case from calling through it.
  if (sender == m_pcCloseButton && m_pcCloseButton) m_pcCloseButton->setEnabled(false);
  // A refused close also skips the sound.
  if (!FadeOutAndRemove([] { InterstitialShow("score_layer", false); })) return;
  PlaySound(TAP_SOUND);
}

// Null until ShowButtons has run.
engine::Node* CDialogPlayerLevelUp::MainButton() const { return m_pcCloseButton; }
