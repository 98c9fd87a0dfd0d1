#pragma once
// The diamond dialog: five diamond packs with their prices in rupiah. A pack is credited at once;
// no payment is asked for and nothing goes to the server.
#include "game/CDialogFramed.h"

struct SDiamondPack {
  int m_iDiamonds;
  int m_iPriceRupiah;
};

class CDialogPurchaseDiamond : public CDialogFramed {
 public:
  static constexpr int TAG = 10;
  static constexpr int PACK_COUNT = 5;
  static const SDiamondPack PACKS[PACK_COUNT];

  static CDialogPurchaseDiamond* create(bool unused);
  bool init(bool unused);

  void MCB_Buy(int pack);
  void PokeLabelPrice();
  void PopulateProducts() {}

  engine::Label* m_pcDiamondLabel = nullptr;
  CMenuItemSpriteBounce* m_apcBuyButton[PACK_COUNT] = {};
};
