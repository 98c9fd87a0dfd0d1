// The title screen's counters and buttons, and the dialogs it opens: heart, coin, diamond, settings
// and Play Games, each closed by its button and by the back key.
#include "game/CTitleScreenLayer.h"
#include "bridges/FacebookX.h"
#include "game/CCoverIAP.h"
#include "game/CDialogPurchaseCoin.h"
#include "game/CDialogPurchaseDiamond.h"
#include "game/CDialogSetting.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/backends/headless/RecordingAudioBackend.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "game/CDialogGPGS.h"
#include "tests/title/TitleTestSupport.h"

namespace hftest {
namespace {

using Title = TitleTest;

TEST_F(Title, LevelBarIsCappedAndCountersFollowTheRecord) {
  Record().SetPlayerLevel(3);
  const int base = Record().GetExpTotalFromLevel(2);
  const int need = Record().GetExpRequiredFromLevel(3);
  Record().m_mData["PlayerExp"] = base + need / 2;
  Record().m_mData["PlayerCoin"] = 12345;
  SetHeartAge(12 * 2100 + 60, 2);
  m_pcHUD->DisplayTitleScreen();
  EXPECT_EQ(m_pcHUD->Title().m_pcTitleLevelLabel->getString(), "3");
  EXPECT_NEAR(m_pcHUD->Title().m_pcTitleLevelBar->getPercentage(), (need / 2) * 100.0f / need, 0.01f);
  EXPECT_EQ(m_pcHUD->Title().m_pcTitleCoinLabel->getString(), "12,345");
  EXPECT_EQ(m_pcHUD->Title().m_pcTitleHeartLabel->getString(), "14");
  EXPECT_TRUE(m_pcHUD->Title().m_pcTitleLayer->isVisible());

  Record().m_mData["PlayerExp"] = base + 5 * need;  // far past the step
  m_pcHUD->RefreshDisplayData();
  EXPECT_FLOAT_EQ(m_pcHUD->Title().m_pcTitleLevelBar->getPercentage(), 100.0f);
}

TEST_F(Title, EmptyHeartCountdownTicksOnTheFrameStepAndTheHeartArrives) {
  SetHeartAge(2100 - 3);
  m_pcHUD->DisplayTitleScreen();
  EXPECT_EQ(m_pcHUD->Title().m_pcTitleHeartLabel->getString(), "0:03");
  EXPECT_TRUE(m_pcHUD->Title().m_bHeartEmpty);
  m_iClock += 1;
  m_harness.advance(1.05f);  // sixty frame steps may add up to a hair under a second
  EXPECT_EQ(m_pcHUD->Title().m_pcTitleHeartLabel->getString(), "0:02");
  m_iClock += 2;
  m_harness.advance(2.0f);
  EXPECT_EQ(m_pcHUD->Title().m_pcTitleHeartLabel->getString(), "1");
  EXPECT_FALSE(m_pcHUD->Title().m_bHeartEmpty);
}

TEST_F(Title, FacebookButtonStampsBeforeAndAfterAFirstLogin) {
  m_pcHUD->PokeTitleScreenAfterFacebookLogin();
  CMenuItemSpriteBounce* button = m_pcHUD->Title().m_pcFacebookButton;
  ASSERT_NE(button->m_apcStampSprite[0], nullptr);
  EXPECT_EQ(button->m_apcStampLabel[0]->getString(), "login dan dapatkan");
  EXPECT_EQ(button->m_apcStampLabel[1]->getString(), "300");
  EXPECT_TRUE(button->isVisible());

  // Logged in before, logged out now: the invitation to come back, no coin offer.
  Record().m_mData["PlayerFacebookID"] = "1234";
  m_pcHUD->PokeTitleScreenAfterFacebookLogin();
  EXPECT_EQ(button->m_apcStampSprite[0], nullptr);
  EXPECT_EQ(button->m_apcStampLabel[0]->getString(), "login lagi yuk gaes!");
  EXPECT_EQ(button->m_apcStampLabel[1], nullptr);

  g_bTitleTestFacebookLoggedIn = true;
  m_pcHUD->PokeTitleScreenAfterFacebookLogin();
  EXPECT_FALSE(button->isVisible());
}

TEST_F(Title, VideoButtonShowsOnlyWithAReadyVideoAndVideosLeft) {
  m_bVideoReady = true;
  Record().m_mData["RewardedVideoCount"] = 0;
  m_pcHUD->DisplayTitleScreen();
  EXPECT_FALSE(m_pcHUD->Title().m_pcVideoAdsButton->isVisible());
  Record().m_mData["RewardedVideoCount"] = 2;
  m_pcHUD->DisplayTitleScreen();
  EXPECT_TRUE(m_pcHUD->Title().m_pcVideoAdsButton->isVisible());
  m_pcHUD->MCB_TitleVideoAds();
  EXPECT_FALSE(m_pcHUD->Title().m_pcVideoAdsButton->isVisible());
  EXPECT_EQ(Record().GetRewardedVideoCount(), 1);
}

// Each title button opens its dialog once, at its tag and z-order; the close button and the back
// key both take it away with the tap sound (Play Games' back key leaves silently).
TEST_F(Title, EveryDialogOpensAndClosesByButtonAndBackKey) {
  struct Case {
    const char* name;
    void (CPuzzleHUD::*open)();
    int tag;
    bool tapOnBack;
  };
  const Case cases[] = {
      {"heart", &CPuzzleHUD::MCB_TitleBuyHeart, CDialogPurchaseHeart::TAG, true},
      {"coin", &CPuzzleHUD::MCB_TitleBuyCoin, CDialogPurchaseCoin::TAG, true},
      {"setting", &CPuzzleHUD::MCB_TitleSetting, CDialogSetting::TAG, true},
      {"gpgs", &CPuzzleHUD::MCB_GameCenter, CDialogGPGS::TAG, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool byKey : {false, true}) {
      (m_pcHUD.get()->*c.open)();
      (m_pcHUD.get()->*c.open)();  // a second tap does not stack a second dialog
      auto* dialog = dynamic_cast<CDialogBase*>(m_pcScene->getChildByTag(c.tag));
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->getLocalZOrder(), c.tag);
      int count = 0;
      for (engine::Node* child : m_pcScene->getChildren()) count += child->getTag() == c.tag;
      EXPECT_EQ(count, 1);
      m_harness.advance(0.2f);
      m_vDialogSounds.clear();
      if (byKey) {
        dialog->OnKeyBack();
      } else if (auto* framed = dynamic_cast<CDialogFramed*>(dialog)) {
        m_harness.tap(World(framed->m_pcCloseButton));
      } else {
        static_cast<CDialogGPGS*>(dialog)->MCB_Achievement();
      }
      m_harness.advance(0.3f);
      EXPECT_EQ(m_pcScene->getChildByTag(c.tag), nullptr);
      const bool tap = byKey ? c.tapOnBack : true;
      EXPECT_EQ(m_vDialogSounds, tap ? std::vector<std::string>{"se_ui_tap.mp3"} : std::vector<std::string>{});
    }
  }
}

TEST_F(Title, HeartDialogColoursPricesAndTradesThroughItsButtons) {
  Record().m_mData["PlayerCoin"] = 100;
  SetHeartAge(12 * 2100);
  m_pcHUD->MCB_TitleBuyHeart();
  auto* dialog = Dialog<CDialogPurchaseHeart>(CDialogPurchaseHeart::TAG);
  ASSERT_NE(dialog, nullptr);
  m_harness.advance(0.2f);
  EXPECT_EQ(dialog->m_apcPriceLabel[0]->getColor(), CDialogPurchaseHeart::PRICE_COLOR);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(dialog->m_apcPriceLabel[i]->getColor(), CDialogPurchaseHeart::PRICE_COLOR_SHORT);
  EXPECT_EQ(dialog->m_apcPriceLabel[1]->getString(), "x 130");
  EXPECT_EQ(dialog->m_pcHeartLabel->getString(), "12");
  EXPECT_EQ(dialog->m_pcCoinLabel->getString(), "100");

  m_harness.tap(World(dialog->m_apcBuyButton[1]));  // 130 coins: not enough
  EXPECT_EQ(Record().GetPlayerCoin(), 100);
  EXPECT_EQ(Record().GetPlayerHeartTime(), m_iClock - 12 * 2100);

  m_harness.tap(World(dialog->m_apcBuyButton[0]));  // 70 coins for 5
  EXPECT_EQ(Record().GetPlayerCoin(), 30);
  EXPECT_EQ(dialog->m_pcHeartLabel->getString(), "17");
  EXPECT_EQ(dialog->m_pcCoinLabel->getString(), "30");
  EXPECT_EQ(m_pcHUD->Title().m_pcTitleHeartLabel->getString(), "17") << "the title counter follows at once";
  EXPECT_NE(dialog->m_pcHeartLabel->getActionByTag(CDialogFramed::TAG_BOINK), nullptr);
  EXPECT_EQ(dialog->m_apcPriceLabel[0]->getColor(), CDialogPurchaseHeart::PRICE_COLOR_SHORT);
  EXPECT_NE(std::find(m_vDialogSounds.begin(), m_vDialogSounds.end(), "sfx_ui_trade.mp3"), m_vDialogSounds.end());
}

TEST_F(Title, CoinDialogNotesFollowTheVideoStateAndTheCount) {
  Record().m_mData["RewardedVideoCount"] = 3;
  m_pcHUD->MCB_TitleBuyCoin();
  auto* dialog = Dialog<CDialogPurchaseCoin>(CDialogPurchaseCoin::TAG);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->m_pcNoVideoNote->isVisible());
  EXPECT_FALSE(dialog->m_pcComeBackNote->isVisible());
  EXPECT_FALSE(dialog->m_pcVideoButton->isEnabled());
  EXPECT_TRUE(dialog->m_pcVideoButton->m_bDarkened);

  // A video loads: the record tells the open dialog.
  m_bVideoReady = true;
  Record().AdMobRewardedVideoDidReceiveAd();
  EXPECT_FALSE(dialog->m_pcNoVideoNote->isVisible());
  EXPECT_TRUE(dialog->m_pcVideoButton->isEnabled());
  EXPECT_FALSE(dialog->m_pcVideoButton->m_bDarkened);

  // The last video of the period: the button stays off and the note says to come back.
  Record().m_mData["RewardedVideoCount"] = 1;
  dialog->MCB_VideoAds();
  EXPECT_FALSE(dialog->m_pcVideoButton->isEnabled());
  EXPECT_TRUE(dialog->m_pcComeBackNote->isVisible());
  EXPECT_EQ(Record().GetRewardedVideoCount(), 0);

  // The reward lands in the record, on the title and in the dialog.
  Record().m_mData["PlayerCoin"] = 990;
  Record().AdMobRewardedVideoDidReward("", 0);
  EXPECT_EQ(Record().GetPlayerCoin(), 1015);
  EXPECT_EQ(dialog->m_pcCoinLabel->getString(), "1,015");
  EXPECT_EQ(m_pcHUD->Title().m_pcTitleCoinLabel->getString(), "1,015");
}

TEST_F(Title, DiamondPacksAreCreditedAtOnceWithSeparatedThousands) {
  Record().m_mData["PlayerDiamond"] = 500;
  CDialogPurchaseDiamond* dialog = CDialogPurchaseDiamond::create(true);
  ASSERT_NE(dialog, nullptr);
  m_pcScene->addChild(dialog, CDialogPurchaseDiamond::TAG, CDialogPurchaseDiamond::TAG);
  m_harness.advance(0.2f);
  EXPECT_EQ(dialog->m_apcBuyButton[4]->m_pcInfoText->getString(), "RP 100,000");
  m_harness.tap(World(dialog->m_apcBuyButton[4]));
  EXPECT_EQ(Record().m_mData["PlayerDiamond"].asInt(), 2500);
  EXPECT_EQ(dialog->m_pcDiamondLabel->getString(), "2,500");
  EXPECT_TRUE(std::filesystem::exists(m_sWritable + "dat1.bin"));
  // A counter at the top of its range stays there instead of wrapping round.
  Record().m_mData["PlayerDiamond"] = INT32_MAX - 10;
  dialog->MCB_Buy(0);
  EXPECT_EQ(Record().m_mData["PlayerDiamond"].asInt(), INT32_MAX);
}

TEST_F(Title, SettingsApplyMusicAtOnceAndSaveOnClose) {
  auto audio = std::make_shared<engine::RecordingAudioBackend>();
  engine::SimpleAudioEngine& older = engine::SimpleAudioEngine::getInstance();
  older.setBackend(audio);
  older.playBackgroundMusic("bgm_title.mp3", true);
  Record().SetSettingBGM(true);
  Record().SetSettingSFX(false);
  m_pcHUD->MCB_TitleSetting();
  auto* dialog = Dialog<CDialogSetting>(CDialogSetting::TAG);
  ASSERT_NE(dialog, nullptr);
  auto shows = [](CMenuItemSpriteBounce* button, const char* frame) {
    auto* sprite = dynamic_cast<engine::Sprite*>(button->getNormalImage());
    return sprite && sprite->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
  };
  EXPECT_TRUE(shows(dialog->m_pcMusicButton, CDialogSetting::MUSIC_ON_IMAGE));
  EXPECT_TRUE(shows(dialog->m_pcSoundButton, CDialogSetting::MUSIC_OFF_IMAGE));
  EXPECT_EQ(dialog->m_pcMusicButton->getPosition(), engine::Vec2(430, 634));
  EXPECT_EQ(dialog->m_pcSoundButton->getPosition(), engine::Vec2(430, 562));
  EXPECT_TRUE(shows(dialog->m_pcFacebookButton, CDialogSetting::LOGIN_IMAGE));
  EXPECT_NE(dialog->m_pcLoginBonus, nullptr);

  m_harness.advance(0.2f);
  m_harness.tap(World(dialog->m_pcMusicButton));
  EXPECT_FALSE(Record().IsSettingBGM());
  EXPECT_TRUE(shows(dialog->m_pcMusicButton, CDialogSetting::MUSIC_OFF_IMAGE));
  EXPECT_FALSE(older.isBackgroundMusicPlaying()) << "music stops at once";
  EXPECT_FALSE(std::filesystem::exists(m_sWritable + "dat1.bin")) << "saved only on close";

  dialog->OnKeyBack();
  m_harness.advance(0.3f);
  EXPECT_EQ(m_pcScene->getChildByTag(CDialogSetting::TAG), nullptr);
  EXPECT_FLOAT_EQ(older.getBackgroundMusicVolume(), 0.0f);
  EXPECT_FLOAT_EQ(older.getEffectsVolume(), 0.0f);
  ASSERT_TRUE(std::filesystem::exists(m_sWritable + "dat1.bin"));
  Record().SetSettingBGM(true);
  Record().LoadData();
  EXPECT_FALSE(Record().IsSettingBGM());
  engine::SimpleAudioEngine::end();
}

TEST_F(Title, SettingsForALinkedPlayerShowLogoutAndNoBonus) {
  Record().m_mData["PlayerFacebookID"] = "777";
  g_bTitleTestFacebookLoggedIn = true;
  CDialogSetting* dialog = CDialogSetting::create();
  ASSERT_NE(dialog, nullptr);
  m_pcScene->addChild(dialog, CDialogSetting::TAG, CDialogSetting::TAG);
  EXPECT_EQ(dialog->m_pcLoginBonus, nullptr);
  dialog->MCB_LikeLine();
  ASSERT_EQ(m_vSites.size(), 1u);
  EXPECT_EQ(m_vSites[0], CDialogSetting::SocialPage("line"));
}

TEST_F(Title, WaitCoverSpinsInStepsAndLeaves) {
  CCoverIAP* cover = CCoverIAP::create();
  ASSERT_NE(cover, nullptr);
  m_pcScene->addChild(cover, CCoverIAP::TAG, CCoverIAP::TAG);
  m_harness.advance(0.35f);
  EXPECT_FLOAT_EQ(std::fmod(cover->m_pcSpinner->getRotation(), 45.0f), 0.0f);
  EXPECT_GE(cover->m_pcSpinner->getRotation(), 90.0f);
  cover->RemoveSelf();
  m_harness.advance(0.3f);
  EXPECT_EQ(m_pcScene->getChildByTag(CCoverIAP::TAG), nullptr);
}

// A login that never answers must not lock the screen: the back key lifts the cover, and an
// answer that still comes afterwards goes on without it.
TEST_F(Title, WaitCoverLiftsOnTheBackKeyAndALateAnswerFindsNone) {
  m_pcHUD->DisplayTitleScreen();
  m_pcScene->addChild(CCoverIAP::create(), CCoverIAP::TAG, CCoverIAP::TAG);
  static_cast<CCoverIAP*>(m_pcScene->getChildByTag(CCoverIAP::TAG))->OnKeyBack();
  m_harness.advance(0.3f);
  EXPECT_EQ(m_pcScene->getChildByTag(CCoverIAP::TAG), nullptr);
  Record().OnFacebookLoginDone(ERRORQX::LOGIN_FAILED);
  m_harness.advance(0.3f);
  EXPECT_EQ(m_pcScene->getChildByTag(CCoverIAP::TAG), nullptr);
}

}  // namespace
}  // namespace hftest

namespace hftest {
namespace {

// The login's wait cover goes up with the request and comes down with any answer; only a login
// that brings a new account pays, and the title and an open settings dialog follow it.
TEST_F(Title, LoginCoverComesDownWithEveryAnswerAndANewAccountPaysOnce) {
  m_pcHUD->DisplayTitleScreen();
  Record().m_mData["PlayerCoin"] = 10;
  m_pcHUD->MCB_TitleSetting();
  auto* setting = Dialog<CDialogSetting>(CDialogSetting::TAG);
  ASSERT_NE(setting, nullptr);

  struct Case {
    const char* facebookId;
    int code;
    int coinsAfter;
  };
  const Case cases[] = {
      {"", ERRORQX::LOGIN_FAILED, 10},     // failed: only the cover goes
      {"5001", ERRORQX::SUCCESS, 310},     // a first account: 300 coins
      {"5001", ERRORQX::SUCCESS, 310},     // the same account again: nothing
      {"5002", ERRORQX::SUCCESS, 610},     // another account: 300 again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.facebookId);
    Record().m_sPrevFacebookID = Record().GetPlayerFacebookID();
    m_pcScene->addChild(CCoverIAP::create(), CCoverIAP::TAG, CCoverIAP::TAG);
    Record().m_mData["PlayerFacebookID"] = c.facebookId;
    Record().OnFacebookLoginDone(c.code);
    m_harness.advance(0.3f);
    EXPECT_EQ(m_pcScene->getChildByTag(CCoverIAP::TAG), nullptr);
    EXPECT_EQ(Record().GetPlayerCoin(), c.coinsAfter);
  }
  // The title's button now invites a player who has logged in before.
  EXPECT_EQ(m_pcHUD->Title().m_pcFacebookButton->m_apcStampLabel[0]->getString(), "login lagi yuk gaes!");
  EXPECT_EQ(m_pcHUD->Title().m_pcTitleCoinLabel->getString(), "610");
}

}  // namespace
}  // namespace hftest
