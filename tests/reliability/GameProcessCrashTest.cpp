// The game binary, killed with SIGKILL while it saves, hundreds of times: the save file must
// always load, as the last record written or the one before, never as a new player's. A full
// disk and a folder the game may not write leave the old file as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/CBuildConfig.h"
#include "data/CheckedFile.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScopedTempDir.h"

#ifdef HF_HURUFALL
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char kMarker[] = "CrashTestMarker";

struct LaunchLimits {
  long m_lFileSizeLimit = -1;  // RLIMIT_FSIZE in bytes, or none
  uid_t m_iUser = 0;           // run as this user (when we are root), or as ourselves
};

// Starts one headless autoplay run of the game on dataDir; its output goes to logPath.
pid_t Launch(const std::string& dataDir, const std::string& logPath, const LaunchLimits& limits = {}) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (log >= 0) {
    dup2(log, 1);
    dup2(log, 2);
  }
  if (limits.m_lFileSizeLimit >= 0) {
    // A write past the limit then fails with EFBIG instead of killing the process: a full disk.
    signal(SIGXFSZ, SIG_IGN);
    rlimit size{static_cast<rlim_t>(limits.m_lFileSizeLimit), static_cast<rlim_t>(limits.m_lFileSizeLimit)};
    setrlimit(RLIMIT_FSIZE, &size);
  }
  if (limits.m_iUser != 0 && (setgid(limits.m_iUser) != 0 || setuid(limits.m_iUser) != 0)) _exit(126);
  execl(HF_HURUFALL, HF_HURUFALL, "--headless", "--autoplay", "--mute", "--data-dir", dataDir.c_str(),
        static_cast<char*>(nullptr));
  _exit(127);
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

class GameProcessCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.valid());
    ASSERT_TRUE(CBuildConfig::Get().LoadFromFile(HF_ASSETS_DIR "/config/hurufall.json"));
  }

  // A data folder with a finished run's record, marked so that a new player's record shows.
  std::string PreparedDataDir(const std::string& name) {
    const std::string dir = m_dir.file(name);
    const pid_t pid = Launch(dir, m_dir.file(name + ".log"));
    const int status = Wait(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << hftest::ReadFile(m_dir.file(name + ".log"));
    engine::ValueMap record;
    EXPECT_TRUE(ReadCheckedValueMapFile(dir + "/dat1.bin", CBuildConfig::Get().SaveKey(), record));
    record[kMarker] = name;
    EXPECT_TRUE(WriteCheckedValueMapFile(dir + "/dat1.bin", CBuildConfig::Get().SaveKey(), record));
    return dir;
  }

  static bool Load(const std::string& dir, engine::ValueMap& record) {
    record.clear();
    return ReadCheckedValueMapFile(dir + "/dat1.bin", CBuildConfig::Get().SaveKey(), record);
  }
  static int Plays(engine::ValueMap& record) { return record["TotalPlayGlobal"].asInt(); }

  ScopedTempDir m_dir;
};

// Lanes of runs side by side, each on its own folder. Most kills are timed from the moment the
// game starts a save (so they land inside one); the rest at any moment.
TEST_F(GameProcessCrashTest, KilledAtAnyMomentTheSaveLoadsAsTheLastOrThePreviousRecord) {
  constexpr int kLanes = 4;
  constexpr int kKillsPerLane = 60;
  const auto deadline = Clock::now() + std::chrono::seconds(75);

  struct LaneResult {
    // Of the killed runs: those that kept the round's new record and those that kept the one before.
    int kills = 0, inSave = 0, advanced = 0, previous = 0;
    std::string failure;
  };
  std::vector<LaneResult> results(kLanes);
  std::vector<std::string> dirs;
  for (int lane = 0; lane < kLanes; ++lane) dirs.push_back(PreparedDataDir("lane" + std::to_string(lane)));
  ASSERT_FALSE(HasFailure());

  auto runLane = [&](int lane) {
    LaneResult& result = results[lane];
    const std::string& dir = dirs[lane];
    std::mt19937 random(static_cast<unsigned>(lane * 7919 + time(nullptr)));
    engine::ValueMap record;
    Load(dir, record);
    int plays = Plays(record);
    while (result.kills < kKillsPerLane && Clock::now() < deadline && result.failure.empty()) {
      const int watch = inotify_init1(IN_NONBLOCK);
      // A save shows as its temporary file being made, or (for a game writing in place) as the
      // save file itself being written.
      inotify_add_watch(watch, dir.c_str(), IN_CREATE | IN_MODIFY);
      const pid_t pid = Launch(dir, m_dir.file("lane" + std::to_string(lane) + ".log"));
      const bool timedOnSave = random() % 4 != 0;
      // Which save of the run to hit (there is one at the round's end and one back home), and
      // how far into it.
      const int saveToHit = 1 + static_cast<int>(random() % 2);
      const auto delay = std::chrono::microseconds(random() % 3000);
      const auto anyMoment = Clock::now() + std::chrono::microseconds(random() % 1200000);
      int savesSeen = 0;
      bool ended = false, killed = false;
      while (!ended && !killed) {
        char events[4096];
        ssize_t length;
        while ((length = read(watch, events, sizeof events)) > 0) {
          for (char* at = events; at < events + length;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0) {
              const bool created = (event->mask & IN_CREATE) != 0;
              savesSeen += created ? std::strncmp(event->name, "dat1.bin.tmp", 12) == 0
                                   : std::strcmp(event->name, "dat1.bin") == 0;
            }
            at += sizeof(inotify_event) + event->len;
          }
        }
        if (timedOnSave ? savesSeen >= saveToHit : Clock::now() >= anyMoment) {
          if (timedOnSave) std::this_thread::sleep_for(delay);
          killed = kill(pid, SIGKILL) == 0;
          result.inSave += timedOnSave;
        }
        int status = 0;
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended && !killed) std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      if (!ended) Wait(pid);
      close(watch);
      result.kills += killed;

      if (!Load(dir, record)) {
        result.failure = "kill " + std::to_string(result.kills) + " left a save file that does not load";
      } else if (record[kMarker].asString() != "lane" + std::to_string(lane)) {
        result.failure = "kill " + std::to_string(result.kills) + " left a new player's record";
      } else if (Plays(record) != plays && Plays(record) != plays + 1) {
        result.failure = "kill " + std::to_string(result.kills) + ": rounds went from " + std::to_string(plays) +
                         " to " + std::to_string(Plays(record));
      }
      // A run that ended on its own before its kill says nothing about a kill.
      result.advanced += killed && Plays(record) == plays + 1;
      result.previous += killed && Plays(record) == plays;
      plays = Plays(record);
    }
  };
  std::vector<std::thread> lanes;
  for (int lane = 0; lane < kLanes; ++lane) lanes.emplace_back(runLane, lane);
  for (std::thread& lane : lanes) lane.join();

  int kills = 0, inSave = 0, advanced = 0, previous = 0;
  for (const LaneResult& result : results) {
    EXPECT_TRUE(result.failure.empty()) << result.failure;
    kills += result.kills;
    inSave += result.inSave;
    advanced += result.advanced;
    previous += result.previous;
  }
  // Enough kills to mean something (the lanes stop at their count or the deadline), and some that came after a round's save: both the last and
  // the previous record were seen.
  EXPECT_GE(kills, 50);  // about 240 in a plain build; fewer under the sanitizers
  EXPECT_GT(advanced, 0);
  EXPECT_GT(previous, 0);
  RecordProperty("kills", kills);
  RecordProperty("kills_in_save", inSave);
  RecordProperty("rounds_kept", advanced);
}

// A disk that takes no more bytes, or a folder the game may not write: the run may fail its
// saves, but the file it started with stays byte for byte.
TEST_F(GameProcessCrashTest, AFullDiskOrAnUnwritableFolderLeavesTheOldFileIntact) {
  struct Case {
    const char* name;
    bool fullDisk;
  } cases[] = {{"fulldisk", true}, {"readonly", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = PreparedDataDir(c.name);
    const std::string before = hftest::ReadFile(dir + "/dat1.bin");
    ASSERT_FALSE(before.empty());
    LaunchLimits limits;
    if (c.fullDisk) {
      // Smaller than any save file: every save runs out of room part way.
      limits.m_lFileSizeLimit = static_cast<long>(before.size() / 2);
    } else {
      // Root writes anywhere, so the game runs as an ordinary user there.
      if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        limits.m_iUser = nobody->pw_uid;
        chmod(m_dir.path().c_str(), 0755);
        // The folder and the record are the player's (0700, 0600): the user who cannot write
        // the folder owns them, so the file still reads.
        ASSERT_EQ(chown(dir.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        ASSERT_EQ(chown((dir + "/dat1.bin").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
      }
      ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    }
    const pid_t pid = Launch(dir, m_dir.file(std::string(c.name) + ".run.log"), limits);
    const int status = Wait(pid);
    chmod(dir.c_str(), 0755);
    EXPECT_TRUE(WIFEXITED(status)) << "the game died on the failed saves: " << hftest::ReadFile(m_dir.file(std::string(c.name) + ".run.log"));
    EXPECT_NE(WEXITSTATUS(status), 126) << "could not change user";
    EXPECT_EQ(hftest::ReadFile(dir + "/dat1.bin"), before);
    engine::ValueMap record;
    EXPECT_TRUE(Load(dir, record));
    EXPECT_EQ(record[kMarker].asString(), c.name);
    // No half-written temporary file stays behind to fill the disk further.
    for (const auto& entry : fs::directory_iterator(dir)) {
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
  }
}

}  // namespace
#endif
