// Image files from outside (sponsor banners, profile pictures) and our own: whatever the bytes,
// decoding ends with a valid image of the size the header claims within the limits, or with a
// refusal; never a crash, a read past the data or an allocation the header talked us into (the
// run's memory limit catches those).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "engine/scene/Image.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hffuzz::QuietLogs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int width = 0, height = 0;
  const bool sized = engine::Image::readDimensions(data, size, width, height);
  engine::Image image;
  const bool decoded = image.initWithImageData(data, size);
  if (!decoded) return 0;
  // Nothing decodes that the header check refused, and nothing comes out of another size.
  if (!sized || image.getWidth() != width || image.getHeight() != height) std::abort();
  if (static_cast<long long>(width) * height > engine::Image::kMaxPixels) std::abort();
  if (image.getData().size() != static_cast<size_t>(width) * height * 4) std::abort();
  return 0;
}
