// The generated content as the game loads it: through the engine's file search, texture cache
// (with the build's archive key), sprite-frame cache, animation cache and particle systems.
#include <gtest/gtest.h>

#include "ContentTestSupport.h"
#include "data/CBuildConfig.h"
#include "engine/actions/Animation.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/AnimationCacheLoader.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "tests/support/HeadlessHarness.h"

using content_test::Manifest;

namespace {

// Loads the built assets through the engine's own caches and compares the results with the
// manifest. SetUp reads the build configuration, adds the assets folder to the file search and
// hands the archive key to the texture cache; after that the tests can use bare file names. The
// harness is a member, so it exists before SetUp and outlives TearDown. Names come from the
// manifest, so newly generated content is covered without touching the tests.
class ContentInEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come first, since the key set below is read from this configuration.
    ASSERT_TRUE(CBuildConfig::Get().LoadFromFile(HF_CONTENT_CONFIG));
    engine::FileUtils::getInstance()->addSearchPath(HF_BUILT_ASSETS_DIR);
    engine::TextureCache::getInstance()->setTextureArchiveKey(CBuildConfig::Get().TextureArchiveKey());
  }
  // The texture cache is a shared instance, so the key is cleared to keep it out of later tests.
  void TearDown() override { engine::TextureCache::getInstance()->setTextureArchiveKey({}); }

  hftest::HeadlessHarness harness;
};

}  // namespace

TEST_F(ContentInEngine, EverySheetLoadsAndEveryFrameResolvesAtItsSize) {
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  const Json::Value& sheets = Manifest()["sheets"];
  for (const std::string& sheetName : sheets.getMemberNames()) {
    SCOPED_TRACE(sheetName);
    ASSERT_TRUE(frames->addSpriteFramesWithFile(sheetName));
    // Finds the texture by the file name the manifest gives, so adding the sheet must also have
    // loaded it under that key.
    engine::Texture2D* texture = engine::TextureCache::getInstance()->getTextureForKey(sheets[sheetName]["texture"].asString());
    ASSERT_NE(texture, nullptr);
    for (const std::string& frameName : sheets[sheetName]["frames"].getMemberNames()) {
      engine::SpriteFrame* frame = frames->getSpriteFrameByName(frameName);
      ASSERT_NE(frame, nullptr) << frameName;
      // Frames are looked up by name alone, and sheets pile up in the cache as the loop goes on.
      // Comparing textures catches a name that resolves to a frame of another sheet.
      EXPECT_EQ(frame->getTexture(), texture) << frameName;
      EXPECT_EQ(frame->getRectInPixels().size.width, sheets[sheetName]["frames"][frameName]["size"][0].asFloat()) << frameName;
      EXPECT_EQ(frame->getRectInPixels().size.height, sheets[sheetName]["frames"][frameName]["size"][1].asFloat()) << frameName;
    }
  }
}

TEST_F(ContentInEngine, CoinAnimationAndImagesLoad) {
  // The animation refers to its frames by name, so their sheet has to be in the frame cache before
  // the animation file is read.
  ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game_efx.plist"));
  ASSERT_TRUE(engine::AnimationCacheLoader::addAnimationsWithFile("dict_animation.xml"));
  engine::Animation* coin = engine::AnimationCache::getInstance()->getAnimation("coin_tap");
  ASSERT_NE(coin, nullptr);
  // Comparing with the manifest's count shows up frames that were dropped while loading.
  EXPECT_EQ(coin->getFrames().size(),
            Manifest()["animations"]["dict_animation.xml"]["animations"]["coin_tap"]["frames"].size());
  for (const std::string& name : Manifest()["images"].getMemberNames()) {
    EXPECT_NE(engine::TextureCache::getInstance()->addImage(name), nullptr) << name;
  }
  for (const std::string& name : Manifest()["textures"].getMemberNames()) {
    EXPECT_NE(engine::TextureCache::getInstance()->addImage(name), nullptr) << name;
  }
}

TEST_F(ContentInEngine, ParticleSettingsMakeParticleSystemsWithTheirTextures) {
  for (const std::string& name : Manifest()["particle_settings"].getMemberNames()) {
    SCOPED_TRACE(name);
    engine::ParticleSystem* system = engine::ParticleSystem::create(name);
    ASSERT_NE(system, nullptr);
    // A system could be created without its image, so the texture is checked separately.
    EXPECT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTotalParticles(), Manifest()["particle_settings"][name]["maxParticles"].asInt());
  }
}
