#pragma once
// The tutorial pages and the record's flag that says each was shown. The flags are part of the
// player record (a new record holds every one as false, and the save file keeps them), which is
// why the pages are listed here, below the screens: the record reads this list to make a new
// player, the round preparation reads it to show a page once, and the tile and challenge kinds
// of the round name their page by its K_TUTORIAL_TYPE.
#include <cstdint>
#include <vector>

// The tutorial pages, each shown once per player.
enum K_TUTORIAL_TYPE : int32_t {
  K_TUTORIAL_TYPE_NONE = -1,  // a kind that brings no page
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

struct STutorialPage {
  K_TUTORIAL_TYPE m_eType;
  const char* m_pcFlag;  // the record's boolean, true once the page was shown
};

class CTutorialPages {
 public:
  // Every page, in K_TUTORIAL_TYPE order.
  static const std::vector<STutorialPage>& All();
  // The record's flag of a page; null for K_TUTORIAL_TYPE_NONE and unknown pages.
  static const char* Flag(K_TUTORIAL_TYPE type);
};
