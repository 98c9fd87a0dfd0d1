// Sponsor banners: downloaded once into the banner folder, polled until they load, and never
// fetched from or written to anywhere the catalogue should not send us.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Image.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/CBannerHolder.h"
#include "tests/server/LoopbackClientFixture.h"
#include "tests/support/HeadlessHarness.h"


namespace {

// Drives CBannerHolder in a headless scene against a loopback HTTP server. A test puts an address
// into the record's category list with Catalogue(), then creates a holder with Holder() and steps
// frames while answers arrive. Results are read from the holder's sprite and polling state, the
// files in the banner folder and the server's request count.
std::string PngBytes(int width, int height) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 200);
  engine::Image image;
  std::vector<uint8_t> png;
  if (!image.initWithRawData(rgba.data(), width, height) || !image.encodePNG(png)) return std::string();
  return std::string(png.begin(), png.end());
}

// A file that cannot be opened gives an empty string, which never equals the picture, as SetUp()
// insists that m_sPng is not empty.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CBannerHolderTest : public LoopbackClientFixture {
 protected:
  void SetUp() override {
    LoopbackClientFixture::SetUp();
    m_sPng = PngBytes(40, 20);
    ASSERT_FALSE(m_sPng.empty());
    // Junk goes out with status 200 and an image type, so only its bytes show that it is no
    // picture.
    m_server.setDefaultHandler([this](const Server::Request& request) {
      if (request.path == "/banners/junk.png") return Server::Response::text("not a picture", 200, "image/png");
      return Server::Response::text(m_sPng, 200, "image/png");
    });
    m_pHarness = std::make_unique<hftest::HeadlessHarness>();
    m_pcScene = m_pHarness->runEmptyScene();
  }
  void TearDown() override {
    // The reverse order of SetUp(): the harness goes before the fixture it was built on.
    m_pHarness.reset();
    LoopbackClientFixture::TearDown();
  }

  void Catalogue(const std::string& key, const std::string& url) {
    engine::ValueMap entry;
    entry["ads_images"] = url;
    entry["type"] = 2;
    record().m_mCategoryList[key] = entry;
  }

  CBannerHolder* Holder(const char* key, float delay = 0.0f) {
    CBannerHolder* holder = CBannerHolder::createBannerHolder(key, delay);
    if (holder) m_pcScene->addChild(holder);
    return holder;
  }

  // Steps frames (draining answers with them) until done() holds or ten seconds of frames pass.
  bool RunUntil(const std::function<bool()>& done) {
    // 200 steps of 0.05 are ten seconds of game time but only about one second of sleeping, in
    // which the server can answer. The condition is tested once more after the last step.
    for (int i = 0; i < 200 && !done(); ++i) {
      m_pHarness->advance(0.05f);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }

  std::string m_sPng;
  std::unique_ptr<hftest::HeadlessHarness> m_pHarness;
  engine::Scene* m_pcScene = nullptr;
};

TEST_F(CBannerHolderTest, AMissingBannerIsDownloadedOnceThenShown) {
  Catalogue("7", m_server.url("/banners/seven.png"));
  CBannerHolder* first = Holder("7");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetPath(), BannerDir() + "7");
  EXPECT_EQ(first->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
  EXPECT_TRUE(first->isCascadeOpacityEnabled());
  ASSERT_TRUE(RunUntil([&] { return first->GetSprite() != nullptr; }));
  EXPECT_EQ(FileBytes(BannerDir() + "7"), m_sPng);
  EXPECT_EQ(first->GetSprite()->getLocalZOrder(), 1);
  EXPECT_FALSE(first->IsPolling());

  // The file is here now: the next holder shows it at once, without asking anybody.
  CBannerHolder* second = Holder("7");
  // No frame has run since this holder was made, so the sprite must have been loaded during its
  // creation.
  EXPECT_NE(second->GetSprite(), nullptr);
  EXPECT_FALSE(second->IsPolling());
  m_pHarness->advance(0.5f);
  ASSERT_EQ(m_server.requestCount(), 1u);
  EXPECT_EQ(m_server.requests()[0].method, "GET");
  EXPECT_EQ(m_server.requests()[0].path, "/banners/seven.png");
}

TEST_F(CBannerHolderTest, AFileThatIsNoPictureIsKeptAndNotFetchedAgainWhileFresh) {
  Catalogue("8", m_server.url("/banners/junk.png"));
  CBannerHolder* first = Holder("8");
  ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(BannerDir() + "8"); }));
  m_pHarness->advance(2.5f);
  EXPECT_EQ(first->GetSprite(), nullptr);
  EXPECT_TRUE(first->IsPolling());

  CBannerHolder* later = Holder("8");
  EXPECT_EQ(later->GetSprite(), nullptr);
  EXPECT_FALSE(later->IsPolling());
  // Asked for directly, the key causes no request either while the file is fresh.
  api()->DownloadAdsBanner("8");
  m_pHarness->advance(0.5f);
  EXPECT_EQ(m_server.requestCount(), 1u);
}

TEST_F(CBannerHolderTest, KeysAndAddressesFromTheCatalogueCannotLeaveTheBannerFolder) {
  const std::string outside = m_dir.file("app/cache/escaped");
  struct Case {
    const char* key;
    std::string url;
  };
  // Four bad keys come with a good address, then three plain keys with a file, an ftp and an empty
  // address, and last an empty key, so each case has one reason to be refused.
  const std::vector<Case> cases = {
      {"../escaped", m_server.url("/banners/a.png")},
      {"..", m_server.url("/banners/a.png")},
      {"a/b", m_server.url("/banners/a.png")},
      {".hidden", m_server.url("/banners/a.png")},
      {"9", "file://" + m_dir.file("app/files/dat1.bin")},
      {"10", "ftp://127.0.0.1/banner.png"},
      {"11", ""},
      {"", m_server.url("/banners/a.png")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Catalogue(c.key, c.url);
    CBannerHolder* holder = Holder(c.key);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetSprite(), nullptr);
    // The download is also requested without going through the holder, so the refusal must hold in
    // the API itself.
    api()->DownloadAdsBanner(c.key);
  }
  m_pHarness->advance(1.5f);
  EXPECT_EQ(m_server.requestCount(), 0u);
  EXPECT_FALSE(std::filesystem::exists(outside));
  EXPECT_TRUE(std::filesystem::is_empty(BannerDir()));
  // Empty and refused keys make holders that never poll.
  EXPECT_FALSE(Holder("")->IsPolling());
  // The loop left a good address under this key, so it is the key that stops the polling.
  EXPECT_FALSE(Holder("../escaped")->IsPolling());
}

}  // namespace
