// The continue offer and its confirmation, alone and within a round.
#include <gtest/gtest.h>

#include "game/CDialogPlayExtend.h"
#include "game/CPuzzleBoardLayer.h"
#include "tests/game_hud/HudTestSupport.h"

namespace hftest {
namespace {

// The dialogs reach the outside world through one static service table, so the fixture fills it
// with lambdas that log into its own members. Tests then compare m_vEvents as a whole, which
// checks the order of calls and rules out extra ones.
class ContinueOffer : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    AddPack(1, 1, {"kata"});
    Model().m_iPaketSoalID = 1;
    SPlayDialogServices& services = CPlayDialog::s_sServices;
    // Starting from a fresh table leaves unset every service that this fixture does not fill in
    // below.
    services = SPlayDialogServices();
    services.m_fnSoundEffect = [this](const std::string& file) { m_vSounds.push_back(file); };
    services.m_fnIsRewardedVideoReady = [this] { return m_bVideoReady; };
    services.m_fnRewardedVideoExtend = [this] { m_vEvents.push_back("video extend"); };
    // The first three arguments are joined with slashes and the fourth is dropped, so an empty
    // label leaves a trailing slash, as in "extend level/time up/".
    services.m_fnAnalyticsEvent = [this](const std::string& c, const std::string& a, const std::string& l,
                                         const std::string&) { m_vEvents.push_back(c + "/" + a + "/" + l); };
    services.m_fnMusicSilent = [this] { m_vEvents.push_back("silence"); };
  }
  void TearDown() override {
    // The table is static and its lambdas capture this, so it is emptied before the fixture goes.
    CPlayDialog::s_sServices = SPlayDialogServices();
    HudTest::TearDown();
  }

  CDialogPlayExtend* Offer(int star, int points) {
    CDialogPlayExtend* offer = CDialogPlayExtend::createDialog(0, star, points);
    m_pcScene->addChild(offer, CDialogPlayExtend::Z_ORDER, CDialogPlayExtend::TAG);
    return offer;
  }

  bool m_bVideoReady = false;
  std::vector<std::string> m_vEvents;
};

TEST_F(ContinueOffer, TargetLineNamesTheNextStar) {
  // A star of 0 expects the general text without a number, together with three sprites.
  const struct {
    int m_iStar, m_iPoints, m_iSprites;
    const char* m_pcText;
  } cases[] = {{1, 1, 1, "Perlu 1 lagi untuk"}, {2, 30, 2, "Perlu 30 lagi untuk"}, {0, 0, 3, "tinggikan score anda"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m_pcText);
    CDialogPlayExtend* offer = Offer(c.m_iStar, c.m_iPoints);
    EXPECT_EQ(offer->m_sTargetText, c.m_pcText);
    EXPECT_EQ(offer->m_iStarSprites, c.m_iSprites);
    offer->removeFromParent();
  }
}

TEST_F(ContinueOffer, CountdownRunningOutClosesLikeTheCloseButton) {
  CDialogPlayExtend* offer = Offer(1, 1);
  EXPECT_FALSE(offer->m_pcContinueButton->isEnabled()) << "no video is ready";
  EXPECT_TRUE(offer->m_pcNoVideoLabel->isVisible());
  std::vector<std::string> shown;
  for (int frame = 0; frame < 60 * 7; ++frame) {
    // The closed dialog may already be freed, so the pointer is compared with the scene's child
    // before its label is read.
    if (m_pcScene->getChildByTag(CDialogPlayExtend::TAG) != offer) break;
    const std::string text = Text(offer->m_pcCountdownLabel);
    // Only a change of text is kept, so the many frames showing "5" add one entry.
    if (shown.empty() || shown.back() != text) shown.push_back(text);
    m_harness.step();
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
  EXPECT_EQ(m_pcScene->getChildByTag(CDialogPlayExtend::TAG), nullptr) << "closed about 6.1 s after opening";
  // Running out logs "time up" and then the same exit event as the button, with a single tap
  // sound.
  EXPECT_EQ(m_vEvents, (std::vector<std::string>{"extend level/time up/", "extend level/button/exit", "silence"}));
  EXPECT_EQ(std::count(m_vSounds.begin(), m_vSounds.end(), "se_ui_tap.mp3"), 1);
}

TEST_F(ContinueOffer, AVideoBecomingReadyLightsTheButtonAndContinueAsksForIt) {
  CDialogPlayExtend* offer = Offer(2, 30);
  m_harness.advance(1.0f);
  m_bVideoReady = true;
  offer->PokeButtonVideoAds();
  EXPECT_TRUE(offer->m_pcContinueButton->isEnabled());
  EXPECT_FALSE(offer->m_pcNoVideoLabel->isVisible());
  offer->m_pcContinueButton->activate();
  auto* confirm = dynamic_cast<CDialogPlayExtend2*>(m_pcScene->getChildByTag(CDialogPlayExtend2::TAG));
  ASSERT_NE(confirm, nullptr);
  // Ten seconds outlast the countdown, so one still running would add a "time up" event to the
  // list below.
  m_harness.advance(10.0f);
  EXPECT_EQ(m_pcScene->getChildByTag(CDialogPlayExtend::TAG), nullptr) << "the offer went";
  EXPECT_EQ(m_pcScene->getChildByTag(CDialogPlayExtend2::TAG), confirm) << "the confirmation waits for the player";
  confirm->m_pcYesButton->activate();
  confirm->m_pcYesButton->activate();
  EXPECT_EQ(m_vEvents, (std::vector<std::string>{"extend level/button/continue1", "video extend",
                                                 "extend level/button/continue2"}))
      << "the countdown stopped, and a second tap on yes asks for no second video";
}

}  // namespace
}  // namespace hftest
