#pragma once
// The setting every catalogue test needs: a fresh writable directory and a fresh packaged
// resource folder, laid out by the application data as at start-up, and the record that reads
// the pack files from them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CAppData.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "data/CheckedFile.h"
#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/ScopedTempDir.h"

namespace hftest {

class PackFolders : public ::testing::Test {
 protected:
  // Leave the packaged folder empty to fill it yourself, or point it at an existing one.
  void SetUpFolders(const std::string& packagedDir) {
    ASSERT_TRUE(m_dir.valid());
    ASSERT_TRUE(CBuildConfig::Get().EnsureLoaded());
    m_sPackaged = packagedDir.empty() ? m_dir.file("packaged") + "/" : packagedDir;
    ASSERT_TRUE(std::filesystem::create_directories(m_dir.file("packaged")));
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(m_sPackaged);
    files->setWritablePath(m_dir.file("files"));
    m_app = std::make_unique<CAppData>();
    m_app->Establish();
    CAppDataAccessHelper::Establish(nullptr, m_app.get());
    m_sWritable = m_app->GetWritablePath();
    ASSERT_EQ(m_sWritable, m_dir.file("files") + "/");
  }
  void SetUp() override { SetUpFolders(""); }
  void TearDown() override {
    CAppDataAccessHelper::Clear();
    m_app.reset();
    // The next test starts from the engine's own defaults again.
    engine::FileUtils::destroyInstance();
  }

  CCommonUserData& Record() { return m_app->m_cUserData.m_cCommonUserData; }
  static const std::vector<unsigned char>& Key() { return CBuildConfig::Get().CatalogueKey(); }

  // A pack file as the build makes it, among the packaged resources.
  void WritePackaged(const std::string& name, const engine::ValueMap& map) {
    ASSERT_TRUE(WriteCheckedValueMapFile(m_sPackaged + name, Key(), map));
  }
  // A pack file as a download stores it, in the writable directory.
  void WriteDownloaded(const std::string& name, engine::ValueMap map) {
    Record().SaveValueMap(map, name);
    ASSERT_TRUE(std::filesystem::exists(m_sWritable + name));
  }

  ScopedTempDir m_dir;
  std::unique_ptr<CAppData> m_app;
  std::string m_sPackaged;
  std::string m_sWritable;
};

}  // namespace hftest
