#pragma once
// Small owners of Java strings for the bridge calls.
//
// CJavaString makes a Java string from UTF-8 text for an argument and deletes the local reference
// when it goes. CJniString takes a string the host returned, copies it into an owned UTF-8 text
// and deletes the local reference when it goes. Both go through JniHelper's converters, which
// keep characters beyond the Basic Multilingual Plane (emoji in a name) intact.
#include <string>

#include "engine/jni/JniHelper.h"

class CJavaString {
 public:
  // No Java string is made for a null text.
  CJavaString(JNIEnv* env, const char* text);
  CJavaString(JNIEnv* env, const std::string& text);
  ~CJavaString();
  CJavaString(const CJavaString&) = delete;
  CJavaString& operator=(const CJavaString&) = delete;

  jstring get() const { return m_jString; }

 private:
  JNIEnv* m_pEnv;
  jstring m_jString;
};

class CJniString {
 public:
  // Takes over the local reference (which may be null: the text is then empty).
  CJniString(JNIEnv* env, jstring text);
  ~CJniString();
  CJniString(const CJniString&) = delete;
  CJniString& operator=(const CJniString&) = delete;

  const std::string& str() const { return m_sText; }
  const char* c_str() const { return m_sText.c_str(); }
  bool isNull() const { return m_jString == nullptr; }

 private:
  JNIEnv* m_pEnv;
  jstring m_jString;
  std::string m_sText;
};
