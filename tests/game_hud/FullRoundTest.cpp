// A whole round headless: the start tile, letters tapped as they fall, a miss, the continue
// declined, the result settled and the panel counting up to the round's score.
#include <gtest/gtest.h>

#include "game/CRoundResultPanel.h"
#include "game/CHUDPlayingLayer.h"
#include "game/CPuzzleBoardLayer.h"
#include "game/CPuzzleRoundResult.h"
#include "game/CDialogPlayExtend.h"
#include "game/CEntityHelper.h"
#include "tests/game_hud/HudTestSupport.h"

namespace hftest {
namespace {

class FullRound : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    AddTileFrames();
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

  // The board and HUD of a round of the pack, the start tile tapped.
  void StartPlaying() {
    AddPack(1, 1, {"kata", "buku", "meja"});
    Model().m_eGameMode = K_GAME_MODE_FALLING_LETTER;
    Model().m_iPaketSoalID = 1;
    Model().m_bTitleScreen = false;  // the scene clears it when a round is triggered
    Record().SetPlayerID(0);
    const engine::Rect area(engine::Vec2(320, 480), engine::Size(640, 960));
    m_pcBoard = CPuzzleBoardLayer::createPuzzleBoardLayer(true, area, m_pcHUD.get());
    ASSERT_NE(m_pcBoard.get(), nullptr);
    m_pcScene->addChild(m_pcBoard.get(), -1);
    m_sResults.m_fnScenePokeGameOver = [this](float delay) {
      m_bPanelAsked = true;
      m_pcHUD->scheduleOnce([this](float) { m_pcHUD->DisplayGameOver(); }, delay, "perform_game_over");
    };
    m_pcBoard->m_sHooks.m_fnSettleGameOver = [this](float delay) {
      CPuzzleRoundResult::SettleRound(Record(), Model(), m_pcBoard.get(), m_sResults, delay);
    };
    m_pcBoard->m_sHooks.m_fnPresentExtendOffer = [this](int star, int points) {
      ++m_iOffers;
      if (m_bRealOffer) m_pcScene->addChild(CDialogPlayExtend::createDialog(0, star, points), 6, 6);
    };
    ASSERT_TRUE(m_pcBoard->PrepareToPlay());
    m_pcHUD->PrepareToPlay();
    STileEntity* start = FindTile(K_TILE_TYPE_START);
    ASSERT_NE(start, nullptr);
    m_harness.tap(WorldCentre(start), 1);
    ASSERT_TRUE(m_pcBoard->m_bPlaying);
    ASSERT_FALSE(m_pcHUD->Playing().m_vStripLabels.empty());
  }
  STileEntity* FindTile(int type) {
    for (STileEntity* tile : Model().m_vTileEntities) {
      if (tile->m_eType == type) return tile;
    }
    return nullptr;
  }
  // Taps the next letters in turn as they come into view; false when they never came.
  bool TapLetters(int count) {
    int tapped = 0;
    for (int frame = 0; frame < 60 * 60 && tapped < count; ++frame) {
      m_harness.step();
      if (STileEntity* tile = NextAnswerTile()) {
        m_harness.tap(WorldCentre(tile), 2);
        ++tapped;
      }
    }
    return tapped == count;
  }
  // Runs until the board offers a continue (a letter fell off).
  bool WaitForOffer() {
    const int before = m_iOffers;
    for (int frame = 0; frame < 60 * 30 && m_iOffers == before; ++frame) m_harness.step();
    return m_iOffers > before;
  }

  engine::RefPtr<CPuzzleBoardLayer> m_pcBoard;
  SRoundResultHooks m_sResults;
  bool m_bPanelAsked = false;
  bool m_bRealOffer = false;
  int m_iOffers = 0;
};

TEST_F(FullRound, PlaysFromTheStartTileToTheResultPanel) {
  StartPlaying();
  // Six letters tapped as they come, then the next one falls off.
  ASSERT_TRUE(TapLetters(6));
  ASSERT_TRUE(WaitForOffer()) << "the miss offers a continue";
  EXPECT_EQ(Score(), 6) << "every landed letter counted once";
  EXPECT_EQ(Text(m_pcHUD->Playing().m_pcScoreLabel), "6");

  // Declining the offer ends the round.
  m_pcBoard->TriggerGameOver(1.5f);
  EXPECT_TRUE(m_bPanelAsked);
  EXPECT_EQ(Record().m_iLastScore, 6);
  EXPECT_EQ(Record().PaketSoalScoreGet(1), 6);
  m_harness.advance(8.0f);
  EXPECT_TRUE(m_pcHUD->Result().m_pcGameOverLayer->isVisible());
  EXPECT_TRUE(m_pcHUD->Result().m_pcScorePanel->isVisible());
  EXPECT_EQ(Text(m_pcHUD->Result().m_pcResultScoreLabel), "6");
  EXPECT_EQ(Text(m_pcHUD->Result().m_pcWordsLabel), "1 / 3");
  EXPECT_TRUE(m_pcHUD->Result().m_pcReplayButton->isVisible());
  EXPECT_FALSE(m_pcHUD->Result().m_apcStar[0]->isVisible()) << "six points earn no star";
}

}  // namespace
}  // namespace hftest
