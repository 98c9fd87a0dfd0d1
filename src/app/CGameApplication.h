#pragma once
// The application object: owns the player data for the whole process, fixes the screen layout
// once, starts the singletons in order, wires the platform bridges and shows the boot screen. The
// launcher (or the host glue on a phone) calls it at launch, background, foreground and exit.
#include <string>

#include "app/CAppData.h"

class CGameApplication {
 public:
  // The rendering surface the platform is asked for.
  static constexpr int SURFACE_RED_BITS = 5;
  static constexpr int SURFACE_GREEN_BITS = 6;
  static constexpr int SURFACE_BLUE_BITS = 5;
  static constexpr int SURFACE_ALPHA_BITS = 0;
  static constexpr int SURFACE_DEPTH_BITS = 0;
  static constexpr int SURFACE_STENCIL_BITS = 1;
  // The Java class of the host glue that answers the push-token and device queries.
  static constexpr const char* HOST_GLUE_CLASS = "com/korvu/hurufall/HostGlue";

  CGameApplication() = default;
  ~CGameApplication();
  CGameApplication(const CGameApplication&) = delete;
  CGameApplication& operator=(const CGameApplication&) = delete;

  // The four moments of the app's life. Launch always succeeds: missing data gives defaults.
  bool applicationDidFinishLaunching();
  void applicationDidEnterBackground();
  void applicationWillEnterForeground();
  void applicationWillTerminate();

  void applicationReceiveGCMToken(const std::string& token);
  void androidNativeInit();
  void androidNativeResumePre();
  void androidNativeResumePost();

  // Host queries (false / empty without a host).
  static bool isGCMTokenReady();
  static std::string getGCMToken();
  static std::string getDeviceModel();

  // Compare, store, save and register a push token; true when it was new. Shared by the token
  // delivered to the application and the one the puzzle screen pulls from the host.
  static bool StorePushToken(const std::string& token, bool reportAnalytics);

  // The content scale factor and layout globals for the Director's frame size; runs once per
  // process (the APPLY_CONTENT_SCALE_FACTOR guard).
  static void ApplyContentScale();
  static bool APPLY_CONTENT_SCALE_FACTOR;

  CAppData& GetAppData() { return m_cAppData; }
  bool IsLaunched() const { return m_bLaunched; }
  bool IsAdMobXSetup() const { return m_bAdMobXSetup; }

 private:
  // Fills the hooks every screen shares: the dialogs' services and the server client's.
  void WireServices();

  CAppData m_cAppData;
  bool m_bAdMobXSetup = false;
  bool m_bLaunched = false;
  bool m_bTerminated = false;
};
