// How a program finds its resources from its own path: the installed layout, the build tree's
// marker file, and what neither of them may do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/ResourceFolders.h"
#include "tests/support/ScopedTempDir.h"

namespace {

using engine::ResourceFolders;

// Parent folders come first, because ofstream does not create them. The default text is an empty
// JSON object.
void Touch(const std::string& path, const std::string& text = "{}") {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
}

// Google Test builds a new fixture for each test, so every test starts with a folder tree of its
// own.
class ResourceFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_dir.valid()); }
  std::string Path(const std::string& name) const { return m_dir.file(name); }
  ScopedTempDir m_dir;
};

TEST_F(ResourceFoldersTest, AnInstalledProgramReadsShareNextToItsBinFolder) {
  Touch(Path("usr/share/hurufall/config/hurufall.json"));
  Touch(Path("usr/bin/hurufall"), "");
  // A marker beside an installed program changes nothing: an installed copy never reads a build.
  Touch(Path("usr/bin/hurufall-resources.txt"), "packaged=" + Path("elsewhere") + "\n");
  const ResourceFolders folders = ResourceFolders::forExecutable(Path("usr/bin/hurufall"));
  ASSERT_TRUE(folders.found());
  EXPECT_TRUE(folders.installed());
  // Folders come back with a trailing slash, so a relative name can be appended directly.
  EXPECT_EQ(folders.packaged(), Path("usr/share/hurufall/"));
  // An installed copy has a single folder to search; there is no generated one beside it.
  EXPECT_EQ(folders.searchPaths(), std::vector<std::string>{Path("usr/share/hurufall/")});
  EXPECT_EQ(folders.configFile(), Path("usr/share/hurufall/config/hurufall.json"));
  EXPECT_EQ(folders.hostClasses(), Path("usr/share/hurufall/host-classes/"));
}

TEST_F(ResourceFoldersTest, ABuildTreeProgramReadsTheMarkerBesideIt) {
  // The packaged folder has to exist or the marker is refused. The generated one is not created
  // here, and the marker is still accepted.
  std::filesystem::create_directories(Path("source/assets"));
  // The marker holds key=value lines; comments and unknown keys are skipped. Only "generated" is
  // given with a trailing slash, yet all three come back with exactly one.
  Touch(Path("build/src/hurufall-resources.txt"),
        "# comment\npackaged=" + Path("source/assets") + "\ngenerated=" + Path("build/assets") +
            "/\nhost-classes=" + Path("build/host/classes") + "\nunknown=/x\n");
  // No file of this name is created: the lookup works from the path alone.
  const ResourceFolders folders = ResourceFolders::forExecutable(Path("build/src/hurufall"));
  ASSERT_TRUE(folders.found());
  EXPECT_FALSE(folders.installed());
  // The order is part of the contract: packaged first, then generated.
  EXPECT_EQ(folders.searchPaths(), (std::vector<std::string>{Path("source/assets/"), Path("build/assets/")}));
  EXPECT_EQ(folders.hostClasses(), Path("build/host/classes/"));
}

TEST_F(ResourceFoldersTest, WhatCannotBeTrustedOrUsedFindsNothing) {
  // Created so that the cases naming it fail for their own reason and not because the folder is
  // absent.
  std::filesystem::create_directories(Path("source/assets"));
  // An empty markerDir means that no marker is written. In the second case the marker lies in up/
  // and the program in up/bin/, so a search that climbed to parent folders would wrongly succeed.
  struct Case {
    const char* what;
    std::string markerDir, marker, program;
  } cases[] = {
      {"no marker and no share folder", "", "", Path("lone/hurufall")},
      {"a marker only further up", Path("up"), "packaged=" + Path("source/assets") + "\ngenerated=/g\n",
       Path("up/bin/hurufall")},
      {"relative folders", Path("rel"), "packaged=source/assets\ngenerated=build/assets\n", Path("rel/hurufall")},
      {"a packaged folder that is not there", Path("gone"), "packaged=" + Path("gone/none") + "\ngenerated=/g\n",
       Path("gone/hurufall")},
      {"no generated folder", Path("half"), "packaged=" + Path("source/assets") + "\n", Path("half/hurufall")},
      {"a relative program path", "", "", "bin/hurufall"},
  };
  for (const Case& c : cases) {
    if (!c.markerDir.empty()) Touch(c.markerDir + "/hurufall-resources.txt", c.marker);
    const ResourceFolders folders = ResourceFolders::forExecutable(c.program);
    EXPECT_FALSE(folders.found()) << c.what;
    EXPECT_TRUE(folders.searchPaths().empty()) << c.what;
    // The config path must be empty too, not a bare relative name that might match something in
    // the working directory.
    EXPECT_EQ(folders.configFile(), "") << c.what;
  }
}

TEST_F(ResourceFoldersTest, ThisTestProgramFindsTheSourceTreesResources) {
  const ResourceFolders& folders = ResourceFolders::forThisProgram();
  ASSERT_TRUE(folders.found()) << ResourceFolders::thisExecutable();
  // Both build macros must be defined without a trailing slash. The test program itself has to
  // resolve to these folders, so this also checks what the build places beside it.
  EXPECT_EQ(folders.packaged(), std::string(HF_SOURCE_DIR) + "/assets/");
  EXPECT_EQ(folders.generated(), std::string(HF_BINARY_DIR) + "/assets/");
}

}  // namespace
