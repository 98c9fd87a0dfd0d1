// Every pack the game ships prepares a round that can be played to the end of its words.
#include <algorithm>
#include <set>

#include "tests/game_model/ModelTestSupport.h"

namespace hftest {
namespace {

class PackagedPacks : public RoundModelTest {
 protected:
  void SetUp() override {
    SetUpFolders(HF_BUILT_ASSETS_DIR "/");
    Model().m_fnTutorialPresenter = nullptr;
  }
};

TEST_F(PackagedPacks, EveryPackPreparesAPlayableRound) {
  ASSERT_NE(Record().LoadCategoryList(), 0);
  int packs = 0;
  for (const auto& [id, entry] : Record().m_mCategoryList) {
    if (entry.getType() != engine::Value::Type::MAP) continue;
    SCOPED_TRACE("pack " + id);
    ++packs;
    ASSERT_TRUE(Prepare(std::stoi(id)));
    CPuzzleUserData& m = Model();
    EXPECT_EQ(m.m_iPaketSoalLevel, entry.asValueMap().at("level").asInt());
    m.PAD_QuestionPrepare();
    EXPECT_EQ(m.m_iWordCount, static_cast<int>(m.m_vWords.size()));
    // Answers are plain lower-case letters and single spaces, so no byte needs clamping into a
    // letter and no word ends up with two separators in a row.
    for (const std::string& word : m.m_vWords) {
      EXPECT_TRUE(std::all_of(word.begin(), word.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == ' '; }))
          << word;
      EXPECT_EQ(word.find("  "), std::string::npos) << word;
    }
    const int shown = m.PAD_QuestionShownCount();
    EXPECT_GE(shown, 2) << "at least one letter and its marker";
    EXPECT_LE(shown, 10);
  }
  EXPECT_GE(packs, 20) << "the shipped catalogue";
}

}  // namespace
}  // namespace hftest
