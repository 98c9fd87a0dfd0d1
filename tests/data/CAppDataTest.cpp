/*
 * Checks how CAppData::Establish derives its cache directory from the writable path, creates the
 * folders and extends the file search paths. The fixture points the shared FileUtils instance at a
 * temporary directory before each test. One test then follows the normal layout through to file
 * lookups, and the other blocks the cache folder.
 */
#include "app/CAppData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/platform/FileUtils.h"
#include "tests/support/ScopedTempDir.h"

using engine::FileUtils;

namespace {

class AppDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.valid());
    // Dropping the old instance first gives a new one without search paths added by an earlier
    // test. The writable path must be set before Establish, which builds on it.
    FileUtils::destroyInstance();
    FileUtils::getInstance()->setWritablePath(m_dir.file("app/files"));
  }
  void TearDown() override { FileUtils::destroyInstance(); }
  ScopedTempDir m_dir;
};

TEST_F(AppDataTest, EstablishLaysOutTheDirectoriesAndSearchPaths) {
  auto* files = FileUtils::getInstance();
  const std::vector<std::string> before = files->getSearchPaths();
  auto appData = std::make_unique<CAppData>();
  appData->Establish();

  const std::string writable = m_dir.file("app/files/");
  // The cache is a sibling of the writable directory, not a folder inside it.
  const std::string cache = m_dir.file("app/cache/");
  EXPECT_EQ(appData->GetWritablePath(), writable);
  EXPECT_EQ(appData->GetCachePath(), cache);
  for (const char* sub : {"profile_pics", "invite_pics", "screen_shot", "ads_banner"}) {
    EXPECT_TRUE(std::filesystem::is_directory(cache + sub)) << sub;
  }

  std::vector<std::string> expected = before;
  for (const std::string& path : {writable, cache, cache + "profile_pics/", cache + "invite_pics/",
                                  cache + "screen_shot/", cache + "ads_banner/"}) {
    expected.push_back(path);
  }
  EXPECT_EQ(files->getSearchPaths(), expected);

  // Relative names find files in the writable and cache directories; packaged ones still win.
  std::ofstream(cache + "screen_shot/panel_score.png") << "png";
  std::ofstream(writable + "category_list.bin") << "list";
  EXPECT_EQ(files->fullPathForFilename("screen_shot/panel_score.png"), cache + "screen_shot/panel_score.png");
  EXPECT_EQ(files->fullPathForFilename("category_list.bin"), writable + "category_list.bin");
  // Establish appends its paths, so the packaged directory at before[0] is still searched first.
  EXPECT_EQ(files->fullPathForFilename("config/hurufall.json"), before[0] + "config/hurufall.json");
}

TEST_F(AppDataTest, DirectoriesThatCannotBeMadeAreSkipped) {
  std::filesystem::create_directories(m_dir.file("app"));
  // A plain file with this name stops the cache directory, and so its four subfolders, from being
  // created.
  std::ofstream(m_dir.file("app/cache")) << "a file where the cache folder belongs";
  auto appData = std::make_unique<CAppData>();
  appData->Establish();
  EXPECT_EQ(appData->GetCachePath(), m_dir.file("app/cache/"));
  EXPECT_TRUE(std::filesystem::is_directory(m_dir.file("app/files")));
  // The one initial path plus writable, cache and four subfolders makes 7, so paths are added even
  // when their folders could not be made.
  EXPECT_EQ(FileUtils::getInstance()->getSearchPaths().size(), 7u);
}

}  // namespace
