#pragma once
// The game's library of ready-made UI animations. Every screen, dialog and widget takes its
// motion from here so the whole game shares one feel: the same overshoot ratios, the same sine
// easing and the same short durations.
//
// Builders (Create...) return a fresh, autoreleased action that is not running yet; the caller
// runs it on a node or nests it in its own sequences. Starters (Perform..., StartEndless...)
// adjust the node's starting state where needed and start the animation on it at once.
//
// Durations are seconds, distances scene units, angles degrees, colours 8-bit RGB, opacities
// 0-255. px(n) lengths of the design artwork are n divided by the content scale factor.
namespace engine {
class ActionInterval;
class Node;
}  // namespace engine

class CCustomAction {
 public:
  // Cell size used by the two bead pops; 0 until a board sets them.
  static float s_fActiveGridWidth;
  static float s_fActiveGridHeight;

  // --- bounce-in family -------------------------------------------------------------------
  static engine::ActionInterval* CreateBouncyShow(float scale);
  static engine::ActionInterval* CreateBouncyShowFF(float duration, float scale);
  static engine::ActionInterval* CreateBouncyOut(float delay, float duration, float scale);
  static engine::ActionInterval* CreateBouncyShowFast(float scale);
  static engine::ActionInterval* CreateBouncyShowFastMore(float scale);
  static engine::ActionInterval* CreateBouncyHideFast();
  static engine::ActionInterval* CreateShowAndExpand();
  static engine::ActionInterval* CreateShrinkAndHide();

  // --- press and release (buttons and fields) ---------------------------------------------
  // ax, ay: squash amplitudes per axis; base: the node's resting scale. The tint call-back runs
  // at the first frame alongside the squash.
  static engine::ActionInterval* CreateTapBouncyIn(float ax, float ay, float base, bool keepColor);
  static engine::ActionInterval* CreateTapBouncyOut(float ax, float ay, float base, bool keepColor);
  static engine::ActionInterval* CreateTapBouncyOutCapped(float ax, float ay, float base, bool keepColor);
  static engine::ActionInterval* CreateBouncyInXOnly(float a, bool keepColor);
  static engine::ActionInterval* CreateBouncyInYOnly(float a, bool keepColor);
  static engine::ActionInterval* CreateBouncyOutXOnly(float a, bool keepColor);
  static engine::ActionInterval* CreateBouncyOutYOnly(float a, bool keepColor);

  // --- endless wobbles --------------------------------------------------------------------
  // Multiplies the node's scale by (x0, y0) now, then swings it between (x0, y0) and (x1, y1)
  // times its former scale, one swing per period, for ever.
  static void StartEndlessPuddingAction(engine::Node* node, float period, float x1, float x0, float y1, float y0);
  static void StartEndlessPuddingActionForButtonLongWood(engine::Node* node);
  static void StartEndlessPuddingActionForButtonSprite(engine::Node* node);
  static void StartEndlessPuddingActionForButtonColor(engine::Node* node);
  static void StartEndlessPuddingActionForButtonExit(engine::Node* node);
  static void StartEndlessPuddingActionForItemCommon(engine::Node* node);
  static void StartEndlessPuddingActionForItemSmall(engine::Node* node);
  static void StartEndlessPuddingActionForIconArrow(engine::Node* node);
  static engine::ActionInterval* CreateEndlessSkew(float sx, float sy);
  static engine::ActionInterval* CreateRicochet(float duration, float dx, float dy);
  static engine::ActionInterval* CreateSineMoveTo(float duration, float x, float y);
  static engine::ActionInterval* CreateSineMoveBy(float duration, float dx, float dy);

  // --- squash, hop and pop ----------------------------------------------------------------
  static engine::ActionInterval* CreateBoink(float dy, float duration);
  static engine::ActionInterval* CreateEntityBouncy(float duration);
  static engine::ActionInterval* CreateBeadBodyPop(float duration);
  static engine::ActionInterval* CreateBeadAccessoryPop(float duration);

  // --- colour and blink -------------------------------------------------------------------
  static engine::ActionInterval* CreateColorful();
  static engine::ActionInterval* CreateColorBlink();
  static engine::ActionInterval* CreateBlinkingHide();
  static engine::ActionInterval* CreateBlinkingShow();
  // repeat -1: for ever (never removes the node); 2 or 3: that many pulses; anything else: one.
  static engine::ActionInterval* CreateHighlight(int repeat, float duration, float scale, bool removeAtEnd, float delay);

  // --- starters ---------------------------------------------------------------------------
  static void PerformTransitionOut(engine::Node* cover, float delay, float duration);
  static void PerformTransitionIn(engine::Node* cover, float delay, float duration);
  static void PerformEnteringUp(engine::Node* node, float delay, float duration);
  static void PerformEnteringDown(engine::Node* node, float delay, float duration);
  static void PerformEnteringLeft(engine::Node* node, float delay, float duration);
  static void PerformEnteringRight(engine::Node* node, float delay, float duration);
  static void PerformEnteringFade(engine::Node* node, float delay, float duration, float alpha);
  static void PerformEnteringBouncy(engine::Node* node, float delay, float scale);
  static void PerformEnteringBouncyFast(engine::Node* node, float delay, float scale);
  static void PerformEnteringBouncyFastMore(engine::Node* node, float delay, float scale);
  static void PerformEnteringBouncyFastMoreAndRemove(engine::Node* node, float delay, float scale, float hold);
  static void PerformExitingUp(engine::Node* node, float delay, float duration);
  static void PerformExitingDown(engine::Node* node, float delay, float duration);
  static void PerformExitingLeft(engine::Node* node, float delay, float duration);
  static void PerformExitingRight(engine::Node* node, float delay, float duration);
  static void PerformExitingFade(engine::Node* node, float delay, float duration);
  static void PerformExitingBouncyFast(engine::Node* node, float delay);
  static void PerformRemovingUp(engine::Node* node, float delay, float duration);
  static void PerformRemovingDown(engine::Node* node, float delay, float duration);
  static void PerformRemovingLeft(engine::Node* node, float delay, float duration);
  static void PerformRemovingRight(engine::Node* node, float delay, float duration);
  static void PerformFadeIn(engine::Node* node, unsigned char alpha, float delay, float duration);
  static void PerformFadeOut(engine::Node* node, float duration);
  static void PerformFadeOutAndRemoveSelf(engine::Node* node, float duration);

  // --- call-backs and hooks ---------------------------------------------------------------
  // The press tint: DARKEN_COLOR (NORMAL_COLOR for the release) unless keepColor.
  static void ACB_TapDarken(engine::Node* node, bool keepColor);
  static void ACB_TapLighten(engine::Node* node, bool keepColor);
  // Sound hooks; the library itself plays nothing.
  static void PlayTapSound();
  static void ACB_SoundBounce(engine::Node* node);
};
