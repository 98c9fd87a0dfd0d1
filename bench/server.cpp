// Costs of what every request to the game server carries: the encoded player id and the signed
// common parameter block.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "data/CAppDataAccessHelper.h"
#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "data/Utilities.h"
#include "server/CServerAPI.h"
#include "server/Hashids.h"

namespace {

void BM_HashidsEncode(benchmark::State& state) {
  CBuildConfig::Get().EnsureLoaded();
  // The coder is built once, before the loop, so the figure covers encoding and not the coder's
  // setup.
  const hashidsxx::Hashids coder = CServerAPI::CreatePlayerIdCoder();
  uint64_t id = 4242;
  for (auto _ : state) {
    std::string text = coder.encode(std::vector<uint64_t>{id});
    benchmark::DoNotOptimize(text);
    // A fixed sequence varies the id between calls and keeps it below 100000000, so the 64-bit
    // product cannot overflow: 4242 is followed by 16498163.
    id = (id * 2654435761u + 1) % 100000000u;
  }
}
BENCHMARK(BM_HashidsEncode);

void BM_HashidsDecode(benchmark::State& state) {
  CBuildConfig::Get().EnsureLoaded();
  const hashidsxx::Hashids coder = CServerAPI::CreatePlayerIdCoder();
  std::vector<std::string> texts;
  // Encoded ahead of the timed loop: twelve ids, 1, 10, 37, 118 and so on up to 797158, which the
  // loop then decodes in turn.
  for (uint64_t id = 1; id < 1000000; id = id * 3 + 7) texts.push_back(coder.encode(std::vector<uint64_t>{id}));
  size_t i = 0;
  for (auto _ : state) {
    std::vector<uint64_t> back = coder.decode(texts[i]);
    benchmark::DoNotOptimize(back);
    i = (i + 1) % texts.size();
  }
}
BENCHMARK(BM_HashidsDecode);

void BM_GenerateRequiredParam(benchmark::State& state) {
  CBuildConfig::Get().EnsureLoaded();
  CCommonUserData record;
  record.SetPlayerID(4242);
  // This shared pointer refers to a local, so nothing may use it once this function has returned.
  CAppDataAccessHelper::m_pcCommonUserData = &record;
  SetCurrentDateTimeSource([] { return 1766448000; });
  const std::string endpoint = CBuildConfig::Get().ApiBaseUrl() + "v1/user/update-item";
  std::string out;
  for (auto _ : state) {
    CServerAPI::getInstance()->GenerateRequiredParam(out, endpoint);
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(out.size());
  // The time source and the pointer outlive this function unless reset, and the teardown runs
  // while the record still exists.
  SetCurrentDateTimeSource(nullptr);
  CServerAPI::purgeInstance();
  CAppDataAccessHelper::Clear();
}
BENCHMARK(BM_GenerateRequiredParam);

}  // namespace
