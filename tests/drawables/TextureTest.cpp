// Images, textures, the texture cache and our keyed texture archives.
#include <memory>

#include "engine/platform/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureArchive.h"
#include "engine/scene/TextureCache.h"
#include "tests/drawables/DrawablesFixture.h"
#include "tests/support/LibraryPngDecode.h"

using namespace engine;
using hftest::DrawablesTest;

namespace {

using hftest::decodeWithLibrary;

// Follows pictures from encoded bytes to uploaded pixels: PNG and JPEG decoding, premultiplied
// alpha, the texture cache and the keyed archive format. Image and archive tests work on memory
// alone, while the cache tests use the fixture for its folder, log and headless renderer. Textures
// give up their pixels after upload and make them again from the file when a new renderer asks, so
// several tests replace the renderer and compare what arrives there. The archive key is held by
// the cache and must be set before a keyed file is loaded.
class TextureCacheTest : public DrawablesTest {};

TEST(ImageTest, PngWeWriteDecodesToTheSamePixelsInAConformingReader) {
  Image image = hftest::gradientImage(37, 11, 200);  // odd width: no row padding can hide
  std::vector<uint8_t> png;
  ASSERT_TRUE(image.encodePNG(png));
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  // A separate decoder reads the file first, so an error shared by our own writer and reader
  // cannot hide.
  ASSERT_TRUE(decodeWithLibrary(png, w, h, rgba));
  EXPECT_EQ(w, 37);
  EXPECT_EQ(h, 11);
  EXPECT_EQ(rgba, image.getData());

  // And back through our own decoder path.
  Image again;
  ASSERT_TRUE(again.initWithImageData(png.data(), png.size()));
  EXPECT_EQ(again.getData(), image.getData());
  // The last pixel, (36, 10), packed red first: 0x24 is the column 36, 0x0A the row 10 and 0xC8
  // the alpha 200.
  EXPECT_EQ(again.getPixelRGBA(36, 10), 0x240A'07C8u);
}

TEST(ImageTest, PremultipliedImagesAreWrittenWithStraightAlpha) {
  Image image = hftest::gradientImage(4, 4, 128);
  Image premultiplied = image;
  premultiplied.premultiplyAlpha();
  std::vector<uint8_t> png;
  // The image remembers that it is premultiplied, and the encoder divides alpha out again. A
  // channel of 3 at alpha 128 is stored as 2 and comes back near 2 × 255 / 128 = 3.98, which is
  // why the comparison below allows a small difference.
  ASSERT_TRUE(premultiplied.encodePNG(png));
  Image back;
  ASSERT_TRUE(back.initWithImageData(png.data(), png.size()));
  // Rounding through 8 bits loses at most a step or two.
  for (size_t i = 0; i < back.getData().size(); ++i) EXPECT_NEAR(back.getData()[i], image.getData()[i], 2) << i;
}

TEST(ImageTest, PremultiplyingScalesEveryAlphaExactlyEmptyAndOpaqueIncluded) {
  // Every alpha, each with colour channels at the ends and in the middle of their range.
  const uint8_t colours[] = {0, 1, 127, 200, 255};
  std::vector<uint8_t> rgba;
  for (unsigned a = 0; a < 256; ++a) {
    for (uint8_t c : colours) rgba.insert(rgba.end(), {c, static_cast<uint8_t>(255 - c), c, static_cast<uint8_t>(a)});
  }
  // A copy is kept because the buffer is moved into the image and then changed there. The 256
  // alphas with 5 colours each make one row of 1280 pixels.
  const std::vector<uint8_t> straight = rgba;
  Image image;
  ASSERT_TRUE(image.initWithRawData(std::move(rgba), static_cast<int>(straight.size() / 4), 1, false));
  image.premultiplyAlpha();
  for (size_t i = 0; i < straight.size(); i += 4) {
    const unsigned a = straight[i + 3];
    for (size_t c = 0; c < 3; ++c) {
      // Adding 127 before the division rounds to the nearest value: 200 at alpha 1 gives 327 / 255
      // = 1, where plain division would give 0. Alpha 0 gives 0, and alpha 255 returns the channel
      // unchanged.
      EXPECT_EQ(image.getData()[i + c], (straight[i + c] * a + 127) / 255) << "alpha " << a << " channel " << c;
    }
    EXPECT_EQ(image.getData()[i + 3], a);
  }
}

TEST_F(TextureCacheTest, JpegPicturesLoadLikePngs) {
  // A JPEG written by SDL2_image's own encoder, as the comic pages are.
  Image source = hftest::gradientImage(24, 16);
  // The surface only borrows the image's pixels, so source must outlive it, and freeing the
  // surface leaves them alone. A row is 24 × 4 bytes with no padding.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(source.getData().data(), 24, 16, 32, 24 * 4, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(IMG_SaveJPG(surface, dir.file("comic3.jpg").c_str(), 90), 0) << IMG_GetError();
  SDL_FreeSurface(surface);
  Sprite* page = Sprite::create("comic3.jpg");
  ASSERT_NE(page, nullptr);
  // Only the size is compared, since JPEG is lossy and the pixels need not match.
  EXPECT_EQ(page->getContentSize(), Size(24, 16));
}

TEST(ImageTest, GarbageAndEmptyDataAreRefused) {
  Image image;
  const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(image.initWithImageData(junk, sizeof junk));
  EXPECT_FALSE(image.initWithImageData(nullptr, 0));
  EXPECT_FALSE(image.initWithRawData(junk, 0, 2));
  // None of the refused calls may leave the image half set up.
  EXPECT_FALSE(image.isValid());
}

TEST_F(TextureCacheTest, OneEntryPerFileAndRemovalNeverPullsATextureFromASprite) {
  writePng("a.png", hftest::gradientImage(8, 4));
  writePng("b.png", hftest::gradientImage(2, 2));
  TextureCache* cache = TextureCache::getInstance();
  Texture2D* a = cache->addImage("a.png");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(cache->addImage("a.png"), a);
  EXPECT_EQ(cache->addImage(dir.file("a.png")), a);  // the full path is the same entry
  EXPECT_EQ(cache->getTextureForKey("a.png"), a);
  EXPECT_EQ(a->getPixelsWide(), 8);
  EXPECT_EQ(a->getReferenceCount(), 1u);  // the cache's own

  // The sprite holds the second reference to the texture, which is what tells it apart from b.png
  // when unused textures are dropped.
  Sprite* sprite = Sprite::create("a.png");
  scene->addChild(sprite);
  ASSERT_NE(cache->addImage("b.png"), nullptr);
  EXPECT_EQ(a->getReferenceCount(), 2u);
  // Unused means held by the cache alone: b.png has one reference and goes, a.png has two and
  // stays.
  cache->removeUnusedTextures();
  EXPECT_EQ(cache->getTextureForKey("b.png"), nullptr);
  EXPECT_EQ(cache->getTextureForKey("a.png"), a);

  // Removal by name does not ask about use. It gives up the cache's reference, 2 - 1 = 1, and the
  // sprite's own keeps the texture alive for the frame drawn below.
  cache->removeTextureForKey("a.png");
  EXPECT_EQ(cache->getTextureCount(), 0u);
  EXPECT_EQ(sprite->getTexture(), a);  // still shown
  EXPECT_EQ(a->getReferenceCount(), 1u);
  harness.step();
  EXPECT_EQ(commandsOf(sprite).size(), 1u);

  // Loading again makes a new texture.
  EXPECT_NE(cache->addImage("a.png"), nullptr);
  EXPECT_EQ(cache->getTextureCount(), 1u);
}

TEST_F(TextureCacheTest, MissingAndUndecodableFilesGiveNullWithALogLine) {
  // This file exists but does not decode, so it takes a different path from the missing one and
  // must end in the same null.
  hftest::writeFile(dir.file("broken.png"), "not an image");
  EXPECT_EQ(TextureCache::getInstance()->addImage("nothing_here.png"), nullptr);
  EXPECT_TRUE(logged("nothing_here.png"));
  EXPECT_EQ(TextureCache::getInstance()->addImage("broken.png"), nullptr);
  EXPECT_EQ(Sprite::create("nothing_here.png"), nullptr);
  // Failed loads leave no entry behind, so a later call tries the file again.
  EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, PixelsAreDroppedAfterUploadAndMadeAgainForANewRenderer) {
  writePng("a.png", hftest::gradientImage(5, 3));
  Texture2D* t = TextureCache::getInstance()->addImage("a.png");
  ASSERT_NE(t, nullptr);
  // peekHandle reads the handle without making one, so this shows that addImage has already
  // uploaded the texture.
  EXPECT_NE(t->peekHandle(), kNoTexture);
  EXPECT_EQ(t->getRetainedPixelBytes(), 0u);
  // The sampling settings are changed while the first renderer is in place; they have to be kept
  // by the texture to reach the second one.
  t->generateMipmap();
  t->setAntiAliasTexParameters();

  auto replacement = std::make_unique<NullRenderer>();
  replacement->setKeepPixels(true);
  NullRenderer* second = replacement.get();
  harness.director()->setRenderer(std::move(replacement));
  // A new renderer makes the old handle meaningless. Peeking shows none, and only getHandle reads
  // the file again and uploads.
  EXPECT_EQ(t->peekHandle(), kNoTexture);
  TextureHandle h = t->getHandle();
  ASSERT_NE(h, kNoTexture);
  const NullRenderer::TextureInfo* info = second->getTexture(h);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->width, 5);
  EXPECT_TRUE(info->mipmaps);  // sampling settings follow the texture
  EXPECT_EQ(info->params.magFilter, gl::LINEAR);
  // Smooth sampling with mipmaps present also blends between the mipmap levels; magnifying has no
  // levels to blend and stays plain linear.
  EXPECT_EQ(info->params.minFilter, gl::LINEAR_MIPMAP_LINEAR);
  // Pixel (4, 2) of the file, as uploaded (opaque, so premultiplying changes nothing).
  const uint8_t* p = &info->pixels[(2 * 5 + 4) * 4];
  // The gradient stores the column in red and the row in green, so the values name the pixel they
  // came from.
  EXPECT_EQ(p[0], 4);
  EXPECT_EQ(p[1], 2);
  EXPECT_EQ(p[3], 255);
  EXPECT_EQ(t->getRetainedPixelBytes(), 0u);
}

TEST_F(TextureCacheTest, ContentSizeIsPixelsOverTheContentScale) {
  writePng("a.png", hftest::gradientImage(40, 20));
  // The scale is set before the texture is loaded. Sizes in points are then 40 / 2 = 20 and 20 / 2
  // = 10, while the pixel size stays as it is.
  harness.director()->setContentScaleFactor(2.0f);
  Texture2D* t = TextureCache::getInstance()->addImage("a.png");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getContentSize(), Size(20, 10));
  EXPECT_EQ(t->getContentSizeInPixels(), Size(40, 20));
}

// --- archives ---------------------------------------------------------------------------------

const std::vector<uint8_t> kKey = {0x2d, 0x15, 0xd6, 0x47, 0xe2, 0x14, 0x8f, 0x82};
// Differs from kKey by one bit of the last byte, so a check that compares only part of the key
// would let it through.
const std::vector<uint8_t> kOtherKey = {0x2d, 0x15, 0xd6, 0x47, 0xe2, 0x14, 0x8f, 0x83};

TEST(TextureArchiveTest, RoundTripsBothPayloadsWithAndWithoutAKey) {
  Image image = hftest::gradientImage(9, 5, 255);
  for (auto payload : {TextureArchive::Payload::RawRGBA8, TextureArchive::Payload::PNG}) {
    // An empty vector stands for no key, so the four combinations of payload and key go through
    // the same code.
    for (const auto& key : {std::vector<uint8_t>(), kKey}) {
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(TextureArchive::encode(image, key, payload, bytes));
      EXPECT_TRUE(TextureArchive::isArchive(bytes.data(), bytes.size()));
      Image back;
      ASSERT_TRUE(TextureArchive::decode(bytes.data(), bytes.size(), key, back));
      EXPECT_EQ(back.getWidth(), 9);
      EXPECT_EQ(back.getData(), image.getData());
    }
  }
}

TEST(TextureArchiveTest, AKeyedArchiveOpensOnlyWithItsKeyAndUnchanged) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(TextureArchive::encode(hftest::gradientImage(6, 6), kKey, TextureArchive::Payload::RawRGBA8, bytes));
  Image out;
  // A keyed archive is refused without a key just as it is with a wrong one.
  EXPECT_FALSE(TextureArchive::decode(bytes.data(), bytes.size(), {}, out));
  EXPECT_FALSE(TextureArchive::decode(bytes.data(), bytes.size(), kOtherKey, out));
  // A flipped bit anywhere: header, size fields, payload, tag.
  for (size_t at : {size_t(5), size_t(9), size_t(17), size_t(30), bytes.size() - 40, bytes.size() - 1}) {
    // Each round starts from a fresh copy, so exactly one bit differs from the good archive.
    std::vector<uint8_t> changed = bytes;
    changed[at] ^= 0x01;
    EXPECT_FALSE(TextureArchive::decode(changed.data(), changed.size(), kKey, out)) << "byte " << at;
  }
  // Cut short, or the tag stripped and the keyed flag cleared.
  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
  EXPECT_FALSE(TextureArchive::decode(cut.data(), cut.size(), kKey, out));
  std::vector<uint8_t> stripped(bytes.begin(), bytes.end() - TextureArchive::kTagSize);
  stripped[5] = 0;
  EXPECT_TRUE(TextureArchive::decode(stripped.data(), stripped.size(), kKey, out))
      << "an unkeyed archive is accepted as such";
  EXPECT_FALSE(out.getData().empty());
  // The untouched bytes still open, so the refusals above come from the changes and not from the
  // archive.
  EXPECT_TRUE(TextureArchive::decode(bytes.data(), bytes.size(), kKey, out));
}

TEST(TextureArchiveTest, HeadersThatLieAboutTheSizeAreRefused) {
  std::vector<uint8_t> bytes;
  // No key is used, so no tag can catch the change first and the size checks themselves have to
  // refuse it.
  ASSERT_TRUE(TextureArchive::encode(hftest::gradientImage(4, 4), {}, TextureArchive::Payload::RawRGBA8, bytes));
  Image out;
  std::vector<uint8_t> wide = bytes;
  // The width is stored with its highest byte first, so 4 becomes 0x7F000004. It has to be refused
  // before memory is set aside for it.
  wide[8] = 0x7F;  // width of about two billion
  EXPECT_FALSE(TextureArchive::decode(wide.data(), wide.size(), {}, out));
  std::vector<uint8_t> inflated = bytes;
  // Four by four pixels of four bytes inflate to 64 bytes, and a header that states another length
  // contradicts its own width and height.
  inflated[19] ^= 0x04;  // inflated length no longer w × h × 4
  EXPECT_FALSE(TextureArchive::decode(inflated.data(), inflated.size(), {}, out));
}

TEST_F(TextureCacheTest, ArchivesLoadThroughTheCacheWithTheKeySetAtLaunch) {
  Image image = hftest::gradientImage(8, 8);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(TextureArchive::encode(image, kKey, TextureArchive::Payload::PNG, bytes));
  hftest::writeFile(dir.file("game_efx.pvr.ccz"), std::string(bytes.begin(), bytes.end()));

  TextureCache* cache = TextureCache::getInstance();
  // The same name is tried with no key, the wrong key and the right one. A failure is not
  // remembered, so setting the key is enough for the next call to succeed.
  EXPECT_EQ(cache->addImage("game_efx.pvr.ccz"), nullptr);
  cache->setTextureArchiveKey(kOtherKey);
  EXPECT_EQ(cache->addImage("game_efx.pvr.ccz"), nullptr);
  cache->setTextureArchiveKey(kKey);
  Texture2D* t = cache->addImage("game_efx.pvr.ccz");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getPixelsWide(), 8);
  EXPECT_EQ(cache->getTextureForKey("game_efx.pvr.ccz"), t);
  // No log line carries the key.
  for (const std::string& line : logLines) EXPECT_EQ(line.find("2d15d6"), std::string::npos) << line;
}

// Headless nothing draws the art, so an archive is only checked and sized; the pixels are decoded
// the moment a renderer that keeps them asks, and match the file.
TEST_F(TextureCacheTest, ArchivesAreDecodedOnlyWhenARendererWantsTheirPixels) {
  Image image = hftest::gradientImage(6, 4);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(TextureArchive::encode(image, kKey, TextureArchive::Payload::PNG, bytes));
  hftest::writeFile(dir.file("sheet.pvr.ccz"), std::string(bytes.begin(), bytes.end()));
  bytes[30] ^= 1;  // one changed byte of the deflated payload: the tag no longer matches
  // Written from the changed bytes after sheet.pvr.ccz, so the two files differ in that one byte
  // alone.
  hftest::writeFile(dir.file("changed.pvr.ccz"), std::string(bytes.begin(), bytes.end()));
  TextureCache* cache = TextureCache::getInstance();
  cache->setTextureArchiveKey(kKey);

  EXPECT_EQ(cache->addImage("changed.pvr.ccz"), nullptr);  // still refused at load
  Texture2D* t = cache->addImage("sheet.pvr.ccz");
  ASSERT_NE(t, nullptr);
  // The size is known without decoding the pixels, so layout works the same with the headless
  // renderer.
  EXPECT_EQ(t->getPixelsWide(), 6);
  EXPECT_EQ(t->getPixelsHigh(), 4);
  EXPECT_EQ(t->getRetainedPixelBytes(), 0u);
  auto* headless = dynamic_cast<NullRenderer*>(harness.director()->getRenderer());
  ASSERT_NE(headless, nullptr);
  const TextureHandle first = t->getHandle();
  ASSERT_NE(first, kNoTexture);
  ASSERT_NE(headless->getTexture(first), nullptr);
  // The renderer has a real entry for the handle but holds no pixels, since it was not told to
  // keep them.
  EXPECT_TRUE(headless->getTexture(first)->pixels.empty());

  auto keeping = std::make_unique<NullRenderer>();
  keeping->setKeepPixels(true);
  NullRenderer* second = keeping.get();
  harness.director()->setRenderer(std::move(keeping));
  // Asking for the handle under the new renderer is what decodes the file, so the key must still
  // be set in the cache at this point.
  const TextureHandle h = t->getHandle();
  ASSERT_NE(h, kNoTexture);
  const NullRenderer::TextureInfo* info = second->getTexture(h);
  ASSERT_NE(info, nullptr);
  Image expected = image;
  expected.premultiplyAlpha();
  EXPECT_EQ(info->pixels, expected.getData());
  // Once uploaded, the decoded pixels are dropped again and the file remains their source.
  EXPECT_EQ(t->getRetainedPixelBytes(), 0u);
}

TEST_F(TextureCacheTest, ArchiveWriterGoesThroughFileUtils) {
  ASSERT_TRUE(TextureArchive::writeToFile(hftest::gradientImage(3, 3), kKey, TextureArchive::Payload::RawRGBA8,
                                          dir.file("w.pvr.ccz")));
  // The writer gets the key as an argument, but loading takes it from the cache, so it has to be
  // set there as well.
  TextureCache::getInstance()->setTextureArchiveKey(kKey);
  EXPECT_NE(TextureCache::getInstance()->addImage("w.pvr.ccz"), nullptr);
}

}  // namespace
