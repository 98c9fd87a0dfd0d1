/*
 * Supplies the fixture on which the HUD tests build: a headless scene with a live CPuzzleHUD,
 * placeholder art and sound hooks that write to vectors. SetUp registers the sprite frames before
 * it creates the HUD, then hooks up the sounds and adds the HUD to the running scene. Tests that
 * need a board also call AddTileFrames, which reuses the texture cached by SetUp. StartRound takes
 * a word list through the model to a visible strip, and the small accessors read the result back
 * from the model and the labels.
 */
#pragma once
// A round model with its pack, a headless Director and a HUD over the whole 640 x 960 design area
// on the running scene. Every frame the HUD and the result panel use exists as a small placeholder
// (the sheets themselves are generated art); sounds, scene calls and service calls are recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Image.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"
#include "engine/scene/TextureCache.h"
#include "game/CPuzzleHUD.h"
#include "tests/game_model/ModelTestSupport.h"
#include "tests/support/HeadlessHarness.h"
#include "ui/CCustomUI.h"
#include "ui/CMenuItemSpriteBounce.h"

namespace hftest {

// The scene is held as a plain pointer, while the HUD is held by a RefPtr and so outlives its
// removal from the scene until the fixture lets go.
class HudTest : public RoundModelTest {
 protected:
  void SetUp() override {
    RoundModelTest::SetUp();
    CCustomUI::getInstance()->init();
    engine::Image image;
    // The buffer is 16 * 16 * 4 = 1024 bytes, four per pixel, all 255.
    ASSERT_TRUE(image.initWithRawData(std::vector<uint8_t>(16 * 16 * 4, 255), 16, 16));
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(image, "hud_placeholder");
    ASSERT_NE(texture, nullptr);
    for (const char* name :
         {"ui_gameplay_hud_frame_center.png", "ui_gameplay_hud_frame_top.png", "ui_gameplay_hud_button_pause.png",
          "ui_gameplay_hud_button_exit.png", "game_efx_coin_01.png", "game_score.png", "ui_play_complete_logo.png",
          "ui_play_complete_background_glow.png", "ui_play_complete_char_zubo.png", "ui_play_complete_frame.png",
          "ui_play_complete_star.png", "ui_play_complete_button_share.png", "ui_play_complete_button_home.png",
          "ui_play_complete_button_replay.png", "ui_play_complete_button_video_ads.png", "dummy.png"}) {
      // The frame covers the 16 x 16 texture but is given a size of 80 x 60, so layout works with
      // a size that differs from the texture's.
      engine::SpriteFrame* frame = engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, 16, 16), false,
                                                                          engine::Vec2::ZERO, engine::Size(80, 60));
      engine::SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
    }
    m_pcScene = m_harness.runEmptyScene();
    m_pcHUD = CPuzzleHUD::create();
    ASSERT_NE(m_pcHUD.get(), nullptr);
    m_pcHUD->m_sHooks.m_fnSoundEffect = [this](const std::string& file) { m_vSounds.push_back(file); };
    m_pcHUD->m_sHooks.m_fnSoundEffectOld = [this](const std::string& file) { m_vOldSounds.push_back(file); };
    m_pcScene->addChild(m_pcHUD.get());
  }
  void TearDown() override {
    // A failed ASSERT in SetUp skips the test body but still runs TearDown, so the HUD may be null
    // here.
    if (m_pcHUD) m_pcHUD->removeFromParent();
    m_pcHUD = nullptr;
    CCustomUI::purgeInstance();
    RoundModelTest::TearDown();
  }

  // The board's tiles at their sheet size, on the placeholder texture.
  static void AddTileFrames() {
    std::vector<std::string> names = {"tile_empty.png", "tile_balloon.png", "ui_gameplay_background2.png"};
    for (char c = 'a'; c <= 'z'; ++c) names.push_back(std::string("tile_") + c + ".png");
    for (const char* special :
         {"bomb", "heart", "coin_single", "coin_multi", "score_single", "score_multi", "start", "continue"}) {
      names.push_back(std::string("tile_zpecial_") + special + ".png");
    }
    // The lookup uses the key under which SetUp cached the image, so SetUp has to run first.
    engine::Texture2D* texture = engine::TextureCache::getInstance()->getTextureForKey("hud_placeholder");
    ASSERT_NE(texture, nullptr);
    for (const std::string& name : names) {
      engine::SpriteFrameCache::getInstance()->addSpriteFrame(
          engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, 16, 16), false, engine::Vec2::ZERO,
                                                 engine::Size(140, 150)),
          name);
    }
  }

  // A prepared round of the words, its strip shown.
  void StartRound(const std::vector<std::string>& words) {
    AddPack(1, 1, words);
    // A failing ASSERT leaves only this helper; the calling test carries on with its next line.
    ASSERT_TRUE(Prepare(1));
    Model().PAD_QuestionPrepare();
    m_pcHUD->PrepareToPlay();
    m_pcHUD->QuestionShow();
  }

  // This is the live queue, not a copy: tests mark entries through it, and after a cycle or shift
  // the same index names another entry.
  std::vector<SQuestionAlphabet>& Queue() { return Model().m_vQuestionAlphabets; }
  int Score() { return Model().m_sActiveData.GetScore(); }
  int Coins() { return Model().m_sActiveData.GetCoin(); }
  static std::string Text(engine::Label* label) { return label ? label->getString() : std::string("<none>"); }

  HeadlessHarness m_harness;
  engine::Scene* m_pcScene = nullptr;
  engine::RefPtr<CPuzzleHUD> m_pcHUD;
  std::vector<std::string> m_vSounds;
  std::vector<std::string> m_vOldSounds;
};

}  // namespace hftest
