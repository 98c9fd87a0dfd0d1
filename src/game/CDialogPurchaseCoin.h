#pragma once
// The coin dialog: 25 coins for watching a rewarded video, while videos are left in the period.
// Two notes explain a dark button: no video is ready, or the period's videos are used up.
#include "game/CDialogFramed.h"

class CDialogPurchaseCoin : public CDialogFramed {
 public:
  static constexpr int TAG = 9;
  static constexpr int VIDEO_REWARD_COINS = 25;
  static constexpr const char* NO_VIDEO_TEXT = "Tidak Ada Iklan Video!";
  static constexpr const char* COME_BACK_TEXT = "Kembali 1 jam lagi!";

  static CDialogPurchaseCoin* create(bool unused);
  bool init(bool unused);

  void MCB_VideoAds();
  // A rewarded video has loaded.
  void PokeButtonVideoAdsPurchaseCoin();
  void PokeLabelPrice();
  void MCB_Trade(int) {}

  CMenuItemSpriteBounce* m_pcVideoButton = nullptr;
  engine::Label* m_pcCoinLabel = nullptr;
  engine::Label* m_pcRewardLabel = nullptr;
  engine::Label* m_pcNoVideoNote = nullptr;
  engine::Label* m_pcComeBackNote = nullptr;

 private:
  static bool IsVideoReady();
  void SetVideoButtonActive(bool active);
  // The two notes share one place: with the period's videos used up, "come back" is the one that
  // says why (a ready video would not help), and the other is kept out of its way.
  void ShowNotes(bool noVideo, bool comeBack);
};
