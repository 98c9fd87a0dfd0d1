#pragma once
// What the heart, coin, diamond and settings dialogs share: the frame centred on the screen with a close
// button in its top right corner, a menu at the frame's origin, counters in the big white style,
// the short bounce of a counter after a purchase, and closing by the button or the back key.
#include <string>

#include "game/CDialogBase.h"

namespace engine {
class Label;
class Menu;
class Sprite;
}  // namespace engine
class CCommonUserData;

class CDialogFramed : public CDialogBase {
 public:
  static constexpr int TAG_BOINK = 876;
  static constexpr const char* TRADE_SOUND = "sfx_ui_trade.mp3";

  virtual void MCB_Close();
  void OnKeyBack() override { MCB_Close(); }

  engine::Sprite* m_pcFrame = nullptr;
  engine::Menu* m_pcMenu = nullptr;
  CMenuItemSpriteBounce* m_pcCloseButton = nullptr;

 protected:
  // `sheet` holds the frame and the dialog's buttons (its name without ".plist"), loaded while the
  // dialog lives. `refreshTitleOnClose`: the heart and coin dialogs refresh the title counters
  // when they go.
  bool initFramed(const char* sheet, const char* frame, const char* closeButton, bool refreshTitleOnClose);
  // A counter label centred at (x, y) design units on the frame.
  engine::Label* AddCounter(float x, float y);
  // Design units to points.
  float D(float units) const { return units / m_fScale; }
  // The small bounce of a counter after a purchase, never stacked.
  void Boink(engine::Node* node);
  // The title counters, when the puzzle scene is the one shown.
  static void RefreshTitleDisplay();
  static CCommonUserData* Record();

 private:
  bool m_bRefreshTitleOnClose = false;
};
