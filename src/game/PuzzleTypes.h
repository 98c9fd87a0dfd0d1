#pragma once
// The small enumerations the round, the board and the dialogs share.
#include <cstdint>

// What the puzzle scene is doing. Only the falling-letter round is ever started; 3 is the title.
enum K_GAME_MODE : int32_t {
  K_GAME_MODE_FALLING_LETTER = 0,
  K_GAME_MODE_NONE = 3,
};

// Content of a falling tile. 0 to 25 are the letters "a" to "z"; -1 marks a spent tile that keeps
// falling but no longer reacts to taps.
enum K_TILE_TYPE : int32_t {
  K_TILE_TYPE_SPENT = -1,
  K_TILE_TYPE_LETTER_A = 0,
  K_TILE_TYPE_LETTER_Z = 25,
  K_TILE_TYPE_BOMB = 26,
  K_TILE_TYPE_HEART = 27,
  K_TILE_TYPE_COIN_SINGLE = 28,
  K_TILE_TYPE_COIN_MULTI = 29,
  K_TILE_TYPE_SCORE_SINGLE = 30,
  K_TILE_TYPE_SCORE_MULTI = 31,
  K_TILE_TYPE_START = 32,
  K_TILE_TYPE_CONTINUE = 33,
};

// The tutorial pages, each shown once per player.
enum K_TUTORIAL_TYPE : int32_t {
  K_TUTORIAL_TYPE_HOW_TO_PLAY = 0,
  K_TUTORIAL_TYPE_ALPHABET = 1,
  K_TUTORIAL_TYPE_BOMB = 2,
  K_TUTORIAL_TYPE_COIN_SINGLE = 3,
  K_TUTORIAL_TYPE_COIN_MULTI = 4,
  K_TUTORIAL_TYPE_SCORE_SINGLE = 5,
  K_TUTORIAL_TYPE_SCORE_MULTI = 6,
  K_TUTORIAL_TYPE_HEART = 7,
  K_TUTORIAL_TYPE_CHALLENGE_2TILES = 8,
  K_TUTORIAL_TYPE_CHALLENGE_3TILES = 9,
  K_TUTORIAL_TYPE_CHALLENGE_4TILES = 10,
};
