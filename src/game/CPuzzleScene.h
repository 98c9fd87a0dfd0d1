#pragma once
// The layer that holds the whole game after boot: the HUD (title screen, play layer, game-over
// panel) over the board. It runs the short black transitions between the title and a round,
// answers the back key, pauses and resumes everything together, and shakes or flashes the screen.
#include <functional>
#include <string>
#include <vector>

#include "game/CKeyResponderLayer.h"
#include "engine/base/Geometry.h"
#include "game/CPuzzleRoundResult.h"
#include "game/PuzzleTypes.h"

namespace engine {
class LayerColor;
}
class CCommonUserData;
class CPuzzleBoardLayer;
class CPuzzleHUD;
class CPuzzleUserData;

class CPuzzleScene : public CKeyResponderLayer {
 public:
  static constexpr int BOARD_TAG = 1;
  static constexpr int HUD_TAG = 2;
  static constexpr int TRANSITION_TAG = 3;
  static constexpr int FLASH_TAG = 4;
  static constexpr int CONTINUE_OFFER_TAG = 6;
  static constexpr float FADE_DURATION = 0.2f;

  static CPuzzleScene* create();
  bool init() override;

  static void loadResources();
  static void releaseResources();
  // The sheets and sounds the screen loads, in load order.
  static const char* const SHEETS[6];
  // Of those, the sheets only a round draws (tiles, result panel, the play HUD): decoded when a
  // round is triggered rather than at launch. (The title's game-services dialog borrows two
  // buttons of the play HUD's sheet; it is decoded when that dialog is first drawn. The board's
  // background is not one of them: the title's edge pixels are blended over it.)
  static constexpr const char* ROUND_ONLY_SHEETS[3] = {"ui_gameplay_tile.plist", "ui_play_complete.plist",
                                                       "ui_gameplay_hud.plist"};
  static bool IsRoundOnlySheet(const std::string& sheet);
  // What each part of the screen draws, so the art of what is not shown can be given back: the
  // title's sheets (given back while a round plays), a playing round's, and the result panel's
  // (decoded once the round's art has faded out behind the panel). The board's background is drawn
  // by all three and stays.
  static constexpr const char* TITLE_SHEETS[2] = {"ui_home_background.plist", "ui_home_hud.plist"};
  static constexpr const char* PLAY_SHEETS[2] = {"ui_gameplay_tile.plist", "ui_gameplay_hud.plist"};
  static constexpr const char* RESULT_SHEET = "ui_play_complete.plist";
  // From the result panel's start to when the round's tiles and playing HUD have faded out and hid
  // (0.3 s and 0.6 s), well before its score panel shows (1.32 s).
  static constexpr float RESULT_ART_DELAY = 0.7f;
  static const char* const PRELOAD_SOUNDS[24];

  void BuildLayers();
  void TriggerToPlay(K_GAME_MODE mode, int packId);
  void TriggerTitleScreen();
  void PrepareToPlay();
  void PrepareTitleScreen();
  void PerformPlaying();
  void PokeGameOver(float delay);
  void PerformGameOver();
  void BroadcastPause(bool quiet, bool withAds);
  void BroadcastResume(bool quiet, bool withAds);
  void PokeEarthQuake();
  void PokeScreenFlash();

  void OnKeyBack() override;
  void OnKeyMenu() override {}
  // Keyboard play: the key goes to the board while a round is open.
  void OnKeyPlay(engine::KeyCode code) override;
  // With no dialog in front, Enter plays again from the round's result panel.
  engine::Node* MainButton() const override;

  // Stores the push token the host has handed over (set by the application, which holds it);
  // each new puzzle scene calls it once.
  static void SetApplyPushTokenHook(std::function<void()> hook);
  static bool HasApplyPushTokenHook();

  CPuzzleBoardLayer* GetPuzzleBoardLayer() const { return m_pcBoard; }
  const SRoundResultHooks& GetResultHooks() const { return m_sResultHooks; }
  CPuzzleHUD* GetPuzzleHUD() const { return m_pcHUD; }
  engine::LayerColor* GetTransitionLayer() const { return m_pcTransitionLayer; }
  engine::LayerColor* GetFlashLayer() const { return m_pcFlashLayer; }
  bool IsPlayTriggered() const { return m_bPlayTriggered; }
  bool IsTitleTriggered() const { return m_bTitleTriggered; }

  // What the scene asks of the HUD, in one place.
  void HUDPrepareToPlay();
  void HUDPerformPlaying();
  void HUDDisplayTitleScreen();
  void HUDDisplayGameOver();
  void HUDPlayPause();
  void HUDPlayExit();
  void HUDBroadcastPauseIfNeeded();
  void HUDBroadcastResumeIfNeeded();
  void HUDRefreshDisplayData();
  bool HUDIsPaused() const;
  bool IsGameOverShown() const { return m_bGameOverShown; }

  CCommonUserData* m_pcCommonUserData = nullptr;
  CPuzzleUserData* m_pcPuzzleUserData = nullptr;

 private:
  void WireBoardHooks();
  void WireHUDHooks();
  void ApplyPushToken();
  // At the dark middle of a fade: nothing of the screen left is drawn while the sheets are swapped
  // for the next one's, which is built (by `build`) once they are ready.
  void SwapArtInTheDark(const std::vector<std::string>& leaving, const std::vector<std::string>& coming,
                        std::function<void()> build);
  void FinishSwapInTheDark();
  void ShowPreparedRound();
  void ShowPreparedTitleScreen();
  // The round's art goes and the result panel's is decoded, behind the panel's dim.
  void SwapToResultArt();

  engine::Rect m_sHUDRect;
  engine::Rect m_sBoardRect;
  engine::LayerColor* m_pcTransitionLayer = nullptr;
  engine::LayerColor* m_pcFlashLayer = nullptr;
  CPuzzleHUD* m_pcHUD = nullptr;
  CPuzzleBoardLayer* m_pcBoard = nullptr;
  bool m_bTitleTriggered = false;
  bool m_bPlayTriggered = false;
  SRoundResultHooks m_sResultHooks;
  bool m_bGameOverShown = false;
  std::function<void()> m_fnBuildAfterSwap;  // the next screen's building, while its sheets decode
};
