/*
 * Holds the process-wide VM pointer and, on top of it, finds an environment for the calling
 * thread, looks up static Java methods and converts strings both ways. The method lookup and the
 * one-argument string conversion go through getEnv, so the VM has to be set first; until then they
 * give false or an empty string. Text crosses as UTF-16 units, with malformed parts replaced
 * rather than refused. Without a JDK the same calls simply return empty results.
 */
#include "engine/jni/JniHelper.h"

#include <atomic>

#include "engine/base/Log.h"

#if defined(HF_HAVE_JNI) && HF_HAVE_JNI
#include <pthread.h>

#include <mutex>
#include <vector>
#endif

namespace engine {

namespace {
std::atomic<JavaVM*> g_vm{nullptr};
}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) { g_vm = vm; }

JavaVM* JniHelper::getJavaVM() { return g_vm; }

#if defined(HF_HAVE_JNI) && HF_HAVE_JNI

namespace {

constexpr char16_t kReplacement = 0xFFFD;

pthread_key_t g_detachKey;
std::once_flag g_detachKeyOnce;

// Runs when a thread that we attached exits; the value is the VM it was attached to.
void detachAtThreadExit(void* vm) {
  if (vm) static_cast<JavaVM*>(vm)->DetachCurrentThread();
}

// Returns whether an exception was pending. It has to be cleared before further JNI work, as most
// JNI functions must not be called while one is pending.
bool clearPendingException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string utf16ToUtf8(const jchar* units, size_t count) {
  std::string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;  // a lone surrogate
    }
    appendUtf8(out, c);
  }
  return out;
}

// Decodes one UTF-8 sequence at text[i], advancing i; malformed input (bad lead or continuation
// bytes, overlong forms, surrogates, values past U+10FFFF) yields U+FFFD for one byte.
char32_t decodeUtf8(const std::string& text, size_t& i) {
  unsigned char lead = static_cast<unsigned char>(text[i]);
  size_t length;
  char32_t c;
  char32_t minimum;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  // The sequence is cut off by the end of the text, so the continuation bytes must not be read.
  if (i + length > text.size()) {
    ++i;
    return kReplacement;
  }
  for (size_t k = 1; k < length; ++k) {
    unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      // Skips the lead byte only, so the byte that broke the sequence is decoded afresh: E2 41 42
      // gives U+FFFD, then "AB".
      ++i;
      return kReplacement;
    }
    c = (c << 6) | (next & 0x3F);
  }
  // The minimum catches overlong forms: C0 AF decodes to 0x2F, which is below 0x80 and so is
  // refused.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += length;
  return c;
}

}  // namespace

JNIEnv* JniHelper::getEnv() {
  JavaVM* vm = g_vm;
  if (!vm) return nullptr;
  JNIEnv* env = nullptr;
  jint status = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (status == JNI_OK) return env;
  if (status != JNI_EDETACHED) {
    log("JniHelper: the VM does not offer JNI 1.6");
    return nullptr;
  }
  // The key is created once for the process, before any thread stores a value under it.
  std::call_once(g_detachKeyOnce, [] { pthread_key_create(&g_detachKey, detachAtThreadExit); });
  if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
    log("JniHelper: cannot attach the thread to the VM");
    return nullptr;
  }
  // Thread-exit destructors run only for non-null values, so threads that were already attached by
  // someone else, which returned earlier, are not detached from here.
  pthread_setspecific(g_detachKey, vm);
  return env;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature) {
  info = JniMethodInfo();
  if (!className || !methodName || !signature) return false;
  JNIEnv* env = getEnv();
  if (!env) return false;

  jclass found = env->FindClass(className);
  if (clearPendingException(env) || !found) {
    log("JniHelper: class %s not found", className);
    return false;
  }
  jmethodID method = env->GetStaticMethodID(found, methodName, signature);
  if (clearPendingException(env) || !method) {
    log("JniHelper: static method %s.%s%s not found", className, methodName, signature);
    env->DeleteLocalRef(found);
    return false;
  }
  // Filled only once both lookups have succeeded, so a failure leaves info empty. The class
  // reference now belongs to the caller.
  info.env = env;
  info.classID = found;
  info.methodID = method;
  return true;
}

std::string JniHelper::jstring2string(jstring text) { return jstring2string(getEnv(), text); }

std::string JniHelper::jstring2string(JNIEnv* env, jstring text) {
  if (!env || !text) return std::string();
  jsize length = env->GetStringLength(text);
  std::vector<jchar> units(static_cast<size_t>(length));
  if (length > 0) env->GetStringRegion(text, 0, length, units.data());
  if (clearPendingException(env)) return std::string();
  return utf16ToUtf8(units.data(), units.size());
}

jstring JniHelper::newStringUTF8(JNIEnv* env, const std::string& text) {
  if (!env) return nullptr;
  std::vector<jchar> units;
  // UTF-16 never needs more units than UTF-8 needs bytes, so this is enough for any input.
  units.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = decodeUtf8(text, i);
    if (c >= 0x10000) {
      // The reverse of the joining above: 0x1F600 less 0x10000 is 0xF600, whose top ten bits give
      // D83D and low ten bits DE00.
      c -= 0x10000;
      units.push_back(static_cast<jchar>(0xD800 + (c >> 10)));
      units.push_back(static_cast<jchar>(0xDC00 + (c & 0x3FF)));
    } else {
      units.push_back(static_cast<jchar>(c));
    }
  }
  // An empty vector's data() may be null, so NewString gets a valid pointer along with the zero
  // length.
  static const jchar kNothing = 0;
  jstring made = env->NewString(units.empty() ? &kNothing : units.data(), static_cast<jsize>(units.size()));
  if (clearPendingException(env)) return nullptr;
  return made;
}

#else  // no JDK at build time: there is never a VM to talk to

JNIEnv* JniHelper::getEnv() { return nullptr; }

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char*, const char*, const char*) {
  info = JniMethodInfo();
  return false;
}

std::string JniHelper::jstring2string(jstring) { return std::string(); }
std::string JniHelper::jstring2string(JNIEnv*, jstring) { return std::string(); }
jstring JniHelper::newStringUTF8(JNIEnv*, const std::string&) { return nullptr; }

#endif

}  // namespace engine
