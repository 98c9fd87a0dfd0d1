#pragma once
// One finger on the screen, from the moment it goes down until it is lifted or cancelled.
// Locations are in scene coordinates (origin bottom-left, y up).
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Touch : public Ref {
 public:
  Touch(int id, const Vec2& location);

  int getId() const { return m_id; }
  Vec2 getLocation() const { return m_location; }
  Vec2 getPreviousLocation() const { return m_previous; }
  Vec2 getStartLocation() const { return m_start; }
  Vec2 getDelta() const { return m_location - m_previous; }
  // The same points in view coordinates (origin top-left, y down).
  Vec2 getLocationInView() const;
  Vec2 getPreviousLocationInView() const;
  Vec2 getStartLocationInView() const;

  // Moves the touch: the current location becomes the previous one.
  void moveTo(const Vec2& location);

 private:
  int m_id;
  Vec2 m_start;
  Vec2 m_previous;
  Vec2 m_location;
};

}  // namespace engine
