// Lengths and interpolated values of actions and their compositions under exact frame steps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/HeadlessHarness.h"

using namespace engine;

namespace {

using ActionTimingTest = enginetest::NodeInSceneTest;

// At 60 fps, 0.3 s is 18 frames. After 17 frames only 0.283 s have passed, so the sequence must
// still be counted as running; frame 18 must both finish it and remove it from the node's actions.
TEST_F(ActionTimingTest, SequenceEndsExactlyOnTheFrameItsLengthIsReached) {
  // 0.1 s + 0.2 s at 60 fps: done after frame 18, not before.
  auto* seq = Sequence::create({MoveBy::create(0.1f, Vec2(10, 0)), MoveBy::create(0.2f, Vec2(0, 20))});
  EXPECT_FLOAT_EQ(seq->getDuration(), 0.3f);
  node->runAction(seq);
  h.advance(17 * hftest::HeadlessHarness::kFrame);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  h.step();
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  // Compared without a tolerance: each move has to land on its full offset, not on the last
  // interpolated value before it.
  EXPECT_EQ(node->getPosition(), Vec2(10, 20));

  // The same with frame steps whose float sum falls just short of the length (3 × 0.1f).
  node->setPosition(0, 0);
  // The node goes back to the origin first because MoveBy is relative. Started from (10, 20), this
  // second run would end at (15, 20) instead of (5, 0).
  node->runAction(Sequence::create({DelayTime::create(0.1f), MoveBy::create(0.2f, Vec2(5, 0))}));
  h.step(0.1f);
  h.step(0.1f);
  h.step(0.1f);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(node->getPosition(), Vec2(5, 0));
}

// Time left over when one member ends must be handed to the next within the same frame. If it were
// dropped, the second move would start a frame late and the sequence would outlast its stated
// length.
TEST_F(ActionTimingTest, OvershootWithinAFrameCarriesIntoTheNextMember) {
  node->runAction(Sequence::create({MoveBy::create(0.1f, Vec2(10, 0)), MoveBy::create(0.2f, Vec2(0, 20))}));
  h.step(0.15f);  // 0.1 s of the first move and 0.05 s of the second
  EXPECT_NEAR(node->getPositionX(), 10.0f, 1e-4);
  // 0.05 s of a 0.2 s move is a quarter, and a quarter of 20 is 5. With the leftover time lost, y
  // would still be 0 here.
  EXPECT_NEAR(node->getPositionY(), 5.0f, 1e-4);
  h.step(0.15f);
  EXPECT_EQ(node->getPosition(), Vec2(10, 20));
}

// Mixes zero-length members with delays to show when an instant runs: at its own point in the
// sequence, once, and not held back until the whole sequence ends.
TEST_F(ActionTimingTest, InstantMembersFireWhenTheSequenceReachesThem) {
  std::vector<std::string> log;
  // Hidden beforehand so that Show has a visible effect to check on the first frame.
  node->setVisible(false);
  node->runAction(Sequence::create({
      ScaleTo::create(0.0f, 0.0f),
      Show::create(),
      DelayTime::create(0.1f),
      CallFunc::create([&] { log.push_back("call"); }),
      DelayTime::create(0.1f),
      Hide::create(),
  }));
  h.step();  // instants at time 0 fire on the first frame
  EXPECT_TRUE(node->isVisible());
  EXPECT_FLOAT_EQ(node->getScale(), 0.0f);
  // One frame has already been stepped, so this makes five, just short of the 0.1 s delay. The
  // sixth frame reaches it and fires the call-back.
  h.advance(4 * hftest::HeadlessHarness::kFrame);  // 5 frames: 0.083 s
  EXPECT_TRUE(log.empty());
  h.step();  // 0.1 s
  EXPECT_EQ(log, std::vector<std::string>{"call"});
  // Six more frames bring the total to 0.2 s, the end of the second delay, where Hide runs.
  h.advance(0.1f);
  EXPECT_FALSE(node->isVisible());
  EXPECT_EQ(log.size(), 1u);  // a call-back fires once
}

// Members of a spawn start together, and a shorter one that has finished keeps its end value while
// the longer one goes on: the move is complete at 0.2 s, when the fade is only half done.
TEST_F(ActionTimingTest, SpawnLastsAsLongAsItsLongestMember) {
  auto* spawn = Spawn::create({MoveBy::create(0.2f, Vec2(20, 0)), FadeTo::create(0.4f, 0)});
  EXPECT_FLOAT_EQ(spawn->getDuration(), 0.4f);
  node->runAction(spawn);
  h.advance(0.2f);
  EXPECT_EQ(node->getPosition(), Vec2(20, 0));
  // Half of 255 is 127.5, so the tolerance of 1 accepts rounding in either direction.
  EXPECT_NEAR(node->getOpacity(), 127, 1);
  h.advance(0.2f);
  EXPECT_EQ(node->getOpacity(), 0);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// One row of the table below: what to run, for how long, which property to read and the value
// wanted.
struct Sample {
  const char* name;
  // A factory and not a ready action, so the action is made just before it runs and need not
  // outlive the steps of the rows before it.
  std::function<Action*()> make;
  float at;                             // seconds after start
  std::function<float(Node*)> read;
  float expected;
};

// Runs each row on its own node for a single step, then reads one property. A new kind of action
// or easing can be covered by adding a row.
TEST_F(ActionTimingTest, InterpolatedValuesAtGivenTimes) {
  auto x = [](Node* n) { return n->getPositionX(); };
  auto y = [](Node* n) { return n->getPositionY(); };
  auto scale = [](Node* n) { return n->getScaleX(); };
  const float kPi = 3.14159265f;
  // Worked values for the less obvious rows: ease-out rate 2 at 0.25 gives 0.25^(1/2) = 0.5, so
  // 50. Ease-in-out rate 2 at 0.75 gives 1 - 0.5 × 0.5² = 0.875, so 87.5. Rotating to 270 ends at
  // -90, the same direction reached by the shorter turn. The halfway fade expects 127 from 127.5,
  // so the opacity is truncated. "repeat" gets 1.0 s for 0.3 s of work and must stop at 3, while
  // the endless one fits two and a half passes into 0.25 s.
  const std::vector<Sample> samples = {
      {"scale-to halfway", [] { return ScaleTo::create(0.5f, 2.0f); }, 0.25f, scale, 1.5f},
      {"scale-by end", [] { return ScaleBy::create(0.2f, 3.0f); }, 0.2f, scale, 3.0f},
      {"move-to halfway", [] { return MoveTo::create(1.0f, Vec2(100, 0)); }, 0.5f, x, 50.0f},
      {"jump-by top of hop", [] { return JumpBy::create(1.0f, Vec2(0, 0), 40.0f, 1); }, 0.5f, y, 40.0f},
      {"jump-by lands", [] { return JumpBy::create(1.0f, Vec2(30, -10), 40.0f, 2); }, 1.0f, y, -10.0f},
      {"rotate-by", [] { return RotateBy::create(1.0f, 360.0f); }, 0.25f, [](Node* n) { return n->getRotation(); }, 90.0f},
      {"rotate-to short way", [] { return RotateTo::create(1.0f, 270.0f); }, 1.0f,
       [](Node* n) { return n->getRotation(); }, -90.0f},
      {"skew-by", [] { return SkewBy::create(0.5f, 10.0f, -4.0f); }, 0.5f, [](Node* n) { return n->getSkewY(); }, -4.0f},
      {"fade-out halfway", [] { return FadeOut::create(1.0f); }, 0.5f,
       [](Node* n) { return static_cast<float>(n->getOpacity()); }, 127.0f},
      {"tint-to", [] { return TintTo::create(0.5f, 55, 155, 0); }, 0.5f,
       [](Node* n) { return static_cast<float>(n->getColor().g); }, 155.0f},
      {"sine-out", [] { return EaseSineOut::create(MoveBy::create(1.0f, Vec2(100, 0))); }, 0.5f, x,
       100.0f * std::sin(kPi / 4)},
      {"sine-in", [] { return EaseSineIn::create(MoveBy::create(1.0f, Vec2(100, 0))); }, 0.5f, x,
       100.0f * (1 - std::cos(kPi / 4))},
      {"sine-in-out", [] { return EaseSineInOut::create(MoveBy::create(1.0f, Vec2(100, 0))); }, 0.25f, x,
       100.0f * -(std::cos(kPi * 0.25f) - 1) / 2},
      {"ease-in rate 1 is linear", [] { return EaseIn::create(MoveBy::create(1.0f, Vec2(100, 0)), 1.0f); }, 0.3f, x,
       30.0f},
      {"ease-in rate 2", [] { return EaseIn::create(MoveBy::create(1.0f, Vec2(100, 0)), 2.0f); }, 0.5f, x, 25.0f},
      {"ease-out rate 2", [] { return EaseOut::create(MoveBy::create(1.0f, Vec2(100, 0)), 2.0f); }, 0.25f, x, 50.0f},
      {"ease-in-out rate 2", [] { return EaseInOut::create(MoveBy::create(1.0f, Vec2(100, 0)), 2.0f); }, 0.75f, x,
       87.5f},
      {"eased end is exact", [] { return EaseSineIn::create(ScaleTo::create(0.3f, 0.7f)); }, 0.3f, scale, 0.7f},
      {"repeat", [] { return Repeat::create(MoveBy::create(0.1f, Vec2(1, 0)), 3); }, 1.0f, x, 3.0f},
      {"repeat-forever carries overshoot", [] { return RepeatForever::create(MoveBy::create(0.1f, Vec2(10, 0))); },
       0.25f, x, 25.0f},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.name);
    // A fresh node gives every row the same start, position 0 and scale 1, which the relative
    // actions and the expected values count on.
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(s.make());
    // One frame of exactly `at` seconds, so the value does not depend on the frame split.
    h.step(s.at);
    EXPECT_NEAR(s.read(n), s.expected, 0.02f);
    // Takes the row's action away with its node; the repeat-forever row would otherwise keep
    // running through later steps.
    n->removeFromParent();
  }
}

TEST_F(ActionTimingTest, EndlessWobbleReturnsToItsStartEachCycle) {
  // Two relative scales that undo each other, repeated: the node swings and comes back.
  node->setScale(1.0f, 1.0f);
  // The factors are about 1.062 and 0.942, each the inverse of the other, so a full cycle of 1.6 s
  // multiplies each axis by 1. Easing at rate 1 leaves the timing linear.
  node->runAction(RepeatForever::create(Sequence::create({
      EaseIn::create(ScaleBy::create(0.8f, 1.03f / 0.97f, 0.97f / 1.03f), 1.0f),
      EaseIn::create(ScaleBy::create(0.8f, 0.97f / 1.03f, 1.03f / 0.97f), 1.0f),
  })));
  h.advance(0.8f);
  EXPECT_NEAR(node->getScaleX(), 1.03f / 0.97f, 1e-4);
  h.advance(0.8f);
  EXPECT_NEAR(node->getScaleX(), 1.0f, 1e-4);
  EXPECT_NEAR(node->getScaleY(), 1.0f, 1e-4);
  // Three more cycles. The tolerance is wider here because each relative scale starts from the
  // value the previous one left, so rounding errors add up.
  h.advance(3 * 1.6f);
  EXPECT_NEAR(node->getScaleX(), 1.0f, 1e-3);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTimingTest, ZeroLengthCompositionsFinishOnTheirFirstFrame) {
  node->runAction(Sequence::create({ScaleTo::create(0.0f, 0.5f), CallFunc::create([] {})}));
  node->runAction(Repeat::create(Place::create(Vec2(7, 7)), 3));
  // A repeat that spends leftover time on further passes would never return from a step if a pass
  // takes no time. One step has to come back with this action still running.
  node->runAction(RepeatForever::create(Sequence::create({Show::create()})));  // must not spin
  h.step();
  EXPECT_FLOAT_EQ(node->getScale(), 0.5f);
  EXPECT_EQ(node->getPosition(), Vec2(7, 7));
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);  // only the endless one is left
}

// Reversing a sequence must reverse the order as well as each member. The forward half takes 0.3 s
// and brings the node to (40, 15) at scale 2; the other 0.3 s lead back to the start.
TEST_F(ActionTimingTest, ReversesUndoTheirAction) {
  node->setPosition(10, 10);
  auto* there = Sequence::create({MoveBy::create(0.1f, Vec2(30, 0)), ScaleBy::create(0.1f, 2.0f),
                                  JumpBy::create(0.1f, Vec2(0, 5), 10, 1)});
  node->runAction(Sequence::create({there, there->reverse()}));
  h.advance(0.6f);
  EXPECT_TRUE(node->getPosition().fuzzyEquals(Vec2(10, 10), 1e-4f));
  EXPECT_NEAR(node->getScale(), 1.0f, 1e-5);
  // A move to a fixed point does not know where it will start from, so there is nothing to return
  // to when the reverse is asked for.
  EXPECT_EQ(MoveTo::create(1, Vec2())->reverse(), nullptr);  // absolute kinds have no reverse
}

// A stand-in for a sprite: shows whatever frame object it is given.
class FrameNode : public Node, public AnimationFrameTarget {
 public:
  static FrameNode* create() { return createObject<FrameNode>(); }
  // Logs every call as well as the latest frame, so the test can see skipped or repeated frames
  // and not just the final one. It stores plain pointers and takes no reference.
  void setDisplayFrame(Ref* frame) override { shown.push_back(frame); current = frame; }
  Ref* getDisplayFrame() const override { return current; }
  std::vector<Ref*> shown;
  Ref* current = nullptr;
};

// Carries no data: the test tells frames apart by address alone.
class Frame : public Ref {
 public:
  static Frame* create() { return createObject<Frame>(); }
  bool init() { return true; }
};

TEST_F(ActionTimingTest, AnimateShowsEachFrameForItsDelayAndCanRestore) {
  FrameNode* sprite = FrameNode::create();
  scene->addChild(sprite);
  Frame* original = Frame::create();
  sprite->setDisplayFrame(original);
  // Forgets the call that set the original, so the log holds just what the animation shows.
  sprite->shown.clear();
  std::vector<Ref*> frames = {Frame::create(), Frame::create(), Frame::create()};
  // Three frames of 0.1 s, played twice, make the 0.6 s expected below.
  Animation* animation = Animation::createWithFrames(frames, 0.1f, 2);
  animation->setRestoreOriginalFrame(true);
  AnimationCache::getInstance()->addAnimation(animation, "coin_tap");
  auto* animate = Animate::create(AnimationCache::getInstance()->getAnimation("coin_tap"));
  EXPECT_NEAR(animate->getDuration(), 0.6f, 1e-6);
  sprite->runAction(animate);
  h.step(0.05f);
  EXPECT_EQ(sprite->shown, std::vector<Ref*>({frames[0]}));
  h.step(0.1f);  // 0.15 s
  EXPECT_EQ(sprite->current, frames[1]);
  // One loop lasts 0.3 s, so 0.35 s is 0.05 s into the second loop, back at the first frame.
  h.step(0.2f);  // 0.35 s: second loop, first frame
  EXPECT_EQ(sprite->current, frames[0]);
  // Runs in normal frames from 0.35 s to the end at 0.6 s, passing the second and third frames
  // before the original is put back.
  h.advance(0.25f);
  EXPECT_EQ(sprite->current, original);
  // The long step skipped the first loop's last frame: only the frame current at the end of a
  // step is shown.
  EXPECT_EQ(sprite->shown, std::vector<Ref*>({frames[0], frames[1], frames[0], frames[1], frames[2], original}));
}

}  // namespace
