// The animation library under the injected clock: lengths, and values at chosen times.
#include <stdlib.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/ui/UiTestFixture.h"
#include "ui/CCustomAction.h"

using namespace engine;

namespace {

// Plays animations on a scene node and compares its scale, position, tint, opacity and visibility
// at chosen times with worked-out values. There are two routes: a Create builder returns an action
// that run() puts on the node, while a Perform or Start call attaches its own action, after which
// the test calls mark() where times matter, so that at() counts from there. Several tests chain
// animations on one node, so what one leaves behind is the start of the next and the order of
// blocks matters. The bead pops also depend on static grid sizes and the process-wide drand48
// sequence, so their tests set both first.
constexpr float kTol = 1e-3f;
const float kSineOutHalf = std::sin(static_cast<float>(M_PI) / 4);  // sine-out at t = 0.5

// ExpectScales is a free function that takes this type and reaches into it for at() and node, so
// both have to stay publicly accessible in the fixture.
class CCustomActionTest : public uitest::SceneFixture {};

// Scale samples: (time after start, expected x, expected y).
struct ScaleAt {
  // Seconds from the start of the animation, not from the previous sample; every list here is in
  // rising order because the clock is moved on from one sample to the next.
  double t;
  float x, y;
};

// Byte interpolation truncates, so a tint that has just moved on may be one step off.
void ExpectColorNear(const Color3B& actual, const Color3B& expected, const std::string& what) {
  // EXPECT_NEAR compares as double, so a channel one below the expected value gives a difference
  // of 1 and does not wrap round as unsigned bytes would.
  EXPECT_NEAR(actual.r, expected.r, 1) << what;
  EXPECT_NEAR(actual.g, expected.g, 1) << what;
  EXPECT_NEAR(actual.b, expected.b, 1) << what;
}

// Moves the fixture's clock as it goes, so after the call the animation stands at the last
// sample's time and later checks in the test see that state.
void ExpectScales(CCustomActionTest& f, const std::vector<ScaleAt>& samples, const std::string& what) {
  for (const ScaleAt& s : samples) {
    f.at(s.t);
    EXPECT_NEAR(f.node->getScaleX(), s.x, kTol) << what << " x at " << s.t;
    EXPECT_NEAR(f.node->getScaleY(), s.y, kTol) << what << " y at " << s.t;
  }
}

// The actions are built but never run; only the total that the composition reports is read. This
// catches a step added, dropped or retimed even where no test below samples that step.
TEST_F(CCustomActionTest, EveryBuilderHasTheLengthOfItsComposition) {
  struct Case {
    const char* name;
    std::function<ActionInterval*()> make;
    float length;
  };
  // Where a builder takes a delay or a stretch, the length shows how they combine: BouncyOut(0.5,
  // 0.5, 1) is 0.5 of delay plus half of the 0.6 s pop, 0.8. For Highlight with d = 0.4 and delay
  // 0.1, a repeat of 2 gives 0.1 + 2 * 0.4 = 0.9 and 3 gives 1.3, while 0, 1 and 7 all give a
  // single pulse, 0.5.
  const std::vector<Case> cases = {
      {"BouncyShow", [] { return CCustomAction::CreateBouncyShow(1); }, 0.6f},
      {"BouncyShowFF x2", [] { return CCustomAction::CreateBouncyShowFF(2, 1); }, 1.2f},
      {"BouncyShowFF x0", [] { return CCustomAction::CreateBouncyShowFF(0, 1); }, 0.0f},
      {"BouncyOut", [] { return CCustomAction::CreateBouncyOut(0.5f, 0.5f, 1); }, 0.8f},
      {"BouncyShowFast", [] { return CCustomAction::CreateBouncyShowFast(1); }, 0.27f},
      {"BouncyShowFastMore", [] { return CCustomAction::CreateBouncyShowFastMore(1); }, 0.216f},
      {"BouncyHideFast", [] { return CCustomAction::CreateBouncyHideFast(); }, 0.18f},
      {"ShowAndExpand", [] { return CCustomAction::CreateShowAndExpand(); }, 0.133f},
      {"ShrinkAndHide", [] { return CCustomAction::CreateShrinkAndHide(); }, 0.133f},
      {"TapBouncyIn", [] { return CCustomAction::CreateTapBouncyIn(1, 1, 1, false); }, 0.46f},
      {"TapBouncyOut", [] { return CCustomAction::CreateTapBouncyOut(1, 1, 1, false); }, 0.46f},
      {"TapBouncyOutCapped", [] { return CCustomAction::CreateTapBouncyOutCapped(1, 1, 1, false); }, 0.46f},
      {"BouncyInXOnly", [] { return CCustomAction::CreateBouncyInXOnly(1, false); }, 0.46f},
      {"BouncyInYOnly", [] { return CCustomAction::CreateBouncyInYOnly(1, false); }, 0.46f},
      {"BouncyOutXOnly", [] { return CCustomAction::CreateBouncyOutXOnly(1, false); }, 0.46f},
      {"BouncyOutYOnly", [] { return CCustomAction::CreateBouncyOutYOnly(1, false); }, 0.46f},
      {"Boink", [] { return CCustomAction::CreateBoink(10, 0.5f); }, 0.5f},
      {"EntityBouncy", [] { return CCustomAction::CreateEntityBouncy(0.1f); }, 0.4f},
      {"BeadBodyPop", [] { return CCustomAction::CreateBeadBodyPop(1); }, 0.6f},
      {"BeadAccessoryPop", [] { return CCustomAction::CreateBeadAccessoryPop(1); }, 0.75f},
      {"BlinkingHide", [] { return CCustomAction::CreateBlinkingHide(); }, 1.2f},
      {"BlinkingShow", [] { return CCustomAction::CreateBlinkingShow(); }, 1.2f},
      {"Highlight 0", [] { return CCustomAction::CreateHighlight(0, 0.4f, 2, false, 0.1f); }, 0.5f},
      {"Highlight 1", [] { return CCustomAction::CreateHighlight(1, 0.4f, 2, false, 0.1f); }, 0.5f},
      {"Highlight 2", [] { return CCustomAction::CreateHighlight(2, 0.4f, 2, false, 0.1f); }, 0.9f},
      {"Highlight 3", [] { return CCustomAction::CreateHighlight(3, 0.4f, 2, true, 0.1f); }, 1.3f},
      {"Highlight 7", [] { return CCustomAction::CreateHighlight(7, 0.4f, 2, true, 0.1f); }, 0.5f},
      {"SineMoveTo", [] { return CCustomAction::CreateSineMoveTo(0.7f, 1, 2); }, 0.7f},
      {"SineMoveBy", [] { return CCustomAction::CreateSineMoveBy(0.7f, 1, 2); }, 0.7f},
  };
  for (const Case& c : cases) {
    ActionInterval* a = c.make();
    // Fatal on purpose: the next line dereferences the pointer, so a null result must end the test
    // here.
    ASSERT_NE(a, nullptr) << c.name;
    EXPECT_NEAR(a->getDuration(), c.length, 1e-5f) << c.name;
  }
}

// The steps last 0.16, 0.08, 0.12, 0.08, 0.08 and 0.08 s. Around the target scale of 2 the ratios
// are 1.08, 0.92, 1.04, 0.96 and 1, which gives 2.16, 1.84, 2.08, 1.92 and 2. The first sample
// lies half way through the sine-out pop, at 2 * 0.707 = 1.414.
TEST_F(CCustomActionTest, BouncyShowPopsInAndSettlesThroughTheDampedRatios) {
  node->setVisible(false);
  run(CCustomAction::CreateBouncyShow(2));
  // A frame of zero length lets the instant steps at the head of the action take effect, so the
  // node is visible but still at scale 0 before any time has passed.
  h.step(0.0f);
  EXPECT_TRUE(node->isVisible());
  EXPECT_FLOAT_EQ(node->getScaleX(), 0.0f);
  ExpectScales(*this,
               {{0.08, 2 * kSineOutHalf, 2 * kSineOutHalf},
                {0.16, 2, 2},
                {0.24, 2.16f, 2.16f},
                {0.36, 1.84f, 1.84f},
                {0.44, 2.08f, 2.08f},
                {0.52, 1.92f, 1.92f},
                {0.60, 2, 2}},
               "BouncyShow");
  // The action must be finished at 0.60 s and not linger on the node, as a running leftover would
  // go on writing the scale.
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(CCustomActionTest, BouncyShowFFStretchesEveryStepAndZeroJumpsToTheScale) {
  run(CCustomAction::CreateBouncyShowFF(2, 1));
  ExpectScales(*this, {{0.32, 1, 1}, {0.48, 1.08f, 1.08f}, {0.72, 0.92f, 0.92f}, {1.2, 1, 1}}, "FF x2");

  node->setVisible(false);
  run(CCustomAction::CreateBouncyShowFF(0, 1.5f));
  h.step();
  EXPECT_TRUE(node->isVisible());
  EXPECT_NEAR(node->getScaleX(), 1.5f, kTol);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The delay of 0.5 s is not stretched, and the pop follows it: the scale first reaches 3 at 0.5 +
// 0.16 = 0.66 s and settles at 0.5 + 0.6 = 1.1 s. During the wait the scale is already 0, so
// nothing can flash at full size.
TEST_F(CCustomActionTest, BouncyOutStaysHiddenAndFlatDuringItsDelay) {
  node->setVisible(false);
  run(CCustomAction::CreateBouncyOut(0.5f, 1, 3));
  at(0.45);
  EXPECT_FALSE(node->isVisible());
  EXPECT_FLOAT_EQ(node->getScaleX(), 0.0f);
  at(0.66);
  EXPECT_TRUE(node->isVisible());
  EXPECT_NEAR(node->getScaleX(), 3.0f, kTol);
  at(1.1);
  EXPECT_NEAR(node->getScaleX(), 3.0f, kTol);
}

// The blocks build on each other. The second pop leaves the node at scale 2, and the hide swells
// from there to 1.08 * 2 = 2.16 before it shrinks to 0, so reordering them changes the expected
// numbers.
TEST_F(CCustomActionTest, FastPopsAndHides) {
  run(CCustomAction::CreateBouncyShowFast(1));
  ExpectScales(*this, {{0.12, 1, 1}, {0.18, 1.08f, 1.08f}, {0.27, 1, 1}}, "ShowFast");
  run(CCustomAction::CreateBouncyShowFastMore(2));
  // This variant overshoots by a tenth, 2 * 1.1 = 2.2, where the plain fast pop goes to 1.08.
  ExpectScales(*this, {{0.096, 2, 2}, {0.144, 2.2f, 2.2f}, {0.216, 2, 2}}, "ShowFastMore");

  run(CCustomAction::CreateBouncyHideFast());
  ExpectScales(*this, {{0.06, 2.16f, 2.16f}, {0.18, 0, 0}}, "HideFast");
  EXPECT_FALSE(node->isVisible());

  run(CCustomAction::CreateShowAndExpand());
  at(0.0665);
  EXPECT_TRUE(node->isVisible());
  EXPECT_NEAR(node->getScaleX(), 0.5f, 0.01f);  // linear
  at(0.133);
  EXPECT_NEAR(node->getScaleX(), 1.0f, kTol);
  run(CCustomAction::CreateShrinkAndHide());
  at(0.133);
  EXPECT_NEAR(node->getScaleX(), 0.0f, kTol);
  EXPECT_FALSE(node->isVisible());
}

// A press with full amplitude goes to 0.8 of base and rings out at 0.88, so base 2 gives 1.6 first
// and 1.76 at the end. It stays squashed; only the release brings the node back to base.
TEST_F(CCustomActionTest, PressSquashesAroundBaseAndDarkensAtTheFirstFrame) {
  run(CCustomAction::CreateTapBouncyIn(1, 1, 2, false));
  h.step();
  // Checked after a single frame, long before the first scale step ends at 0.12 s, because the
  // tint is set at once and not faded in.
  EXPECT_EQ(node->getColor(), Color3B(120, 120, 140));
  ExpectScales(*this, {{0.12, 1.6f, 1.6f}, {0.22, 1.92f, 1.92f}, {0.30, 1.68f, 1.68f}, {0.38, 1.84f, 1.84f},
                       {0.46, 1.76f, 1.76f}},
               "press");

  // The release overshoots to 1.08 of base and settles at base, with the normal colour back.
  run(CCustomAction::CreateTapBouncyOut(1, 1, 2, false));
  h.step();
  EXPECT_EQ(node->getColor(), Color3B(255, 255, 255));
  ExpectScales(*this, {{0.06, 2, 2}, {0.12, 2.16f, 2.16f}, {0.22, 1.84f, 1.84f}, {0.30, 2.08f, 2.08f},
                       {0.38, 1.92f, 1.92f}, {0.46, 2, 2}},
               "release");
}

// The amplitude scales the distance from base on its own axis. A press with 0.75 on x goes to 1 -
// 0.2 * 0.75 = 0.85 while y with 1 goes to 0.8; the release peaks at 1 + 0.08 * 0.75 = 1.06 and
// 1.08.
TEST_F(CCustomActionTest, PressAmplitudesArePerAxisAndKeepColorLeavesTheTint) {
  node->setColor(Color3B(10, 20, 30));
  run(CCustomAction::CreateTapBouncyIn(0.75f, 1, 1, true));
  ExpectScales(*this, {{0.12, 0.85f, 0.8f}}, "press 0.75/1");
  // With the last argument true, neither press nor release may write a colour, so the tint set by
  // hand has to survive both.
  EXPECT_EQ(node->getColor(), Color3B(10, 20, 30));
  run(CCustomAction::CreateTapBouncyOutCapped(0.75f, 1, 1, true));
  ExpectScales(*this, {{0.12, 1.06f, 1.08f}, {0.46, 1, 1}}, "release 0.75/1");
  EXPECT_EQ(node->getColor(), Color3B(10, 20, 30));

  // Zero amplitudes only snap to base, but the tint still lands.
  run(CCustomAction::CreateTapBouncyIn(0, 0, 1.5f, false));
  // Three samples across the whole length show that no step moves away from base, even though the
  // action still takes its normal time.
  ExpectScales(*this, {{0.02, 1.5f, 1.5f}, {0.2, 1.5f, 1.5f}, {0.46, 1.5f, 1.5f}}, "zero press");
  EXPECT_EQ(node->getColor(), Color3B(120, 120, 140));
}

TEST_F(CCustomActionTest, SingleAxisPressAndReleaseLeaveTheOtherAxisAtOne) {
  node->setScale(3);
  run(CCustomAction::CreateBouncyInXOnly(1, false));
  h.step(0.0f);
  EXPECT_EQ(node->getScaleX(), 1.0f);  // snapped to 1 first
  EXPECT_EQ(node->getScaleY(), 1.0f);
  ExpectScales(*this, {{0.12, 0.8f, 1}, {0.46, 0.88f, 1}}, "in x");
  run(CCustomAction::CreateBouncyOutXOnly(1, false));
  ExpectScales(*this, {{0.06, 1, 1}, {0.12, 1.08f, 1}, {0.46, 1, 1}}, "out x");
  run(CCustomAction::CreateBouncyInYOnly(0.5f, false));
  ExpectScales(*this, {{0.12, 1, 0.9f}}, "in y");
  run(CCustomAction::CreateBouncyOutYOnly(0.5f, false));
  ExpectScales(*this, {{0.12, 1, 1.04f}, {0.46, 1, 1}}, "out y");
}

TEST_F(CCustomActionTest, PuddingPresetsSwingBetweenTheirFactorsOfTheFormerScale) {
  struct Preset {
    const char* name;
    void (*start)(Node*);
    // The swing starts at the x0 and y0 factors and reaches x1 and y1 one period later; a full
    // there-and-back cycle takes two periods.
    float period, x1, x0, y1, y0;
  };
  const std::vector<Preset> presets = {
      {"LongWood", CCustomAction::StartEndlessPuddingActionForButtonLongWood, 0.8f, 1.01f, 0.99f, 0.99f, 1.01f},
      {"Sprite", CCustomAction::StartEndlessPuddingActionForButtonSprite, 0.8f, 1.03f, 0.97f, 0.97f, 1.03f},
      {"Color", CCustomAction::StartEndlessPuddingActionForButtonColor, 0.8f, 1.02f, 0.98f, 0.96f, 1.04f},
      {"Exit", CCustomAction::StartEndlessPuddingActionForButtonExit, 0.75f, 0.96f, 1.04f, 1.04f, 0.96f},
      {"ItemCommon", CCustomAction::StartEndlessPuddingActionForItemCommon, 0.775f, 0.97f, 1.03f, 1.03f, 0.97f},
      {"ItemSmall", CCustomAction::StartEndlessPuddingActionForItemSmall, 0.775f, 0.95f, 1.05f, 1.05f, 0.95f},
      {"IconArrow", CCustomAction::StartEndlessPuddingActionForIconArrow, 0.8f, 0.92f, 1.08f, 1.08f, 0.92f},
  };
  for (const Preset& p : presets) {
    // The swings are endless and a start does not stop an earlier one, so without this the
    // previous preset would keep writing the scale as well.
    node->stopAllActions();
    node->setScale(2);
    p.start(node);
    mark();
    // The start factors are applied by the starter itself: with a former scale of 2, Exit stands
    // at 2 * 1.04 = 2.08 on x before any time has been sampled.
    EXPECT_NEAR(node->getScaleX(), 2 * p.x0, kTol) << p.name;
    EXPECT_NEAR(node->getScaleY(), 2 * p.y0, kTol) << p.name;
    // Odd multiples of the period land on x1 and y1, even ones on x0 and y0. For Exit, x is 1.92
    // at 0.75 s, 2.08 at 1.5 s and 1.92 again at 3.75 s, so the fifth period shows that the swing
    // repeats without drift.
    ExpectScales(*this,
                 {{p.period / 2.0, 2 * (p.x0 + p.x1) / 2, 2 * (p.y0 + p.y1) / 2},  // linear swing
                  {p.period, 2 * p.x1, 2 * p.y1},
                  {2.0 * p.period, 2 * p.x0, 2 * p.y0},
                  {5.0 * p.period, 2 * p.x1, 2 * p.y1}},
                 p.name);
  }
}

// Each start multiplies the scale it finds, so two calls give 0.97 * 0.97 = 0.9409 on x and 1.03 *
// 1.03 = 1.0609 on y. Both actions stay on the node, so callers that restart the effect must stop
// the old one and restore the scale themselves.
TEST_F(CCustomActionTest, PuddingTwiceCompoundsTheStartFactors) {
  CCustomAction::StartEndlessPuddingActionForButtonSprite(node);
  CCustomAction::StartEndlessPuddingActionForButtonSprite(node);
  EXPECT_NEAR(node->getScaleX(), 0.97f * 0.97f, kTol);
  EXPECT_NEAR(node->getScaleY(), 1.03f * 1.03f, kTol);
  EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
}

// One skew cycle lasts 2 s, with the positive peak at a quarter and the negative one at three
// quarters. The ricochet goes out by (30, -10) in 0.4 s and back in another 0.4 s, and then still
// counts as running because it repeats.
TEST_F(CCustomActionTest, SkewAndRicochetCycleAndReturn) {
  run(CCustomAction::CreateEndlessSkew(10, 4));
  at(0.5);
  EXPECT_NEAR(node->getSkewX(), 10, kTol);
  EXPECT_NEAR(node->getSkewY(), 4, kTol);
  at(1.5);
  EXPECT_NEAR(node->getSkewX(), -10, kTol);
  at(2.0);
  EXPECT_NEAR(node->getSkewX(), 0, kTol);
  // The skew never ends by itself; it is stopped here so that the single running action counted at
  // the end can only be the ricochet.
  node->stopAllActions();

  run(CCustomAction::CreateRicochet(0.4f, 30, -10));
  at(0.2);
  EXPECT_NEAR(node->getPositionX(), 115, 0.01f);  // sine-in-out is half way at half time
  at(0.4);
  EXPECT_NEAR(node->getPositionX(), 130, 0.01f);
  EXPECT_NEAR(node->getPositionY(), 190, 0.01f);
  at(0.8);
  EXPECT_NEAR(node->getPositionX(), 100, 0.01f);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// The hop is relative to the node: the height of 20 lifts it from y = 200 to 220 and it is down
// again at 0.3 s, while the scale takes until 0.5 s to recover. The squash multiplies the scale of
// 2 and must return to exactly that, not to 1.
TEST_F(CCustomActionTest, BoinkHopsAndComesBackToTheStartScale) {
  node->setScale(2);
  run(CCustomAction::CreateBoink(20, 0.5f));
  at(0.1);
  EXPECT_NEAR(node->getScaleX(), 2 * 0.933962f, kTol);
  EXPECT_NEAR(node->getScaleY(), 2.0f, kTol);
  at(0.2);
  EXPECT_NEAR(node->getPositionY(), 220, 0.01f);
  at(0.3);
  EXPECT_NEAR(node->getPositionY(), 200, 0.01f);
  at(0.5);
  EXPECT_NEAR(node->getScaleX(), 2.0f, kTol);
  EXPECT_NEAR(node->getScaleY(), 2.0f, kTol);
  EXPECT_EQ(node->getPosition(), Vec2(100, 200));

  node->setScale(1);
  run(CCustomAction::CreateEntityBouncy(0.1f));
  // The argument is the length of one step; four steps of 0.1 s give the 0.4 s in the table of
  // lengths.
  ExpectScales(*this, {{0.1, 1.3f, 0.775f}, {0.2, 0.9f, 1.15f}, {0.3, 1.15f, 0.925f}, {0.4, 1, 1}}, "entity");
}

TEST_F(CCustomActionTest, BeadPopsOnlyFadeAndSpinInPlaceWithoutAGrid) {
  CCustomAction::s_fActiveGridWidth = 0;
  CCustomAction::s_fActiveGridHeight = 0;
  // A fixed seed makes the random spin repeatable, so that the same first draw can be taken again
  // below.
  srand48(7);
  run(CCustomAction::CreateBeadBodyPop(1));
  at(0.1);
  EXPECT_EQ(node->getOpacity(), 255);
  at(0.6);
  EXPECT_EQ(node->getOpacity(), 0);
  EXPECT_EQ(node->getPosition(), Vec2(100, 200));
  // The spin is 360 − (r1 mod 720) for the first draw after the seed.
  srand48(7);
  const long r1 = lrand48();
  // The remainder runs from 0 to 719, so the spin lies between 360 and -359 degrees. The check
  // also pins the draw order: any random number taken before this one in the builder would change
  // the result.
  EXPECT_NEAR(node->getRotation(), 360.0f - static_cast<float>(r1 % 720), kTol);

  node->setRotation(0);
  node->setOpacity(255);
  // The argument stretches time: 0.75 s at 1 becomes 1.5 s at 2. The fade starts late, so the
  // opacity is still full at 0.39 s.
  run(CCustomAction::CreateBeadAccessoryPop(2));
  at(0.39);
  EXPECT_EQ(node->getOpacity(), 255);
  at(1.5);
  EXPECT_EQ(node->getOpacity(), 0);
  EXPECT_EQ(node->getPosition(), Vec2(100, 200));
}

// With a grid of 50 by 10 the pop drops 4 * 10 = 40, from 200 to 160, and lands 50 to the left, 50
// to the right or straight below.
TEST_F(CCustomActionTest, BeadPopsHopOneCellSidewaysAndFourDown) {
  CCustomAction::s_fActiveGridWidth = 50;
  CCustomAction::s_fActiveGridHeight = 10;
  srand48(1);
  std::vector<float> seen;
  for (int i = 0; i < 12; ++i) {
    // Each pop leaves the node where it landed, so the position has to be reset for dx to be
    // measured from 100 again.
    node->setPosition(100, 200);
    run(CCustomAction::CreateBeadBodyPop(1));
    at(0.6);
    EXPECT_NEAR(node->getPositionY(), 160, 0.01f);
    const float dx = node->getPositionX() - 100;
    EXPECT_TRUE(std::fabs(dx - 50) < 0.01f || std::fabs(dx) < 0.01f || std::fabs(dx + 50) < 0.01f) << dx;
    seen.push_back(dx);
  }
  // The grid size is static and outlives the test, so it is put back to zero; the checks above do
  // not abort the test, so this is reached even when one of them fails.
  CCustomAction::s_fActiveGridWidth = 0;
  CCustomAction::s_fActiveGridHeight = 0;
  // Twelve draws must give at least two different sideways results; a pop that always took the
  // same column would pass the checks inside the loop.
  EXPECT_NE(*std::min_element(seen.begin(), seen.end()), *std::max_element(seen.begin(), seen.end()));
}

TEST_F(CCustomActionTest, ColourCyclesTintInOrderAndRepeat) {
  run(CCustomAction::CreateColorful());
  const std::vector<Color3B> cycle = {{255, 100, 255}, {100, 255, 100}, {255, 255, 100},
                                      {100, 100, 255}, {100, 255, 255}, {255, 100, 100}};
  // Twelve samples cover the six tints twice, which proves both order and repetition: i = 7 is
  // sampled at 0.8 s and must show entry 1 again.
  for (size_t i = 0; i < cycle.size() * 2; ++i) {
    at(0.1 * (i + 1));
    ExpectColorNear(node->getColor(), cycle[i % cycle.size()], std::to_string(i));
  }
  node->stopAllActions();
  run(CCustomAction::CreateColorBlink());
  at(0.33);
  ExpectColorNear(node->getColor(), Color3B(255, 255, 100), "blink 1");
  at(0.66);
  ExpectColorNear(node->getColor(), Color3B(100, 255, 255), "blink 2");
  at(0.99);
  ExpectColorNear(node->getColor(), Color3B(255, 255, 100), "blink 3");
}

// Ten phases of 0.12 s make up the 1.2 s. Sampling in the middle of a phase, at 0.06 s, keeps
// clear of the switching moments; the last phase, i = 9 at 1.14 s, already has the alpha on which
// the hide ends. The show runs the same pattern in opposite phase.
TEST_F(CCustomActionTest, BlinksAlternateEvery012sAndEndOnTheirLastAlpha) {
  run(CCustomAction::CreateBlinkingHide());
  for (int i = 0; i < 10; ++i) {
    at(0.12 * i + 0.06);
    EXPECT_EQ(node->getOpacity(), i % 2 == 0 ? 255 : 0) << i;
  }
  at(1.2);
  EXPECT_EQ(node->getOpacity(), 0);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

  run(CCustomAction::CreateBlinkingShow());
  at(0.06);
  EXPECT_EQ(node->getOpacity(), 0);
  at(0.18);
  EXPECT_EQ(node->getOpacity(), 255);
  at(1.2);
  EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(CCustomActionTest, HighlightPulsesTheGivenNumberOfTimes) {
  struct Case {
    int repeat;
    bool remove;
    // Pulses actually played, which differ from the repeat argument: 0 and 5 both give one.
    int pulses;
  };
  // d = 0.4, scale 2, delay 0.1.
  for (const Case& c : std::vector<Case>{{0, false, 1}, {1, true, 1}, {2, false, 2}, {3, true, 3}, {5, false, 1}}) {
    RefPtr<Node> keep(Node::create());  // held, so a removed node can still be asked
    Node* n = keep.get();
    scene->addChild(n);
    n->setVisible(false);
    run(CCustomAction::CreateHighlight(c.repeat, 0.4f, 2, c.remove, 0.1f), n);
    at(0.05);
    EXPECT_FALSE(n->isVisible()) << c.repeat;
    for (int p = 0; p < c.pulses; ++p) {
      // Sampled 0.02 s into a pulse and again 1 ms before its end, because at the boundary itself
      // the next pulse may already have reset opacity and scale. For the second pulse these times
      // are 0.52 and 0.899 s.
      at(0.1 + 0.4 * p + 0.02);
      EXPECT_TRUE(n->isVisible());
      EXPECT_GT(n->getOpacity(), 200) << c.repeat << " pulse " << p;  // fresh pulse, just reset
      at(0.1 + 0.4 * (p + 1) - 0.001);
      EXPECT_LT(n->getOpacity(), 5) << c.repeat << " pulse " << p;
      EXPECT_NEAR(n->getScaleX(), 2.0f, 0.01f);
    }
    at(0.1 + 0.4 * c.pulses + 0.02);
    if (c.remove) {
      EXPECT_EQ(n->getParent(), nullptr) << c.repeat;
    } else {
      EXPECT_EQ(n->getParent(), scene) << c.repeat;
      EXPECT_FALSE(n->isVisible());
      EXPECT_EQ(n->getOpacity(), 0);
      EXPECT_NEAR(n->getScaleX(), 2.0f, kTol);  // ends transparent and scaled
      // The cases without removal take their node away by hand, so that each case starts with the
      // scene as it was.
      n->removeFromParent();
    }
  }
}

// A repeat of -1 loops delay and pulse together, 0.5 s per cycle, and the remove flag of true has
// no effect since the end is never reached. The first sample is half way through a pulse, where
// the sine-in scale is 1 + (1 - 0.707) = 1.293; for cycle 1 that is at 0.8 s.
TEST_F(CCustomActionTest, EndlessHighlightRepeatsItsDelayAndNeverRemoves) {
  run(CCustomAction::CreateHighlight(-1, 0.4f, 2, true, 0.1f));
  // Each cycle: 0.1 s hidden-or-reset wait, then a 0.4 s pulse, then the reset.
  for (int cycle = 0; cycle < 4; ++cycle) {
    at(0.5 * cycle + 0.1 + 0.2);
    EXPECT_NEAR(node->getScaleX(), 1.0f + (1.0f - std::cos(static_cast<float>(M_PI) / 4)), 0.01f) << cycle;
    at(0.5 * cycle + 0.5 - 0.001);
    EXPECT_NEAR(node->getScaleX(), 2.0f, 0.01f);
  }
  EXPECT_EQ(node->getParent(), scene);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// Out brings the cover up and In takes it away, each with a delay of 0.1 s and a fade of 0.2 s.
// The second half relies on the opaque, visible node left by the first: half way through the fade,
// at 0.2 s, the opacity is about 128.
TEST_F(CCustomActionTest, TransitionCoverFadesInAndAway) {
  node->setVisible(false);
  node->setOpacity(0);
  CCustomAction::PerformTransitionOut(node, 0.1f, 0.2f);
  mark();
  at(0.05);
  EXPECT_FALSE(node->isVisible());
  at(0.3);
  EXPECT_TRUE(node->isVisible());
  EXPECT_EQ(node->getOpacity(), 255);
  CCustomAction::PerformTransitionIn(node, 0.1f, 0.2f);
  mark();
  at(0.2);
  EXPECT_TRUE(node->isVisible());
  EXPECT_NEAR(node->getOpacity(), 128, 2);
  at(0.3);
  EXPECT_FALSE(node->isVisible());
  EXPECT_EQ(node->getOpacity(), 0);
}

// Entering slides: where the node starts, where it is at the end of the overshoot, and that it
// ends where it was.
TEST_F(CCustomActionTest, EnteringSlidesStartOneScreenOutOvershootAndEndInPlace) {
  struct Case {
    const char* name;
    void (*start)(Node*, float, float);
    Vec2 from, peak;
  };
  const std::vector<Case> cases = {
      {"Up", CCustomAction::PerformEnteringUp, {100, 200 - 960}, {100, 232}},
      {"Down", CCustomAction::PerformEnteringDown, {100, 200 + 960}, {100, 168}},
      {"Left", CCustomAction::PerformEnteringLeft, {-540, 200}, {132, 200}},
      {"Right", CCustomAction::PerformEnteringRight, {740, 200}, {68, 200}},
  };
  for (const Case& c : cases) {
    node->setPosition(100, 200);
    node->setVisible(true);
    c.start(node, 0.2f, 1.0f);
    mark();
    EXPECT_EQ(node->getPosition(), c.from) << c.name;
    EXPECT_FALSE(node->isVisible()) << c.name;
    at(0.15);
    EXPECT_FALSE(node->isVisible()) << c.name;
    EXPECT_EQ(node->getPosition(), c.from) << c.name;
    at(0.5);
    EXPECT_TRUE(node->isVisible()) << c.name;
    EXPECT_NEAR(node->getPositionX(), c.peak.x, 0.01f) << c.name;
    EXPECT_NEAR(node->getPositionY(), c.peak.y, 0.01f) << c.name;
    at(0.625);  // back by 44
    // Swinging back by 44 from an overshoot of 32 leaves the node 12 short on the other side;
    // using the length of the offset makes one check serve all four directions.
    EXPECT_NEAR((node->getPosition() - Vec2(100, 200)).length(), 12.0f, 0.01f) << c.name;
    at(0.7);
    EXPECT_NEAR(node->getPositionX(), 100, 0.01f) << c.name;
    EXPECT_NEAR(node->getPositionY(), 200, 0.01f) << c.name;
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.name;
  }
}

TEST_F(CCustomActionTest, ExitsWindUpFlyOutAndWaitHiddenAtTheStart) {
  struct Case {
    const char* name;
    void (*start)(Node*, float, float);
    Vec2 windUp, out;
  };
  // The horizontal exits fly the screen height too.
  const std::vector<Case> cases = {
      {"Up", CCustomAction::PerformExitingUp, {100, 168}, {100, 200 + 960}},
      {"Down", CCustomAction::PerformExitingDown, {100, 232}, {100, 200 - 960}},
      {"Left", CCustomAction::PerformExitingLeft, {132, 200}, {100 - 960, 200}},
      {"Right", CCustomAction::PerformExitingRight, {68, 200}, {100 + 960, 200}},
  };
  for (const Case& c : cases) {
    node->setPosition(100, 200);
    node->setVisible(true);
    c.start(node, 0.1f, 2.0f);
    mark();
    at(0.1 + 0.25);
    EXPECT_NEAR(node->getPositionX(), c.windUp.x, 0.01f) << c.name;
    EXPECT_NEAR(node->getPositionY(), c.windUp.y, 0.01f) << c.name;
    at(0.1 + 0.25 + 0.6 - 0.001);
    // From the wind-up to the end is 992 units in 0.6 s, about 1.65 per millisecond at even speed
    // and more when accelerating, so the tolerance has to be wide. The end itself cannot be
    // sampled because the node is put back there.
    EXPECT_NEAR(node->getPositionX(), c.out.x, 5.0f) << c.name;  // 1 ms before the end
    EXPECT_NEAR(node->getPositionY(), c.out.y, 5.0f) << c.name;
    EXPECT_TRUE(node->isVisible()) << c.name;
    at(0.96);
    EXPECT_FALSE(node->isVisible()) << c.name;
    EXPECT_EQ(node->getPosition(), Vec2(100, 200)) << c.name;
    EXPECT_EQ(node->getParent(), scene) << c.name;
  }
}

TEST_F(CCustomActionTest, RemovalsLeaveNoNode) {
  for (auto start : {CCustomAction::PerformRemovingUp, CCustomAction::PerformRemovingDown,
                     CCustomAction::PerformRemovingLeft, CCustomAction::PerformRemovingRight}) {
    // The reference keeps the node alive after the scene lets go of it, so that getParent() can
    // still be called.
    RefPtr<Node> keep(Node::create());
    Node* n = keep.get();
    scene->addChild(n);
    start(n, 0.0f, 1.0f);
    mark();
    at(0.4);
    EXPECT_EQ(n->getParent(), scene);
    // With a last argument of 1, half the exit times of 0.25 and 0.6 s give 0.425 s, which lies
    // between the two samples.
    at(0.43);
    EXPECT_EQ(n->getParent(), nullptr);
  }
  // The one child left is the fixture's own node.
  EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(CCustomActionTest, FadesAndBouncyEntries) {
  // Arguments are target alpha, delay and duration: at 1.0 s half of the 1 s fade has passed after
  // the 0.5 s delay, so 200 gives 100.
  CCustomAction::PerformFadeIn(node, 200, 0.5f, 1.0f);
  mark();
  EXPECT_EQ(node->getOpacity(), 0);
  at(0.25);
  EXPECT_FALSE(node->isVisible());
  at(1.0);
  EXPECT_TRUE(node->isVisible());
  EXPECT_NEAR(node->getOpacity(), 100, 1);
  at(1.5);
  EXPECT_EQ(node->getOpacity(), 200);

  CCustomAction::PerformFadeOut(node, 0.3f);
  mark();
  at(0.3);
  EXPECT_EQ(node->getOpacity(), 0);
  EXPECT_FALSE(node->isVisible());

  // The entering fade takes a float alpha; out-of-range values are pinned to the byte range.
  for (float alpha : {128.9f, 300.0f, -5.0f}) {
    // Set to opaque first, so that the 0 during the delay can only come from the starter. Of the
    // three alphas, 128.9 is cut to 128, 300 ends at 255 and -5 at 0.
    node->setOpacity(255);
    CCustomAction::PerformEnteringFade(node, 0.1f, 0.2f, alpha);
    mark();
    at(0.05);
    EXPECT_EQ(node->getOpacity(), 0);
    at(0.3);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getOpacity(), alpha > 255 ? 255 : alpha < 0 ? 0 : 128) << alpha;
  }

  CCustomAction::PerformEnteringBouncyFast(node, 0.2f, 1.5f);
  mark();
  EXPECT_FALSE(node->isVisible());
  // Delay plus the 0.27 s of the fast pop. The blocks below add up the same way: 0.1 + 0.6 = 0.7,
  // 0.1 + 0.18 = 0.28 and 0 + 0.216.
  at(0.2 + 0.27);
  EXPECT_TRUE(node->isVisible());
  EXPECT_NEAR(node->getScaleX(), 1.5f, kTol);

  CCustomAction::PerformEnteringBouncy(node, 0.1f, 1.0f);
  mark();
  EXPECT_FALSE(node->isVisible());
  at(0.7);
  EXPECT_NEAR(node->getScaleX(), 1.0f, kTol);

  CCustomAction::PerformExitingBouncyFast(node, 0.1f);
  mark();
  at(0.28);
  EXPECT_FALSE(node->isVisible());
  EXPECT_NEAR(node->getScaleX(), 0.0f, kTol);

  CCustomAction::PerformEnteringBouncyFastMore(node, 0.0f, 2.0f);
  mark();
  at(0.216);
  EXPECT_NEAR(node->getScaleX(), 2.0f, kTol);

  CCustomAction::PerformExitingFade(node, 0.1f, 0.1f);
  mark();
  at(0.2);
  EXPECT_FALSE(node->isVisible());
  EXPECT_EQ(node->getOpacity(), 0);

  RefPtr<Node> keepPop(Node::create());
  Node* pop = keepPop.get();
  scene->addChild(pop);
  // The pop ends at 0.1 + 0.216 and the node stays for another 0.5 s, so it goes at 0.816 s,
  // between the two samples.
  CCustomAction::PerformEnteringBouncyFastMoreAndRemove(pop, 0.1f, 1.0f, 0.5f);
  mark();
  at(0.8);
  EXPECT_EQ(pop->getParent(), scene);
  at(0.82);
  EXPECT_EQ(pop->getParent(), nullptr);

  RefPtr<Node> keepGone(Node::create());
  Node* gone = keepGone.get();
  scene->addChild(gone);
  CCustomAction::PerformFadeOutAndRemoveSelf(gone, 0.2f);
  mark();
  at(0.2);
  EXPECT_EQ(gone->getParent(), nullptr);
}

// There is nothing to compare; getting through the calls and one further frame without a crash is
// the whole check.
TEST_F(CCustomActionTest, StartersWithoutANodeDoNothing) {
  CCustomAction::PerformEnteringUp(nullptr, 0, 1);
  CCustomAction::PerformExitingLeft(nullptr, 0, 1);
  CCustomAction::StartEndlessPuddingActionForButtonSprite(nullptr);
  CCustomAction::PerformFadeIn(nullptr, 255, 0, 1);
  h.step();
}

// Lengths of the design artwork follow the content scale: at s = 2, px(32) is 16 units.
class CCustomActionScaledTest : public uitest::SceneFixture {
 public:
  // Only the content scale differs from the other fixture; the screen size in units stays the
  // same.
  CCustomActionScaledTest() : uitest::SceneFixture(2.0f) {}
};

TEST_F(CCustomActionScaledTest, SlideOvershootIsInDesignPixels) {
  CCustomAction::PerformEnteringLeft(node, 0.0f, 1.0f);
  mark();
  // The start is still a full 640 units out at content scale 2, while the overshoot halves to 16,
  // giving 116. Distances taken from the screen must not be divided by the content scale.
  EXPECT_EQ(node->getPositionX(), 100 - 640);
  at(0.3);
  EXPECT_NEAR(node->getPositionX(), 116, 0.01f);
  at(0.5);
  EXPECT_NEAR(node->getPositionX(), 100, 0.01f);
}

}  // namespace
