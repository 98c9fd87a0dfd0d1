#pragma once
// A real JVM inside a test binary, made as the game makes its own (CDesktopJavaHost): libjvm is
// loaded at run time and one VM is created for the whole process (a process can create only
// one), with the binary's Java classes on its class path. Register it once per binary:
//
//   const auto* const g_jvm = ::testing::AddGlobalTestEnvironment(
//       new EmbeddedJvm(HF_JVM_LIBRARY, HF_JNI_TEST_CLASSES));
//
// Only for binaries built with a JDK (HF_HAVE_JNI).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridges/CDesktopJavaHost.h"
#include "engine/jni/JniHelper.h"

class EmbeddedJvm : public ::testing::Environment {
 public:
  EmbeddedJvm(std::string jvmLibrary, std::string classPath, std::vector<std::string> options = {})
      : m_options(std::move(options)), m_jvmLibrary(std::move(jvmLibrary)), m_classPath(std::move(classPath)) {}

  void SetUp() override {
    ASSERT_TRUE(CDesktopJavaHost::CreateJavaVM({m_jvmLibrary, m_classPath, m_options}));
    m_vm = engine::JniHelper::getJavaVM();
  }

  void TearDown() override {
    // Waits for every attached thread to be gone: a worker left attached would hang here.
    CDesktopJavaHost::Stop();
  }

  JavaVM* vm() const { return m_vm; }

 private:
  std::vector<std::string> m_options;
  std::string m_jvmLibrary;
  std::string m_classPath;
  JavaVM* m_vm = nullptr;
};

// Under the leak checker (sanitizer builds) the JVM keeps its own allocations to the end of the
// process, and scanning its threads' thread-local areas faults on guard pages. Not scanning them
// also hides the one block glib (under SDL's font library) keeps only in thread-local storage.
// Each JVM binary says so once, with HF_EMBEDDED_JVM_LEAK_SETTINGS() at file scope; leaks from
// our own code are still reported.
#define HF_EMBEDDED_JVM_LEAK_SETTINGS()                                         \
  extern "C" const char* __lsan_default_options() { return "use_tls=0"; }      \
  extern "C" const char* __lsan_default_suppressions() {                       \
    return "leak:libjvm.so\nleak:libglib-2.0.so\n";                            \
  }
