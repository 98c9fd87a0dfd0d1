// How the host's VM finds the game. On a phone the host loads libhurufall.so and JNI_OnLoad runs;
// a launcher or a test that embeds a VM links the game into its own executable, and the host's
// System.loadLibrary("hurufall") then finds JNI_OnLoad_hurufall there (a library linked into the
// program). Either way the VM is handed to the engine's JNI support, which every bridge call and
// every native callback goes through.
#include "engine/jni/JniHelper.h"

#if defined(HF_HAVE_JNI) && HF_HAVE_JNI
extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  engine::JniHelper::setJavaVM(vm);
  return JNI_VERSION_1_6;
}

// A library linked into the program must answer at least 1.8.
JNIEXPORT jint JNICALL JNI_OnLoad_hurufall(JavaVM* vm, void*) {
  engine::JniHelper::setJavaVM(vm);
  return JNI_VERSION_1_8;
}

}  // extern "C"
#endif
