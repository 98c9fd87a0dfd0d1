// The settings file (--config): whatever it holds, loading ends with every value checked or
// with a refusal that leaves the loaded values as they were; never a crash or an exception,
// however deep its JSON nests.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "data/CBuildConfig.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hffuzz::QuietLogs();
  hffuzz::LoadTestConfig();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static hffuzz::ScratchFile file;
  file.write(data, size);
  CBuildConfig& config = CBuildConfig::Get();
  const std::string before = config.ApiBaseUrl() + config.ApiClient();
  if (!config.LoadFromFile(file.path())) {
    if (config.ApiBaseUrl() + config.ApiClient() != before) std::abort();  // a refusal changed values
    return 0;
  }
  // What loads is of the promised form.
  if (config.ApiBaseUrl().empty() || config.ApiBaseUrl().back() != '/') std::abort();
  if (config.SaveKey().size() != 32 || config.CatalogueKey().size() != 32) std::abort();
  if (config.ApiClient().size() != 12) std::abort();
  return 0;
}
