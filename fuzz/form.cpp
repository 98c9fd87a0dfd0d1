// Form-encoded text as the development server receives it: FormDecode and ParseFormPairs. What
// decodes must encode back to text that decodes to the same bytes, and a body's pairs must survive
// being written out again, pair by pair.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "server/FormEncoding.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hffuzz::QuietLogs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string decoded;
  if (FormDecode(text, decoded)) {
    std::string again;
    if (!FormDecode(FormEncode(decoded), again) || again != decoded) std::abort();
  }
  FormPairs pairs;
  if (ParseFormPairs(text, pairs)) {
    std::string body;
    for (const auto& pair : pairs) AppendFormPair(body, pair.first, pair.second);
    FormPairs back;
    if (!ParseFormPairs(body, back) || back != pairs) std::abort();
  }
  return 0;
}
