#pragma once
// Shared by the content tests: the manifest that the generator drew from, the folder it wrote
// into, and small readers for the file formats it wrote.
#include <json/json.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace content_test {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline bool FileExists(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in.good();
}

inline std::string Built(const std::string& name) { return std::string(HF_BUILT_ASSETS_DIR) + "/" + name; }

inline const Json::Value& Manifest() {
  static Json::Value manifest = [] {
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(ReadFile(HF_CONTENT_MANIFEST));
    Json::parseFromStream(builder, in, &root, &errors);
    return root;
  }();
  return manifest;
}

inline std::vector<uint8_t> TextureKey() {
  Json::Value config;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(ReadFile(HF_CONTENT_CONFIG));
  Json::parseFromStream(builder, in, &config, &errors);
  std::string hex = config["texture_archive_key_hex"].asString();
  std::vector<uint8_t> key;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) key.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return key;
}

inline uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Width and height from a PNG's header chunk; false when the bytes are not a PNG.
inline bool PngSize(const std::string& png, int& w, int& h) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  if (png.size() < 24 || png.compare(0, 8, std::string(kSignature, 8)) != 0 || png.compare(12, 4, "IHDR") != 0) return false;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(png.data());
  w = static_cast<int>(BigEndian32(p + 16));
  h = static_cast<int>(BigEndian32(p + 20));
  return true;
}

// Width and height from a baseline or progressive JPEG's frame header.
inline bool JpegSize(const std::string& jpg, int& w, int& h) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(jpg.data());
  size_t n = jpg.size();
  if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
  size_t i = 2;
  while (i + 9 < n) {
    if (p[i] != 0xFF) return false;
    uint8_t marker = p[i + 1];
    size_t length = (size_t(p[i + 2]) << 8) | p[i + 3];
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
      h = (p[i + 5] << 8) | p[i + 6];
      w = (p[i + 7] << 8) | p[i + 8];
      return true;
    }
    i += 2 + length;
  }
  return false;
}

}  // namespace content_test
