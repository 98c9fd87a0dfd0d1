#pragma once
// The celebration of a level change at the end of a round: reports the new level, shows it in
// three short stages and offers share and close. Closing requests the results' interstitial.
#include "game/CDialogBase.h"

namespace engine {
class Label;
class Menu;
class Ref;
}  // namespace engine

class CDialogPlayerLevelUp : public CDialogBase {
 public:
  static constexpr int TAG = 12;
  static constexpr int Z_ORDER = 12;
  static constexpr uint8_t BACKDROP_OPACITY = 204;
  static constexpr float STAGE_PLATE = 0.266f;
  static constexpr float STAGE_REWARD = 0.66f;
  static constexpr float STAGE_BUTTONS = 1.33f;
  static constexpr float CLAP_DELAY = 1.0f;

  static CDialogPlayerLevelUp* create(int levelBefore, int levelAfter);
  bool initLevelUp(int levelBefore, int levelAfter);

  void MCB_Share(engine::Ref* sender);
  void MCB_Close(engine::Ref* sender);
  void OnKeyBack() override { MCB_Close(nullptr); }
  engine::Node* MainButton() const override;  // OK

  int m_iLevelBefore = 0;
  int m_iLevelAfter = 0;
  engine::Label* m_pcLevelLabel = nullptr;
  engine::Menu* m_pcMenu = nullptr;
  CMenuItemSpriteBounce* m_pcCloseButton = nullptr;
  CMenuItemSpriteBounce* m_pcShareButton = nullptr;

 private:
  void ShowPlate();
  void ShowReward();
  void ShowButtons();
};
