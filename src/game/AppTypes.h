#pragma once
// The screens the app switches between and the music tracks it can choose.
#include <cstdint>

enum K_SCENE : int32_t {
  K_SCENE_NONE = -1,
  K_SCENE_BOOT = 0,
  K_SCENE_COMIC = 1,
  K_SCENE_PUZZLE = 2,
};

enum K_BGM : int32_t {
  K_BGM_NONE = -1,
  K_BGM_SILENT = 0,
  K_BGM_TITLE = 1,
  K_BGM_PLAY1 = 2,
  K_BGM_PLAY2 = 3,
  K_BGM_PLAY3 = 4,
};
