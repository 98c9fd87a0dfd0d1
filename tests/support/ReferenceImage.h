#pragma once
// Compares a rendered picture with a reference image kept beside the tests (tests/expected/).
//
// A pixel matches when no channel differs by more than `tolerance`; the picture matches when at
// most `maxMismatchShare` of its pixels do not. On a mismatch, or when the reference is missing,
// the picture is written to <build>/test-output/<name> for a look. Running with
// HF_UPDATE_REFERENCES=1 writes the picture as the new reference instead of comparing.
//
// Header-only, so HF_SOURCE_DIR and HF_BINARY_DIR are those of the test binary.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/scene/Image.h"

namespace hftest {

inline std::string ReferenceImagePath(const std::string& name) {
  return std::string(HF_SOURCE_DIR) + "/tests/expected/" + name;
}

inline ::testing::AssertionResult MatchesReferenceImage(const std::string& name, const std::vector<uint8_t>& rgba,
                                                        int width, int height, int tolerance = 8,
                                                        double maxMismatchShare = 0.002) {
  engine::Image actual;
  if (!actual.initWithRawData(rgba.data(), width, height, false)) {
    return ::testing::AssertionFailure() << "no picture to compare (" << width << "x" << height << ")";
  }
  const std::string reference = ReferenceImagePath(name);
  const char* update = std::getenv("HF_UPDATE_REFERENCES");
  if (update != nullptr && std::strcmp(update, "1") == 0) {
    if (!actual.saveToFile(reference)) return ::testing::AssertionFailure() << "cannot write " << reference;
    return ::testing::AssertionSuccess() << "reference written";
  }
  const std::string outPath = std::string(HF_BINARY_DIR) + "/test-output/" + name;

  std::ifstream in(reference, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  engine::Image expected;
  if (bytes.empty() || !expected.initWithImageData(bytes.data(), bytes.size())) {
    actual.saveToFile(outPath);
    return ::testing::AssertionFailure() << "no reference image " << reference << " (the picture is in " << outPath
                                         << "; run with HF_UPDATE_REFERENCES=1 to keep it)";
  }
  if (expected.getWidth() != width || expected.getHeight() != height) {
    actual.saveToFile(outPath);
    return ::testing::AssertionFailure() << "size " << width << "x" << height << " differs from the reference's "
                                         << expected.getWidth() << "x" << expected.getHeight();
  }
  const std::vector<uint8_t>& want = expected.getData();
  size_t mismatched = 0;
  int worst = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    int d = 0;
    for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(rgba[i + c]) - int(want[i + c])));
    worst = std::max(worst, d);
    if (d > tolerance) ++mismatched;
  }
  const double share = double(mismatched) / (double(width) * height);
  if (share > maxMismatchShare) {
    actual.saveToFile(outPath);
    return ::testing::AssertionFailure() << mismatched << " pixels (" << share * 100 << "%) differ from " << reference
                                         << " by more than " << tolerance << " (worst " << worst << "); the picture is in "
                                         << outPath;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace hftest
