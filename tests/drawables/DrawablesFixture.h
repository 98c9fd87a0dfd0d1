#pragma once
// Shared set-up of the drawable tests: a headless engine at a chosen content scale, a temporary
// resource folder on the search path, small generated images and a captured debug log.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Image.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessHarness.h"
#include "tests/support/ScopedTempDir.h"

namespace hftest {

// An image whose pixel (x, y) is (x, y, 7, 255), so any mix-up of rows, columns or channels shows.
inline engine::Image gradientImage(int width, int height, uint8_t alpha = 255) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = 7;
      p[3] = alpha;
    }
  }
  engine::Image image;
  image.initWithRawData(std::move(rgba), width, height, false);
  return image;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DrawablesTest : public ::testing::Test {
 protected:
  explicit DrawablesTest(float contentScale = 1.0f) : harness(engine::Size(640, 960), contentScale) {}

  void SetUp() override {
    ASSERT_TRUE(dir.valid());
    savedSearchPaths = engine::FileUtils::getInstance()->getSearchPaths();
    engine::FileUtils::getInstance()->addSearchPath(dir.path() + "/", true);
    engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    scene = harness.runEmptyScene();
  }

  void TearDown() override {
    engine::setLogSink(nullptr);
    engine::FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
  }

  // A PNG written into the resource folder.
  void writePng(const std::string& name, const engine::Image& image) {
    std::vector<uint8_t> png;
    ASSERT_TRUE(image.encodePNG(png));
    writeFile(dir.file(name), std::string(png.begin(), png.end()));
  }

  bool logged(const std::string& fragment) const {
    for (const std::string& line : logLines) {
      if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
  }

  // The commands the last frame submitted for `node`.
  std::vector<engine::RenderCommand> commandsOf(const void* node) const {
    std::vector<engine::RenderCommand> out;
    for (const auto& c : harness.renderer()->lastFrame()) {
      if (c.node == node) out.push_back(c);
    }
    return out;
  }

  HeadlessHarness harness;
  ScopedTempDir dir;
  engine::Scene* scene = nullptr;
  std::vector<std::string> savedSearchPaths;
  std::vector<std::string> logLines;
};

}  // namespace hftest
