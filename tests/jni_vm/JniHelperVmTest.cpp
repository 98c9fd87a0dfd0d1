// Runs the JNI support against a real JVM embedded in this test binary (libjvm.so, loaded at run
// time) and a Java class compiled during the build. A process can create only one VM, which is why
// these tests have a binary of their own.
#include "engine/jni/JniHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/support/EmbeddedJvm.h"

using engine::JniHelper;
using engine::JniMethodInfo;

HF_EMBEDDED_JVM_LEAK_SETTINGS()

namespace {

const auto* const g_jvm = ::testing::AddGlobalTestEnvironment(new EmbeddedJvm(HF_JVM_LIBRARY, HF_JNI_TEST_CLASSES));

constexpr const char* kProbe = "hftest/JniProbe";

jint callAdd(jint a, jint b) {
  JniMethodInfo t;
  if (!JniHelper::getStaticMethodInfo(t, kProbe, "add", "(II)I")) return -1;
  jint sum = t.env->CallStaticIntMethod(t.classID, t.methodID, a, b);
  t.env->DeleteLocalRef(t.classID);
  return sum;
}

std::string callStringMethod(const char* name) {
  JniMethodInfo t;
  if (!JniHelper::getStaticMethodInfo(t, kProbe, name, "()Ljava/lang/String;")) return "<missing>";
  auto result = static_cast<jstring>(t.env->CallStaticObjectMethod(t.classID, t.methodID));
  std::string text = JniHelper::jstring2string(t.env, result);
  t.env->DeleteLocalRef(result);
  t.env->DeleteLocalRef(t.classID);
  return text;
}

jint callWithString(const char* name, const std::string& text) {
  JniMethodInfo t;
  if (!JniHelper::getStaticMethodInfo(t, kProbe, name, "(Ljava/lang/String;)I")) return -100;
  jstring argument = JniHelper::newStringUTF8(t.env, text);
  jint result = t.env->CallStaticIntMethod(t.classID, t.methodID, argument);
  t.env->DeleteLocalRef(t.classID);
  t.env->DeleteLocalRef(argument);
  return result;
}

TEST(JniHelperWithVm, StaticMethodsAreFoundAndCalled) {
  ASSERT_NE(JniHelper::getEnv(), nullptr);
  EXPECT_EQ(callAdd(2, 40), 42);

  JniMethodInfo t;
  ASSERT_TRUE(JniHelper::getStaticMethodInfo(t, kProbe, "isReady", "()Z"));
  EXPECT_EQ(t.env, JniHelper::getEnv());
  EXPECT_TRUE(t.env->CallStaticBooleanMethod(t.classID, t.methodID));
  t.env->DeleteLocalRef(t.classID);
}

TEST(JniHelperWithVm, MissingClassesAndMethodsFailWithoutAPendingException) {
  struct Case {
    const char* className;
    const char* method;
    const char* signature;
  } cases[] = {
      {"com/korvu/AdMobX/AdMobXBridge", "isRewardedVideoReady", "()Z"},  // no such class
      {kProbe, "isRewardedVideoReady", "()Z"},                            // no such method
      {kProbe, "add", "(JJ)J"},                                           // wrong signature
      {kProbe, "add", "not a signature"},
  };
  JNIEnv* env = JniHelper::getEnv();
  ASSERT_NE(env, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.className) + "." + c.method + c.signature);
    JniMethodInfo t;
    EXPECT_FALSE(JniHelper::getStaticMethodInfo(t, c.className, c.method, c.signature));
    EXPECT_EQ(t.classID, nullptr);
    EXPECT_EQ(t.methodID, nullptr);
    EXPECT_FALSE(env->ExceptionCheck());
  }
  // The VM is still fine to use.
  EXPECT_EQ(callAdd(1, 1), 2);
}

TEST(JniHelperWithVm, TextCrossesInBothDirectionsAsStandardUtf8) {
  const std::string name = "Budi \xF0\x9F\x98\x80 caf\xC3\xA9";  // an emoji and an accented letter
  EXPECT_EQ(callWithString("length", name), 12);                  // the emoji takes two UTF-16 units
  EXPECT_EQ(callWithString("codePoints", name), 11);
  EXPECT_EQ(callStringMethod("greeting"), "Halo \xF0\x9F\x98\x80 kamu, caf\xC3\xA9");
  EXPECT_EQ(callWithString("length", ""), 0);

  // Broken input on either side becomes U+FFFD instead of garbage or a VM abort.
  EXPECT_EQ(callWithString("length", "a\xFF" "b"), 3);
  EXPECT_EQ(callWithString("length", "\xC0\xAF"), 2);  // overlong "/"
  EXPECT_EQ(callStringMethod("loneSurrogate"), "a\xEF\xBF\xBD" "b");

  JNIEnv* env = JniHelper::getEnv();
  jstring made = JniHelper::newStringUTF8(env, name);
  EXPECT_EQ(JniHelper::jstring2string(env, made), name);
  env->DeleteLocalRef(made);
}

TEST(JniHelperWithVm, OtherThreadsAreAttachedOnFirstUseAndDetachedWhenTheyEnd) {
  JNIEnv* mainEnv = JniHelper::getEnv();
  JNIEnv* workerEnv = nullptr;
  jint sum = 0;
  std::thread worker([&] {
    workerEnv = JniHelper::getEnv();
    EXPECT_EQ(JniHelper::getEnv(), workerEnv);  // attached once
    sum = callAdd(20, 3);
  });
  worker.join();
  EXPECT_NE(workerEnv, nullptr);
  EXPECT_NE(workerEnv, mainEnv);
  EXPECT_EQ(sum, 23);
}

}  // namespace
