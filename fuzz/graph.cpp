// The Facebook bridge's Graph operations on hostile answers. A loopback server stands in for the
// Graph endpoint and answers every request with the input's body. The first byte picks the
// operation:
//   0: a page of app requests, handed to the handler as the first answer (the next page and the
//      batch that accepts them are answered by the server);
//   1: a fetched profile, stored in the player record;
//   2: a profile picture: the body's first line is the user id, the rest the picture; whatever the
//      id, nothing may be written outside the picture folder;
//   3: a list of requests to accept, whose batch answer the server gives.
// The operations are reached without the phone's login, which only the host knows.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <json/json.h>

#include "FuzzSupport.h"
#include "LoopbackPeer.h"
#include "bridges/FacebookX.h"
#include "app/CAppData.h"
#include "data/CBuildConfig.h"
#include "data/OutsideJson.h"

namespace {

std::string g_root;  // this process's device folder

// As the bridge parses what the Graph API answers.
bool ParseJson(const std::string& text, Json::Value& out) { return ParseOutsideJson(text, out); }

// Files of the device folder outside the picture folder, by count: a picture that escaped its
// folder shows as one more.
size_t FilesOutsidePictures(const std::string& pictures) {
  size_t count = 0;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(g_root, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    if (it->is_regular_file(error) && it->path().string().rfind(pictures, 0) != 0) ++count;
  }
  return count;
}

void Picture(FacebookX* facebook, const std::string& body) {
  const size_t line = body.find('\n');
  const std::string id = body.substr(0, line);
  hffuzz::LoopbackPeer::Get().SetBody(line == std::string::npos ? std::string() : body.substr(line + 1));
  const std::string folder = FacebookX::ProfilePictureFolder();
  const size_t before = FilesOutsidePictures(folder);
  std::string written;
  facebook->fetchProfilePicture(id, 64, 64, [&written](ERRORQX::CODE code, const Json::Value* value, void*) {
    if (code == ERRORQX::SUCCESS && value != nullptr) written = (*value)["path"].asString();
  });
  hffuzz::PumpAnswers(1);
  if (FilesOutsidePictures(folder) != before) std::abort();
  if (!written.empty()) {
    const std::string name = written.substr(folder.size());
    if (written.rfind(folder, 0) != 0 || name != id || name.find('/') != std::string::npos) std::abort();
    std::remove(written.c_str());  // so the next input downloads again
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hffuzz::QuietLogs();
  hffuzz::LoadTestConfig();
  CAppData* appData = hffuzz::EstablishPlayer("graph");
  g_root = std::filesystem::path(appData->GetWritablePath()).parent_path().parent_path().string();
  CBuildConfig::Get().SetGraphApiUrl(hffuzz::LoopbackPeer::Get().BaseUrl() + "graph/");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  hffuzz::LoopbackPeer::Get().SetBody(body);
  FacebookX::purgeFacebookX();
  FacebookX* facebook = FacebookX::sharedFacebookX();
  auto ignore = [](ERRORQX::CODE, const Json::Value*, void*) {};
  switch (data[0] % 4) {
    case 0: {
      auto collected = std::make_shared<Json::Value>(Json::arrayValue);
      facebook->processGetAppRequestResult(ignore, collected, &body);
      // A page that names a next page asks for it; the server's answer names it again, so the
      // rounds are bounded here.
      hffuzz::PumpAnswers(3);
      break;
    }
    case 1: {
      Json::Value profile;
      if (ParseJson(body, profile)) facebook->ProcessProfileData(ERRORQX::SUCCESS, &profile);
      break;
    }
    case 2:
      Picture(facebook, body);
      break;
    default: {
      auto list = std::make_shared<Json::Value>();
      // The bridge itself only ever passes the array it collected.
      if (ParseJson(body, *list) && list->isArray()) {
        facebook->acceptRequests(list, ignore);
        hffuzz::PumpAnswers(1);
      }
      break;
    }
  }
  return 0;
}
