/*
 * Swaps the hooks that the title screen and its dialogs call for lambdas over the test's own
 * state, so a test sets up the record, acts on the HUD and then reads widgets or recorded calls.
 * SetUp puts the dialog services and placeholder frames in place before the base fixture runs, and
 * sets the HUD's own hooks after it. The helpers write straight into the record's map, which the
 * HUD shows once it is told to display or refresh. The services are static and several capture the
 * fixture, so TearDown has to reset them.
 */
#pragma once
// The HUD with its title screen on a headless scene: every frame the title, the pack list and the
// economy dialogs use exists as a placeholder of the artwork's size, the Facebook login state is
// the test's, and dialog sounds are recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/CTitleScreenLayer.h"
#include "app/CRecordWiring.h"
#include "game/CDialogPurchaseHeart.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "game/CDialogBase.h"
#include "game/CPanelPaketSoalList.h"
#include "tests/game_hud/HudTestSupport.h"

namespace hftest {

// Inline, so the test files including this header share one flag. It outlives each test, which is
// why SetUp clears it.
inline bool g_bTitleTestFacebookLoggedIn = false;

class TitleTest : public HudTest {
 protected:
  void SetUp() override {
    CRecordWiring::Install();  // the record reaches the bridges and the screens as in the game
    g_bTitleTestFacebookLoggedIn = false;
    CPanelPaketSoalList::s_fnFacebookLoggedIn = [] { return g_bTitleTestFacebookLoggedIn; };
    // Starting from fresh services drops whatever an earlier test assigned; only those set below
    // differ from the defaults.
    CDialogBase::s_sServices = SDialogServices();
    CDialogBase::s_sServices.m_fnSoundEffect = [this](const std::string& file) { m_vDialogSounds.push_back(file); };
    CDialogBase::s_sServices.m_fnGoToSite = [this](const std::string& url) { m_vSites.push_back(url); };
    CDialogBase::s_sServices.m_fnAnalyticsEvent = [](const std::string&, const std::string&, const std::string&,
                                                     const std::string&) {};
    // Read at each call, so a test can change m_bVideoReady while a dialog is open.
    CDialogBase::s_sServices.m_fnIsRewardedVideoReady = [this] { return m_bVideoReady; };
    AddFrames();
    HudTest::SetUp();
    m_pcHUD->m_sHooks.m_fnSceneTriggerToPlay = [this](int mode, int pack) {
      m_vRounds.push_back(std::to_string(mode) + ":" + std::to_string(pack));
    };
    m_pcHUD->m_sHooks.m_fnAnalyticsEvent = [](const std::string&, const std::string&, const std::string&,
                                              const std::string&) {};
    m_pcHUD->m_sHooks.m_fnIsRewardedVideoReady = [this] { return m_bVideoReady; };
    // The record gets a bare pointer: a fixture that replaces m_pcHUD must set this again.
    Record().m_pcHUD = m_pcHUD.get();
  }
  void TearDown() override {
    // Cleared before the base tears down, so the record is not left pointing at a HUD that is
    // going away.
    Record().m_pcHUD = nullptr;
    CDialogBase::s_sServices = SDialogServices();
    HudTest::TearDown();
  }

  // The texture is only 16 by 16 pixels, but the last Size gives the frame its original size, so
  // layout sees 560 by 740 for a dialog frame. A failed ASSERT leaves only this function; SetUp
  // goes on.
  static void AddFrame(const char* name, float width, float height) {
    engine::Image image;
    ASSERT_TRUE(image.initWithRawData(std::vector<uint8_t>(16 * 16 * 4, 200), 16, 16));
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(image, "title_placeholder");
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(
        engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, 16, 16), false, engine::Vec2::ZERO,
                                               engine::Size(width, height)),
        name);
  }
  static void AddFrames() {
    AddFrame("ui_paket_soal_frame.png", 633, 138);
    AddFrame("ui_paket_soal_ads_frame.png", 633, 191);
    AddFrame("ui_paket_soal_button_play.png", 90, 90);
    AddFrame("ui_paket_soal_button_lock_level.png", 90, 90);
    AddFrame("ui_purchase_heart_frame.png", 560, 740);
    AddFrame("ui_purchase_coin_frame.png", 560, 740);
    AddFrame("ui_purchase_diamond_frame.png", 560, 740);
    AddFrame("ui_setting_frame.png", 560, 740);
    for (const char* name : {"ui_purchase_heart_button_buy.png", "ui_purchase_diamond_button_buy.png",
                             "ui_purchase_coin_button_buy.png", "ui_purchase_heart_button_close.png",
                             "ui_purchase_coin_button_close.png", "ui_purchase_diamond_button_close.png",
                             "ui_setting_button_close.png", "ui_setting_button_on.png", "ui_setting_button_off.png",
                             "ui_setting_button_login_facebook.png", "ui_setting_button_logout_facebook.png",
                             "ui_home_fb_connect.png", "ui_home_bar_button.png", "ui_home_button_setting.png",
                             "ui_home_button_view_ads.png", "ui_home_button_gpgs.png", "ui_home_bar_level_content.png"}) {
      AddFrame(name, 80, 60);
    }
  }

  CPanelPaketSoalList* Panel() { return m_pcHUD->Title().m_pcPanelPaketSoal; }
  // A catalogue entry as the server lists it.
  void AddEntry(int id, int level, int order, int type = 1, const std::string& promoteUrl = "") {
    // Numbers are stored as text: AddEntry(3, 3, 1) files level "3" and order_number "1" under key
    // "3". Using an id again replaces its entry.
    engine::ValueMap entry;
    entry["level"] = std::to_string(level);
    entry["order_number"] = std::to_string(order);
    entry["name"] = "Paket " + std::to_string(id);
    entry["type"] = std::to_string(type);
    entry["promote_name"] = "Promo " + std::to_string(id);
    entry["promote_url"] = promoteUrl;
    Record().m_mCategoryList[std::to_string(id)] = entry;
  }
  // Hearts regenerated for `age` seconds.
  void SetHeartAge(int age, int bonus = 0) {
    // The record keeps a moment, not a heart count. At 2100 seconds a heart, an age of 12 * 2100 +
    // 60 with a bonus of 2 shows as 14.
    Record().m_mData["PlayerHeartTime"] = m_iClock - age;
    Record().m_mData["PlayerHeartBonus"] = bonus;
  }
  // A position is in the parent's space, so the parent converts it; the node must have one.
  static engine::Vec2 World(engine::Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
  }
  template <typename T>
  T* Dialog(int tag) {
    // Null both when no child has the tag and when it is of another type.
    return dynamic_cast<T*>(m_pcScene->getChildByTag(tag));
  }

  bool m_bVideoReady = false;
  std::vector<std::string> m_vDialogSounds;
  std::vector<std::string> m_vSites;
  std::vector<std::string> m_vRounds;
};

}  // namespace hftest
