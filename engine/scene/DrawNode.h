#pragma once
// Immediate shapes kept until cleared: dots, segments, lines, rectangles and polygons, submitted
// as untextured triangles in the node's space. Colours are straight RGBA floats; the node's
// opacity scales their alpha.
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class DrawNode : public Node {
 public:
  static DrawNode* create();
  bool init() override;

  // A filled circle.
  void drawDot(const Vec2& position, float radius, const Color4F& color);
  // A band of width 2 × radius with round ends.
  void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
  // A band as wide as the line width.
  void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
  // The outline of the axis-aligned rectangle with these corners, lines of the line width.
  void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
  void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
  // A convex polygon: filled as a fan, with a border of `borderWidth` centred on its edges
  // (none when the width is 0 or less). Fewer than three points draw only the border.
  void drawPolygon(const std::vector<Vec2>& points, const Color4F& fillColor, float borderWidth,
                   const Color4F& borderColor);

  void setLineWidth(float width) { m_lineWidth = width; }
  float getLineWidth() const { return m_lineWidth; }
  void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
  const BlendFunc& getBlendFunc() const { return m_blend; }

  void clear();
  // The triangles so far, in node space.
  const std::vector<Vertex>& getVertices() const { return m_vertices; }
  size_t getTriangleCount() const { return m_vertices.size() / 3; }

  void draw(Renderer* renderer, const AffineTransform& transform) override;

  DrawNode() = default;

 private:
  void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color);
  void addFan(const Vec2& centre, float radius, const Color4B& color, float startAngle, float sweep, int steps);
  void addBand(const Vec2& from, const Vec2& to, float halfWidth, const Color4B& color);

  std::vector<Vertex> m_vertices;  // three per triangle, node space
  float m_lineWidth = 1.0f;
  BlendFunc m_blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
  RenderCommand m_command;
};

}  // namespace engine
