// The progress bar's visible part and the draw node's triangles.
#include <cmath>
#include <limits>

#include "engine/scene/DrawNode.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "tests/drawables/DrawablesFixture.h"

using namespace engine;
using hftest::DrawablesTest;

namespace {

// Checks shapes by their numbers: the visible part and quad of a progress bar, and the triangle
// list of a draw node. The bars come from makeBar, whose picture is 100 wide, so a percentage
// reads directly as a width. Draw node tests look at the stored vertices or, after a harness step,
// at the submitted command, which has world positions and opacity applied. Shapes accumulate until
// clear(), so each triangle count builds on the last or follows a clear.
class ProgressTimerTest : public DrawablesTest {
 protected:
  ProgressTimer* makeBar(const Vec2& midpoint) {
    writePng("bar.png", hftest::gradientImage(100, 10));
    ProgressTimer* bar = ProgressTimer::create(Sprite::create("bar.png"));
    bar->setType(ProgressTimer::Type::BAR);
    bar->setMidpoint(midpoint);
    // Only the x axis follows the percentage; the full height of 10 stays visible at any value.
    bar->setBarChangeRate(Vec2(1, 0));
    // With the anchor at the origin, the bar's local coordinates equal the world positions checked
    // later.
    bar->setAnchorPoint(Vec2::ZERO);
    scene->addChild(bar);
    return bar;
  }
};

TEST_F(ProgressTimerTest, AHorizontalBarShowsItsShareFromTheMidpointSide) {
  ProgressTimer* bar = makeBar(Vec2(0, 0.5f));
  EXPECT_EQ(bar->getContentSize(), Size(100, 10));
  struct {
    float percentage;
    Rect visible;
  } cases[] = {{0, Rect(0, 0, 0, 10)}, {50, Rect(0, 0, 50, 10)}, {100, Rect(0, 0, 100, 10)},
               {150, Rect(0, 0, 100, 10)}, {-5, Rect(0, 0, 0, 10)}};
  // Values outside 0 to 100 are clamped: 150 shows the same as 100, and -5 the same as 0.
  for (const auto& c : cases) {
    bar->setPercentage(c.percentage);
    EXPECT_EQ(bar->getVisibleRect(), c.visible) << c.percentage;
  }
  // NaN compares false with both limits, so a clamp made of comparisons alone could let it
  // through; it must read back as 0.
  bar->setPercentage(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(bar->getPercentage(), 0.0f);
  harness.step();
  EXPECT_TRUE(commandsOf(bar).empty()) << "nothing to draw at 0 %";

  bar->setPercentage(50);
  harness.step();
  auto commands = commandsOf(bar);
  ASSERT_EQ(commands.size(), 1u);
  const auto& v = commands[0].vertices;
  EXPECT_EQ(v[0].position, Vec2(0, 0));
  EXPECT_EQ(v[3].position, Vec2(50, 10));
  EXPECT_NEAR(v[3].texCoords.u, 0.5f, 1e-5);  // the left half of the picture, not a squeezed whole
  EXPECT_NEAR(v[0].texCoords.u, 0.0f, 1e-5);
}

TEST_F(ProgressTimerTest, AMidpointOnTheRightGrowsLeftwards) {
  ProgressTimer* bar = makeBar(Vec2(1, 0.5f));
  bar->setPercentage(25);
  // The hidden 75 units are split by the midpoint: at x = 1 all lie on the left, at 0.5 there are
  // 37.5 on each side. Moving the midpoint takes effect without setting the percentage again.
  EXPECT_EQ(bar->getVisibleRect(), Rect(75, 0, 25, 10));
  bar->setMidpoint(Vec2(0.5f, 0.5f));
  EXPECT_EQ(bar->getVisibleRect(), Rect(37.5f, 0, 25, 10));
}

class DrawNodeTest : public DrawablesTest {};

TEST_F(DrawNodeTest, ShapesBecomeTrianglesInWorldSpace) {
  DrawNode* d = DrawNode::create();
  d->setPosition(10, 10);
  scene->addChild(d);
  d->drawSolidRect(Vec2(0, 0), Vec2(4, 2), Color4F(1, 0, 0, 1));
  EXPECT_EQ(d->getTriangleCount(), 2u);
  d->drawDot(Vec2(5, 5), 3, Color4F(0, 1, 0, 1));
  size_t afterDot = d->getTriangleCount();
  EXPECT_GT(afterDot, 2u);
  // Four corners make two triangles, and a border width of 0 adds none.
  d->drawPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, Color4F(0, 0, 1, 1), 0, Color4F(0, 0, 0, 0));
  EXPECT_EQ(d->getTriangleCount(), afterDot + 2);
  // Set after the shapes were drawn, yet it still reaches their vertices: full alpha comes out as
  // 128.
  d->setOpacity(128);
  harness.step();
  auto commands = commandsOf(d);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].type, RenderCommandType::Triangles);
  EXPECT_EQ(commands[0].texture, kNoTexture);
  // Triangles share no vertices, so triangle n starts at vertex 3n. The rectangle takes 0 to 5 and
  // the dot begins at 6.
  EXPECT_EQ(commands[0].vertices.size(), commands[0].indices.size());
  EXPECT_EQ(commands[0].vertices[0].position, Vec2(10, 10));
  EXPECT_EQ(commands[0].vertices[0].color, Color4B(255, 0, 0, 128));
  EXPECT_EQ(commands[0].vertices[6].position, Vec2(15, 15));  // the dot's centre
  // Every dot vertex lies on or in the circle.
  for (size_t i = 6; i < afterDot * 3; ++i) EXPECT_LE(commands[0].vertices[i].position.distance(Vec2(15, 15)), 3.0f + 1e-4);

  d->clear();
  harness.step();
  EXPECT_TRUE(commandsOf(d).empty());
}

TEST_F(DrawNodeTest, LinesAndBordersHaveTheirWidth) {
  DrawNode* d = DrawNode::create();
  scene->addChild(d);
  d->setLineWidth(2);
  d->drawLine(Vec2(0, 0), Vec2(10, 0), Color4F(1, 1, 1, 1));
  ASSERT_EQ(d->getTriangleCount(), 2u);
  float minY = 1e9f, maxY = -1e9f;
  for (const Vertex& v : d->getVertices()) {
    minY = std::min(minY, v.position.y);
    maxY = std::max(maxY, v.position.y);
  }
  // The width is centred on the line: 2 gives 1 on either side.
  EXPECT_FLOAT_EQ(minY, -1.0f);
  EXPECT_FLOAT_EQ(maxY, 1.0f);

  d->clear();
  d->drawRect(Vec2(0, 0), Vec2(10, 10), Color4F(1, 1, 1, 1));
  // Four edges of two triangles each, with no fill.
  EXPECT_EQ(d->getTriangleCount(), 8u);
  d->clear();
  d->drawSegment(Vec2(0, 0), Vec2(10, 0), 2, Color4F(1, 1, 1, 1));
  float maxX = -1e9f;
  for (const Vertex& v : d->getVertices()) maxX = std::max(maxX, v.position.x);
  // Here the 2 is a radius, not a full width, so the cap reaches 10 + 2.
  EXPECT_NEAR(maxX, 12.0f, 1e-4);  // round end beyond the end point
  d->clear();
  d->drawPolygon({{0, 0}, {10, 0}, {5, 8}}, Color4F(0, 0, 0, 0), 2, Color4F(1, 1, 1, 1));
  EXPECT_GT(d->getTriangleCount(), 3u * 2);  // no fill, three bands and their joints
}

}  // namespace
