// Sheets, sprite frames and the quads sprites submit.
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "engine/platform/Director.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureArchive.h"
#include "engine/scene/TextureCache.h"
#include "tests/drawables/SheetFixture.h"

using namespace engine;
using hftest::SheetTest;

namespace {

// Checks sprites from the sheet file down to the vertices and pixels that reach the renderer.
// Tests load a plist into the frame cache, make sprites from its frames, run one harness step and
// read back the commands submitted for that sprite; texture coordinates are also computed
// directly, without a frame. The later tests swap in a renderer that keeps pixels, so uploaded
// texels can be compared with the source image. They also follow a texture whose pixels are
// decoded late, given back and made again. The frame and texture caches are shared singletons, so
// what a test loads stays there until it is removed.
void expectNear(const Vec2& actual, const Vec2& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

// The tolerance is far below one texel: even in a texture 1024 wide a texel spans about 0.001, so
// a coordinate that is off by one texel fails.
void expectUV(const Tex2F& actual, float u, float v, const std::string& what) {
  EXPECT_NEAR(actual.u, u, 1e-5) << what;
  EXPECT_NEAR(actual.v, v, 1e-5) << what;
}

TEST_F(SheetTest, SheetFramesCarryTheirRectanglesAndBadFramesAreSkipped) {
  SpriteFrameCache* cache = SpriteFrameCache::getInstance();
  // Loading succeeds although two of the four frames are bad: a bad frame costs only itself and a
  // log line, not the whole sheet.
  ASSERT_TRUE(cache->addSpriteFramesWithFile("sheet.plist"));
  EXPECT_EQ(cache->getSpriteFrameCount(), 2u);
  EXPECT_TRUE(logged("broken.png"));
  EXPECT_TRUE(logged("outside.png"));

  SpriteFrame* a = cache->getSpriteFrameByName("tile_a.png");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getRectInPixels(), Rect(0, 0, 16, 16));
  EXPECT_FALSE(a->isRotated());
  // The sheet's texture goes through the texture cache under its own name, so a sprite made
  // straight from sheet.png would share it.
  EXPECT_EQ(a->getTexture(), TextureCache::getInstance()->getTextureForKey("sheet.png"));

  SpriteFrame* b = cache->getSpriteFrameByName("tile_b.png");
  ASSERT_NE(b, nullptr);
  // The rectangle stays in upright terms, 10 × 20, although the turned frame covers 20 × 10 texels
  // of the sheet.
  EXPECT_EQ(b->getRectInPixels(), Rect(16, 0, 10, 20));
  EXPECT_TRUE(b->isRotated());
  EXPECT_EQ(b->getOffsetInPixels(), Vec2(1, -2));
  EXPECT_EQ(b->getOriginalSizeInPixels(), Size(14, 24));

  // Clearing the log first makes sure that the line matched below was written by this lookup and
  // not while the sheet loaded.
  logLines.clear();
  EXPECT_EQ(cache->getSpriteFrameByName("tile_zz.png"), nullptr);
  EXPECT_TRUE(logged("tile_zz.png"));
  EXPECT_EQ(Sprite::createWithSpriteFrameName("tile_zz.png"), nullptr);
}

TEST_F(SheetTest, RemovingASheetDropsItsFramesButNotWhatSpritesShow) {
  SpriteFrameCache* cache = SpriteFrameCache::getInstance();
  ASSERT_TRUE(cache->addSpriteFramesWithFile("sheet.plist"));
  // A repeated load reports success as well, so callers need not ask first whether the sheet is
  // there.
  ASSERT_TRUE(cache->addSpriteFramesWithFile("sheet.plist"));  // once only
  Sprite* sprite = Sprite::createWithSpriteFrameName("tile_a.png");
  ASSERT_NE(sprite, nullptr);
  scene->addChild(sprite);

  // Frames and texture live in separate caches, so both are emptied here. The sprite is then the
  // one left showing the picture, and the step below proves that its quad still carries a live
  // texture handle.
  cache->removeSpriteFramesFromFile("sheet.plist");
  TextureCache::getInstance()->removeTextureForKey("sheet.png");
  EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
  EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("sheet.plist"));
  EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u);
  harness.step();
  ASSERT_EQ(commandsOf(sprite).size(), 1u);
  EXPECT_EQ(commandsOf(sprite)[0].vertices.size(), 4u);
  EXPECT_NE(commandsOf(sprite)[0].texture, kNoTexture);
}

TEST_F(SheetTest, TheTextureIsFoundBesideItsSheet) {
  std::filesystem::create_directories(dir.file("ui"));
  writePng("ui/panel.png", hftest::gradientImage(8, 8));
  // The plist names its texture as plain panel.png while the picture was written to ui/, so the
  // name has to be resolved against the sheet's own folder.
  hftest::writeFile(dir.file("ui/panel.plist"),
                    hftest::sheetPlist(hftest::sheetFrame("panel_frame.png", "{{0,0},{8,8}}", false, "{0,0}", "{8,8}"),
                                       "panel.png", "{8,8}"));
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/panel.plist"));
  EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("panel_frame.png"), nullptr);
  EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/missing.plist"));
}

TEST_F(SheetTest, QuadCornersFollowPositionAnchorScaleRotationAndSkewAtBothContentScales) {
  writePng("wide.png", hftest::gradientImage(40, 20));
  // Each row holds the input, then the expected content size and corners. In the first, 40 × 20
  // centred on (100, 50) spans x 80 to 120 and y 40 to 60. In the turned row the bottom-left
  // corner lies (-20, -10) from the anchor; a clockwise quarter turn maps (x, y) to (y, -x),
  // giving (-10, 20) and so (90, 70). In the last, 20 × 10 scaled by 3 is 60 × 30 hanging from its
  // top right at (10, 10), so it starts at (-50, -20).
  struct Case {
    float contentScale;
    Vec2 position, anchor;
    float scale, rotation, skewX;
    Size content;
    Vec2 bl, br, tl, tr;
  } cases[] = {
      {1, {100, 50}, {0.5f, 0.5f}, 1, 0, 0, {40, 20}, {80, 40}, {120, 40}, {80, 60}, {120, 60}},
      {2, {100, 50}, {0.5f, 0.5f}, 1, 0, 0, {20, 10}, {90, 45}, {110, 45}, {90, 55}, {110, 55}},
      {1, {100, 50}, {0, 0}, 2, 0, 0, {40, 20}, {100, 50}, {180, 50}, {100, 90}, {180, 90}},
      // 90 degrees clockwise about the anchor.
      {1, {100, 50}, {0.5f, 0.5f}, 1, 90, 0, {40, 20}, {90, 70}, {90, 30}, {110, 70}, {110, 30}},
      // x moves by tan(45°) × y.
      {1, {0, 0}, {0, 0}, 1, 0, 45, {40, 20}, {0, 0}, {40, 0}, {20, 20}, {60, 20}},
      {2, {10, 10}, {1, 1}, 3, 0, 0, {20, 10}, {-50, -20}, {10, -20}, {-50, 10}, {10, 10}},
  };
  for (const Case& c : cases) {
    std::string what = "scale " + std::to_string(c.contentScale) + " rotation " + std::to_string(c.rotation) +
                       " skew " + std::to_string(c.skewX);
    // With the cache emptied, wide.png is loaded anew after the content scale changes, instead of
    // being reused from the case before.
    TextureCache::getInstance()->removeAllTextures();
    harness.director()->setContentScaleFactor(c.contentScale);
    Sprite* s = Sprite::create("wide.png");
    ASSERT_NE(s, nullptr);
    s->setPosition(c.position);
    s->setAnchorPoint(c.anchor);
    s->setScale(c.scale);
    s->setRotation(c.rotation);
    s->setSkewX(c.skewX);
    scene->addChild(s);
    harness.step();
    // Content size is in points and ignores the sprite's own scale: 40 × 20 pixels at content
    // scale 2 give 20 × 10, even in the row scaled by 3.
    EXPECT_EQ(s->getContentSize(), c.content) << what;
    auto commands = commandsOf(s);
    ASSERT_EQ(commands.size(), 1u) << what;
    const auto& v = commands[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    // Vertices come in the order bottom left, bottom right, top left, top right; the indices here
    // and in the other tests rely on it.
    expectNear(v[0].position, c.bl, what + " bl");
    expectNear(v[1].position, c.br, what + " br");
    expectNear(v[2].position, c.tl, what + " tl");
    expectNear(v[3].position, c.tr, what + " tr");
    // The whole texture, v = 0 at the top row.
    expectUV(v[0].texCoords, 0, 1, what);
    expectUV(v[3].texCoords, 1, 0, what);
    // Taking the sprite out leaves the scene as it was for the next case.
    s->removeFromParent();
  }
}

TEST_F(SheetTest, FramesMapToTheirTexelsRotatedTrimmedAndFlipped) {
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
  Sprite* a = Sprite::createWithSpriteFrameName("tile_a.png");
  Sprite* b = Sprite::createWithSpriteFrameName("tile_b.png");
  ASSERT_TRUE(a && b);

  QuadUVs uv = a->computeUVs();
  // The frame is 16 × 16 at the origin of a 64 × 32 texture: 16 / 64 = 0.25 and 16 / 32 = 0.5. v
  // grows downwards, so the bottom corner has the larger v.
  expectUV(uv.bl, 0, 0.5f, "a bl");
  expectUV(uv.tr, 0.25f, 0, "a tr");
  a->setFlippedX(true);
  uv = a->computeUVs();
  // Flipping swaps the left and right u and leaves v alone. The coordinates mirror, not the vertex
  // order.
  expectUV(uv.bl, 0.25f, 0.5f, "a flipped bl");
  expectUV(uv.tr, 0, 0, "a flipped tr");

  // Stored turned clockwise at (16, 0), covering 20 × 10 texels: the upright bottom-left corner is
  // the stored top-left one.
  uv = b->computeUVs();
  expectUV(uv.bl, 16.0f / 64, 0, "b bl");
  // Moving right along the upright picture means moving down in the stored one, so from bottom
  // left to bottom right u stays at 16 and v runs from 0 to 10 texels.
  expectUV(uv.br, 16.0f / 64, 10.0f / 32, "b br");
  expectUV(uv.tl, 36.0f / 64, 0, "b tl");
  expectUV(uv.tr, 36.0f / 64, 10.0f / 32, "b tr");
  // Trimmed: 10 × 20 inside 14 × 24, shifted by the offset (1, -2).
  EXPECT_EQ(b->getContentSize(), Size(14, 24));
  // The trimmed picture is centred and then shifted: x = (14 - 10) / 2 + 1 = 3 and y = (24 - 20) /
  // 2 - 2 = 0.
  EXPECT_EQ(b->getDrawnRect(), Rect(3, 0, 10, 20));
  b->setFlippedX(true);  // the offset mirrors with the picture
  // Mirrored, the shift counts the other way: 2 - 1 = 1. The y offset is untouched.
  EXPECT_EQ(b->getDrawnRect(), Rect(1, 0, 10, 20));
}

TEST_F(SheetTest, ColourAndOpacityAreFoldedIntoPremultipliedVertices) {
  writePng("dot.png", hftest::gradientImage(2, 2));
  Sprite* s = Sprite::create("dot.png");
  s->setColor(Color3B(255, 0, 100));
  s->setOpacity(128);
  scene->addChild(s);
  harness.step();
  auto commands = commandsOf(s);
  ASSERT_EQ(commands.size(), 1u);
  // Each channel is scaled by the opacity: 255 × 128 / 255 = 128, and 100 × 128 / 255 = 50.2,
  // stored as 50. Alpha is the opacity itself.
  EXPECT_EQ(commands[0].vertices[0].color, Color4B(128, 0, 50, 128));
  EXPECT_EQ(commands[0].blend, BlendFunc::ALPHA_PREMULTIPLIED);

  // A blend function set by hand replaces the premultiplied default from the next frame on.
  s->setBlendFunc(BlendFunc::ADDITIVE);
  harness.step();
  EXPECT_EQ(commandsOf(s)[0].blend, BlendFunc::ADDITIVE);
  s->setVisible(false);
  harness.step();
  // A hidden sprite submits no command at all, rather than a transparent quad.
  EXPECT_TRUE(commandsOf(s).empty());
}

TEST_F(SheetTest, DisplayFramesSwitchPictureAndSizeAndRefuseOtherObjects) {
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
  Sprite* s = Sprite::createWithSpriteFrameName("tile_a.png");
  SpriteFrame* b = SpriteFrameCache::getInstance()->getSpriteFrameByName("tile_b.png");
  s->setDisplayFrame(b);
  EXPECT_TRUE(s->isFrameDisplayed(b));
  EXPECT_EQ(s->getDisplayFrame(), b);
  // The size comes from the untrimmed 14 × 24 of the new frame, not from its 10 × 20 rectangle.
  EXPECT_EQ(s->getContentSize(), Size(14, 24));
  Node* notAFrame = Node::create();
  // The parameter accepts other engine objects too, so a wrong type is caught at run time: the
  // call changes nothing and the earlier frame stays.
  s->setDisplayFrame(notAFrame);
  EXPECT_TRUE(s->isFrameDisplayed(b));

  // A sprite made from a file still gives a frame to come back to.
  writePng("plain.png", hftest::gradientImage(4, 4));
  Sprite* plain = Sprite::create("plain.png");
  // The frame is taken before the switch because it describes what the sprite shows at that
  // moment: the whole 4 × 4 texture. Setting it again restores both size and rectangle.
  SpriteFrame* own = plain->getSpriteFrame();
  ASSERT_NE(own, nullptr);
  plain->setSpriteFrame(b);
  plain->setDisplayFrame(own);
  EXPECT_EQ(plain->getContentSize(), Size(4, 4));
  EXPECT_EQ(plain->getTextureRect(), Rect(0, 0, 4, 4));
}

// A big sheet whose frames use only its top-left corner keeps just that corner (and a margin):
// each frame still samples the texels it did, and the sheet loads without complaint.
TEST_F(SheetTest, ABigSheetKeepsOnlyTheCornerItsFramesUse) {
  // The renderer is swapped before the sheet loads, so the texture is uploaded to the one that
  // keeps pixels.
  auto keeping = std::make_unique<NullRenderer>();
  keeping->setKeepPixels(true);
  // The plain pointer has to be read before the move empties the unique_ptr. It is valid only
  // while the director holds this renderer.
  NullRenderer* renderer = keeping.get();
  harness.director()->setRenderer(std::move(keeping));
  const Image original = hftest::gradientImage(1024, 1024);
  writePng("big.png", original);
  hftest::writeFile(dir.file("big.plist"),
                    hftest::sheetPlist(hftest::sheetFrame("big_a.png", "{{0,0},{300,200}}", false, "{0,0}", "{300,200}") +
                                           hftest::sheetFrame("big_b.png", "{{300,0},{100,50}}", true, "{0,0}", "{100,50}"),
                                       "big.png", "{1024,1024}"));
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("big.plist"));
  // The plist states 1024 × 1024 while the kept texture is smaller. That difference must not be
  // logged as a size mismatch.
  EXPECT_FALSE(logged("expects a"));
  Sprite* a = Sprite::createWithSpriteFrameName("big_a.png");
  Sprite* b = Sprite::createWithSpriteFrameName("big_b.png");
  ASSERT_TRUE(a && b);
  Texture2D* texture = a->getTexture();
  ASSERT_NE(texture, nullptr);
  // Turned, the 100 × 50 frame is 50 wide, so it ends at 300 + 50 = 350, and two more columns make
  // 352. Downwards the taller frame decides: 200 + 2 = 202.
  EXPECT_EQ(texture->getPixelsWide(), 352);  // b, turned, reaches x = 350
  EXPECT_EQ(texture->getPixelsHigh(), 202);  // a reaches y = 200
  const NullRenderer::TextureInfo* info = renderer->getTexture(texture->getHandle());
  ASSERT_NE(info, nullptr);
  // Turns a texture coordinate into the nearest texel and reads it, packed red first to match
  // getPixelRGBA. It multiplies by the kept size, so coordinates still divided by 1024 would land
  // on the wrong texels. A frame's far corner lies one texel past its last one, as with column
  // 350, and can be read only because of the margin.
  const auto texel = [&](const Tex2F& uv) {
    const int x = static_cast<int>(std::lround(uv.u * texture->getPixelsWide()));
    const int y = static_cast<int>(std::lround(uv.v * texture->getPixelsHigh()));
    const uint8_t* p = &info->pixels[(static_cast<size_t>(y) * texture->getPixelsWide() + x) * 4];
    return std::make_pair(std::make_pair(x, y), (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
  };
  for (Sprite* sprite : {a, b}) {
    const QuadUVs uv = sprite->computeUVs();
    for (const Tex2F& corner : {uv.bl, uv.br, uv.tl, uv.tr}) {
      const auto seen = texel(corner);
      const int x = std::min(seen.first.first, 1023), y = std::min(seen.first.second, 1023);
      // The gradient is opaque here, so the uploaded premultiplied pixels can be compared with the
      // original directly.
      EXPECT_EQ(seen.second, original.getPixelRGBA(x, y)) << x << "," << y;
    }
  }
  // The upright top right corner is stored at the bottom right: x = 300 + 50 and y = 0 + 100.
  EXPECT_EQ(texel(b->computeUVs().tr).first, std::make_pair(350, 100));
}

// Draws through a renderer that keeps pixels (as the desktop window does); returns it.
NullRenderer* keepPixels(hftest::HeadlessHarness& harness) {
  auto keeping = std::make_unique<NullRenderer>();
  keeping->setKeepPixels(true);
  // Read before the move, which leaves the unique_ptr empty; the director owns the renderer from
  // then on, and the returned pointer lasts no longer than that.
  NullRenderer* renderer = keeping.get();
  harness.director()->setRenderer(std::move(keeping));
  return renderer;
}

// A texture archive of the test gradient, as the sheets' textures are stored.
std::vector<uint8_t> gradientArchive(const Image& original) {
  std::vector<uint8_t> bytes;
  // The empty key makes an unkeyed archive. EXPECT is used because the ASSERT macros return
  // without a value and so do not compile in a function that returns one.
  EXPECT_TRUE(TextureArchive::encode(original, {}, TextureArchive::Payload::PNG, bytes));
  return bytes;
}

// A sheet for a screen not shown yet has its frames at once and its pixels only when asked: a
// prefetch decodes them on a worker, and the first draw finds the file's pixels.
TEST_F(SheetTest, ASheetForLaterGivesItsPixelsWhenPrefetchedOrFirstDrawn) {
  NullRenderer* renderer = keepPixels(harness);
  // With an alpha of 200 premultiplying changes the colours, so a missing or doubled
  // multiplication would show in the comparison.
  const Image original = hftest::gradientImage(16, 8, 200);
  std::vector<uint8_t> bytes = gradientArchive(original);
  for (const char* name : {"later.pvr.ccz", "drawn.pvr.ccz"}) {
    hftest::writeFile(dir.file(name), std::string(bytes.begin(), bytes.end()));
  }
  // The byte is flipped only after the two good files are written, so it reaches just the third
  // one.
  bytes[bytes.size() - 1] ^= 1;  // a payload that no longer inflates
  hftest::writeFile(dir.file("broken.pvr.ccz"), std::string(bytes.begin(), bytes.end()));
  for (const char* sheet : {"later", "drawn", "broken"}) {
    hftest::writeFile(dir.file(std::string(sheet) + ".plist"),
                      hftest::sheetPlist(hftest::sheetFrame(std::string(sheet) + "_a.png", "{{0,0},{16,8}}", false,
                                                            "{0,0}", "{16,8}"),
                                         std::string(sheet) + ".pvr.ccz", "{16,8}"));
  }
  SpriteFrameCache* frames = SpriteFrameCache::getInstance();
  ASSERT_TRUE(frames->addSpriteFramesDecodedWhenDrawn("later.plist"));
  ASSERT_TRUE(frames->addSpriteFramesDecodedWhenDrawn("drawn.plist"));
  Image expected = original;
  expected.premultiplyAlpha();
  for (const char* name : {"later_a.png", "drawn_a.png"}) {
    SpriteFrame* frame = frames->getSpriteFrameByName(name);
    ASSERT_NE(frame, nullptr);
    // Asking whether a texture is ready must not itself start the decoding, or the prefetch and
    // draw paths below would not be told apart.
    EXPECT_FALSE(frame->getTexture()->isReadyToDraw()) << name;
  }
  // Only one of the two sheets is prefetched. The other gets its pixels from getHandle in the loop
  // below, and both must end up with the same data.
  frames->prefetchSheet("later.plist");
  for (const char* name : {"later_a.png", "drawn_a.png"}) {
    Texture2D* texture = frames->getSpriteFrameByName(name)->getTexture();
    // getHandle stands in for the first draw. It does not matter whether the worker has finished
    // by now, so no waiting loop is needed here.
    const NullRenderer::TextureInfo* info = renderer->getTexture(texture->getHandle());
    ASSERT_NE(info, nullptr) << name;
    EXPECT_EQ(info->pixels, expected.getData()) << name;
    EXPECT_TRUE(texture->isReadyToDraw());
    EXPECT_EQ(texture->getRetainedPixelBytes(), 0u);
  }
  // Its header and tag are sound, so it loads; its pixels cannot be made, and it says so when drawn.
  ASSERT_TRUE(frames->addSpriteFramesDecodedWhenDrawn("broken.plist"));
  Texture2D* broken = frames->getSpriteFrameByName("broken_a.png")->getTexture();
  broken->prefetchPixels();
  // A texture whose pixels cannot be made yields no handle, and the failure shows only now, since
  // loading the sheet succeeded.
  EXPECT_EQ(broken->getHandle(), kNoTexture);
  EXPECT_TRUE(logged("cannot make the pixels"));
}

// A sheet's pixels given back go from the renderer and come again from the file: prefetched ahead
// (the draw then waits for nothing) or, unasked, made by the draw itself, which counts as a wait.
TEST_F(SheetTest, ASheetsPixelsGivenBackAreMadeAgainWhenPrefetchedOrDrawn) {
  NullRenderer* renderer = keepPixels(harness);
  const Image original = hftest::gradientImage(16, 8, 200);
  const std::vector<uint8_t> bytes = gradientArchive(original);
  hftest::writeFile(dir.file("round.pvr.ccz"), std::string(bytes.begin(), bytes.end()));
  hftest::writeFile(dir.file("round.plist"),
                    hftest::sheetPlist(hftest::sheetFrame("round_a.png", "{{0,0},{16,8}}", false, "{0,0}", "{16,8}"),
                                       "round.pvr.ccz", "{16,8}"));
  SpriteFrameCache* frames = SpriteFrameCache::getInstance();
  ASSERT_TRUE(frames->addSpriteFramesWithFile("round.plist"));
  Texture2D* texture = frames->getSpriteFrameByName("round_a.png")->getTexture();
  // Loaded the ordinary way, the sheet is ready at once; this is the state that giving back and
  // prefetching are measured against.
  ASSERT_TRUE(texture->isReadyToDraw());
  EXPECT_TRUE(frames->isSheetReadyWithoutWaiting("round.plist"));
  Image expected = original;
  expected.premultiplyAlpha();
  const size_t held = renderer->getTextureCount();

  frames->releaseSheetPixels("round.plist");
  EXPECT_FALSE(texture->isReadyToDraw());
  EXPECT_FALSE(frames->isSheetReadyWithoutWaiting("round.plist"));
  // Exactly one texture leaves the renderer. The Texture2D object itself lives on, which is why
  // the same pointer is used to the end of the test.
  EXPECT_EQ(renderer->getTextureCount(), held - 1);
  ASSERT_NE(frames->getSpriteFrameByName("round_a.png"), nullptr);  // the frames stay

  // Prefetched: ready once the worker is done, and the draw takes its pixels without waiting.
  const unsigned long waited = Texture2D::getDrawsThatWaitedForPixels();
  // The wait counter covers all textures, so it is compared with the value read just before and
  // not with zero.
  frames->prefetchSheet("round.plist");
  // Polls for about two seconds at least before giving up. Calling getHandle before the worker is
  // done could count as a wait and spoil the comparison below.
  for (int i = 0; i < 2000 && !frames->isSheetReadyWithoutWaiting("round.plist"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(frames->isSheetReadyWithoutWaiting("round.plist"));
  const NullRenderer::TextureInfo* info = renderer->getTexture(texture->getHandle());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->pixels, expected.getData());
  EXPECT_EQ(Texture2D::getDrawsThatWaitedForPixels(), waited);

  // Given back again and drawn unasked: made on the spot, and counted.
  frames->releaseSheetPixels("round.plist");
  // With no prefetch after the second release, this call has to make the pixels itself, which
  // raises the counter by exactly one.
  info = renderer->getTexture(texture->getHandle());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->pixels, expected.getData());
  EXPECT_EQ(Texture2D::getDrawsThatWaitedForPixels(), waited + 1);

  // What no file can make again is kept: a render target gives nothing back.
  Texture2D* target = Texture2D::createRenderTarget(4, 4);
  ASSERT_NE(target, nullptr);
  // The refusal is reported by the return value, and the target stays drawable.
  EXPECT_FALSE(target->releasePixels());
  EXPECT_TRUE(target->isReadyToDraw());
}

}  // namespace
