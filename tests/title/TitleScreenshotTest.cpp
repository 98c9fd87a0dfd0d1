// The title screen drawn offscreen with the game's own generated artwork and fonts, a player with
// some progress and a few packs, once the logo and characters have settled; compared with its
// reference picture.
#include <gtest/gtest.h>

#include "game/CTitleScreenLayer.h"
#include "data/CBuildConfig.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/platform/FileUtils.h"
#include "game/CDialogPurchaseHeart.h"
#include "game/CDialogSetting.h"
#include "game/CPuzzleScene.h"
#include "tests/support/ReferenceImage.h"
#include "tests/title/TitleTestSupport.h"

namespace hftest {
namespace {

class TitleScreenshot : public TitleTest {
 protected:
  void SetUp() override {
    TitleTest::SetUp();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    paths.push_back(HF_BUILT_ASSETS_DIR);
    files->setSearchPaths(paths);
    CBuildConfig::Get().EnsureLoaded();
    engine::TextureCache::getInstance()->setTextureArchiveKey(CBuildConfig::Get().TextureArchiveKey());
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // The generated sheets replace the placeholders of the same names.
    for (const char* sheet : CPuzzleScene::SHEETS) frames->removeSpriteFramesFromFile(sheet);
    for (const char* name : {"ui_paket_soal_frame.png", "ui_paket_soal_ads_frame.png", "ui_paket_soal_button_play.png",
                             "ui_paket_soal_button_lock_level.png", "ui_home_fb_connect.png", "ui_home_bar_button.png",
                             "ui_home_button_setting.png", "ui_home_button_view_ads.png", "ui_home_button_gpgs.png",
                             "ui_home_bar_level_content.png"}) {
      frames->removeSpriteFrameByName(name);
    }
    for (const char* sheet : CPuzzleScene::SHEETS) ASSERT_TRUE(frames->addSpriteFramesWithFile(sheet)) << sheet;
    ASSERT_TRUE(frames->addSpriteFramesWithFile("game_efx.plist"));
    CCustomUI::purgeInstance();
    CCustomUI::getInstance()->init();
    m_pcHUD->removeFromParent();
    m_pcHUD = CPuzzleHUD::create();
    m_pcHUD->m_sHooks.m_fnSoundEffect = [](const std::string&) {};
    m_pcHUD->m_sHooks.m_fnIsRewardedVideoReady = [] { return true; };
    m_pcHUD->m_sHooks.m_fnAnalyticsEvent = [](const std::string&, const std::string&, const std::string&,
                                              const std::string&) {};
    m_pcScene->addChild(m_pcHUD.get());
    Record().m_pcHUD = m_pcHUD.get();
  }
};

TEST_F(TitleScreenshot, TitleScreenMatchesItsReference) {
  Record().SetPlayerLevel(2);
  Record().m_mData["PlayerExp"] = Record().GetExpTotalFromLevel(1) + Record().GetExpRequiredFromLevel(2) / 3;
  Record().m_mData["PlayerCoin"] = 1250;
  SetHeartAge(17 * 2100 + 300);
  Record().m_mData["RewardedVideoCount"] = 3;
  AddEntry(1, 1, 1);
  AddEntry(2, 1, 2);
  AddEntry(3, 3, 1);
  Record().PaketSoalStarSet(1, 3);
  Record().PaketSoalStarSet(2, 1);
  m_pcHUD->DisplayTitleScreen();
  m_harness.advance(3.0f);
  ASSERT_EQ(m_pcHUD->Title().m_pcTitleHeartLabel->getString(), "17");

  auto sdl = engine::SdlRenderer::createOffscreen(640, 960);
  ASSERT_NE(sdl, nullptr);
  engine::SdlRenderer* renderer = sdl.get();
  m_harness.director()->setRenderer(std::move(sdl));
  m_harness.step();
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(renderer->readScreen(rgba, w, h));
  EXPECT_TRUE(MatchesReferenceImage("title_screen.png", rgba, w, h));
}

// The dialogs the title opens bring their own art: each is drawn with it from its first frame, and
// once it has settled it looks as its reference does.
TEST_F(TitleScreenshot, TitleDialogsShowTheirArtFromTheFirstFrame) {
  struct Case {
    const char* reference;
    void (CPuzzleHUD::*open)();
    int tag;
  };
  Record().m_mData["PlayerCoin"] = 1250;
  SetHeartAge(17 * 2100 + 300);
  m_pcHUD->DisplayTitleScreen();
  m_harness.advance(3.0f);
  auto sdl = engine::SdlRenderer::createOffscreen(640, 960);
  ASSERT_NE(sdl, nullptr);
  engine::SdlRenderer* renderer = sdl.get();
  m_harness.director()->setRenderer(std::move(sdl));
  for (const Case& c : {Case{"settings_dialog.png", &CPuzzleHUD::MCB_TitleSetting, CDialogSetting::TAG},
                        Case{"heart_dialog.png", &CPuzzleHUD::MCB_TitleBuyHeart, CDialogPurchaseHeart::TAG}}) {
    SCOPED_TRACE(c.reference);
    m_harness.step();
    std::vector<uint8_t> before, first, settled;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->readScreen(before, w, h));

    (m_pcHUD.get()->*c.open)();
    auto* dialog = dynamic_cast<CDialogBase*>(m_pcScene->getChildByTag(c.tag));
    ASSERT_NE(dialog, nullptr);
    // Its art is on the renderer before its first frame is drawn, not decoded in the middle of it.
    auto* framed = dynamic_cast<CDialogFramed*>(dialog);
    ASSERT_NE(framed, nullptr);
    ASSERT_NE(framed->m_pcFrame->getTexture(), nullptr);
    EXPECT_TRUE(framed->m_pcFrame->getTexture()->isReadyToDraw());
    // Half-way through its fade-in the frame is already there, drawn over the title.
    m_harness.advance(CDialogBase::FADE_DURATION / 2);
    ASSERT_TRUE(renderer->readScreen(first, w, h));
    EXPECT_NE(first, before) << "the dialog's first frames show nothing of it";
    m_harness.advance(0.5f);
    ASSERT_TRUE(renderer->readScreen(settled, w, h));
    EXPECT_TRUE(MatchesReferenceImage(c.reference, settled, w, h));

    dialog->OnKeyBack();
    m_harness.advance(0.5f);
    ASSERT_EQ(m_pcScene->getChildByTag(c.tag), nullptr);
  }
}

}  // namespace
}  // namespace hftest
