#pragma once
// The one way every bridge reaches its host class: look the static method up by class path, name
// and JNI signature, convert the arguments in order (text -> new Java string, int -> jint,
// float -> jfloat, 64-bit handle -> jlong), call it, then delete the class reference and after it
// every Java string made, in argument order.
//
// A class or method the host does not have turns the call into a no-op: the Call functions
// return false and the queries answer false or an empty text. A Java exception thrown by the host
// is cleared (and logged by method name only, never with the arguments, which may carry a token),
// so it cannot poison the next call on this thread.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/jni/JniHelper.h"

namespace bridge {

#if defined(HF_HAVE_JNI) && HF_HAVE_JNI

// Converts the arguments of one call and remembers the Java strings it made.
class CallArguments {
 public:
  explicit CallArguments(JNIEnv* env) : m_pEnv(env) {}
  CallArguments(const CallArguments&) = delete;
  CallArguments& operator=(const CallArguments&) = delete;

  jvalue add(const std::string& text);
  jvalue add(const char* text);
  jvalue add(int value);
  jvalue add(float value);
  jvalue add(int64_t value);
  jvalue add(bool value);

  // Deletes the class reference, then the strings in argument order, and clears whatever the
  // host threw.
  void finish(const engine::JniMethodInfo& info, const char* methodName);

 private:
  JNIEnv* m_pEnv;
  std::vector<jstring> m_vStrings;
};

template <class... A>
bool CallStaticVoid(const char* className, const char* method, const char* signature, const A&... args) {
  engine::JniMethodInfo t;
  if (!engine::JniHelper::getStaticMethodInfo(t, className, method, signature)) return false;
  CallArguments converted(t.env);
  jvalue values[sizeof...(A) + 1] = {converted.add(args)...};
  t.env->CallStaticVoidMethodA(t.classID, t.methodID, values);
  converted.finish(t, method);
  return true;
}

template <class... A>
bool CallStaticBoolean(const char* className, const char* method, const char* signature, const A&... args) {
  engine::JniMethodInfo t;
  if (!engine::JniHelper::getStaticMethodInfo(t, className, method, signature)) return false;
  CallArguments converted(t.env);
  jvalue values[sizeof...(A) + 1] = {converted.add(args)...};
  jboolean result = t.env->CallStaticBooleanMethodA(t.classID, t.methodID, values);
  bool threw = t.env->ExceptionCheck();
  converted.finish(t, method);
  return !threw && result != JNI_FALSE;
}

// The host's text as UTF-8; empty when the method is missing or answers null.
std::string CallStaticString(const char* className, const char* method);

#else  // built without a JDK: there is never a host to reach

template <class... A>
bool CallStaticVoid(const char*, const char*, const char*, const A&...) {
  return false;
}
template <class... A>
bool CallStaticBoolean(const char*, const char*, const char*, const A&...) {
  return false;
}
inline std::string CallStaticString(const char*, const char*) { return std::string(); }

#endif

}  // namespace bridge
