// The title's dialogs bring their own sprite sheets: loaded when the first dialog using one opens,
// kept while any of them is up, and let go with the last one, so the title holds none of their
// art while no dialog is open.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "game/CDialogPurchaseCoin.h"
#include "game/CDialogPurchaseDiamond.h"
#include "game/CDialogPurchaseHeart.h"
#include "game/CDialogSetting.h"
#include "tests/game_dialogs/DialogTestFixture.h"

namespace dialogtest {
namespace {

using DialogSheets = DialogTest;

TEST_F(DialogSheets, ASheetStaysWhileAnyDialogUsingItIsUpAndGoesWithTheLast) {
  struct Case {
    const char* sheet;
    const char* frame;
    std::function<CDialogFramed*()> open;
  };
  const Case cases[] = {
      {"ui_setting", "ui_setting_frame.png", [] { return CDialogSetting::create(); }},
      {"ui_purchase_heart", "ui_purchase_heart_frame.png", [] { return CDialogPurchaseHeart::create(true); }},
      {"ui_purchase_coin", "ui_purchase_coin_frame.png", [] { return CDialogPurchaseCoin::create(true); }},
      {"ui_purchase_diamond", "ui_purchase_diamond_frame.png", [] { return CDialogPurchaseDiamond::create(true); }},
  };
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  engine::TextureCache* textures = engine::TextureCache::getInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    const std::string plist = std::string(c.sheet) + ".plist", texture = std::string(c.sheet) + ".pvr.ccz";
    auto loaded = [&] {
      return frames->isSpriteFramesWithFileLoaded(plist) && frames->hasSpriteFrame(c.frame) &&
             textures->getTextureForKey(texture) != nullptr;
    };
    // The title shows none of a dialog's art until one opens.
    EXPECT_FALSE(frames->hasSpriteFrame(c.frame));
    EXPECT_EQ(textures->getTextureForKey(texture), nullptr);

    CDialogFramed* first = c.open();
    CDialogFramed* second = c.open();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    m_pcScene->addChild(first, 100, 100);
    m_pcScene->addChild(second, 101, 101);
    EXPECT_TRUE(loaded());
    EXPECT_EQ(second->m_pcFrame->getTexture(), textures->getTextureForKey(texture));

    first->OnKeyBack();
    m_harness->advance(0.5f);
    ASSERT_EQ(m_pcScene->getChildByTag(100), nullptr);
    EXPECT_TRUE(loaded()) << "the first dialog closed took the sheet from under the second";

    second->OnKeyBack();
    m_harness->advance(0.5f);
    ASSERT_EQ(m_pcScene->getChildByTag(101), nullptr);
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded(plist));
    EXPECT_FALSE(frames->hasSpriteFrame(c.frame));
    EXPECT_EQ(textures->getTextureForKey(texture), nullptr);
  }
}

}  // namespace
}  // namespace dialogtest
