#pragma once
// A player on a fresh device for server-client tests: its own writable and cache directories,
// settings file and packaged-resource folder, the application data published through
// CAppDataAccessHelper, a clock the test sets, and a bound CServerAPI. The test points the client
// at its peer with PointAt(); TearDown stops the HTTP client first, so no answer of one test
// reaches the next.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CAppData.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "data/CheckedFile.h"
#include "data/Utilities.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/UserDefault.h"
#include "server/CServerAPI.h"
#include "tests/support/MainThreadPump.h"
#include "tests/support/ScopedTempDir.h"

class ServerClientFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.valid());
    // Real time, so that files written now are as fresh to the client as they are to the disk.
    m_iNow = static_cast<int>(std::time(nullptr));
    ASSERT_TRUE(CBuildConfig::Get().LoadFromFile(HF_ASSETS_DIR "/config/hurufall.json"));
    engine::FileUtils::destroyInstance();
    engine::UserDefault::destroyInstance();
    std::filesystem::create_directories(PackagedDir());
    engine::FileUtils::getInstance()->setDefaultResourceRootPath(PackagedDir());
    engine::FileUtils::getInstance()->setWritablePath(m_dir.file("app/files"));
    SetCurrentDateTimeSource([this] { return m_iNow; });

    m_pcAppData = std::make_unique<CAppData>();
    CAppDataAccessHelper::Establish(nullptr, m_pcAppData.get());
    m_pcAppData->Establish();
    api()->init();
  }

  void TearDown() override {
    engine::HttpClient::destroyInstance();
    engine::MainThreadQueue::instance().drain();
    CServerAPI::purgeInstance();
    CAppDataAccessHelper::Clear();
    m_pcAppData.reset();
    engine::UserDefault::destroyInstance();
    engine::FileUtils::destroyInstance();
    SetCurrentDateTimeSource(nullptr);
    CBuildConfig::Get().LoadFromFile(HF_ASSETS_DIR "/config/hurufall.json");
  }

  // base ends with "/"; the IP-echo services are given without their "/json".
  void PointAt(const std::string& base, const std::vector<std::string>& echoServices) {
    CBuildConfig::Get().SetApiBaseUrl(base);
    CBuildConfig::Get().SetIpEchoUrls(echoServices);
  }

  static CServerAPI* api() { return CServerAPI::getInstance(); }
  CCommonUserData& record() { return *CAppDataAccessHelper::m_pcCommonUserData; }

  std::string WritableDir() const { return m_pcAppData->GetWritablePath(); }
  std::string BannerDir() const { return m_pcAppData->GetCachePath() + CAppData::ADS_BANNER_DIR; }
  std::string PackagedDir() const { return m_dir.file("packaged/"); }

  // Pack files in the format the game reads, written with the catalogue key.
  static bool WritePackFile(const std::string& path, const engine::ValueMap& map) {
    return WriteCheckedValueMapFile(path, CBuildConfig::Get().CatalogueKey(), map);
  }
  static bool ReadPackFile(const std::string& path, engine::ValueMap& map) {
    return ReadCheckedValueMapFile(path, CBuildConfig::Get().CatalogueKey(), map);
  }
  // Sets a file's modification time relative to the test clock.
  void AgeFile(const std::string& path, int secondsOld) {
    using namespace std::chrono;
    const auto when = system_clock::from_time_t(static_cast<time_t>(m_iNow - secondsOld));
    const auto fileWhen = std::filesystem::file_time_type::clock::now() +
                          duration_cast<std::filesystem::file_time_type::duration>(when - system_clock::now());
    std::filesystem::last_write_time(path, fileWhen);
  }

  // Drains answers on this thread until done() holds; then keeps draining for settle so that
  // anything the answers set off (a retry too many, a follow-up request) has time to show.
  bool PumpUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds settle = std::chrono::milliseconds(150)) {
    const bool reached = pumpMainThreadUntil(done, std::chrono::seconds(15));
    Settle(settle);
    return reached;
  }
  // Drains answers for a while, for tests that show nothing (more) happens.
  static void Settle(std::chrono::milliseconds duration = std::chrono::milliseconds(150)) {
    pumpMainThreadUntil([] { return false; }, duration);
  }

  ScopedTempDir m_dir;
  int m_iNow = 0;
  std::unique_ptr<CAppData> m_pcAppData;
};
