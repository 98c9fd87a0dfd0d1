#pragma once
// A launched game on the headless harness: private writable directory, the generated content and
// packs on the search paths, a recording audio backend, and the game server pointed at a closed
// loopback port so nothing leaves the machine.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../support/HeadlessHarness.h"
#include "../support/ScopedTempDir.h"
#include "app/CGameApplication.h"
#include "game/CTransitionHelper.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backends/headless/RecordingAudioBackend.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "ui/LayoutGlobals.h"

namespace apptest {

inline void PrepareEngine(const ScopedTempDir& dir, std::shared_ptr<engine::RecordingAudioBackend>* audio) {
  ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setWritablePath(dir.path() + "/files/");
  files->setSearchPaths({HF_BUILT_ASSETS_DIR});
  *audio = std::make_shared<engine::RecordingAudioBackend>();
  engine::AudioEngine::setBackend(*audio);
  CBuildConfig& config = CBuildConfig::Get();
  config.EnsureLoaded();
  config.SetApiBaseUrl("http://127.0.0.1:1/");
  config.SetIpEchoUrls({"http://127.0.0.1:1/a", "http://127.0.0.1:1/b"});
  config.SetGraphApiUrl("http://127.0.0.1:1/graph/");
  // Every launch fixes the layout afresh, as a new process would.
  CGameApplication::APPLY_CONTENT_SCALE_FACTOR = false;
}

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.valid());
    PrepareEngine(m_dir, &m_audio);
    m_harness = std::make_unique<hftest::HeadlessHarness>(FrameSize(), 1.0f);
    engine::AudioEngine::setBackend(m_audio);
  }
  void TearDown() override {
    if (m_app) m_app->applicationWillTerminate();
    m_app.reset();
    m_harness.reset();
    SetLayoutGlobals(640, 960, 1.0f);
    CGameApplication::APPLY_CONTENT_SCALE_FACTOR = false;
  }
  virtual engine::Size FrameSize() const { return engine::Size(640, 960); }

  void Launch() {
    m_app = std::make_unique<CGameApplication>();
    ASSERT_TRUE(m_app->applicationDidFinishLaunching());
  }
  CCommonUserData& Record() { return m_app->GetAppData().m_cUserData.m_cCommonUserData; }
  CTransitionHelper* Helper() { return CTransitionHelper::getInstance(); }
  std::string SavePath() const { return m_dir.path() + "/files/dat1.bin"; }
  // Steps frames until the current screen is `scene` and no switch is under way; false after
  // `limit` seconds.
  bool AdvanceUntilScene(K_SCENE scene, float limit = 10.0f);

  ScopedTempDir m_dir;
  std::shared_ptr<engine::RecordingAudioBackend> m_audio;
  std::unique_ptr<hftest::HeadlessHarness> m_harness;
  std::unique_ptr<CGameApplication> m_app;
};

}  // namespace apptest
