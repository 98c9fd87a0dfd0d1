#include "game/CPuzzleUserData.h"

#include <algorithm>
#include <cstdlib>
#include <random>

#include "bridges/AnalyticsX.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CCommonUserData.h"
#include "data/Utilities.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "ui/LayoutGlobals.h"

namespace {

// A non-negative draw of the round's generator reduced modulo n.
int32_t Draw(int32_t n) { return static_cast<int32_t>(lrand48() % n); }

float ContentScale() { return engine::Director::getInstance()->getContentScaleFactor(); }

// Challenge kinds, front of the longest queue first, and the tutorial met right after each is
// queued (none where the flag is null).
struct SQueuedKind {
  int32_t m_iKind;
  const char* m_pcFlag;
  K_TUTORIAL_TYPE m_eTutorial;
};

const SQueuedKind kAllKinds[] = {
    {14, nullptr, K_TUTORIAL_TYPE_HOW_TO_PLAY},
    {6, "TutorialChallenge4Tiles", K_TUTORIAL_TYPE_CHALLENGE_4TILES},
    {10, nullptr, K_TUTORIAL_TYPE_HOW_TO_PLAY},
    {12, "TutorialChallenge3Tiles", K_TUTORIAL_TYPE_CHALLENGE_3TILES},
    {7, nullptr, K_TUTORIAL_TYPE_HOW_TO_PLAY},
    {1, nullptr, K_TUTORIAL_TYPE_HOW_TO_PLAY},
    {4, "TutorialChallenge2Tiles", K_TUTORIAL_TYPE_CHALLENGE_2TILES},
    {2, "TutorialHowToPlay", K_TUTORIAL_TYPE_HOW_TO_PLAY},
};
constexpr int kAllKindsCount = sizeof(kAllKinds) / sizeof(kAllKinds[0]);

// How many kinds, counted from the end of kAllKinds, the queue of a level holds. Every queue ends
// with the two-tap row; each level from 2 to 8 brings one more arrangement in front of it.
int QueuedKindCount(int32_t level) {
  if (level >= 2 && level <= 7) return level;
  if (level >= 8 && level <= 23) return kAllKindsCount;
  return 1;  // level 1, and 24 and above (and anything below 1)
}

}  // namespace

CPuzzleUserData::CPuzzleUserData() = default;

CPuzzleUserData::~CPuzzleUserData() { DeleteTileEntities(); }

void CPuzzleUserData::Establish() {}
void CPuzzleUserData::PrepareToShutdown() {}
int CPuzzleUserData::TrySaveData() { return 0; }
int CPuzzleUserData::TryLoadData() { return 0; }

void CPuzzleUserData::DestroyContent() {
  m_sActiveData.Reset();
  DeleteTileEntities();
}

void CPuzzleUserData::DeleteTileEntities() {
  for (STileEntity* tile : m_vTileEntities) delete tile;
  m_vTileEntities.clear();
}

bool CPuzzleUserData::Mode01_PrepareToPlay() {
  PAD_Prepare();

  m_iColumnCount = 4;
  for (std::vector<float>* column :
       {&m_vTileWidth, &m_vTileHeight, &m_vSecondsPerTile, &m_vTravelTime, &m_vNextSlotTime}) {
    column->assign(m_iColumnCount, 0.0f);
  }
  const float s = ContentScale();
  for (int i = 0; i < m_iColumnCount; ++i) {
    m_vTileWidth[i] = 160.0f / s;
    m_vTileHeight[i] = 200.0f / s;
  }
  PAD_SetTilePerSecond(2.0f);

  m_vWords.clear();
  if (CCommonUserData* record = CAppDataAccessHelper::m_pcCommonUserData) {
    record->LoadWords(m_vWords, CCommonUserData::CategoryDetailFileName(m_iPaketSoalID));
  }

  srand48(GetCurrentDateTime());
  std::mt19937 twister(static_cast<std::mt19937::result_type>(GetCurrentDateTime()));
  std::shuffle(m_vWords.begin(), m_vWords.end(), twister);

  m_bWordListEmpty = m_vWords.empty();
  if (m_bWordListEmpty) engine::log("[CPuzzleUserData] pack %d has no words; the round cannot start", m_iPaketSoalID);
  return !m_bWordListEmpty;
}

void CPuzzleUserData::PAD_Prepare() {
  for (std::vector<float>* column :
       {&m_vTileWidth, &m_vTileHeight, &m_vSecondsPerTile, &m_vTravelTime, &m_vNextSlotTime}) {
    column->clear();
  }
  m_vWords.clear();
  m_iAlphabetSerial = 0;
  m_iWordCount = 0;
  m_iCycleCount = 0;
  m_iRowSerial = 0;
  m_iExpectedRow = 0;
  m_bWordListEmpty = false;

  // The pack's catalogue entry decides the schedule; a pack the catalogue does not know plays at
  // level 0, which arms every special.
  m_iPaketSoalLevel = 0;
  CCommonUserData* record = CAppDataAccessHelper::m_pcCommonUserData;
  if (record) {
    auto entry = record->m_mCategoryList.find(std::to_string(m_iPaketSoalID));
    if (entry != record->m_mCategoryList.end() && entry->second.getType() == engine::Value::Type::MAP) {
      const engine::ValueMap& pack = entry->second.asValueMap();
      auto level = pack.find("level");
      if (level != pack.end()) m_iPaketSoalLevel = level->second.asInt();
      auto name = pack.find("name");
      AnalyticsX::sharedAnalyticsX()->reportEvent("Main", "PaketSoal",
                                                  name == pack.end() ? std::string() : name->second.asString(), "1");
    }
  }
  const int32_t level = m_iPaketSoalLevel;

  m_fChallengeTimer = static_cast<float>(Draw(6) + 5);

  m_iDistractorCountdown = COUNTDOWN_NEVER;
  m_iCoinSingleCountdown = COUNTDOWN_NEVER;
  m_iCoinMultiCountdown = COUNTDOWN_NEVER;
  m_iScoreSingleCountdown = COUNTDOWN_NEVER;
  m_iScoreMultiCountdown = COUNTDOWN_NEVER;
  m_iBombCountdown = COUNTDOWN_NEVER;
  m_iHeartCountdown = COUNTDOWN_NEVER;

  // Each level introduces one special (with its tutorial) on top of the previous level's; from
  // level 8 on there is no new tutorial but distractor letters join in.
  const bool allSpecials = level < 1 || level >= 8;
  switch (level) {
    case 2: PAD_ShowTutorialOnce("TutorialHeart", K_TUTORIAL_TYPE_HEART); break;
    case 3: PAD_ShowTutorialOnce("TutorialScoreSingle", K_TUTORIAL_TYPE_SCORE_SINGLE); break;
    case 4: PAD_ShowTutorialOnce("TutorialCoinSingle", K_TUTORIAL_TYPE_COIN_SINGLE); break;
    case 5: PAD_ShowTutorialOnce("TutorialScoreMulti", K_TUTORIAL_TYPE_SCORE_MULTI); break;
    case 6: PAD_ShowTutorialOnce("TutorialCoinMulti", K_TUTORIAL_TYPE_COIN_MULTI); break;
    case 7: PAD_ShowTutorialOnce("TutorialBomb", K_TUTORIAL_TYPE_BOMB); break;
    default: break;
  }
  if (allSpecials) m_iDistractorCountdown = Draw(4) + 2;
  if (level >= 4 || allSpecials) m_iCoinSingleCountdown = Draw(9) + 18;
  if (level >= 6 || allSpecials) m_iCoinMultiCountdown = Draw(20) + 40;
  if (level >= 3 || allSpecials) m_iScoreSingleCountdown = Draw(3) + 6;
  if (level >= 5 || allSpecials) m_iScoreMultiCountdown = Draw(7) + 14;
  if (level >= 7 || allSpecials) m_iBombCountdown = Draw(4) + 8;

  m_iChallengeKind = 0;
  m_vChallengeQueue.clear();
  for (int i = kAllKindsCount - QueuedKindCount(level); i < kAllKindsCount; ++i) {
    m_vChallengeQueue.push_back(kAllKinds[i].m_iKind);
    if (kAllKinds[i].m_pcFlag) PAD_ShowTutorialOnce(kAllKinds[i].m_pcFlag, kAllKinds[i].m_eTutorial);
  }

  m_iSpecialSlotCountdown = Draw(2) + 2;

  if (level > 1 && record && record->m_mData["HeartTile"].asBool()) {
    record->m_mData["HeartTile"] = false;
    m_iHeartCountdown = Draw(10) + 10;
  }
}

void CPuzzleUserData::PAD_ShowTutorialOnce(const char* flag, K_TUTORIAL_TYPE type) {
  CCommonUserData* record = CAppDataAccessHelper::m_pcCommonUserData;
  if (!record || record->m_mData[flag].asBool()) return;
  record->m_mData[flag] = true;
  if (m_fnTutorialPresenter) m_fnTutorialPresenter(type);
}

void CPuzzleUserData::PAD_SetTilePerSecond(float rate) {
  m_fTilePerSecond = rate;
  const float secondsPerTile = 1.0f / rate;
  for (size_t i = 0; i < m_vSecondsPerTile.size(); ++i) {
    // The next slot keeps its place counted in tiles. Before the first rate there is no place yet.
    const float oldSecondsPerTile = m_vSecondsPerTile[i];
    m_vNextSlotTime[i] = oldSecondsPerTile > 0.0f ? secondsPerTile * (m_vNextSlotTime[i] / oldSecondsPerTile) : 0.0f;
    m_vSecondsPerTile[i] = secondsPerTile;
    m_vTravelTime[i] = secondsPerTile / m_vTileHeight[i] * BOARD_HEIGHT;
  }
  // Every tile keeps its height on screen: the share of its fall still ahead stays the same.
  for (auto it = m_vTileEntities.rbegin(); it != m_vTileEntities.rend(); ++it) {
    STileEntity* tile = *it;
    const size_t column = static_cast<size_t>(tile->m_iColumn);
    if (column >= m_vTravelTime.size()) continue;
    const float newTravel = m_vTravelTime[column];
    if (tile->m_fTravel != 0.0f) tile->m_fRemaining = newTravel * (tile->m_fRemaining / tile->m_fTravel);
    tile->m_fTravel = newTravel;
  }
}
