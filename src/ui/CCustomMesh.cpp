/*
 * Turns a path into a textured ribbon and hands it to the renderer as one triangle command. The
 * generators fill three parallel lists of spine, left and right points, weave the two edges
 * together and pass them to SetMeshPoints, which makes them relative to their lower-left corner,
 * moves the node and refreshes texture coordinates and colours. Drawing then reads only those flat
 * arrays, so their sizes must stay in step with the vertex count. Hit tests and debug lines use
 * the station lists instead, which SetMeshPoints leaves alone when called directly.
 */
#include "ui/CCustomMesh.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Texture2D.h"
#include "engine/scene/TextureCache.h"

using engine::Vec2;

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Steps shorter than this have no usable direction.
constexpr float kAngleEpsilon = 1.1920929e-7f;

// Falls back to 1 without a director or with a factor that is not positive, so callers can divide
// by the result unchecked.
float ContentScale() {
  engine::Director* director = engine::Director::peekInstance();
  const float s = director != nullptr ? director->getContentScaleFactor() : 1.0f;
  return s > 0.0f ? s : 1.0f;
}

// Even-odd crossing test of a point against a polygon.
bool Contains(const SFloatPoint* polygon, int count, const SFloatPoint& p) {
  bool inside = false;
  for (int i = 0, j = count - 1; i < count; j = i++) {
    const SFloatPoint& a = polygon[i];
    const SFloatPoint& b = polygon[j];
    // Comparing with > on both ends skips horizontal edges, so the division below never meets a
    // zero height, and counts a corner lying exactly at p.y only once. For the square (0,0) to
    // (4,4) and p = (1,2), the edge at x = 4 toggles and the one at x = 0 does not, so p is
    // inside.
    if ((a.y > p.y) != (b.y > p.y)) {
      const float crossX = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (p.x < crossX) inside = !inside;
    }
  }
  return inside;
}

}  // namespace

float CalculateDistance(float x1, float y1, float x2, float y2) { return std::hypot(x2 - x1, y2 - y1); }

// Nothing clamps t: past 1 the polynomial carries on beyond d, which GenerateBezier relies on for
// its extra step.
float bezierat(float a, float b, float c, float d, float t) {
  const float u = 1.0f - t;
  return u * u * u * a + 3.0f * t * u * u * b + 3.0f * t * t * u * c + t * t * t * d;
}

CCustomMesh* CCustomMesh::createMesh(const std::string& textureFile) {
  auto* mesh = new (std::nothrow) CCustomMesh();
  return engine::finishCreate(mesh, mesh && mesh->initMesh(textureFile));
}

// A texture that fails to load does not fail the creation; the node exists untextured and can be
// given another file later.
bool CCustomMesh::initMesh(const std::string& textureFile) {
  if (!engine::Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  SetMeshTexture(textureFile);
  return true;
}

void CCustomMesh::SetMeshTexture(const std::string& file) {
  m_sTextureFile = file;
  // Dropped before loading, so a failed load leaves no texture rather than the previous one under
  // the new file name.
  m_pcTexture = nullptr;
  engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(file);
  if (texture == nullptr) {
    engine::log("CCustomMesh: texture %s could not be loaded", file.c_str());
  } else {
    engine::TextureParameters params;
    params.minFilter = engine::gl::LINEAR_MIPMAP_LINEAR;
    params.magFilter = engine::gl::LINEAR;
    params.wrapS = engine::gl::REPEAT;
    params.wrapT = engine::gl::REPEAT;
    texture->setTexParameters(params);
    texture->generateMipmap();
    texture->setAntiAliasTexParameters();
    m_pcTexture = texture;
  }
  // u is measured in texture widths, so a texture of another width changes the coordinates of an
  // unchanged ribbon.
  UpdateTexCoords();
  UpdateColors();
}

void CCustomMesh::SetMeshPoints(const std::vector<SFloatPoint>& points) {
  const int n = static_cast<int>(points.size());
  m_iVertexCount = n;
  m_afVertices.assign(static_cast<size_t>(n) * 2, 0.0f);
  // Texture coordinates are kept where they can be: an odd ribbon gets none computed.
  m_afTexCoords.resize(static_cast<size_t>(n) * 2, 0.0f);
  // Emptying the colours makes UpdateColors see a size mismatch and fill the whole ribbon instead
  // of shifting an old trail.
  m_aiColors.clear();
  if (n == 0) {
    setContentSize(engine::Size::ZERO);
    return;
  }

  // Bounds are cut to whole units, while the vertices keep their fractions. With x from 10.7 to
  // 50.2 the bounds are 10 and 50, the width 40 and the centre 30, and the first vertex lies at
  // local x 0.7.
  int minX = static_cast<int>(points[0].x), maxX = minX;
  int minY = static_cast<int>(points[0].y), maxY = minY;
  for (const SFloatPoint& p : points) {
    minX = std::min(minX, static_cast<int>(p.x));
    maxX = std::max(maxX, static_cast<int>(p.x));
    minY = std::min(minY, static_cast<int>(p.y));
    maxY = std::max(maxY, static_cast<int>(p.y));
  }
  for (int i = 0; i < n; ++i) {
    m_afVertices[2 * i] = points[i].x - static_cast<float>(minX);
    m_afVertices[2 * i + 1] = points[i].y - static_cast<float>(minY);
  }
  const int width = maxX - minX;
  const int height = maxY - minY;
  setContentSize(engine::Size(static_cast<float>(width), static_cast<float>(height)));
  m_sCenter.x = static_cast<float>(minX + width / 2);
  m_sCenter.y = static_cast<float>(minY + height / 2);
  // The anchor is the middle, so placing the centre here brings the corner-relative vertices back
  // to where the points were given.
  setPosition(m_sCenter.x, m_sCenter.y);

  UpdateTexCoords();
  UpdateColors();
}

// u is the distance along the edge divided by the texture's width in points. A texture 128 pixels
// wide at scale 2 covers 64 points, so a ribbon 160 long ends at u = 2.5 and shows the image two
// and a half times.
void CCustomMesh::UpdateTexCoords() {
  const int n = m_iVertexCount;
  // An odd count cannot be split into left and right pairs, so the coordinates stay as
  // SetMeshPoints left them.
  if (n == 0 || n % 2 != 0) return;
  const float textureWidth =
      m_pcTexture ? static_cast<float>(m_pcTexture->getPixelsWide()) / ContentScale() : 0.0f;
  // Without a texture there is nothing to repeat; u stays 0 rather than dividing by zero.
  const float perUnit = textureWidth > 0.0f ? 1.0f / textureWidth : 0.0f;
  auto vertex = [this](int i) { return SFloatPoint{m_afVertices[2 * i], m_afVertices[2 * i + 1]}; };

  const int stations = n / 2;
  std::vector<float> left(stations, 0.0f), right(stations, 0.0f);
  float leftLength = 0.0f, rightLength = 0.0f;
  for (int i = 1; i < stations; ++i) {
    const SFloatPoint l0 = vertex(2 * (i - 1)), l1 = vertex(2 * i);
    const SFloatPoint r0 = vertex(2 * (i - 1) + 1), r1 = vertex(2 * i + 1);
    leftLength += CalculateDistance(l0.x, l0.y, l1.x, l1.y);
    rightLength += CalculateDistance(r0.x, r0.y, r1.x, r1.y);
    left[i] = leftLength * perUnit;
    right[i] = rightLength * perUnit;
  }
  // Both edges take the longer edge's stretch, so the texture does not shear across the ribbon.
  const std::vector<float>& u = rightLength > leftLength ? right : left;
  // Four floats per station: u and v of the left vertex, then of the right. v runs from 1 to 0
  // across the ribbon.
  for (int i = 0; i < stations; ++i) {
    m_afTexCoords[4 * i] = u[i];
    m_afTexCoords[4 * i + 1] = 1.0f;
    m_afTexCoords[4 * i + 2] = u[i];
    m_afTexCoords[4 * i + 3] = 0.0f;
  }
}

void CCustomMesh::UpdateColors() {
  const int n = m_iVertexCount;
  const engine::Color3B& c = getDisplayedColor();
  const uint8_t a = getDisplayedOpacity();
  const uint8_t rgba[4] = {c.r, c.g, c.b, a};
  if (m_aiColors.size() != static_cast<size_t>(n) * 4 || !m_bTrailColor) {
    // A new ribbon starts in the node's colour, trailing or not.
    m_aiColors.resize(static_cast<size_t>(n) * 4);
    for (int i = 0; i < n; ++i) std::copy(rgba, rgba + 4, &m_aiColors[4 * i]);
    return;
  }
  // Runs from the far end so that each copy reads a colour not yet overwritten; going forward
  // would smear vertex 0 over the whole ribbon. Colours A, B, C with a new D become D, A, B.
  for (int i = n - 1; i > 0; --i) std::copy(&m_aiColors[4 * (i - 1)], &m_aiColors[4 * i], &m_aiColors[4 * i]);
  if (n > 0) std::copy(rgba, rgba + 4, &m_aiColors[0]);
}

void CCustomMesh::updateColor() { UpdateColors(); }

// Index i means the same station in all three lists, so they are emptied together.
void CCustomMesh::ClearGeneration() {
  m_asSpine.clear();
  m_asLeft.clear();
  m_asRight.clear();
}

void CCustomMesh::AddStation(const SFloatPoint& c, float dx, float dy, float halfWidth) {
  // The heading is atan2(dx, dy), x and y swapped against the usual point angle, which puts the
  // edge points across the direction of travel rather than along it.
  float alpha = 0.0f;
  // A step without length takes heading 0, which sets the edge points level with c on either side.
  if (std::hypot(dx, dy) >= kAngleEpsilon) alpha = std::round(std::atan2(dx, dy) * 180.0f / kPi);
  // This is minus alpha, kept from 0 to 360 degrees. Travel along +x gives alpha 90 and theta 270,
  // so the left point lands halfWidth below c and the right one halfWidth above. Edge points are
  // rounded to whole units; the spine point is not.
  const float theta = (alpha < 0.0f ? -alpha : 360.0f - alpha) * kPi / 180.0f;
  const SFloatPoint left{std::round(c.x + halfWidth * std::cos(theta)), std::round(c.y + halfWidth * std::sin(theta))};
  const SFloatPoint right{std::round(c.x + halfWidth * std::cos(theta + kPi)),
                          std::round(c.y + halfWidth * std::sin(theta + kPi))};
  m_asSpine.push_back(c);
  m_asLeft.push_back(left);
  m_asRight.push_back(right);
}

// Weaves the edges into the order L0, R0, L1, R1 that the strip and UpdateTexCoords expect.
// Without stations it passes an empty list, which clears the ribbon.
void CCustomMesh::SetMeshPointsFromStations() {
  std::vector<SFloatPoint> points;
  points.reserve(m_asLeft.size() * 2);
  for (size_t i = 0; i < m_asLeft.size(); ++i) {
    points.push_back(m_asLeft[i]);
    points.push_back(m_asRight[i]);
  }
  SetMeshPoints(points);
}

void CCustomMesh::GenerateLine(const SFloatPoint& a, const SFloatPoint& b) {
  ClearGeneration();
  // This is the half width. Only it is divided by the scale; a and b are used as given, unlike the
  // points of GenerateBezier.
  const float w = 32.0f / ContentScale();
  const float dx = b.x - a.x, dy = b.y - a.y;
  AddStation(a, dx, dy, w);
  AddStation(b, dx, dy, w);
  SetMeshPointsFromStations();
}

void CCustomMesh::GenerateBezier(const SFloatPoint& origin, const std::vector<SMeshBezierConfig>& configs) {
  ClearGeneration();
  m_sBezierOrigin = origin;
  m_asBezierConfigs = configs;
  const float s = ContentScale();
  SFloatPoint start{origin.x / s, origin.y / s};
  SFloatPoint previous = start;
  for (size_t k = 0; k < configs.size(); ++k) {
    const SMeshBezierConfig& config = configs[k];
    const SFloatPoint c1{config.sControl1.x / s, config.sControl1.y / s};
    const SFloatPoint c2{config.sControl2.x / s, config.sControl2.y / s};
    const SFloatPoint end{config.sEnd.x / s, config.sEnd.y / s};
    const float w = static_cast<float>(config.iHalfWidth) / s;
    // A skipped curve still moves start to its end but not previous, so the next curve's first
    // station sits at the old point and a straight piece bridges the gap.
    if (config.iSegments <= 0) {
      engine::log("CCustomMesh: a curve with %d segments is skipped", config.iSegments);
    } else {
      // The last curve takes one step past its end so the ribbon reaches it.
      const int steps = config.iSegments + (k + 1 == configs.size() ? 1 : 0);
      for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(config.iSegments);
        const SFloatPoint point{bezierat(start.x, c1.x, c2.x, end.x, t), bezierat(start.y, c1.y, c2.y, end.y, t)};
        // The station goes at the previous point, aimed at the new one, so the last point computed
        // only supplies a heading. Four segments give stations at t = 0, 0.25, 0.5 and 0.75; the
        // next curve's first station covers t = 1, and on the last curve the extra step to 1.25
        // does.
        AddStation(previous, point.x - previous.x, point.y - previous.y, w);
        previous = point;
      }
    }
    start = end;
  }
  SetMeshPointsFromStations();
}

// The point must be in the space of the station lists, not relative to the node's corner. Where
// the ribbon overlaps itself, the lowest index wins.
int CCustomMesh::GetSegmentIntersections(const SFloatPoint& point) const {
  for (size_t i = 1; i < m_asLeft.size(); ++i) {
    // The corners go round the outline; in strip order the quad would cross itself and the test
    // would miss part of it.
    const SFloatPoint quad[4] = {m_asLeft[i - 1], m_asLeft[i], m_asRight[i], m_asRight[i - 1]};
    if (Contains(quad, 4, point)) return static_cast<int>(i - 1);
  }
  return -1;
}

void CCustomMesh::DrawPoints(engine::DrawNode* drawNode) const {
  if (drawNode == nullptr) return;
  const float s = ContentScale();
  drawNode->setLineWidth(1.0f / s);
  const engine::Color4F leftColor(1, 0, 0, 0.5f), rightColor(0, 0, 1, 0.5f), spineColor(1, 0, 1, 0.5f);
  for (size_t i = 1; i < m_asLeft.size(); ++i) {
    drawNode->drawLine(Vec2(m_asLeft[i - 1].x, m_asLeft[i - 1].y), Vec2(m_asLeft[i].x, m_asLeft[i].y), leftColor);
    drawNode->drawLine(Vec2(m_asRight[i - 1].x, m_asRight[i - 1].y), Vec2(m_asRight[i].x, m_asRight[i].y),
                       rightColor);
  }
  for (const SFloatPoint& p : m_asSpine) drawNode->drawDot(Vec2(p.x, p.y), 3.0f / s, spineColor);
  const engine::Rect box = getBoundingBox();
  drawNode->drawRect(box.origin, Vec2(box.getMaxX(), box.getMaxY()), engine::Color4F(1, 0.5f, 0.153f, 0.2f));
}

void CCustomMesh::draw(engine::Renderer* renderer, const engine::AffineTransform& transform) {
  const int n = m_iVertexCount;
  if (n < 2) return;
  // Indices are 16 bits wide, so larger ones would wrap round to the wrong vertices.
  if (n > 0xFFFF) {
    engine::log("CCustomMesh: %d vertices are more than one draw can index", n);
    return;
  }
  m_sCommand.type = engine::RenderCommandType::Triangles;
  m_sCommand.node = this;
  m_sCommand.globalZOrder = getGlobalZOrder();
  m_sCommand.transform = transform;
  m_sCommand.color = engine::Color4B(getDisplayedColor(), getDisplayedOpacity());
  m_sCommand.blend = m_sBlendFunc;
  m_sCommand.texture = m_pcTexture ? m_pcTexture->getHandle() : engine::kNoTexture;
  // The command is a member reused by every draw; without this the vertices and indices of earlier
  // frames would pile up.
  m_sCommand.clearGeometry();
  for (int i = 0; i < n; ++i) {
    engine::Vertex v;
    v.position = transform.apply(Vec2(m_afVertices[2 * i], m_afVertices[2 * i + 1]));
    v.color = engine::Color4B(m_aiColors[4 * i], m_aiColors[4 * i + 1], m_aiColors[4 * i + 2], m_aiColors[4 * i + 3]);
    v.texCoords.u = m_afTexCoords[2 * i];
    v.texCoords.v = m_afTexCoords[2 * i + 1];
    m_sCommand.vertices.push_back(v);
  }
  // The strip as triangles: every three consecutive vertices.
  for (int i = 0; i + 2 < n; ++i) {
    m_sCommand.indices.push_back(static_cast<uint16_t>(i));
    m_sCommand.indices.push_back(static_cast<uint16_t>(i + 1));
    m_sCommand.indices.push_back(static_cast<uint16_t>(i + 2));
  }
  renderer->submit(m_sCommand);
}
