// The desktop host (host/java) in a real JVM, driven the way the game drives it: frames call
// AdMobX::update on this (the rendering) thread, the player record is the bridges' delegate, and
// a loopback server stands in for the Graph API.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CRecordWiring.h"
#include "bridges/AdMobX.h"
#include "bridges/AnalyticsX.h"
#include "bridges/CDesktopJavaHost.h"
#include "bridges/FacebookX.h"
#include "bridges/GameCenterX.h"
#include "bridges/ViralX.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/EmbeddedJvm.h"  // the leak settings
#include "tests/support/JavaCalls.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/MainThreadPump.h"
#include "tests/support/ScopedTempDir.h"

HF_EMBEDDED_JVM_LEAK_SETTINGS()

namespace {

using javacall::Call;
using Response = LoopbackHttpServer::Response;

constexpr const char* kDevToken = "tok-dev-desktop";
constexpr const char* kHost = "com/korvu/desktop/DesktopHost";

// The host runs as the game runs it (CDesktopJavaHost). Its browser is a script that writes each
// argument it gets on a line of its own.
class DesktopHostJvm : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(dir.valid());
    const std::string browser = dir.file("browser.sh");
    std::ofstream(browser) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << opened() << "'; done\n";
    ::chmod(browser.c_str(), 0755);
    CDesktopJavaHost::Settings settings{HF_JVM_LIBRARY, HF_JNI_TEST_CLASSES, {}};
    settings.options = {"-Dhurufall.host.browser=" + browser, std::string("-Dhurufall.host.facebook.token=") + kDevToken,
                        "-Dhurufall.host.facebook.id=100000000000001", "-Dhurufall.host.video.delay=2"};
    ASSERT_FALSE(CDesktopJavaHost::Start({"/nonexistent/libjvm.so", HF_JNI_TEST_CLASSES, {}}));
    ASSERT_TRUE(CDesktopJavaHost::Start(settings));
    EXPECT_TRUE(CDesktopJavaHost::IsRunning());
    EXPECT_FALSE(CDesktopJavaHost::Start(settings));  // one VM per process
  }
  void TearDown() override { CDesktopJavaHost::Stop(); }
  std::string opened() const { return dir.file("opened.txt"); }
  ScopedTempDir dir;
};

DesktopHostJvm* const g_jvm = static_cast<DesktopHostJvm*>(::testing::AddGlobalTestEnvironment(new DesktopHostJvm));

std::vector<std::string> HostLog() { return javacall::TakeStringArray(Call('L', kHost, "takeLog", "()[Ljava/lang/String;").l); }

// Passes each ad event on to the record, noting its name and the thread it came on.
class WatchingDelegate : public AdMobXDelegate {
 public:
  explicit WatchingDelegate(CCommonUserData* record) : m_pRecord(record) {}
  std::vector<std::string> events;
  std::vector<std::thread::id> threads;
  void Note(const char* name) {
    events.push_back(name);
    threads.push_back(std::this_thread::get_id());
  }
  void AdMobRewardedVideoDidReceiveAd() override { Note("ready"), m_pRecord->AdMobRewardedVideoDidReceiveAd(); }
  void AdMobRewardedVideoDidOpen() override { Note("open"), m_pRecord->AdMobRewardedVideoDidOpen(); }
  void AdMobRewardedVideoDidStartPlaying() override { Note("start"), m_pRecord->AdMobRewardedVideoDidStartPlaying(); }
  void AdMobRewardedVideoDidClose() override { Note("close"), m_pRecord->AdMobRewardedVideoDidClose(); }
  void AdMobRewardedVideoDidReward(const char* type, int amount) override {
    Note("reward");
    m_pRecord->AdMobRewardedVideoDidReward(type, amount);
  }
  void AdMobRewardedVideoDidFailToLoadWithError(const char*) override { Note("failed"); }

 private:
  CCommonUserData* m_pRecord;
};

class DesktopHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CRecordWiring::Install();  // the record reaches the bridges as in the game
    ASSERT_TRUE(m_dir.valid());
    engine::FileUtils::destroyInstance();
    engine::FileUtils::getInstance()->setWritablePath(m_dir.file("files/"));
    std::filesystem::create_directories(m_dir.file("files"));
    m_record = std::make_unique<CCommonUserData>();
    CAppDataAccessHelper::m_pcCommonUserData = m_record.get();
    // A fresh host side for the ads: nothing requested, nothing ready.
    AdMobX::purgeAdMobX();
    m_record->Establish();
    HostLog();
  }
  void TearDown() override {
    engine::HttpClient::destroyInstance();
    FacebookX::sharedFacebookX()->logout();
    FacebookX::purgeFacebookX();
    AdMobX::sharedAdMobX()->m_pDelegate = nullptr;
    CAppDataAccessHelper::m_pcCommonUserData = nullptr;
    m_record.reset();
    engine::FileUtils::destroyInstance();
  }
  // Frames of 1/60 s, as the game's loop steps them.
  void Frames(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) AdMobX::sharedAdMobX()->update(1.0f / 60.0f);
  }
  // Requests a video and waits (in game time) until it is ready.
  void VideoReady() {
    AdMobX::sharedAdMobX()->requestRewardedVideo();
    Frames(1.9f);
    EXPECT_FALSE(AdMobX::sharedAdMobX()->isRewardedVideoReady());  // a few seconds, not at once
    Frames(0.2f);
    ASSERT_TRUE(AdMobX::sharedAdMobX()->isRewardedVideoReady());
  }

  ScopedTempDir m_dir;
  std::unique_ptr<CCommonUserData> m_record;
};

TEST_F(DesktopHostTest, ARewardedVideoPaysOnceOnTheRenderingThread) {
  WatchingDelegate watch(m_record.get());
  AdMobX::sharedAdMobX()->m_pDelegate = &watch;
  VideoReady();
  const int coins = m_record->GetPlayerCoin();
  m_record->RewardedVideoTrigger(K_VIDEO_REWARD_COIN);
  EXPECT_FALSE(AdMobX::sharedAdMobX()->isRewardedVideoReady());
  Frames(0.4f);
  EXPECT_EQ(watch.events, (std::vector<std::string>{"ready", "open"}));  // it takes its time
  Frames(4.0f);
  EXPECT_EQ(watch.events, (std::vector<std::string>{"ready", "open", "start", "reward", "close"}));
  for (std::thread::id id : watch.threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(m_record->GetPlayerCoin(), coins + 25);
  EXPECT_EQ(m_record->GetRewardedVideoCount(), 5);
  {
    CCommonUserData saved;
    saved.LoadData();
    EXPECT_EQ(saved.GetPlayerCoin(), coins + 25);
  }
  // The close asked for the next video, which becomes ready in its turn.
  Frames(2.1f);
  EXPECT_TRUE(AdMobX::sharedAdMobX()->isRewardedVideoReady());
  EXPECT_EQ(watch.events.back(), "ready");
  EXPECT_EQ(m_record->GetPlayerCoin(), coins + 25);
}

TEST_F(DesktopHostTest, AVideoClosedAfterItStartedPaysOnClose) {
  Call('V', "com/korvu/AdMobX/AdMobXBridge", "setSendsReward", "(Z)V", JNI_FALSE);
  WatchingDelegate watch(m_record.get());
  AdMobX::sharedAdMobX()->m_pDelegate = &watch;
  VideoReady();
  const int coins = m_record->GetPlayerCoin();
  m_record->RewardedVideoTrigger(K_VIDEO_REWARD_COIN);
  Frames(4.5f);
  Call('V', "com/korvu/AdMobX/AdMobXBridge", "setSendsReward", "(Z)V", JNI_TRUE);
  ASSERT_GE(watch.events.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(watch.events.begin(), watch.events.begin() + 4),
            (std::vector<std::string>{"ready", "open", "start", "close"}));
  EXPECT_EQ(m_record->GetPlayerCoin(), coins + 25);

  // Showing with nothing ready is reported as a failure and pays nothing.
  AdMobX::sharedAdMobX()->showRewardedVideo();
  EXPECT_EQ(watch.events.back(), "failed");
  Frames(5.0f);
  EXPECT_EQ(m_record->GetPlayerCoin(), coins + 25);
}

TEST_F(DesktopHostTest, TheDevelopmentFacebookLoginGoesThroughTheGraphStandIn) {
  LoopbackHttpServer graph;
  ASSERT_TRUE(graph.start());
  graph.handle("/graph/me", [](const LoopbackHttpServer::Request& r) {
    if (r.formField("access_token", true) != kDevToken) return Response::json(R"({"error":"bad token"})", 400);
    return Response::json(R"({"id":"100000000000001","name":"Pemain Desktop","gender":"male"})");
  });
  ASSERT_TRUE(CBuildConfig::Get().EnsureLoaded());
  const std::string previous = CBuildConfig::Get().GraphApiUrl();
  CBuildConfig::Get().SetGraphApiUrl(graph.url("/graph/"));

  const int coins = m_record->GetPlayerCoin();
  m_record->PokeLoginFacebook();
  ASSERT_TRUE(pumpMainThreadUntil([&] { return m_record->GetPlayerFacebookID() == "100000000000001"; }));
  EXPECT_EQ(m_record->GetPlayerFacebookUsername(), "Pemain.Desktop");
  EXPECT_EQ(m_record->GetPlayerFacebookToken(), kDevToken);
  EXPECT_EQ(m_record->GetPlayerCoin(), coins + 300);
  EXPECT_EQ(FacebookX::sharedFacebookX()->getFBId(), "100000000000001");
  for (const std::string& line : HostLog()) EXPECT_EQ(line.find(kDevToken), std::string::npos) << line;

  // No invites on the desktop: those host methods do not exist, so the calls do nothing.
  int answers = 0;
  ERRORQX::CODE code = ERRORQX::SUCCESS;
  FacebookX::sharedFacebookX()->openInviteDialog();
  FacebookX::sharedFacebookX()->sendRequests(FacebookX::EREQUEST_INVITE, "Ayo main", "", [&](ERRORQX::CODE c, const Json::Value*, void*) {
    ++answers;
    code = c;
  });
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(code, ERRORQX::INVALID_REQUEST);
  CBuildConfig::Get().SetGraphApiUrl(previous);
}

TEST_F(DesktopHostTest, PlayGamesAnalyticsAndSharingAnswerOrLog) {
  GameCenterX* games = GameCenterX::sharedGameCenterX();
  EXPECT_TRUE(games->isReady());
  games->signIn();
  EXPECT_TRUE(m_record->m_mData["GameCenterSignedIn"].asBool());
  games->signOut();
  EXPECT_FALSE(m_record->m_mData["GameCenterSignedIn"].asBool());
  m_record->SetGameCenterSignedIn(true);
  games->reSignIn();
  AnalyticsX::sharedAnalyticsX()->reportEvent("title", "button", "video ads", "");
  ViralX::sharedViralX()->shareScore("Skorku 120!");
  ViralX::sharedViralX()->triggerNotification("Hati sudah penuh", 3);
  std::vector<std::string> log = HostLog();
  for (const char* expected : {"games: signed in", "games: signed out", "analytics: title / button / video ads / ",
                               "notification 3: Hati sudah penuh"}) {
    EXPECT_NE(std::find(log.begin(), log.end(), expected), log.end()) << expected;
  }
  EXPECT_EQ(std::count(log.begin(), log.end(), "games: signed in"), 2);  // and again at the re-sign-in
  EXPECT_NE(std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("share: Skorku 120!", 0) == 0; }),
            log.end());
}

TEST_F(DesktopHostTest, OnlyWebAddressesReachTheBrowserEachAsOneArgument) {
  std::filesystem::remove(g_jvm->opened());
  ViralX::sharedViralX()->goToSite("https://example.org/paket?id=3&x=a%20b;true");
  ViralX::sharedViralX()->goToSite("file:///etc/passwd");
  // The host checks again, whoever calls it.
  for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "http://", "--help"}) {
    javacall::JText text(address);
    Call('V', "com/korvu/ViralX/ViralXBridge", "goToSite", "(Ljava/lang/String;)V", text.ref);
  }
  auto readOpened = [] {
    std::ifstream in(g_jvm->opened());
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  ASSERT_TRUE(pumpMainThreadUntil([&] { return !readOpened().empty(); }, std::chrono::seconds(10)));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // anything else would have come by now
  EXPECT_EQ(readOpened(), "https://example.org/paket?id=3&x=a%20b;true\n");
}

}  // namespace
