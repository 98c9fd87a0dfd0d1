#include "data/CTutorialPages.h"

const std::vector<STutorialPage>& CTutorialPages::All() {
  // Built on first use: a record may be made before the statics of this file are.
  static const std::vector<STutorialPage> pages = {
      {K_TUTORIAL_TYPE_HOW_TO_PLAY, "TutorialHowToPlay"},
      // The distractor page has its flag in the record, but no round shows it.
      {K_TUTORIAL_TYPE_ALPHABET, "TutorialAlphabet"},
      {K_TUTORIAL_TYPE_BOMB, "TutorialBomb"},
      {K_TUTORIAL_TYPE_COIN_SINGLE, "TutorialCoinSingle"},
      {K_TUTORIAL_TYPE_COIN_MULTI, "TutorialCoinMulti"},
      {K_TUTORIAL_TYPE_SCORE_SINGLE, "TutorialScoreSingle"},
      {K_TUTORIAL_TYPE_SCORE_MULTI, "TutorialScoreMulti"},
      {K_TUTORIAL_TYPE_HEART, "TutorialHeart"},
      {K_TUTORIAL_TYPE_CHALLENGE_2TILES, "TutorialChallenge2Tiles"},
      {K_TUTORIAL_TYPE_CHALLENGE_3TILES, "TutorialChallenge3Tiles"},
      {K_TUTORIAL_TYPE_CHALLENGE_4TILES, "TutorialChallenge4Tiles"},
  };
  return pages;
}

const char* CTutorialPages::Flag(K_TUTORIAL_TYPE type) {
  for (const STutorialPage& page : All()) {
    if (page.m_eType == type) return page.m_pcFlag;
  }
  return nullptr;
}
