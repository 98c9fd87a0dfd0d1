/*
 * Builds shapes out of plain triangles and keeps them in one node-space vertex list until it is
 * cleared. The shape methods add triangles directly or through fans and bands, so every three
 * consecutive vertices form one triangle. Drawing leaves that list untouched: it copies the
 * vertices, moves the copies to world space, tints them and submits them in batches.
 */
#include "engine/scene/DrawNode.h"

#include <cmath>

#include "engine/scene/DrawCommand.h"

namespace engine {
namespace {
constexpr float kPi = 3.14159265358979323846f;
// A full circle takes 15 degrees a step. Half circles use half the steps and keep that angle;
// polygon joints use half for a whole turn, so 30 degrees.
constexpr int kCircleSteps = 24;
}  // namespace

DrawNode* DrawNode::create() { return createObject<DrawNode>(); }

bool DrawNode::init() { return Node::init(); }

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color) {
  for (const Vec2* p : {&a, &b, &c}) {
    Vertex v;
    v.position = *p;
    v.color = color;
    m_vertices.push_back(v);
  }
}

void DrawNode::addFan(const Vec2& centre, float radius, const Color4B& color, float startAngle, float sweep, int steps) {
  for (int i = 0; i < steps; ++i) {
    // Angles come from the step number, not a running sum, so rounding does not build up and
    // neighbouring slices meet at the same angle.
    float a0 = startAngle + sweep * i / steps, a1 = startAngle + sweep * (i + 1) / steps;
    addTriangle(centre, centre + Vec2(std::cos(a0), std::sin(a0)) * radius, centre + Vec2(std::cos(a1), std::sin(a1)) * radius,
                color);
  }
}

void DrawNode::addBand(const Vec2& from, const Vec2& to, float halfWidth, const Color4B& color) {
  Vec2 d = to - from;
  float length = d.length();
  // A zero length would divide by zero below.
  if (length <= 0.0f || halfWidth <= 0.0f) return;
  // The direction turned a quarter left and scaled to the half width: d = (10, 0) with half width
  // 2 gives (0, 2).
  Vec2 n = Vec2(-d.y, d.x) * (halfWidth / length);
  addTriangle(from - n, to - n, from + n, color);
  addTriangle(from + n, to - n, to + n, color);
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
  if (radius <= 0.0f) return;
  addFan(position, radius, Color4B(color), 0.0f, 2 * kPi, kCircleSteps);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
  if (radius <= 0.0f) return;
  Color4B c(color);
  addBand(from, to, radius, c);
  Vec2 d = to - from;
  // Equal ends add no band; with angle 0 the two half circles together make a full disc.
  float angle = d.isZero() ? 0.0f : std::atan2(d.y, d.x);
  // Half circles at both ends, facing outwards.
  addFan(to, radius, c, angle - kPi / 2, kPi, kCircleSteps / 2);
  addFan(from, radius, c, angle + kPi / 2, kPi, kCircleSteps / 2);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
  addBand(from, to, m_lineWidth / 2, Color4B(color));
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
  Vec2 a = origin, b(destination.x, origin.y), c = destination, d(origin.x, destination.y);
  drawLine(a, b, color);
  drawLine(b, c, color);
  drawLine(c, d, color);
  drawLine(d, a, color);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
  Color4B c(color);
  Vec2 b(destination.x, origin.y), d(origin.x, destination.y);
  addTriangle(origin, b, d, c);
  addTriangle(d, b, destination, c);
}

void DrawNode::drawPolygon(const std::vector<Vec2>& points, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
  size_t n = points.size();
  Color4B fill(fillColor);
  if (n >= 3 && fill.a > 0) {
    for (size_t i = 1; i + 1 < n; ++i) addTriangle(points[0], points[i], points[i + 1], fill);
  }
  if (borderWidth > 0.0f && n >= 2) {
    Color4B border(borderColor);
    // Two points have a single edge; wrapping round would draw it twice, which shows with a
    // translucent border.
    size_t edges = n == 2 ? 1 : n;
    for (size_t i = 0; i < edges; ++i) addBand(points[i], points[(i + 1) % n], borderWidth / 2, border);
    // Round joints so the corners are closed.
    for (const Vec2& p : points) addFan(p, borderWidth / 2, border, 0.0f, 2 * kPi, kCircleSteps / 2);
  }
}

void DrawNode::clear() { m_vertices.clear(); }

void DrawNode::draw(Renderer* renderer, const AffineTransform& transform) {
  if (m_vertices.empty()) return;
  beginDrawCommand(m_command, this, RenderCommandType::Triangles, transform, m_blend, kNoTexture);
  const Color3B& tint = getDisplayedColor();
  unsigned opacity = getDisplayedOpacity();
  // One command takes at most 65536 vertices (16-bit indices); more become further commands.
  constexpr size_t kMaxVertices = 65535 - 65535 % 3;
  // The batch size is a multiple of three, so no triangle is split: 90000 vertices go out as 65535
  // and 24465.
  for (size_t start = 0; start < m_vertices.size(); start += kMaxVertices) {
    size_t end = std::min(m_vertices.size(), start + kMaxVertices);
    // Emptied for each batch so its indices start at 0 again; the other fields stay as set above.
    m_command.clearGeometry();
    for (size_t i = start; i < end; ++i) {
      // Works on a copy, so tint and transform do not pile up over repeated draws.
      Vertex v = m_vertices[i];
      v.position = transform.apply(v.position);
      v.color.r = static_cast<uint8_t>(v.color.r * tint.r / 255);
      v.color.g = static_cast<uint8_t>(v.color.g * tint.g / 255);
      v.color.b = static_cast<uint8_t>(v.color.b * tint.b / 255);
      v.color.a = static_cast<uint8_t>(v.color.a * opacity / 255);
      m_command.indices.push_back(static_cast<uint16_t>(m_command.vertices.size()));
      m_command.vertices.push_back(v);
    }
    renderer->submit(m_command);
  }
}

}  // namespace engine
