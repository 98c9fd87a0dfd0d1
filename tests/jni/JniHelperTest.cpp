#include "engine/jni/JniHelper.h"

#include <gtest/gtest.h>

using engine::JniHelper;
using engine::JniMethodInfo;

// On the desktop without an embedded VM every bridge lookup must fail quietly.
TEST(JniHelperWithoutVm, EveryLookupFailsCleanly) {
  JniHelper::setJavaVM(nullptr);
  EXPECT_EQ(JniHelper::getJavaVM(), nullptr);
  EXPECT_EQ(JniHelper::getEnv(), nullptr);

  const char* lookups[][3] = {
      {"com/korvu/AdMobX/AdMobXBridge", "isRewardedVideoReady", "()Z"},
      {"com/korvu/FacebookX/FacebookXBridge", "getAccessToken", "()Ljava/lang/String;"},
      {"com/korvu/AnalyticsX/AnalyticsXBridge", "reportEvent",
       "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
  };
  for (const auto& lookup : lookups) {
    SCOPED_TRACE(lookup[0]);
    JniMethodInfo info;
    EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, lookup[0], lookup[1], lookup[2]));
    EXPECT_EQ(info.env, nullptr);
    EXPECT_EQ(info.classID, nullptr);
    EXPECT_EQ(info.methodID, nullptr);
  }
  JniMethodInfo info;
  EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, nullptr, nullptr, nullptr));

  EXPECT_EQ(JniHelper::jstring2string(nullptr), "");
  EXPECT_EQ(JniHelper::newStringUTF8(nullptr, "Halo"), nullptr);
}
