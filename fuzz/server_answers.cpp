// The game-server client's answer handlers, driven end to end: a loopback HTTP server answers the
// client's request with the fuzz input as its body, and the client handles it as it would a real
// answer (parse, read the fields, change the record, save, send what follows). The first byte
// picks the request; the rest is the body. Each input starts from a fresh client, and nothing
// the answer sets off reaches the next input.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "FuzzSupport.h"
#include "data/CAppData.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/MainThreadQueue.h"
#include "server/CServerAPI.h"

namespace {

struct Peer {
  httplib::Server server;
  std::thread thread;
  std::mutex mutex;
  std::string body;
  std::atomic<unsigned> answered{0};
  int port = 0;
};

Peer* g_peer = nullptr;
CAppData* g_appData = nullptr;
std::string g_root;

void StartPeer() {
  g_peer = new Peer();
  g_peer->server.set_keep_alive_max_count(1);
  auto answer = [](const httplib::Request&, httplib::Response& response) {
    std::string body;
    {
      std::lock_guard<std::mutex> lock(g_peer->mutex);
      body = g_peer->body;
    }
    response.status = 200;
    response.set_content(body, "application/json");
    ++g_peer->answered;
  };
  g_peer->server.Get(".*", answer);
  g_peer->server.Post(".*", answer);
  g_peer->port = g_peer->server.bind_to_any_port("127.0.0.1");
  if (g_peer->port <= 0) std::abort();
  g_peer->thread = std::thread([] { g_peer->server.listen_after_bind(); });
  while (!g_peer->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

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
  g_root = hffuzz::ScratchFolder() + "/answers-XXXXXX";
  if (::mkdtemp(&g_root[0]) == nullptr) std::abort();
  std::filesystem::create_directories(g_root + "/packaged");
  engine::FileUtils::getInstance()->setDefaultResourceRootPath(g_root + "/packaged/");
  engine::FileUtils::getInstance()->setWritablePath(g_root + "/files/");
  g_appData = new CAppData();
  CAppDataAccessHelper::Establish(nullptr, g_appData);
  g_appData->Establish();

  StartPeer();
  const std::string base = "http://127.0.0.1:" + std::to_string(g_peer->port) + "/";
  CBuildConfig::Get().SetApiBaseUrl(base);
  CBuildConfig::Get().SetIpEchoUrls({base + "echo-a", base + "echo-b"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  {
    std::lock_guard<std::mutex> lock(g_peer->mutex);
    g_peer->body.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  }
  ForgetPackFiles();
  CServerAPI::purgeInstance();
  CServerAPI* api = CServerAPI::getInstance();
  api->init();

  const unsigned before = g_peer->answered.load();
  switch (data[0] % 7) {
    case 0: api->GetIPAddress(); break;
    case 1: api->RegisterGCM(); break;
    case 2: api->RegisterUser(); break;
    case 3: api->GetConfig(); break;
    case 4: api->ShowCategoryList(1); break;
    case 5: api->ShowCategoryDetail(1 + (data[0] >> 3) % 29, 1); break;
    default: api->Login(); break;
  }
  // The answer's handler runs on this thread once the client has posted it.
  if (WaitFor([&] { return g_peer->answered.load() != before; }, std::chrono::seconds(5)) &&
      WaitFor([] { return engine::MainThreadQueue::instance().pending() > 0; }, std::chrono::seconds(5))) {
    engine::MainThreadQueue::instance().drain();
  }
  // Whatever the handler sent next is dropped with the transfers.
  engine::HttpClient::destroyInstance();
  engine::MainThreadQueue::instance().drain();
  return 0;
}
