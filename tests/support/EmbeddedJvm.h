#pragma once
// A real JVM inside a test binary: libjvm is loaded at run time and one VM is created for the
// whole process (a process can create only one), with the binary's Java classes on its class
// path. Register it once per binary:
//
//   const auto* const g_jvm = ::testing::AddGlobalTestEnvironment(
//       new EmbeddedJvm(HF_JVM_LIBRARY, HF_JNI_TEST_CLASSES));
//
// Only for binaries built with a JDK (HF_HAVE_JNI).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/jni/JniHelper.h"

class EmbeddedJvm : public ::testing::Environment {
 public:
  EmbeddedJvm(std::string jvmLibrary, std::string classPath, std::vector<std::string> options = {})
      : m_options(std::move(options)), m_jvmLibrary(std::move(jvmLibrary)), m_classPath(std::move(classPath)) {}

  void SetUp() override {
    void* library = dlopen(m_jvmLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using CreateJavaVM = jint (*)(JavaVM**, void**, void*);
    auto create = reinterpret_cast<CreateJavaVM>(dlsym(library, "JNI_CreateJavaVM"));
    ASSERT_NE(create, nullptr);

    std::vector<std::string> texts = {"-Djava.class.path=" + m_classPath,
                                      "-Xrs"};  // leave the process's signals alone
    texts.insert(texts.end(), m_options.begin(), m_options.end());
    std::vector<JavaVMOption> options(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) options[i].optionString = const_cast<char*>(texts[i].c_str());
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* env = nullptr;
    ASSERT_EQ(create(&m_vm, reinterpret_cast<void**>(&env), &args), JNI_OK);
    engine::JniHelper::setJavaVM(m_vm);
  }

  void TearDown() override {
    engine::JniHelper::setJavaVM(nullptr);
    // Waits for every attached thread to be gone: a worker left attached would hang here.
    if (m_vm) m_vm->DestroyJavaVM();
  }

  JavaVM* vm() const { return m_vm; }

 protected:
  // More VM options (such as "-Dname=value"), for an environment that works them out in SetUp
  // before calling this class's SetUp.
  std::vector<std::string> m_options;

 private:
  std::string m_jvmLibrary;
  std::string m_classPath;
  JavaVM* m_vm = nullptr;
};

// Under the leak checker (sanitizer builds) the JVM keeps its own allocations to the end of the
// process, and scanning its threads' thread-local areas faults on guard pages. Each JVM binary
// says so once, with HF_EMBEDDED_JVM_LEAK_SETTINGS() at file scope; leaks from our own code are
// still reported.
#define HF_EMBEDDED_JVM_LEAK_SETTINGS()                                                 \
  extern "C" const char* __lsan_default_options() { return "use_tls=0"; }              \
  extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\n"; }
