/*
 * Does single pieces of work on a node or through a callback, with no length of their own.
 * ActionInstant::update() calls execute() once per start, so the methods here need no guard
 * against repeated steps. The work may stop the action that is running it, which is why the
 * callbacks are called through a local copy. Show and Hide reverse into each other; the other
 * kinds reverse into a new action of the same kind with the same settings.
 */
#include "engine/actions/ActionInstant.h"

#include "engine/scene/Node.h"

namespace engine {
namespace {
template <typename T>
T* created(T* action, bool ok = true) {
  return finishCreate(action, ok);
}
}  // namespace

Show* Show::create() { return created(new (std::nothrow) Show()); }
void Show::execute() {
  if (m_target) m_target->setVisible(true);
}
Show* Show::clone() const { return create(); }
ActionInstant* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return created(new (std::nothrow) Hide()); }
void Hide::execute() {
  if (m_target) m_target->setVisible(false);
}
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }

ToggleVisibility* ToggleVisibility::create() { return created(new (std::nothrow) ToggleVisibility()); }
void ToggleVisibility::execute() {
  // The result depends on the state found when it fires, so running it twice restores the node.
  if (m_target) m_target->setVisible(!m_target->isVisible());
}
ToggleVisibility* ToggleVisibility::clone() const { return create(); }
ToggleVisibility* ToggleVisibility::reverse() const { return create(); }

RemoveSelf* RemoveSelf::create(bool cleanup) {
  RemoveSelf* a = new (std::nothrow) RemoveSelf();
  return created(a, a && a->init(cleanup));
}
bool RemoveSelf::init(bool cleanup) {
  m_cleanup = cleanup;
  return true;
}
void RemoveSelf::execute() {
  // Removal may stop this action and clear m_target, so nothing is done after the call.
  if (m_target) m_target->removeFromParentAndCleanup(m_cleanup);
}
RemoveSelf* RemoveSelf::clone() const { return create(m_cleanup); }
// A removal cannot be undone here: in a reversed sequence the node is removed at the start, where
// this member now stands.
RemoveSelf* RemoveSelf::reverse() const { return create(m_cleanup); }

Place* Place::create(const Vec2& position) {
  Place* a = new (std::nothrow) Place();
  return created(a, a && a->init(position));
}
bool Place::init(const Vec2& position) {
  m_position = position;
  return true;
}
void Place::execute() {
  if (m_target) m_target->setPosition(m_position);
}
Place* Place::clone() const { return create(m_position); }
// The earlier position is not recorded, so the reverse places the node at the same spot.
Place* Place::reverse() const { return create(m_position); }

CallFunc* CallFunc::create(std::function<void()> function) {
  CallFunc* a = new (std::nothrow) CallFunc();
  return created(a, a && a->init(std::move(function)));
}
bool CallFunc::init(std::function<void()> function) {
  m_function = std::move(function);
  return true;
}
void CallFunc::execute() {
  // An empty function is skipped, since calling an empty std::function throws.
  if (m_function) {
    // The call may stop this very action (and free the closure's owner): call a copy.
    std::function<void()> f = m_function;
    f();
  }
}
// The clone gets its own copy of the closure: values captured by copy are separate, while captured
// pointers and references still lead to the same objects.
CallFunc* CallFunc::clone() const { return create(m_function); }
CallFunc* CallFunc::reverse() const { return create(m_function); }

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
  CallFuncN* a = new (std::nothrow) CallFuncN();
  return created(a, a && a->init(std::move(function)));
}
bool CallFuncN::init(std::function<void(Node*)> function) {
  m_function = std::move(function);
  return true;
}
void CallFuncN::execute() {
  if (m_function && m_target) {
    // Copied for the same reason as in CallFunc: the stored function may go away during the call.
    std::function<void(Node*)> f = m_function;
    f(m_target);
  }
}
CallFuncN* CallFuncN::clone() const { return create(m_function); }
CallFuncN* CallFuncN::reverse() const { return create(m_function); }

}  // namespace engine
