// The game-server client's answer handlers, driven end to end: a loopback HTTP server answers the
// client's request with the fuzz input as its body, and the client handles it as it would a real
// answer (parse, read the fields, change the record, save, send what follows). The first byte
// picks the request; the rest is the body. Each input starts from a fresh client, and nothing
// the answer sets off reaches the next input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "LoopbackPeer.h"
#include "app/CAppData.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "engine/platform/FileUtils.h"
#include "server/CServerAPI.h"

namespace {

CAppData* g_appData = nullptr;

// Pack files the last input may have left; with a fresh file the client would not ask at all.
void ForgetPackFiles() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(g_appData->GetWritablePath(), error)) {
    if (entry.path().filename().string().rfind("category_", 0) == 0) std::filesystem::remove(entry.path(), error);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hffuzz::QuietLogs();
  hffuzz::LoadTestConfig();
  g_appData = hffuzz::EstablishPlayer("answers");
  const std::string base = hffuzz::LoopbackPeer::Get().BaseUrl();
  CBuildConfig::Get().SetApiBaseUrl(base);
  CBuildConfig::Get().SetIpEchoUrls({base + "echo-a", base + "echo-b"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  hffuzz::LoopbackPeer::Get().SetBody(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  ForgetPackFiles();
  CServerAPI::purgeInstance();
  CServerAPI* api = CServerAPI::getInstance();
  api->init();
  switch (data[0] % 7) {
    case 0: api->GetIPAddress(); break;
    case 1: api->RegisterGCM(); break;
    case 2: api->RegisterUser(); break;
    case 3: api->GetConfig(); break;
    case 4: api->ShowCategoryList(1); break;
    case 5: api->ShowCategoryDetail(1 + (data[0] >> 3) % 29, 1); break;
    default: api->Login(); break;
  }
  hffuzz::PumpAnswers(1);
  return 0;
}
