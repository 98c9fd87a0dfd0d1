#pragma once
// A 2D affine transform: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
#include "engine/base/Geometry.h"

namespace engine {

struct AffineTransform {
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
  float tx = 0.0f, ty = 0.0f;

  constexpr AffineTransform() = default;
  constexpr AffineTransform(float pa, float pb, float pc, float pd, float ptx, float pty)
      : a(pa), b(pb), c(pc), d(pd), tx(ptx), ty(pty) {}

  Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The axis-aligned bounding box of the transformed rectangle.
  Rect apply(const Rect& r) const;
  // First this transform, then `then` (what a child's transform followed by its parent's is).
  AffineTransform concat(const AffineTransform& then) const;
  AffineTransform inverse() const;
  bool operator==(const AffineTransform& o) const;
  bool operator!=(const AffineTransform& o) const { return !(*this == o); }

  static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Counter-clockwise by `radians`.
  static AffineTransform rotation(float radians);

  static const AffineTransform IDENTITY;
};

}  // namespace engine
