// Property-list text into a value: any bytes must either read or fail cleanly (leaving the output
// as it was), and what reads must write back to text that reads again to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "engine/base/Plist.h"
#include "engine/base/Value.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hffuzz::QuietLogs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::ValueMap map{{"kept", engine::Value(1)}};
  if (!engine::valueMapFromPlistText(text, map) && (map.size() != 1 || map["kept"].asInt() != 1)) std::abort();
  engine::ValueVector vector{engine::Value("kept")};
  if (!engine::valueVectorFromPlistText(text, vector) && (vector.size() != 1 || vector[0].asString() != "kept")) {
    std::abort();
  }

  engine::Value value;
  if (!engine::valueFromPlistText(text, value)) return 0;
  if (value.getType() != engine::Value::Type::MAP && value.getType() != engine::Value::Type::VECTOR) return 0;
  const std::string written = engine::plistTextFromValue(value);
  engine::Value again;
  if (!engine::valueFromPlistText(written, again)) std::abort();
  if (engine::plistTextFromValue(again) != written) std::abort();
  return 0;
}
