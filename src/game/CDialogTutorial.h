#pragma once
// One explanation page per game element, shown once per player when a round is prepared. The
// how-to-play page has three steps: next twice, then its close button shows.
#include "game/CPlayDialog.h"
#include "game/PuzzleTypes.h"

namespace engine {
class Label;
class Node;
class Sprite;
}  // namespace engine
class CMenuItemSpriteBounce;

class CDialogTutorial : public CPlayDialog {
 public:
  static constexpr int TAG = 21;
  static constexpr int Z_ORDER = 21;

  static CDialogTutorial* createDialog(K_TUTORIAL_TYPE type);
  bool initTutorial(K_TUTORIAL_TYPE type);

  // Puts the page on the screen layer at z-order 21, tag 21 (a later page lies above an earlier one).
  static void PresentOn(engine::Node* screenLayer, K_TUTORIAL_TYPE type);

  void MCB_Next();
  void MCB_Close();
  void OnKeyBack() override { MCB_Close(); }

  K_TUTORIAL_TYPE m_eType = K_TUTORIAL_TYPE_HOW_TO_PLAY;
  int32_t m_iStep = 0;
  CMenuItemSpriteBounce* m_pcNextButton = nullptr;
  CMenuItemSpriteBounce* m_pcCloseButton = nullptr;
  engine::Label* m_pcStepLabel = nullptr;
  engine::Sprite* m_pcStepPicture = nullptr;
  engine::Sprite* m_pcBoardSprite = nullptr;
  engine::Label* m_pcTextLabel = nullptr;  // the one-page text

 private:
  void ShowStepPicture(const char* frame, float y);
  bool m_bClosing = false;
};
