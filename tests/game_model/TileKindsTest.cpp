// The table of tile and challenge kinds, where a slip in a new row would go unnoticed in play: a
// type claimed twice (the later row would never be found), a page without a record flag (the
// round would silently never show it), a page two kinds share (the second kind's first round
// would show nothing).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "data/CTutorialPages.h"
#include "game/TileKinds.h"

namespace hftest {
namespace {

TEST(TileKinds, EveryTypeBelongsToOneKindAndFindsIt) {
  std::map<int, std::string> owner;
  for (const STileKind& kind : CTileKinds::All()) {
    ASSERT_LE(kind.m_eType, kind.m_eLastType) << kind.m_pcName;
    for (int t = kind.m_eType; t <= kind.m_eLastType; ++t) {
      EXPECT_TRUE(owner.emplace(t, kind.m_pcName).second) << kind.m_pcName << " claims type " << t << " of " << owner[t];
      EXPECT_EQ(CTileKinds::Find(static_cast<K_TILE_TYPE>(t)), &kind) << t;
    }
  }
  EXPECT_EQ(CTileKinds::Find(K_TILE_TYPE_SPENT), nullptr) << "a spent tile is a marker, not a kind";
}

TEST(TileKinds, EachPageIsBroughtByOneKindAndHasItsRecordFlag) {
  std::map<int, std::string> bringer;
  auto note = [&bringer](K_TUTORIAL_TYPE page, const std::string& kind) {
    if (page == K_TUTORIAL_TYPE_NONE) return;
    EXPECT_NE(CTutorialPages::Flag(page), nullptr) << kind << " names page " << page << ", which has no flag";
    EXPECT_TRUE(bringer.emplace(page, kind).second) << kind << " and " << bringer[page] << " both bring page " << page;
  };
  for (const STileKind& kind : CTileKinds::All()) note(kind.m_eTutorial, kind.m_pcName);
  for (const SChallengeKind& kind : CTileKinds::Challenges()) note(kind.m_eTutorial, kind.m_pcName);
  // Every page but the distractor's, which no round shows, comes with some kind.
  for (const STutorialPage& page : CTutorialPages::All()) {
    if (page.m_eType != K_TUTORIAL_TYPE_ALPHABET) EXPECT_EQ(bringer.count(page.m_eType), 1u) << page.m_pcFlag;
  }
}

}  // namespace
}  // namespace hftest
