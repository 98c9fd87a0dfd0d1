/*
 * Checks that settings live in memory until they are flushed or the instance is destroyed, and
 * that a new instance reads them back from disk. UserDefault is a singleton, so each test starts
 * by pointing it at a file in its own temporary directory and ends by destroying it. A restart is
 * imitated by destroying the instance and opening the same path again. Since destroying also saves
 * pending changes, tests about flush check its result before they reopen.
 */
#include "engine/platform/UserDefault.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/FileUtils.h"
#include "tests/support/ScopedTempDir.h"

using engine::UserDefault;

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class UserDefaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.valid());
    path = dir.file("settings.plist");
    UserDefault::getInstance().setFilePath(path);
  }
  // Keeps values from leaking into the next test. It runs while dir still exists, so a last save
  // has somewhere to go.
  void TearDown() override { UserDefault::destroyInstance(); }

  // A fresh instance reading the same file, as the next run of the game would.
  static UserDefault& reopen(const std::string& file) {
    UserDefault::destroyInstance();
    UserDefault::getInstance().setFilePath(file);
    return UserDefault::getInstance();
  }

  ScopedTempDir dir;
  std::string path;
};

TEST_F(UserDefaultTest, ValuesOfEveryTypeSurviveARestart) {
  UserDefault& settings = UserDefault::getInstance();
  EXPECT_EQ(settings.getIntegerForKey("GetIPAddressTime"), 0);
  EXPECT_EQ(settings.getIntegerForKey("GetIPAddressTime", 7), 7);

  settings.setIntegerForKey("GetIPAddressTime", 1798000000);
  settings.setBoolForKey("Flag", true);
  settings.setFloatForKey("Volume", 0.25f);
  // A third has no exact decimal form, so too few stored digits would show up here.
  settings.setDoubleForKey("Ratio", 1.0 / 3.0);
  // Markup characters, quotes and a non-ASCII letter must all come back from the XML unchanged.
  settings.setStringForKey("Name", "Budi & <Sari> \"é\"");
  settings.setStringForKey("Empty", "");
  ASSERT_TRUE(settings.flush());

  UserDefault& again = reopen(path);
  EXPECT_EQ(again.getIntegerForKey("GetIPAddressTime"), 1798000000);
  EXPECT_TRUE(again.getBoolForKey("Flag"));
  EXPECT_FLOAT_EQ(again.getFloatForKey("Volume"), 0.25f);
  EXPECT_DOUBLE_EQ(again.getDoubleForKey("Ratio"), 1.0 / 3.0);
  EXPECT_EQ(again.getStringForKey("Name"), "Budi & <Sari> \"é\"");
  EXPECT_TRUE(again.hasKey("Empty"));
  // A stored empty string counts as a value; the fallback is only for a missing key.
  EXPECT_EQ(again.getStringForKey("Empty", "fallback"), "");
  EXPECT_EQ(again.getStringForKey("Missing", "fallback"), "fallback");

  again.deleteValueForKey("Flag");
  ASSERT_TRUE(again.flush());
  EXPECT_FALSE(reopen(path).hasKey("Flag"));
  EXPECT_FALSE(UserDefault::getInstance().getBoolForKey("Flag", false));
}

TEST_F(UserDefaultTest, NothingIsWrittenBeforeFlushButDestroyingSavesPendingChanges) {
  UserDefault::getInstance().setIntegerForKey("GetIPAddressTime", 5);
  EXPECT_FALSE(std::filesystem::exists(path));
  UserDefault::destroyInstance();
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(reopen(path).getIntegerForKey("GetIPAddressTime"), 5);
}

TEST_F(UserDefaultTest, AFailedWriteKeepsTheOldFileAndTheChangesPending) {
  UserDefault& settings = UserDefault::getInstance();
  settings.setIntegerForKey("GetIPAddressTime", 1);
  ASSERT_TRUE(settings.flush());
  const std::string before = readFile(path);

  // The temporary file cannot be created.
  std::filesystem::create_directory(path + ".tmp");
  settings.setIntegerForKey("GetIPAddressTime", 2);
  // A directory already has the temporary file's name, so the write fails before the real file is
  // touched.
  EXPECT_FALSE(settings.flush());
  EXPECT_EQ(readFile(path), before);

  std::filesystem::remove(path + ".tmp");
  // Nothing is set again: the 2 from the failed attempt must still be pending.
  EXPECT_TRUE(settings.flush());
  EXPECT_EQ(reopen(path).getIntegerForKey("GetIPAddressTime"), 2);
}

TEST_F(UserDefaultTest, AnUnreadableFileGivesDefaultsAndIsReplacedOnTheNextFlush) {
  // The file is cut off in the middle, and is written while no instance is open.
  UserDefault::destroyInstance();
  { std::ofstream(path) << "<plist><dict><key>GetIPAddressTime</key>"; }
  UserDefault& settings = reopen(path);
  EXPECT_EQ(settings.getIntegerForKey("GetIPAddressTime", -1), -1);
  settings.setIntegerForKey("GetIPAddressTime", 9);
  ASSERT_TRUE(settings.flush());
  EXPECT_EQ(reopen(path).getIntegerForKey("GetIPAddressTime"), 9);
}

TEST_F(UserDefaultTest, TheDefaultFileLivesInTheWritableDirectory) {
  engine::FileUtils::getInstance()->setWritablePath(dir.path());
  // The path is chosen when an instance is created, so the old one must go after the writable
  // directory is set.
  UserDefault::destroyInstance();
  UserDefault& settings = UserDefault::getInstance();
  EXPECT_EQ(settings.getFilePath(), dir.path() + "/" + UserDefault::kFileName);
  settings.setIntegerForKey("GetIPAddressTime", 3);
  ASSERT_TRUE(settings.flush());
  EXPECT_TRUE(std::filesystem::exists(dir.file(UserDefault::kFileName)));
  // FileUtils is shared by the whole process, so this test's directory must not stay behind for
  // later tests.
  engine::FileUtils::getInstance()->setWritablePath("");
}

}  // namespace
