// The art the build generates carries every frame the tiles ask for and every texture the
// particle table names, under exactly those names.
#include <gtest/gtest.h>

#include "data/CBuildConfig.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "game/CEntityHelper.h"
#include "game/CParticleData.h"
#include "game/TileKinds.h"
#include "tests/support/HeadlessHarness.h"
#include "ui/CCustomUI.h"

namespace hftest {
namespace {

// Puts the art made by the build through the game's own helpers, so that a missing or misnamed
// asset fails here. SetUp loads the build configuration, then sets the search path and archive
// key, then loads the sheet and readies the UI; TearDown clears the key and purges the singletons.
// One test walks the tile kind table and the other the particle ids.
class ShippedTileArt : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CBuildConfig::Get().EnsureLoaded());
    engine::FileUtils::getInstance()->addSearchPath(HF_BUILT_ASSETS_DIR);
    // The key comes from the configuration loaded above and is in place before the sheet and
    // particle textures are loaded.
    engine::TextureCache::getInstance()->setTextureArchiveKey(CBuildConfig::Get().TextureArchiveKey());
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui_gameplay_tile.plist"));
    CCustomUI::getInstance()->init();
  }
  void TearDown() override {
    engine::TextureCache::getInstance()->setTextureArchiveKey({});
    CEntityHelper::purgeInstance();
    CCustomUI::purgeInstance();
  }

  HeadlessHarness m_harness;
};

TEST_F(ShippedTileArt, EveryTileKindFindsItsFrameInThePuzzleSheet) {
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  for (const char* name : {"tile_empty.png", "tile_balloon.png"}) EXPECT_TRUE(frames->hasSpriteFrame(name)) << name;
  std::vector<K_TILE_TYPE> types;
  for (const STileKind& kind : CTileKinds::All()) {
    // The last type is inclusive: a kind whose first and last types are equal adds one entry.
    for (int t = kind.m_eType; t <= kind.m_eLastType; ++t) types.push_back(static_cast<K_TILE_TYPE>(t));
  }
  for (K_TILE_TYPE type : types) {
    const std::string name = CEntityHelper::TileFrameName(type);
    SCOPED_TRACE(name);
    ASSERT_TRUE(frames->hasSpriteFrame(name));
    engine::RefPtr<engine::Node> holder = engine::Node::create();
    engine::Node* content = CEntityHelper::getInstance()->CreateTileContentForHolder(holder.get(), type, engine::Vec2());
    // A type without a picture still yields a plain node, so the cast is what proves a sprite was
    // made.
    auto* sprite = dynamic_cast<engine::Sprite*>(content);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames->getSpriteFrameByName(name)));
  }
}

TEST_F(ShippedTileArt, EveryParticleSettingGetsItsTexture) {
  for (int id = 0; id < PAR_ID_COUNT; ++id) {
    SCOPED_TRACE(CParticleData::GetParticleData(static_cast<PAR_ID>(id))->textureFileName);
    engine::RefPtr<engine::ParticleSystem> system = CParticleData::CreateParticleSystem(static_cast<PAR_ID>(id));
    ASSERT_NE(system.get(), nullptr);
    // A system is created even when its texture is missing, so the check above is not enough.
    EXPECT_NE(system->getTexture(), nullptr);
  }
}

}  // namespace
}  // namespace hftest
