#pragma once
// The heart dialog: five offers of hearts for coins, with the player's hearts and coins on top.
// Prices the player cannot pay show in red; a trade bounces both counters.
#include "game/CDialogFramed.h"
#include "data/CHeartEconomy.h"

class CDialogPurchaseHeart : public CDialogFramed {
 public:
  static constexpr int TAG = 8;
  static const engine::Color3B PRICE_COLOR;       // (255, 255, 128): affordable
  static const engine::Color3B PRICE_COLOR_SHORT;  // red: not enough coins

  static CDialogPurchaseHeart* create(bool unused);
  bool init(bool unused);

  void PokeLabelPrice();
  void MCB_Trade(int option);

  engine::Label* m_pcHeartLabel = nullptr;
  engine::Label* m_pcCoinLabel = nullptr;
  engine::Label* m_apcAmountLabel[CHeartEconomy::TRADE_COUNT] = {};
  engine::Label* m_apcPriceLabel[CHeartEconomy::TRADE_COUNT] = {};
  CMenuItemSpriteBounce* m_apcBuyButton[CHeartEconomy::TRADE_COUNT] = {};
};
