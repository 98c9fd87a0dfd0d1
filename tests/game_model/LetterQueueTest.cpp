// The letter queue: how answers become entries, how much of the front the strip shows, and how
// finished words and scrolled letters leave it.
#include <algorithm>
#include <cstdlib>

#include "game/CPuzzleHUD.h"
#include "tests/game_model/ModelTestSupport.h"
#include "tests/support/HUDCallLog.h"

namespace hftest {
namespace {

class LetterQueue : public RoundModelTest {
 protected:
  void SetUp() override {
    RoundModelTest::SetUp();
    m_pcHUD = new CPuzzleHUD();
    ASSERT_TRUE(m_pcHUD->init());
    Model().m_pcHUD = m_pcHUD;
    m_cHUDCalls.Watch(m_pcHUD);
  }
  void TearDown() override {
    Model().m_pcHUD = nullptr;
    m_cHUDCalls.Watch(nullptr);
    m_pcHUD->release();
    RoundModelTest::TearDown();
  }

  // The queue of these words in this order, as a round with an unshuffled list would have it.
  std::vector<SQuestionAlphabet>& Queue(const std::vector<std::string>& words) {
    Model().m_vWords = words;
    Model().m_iAlphabetSerial = 0;
    Model().PAD_QuestionPrepare();
    return Model().m_vQuestionAlphabets;
  }
  // The tap of entry i as the judge makes it.
  void Answer(int i) {
    Model().m_vQuestionAlphabets[i].m_bAnswered = true;
    Model().m_vQuestionAlphabets[i].m_bDone = true;
  }
  // Letters as text, "_" for a space and "|" for an end marker.
  std::string Text() const {
    std::string text;
    for (const SQuestionAlphabet& e : m_app->m_cUserData.m_cPuzzleUserData.m_vQuestionAlphabets) {
      text += e.m_bEndOfWord ? '|' : e.m_bSeparator ? '_' : static_cast<char>('a' + e.m_iLetter);
    }
    return text;
  }

  CPuzzleHUD* m_pcHUD = nullptr;
  HUDCallLog m_cHUDCalls;
};

TEST_F(LetterQueue, AnswersBecomeEntriesWithMarkersAndSerials) {
  const std::vector<SQuestionAlphabet>& q = Queue({"ab cd", "xyz"});
  EXPECT_EQ(Text(), "ab_cd|xyz|");
  EXPECT_EQ(Model().m_iWordCount, 2);
  EXPECT_EQ(Model().m_iCycleCount, 0);
  for (size_t i = 0; i < q.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(q[i].m_iSerial, static_cast<int>(i));
    EXPECT_FALSE(q[i].m_bAnswered);
    EXPECT_EQ(q[i].m_pcLabel, nullptr);
    // Separators never fall and are never tapped; letters wait for both.
    EXPECT_EQ(q[i].m_bDone, q[i].m_bSeparator);
    EXPECT_EQ(q[i].m_bSpawned, q[i].m_bSeparator);
    if (q[i].m_bSeparator) EXPECT_EQ(q[i].m_iLetter, -1);
  }
  EXPECT_FALSE(q[2].m_bEndOfWord) << "a space is not an end marker";
  EXPECT_TRUE(q[5].m_bEndOfWord);
  EXPECT_EQ(Model().PAD_QuestionExpectedIndex(), 0);
  EXPECT_EQ(Model().m_iAlphabetSerial, 10);
}

TEST_F(LetterQueue, UnexpectedBytesAreClampedToLetters) {
  const struct {
    char m_cByte;
    int m_iLetter;
  } cases[] = {{'a', 0}, {'q', 16}, {'z', 25}, {'{', 25}, {'~', 25}, {'A', 0}, {'0', 0},
               {'-', 0}, {static_cast<char>(0xE9), 0}, {static_cast<char>(0xFF), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.m_cByte)));
    EXPECT_EQ(CPuzzleUserData::LetterFromByte(c.m_cByte), c.m_iLetter);
  }
  // An accented letter is two bytes from 128: both land on "a".
  Queue({"k\xC3\xA9{Z"});
  EXPECT_EQ(Text(), "kaaza|");
}

TEST_F(LetterQueue, StripShowsTheFrontWordUpToNineEntriesAndTheSeparatorAfter) {
  const struct {
    std::string m_sWord;
    int m_iShown;
  } cases[] = {
      {"semangka", 9},       // 8 letters + marker
      {"kelengkeng", 9},     // 10 letters: cut after nine, the tenth letter is not a separator
      {"alpukatmu", 10},     // 9 letters + marker right after the cut
      {"rambutanbeli", 9},   // 12 letters: the first nine, the rest scrolls in later
      {"ab cd", 6},          // two words: both, the space between and the marker
      {"delapan hu", 9},     // a space at index 7 is inside the nine anyway
      {"pelangiku a", 10},   // the space right after the ninth letter is shown with it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m_sWord);
    Queue({c.m_sWord, "apel"});
    EXPECT_EQ(Model().PAD_QuestionShownCount(), c.m_iShown);
  }
  // Without any marker from where the search starts, only a leading separator would show.
  Queue({"ab"});
  EXPECT_EQ(Model().PAD_QuestionShownCount(3), 0);
  EXPECT_EQ(Model().PAD_QuestionShownCount(1), 3);
}

TEST_F(LetterQueue, TwoWordAnswerShiftsItsFirstWordAway) {
  Queue({"ab cd", "xyz"});
  Answer(0);
  Answer(1);
  EXPECT_EQ(Model().PAD_QuestionExpectedIndex(), 3);
  // The judge finds the space at index 2 and shifts by it.
  Model().PAD_QuestionShift(2);
  EXPECT_EQ(Text(), "cd|xyz|");
  EXPECT_EQ(Model().m_vQuestionAlphabets.front().m_iSerial, 3) << "entries keep their serials";
  EXPECT_EQ(Model().PAD_QuestionShownCount(), 3);
  EXPECT_EQ(Model().PAD_QuestionExpectedIndex(), 0);
  EXPECT_EQ(m_cHUDCalls.m_vCalls, std::vector<std::string>{"QuestionShift 2"});
  EXPECT_EQ(Model().m_iCycleCount, 0) << "a shift finishes no word";
}

TEST_F(LetterQueue, LongWordScrollsWhenItsLastShownLetterIsAnswered) {
  Queue({"rambutanbeli", "apel"});
  for (int i = 0; i <= 8; ++i) Answer(i);
  // The ninth letter was the last shown one: the judge shifts by i - 1 = 7, keeping it in front.
  Model().PAD_QuestionShift(7);
  EXPECT_EQ(Text(), "beli|apel|");
  EXPECT_TRUE(Model().m_vQuestionAlphabets.front().m_bAnswered);
  EXPECT_EQ(Model().PAD_QuestionShownCount(), 5);
  EXPECT_EQ(Model().PAD_QuestionExpectedIndex(), 1);
}

TEST_F(LetterQueue, CyclingKeepsAsManyWordsAsThePackAndRepeatsAtRandom) {
  const std::vector<std::string> words = {"apel", "jeruk", "salak"};
  Queue(words);
  srand48(42);
  std::vector<std::string> drawn;
  int lastSerial = Model().m_vQuestionAlphabets.back().m_iSerial;
  for (int round = 1; round <= 30; ++round) {
    // The front word is finished: it and its marker go.
    const auto& q = Model().m_vQuestionAlphabets;
    const int marker = static_cast<int>(std::find_if(q.begin(), q.end(), [](const SQuestionAlphabet& e) {
                                          return e.m_bEndOfWord;
                                        }) - q.begin());
    Model().PAD_QuestionCycle(marker);
    EXPECT_EQ(Model().m_iCycleCount, round);
    EXPECT_EQ(std::count_if(q.begin(), q.end(), [](const SQuestionAlphabet& e) { return e.m_bEndOfWord; }), 3);
    EXPECT_TRUE(q.back().m_bEndOfWord);
    EXPECT_GT(q.back().m_iSerial, lastSerial) << "appended entries take new serials";
    lastSerial = q.back().m_iSerial;
    // The appended word is the tail of the queue after its last-but-one marker.
    std::string text = Text();
    text.pop_back();
    drawn.push_back(text.substr(text.rfind('|') + 1));
    EXPECT_NE(std::find(words.begin(), words.end(), drawn.back()), words.end()) << drawn.back();
    EXPECT_EQ(m_cHUDCalls.m_vCalls.back(), "QuestionCycle " + std::to_string(marker));
  }
  for (const std::string& word : words) {
    EXPECT_GE(std::count(drawn.begin(), drawn.end(), word), 2) << word << " repeats over thirty draws";
  }
}

TEST_F(LetterQueue, ShiftPastTheEndEmptiesTheQueue) {
  Queue({"ab"});
  Model().PAD_QuestionShift(10);
  EXPECT_TRUE(Model().m_vQuestionAlphabets.empty());
  EXPECT_EQ(m_cHUDCalls.m_vCalls, std::vector<std::string>{"QuestionShift 10"});
}

}  // namespace
}  // namespace hftest
