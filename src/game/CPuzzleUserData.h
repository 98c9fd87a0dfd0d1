#pragma once
// The model of one round: the pack's words, the per-column timing of the falling tiles, the live
// tiles, the letter queue, the special-tile schedule and the guarded score and coins. One instance
// lives for the whole process (held by CUserData). The board, HUD and scene read and write the
// fields directly.
//
// Nothing of a round is ever saved, so the save and load hooks do nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/PuzzleTypes.h"
#include "game/SPuzzleActiveData.h"
#include "game/SQuestionAlphabet.h"
#include "game/STileEntity.h"

class CPuzzleBoardLayer;
class CPuzzleHUD;

class CPuzzleUserData {
 public:
  // A countdown that never runs out, and the value left behind by a once-a-round special.
  static constexpr int32_t COUNTDOWN_NEVER = 1000000;
  static constexpr int32_t COUNTDOWN_SPENT = 99999;
  // What the HUD tells the player when a pack has no words to play.
  static constexpr const char* EMPTY_PACK_TEXT = "Soal belum tersedia";

  CPuzzleUserData();
  ~CPuzzleUserData();
  CPuzzleUserData(const CPuzzleUserData&) = delete;
  CPuzzleUserData& operator=(const CPuzzleUserData&) = delete;

  // Lifecycle.
  void Establish();
  void PrepareToShutdown();
  int TrySaveData();
  int TryLoadData();
  // Score and coins back to 0; every tile entity freed (their nodes belong to the board).
  void DestroyContent();

  // Round preparation for mode 0. False when the pack gave no words: m_bWordListEmpty is then set
  // and the round must not start (the queue would be empty and no answer tile could ever fall).
  bool Mode01_PrepareToPlay();
  // The part every preparation shares: counters, the special schedule, the challenge queue and
  // the tutorials for the pack's level.
  void PAD_Prepare();

  // Shows a tutorial page once per player: when the record's flag of the page is false it is set
  // (in memory; the next save of the record stores it) and the page is handed to the tutorial
  // presenter. K_TUTORIAL_TYPE_NONE shows nothing.
  void PAD_ShowTutorialOnce(K_TUTORIAL_TYPE type);
  // Who puts a tutorial page on screen (the dialog on the running screen at z-order 21, tag 21).
  // Without one, the flag is still set and nothing is shown.
  std::function<void(K_TUTORIAL_TYPE)> m_fnTutorialPresenter;

  // Tile stream.
  STileEntity* CreateTileEntity(K_TILE_TYPE type, int column);
  void PAD_SetTilePerSecond(float rate);
  void PAD_SetTilePerSecondDummy(float rate);
  void PAD_CreateTileStart();
  void PAD_CreateTiles();
  void PAD_UpdateEntities(float dt);
  void PAD_ReverseUpdateEntities(float x);
  void PAD_CreateTileExtend();
  void PAD_PokeChallengeTiles();

  // Letter queue.
  // The whole shuffled word list, every word followed by its end marker.
  void PAD_QuestionPrepare();
  // Drops the first n + 1 entries (a finished word of a multi-word answer and its space, or
  // letters scrolled out of a long word), then re-lays the HUD's strip.
  void PAD_QuestionShift(int n);
  // A finished word: one more cycle, the word and its end marker (n + 1 entries) dropped, a word
  // drawn at random appended, then the HUD's strip re-laid.
  void PAD_QuestionCycle(int n);
  // How many entries from the front the question strip shows: up to and including the first end
  // marker found from searchFrom on, at most 9, plus the entry right after when it is a separator.
  int PAD_QuestionShownCount(int searchFrom = 0) const;
  // Index of the letter to tap next (the first entry not done), or -1.
  int PAD_QuestionExpectedIndex() const;
  // The queue letter of a byte of an answer: 'a'..'z' give 0..25; anything else is clamped into
  // that range (bytes above 'z' give 25, bytes below 'a' and bytes from 128 give 0).
  static int32_t LetterFromByte(char byte);

  // Round state, in the order the game has always kept it.
  bool m_bTitleScreen = true;
  K_GAME_MODE m_eGameMode = K_GAME_MODE_NONE;
  int32_t m_iPaketSoalID = 0;
  SPuzzleActiveData m_sActiveData;
  CPuzzleBoardLayer* m_pcBoardLayer = nullptr;
  CPuzzleHUD* m_pcHUD = nullptr;
  int32_t m_iColumnCount = 0;
  std::vector<float> m_vTileWidth;
  std::vector<float> m_vTileHeight;
  std::vector<float> m_vSecondsPerTile;
  std::vector<float> m_vTravelTime;
  std::vector<float> m_vNextSlotTime;
  float m_fTilePerSecond = 0.0f;
  float m_fChallengeTimer = 0.0f;
  int32_t m_iPaketSoalLevel = 0;
  std::vector<STileEntity*> m_vTileEntities;  // owned, in creation order
  std::vector<std::string> m_vWords;
  std::vector<SQuestionAlphabet> m_vQuestionAlphabets;
  int32_t m_iAlphabetSerial = 0;
  int32_t m_iWordCount = 0;
  int32_t m_iCycleCount = 0;
  int32_t m_iRowSerial = 0;
  int32_t m_iExpectedRow = 0;
  int32_t m_iSpecialSlotCountdown = 0;
  int32_t m_iDistractorCountdown = COUNTDOWN_NEVER;
  int32_t m_iCoinSingleCountdown = COUNTDOWN_NEVER;
  int32_t m_iCoinMultiCountdown = COUNTDOWN_NEVER;
  int32_t m_iScoreSingleCountdown = COUNTDOWN_NEVER;
  int32_t m_iScoreMultiCountdown = COUNTDOWN_NEVER;
  int32_t m_iBombCountdown = COUNTDOWN_NEVER;
  int32_t m_iHeartCountdown = COUNTDOWN_NEVER;
  K_CHALLENGE_TYPE m_iChallengeKind = K_CHALLENGE_TYPE_NONE;
  std::vector<K_CHALLENGE_TYPE> m_vChallengeQueue;

  // The last preparation found no words in the pack.
  bool m_bWordListEmpty = false;

 private:
  void AppendQuestionWord(const std::string& word);
  void DeleteTileEntities();
};
