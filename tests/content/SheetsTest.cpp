// The sprite sheets and textures the generator wrote: every frame of the manifest is in its sheet
// at its design size, inside its texture and clear of the others, and every texture archive opens
// with the build's key to an image of the size its sheet expects.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <map>
#include <set>

#include "ContentTestSupport.h"
#include "data/CHmacSha256.h"
#include "engine/base/Plist.h"

using content_test::BigEndian32;
using content_test::Built;
using content_test::FileExists;
using content_test::Manifest;
using content_test::ReadFile;

namespace {

// A pixel rectangle with its corner at x, y. It covers x up to but not including x + w, and y
// likewise, which is how Overlap and the texture bounds check below read it.
struct Rect {
  int x, y, w, h;
};

// Opens one of our texture archives (magic "HFTA", 24-byte header, deflated payload, HMAC tag);
// on success `png` holds the inflated PNG payload.
bool OpenArchive(const std::string& bytes, const std::vector<uint8_t>& key, std::string& png, std::string& why) {
  // The steps go from cheap to costly, and each relies on the one before. The length is known
  // before header fields are read, the tag is checked before anything is inflated, and the picture
  // is looked at last. On failure `why` names the step that stopped.
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  // 24 header bytes plus a 32-byte tag make 56, the least size at which the fixed offsets read
  // below stay inside the buffer. The comma expression sets `why` and returns false in one
  // statement.
  if (bytes.size() < 24 + 32 || bytes.compare(0, 4, "HFTA") != 0) return why = "not an archive", false;
  if (p[4] != 1 || p[5] != 1 || p[6] != 1 || p[7] != 0) return why = "not a keyed PNG archive of version 1", false;
  uint32_t inflated = BigEndian32(p + 16), deflated = BigEndian32(p + 20);
  // Widening to size_t before adding keeps a huge length field from wrapping in 32 bits. A
  // deflated length of 100 needs a file of exactly 156 bytes, so the later reads of payload and
  // tag stay in bounds.
  if (bytes.size() != 24 + size_t(deflated) + 32) return why = "length does not match the header", false;
  unsigned char tag[32];
  CHmacSha256 mac;
  mac.Begin(key.data(), static_cast<unsigned>(key.size()));
  // The tag covers the header as well as the payload, that is, everything except the last 32
  // bytes. A changed size field therefore fails here too, just as a wrong key does.
  mac.Update(p, static_cast<unsigned>(bytes.size() - 32));
  mac.End(tag);
  if (std::memcmp(tag, p + bytes.size() - 32, 32) != 0) return why = "the key does not open it", false;
  png.assign(inflated, '\0');
  // uncompress takes the buffer capacity in `size` and writes back the length produced. Comparing
  // it afterwards catches a payload that inflates to fewer bytes than the header declares.
  uLongf size = inflated;
  if (uncompress(reinterpret_cast<Bytef*>(&png[0]), &size, p + 24, deflated) != Z_OK || size != inflated) {
    return why = "payload does not inflate", false;
  }
  int w = 0, h = 0;
  if (!content_test::PngSize(png, w, h) || uint32_t(w) != BigEndian32(p + 8) || uint32_t(h) != BigEndian32(p + 12)) {
    return why = "payload is not the PNG its header describes", false;
  }
  return true;
}

bool ParseRect(const std::string& text, Rect& r) {
  // sscanf returns how many numbers it stored, so 4 means that x, y, w and h were all filled.
  return std::sscanf(text.c_str(), "{{%d,%d},{%d,%d}}", &r.x, &r.y, &r.w, &r.h) == 4;
}

bool Overlap(const Rect& a, const Rect& b) {
  // The comparisons are strict, so frames that only share an edge do not overlap. With a at x 0,
  // width 10, and b at x 10, b.x < a.x + a.w is 10 < 10, which is false.
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

TEST(ContentSheets, EveryFrameIsInItsSheetAtItsSizeInsideTheTextureAndAlone) {
  const Json::Value& sheets = Manifest()["sheets"];
  ASSERT_GT(sheets.size(), 10u);
  const std::vector<uint8_t> key = content_test::TextureKey();
  for (const std::string& sheetName : sheets.getMemberNames()) {
    SCOPED_TRACE(sheetName);
    const Json::Value& sheet = sheets[sheetName];
    engine::ValueMap plist;
    ASSERT_TRUE(engine::valueMapFromPlistText(ReadFile(Built(sheetName)), plist));
    engine::ValueMap& meta = plist["metadata"].asValueMap();
    EXPECT_EQ(meta["textureFileName"].asString(), sheet["texture"].asString());
    EXPECT_EQ(meta["format"].asInt(), 2);
    int texW = 0, texH = 0;
    ASSERT_EQ(std::sscanf(meta["size"].asString().c_str(), "{%d,%d}", &texW, &texH), 2);
    EXPECT_LE(texW, 2048);
    EXPECT_LE(texH, 2048);

    std::string png, why;
    ASSERT_TRUE(OpenArchive(ReadFile(Built(sheet["texture"].asString())), key, png, why)) << why;
    int pngW = 0, pngH = 0;
    ASSERT_TRUE(content_test::PngSize(png, pngW, pngH));
    EXPECT_EQ(pngW, texW);
    EXPECT_EQ(pngH, texH);

    engine::ValueMap& frames = plist["frames"].asValueMap();
    // Equal counts here, together with the lookup of each manifest name below, mean that the sheet
    // has neither missing nor extra frames.
    EXPECT_EQ(frames.size(), sheet["frames"].size());
    std::map<std::string, Rect> placed;
    for (const std::string& frameName : sheet["frames"].getMemberNames()) {
      SCOPED_TRACE(frameName);
      ASSERT_TRUE(frames.count(frameName));
      engine::ValueMap& f = frames[frameName].asValueMap();
      Rect r{};
      ASSERT_TRUE(ParseRect(f["frame"].asString(), r));
      EXPECT_EQ(r.w, sheet["frames"][frameName]["size"][0].asInt());
      EXPECT_EQ(r.h, sheet["frames"][frameName]["size"][1].asInt());
      // An untrimmed frame has a source size equal to its rectangle, a zero offset and no
      // rotation, so the rectangle alone gives the drawn size.
      EXPECT_EQ(f["sourceSize"].asString(), "{" + std::to_string(r.w) + "," + std::to_string(r.h) + "}");
      EXPECT_EQ(f["offset"].asString(), "{0,0}");
      EXPECT_FALSE(f["rotated"].asBool());
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= texW && r.y + r.h <= texH);
      // Each frame is compared with those placed before it, so each pair is tested once: three
      // frames take 0 + 1 + 2 = 3 comparisons.
      for (const auto& other : placed) EXPECT_FALSE(Overlap(r, other.second)) << "overlaps " << other.first;
      placed[frameName] = r;
    }
  }
}

TEST(ContentSheets, AFrameNameBelongsToOneSheetOnly) {
  // The frame cache is global: a name in two sheets would show whichever sheet loaded last.
  std::map<std::string, std::string> owner;
  const Json::Value& sheets = Manifest()["sheets"];
  for (const std::string& sheetName : sheets.getMemberNames()) {
    for (const std::string& frameName : sheets[sheetName]["frames"].getMemberNames()) {
      // emplace leaves an existing entry alone and returns it, so on a duplicate the message can
      // name the first sheet as well as this one.
      auto inserted = owner.emplace(frameName, sheetName);
      EXPECT_TRUE(inserted.second) << frameName << " is in " << sheetName << " and " << inserted.first->second;
    }
  }
}

TEST(ContentSheets, StandaloneTexturesOpenWithTheKeyAndNotWithoutIt) {
  const std::vector<uint8_t> key = content_test::TextureKey();
  std::vector<uint8_t> wrong = key;
  // One flipped bit keeps the key's length the same, so only its value is wrong.
  wrong[0] ^= 1;
  for (const char* group : {"textures", "particle_textures"}) {
    const Json::Value& textures = Manifest()[group];
    ASSERT_GT(textures.size(), 0u);
    for (const std::string& name : textures.getMemberNames()) {
      SCOPED_TRACE(name);
      std::string bytes = ReadFile(Built(name)), png, why;
      ASSERT_TRUE(OpenArchive(bytes, key, png, why)) << why;
      int w = 0, h = 0;
      ASSERT_TRUE(content_test::PngSize(png, w, h));
      EXPECT_EQ(w, textures[name]["size"][0].asInt());
      EXPECT_EQ(h, textures[name]["size"][1].asInt());
      // The same bytes opened with the right key just above, so this failure can only come from
      // the key.
      EXPECT_FALSE(OpenArchive(bytes, wrong, png, why));
    }
  }
}

TEST(ContentSheets, ImagesHaveTheirFormatAndSize) {
  const Json::Value& images = Manifest()["images"];
  for (const std::string& name : images.getMemberNames()) {
    SCOPED_TRACE(name);
    std::string bytes = ReadFile(Built(name));
    int w = 0, h = 0;
    // The length test comes first because size() - 4 would wrap round for a shorter name. Names
    // without the .jpg ending are read as PNG.
    bool ok = name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0 ? content_test::JpegSize(bytes, w, h)
                                                                                : content_test::PngSize(bytes, w, h);
    ASSERT_TRUE(ok);
    EXPECT_EQ(w, images[name]["size"][0].asInt());
    EXPECT_EQ(h, images[name]["size"][1].asInt());
  }
  // The comic scene builds the page names with "comic%d.jpg" for pages 1 to 8.
  for (int page = 1; page <= 8; ++page) EXPECT_TRUE(images.isMember("comic" + std::to_string(page) + ".jpg")) << page;
}
