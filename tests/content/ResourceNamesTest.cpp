// Names against files: every file the manifest lists was generated, and every resource name that
// the game's code spells out is one the manifest (and so the generator) provides.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "ContentTestSupport.h"

using content_test::Built;
using content_test::FileExists;
using content_test::Manifest;

namespace {

// Every name a sprite, texture, sound, font or file lookup of the game may ask for.
std::set<std::string> ProvidedNames() {
  std::set<std::string> names;
  const Json::Value& m = Manifest();
  for (const std::string& sheet : m["sheets"].getMemberNames()) {
    names.insert(sheet);
    names.insert(m["sheets"][sheet]["texture"].asString());
    for (const std::string& frame : m["sheets"][sheet]["frames"].getMemberNames()) names.insert(frame);
  }
  for (const char* group : {"images", "textures", "particle_textures", "particle_settings", "fonts", "sounds", "animations"}) {
    for (const std::string& name : m[group].getMemberNames()) names.insert(name);
  }
  return names;
}

// "tile_%c.png" as a pattern: the printf conversions the code uses to build names.
std::regex PatternOf(const std::string& format) {
  std::string re;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '%' && i + 1 < format.size()) {
      size_t j = i + 1;
      while (j < format.size() && (std::isdigit(static_cast<unsigned char>(format[j])) || format[j] == '0')) ++j;
      char conv = format[j];
      re += conv == 'd' ? "[0-9]+" : conv == 'c' ? "[a-z]" : ".+";
      i = j;
    } else if (std::string(".^$|()[]{}*+?\\").find(c) != std::string::npos) {
      re += '\\';
      re += c;
    } else {
      re += c;
    }
  }
  return std::regex(re);
}

}  // namespace

TEST(ContentNames, EveryListedFileWasGenerated) {
  const Json::Value& m = Manifest();
  std::vector<std::string> files;
  for (const std::string& sheet : m["sheets"].getMemberNames()) {
    files.push_back(sheet);
    files.push_back(m["sheets"][sheet]["texture"].asString());
  }
  for (const char* group : {"images", "textures", "particle_textures", "particle_settings", "fonts", "sounds", "animations"}) {
    ASSERT_TRUE(m.isMember(group)) << group;
    for (const std::string& name : m[group].getMemberNames()) files.push_back(name);
  }
  for (const std::string& font : m["fonts"].getMemberNames()) files.push_back(m["fonts"][font]["licence_file"].asString());
  EXPECT_GT(files.size(), 60u);
  for (const std::string& name : files) EXPECT_TRUE(FileExists(Built(name))) << name;
}

TEST(ContentNames, ResourceNamesInTheGameCodeAreProvided) {
  const std::set<std::string> provided = ProvidedNames();
  const std::regex literal("\"([A-Za-z0-9_%/.]+\\.(png|plist|pvr\\.ccz|ttf|mp3|ogg|wav|jpg|xml))\"");
  size_t seen = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(HF_SOURCE_DIR) + "/src")) {
    const std::string path = entry.path().string();
    if (!entry.is_regular_file() || !(entry.path().extension() == ".cpp" || entry.path().extension() == ".h")) continue;
    const std::string text = content_test::ReadFile(path);
    for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
      const std::string name = (*it)[1];
      // Pictures the game renders itself at run time, not content.
      if (name.rfind("screen_shot/", 0) == 0) continue;
      ++seen;
      if (name.find('%') == std::string::npos) {
        EXPECT_TRUE(provided.count(name)) << name << " (" << path << ") is not generated";
      } else {
        std::regex pattern = PatternOf(name);
        bool any = false;
        for (const std::string& p : provided) any = any || std::regex_match(p, pattern);
        EXPECT_TRUE(any) << name << " (" << path << ") matches no generated name";
      }
    }
  }
  RecordProperty("names_in_code", static_cast<int>(seen));
}

TEST(ContentNames, FormatPatternsMatchWhatTheCodeBuilds) {
  // The pattern reader above must itself be right, or the check before proves nothing.
  EXPECT_TRUE(std::regex_match(std::string("tile_q.png"), PatternOf("tile_%c.png")));
  EXPECT_TRUE(std::regex_match(std::string("se_win_medal_3.mp3"), PatternOf("se_win_medal_%d.mp3")));
  EXPECT_TRUE(std::regex_match(std::string("comic8.jpg"), PatternOf("comic%d.jpg")));
  EXPECT_FALSE(std::regex_match(std::string("tile_qq.png"), PatternOf("tile_%c.png")));
  EXPECT_FALSE(std::regex_match(std::string("comicX.jpg"), PatternOf("comic%d.jpg")));
}
