#pragma once
// A ready-made quit confirmation: "Exit" leaves the app (title screen) or the round, "Play" and
// the back key close it again.
#include "game/CKeyResponderLayer.h"

namespace engine {
class EventListenerTouchOneByOne;
class LayerColor;
class Menu;
}  // namespace engine
class CMenuItemSpriteBounce;

class CDialogExit : public CKeyResponderLayer {
 public:
  static constexpr float REMOVE_DELAY = 0.01f;

  static CDialogExit* create(bool flag);
  bool initDialog(bool flag);
  ~CDialogExit() override;

  void OnKeyBack() override;
  engine::Node* MainButton() const override;  // play on
  void MCB_Play();
  void MCB_Exit();

  CMenuItemSpriteBounce* GetExitButton() const { return m_pcExitButton; }
  CMenuItemSpriteBounce* GetPlayButton() const { return m_pcPlayButton; }

 private:
  void RemoveSoon();
  static bool OnPuzzleScreen();

  bool m_bTitleScreen = false;
  bool m_bClosing = false;
  engine::LayerColor* m_pcDarken = nullptr;
  engine::Menu* m_pcMenu = nullptr;
  CMenuItemSpriteBounce* m_pcExitButton = nullptr;
  CMenuItemSpriteBounce* m_pcPlayButton = nullptr;
};
