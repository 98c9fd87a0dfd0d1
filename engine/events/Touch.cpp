/*
 * Keeps three scene-space points of one finger and has the Director convert them to view space on
 * each call.
 */
#include "engine/events/Touch.h"

#include "engine/platform/Director.h"

namespace engine {

Touch::Touch(int id, const Vec2& location) : m_id(id), m_start(location), m_previous(location), m_location(location) {}

void Touch::moveTo(const Vec2& location) {
  // Must come first, or the delta would always be zero.
  m_previous = m_location;
  m_location = location;
}

Vec2 Touch::getLocationInView() const { return Director::getInstance()->convertToUI(m_location); }
Vec2 Touch::getPreviousLocationInView() const { return Director::getInstance()->convertToUI(m_previous); }
Vec2 Touch::getStartLocationInView() const { return Director::getInstance()->convertToUI(m_start); }

}  // namespace engine
