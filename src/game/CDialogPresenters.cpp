/*
 * Connects the code of a round to the dialogs it needs without that code including them.
 * InstallPuzzleDialogs fills function hooks on the board, the HUD and the round model; when one of
 * them fires, the matching Present method creates its dialog and passes it to AddDialog, which
 * attaches it to whatever DialogParent returns at that moment. The result of AddDialog matters
 * wherever something waits for the dialog's answer: on false, the Present method itself makes the
 * call that lets the game go on.
 */
#include "game/CDialogPresenters.h"

#include "game/CTransitionHelper.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "game/CDialogMistake.h"
#include "game/CDialogPlayExtend.h"
#include "game/CDialogPlayPause.h"
#include "game/CDialogPlayerLevelUp.h"
#include "game/CDialogTutorial.h"
#include "game/CPuzzleBoardLayer.h"
#include "game/CPuzzleHUD.h"
#include "game/CPuzzleUserData.h"

namespace {
// Returns true only when the dialog is attached. A null dialog, from a failed creation, and a
// missing parent end the same way: one log line naming the dialog, and false for the caller to act
// on.
template <typename TDialog>
bool AddDialog(TDialog* dialog, int z, int tag, const char* what) {
  engine::Node* parent = CDialogPresenters::DialogParent();
  if (!dialog || !parent) {
    engine::log("[CDialogPresenters] could not put up the %s", what);
    return false;
  }
  parent->addChild(dialog, z, tag);
  return true;
}
}  // namespace

// The lambdas capture nothing, so no pointer to the board, HUD or model is kept here. Installing
// again simply replaces the hooks.
void CDialogPresenters::InstallPuzzleDialogs(CPuzzleBoardLayer* board, CPuzzleHUD* hud, CPuzzleUserData* model) {
  if (board) {
    board->m_sHooks.m_fnPresentMistakeDialog = [] { PresentMistakeDialog(); };
    board->m_sHooks.m_fnPresentExtendOffer = [](int star, int points) { PresentExtendOffer(star, points); };
  }
  if (hud) {
    hud->m_sHooks.m_fnPresentPauseDialog = [] { PresentPauseDialog(); };
    hud->m_sHooks.m_fnPresentLevelUp = [](int before, int after) { PresentLevelUp(before, after); };
  }
  if (model) model->m_fnTutorialPresenter = [](K_TUTORIAL_TYPE type) { PresentTutorial(type); };
}

// The running scene is used in two cases: there is no transition helper, or the helper has no
// current child.
engine::Node* CDialogPresenters::DialogParent() {
  if (CTransitionHelper::peekInstance()) {
    if (engine::Node* screen = CTransitionHelper::GetCurrentSceneChild()) return screen;
  }
  return engine::Director::getInstance()->getRunningScene();
}

void CDialogPresenters::PresentMistakeDialog() {
  if (AddDialog(CDialogMistake::createDialog(), CDialogMistake::Z_ORDER, CDialogMistake::TAG, "mistake dialog")) return;
  // Without the dialog the round must not hang on a mistake nobody can acknowledge.
  if (CPuzzleBoardLayer* board = CDialogBase::RunningBoard()) board->ExtendOffer(true);
}

void CDialogPresenters::PresentExtendOffer(int star, int points) {
  if (AddDialog(CDialogPlayExtend::createDialog(0, star, points), CDialogPlayExtend::Z_ORDER, CDialogPlayExtend::TAG,
                "continue offer")) {
    return;
  }
  // An offer that cannot be shown counts as declined, or the frozen board would wait forever.
  if (CPuzzleBoardLayer* board = CDialogBase::RunningBoard()) board->TriggerGameOver(0);
}

// The result is dropped on purpose of flow: a failed pause dialog is logged by AddDialog and no
// substitute call follows.
void CDialogPresenters::PresentPauseDialog() {
  AddDialog(CDialogPlayPause::create(), CDialogPlayPause::Z_ORDER, CDialogPlayPause::TAG, "pause dialog");
}

void CDialogPresenters::PresentTutorial(K_TUTORIAL_TYPE type) {
  AddDialog(CDialogTutorial::createDialog(type), CDialogTutorial::Z_ORDER, CDialogTutorial::TAG, "tutorial");
}

void CDialogPresenters::PresentLevelUp(int levelBefore, int levelAfter) {
  if (AddDialog(CDialogPlayerLevelUp::create(levelBefore, levelAfter), CDialogPlayerLevelUp::Z_ORDER,
                CDialogPlayerLevelUp::TAG, "level-up dialog")) {
    return;
  }
  // The results' interstitial would otherwise never be asked for after this round.
  CDialogBase::InterstitialShow("score_layer", false);
}
