/*
 * Runs a Java VM inside the game's process and lets the host classes live in it. Start creates the
 * VM, publishes it to JniHelper and calls the host's static start method; a failure after creation
 * goes through Stop. DriveHostClock has to follow a successful start, because it does nothing
 * unless the VM is running, and from then on it passes scheduler time to the ad bridge. In a build
 * without JNI, creation fails and the clock is not started.
 */
#include "bridges/CDesktopJavaHost.h"

#include <cstdlib>

#include "engine/platform/ResourceFolders.h"
#include "bridges/AdMobX.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/jni/JniHelper.h"
#include "engine/platform/Director.h"
#include "engine/platform/Scheduler.h"

#if defined(HF_HAVE_JNI) && HF_HAVE_JNI
#include <dlfcn.h>
#endif

#ifndef HF_DEFAULT_JVM_LIBRARY
#define HF_DEFAULT_JVM_LIBRARY ""
#endif

namespace {
// Set once the VM is made and not reset by Stop, so a process gets one VM at most. It also marks
// the VM as created here, which Stop checks before destroying it.
bool g_bStarted = false;

// The scheduler's target for the host's clock.
class HostClock : public engine::Ref {};
HostClock* g_pClock = nullptr;

void StopHostClock() {
  if (!g_pClock) return;
  // peekInstance may answer null, and then there is no scheduler to leave. Otherwise the target is
  // unscheduled before its release, so the scheduler keeps no callback for a dead object.
  if (engine::Director* director = engine::Director::peekInstance()) {
    director->getScheduler()->unscheduleAllForTarget(g_pClock);
  }
  g_pClock->release();
  g_pClock = nullptr;
}

std::string FromEnvironment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  // A variable that is set but empty counts as unset. The result is a copy, so the fallback may
  // point into a temporary string.
  return value && *value ? value : fallback;
}
}  // namespace

CDesktopJavaHost::Settings CDesktopJavaHost::DefaultSettings() {
  Settings settings;
  settings.jvmLibrary = FromEnvironment("HURUFALL_JVM_LIBRARY", HF_DEFAULT_JVM_LIBRARY);
  // The host's classes sit with the game's resources (installed or in the build tree).
  settings.classPath = FromEnvironment("HURUFALL_HOST_CLASSES", engine::ResourceFolders::forThisProgram().hostClasses().c_str());
  return settings;
}

bool CDesktopJavaHost::IsRunning() { return engine::JniHelper::getJavaVM() != nullptr && g_bStarted; }

void CDesktopJavaHost::DriveHostClock() {
  // A second call changes nothing, so the bridge is not updated twice per frame.
  if (g_pClock || !IsRunning()) return;
  g_pClock = new HostClock();
  engine::Director::getInstance()->getScheduler()->scheduleUpdate(g_pClock, 0, false, [](float dt) {
    if (CDesktopJavaHost::IsRunning()) AdMobX::sharedAdMobX()->update(dt);
  });
}

#if defined(HF_HAVE_JNI) && HF_HAVE_JNI

bool CDesktopJavaHost::CreateJavaVM(const Settings& settings) {
  if (g_bStarted || engine::JniHelper::getJavaVM()) {
    engine::log("desktop host: a Java VM runs already");
    return false;
  }
  if (settings.jvmLibrary.empty() || settings.classPath.empty()) {
    engine::log("desktop host: no Java VM library or host classes configured");
    return false;
  }
  // RTLD_NOW makes unresolved symbols fail here, where dlerror can still explain them, rather than
  // in the middle of a later call.
  void* library = dlopen(settings.jvmLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    engine::log("desktop host: cannot load %s: %s", settings.jvmLibrary.c_str(), dlerror());
    return false;
  }
  using CreateJavaVM = jint (*)(JavaVM**, void**, void*);
  auto create = reinterpret_cast<CreateJavaVM>(dlsym(library, "JNI_CreateJavaVM"));
  if (!create) {
    engine::log("desktop host: %s is not a Java VM", settings.jvmLibrary.c_str());
    return false;
  }

  std::vector<std::string> texts = {"-Djava.class.path=" + settings.classPath,
                                    "-Xrs"};  // the game keeps its own signal handling
  texts.insert(texts.end(), settings.options.begin(), settings.options.end());
  // The options point into the strings of texts, so texts must be complete before this loop and
  // must outlive create. Two extra settings, for instance, give four entries.
  std::vector<JavaVMOption> options(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    options[i].optionString = const_cast<char*>(texts[i].c_str());
    options[i].extraInfo = nullptr;
  }
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = static_cast<jint>(options.size());
  args.options = options.data();
  // An option the VM does not know makes creation fail instead of being skipped.
  args.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  if (create(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
    engine::log("desktop host: the Java VM could not be made");
    return false;
  }
  // Start's method lookup goes through JniHelper, so the VM must be set before this function
  // returns.
  engine::JniHelper::setJavaVM(vm);
  g_bStarted = true;
  return true;
}

bool CDesktopJavaHost::Start(const Settings& settings) {
  if (!CreateJavaVM(settings)) return false;
  engine::JniMethodInfo t;
  if (!engine::JniHelper::getStaticMethodInfo(t, "com/korvu/desktop/DesktopHost", "start", "()V")) {
    engine::log("desktop host: the host classes are not in %s", settings.classPath.c_str());
    // This ends the VM for good: a retry with another class path in the same process is refused by
    // CreateJavaVM.
    Stop();
    return false;
  }
  t.env->CallStaticVoidMethod(t.classID, t.methodID);
  // The outcome is kept in a bool because clearing the exception erases it, and it must be cleared
  // before further JNI work such as Stop.
  bool failed = t.env->ExceptionCheck();
  if (failed) {
    t.env->ExceptionDescribe();
    t.env->ExceptionClear();
  }
  t.env->DeleteLocalRef(t.classID);
  if (failed) {
    engine::log("desktop host: the host did not start (are the game's natives exported?)");
    Stop();
    return false;
  }
  return true;
}

void CDesktopJavaHost::Stop() {
  StopHostClock();
  JavaVM* vm = engine::JniHelper::getJavaVM();
  // Clock and pointer go first, so IsRunning is already false while DestroyJavaVM waits for the
  // remaining non-daemon Java threads. A second Stop finds no VM and does nothing.
  engine::JniHelper::setJavaVM(nullptr);
  if (vm && g_bStarted) vm->DestroyJavaVM();
}

#else

bool CDesktopJavaHost::CreateJavaVM(const Settings&) {
  engine::log("desktop host: this build has no Java support");
  return false;
}

bool CDesktopJavaHost::Start(const Settings& settings) { return CreateJavaVM(settings); }

void CDesktopJavaHost::Stop() { StopHostClock(); }

#endif
