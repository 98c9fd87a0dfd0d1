// The development server's check of a request's common block (tools/devserver/CommonBlock). The
// input is "host\npath\nbody"; when its first byte is odd, the body is put behind a correct block
// for the path's player id (composed as the game composes it, with the test configuration), so
// the checks of the pairs after the block are reached too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "server/CServerAPI.h"
#include "tools/devserver/CommonBlock.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hffuzz::QuietLogs();
  hffuzz::LoadTestConfig();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool prefix = (data[0] & 1) != 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t first = text.find('\n');
  const size_t second = first == std::string::npos ? std::string::npos : text.find('\n', first + 1);
  if (second == std::string::npos) return 0;
  const std::string host = text.substr(0, first);
  std::string path = text.substr(first + 1, second - first - 1);
  std::string body = text.substr(second + 1);

  if (prefix) {
    const int playerId = static_cast<int>(data[0] >> 1);
    static const hashidsxx::Hashids coder = CServerAPI::CreatePlayerIdCoder();
    const std::string hid = coder.encode(&playerId, &playerId + 1);
    path += hid;
    std::string block;
    CServerAPI::ComposeRequiredParam(block, "http://" + host + path.substr(0, path.size() - hid.size()), playerId,
                                     1700000000);
    body = block + (body.empty() ? "" : "&") + body;
  }
  const devserver::CheckedRequest checked = devserver::CheckCommonBlock(host, path, body);
  if (checked.m_bValid == !checked.m_sError.empty()) std::abort();
  return 0;
}
