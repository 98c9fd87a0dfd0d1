/*
 * Offers the trades of CHeartEconomy::TRADES and shows what the player has to pay with. The
 * table's index links each row's amount, price and button to the option given to MCB_Trade.
 * CHeartEconomy decides whether a trade goes through; this dialog only colours the prices. After a
 * successful trade PokeLabelPrice reads the record again and repaints both counters and all
 * prices.
 */
#include "game/CDialogPurchaseHeart.h"

#include "data/CCommonUserData.h"
#include "data/Utilities.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "ui/CCustomUI.h"
#include "ui/CMenuItemSpriteBounce.h"

const engine::Color3B CDialogPurchaseHeart::PRICE_COLOR(255, 255, 128);
const engine::Color3B CDialogPurchaseHeart::PRICE_COLOR_SHORT(255, 0, 0);

CDialogPurchaseHeart* CDialogPurchaseHeart::create(bool unused) {
  auto* dialog = new (std::nothrow) CDialogPurchaseHeart();
  if (dialog && dialog->init(unused)) {
    dialog->autorelease();
    return dialog;
  }
  delete dialog;
  return nullptr;
}

bool CDialogPurchaseHeart::init(bool) {
  if (!initFramed("ui_purchase_heart", "ui_purchase_heart_frame.png", "ui_purchase_heart_button_close.png", true)) return false;
  CCustomUI* ui = CCustomUI::getInstance();
  m_pcHeartLabel = AddCounter(271, 648);
  m_pcCoinLabel = AddCounter(457, 648);
  for (int i = 0; i < CHeartEconomy::TRADE_COUNT; ++i) {
    const SHeartTrade& trade = CHeartEconomy::TRADES[i];
    // The first row is at 568 and each next one 112 lower, so the third is at 344.
    const float y = 568 - 112.0f * i;
    engine::Label* amount = CCustomUI::CreateLabel("x " + NumberFormat(trade.m_iHearts), ui->m_fdCartoon32White);
    amount->setAnchorPoint(engine::Vec2(0, 0.5f));
    amount->setPosition(D(194), D(y - 2));
    m_pcFrame->addChild(amount, 2);
    m_apcAmountLabel[i] = amount;

    CMenuItemSpriteBounce* buy = BounceButton("ui_purchase_heart_button_buy.png", [this, i] { MCB_Trade(i); });
    buy->setPosition(D(420), D(y));
    buy->setTag(i);
    engine::Label* price = CCustomUI::CreateLabel("x " + NumberFormat(trade.m_iPrice), ui->m_fdCartoon24Cream);
    buy->AttachInfoText(price);
    // Half the label's width is part of the offset, so the left edge of a centred label stays put
    // however many digits the price has.
    buy->AdjustInfoTextPosition(price->getContentSize().width / 2 - D(23), -D(2));
    m_pcMenu->addChild(buy);
    m_apcBuyButton[i] = buy;
    m_apcPriceLabel[i] = price;
  }
  PokeLabelPrice();
  return true;
}

// Needs the labels that init creates, so init calls it last. Without a record the texts and
// colours stay as they were.
void CDialogPurchaseHeart::PokeLabelPrice() {
  CCommonUserData* record = Record();
  if (!record) return;
  const int coins = record->GetPlayerCoin();
  for (int i = 0; i < CHeartEconomy::TRADE_COUNT; ++i) {
    // Having exactly the price is enough: for a price of 100, 99 coins show red and 100 do not.
    m_apcPriceLabel[i]->setColor(coins < CHeartEconomy::TRADES[i].m_iPrice ? PRICE_COLOR_SHORT : PRICE_COLOR);
  }
  m_pcCoinLabel->setString(NumberFormat(coins));
  // The heart count is worked out for the current time, so it can differ between two calls even
  // without a trade.
  m_pcHeartLabel->setString(NumberFormat(CHeartEconomy::Shown(*record, GetCurrentDateTime())));
}

void CDialogPurchaseHeart::MCB_Trade(int option) {
  CCommonUserData* record = Record();
  // A refused trade ends here with no sound, no bounce and no refresh.
  if (!record || !CHeartEconomy::Trade(*record, option, GetCurrentDateTime())) return;
  PlaySound(TRADE_SOUND);
  RefreshTitleDisplay();
  PokeLabelPrice();
  Boink(m_pcHeartLabel);
  Boink(m_pcCoinLabel);
}
