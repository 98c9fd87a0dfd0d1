// The save file "dat1.bin": what the record keeps across runs, the repairs of old records, damage
// starting a new player, and saves that are interrupted or refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "StreamTestHelpers.h"
#include "app/CAppData.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "data/CDataFolderLock.h"
#include "data/CPlayerNotices.h"
#include "data/CheckedFile.h"
#include "data/Utilities.h"
#include "tests/support/ScopedTempDir.h"

using engine::Value;
using engine::ValueMap;
using hftest::LogCapture;
using Bytes = std::vector<unsigned char>;

namespace {

constexpr int kNow = 1766448123;  // its float form is not exact: 1766448128

// Kinds as the file keeps them: a real may come back wider than it went in.
std::string KindOf(const Value& v) {
  switch (v.getType()) {
    case Value::Type::BOOLEAN: return "boolean";
    case Value::Type::INTEGER: return "integer";
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE: return "real";
    case Value::Type::STRING: return "text";
    case Value::Type::MAP: return "map";
    case Value::Type::VECTOR: return "list";
    case Value::Type::NONE: break;
  }
  return "none";
}

// Same keys, same kinds and same values, nested maps included.
void ExpectSameRecord(const ValueMap& expected, const ValueMap& actual, const std::string& where = "") {
  ASSERT_EQ(expected.size(), actual.size()) << where;
  for (const auto& [key, value] : expected) {
    auto it = actual.find(key);
    ASSERT_NE(it, actual.end()) << where << key;
    ASSERT_EQ(KindOf(value), KindOf(it->second)) << where << key;
    if (value.getType() == Value::Type::MAP) {
      ExpectSameRecord(value.asValueMap(), it->second.asValueMap(), where + key + "/");
    } else if (KindOf(value) == "real") {
      EXPECT_EQ(value.asDouble(), it->second.asDouble()) << where << key;
    } else {
      EXPECT_EQ(value, it->second) << where << key;
    }
  }
}

class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.valid());
    ASSERT_TRUE(CBuildConfig::Get().EnsureLoaded());
    SetCurrentDateTimeSource([] { return kNow; });
    m_app = std::make_unique<CAppData>();
    m_app->m_sWritablePath = m_dir.path() + "/";
    CAppDataAccessHelper::Establish(nullptr, m_app.get());
    CPlayerNotices::Reset();
  }
  void TearDown() override {
    CPlayerNotices::Reset();
    CAppDataAccessHelper::Clear();
    SetCurrentDateTimeSource(nullptr);
  }

  CCommonUserData& Record() { return m_app->m_cUserData.m_cCommonUserData; }
  std::string SavePath() const { return m_dir.file("dat1.bin"); }
  // A record as a later run would see it.
  std::unique_ptr<CCommonUserData> Reload() {
    auto record = std::make_unique<CCommonUserData>();
    record->LoadData();
    return record;
  }

  ScopedTempDir m_dir;
  std::unique_ptr<CAppData> m_app;
};

TEST_F(SaveFileTest, FirstLaunchKeepsTheNewPlayerAndWritesNothing) {
  const ValueMap fresh = Record().m_mData;
  LogCapture log;
  Record().LoadData();
  EXPECT_EQ(Record().m_mData, fresh);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_TRUE(hftest::FolderEntries(m_dir.path()).empty());
  Record().SaveData();
  EXPECT_EQ(hftest::FolderEntries(m_dir.path()), std::vector<std::string>{"dat1.bin"});
}

TEST_F(SaveFileTest, ValuesAndKindsSurviveASaveAndALoad) {
  CCommonUserData& record = Record();
  record.ModifyPlayerCoin(120);
  record.PaketSoalStarSet(7, 2);
  record.PaketSoalScoreSet(7, 340);
  record.SetSettingBGM(false);
  record.m_mData["PlayerFacebookName"] = "Siti <Nurhaliza> & \"teman\"";
  record.m_mData["PlayerGCMID"] = 4711;  // text at first, an integer once registered
  record.SaveData();

  auto loaded = Reload();
  EXPECT_EQ(loaded->GetPlayerCoin(), 120);
  EXPECT_EQ(loaded->PaketSoalStarGet(7), 2);
  EXPECT_EQ(loaded->PaketSoalScoreGet(7), 340);
  ExpectSameRecord(record.m_mData, loaded->m_mData);
  // The reset time as a 32-bit real: rounded, but the same number after the round trip.
  EXPECT_EQ(KindOf(loaded->m_mData["RewardedVideoTimer"]), "real");
  EXPECT_EQ(loaded->m_mData["RewardedVideoTimer"].asDouble(), static_cast<double>(static_cast<float>(kNow)));
}

TEST_F(SaveFileTest, LoadReplacesTheWholeMap) {
  Record().m_mData.erase("PlayerDiamond");
  Record().SaveData();
  CCommonUserData other;
  other.m_mData["LeftOver"] = 1;
  other.LoadData();
  EXPECT_EQ(other.m_mData.count("LeftOver"), 0u);
  EXPECT_EQ(other.m_mData.count("PlayerDiamond"), 0u) << "keys not in the file do not come back";
}

TEST_F(SaveFileTest, OldRecordsAreRepaired) {
  struct Case {
    bool signedIn;
    bool expectedAutoSign;
  };
  for (const Case& c : {Case{true, false}, Case{false, true}}) {
    CCommonUserData& record = Record();
    record.ResetData();
    for (const char* key : {"TutorialChallenge2Tiles", "TutorialChallenge3Tiles",
                            "TutorialChallenge4Tiles", "GameCenterAutoSign"}) {
      record.m_mData.erase(key);
    }
    record.m_mData["GameCenterSignedIn"] = c.signedIn;
    record.SaveData();

    auto loaded = Reload();
    for (const char* key : {"TutorialChallenge2Tiles", "TutorialChallenge3Tiles", "TutorialChallenge4Tiles"}) {
      EXPECT_EQ(loaded->m_mData[key], Value(false)) << key;
    }
    EXPECT_EQ(loaded->m_mData["GameCenterAutoSign"], Value(c.expectedAutoSign)) << c.signedIn;
  }
  // Keys that are there are left as they are.
  Record().m_mData["TutorialChallenge3Tiles"] = true;
  Record().m_mData["GameCenterSignedIn"] = true;
  Record().SetGameCenterAutoSign(true);
  Record().SaveData();
  auto loaded = Reload();
  EXPECT_EQ(loaded->m_mData["TutorialChallenge3Tiles"], Value(true));
  EXPECT_EQ(loaded->m_mData["GameCenterAutoSign"], Value(true));
}

TEST_F(SaveFileTest, ExperienceTablesFollowTheLoadedCurve) {
  Record().m_mData["ExpValueN"] = 250;
  Record().SaveData();
  CCommonUserData expected;
  expected.m_mData["ExpValueN"] = 250;
  expected.GenerateExpTable();
  auto loaded = Reload();
  EXPECT_EQ(loaded->m_vExpTotal, expected.m_vExpTotal);
  EXPECT_NE(loaded->m_vExpTotal, CCommonUserData().m_vExpTotal);
}

TEST_F(SaveFileTest, UnusableFilesStartANewPlayerAndStayOnDisk) {
  Record().ModifyPlayerCoin(500);
  Record().SaveData();
  const Bytes good = hftest::ReadWholeFile(SavePath());

  struct Case {
    const char* name;
    std::function<void()> spoil;
  };
  const std::vector<Case> cases = {
      {"truncated by one byte",
       [&] { hftest::WriteWholeFile(SavePath(), Bytes(good.begin(), good.end() - 1)); }},
      {"one byte changed",
       [&] {
         Bytes b = good;
         b[b.size() / 2] ^= 0x20;
         hftest::WriteWholeFile(SavePath(), b);
       }},
      {"written with the catalogue key",
       [&] {
         hftest::WriteWholeFile(SavePath(), {});
         Record().SaveValueMap(Record().m_mData, "dat1.bin");
       }},
      {"sealed, but not a property list",
       [&] { WriteCheckedTextFile(SavePath(), CBuildConfig::Get().SaveKey(), "<plist><dict><key>"); }},
      {"empty file", [&] { hftest::WriteWholeFile(SavePath(), {}); }},
  };
  for (const Case& c : cases) {
    c.spoil();
    const Bytes spoilt = hftest::ReadWholeFile(SavePath());
    LogCapture log;
    auto loaded = Reload();
    EXPECT_EQ(loaded->GetPlayerCoin(), 0) << c.name;
    EXPECT_EQ(loaded->PaketSoalStarGet(39), 0) << c.name;
    EXPECT_EQ(loaded->m_mData["GameCenterAutoSign"], Value(true)) << c.name;
    EXPECT_EQ(loaded->m_mData["PlayerHeartTime"], Value(kNow - 65100)) << c.name;
    EXPECT_FALSE(log.Lines().empty()) << c.name;
    EXPECT_EQ(hftest::ReadWholeFile(SavePath()), spoilt) << c.name << ": loading writes nothing";
  }
  {
    LogCapture log;
    hftest::WriteWholeFile(SavePath(), Bytes(good.begin(), good.end() - 1));
    Reload();
    EXPECT_TRUE(log.Has("Failed to check hash value for " + SavePath()));
  }
}

TEST_F(SaveFileTest, CatalogueFilesUseTheCatalogueKey) {
  ValueMap list{{"1", ValueMap{{"name", "Hewan"}}}};
  Record().SaveValueMap(list, "category_list.bin");
  ValueMap back;
  engine::setLogQuiet(true);
  EXPECT_FALSE(ReadCheckedValueMapFile(m_dir.file("category_list.bin"), CBuildConfig::Get().SaveKey(), back));
  engine::setLogQuiet(false);
  ASSERT_TRUE(ReadCheckedValueMapFile(m_dir.file("category_list.bin"), CBuildConfig::Get().CatalogueKey(), back));
  EXPECT_EQ(back, list);
}

TEST_F(SaveFileTest, UnwritableFolderLeavesTheOldFileIntact) {
  Record().ModifyPlayerCoin(10);
  Record().SaveData();
  const Bytes before = hftest::ReadWholeFile(SavePath());
  ASSERT_EQ(chmod(m_dir.path().c_str(), 0555), 0);
  // Root ignores folder permissions, so the saving child gives up root first.
  int status = hftest::RunInChild([&] {
    engine::setLogQuiet(true);
    if (geteuid() == 0) {
      passwd* nobody = getpwnam("nobody");
      if (nobody == nullptr || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) return 3;
    }
    Record().ModifyPlayerCoin(90);
    Record().SaveData();
    return 0;
  });
  chmod(m_dir.path().c_str(), 0700);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(hftest::ReadWholeFile(SavePath()), before);
  EXPECT_EQ(hftest::FolderEntries(m_dir.path()), std::vector<std::string>{"dat1.bin"});
  EXPECT_EQ(Reload()->GetPlayerCoin(), 10);
}

// A file that is there but cannot be opened or read is no damaged file: it may hold everything
// the player earned. The run plays a new record, tells the player, and never saves over it.
TEST_F(SaveFileTest, AFileThatCannotBeReadIsKeptAndNeverSavedOver) {
  Record().ModifyPlayerCoin(700);
  Record().SaveData();
  const Bytes good = hftest::ReadWholeFile(SavePath());
  struct Case {
    const char* name;
    std::function<void()> make;
    bool asOtherUser;
  };
  const std::vector<Case> cases = {
      // Root reads any file, so this one is read by a child that gave root up.
      {"mode 000",
       [&] {
         hftest::WriteWholeFile(SavePath(), good);
         ASSERT_EQ(chmod(SavePath().c_str(), 0), 0);
       },
       true},
      {"a directory", [&] { ASSERT_EQ(mkdir(SavePath().c_str(), 0700), 0); }, false},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(SavePath().c_str(), 0600), 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(SavePath().c_str());
    c.make();
    if (c.asOtherUser && geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      if (nobody == nullptr) GTEST_SKIP() << "no unprivileged user to read the file as";
      ASSERT_EQ(chown(m_dir.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
      ASSERT_EQ(chown(SavePath().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    const int status = hftest::RunInChild([&] {
      engine::setLogQuiet(true);
      if (c.asOtherUser && geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) return 3;
      }
      CCommonUserData record;
      record.ModifyPlayerCoin(5);
      record.LoadData();  // must not block on the FIFO either
      if (record.GetPlayerCoin() != 0) return 4;  // a new player's record
      if (!record.m_bSaveFileUnreadable || record.IsSavingAllowed()) return 5;
      if (!CPlayerNotices::WasPosted(K_PLAYER_NOTICE::SAVE_UNREADABLE)) return 6;
      record.ModifyPlayerCoin(40);
      record.SaveData();
      return 0;
    });
    chown(m_dir.path().c_str(), 0, 0);
    EXPECT_EQ(status, 0);
    chmod(SavePath().c_str(), 0600);
    if (std::string(c.name) == "mode 000") {
      EXPECT_EQ(hftest::ReadWholeFile(SavePath()), good);
      EXPECT_EQ(Reload()->GetPlayerCoin(), 700) << "readable again, the file gives the player back";
    }
    EXPECT_EQ(hftest::FolderEntries(m_dir.path()), std::vector<std::string>{"dat1.bin"}) << "nothing written";
    rmdir(SavePath().c_str());
  }
}

// A damaged file still starts a new record, but a copy of it stays beside the new one (the
// newest three), so a later save never destroys the only copy of what the player earned.
TEST_F(SaveFileTest, ADamagedFileIsKeptBesideTheNewRecord) {
  Record().ModifyPlayerCoin(300);
  Record().SaveData();
  Bytes spoilt = hftest::ReadWholeFile(SavePath());
  spoilt[spoilt.size() / 2] ^= 0x01;
  for (int run = 0; run < 5; ++run) {
    hftest::WriteWholeFile(SavePath(), spoilt);
    SetCurrentDateTimeSource([run] { return kNow + run; });
    engine::setLogQuiet(true);
    auto loaded = Reload();
    engine::setLogQuiet(false);
    EXPECT_EQ(loaded->GetPlayerCoin(), 0);
    EXPECT_TRUE(loaded->IsSavingAllowed()) << "a damaged file is replaced at the next save";
    EXPECT_EQ(hftest::ReadWholeFile(m_dir.file("dat1.bin.damaged-" + std::to_string(kNow + run))), spoilt);
  }
  EXPECT_TRUE(CPlayerNotices::WasPosted(K_PLAYER_NOTICE::SAVE_DAMAGED));
  EXPECT_EQ(hftest::FolderEntries(m_dir.path()),
            (std::vector<std::string>{"dat1.bin", "dat1.bin.damaged-" + std::to_string(kNow + 2),
                                      "dat1.bin.damaged-" + std::to_string(kNow + 3),
                                      "dat1.bin.damaged-" + std::to_string(kNow + 4)}));
}

// The temporary file of a save is created new, never through a link planted at its name, and
// the saved file and its folder are the player's alone.
TEST_F(SaveFileTest, TheTemporaryFileNeverFollowsALinkAndTheFileIsThePlayersAlone) {
  const std::string target = m_dir.file("elsewhere");
  hftest::WriteWholeFile(target, {'k', 'e', 'e', 'p'});
  const std::string temporary = SavePath() + ".tmp." + std::to_string(getpid());
  ASSERT_EQ(symlink(target.c_str(), temporary.c_str()), 0);
  Record().ModifyPlayerCoin(12);
  Record().SaveData();
  EXPECT_EQ(hftest::ReadWholeFile(target), (Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(Reload()->GetPlayerCoin(), 12);
  struct stat info;
  EXPECT_NE(lstat(temporary.c_str(), &info), 0) << "the planted link is gone";
  ASSERT_EQ(stat(SavePath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_FALSE(CPlayerNotices::WasPosted(K_PLAYER_NOTICE::SAVE_FAILED));
}

TEST_F(SaveFileTest, StaleTemporaryFilesOfKilledSavesAreRemoved) {
  for (const char* name : {"dat1.bin.tmp.4242", "category_list.bin.tmp.17", "dat1.bin", "notes.tmp.txt", "x.tmp."}) {
    hftest::WriteWholeFile(m_dir.file(name), {'x'});
  }
  EXPECT_EQ(RemoveStaleTemporaryFiles(m_dir.path()), 2);
  EXPECT_EQ(hftest::FolderEntries(m_dir.path()), (std::vector<std::string>{"dat1.bin", "notes.tmp.txt", "x.tmp."}));
}

// Every save failing (here the folder is gone) tells the player once, not at every save point.
TEST_F(SaveFileTest, FailedSavesTellThePlayerOnce) {
  m_app->m_sWritablePath = m_dir.file("gone") + "/";
  engine::setLogQuiet(true);
  Record().SaveData();
  Record().SaveData();
  engine::setLogQuiet(false);
  K_PLAYER_NOTICE notice;
  ASSERT_TRUE(CPlayerNotices::TakeNext(notice));
  EXPECT_EQ(notice, K_PLAYER_NOTICE::SAVE_FAILED);
  EXPECT_FALSE(CPlayerNotices::TakeNext(notice));
}

// One run at a time holds the data folder; a second one may not save there.
TEST_F(SaveFileTest, ASecondHolderOfTheDataFolderSavesNothing) {
  ASSERT_EQ(chmod(m_dir.path().c_str(), 0755), 0);
  ASSERT_EQ(CDataFolderLock::Acquire(m_dir.path()), CDataFolderLock::EResult::HELD);
  struct stat info;
  ASSERT_EQ(stat(m_dir.path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "narrowed to the player alone";
  const int status = hftest::RunInChild([&] {
    engine::setLogQuiet(true);
    if (CDataFolderLock::Acquire(m_dir.path()) != CDataFolderLock::EResult::HELD_ELSEWHERE) return 4;
    CCommonUserData record;
    record.ModifyPlayerCoin(9);
    record.SaveData();
    ValueMap list;
    record.SaveValueMap(list, "category_list.bin");
    return record.IsSavingAllowed() ? 5 : 0;
  });
  CDataFolderLock::Release();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(hftest::FolderEntries(m_dir.path()).empty());
  // Made when missing, parents too.
  ASSERT_EQ(CDataFolderLock::Acquire(m_dir.file("a/b/files/")), CDataFolderLock::EResult::HELD);
  CDataFolderLock::Release();
  ASSERT_EQ(stat(m_dir.file("a/b/files").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// A child saves a growing record over and over and is killed at random moments. However the
// kill falls, the next run must find the last record it finished saving or the one it was
// saving, never a damaged file that would start the player over.
TEST_F(SaveFileTest, KilledWhileSavingLosesAtMostTheSaveInProgress) {
  std::mt19937 random(20261223);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
  int lastCoin = 0, kills = 0, savesSeen = 0;
  while (kills < 200 && std::chrono::steady_clock::now() < deadline) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      engine::setLogQuiet(true);
      CCommonUserData record;
      record.LoadData();
      for (int i = 0; i < 1000000; ++i) {
        int coin = record.GetPlayerCoin() + 1;
        record.m_mData["PlayerCoin"] = coin;
        // Grows to about 1500 entries, so the file's length keeps changing.
        record.m_mData["Grow" + std::to_string(coin % 1500)] = std::string(coin % 37, 'g');
        record.SaveData();
        if (write(fds[1], &coin, sizeof coin) != sizeof coin) _exit(1);
      }
      _exit(0);
    }
    close(fds[1]);
    // Once the child is into its loop (its first save is reported), kill it a random while
    // later: most of the loop is saving, so most kills land inside a save.
    pollfd ready{fds[0], POLLIN, 0};
    poll(&ready, 1, 5000);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 10000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ++kills;

    int coin = 0, reported = lastCoin;
    while (read(fds[0], &coin, sizeof coin) == sizeof coin) {
      reported = coin;
      ++savesSeen;
    }
    close(fds[0]);

    LogCapture log;
    auto loaded = Reload();
    const int found = loaded->GetPlayerCoin();
    ASSERT_TRUE(found == reported || found == reported + 1)
        << "after kill " << kills << ": file holds " << found << ", last finished save " << reported;
    ASSERT_TRUE(log.Lines().empty()) << log.Lines().front();
    lastCoin = found;
  }
  EXPECT_GE(savesSeen, kills) << "every child should have saved before it was killed";
  RecordProperty("kills", kills);
  RecordProperty("saves", savesSeen);
}

}  // namespace
