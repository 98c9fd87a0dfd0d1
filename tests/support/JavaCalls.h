#pragma once
// Calling Java from a test that embeds a JVM (tests/support/EmbeddedJvm.h): static methods by
// class path, name and signature, natives included (the VM links those to the game's exported
// functions by name, just as it does for a host calling them), and Java strings both ways.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "engine/jni/JniHelper.h"

namespace javacall {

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

// The elements of a Java String[] (the local reference is deleted).
inline std::vector<std::string> TakeStringArray(jobject array) {
  std::vector<std::string> out;
  if (!array) return out;
  auto strings = static_cast<jobjectArray>(array);
  for (jsize i = 0; i < Env()->GetArrayLength(strings); ++i) out.push_back(TakeString(Env()->GetObjectArrayElement(strings, i)));
  Env()->DeleteLocalRef(array);
  return out;
}

}  // namespace javacall
