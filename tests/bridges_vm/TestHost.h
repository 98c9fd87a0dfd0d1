#pragma once
// Helpers for talking to the Java test host (java/hftest/CallLog.java and the five bridge classes
// beside it) from the tests: what the host was asked, what it should answer, and calling the
// host's native methods the way the host itself would.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "engine/jni/JniHelper.h"

namespace testhost {

inline JNIEnv* Env() { return engine::JniHelper::getEnv(); }

inline jclass Class(const char* path) {
  jclass found = Env()->FindClass(path);
  if (!found) {
    Env()->ExceptionDescribe();
    Env()->ExceptionClear();
  }
  return found;
}

// Calls a static method of the test host (natives included: the VM links them to the game's
// exported functions by name). Fails the test when the class or method is missing or it threw.
inline jvalue Call(char kind, const char* classPath, const char* method, const char* signature, ...) {
  jvalue result{};
  JNIEnv* env = Env();
  jclass cls = Class(classPath);
  if (!cls) {
    ADD_FAILURE() << "no class " << classPath;
    return result;
  }
  jmethodID id = env->GetStaticMethodID(cls, method, signature);
  if (!id) {
    env->ExceptionClear();
    env->DeleteLocalRef(cls);
    ADD_FAILURE() << "no method " << classPath << "." << method << signature;
    return result;
  }
  va_list args;
  va_start(args, signature);
  switch (kind) {
    case 'V': env->CallStaticVoidMethodV(cls, id, args); break;
    case 'Z': result.z = env->CallStaticBooleanMethodV(cls, id, args); break;
    case 'I': result.i = env->CallStaticIntMethodV(cls, id, args); break;
    case 'L': result.l = env->CallStaticObjectMethodV(cls, id, args); break;
  }
  va_end(args);
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    env->ExceptionClear();
    ADD_FAILURE() << classPath << "." << method << " threw";
  }
  env->DeleteLocalRef(cls);
  return result;
}

inline std::string TakeString(jobject text) {
  std::string out = engine::JniHelper::jstring2string(Env(), static_cast<jstring>(text));
  if (text) Env()->DeleteLocalRef(text);
  return out;
}

// Java strings for arguments, deleted with the holder.
struct JText {
  explicit JText(const std::string& text) : ref(engine::JniHelper::newStringUTF8(Env(), text)) {}
  ~JText() { Env()->DeleteLocalRef(ref); }
  jstring ref;
};

constexpr const char* kLog = "hftest/CallLog";

// Every call the host recorded since the last look, one "Class.method|arg|arg" line each.
inline std::vector<std::string> Calls() {
  JNIEnv* env = Env();
  auto array = static_cast<jobjectArray>(Call('L', kLog, "drain", "()[Ljava/lang/String;").l);
  std::vector<std::string> out;
  if (!array) return out;
  for (jsize i = 0; i < env->GetArrayLength(array); ++i) out.push_back(TakeString(env->GetObjectArrayElement(array, i)));
  env->DeleteLocalRef(array);
  return out;
}

inline void Reset() { Call('V', kLog, "reset", "()V"); }

inline void SetBoolean(const std::string& call, bool value) {
  JText name(call);
  Call('V', kLog, "setBoolean", "(Ljava/lang/String;Z)V", name.ref, value ? JNI_TRUE : JNI_FALSE);
}

inline void SetText(const std::string& call, const std::string& value) {
  JText name(call), text(value);
  Call('V', kLog, "setText", "(Ljava/lang/String;Ljava/lang/String;)V", name.ref, text.ref);
}

inline void SetNullText(const std::string& call) {
  JText name(call);
  Call('V', kLog, "setText", "(Ljava/lang/String;Ljava/lang/String;)V", name.ref, static_cast<jstring>(nullptr));
}

inline void SetThrows(const std::string& call) {
  JText name(call);
  Call('V', kLog, "setThrows", "(Ljava/lang/String;)V", name.ref);
}

}  // namespace testhost
