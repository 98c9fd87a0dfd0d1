/*
 * Prepares one round's model and owns its tile entities. Mode01_PrepareToPlay resets the shared
 * state through PAD_Prepare, sizes the columns, sets the first fall rate, then loads and shuffles
 * the pack's words. PAD_Prepare reads the pack's level from the common record and arms the special
 * countdowns and challenge queue that the tile stream later consumes. PAD_SetTilePerSecond may
 * also run in mid-round, where it rescales the times of live tiles and pending slots.
 */
#include "game/CPuzzleUserData.h"

#include <algorithm>
#include <cstdlib>
#include <random>

#include "bridges/AnalyticsX.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CCommonUserData.h"
#include "data/CTutorialPages.h"
#include "data/Utilities.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "game/TileKinds.h"
#include "ui/LayoutGlobals.h"

namespace {

// A non-negative draw of the round's generator reduced modulo n.
int32_t Draw(int32_t n) { return static_cast<int32_t>(lrand48() % n); }

float ContentScale() { return engine::Director::getInstance()->getContentScaleFactor(); }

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

// The vector owns its tiles. It is emptied after the deletes, so calling this from DestroyContent
// and again from the destructor frees nothing twice.
void CPuzzleUserData::DeleteTileEntities() {
  for (STileEntity* tile : m_vTileEntities) delete tile;
  m_vTileEntities.clear();
}

bool CPuzzleUserData::Mode01_PrepareToPlay() {
  PAD_Prepare();

  // PAD_CreateTiles draws its columns with Draw(4) and splits the board after column 1, so this
  // count must stay in step with it.
  m_iColumnCount = 4;
  for (std::vector<float>* column :
       {&m_vTileWidth, &m_vTileHeight, &m_vSecondsPerTile, &m_vTravelTime, &m_vNextSlotTime}) {
    // Zero seconds per tile marks a column without a rate; PAD_SetTilePerSecond then starts its
    // next slot at 0.
    column->assign(m_iColumnCount, 0.0f);
  }
  const float s = ContentScale();
  for (int i = 0; i < m_iColumnCount; ++i) {
    m_vTileWidth[i] = 160.0f / s;
    m_vTileHeight[i] = 200.0f / s;
  }
  // Needs the heights set above, because the travel time divides by them. Two tiles per second
  // gives 0.5 s per tile.
  PAD_SetTilePerSecond(2.0f);

  m_vWords.clear();
  if (CCommonUserData* record = CAppDataAccessHelper::m_pcCommonUserData) {
    record->LoadWords(m_vWords, CCommonUserData::CategoryDetailFileName(m_iPaketSoalID));
  }

  // Seeds the global generator behind Draw and PAD_QuestionCycle; the shuffle has a generator of
  // its own.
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
    // Columns stay empty until the caller sizes them again; meanwhile PAD_CreateTiles returns
    // early when the column count is positive.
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

  // Whole seconds from 5 to 10, counted down by PAD_UpdateEntities.
  m_fChallengeTimer = static_cast<float>(Draw(6) + 5);

  // The catalogue names each countdown by a pointer to member, so one lambda serves every kind. A
  // spread of 3 with a base of 4 would give 4, 5 or 6 rows.
  auto arm = [this](const STileKind& kind) {
    const SCountdownDraw& first = kind.m_sCountdown.m_sFirst;
    this->*kind.m_sCountdown.m_piCountdown = Draw(first.m_iSpread) + first.m_iBase;
  };
  // Every special starts as never; the pack's level arms those it has, and its first round shows
  // the page of the kinds it brings.
  for (const STileKind* kind : CTileKinds::BySlotRank()) this->*kind->m_sCountdown.m_piCountdown = COUNTDOWN_NEVER;
  for (const STileKind& kind : CTileKinds::All()) {
    if (kind.m_iIntroLevel == level) PAD_ShowTutorialOnce(kind.m_eTutorial);
  }
  for (const STileKind& kind : CTileKinds::All()) {
    // Kinds armed by a heart round are left out here; they also need the record's permission,
    // tested at the end.
    if (kind.m_sCountdown.m_eArming != K_COUNTDOWN_ARMING::HEART_TILE_ROUND && CTileKinds::ArmsAtLevel(kind, level)) {
      arm(kind);
    }
  }

  m_iChallengeKind = K_CHALLENGE_TYPE_NONE;
  m_vChallengeQueue.clear();
  for (const SChallengeKind& challenge : CTileKinds::Challenges()) {
    // Both level bounds are inclusive. The queue keeps catalogue order, and PAD_PokeChallengeTiles
    // rotates through it.
    if (level < challenge.m_iFirstLevel || level > challenge.m_iLastLevel) continue;
    m_vChallengeQueue.push_back(challenge.m_eType);
    PAD_ShowTutorialOnce(challenge.m_eTutorial);
  }

  // The stream decrements this before testing it, so a 2 opens the special slot in the second row
  // unless a challenge interferes.
  m_iSpecialSlotCountdown = Draw(2) + 2;

  // The heart comes in about one round of five: the scene allows it again every fifth round.
  for (const STileKind& kind : CTileKinds::All()) {
    if (kind.m_sCountdown.m_eArming == K_COUNTDOWN_ARMING::HEART_TILE_ROUND && CTileKinds::ArmsAtLevel(kind, level) &&
        record && record->m_mData["HeartTile"].asBool()) {
      // The permission is used up only when a heart kind is really armed, since the level is
      // tested before the flag.
      record->m_mData["HeartTile"] = false;
      arm(kind);
    }
  }
}

void CPuzzleUserData::PAD_ShowTutorialOnce(K_TUTORIAL_TYPE type) {
  const char* flag = CTutorialPages::Flag(type);
  CCommonUserData* record = CAppDataAccessHelper::m_pcCommonUserData;
  if (!flag || !record || record->m_mData[flag].asBool()) return;
  record->m_mData[flag] = true;
  if (m_fnTutorialPresenter) m_fnTutorialPresenter(type);
}

// The rate must not be zero. Going from 2 to 4 tiles per second, a slot 1.0 s away is two tiles
// ahead and moves to 0.5 s.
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
    // A negative column turns into a huge index in the cast and is skipped here too.
    if (column >= m_vTravelTime.size()) continue;
    const float newTravel = m_vTravelTime[column];
    // A tile with 1.0 s left of a 2.0 s travel keeps its half: with a new travel of 1.0 s it has
    // 0.5 s left. A zero travel has no share to keep.
    if (tile->m_fTravel != 0.0f) tile->m_fRemaining = newTravel * (tile->m_fRemaining / tile->m_fTravel);
    tile->m_fTravel = newTravel;
  }
}
