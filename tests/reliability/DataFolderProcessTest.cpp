// The game binary and its data folder, process against process: a second run on the same folder,
// SIGTERM and SIGINT on a headless run, a save file the player's account cannot read, a folder
// where no save succeeds. Nothing a player earned may be lost in any of them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "data/CBuildConfig.h"
#include "data/CPlayerNotices.h"
#include "data/CheckedFile.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScopedTempDir.h"

#ifdef HF_HURUFALL
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char kMarker[] = "FolderTestMarker";

// Starts the game on dataDir with extra arguments, as `user` when that is not 0 (we are root).
pid_t Launch(const std::string& dataDir, const std::string& logPath, const std::vector<std::string>& extra,
             uid_t user = 0, gid_t group = 0) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (log >= 0) {
    dup2(log, 1);
    dup2(log, 2);
  }
  if (user != 0 && (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(user) != 0)) _exit(126);
  std::vector<const char*> args = {HF_HURUFALL, "--headless", "--mute", "--data-dir", dataDir.c_str()};
  for (const std::string& arg : extra) args.push_back(arg.c_str());
  args.push_back(nullptr);
  execv(HF_HURUFALL, const_cast<char* const*>(args.data()));
  _exit(127);
}

// The exit status, or -1 when the process did not end within the limit (it is then killed).
int WaitFor(pid_t pid, std::chrono::seconds limit, bool* signalled = nullptr) {
  const auto deadline = Clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (signalled) *signalled = WIFSIGNALED(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True once some process holds the folder's lock (the game is up and owns it). Read from
// /proc/locks: taking the lock to try it would, for that moment, make the game a second run.
bool WaitUntilHeld(const std::string& dir, std::chrono::seconds limit) {
  struct stat info;
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    if (stat(dir.c_str(), &info) == 0) {
      std::ifstream locks("/proc/locks");
      const std::string inode = ":" + std::to_string(info.st_ino) + " ";
      for (std::string line; std::getline(locks, line);) {
        if (line.find("FLOCK") != std::string::npos && line.find(inode) != std::string::npos) return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

class DataFolderProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.valid());
    ASSERT_TRUE(CBuildConfig::Get().LoadFromFile(HF_ASSETS_DIR "/config/hurufall.json"));
    // The unprivileged runs must reach their folders.
    chmod(m_dir.path().c_str(), 0777);
  }

  // A data folder with one finished round, marked so that a new player's record shows.
  std::string PreparedDataDir(const std::string& name) {
    const std::string dir = m_dir.file(name);
    const int status = WaitFor(Launch(dir, Log(name + ".prepare"), {"--autoplay"}), std::chrono::seconds(60));
    EXPECT_EQ(status, 0) << hftest::ReadFile(Log(name + ".prepare"));
    engine::ValueMap record;
    EXPECT_TRUE(Load(dir, record));
    record[kMarker] = name;
    EXPECT_TRUE(WriteCheckedValueMapFile(dir + "/dat1.bin", CBuildConfig::Get().SaveKey(), record));
    return dir;
  }
  std::string Log(const std::string& name) const { return m_dir.file(name + ".log"); }

  static bool Load(const std::string& dir, engine::ValueMap& record) {
    record.clear();
    return ReadCheckedValueMapFile(dir + "/dat1.bin", CBuildConfig::Get().SaveKey(), record);
  }
  static int Rounds(const std::string& dir) {
    engine::ValueMap record;
    return Load(dir, record) ? record["TotalPlayGlobal"].asInt() : -1;
  }

  ScopedTempDir m_dir;
};

// While one run holds the folder, a second one says so on standard error and in the window, plays
// without saving and leaves the first run's file alone; once the first has ended, a new run saves
// again.
TEST_F(DataFolderProcessTest, ASecondRunOnTheSameFolderSavesNothingAndSaysSo) {
  const std::string dir = PreparedDataDir("shared");
  const int before = Rounds(dir);
  const std::string file = hftest::ReadFile(dir + "/dat1.bin");

  // Headless game time runs far ahead of the clock: the first run must outlive the second's start
  // however slow the machine, so it runs until the test ends it.
  const pid_t first = Launch(dir, Log("first"), {"--seconds", "86400"});
  ASSERT_TRUE(WaitUntilHeld(dir, std::chrono::seconds(20))) << hftest::ReadFile(Log("first"));
  const int second = WaitFor(Launch(dir, Log("second"), {"--autoplay"}), std::chrono::seconds(60));
  const std::string secondLog = hftest::ReadFile(Log("second"));
  EXPECT_EQ(second, 0) << secondLog;  // its round played to the end
  EXPECT_NE(secondLog.find("another hurufall is using the data folder"), std::string::npos) << secondLog;
  EXPECT_NE(secondLog.find(CPlayerNotices::Text(K_PLAYER_NOTICE::OTHER_INSTANCE)), std::string::npos);
  EXPECT_EQ(hftest::ReadFile(dir + "/dat1.bin"), file) << "the second run wrote the first one's file";

  kill(first, SIGTERM);
  EXPECT_EQ(WaitFor(first, std::chrono::seconds(20)), 0) << hftest::ReadFile(Log("first"));
  EXPECT_EQ(WaitFor(Launch(dir, Log("third"), {"--autoplay"}), std::chrono::seconds(60)), 0);
  EXPECT_EQ(Rounds(dir), before + 1) << "the folder is free again once the first run ended";
  EXPECT_EQ(hftest::ReadFile(Log("third")).find("another hurufall"), std::string::npos);
}

// SIGTERM and SIGINT end a headless run as closing the window does: in order, with status 0 and
// the record intact. A temporary file an earlier killed save left behind is gone, and the folder
// and the record are the player's alone.
TEST_F(DataFolderProcessTest, TermAndIntEndAHeadlessRunInOrder) {
  for (int signal : {SIGTERM, SIGINT}) {
    const std::string name = signal == SIGTERM ? "term" : "int";
    SCOPED_TRACE(name);
    const std::string dir = PreparedDataDir(name);
    chmod(dir.c_str(), 0755);
    hftest::WriteFile(dir + "/dat1.bin.tmp.99999", "left by a killed save");
    const pid_t pid = Launch(dir, Log(name), {"--seconds", "300"});
    ASSERT_TRUE(WaitUntilHeld(dir, std::chrono::seconds(20)));
    // Well into the boot screen, past the record's load.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    kill(pid, signal);
    bool signalled = false;
    EXPECT_EQ(WaitFor(pid, std::chrono::seconds(20), &signalled), 0) << hftest::ReadFile(Log(name));
    EXPECT_FALSE(signalled);
    engine::ValueMap record;
    ASSERT_TRUE(Load(dir, record));
    EXPECT_EQ(record[kMarker].asString(), name);
    EXPECT_FALSE(fs::exists(dir + "/dat1.bin.tmp.99999"));
    struct stat info;
    ASSERT_EQ(stat(dir.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((dir + "/dat1.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
}

// As an ordinary user: a save file that account cannot read is kept byte for byte (the run tells
// the player and saves nothing); a folder where every save fails tells the player once. Root
// reads and writes anything, so the runs give root up.
TEST_F(DataFolderProcessTest, AnUnreadableFileIsKeptAndFailedSavesAreTold) {
  uid_t user = geteuid();
  gid_t group = getegid();
  if (user == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "running as root with no unprivileged user (nobody) to run the game as";
    user = nobody->pw_uid;
    group = nobody->pw_gid;
  }
  struct Case {
    const char* name;
    mode_t fileMode, folderMode;
    K_PLAYER_NOTICE notice;
  } cases[] = {
      {"unreadable", 0000, 0700, K_PLAYER_NOTICE::SAVE_UNREADABLE},
      {"unwritable", 0600, 0500, K_PLAYER_NOTICE::SAVE_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = PreparedDataDir(c.name);
    const std::string before = hftest::ReadFile(dir + "/dat1.bin");
    for (const auto& entry : fs::recursive_directory_iterator(m_dir.path())) {
      lchown(entry.path().c_str(), user, group);
    }
    ASSERT_EQ(chmod((dir + "/dat1.bin").c_str(), c.fileMode), 0);
    ASSERT_EQ(chmod(dir.c_str(), c.folderMode), 0);
    const int status = WaitFor(Launch(dir, Log(std::string(c.name) + ".run"), {"--autoplay"}, user == geteuid() ? 0 : user, group),
                               std::chrono::seconds(60));
    chmod(dir.c_str(), 0700);
    chmod((dir + "/dat1.bin").c_str(), 0600);
    const std::string log = hftest::ReadFile(Log(std::string(c.name) + ".run"));
    ASSERT_NE(status, 126) << "could not change user";
    EXPECT_EQ(status, 0) << log;
    EXPECT_NE(log.find(CPlayerNotices::Text(c.notice)), std::string::npos) << log;
    EXPECT_EQ(hftest::ReadFile(dir + "/dat1.bin"), before);
    engine::ValueMap record;
    ASSERT_TRUE(Load(dir, record));
    EXPECT_EQ(record[kMarker].asString(), c.name);
    for (const auto& entry : fs::directory_iterator(dir)) {
      EXPECT_EQ(entry.path().filename(), "dat1.bin") << "nothing else written";
    }
  }
}

// What the player is told shows on the screen of the launched game, at the top of whatever screen
// is up, and goes again after a few seconds: a save file that cannot be read, a second run on the
// folder, and saves that fail (told at the first save point that fails, here a round's start).
TEST_F(DataFolderProcessTest, ThePlayerIsToldOnScreen) {
  uid_t user = 0;
  gid_t group = 0;
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "running as root with no unprivileged user (nobody) to run the game as";
    user = nobody->pw_uid;
    group = nobody->pw_gid;
  }
  auto script = [&](const std::string& name, const std::string& lead, K_PLAYER_NOTICE notice, bool goes) {
    const std::string text = CPlayerNotices::Text(notice);
    std::string steps = lead + "expect text " + text + "\n";
    if (goes) steps += "wait 8\nexpect no text " + text + "\n";
    hftest::WriteFile(m_dir.file(name + ".hf"), steps);
    return std::vector<std::string>{"--script", m_dir.file(name + ".hf")};
  };
  auto ownedBy = [&](const std::string& dir) {
    for (const auto& entry : fs::recursive_directory_iterator(dir)) lchown(entry.path().c_str(), user, group);
    lchown(dir.c_str(), user, group);
  };

  const std::string unreadable = PreparedDataDir("told-unreadable");
  ownedBy(unreadable);
  ASSERT_EQ(chmod((unreadable + "/dat1.bin").c_str(), 0), 0);
  EXPECT_EQ(WaitFor(Launch(unreadable, Log("told-unreadable.run"),
                           script("unreadable", "wait 0.5\n", K_PLAYER_NOTICE::SAVE_UNREADABLE, true), user, group),
                    std::chrono::seconds(60)),
            0)
      << hftest::ReadFile(Log("told-unreadable.run"));

  const std::string unwritable = PreparedDataDir("told-unwritable");
  ownedBy(unwritable);
  ASSERT_EQ(chmod(unwritable.c_str(), 0500), 0);
  EXPECT_EQ(WaitFor(Launch(unwritable, Log("told-unwritable.run"),
                           script("unwritable", "until ui_paket_soal_button_play.png\ntap ui_paket_soal_button_play.png\nwait 0.5\n",
                                  K_PLAYER_NOTICE::SAVE_FAILED, false),
                           user, group),
                    std::chrono::seconds(60)),
            0)
      << hftest::ReadFile(Log("told-unwritable.run"));
  chmod(unwritable.c_str(), 0700);

  const std::string shared = PreparedDataDir("told-shared");
  // As above: the first run lasts until the test ends it.
  const pid_t first = Launch(shared, Log("told-first"), {"--seconds", "86400"});
  ASSERT_TRUE(WaitUntilHeld(shared, std::chrono::seconds(20)));
  EXPECT_EQ(WaitFor(Launch(shared, Log("told-second"), script("second", "wait 0.5\n", K_PLAYER_NOTICE::OTHER_INSTANCE, true)),
                    std::chrono::seconds(60)),
            0)
      << hftest::ReadFile(Log("told-second"));
  kill(first, SIGTERM);
  EXPECT_EQ(WaitFor(first, std::chrono::seconds(20)), 0);
}

}  // namespace
#endif
