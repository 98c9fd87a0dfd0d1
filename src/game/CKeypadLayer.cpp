#include "game/CKeypadLayer.h"

#include "game/CKeyResponderLayer.h"
#include "game/CTransitionHelper.h"
#include "app/RoundTouches.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"

const std::vector<int>& CKeypadLayer::DialogTagOrder() {
  static const std::vector<int> order = {5, 11, 10, 8, 9, 6, 7, 12, 13, 14, 15, 16, 17, 18, 20, 21};
  return order;
}

CKeypadLayer* CKeypadLayer::create() {
  CKeypadLayer* layer = new CKeypadLayer();
  if (layer->init()) {
    layer->autorelease();
    return layer;
  }
  delete layer;
  return nullptr;
}

bool CKeypadLayer::init() {
  if (!engine::Layer::init()) return false;
  setKeyboardEnabled(true);
  // Claims nothing: the listener only keeps the layer in the touch chain the way the host expects.
  auto* touches = engine::EventListenerTouchAllAtOnce::create();
  touches->onTouchesBegan = [](const std::vector<engine::Touch*>&, engine::Event*) {};
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
  return true;
}

engine::Node* CKeypadLayer::FindTopDialog(engine::Node* screen) {
  if (!screen) return nullptr;
  for (int tag : DialogTagOrder()) {
    if (engine::Node* child = screen->getChildByTag(tag)) return child;
  }
  return nullptr;
}

CKeyResponderLayer* CKeypadLayer::FindTopStayingDialog(engine::Node* screen) {
  if (!screen) return nullptr;
  for (int tag : DialogTagOrder()) {
    auto* dialog = dynamic_cast<CKeyResponderLayer*>(screen->getChildByTag(tag));
    if (dialog && !dialog->IsLeaving()) return dialog;
  }
  return nullptr;
}

bool CKeypadLayer::TapButton(engine::Node* button) {
  if (!button || !button->isRunning()) return false;
  for (const engine::Node* node = button; node; node = node->getParent()) {
    if (!node->isVisible()) return false;
  }
  const engine::Node* parent = button->getParent();
  const engine::Rect box = button->getBoundingBox();
  const engine::Vec2 centre(box.getMidX(), box.getMidY());
  roundtouch::TapAt(parent ? parent->convertToWorldSpace(centre) : centre, ENTER_TOUCH_ID);
  return true;
}

void CKeypadLayer::onKeyPressed(engine::KeyCode code, engine::Event*) {
  // Typing acts at once, as a finger does when it lands; only with nothing in front of the round.
  if (engine::keyLetter(code) < 0 && engine::keyDigit(code) < 0) return;
  CTransitionHelper* helper = CTransitionHelper::peekInstance();
  if (!helper || helper->GetCurrentScene() != K_SCENE_PUZZLE) return;
  engine::Node* screen = CTransitionHelper::GetCurrentSceneChild();
  if (FindTopDialog(screen)) return;
  if (auto* screenLayer = dynamic_cast<CKeyResponderLayer*>(screen)) screenLayer->OnKeyPlay(code);
}

void CKeypadLayer::onKeyReleased(engine::KeyCode code, engine::Event*) {
  if (code == engine::KeyCode::KEY_RETURN || code == engine::KeyCode::KEY_ENTER) {
    // Enter presses the main button of the dialog in front (or, with none, of the screen), as a
    // tap on it would.
    if (!CTransitionHelper::peekInstance()) return;
    engine::Node* screen = CTransitionHelper::GetCurrentSceneChild();
    CKeyResponderLayer* front = FindTopStayingDialog(screen);
    if (!front && !FindTopDialog(screen)) front = dynamic_cast<CKeyResponderLayer*>(screen);
    if (front) TapButton(front->MainButton());
    return;
  }
  if (code != engine::KeyCode::KEY_BACK && code != engine::KeyCode::KEY_MENU) return;
  CTransitionHelper* helper = CTransitionHelper::peekInstance();
  if (!helper) return;
  engine::Node* screen = CTransitionHelper::GetCurrentSceneChild();
  engine::Node* topDialog = FindTopDialog(screen);
  // A node under a dialog tag that does not answer keys still counts as the top dialog.
  auto* dialog = dynamic_cast<CKeyResponderLayer*>(topDialog);
  const bool onPuzzle = helper->GetCurrentScene() == K_SCENE_PUZZLE;
  auto* screenLayer = dynamic_cast<CKeyResponderLayer*>(screen);
  if (code == engine::KeyCode::KEY_BACK) {
    if (topDialog) {
      if (dialog) dialog->OnKeyBack();
    } else if (onPuzzle && screenLayer) {
      screenLayer->OnKeyBack();
    }
    return;
  }
  if (!topDialog && onPuzzle && screenLayer) screenLayer->OnKeyMenu();
}
