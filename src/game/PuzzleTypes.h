#pragma once
// The small enumerations the round, the board and the dialogs share. What each tile kind and
// each challenge kind does is in game/TileKinds.h.
#include <cstdint>

#include "data/CTutorialPages.h"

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

// The arrangement of one row of the tile stream. A kind applies to one row, then the stream is
// back to ordinary rows; the round's rotation hands out the next kind every few seconds.
enum K_CHALLENGE_TYPE : int32_t {
  K_CHALLENGE_TYPE_NONE = 0,              // the answer tile, and a special slot when one is due
  K_CHALLENGE_TYPE_SLIDING = 1,           // the answer tile slides across the board, alone
  K_CHALLENGE_TYPE_TWO_TAP = 2,           // the answer tile needs two taps (it carries a balloon)
  K_CHALLENGE_TYPE_2TILES = 4,            // two letters: the answer and one distractor
  K_CHALLENGE_TYPE_4TILES = 6,            // four letters: every column filled
  K_CHALLENGE_TYPE_2TILES_SLIDING = 7,    // two letters, one in each half, sliding in their half
  K_CHALLENGE_TYPE_PLAIN = 10,            // an ordinary row that takes a turn of the rotation
  K_CHALLENGE_TYPE_3TILES = 12,           // three letters: the answer and two distractors
  K_CHALLENGE_TYPE_SLIDING_TWO_TAP = 14,  // a sliding answer tile that also needs two taps
};
