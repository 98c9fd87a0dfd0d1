#pragma once
// The play field: holds the falling tiles, takes the player's touches, judges every tap against
// the letter queue, drives the tile stream each frame and speeds it up, and turns mistakes into a
// continue offer or the end of the round. Created once by the puzzle scene and reused per round.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/events/Event.h"
#include "engine/scene/Layer.h"

namespace engine {
class EventListenerTouchAllAtOnce;
class Node;
class Sprite;
class SpriteBatchNode;
class Touch;
}  // namespace engine

class CCommonUserData;
class CPuzzleHUD;
class CPuzzleUserData;
struct STileEntity;

// What the board asks of the screens around it. The puzzle scene, the dialogs, the music and the
// server client fill these in; a hook left empty is simply not called (the board keeps judging),
// except the two noted below, which fall back to something that keeps the round going.
struct SPuzzleBoardHooks {
  // One sound effect. Empty: played straight through engine::AudioEngine.
  std::function<void(const std::string& file)> m_fnSoundEffect;
  // The round's music starts, pauses after a mistake, resumes after a continue.
  std::function<void()> m_fnMusicPlayRound;
  std::function<void()> m_fnMusicPause;
  std::function<void()> m_fnMusicResume;
  // The puzzle scene's reactions; only set while the puzzle scene is the running one.
  std::function<void()> m_fnScenePerformPlaying;
  std::function<void()> m_fnSceneEarthQuake;
  std::function<void()> m_fnSceneScreenFlash;
  // The wrong-letter dialog (z-order 21, tag 21); closing it must call ExtendOffer(true).
  // Empty: the continue offer opens at once.
  std::function<void()> m_fnPresentMistakeDialog;
  // The continue offer (z-order 6, tag 6) with the next star and the points it still needs.
  std::function<void(int star, int points)> m_fnPresentExtendOffer;
  // The round's result, once the board has marked the round over.
  std::function<void(float delay)> m_fnSettleGameOver;
  // Mirrors an item change to the game server (category, type, JSON value).
  std::function<void(int category, int type, const std::string& value)> m_fnUpdateItemUser;
  // Back on the title: the player data re-checks its rewarded-video timer.
  std::function<void()> m_fnCheckRewardedVideoTimer;

  // The names of the members left empty.
  std::vector<const char*> UnsetHooks() const;
};

class CPuzzleBoardLayer : public engine::Layer {
 public:
  static constexpr int32_t EMPTY_TOUCH_SLOT = INT32_MIN;
  static constexpr int HELD_TOUCH_SLOTS = 3;
  // Tags and z-orders on a tile holder.
  static constexpr int TAG_CONTENT = 10;
  static constexpr int TAG_BALLOON = 11;
  static constexpr int TAG_EFFECT = 12;
  static constexpr int TAG_COIN_BOINK = 321;
  static constexpr float START_DELAY = 0.66f;
  static constexpr float RATE_GAIN_PER_SECOND = 0.022f;
  static constexpr float REWIND_INTERVAL = 0.016667f;
  // The touch id of key presses (fingers are 0 and up, scripted touches far up).
  static constexpr int KEY_TOUCH_ID = -2;

  // `rect` gives the layer's centre (origin) and size: the layer sits at centre − size / 2.
  static CPuzzleBoardLayer* createPuzzleBoardLayer(bool shared, const engine::Rect& rect, CPuzzleHUD* hud);
  bool initPuzzleBoardLayer(bool shared, const engine::Rect& rect, CPuzzleHUD* hud);
  ~CPuzzleBoardLayer() override;

  void DestroyContent();
  // False when the pack had no words: nothing is placed, nothing can be tapped, and the HUD shows
  // why (the caller keeps the player on the prepared screen).
  bool PrepareToPlay();
  void PrepareTitleScreen();
  void PerformPlaying();
  void BroadcastPause();
  void BroadcastResume();
  void FadeOutForGameOver(float delay);

  void PAD_Update(float dt);
  void PAD_TouchesBegan();
  void PAD_MistakeAlphabet();
  void PAD_MistakeBomb();
  void PAD_MistakeMissTrigger(int column);
  // The rewind step: the model moves by −dt, so every tile and slot rises.
  void PAD_ReverseUpdateEntities(float dt);

  // Keyboard play. A key taps a tile the way a finger does, at the middle of what shows of it, and
  // the same judge decides: a letter (0 for A .. 25 for Z) taps the lowest live tile carrying it;
  // a column (0 .. 3) its lowest live tile of any kind, or, before the round starts and while the
  // continue is offered, the start or the continue tile, which lie across the columns. False when
  // there was no such tile.
  bool PressLetterKey(int letter);
  bool PressColumnKey(int column);
  // A key as the player presses it: 1 to 4 are the columns; a letter taps a tile carrying it,
  // and D, F, J and K (the home-row keys under four fingers) tap their column when no live tile
  // carries their letter (so that words with those letters can still be typed), and always
  // before the start and while the continue is offered.
  bool PressKey(engine::KeyCode code);

  // What a tap on a live tile does, one function per tile kind; the kind table (game/TileKinds.h)
  // names them and the judge calls the one of the tapped tile's kind. True ends the judging of the
  // touch event (no further tiles or touches are looked at).
  bool TapLetter(STileEntity* tile);
  bool TapBomb(STileEntity* tile);
  bool TapHeart(STileEntity* tile);
  bool TapCoinSingle(STileEntity* tile);
  bool TapCoinMulti(STileEntity* tile);
  bool TapScoreSingle(STileEntity* tile);
  bool TapScoreMulti(STileEntity* tile);

  void ExtendOffer(bool immediate);
  void ExtendPerform();
  // Marks the round over (once) and hands the settling to the results.
  void TriggerGameOver(float delay);

  void update(float dt) override;

  CPuzzleUserData* GetPuzzleUserData() const { return m_pcPuzzleUserData; }
  int GetHeldTouch(int slot) const { return m_aiHeldTouch[slot]; }

  SPuzzleBoardHooks m_sHooks;

  // Board state, in the order the game has always kept it.
  bool m_bSharedModel = true;
  CCommonUserData* m_pcCommonUserData = nullptr;
  CPuzzleUserData* m_pcPuzzleUserData = nullptr;
  CPuzzleHUD* m_pcHUD = nullptr;
  std::map<int, engine::Touch*> m_mTouches;  // retained
  int32_t m_aiHeldTouch[HELD_TOUCH_SLOTS] = {EMPTY_TOUCH_SLOT, EMPTY_TOUCH_SLOT, EMPTY_TOUCH_SLOT};
  engine::Node* m_pcTileContainer = nullptr;
  engine::Sprite* m_pcBackground = nullptr;
  engine::SpriteBatchNode* m_pcBatchNode = nullptr;
  bool m_bPlaying = false;
  bool m_bGameOver = false;
  int32_t m_iExtendState = 0;  // 0 no continue used, 1 offered or awaited (frozen), 2 used
  float m_fStartDelay = 0.0f;
  float m_fTilePerSecond = 0.0f;

 private:
  void OnTouchesBegan(const std::vector<engine::Touch*>& touches);
  void OnTouchesEnded(const std::vector<engine::Touch*>& touches);
  // The first tile of `type` under a held touch.
  STileEntity* FindTileUnderHeldTouch(int type) const;
  bool HolderContains(const STileEntity* tile, const engine::Vec2& worldPoint) const;
  void AddTileEffect(STileEntity* tile, int particleId);
  void RemoveContent(STileEntity* tile);
  void PlaySound(const char* file);
  // Sound, music paused, screen flash: what every mistake does first.
  void SignalMistake(const char* sound);
  // The first mistake offers a continue; any later one ends the round.
  void OfferContinueOrEnd();
  void ScheduleRewind(unsigned repeat);
  engine::Vec2 ContentWorldCentre(const STileEntity* tile) const;
  // Where a finger would touch what shows of the tile inside the board; false when nothing does.
  bool VisibleTouchPoint(const STileEntity* tile, engine::Vec2* world) const;
  // The lowest tile a finger could touch among those `wanted` picks, with its touch point.
  STileEntity* LowestTouchableTile(const std::function<bool(const STileEntity&)>& wanted, engine::Vec2* world) const;
  // A touch down and up at the point, through the board's own touch handling.
  void TapLikeAFinger(const engine::Vec2& world);

  std::unique_ptr<CPuzzleUserData> m_pcOwnModel;  // only when the layer is not shared
  engine::EventListenerTouchAllAtOnce* m_pcTouchListener = nullptr;
};
