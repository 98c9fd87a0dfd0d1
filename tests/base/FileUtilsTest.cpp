/*
 * Checks name lookup, whole-file reading, the writable directory and property list storage against
 * real files in a temporary directory. FileUtils is a singleton that keeps search paths,
 * remembered lookups and the writable path between calls, so the fixture destroys it before and
 * after each test. Tests that depend on the environment or the working directory change these for
 * the whole process and put them back before they end.
 */
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/ScopedTempDir.h"

using engine::FileUtils;
using engine::Value;
using engine::ValueMap;

namespace {

void writeFile(const std::string& path, const std::string& text) {
  // An output stream doesn't create missing folders, so the parents are made first.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
  // statement, so the file is complete when the function returns.
  std::ofstream(path, std::ios::binary) << text;
}

// Restores an environment variable when the test ends.
class ScopedEnv {
 public:
  // A null value removes the variable for the lifetime of the object instead of setting it.
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) {
      m_had = true;
      // Copied into a string because the pointer from getenv may not survive the setenv below.
      m_old = old;
    }
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (m_had) {
      ::setenv(m_name.c_str(), m_old.c_str(), 1);
    } else {
      ::unsetenv(m_name.c_str());
    }
  }

 private:
  std::string m_name, m_old;
  // Tells a variable that was set but empty from one that was not set at all; the destructor
  // restores the first and unsets the second.
  bool m_had = false;
};

class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.valid());
    // Drops whatever instance earlier code left, so the test starts with default search paths and
    // no remembered lookups.
    FileUtils::destroyInstance();
    m_files = FileUtils::getInstance();
  }
  void TearDown() override { FileUtils::destroyInstance(); }

  ScopedTempDir m_dir;
  // Not owned here: destroyInstance leaves it dangling, so a test that calls it must fetch the
  // instance again.
  FileUtils* m_files = nullptr;
};

TEST_F(FileUtilsTest, StartsWithThePackagedResourcesAndFindsTheConfiguration) {
  ASSERT_EQ(m_files->getSearchPaths().size(), 1u);
  EXPECT_EQ(m_files->getSearchPaths()[0], m_files->getDefaultResourceRootPath());
  EXPECT_EQ(m_files->getDefaultResourceRootPath().back(), '/');
  EXPECT_TRUE(m_files->isFileExist("config/hurufall.json"));
  EXPECT_TRUE(m_files->isDirectoryExist("config"));
}

TEST_F(FileUtilsTest, LooksUpNamesInSearchPathOrder) {
  // The name shared.txt exists in both folders to show the order, and sub/only.txt just in the
  // second to show that the search goes on after a miss.
  const std::string first = m_dir.file("first"), second = m_dir.file("second");
  writeFile(first + "/shared.txt", "from first");
  writeFile(second + "/shared.txt", "from second");
  writeFile(second + "/sub/only.txt", "only second");
  m_files->setSearchPaths({first, second});
  EXPECT_EQ(m_files->getSearchPaths(), (std::vector<std::string>{first + "/", second + "/"}));

  EXPECT_EQ(m_files->fullPathForFilename("shared.txt"), first + "/shared.txt");
  EXPECT_EQ(m_files->getStringFromFile("shared.txt"), "from first");
  EXPECT_EQ(m_files->fullPathForFilename("sub/only.txt"), second + "/sub/only.txt");
  // An empty string is the answer for a name that is not found.
  EXPECT_EQ(m_files->fullPathForFilename("missing.txt"), "");
  EXPECT_EQ(m_files->fullPathForFilename(""), "");
  EXPECT_FALSE(m_files->isFileExist("sub"));  // a directory is not a file
  EXPECT_TRUE(m_files->isDirectoryExist("sub"));
  EXPECT_FALSE(m_files->isDirectoryExist("shared.txt"));

  // A remembered path that has gone away is looked up again instead of being handed out.
  std::filesystem::remove(first + "/shared.txt");
  // The lookup above remembered the path in first. That file is gone now, so the search runs again
  // and ends in second.
  EXPECT_EQ(m_files->getStringFromFile("shared.txt"), "from second");

  // A folder put in front wins from then on.
  writeFile(m_dir.file("front/shared.txt"), "from front");
  // The flag puts the folder at the front. shared.txt was last found in second, so the change of
  // paths must also override that remembered result.
  m_files->addSearchPath(m_dir.file("front"), true);
  EXPECT_EQ(m_files->getStringFromFile("shared.txt"), "from front");

  // Relative search paths hang off the resource folder; absolute names bypass the search.
  m_files->setDefaultResourceRootPath(m_dir.path());
  m_files->setSearchPaths({"second"});
  EXPECT_EQ(m_files->fullPathForFilename("shared.txt"), second + "/shared.txt");
  EXPECT_TRUE(m_files->isFileExist(second + "/shared.txt"));
}

TEST_F(FileUtilsTest, CachedLookupsStayUntilPurged) {
  const std::string late = m_dir.file("late"), early = m_dir.file("early");
  writeFile(late + "/name.txt", "late");
  std::filesystem::create_directories(early);
  m_files->setSearchPaths({early, late});
  EXPECT_EQ(m_files->getStringFromFile("name.txt"), "late");
  writeFile(early + "/name.txt", "early");
  // The earlier folder now holds the name too, but the remembered path still exists and is used
  // without a new search. Code that adds files in front of others has to purge first.
  EXPECT_EQ(m_files->getStringFromFile("name.txt"), "late");
  m_files->purgeCachedEntries();
  EXPECT_EQ(m_files->getStringFromFile("name.txt"), "early");
}

TEST_F(FileUtilsTest, ReadsWholeFilesAndTellsEmptyFromMissing) {
  // The length is passed because of the zero byte in the middle; without it the string would end
  // after the first letter.
  const std::string binary("a\0b\xff", 4);
  writeFile(m_dir.file("bin"), binary);
  writeFile(m_dir.file("empty"), "");
  std::string out = "untouched";
  EXPECT_TRUE(m_files->getContents(m_dir.file("bin"), out));
  EXPECT_EQ(out, binary);
  EXPECT_EQ(m_files->getDataFromFile(m_dir.file("bin")), (std::vector<unsigned char>{'a', 0, 'b', 0xff}));
  // An empty file is a success that clears the output, while a missing file or a directory returns
  // false and leaves the output as it was.
  EXPECT_TRUE(m_files->getContents(m_dir.file("empty"), out));
  EXPECT_EQ(out, "");
  out = "untouched";
  EXPECT_FALSE(m_files->getContents(m_dir.file("missing"), out));
  EXPECT_FALSE(m_files->getContents(m_dir.path(), out));
  EXPECT_EQ(out, "untouched");
}

TEST_F(FileUtilsTest, ReportsModificationTime) {
  const std::string path = m_dir.file("dated");
  writeFile(path, "x");
  // The first number is the access time and the second the modification time; they differ so that
  // returning the wrong one would be noticed.
  utimbuf times{1700000000, 1700000123};
  ASSERT_EQ(::utime(path.c_str(), &times), 0);
  int64_t seconds = 0;
  ASSERT_TRUE(m_files->getFileModificationTime(path, seconds));
  EXPECT_EQ(seconds, 1700000123);
  EXPECT_FALSE(m_files->getFileModificationTime(m_dir.file("missing"), seconds));
}

TEST_F(FileUtilsTest, DefaultWritablePathFollowsTheDataHomeAndIsCreated) {
  {
    ScopedEnv xdg("XDG_DATA_HOME", m_dir.file("xdg").c_str());
    EXPECT_EQ(m_files->getWritablePath(), m_dir.file("xdg") + "/hurufall/files/");
    // Asking for the path is enough to create the folder; nothing else in this block makes it.
    EXPECT_TRUE(m_files->isDirectoryExist(m_dir.file("xdg/hurufall/files")));
  }
  // A new instance has to work the path out from the changed environment, not from anything the
  // first one kept.
  FileUtils::destroyInstance();
  m_files = FileUtils::getInstance();
  {
    // A relative data home is ignored, so the path falls back to .local/share under HOME.
    ScopedEnv xdg("XDG_DATA_HOME", "relative/not/allowed");
    ScopedEnv home("HOME", m_dir.file("home").c_str());
    EXPECT_EQ(m_files->getWritablePath(), m_dir.file("home") + "/.local/share/hurufall/files/");
    EXPECT_TRUE(m_files->isDirectoryExist(m_dir.file("home/.local/share/hurufall/files")));
  }
}

TEST_F(FileUtilsTest, OverriddenWritablePathIsAbsoluteWithASeparator) {
  m_files->setWritablePath(m_dir.file("data/dir"));
  EXPECT_EQ(m_files->getWritablePath(), m_dir.file("data/dir/"));
  EXPECT_TRUE(m_files->isDirectoryExist(m_dir.file("data/dir")));

  const std::string cwd = std::filesystem::current_path().string();
  std::filesystem::current_path(m_dir.path());
  m_files->setWritablePath("rel");
  // The old working directory is back before the path is read, which proves that the relative name
  // was resolved when it was set. It also matters to later tests, as this setting belongs to the
  // process.
  std::filesystem::current_path(cwd);
  // The working directory may be reported with symbolic links resolved, so the expected path is
  // made canonical before the comparison.
  EXPECT_EQ(m_files->getWritablePath(), std::filesystem::canonical(m_dir.path()).string() + "/rel/");

  m_files->setWritablePath("");
  // Only the tail is compared, because the folders before it depend on the environment the tests
  // run in.
  EXPECT_NE(m_files->getWritablePath().find("/hurufall/files/"), std::string::npos);
}

TEST_F(FileUtilsTest, ValueMapsGoToPropertyListFilesAndBack) {
  m_files->setWritablePath(m_dir.file("w"));
  ValueMap map{{"PlayerCoin", Value(120)}, {"Pack", Value(ValueMap{{"Star", Value(2)}})}, {"Name", Value("Sari")}};
  ASSERT_TRUE(m_files->writeValueMapToFile(map, "record.plist"));  // relative: the writable directory
  EXPECT_EQ(m_files->getValueMapFromFile(m_dir.file("w/record.plist")), map);
  // No temporary file may stay beside the finished one after a successful write.
  EXPECT_FALSE(std::filesystem::exists(m_dir.file("w/record.plist.tmp")));

  // A second write replaces the whole file.
  ASSERT_TRUE(m_files->writeValueMapToFile({{"only", Value(1)}}, m_dir.file("w/record.plist")));
  // The keys of the first map are gone: writing replaces the content and doesn't merge into it.
  EXPECT_EQ(m_files->getValueMapFromFile(m_dir.file("w/record.plist")), (ValueMap{{"only", Value(1)}}));

  // The key has no value, so the list is malformed. It reads as an empty map, just like a missing
  // file, and callers cannot tell the two apart by the result.
  writeFile(m_dir.file("w/bad.plist"), "<plist><dict><key>x</key></dict></plist>");
  EXPECT_TRUE(m_files->getValueMapFromFile(m_dir.file("w/bad.plist")).empty());
  EXPECT_TRUE(m_files->getValueMapFromFile(m_dir.file("w/missing.plist")).empty());

  EXPECT_FALSE(m_files->writeValueMapToFile(map, m_dir.file("no/such/dir/x.plist")));
  // Writing a map doesn't create missing parent folders, unlike setWritablePath; it fails and
  // leaves nothing behind.
  EXPECT_FALSE(std::filesystem::exists(m_dir.file("no")));
}

}  // namespace
