/*
 * Lists the diamond packs and credits the chosen one to the record. The index into PACKS ties
 * everything together: init uses it for a row's texts, position and button, and the button passes
 * it to MCB_Buy. That method changes the record first and then refreshes what is on screen, since
 * PokeLabelPrice reads the new total back from the record.
 */
#include "game/CDialogPurchaseDiamond.h"

#include <algorithm>
#include <cstdint>

#include "data/CCommonUserData.h"
#include "data/Utilities.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "ui/CCustomUI.h"
#include "ui/CMenuItemSpriteBounce.h"

// Each pair is diamonds, then price in rupiah. The order here is the order of the rows from top to
// bottom.
const SDiamondPack CDialogPurchaseDiamond::PACKS[CDialogPurchaseDiamond::PACK_COUNT] = {
    {20, 10000}, {100, 20000}, {240, 40000}, {800, 80000}, {2000, 100000}};

CDialogPurchaseDiamond* CDialogPurchaseDiamond::create(bool unused) {
  auto* dialog = new (std::nothrow) CDialogPurchaseDiamond();
  if (dialog && dialog->init(unused)) {
    dialog->autorelease();
    return dialog;
  }
  delete dialog;
  return nullptr;
}

bool CDialogPurchaseDiamond::init(bool) {
  if (!initFramed("ui_purchase_diamond", "ui_purchase_diamond_frame.png", "ui_purchase_diamond_button_close.png", false)) return false;
  CCustomUI* ui = CCustomUI::getInstance();
  m_pcDiamondLabel = AddCounter(424, 652);
  for (int i = 0; i < PACK_COUNT; ++i) {
    // Rows are 112 apart going down: 568, 456, 344, 232 and 120.
    const float y = 568 - 112.0f * i;
    engine::Label* amount = CCustomUI::CreateLabel(NumberFormat(PACKS[i].m_iDiamonds), ui->m_fdCartoon32White);
    amount->setAnchorPoint(engine::Vec2(0, 0.5f));
    amount->setPosition(D(200), D(y - 2));
    m_pcFrame->addChild(amount, 2);
    // The index is captured by value; a reference to the loop variable would be dangling by the
    // time of a tap.
    CMenuItemSpriteBounce* buy = BounceButton("ui_purchase_diamond_button_buy.png", [this, i] { MCB_Buy(i); });
    buy->setPosition(D(420), D(y));
    buy->setTag(i);
    buy->AttachInfoText(CCustomUI::CreateLabel("RP " + NumberFormat(PACKS[i].m_iPriceRupiah), ui->m_fdCartoon24Green));
    m_pcMenu->addChild(buy);
    m_apcBuyButton[i] = buy;
  }
  PokeLabelPrice();
  return true;
}

void CDialogPurchaseDiamond::MCB_Buy(int pack) {
  CCommonUserData* record = Record();
  if (!record || pack < 0 || pack >= PACK_COUNT) return;
  // Kept inside the record's 32-bit field however often the player buys.
  const int64_t total = static_cast<int64_t>(record->m_mData["PlayerDiamond"].asInt()) + PACKS[pack].m_iDiamonds;
  // The sum is made in 64 bits and clamped after: 2147483000 plus the pack of 2000 is 2147485000,
  // stored as 2147483647.
  record->m_mData["PlayerDiamond"] = static_cast<int>(std::min<int64_t>(total, INT32_MAX));
  // Announced after the new total is stored, so a listener that reads the record finds it.
  record->Announce(ERecordChange::Diamonds);
  record->SaveData();
  PlaySound(TRADE_SOUND);
  RefreshTitleDisplay();
  PokeLabelPrice();
  Boink(m_pcDiamondLabel);
}

void CDialogPurchaseDiamond::PokeLabelPrice() {
  if (CCommonUserData* record = Record()) m_pcDiamondLabel->setString(NumberFormat(record->m_mData["PlayerDiamond"].asInt()));
}
