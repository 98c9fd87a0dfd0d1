// Nine-slice quads for cap insets, and one submission per sprite batch.
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "tests/drawables/SheetFixture.h"

using namespace engine;
using hftest::SheetTest;

namespace {

std::vector<float> widths(const std::vector<Scale9Sprite::Slice>& slices, size_t perRow) {
  std::vector<float> out;
  for (size_t i = 0; i < perRow && i < slices.size(); ++i) out.push_back(slices[i].destination.size.width);
  return out;
}

class NineSliceTest : public SheetTest {};

TEST_F(NineSliceTest, CornersKeepTheirSizeEdgesStretchAndTheCentreFills) {
  writePng("frame.png", hftest::gradientImage(30, 30));
  Scale9Sprite* s = Scale9Sprite::create("frame.png", Rect(10, 10, 10, 10));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getContentSize(), Size(30, 30));
  s->setPreferredSize(Size(100, 60));
  s->setAnchorPoint(Vec2::ZERO);
  scene->addChild(s);
  harness.step();
  auto commands = commandsOf(s);
  ASSERT_EQ(commands.size(), 1u);
  const auto& v = commands[0].vertices;
  ASSERT_EQ(v.size(), 9u * 4);
  // First quad: bottom-left corner, showing the frame's bottom-left 10 × 10.
  EXPECT_EQ(v[0].position, Vec2(0, 0));
  EXPECT_EQ(v[3].position, Vec2(10, 10));
  EXPECT_NEAR(v[0].texCoords.v, 1.0f, 1e-5);
  EXPECT_NEAR(v[3].texCoords.u, 1.0f / 3, 1e-5);
  EXPECT_NEAR(v[3].texCoords.v, 2.0f / 3, 1e-5);
  // Centre quad stretched to 80 × 40; last quad the top-right corner.
  EXPECT_EQ(v[4 * 4].position, Vec2(10, 10));
  EXPECT_EQ(v[4 * 4 + 3].position, Vec2(90, 50));
  EXPECT_EQ(v[8 * 4].position, Vec2(90, 50));
  EXPECT_EQ(v[8 * 4 + 3].position, Vec2(100, 60));
  EXPECT_NEAR(v[8 * 4 + 3].texCoords.u, 1.0f, 1e-5);
  EXPECT_NEAR(v[8 * 4 + 3].texCoords.v, 0.0f, 1e-5);
}

TEST_F(NineSliceTest, InsetsMeasuredFromTheTopLeftAndCapsShrinkWhenTheSizeIsSmall) {
  writePng("button.png", hftest::gradientImage(40, 40));
  // Left and top caps 18, a 1 × 1 centre: the right and bottom caps are 21.
  Scale9Sprite* s = Scale9Sprite::create("button.png", Rect(18, 18, 1, 1));
  s->setPreferredSize(Size(100, 50));
  auto slices = s->computeSlices();
  ASSERT_EQ(slices.size(), 9u);
  EXPECT_EQ(widths(slices, 3), (std::vector<float>{18, 61, 21}));
  EXPECT_EQ(slices[0].destination.size.height, 21);  // bottom row shows the bottom cap
  EXPECT_EQ(slices[0].source, Rect(0, 19, 18, 21));
  EXPECT_EQ(slices[8].source, Rect(19, 0, 21, 18));

  // Narrower than both caps: they share the width in proportion and the centre column goes.
  s->setPreferredSize(Size(13, 50));
  slices = s->computeSlices();
  ASSERT_EQ(slices.size(), 6u);
  EXPECT_NEAR(slices[0].destination.size.width, 13.0f * 18 / 39, 1e-4);
  EXPECT_NEAR(slices[1].destination.size.width, 13.0f * 21 / 39, 1e-4);

  // Zero insets: the middle third.
  Scale9Sprite* plain = Scale9Sprite::create("button.png");
  plain->setPreferredSize(Size(90, 90));
  std::vector<float> thirds = widths(plain->computeSlices(), 3);
  ASSERT_EQ(thirds.size(), 3u);
  EXPECT_NEAR(thirds[0], 40.0f / 3, 1e-4);
  EXPECT_NEAR(thirds[1], 90 - 80.0f / 3, 1e-4);
  EXPECT_NEAR(thirds[2], 40.0f / 3, 1e-4);
}

TEST_F(NineSliceTest, SlicesOfARotatedFrameSampleTheTurnedTexels) {
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
  Scale9Sprite* s = Scale9Sprite::createWithSpriteFrameName("tile_b.png", Rect(3, 3, 4, 14));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getContentSize(), Size(10, 20));
  auto slices = s->computeSlices();
  ASSERT_EQ(slices.size(), 9u);
  // The top-left cell (frame region (0, 0, 3, 3)) lies at texels x 33..36, y 0..3.
  QuadUVs uv = s->getSpriteFrame()->uvsForRegion(slices[6].source);
  EXPECT_EQ(slices[6].source, Rect(0, 0, 3, 3));
  EXPECT_NEAR(uv.tl.u, 36.0f / 64, 1e-5);
  EXPECT_NEAR(uv.tl.v, 0.0f, 1e-5);
  EXPECT_NEAR(uv.br.u, 33.0f / 64, 1e-5);
  EXPECT_NEAR(uv.br.v, 3.0f / 32, 1e-5);
  EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("missing.png"), nullptr);
}

class BatchTest : public SheetTest {};

TEST_F(BatchTest, SpritesOfTheBatchTextureGoOutAsOneCommandInDrawOrder) {
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
  SpriteBatchNode* batch = SpriteBatchNode::create("sheet.png", 32);
  ASSERT_NE(batch, nullptr);
  scene->addChild(batch);
  Sprite* front = Sprite::createWithSpriteFrameName("tile_a.png");
  Sprite* back = Sprite::createWithSpriteFrameName("tile_b.png");
  Sprite* hidden = Sprite::createWithSpriteFrameName("tile_a.png");
  Sprite* child = Sprite::createWithSpriteFrameName("tile_a.png");
  front->setPosition(100, 100);
  child->setPosition(20, 8);
  front->addChild(child, -1);  // behind its parent
  batch->addChild(front, 1);
  batch->addChild(back, 0);
  batch->addChild(hidden, 2);
  hidden->setVisible(false);
  EXPECT_EQ(front->getBatchNode(), batch);
  EXPECT_EQ(child->getBatchNode(), batch);

  // Another texture is refused.
  writePng("other.png", hftest::gradientImage(4, 4));
  Sprite* stranger = Sprite::create("other.png");
  batch->addChild(stranger);
  EXPECT_EQ(stranger->getParent(), nullptr);
  EXPECT_TRUE(logged("texture"));

  harness.step();
  EXPECT_TRUE(commandsOf(front).empty());
  auto commands = commandsOf(batch);
  ASSERT_EQ(commands.size(), 1u);
  ASSERT_EQ(commands[0].vertices.size(), 3u * 4);  // back, child, front
  EXPECT_EQ(commands[0].indices.size(), 3u * 6);
  // back: its 10 × 20 picture at (3, 0) of a 14 × 24 box centred on the origin.
  EXPECT_EQ(commands[0].vertices[0].position, Vec2(-4, -12));
  // child: at (20, 8) in its parent, whose 16 × 16 box is centred on (100, 100).
  EXPECT_EQ(commands[0].vertices[4].position, Vec2(104, 92));
  EXPECT_EQ(commands[0].vertices[8].position, Vec2(92, 92));

  // Leaving the batch, a sprite draws itself again.
  RefPtr<Sprite> keep(front);  // the batch was its only owner
  batch->removeChild(front);
  EXPECT_EQ(front->getBatchNode(), nullptr);
  EXPECT_EQ(child->getBatchNode(), nullptr);
  scene->addChild(front);
  harness.step();
  EXPECT_EQ(commandsOf(front).size(), 1u);
  EXPECT_EQ(commandsOf(batch)[0].vertices.size(), 4u);
}

}  // namespace
