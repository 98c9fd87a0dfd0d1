/*
 * Supplies plain float value types for 2D layout, with a rectangle built from a point and a size.
 * Operators return new values, except the compound assignments, which change the left side and
 * return it. Equality is exact throughout; the tolerant comparison exists for points only.
 * Rectangle edges are computed from origin and size on each call, so changing either field needs
 * no further update.
 */
#pragma once
// Points, sizes and rectangles in scene units. The origin is the bottom-left corner and y grows
// upwards.
#include <cmath>

namespace engine {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float px, float py) : x(px), y(py) {}

  Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
  Vec2 operator-() const { return {-x, -y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  // No check for zero: dividing by 0 yields infinities or NaN, so callers must rule it out.
  Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
  Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
  bool operator!=(const Vec2& o) const { return !(*this == o); }

  float length() const { return std::sqrt(x * x + y * y); }
  // Skips the square root, enough for comparing lengths: compare it with the square of the limit,
  // 25 for a length of 5.
  float lengthSquared() const { return x * x + y * y; }
  float distance(const Vec2& o) const { return (*this - o).length(); }
  float dot(const Vec2& o) const { return x * o.x + y * o.y; }
  // Positive when `o` lies counter-clockwise of this vector, negative when clockwise, zero when
  // parallel: (1, 0) cross (0, 1) is 1.
  float cross(const Vec2& o) const { return x * o.y - y * o.x; }
  // Direction of the vector in radians, atan2(y, x).
  float getAngle() const { return std::atan2(y, x); }
  Vec2 getNormalized() const;
  // Rotated by `radians` counter-clockwise around `pivot`.
  Vec2 rotateByAngle(const Vec2& pivot, float radians) const;
  // `t` is not clamped: from 0 to 10, 0.25 gives 2.5 and 1.5 overshoots to 15.
  Vec2 lerp(const Vec2& to, float t) const { return *this + (to - *this) * t; }
  bool isZero() const { return x == 0.0f && y == 0.0f; }
  bool fuzzyEquals(const Vec2& o, float tolerance) const;

  static const Vec2 ZERO;
  static const Vec2 ONE;
  // Anchors are fractions of width and height measured from the bottom-left corner, so (0.5, 1) is
  // the middle of the top edge.
  static const Vec2 ANCHOR_MIDDLE;
  static const Vec2 ANCHOR_BOTTOM_LEFT;
  static const Vec2 ANCHOR_TOP_LEFT;
  static const Vec2 ANCHOR_BOTTOM_RIGHT;
  static const Vec2 ANCHOR_TOP_RIGHT;
  static const Vec2 ANCHOR_MIDDLE_LEFT;
  static const Vec2 ANCHOR_MIDDLE_RIGHT;
  static const Vec2 ANCHOR_MIDDLE_TOP;
  static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};

inline Vec2 operator*(float s, const Vec2& v) { return v * s; }

struct Size {
  float width = 0.0f;
  float height = 0.0f;

  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}

  Size operator+(const Size& o) const { return {width + o.width, height + o.height}; }
  Size operator-(const Size& o) const { return {width - o.width, height - o.height}; }
  Size operator*(float s) const { return {width * s, height * s}; }
  Size operator/(float s) const { return {width / s, height / s}; }
  bool operator==(const Size& o) const { return width == o.width && height == o.height; }
  bool operator!=(const Size& o) const { return !(*this == o); }
  bool equals(const Size& o) const { return *this == o; }

  static const Size ZERO;
};

// Sizes are stored as given. A negative width puts the maximum x left of the minimum, and
// containsPoint() then finds no point inside.
struct Rect {
  Vec2 origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

  float getMinX() const { return origin.x; }
  float getMidX() const { return origin.x + size.width * 0.5f; }
  float getMaxX() const { return origin.x + size.width; }
  float getMinY() const { return origin.y; }
  float getMidY() const { return origin.y + size.height * 0.5f; }
  float getMaxY() const { return origin.y + size.height; }
  Vec2 getCenter() const { return {getMidX(), getMidY()}; }

  // Edges count as inside.
  bool containsPoint(const Vec2& p) const;
  // Touching counts as intersecting: unit squares at x = 0 and x = 1 share the edge x = 1 and give
  // true.
  bool intersectsRect(const Rect& o) const;
  // The smallest rectangle holding both.
  Rect unionWithRect(const Rect& o) const;
  bool equals(const Rect& o) const { return origin == o.origin && size == o.size; }
  bool operator==(const Rect& o) const { return equals(o); }
  bool operator!=(const Rect& o) const { return !equals(o); }

  static const Rect ZERO;
};

}  // namespace engine
