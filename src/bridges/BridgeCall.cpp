/*
 * Turns C++ arguments into JNI values and cleans up once the host call is over. The add overloads
 * fill one jvalue each, and those that make Java strings also record them, so finish can release
 * them together with the class reference.
 */
#include "bridges/BridgeCall.h"

#include "bridges/CJavaString.h"
#include "engine/base/Log.h"

namespace bridge {

#if defined(HF_HAVE_JNI) && HF_HAVE_JNI

jvalue CallArguments::add(const std::string& text) {
  jvalue v;
  v.l = engine::JniHelper::newStringUTF8(m_pEnv, text);
  m_vStrings.push_back(static_cast<jstring>(v.l));
  return v;
}

jvalue CallArguments::add(const char* text) { return add(std::string(text ? text : "")); }

jvalue CallArguments::add(int value) {
  jvalue v;
  v.i = static_cast<jint>(value);
  return v;
}

jvalue CallArguments::add(float value) {
  jvalue v;
  v.f = static_cast<jfloat>(value);
  return v;
}

jvalue CallArguments::add(int64_t value) {
  jvalue v;
  v.j = static_cast<jlong>(value);
  return v;
}

jvalue CallArguments::add(bool value) {
  jvalue v;
  v.z = value ? JNI_TRUE : JNI_FALSE;
  return v;
}

void CallArguments::finish(const engine::JniMethodInfo& info, const char* methodName) {
  // Cleared first, so that no exception is pending when control returns to the caller.
  if (m_pEnv->ExceptionCheck()) {
    m_pEnv->ExceptionClear();
    engine::log("bridge: the host's %s threw; the call is dropped", methodName);
  }
  m_pEnv->DeleteLocalRef(info.classID);
  for (jstring s : m_vStrings) {
    if (s) m_pEnv->DeleteLocalRef(s);
  }
  m_vStrings.clear();
}

std::string CallStaticString(const char* className, const char* method) {
  engine::JniMethodInfo t;
  if (!engine::JniHelper::getStaticMethodInfo(t, className, method, "()Ljava/lang/String;")) return std::string();
  jobject result = t.env->CallStaticObjectMethod(t.classID, t.methodID);
  CallArguments none(t.env);
  // This check must come before finish, which clears the exception and with it the only sign that
  // result is unusable. The empty CallArguments exists just for that cleanup.
  if (t.env->ExceptionCheck()) {
    none.finish(t, method);
    return std::string();
  }
  none.finish(t, method);
  CJniString text(t.env, static_cast<jstring>(result));
  return text.str();
}

#endif

}  // namespace bridge
