// The bridges against a real JVM and the Java test host: every host call arrives under its Java
// name and signature with its arguments in order, boolean answers come back, and every native
// the host calls reaches its delegate (and nothing happens without one).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridges/AdMobX.h"
#include "bridges/AnalyticsX.h"
#include "bridges/BridgeCall.h"
#include "bridges/FacebookX.h"
#include "bridges/GameCenterX.h"
#include "bridges/ViralX.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "engine/platform/FileUtils.h"
#include "tests/bridges_vm/TestHost.h"
#include "tests/support/EmbeddedJvm.h"
#include "tests/support/HeadlessHarness.h"
#include "tests/support/ScopedTempDir.h"
#include "ui/LayoutGlobals.h"

// Runs the C++ bridge singletons and the Java host classes in one process and checks traffic both
// ways. Outgoing calls are read back from the host's log with Calls(), which hands over the
// entries and empties the log, so each check sees only what happened since the last one. Incoming
// calls are made with Call() on the Java classes' native methods and observed through recording
// delegates or return values. The VM, the singletons and several globals are shared by all tests,
// so the fixture clears log and delegates, and tests that change other globals put them back.
HF_EMBEDDED_JVM_LEAK_SETTINGS()

namespace {

using testhost::Call;
using testhost::Calls;
using testhost::JText;

// The VM, with the game's natives found through the host's own System.loadLibrary.
class TestHostJvm : public EmbeddedJvm {
 public:
  TestHostJvm() : EmbeddedJvm(HF_JVM_LIBRARY, HF_JNI_TEST_CLASSES) {}
  void SetUp() override {
    // The VM has to exist before Call can run Java code, and the library has to be loaded before a
    // test calls a native method. Loading it from Java also ties it to that class's loader, which
    // is where the VM looks when it resolves natives.
    EmbeddedJvm::SetUp();
    Call('V', testhost::kLog, "loadGameLibrary", "()V");
  }
};

// The initializer registers the environment before main runs, and the pointer is kept only to have
// such an initializer. GoogleTest takes ownership, runs SetUp once before the first test and
// deletes the object itself.
const auto* const g_jvm = ::testing::AddGlobalTestEnvironment(new TestHostJvm);

// Class names in the slash form JNI lookups take. The host's log uses the short class name
// instead, as in "AdMobXBridge.update|0.25".
constexpr const char* kAdMob = "com/korvu/AdMobX/AdMobXBridge";
constexpr const char* kGameCenter = "com/korvu/GameCenterX/GameCenterXBridge";
constexpr const char* kViral = "com/korvu/ViralX/ViralXBridge";

class BridgeHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to use a null
    // environment.
    ASSERT_NE(engine::JniHelper::getEnv(), nullptr);
    testhost::Reset();
    // The result is dropped on purpose: this empties the log, so entries left by an earlier test
    // can't show up in the first comparison.
    Calls();
  }
  // Tests attach delegates that live on their own stack while the singletons live on. Clearing the
  // pointers here, which also happens after a failed assertion, keeps a later callback from
  // reaching a destroyed object.
  void TearDown() override {
    AdMobX::sharedAdMobX()->m_pDelegate = nullptr;
    GameCenterX::sharedGameCenterX()->m_pDelegate = nullptr;
    ViralX::sharedViralX()->m_pDelegate = nullptr;
  }
};

TEST_F(BridgeHostTest, EveryOperationReachesItsHostMethodWithItsArgumentsInOrder) {
  AdMobX* ads = AdMobX::sharedAdMobX();
  GameCenterX* games = GameCenterX::sharedGameCenterX();
  ViralX* viral = ViralX::sharedViralX();
  // The emoji takes four bytes in UTF-8, while JNI's modified UTF-8 writes it as two surrogates of
  // three bytes each. Getting the same bytes back therefore shows that the text is converted
  // properly on the way to Java and back.
  const std::string emoji = "Skor \xF0\x9F\x98\x80 caf\xC3\xA9";
  struct Case {
    // The lambdas capture the local pointers and the emoji text by reference, which holds because
    // they run inside this same test body.
    std::function<void()> call;
    // The log entry is class, dot, method, then each argument after a bar. An empty argument
    // leaves two bars together, as in "PaketSoal||1". The Java method name is what counts:
    // goToMoreGame arrives as goToMoreGames. The 0.25 passed to update is exact in binary, so its
    // text has no rounding noise.
    std::string expected;
  } cases[] = {
      {[&] { ads->setAdUnitIdBanner("u-banner"); }, "AdMobXBridge.setAdUnitIdBanner|u-banner"},
      {[&] { ads->setAdUnitIdBoxPause("u-pause"); }, "AdMobXBridge.setAdUnitIdBoxPause|u-pause"},
      {[&] { ads->setAdUnitIdBoxGameOver("u-over"); }, "AdMobXBridge.setAdUnitIdBoxGameOver|u-over"},
      {[&] { ads->setAdUnitIdBoxExit("u-exit"); }, "AdMobXBridge.setAdUnitIdBoxExit|u-exit"},
      {[&] { ads->setAdUnitIdInterstitial("u-inter"); }, "AdMobXBridge.setAdUnitIdInterstitial|u-inter"},
      {[&] { ads->setAdUnitIdRewardedVideo("u-video"); }, "AdMobXBridge.setAdUnitIdRewardedVideo|u-video"},
      {[&] { ads->update(0.25f); }, "AdMobXBridge.update|0.25"},
      {[&] { ads->showBannerTop(); }, "AdMobXBridge.showBannerTop"},
      {[&] { ads->showBannerBottom(); }, "AdMobXBridge.showBannerBottom"},
      {[&] { ads->hideBanner(); }, "AdMobXBridge.hideBanner"},
      {[&] { ads->showBoxPause(); }, "AdMobXBridge.showBoxPause"},
      {[&] { ads->hideBoxPause(); }, "AdMobXBridge.hideBoxPause"},
      {[&] { ads->showBoxGameOver(); }, "AdMobXBridge.showBoxGameOver"},
      {[&] { ads->hideBoxGameOver(); }, "AdMobXBridge.hideBoxGameOver"},
      {[&] { ads->showBoxExit(); }, "AdMobXBridge.showBoxExit"},
      {[&] { ads->hideBoxExit(); }, "AdMobXBridge.hideBoxExit"},
      {[&] { ads->cacheInterstitial(); }, "AdMobXBridge.cacheInterstitial"},
      {[&] { ads->showInterstitial(); }, "AdMobXBridge.showInterstitial"},
      {[&] { ads->requestRewardedVideo(); }, "AdMobXBridge.requestRewardedVideo"},
      {[&] { ads->isRewardedVideoReady(); }, "AdMobXBridge.isRewardedVideoReady"},
      {[&] { ads->showRewardedVideo(); }, "AdMobXBridge.showRewardedVideo"},
      // Empty texts go over as empty strings, never as null.
      {[&] { AnalyticsX::sharedAnalyticsX()->reportEvent("Main", "PaketSoal", "", "1"); },
       "AnalyticsXBridge.reportEvent|Main|PaketSoal||1"},
      {[&] { games->setup(); }, "GameCenterXBridge.setup"},
      {[&] { games->isReady(); }, "GameCenterXBridge.isReady"},
      {[&] { games->signIn(); }, "GameCenterXBridge.signIn"},
      {[&] { games->signOut(); }, "GameCenterXBridge.signOut"},
      {[&] { games->reSignIn(); }, "GameCenterXBridge.reSignIn"},
      {[&] { games->displayGameCenter(); }, "GameCenterXBridge.displayGameCenter"},
      {[&] { games->submitScore("LB_TOTAL", 1234); }, "GameCenterXBridge.submitScore|LB_TOTAL|1234"},
      {[&] { games->displayLeaderboard("LB_TOTAL"); }, "GameCenterXBridge.displayLeaderboard|LB_TOTAL"},
      {[&] { games->unlock("ACH_3_STARS"); }, "GameCenterXBridge.unlock|ACH_3_STARS"},
      {[&] { games->displayAchievements(); }, "GameCenterXBridge.displayAchievements"},
      {[&] { viral->shareScore(emoji); }, "ViralXBridge.shareScore|" + emoji},
      {[&] { viral->goToRate(); }, "ViralXBridge.goToRate"},
      {[&] { viral->goToLike(); }, "ViralXBridge.goToLike"},
      {[&] { viral->goToPrivacyPolicy(); }, "ViralXBridge.goToPrivacyPolicy"},
      {[&] { viral->goToSite("https://example.org/paket?id=3"); }, "ViralXBridge.goToSite|https://example.org/paket?id=3"},
      {[&] { viral->goToMoreGame(); }, "ViralXBridge.goToMoreGames"},
      {[&] { viral->offerToRate(); }, "ViralXBridge.offerToRate"},
      {[&] { viral->offerToLike(); }, "ViralXBridge.offerToLike"},
      {[&] { viral->isAppInstalled("com.example.app"); }, "ViralXBridge.isAppInstalled|com.example.app"},
      {[&] { viral->openInAppSheet("12345"); }, "ViralXBridge.openInAppSheet|12345"},
      {[&] { viral->openApp("com.example.app"); }, "ViralXBridge.openApp|com.example.app"},
      {[&] { viral->triggerNotification("Hati penuh!", 7); }, "ViralXBridge.triggerNotification|Hati penuh!|7"},
      {[&] { FacebookX::sharedFacebookX()->logout(); }, "FacebookXBridge.logout"},
      {[&] { FacebookX::sharedFacebookX()->openInviteDialog(); }, "FacebookXBridge.openInviteDialog"},
      {[&] { FacebookX::sharedFacebookX()->getFBId(); }, "FacebookXBridge.getFBId"},
      {[&] { FacebookX::sharedFacebookX()->getAccessToken(); }, "FacebookXBridge.getAccessToken"},
      {[&] { FacebookX::sharedFacebookX()->isLoggedIn(); }, "FacebookXBridge.isLoggedIn"},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message, since all cases share the same two lines.
    SCOPED_TRACE(c.expected);
    c.call();
    // Comparing the whole list also catches a second, unwanted host call. Reading it empties the
    // log for the next case.
    EXPECT_EQ(Calls(), std::vector<std::string>{c.expected});
  }
  // Nothing reaches the host for these.
  viral->askForNotification();
  // The https address in the table went through, so it is the scheme that decides here: intent and
  // file addresses leave no entry in the log.
  viral->goToSite("intent://scan/#Intent;scheme=zxing;end");
  viral->goToSite("file:///etc/passwd");
  EXPECT_TRUE(Calls().empty());
}

// Each purge produces one destroy call on its Java class, and the log keeps the order in which the
// purges were made. The fixture's TearDown then asks for the shared instances again, so it works
// on newly created ones.
TEST_F(BridgeHostTest, PurgesDestroyTheHostSideAfterTheSingleton) {
  AdMobX::purgeAdMobX();
  AnalyticsX::purgeAnalyticsX();
  GameCenterX::purgeGameCenterX();
  ViralX::purgeViralX();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"AdMobXBridge.destroyAdMobXBridge", "AnalyticsXBridge.destroyAnalyticsXBridge",
                                                "GameCenterXBridge.destroyGameCenterXBridge",
                                                "ViralXBridge.destroyViralXBridge"}));
}

TEST_F(BridgeHostTest, BooleanAnswersAndTextsComeBackFromTheHost) {
  struct Case {
    // The key under which the host stores its answer; ask is the C++ call that should return it.
    const char* call;
    std::function<bool()> ask;
  } cases[] = {
      {"AdMobXBridge.isRewardedVideoReady", [] { return AdMobX::sharedAdMobX()->isRewardedVideoReady(); }},
      {"GameCenterXBridge.isReady", [] { return GameCenterX::sharedGameCenterX()->isReady(); }},
      {"ViralXBridge.isAppInstalled", [] { return ViralX::sharedViralX()->isAppInstalled("x"); }},
      {"FacebookXBridge.isLoggedIn", [] { return FacebookX::sharedFacebookX()->isLoggedIn(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // False is the host's answer until a test sets another one.
    EXPECT_FALSE(c.ask());
    testhost::SetBoolean(c.call, true);
    EXPECT_TRUE(c.ask());
    testhost::SetBoolean(c.call, false);
    // Going back to false shows that the bridge asks the host each time and doesn't remember the
    // earlier true.
    EXPECT_FALSE(c.ask());
  }

  FacebookX* facebook = FacebookX::sharedFacebookX();
  testhost::SetText("FacebookXBridge.getAccessToken", "EAAB\xF0\x9F\x98\x80token");
  testhost::SetText("FacebookXBridge.getFBId", "10001");
  EXPECT_EQ(facebook->getAccessToken(), "EAAB\xF0\x9F\x98\x80token");
  EXPECT_EQ(facebook->getFBId(), "10001");
  // A null Java string has no std::string counterpart, so callers get an empty string and can't
  // tell the two apart.
  testhost::SetNullText("FacebookXBridge.getAccessToken");
  EXPECT_EQ(facebook->getAccessToken(), "");
}

TEST_F(BridgeHostTest, AMissingMethodOrAThrowingHostIsANoOp) {
  JNIEnv* env = engine::JniHelper::getEnv();
  // A failed method lookup in JNI returns null and also leaves a NoSuchMethodError pending. The
  // helper has to clear it, because most JNI calls are not allowed while an exception is pending.
  EXPECT_FALSE(bridge::CallStaticVoid(kAdMob, "showBannerMiddle", "()V"));
  // JNI matches name and signature together: the method exists as ()Z, so asking for (I)Z finds
  // nothing.
  EXPECT_FALSE(bridge::CallStaticBoolean(kAdMob, "isRewardedVideoReady", "(I)Z", 3));  // other signature
  EXPECT_EQ(bridge::CallStaticString(kAdMob, "getAccessToken"), "");
  EXPECT_FALSE(env->ExceptionCheck());
  EXPECT_TRUE(Calls().empty());

  // A host method that throws: the call is recorded, the answer is false and the thread can go on.
  testhost::SetBoolean("ViralXBridge.isAppInstalled", true);
  // The answer was set to true first, so the false below can only come from the exception and not
  // from the default.
  testhost::SetThrows("ViralXBridge.isAppInstalled");
  EXPECT_FALSE(ViralX::sharedViralX()->isAppInstalled("x"));
  testhost::SetThrows("AnalyticsXBridge.reportEvent");
  AnalyticsX::sharedAnalyticsX()->reportEvent("a", "b", "c", "d");
  EXPECT_FALSE(env->ExceptionCheck());
  // Both throwing calls were logged, one with a boolean result and one without. Reading the size
  // also empties the log, which is why the next check expects a single entry.
  EXPECT_EQ(Calls().size(), 2u);
  ViralX::sharedViralX()->goToRate();
  EXPECT_EQ(Calls(), std::vector<std::string>{"ViralXBridge.goToRate"});
}

// Remembers every event it gets, with its arguments.
class RecordingAdsDelegate : public AdMobXDelegate {
 public:
  // Entries in order of arrival, written as the callback's name with its arguments after bars, so
  // that they compare directly with the list FireEveryAdEvent returns.
  std::vector<std::string> events;
// The macro turns the method name into the recorded text, so the two can't drift apart. With
// override, a callback that is renamed in the interface stops compiling here.
#define HF_EVENT(name) \
  void name() override { events.push_back(#name); }
// The text is copied into the entry, so the entry doesn't depend on how long the pointer stays
// valid. Appending a null pointer would be undefined behavior, so this relies on the bridge
// passing a real string.
#define HF_TEXT_EVENT(name) \
  void name(const char* text) override { events.push_back(std::string(#name "|") + text); }
  HF_EVENT(AdMobBannerDidReceiveAd)
  HF_TEXT_EVENT(AdMobBannerDidFailToReceiveAdWithError)
  HF_EVENT(AdMobBannerWillPresentScreen)
  HF_EVENT(AdMobBannerWillDismissScreen)
  HF_EVENT(AdMobBannerDidDismissScreen)
  HF_EVENT(AdMobBannerWillLeaveApplication)
  HF_EVENT(AdMobInterstitialDidReceiveAd)
  HF_TEXT_EVENT(AdMobInterstitialDidFailToReceiveAdWithError)
  HF_EVENT(AdMobInterstitialWillPresentScreen)
  HF_EVENT(AdMobInterstitialWillDismissScreen)
  HF_EVENT(AdMobInterstitialDidDismissScreen)
  HF_EVENT(AdMobInterstitialWillLeaveApplication)
  HF_EVENT(AdMobRewardedVideoDidReceiveAd)
  HF_EVENT(AdMobRewardedVideoDidOpen)
  HF_EVENT(AdMobRewardedVideoDidStartPlaying)
  HF_EVENT(AdMobRewardedVideoDidClose)
  HF_EVENT(AdMobRewardedVideoWillLeaveApplication)
  void AdMobRewardedVideoDidReward(const char* type, int amount) override {
    events.push_back(std::string("AdMobRewardedVideoDidReward|") + type + "|" + std::to_string(amount));
  }
  HF_TEXT_EVENT(AdMobRewardedVideoDidFailToLoadWithError)
#undef HF_EVENT
#undef HF_TEXT_EVENT
};

// Calls every ad native the way the host does and returns what was expected to arrive.
std::vector<std::string> FireEveryAdEvent() {
  // Each name serves twice, as the Java native to call and as the entry expected from the
  // delegate.
  const char* plain[] = {"AdMobBannerDidReceiveAd", "AdMobBannerWillPresentScreen", "AdMobBannerWillDismissScreen",
                         "AdMobBannerWillLeaveApplication", "AdMobInterstitialDidReceiveAd",
                         "AdMobInterstitialWillPresentScreen", "AdMobInterstitialWillDismissScreen",
                         "AdMobInterstitialWillLeaveApplication", "AdMobRewardedVideoDidReceiveAd",
                         "AdMobRewardedVideoDidOpen", "AdMobRewardedVideoDidStartPlaying", "AdMobRewardedVideoDidClose",
                         "AdMobRewardedVideoWillLeaveApplication"};
  const char* withError[] = {"AdMobBannerDidFailToReceiveAdWithError", "AdMobInterstitialDidFailToReceiveAdWithError",
                             "AdMobRewardedVideoDidFailToLoadWithError"};
  std::vector<std::string> expected;
  for (const char* name : plain) {
    Call('V', kAdMob, name, "()V");
    expected.push_back(name);
  }
  // Ends in another four-byte character, this time to check the conversion from Java to C++.
  const std::string error = "Tidak ada iklan \xF0\x9F\x98\xA2";
  for (const char* name : withError) {
    JText text(error);
    Call('V', kAdMob, name, "(Ljava/lang/String;)V", text.ref);
    expected.push_back(std::string(name) + "|" + error);
  }
  JText coins("coins"), empty("");
  Call('V', kAdMob, "AdMobRewardedVideoDidReward", "(Ljava/lang/String;I)V", coins.ref, 25);
  Call('V', kAdMob, "AdMobRewardedVideoDidReward", "(Ljava/lang/String;I)V", empty.ref, 0);
  // A null reward type must reach the delegate as an empty string, so this call and the one before
  // it expect the same entry. The cast gives the null the same type as the other string arguments.
  Call('V', kAdMob, "AdMobRewardedVideoDidReward", "(Ljava/lang/String;I)V", static_cast<jstring>(nullptr), 0);
  expected.push_back("AdMobRewardedVideoDidReward|coins|25");
  expected.push_back("AdMobRewardedVideoDidReward||0");
  expected.push_back("AdMobRewardedVideoDidReward||0");
  return expected;
}

TEST_F(BridgeHostTest, EveryAdNativeReachesTheDelegateAndNoneWithoutOne) {
  RecordingAdsDelegate delegate;
  AdMobX::sharedAdMobX()->m_pDelegate = &delegate;
  std::vector<std::string> expected = FireEveryAdEvent();
  // Whole lists are compared, so a missing, repeated or reordered event fails as well.
  EXPECT_EQ(delegate.events, expected);

  delegate.events.clear();
  AdMobX::sharedAdMobX()->m_pDelegate = nullptr;
  // Only the calls matter here, so the returned list is ignored. Without a delegate they have to
  // pass without a crash.
  FireEveryAdEvent();
  EXPECT_TRUE(delegate.events.empty());

  // After a purge the callbacks find a fresh bridge without a delegate.
  AdMobX::sharedAdMobX()->m_pDelegate = &delegate;
  // The delegate is still attached when the singleton goes away, so the silence that follows shows
  // that the pointer isn't carried over to the next instance.
  AdMobX::purgeAdMobX();
  Call('V', kAdMob, "AdMobRewardedVideoDidClose", "()V");
  EXPECT_TRUE(delegate.events.empty());
  EXPECT_EQ(AdMobX::sharedAdMobX()->m_pDelegate, nullptr);
}

TEST_F(BridgeHostTest, TheBannerGettersAnswerWholePixels) {
  // Both are globals that other tests in the process may read, so their values are kept and
  // restored at the end. The checks in between don't stop the test, so the restore is reached even
  // when one fails.
  const float bottom = DESIGN_PIVOT_BOTTOM, height = ADMOB_BANNER_HEIGHT;
  // The fractions are chosen so that rounding would show: 150.7 would become 151 and 83.99 would
  // become 84, while cutting them off gives 150 and 83.
  DESIGN_PIVOT_BOTTOM = 150.7f;
  ADMOB_BANNER_HEIGHT = 83.99f;
  EXPECT_EQ(Call('I', kAdMob, "getDesignPivotBottom", "()I").i, 150);
  EXPECT_EQ(Call('I', kAdMob, "getDesignAdMobHeight", "()I").i, 83);
  DESIGN_PIVOT_BOTTOM = -0.5f;  // toward zero, not down
  EXPECT_EQ(Call('I', kAdMob, "getDesignPivotBottom", "()I").i, 0);
  DESIGN_PIVOT_BOTTOM = bottom;
  ADMOB_BANNER_HEIGHT = height;
}

// Writes the kind of event and its result into one entry, such as "in|0" for a failed sign-in, so
// one list checks both values and order.
class RecordingGameCenterDelegate : public GameCenterXDelegate {
 public:
  std::vector<std::string> events;
  void onGameCenterSignIn(bool success) override { events.push_back(success ? "in|1" : "in|0"); }
  void onGameCenterSignOut(bool success) override { events.push_back(success ? "out|1" : "out|0"); }
};

TEST_F(BridgeHostTest, PlayGamesNativesReachTheDelegateAndReadTheRecord) {
  RecordingGameCenterDelegate delegate;
  GameCenterX::sharedGameCenterX()->m_pDelegate = &delegate;
  Call('V', kGameCenter, "GameCenterOnSignIn", "(Z)V", JNI_TRUE);
  Call('V', kGameCenter, "GameCenterOnSignIn", "(Z)V", JNI_FALSE);
  Call('V', kGameCenter, "GameCenterOnSignOut", "(Z)V", JNI_TRUE);
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"in|1", "in|0", "out|1"}));
  GameCenterX::sharedGameCenterX()->m_pDelegate = nullptr;
  Call('V', kGameCenter, "GameCenterOnSignOut", "(Z)V", JNI_TRUE);
  // Still the three entries from before: the last sign-out found no delegate.
  EXPECT_EQ(delegate.events.size(), 3u);

  // No record yet, then a fresh player whose record lacks the key, then a signed-in one.
  CCommonUserData* before = CAppDataAccessHelper::m_pcCommonUserData;
  // The native can be called before the player's record exists and must then answer false without
  // touching it.
  CAppDataAccessHelper::m_pcCommonUserData = nullptr;
  EXPECT_FALSE(Call('Z', kGameCenter, "isGameCenterSignedIn", "()Z").z);
  auto record = std::make_unique<CCommonUserData>();
  // The global only borrows the record; the unique_ptr owns it for the length of this test.
  CAppDataAccessHelper::m_pcCommonUserData = record.get();
  record->m_mData.erase("GameCenterSignedIn");
  EXPECT_FALSE(Call('Z', kGameCenter, "isGameCenterSignedIn", "()Z").z);
  // The key was erased just above, so the native's lookup has put it back, with a null value that
  // reads as false. Asking the question therefore changes the record.
  ASSERT_EQ(record->m_mData.count("GameCenterSignedIn"), 1u);
  EXPECT_TRUE(record->m_mData["GameCenterSignedIn"].isNull());
  record->SetGameCenterSignedIn(true);
  EXPECT_TRUE(Call('Z', kGameCenter, "isGameCenterSignedIn", "()Z").z);
  // The record is destroyed when the test returns, so the global has to stop pointing at it first.
  CAppDataAccessHelper::m_pcCommonUserData = before;
}

// Same scheme as the other recording delegates, for callbacks that carry no arguments.
class RecordingViralDelegate : public ViralXDelegate {
 public:
  std::vector<std::string> events;
  void onViralRated() override { events.push_back("rated"); }
  void onViralLiked() override { events.push_back("liked"); }
};

TEST_F(BridgeHostTest, SharingNativesAnswerPathsConfigurationAndSceneState) {
  RecordingViralDelegate delegate;
  Call('V', kViral, "ViralOnRated", "()V");  // no delegate: nothing
  ViralX::sharedViralX()->m_pDelegate = &delegate;
  Call('V', kViral, "ViralOnRated", "()V");
  Call('V', kViral, "ViralOnLiked", "()V");
  // Two entries and not three: the rating reported before the delegate was attached was dropped,
  // not kept for later delivery.
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"rated", "liked"}));

  ScopedTempDir dir;
  engine::FileUtils::getInstance()->setWritablePath(dir.file("files/"));
  // Read back from FileUtils, so the expected paths start with exactly what it reports and not
  // with what was passed in.
  const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
  // The paths are answered before anything was rendered there.
  EXPECT_EQ(testhost::TakeString(Call('L', kViral, "getScreenShotPanelScore", "()Ljava/lang/String;").l),
            writable + "screen_shot/panel_score.png");
  EXPECT_EQ(testhost::TakeString(Call('L', kViral, "getScreenShotPanelTitle", "()Ljava/lang/String;").l),
            writable + "screen_shot/panel_title.png");
  // Drops the instance that holds the temporary path, so later users of FileUtils don't inherit
  // it.
  engine::FileUtils::destroyInstance();

  // Expected and actual values both come from this configuration, so it must be loaded first. The
  // checks show that the natives pass its values on, whatever those are.
  ASSERT_TRUE(CBuildConfig::Get().EnsureLoaded());
  EXPECT_EQ(testhost::TakeString(Call('L', kViral, "getAndroidAppId", "()Ljava/lang/String;").l),
            CBuildConfig::Get().StoreAppId());
  EXPECT_EQ(testhost::TakeString(Call('L', kViral, "getPrivacyPolicyUrl", "()Ljava/lang/String;").l),
            CBuildConfig::Get().PrivacyPolicyUrl());

  EXPECT_FALSE(Call('Z', kViral, "isSceneReady", "()Z").z);
  {
    // The answer turns true once the harness has run a scene. The inner block ends the harness
    // before the test does.
    hftest::HeadlessHarness harness;
    harness.runEmptyScene();
    EXPECT_TRUE(Call('Z', kViral, "isSceneReady", "()Z").z);
  }
}

}  // namespace
