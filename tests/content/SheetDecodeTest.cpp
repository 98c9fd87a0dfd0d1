// Every shipped sheet decodes to the same pixels through the game's image path as through
// SDL2_image (libpng) reading the PNG inside the archive.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "ContentTestSupport.h"
#include "data/CBuildConfig.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Image.h"
#include "engine/scene/TextureArchive.h"
#include "tests/support/LibraryPngDecode.h"

using content_test::Manifest;
using hftest::decodeWithLibrary;

namespace {

uint32_t getU32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The PNG file inside an archive, read by hand from its header (the key is checked elsewhere).
bool pngInside(const std::string& archive, std::vector<uint8_t>& png) {
  const auto* d = reinterpret_cast<const uint8_t*>(archive.data());
  if (archive.size() < engine::TextureArchive::kHeaderSize || d[6] != 1) return false;
  uLongf length = getU32(d + 16);
  png.resize(length);
  return uncompress(png.data(), &length, d + engine::TextureArchive::kHeaderSize, getU32(d + 20)) == Z_OK &&
         length == png.size();
}

}  // namespace

TEST(ShippedSheets, DecodeToTheSamePixelsAsLibpngGivesThem) {
  ASSERT_TRUE(CBuildConfig::Get().LoadFromFile(HF_CONTENT_CONFIG));
  const std::vector<uint8_t> key = CBuildConfig::Get().TextureArchiveKey();
  const Json::Value& sheets = Manifest()["sheets"];
  ASSERT_FALSE(sheets.getMemberNames().empty());
  for (const std::string& sheetName : sheets.getMemberNames()) {
    const std::string texture = sheets[sheetName]["texture"].asString();
    SCOPED_TRACE(texture);
    std::string bytes;
    ASSERT_TRUE(engine::FileUtils::getInstance()->getContents(std::string(HF_BUILT_ASSETS_DIR) + "/" + texture, bytes));
    std::vector<uint8_t> png;
    ASSERT_TRUE(pngInside(bytes, png));
    int w = 0, h = 0;
    std::vector<uint8_t> expected;
    ASSERT_TRUE(decodeWithLibrary(png, w, h, expected));

    engine::Image image;
    ASSERT_TRUE(engine::TextureArchive::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), key, image));
    EXPECT_EQ(image.getWidth(), w);
    EXPECT_EQ(image.getHeight(), h);
    EXPECT_TRUE(image.getData() == expected);
  }
}
