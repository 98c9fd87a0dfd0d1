#pragma once
// Helpers for talking to the Java test host (java/hftest/CallLog.java and the five bridge classes
// beside it): what the host was asked and what it should answer.
#include <string>
#include <vector>

#include "tests/support/JavaCalls.h"

namespace testhost {

using namespace javacall;

constexpr const char* kLog = "hftest/CallLog";

// Every call the host recorded since the last look, one "Class.method|arg|arg" line each.
inline std::vector<std::string> Calls() { return TakeStringArray(Call('L', kLog, "drain", "()[Ljava/lang/String;").l); }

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
