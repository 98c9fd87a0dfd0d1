/*
 * Checks the particle system frame by frame: emission and lifetime, the two motion modes, seeded
 * randomness, position types, drawing, loading from property lists and batching. Most tests build
 * a system, step the headless clock and then read the particles directly or the quad commands
 * recorded for the last frame. Expected values come from a frame length of 1/60 s, so counts such
 * as ten a second turn into one every sixth frame. Loading tests write their own files or
 * dictionaries, and a helper packs image bytes the way embedded textures are stored.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/base/Plist.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Image.h"
#include "engine/scene/ParticleBatchNode.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/TextureCache.h"
#include "tests/support/HeadlessHarness.h"
#include "tests/support/ScopedTempDir.h"

using namespace engine;

namespace {

// Supplies the running scene, a one-particle emitter with predictable output and a filter over the
// recorded draw commands.
struct ParticleFixture : ::testing::Test {
  hftest::HeadlessHarness h;
  Scene* scene = h.runEmptyScene();

  // The generator is shared by all systems, so it is seeded again before each test to keep one
  // test's draws from affecting the next.
  void SetUp() override { ParticleSystem::setRandomSeed(7); }

  // One particle that lives `life` seconds, emitted on the first frame, no randomness.
  ParticleSystem* single(ParticleSystem::Mode mode, float life = 2.0f) {
    ParticleSystem* ps = ParticleSystem::createWithTotalParticles(1);
    ps->setEmitterMode(mode);
    // Sixty a second is one per frame, so the single particle appears in the first step. With a
    // total of one, no second particle can join it while it lives.
    ps->setEmissionRate(60.0f);
    ps->setLife(life);
    ps->setStartSize(10.0f);
    // This marker value makes the end size follow the start size, so the particle stays at 10 for
    // its whole life.
    ps->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    ps->setPositionType(ParticleSystem::PositionType::GROUPED);
    scene->addChild(ps);
    return ps;
  }
  // Picks the quad commands that one node issued in the last frame. Nodes are matched by address
  // only, so a system and a batch node can both be asked about.
  std::vector<RenderCommand> quadsOf(const void* node) {
    std::vector<RenderCommand> out;
    for (const RenderCommand& c : h.renderer()->lastFrame()) {
      if (c.node == node && c.type == RenderCommandType::Quads) out.push_back(c);
    }
    return out;
  }
};

TEST_F(ParticleFixture, CountOverTimeDurationAndAutoRemove) {
  // Ten a second, each living one second, for two seconds.
  ParticleSystem* ps = ParticleSystem::createWithTotalParticles(100);
  ps->setEmissionRate(10.0f);
  ps->setLife(1.0f);
  ps->setDuration(2.0f);
  ps->setAutoRemoveOnFinish(true);
  scene->addChild(ps);
  // Auto-removal drops the scene's reference; this one keeps the system readable afterwards and is
  // the only one left at the end.
  RefPtr<ParticleSystem> keep(ps);

  // Entry 0 is padding, so that an index equals its frame number.
  std::vector<int> count(1, 0);   // count[f] after frame f
  std::vector<bool> active(1, true);
  std::vector<bool> attached(1, true);
  for (int f = 1; f <= 185; ++f) {
    h.step();
    count.push_back(ps->getParticleCount());
    active.push_back(ps->isActive());
    attached.push_back(ps->getParent() == scene);
  }
  // One every sixth frame; each lives 59 frames after the one it was born in.
  EXPECT_EQ(count[5], 0);
  EXPECT_EQ(count[6], 1);
  EXPECT_EQ(count[30], 5);
  // Births fall on frames 6, 12, ... 60, and all ten are still alive. The first one is gone on
  // frame 65, which is 6 + 59.
  EXPECT_EQ(count[64], 10);
  EXPECT_EQ(count[65], 9);
  // Nineteen were born by frame 114, and the ten from frames 6 to 60 have died.
  EXPECT_EQ(count[119], 9);
  EXPECT_TRUE(active[119]);
  EXPECT_EQ(count[120], 10) << "the last emission happens on the frame the duration ends";
  EXPECT_FALSE(active[120]);
  EXPECT_EQ(count[150], 5);
  EXPECT_EQ(count[178], 1);
  EXPECT_TRUE(attached[178]);
  // The twentieth and last was born on frame 120, and 120 + 59 = 179.
  EXPECT_EQ(count[179], 0);
  EXPECT_FALSE(attached[179]) << "removed on the frame its last particle died";
  EXPECT_EQ(ps->getReferenceCount(), 1u);
}

TEST_F(ParticleFixture, StaysWithoutAutoRemoveAndCanBeRestarted) {
  ParticleSystem* ps = ParticleSystem::createWithTotalParticles(3);
  ps->setEmissionRate(60.0f);
  ps->setLife(0.5f);
  scene->addChild(ps);
  // Fifteen frames at one per frame would give fifteen particles; the total of three caps them,
  // and none has reached its half second yet.
  h.advance(0.25f);
  EXPECT_EQ(ps->getParticleCount(), 3) << "never more than the total";
  EXPECT_TRUE(ps->isFull());
  EXPECT_TRUE(ps->isActive()) << "endless by default";
  ps->stopSystem();
  h.step();
  EXPECT_EQ(ps->getParticleCount(), 3) << "live particles play out";
  // Half a second more outlasts particles that have already lived part of theirs, and the stopped
  // system adds no new ones.
  h.advance(0.5f);
  EXPECT_EQ(ps->getParticleCount(), 0);
  EXPECT_EQ(ps->getParent(), scene);
  ps->resetSystem();
  EXPECT_TRUE(ps->isActive());
  h.step();
  EXPECT_EQ(ps->getParticleCount(), 1);

  // Taken out with cleanup and put back, it keeps going.
  RefPtr<ParticleSystem> keep(ps);
  ps->removeFromParent();
  // The particle from before the removal is still there, so the next frame brings the count to two
  // and not back to one.
  scene->addChild(ps);
  h.step();
  EXPECT_EQ(ps->getParticleCount(), 2);
}

TEST_F(ParticleFixture, GravityModeFlight) {
  ParticleSystem* ps = single(ParticleSystem::Mode::GRAVITY);
  // An angle of 90 points straight up, so the particle starts with velocity (0, 100).
  ps->setAngle(90.0f);
  ps->setSpeed(100.0f);
  ps->setGravity(Vec2(30.0f, -100.0f));
  h.advance(1.0f);
  ASSERT_EQ(ps->getParticleCount(), 1);
  const auto& p = ps->getParticle(0);
  // x = 15 t², y = 100 t − 50 t² at t = 1, within the error of one-frame steps.
  EXPECT_NEAR(p.pos.x, 15.0f, 0.5f);
  EXPECT_NEAR(p.pos.y, 50.0f, 1.0f);
  // After one second gravity has added (30, -100) to the starting velocity (0, 100), which leaves
  // (30, 0): the top of the arc.
  EXPECT_NEAR(p.dir.x, 30.0f, 1e-3);
  EXPECT_NEAR(p.dir.y, 0.0f, 1e-3);

  // Radial acceleration pushes away from the source, tangential acceleration turns about it.
  struct Case {
    float radial, tangential;
    Vec2 direction;
  };
  for (const Case& c : {Case{100.0f, 0.0f, Vec2(1, 0)}, Case{0.0f, 100.0f, Vec2(0, 1)}}) {
    ParticleSystem* q = single(ParticleSystem::Mode::GRAVITY);
    // The particle starts at (10, 0), on the x axis. Seen from the system's origin, outward is
    // then (1, 0) and a quarter turn counter-clockwise from it is (0, 1).
    q->setSourcePosition(Vec2(10, 0));
    q->setRadialAccel(c.radial);
    q->setTangentialAccel(c.tangential);
    h.advance(0.1f);
    Vec2 moved = q->getParticle(0).pos - Vec2(10, 0);
    // The direction check below means something only if the particle has really moved, so a
    // minimum distance is required first.
    EXPECT_GT(moved.length(), 0.1f);
    EXPECT_NEAR(moved.getNormalized().dot(c.direction), 1.0f, 0.01f);
  }
}

TEST_F(ParticleFixture, RadiusModeCircle) {
  ParticleSystem* ps = single(ParticleSystem::Mode::RADIUS, 1.0f);
  ps->setStartRadius(100.0f);
  ps->setEndRadius(0.0f);
  ps->setRotatePerSecond(90.0f);
  ps->setSourcePosition(Vec2(5, 5));
  h.advance(0.5f);
  const auto& p = ps->getParticle(0);
  // Half of the one-second life has passed, so the radius is halfway from 100 to 0.
  EXPECT_NEAR(p.radius, 50.0f, 1e-3);
  // Turning 90 degrees a second for half a second gives 45 degrees, a quarter of pi, measured
  // around the source at (5, 5).
  EXPECT_NEAR(p.pos.x, 5.0f + 50.0f * std::cos(0.25f * 3.14159265f), 1e-3);
  EXPECT_NEAR(p.pos.y, 5.0f + 50.0f * std::sin(0.25f * 3.14159265f), 1e-3);

  ParticleSystem* same = single(ParticleSystem::Mode::RADIUS, 1.0f);
  same->setStartRadius(40.0f);
  // With this marker the radius does not shrink: it is still 40 halfway through the life.
  same->setEndRadius(ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS);
  h.advance(0.5f);
  EXPECT_FLOAT_EQ(same->getParticle(0).radius, 40.0f);
}

TEST_F(ParticleFixture, SeededVarianceIsRepeatableAndBounded) {
  // Seeds the generator, emits one frame's worth from a fresh system and returns five numbers per
  // particle, so that two runs can be compared as plain vectors.
  auto run = [&](uint32_t seed) {
    ParticleSystem::setRandomSeed(seed);
    ParticleSystem* ps = ParticleSystem::createWithTotalParticles(50);
    ps->setEmissionRate(1000.0f);
    ps->setLife(1.0f);
    ps->setLifeVar(0.5f);
    ps->setSpeed(100.0f);
    ps->setSpeedVar(50.0f);
    ps->setAngleVar(180.0f);
    ps->setStartSize(20.0f);
    ps->setStartSizeVar(5.0f);
    // Each particle keeps its own random start size, so the bounds of 20 plus or minus 5 hold
    // after the step as well.
    ps->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    ps->setStartColor(Color4F(0.5f, 0.5f, 0.5f, 1.0f));
    ps->setStartColorVar(Color4F(0.2f, 0.2f, 0.2f, 0.0f));
    // The end colour is the middle of the start range. Fading towards it can only move a channel
    // further inside 0.3..0.7.
    ps->setEndColor(Color4F(0.5f, 0.5f, 0.5f, 1.0f));
    scene->addChild(ps);
    h.step();
    std::vector<float> values;
    for (int i = 0; i < ps->getParticleCount(); ++i) {
      const auto& p = ps->getParticle(i);
      EXPECT_GE(p.size, 15.0f);
      EXPECT_LE(p.size, 25.0f);
      EXPECT_LE(p.dir.length(), 150.0f + 1e-3f);
      EXPECT_GE(p.dir.length(), 50.0f - 1e-3f);
      EXPECT_GE(p.color.r, 0.3f - 1e-3f);
      EXPECT_LE(p.color.r, 0.7f + 1e-3f);
      values.insert(values.end(), {p.pos.x, p.pos.y, p.size, p.timeToLive, p.color.r});
    }
    ps->removeFromParent();
    return values;
  };
  std::vector<float> a = run(42), b = run(42), c = run(43);
  // A rate of 1000 over 1/60 s is 16.7, so 16 whole particles are out after one step, with five
  // values each.
  EXPECT_EQ(a.size(), 16u * 5u);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);

  // The game's own generator is left alone.
  srand48(5);
  // The first number after seeding with 5 is noted. The same seed must give it again although a
  // whole run happens in between, which fails if particles draw from the same generator.
  long expected = lrand48();
  srand48(5);
  run(42);
  EXPECT_EQ(lrand48(), expected);
}

TEST_F(ParticleFixture, PositionTypes) {
  struct Case {
    ParticleSystem::PositionType type;
    Vec2 expectedWorld;  // of the particle after the system moved from (100, 100) to (300, 100)
  };
  for (const Case& c : {Case{ParticleSystem::PositionType::FREE, Vec2(100, 100)},
                        Case{ParticleSystem::PositionType::RELATIVE, Vec2(100, 100)},
                        Case{ParticleSystem::PositionType::GROUPED, Vec2(300, 100)}}) {
    Node* parent = Node::create();
    scene->addChild(parent);
    ParticleSystem* ps = single(ParticleSystem::Mode::GRAVITY);
    // The helper has already put the system in the scene, and it needs to leave there before it
    // can join the parent.
    ps->removeFromParent();
    parent->addChild(ps);
    ps->setPositionType(c.type);
    ps->setPosition(100, 100);
    // The particle is born while the system stands at (100, 100); the move comes after, and the
    // next step draws the result.
    h.step();
    ps->setPosition(300, 100);
    if (c.type == ParticleSystem::PositionType::RELATIVE) parent->setPosition(0, 50);  // moves them along
    h.step();
    auto quads = quadsOf(ps);
    ASSERT_EQ(quads.size(), 1u);
    ASSERT_EQ(quads[0].vertices.size(), 4u);
    // Vertices 0 and 3 are opposite corners, so their midpoint is the centre of the quad.
    Vec2 centre = (quads[0].vertices[0].position + quads[0].vertices[3].position) * 0.5f;
    // A relative particle ignores the system's own move but follows its parent, so it ends at
    // (100, 150).
    Vec2 expected = c.expectedWorld + (c.type == ParticleSystem::PositionType::RELATIVE ? Vec2(0, 50) : Vec2());
    EXPECT_NEAR(centre.x, expected.x, 1e-3) << static_cast<int>(c.type);
    EXPECT_NEAR(centre.y, expected.y, 1e-3) << static_cast<int>(c.type);
    parent->removeFromParent();
  }
}

TEST_F(ParticleFixture, DrawsQuadsWithItsBlendFunction) {
  ParticleSystem* ps = single(ParticleSystem::Mode::GRAVITY);
  ps->setPosition(100, 100);
  ps->setRotation(0.0f);
  // Start and end colours are equal, as are the spins below, so the expected values do not depend
  // on the particle's age.
  ps->setStartColor(Color4F(1.0f, 0.5f, 0.0f, 0.5f));
  ps->setEndColor(Color4F(1.0f, 0.5f, 0.0f, 0.5f));
  ps->setStartSpin(90.0f);
  ps->setEndSpin(90.0f);
  struct Case {
    BlendFunc blend;
    Color4B colour;
  };
  // Premultiplied blending scales the colour by the alpha of 0.5: red 1.0 becomes 128 and green
  // 0.25 becomes 64. The other two keep 255 and 128 and leave the scaling to the blend.
  for (const Case& c : {Case{BlendFunc::ALPHA_PREMULTIPLIED, Color4B(128, 64, 0, 128)},
                        Case{BlendFunc::ADDITIVE, Color4B(255, 128, 0, 128)},
                        Case{BlendFunc::ALPHA_NON_PREMULTIPLIED, Color4B(255, 128, 0, 128)}}) {
    // The same particle is drawn in all three cases, so the colour has to be worked out when
    // drawing and not fixed at birth.
    ps->setBlendFunc(c.blend);
    h.step();
    auto quads = quadsOf(ps);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].blend, c.blend);
    EXPECT_EQ(quads[0].texture, kNoTexture);
    ASSERT_EQ(quads[0].vertices.size(), 4u);
    EXPECT_EQ(quads[0].vertices[0].color, c.colour) << c.blend.src << "," << c.blend.dst;
  }
  // Size 10 around (100, 100), a quarter turn clockwise: the bottom-left corner goes top-left.
  auto quad = quadsOf(ps)[0];
  // Unturned, this corner is at (95, 95), which is 5 left of and 5 below the centre. The clockwise
  // quarter turn takes it to (95, 105).
  EXPECT_NEAR(quad.vertices[0].position.x, 95.0f, 1e-3);
  EXPECT_NEAR(quad.vertices[0].position.y, 105.0f, 1e-3);
  EXPECT_EQ(quad.indices.size(), 6u);

  ps->setBlendAdditive(true);
  EXPECT_TRUE(ps->isBlendAdditive());
  // Switching additive off selects premultiplied alpha; it does not bring back the
  // non-premultiplied function set by the last case.
  ps->setBlendAdditive(false);
  EXPECT_EQ(ps->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
}

TEST_F(ParticleFixture, LoadsEveryKeyOfAParticleFile) {
  ScopedTempDir dir;
  Image pixels;
  ASSERT_TRUE(pixels.initWithRawData(std::vector<uint8_t>(4 * 4 * 4, 255), 4, 4));
  // The image is saved in the same directory as the particle file, which names it without a path.
  ASSERT_TRUE(pixels.saveToFile(dir.file("spark.png")));

  ValueMap map;
  const std::vector<std::pair<std::string, float>> numbers = {
      {"maxParticles", 60}, {"blendFuncSource", 770}, {"blendFuncDestination", 1}, {"duration", 0.1f},
      {"emissionRate", 0}, {"particleLifespan", 0.4f}, {"particleLifespanVariance", 0.1f}, {"angle", 30},
      {"angleVariance", 15}, {"startColorRed", 0.89f}, {"startColorGreen", 0.56f}, {"startColorBlue", 0.36f},
      {"startColorAlpha", 1}, {"startColorVarianceRed", 0.1f}, {"startColorVarianceGreen", 0.2f},
      {"startColorVarianceBlue", 0.3f}, {"startColorVarianceAlpha", 0.4f}, {"finishColorRed", 0.5f},
      {"finishColorGreen", 0.6f}, {"finishColorBlue", 0.7f}, {"finishColorAlpha", 0}, {"finishColorVarianceRed", 0.01f},
      {"finishColorVarianceGreen", 0.02f}, {"finishColorVarianceBlue", 0.03f}, {"finishColorVarianceAlpha", 0.04f},
      {"startParticleSize", 32}, {"startParticleSizeVariance", 4}, {"finishParticleSize", 8},
      {"finishParticleSizeVariance", 2}, {"sourcePositionx", 160}, {"sourcePositiony", 240},
      {"sourcePositionVariancex", 7}, {"sourcePositionVariancey", 9}, {"rotationStart", 10},
      {"rotationStartVariance", 11}, {"rotationEnd", 12}, {"rotationEndVariance", 13}, {"emitterType", 0},
      {"gravityx", 1}, {"gravityy", -960}, {"speed", 520}, {"speedVariance", 20}, {"radialAcceleration", 3},
      {"radialAccelVariance", 4}, {"tangentialAcceleration", 5}, {"tangentialAccelVariance", 6},
      {"maxRadius", 70}, {"maxRadiusVariance", 71}, {"minRadius", 72}, {"minRadiusVariance", 73},
      {"rotatePerSecond", 74}, {"rotatePerSecondVariance", 75}};
  for (const auto& [key, value] : numbers) map[key] = Value(value);
  map["rotationIsDir"] = Value(true);
  map["textureFileName"] = Value("spark.png");
  ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(map, dir.file("burst.plist")));

  ParticleSystem* ps = ParticleSystem::create(dir.file("burst.plist"));
  ASSERT_NE(ps, nullptr);
  // Pairs a file key with the getter that should return its value. Some names differ: "finish"
  // keys set the end values, "rotation" keys the spins, maxRadius the start radius and minRadius
  // the end radius. The source position becomes the node's own position. Of each colour only one
  // channel is sampled.
  const std::vector<std::pair<const char*, std::function<float()>>> read = {
      {"maxParticles", [&] { return float(ps->getTotalParticles()); }},
      {"duration", [&] { return ps->getDuration(); }},
      {"particleLifespan", [&] { return ps->getLife(); }},
      {"particleLifespanVariance", [&] { return ps->getLifeVar(); }},
      {"angle", [&] { return ps->getAngle(); }},
      {"angleVariance", [&] { return ps->getAngleVar(); }},
      {"startColorRed", [&] { return ps->getStartColor().r; }},
      {"startColorVarianceAlpha", [&] { return ps->getStartColorVar().a; }},
      {"finishColorBlue", [&] { return ps->getEndColor().b; }},
      {"finishColorVarianceGreen", [&] { return ps->getEndColorVar().g; }},
      {"startParticleSize", [&] { return ps->getStartSize(); }},
      {"startParticleSizeVariance", [&] { return ps->getStartSizeVar(); }},
      {"finishParticleSize", [&] { return ps->getEndSize(); }},
      {"finishParticleSizeVariance", [&] { return ps->getEndSizeVar(); }},
      {"sourcePositionx", [&] { return ps->getPositionX(); }},
      {"sourcePositiony", [&] { return ps->getPositionY(); }},
      {"sourcePositionVariancex", [&] { return ps->getPosVar().x; }},
      {"sourcePositionVariancey", [&] { return ps->getPosVar().y; }},
      {"rotationStart", [&] { return ps->getStartSpin(); }},
      {"rotationStartVariance", [&] { return ps->getStartSpinVar(); }},
      {"rotationEnd", [&] { return ps->getEndSpin(); }},
      {"rotationEndVariance", [&] { return ps->getEndSpinVar(); }},
      {"gravityx", [&] { return ps->getGravity().x; }},
      {"gravityy", [&] { return ps->getGravity().y; }},
      {"speed", [&] { return ps->getSpeed(); }},
      {"speedVariance", [&] { return ps->getSpeedVar(); }},
      {"radialAcceleration", [&] { return ps->getRadialAccel(); }},
      {"radialAccelVariance", [&] { return ps->getRadialAccelVar(); }},
      {"tangentialAcceleration", [&] { return ps->getTangentialAccel(); }},
      {"tangentialAccelVariance", [&] { return ps->getTangentialAccelVar(); }},
      {"maxRadius", [&] { return ps->getStartRadius(); }},
      {"maxRadiusVariance", [&] { return ps->getStartRadiusVar(); }},
      {"minRadius", [&] { return ps->getEndRadius(); }},
      {"minRadiusVariance", [&] { return ps->getEndRadiusVar(); }},
      {"rotatePerSecond", [&] { return ps->getRotatePerSecond(); }},
      {"rotatePerSecondVariance", [&] { return ps->getRotatePerSecondVar(); }},
  };
  // Expected values are read back from the map that was written, so a number changed in the table
  // above needs no second edit here.
  for (const auto& [key, getter] : read) EXPECT_FLOAT_EQ(getter(), map[key].asFloat()) << key;
  // The blend pair 770 and 1 from the table comes out as additive.
  EXPECT_EQ(ps->getBlendFunc(), BlendFunc::ADDITIVE);
  EXPECT_EQ(ps->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
  EXPECT_TRUE(ps->getRotationIsDir());
  EXPECT_FLOAT_EQ(ps->getEmissionRate(), 600.0f) << "no rate of its own: all 60 over its 0.1 s";
  ASSERT_NE(ps->getTexture(), nullptr) << "found beside the particle file";
  EXPECT_EQ(ps->getTexture()->getPixelsWide(), 4);

  // It runs and draws with that texture.
  scene->addChild(ps);
  h.step();
  auto quads = quadsOf(ps);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].texture, ps->getTexture()->peekHandle());
  EXPECT_NE(quads[0].texture, kNoTexture);

  // Radius emitters read as such; a texture that is not there still gives a system.
  map["emitterType"] = Value(1);
  map["textureFileName"] = Value("missing.png");
  // Reuses the map, now without a file behind it, so only the emitter type and the texture name
  // differ from the first load.
  ParticleSystem* ring = ParticleSystem::createWithDictionary(map);
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->getEmitterMode(), ParticleSystem::Mode::RADIUS);
  EXPECT_EQ(ring->getTexture(), nullptr);
}

// Compresses the bytes with gzip and encodes the result as base64 text in lines of 76 characters.
// Failures are reported with EXPECT because ASSERT can only be used in functions that return void.
std::string gzipBase64(const std::vector<uint8_t>& bytes) {
  z_stream zs{};
  // Window bits of 15 ask for the largest window, and adding 16 makes zlib write a gzip header and
  // trailer in place of its own.
  EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The bound is asked for after initialisation, when zlib knows the wrapper in use. The output
  // then fits in one go, so a single deflate call with Z_FINISH can reach the end of the stream.
  std::vector<uint8_t> packed(deflateBound(&zs, bytes.size()) + 32);
  zs.next_in = const_cast<Bytef*>(bytes.data());
  zs.avail_in = static_cast<uInt>(bytes.size());
  zs.next_out = packed.data();
  zs.avail_out = static_cast<uInt>(packed.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  // Cuts the buffer to the bytes really written; the unused tail would otherwise be encoded too.
  packed.resize(zs.total_out);
  deflateEnd(&zs);
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < packed.size(); i += 3) {
    // Joins three bytes into a 24-bit number, with zeros for any that are past the end. It is then
    // cut into four 6-bit indexes into the alphabet.
    uint32_t n = packed[i] << 16 | (i + 1 < packed.size() ? packed[i + 1] << 8 : 0) | (i + 2 < packed.size() ? packed[i + 2] : 0);
    out += abc[n >> 18 & 63];
    out += abc[n >> 12 & 63];
    // A missing byte is shown as padding: one leftover byte gives two characters and "==", two
    // give three characters and "=".
    out += i + 1 < packed.size() ? abc[n >> 6 & 63] : '=';
    out += i + 2 < packed.size() ? abc[n & 63] : '=';
    // Characters arrive in fours, so each line reaches 76 exactly. The newline is the 77th
    // character, which is why the remainder is taken by 77.
    if (out.size() % 77 == 76) out += '\n';  // designers wrap the text
  }
  return out;
}

TEST_F(ParticleFixture, EmbeddedTextureData) {
  Image pixels;
  // Three by five, so that a swap of width and height would show.
  ASSERT_TRUE(pixels.initWithRawData(std::vector<uint8_t>(3 * 5 * 4, 200), 3, 5));
  std::vector<uint8_t> png;
  ASSERT_TRUE(pixels.encodePNG(png));
  ValueMap map;
  map["maxParticles"] = Value(4);
  map["textureFileName"] = Value("embedded_spark.png");  // no such file: the data stands in
  map["textureImageData"] = Value(gzipBase64(png));
  ParticleSystem* ps = ParticleSystem::createWithDictionary(map);
  ASSERT_NE(ps, nullptr);
  ASSERT_NE(ps->getTexture(), nullptr);
  EXPECT_EQ(ps->getTexture()->getPixelsWide(), 3);
  EXPECT_EQ(ps->getTexture()->getPixelsHigh(), 5);

  // Damaged data, cut short or not base64 at all, gives a system without a texture.
  std::string whole = gzipBase64(png);
  for (const std::string& bad : {whole.substr(0, whole.size() / 2), std::string("@@not base64@@")}) {
    // A name not used above, so a texture remembered under the first name could not hide the
    // failure.
    map["textureFileName"] = Value("other_spark.png");
    map["textureImageData"] = Value(bad);
    ParticleSystem* broken = ParticleSystem::createWithDictionary(map);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->getTexture(), nullptr);
  }
}

TEST_F(ParticleFixture, BadParticleFilesAreRefused) {
  ScopedTempDir dir;
  // This file exists but does not parse, while the next one does not exist at all; both must give
  // null.
  ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("not a property list", dir.file("junk.plist")));
  EXPECT_EQ(ParticleSystem::create(dir.file("junk.plist")), nullptr);
  EXPECT_EQ(ParticleSystem::create(dir.file("absent.plist")), nullptr);
  ValueMap noParticles;
  noParticles["maxParticles"] = Value(0);
  EXPECT_EQ(ParticleSystem::createWithDictionary(noParticles), nullptr);
  ValueMap badEmitter;
  badEmitter["maxParticles"] = Value(5);
  // The loading test uses types 0 and 1 for the two modes; 7 is neither and must be refused, not
  // replaced by a default.
  badEmitter["emitterType"] = Value(7);
  EXPECT_EQ(ParticleSystem::createWithDictionary(badEmitter), nullptr);
}

TEST_F(ParticleFixture, BatchNodeDrawsItsSystemsTogether) {
  Image pixels;
  ASSERT_TRUE(pixels.initWithRawData(std::vector<uint8_t>(2 * 2 * 4, 255), 2, 2));
  Texture2D* texture = TextureCache::getInstance()->addImage(pixels, "batch-texture");
  ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(texture, 50);
  scene->addChild(batch);

  auto make = [&](const BlendFunc& blend) {
    ParticleSystem* ps = ParticleSystem::createWithTotalParticles(2);
    // At 120 a second both particles of a system come out in the first frame, and the long life
    // keeps them there for the rest of the test.
    ps->setEmissionRate(120.0f);
    ps->setLife(5.0f);
    ps->setStartSize(4.0f);
    ps->setBlendFunc(blend);
    batch->addChild(ps);
    return ps;
  };
  ParticleSystem* a = make(BlendFunc::ADDITIVE);
  ParticleSystem* b = make(BlendFunc::ADDITIVE);
  EXPECT_EQ(a->getTexture(), texture) << "takes the batch's texture";
  h.step();
  EXPECT_TRUE(quadsOf(a).empty()) << "a batched system does not draw itself";
  auto quads = quadsOf(batch);
  ASSERT_EQ(quads.size(), 1u);
  // Two systems with two particles each, at four vertices a particle, share one command because
  // texture and blend function match.
  EXPECT_EQ(quads[0].vertices.size(), 16u);
  EXPECT_EQ(quads[0].texture, texture->peekHandle());
  EXPECT_EQ(quads[0].blend, BlendFunc::ADDITIVE);

  // A system with another blend function gets a command of its own.
  make(BlendFunc::ALPHA_PREMULTIPLIED);
  h.step();
  quads = quadsOf(batch);
  // The first two systems still share a command, so three children give two commands.
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[1].blend, BlendFunc::ALPHA_PREMULTIPLIED);

  // Other textures and other nodes are refused.
  Image other;
  ASSERT_TRUE(other.initWithRawData(std::vector<uint8_t>(4, 255), 1, 1));
  ParticleSystem* stranger = ParticleSystem::createWithTotalParticles(1);
  stranger->setTexture(TextureCache::getInstance()->addImage(other, "other-texture"));
  batch->addChild(stranger);
  EXPECT_EQ(stranger->getParent(), nullptr);
  batch->addChild(Node::create());
  // Still the three systems made above: neither the one with the foreign texture nor the plain
  // node was taken in.
  EXPECT_EQ(batch->getChildrenCount(), 3u);

  // Taken out of the batch, a system draws itself again.
  RefPtr<ParticleSystem> keep(b);
  // The extra reference keeps the system alive between leaving the batch and joining the scene.
  b->removeFromParent();
  scene->addChild(b);
  h.step();
  EXPECT_EQ(quadsOf(b).size(), 1u);
}

}  // namespace
