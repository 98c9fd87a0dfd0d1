/*
 * Pairs each Java string with the JNIEnv it came with, so the destructor can delete the local
 * reference. Local references belong to one thread, so these objects must be destroyed on the
 * thread that made them.
 */
#include "bridges/CJavaString.h"

using engine::JniHelper;

CJavaString::CJavaString(JNIEnv* env, const char* text)
    : m_pEnv(env), m_jString(text ? JniHelper::newStringUTF8(env, text) : nullptr) {}

CJavaString::CJavaString(JNIEnv* env, const std::string& text)
    : m_pEnv(env), m_jString(JniHelper::newStringUTF8(env, text)) {}

CJavaString::~CJavaString() {
#if defined(HF_HAVE_JNI) && HF_HAVE_JNI
  if (m_pEnv && m_jString) m_pEnv->DeleteLocalRef(m_jString);
#endif
}

CJniString::CJniString(JNIEnv* env, jstring text)
    : m_pEnv(env), m_jString(text), m_sText(JniHelper::jstring2string(env, text)) {}

CJniString::~CJniString() {
#if defined(HF_HAVE_JNI) && HF_HAVE_JNI
  if (m_pEnv && m_jString) m_pEnv->DeleteLocalRef(m_jString);
#endif
}
