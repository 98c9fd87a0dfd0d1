/*
 * Applies, chains and inverts 2D affine maps held as six floats. Results come back as new values
 * and the operands stay unchanged. A rectangle goes through the point version of the map, corner
 * by corner.
 */
#include "engine/base/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

const AffineTransform AffineTransform::IDENTITY;

// Rotation can make any corner the extreme one, so all four are mapped: a quarter turn takes a 2
// by 1 rectangle at the origin to about (-1, 0), size 1 by 2.
Rect AffineTransform::apply(const Rect& r) const {
  Vec2 p[4] = {apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
               apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
  float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (const Vec2& q : p) {
    minX = std::min(minX, q.x);
    maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y);
    maxY = std::max(maxY, q.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

// Order matters: scaling by 2 then translating by 10 takes x = 1 to 12, the reverse to 22.
AffineTransform AffineTransform::concat(const AffineTransform& t) const {
  return {a * t.a + b * t.c,         a * t.b + b * t.d,         c * t.a + d * t.c,
          c * t.b + d * t.d,         tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::inverse() const {
  float det = a * d - b * c;
  if (det == 0.0f) return IDENTITY;  // degenerate (scale 0): nothing sensible maps back
  float inv = 1.0f / det;
  return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

bool AffineTransform::operator==(const AffineTransform& o) const {
  return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
}

AffineTransform AffineTransform::rotation(float radians) {
  float s = std::sin(radians);
  float co = std::cos(radians);
  return {co, s, -s, co, 0, 0};
}

}  // namespace engine
