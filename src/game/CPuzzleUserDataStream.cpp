// The tile stream of CPuzzleUserData: rows of tiles created under the clock, falling, speeding
// up, rewinding, and the start and continue tiles.
#include <algorithm>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "game/CPuzzleBoardLayer.h"
#include "game/CPuzzleUserData.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/CEntityHelper.h"
#include "game/TileKinds.h"
#include "ui/CCustomAction.h"
#include "ui/LayoutGlobals.h"

namespace {

int32_t Draw(int32_t n) { return static_cast<int32_t>(lrand48() % n); }

float ContentScale() { return engine::Director::getInstance()->getContentScaleFactor(); }

// A tile that has passed the bottom lingers this long below it before it is dropped.
constexpr float kDropBelow = -0.1667f;
// The first tile of a column, and the gap above the start tile, in design pixels.
constexpr float kStartTileLift = 180.0f;
constexpr float kGapAboveStart = 400.0f;
// How many queue entries a distractor letter must not look like.
constexpr size_t kDistractorLookAhead = 20;

// Puts the holder of a tile on the board and its content on the holder. Without a board (the
// model alone) tiles are plain timing records.
void DressTile(CPuzzleUserData& model, STileEntity* tile) {
  CPuzzleBoardLayer* board = model.m_pcBoardLayer;
  if (!board || !board->m_pcTileContainer) return;
  const STileKind* kind = CTileKinds::Find(tile->m_eType);
  const bool wide = kind && kind->m_bAcrossColumns;
  const float s = ContentScale();
  const size_t column = static_cast<size_t>(tile->m_iColumn);
  const float w = wide ? 291.0f / s : model.m_vTileWidth[column];
  const float h = wide ? 174.0f / s : model.m_vTileHeight[column];

  engine::Node* holder = engine::Node::create();
  holder->setContentSize(engine::Size(w, h));
  holder->setCascadeOpacityEnabled(true);
  holder->setCascadeColorEnabled(true);
  holder->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
  board->m_pcTileContainer->addChild(holder);
  tile->m_pcNode = holder;

  const engine::Vec2 centre(w / 2, h / 2);
  K_TILE_TYPE type = tile->m_eType;
  const bool distractor = CTileKinds::IsLetter(type) && !tile->m_bAnswer;
  if (distractor) {
    CEntityHelper::getInstance()->CreateTileDistractForHolder(holder, type, centre, true);
  } else {
    CEntityHelper::getInstance()->CreateTileContentForHolder(holder, type, centre);
  }

  const float x = wide ? board->getContentSize().width / 2 : tile->m_iColumn * w + w / 2;
  holder->setPositionX(x);
  tile->m_fX = x;
  tile->UpdatePositionY();
}

// The two-tap marker. A sheet that lacks the frame still gets a (blank) marker, so the tile keeps
// its second tap and the balloon pop has something to remove.
engine::Node* CreateBalloon() {
  const char* frame = "tile_balloon.png";
  if (engine::SpriteFrameCache::getInstance()->hasSpriteFrame(frame)) return engine::Sprite::createWithSpriteFrameName(frame);
  engine::log("[CPuzzleUserData] balloon frame %s is not loaded", frame);
  return engine::Sprite::create();
}

void RemoveTile(STileEntity* tile) {
  if (tile->m_pcNode) tile->m_pcNode->removeFromParent();
  tile->m_pcNode = nullptr;
  delete tile;
}

}  // namespace

STileEntity* CPuzzleUserData::CreateTileEntity(K_TILE_TYPE type, int column) {
  STileEntity* tile = new STileEntity();
  tile->m_eType = type;
  tile->m_iColumn = column;
  m_vTileEntities.push_back(tile);
  return tile;
}

void CPuzzleUserData::PAD_SetTilePerSecondDummy(float) {
  // Re-applying the stored rate; the slots keep their times, the tiles their heights.
  const std::vector<float> slots = m_vNextSlotTime;
  PAD_SetTilePerSecond(m_fTilePerSecond);
  m_vNextSlotTime = slots;
}

void CPuzzleUserData::PAD_CreateTileStart() {
  if (m_iColumnCount <= 0 || m_vSecondsPerTile.empty()) return;
  const float s = ContentScale();
  for (int i = 0; i < m_iColumnCount; ++i) {
    m_vNextSlotTime[i] = (kStartTileLift / s) / m_vTileHeight[i] * m_vSecondsPerTile[i];
  }
  STileEntity* start = CreateTileEntity(K_TILE_TYPE_START, 0);
  start->m_fRemaining = m_vNextSlotTime[0];
  start->m_fTravel = m_vTravelTime[0];
  DressTile(*this, start);
  for (int i = 0; i < m_iColumnCount; ++i) {
    m_vNextSlotTime[i] += m_vSecondsPerTile[i];
    m_vNextSlotTime[i] += (kGapAboveStart / s) / m_vTileHeight[i] * m_vSecondsPerTile[i];
  }
}

void CPuzzleUserData::PAD_CreateTiles() {
  if (m_iColumnCount <= 0 || static_cast<int>(m_vNextSlotTime.size()) < m_iColumnCount) return;
  auto everyColumnHasRoom = [this] {
    for (int i = 0; i < m_iColumnCount; ++i) {
      if (!(m_vNextSlotTime[i] < m_vTravelTime[i])) return false;
    }
    return true;
  };
  while (everyColumnHasRoom()) {
    const SChallengeKind& k = CTileKinds::Challenge(m_iChallengeKind);
    --m_iSpecialSlotCountdown;
    const int a = Draw(4);

    auto countDownSpecials = [this] {
      for (const STileKind* kind : CTileKinds::BySlotRank()) --(this->*kind->m_sCountdown.m_piCountdown);
    };
    if (k.m_iDistractors > 0) {
      m_iSpecialSlotCountdown = 0;  // the row's letters take the special slot
    } else {
      if (k.m_bNoSpecialSlot && m_iSpecialSlotCountdown <= 0) m_iSpecialSlotCountdown = 1;  // it waits a row
      countDownSpecials();
    }

    int b = -1, c = -1, d = -1;
    if (m_iSpecialSlotCountdown <= 0) {
      m_iSpecialSlotCountdown = Draw(2) + 2;
      do b = Draw(4); while (b == a);
      // A row sliding in halves has one tile in each half.
      if (k.m_eSlide == K_SLIDE::EVERY_TILE_IN_HALF) b = a <= 1 ? Draw(2) + 2 : Draw(2);
    }
    if (k.m_iDistractors >= 2) {
      do c = Draw(4); while (c == a || c == b);
    }
    if (k.m_iDistractors >= 3) {
      do d = Draw(4); while (d == a || d == b || d == c);
    }

    bool rowHasAnswer = false;
    for (int i = 0; i < m_iColumnCount; ++i) {
      if (!(m_vNextSlotTime[i] < m_vTravelTime[i])) continue;

      bool hasContent = false;
      K_TILE_TYPE type = K_TILE_TYPE_SPENT;
      if (i == a) {
        for (SQuestionAlphabet& entry : m_vQuestionAlphabets) {
          if (entry.m_bSpawned) continue;
          entry.m_bSpawned = true;
          type = static_cast<K_TILE_TYPE>(entry.m_iLetter);
          hasContent = true;
          break;
        }
      } else if (i == b || i == c || i == d) {
        // The row's letters, or else the due special of the lowest rank, which starts its
        // countdown again; a due letter kind gives a distractor.
        bool distractor = k.m_iDistractors > 0;
        if (!distractor) {
          for (const STileKind* kind : CTileKinds::BySlotRank()) {
            int32_t& countdown = this->*kind->m_sCountdown.m_piCountdown;
            if (countdown > 0) continue;
            const SCountdownDraw& again = kind->m_sCountdown.m_sAgain;
            countdown = again.m_iSpread > 0 ? Draw(again.m_iSpread) + again.m_iBase : COUNTDOWN_SPENT;
            if (CTileKinds::IsLetter(kind->m_eType)) {
              distractor = true;
            } else {
              type = kind->m_eType;
            }
            break;
          }
        }
        hasContent = distractor || type != K_TILE_TYPE_SPENT;
        if (distractor) {
          // Never a letter the player may be looking for soon.
          const size_t lookAhead = std::min(m_vQuestionAlphabets.size(), kDistractorLookAhead);
          int32_t letter = 0;
          bool clash = true;
          while (clash) {
            letter = Draw(26);
            clash = false;
            for (size_t e = 0; e < lookAhead; ++e) clash = clash || m_vQuestionAlphabets[e].m_iLetter == letter;
          }
          type = static_cast<K_TILE_TYPE>(letter);
        }
      }

      if (hasContent) {
        STileEntity* tile = CreateTileEntity(type, i);
        tile->m_fRemaining = m_vNextSlotTime[i];
        tile->m_fTravel = m_vTravelTime[i];
        tile->m_bAnswer = i == a;
        tile->m_iRow = m_iRowSerial;
        rowHasAnswer = rowHasAnswer || tile->m_bAnswer;
        const float w = m_vTileWidth[i];
        const float velocity = 2.0f * static_cast<float>(Draw(2)) - 1.5f * m_fTilePerSecond;
        if (tile->m_bAnswer && k.m_eSlide == K_SLIDE::ANSWER_ACROSS_BOARD) {
          tile->m_bMoving = true;
          tile->m_fVelocityX = velocity;
          tile->m_fMinX = w / 2;
          tile->m_fMaxX = DESIGN_WIDTH - w / 2;
        }
        if (k.m_eSlide == K_SLIDE::EVERY_TILE_IN_HALF) {
          tile->m_bMoving = true;
          tile->m_fVelocityX = velocity;
          tile->m_fMinX = i <= 1 ? w / 2 : DESIGN_WIDTH / 2 + w / 2;
          tile->m_fMaxX = i <= 1 ? DESIGN_WIDTH / 2 - w / 2 : DESIGN_WIDTH - w / 2;
        }
        if (tile->m_bAnswer && k.m_bTwoTaps) tile->m_iTapsLeft = 2;
        DressTile(*this, tile);
        if (tile->m_iTapsLeft == 2 && tile->m_pcNode) {
          engine::Node* balloon = CreateBalloon();
          const engine::Size size = tile->m_pcNode->getContentSize();
          balloon->setPosition(size.width / 2, size.height / 2);
          tile->m_pcNode->addChild(balloon, CPuzzleBoardLayer::TAG_BALLOON, CPuzzleBoardLayer::TAG_BALLOON);
        }
      }
      m_vNextSlotTime[i] += m_vSecondsPerTile[i];
    }

    // A row without an answer tile takes no serial: the judge expects rows one after the other,
    // and a serial nobody can answer would leave every later letter unanswerable.
    if (rowHasAnswer) ++m_iRowSerial;
    m_iChallengeKind = K_CHALLENGE_TYPE_NONE;
  }
}

void CPuzzleUserData::PAD_UpdateEntities(float dt) {
  m_fChallengeTimer -= dt;
  if (m_fChallengeTimer <= 0.0f) {
    m_fChallengeTimer = static_cast<float>(Draw(6) + 5);
    PAD_PokeChallengeTiles();
  }

  for (size_t n = m_vTileEntities.size(); n-- > 0;) {
    STileEntity* tile = m_vTileEntities[n];
    tile->m_fRemaining -= dt;
    if (tile->m_fRemaining < kDropBelow) {
      RemoveTile(tile);
      m_vTileEntities.erase(m_vTileEntities.begin() + static_cast<std::ptrdiff_t>(n));
      continue;
    }
    if (tile->m_fRemaining < 0.0f) {
      if (tile->m_bAnswer) {
        // The missed letter blinks; one miss a frame is all the board can act on.
        if (tile->m_pcNode) tile->m_pcNode->runAction(CCustomAction::CreateBlinkingShow());
        if (m_pcBoardLayer) m_pcBoardLayer->PAD_MistakeMissTrigger(tile->m_iColumn);
        break;
      }
      tile->UpdatePositionY();
      continue;
    }
    tile->UpdatePositionY();
    if (tile->m_bMoving) {
      tile->m_fX += tile->m_fVelocityX;
      if (tile->m_fX <= tile->m_fMinX) {
        tile->m_fX = tile->m_fMinX;
        tile->m_fVelocityX = std::abs(tile->m_fVelocityX);
      }
      if (tile->m_fX >= tile->m_fMaxX) {
        tile->m_fX = tile->m_fMaxX;
        tile->m_fVelocityX = -std::abs(tile->m_fVelocityX);
      }
      if (tile->m_pcNode) tile->m_pcNode->setPositionX(tile->m_fX);
    }
  }

  for (float& slot : m_vNextSlotTime) slot -= dt;
  PAD_CreateTiles();
}

void CPuzzleUserData::PAD_ReverseUpdateEntities(float x) {
  for (STileEntity* tile : m_vTileEntities) {
    tile->m_fRemaining -= x;
    tile->UpdatePositionY();
  }
  for (float& slot : m_vNextSlotTime) slot -= x;
}

void CPuzzleUserData::PAD_CreateTileExtend() {
  if (m_vSecondsPerTile.empty()) return;
  for (size_t n = m_vTileEntities.size(); n-- > 0;) {
    STileEntity* tile = m_vTileEntities[n];
    if (tile->m_fRemaining > 0.0f) continue;
    RemoveTile(tile);
    m_vTileEntities.erase(m_vTileEntities.begin() + static_cast<std::ptrdiff_t>(n));
  }
  STileEntity* tile = CreateTileEntity(K_TILE_TYPE_CONTINUE, 0);
  tile->m_fRemaining = -2.0f * m_vSecondsPerTile[0];
  tile->m_fTravel = m_vTravelTime[0];
  DressTile(*this, tile);
}

void CPuzzleUserData::PAD_PokeChallengeTiles() {
  if (m_vChallengeQueue.empty()) return;
  m_iChallengeKind = m_vChallengeQueue.front();
  std::rotate(m_vChallengeQueue.begin(), m_vChallengeQueue.begin() + 1, m_vChallengeQueue.end());
}
