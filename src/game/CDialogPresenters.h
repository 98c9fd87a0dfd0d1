#pragma once
// Puts the dialogs of play on the running screen when the board, the HUD and the round model ask
// for them: the mistake dialog and the continue offer for the board, the pause menu and the
// level-up dialog for the HUD, the tutorial pages for round preparation.
#include "game/PuzzleTypes.h"

namespace engine {
class Node;
}
class CPuzzleBoardLayer;
class CPuzzleHUD;
class CPuzzleUserData;

class CDialogPresenters {
 public:
  // Fills the dialog hooks of whichever of the three is given (null ones are skipped).
  static void InstallPuzzleDialogs(CPuzzleBoardLayer* board, CPuzzleHUD* hud, CPuzzleUserData* model);

  // The layer the dialogs go on: the screen now shown, else the running scene (a bare test scene).
  static engine::Node* DialogParent();

  static void PresentMistakeDialog();
  static void PresentExtendOffer(int star, int points);
  static void PresentPauseDialog();
  static void PresentTutorial(K_TUTORIAL_TYPE type);
  static void PresentLevelUp(int levelBefore, int levelAfter);
};
