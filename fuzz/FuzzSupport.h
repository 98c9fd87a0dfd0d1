#pragma once
// Shared by the fuzz targets: quiet logs, a fixed test key and a test configuration.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CAppData.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace hffuzz {

// Where the targets put the files they read through the file layer. libFuzzer ends a run without
// running destructors or exit handlers, so what is left behind stays in the build folder
// (fuzz/run.sh empties it after each target) rather than in /tmp.
inline std::string ScratchFolder() {
#ifdef HF_FUZZ_SCRATCH_DIR
  const std::string folder = HF_FUZZ_SCRATCH_DIR;
#else
  const std::string folder = "/tmp";
#endif
  ::mkdir(folder.c_str(), 0700);
  return folder;
}

// Rejected input is the normal case while fuzzing; a log line per input only slows the run down.
inline void QuietLogs() { engine::setLogQuiet(true); }

// A key of our own for the keyed formats, so seeds can be made and inputs re-sealed without the
// build's configured keys.
inline const std::vector<unsigned char>& TestKey() {
  static const std::vector<unsigned char> key = {'h', 'f', '-', 'f', 'u', 'z', 'z', '-', 't', 'e', 's', 't',
                                                 '-', 'k', 'e', 'y', '-', '0', '1'};
  return key;
}

// Every value of the configuration is a test value, so nothing the fuzzers do touches the
// build's own keys and salt.
inline void LoadTestConfig() {
  static const char kTestConfig[] =
      "{\"api_base_url\":\"http://127.0.0.1:1/\",\"api_client\":\"fuzzfuzzfuzz\","
      "\"x_auth_key\":\"000000000000000000000000000000000000000000000000000000000000000000\","
      "\"hashids_salt\":\"00000000000000000000000000000fff\","
      "\"save_key_hex\":\"1111111111111111111111111111111111111111111111111111111111111111\","
      "\"catalogue_key_hex\":\"2222222222222222222222222222222222222222222222222222222222222222\","
      "\"texture_archive_key_hex\":\"33333333333333333333333333333333\","
      "\"ip_echo_urls\":[\"http://127.0.0.1:1/a\",\"http://127.0.0.1:1/b\"],"
      "\"graph_api_url\":\"http://127.0.0.1:1/graph/\",\"admob_unit_id\":\"test\","
      "\"recording_client_id\":\"test\",\"recording_client_secret\":\"test\","
      "\"recording_redirect_uri\":\"http://127.0.0.1:1/r\",\"gpgs_leaderboard_id\":\"test\","
      "\"gpgs_achievement_ids\":[],\"store_app_id\":\"test\","
      "\"privacy_policy_url\":\"http://127.0.0.1:1/p\",\"social_page_url\":\"http://127.0.0.1:1/s\"}";
  std::string path = ScratchFolder() + "/config-XXXXXX";
  int fd = ::mkstemp(&path[0]);
  if (fd < 0) std::abort();
  const size_t length = sizeof(kTestConfig) - 1;
  if (::write(fd, kTestConfig, length) != static_cast<ssize_t>(length)) std::abort();
  ::close(fd);
  const bool loaded = CBuildConfig::Get().LoadFromFile(path);
  std::remove(path.c_str());
  if (!loaded) std::abort();
}

// A player record on a fresh device of its own in the scratch folder, published the way the game
// publishes it, for targets whose code reads and saves the record.
inline CAppData* EstablishPlayer(const std::string& name) {
  std::string root = ScratchFolder() + "/" + name + "-XXXXXX";
  if (::mkdtemp(&root[0]) == nullptr) std::abort();
  ::mkdir((root + "/packaged").c_str(), 0700);
  engine::FileUtils::getInstance()->setDefaultResourceRootPath(root + "/packaged/");
  engine::FileUtils::getInstance()->setWritablePath(root + "/files/");
  CAppData* appData = new CAppData();
  CAppDataAccessHelper::Establish(nullptr, appData);
  appData->Establish();
  return appData;
}

// A file of the scratch folder for one input, removed again when it goes out of scope.
class ScratchFile {
 public:
  ScratchFile() {
    m_path = ScratchFolder() + "/file-XXXXXX";
    int fd = ::mkstemp(&m_path[0]);
    if (fd < 0) std::abort();
    ::close(fd);
  }
  ~ScratchFile() { std::remove(m_path.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& path() const { return m_path; }
  void write(const uint8_t* data, size_t size) const {
    std::FILE* f = std::fopen(m_path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
  }

 private:
  std::string m_path;
};

}  // namespace hffuzz
