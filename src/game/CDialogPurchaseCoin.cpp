/*
 * Builds the coin dialog and keeps its video button and two notes in step with two facts: whether
 * a video is ready, and how many videos the record still allows. init reads both once; afterwards
 * MCB_VideoAds darkens the button when a video is asked for, and PokeButtonVideoAdsPurchaseCoin
 * lights it again when one has loaded. PokeLabelPrice only copies the coins from the record to the
 * counter, so it has to be called after the coins change.
 */
#include "game/CDialogPurchaseCoin.h"

#include "bridges/AdMobX.h"
#include "data/CCommonUserData.h"
#include "data/Utilities.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "ui/CCustomUI.h"
#include "ui/CMenuItemSpriteBounce.h"

// Until autorelease is called the object belongs to this function, so a failed init must delete it
// here.
CDialogPurchaseCoin* CDialogPurchaseCoin::create(bool unused) {
  auto* dialog = new (std::nothrow) CDialogPurchaseCoin();
  if (dialog && dialog->init(unused)) {
    dialog->autorelease();
    return dialog;
  }
  delete dialog;
  return nullptr;
}

// A hook set in s_sServices replaces the ad library's answer entirely; AdMobX is asked only when
// there is none.
bool CDialogPurchaseCoin::IsVideoReady() {
  if (s_sServices.m_fnIsRewardedVideoReady) return s_sServices.m_fnIsRewardedVideoReady();
  return AdMobX::sharedAdMobX()->isRewardedVideoReady();
}

bool CDialogPurchaseCoin::init(bool) {
  if (!initFramed("ui_purchase_coin", "ui_purchase_coin_frame.png", "ui_purchase_coin_button_close.png", true)) return false;
  CCustomUI* ui = CCustomUI::getInstance();
  const engine::Size size = m_pcFrame->getContentSize();
  m_pcVideoButton = BounceButton("ui_purchase_coin_button_buy.png", [this] { MCB_VideoAds(); });
  m_pcVideoButton->setPosition(size.width - D(164), size.height - D(350));
  m_pcMenu->addChild(m_pcVideoButton);
  m_pcCoinLabel = AddCounter(413, 656);
  m_pcRewardLabel = CCustomUI::CreateLabel(std::to_string(VIDEO_REWARD_COINS), ui->m_fdCartoon32WhiteB);
  m_pcRewardLabel->setPosition(size.width / 2 - D(56), size.height - D(356));
  m_pcFrame->addChild(m_pcRewardLabel, 2);
  const engine::Color3B yellow(255, 255, 0);
  m_pcNoVideoNote = CCustomUI::CreateLabel(NO_VIDEO_TEXT, ui->m_fdCartoon24White);
  m_pcComeBackNote = CCustomUI::CreateLabel(COME_BACK_TEXT, ui->m_fdCartoon24White);
  for (engine::Label* note : {m_pcNoVideoNote, m_pcComeBackNote}) {
    note->setColor(yellow);
    note->setPosition(size.width / 2, size.height - D(448));
    m_pcFrame->addChild(note, 2);
  }
  const bool ready = IsVideoReady();
  // The note promises videos again an hour on: a period that has ended by now ends here, not
  // only when a round returns to the title.
  if (Record()) Record()->CheckRewardedVideoTimer();
  // A missing record counts as no videos left, which gives a dark button and the come-back note.
  const int count = Record() ? Record()->GetRewardedVideoCount() : 0;
  // With 3 videos left and none ready, the no-video note shows; with 0 left, the come-back note
  // shows whether or not one is ready.
  ShowNotes(!ready, count == 0);
  SetVideoButtonActive(ready && count > 0);
  PokeLabelPrice();
  return true;
}

// Look and touch change together, so a dark button cannot be pressed.
void CDialogPurchaseCoin::SetVideoButtonActive(bool active) {
  m_pcVideoButton->SetDarken(!active, false);
  m_pcVideoButton->setEnabled(active);
}

void CDialogPurchaseCoin::MCB_VideoAds() {
  CCommonUserData* record = Record();
  // Darkened before the request goes out, so a second tap cannot ask for another video meanwhile.
  SetVideoButtonActive(false);
  if (!record) return;
  record->RewardedVideoTrigger(K_VIDEO_REWARD_COIN);
  if (record->GetRewardedVideoCount() == 0) ShowNotes(m_pcNoVideoNote->isVisible(), true);
}

void CDialogPurchaseCoin::ShowNotes(bool noVideo, bool comeBack) {
  m_pcComeBackNote->setVisible(comeBack);
  m_pcNoVideoNote->setVisible(noVideo && !comeBack);
}

// The count is checked again because a loaded video is no use once the period's videos are gone:
// at 0 the button stays dark.
void CDialogPurchaseCoin::PokeButtonVideoAdsPurchaseCoin() {
  m_pcNoVideoNote->setVisible(false);
  if (Record() && Record()->GetRewardedVideoCount() >= 1) SetVideoButtonActive(true);
}

void CDialogPurchaseCoin::PokeLabelPrice() {
  if (CCommonUserData* record = Record()) m_pcCoinLabel->setString(NumberFormat(record->GetPlayerCoin()));
}
