// A whole round headless: the start tile, letters tapped as they fall, a miss, the continue
// declined, the result settled and the panel counting up to the round's score.
#include <gtest/gtest.h>

#include "game/CPuzzleBoardLayer.h"
#include "game/CPuzzleRoundResult.h"
#include "game/CEntityHelper.h"
#include "tests/game_hud/HudTestSupport.h"

namespace hftest {
namespace {

class FullRound : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    // The board's tiles at their sheet size, on the placeholder texture.
    std::vector<std::string> names = {"tile_empty.png", "tile_balloon.png", "ui_gameplay_background2.png"};
    for (char c = 'a'; c <= 'z'; ++c) names.push_back(std::string("tile_") + c + ".png");
    for (const char* special : {"bomb", "heart", "coin_single", "coin_multi", "score_single", "score_multi", "start"}) {
      names.push_back(std::string("tile_zpecial_") + special + ".png");
    }
    engine::Texture2D* texture = engine::TextureCache::getInstance()->getTextureForKey("hud_placeholder");
    ASSERT_NE(texture, nullptr);
    for (const std::string& name : names) {
      engine::SpriteFrameCache::getInstance()->addSpriteFrame(
          engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, 16, 16), false, engine::Vec2::ZERO,
                                                 engine::Size(140, 150)),
          name);
    }
  }
  void TearDown() override {
    if (m_pcBoard) m_pcBoard->removeFromParent();
    m_pcBoard = nullptr;
    CEntityHelper::purgeInstance();
    HudTest::TearDown();
  }

  static engine::Vec2 WorldCentre(const STileEntity* tile) {
    engine::Node* holder = tile->m_pcNode;
    return holder->getParent()->convertToWorldSpace(holder->getBoundingBox().getCenter());
  }
  // The tile the player should tap now, if one is on the board.
  STileEntity* NextAnswerTile() {
    const int expected = Model().PAD_QuestionExpectedIndex();
    if (expected < 0) return nullptr;
    for (STileEntity* tile : Model().m_vTileEntities) {
      if (!tile->m_pcNode || !tile->m_bAnswer || tile->m_iRow != Model().m_iExpectedRow) continue;
      if (tile->m_eType != Model().m_vQuestionAlphabets[expected].m_iLetter) continue;
      const engine::Vec2 at = WorldCentre(tile);
      if (at.y > 100 && at.y < 860) return tile;
    }
    return nullptr;
  }

  engine::RefPtr<CPuzzleBoardLayer> m_pcBoard;
};

TEST_F(FullRound, PlaysFromTheStartTileToTheResultPanel) {
  AddPack(1, 1, {"kata", "buku", "meja"});
  Model().m_eGameMode = K_GAME_MODE_FALLING_LETTER;
  Model().m_iPaketSoalID = 1;
  Model().m_bTitleScreen = false;  // the scene clears it when a round is triggered
  Record().SetPlayerID(0);
  const engine::Rect area(engine::Vec2(320, 480), engine::Size(640, 960));
  m_pcBoard = CPuzzleBoardLayer::createPuzzleBoardLayer(true, area, m_pcHUD.get());
  ASSERT_NE(m_pcBoard.get(), nullptr);
  m_pcScene->addChild(m_pcBoard.get(), -1);

  SRoundResultHooks results;
  bool panelAsked = false;
  results.m_fnScenePokeGameOver = [&](float delay) {
    panelAsked = true;
    m_pcHUD->scheduleOnce([this](float) { m_pcHUD->DisplayGameOver(); }, delay, "perform_game_over");
  };
  m_pcBoard->m_sHooks.m_fnSettleGameOver = [&](float delay) {
    CPuzzleRoundResult::SettleRound(Record(), Model(), m_pcBoard.get(), results, delay);
  };
  int offers = 0;
  m_pcBoard->m_sHooks.m_fnPresentExtendOffer = [&](int, int) { ++offers; };

  ASSERT_TRUE(m_pcBoard->PrepareToPlay());
  m_pcHUD->PrepareToPlay();
  STileEntity* start = nullptr;
  for (STileEntity* tile : Model().m_vTileEntities) {
    if (tile->m_eType == K_TILE_TYPE_START) start = tile;
  }
  ASSERT_NE(start, nullptr);
  m_harness.tap(WorldCentre(start), 1);
  ASSERT_TRUE(m_pcBoard->m_bPlaying);
  ASSERT_FALSE(m_pcHUD->m_vStripLabels.empty());

  // Tap every letter of the first six in turn as it comes into view, then let the next one fall.
  int tapped = 0;
  for (int frame = 0; frame < 60 * 60 && tapped < 6; ++frame) {
    m_harness.step();
    if (STileEntity* tile = NextAnswerTile()) {
      m_harness.tap(WorldCentre(tile), 2);
      ++tapped;
    }
  }
  ASSERT_EQ(tapped, 6);
  for (int frame = 0; frame < 60 * 30 && offers == 0; ++frame) m_harness.step();
  ASSERT_EQ(offers, 1) << "the miss offers a continue";
  EXPECT_EQ(Score(), 6) << "every landed letter counted once";
  EXPECT_EQ(Text(m_pcHUD->m_pcScoreLabel), "6");

  // Declining the offer ends the round.
  m_pcBoard->TriggerGameOver(1.5f);
  EXPECT_TRUE(panelAsked);
  EXPECT_EQ(Record().m_iLastScore, 6);
  EXPECT_EQ(Record().PaketSoalScoreGet(1), 6);
  m_harness.advance(8.0f);
  EXPECT_TRUE(m_pcHUD->m_pcGameOverLayer->isVisible());
  EXPECT_TRUE(m_pcHUD->m_pcScorePanel->isVisible());
  EXPECT_EQ(Text(m_pcHUD->m_pcResultScoreLabel), "6");
  EXPECT_EQ(Text(m_pcHUD->m_pcWordsLabel), "1 / 3");
  EXPECT_TRUE(m_pcHUD->m_pcReplayButton->isVisible());
  EXPECT_FALSE(m_pcHUD->m_apcStar[0]->isVisible()) << "six points earn no star";
}

}  // namespace
}  // namespace hftest
