// The launched game headless: a new player on the title screen opens a dialog and closes it with
// the back key, then chooses a pack, pays a heart and the round starts; back on the title the
// counters show what the round left.
#include <gtest/gtest.h>

#include <functional>

#include "game/CDialogPurchaseHeart.h"
#include "engine/scene/Label.h"
#include "ui/CMenuItemSpriteBounce.h"
#include "data/CHeartEconomy.h"
#include "game/CPuzzleHUD.h"
#include "game/CTitleScreenLayer.h"
#include "game/CPuzzleScene.h"
#include "game/CPuzzleUserData.h"
#include "game/CPanelPaketSoalList.h"
#include "tests/app/AppTestFixture.h"

namespace apptest {
namespace {

class TitleInGame : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Launch();
    Record().m_mData["TutorialComic"] = true;
    bool reached = false;
    for (float t = 0; t < 10 && !reached; t += hftest::HeadlessHarness::kFrame) {
      CTransitionHelper* helper = CTransitionHelper::peekInstance();
      reached = helper && helper->GetCurrentScene() == K_SCENE_PUZZLE && helper->GetNextScene() == K_SCENE_PUZZLE;
      m_harness->step();
    }
    ASSERT_TRUE(reached);
    m_harness->advance(1.0f);
    m_scene = dynamic_cast<CPuzzleScene*>(CTransitionHelper::GetCurrentSceneChild());
    ASSERT_NE(m_scene, nullptr);
    m_hud = m_scene->GetPuzzleHUD();
    ASSERT_NE(m_hud, nullptr);
  }
  static engine::Vec2 World(engine::Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }

  CPuzzleScene* m_scene = nullptr;
  CPuzzleHUD* m_hud = nullptr;
};

TEST_F(TitleInGame, ANewPlayerChoosesAPackPaysAHeartAndComesBack) {
  ASSERT_TRUE(m_hud->Title().m_pcTitleLayer->isVisible());
  EXPECT_EQ(m_hud->Title().m_pcTitleHeartLabel->getString(), "30");
  CPanelPaketSoalList* panel = m_hud->Title().m_pcPanelPaketSoal;
  ASSERT_NE(panel, nullptr);
  ASSERT_FALSE(panel->m_vUnits.empty()) << "the packaged catalogue is listed";

  // The heart dialog comes and goes with the back key.
  m_hud->MCB_TitleBuyHeart();
  ASSERT_NE(CTransitionHelper::GetCurrentSceneChild()->getChildByTag(CDialogPurchaseHeart::TAG), nullptr);
  m_harness->advance(0.2f);
  m_harness->keyReleased(engine::KeyCode::KEY_BACK);
  m_harness->advance(0.3f);
  EXPECT_EQ(CTransitionHelper::GetCurrentSceneChild()->getChildByTag(CDialogPurchaseHeart::TAG), nullptr);
  EXPECT_TRUE(m_hud->Title().m_pcTitleLayer->isVisible()) << "the back key closed the dialog, not the title";

  // The first row's play button, tapped where it shows.
  engine::TableViewCell* cell = panel->m_pcTableView->cellAtIndex(0);
  ASSERT_NE(cell, nullptr);
  CMenuItemSpriteBounce* play = nullptr;
  std::function<void(engine::Node*)> find = [&](engine::Node* node) {
    if (auto* item = dynamic_cast<CMenuItemSpriteBounce*>(node)) play = item;
    for (engine::Node* child : node->getChildren()) find(child);
  };
  find(cell);
  ASSERT_NE(play, nullptr);
  const int now = GetCurrentDateTime();
  m_harness->tap(World(play));
  m_harness->tap(World(play));  // a second tap pays nothing more
  m_harness->advance(0.5f);
  EXPECT_FALSE(CAppDataAccessHelper::m_pcPuzzleUserData->m_bTitleScreen);
  EXPECT_EQ(CAppDataAccessHelper::m_pcPuzzleUserData->m_iPaketSoalID, panel->m_vUnits[0].m_iPackId);
  EXPECT_NEAR(Record().GetPlayerHeartTime(), now - CHeartEconomy::ALMOST_FULL_AGE, 2);
  EXPECT_FALSE(m_hud->Title().m_pcTitleLayer->isVisible());

  m_scene->TriggerTitleScreen();
  m_harness->advance(0.6f);
  EXPECT_TRUE(m_hud->Title().m_pcTitleLayer->isVisible());
  EXPECT_EQ(m_hud->Title().m_pcTitleHeartLabel->getString(), "29");
}

}  // namespace
}  // namespace apptest
