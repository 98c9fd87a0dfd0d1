#pragma once
// Calls into Java through the JDK's jni.h. The host sets the JavaVM (JNI_OnLoad on a phone, the
// desktop launcher when it embeds a VM); without one every lookup fails cleanly, so every bridge
// call becomes a no-op and every boolean query answers false.
//
// Built without a JDK (HF_HAVE_JNI=0) the same API exists over opaque stand-in types and never
// finds anything.
#include <string>

#if defined(HF_HAVE_JNI) && HF_HAVE_JNI
#include <jni.h>
#else
struct HfNoJavaVM;
struct HfNoJNIEnv;
struct HfNoJavaObject;
struct HfNoJavaMethod;
typedef HfNoJavaVM JavaVM;
typedef HfNoJNIEnv JNIEnv;
typedef HfNoJavaObject* jclass;
typedef HfNoJavaObject* jstring;
typedef HfNoJavaMethod* jmethodID;
#endif

namespace engine {

// What a static-method lookup yields: the calling thread's environment, a local reference to the
// class (the caller deletes it with DeleteLocalRef) and the method id.
struct JniMethodInfo {
  JNIEnv* env = nullptr;
  jclass classID = nullptr;
  jmethodID methodID = nullptr;
};

class JniHelper {
 public:
  static void setJavaVM(JavaVM* vm);
  static JavaVM* getJavaVM();

  // The calling thread's environment. A thread the VM does not know yet is attached on first use
  // and detached again when it exits. Null without a VM.
  static JNIEnv* getEnv();

  // Finds a static method by class path ("com/korvu/AdMobX/AdMobXBridge"), name and JNI
  // signature. False, with info left empty and no Java exception pending, when there is no VM or
  // the class or method does not exist.
  static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                  const char* signature);

  // A Java string as UTF-8; empty for null. Converted from the string's UTF-16 so that characters
  // beyond the Basic Multilingual Plane (emoji in a player's name) come out as standard UTF-8,
  // not as the modified encoding of GetStringUTFChars.
  static std::string jstring2string(jstring text);
  static std::string jstring2string(JNIEnv* env, jstring text);

  // A new local Java string from UTF-8 text; malformed bytes become U+FFFD. Null without an
  // environment (or when Java is out of memory, with the exception cleared).
  static jstring newStringUTF8(JNIEnv* env, const std::string& text);
};

}  // namespace engine
