/*
 * Sets up a window-sized node and, on request, forwards key events to its virtual handlers. The
 * listener pointer doubles as the enabled flag, and the layer owns one reference to it while it is
 * set.
 */
#include "engine/scene/Layer.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/platform/Director.h"

namespace engine {

Layer::~Layer() {
  if (m_keyboardListener) {
    // peekInstance() may return null, in which case only the layer's own reference is left to
    // drop.
    if (Director* director = Director::peekInstance()) director->getEventDispatcher()->removeEventListener(m_keyboardListener);
    m_keyboardListener->release();
  }
}

Layer* Layer::create() {
  Layer* layer = new (std::nothrow) Layer();
  return finishCreate(layer, layer && layer->init());
}

bool Layer::init() {
  if (!Node::init()) return false;
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setContentSize(Director::getInstance()->getWinSize());
  return true;
}

void Layer::setKeyboardEnabled(bool enabled) {
  // Keeps retain and release paired: enabling twice would otherwise overwrite the pointer and leak
  // the first listener.
  if (enabled == isKeyboardEnabled()) return;
  EventDispatcher* dispatcher = getEventDispatcher();
  if (enabled) {
    m_keyboardListener = EventListenerKeyboard::create();
    m_keyboardListener->retain();
    // Captures a bare this, so the listener has to be unregistered before the layer dies; the
    // destructor does that.
    m_keyboardListener->onKeyPressed = [this](KeyCode code, Event* event) { onKeyPressed(code, event); };
    m_keyboardListener->onKeyReleased = [this](KeyCode code, Event* event) { onKeyReleased(code, event); };
    dispatcher->addEventListenerWithSceneGraphPriority(m_keyboardListener, this);
  } else {
    dispatcher->removeEventListener(m_keyboardListener);
    m_keyboardListener->release();
    m_keyboardListener = nullptr;
  }
}

}  // namespace engine
