// What tile holders show, and the particle settings of the puzzle screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Image.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"
#include "engine/scene/TextureCache.h"
#include "game/CEntityHelper.h"
#include "game/CParticleData.h"
#include "tests/support/HeadlessHarness.h"
#include "tests/support/ScopedTempDir.h"
#include "ui/CCustomUI.h"

namespace hftest {
namespace {

// The tile frames as the puzzle screen's sheet has them: 140 x 150 pixels each, every one its own
// rectangle of one small texture so that a wrong name shows a wrong rectangle.
class TileVisuals : public ::testing::Test {
 protected:
  // Dividing the size by s keeps size times scale at 640 x 960: a scale of 2 gives 320 x 480.
  explicit TileVisuals(float s = 1.0f) : m_harness(engine::Size(640 / s, 960 / s), s) {}

  void SetUp() override {
    CCustomUI::getInstance()->init();
    engine::Image image;
    // Four bytes a pixel, all 255: the picture itself is uniform, so frames can be told apart by
    // their rectangles but not by their colours.
    ASSERT_TRUE(image.initWithRawData(std::vector<uint8_t>(64 * 64 * 4, 255), 64, 64));
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(image, "tiles");
    ASSERT_NE(texture, nullptr);
    std::vector<std::string> names = {"tile_empty.png", "tile_balloon.png"};
    for (char c = 'a'; c <= 'z'; ++c) names.push_back(std::string("tile_") + c + ".png");
    for (const char* special : {"bomb", "heart", "coin_single", "coin_multi", "score_single", "score_multi", "start"}) {
      names.push_back(std::string("tile_zpecial_") + special + ".png");
    }
    // 35 names in all: 2 plain tiles, 26 letters and 7 specials. Eight go to a row, so tile_q.png,
    // at index 18, gets the 1 x 1 rectangle at (2, 2), and the last, index 34, gets (2, 4), well
    // inside the 64 x 64 texture. The 140 x 150 original size is given separately, so layout sees
    // a full tile.
    for (size_t i = 0; i < names.size(); ++i) {
      engine::SpriteFrame* frame = engine::SpriteFrame::createWithTexture(
          texture, engine::Rect(static_cast<float>(i % 8), static_cast<float>(i / 8), 1, 1), false, engine::Vec2::ZERO, engine::Size(140, 150));
      engine::SpriteFrameCache::getInstance()->addSpriteFrame(frame, names[i]);
    }
    m_holder = engine::Node::create();
    // Half of this is (80, 100), the centre that the tests below pass in or expect.
    m_holder->setContentSize(engine::Size(160, 200));
  }
  void TearDown() override {
    // Drops the fixture's reference to the holder before the singletons that filled it are purged.
    m_holder = nullptr;
    CEntityHelper::purgeInstance();
    CCustomUI::purgeInstance();
  }

  // False for a null node or one that is not a sprite, since the cast then gives null. Otherwise
  // the sprite's frame is compared with the cached one of that name.
  static bool Shows(engine::Node* node, const std::string& frameName) {
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    return sprite && sprite->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
  }

  // Declared ahead of m_holder, so it is built first and destroyed last; swapping the two would
  // let the holder outlive the harness.
  HeadlessHarness m_harness;
  engine::RefPtr<engine::Node> m_holder;
};

TEST_F(TileVisuals, EachTypeShowsItsFrameAsTheHoldersContent) {
  // Letters are types 0 to 25 in alphabetical order, so 16 is 'a' + 16 = 'q'. The specials follow
  // from 26 on.
  const struct {
    int m_iType;
    const char* m_pcFrame;
  } cases[] = {{0, "tile_a.png"},
               {16, "tile_q.png"},
               {25, "tile_z.png"},
               {26, "tile_zpecial_bomb.png"},
               {27, "tile_zpecial_heart.png"},
               {28, "tile_zpecial_coin_single.png"},
               {29, "tile_zpecial_coin_multi.png"},
               {30, "tile_zpecial_score_single.png"},
               {31, "tile_zpecial_score_multi.png"},
               {32, "tile_zpecial_start.png"},
               {33, "tile_zpecial_start.png"}};  // the continue tile looks like the start tile
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m_pcFrame);
    // Each round starts with a bare holder, so the lookup by tag 10 below can find nothing but
    // this round's content.
    m_holder->removeAllChildren();
    K_TILE_TYPE type = static_cast<K_TILE_TYPE>(c.m_iType);
    engine::Node* content =
        CEntityHelper::getInstance()->CreateTileContentForHolder(m_holder.get(), type, engine::Vec2(80, 100));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(m_holder->getChildByTag(10), content);
    EXPECT_EQ(content->getLocalZOrder(), 10);
    EXPECT_EQ(content->getPosition(), engine::Vec2(80, 100));
    EXPECT_TRUE(Shows(content, c.m_pcFrame));
  }
}

// Three degrees of trouble: a spent tile adds nothing and returns null, a type outside the table
// gets an empty node under the usual tag, and a known type whose frame is gone still gets a node.
TEST_F(TileVisuals, SpentUnknownAndUnloadedTypesNeverLeaveAHolderBroken) {
  K_TILE_TYPE spent = K_TILE_TYPE_SPENT;
  EXPECT_EQ(CEntityHelper::getInstance()->CreateTileContentForHolder(m_holder.get(), spent, engine::Vec2()), nullptr);
  EXPECT_EQ(m_holder->getChildrenCount(), 0u);

  K_TILE_TYPE unknown = static_cast<K_TILE_TYPE>(40);
  engine::Node* empty = CEntityHelper::getInstance()->CreateTileContentForHolder(m_holder.get(), unknown, engine::Vec2());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(dynamic_cast<engine::Sprite*>(empty), nullptr) << "an empty node, not a picture";
  EXPECT_EQ(m_holder->getChildByTag(10), empty);

  // A sheet that failed to load must not cost the round its tile.
  engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("tile_k.png");
  // Without this the empty node from the step above would still answer to tag 10 and satisfy the
  // last check by itself.
  m_holder->removeAllChildren();
  // Type 10 is 'a' + 10 = 'k', the letter whose frame was just removed.
  K_TILE_TYPE k = static_cast<K_TILE_TYPE>(10);
  EXPECT_NE(CEntityHelper::getInstance()->CreateTileContentForHolder(m_holder.get(), k, engine::Vec2()), nullptr);
  EXPECT_NE(m_holder->getChildByTag(10), nullptr);
}

TEST_F(TileVisuals, DistractorIsTheCapitalLetterOnAnEmptyTile) {
  K_TILE_TYPE q = static_cast<K_TILE_TYPE>(16);
  // The answer gets a holder of its own, so that it and the distractor exist side by side, each as
  // the content of its holder.
  engine::RefPtr<engine::Node> answerHolder = engine::Node::create();
  engine::Node* answer = CEntityHelper::getInstance()->CreateTileContentForHolder(answerHolder.get(), q, engine::Vec2());
  engine::Node* distractor =
      CEntityHelper::getInstance()->CreateTileDistractForHolder(m_holder.get(), q, engine::Vec2(80, 100), true);
  ASSERT_NE(distractor, nullptr);
  EXPECT_EQ(m_holder->getChildByTag(10), distractor);
  EXPECT_EQ(distractor->getLocalZOrder(), 10);
  EXPECT_EQ(distractor->getPosition(), engine::Vec2(80, 100));
  EXPECT_TRUE(Shows(distractor, "tile_empty.png"));
  EXPECT_TRUE(Shows(answer, "tile_q.png")) << "the answer tile of the same letter shows its picture";
  // The letter is a child of the tile, so cascading is what carries a fade or tint of the tile on
  // to it.
  EXPECT_TRUE(distractor->isCascadeOpacityEnabled());
  EXPECT_TRUE(distractor->isCascadeColorEnabled());

  ASSERT_EQ(distractor->getChildrenCount(), 1u);
  auto* label = dynamic_cast<engine::Label*>(distractor->getChildren().front());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "Q");
  // 70 and 75 are half of the frame's 140 x 150 original size. The letter is nudged off that
  // centre by +3 and -9, to (73, 66).
  EXPECT_EQ(label->getPosition(), engine::Vec2(70 + 3, 75 - 9));
  EXPECT_EQ(label->getTextColor(), CCustomUI::getInstance()->m_fdDistractLetter.fontFillColor);

  // The last argument picks the letter's font definition: true gave the usual colour above, false
  // gives the alternative one.
  engine::Node* other =
      CEntityHelper::getInstance()->CreateTileDistractForHolder(answerHolder.get(), q, engine::Vec2(), false);
  ASSERT_NE(other, nullptr);
  auto* otherLabel = dynamic_cast<engine::Label*>(other->getChildren().front());
  EXPECT_EQ(otherLabel->getTextColor(), CCustomUI::getInstance()->m_fdDistractLetterAlt.fontFillColor);

  m_holder->removeAllChildren();
  // -1 and 26 lie just outside the letters' range of 0 to 25, and 32 is the start tile. The holder
  // was emptied first, so the count of 0 below shows that a refused type leaves no node behind.
  for (int type : {-1, 26, 32}) {
    K_TILE_TYPE notALetter = static_cast<K_TILE_TYPE>(type);
    EXPECT_EQ(CEntityHelper::getInstance()->CreateTileDistractForHolder(m_holder.get(), notALetter, engine::Vec2(), true),
              nullptr);
  }
  EXPECT_EQ(m_holder->getChildrenCount(), 0u);
}

TEST(ParticleTable, HoldsTheNineSettingsWithTheirTellingValues) {
  // Rows stand in the order of the PAR_ID values, as the loop uses the id as index. An id added
  // without a row here leaves a zeroed entry with a null texture name, which fails the comparison;
  // a row too many does not compile.
  const struct {
    const char* m_pcTexture;
    int m_iParticles;
    // -1 marks a setting that emits without end; the others are seconds.
    float m_fDuration;
    // 0 is motion under gravity and 1 is motion by radius, the mode the next test sees on the burn
    // setting.
    int m_iEmitter;
    // The pair 1, 771 arrives in a system as ALPHA_PREMULTIPLIED, and 770, 1 counts as additive.
    int m_iBlendSrc, m_iBlendDst;
  } cases[PAR_ID_COUNT] = {
      {"par_firefly.pvr.ccz", 15, -1.0f, 0, 1, 771},
      {"par_win_firework.pvr.ccz", 256, -1.0f, 0, 770, 1},
      {"par_win_firework.pvr.ccz", 256, -1.0f, 0, 770, 1},
      {"par_bead_burn.pvr.ccz", 60, 0.1f, 1, 770, 1},
      {"par_bead_smoke.pvr.ccz", 10, 0.15f, 1, 770, 771},
      {"par_bead_transform_star.pvr.ccz", 100, 0.2f, 0, 770, 1},
      {"par_bead_transform_stripe.pvr.ccz", 100, 0.2f, 0, 770, 1},
      {"par_burst_star_circle.pvr.ccz", 256, 0.01f, 0, 770, 1},
      {"par_portal_pass.pvr.ccz", 6, 0.15f, 1, 770, 1},
  };
  for (int id = 0; id < PAR_ID_COUNT; ++id) {
    SCOPED_TRACE(id);
    const SParticleData* d = CParticleData::GetParticleData(static_cast<PAR_ID>(id));
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->textureFileName, cases[id].m_pcTexture);
    EXPECT_EQ(d->maxParticles, cases[id].m_iParticles);
    EXPECT_FLOAT_EQ(d->duration, cases[id].m_fDuration);
    EXPECT_EQ(d->emitterType, cases[id].m_iEmitter);
    EXPECT_EQ(d->blendFuncSource, cases[id].m_iBlendSrc);
    EXPECT_EQ(d->blendFuncDestination, cases[id].m_iBlendDst);
  }
  const SParticleData* spark = CParticleData::GetParticleData(PAR_ID_OBJECTIVE_REFRESH);
  EXPECT_FLOAT_EQ(spark->speed, 90.0f);
  EXPECT_FLOAT_EQ(spark->angleVariance, 360.0f);
  // Particles leave within 20 degrees of 90, so between 70 and 110, and the negative gravity pulls
  // them back.
  const SParticleData* fountain = CParticleData::GetParticleData(PAR_ID_FOUNTAIN);
  EXPECT_FLOAT_EQ(fountain->angle, 90.0f);
  EXPECT_FLOAT_EQ(fountain->angleVariance, 20.0f);
  EXPECT_FLOAT_EQ(fountain->speed, 520.0f);
  EXPECT_FLOAT_EQ(fountain->gravityy, -960.0f);
  const SParticleData* star = CParticleData::GetParticleData(PAR_ID_TRANSFORM_STAR);
  const SParticleData* stripe = CParticleData::GetParticleData(PAR_ID_TRANSFORM_STRIPE);
  EXPECT_FLOAT_EQ(star->speed, 250.0f);
  EXPECT_FLOAT_EQ(stripe->speed, 250.0f);
  // Only the order of the two sizes is fixed here: both may be retuned as long as the stripe
  // starts out larger than the star.
  EXPECT_GT(stripe->startParticleSize, star->startParticleSize);
  const SParticleData* burst = CParticleData::GetParticleData(PAR_ID_BURST_STAR);
  EXPECT_FLOAT_EQ(burst->speed, 333.0f);
  EXPECT_FLOAT_EQ(burst->startColorRed, 0.89f);
  EXPECT_FLOAT_EQ(burst->startColorGreen, 0.56f);
  EXPECT_FLOAT_EQ(burst->startColorBlue, 0.36f);
}

TEST(ParticleSetup, GravityMotionFollowsTheScaleRuleAndRadiusMotionDoesNot) {
  const struct {
    // The four rows fit 1 + (scale - 1) / 10: a scale of 0.5 gives 1 - 0.05 = 0.95, and 3 gives 1
    // + 0.2 = 1.2.
    float m_fScale, m_fDivisor;
  } cases[] = {{0.5f, 0.95f}, {1.0f, 1.0f}, {2.0f, 1.1f}, {3.0f, 1.2f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m_fScale);
    // CreateParticleSystem takes no scale, so each round sets up a harness with its own. Being
    // declared first, it outlives both systems of the round.
    HeadlessHarness harness(engine::Size(640 / c.m_fScale, 960 / c.m_fScale), c.m_fScale);
    EXPECT_FLOAT_EQ(CParticleData::GravityScaleDivisor(c.m_fScale), c.m_fDivisor);

    engine::RefPtr<engine::ParticleSystem> fountain = CParticleData::CreateParticleSystem(PAR_ID_FOUNTAIN);
    ASSERT_NE(fountain.get(), nullptr);
    const SParticleData* d = CParticleData::GetParticleData(PAR_ID_FOUNTAIN);
    // Speed, its variance and gravity share one divisor. At a scale of 2 the speed is 520 / 1.1,
    // about 472.7, and gravity -960 / 1.1, about -872.7. The angle and particle count below stay
    // as they are.
    EXPECT_FLOAT_EQ(fountain->getSpeed(), 520.0f / c.m_fDivisor);
    EXPECT_FLOAT_EQ(fountain->getSpeedVar(), d->speedVariance / c.m_fDivisor);
    EXPECT_FLOAT_EQ(fountain->getGravity().y, -960.0f / c.m_fDivisor);
    EXPECT_FLOAT_EQ(fountain->getAngle(), 90.0f);
    EXPECT_EQ(fountain->getTotalParticles(), 256);
    EXPECT_TRUE(fountain->isBlendAdditive());

    engine::RefPtr<engine::ParticleSystem> burn = CParticleData::CreateParticleSystem(PAR_ID_BEAD_BURN);
    ASSERT_NE(burn.get(), nullptr);
    const SParticleData* b = CParticleData::GetParticleData(PAR_ID_BEAD_BURN);
    EXPECT_EQ(burn->getEmitterMode(), engine::ParticleSystem::Mode::RADIUS);
    // The particles start at the record's maximum radius and end at its minimum. These values are
    // compared undivided at every scale, unlike the fountain's.
    EXPECT_FLOAT_EQ(burn->getStartRadius(), b->maxRadius);
    EXPECT_FLOAT_EQ(burn->getEndRadius(), b->minRadius);
    EXPECT_FLOAT_EQ(burn->getEndRadiusVar(), b->minRadiusVariance);
    EXPECT_FLOAT_EQ(burn->getRotatePerSecond(), b->rotatePerSecond);
    // No rate of its own: its 60 particles go out over its tenth of a second.
    EXPECT_FLOAT_EQ(burn->getEmissionRate(), 600.0f);
    EXPECT_FLOAT_EQ(burn->getDuration(), 0.1f);
  }
}

// A system set up from a record of our own, as the table's ones are.
engine::ParticleSystem* FromRecord(const SParticleData& d) {
  auto* system = new engine::ParticleSystem();
  // The init runs as an argument, so finishCreate receives the system together with the outcome of
  // setting it up.
  return engine::finishCreate(system, CParticleData::InitParticleSystem(system, &d));
}

TEST(ParticleSetup, RecordFieldsReachTheSystemAndTexturesComeThroughTheCache) {
  HeadlessHarness harness;
  ScopedTempDir dir;
  engine::Image image;
  ASSERT_TRUE(image.initWithRawData(std::vector<uint8_t>(4 * 4 * 4, 200), 4, 4));
  const std::string texturePath = dir.file("spark.png");
  ASSERT_TRUE(image.saveToFile(texturePath));

  // A copy, so the shared table stays untouched. Fields not overwritten keep the firefly's values,
  // which is where the 15 particles, the duration of -1 and the blend pair expected below come
  // from.
  SParticleData d = *CParticleData::GetParticleData(PAR_ID_FIREFLY);
  // The record holds a bare pointer into texturePath, so that string must stay alive and unchanged
  // while the record is in use.
  d.textureFileName = texturePath.c_str();
  d.sourcePositionx = 12.0f;
  d.sourcePositiony = -7.0f;
  d.sourcePositionVariancex = 30.0f;
  d.startColorRed = 0.25f;
  d.finishColorVarianceAlpha = 0.5f;
  d.rotationIsDir = 1;
  engine::RefPtr<engine::ParticleSystem> system = FromRecord(d);
  ASSERT_NE(system.get(), nullptr);
  EXPECT_EQ(system->getPosition(), engine::Vec2(12.0f, -7.0f));
  EXPECT_EQ(system->getPosVar(), engine::Vec2(30.0f, d.sourcePositionVariancey));
  EXPECT_FLOAT_EQ(system->getStartColor().r, 0.25f);
  EXPECT_FLOAT_EQ(system->getEndColorVar().a, 0.5f);
  EXPECT_TRUE(system->getRotationIsDir());
  EXPECT_EQ(system->getTotalParticles(), 15);
  EXPECT_FLOAT_EQ(system->getDuration(), -1.0f);
  EXPECT_EQ(system->getBlendFunc(), engine::BlendFunc::ALPHA_PREMULTIPLIED);
  ASSERT_NE(system->getTexture(), nullptr);
  // Asking the cache for the same path must hand back the very texture the system holds, so
  // pointers are compared, not contents.
  EXPECT_EQ(system->getTexture(), engine::TextureCache::getInstance()->addImage(texturePath)) << "one cached texture";

  // No texture, or one that is not there: still a working system, drawn untextured.
  for (const char* name : {"", "par_nowhere.pvr.ccz"}) {
    SCOPED_TRACE(name);
    d.textureFileName = name;
    engine::RefPtr<engine::ParticleSystem> bare = FromRecord(d);
    ASSERT_NE(bare.get(), nullptr);
    EXPECT_EQ(bare->getTexture(), nullptr);
  }

  // An endless setting without a rate keeps itself full over one life span rather than emitting
  // at a negative rate (its duration of -1 gives nothing to spread the particles over).
  d.emissionRate = 0.0f;
  // With the firefly's 15 particles and a life span of 2 seconds, the rate comes to 15 / 2 = 7.5 a
  // second.
  d.particleLifespan = 2.0f;
  engine::RefPtr<engine::ParticleSystem> endless = FromRecord(d);
  ASSERT_NE(endless.get(), nullptr);
  EXPECT_FLOAT_EQ(endless->getEmissionRate(), 7.5f);
  // Half a second at 7.5 a second makes 3.75 particles due, enough for some to be alive.
  endless->update(0.5f);
  EXPECT_GT(endless->getParticleCount(), 0);
}

// The same tiles and holder at a scale of 2, since at 1 an effect that ignored the screen scale
// would look the same as one that follows it.
class TileEffects : public TileVisuals {
 protected:
  TileEffects() : TileVisuals(2.0f) {}
};

TEST_F(TileEffects, TapEffectSitsAtTheHolderCentreScaledToTheScreenAndGoesWhenDone) {
  engine::Scene* scene = m_harness.runEmptyScene();
  // The holder joins the running scene so that advancing the harness also steps the effect inside
  // it.
  scene->addChild(m_holder.get());
  engine::ParticleSystem* effect = CEntityHelper::getInstance()->AddTileEffectForHolder(m_holder.get(), PAR_ID_BURST_STAR);
  ASSERT_NE(effect, nullptr);
  // Effects use 12 as both tag and order where tile content uses 10, so the two can share a holder
  // without being mistaken for each other.
  EXPECT_EQ(m_holder->getChildByTag(12), effect);
  EXPECT_EQ(effect->getLocalZOrder(), 12);
  // No position is passed in: the helper takes the centre from the holder's 160 x 200 content
  // size.
  EXPECT_EQ(effect->getPosition(), engine::Vec2(80, 100));
  // At the fixture's scale of 2 the effect is shown at 1 / 2.
  EXPECT_FLOAT_EQ(effect->getScale(), 0.5f);
  EXPECT_TRUE(effect->isAutoRemoveOnFinish());
  // The burst emits for only 0.01 seconds, so nearly all of this time is for its last particles to
  // die, after which the effect removes itself.
  m_harness.advance(2.0f);
  EXPECT_EQ(m_holder->getChildByTag(12), nullptr) << "removed once its burst has played out";
}

}  // namespace
}  // namespace hftest
