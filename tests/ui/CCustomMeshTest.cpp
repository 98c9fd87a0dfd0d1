// The textured ribbon: stations of lines and curves, texture coordinates, colours, the segment
// hit test and what it submits to the renderer.
#include <cmath>
#include <vector>

#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Image.h"
#include "engine/scene/TextureCache.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/ScopedTempDir.h"
#include "tests/ui/UiTestFixture.h"
#include "ui/CCustomMesh.h"

using namespace engine;

namespace {

class CCustomMeshTest : public uitest::SceneFixture {
 public:
  explicit CCustomMeshTest(float contentScale = 1.0f) : uitest::SceneFixture(contentScale) {}
  void SetUp() override {
    uitest::SceneFixture::SetUp();
    ASSERT_TRUE(dir.valid());
    saved = FileUtils::getInstance()->getSearchPaths();
    FileUtils::getInstance()->addSearchPath(dir.path() + "/", true);
    // A 64 × 8 stripe texture: the ribbon repeats it every 64 pixels of length.
    std::vector<uint8_t> rgba(64 * 8 * 4, 255);
    Image image;
    image.initWithRawData(std::move(rgba), 64, 8, false);
    ASSERT_TRUE(image.saveToFile(dir.file("ribbon.png")));
    mesh = CCustomMesh::createMesh("ribbon.png");
    ASSERT_NE(mesh, nullptr);
    scene->addChild(mesh);
  }
  void TearDown() override {
    FileUtils::getInstance()->setSearchPaths(saved);
    uitest::SceneFixture::TearDown();
  }
  static void ExpectPoint(const SFloatPoint& p, float x, float y, const char* what) {
    EXPECT_NEAR(p.x, x, 1e-4f) << what;
    EXPECT_NEAR(p.y, y, 1e-4f) << what;
  }
  // A straight chain along the x axis: curves whose controls sit on the line.
  static SMeshBezierConfig Straight(float fromX, float toX, int segments, int halfWidth) {
    SMeshBezierConfig c;
    c.sControl1 = {fromX + (toX - fromX) / 3, 0};
    c.sControl2 = {fromX + 2 * (toX - fromX) / 3, 0};
    c.sEnd = {toX, 0};
    c.iSegments = segments;
    c.iHalfWidth = halfWidth;
    return c;
  }

  ScopedTempDir dir;
  std::vector<std::string> saved;
  CCustomMesh* mesh = nullptr;
};

TEST_F(CCustomMeshTest, TextureRepeatsWithMipmaps) {
  Texture2D* texture = mesh->GetTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(mesh->GetTextureFile(), "ribbon.png");
  EXPECT_EQ(texture->getTexParameters().wrapS, 10497u);
  EXPECT_EQ(texture->getTexParameters().wrapT, 10497u);
  EXPECT_EQ(texture->getTexParameters().minFilter, 9987u);
  EXPECT_EQ(texture->getTexParameters().magFilter, 9729u);
  EXPECT_TRUE(texture->hasMipmaps());
  EXPECT_EQ(mesh->GetBlendFunc(), (BlendFunc{770, 771}));
  EXPECT_EQ(mesh->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(CCustomMeshTest, HorizontalLineHasEdgePoints32AboveAndBelowEachEnd) {
  mesh->GenerateLine({0, 0}, {100, 0});
  ASSERT_EQ(mesh->GetVertexCount(), 4);
  ExpectPoint(mesh->GetLeftPoints()[0], 0, -32, "left 0");
  ExpectPoint(mesh->GetRightPoints()[0], 0, 32, "right 0");
  ExpectPoint(mesh->GetLeftPoints()[1], 100, -32, "left 1");
  ExpectPoint(mesh->GetRightPoints()[1], 100, 32, "right 1");
  ExpectPoint(mesh->GetSpinePoints()[1], 100, 0, "spine 1");

  // Vertices relative to the lower-left corner; the node sits at the centre.
  EXPECT_EQ(mesh->getContentSize(), Size(100, 64));
  EXPECT_EQ(mesh->getPosition(), Vec2(50, 0));
  const std::vector<float> positions = {0, 0, 0, 64, 100, 0, 100, 64};
  EXPECT_EQ(mesh->GetVertexPositions(), positions);
  // u: length along the edge over the texture width; v: 1 on the left edge, 0 on the right.
  const std::vector<float> uv = {0, 1, 0, 0, 100.0f / 64, 1, 100.0f / 64, 0};
  EXPECT_EQ(mesh->GetTexCoords(), uv);

  // A vertical line: the edges sit left and right of it.
  mesh->GenerateLine({10, 0}, {10, 50});
  ExpectPoint(mesh->GetLeftPoints()[0], 42, 0, "vertical left");
  ExpectPoint(mesh->GetRightPoints()[0], -22, 0, "vertical right");
}

TEST_F(CCustomMeshTest, BezierChainBuildsOneStationPerStepAndReachesTheEnd) {
  mesh->GenerateBezier({0, 0}, {Straight(0, 300, 3, 20), Straight(300, 500, 2, 10)});
  // 3 steps of the first curve, 2 + 1 of the last.
  const std::vector<float> spineX = {0, 100, 200, 300, 400, 500};
  ASSERT_EQ(mesh->GetSpinePoints().size(), spineX.size());
  for (size_t i = 0; i < spineX.size(); ++i) {
    EXPECT_NEAR(mesh->GetSpinePoints()[i].x, spineX[i], 1e-3f) << i;
    EXPECT_NEAR(std::fabs(mesh->GetLeftPoints()[i].y), i < 3 ? 20.0f : 10.0f, 1e-4f) << i;
  }
  EXPECT_EQ(mesh->GetVertexCount(), 12);

  // A real curve: each spine point is the polynomial at i / segments.
  SMeshBezierConfig arc;
  arc.sControl1 = {0, 200};
  arc.sControl2 = {200, 200};
  arc.sEnd = {200, 0};
  arc.iSegments = 4;
  arc.iHalfWidth = 8;
  mesh->GenerateBezier({0, 0}, {arc});
  ASSERT_EQ(mesh->GetSpinePoints().size(), 5u);
  for (int i = 1; i < 5; ++i) {
    const float t = i / 4.0f;
    ExpectPoint(mesh->GetSpinePoints()[i], bezierat(0, 0, 200, 200, t), bezierat(0, 200, 200, 0, t), "arc");
  }
  // The edge points stay one half width from their spine point (rounded to whole units).
  for (size_t i = 0; i < 5; ++i) {
    const SFloatPoint& c = mesh->GetSpinePoints()[i];
    const SFloatPoint& l = mesh->GetLeftPoints()[i];
    EXPECT_NEAR(CalculateDistance(c.x, c.y, l.x, l.y), 8.0f, 1.0f) << i;
  }
}

TEST_F(CCustomMeshTest, SegmentHitTest) {
  mesh->GenerateBezier({0, 0}, {Straight(0, 300, 3, 20)});
  struct Case {
    SFloatPoint p;
    int segment;
  };
  for (const Case& c : std::vector<Case>{{{50, 0}, 0},
                                         {{150, 10}, 1},
                                         {{250, -19}, 2},
                                         {{50, 25}, -1},
                                         {{-5, 0}, -1},
                                         {{350, 0}, -1}}) {
    EXPECT_EQ(mesh->GetSegmentIntersections(c.p), c.segment) << c.p.x << "," << c.p.y;
  }
  CCustomMesh* empty = CCustomMesh::createMesh("ribbon.png");
  EXPECT_EQ(empty->GetSegmentIntersections({0, 0}), -1);
}

TEST_F(CCustomMeshTest, TheLongerEdgeSetsTheTextureStretch) {
  // A hand-made ribbon whose right edge (odd vertices) is twice as long as its left edge.
  mesh->SetMeshPoints({{0, 0}, {0, 10}, {64, 0}, {128, 10}});
  const std::vector<float> uv = {0, 1, 0, 0, 2, 1, 2, 0};
  EXPECT_EQ(mesh->GetTexCoords(), uv);
  mesh->SetMeshPoints({{0, 0}, {0, 10}, {128, 0}, {64, 10}});
  EXPECT_EQ(mesh->GetTexCoords(), uv);

  // An odd number of points keeps the coordinates it had.
  mesh->SetMeshPoints({{0, 0}, {0, 10}, {32, 0}, {32, 10}, {50, 5}});
  EXPECT_EQ(mesh->GetVertexCount(), 5);
  EXPECT_EQ(std::vector<float>(mesh->GetTexCoords().begin(), mesh->GetTexCoords().begin() + 8), uv);
}

TEST_F(CCustomMeshTest, ColoursFollowTheNodeOrTrailBehindIt) {
  mesh->GenerateLine({0, 0}, {100, 0});
  mesh->setColor(Color3B(10, 20, 30));
  mesh->setOpacity(128);
  const std::vector<uint8_t> all = {10, 20, 30, 128, 10, 20, 30, 128, 10, 20, 30, 128, 10, 20, 30, 128};
  EXPECT_EQ(mesh->GetColors(), all);

  mesh->SetTrailColor(true);
  mesh->setColor(Color3B(255, 0, 0));
  std::vector<uint8_t> trail = {255, 0, 0, 128, 10, 20, 30, 128, 10, 20, 30, 128, 10, 20, 30, 128};
  EXPECT_EQ(mesh->GetColors(), trail);
  mesh->setColor(Color3B(0, 255, 0));
  trail = {0, 255, 0, 128, 255, 0, 0, 128, 10, 20, 30, 128, 10, 20, 30, 128};
  EXPECT_EQ(mesh->GetColors(), trail);
}

TEST_F(CCustomMeshTest, DrawsOneTriangleStripInWorldCoordinates) {
  auto* renderer = h.renderer();
  h.step();
  EXPECT_EQ(renderer->getDrawCalls(), 0u);  // nothing to draw yet

  mesh->GenerateBezier({0, 0}, {Straight(0, 300, 3, 20)});
  Node* parent = Node::create();
  parent->setPosition(100, 200);
  mesh->retain();
  mesh->removeFromParent();
  parent->addChild(mesh);
  mesh->release();
  scene->addChild(parent);
  h.step();

  std::vector<RenderCommand> mine;
  for (const RenderCommand& c : renderer->lastFrame()) {
    if (c.node == mesh) mine.push_back(c);
  }
  ASSERT_EQ(mine.size(), 1u);
  const RenderCommand& c = mine[0];
  EXPECT_EQ(c.type, RenderCommandType::Triangles);
  EXPECT_EQ(c.blend, (BlendFunc{770, 771}));
  EXPECT_NE(c.texture, kNoTexture);
  EXPECT_EQ(c.texture, mesh->GetTexture()->peekHandle());
  ASSERT_EQ(c.vertices.size(), 8u);
  EXPECT_EQ(c.indices.size(), 6u * 3);  // n − 2 triangles
  EXPECT_EQ((std::vector<uint16_t>(c.indices.begin(), c.indices.begin() + 6)), (std::vector<uint16_t>{0, 1, 2, 1, 2, 3}));
  // The vertices land where the ribbon was generated, moved with the parent.
  for (size_t i = 0; i < 4; ++i) {
    const SFloatPoint& l = mesh->GetLeftPoints()[i];
    const SFloatPoint& r = mesh->GetRightPoints()[i];
    EXPECT_NEAR(c.vertices[2 * i].position.x, 100 + l.x, 1e-3f);
    EXPECT_NEAR(c.vertices[2 * i].position.y, 200 + l.y, 1e-3f);
    EXPECT_NEAR(c.vertices[2 * i + 1].position.x, 100 + r.x, 1e-3f);
    EXPECT_NEAR(c.vertices[2 * i + 1].position.y, 200 + r.y, 1e-3f);
  }
  EXPECT_FLOAT_EQ(c.vertices[6].texCoords.u, 300.0f / 64);
  EXPECT_FLOAT_EQ(c.vertices[7].texCoords.v, 0.0f);
  EXPECT_GE(renderer->getDrawnVertices(), 8u);

  // The construction lines draw into a draw node.
  DrawNode* debug = DrawNode::create();
  scene->addChild(debug);
  mesh->DrawPoints(debug);
  h.step();
  size_t debugVertices = 0;
  for (const RenderCommand& d : renderer->lastFrame()) {
    if (d.node == debug) debugVertices += d.vertices.size();
  }
  EXPECT_GT(debugVertices, 0u);
}

TEST_F(CCustomMeshTest, RibbonScreenshotMatchesTheReference) {
  // Stripes across the length (red, white, blue, white every 16 pixels) show how the texture
  // repeats and bends along the curve.
  std::vector<uint8_t> rgba(64 * 8 * 4);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = &rgba[(y * 64 + x) * 4];
      const int band = x / 16;
      p[0] = band == 2 ? 40 : 255;
      p[1] = band % 2 ? 255 : 40;
      p[2] = band == 0 ? 40 : 255;
      p[3] = 255;
    }
  }
  Image stripes;
  stripes.initWithRawData(std::move(rgba), 64, 8, false);
  ASSERT_TRUE(stripes.saveToFile(dir.file("stripes.png")));
  mesh->SetMeshTexture("stripes.png");

  auto sdl = SdlRenderer::createOffscreen(640, 960);
  ASSERT_NE(sdl, nullptr);
  SdlRenderer* offscreen = sdl.get();
  h.director()->setRenderer(std::move(sdl));

  SMeshBezierConfig rise = Straight(0, 240, 8, 24);
  rise.sControl1 = {60, 200};
  rise.sControl2 = {180, 200};
  SMeshBezierConfig fall = Straight(240, 400, 6, 12);
  fall.sControl1 = {300, -150};
  fall.sControl2 = {360, -100};
  mesh->GenerateBezier({0, 0}, {rise, fall});
  mesh->setPosition(300, 400);
  mesh->setColor(Color3B(255, 220, 160));
  h.step();

  std::vector<uint8_t> screen;
  int w = 0, hgt = 0;
  ASSERT_TRUE(offscreen->readScreen(screen, w, hgt));
  EXPECT_TRUE(hftest::MatchesReferenceImage("ui_ribbon.png", screen, w, hgt));
}

// Lengths of the design artwork follow the content scale.
class CCustomMeshScaledTest : public CCustomMeshTest {
 public:
  CCustomMeshScaledTest() : CCustomMeshTest(2.0f) {}
};

TEST_F(CCustomMeshScaledTest, HalfWidthsAndCurvesAreInDesignUnits) {
  mesh->GenerateLine({0, 0}, {100, 0});
  ExpectPoint(mesh->GetLeftPoints()[0], 0, -16, "line at s = 2");
  mesh->GenerateBezier({100, 0}, {Straight(100, 300, 2, 20)});
  ExpectPoint(mesh->GetSpinePoints()[0], 50, 0, "origin / s");
  ExpectPoint(mesh->GetSpinePoints()[2], 150, 0, "end / s");
  EXPECT_NEAR(std::fabs(mesh->GetLeftPoints()[0].y), 10.0f, 1e-4f);
  // The texture is 64 pixels, 32 units wide at s = 2.
  mesh->SetMeshPoints({{0, 0}, {0, 10}, {32, 0}, {32, 10}});
  EXPECT_FLOAT_EQ(mesh->GetTexCoords()[4], 1.0f);
}

}  // namespace
