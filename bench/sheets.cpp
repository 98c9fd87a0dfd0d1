// What loading a sprite sheet costs the frame that asks for it, on a renderer that draws: a dialog
// that brings its own sheet decodes it when it opens, so this is the delay its opening adds.
#include <benchmark/benchmark.h>

#include <string>

#include "data/CBuildConfig.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

namespace {

void BM_LoadSheet(benchmark::State& state, const std::string& sheet, const std::string& texture) {
  engine::Director::purgeInstance();
  engine::FileUtils::getInstance()->setSearchPaths({std::string(HF_BUILT_ASSETS_DIR) + "/"});
  if (!CBuildConfig::Get().EnsureLoaded()) {
    state.SkipWithError("no settings file");
    return;
  }
  engine::Director* director = engine::Director::getInstance();
  director->setRenderer(engine::SdlRenderer::createOffscreen(720, 1280));
  engine::TextureCache* textures = engine::TextureCache::getInstance();
  textures->setTextureArchiveKey(CBuildConfig::Get().TextureArchiveKey());
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  for (auto _ : state) {
    if (!frames->addSpriteFramesWithFile(sheet + ".plist")) {
      state.SkipWithError("the sheet did not load");
      break;
    }
    state.PauseTiming();
    frames->removeSpriteFramesFromFile(sheet + ".plist");
    textures->removeTextureForKey(texture);
    state.ResumeTiming();
  }
  engine::Director::purgeInstance();
}
BENCHMARK_CAPTURE(BM_LoadSheet, settings_dialog, std::string("ui_setting"), std::string("ui_setting.pvr.ccz"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadSheet, heart_dialog, std::string("ui_purchase_heart"), std::string("ui_purchase_heart.pvr.ccz"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadSheet, title_hud, std::string("ui_home_hud"), std::string("ui_home_hud.pvr.ccz"))->Unit(benchmark::kMillisecond);
// Sheets whose texture keeps only the corner its frames use.
BENCHMARK_CAPTURE(BM_LoadSheet, round_tiles, std::string("ui_gameplay_tile"), std::string("tex_bead.pvr.ccz"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadSheet, result_panel, std::string("ui_play_complete"), std::string("ui_play_complete.pvr.ccz"))->Unit(benchmark::kMillisecond);

}  // namespace
