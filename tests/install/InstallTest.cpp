// The game installed as a desktop program: `cmake --install` into a temporary prefix, the prefix
// moved elsewhere afterwards (so nothing can lean on where it was installed, nor on the build
// tree), the installed game played unattended and its record read back with the installed hftool;
// the menu entry, the metainfo and the icons checked with the validators a distribution uses.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/ScopedTempDir.h"

namespace {

namespace fs = std::filesystem;

const std::string kAppId = "org.hurufall.Hurufall";

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.valid());
    const std::string first = m_dir.file("first-prefix");
    const hftest::ProgramRun install =
        hftest::RunProgram({HF_CMAKE_COMMAND, "--install", HF_BINARY_DIR, "--prefix", first, "--strip"}, "", m_dir);
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    m_prefix = m_dir.file("moved prefix");
    fs::rename(first, m_prefix);
  }

  // Runs a command in `cwd` (not the build tree, where the tests run).
  hftest::ProgramRun RunIn(const std::string& cwd, const std::vector<std::string>& argv) {
    std::string script = "cd \"$1\" && shift && exec \"$@\"";
    std::vector<std::string> full = {"/bin/sh", "-c", script, "sh", cwd};
    full.insert(full.end(), argv.begin(), argv.end());
    return hftest::RunProgram(full, "", m_dir);
  }

  std::string Bin(const std::string& program) const { return m_prefix + "/bin/" + program; }
  std::string Share(const std::string& path) const { return m_prefix + "/share/" + path; }

  ScopedTempDir m_dir;
  std::string m_prefix;
};

// Width and height from a PNG's header; zero when it is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  auto word = [&](size_t at) {
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
  };
  return {word(16), word(20)};
}

TEST_F(InstallTest, TheInstalledGamePlaysARoundFromAMovedPrefixAndLeavesARecord) {
  for (const char* program : {"hurufall", "hftool", "hf_devserver"}) {
    const std::string bytes = hftest::ReadFile(Bin(program));
    ASSERT_FALSE(bytes.empty()) << program << " is not installed";
#if defined(NDEBUG) && !defined(HF_SANITIZED_BUILD)
    // Nothing of the source or the build tree is compiled into what gets installed. (Asserts and
    // sanitizer reports name their source files, so only a release build can be read this way;
    // the moved prefix below shows the lookup in every build.)
    EXPECT_EQ(bytes.find(HF_SOURCE_DIR), std::string::npos) << program << " names the source tree";
    EXPECT_EQ(bytes.find(HF_BINARY_DIR), std::string::npos) << program << " names the build tree";
#endif
  }
  EXPECT_TRUE(fs::is_regular_file(Share("hurufall/config/hurufall.json")));
  EXPECT_TRUE(fs::is_regular_file(Share("hurufall/category_list.bin")));
  EXPECT_FALSE(fs::exists(Share("hurufall/hurufall-resources.txt")));

  const std::string data = m_dir.file("player data");
  const hftest::ProgramRun round =
      RunIn(m_dir.path(), {Bin("hurufall"), "--headless", "--mute", "--autoplay", "--data-dir", data});
  ASSERT_EQ(round.status, 0) << round.err;  // --autoplay fails when the round did not get home

  const hftest::ProgramRun record = RunIn(m_dir.path(), {Bin("hftool"), "save", "show", data + "/dat1.bin"});
  ASSERT_EQ(record.status, 0) << record.err;
  // The round just played is counted in the record.
  EXPECT_NE(record.out.find("<key>TotalPlayGlobal</key>\n\t\t<integer>1</integer>"), std::string::npos)
      << record.out;
}

TEST_F(InstallTest, TheMenuEntryMetainfoAndIconsPassTheValidators) {
  const std::string desktop = Share("applications/" + kAppId + ".desktop");
  const std::string metainfo = Share("metainfo/" + kAppId + ".metainfo.xml");
  const hftest::ProgramRun entry = hftest::RunProgram({"/usr/bin/desktop-file-validate", desktop}, "", m_dir);
  EXPECT_EQ(entry.status, 0) << entry.out << entry.err;
  EXPECT_EQ(entry.out + entry.err, "") << "the validator had remarks";
  const hftest::ProgramRun info =
      hftest::RunProgram({"/usr/bin/appstreamcli", "validate", "--no-net", metainfo}, "", m_dir);
  EXPECT_EQ(info.status, 0) << info.out << info.err;

  // The entry starts the installed program and shows the installed icon; the metainfo names it.
  const std::string text = hftest::ReadFile(desktop);
  EXPECT_NE(text.find("\nExec=hurufall\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=" + kAppId + "\n"), std::string::npos) << text;
  EXPECT_NE(hftest::ReadFile(metainfo).find("<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>"),
            std::string::npos);
  for (uint32_t size : {16u, 24u, 32u, 48u, 64u, 128u, 256u, 512u}) {
    const std::string side = std::to_string(size);
    const std::string icon = Share("icons/hicolor/" + side + "x" + side + "/apps/" + kAppId + ".png");
    EXPECT_EQ(PngSize(hftest::ReadFile(icon)), std::make_pair(size, size)) << icon;
  }
}

TEST_F(InstallTest, AProgramWithoutItsResourcesSaysWhereItLookedAndResourcesStillOverrides) {
  // The game on its own, away from share/hurufall: it names what it missed instead of starting.
  fs::create_directories(m_dir.file("lone/bin"));
  fs::copy_file(Bin("hurufall"), m_dir.file("lone/bin/hurufall"));
  fs::permissions(m_dir.file("lone/bin/hurufall"), fs::perms::owner_all);
  const hftest::ProgramRun lone =
      RunIn(m_dir.path(), {m_dir.file("lone/bin/hurufall"), "--headless", "--seconds", "1", "--data-dir", m_dir.file("d")});
  EXPECT_EQ(lone.status, 1);
  EXPECT_NE(lone.err.find("cannot find the game's resources"), std::string::npos) << lone.err;
  EXPECT_NE(lone.err.find("--resources"), std::string::npos) << lone.err;

  // --resources names them by hand, settings included.
  const hftest::ProgramRun told =
      RunIn(m_dir.path(), {m_dir.file("lone/bin/hurufall"), "--headless", "--seconds", "1", "--resources",
                           Share("hurufall"), "--data-dir", m_dir.file("d")});
  EXPECT_EQ(told.status, 0) << told.err;
  const hftest::ProgramRun wrong = RunIn(m_dir.path(), {Bin("hurufall"), "--headless", "--seconds", "1",
                                                         "--resources", m_dir.file("nowhere")});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.err.find("no resource folder"), std::string::npos) << wrong.err;
}

}  // namespace
