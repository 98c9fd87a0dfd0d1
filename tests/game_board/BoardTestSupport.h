#pragma once
// A board on a running headless scene, over the round model of a fresh player record, with the
// sounds it asks for written down and the screens around it replaced by counters. The board seeds
// the round's draws from the (fixed) test clock, so every round of a test plays the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/backends/headless/RecordingAudioBackend.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "game/CPuzzleBoardLayer.h"
#include "game/CPuzzleHUD.h"
#include "tests/game_model/ModelTestSupport.h"
#include "tests/support/HUDCallLog.h"
#include "tests/support/HeadlessHarness.h"

namespace hftest {

// What a tap (or a key) on each special tile gives: taps made, score and coins gained, whether the
// tile stays in play, and the sound of every tap.
struct SSpecialTileCase {
  K_TILE_TYPE m_eType;
  int m_iTaps;
  int m_iScore, m_iCoins;
  bool m_bStaysLive;
  const char* m_pcSound;
};
inline const std::vector<SSpecialTileCase>& SpecialTileCases() {
  static const std::vector<SSpecialTileCase> cases = {
      {K_TILE_TYPE_COIN_SINGLE, 1, 0, 1, false, "se_coin.mp3"},
      {K_TILE_TYPE_COIN_MULTI, 3, 0, 3, true, "se_coin.mp3"},
      {K_TILE_TYPE_SCORE_SINGLE, 1, 1, 0, false, "se_score_tap.mp3"},
      {K_TILE_TYPE_SCORE_MULTI, 3, 3, 0, true, "se_score_tap.mp3"},
  };
  return cases;
}

class BoardTest : public RoundModelTest {
 protected:
  static constexpr int kPack = 7;

  void SetUp() override {
    RoundModelTest::SetUp();
    m_pcAudio = std::make_shared<engine::RecordingAudioBackend>();
    engine::AudioEngine::setBackend(m_pcAudio);
    m_pcHarness = std::make_unique<HeadlessHarness>(engine::Size(640, 960), 1.0f);
    UseContentScale(1.0f);
    engine::Scene* scene = m_pcHarness->runEmptyScene();
    // A HUD without its layers credits letters, coins and scores at once instead of at the end
    // of a flight, so every tap's effect can be checked right after it.
    m_pcHUD = engine::createObject<CPuzzleHUD>();
    scene->addChild(m_pcHUD, 1);
    Model().m_pcHUD = m_pcHUD;
    m_cHUDCalls.Watch(m_pcHUD);
    // The board as the puzzle scene lays it out: the width of the design, the height of the board.
    m_pcBoard = CPuzzleBoardLayer::createPuzzleBoardLayer(
        true, engine::Rect(DESIGN_WIDTH / 2, BOARD_HEIGHT / 2, DESIGN_WIDTH, BOARD_HEIGHT), m_pcHUD);
    ASSERT_NE(m_pcBoard, nullptr);
    scene->addChild(m_pcBoard, 0);
    SPuzzleBoardHooks& hooks = m_pcBoard->m_sHooks;
    hooks.m_fnPresentMistakeDialog = [this] { ++m_iMistakeDialogs; };
    hooks.m_fnPresentExtendOffer = [this](int star, int points) { m_vOffers.push_back({star, points}); };
    hooks.m_fnSettleGameOver = [this](float delay) { m_vGameOvers.push_back(delay); };
    hooks.m_fnUpdateItemUser = [this](int category, int type, const std::string& value) {
      m_vItemUpdates.push_back(std::to_string(category) + " " + std::to_string(type) + " " + value);
    };
  }
  void TearDown() override {
    Model().m_pcHUD = nullptr;
    m_cHUDCalls.Watch(nullptr);
    // The scene (and the board on it) goes with the harness, before the model it plays on.
    m_pcHarness.reset();
    engine::AudioEngine::setBackend(nullptr);
    RoundModelTest::TearDown();
  }

  // A prepared round of these words at this level; the start tile is waiting.
  bool Prepare(int level, const std::vector<std::string>& words) {
    AddPack(kPack, level, words);
    Model().m_bTitleScreen = false;
    Model().m_eGameMode = K_GAME_MODE_FALLING_LETTER;
    Model().m_iPaketSoalID = kPack;
    return m_pcBoard->PrepareToPlay();
  }
  // Prepared, started with a tap on the start tile, and past the start delay.
  void Start(int level, const std::vector<std::string>& words) {
    ASSERT_TRUE(Prepare(level, words));
    STileEntity* start = FindTile([](const STileEntity* t) { return t->m_eType == K_TILE_TYPE_START; });
    ASSERT_NE(start, nullptr);
    Tap(start);
    ASSERT_TRUE(m_pcBoard->m_bPlaying);
    m_pcHarness->advance(CPuzzleBoardLayer::START_DELAY + 0.01f);
    m_pcAudio->clearCalls();
  }

  template <class Pred>
  STileEntity* FindTile(Pred pred) const {
    for (STileEntity* tile : m_app->m_cUserData.m_cPuzzleUserData.m_vTileEntities) {
      if (pred(tile)) return tile;
    }
    return nullptr;
  }
  // The answer tile of the row the judge expects next.
  STileEntity* ExpectedTile() const {
    const int row = m_app->m_cUserData.m_cPuzzleUserData.m_iExpectedRow;
    return FindTile([row](const STileEntity* t) { return t->m_bAnswer && t->m_iRow == row; });
  }

  static engine::Vec2 Centre(const STileEntity* tile) {
    const engine::Size& size = tile->m_pcNode->getContentSize();
    return tile->m_pcNode->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
  }
  void Tap(const STileEntity* tile, int id = 0) { m_pcHarness->tap(Centre(tile), id); }

  // Sounds asked for since the last clearCalls, in order.
  std::vector<std::string> Sounds() const {
    std::vector<std::string> files;
    for (const auto& call : m_pcAudio->plays()) files.push_back(call.file);
    return files;
  }
  int SoundCount(const std::string& file) const {
    const std::vector<std::string> files = Sounds();
    return static_cast<int>(std::count(files.begin(), files.end(), file));
  }

  std::shared_ptr<engine::RecordingAudioBackend> m_pcAudio;
  std::unique_ptr<HeadlessHarness> m_pcHarness;
  CPuzzleHUD* m_pcHUD = nullptr;
  HUDCallLog m_cHUDCalls;  // what the board asked of the HUD
  CPuzzleBoardLayer* m_pcBoard = nullptr;
  int m_iMistakeDialogs = 0;
  std::vector<std::pair<int, int>> m_vOffers;
  std::vector<float> m_vGameOvers;
  std::vector<std::string> m_vItemUpdates;
};

}  // namespace hftest
