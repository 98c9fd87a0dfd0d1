// Every test in this binary runs with its own data home, so that code which saves through the
// default writable directory (the Play Games callbacks save the record, for one) never touches
// the real one of whoever runs the tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/CRecordWiring.h"
#include "engine/platform/FileUtils.h"

namespace {
class PrivateDataHome : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "hfdatahome-XXXXXX").string();
    if (char* made = ::mkdtemp(pattern.data())) {
      m_path = made;
      ::setenv("XDG_DATA_HOME", m_path.c_str(), 1);
      engine::FileUtils::getInstance()->setWritablePath("");
    }
    // The records here reach the host services and the screens as in the game.
    CRecordWiring::Install();
  }
  void TearDown() override {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }

 private:
  std::string m_path;
};

const auto* const g_pcEnvironment = ::testing::AddGlobalTestEnvironment(new PrivateDataHome);
}  // namespace
