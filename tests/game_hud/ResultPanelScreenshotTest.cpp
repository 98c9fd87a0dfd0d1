// The result panel drawn offscreen once its count-up, stars and buttons are done, compared with
// its reference picture. Every frame of the panel is a flat colour of its own, so a part that
// moves, goes missing or changes size shows in the picture.
#include <gtest/gtest.h>

#include "game/CRoundResultPanel.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/platform/Director.h"
#include "tests/game_hud/HudTestSupport.h"
#include "tests/support/ReferenceImage.h"

namespace hftest {
namespace {

class ResultPanelScreenshot : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    const struct {
      const char* m_pcName;
      uint8_t m_aColour[3];
      float m_fWidth, m_fHeight;
    } frames[] = {
        {"ui_play_complete_logo.png", {240, 120, 40}, 420, 110},
        {"ui_play_complete_background_glow.png", {60, 60, 120}, 560, 420},
        {"ui_play_complete_char_zubo.png", {90, 200, 90}, 200, 240},
        {"ui_play_complete_frame.png", {150, 90, 50}, 520, 420},
        {"ui_play_complete_star.png", {250, 220, 30}, 90, 90},
        {"ui_play_complete_button_share.png", {40, 140, 230}, 120, 120},
        {"ui_play_complete_button_home.png", {230, 70, 70}, 120, 120},
        {"ui_play_complete_button_replay.png", {70, 200, 120}, 150, 150},
        {"ui_play_complete_button_video_ads.png", {200, 100, 220}, 260, 80},
    };
    for (const auto& f : frames) {
      const int w = static_cast<int>(f.m_fWidth), h = static_cast<int>(f.m_fHeight);
      std::vector<uint8_t> pixels;
      pixels.reserve(static_cast<size_t>(w * h * 4));
      for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), {f.m_aColour[0], f.m_aColour[1], f.m_aColour[2], 255});
      engine::Image image;
      ASSERT_TRUE(image.initWithRawData(std::move(pixels), w, h));
      engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(image, f.m_pcName);
      engine::SpriteFrameCache::getInstance()->addSpriteFrame(
          engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, f.m_fWidth, f.m_fHeight)), f.m_pcName);
    }
    // The HUD is rebuilt so that it picks up the coloured frames.
    m_pcHUD->removeFromParent();
    m_pcHUD = CPuzzleHUD::create();
    m_pcHUD->m_sHooks.m_fnSoundEffect = [](const std::string&) {};
    m_pcHUD->m_sHooks.m_fnSoundEffectOld = [](const std::string&) {};
    m_pcHUD->m_sHooks.m_fnIsRewardedVideoReady = [] { return true; };
    m_pcScene->addChild(m_pcHUD.get());
  }
};

TEST_F(ResultPanelScreenshot, FinishedPanelMatchesItsReference) {
  StartRound({"kata", "buku"});
  m_pcHUD->PerformPlaying();
  m_harness.advance(1.0f);
  Model().m_iCycleCount = 1;
  Record().m_iLastScore = 164;
  Record().m_iLastBestScore = 120;
  Record().m_iLastStars = 2;
  Record().m_bLevelUp = false;
  Record().m_mData["RewardedVideoCount"] = 2;
  m_pcHUD->DisplayGameOver();
  // Everything moving has settled after eight seconds (the particle sparkle is left out).
  m_harness.advance(8.0f);
  m_pcHUD->DestroyContent();
  ASSERT_EQ(Text(m_pcHUD->Result().m_pcResultScoreLabel), "164");

  auto sdl = engine::SdlRenderer::createOffscreen(640, 960);
  ASSERT_NE(sdl, nullptr);
  engine::SdlRenderer* renderer = sdl.get();
  m_harness.director()->setRenderer(std::move(sdl));
  m_harness.step();
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(renderer->readScreen(rgba, w, h));
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 960);
  EXPECT_TRUE(MatchesReferenceImage("result_panel.png", rgba, w, h));
}

}  // namespace
}  // namespace hftest
