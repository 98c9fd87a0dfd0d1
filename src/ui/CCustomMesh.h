#pragma once
// A node that draws one texture along a ribbon: a triangle strip built from a line or from a
// chain of cubic Bezier curves, with the texture repeating along the ribbon's length. Vertex
// colours either follow the node's colour or trail behind it (each colour change walks down the
// ribbon one vertex at a time). It can also tell which segment of the ribbon holds a point, and
// draw its own construction lines for debugging.
//
// Vertices alternate left edge, right edge: vertex 2i is the left point of station i and 2i + 1
// its right point.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {
class DrawNode;
class Texture2D;
}  // namespace engine

struct SFloatPoint {
  float x = 0.0f;
  float y = 0.0f;
};

struct SMeshBezierConfig {
  SFloatPoint sControl1;  // design units
  SFloatPoint sControl2;
  SFloatPoint sEnd;
  int iSegments = 1;
  int iHalfWidth = 0;  // design units
};

float CalculateDistance(float x1, float y1, float x2, float y2);
// The cubic Bezier polynomial of one coordinate: (1 − t)³·a + 3t(1 − t)²·b + 3t²(1 − t)·c + t³·d.
float bezierat(float a, float b, float c, float d, float t);

class CCustomMesh : public engine::Node {
 public:
  static CCustomMesh* createMesh(const std::string& textureFile);
  bool initMesh(const std::string& textureFile);

  // Loads the texture through the texture cache, repeating in both directions with mipmaps.
  void SetMeshTexture(const std::string& file);
  // Replaces the vertices (in the parent's space); the node moves to their centre.
  void SetMeshPoints(const std::vector<SFloatPoint>& points);
  // A ribbon 64/s wide from a to b.
  void GenerateLine(const SFloatPoint& a, const SFloatPoint& b);
  // A ribbon along a chain of curves starting at origin (all in design units).
  void GenerateBezier(const SFloatPoint& origin, const std::vector<SMeshBezierConfig>& configs);
  // The index of the ribbon segment that holds the point, −1 for none.
  int GetSegmentIntersections(const SFloatPoint& point) const;
  // Left edge red, right edge blue, spine points magenta and the bounding box, into drawNode.
  void DrawPoints(engine::DrawNode* drawNode) const;

  void SetTrailColor(bool trail) { m_bTrailColor = trail; }
  bool IsTrailColor() const { return m_bTrailColor; }
  const std::string& GetTextureFile() const { return m_sTextureFile; }
  engine::Texture2D* GetTexture() const { return m_pcTexture.get(); }
  const engine::BlendFunc& GetBlendFunc() const { return m_sBlendFunc; }
  int GetVertexCount() const { return m_iVertexCount; }
  // Two floats per vertex, relative to the ribbon's lower-left corner.
  const std::vector<float>& GetVertexPositions() const { return m_afVertices; }
  const std::vector<float>& GetTexCoords() const { return m_afTexCoords; }
  // Four bytes (RGBA) per vertex.
  const std::vector<uint8_t>& GetColors() const { return m_aiColors; }
  const std::vector<SFloatPoint>& GetSpinePoints() const { return m_asSpine; }
  const std::vector<SFloatPoint>& GetLeftPoints() const { return m_asLeft; }
  const std::vector<SFloatPoint>& GetRightPoints() const { return m_asRight; }

  void draw(engine::Renderer* renderer, const engine::AffineTransform& transform) override;

  CCustomMesh() = default;

 protected:
  void updateColor() override;

 private:
  // One station of the ribbon at spine point c, heading from c by (dx, dy).
  void AddStation(const SFloatPoint& c, float dx, float dy, float halfWidth);
  void ClearGeneration();
  void SetMeshPointsFromStations();
  void UpdateTexCoords();
  void UpdateColors();

  engine::RenderCommand m_sCommand;
  engine::BlendFunc m_sBlendFunc{770, 771};
  std::string m_sTextureFile;
  engine::RefPtr<engine::Texture2D> m_pcTexture;
  int m_iVertexCount = 0;
  std::vector<float> m_afVertices;
  std::vector<float> m_afTexCoords;
  std::vector<uint8_t> m_aiColors;
  bool m_bTrailColor = false;
  SFloatPoint m_sCenter;
  SFloatPoint m_sBezierOrigin;
  std::vector<SMeshBezierConfig> m_asBezierConfigs;
  std::vector<SFloatPoint> m_asSpine;
  std::vector<SFloatPoint> m_asLeft;
  std::vector<SFloatPoint> m_asRight;
};
