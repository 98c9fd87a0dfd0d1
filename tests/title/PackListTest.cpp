// The pack list on the title screen: its rows, their buttons, the slide and the play button's
// heart rules, driven through the table and real touches.
#include "game/CTitleScreenLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "tests/title/TitleTestSupport.h"

namespace hftest {
namespace {

// The tests fill the record, call Refresh to show it, then look at the panel's rows or send
// touches through the harness. The panel's own y tells its state: 0 is raised, minus m_fTravel is
// lowered.
class PackList : public TitleTest {
 protected:
  // The row built for unit i, found through the table's shown cells.
  engine::Node* Row(ssize_t i) {
    engine::TableViewCell* cell = Panel()->m_pcTableView->cellAtIndex(i);
    return cell ? cell->getChildByTag(CPanelPaketSoalList::ROW_TAG) : nullptr;
  }
  // Every node below `node` (inclusive) whose label text is `text`.
  static engine::Label* FindLabel(engine::Node* node, const std::string& text) {
    // The node itself is tried before its children, depth first, so the first exact match in tree
    // order is returned, or null when there is none.
    if (auto* label = dynamic_cast<engine::Label*>(node); label && label->getString() == text) return label;
    for (engine::Node* child : node->getChildren()) {
      if (engine::Label* found = FindLabel(child, text)) return found;
    }
    return nullptr;
  }
  static std::vector<CMenuItemSpriteBounce*> Buttons(engine::Node* node) {
    std::vector<CMenuItemSpriteBounce*> found;
    if (auto* item = dynamic_cast<CMenuItemSpriteBounce*>(node)) found.push_back(item);
    for (engine::Node* child : node->getChildren()) {
      // Results are joined in tree order, parents before children, so an index into them depends
      // on the order in which the row holds its items.
      for (CMenuItemSpriteBounce* item : Buttons(child)) found.push_back(item);
    }
    return found;
  }
  void Refresh() {
    m_pcHUD->DisplayTitleScreen();
    m_harness.advance(0.1f);
  }
  // Drags the list from `from` by `dy` in small steps, optionally lifting the finger.
  void Drag(const engine::Vec2& from, float dy, bool lift) {
    m_harness.touchBegan(1, from);
    // Ten equal moves, one per 1/60 s frame: a dy of 120 goes 12 at a time over a sixth of a
    // second. Without lift, touch 1 stays down and the caller has to end it.
    for (int i = 1; i <= 10; ++i) {
      m_harness.touchMoved(1, from + engine::Vec2(0, dy * i / 10));
      m_harness.advance(1.0f / 60);
    }
    if (lift) m_harness.touchEnded(1, from + engine::Vec2(0, dy));
  }
};

TEST_F(PackList, RowsSortByLevelThenOrderAndShowLocksAndPromotions) {
  Record().SetPlayerLevel(1);
  AddEntry(7, 1, 5);
  AddEntry(8, 1, 2);
  AddEntry(9, 2, 1);
  AddEntry(10, 3, 0, 2, "http://example.test/promo");
  AddEntry(11, 4, 0, 2, "#nowhere");
  // A value that is not a pack entry has to be passed over; the count of 5 cells below would show
  // it otherwise.
  Record().m_mCategoryList["junk"] = "not a pack";
  Record().PaketSoalStarSet(8, 2);
  Refresh();

  std::vector<int> order;
  for (const SPaketSoalListUnit& unit : Panel()->m_vUnits) order.push_back(unit.m_iPackId);
  // The levels run 1, 1, 2, 3, 4, and the order breaks the tie: pack 8 has order 2, pack 7 has 5.
  // With the player at level 1, pack 9 of level 2 is locked.
  EXPECT_EQ(order, (std::vector<int>{8, 7, 9, 10, 11}));
  EXPECT_FALSE(Panel()->m_vUnits[0].m_bLocked);
  EXPECT_TRUE(Panel()->m_vUnits[2].m_bLocked);
  EXPECT_FALSE(Panel()->m_vUnits[3].m_bLocked) << "a promotion row is never locked";
  EXPECT_EQ(Panel()->m_pcTableView->getNumberOfCells(), 5);
  EXPECT_EQ(Panel()->tableCellSizeForIndex(nullptr, 3).height, 191);
  EXPECT_EQ(Panel()->tableCellSizeForIndex(nullptr, 0).height, 138);

  // Show every row at once so each one is built.
  Panel()->m_pcTableView->setViewSize(engine::Size(633, 2000));
  // The table builds cells only for the rows its view shows, so it is reloaded after the resize.
  // Three rows of 138 and two of 191 need 796, well inside the 2000.
  Panel()->m_pcTableView->reloadData();
  ASSERT_NE(Row(4), nullptr);
  EXPECT_NE(FindLabel(Row(0), "Paket 8"), nullptr);
  EXPECT_EQ(Buttons(Row(0)).size(), 1u) << "an open pack has its play button";
  EXPECT_NE(FindLabel(Row(2), "LV 2"), nullptr);
  EXPECT_TRUE(Buttons(Row(2)).empty()) << "a locked pack has no play button";
  EXPECT_NE(FindLabel(Row(3), "Promo 10"), nullptr);
  EXPECT_EQ(Buttons(Row(3)).size(), 2u) << "link area and play";
  EXPECT_NE(FindLabel(Row(4), "Promo 11"), nullptr);
  EXPECT_EQ(Buttons(Row(4)).size(), 1u) << "a '#' link has no link area";

  // The link area opens the promote address.
  CMenuItemSpriteBounce* link = Buttons(Row(3))[0];
  // The order of the two items in the row is not relied on: the content width of 510 tells the
  // link area from the play button.
  if (link->getNormalImage()->getContentSize().width != 510) link = Buttons(Row(3))[1];
  Panel()->MCB_Promote(link);
  EXPECT_EQ(m_vSites, (std::vector<std::string>{"http://example.test/promo"}));
}

TEST_F(PackList, AnEmptyCatalogueGivesNoRowsAndStillSlides) {
  Refresh();
  EXPECT_EQ(Panel()->m_pcTableView->getNumberOfCells(), 0);
  // With no rows there is nothing to scroll, so the remembered offset is put 1 below the present
  // one and the scroll callback is called by hand while a finger is down.
  Panel()->m_fLastOffset = Panel()->m_pcTableView->getContentOffset().y - 1;
  Panel()->m_pcTableView->setTouchEnabled(true);
  // A finger on the table: the scroll report starts the rise.
  m_harness.touchBegan(1, World(Panel()) + engine::Vec2(300, 450));
  Panel()->scrollViewDidScroll(Panel()->m_pcTableView);
  EXPECT_TRUE(Panel()->m_bAnimating);
  m_harness.touchCancelled(1, World(Panel()) + engine::Vec2(300, 450));
  m_harness.advance(0.4f);
  EXPECT_FALSE(Panel()->m_bLowered);
  EXPECT_FLOAT_EQ(Panel()->getPositionY(), 0.0f);
}

TEST_F(PackList, DraggingUpRaisesThePanelAndPullingPastTheTopLowersIt) {
  for (int id = 1; id <= 12; ++id) AddEntry(id, 1, id);
  Refresh();
  const float travel = Panel()->m_fTravel;
  EXPECT_FLOAT_EQ(travel, 388.0f);
  EXPECT_FLOAT_EQ(Panel()->getPositionY(), -travel);
  const float fbLowered = m_pcHUD->Title().m_pcFacebookButton->getPositionY();

  // The visible strip of the lowered panel is near the screen's bottom.
  const engine::Vec2 grip(320, 60);
  // The ten frames of the drag end before the rise does. m_bLowered is already false while
  // m_bAnimating is still true, so that flag turns during the slide and does not wait for its end.
  Drag(grip, 120, false);
  EXPECT_TRUE(Panel()->m_bAnimating);
  EXPECT_FALSE(Panel()->m_bLowered);
  EXPECT_FALSE(Panel()->m_pcTableView->isTouchEnabled()) << "the table ignores touches while sliding";
  m_harness.touchEnded(1, grip + engine::Vec2(0, 120));
  m_harness.advance(0.5f);
  EXPECT_FALSE(Panel()->m_bAnimating);
  EXPECT_FLOAT_EQ(Panel()->getPositionY(), 0.0f);
  EXPECT_TRUE(Panel()->m_pcTableView->isTouchEnabled());
  EXPECT_NEAR(Panel()->m_pcTableView->getContentOffset().y, Panel()->m_pcTableView->getMinContainerOffset().y, 0.5f)
      << "the settle step shows the first row at the top";
  EXPECT_NEAR(m_pcHUD->Title().m_pcFacebookButton->getPositionY(), fbLowered + travel, 0.5f);
  EXPECT_FALSE(m_pcHUD->Title().m_pcCharZubo->isVisible()) << "the characters leave with the rise";

  // Pulling down while the finger is on does not lower it; after the lift it falls.
  const engine::Vec2 top(320, 400);
  Drag(top, -150, false);
  EXPECT_FALSE(Panel()->m_bLowered);
  m_harness.touchEnded(1, top + engine::Vec2(0, -150));
  // One frame after the lift is enough for m_bLowered to turn; the fall itself gets the 0.6 s that
  // follow.
  m_harness.advance(1.0f / 60);
  EXPECT_TRUE(Panel()->m_bLowered);
  m_harness.advance(0.6f);
  EXPECT_FLOAT_EQ(Panel()->getPositionY(), -travel);
  EXPECT_NEAR(m_pcHUD->Title().m_pcFacebookButton->getPositionY(), fbLowered, 0.5f);
  EXPECT_TRUE(m_pcHUD->Title().m_pcCharZubo->isVisible());
}

TEST_F(PackList, PlayButtonSpendsAHeartAndStartsTheRound) {
  AddEntry(4, 1, 1);
  Refresh();
  engine::Node* row = Row(0);
  ASSERT_NE(row, nullptr);
  CMenuItemSpriteBounce* play = Buttons(row).at(0);

  // A full stock with the origin far back: 29 left, the 30th on its way.
  SetHeartAge(100 * 2100);
  // The title keeps its own heart state, so a change made to the record after Refresh has to be
  // shown again before play is pressed.
  m_pcHUD->RefreshDisplayData();
  m_harness.tap(World(play));
  EXPECT_EQ(m_vRounds, (std::vector<std::string>{"0:4"}));
  // The age of 210000 s is 100 intervals of 2100 s, but the stock counts as 30 at most. Spending
  // one leaves 29, and 29 * 2100 = 60900.
  EXPECT_EQ(Record().GetPlayerHeartTime(), m_iClock - 60900);
  EXPECT_EQ(m_vDialogSounds, (std::vector<std::string>{"se_ui_tap.mp3"}));

  // A drag that starts on the button scrolls instead of playing.
  m_vRounds.clear();
  m_harness.touchBegan(2, World(play));
  m_harness.touchMoved(2, World(play) + engine::Vec2(0, 30));
  m_harness.touchEnded(2, World(play) + engine::Vec2(0, 30));
  EXPECT_TRUE(m_vRounds.empty());
}

TEST_F(PackList, NoRegeneratingHeartOpensTheHeartDialogEvenWithBonusHearts) {
  AddEntry(4, 1, 1);
  // 100 s is less than one interval of 2100 s, so the regenerating stock is 0 and only the 3 bonus
  // hearts are held. Setting this before Refresh lets the title pick it up.
  SetHeartAge(100, 3);
  Refresh();
  EXPECT_TRUE(m_pcHUD->Title().m_bHeartEmpty);
  Panel()->MCB_Play(Buttons(Row(0)).at(0));
  EXPECT_TRUE(m_vRounds.empty());
  EXPECT_EQ(Record().GetPlayerHeartBonus(), 3);
  EXPECT_NE(Dialog<CDialogPurchaseHeart>(CDialogPurchaseHeart::TAG), nullptr);
  EXPECT_EQ(m_pcScene->getChildByTag(CDialogPurchaseHeart::TAG)->getLocalZOrder(), CDialogPurchaseHeart::TAG);

  // With a regenerating heart, the bonus goes first.
  SetHeartAge(5 * 2100, 2);
  m_pcHUD->RefreshDisplayData();
  Panel()->MCB_Play(Buttons(Row(0)).at(0));
  EXPECT_EQ(Record().GetPlayerHeartBonus(), 1);
  // The bonus heart paid for the round, so the origin still lies five whole intervals back.
  EXPECT_EQ(Record().GetPlayerHeartTime(), m_iClock - 5 * 2100);
}

TEST_F(PackList, AFacebookLoginGrowsTheViewKeepingTheSameRowsInView) {
  for (int id = 1; id <= 12; ++id) AddEntry(id, 1, id);
  Refresh();
  engine::TableView* table = Panel()->m_pcTableView;
  const float height = table->getViewSize().height;
  const float offset = table->getContentOffset().y;
  const float topEdgeOfRow0 = table->getContainer()->convertToWorldSpace(Panel()->m_pcTableView->offsetFromIndex(0)).y;
  // The flag has to be set before the poke, and the height, offset and row position have to be
  // taken before both, as they are the baseline for the growth of 96.
  g_bTitleTestFacebookLoggedIn = true;
  m_pcHUD->PokeTitleScreenAfterFacebookLogin();
  m_harness.advance(1.0f);
  EXPECT_FLOAT_EQ(table->getViewSize().height, height + 96);
  EXPECT_FLOAT_EQ(Panel()->getContentSize().height, height + 96);
  // The offset is the container's y inside the view. The view's top edge and the rows both rise by
  // 96, so the distance between them, and with it the first row in view, stays the same.
  EXPECT_NEAR(table->getContentOffset().y, offset + 96, 0.5f);
  EXPECT_NEAR(table->getContainer()->convertToWorldSpace(table->offsetFromIndex(0)).y, topEdgeOfRow0 + 96, 0.5f)
      << "the rows move up with the view's grown top edge";
  EXPECT_FALSE(m_pcHUD->Title().m_pcFacebookButton->isVisible());
}

}  // namespace
}  // namespace hftest
