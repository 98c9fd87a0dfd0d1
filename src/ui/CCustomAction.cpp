/*
 * Composes scale, move, fade, skew and tint steps into finished UI motions. Helpers in the unnamed
 * namespace shorten the engine's factories, the Append functions add runs of relative scale steps
 * to a caller's list, and Press, Release, BeadPop, Enter and Exit build whole motions that the
 * public functions expose with fixed directions or amplitudes. Relative steps multiply whatever
 * scale the node has, so the show, press and release chains begin with an absolute ScaleTo that
 * gives them a known start. Starters check the node through Usable before touching it. The two
 * grid sizes are shared mutable state, read while a bead pop is being built.
 */
#include "ui/CCustomAction.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/actions/ActionComposition.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "ui/LayoutGlobals.h"

using engine::ActionInterval;
using engine::FiniteTimeAction;
using engine::Node;
using engine::Vec2;

// Read when a bead pop is built, not while it runs, so a later change leaves pops already created
// as they were. With both at 0 a bead fades and spins in place, because its hop is measured in
// cells.
float CCustomAction::s_fActiveGridWidth = 0.0f;
float CCustomAction::s_fActiveGridHeight = 0.0f;

namespace {

// n pixels of the design artwork in scene units.
float px(float n) {
  // Without a director, or with a factor that is not positive, the factor counts as 1, so the
  // division below cannot hit zero. At a factor of 2, px(32) gives 16 units.
  engine::Director* director = engine::Director::peekInstance();
  const float s = director != nullptr ? director->getContentScaleFactor() : 1.0f;
  return n / (s > 0.0f ? s : 1.0f);
}

ActionInterval* SineOut(ActionInterval* a) { return engine::EaseSineOut::create(a); }
ActionInterval* SineIn(ActionInterval* a) { return engine::EaseSineIn::create(a); }
ActionInterval* SineInOut(ActionInterval* a) { return engine::EaseSineInOut::create(a); }
// Rate 1 makes the ease curve a straight line, so the step runs at uniform speed while still being
// wrapped like the sine variants.
ActionInterval* Linear(ActionInterval* a) { return engine::EaseIn::create(a, 1.0f); }

ActionInterval* ScaleTo(float d, float s) { return engine::ScaleTo::create(d, s, s); }
ActionInterval* ScaleTo(float d, float sx, float sy) { return engine::ScaleTo::create(d, sx, sy); }
// Multiplies the scale the node has when the step starts, so consecutive steps compound. The odd
// constants further down are ratios between neighbouring targets: going from 1.08 to 0.92 takes
// 0.92 / 1.08 = 0.851852.
ActionInterval* ScaleBy(float d, float f) { return engine::ScaleBy::create(d, f, f); }
ActionInterval* ScaleBy(float d, float fx, float fy) { return engine::ScaleBy::create(d, fx, fy); }
ActionInterval* MoveBy(float d, float dx, float dy) { return engine::MoveBy::create(d, Vec2(dx, dy)); }
ActionInterval* Delay(float d) { return engine::DelayTime::create(d); }
ActionInterval* FadeTo(float d, uint8_t alpha) { return engine::FadeTo::create(d, alpha); }
ActionInterval* Seq(const std::vector<FiniteTimeAction*>& members) { return engine::Sequence::create(members); }
ActionInterval* Par(const std::vector<FiniteTimeAction*>& members) { return engine::Spawn::create(members); }

// Guard for the starters: a null node is logged under the starter's name and the starter then does
// nothing.
bool Usable(Node* node, const char* starter) {
  if (node != nullptr) return true;
  engine::log("CCustomAction::%s: no node to animate", starter);
  return false;
}

// The damped bounce after a pop-in: 1.08, 0.92, 1.04, 0.96 and 1.00 times the target in turn.
// `k` multiplies every step length.
void AppendBouncyShowSteps(std::vector<FiniteTimeAction*>& steps, float k, float scale) {
  // This step is absolute and the five after it are relative, so the bounce settles on `scale`
  // whatever size the node had before. The lengths add up to 0.60 * k seconds.
  steps.push_back(SineOut(ScaleTo(0.16f * k, scale)));
  steps.push_back(SineOut(ScaleBy(0.08f * k, 1.08f)));
  steps.push_back(SineOut(ScaleBy(0.12f * k, 0.851852f)));
  steps.push_back(SineOut(ScaleBy(0.08f * k, 1.130435f)));
  steps.push_back(SineOut(ScaleBy(0.08f * k, 0.923077f)));
  steps.push_back(SineOut(ScaleBy(0.08f * k, 1.041667f)));
}

// The five relative squash steps of a press; fx and fy say which axes take part.
void AppendPressSteps(std::vector<FiniteTimeAction*>& steps, float ax, float ay) {
  // At amplitude 1 the axis passes through 0.8, 0.96, 0.84, 0.92 and 0.88 of its resting scale and
  // stays at 0.88, so the node looks held down until a release runs. At 0.5 it ends near 0.95. The
  // whole press lasts 0.46 seconds.
  static const float kLengths[5] = {0.12f, 0.1f, 0.08f, 0.08f, 0.08f};
  static const float kFactors[5] = {-0.2f, 0.2f, -0.125f, 0.095238f, -0.043478f};
  for (int i = 0; i < 5; ++i) {
    steps.push_back(SineOut(ScaleBy(kLengths[i], 1.0f + kFactors[i] * ax, 1.0f + kFactors[i] * ay)));
  }
}

// The five relative overshoot steps of a release.
void AppendReleaseSteps(std::vector<FiniteTimeAction*>& steps, float ax, float ay) {
  // At amplitude 1 the products are 1.08, 0.92, 1.04, 0.96 and 1.00. At other amplitudes they do
  // not close exactly: 0.5 ends near 1.007, which is why Release finishes with an absolute step.
  static const float kLengths[5] = {0.06f, 0.1f, 0.08f, 0.08f, 0.08f};
  static const float kFactors[5] = {0.08f, -0.148148f, 0.130435f, -0.076923f, 0.041667f};
  for (int i = 0; i < 5; ++i) {
    steps.push_back(SineOut(ScaleBy(kLengths[i], 1.0f + kFactors[i] * ax, 1.0f + kFactors[i] * ay)));
  }
}

// A press or release: the tint call-back beside the scale sequence, so the tint lands on the
// first frame.
ActionInterval* WithTint(ActionInterval* scaling, bool darken, bool keepColor) {
  // The flags are captured by value because the call-back runs after this function has returned.
  auto* tint = engine::CallFuncN::create([darken, keepColor](Node* node) {
    if (darken) {
      CCustomAction::ACB_TapDarken(node, keepColor);
    } else {
      CCustomAction::ACB_TapLighten(node, keepColor);
    }
  });
  return Par({tint, scaling});
}

// The zero-length ScaleTo puts the node at its resting scale first; without it a second press
// would shrink the 0.88 left by the first one further.
ActionInterval* Press(float ax, float ay, float base, float baseY, bool keepColor) {
  std::vector<FiniteTimeAction*> steps{ScaleTo(0.0f, base, baseY)};
  AppendPressSteps(steps, ax, ay);
  return WithTint(Seq(steps), true, keepColor);
}

// Brings the node from the squashed size back to `base` in 0.06 seconds, then overshoots around
// it. Both axes get `base`, including one whose amplitude is 0.
ActionInterval* Release(float ax, float ay, float base, bool keepColor) {
  std::vector<FiniteTimeAction*> steps{SineOut(ScaleTo(0.06f, base))};
  AppendReleaseSteps(steps, ax, ay);
  // Removes the small remainder that partial amplitudes and rounded factors leave, so repeated
  // taps do not make the node drift in size.
  steps.push_back(ScaleTo(0.0f, base));
  return WithTint(Seq(steps), false, keepColor);
}

// Switches the opacity ten times, 0.12 seconds apart, 1.2 seconds in all. Because ten is even, the
// last value is the opposite of `first`: starting at 255 ends at 0, and starting at 0 ends at 255.
ActionInterval* Blinking(uint8_t first) {
  std::vector<FiniteTimeAction*> steps;
  uint8_t alpha = first;
  for (int i = 0; i < 10; ++i) {
    steps.push_back(FadeTo(0.0f, alpha));
    steps.push_back(Delay(0.12f));
    alpha = alpha == 0 ? 255 : 0;
  }
  return Seq(steps);
}

// A non-negative 31-bit draw reduced modulo n.
long Draw(long n) { return lrand48() % n; }

// Shared by the two bead pops: fade after a wait, spin and hop one cell sideways and four down.
ActionInterval* BeadPop(float fadeDelay, float fadeLength, float length, long spinRange, float hopHeight) {
  const float W = CCustomAction::s_fActiveGridWidth;
  const float H = CCustomAction::s_fActiveGridHeight;
  // The draw lies in 0 to 2 * spinRange - 1, so the spin covers both directions: for 360 it runs
  // from 360 down to -359 degrees.
  const long r1 = Draw(2 * spinRange);
  const long r2 = Draw(3);
  const float spin = static_cast<float>(spinRange - r1);
  // A draw of 0, 1 or 2 gives a hop of +W, 0 or -W: one cell right, straight down, or one cell
  // left.
  const float hop = W - W * static_cast<float>(r2);
  // The three motions run side by side. Both callers choose a fade that ends before the jump does
  // (0.5 against 0.6 and 0.6 against 0.75 of the duration), so the bead is already invisible when
  // it lands.
  return Par({Seq({Delay(fadeDelay), engine::FadeOut::create(fadeLength)}),
              engine::RotateBy::create(length, spin),
              engine::JumpBy::create(length, Vec2(hop, -4.0f * H), hopHeight * H, 1)});
}

// Shifts the node one extent back along `axis`, keeps it hidden for the delay, then flies it
// home with an overshoot of px(32), a px(44) return and a px(12) settle.
void Enter(Node* node, float delay, float d, const Vec2& axis, float extent) {
  // The position at the time of the call counts as home, so the node must be at its resting place
  // when this runs. The shift and the hiding happen at once, not after the delay.
  node->setPosition(node->getPosition() - axis * extent);
  node->setVisible(false);
  // The moves cancel out to exactly one extent: +32 - 44 + 12 = 0 design pixels beyond it. Their
  // lengths add up to 0.5 * d, so d = 1 means half a second of flight after the delay.
  node->runAction(Seq({Delay(delay), engine::Show::create(),
                       SineOut(engine::MoveBy::create(0.3f * d, axis * (extent + px(32)))),
                       SineInOut(engine::MoveBy::create(0.125f * d, axis * -px(44))),
                       SineIn(engine::MoveBy::create(0.075f * d, axis * px(12)))}));
}

// Winds up px(32) away from the exit edge, then flies out along `axis`. Exits end hidden and put
// back where they started; removals detach the node.
void Exit(Node* node, float delay, float d, const Vec2& axis, bool remove) {
  // Sideways exits travel the screen height as well. The wind-up and the extra px(32) cancel, so
  // the net distance is this extent, covered in 0.425 * d seconds after the delay.
  const float extent = SCREEN_SIZE_HEIGHT;
  std::vector<FiniteTimeAction*> steps{Delay(delay),
                                       SineOut(engine::MoveBy::create(0.125f * d, axis * -px(32))),
                                       SineIn(engine::MoveBy::create(0.3f * d, axis * (extent + px(32))))};
  if (remove) {
    steps.push_back(engine::RemoveSelf::create());
  } else {
    // Hiding comes before the move back; in the other order the node would reappear at its old
    // place for a moment.
    steps.push_back(engine::Hide::create());
    // getPosition is evaluated here, while the list is built and before any motion, which is what
    // makes it the starting place.
    steps.push_back(engine::Place::create(node->getPosition()));
  }
  node->runAction(Seq(steps));
}

// Hides the node at once so that it does not stand there fully drawn during the delay. `show` must
// contain a Show step itself, as the bouncy builders do, or the node stays hidden.
void RunAfterHiding(Node* node, float delay, ActionInterval* show) {
  node->setVisible(false);
  node->runAction(Seq({Delay(delay), show}));
}

}  // namespace

// --- bounce-in family ------------------------------------------------------------------------

ActionInterval* CCustomAction::CreateBouncyShow(float scale) { return CreateBouncyShowFF(1.0f, scale); }

// `duration` is a multiplier, not seconds: 1 gives a bounce of 0.60 seconds and 2 one of 1.20. The
// scale drops to 0 before Show, so the node does not flash at its old size.
ActionInterval* CCustomAction::CreateBouncyShowFF(float duration, float scale) {
  std::vector<FiniteTimeAction*> steps{ScaleTo(0.0f, 0.0f), engine::Show::create()};
  AppendBouncyShowSteps(steps, duration, scale);
  return Seq(steps);
}

// The node shrinks to 0 before the wait and is made visible after it. `duration` stretches the
// bounce but not the delay: delay 0.5 with duration 2 ends after 0.5 + 1.2 = 1.7 seconds.
ActionInterval* CCustomAction::CreateBouncyOut(float delay, float duration, float scale) {
  std::vector<FiniteTimeAction*> steps{ScaleTo(0.0f, 0.0f), Delay(delay), engine::Show::create()};
  AppendBouncyShowSteps(steps, duration, scale);
  return Seq(steps);
}

ActionInterval* CCustomAction::CreateBouncyShowFast(float scale) {
  return Seq({ScaleTo(0.0f, 0.0f), engine::Show::create(), SineOut(ScaleTo(0.12f, scale)),
              SineOut(ScaleBy(0.06f, 1.08f)), SineOut(ScaleBy(0.09f, 0.92592597f))});
}

// The fast show at 80 percent of its step lengths, 0.216 seconds in all, with a higher peak: 1.1 *
// 0.909091 = 1.
ActionInterval* CCustomAction::CreateBouncyShowFastMore(float scale) {
  return Seq({ScaleTo(0.0f, 0.0f), engine::Show::create(), SineOut(ScaleTo(0.096f, scale)),
              SineOut(ScaleBy(0.048f, 1.1f)), SineOut(ScaleBy(0.072f, 0.909091f))});
}

// Swells by 8 percent, then shrinks away in 0.18 seconds altogether. The node is left hidden at
// scale 0, so making it visible again is not enough; its scale has to be set too, as the show
// builders do.
ActionInterval* CCustomAction::CreateBouncyHideFast() {
  return Seq({SineOut(ScaleBy(0.06f, 1.08f)), SineIn(ScaleTo(0.12f, 0.0f)), engine::Hide::create()});
}

// Ends at scale 1 whatever the node had before, so it suits nodes whose resting scale is 1. It
// also undoes CreateShrinkAndHide.
ActionInterval* CCustomAction::CreateShowAndExpand() {
  return Seq({Linear(ScaleTo(0.0f, 0.0f)), engine::Show::create(), Linear(ScaleTo(0.133f, 1.0f))});
}

ActionInterval* CCustomAction::CreateShrinkAndHide() {
  return Seq({Linear(ScaleTo(0.133f, 0.0f)), engine::Hide::create()});
}

// --- press and release -----------------------------------------------------------------------

ActionInterval* CCustomAction::CreateTapBouncyIn(float ax, float ay, float base, bool keepColor) {
  return Press(ax, ay, base, base, keepColor);
}

ActionInterval* CCustomAction::CreateTapBouncyOut(float ax, float ay, float base, bool keepColor) {
  return Release(ax, ay, base, keepColor);
}

ActionInterval* CCustomAction::CreateTapBouncyOutCapped(float ax, float ay, float base, bool keepColor) {
  return Release(ax, ay, base, keepColor);
}

// An amplitude of 0 turns every factor of the other axis into 1, so that axis holds still. The
// four single-axis variants take 1 as the resting scale and set both axes to it.
ActionInterval* CCustomAction::CreateBouncyInXOnly(float a, bool keepColor) { return Press(a, 0.0f, 1.0f, 1.0f, keepColor); }

ActionInterval* CCustomAction::CreateBouncyInYOnly(float a, bool keepColor) { return Press(0.0f, a, 1.0f, 1.0f, keepColor); }

ActionInterval* CCustomAction::CreateBouncyOutXOnly(float a, bool keepColor) { return Release(a, 0.0f, 1.0f, keepColor); }

ActionInterval* CCustomAction::CreateBouncyOutYOnly(float a, bool keepColor) { return Release(0.0f, a, 1.0f, keepColor); }

// --- endless wobbles -------------------------------------------------------------------------

void CCustomAction::StartEndlessPuddingAction(Node* node, float period, float x1, float x0, float y1, float y0) {
  if (!Usable(node, "StartEndlessPuddingAction")) return;
  // Changes the node's scale permanently, and a further call would multiply it again and add a
  // second loop, so call this once per node. The four factors must not be 0, since they are
  // divided by each other below.
  node->setScaleX(node->getScaleX() * x0);
  node->setScaleY(node->getScaleY() * y0);
  // The second swing uses the inverse ratios of the first, so a round trip of two periods
  // multiplies by 1 and the size does not creep. With x0 = 0.99 and x1 = 1.01 the factors are
  // about 1.0202 and 0.9802.
  node->runAction(engine::RepeatForever::create(
      Seq({Linear(ScaleBy(period, x1 / x0, y1 / y0)), Linear(ScaleBy(period, x0 / x1, y0 / y1))})));
}

// Width and height swing in opposite directions, which reads as a soft body keeping its volume.
// This one, the sprite and the colour variant start narrow and tall.
void CCustomAction::StartEndlessPuddingActionForButtonLongWood(Node* node) {
  StartEndlessPuddingAction(node, 0.8f, 1.01f, 0.99f, 0.99f, 1.01f);
}
void CCustomAction::StartEndlessPuddingActionForButtonSprite(Node* node) {
  StartEndlessPuddingAction(node, 0.8f, 1.03f, 0.97f, 0.97f, 1.03f);
}
void CCustomAction::StartEndlessPuddingActionForButtonColor(Node* node) {
  StartEndlessPuddingAction(node, 0.8f, 1.02f, 0.98f, 0.96f, 1.04f);
}
// From here on the presets start wide and low instead, the reverse phase of the three above.
void CCustomAction::StartEndlessPuddingActionForButtonExit(Node* node) {
  StartEndlessPuddingAction(node, 0.75f, 0.96f, 1.04f, 1.04f, 0.96f);
}
void CCustomAction::StartEndlessPuddingActionForItemCommon(Node* node) {
  StartEndlessPuddingAction(node, 0.775f, 0.97f, 1.03f, 1.03f, 0.97f);
}
void CCustomAction::StartEndlessPuddingActionForItemSmall(Node* node) {
  StartEndlessPuddingAction(node, 0.775f, 0.95f, 1.05f, 1.05f, 0.95f);
}
// The widest swing of the presets, 8 percent to either side.
void CCustomAction::StartEndlessPuddingActionForIconArrow(Node* node) {
  StartEndlessPuddingAction(node, 0.8f, 0.92f, 1.08f, 1.08f, 0.92f);
}

// The skew goes to +s, back to 0, to -s and back to 0 in four half-second steps. The sum is zero,
// so the two-second loop does not drift.
ActionInterval* CCustomAction::CreateEndlessSkew(float sx, float sy) {
  return engine::RepeatForever::create(Seq({Linear(engine::SkewBy::create(0.5f, sx, sy)),
                                            Linear(engine::SkewBy::create(0.5f, -sx, -sy)),
                                            Linear(engine::SkewBy::create(0.5f, -sx, -sy)),
                                            Linear(engine::SkewBy::create(0.5f, sx, sy))}));
}

// The way back is the exact opposite of the way out, so the node returns to its start every 2 *
// duration seconds.
ActionInterval* CCustomAction::CreateRicochet(float duration, float dx, float dy) {
  return engine::RepeatForever::create(
      Seq({SineInOut(MoveBy(duration, dx, dy)), SineInOut(MoveBy(duration, -dx, -dy))}));
}

ActionInterval* CCustomAction::CreateSineMoveTo(float duration, float x, float y) {
  return SineInOut(engine::MoveTo::create(duration, Vec2(x, y)));
}

ActionInterval* CCustomAction::CreateSineMoveBy(float duration, float dx, float dy) {
  return SineInOut(MoveBy(duration, dx, dy));
}

// --- squash, hop and pop ---------------------------------------------------------------------

ActionInterval* CCustomAction::CreateBoink(float dy, float duration) {
  // Five equal steps. The factors multiply out to 1 on both axes (x: 0.934, 0.895, 1.031, 1, 1; y:
  // 1, 0.981, 0.829, 1.067, 1) and the hop of dy is taken back in the third step, so the node ends
  // as it began.
  const float s = duration / 5.0f;
  return Seq({ScaleBy(s, 0.933962f, 1.0f), Par({MoveBy(s, 0.0f, dy), ScaleBy(s, 0.958333f, 0.980952f)}),
              Par({MoveBy(s, 0.0f, -dy), ScaleBy(s, 1.152174f, 0.84466f)}), ScaleBy(s, 0.969697f, 1.287356f),
              ScaleBy(s, 1.0f, 0.9375f)});
}

// `d` is the length of one step, so the whole motion takes 4 * d. Width passes through 1.3, 0.9,
// 1.15 and 1 while height passes through 0.775, 1.15, 0.925 and 1.
ActionInterval* CCustomAction::CreateEntityBouncy(float d) {
  return Seq({SineOut(ScaleBy(d, 1.3f, 0.775f)), SineIn(ScaleBy(d, 0.692308f, 1.483871f)),
              SineOut(ScaleBy(d, 1.277778f, 0.804348f)), SineIn(ScaleBy(d, 0.869565f, 1.081081f))});
}

// Spin and side are drawn when the action is built, so build a new one for each bead; body and
// accessory get independent draws.
ActionInterval* CCustomAction::CreateBeadBodyPop(float d) { return BeadPop(0.1f * d, 0.4f * d, 0.6f * d, 360, 2.0f); }

ActionInterval* CCustomAction::CreateBeadAccessoryPop(float d) {
  return BeadPop(0.2f * d, 0.4f * d, 0.75f * d, 720, 2.5f);
}

// --- colour and blink ------------------------------------------------------------------------

ActionInterval* CCustomAction::CreateColorful() {
  // TintTo sets absolute colours, so the node's own colour is lost; whoever stops this loop has to
  // set the colour again. One round takes 0.6 seconds.
  return engine::RepeatForever::create(Seq({engine::TintTo::create(0.1f, 255, 100, 255),
                                            engine::TintTo::create(0.1f, 100, 255, 100),
                                            engine::TintTo::create(0.1f, 255, 255, 100),
                                            engine::TintTo::create(0.1f, 100, 100, 255),
                                            engine::TintTo::create(0.1f, 100, 255, 255),
                                            engine::TintTo::create(0.1f, 255, 100, 100)}));
}

ActionInterval* CCustomAction::CreateColorBlink() {
  return engine::RepeatForever::create(
      Seq({engine::TintTo::create(0.33f, 255, 255, 100), engine::TintTo::create(0.33f, 100, 255, 255)}));
}

ActionInterval* CCustomAction::CreateBlinkingHide() { return Blinking(255); }

ActionInterval* CCustomAction::CreateBlinkingShow() { return Blinking(0); }

ActionInterval* CCustomAction::CreateHighlight(int repeat, float duration, float scale, bool removeAtEnd, float delay) {
  auto pulse = [&]() -> FiniteTimeAction* {
    return Par({SineIn(FadeTo(duration, 0)), SineIn(ScaleBy(duration, scale))});
  };
  // Undoes a pulse in no time: full opacity, and the inverse factor for the size, so `scale` must
  // not be 0. Both lambdas build new actions on each call because one action object cannot serve
  // at two places in a sequence.
  auto reset = [&]() -> FiniteTimeAction* {
    return Par({SineIn(FadeTo(0.0f, 255)), SineIn(ScaleBy(0.0f, 1.0f / scale))});
  };
  // The delay is inside the loop, so it separates the pulses here, while the finite form below
  // waits once at the start.
  if (repeat == -1) {
    return engine::RepeatForever::create(Seq({Delay(delay), engine::Show::create(), pulse(), reset()}));
  }
  std::vector<FiniteTimeAction*> steps{Delay(delay), engine::Show::create(), pulse()};
  // Resets stand between pulses, not after the last one: 3 gives pulse, reset, pulse, reset,
  // pulse.
  const int pulses = (repeat == 2 || repeat == 3) ? repeat : 1;
  for (int i = 1; i < pulses; ++i) {
    steps.push_back(reset());
    steps.push_back(pulse());
  }
  if (removeAtEnd) {
    steps.push_back(engine::RemoveSelf::create());
  } else {
    // A node that is kept ends hidden, at opacity 0 and still enlarged by `scale`; restore both
    // before showing it again.
    steps.push_back(engine::Hide::create());
  }
  return Seq(steps);
}

// --- starters --------------------------------------------------------------------------------

void CCustomAction::PerformTransitionOut(Node* cover, float delay, float duration) {
  if (!Usable(cover, "PerformTransitionOut")) return;
  // Fades up from the opacity the cover has now, so it should arrive transparent.
  // PerformTransitionIn leaves it in just that state, hidden and at opacity 0, hence the Show
  // step.
  cover->runAction(Seq({Delay(delay), engine::Show::create(), FadeTo(duration, 255)}));
}

void CCustomAction::PerformTransitionIn(Node* cover, float delay, float duration) {
  if (!Usable(cover, "PerformTransitionIn")) return;
  cover->runAction(Seq({Delay(delay), FadeTo(duration, 0), engine::Hide::create()}));
}

// Up and Down name the direction of travel: this one starts a screen height below its home and
// rises.
void CCustomAction::PerformEnteringUp(Node* node, float delay, float d) {
  if (Usable(node, "PerformEnteringUp")) Enter(node, delay, d, Vec2(0, 1), SCREEN_SIZE_HEIGHT);
}

void CCustomAction::PerformEnteringDown(Node* node, float delay, float d) {
  if (Usable(node, "PerformEnteringDown")) Enter(node, delay, d, Vec2(0, -1), SCREEN_SIZE_HEIGHT);
}

// Left and Right name the side the node comes from, so entering Left moves it to the right.
void CCustomAction::PerformEnteringLeft(Node* node, float delay, float d) {
  if (Usable(node, "PerformEnteringLeft")) Enter(node, delay, d, Vec2(1, 0), SCREEN_SIZE_WIDTH);
}

void CCustomAction::PerformEnteringRight(Node* node, float delay, float d) {
  if (Usable(node, "PerformEnteringRight")) Enter(node, delay, d, Vec2(-1, 0), SCREEN_SIZE_WIDTH);
}

void CCustomAction::PerformEnteringFade(Node* node, float delay, float duration, float alpha) {
  if (!Usable(node, "PerformEnteringFade")) return;
  // Out-of-range or NaN alphas are pinned to the byte range rather than wrapped.
  const float pinned = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 255.0f);
  // The cast drops the fraction, so 127.9 becomes 127. The node is made transparent first and
  // shown after the delay.
  node->runAction(Seq({FadeTo(0.0f, 0), Delay(delay), engine::Show::create(),
                       FadeTo(duration, static_cast<uint8_t>(pinned))}));
}

void CCustomAction::PerformEnteringBouncy(Node* node, float delay, float scale) {
  if (Usable(node, "PerformEnteringBouncy")) RunAfterHiding(node, delay, CreateBouncyShow(scale));
}

void CCustomAction::PerformEnteringBouncyFast(Node* node, float delay, float scale) {
  if (Usable(node, "PerformEnteringBouncyFast")) RunAfterHiding(node, delay, CreateBouncyShowFast(scale));
}

void CCustomAction::PerformEnteringBouncyFastMore(Node* node, float delay, float scale) {
  if (Usable(node, "PerformEnteringBouncyFastMore")) RunAfterHiding(node, delay, CreateBouncyShowFastMore(scale));
}

void CCustomAction::PerformEnteringBouncyFastMoreAndRemove(Node* node, float delay, float scale, float hold) {
  if (!Usable(node, "PerformEnteringBouncyFastMoreAndRemove")) return;
  // `hold` starts when the bounce is over, so the node is detached after delay + 0.216 + hold
  // seconds.
  RunAfterHiding(node, delay, Seq({CreateBouncyShowFastMore(scale), Delay(hold), engine::RemoveSelf::create()}));
}

void CCustomAction::PerformExitingUp(Node* node, float delay, float d) {
  if (Usable(node, "PerformExitingUp")) Exit(node, delay, d, Vec2(0, 1), false);
}

void CCustomAction::PerformExitingDown(Node* node, float delay, float d) {
  if (Usable(node, "PerformExitingDown")) Exit(node, delay, d, Vec2(0, -1), false);
}

// For exits and removals all four names give the direction of travel, unlike the sideways
// entrances.
void CCustomAction::PerformExitingLeft(Node* node, float delay, float d) {
  if (Usable(node, "PerformExitingLeft")) Exit(node, delay, d, Vec2(-1, 0), false);
}

void CCustomAction::PerformExitingRight(Node* node, float delay, float d) {
  if (Usable(node, "PerformExitingRight")) Exit(node, delay, d, Vec2(1, 0), false);
}

void CCustomAction::PerformExitingFade(Node* node, float delay, float duration) {
  if (!Usable(node, "PerformExitingFade")) return;
  // Leaves the opacity at 0 as well as the node hidden, so a later show has to raise the opacity
  // too, as PerformFadeIn does.
  node->runAction(Seq({Delay(delay), FadeTo(duration, 0), engine::Hide::create()}));
}

void CCustomAction::PerformExitingBouncyFast(Node* node, float delay) {
  if (!Usable(node, "PerformExitingBouncyFast")) return;
  node->runAction(Seq({Delay(delay), CreateBouncyHideFast()}));
}

void CCustomAction::PerformRemovingUp(Node* node, float delay, float d) {
  if (Usable(node, "PerformRemovingUp")) Exit(node, delay, d, Vec2(0, 1), true);
}

void CCustomAction::PerformRemovingDown(Node* node, float delay, float d) {
  if (Usable(node, "PerformRemovingDown")) Exit(node, delay, d, Vec2(0, -1), true);
}

void CCustomAction::PerformRemovingLeft(Node* node, float delay, float d) {
  if (Usable(node, "PerformRemovingLeft")) Exit(node, delay, d, Vec2(-1, 0), true);
}

void CCustomAction::PerformRemovingRight(Node* node, float delay, float d) {
  if (Usable(node, "PerformRemovingRight")) Exit(node, delay, d, Vec2(1, 0), true);
}

void CCustomAction::PerformFadeIn(Node* node, unsigned char alpha, float delay, float duration) {
  if (!Usable(node, "PerformFadeIn")) return;
  // Takes effect before the first action step, so the node is not drawn opaque in between. The
  // zero-length fade after the delay repeats it in case something changed the opacity during the
  // wait.
  node->setOpacity(0);
  node->runAction(Seq({engine::Hide::create(), Delay(delay), FadeTo(0.0f, 0), engine::Show::create(),
                       FadeTo(duration, alpha)}));
}

void CCustomAction::PerformFadeOut(Node* node, float duration) {
  if (!Usable(node, "PerformFadeOut")) return;
  node->runAction(Seq({FadeTo(duration, 0), engine::Hide::create()}));
}

void CCustomAction::PerformFadeOutAndRemoveSelf(Node* node, float duration) {
  if (!Usable(node, "PerformFadeOutAndRemoveSelf")) return;
  node->runAction(Seq({FadeTo(duration, 0), engine::RemoveSelf::create()}));
}

// --- call-backs and hooks --------------------------------------------------------------------

void CCustomAction::ACB_TapDarken(Node* node, bool keepColor) {
  if (node != nullptr && !keepColor) node->setColor(DARKEN_COLOR);
}

void CCustomAction::ACB_TapLighten(Node* node, bool keepColor) {
  // Sets the fixed normal colour, not the one the node had before the press, so a node with a tint
  // of its own needs keepColor true for both press and release.
  if (node != nullptr && !keepColor) node->setColor(NORMAL_COLOR);
}

void CCustomAction::PlayTapSound() {}

void CCustomAction::ACB_SoundBounce(Node*) {}
