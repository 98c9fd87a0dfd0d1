// The continue offer after the first mistake: its target line, countdown, video button and the
// confirmation, down to the video's reward rewinding the board.
#include "DialogTestFixture.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "game/CDialogPlayExtend.h"
#include "ui/CMenuItemSpriteBounce.h"

namespace dialogtest {
namespace {

class ContinueOffer : public DialogTest {
 protected:
  // The items of the offer's menu: close, continue and, for a sponsored pack, the sponsor link.
  static size_t MenuItems(CDialogPlayExtend* offer) {
    // The menu is reached as the parent of the continue button, so the count takes in every child
    // of that node. The sponsor test relies on this: two items without a link, three with one.
    return offer->m_pcContinueButton->getParent()->getChildrenCount();
  }
  // The first mistake's offer, put up by the board as closing the mistake dialog does.
  CDialogPlayExtend* Offer() {
    m_pcBoard->ExtendOffer(true);
    return Dialog<CDialogPlayExtend>(CDialogPlayExtend::TAG);
  }
  // Counts exact matches of the whole "category|action|label" string, each comparison adding 0 or
  // 1. Tests use it instead of Reported where a second, repeated report has to fail.
  int ReportedCount(const std::string& event) const {
    int n = 0;
    for (const std::string& e : m_vEvents) n += e == event;
    return n;
  }
};

TEST_F(ContinueOffer, TargetLineNamesTheNextStarAndWhatItStillNeeds) {
  StartRound();
  struct Case {
    int score, star_sprites;
    const char* text;
  };
  // The texts pin the star limits at 50, 150 and 300: a score of 50 still needs 100 for the next
  // one, and 299 needs 1. From 300 on no star is left to name, so the text turns into a general
  // call for a higher score while the sprite count stays at 3.
  const Case cases[] = {{0, 1, "Perlu 50 lagi untuk"},
                        {49, 1, "Perlu 1 lagi untuk"},
                        {50, 2, "Perlu 100 lagi untuk"},
                        {299, 3, "Perlu 1 lagi untuk"},
                        {300, 3, "tinggikan score anda"},
                        {1000, 3, "tinggikan score anda"}};
  for (const Case& c : cases) {
    SPuzzleActiveData& active = Model().m_sActiveData;
    // ModifyScore takes a difference, not a total, and the score carries over from case to case.
    // Going from the second case to the third, for example, it gets 50 - 49 = 1.
    active.ModifyScore(c.score - active.GetScore());
    CDialogPlayExtend* offer = Offer();
    ASSERT_NE(offer, nullptr) << c.score;
    EXPECT_EQ(offer->getLocalZOrder(), CDialogPlayExtend::Z_ORDER);
    EXPECT_EQ(offer->m_iStarSprites, c.star_sprites) << c.score;
    EXPECT_EQ(offer->m_sTargetText, c.text) << c.score;
    // Removed at once, because the next Offer() looks its dialog up by the same tag and should
    // find the new one.
    offer->removeFromParent();
  }
}

TEST_F(ContinueOffer, CountdownShowsFiveToOneAndRunningOutEndsTheRoundLikeClose) {
  StartRound();
  CDialogPlayExtend* offer = Offer();
  ASSERT_NE(offer, nullptr);
  EXPECT_TRUE(Played("se_extend.mp3"));
  EXPECT_EQ(m_pcBoard->m_iExtendState, 1);
  // The first reading is taken before any time passes. The loop then reads at 2.2, 3.2, 4.2 and
  // 5.2 s, when the label shows 4, 3, 2 and 1.
  std::vector<std::string> seen = {offer->m_pcCountdownLabel->getString()};
  for (int i = 0; i < 4; ++i) {
    m_harness->advance(i == 0 ? 2.2f : 1.0f);
    seen.push_back(offer->m_pcCountdownLabel->getString());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
  m_harness->advance(0.85f);  // 6.05 s
  EXPECT_FALSE(m_pcBoard->m_bGameOver) << "still open just before 6.1 s";
  EXPECT_FALSE(offer->m_bExtending);
  // Brings the total to 6.15 s, just past the limit that the check at 6.05 s stayed under.
  m_harness->advance(0.1f);
  EXPECT_TRUE(m_pcBoard->m_bGameOver);
  // Running out reports its own event and also the exit event of a declined offer. Both must come
  // exactly once, with a single tap sound.
  EXPECT_EQ(ReportedCount("extend level|time up|"), 1);
  EXPECT_EQ(ReportedCount("extend level|button|exit"), 1);
  EXPECT_EQ(TapSounds(), 1);
  EXPECT_EQ(CTransitionHelper::getInstance()->GetChosenBGM(), K_BGM_SILENT);
  // The round is over before the dialog has gone, so its removal is checked only after a further
  // 0.2 s.
  m_harness->advance(0.2f);
  EXPECT_EQ(Dialog<CDialogPlayExtend>(CDialogPlayExtend::TAG), nullptr);
}

TEST_F(ContinueOffer, BackKeyDeclinesAndRepeatsAreIgnored) {
  StartRound();
  ASSERT_NE(Offer(), nullptr);
  // No time passes between the two keys, so the second arrives while the declined offer may still
  // be on the scene. It must add neither a second report nor a second sound.
  Back();
  Back();
  EXPECT_TRUE(m_pcBoard->m_bGameOver);
  EXPECT_EQ(ReportedCount("extend level|button|exit"), 1);
  EXPECT_EQ(TapSounds(), 1);
}

TEST_F(ContinueOffer, VideoBecomingReadyDuringTheOfferLightsTheButton) {
  StartRound();
  // m_bVideoReady is still false here, so the offer opens with a disabled, darkened button and the
  // no-video label showing. All three have to change together when the event comes.
  CDialogPlayExtend* offer = Offer();
  ASSERT_NE(offer, nullptr);
  EXPECT_FALSE(offer->m_pcContinueButton->isEnabled());
  EXPECT_TRUE(offer->m_pcContinueButton->m_bDarkened);
  EXPECT_TRUE(offer->m_pcNoVideoLabel->isVisible());
  // The ad service's event reaches the offer through the player record.
  Record().AdMobRewardedVideoDidReceiveAd();
  EXPECT_TRUE(offer->m_pcContinueButton->isEnabled());
  EXPECT_FALSE(offer->m_pcContinueButton->m_bDarkened);
  EXPECT_FALSE(offer->m_pcNoVideoLabel->isVisible());
}

TEST_F(ContinueOffer, PaidVideoRewindsTheBoardToTheContinueTile) {
  StartRound();
  // Set before the offer opens, so its button is enabled from the start without waiting for an ad
  // event.
  m_bVideoReady = true;
  CDialogPlayExtend* offer = Offer();
  ASSERT_NE(offer, nullptr);
  EXPECT_TRUE(offer->m_pcContinueButton->isEnabled());
  EXPECT_FALSE(offer->m_pcNoVideoLabel->isVisible());
  offer->MCB_Extend();
  auto* confirm = Dialog<CDialogPlayExtend2>(CDialogPlayExtend2::TAG);
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->getLocalZOrder(), CDialogPlayExtend2::Z_ORDER);
  EXPECT_TRUE(Reported("extend level|button|continue1"));
  // The countdown stopped with the confirmation: waiting past it ends nothing.
  m_harness->advance(7.0f);
  EXPECT_EQ(Dialog<CDialogPlayExtend>(CDialogPlayExtend::TAG), nullptr);
  EXPECT_FALSE(m_pcBoard->m_bGameOver);
  ASSERT_EQ(Dialog<CDialogPlayExtend2>(CDialogPlayExtend2::TAG), confirm);

  // The confirmation only notes which reward is due. The board changes later, when the video
  // events arrive through the player record, so their order below matters.
  confirm->MCB_Extend();
  EXPECT_TRUE(Reported("extend level|button|continue2"));
  EXPECT_EQ(Record().m_eVideoReward, K_VIDEO_REWARD_EXTEND);
  // The video plays and is closed without a reward event: having started, it pays on closing.
  Record().AdMobRewardedVideoDidOpen();
  Record().AdMobRewardedVideoDidStartPlaying();
  Record().AdMobRewardedVideoDidClose();
  EXPECT_TRUE(confirm->m_bExtending);
  EXPECT_FALSE(m_pcBoard->m_bGameOver) << "the close event after the reward does not decline";
  // The rewind shows in the model as a tile of the continue type. The round is not running again
  // yet: the extend state stays at 1 until that tile is used.
  bool continueTile = false;
  for (STileEntity* tile : Model().m_vTileEntities) continueTile = continueTile || tile->m_eType == K_TILE_TYPE_CONTINUE;
  EXPECT_TRUE(continueTile);
  EXPECT_EQ(m_pcBoard->m_iExtendState, 1) << "waiting for the continue tile";
  m_harness->advance(0.2f);
  EXPECT_EQ(Dialog<CDialogPlayExtend2>(CDialogPlayExtend2::TAG), nullptr);
}

TEST_F(ContinueOffer, VideoClosedBeforeItPlayedEndsTheRound) {
  StartRound();
  m_bVideoReady = true;
  Offer()->MCB_Extend();
  auto* confirm = Dialog<CDialogPlayExtend2>(CDialogPlayExtend2::TAG);
  ASSERT_NE(confirm, nullptr);
  confirm->MCB_Extend();
  // The same path as the paid video, except that no start of playing comes between open and close.
  // Without it the close pays nothing, so no continue tile appears and the round ends.
  Record().AdMobRewardedVideoDidOpen();
  Record().AdMobRewardedVideoDidClose();
  EXPECT_TRUE(m_pcBoard->m_bGameOver);
  bool continueTile = false;
  for (STileEntity* tile : Model().m_vTileEntities) continueTile = continueTile || tile->m_eType == K_TILE_TYPE_CONTINUE;
  EXPECT_FALSE(continueTile);
}

TEST_F(ContinueOffer, SponsoredPackLinksToItsSiteUnlessTheAddressIsAPlaceholder) {
  StartRound();
  // This is a reference into the record, and pack 1 is the one StartRound plays, so edits reach
  // the offer directly. They must be made before Offer(), since the menu items are counted right
  // after it opens.
  engine::ValueMap& pack = Record().m_mCategoryList["1"].asValueMap();
  pack["type"] = 2;
  pack["ads_url"] = "#";
  CDialogPlayExtend* offer = Offer();
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(MenuItems(offer), 2u) << "a '#' address has no link";
  offer->removeFromParent();

  pack["ads_url"] = "https://sponsor.example/promo";
  offer = Offer();
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(MenuItems(offer), 3u);
  std::vector<std::string> sites;
  // The lambda writes to a local vector, so this hook must not be called after the test body ends.
  // TearDown replaces it with the other services.
  CDialogBase::s_sServices.m_fnGoToSite = [&sites](const std::string& url) { sites.push_back(url); };
  offer->MCB_SponsorLink();
  EXPECT_EQ(sites, (std::vector<std::string>{"https://sponsor.example/promo"}));
  EXPECT_TRUE(Reported("extend level|button|banner ads"));
}

}  // namespace
}  // namespace dialogtest
