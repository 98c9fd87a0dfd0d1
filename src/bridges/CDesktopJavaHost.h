#pragma once
// Runs the desktop host (host/java) inside the game's own process: loads the JDK's libjvm, makes
// one VM with the host classes on its class path, hands it to the engine's JNI support and lets
// the host load the game's natives (which the game's program exports). From then on every bridge
// call reaches the desktop host; without it every bridge call is a no-op.
//
// A process can make only one VM, and only once: after Stop() there is no second Start().
#include <string>
#include <vector>

class CDesktopJavaHost {
 public:
  struct Settings {
    std::string jvmLibrary;            // path of libjvm.so
    std::string classPath;             // the compiled host classes
    std::vector<std::string> options;  // more VM options, e.g. "-Dhurufall.host.video.delay=2"
  };

  // The JDK and host classes of this build; the environment variables HURUFALL_JVM_LIBRARY and
  // HURUFALL_HOST_CLASSES replace them.
  static Settings DefaultSettings();

  // False, with a log line saying why, when libjvm cannot be loaded, the VM cannot be made or the
  // host does not start; the game then runs without a host.
  static bool Start(const Settings& settings);
  // Only the first half of Start: the VM, handed to the JNI support, and no host started (for
  // programs that bring Java classes of their own, such as the JNI tests).
  static bool CreateJavaVM(const Settings& settings);
  static bool IsRunning();
  // Gives the host its clock: the ad bridge's update(dt) with every frame's game time, from the
  // Director's scheduler. The game itself ticks the ad bridge only while a banner or box is shown
  // (none is, in this game), so without this the host's rewarded video would never get ready.
  static void DriveHostClock();
  // Lets go of the VM (waits for the threads it knows to end).
  static void Stop();
};
