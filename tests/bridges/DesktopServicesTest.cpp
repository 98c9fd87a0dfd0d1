// The desktop services behind the bridges, called the way the game calls them (through AdMobX,
// FacebookX, GameCenterX, ViralX) and answered through the host functions the phone host's natives
// call: the rewarded video's timers and its scripted events, the Facebook login against a real
// development server and its failure paths, Play Games, shares written to a file, and web pages
// handed to a browser program (only http and https, as one argument).
#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bridges/AdMobX.h"
#include "bridges/CDesktopServices.h"
#include "bridges/DesktopBrowser.h"
#include "bridges/FacebookX.h"
#include "bridges/GameCenterX.h"
#include "bridges/ViralX.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/MainThreadPump.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScopedTempDir.h"

namespace {

// Writes each event down as a short text, so one comparison of the whole list checks order, count
// and arguments together.
struct VideoEvents : AdMobXDelegate {
  std::vector<std::string> seen;
  void AdMobRewardedVideoDidReceiveAd() override { seen.push_back("ready"); }
  void AdMobRewardedVideoDidOpen() override { seen.push_back("open"); }
  void AdMobRewardedVideoDidStartPlaying() override { seen.push_back("start"); }
  void AdMobRewardedVideoDidReward(const char* type, int amount) override {
    seen.push_back(std::string("reward ") + type + " " + std::to_string(amount));
  }
  void AdMobRewardedVideoDidClose() override { seen.push_back("close"); }
  void AdMobRewardedVideoDidFailToLoadWithError(const char* error) override {
    seen.push_back(std::string("fail ") + error);
  }
};

// Keeps the outcome in the text, so a failed sign-in cannot pass for a successful one.
struct GamesEvents : GameCenterXDelegate {
  std::vector<std::string> seen;
  void onGameCenterSignIn(bool success) override { seen.push_back(success ? "in" : "in failed"); }
  void onGameCenterSignOut(bool success) override { seen.push_back(success ? "out" : "out failed"); }
};

// Installs fresh services for each test and points the bridges at the recorders below. The bridges
// and services are process-wide while the recorders belong to the fixture, so TearDown has to undo
// every link before the fixture goes.
class DesktopServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Shares and other written files land in the test's own temporary folder.
    engine::FileUtils::getInstance()->setWritablePath(m_dir.path() + "/files/");
    Install(CDesktopServices::SSettings());
    AdMobX::sharedAdMobX()->m_pDelegate = &m_video;
    GameCenterX::sharedGameCenterX()->m_pDelegate = &m_games;
  }
  void TearDown() override {
    engine::HttpClient::destroyInstance();  // no answer may arrive after the fixture
    AdMobX::purgeAdMobX();
    GameCenterX::purgeGameCenterX();
    FacebookX::purgeFacebookX();
    CDesktopServices::Uninstall();
    // The scripted switch is global; left on, it would stop the timers in the tests that follow.
    SetDesktopServicesScripted(false);
    // Runs before a derived fixture's record is destroyed, so the pointer does not outlive it.
    CAppDataAccessHelper::m_pcCommonUserData = nullptr;
    engine::FileUtils::getInstance()->setWritablePath("");
  }
  // Takes the settings by value to add the notice recorder. Tests that install again go through
  // here too, so their notices are still caught. The lambda holds this, which is why TearDown
  // uninstalls.
  void Install(CDesktopServices::SSettings settings) {
    settings.m_fnNotice = [this](const std::string& text) { m_notices.push_back(text); };
    CDesktopServices::Install(settings);
  }
  CDesktopServices* Services() { return CDesktopServices::Get(); }
  // Game time in frames of 1/60 s.
  void Run(float seconds) {
    // No real time passes. Whole frames are stepped, so Run(0.02f) makes two steps, at 0 and at
    // 1/60.
    for (float t = 0; t < seconds; t += 1.0f / 60) Services()->Step(1.0f / 60);
  }

  ScopedTempDir m_dir;
  VideoEvents m_video;
  GamesEvents m_games;
  std::vector<std::string> m_notices;
};

// Walks the timeline by game time: not ready after 2.9 s, ready by about 3.1 s, only opened half a
// second after the show, and started, paid and closed 3.6 s later.
TEST_F(DesktopServicesTest, VideoIsReadyAfterItsDelayThenOpensStartsPaysAndCloses) {
  AdMobX* ads = AdMobX::sharedAdMobX();
  ads->showRewardedVideo();  // nothing requested yet: the game hears a failure at once
  ads->requestRewardedVideo();
  ads->requestRewardedVideo();  // one request is enough
  Run(2.9f);
  EXPECT_FALSE(ads->isRewardedVideoReady());
  Run(0.2f);
  EXPECT_TRUE(ads->isRewardedVideoReady());
  ads->showRewardedVideo();
  // Showing uses up the loaded video at once, before any frame runs.
  EXPECT_FALSE(ads->isRewardedVideoReady());
  Run(0.5f);
  // "ready" appears once although two requests were made.
  EXPECT_EQ(m_video.seen, (std::vector<std::string>{"fail no video is ready", "ready", "open"}));
  Run(3.6f);
  EXPECT_EQ(m_video.seen, (std::vector<std::string>{"fail no video is ready", "ready", "open", "start",
                                                    "reward coins 25", "close"}));
  EXPECT_EQ(m_notices, (std::vector<std::string>{"Iklan video sedang diputar..."}));
  // The next one is requested as the game does from its close event.
  ads->requestRewardedVideo();
  Run(3.1f);
  EXPECT_TRUE(ads->isRewardedVideoReady());
}

TEST_F(DesktopServicesTest, ScriptedVideoWaitsForTheEventsAndRefusesOnesThatDoNotFit) {
  SetDesktopServicesScripted(true);
  AdMobX* ads = AdMobX::sharedAdMobX();
  std::string error;
  // Events are refused when they do not fit the current state, and the reason is put into the
  // error text.
  EXPECT_FALSE(DesktopServicesInject("video-ready", &error));
  EXPECT_EQ(error, "no rewarded video was requested");
  ads->requestRewardedVideo();
  // Far longer than the delay of about 3 s used without scripting, so only the injected event can
  // make the video ready.
  Run(60);
  EXPECT_FALSE(ads->isRewardedVideoReady());
  EXPECT_FALSE(DesktopServicesInject("video-start", &error));
  EXPECT_EQ(error, "no rewarded video is being shown");
  EXPECT_TRUE(DesktopServicesInject("video-ready", &error));
  EXPECT_TRUE(ads->isRewardedVideoReady());
  ads->showRewardedVideo();
  Run(60);  // no timer runs
  EXPECT_FALSE(DesktopServicesInject("video-reward", &error));
  EXPECT_EQ(error, "the rewarded video has not started");
  EXPECT_TRUE(DesktopServicesInject("video-start", &error));
  // Start and reward each count once per showing, so a repeated event cannot pay twice.
  EXPECT_FALSE(DesktopServicesInject("video-start", &error));
  EXPECT_TRUE(DesktopServicesInject("video-reward", &error));
  EXPECT_FALSE(DesktopServicesInject("video-reward", &error));
  EXPECT_TRUE(DesktopServicesInject("video-close", &error));
  EXPECT_FALSE(DesktopServicesInject("video-close", &error));
  // "open" was not injected: it follows from the show itself, even in scripted mode.
  EXPECT_EQ(m_video.seen, (std::vector<std::string>{"ready", "open", "start", "reward coins 25", "close"}));

  EXPECT_FALSE(DesktopServicesInject("login-ok", &error));
  EXPECT_EQ(error, "no Facebook login is waiting");
  // An unknown name is refused with the name quoted, so a mistyped script is easy to find.
  EXPECT_FALSE(DesktopServicesInject("video-pause", &error));
  EXPECT_NE(error.find("unknown host event \"video-pause\""), std::string::npos);
}

TEST_F(DesktopServicesTest, ScriptedVideoClosedBeforeItStartsPaysNothing) {
  SetDesktopServicesScripted(true);
  AdMobX* ads = AdMobX::sharedAdMobX();
  ads->requestRewardedVideo();
  ASSERT_TRUE(DesktopServicesInject("video-ready", nullptr));
  ads->showRewardedVideo();
  ASSERT_TRUE(DesktopServicesInject("video-close", nullptr));
  // No reward, as the video never started. "open" is missing because no frame ran between the show
  // and the close.
  EXPECT_EQ(m_video.seen, (std::vector<std::string>{"ready", "close"}));
}

TEST(DesktopServicesAbsent, InjectSaysTheServicesAreNotRunning) {
  // Uses no fixture, so nothing is installed. It also relies on earlier tests having uninstalled
  // their services.
  ASSERT_EQ(CDesktopServices::Get(), nullptr);
  std::string error;
  EXPECT_FALSE(DesktopServicesInject("video-ready", &error));
  EXPECT_NE(error.find("not running"), std::string::npos);
  // And the bridges go on to JNI: without a VM every call is the no-op it always was.
  EXPECT_FALSE(AdMobX::sharedAdMobX()->isRewardedVideoReady());
  EXPECT_FALSE(GameCenterX::sharedGameCenterX()->isReady());
  AdMobX::purgeAdMobX();
  GameCenterX::purgeGameCenterX();
}

TEST_F(DesktopServicesTest, PlayGamesAnswersOnTheNextFrameAndKeepsScoresLocally) {
  GameCenterX* games = GameCenterX::sharedGameCenterX();
  EXPECT_TRUE(games->isReady());
  games->signIn();
  EXPECT_TRUE(m_games.seen.empty());  // never inside the call that asked
  Run(0.02f);
  EXPECT_EQ(m_games.seen, (std::vector<std::string>{"in"}));
  // The lower second score must not replace the best one, so the leaderboard shows 120.
  games->submitScore("LB", 120);
  games->submitScore("LB", 80);
  // Unlocking the same achievement twice counts as one.
  games->unlock("A1");
  games->unlock("A1");
  games->displayLeaderboard("LB");
  games->displayAchievements();
  EXPECT_EQ(m_notices, (std::vector<std::string>{"Papan peringkat: skor terbaikmu 120", "Pencapaian terbuka: 1"}));
  games->signOut();
  Run(0.02f);
  EXPECT_EQ(m_games.seen, (std::vector<std::string>{"in", "out"}));
}

// ---- Facebook --------------------------------------------------------------------------------

class DesktopFacebookTest : public DesktopServicesTest {
 protected:
  void SetUp() override {
    DesktopServicesTest::SetUp();
    CBuildConfig::Get().EnsureLoaded();  // loaded first, so the addresses set below hold
    // A login stores its profile in this record, so it must be in place before a test presses the
    // button.
    m_record = std::make_unique<CCommonUserData>();
    CAppDataAccessHelper::m_pcCommonUserData = m_record.get();
  }
  // Logs in as the game does and waits (pumping the answers and stepping the services) for the
  // game's callback.
  ERRORQX::CODE LoginAndWait() {
    // The code starts as SUCCESS, so it means something only together with the answered flag,
    // which the wait below checks.
    bool answered = false;
    ERRORQX::CODE code = ERRORQX::SUCCESS;
    FacebookX::sharedFacebookX()->login([&](ERRORQX::CODE c, const Json::Value*, void*) {
      answered = true;
      code = c;
    });
    // Two things can end a login: a network answer, delivered by the pump, and the timeout,
    // counted in game time by Step. The wait therefore drives both.
    EXPECT_TRUE(pumpMainThreadUntil([&] {
      Services()->Step(1.0f / 60);
      return answered;
    }));
    return code;
  }
  std::unique_ptr<CCommonUserData> m_record;
};

TEST_F(DesktopFacebookTest, LoginAgainstTheDevelopmentServerStoresTheProfileAndKeepsTheAccount) {
  DevServerProcess server;
  ASSERT_TRUE(server.start()) << server.lastError();
  CBuildConfig::Get().SetGraphApiUrl(server.baseUrl() + "graph/");
  // The environment supplies the token for a first login, when the record has none yet.
  setenv("HURUFALL_FACEBOOK_TOKEN", "desktop-test-token", 1);

  EXPECT_EQ(LoginAndWait(), ERRORQX::SUCCESS);
  FacebookX* facebook = FacebookX::sharedFacebookX();
  EXPECT_TRUE(facebook->isLoggedIn());
  const std::string id = m_record->GetPlayerFacebookID();
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(facebook->getFBId(), id);
  EXPECT_EQ(m_record->GetPlayerFacebookToken(), "desktop-test-token");
  // A successful login shows the player no notice.
  EXPECT_TRUE(m_notices.empty());

  // Out and in again: the record's token, so the same account (even with another one offered).
  facebook->logout();
  EXPECT_FALSE(facebook->isLoggedIn());
  EXPECT_EQ(facebook->getAccessToken(), "");
  setenv("HURUFALL_FACEBOOK_TOKEN", "another-token", 1);
  EXPECT_EQ(LoginAndWait(), ERRORQX::SUCCESS);
  // Had the newly offered token been used, the id could differ; the same id shows that the account
  // stayed.
  EXPECT_EQ(m_record->GetPlayerFacebookID(), id);
  // The environment belongs to the whole process, so the variable must not reach later tests.
  unsetenv("HURUFALL_FACEBOOK_TOKEN");
}

TEST_F(DesktopFacebookTest, LoginWithoutAServerFailsWithAMessage) {
  // Nothing is expected to listen on port 1 of the local machine, so the connection fails without
  // a server.
  CBuildConfig::Get().SetGraphApiUrl("http://127.0.0.1:1/graph/");
  EXPECT_EQ(LoginAndWait(), ERRORQX::LOGIN_FAILED);
  EXPECT_FALSE(FacebookX::sharedFacebookX()->isLoggedIn());
  EXPECT_EQ(m_record->GetPlayerFacebookID(), "");
  EXPECT_EQ(m_notices, (std::vector<std::string>{CDesktopFacebookLogin::MESSAGE_NO_ANSWER}));
}

TEST_F(DesktopFacebookTest, LoginThatGetsNoAnswerInTimeFailsAndTheLateAnswerIsDropped) {
  DevServerProcess server;
  // The server holds its answer for 1500 ms of real time, far longer than the few steps below
  // take.
  ASSERT_TRUE(server.start({"--fault-delay", "1", "--fault-delay-ms", "1500"})) << server.lastError();
  CBuildConfig::Get().SetGraphApiUrl(server.baseUrl() + "graph/");
  CDesktopServices::SSettings settings;
  // A quarter of a second of game time, so the 0.3 s run below is just enough to pass it.
  settings.m_fLoginTimeout = 0.25f;
  Install(settings);
  bool answered = false;
  int answers = 0;
  FacebookX::sharedFacebookX()->login([&](ERRORQX::CODE code, const Json::Value*, void*) {
    answered = true;
    ++answers;
    EXPECT_EQ(code, ERRORQX::LOGIN_FAILED);
  });
  Run(0.3f);  // game time alone ends it
  EXPECT_TRUE(answered);
  EXPECT_EQ(m_notices, (std::vector<std::string>{CDesktopFacebookLogin::MESSAGE_NO_ANSWER}));
  // The held answer comes and changes nothing.
  pumpMainThreadUntil([] { return false; }, std::chrono::milliseconds(2000));
  Run(0.1f);
  // The callback must run once per login; the late answer neither calls it again nor logs the
  // player in.
  EXPECT_EQ(answers, 1);
  EXPECT_FALSE(FacebookX::sharedFacebookX()->isLoggedIn());
}

TEST_F(DesktopFacebookTest, ScriptedLoginWaitsForItsEvent) {
  SetDesktopServicesScripted(true);
  CBuildConfig::Get().SetGraphApiUrl("http://127.0.0.1:1/graph/");
  for (const char* event : {"login-cancel", "login-fail"}) {
    bool answered = false;
    FacebookX::sharedFacebookX()->login([&](ERRORQX::CODE, const Json::Value*, void*) { answered = true; });
    // Thirty seconds of game time do not end a scripted login; only its event does.
    Run(30);
    EXPECT_FALSE(answered) << event;
    ASSERT_TRUE(DesktopServicesInject(event, nullptr)) << event;
    // The result is checked on the next line, so a wait that runs out still fails the test.
    pumpMainThreadUntil([&] { return answered; });
    EXPECT_TRUE(answered) << event;
    EXPECT_FALSE(FacebookX::sharedFacebookX()->isLoggedIn());
  }
  // One notice per round in the order of the events: cancelling and failing give the player
  // different messages.
  EXPECT_EQ(m_notices, (std::vector<std::string>{CDesktopFacebookLogin::MESSAGE_CANCELLED,
                                                 CDesktopFacebookLogin::MESSAGE_FAILED}));
}

// The button pressed again while a login waits (its cover lifted with the back key): the one
// answer reaches both, so the second press's cover is not taken down by the first's answer.
TEST_F(DesktopFacebookTest, ALoginStartedWhileOneWaitsJoinsIt) {
  SetDesktopServicesScripted(true);
  CBuildConfig::Get().SetGraphApiUrl("http://127.0.0.1:1/graph/");
  // Records which caller was answered and in what order.
  std::vector<int> answered;
  FacebookX::sharedFacebookX()->login([&](ERRORQX::CODE, const Json::Value*, void*) { answered.push_back(1); });
  FacebookX::sharedFacebookX()->login([&](ERRORQX::CODE, const Json::Value*, void*) { answered.push_back(2); });
  EXPECT_TRUE(answered.empty());
  ASSERT_TRUE(DesktopServicesInject("login-fail", nullptr));
  // Both are answered inside the inject call, first caller first, with no pumping in between.
  EXPECT_EQ(answered, (std::vector<int>{1, 2}));
  // The shared login is over, so there is nothing left to fail.
  EXPECT_FALSE(DesktopServicesInject("login-fail", nullptr));
  // Two callers, but the player reads the message once.
  EXPECT_EQ(m_notices.size(), 1u);
}

TEST_F(DesktopFacebookTest, ScriptedLoginOkWithTheDevelopmentServerLogsIn) {
  DevServerProcess server;
  ASSERT_TRUE(server.start()) << server.lastError();
  CBuildConfig::Get().SetGraphApiUrl(server.baseUrl() + "graph/");
  SetDesktopServicesScripted(true);
  bool answered = false;
  // Starts with a failure code, so SUCCESS can only have come from the callback.
  ERRORQX::CODE code = ERRORQX::INVALID_REQUEST;
  FacebookX::sharedFacebookX()->login([&](ERRORQX::CODE c, const Json::Value*, void*) {
    answered = true;
    code = c;
  });
  // The event only lets the login go on. The profile still comes from the server, so the answer
  // needs the pump.
  ASSERT_TRUE(DesktopServicesInject("login-ok", nullptr));
  ASSERT_TRUE(pumpMainThreadUntil([&] { return answered; }));
  EXPECT_EQ(code, ERRORQX::SUCCESS);
  EXPECT_TRUE(FacebookX::sharedFacebookX()->isLoggedIn());
  EXPECT_FALSE(m_record->GetPlayerFacebookID().empty());
}

// ---- sharing and pages -----------------------------------------------------------------------

TEST_F(DesktopServicesTest, ShareWritesTheScreenOrATextCardAndShowsWhere) {
  const std::string folder = m_dir.path() + "/files/screen_shot/";
  // Headless with no pixels: the text card is the share.
  ViralX::sharedViralX()->shareScore("skorku 120!");
  // The card is the shared text plus a line end.
  EXPECT_EQ(hftest::ReadFile(folder + "panel_score.txt"), "skorku 120!\n");
  ASSERT_EQ(m_notices.size(), 1u);
  EXPECT_EQ(m_notices[0], "Skor disimpan di\n" + folder + "panel_score.txt");

  // With a screen to capture, the picture (at the path the phone host is given) is the share.
  CDesktopServices::SSettings settings;
  std::string captured;
  // Stands for the screen grab: it notes the path it was given, writes a file there and reports
  // success.
  settings.m_fnCapture = [&captured](const std::string& path) {
    captured = path;
    hftest::WriteFile(path, "png");
    return true;
  };
  Install(settings);
  m_notices.clear();
  ViralX::sharedViralX()->shareScore("lagi!");
  EXPECT_EQ(captured, ViralXHost::getScreenShotPanelScore());
  EXPECT_EQ(captured, folder + "panel_score.png");
  // One notice, naming the picture: a successful capture takes the place of the text card.
  EXPECT_EQ(m_notices, (std::vector<std::string>{"Skor disimpan di\n" + folder + "panel_score.png"}));
  ViralX::purgeViralX();
}

TEST(DesktopBrowser, OnlyWebAddressesWithAHostAreHandedOver) {
  struct Case {
    const char* address;
    bool browsable;
  };
  for (const Case& c : std::vector<Case>{{"https://example.org/a?b=c#d", true},
                                         {"HTTP://127.0.0.1:8710/privacy", true},
                                         {"http://user@host/", true},
                                         {"http://", false},
                                         {"https:///path", false},
                                         {"http://:80/", false},
                                         {"file:///etc/passwd", false},
                                         {"javascript:alert(1)", false},
                                         {"ftp://example.org/", false},
                                         {"--help", false},
                                         {"http://exa mple.org/", false},
                                         {"http://example.org/\"; rm -rf ~", false},
                                         {"http://example.org/\n", false},
                                         {"", false}}) {
    EXPECT_EQ(IsBrowsableAddress(c.address), c.browsable) << c.address;
  }
}

TEST_F(DesktopServicesTest, PagesGoToTheBrowserAsOneArgumentAndOthersAreRefused) {
  const std::string browser = m_dir.file("browser.sh");
  const std::string seen = m_dir.file("seen.txt");
  hftest::WriteFile(browser, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" >> '" + seen + "'\n");
  ::chmod(browser.c_str(), 0755);
  CDesktopServices::SSettings settings;
  settings.m_sBrowser = browser;
  Install(settings);

  const std::string page = "https://example.org/a b?x=$(id)&y=`id`";  // not an address: refused
  // Refused for its blanks and backquotes before any program is started.
  EXPECT_FALSE(Services()->OpenWebAddress(page));
  EXPECT_FALSE(Services()->OpenWebAddress("file:///etc/passwd"));
  ViralX::sharedViralX()->goToSite("https://example.org/page?x=1&y=$HOME");
  // The browser is a separate process, so its file is waited for in real time.
  ASSERT_TRUE(pumpMainThreadUntil([&] { return hftest::ReadFile(seen).size() > 0; }, std::chrono::seconds(5)));
  // Gives the script time to exit, so that the step below finds an ended process to collect.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Run(0.05f);  // the ended browser is collected
  // One argument, with "&" and "$HOME" untouched. The script appends, so this also shows that the
  // two refused addresses did not start it.
  EXPECT_EQ(hftest::ReadFile(seen), "1|https://example.org/page?x=1&y=$HOME|");
  EXPECT_EQ(m_notices, (std::vector<std::string>{"Alamat ini bukan halaman web; tidak dibuka.",
                                                 "Alamat ini bukan halaman web; tidak dibuka.",
                                                 "Membuka di peramban:\nhttps://example.org/page?x=1&y=$HOME"}));

  // A browser that is not there: the player is told.
  settings.m_sBrowser = m_dir.file("no-such-browser");
  Install(settings);
  m_notices.clear();
  // The failed start is reported by the return value and by a single notice, without the message
  // that a page is being opened.
  EXPECT_FALSE(Services()->OpenWebAddress("http://example.org/"));
  EXPECT_EQ(m_notices, (std::vector<std::string>{"Peramban tidak bisa dibuka."}));
  ViralX::purgeViralX();
}

}  // namespace
