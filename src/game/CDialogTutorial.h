#pragma once
// One explanation page per game element, shown once per player while a round is prepared. The
// how-to-play page has three steps; every other page has one.
#include <string>

#include "game/CDialogBase.h"
#include "game/PuzzleTypes.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class CDialogTutorial : public CDialogBase {
 public:
  static constexpr int TAG = 21;
  static constexpr int Z_ORDER = 21;
  static constexpr int HOW_TO_PLAY_STEPS = 3;

  struct SPage {
    const char* m_szPicture;
    const char* m_szText;
  };
  // The page of a one-page type (1 to 10); null for the how-to-play type and unknown values.
  static const SPage* Page(K_TUTORIAL_TYPE type);
  // The how-to-play step (0 to 2): its text and picture.
  static const SPage& HowToPlayStep(int step);
  // Where a keyboard plays too (the desktop), the how-to-play steps say which keys do what.
  static void SetKeyboardHints(bool keyboard) { s_bKeyboardHints = keyboard; }
  static bool KeyboardHints() { return s_bKeyboardHints; }

  static CDialogTutorial* createDialog(K_TUTORIAL_TYPE type);
  bool initTutorial(K_TUTORIAL_TYPE type);

  void MCB_Next();
  void MCB_Close();
  // Pages opened together stack up; the back key closes the topmost one still open.
  void OnKeyBack() override;
  // The topmost open page's next button while it has more steps, else its OK.
  engine::Node* MainButton() const override;

  K_TUTORIAL_TYPE m_eType = K_TUTORIAL_TYPE_HOW_TO_PLAY;
  int m_iStep = 0;
  CMenuItemSpriteBounce* m_pcNextButton = nullptr;
  CMenuItemSpriteBounce* m_pcCloseButton = nullptr;
  engine::Label* m_pcStepLabel = nullptr;
  engine::Sprite* m_pcStepPicture = nullptr;
  engine::Sprite* m_pcBoardSprite = nullptr;

 private:
  static bool s_bKeyboardHints;
  void ShowStepPicture(const char* frame, float y);
};
