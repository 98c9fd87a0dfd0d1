// The bridges when there is no Java host at all (a desktop run without an embedded VM): every
// call is a no-op, every query answers false or empty, and the Facebook operations that need the
// host answer as they should without it. Also the parts of the bridges that need no host.
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>

#include "bridges/AdMobX.h"
#include "bridges/AnalyticsX.h"
#include "bridges/EveryplayX.h"
#include "bridges/FacebookX.h"
#include "bridges/GameCenterX.h"
#include "bridges/ViralX.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CCommonUserData.h"
#include "engine/jni/JniHelper.h"

namespace {

TEST(BridgesWithoutHost, QueriesAnswerFalseAndCallsDoNothing) {
  // The rest means nothing if a Java VM is present, so the test stops here in that case.
  ASSERT_EQ(engine::JniHelper::getJavaVM(), nullptr);
  EXPECT_FALSE(AdMobX::sharedAdMobX()->isRewardedVideoReady());
  EXPECT_FALSE(GameCenterX::sharedGameCenterX()->isReady());
  EXPECT_FALSE(ViralX::sharedViralX()->isAppInstalled("com.example"));
  EXPECT_FALSE(FacebookX::sharedFacebookX()->isLoggedIn());
  EXPECT_EQ(FacebookX::sharedFacebookX()->getAccessToken(), "");
  EXPECT_EQ(FacebookX::sharedFacebookX()->getFBId(), "");
  AdMobX::sharedAdMobX()->showRewardedVideo();
  AnalyticsX::sharedAnalyticsX()->reportEvent("screen", "boot", "", "");
  EveryplayX::sharedEveryplayX()->establish("id", "secret");
  EveryplayX::sharedEveryplayX()->startRecording();
  ViralX::sharedViralX()->goToSite("https://example.org");
  // The purges are part of the check: taking a bridge down must also work without a host.
  AdMobX::purgeAdMobX();
  AnalyticsX::purgeAnalyticsX();
  GameCenterX::purgeGameCenterX();
  EveryplayX::purgeEveryplayX();
  ViralX::purgeViralX();
}

TEST(BridgesWithoutHost, FacebookAnswersWithoutAHost) {
  // The static pointer does not own the record. It is cleared at the end of the test, before the
  // unique_ptr frees the object.
  auto record = std::make_unique<CCommonUserData>();
  CAppDataAccessHelper::m_pcCommonUserData = record.get();
  FacebookX* facebook = FacebookX::sharedFacebookX();
  int calls = 0;
  ERRORQX::CODE last = ERRORQX::SUCCESS;
  // Counts the answers and keeps the last code, so a missing answer and a doubled one both show.
  auto callback = [&](ERRORQX::CODE code, const Json::Value*, void*) {
    ++calls;
    last = code;
  };

  facebook->login(callback);  // no host method: never answered
  EXPECT_EQ(calls, 0);
  facebook->sendRequests(FacebookX::EREQUEST_INVITE, "a", "b", callback);
  // The refusal arrives inside the call itself; nothing is pumped or stepped in between.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(last, ERRORQX::INVALID_REQUEST);
  // The four operations share one signature, so a pointer to member runs them through the same
  // check. The count goes back to 0 each round, because the code left from the round before would
  // look like a fresh answer.
  for (auto operation : {&FacebookX::fetchUserProfile, &FacebookX::fetchFriends, &FacebookX::getRequests,
                         &FacebookX::recoverGame}) {
    calls = 0;
    (facebook->*operation)(callback);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(last, ERRORQX::NOT_LOGGED_IN);
  }
  facebook->acceptRequests(std::make_shared<Json::Value>(Json::arrayValue), callback);
  EXPECT_EQ(last, ERRORQX::SUCCESS);  // nothing to delete
  // A null result is answered as an invalid request instead of being read.
  facebook->processGetAppRequestResult(callback, nullptr, nullptr);
  EXPECT_EQ(last, ERRORQX::INVALID_REQUEST);

  // The button does nothing visible: no coins, no keys.
  const int coins = record->GetPlayerCoin();
  // The record's own login path runs without a host here and must not pay out anything.
  record->PokeLoginFacebook();
  EXPECT_EQ(record->GetPlayerCoin(), coins);
  FacebookX::purgeFacebookX();
  CAppDataAccessHelper::m_pcCommonUserData = nullptr;
}

TEST(FacebookUser, ParsingKeepsWhatTheAnswerLacks) {
  // Every field starts with an old value, so one that was wrongly cleared or overwritten stands
  // out.
  FacebookX::SFacebookUser user{"old-id", "Old", "x", "old@example.org", "01/01/2000", "http://old/pic"};
  Json::Value value;
  // "female" is stored as "f". The email is a number and the picture has no "url", so both old
  // values stay.
  Json::Reader().parse(R"({"id":"42","name":"Dewi Lestari","gender":"female","email":7,"picture":{"data":{}}})", value);
  EXPECT_TRUE(FacebookX::ParseFacebookUser(value, user));
  EXPECT_EQ(user.id, "42");
  EXPECT_EQ(user.name, "Dewi Lestari");
  EXPECT_EQ(user.gender, "f");
  EXPECT_EQ(user.email, "old@example.org");  // not a text
  EXPECT_EQ(user.birthday, "01/01/2000");
  EXPECT_EQ(user.pictureUrl, "http://old/pic");  // no "url"

  Json::Value picture;
  // An empty gender is present, not lacking, so it replaces the "f" from before.
  Json::Reader().parse(R"({"gender":"","picture":{"data":{"url":"https://p/1.jpg"}}})", picture);
  FacebookX::ParseFacebookUser(picture, user);
  EXPECT_EQ(user.gender, "");
  EXPECT_EQ(user.pictureUrl, "https://p/1.jpg");
  // The result is true even for something that is not an object, so callers cannot use it to tell
  // whether any field was read.
  EXPECT_TRUE(FacebookX::ParseFacebookUser(Json::Value("not an object"), user));
}

TEST(ViralSites, OnlyWebAddressesAreOpened) {
  // The scheme is matched without regard to case and must be exactly http or https, so "httpx"
  // fails. Something has to follow the "//", and a leading blank is not skipped.
  struct Case {
    const char* address;
    bool web;
  } cases[] = {
      {"http://example.org", true},      {"https://example.org/a?b=c", true}, {"HTTPS://Example.org", true},
      {"http://", false},                {"https://", false},                  {"", false},
      {"ftp://example.org", false},      {"file:///etc/passwd", false},        {"javascript:alert(1)", false},
      {"intent://x#Intent;end", false},  {" http://example.org", false},       {"market://details?id=x", false},
      {"httpx://example.org", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ViralX::IsWebAddress(c.address), c.web) << c.address;
}

}  // namespace
