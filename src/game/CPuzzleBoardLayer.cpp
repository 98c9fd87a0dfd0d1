/*
 * Runs the playing field of a round: follows fingers, lets the tiles fall and judges taps.
 * PrepareToPlay resets and fills the board; a tap on the start tile calls PerformPlaying, after
 * which update moves the model's tiles and PAD_TouchesBegan passes touched tiles to their kind's
 * tap method. Mistakes lead to a continue offer or TriggerGameOver, steered by m_iExtendState: 0
 * not offered yet, 1 offered with the fall halted, 2 taken, so the next mistake ends the round.
 * Keys become taps at a visible point and share the finger path. Tiles live in the model, their
 * nodes here.
 */
#include "game/CPuzzleBoardLayer.h"
#include "data/HookList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "data/CAppDataAccessHelper.h"
#include "data/CCommonUserData.h"
#include "data/CHeartEconomy.h"
#include "data/Utilities.h"
#include "engine/actions/ActionComposition.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/platform/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/CEntityHelper.h"
#include "game/CPuzzleHUD.h"
#include "game/CPuzzleUserData.h"
#include "game/TileKinds.h"
#include "ui/CCustomAction.h"

namespace {

// Names for scheduled callbacks, so that DestroyContent can cancel a rewind or an offer, and
// TriggerGameOver an offer, without holding on to the callback itself.
constexpr const char* kRewindKey = "PAD_ReverseUpdateEntities";
constexpr const char* kExtendOfferKey = "ExtendOffer";
constexpr float kExtendOfferDelay = 1.5f;
constexpr float kGameOverDelay = 1.5f;

float ContentScale() { return engine::Director::getInstance()->getContentScaleFactor(); }

// The next star of the round and the points still missing for it; (0, 0) once every star is won.
void NextStarTarget(int score, int* star, int* points) {
  // A score of 120 has passed 50 and stops at 150, giving star 2 and 30 points. A score of exactly
  // 150 already aims at 300, giving star 3 and 150 points.
  const int thresholds[] = {50, 150, 300};
  for (int i = 0; i < 3; ++i) {
    if (score < thresholds[i]) {
      *star = i + 1;
      *points = thresholds[i] - score;
      return;
    }
  }
  *star = 0;
  *points = 0;
}

}  // namespace

CPuzzleBoardLayer* CPuzzleBoardLayer::createPuzzleBoardLayer(bool shared, const engine::Rect& rect, CPuzzleHUD* hud) {
  CPuzzleBoardLayer* layer = new CPuzzleBoardLayer();
  // Only a layer that initialised is autoreleased; a failed one is deleted on the spot and the
  // caller gets null.
  if (layer->initPuzzleBoardLayer(shared, rect, hud)) {
    layer->autorelease();
    return layer;
  }
  delete layer;
  return nullptr;
}

bool CPuzzleBoardLayer::initPuzzleBoardLayer(bool shared, const engine::Rect& rect, CPuzzleHUD* hud) {
  if (!engine::Layer::init()) return false;
  m_bSharedModel = shared;
  m_pcCommonUserData = CAppDataAccessHelper::m_pcCommonUserData;
  if (shared) {
    m_pcPuzzleUserData = CAppDataAccessHelper::m_pcPuzzleUserData;
  } else {
    // A board that does not share plays on a private model. The destructor's body can still use
    // it, because members are destroyed only after that body has run.
    m_pcOwnModel = std::make_unique<CPuzzleUserData>();
    m_pcPuzzleUserData = m_pcOwnModel.get();
  }
  // The last check that can fail comes before the board registers itself below, so a failed board
  // never leaves its address in the model.
  if (!m_pcPuzzleUserData) {
    engine::log("[CPuzzleBoardLayer] no round model to play on");
    return false;
  }
  m_pcPuzzleUserData->m_pcBoardLayer = this;
  m_pcHUD = hud;

  // The rectangle's origin is taken as the board's centre: origin (160, 240) with a size of 320 by
  // 400 puts the layer at (0, 40).
  setPosition(rect.origin - engine::Vec2(rect.size.width / 2, rect.size.height / 2));
  setContentSize(rect.size);

  scheduleUpdate();
  m_pcTouchListener = engine::EventListenerTouchAllAtOnce::create();
  m_pcTouchListener->onTouchesBegan = [this](const std::vector<engine::Touch*>& touches, engine::Event*) {
    OnTouchesBegan(touches);
  };
  m_pcTouchListener->onTouchesMoved = [](const std::vector<engine::Touch*>&, engine::Event*) {};
  m_pcTouchListener->onTouchesEnded = [this](const std::vector<engine::Touch*>& touches, engine::Event*) {
    OnTouchesEnded(touches);
  };
  // A cancelled touch must free its slot and its reference just like an ended one, or the slot
  // would stay taken and later fingers would be ignored.
  m_pcTouchListener->onTouchesCancelled = m_pcTouchListener->onTouchesEnded;
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_pcTouchListener, this);

  // The batch node's sheet ships with the puzzle screen; a board made before it is loaded (or in
  // a test) works without one.
  m_pcBatchNode = engine::SpriteBatchNode::create("tex_bead.pvr.ccz", 32);
  m_pcTileContainer = engine::Node::create();
  const char* background = "ui_gameplay_background2.png";
  if (engine::SpriteFrameCache::getInstance()->hasSpriteFrame(background)) {
    m_pcBackground = engine::Sprite::createWithSpriteFrameName(background);
  } else {
    engine::log("[CPuzzleBoardLayer] background frame %s is not loaded", background);
    m_pcBackground = engine::Sprite::create();
  }
  m_pcBackground->setPosition(rect.size.width / 2, rect.size.height / 2);
  addChild(m_pcBackground, -1);
  addChild(m_pcTileContainer, 0);
  if (m_pcBatchNode) addChild(m_pcBatchNode, 0);

  // Has to come after the tile container is made, since the reset empties that container without a
  // null check.
  DestroyContent();
  return true;
}

CPuzzleBoardLayer::~CPuzzleBoardLayer() {
  // Each entry holds the reference taken in OnTouchesBegan; fingers still down when the board goes
  // give theirs back here.
  for (auto& held : m_mTouches) held.second->release();
  m_mTouches.clear();
  if (m_pcPuzzleUserData) {
    // The model's tiles point at our holders; they go with us.
    m_pcPuzzleUserData->DestroyContent();
    // Another board may have registered with a shared model in the meantime, and its pointer has
    // to survive this one's end.
    if (m_pcPuzzleUserData->m_pcBoardLayer == this) m_pcPuzzleUserData->m_pcBoardLayer = nullptr;
  }
}

void CPuzzleBoardLayer::DestroyContent() {
  srand48(GetCurrentDateTime());
  // The model drops its tiles before the nodes are removed below, so no tile is left pointing at a
  // holder that has gone.
  m_pcPuzzleUserData->DestroyContent();
  if (m_pcHUD) m_pcHUD->DestroyContent();
  if (m_pcBatchNode) m_pcBatchNode->removeAllChildren();
  m_pcTileContainer->removeAllChildren();
  // A rewind or an offer still on its way belongs to the round that is gone.
  unschedule(kRewindKey);
  unschedule(kExtendOfferKey);
  m_bPlaying = false;
  m_bGameOver = false;
  m_iExtendState = 0;
  m_fStartDelay = 0.0f;
  m_fTilePerSecond = 0.0f;
}

// Resets the board, lets the mode set the model up, then creates the start tile followed by the
// falling ones. Only the falling-letter mode can refuse; the question is prepared even then, but
// no tiles are made and the result is false.
bool CPuzzleBoardLayer::PrepareToPlay() {
  DestroyContent();
  CPuzzleUserData& model = *m_pcPuzzleUserData;
  bool playable = true;
  if (model.m_eGameMode == K_GAME_MODE_FALLING_LETTER) playable = model.Mode01_PrepareToPlay();
  // Read after the mode has set the model up, since the reset zeroed the board's copy. From here
  // on the board's value leads: PAD_Update raises it and writes it back to the model.
  m_fTilePerSecond = model.m_fTilePerSecond;
  model.PAD_QuestionPrepare();
  if (!playable) {
    // No start tile: the round cannot begin, and the HUD says why.
    if (m_pcHUD) m_pcHUD->PokePackInfo(CPuzzleUserData::EMPTY_PACK_TEXT);
    return false;
  }
  model.PAD_CreateTileStart();
  model.PAD_CreateTiles();
  return true;
}

void CPuzzleBoardLayer::PrepareTitleScreen() {
  DestroyContent();
  if (m_sHooks.m_fnCheckRewardedVideoTimer) m_sHooks.m_fnCheckRewardedVideoTimer();
}

void CPuzzleBoardLayer::PerformPlaying() {
  m_bPlaying = true;
  if (m_sHooks.m_fnScenePerformPlaying) m_sHooks.m_fnScenePerformPlaying();
  if (m_pcHUD) m_pcHUD->QuestionShow();
  // The tiles do not move at once: PAD_Update first has to count this delay down below zero.
  m_fStartDelay = START_DELAY;
  if (m_sHooks.m_fnMusicPlayRound) m_sHooks.m_fnMusicPlayRound();
}

// Spreads the pause by hand over the board, its direct children, the tile holders and the batch
// node's children. BroadcastResume walks the same four groups, so a group added to one must be
// added to the other or it would stay paused.
void CPuzzleBoardLayer::BroadcastPause() {
  pause();
  for (engine::Node* child : getChildren()) child->pause();
  for (STileEntity* tile : m_pcPuzzleUserData->m_vTileEntities) {
    if (tile->m_pcNode) tile->m_pcNode->pause();
  }
  if (m_pcBatchNode) {
    for (engine::Node* child : m_pcBatchNode->getChildren()) child->pause();
  }
}

void CPuzzleBoardLayer::BroadcastResume() {
  resume();
  for (engine::Node* child : getChildren()) child->resume();
  for (STileEntity* tile : m_pcPuzzleUserData->m_vTileEntities) {
    if (tile->m_pcNode) tile->m_pcNode->resume();
  }
  if (m_pcBatchNode) {
    for (engine::Node* child : m_pcBatchNode->getChildren()) child->resume();
  }
}

void CPuzzleBoardLayer::FadeOutForGameOver(float delay) {
  // Hidden once faded: a clear tile drawn behind the result panel would still want its sheet.
  auto fade = [delay](engine::Node* node) {
    // Each node gets a sequence of its own. A delay of 1.5 starts the fade after 2.0 s and hides
    // the node after 2.1 s.
    node->runAction(engine::Sequence::create(
        {engine::DelayTime::create(delay + 0.5f), engine::FadeTo::create(0.1f, 0), engine::Hide::create()}));
  };
  if (m_pcBatchNode) {
    for (engine::Node* child : m_pcBatchNode->getChildren()) fade(child);
  }
  for (engine::Node* child : m_pcTileContainer->getChildren()) fade(child);
}

// Called each frame through scheduleUpdate. Nothing falls before the start tile is tapped, after
// the round has ended, or in a mode other than the falling letters.
void CPuzzleBoardLayer::update(float dt) {
  if (m_bPlaying && !m_bGameOver && m_pcPuzzleUserData->m_eGameMode == K_GAME_MODE_FALLING_LETTER) PAD_Update(dt);
}

void CPuzzleBoardLayer::PAD_Update(float dt) {
  // While a continue is on offer both the fall and its speeding up stand still. The rewind still
  // runs, as it is scheduled on its own and does not pass through here.
  if (m_iExtendState == 1) return;
  m_fStartDelay -= dt;
  if (m_fStartDelay >= 0.0f) return;
  // This frame moves at the rate set last time; the raised rate below takes effect from the next
  // frame.
  m_pcPuzzleUserData->PAD_UpdateEntities(dt);
  // The fall never stops speeding up, not even across a continue.
  m_fTilePerSecond += RATE_GAIN_PER_SECOND * dt;
  m_pcPuzzleUserData->PAD_SetTilePerSecond(m_fTilePerSecond);
}

// Scheduled steps arrive as positive times, and the sign is turned here before the model gets
// them.
void CPuzzleBoardLayer::PAD_ReverseUpdateEntities(float dt) { m_pcPuzzleUserData->PAD_ReverseUpdateEntities(-dt); }

// --- touches -------------------------------------------------------------------------------------

void CPuzzleBoardLayer::OnTouchesBegan(const std::vector<engine::Touch*>& touches) {
  for (engine::Touch* touch : touches) {
    const engine::Vec2 location = touch->getLocation();
    // The bounding box is in the parent's coordinates, so the touch is converted to them before
    // the test.
    const engine::Vec2 inParent = getParent() ? getParent()->convertToNodeSpace(location) : location;
    if (!getBoundingBox().containsPoint(inParent)) continue;
    int held = 0;
    while (held < HELD_TOUCH_SLOTS && m_aiHeldTouch[held] != EMPTY_TOUCH_SLOT) ++held;
    if (held >= HELD_TOUCH_SLOTS) continue;  // three fingers are all the board follows
    const int id = touch->getId();
    m_aiHeldTouch[held] = id;
    // The touch is kept beyond this event, so it needs a reference of its own. If the id is
    // already in the map, the older touch's reference is given back before it is replaced.
    touch->retain();
    auto found = m_mTouches.find(id);
    if (found != m_mTouches.end()) {
      found->second->release();
      found->second = touch;
    } else {
      m_mTouches[id] = touch;
    }
  }

  CPuzzleUserData& model = *m_pcPuzzleUserData;
  const bool roundOpen = !m_bGameOver && !model.m_bTitleScreen;
  // What a touch can do depends on the phase. Before the start only the start tile answers, during
  // an offer only the continue tile, and neither does on the title screen or after the round has
  // ended. Only past these two branches are ordinary tiles judged.
  if (!m_bPlaying) {
    if (!roundOpen) return;
    if (STileEntity* start = FindTileUnderHeldTouch(K_TILE_TYPE_START)) {
      if (engine::Node* content = start->m_pcNode->getChildByTag(TAG_CONTENT)) {
        content->runAction(CCustomAction::CreateHighlight(1, 0.33f, 1.2f, true, 0));
      }
      PerformPlaying();
    }
    return;
  }
  if (m_iExtendState == 1) {
    if (!roundOpen) return;
    if (STileEntity* tile = FindTileUnderHeldTouch(K_TILE_TYPE_CONTINUE)) {
      // The rewind ran at a substitute rate. The board's own rate was left alone while the offer
      // stood, so the fall goes on as fast as it was before the mistake.
      model.PAD_SetTilePerSecond(m_fTilePerSecond);
      // Leaving state 1 lets PAD_Update move the tiles again, and any mistake from now on ends the
      // round.
      m_iExtendState = 2;
      if (engine::Node* content = tile->m_pcNode->getChildByTag(TAG_CONTENT)) {
        content->runAction(CCustomAction::CreateHighlight(1, 0.33f, 1.2f, true, 0));
      }
      if (m_pcHUD) m_pcHUD->PokePauseButton(true);
      if (m_sHooks.m_fnMusicResume) m_sHooks.m_fnMusicResume();
    }
    return;
  }
  if (!m_bGameOver && model.m_eGameMode == K_GAME_MODE_FALLING_LETTER) PAD_TouchesBegan();
}

void CPuzzleBoardLayer::OnTouchesEnded(const std::vector<engine::Touch*>& touches) {
  for (engine::Touch* touch : touches) {
    const int id = touch->getId();
    // A touch that was never followed, because it began outside the board or with all slots taken,
    // is found neither here nor in the slots and passes without effect.
    auto found = m_mTouches.find(id);
    if (found != m_mTouches.end()) {
      found->second->release();
      m_mTouches.erase(found);
    }
    for (int slot = 0; slot < HELD_TOUCH_SLOTS; ++slot) {
      if (m_aiHeldTouch[slot] != id) continue;
      // Later fingers move up so the slots stay in order of arrival without gaps: with 7, 9 and 12
      // held, lifting 7 leaves 9, 12 and an empty slot.
      for (int later = slot; later + 1 < HELD_TOUCH_SLOTS; ++later) m_aiHeldTouch[later] = m_aiHeldTouch[later + 1];
      m_aiHeldTouch[HELD_TOUCH_SLOTS - 1] = EMPTY_TOUCH_SLOT;
      break;
    }
  }
}

bool CPuzzleBoardLayer::HolderContains(const STileEntity* tile, const engine::Vec2& worldPoint) const {
  // A holder that is not attached to a parent has no place on screen, so no point can hit it.
  if (!tile->m_pcNode || !tile->m_pcNode->getParent()) return false;
  const engine::Vec2 local = tile->m_pcNode->getParent()->convertToNodeSpace(worldPoint);
  return tile->m_pcNode->getBoundingBox().containsPoint(local);
}

// Goes through the fingers in order of arrival and, for each, the tiles in the model's order; the
// first tile of the type under a finger wins.
STileEntity* CPuzzleBoardLayer::FindTileUnderHeldTouch(int type) const {
  for (int slot = 0; slot < HELD_TOUCH_SLOTS; ++slot) {
    auto touch = m_mTouches.find(m_aiHeldTouch[slot]);
    if (m_aiHeldTouch[slot] == EMPTY_TOUCH_SLOT || touch == m_mTouches.end()) continue;
    for (STileEntity* tile : m_pcPuzzleUserData->m_vTileEntities) {
      if (tile->m_eType == type && HolderContains(tile, touch->second->getLocation())) return tile;
    }
  }
  return nullptr;
}

// --- keys ----------------------------------------------------------------------------------------

bool CPuzzleBoardLayer::VisibleTouchPoint(const STileEntity* tile, engine::Vec2* world) const {
  // Spent, hidden or detached tiles offer no point. For the others the holder's box is taken to
  // world coordinates, cut to the board, and the middle of what remains is the point.
  if (tile->m_eType == K_TILE_TYPE_SPENT || !tile->m_pcNode || !tile->m_pcNode->getParent() ||
      !tile->m_pcNode->isVisible() || !getParent()) {
    return false;
  }
  const engine::Node* holderParent = tile->m_pcNode->getParent();
  const engine::Rect box = tile->m_pcNode->getBoundingBox();
  engine::Vec2 low = holderParent->convertToWorldSpace(engine::Vec2(box.getMinX(), box.getMinY()));
  engine::Vec2 high = holderParent->convertToWorldSpace(engine::Vec2(box.getMaxX(), box.getMaxY()));
  // Only the part inside the board can be touched: a tile still coming in at the top, or going out
  // at the bottom, is touched where it shows.
  const engine::Rect board = getBoundingBox();
  const engine::Vec2 boardLow = getParent()->convertToWorldSpace(engine::Vec2(board.getMinX(), board.getMinY()));
  const engine::Vec2 boardHigh = getParent()->convertToWorldSpace(engine::Vec2(board.getMaxX(), board.getMaxY()));
  // With the board's top edge at 400, a tile reaching from 380 to 480 is cut to 380 to 400 and
  // touched at 390. If the cut leaves no width or height, nothing of the tile shows.
  low = engine::Vec2(std::max(low.x, boardLow.x), std::max(low.y, boardLow.y));
  high = engine::Vec2(std::min(high.x, boardHigh.x), std::min(high.y, boardHigh.y));
  if (low.x >= high.x || low.y >= high.y) return false;
  *world = engine::Vec2((low.x + high.x) / 2, (low.y + high.y) / 2);
  return true;
}

STileEntity* CPuzzleBoardLayer::LowestTouchableTile(const std::function<bool(const STileEntity&)>& wanted,
                                                    engine::Vec2* world) const {
  STileEntity* lowest = nullptr;
  for (STileEntity* tile : m_pcPuzzleUserData->m_vTileEntities) {
    engine::Vec2 point;
    if (!wanted(*tile) || !VisibleTouchPoint(tile, &point)) continue;
    // The smallest m_fRemaining counts as lowest; on a tie the earlier tile in the list stays. The
    // point is written only together with a tile, so callers must not read it after a null result.
    if (!lowest || tile->m_fRemaining < lowest->m_fRemaining) {
      lowest = tile;
      *world = point;
    }
  }
  return lowest;
}

// Sends a made-up touch through the same two handlers as a real one, so keys follow the same phase
// and judging rules. It begins and ends at once and leaves no slot taken; the last release gives
// back the reference from its creation.
void CPuzzleBoardLayer::TapLikeAFinger(const engine::Vec2& world) {
  engine::Touch* touch = new engine::Touch(KEY_TOUCH_ID, world);
  OnTouchesBegan({touch});
  OnTouchesEnded({touch});
  touch->release();
}

bool CPuzzleBoardLayer::PressLetterKey(int letter) {
  // Letters run from 0 for A to 25 for Z and are added to the first letter type, so 2 looks for a
  // C tile. False means nothing was tapped, which lets PressKey try the key as a column instead.
  if (letter < 0 || letter > K_TILE_TYPE_LETTER_Z - K_TILE_TYPE_LETTER_A || m_bGameOver) return false;
  const int type = K_TILE_TYPE_LETTER_A + letter;
  engine::Vec2 point;
  if (!LowestTouchableTile([type](const STileEntity& tile) { return tile.m_eType == type; }, &point)) return false;
  TapLikeAFinger(point);
  return true;
}

bool CPuzzleBoardLayer::PressKey(engine::KeyCode code) {
  const int digit = engine::keyDigit(code);
  // Digits 1 to 4 stand for columns 0 to 3 and are settled here, whether or not a tile is hit.
  if (digit >= 1 && digit <= 4) return PressColumnKey(digit - 1);
  const int letter = engine::keyLetter(code);
  if (letter < 0) return false;
  // Before the start and while the continue is offered only the wide tile can be played.
  const bool wideTileOnly = !m_bPlaying || m_iExtendState == 1;
  // A visible tile with the letter goes first. Only when there is none do D, F, J and K act as
  // columns 0 to 3, so J taps column 2 while no J tile can be touched.
  if (!wideTileOnly && PressLetterKey(letter)) return true;
  static const char kHomeRow[] = "DFJK";
  for (int column = 0; column < 4; ++column) {
    if (letter == kHomeRow[column] - 'A') return PressColumnKey(column);
  }
  return false;
}

bool CPuzzleBoardLayer::PressColumnKey(int column) {
  CPuzzleUserData& model = *m_pcPuzzleUserData;
  if (column < 0 || column >= model.m_iColumnCount || m_bGameOver || model.m_bTitleScreen) return false;
  engine::Vec2 point;
  STileEntity* tile = nullptr;
  if (!m_bPlaying || m_iExtendState == 1) {
    // The wide tile is looked up by type alone, so any valid column key plays it.
    const int wide = m_bPlaying ? K_TILE_TYPE_CONTINUE : K_TILE_TYPE_START;
    tile = LowestTouchableTile([wide](const STileEntity& t) { return t.m_eType == wide; }, &point);
  } else {
    // Columns by where the tiles are now: a sliding tile belongs to the column it is over.
    const float width = getContentSize().width / static_cast<float>(model.m_iColumnCount);
    // On a board 320 wide with 4 columns a column is 80 wide, and a tile at 170 gives 2.125,
    // column 2. Rounding down rather than towards zero matters left of the edge: -10 gives column
    // -1, not 0.
    tile = LowestTouchableTile(
        [column, width](const STileEntity& t) {
          return t.m_eType != K_TILE_TYPE_START && t.m_eType != K_TILE_TYPE_CONTINUE &&
                 static_cast<int>(std::floor(t.m_fX / width)) == column;
        },
        &point);
  }
  if (!tile) return false;
  TapLikeAFinger(point);
  return true;
}

// --- judging -------------------------------------------------------------------------------------

void CPuzzleBoardLayer::PAD_TouchesBegan() {
  if (m_iExtendState == 1) return;
  bool stop = false;
  // Goes over all held fingers, not just the new one, so a finger still resting on a tile is
  // judged again when another lands.
  for (int slot = 0; slot < HELD_TOUCH_SLOTS && !stop; ++slot) {
    auto touch = m_mTouches.find(m_aiHeldTouch[slot]);
    if (m_aiHeldTouch[slot] == EMPTY_TOUCH_SLOT || touch == m_mTouches.end()) continue;
    const engine::Vec2 location = touch->second->getLocation();
    std::vector<STileEntity*>& tiles = m_pcPuzzleUserData->m_vTileEntities;
    for (size_t n = 0; n < tiles.size() && !stop; ++n) {
      STileEntity* tile = tiles[n];
      if (!HolderContains(tile, location)) continue;
      // What the tap does is the kind's; start, continue and spent tiles do nothing here.
      const STileKind* kind = CTileKinds::Find(tile->m_eType);
      // A tap method that returns true ends the whole event, for the remaining tiles and fingers
      // alike; false lets the search go on.
      if (kind && kind->m_pfnTap) stop = (this->*kind->m_pfnTap)(tile);
      // Once the round has ended nothing more may count towards its result.
      if (m_bGameOver) stop = true;
    }
  }
}

// --- what a tap on each kind does (the kind table names these) ----------------------------------

bool CPuzzleBoardLayer::TapLetter(STileEntity* tile) {
  CPuzzleUserData& model = *m_pcPuzzleUserData;
  std::vector<SQuestionAlphabet>& queue = model.m_vQuestionAlphabets;
  const int32_t letter = tile->m_eType;

  int match = -1;
  // Looks for the first open entry with this letter among those that have a label; the first entry
  // without one ends the search. The tile must also lie in the expected row, which is what keeps
  // the letters in order. A right letter in another row leaves no match.
  for (size_t i = 0; i < queue.size(); ++i) {
    const SQuestionAlphabet& entry = queue[i];
    if (!entry.m_pcLabel) break;
    if (entry.m_iLetter != letter || entry.m_bDone || entry.m_bAnswered) continue;
    if (tile->m_iRow == model.m_iExpectedRow) match = static_cast<int>(i);
    break;
  }

  if (match < 0) {
    if (tile->m_bAnswer) {
      // A later letter tapped before an earlier one: a nudge, not a mistake.
      PlaySound("se_wrong.mp3");
      if (m_sHooks.m_fnSceneEarthQuake) m_sHooks.m_fnSceneEarthQuake();
      return false;
    }
    if (engine::Node* content = tile->m_pcNode->getChildByTag(TAG_CONTENT)) {
      content->runAction(CCustomAction::CreateBlinkingHide());
    }
    // Spent before the mistake is raised, so the same tile cannot count as a second one.
    tile->m_eType = K_TILE_TYPE_SPENT;
    PAD_MistakeAlphabet();
    return false;
  }

  // With two taps left the first only pops the balloon and leaves one; the second goes on to enter
  // the letter. The match was checked beforehand, so a balloon tapped out of turn does not pop.
  if (tile->m_iTapsLeft > 1) {
    --tile->m_iTapsLeft;
    if (engine::Node* balloon = tile->m_pcNode->getChildByTag(TAG_BALLOON)) balloon->removeFromParent();
    AddTileEffect(tile, PAR_ID_BEAD_SMOKE);
    PlaySound("se_tile_tap.mp3");
    return true;  // the balloon takes the whole touch event
  }

  const int i = match;
  int shift = -1;
  int cycle = -1;
  // When the last labelled entry has been answered, the strip is to shift by the index before it:
  // answering entry 5 gives 4. Answering entry 0 gives -1, which means no shift.
  if (static_cast<size_t>(i) + 1 >= queue.size() || !queue[i + 1].m_pcLabel) shift = i - 1;
  // Remembered before the flag is cleared, because the check at the end still needs to know
  // whether this was a distractor.
  const bool wasAnswer = tile->m_bAnswer;
  tile->m_bAnswer = false;
  queue[i].m_bAnswered = true;
  queue[i].m_bDone = true;
  // Walks the finished entries from the front, the one just answered included. Reaching an end of
  // word asks for a cycle, reaching a separator for a shift up to it, and an unfinished entry
  // stops the walk. With two done letters and a done separator after them, shift becomes 2.
  for (size_t k = 0; k < queue.size(); ++k) {
    const SQuestionAlphabet& entry = queue[k];
    if (!entry.m_bDone) break;
    if (entry.m_bEndOfWord) {
      cycle = static_cast<int>(k);
      break;
    }
    if (entry.m_bSeparator) {
      shift = static_cast<int>(k);
      break;
    }
  }

  const float pace = (cycle < 0 && shift < 0) ? 0.2f : 0.0f;
  // Has to run before the content is removed, as the flight starts from the content's place, and
  // before the strip cycles or shifts, as i may no longer mean the same entry afterwards. The pace
  // is 0.2 only while the strip stays as it is.
  if (m_pcHUD) m_pcHUD->PokeFlyingAlphabet(ContentWorldCentre(tile), queue[i].m_iSerial, pace);
  RemoveContent(tile);
  tile->m_eType = K_TILE_TYPE_SPENT;
  if (cycle >= 0) model.PAD_QuestionCycle(cycle);
  if (shift >= 0) model.PAD_QuestionShift(shift);
  PlaySound("se_tile_tap.mp3");
  // Each accepted letter moves the expected row on by one, so the next one has to come from the
  // following row.
  ++model.m_iExpectedRow;

  // By now the letter has been entered and the row has moved on; the mistake comes on top of that
  // and does not undo it.
  if (!wasAnswer) {
    // A distractor that has become a letter of the shown word still counts as a wrong tap.
    tile->m_pcNode->runAction(CCustomAction::CreateBlinkingHide());
    PAD_MistakeAlphabet();
  }
  return false;
}

bool CPuzzleBoardLayer::TapBomb(STileEntity* tile) {
  RemoveContent(tile);
  tile->m_eType = K_TILE_TYPE_SPENT;
  AddTileEffect(tile, PAR_ID_BURST_STAR);
  PAD_MistakeBomb();
  return false;
}

bool CPuzzleBoardLayer::TapHeart(STileEntity* tile) {
  RemoveContent(tile);
  tile->m_eType = K_TILE_TYPE_SPENT;
  AddTileEffect(tile, PAR_ID_TRANSFORM_STAR);
  PlaySound("se_heart.mp3");
  if (m_pcCommonUserData) {
    const int heartTime = CHeartEconomy::GiveOneHeart(*m_pcCommonUserData);
    // Only a player with a non-zero id has the new value reported.
    if (m_pcCommonUserData->GetPlayerID() != 0 && m_sHooks.m_fnUpdateItemUser) {
      char value[48];
      // A value of 1200 gives {"heart":"1200"}. The longest int needs 11 characters beside the 12
      // fixed ones and the closing zero, 24 in all, so 48 is enough.
      std::snprintf(value, sizeof(value), "{\"heart\":\"%d\"}", heartTime);
      m_sHooks.m_fnUpdateItemUser(0, 4, value);
    }
  }
  return false;
}

bool CPuzzleBoardLayer::TapCoinSingle(STileEntity* tile) {
  // The coin's starting place is read before the content goes; afterwards only the holder's centre
  // would be left to start from.
  if (m_pcHUD) m_pcHUD->PokeFlyingCoin(1, ContentWorldCentre(tile));
  RemoveContent(tile);
  tile->m_eType = K_TILE_TYPE_SPENT;
  PlaySound("se_coin.mp3");
  return false;
}

bool CPuzzleBoardLayer::TapCoinMulti(STileEntity* tile) {
  // The tile stays live: every further tap gives another coin.
  if (m_pcHUD) m_pcHUD->PokeFlyingCoin(1, ContentWorldCentre(tile));
  PlaySound("se_coin.mp3");
  if (engine::Node* content = tile->m_pcNode->getChildByTag(TAG_CONTENT)) {
    // Quick taps find the bounce still running and do not start another over it. Its height is
    // divided by the content scale, so 10 becomes 5 at a scale of 2.
    if (!content->getActionByTag(TAG_COIN_BOINK)) {
      engine::Action* boink = CCustomAction::CreateBoink(10.0f / ContentScale(), 0.12f);
      boink->setTag(TAG_COIN_BOINK);
      content->runAction(boink);
    }
  }
  return false;
}

bool CPuzzleBoardLayer::TapScoreSingle(STileEntity* tile) {
  if (m_pcHUD) m_pcHUD->PokeFlyingScore(1, ContentWorldCentre(tile));
  RemoveContent(tile);
  tile->m_eType = K_TILE_TYPE_SPENT;
  PlaySound("se_score_tap.mp3");
  return false;
}

bool CPuzzleBoardLayer::TapScoreMulti(STileEntity* tile) {
  // The tile stays live: every further tap gives another point.
  if (m_pcHUD) m_pcHUD->PokeFlyingScore(1, ContentWorldCentre(tile));
  AddTileEffect(tile, PAR_ID_BEAD_BURN);
  PlaySound("se_score_tap.mp3");
  return false;
}

// --- mistakes and the continue -------------------------------------------------------------------

void CPuzzleBoardLayer::SignalMistake(const char* sound) {
  PlaySound(sound);
  if (m_sHooks.m_fnMusicPause) m_sHooks.m_fnMusicPause();
  if (m_sHooks.m_fnSceneScreenFlash) m_sHooks.m_fnSceneScreenFlash();
}

// Bombs and missed letters come through here: the first mistake brings the offer after a delay,
// and any later one ends the round.
void CPuzzleBoardLayer::OfferContinueOrEnd() {
  if (m_iExtendState == 0) {
    ExtendOffer(false);
  } else {
    TriggerGameOver(kGameOverDelay);
  }
}

void CPuzzleBoardLayer::PAD_MistakeAlphabet() {
  SignalMistake("se_mistake.mp3");
  if (m_iExtendState != 0) {
    TriggerGameOver(kGameOverDelay);
    return;
  }
  // Set before the dialog opens, so the fall halts at once. With a dialog hook set, the offer is
  // not made from here; without one it follows immediately.
  m_iExtendState = 1;
  if (m_sHooks.m_fnPresentMistakeDialog) {
    m_sHooks.m_fnPresentMistakeDialog();
  } else {
    ExtendOffer(true);
  }
}

void CPuzzleBoardLayer::PAD_MistakeBomb() {
  SignalMistake("se_bomb_explode.mp3");
  OfferContinueOrEnd();
}

void CPuzzleBoardLayer::PAD_MistakeMissTrigger(int column) {
  // Lift the board back by about one tile so the missed letter is in view again.
  CPuzzleUserData& model = *m_pcPuzzleUserData;
  model.PAD_SetTilePerSecondDummy(10);
  if (column >= 0 && static_cast<size_t>(column) < model.m_vSecondsPerTile.size()) {
    // The fraction is cut off: 0.1 s per tile at an interval of 0.03 s is 3.3, so 3 repeats. A
    // column outside the list skips the rewind, but the mistake still counts.
    ScheduleRewind(static_cast<unsigned>(model.m_vSecondsPerTile[column] / REWIND_INTERVAL));
  }
  SignalMistake("se_mistake.mp3");
  OfferContinueOrEnd();
}

void CPuzzleBoardLayer::ScheduleRewind(unsigned repeat) {
  schedule([this](float dt) { PAD_ReverseUpdateEntities(dt); }, REWIND_INTERVAL, repeat, 0.0f, kRewindKey);
}

void CPuzzleBoardLayer::ExtendOffer(bool immediate) {
  if (m_pcHUD) m_pcHUD->PokePauseButton(false);
  // Set at once even when the offer comes later, so the fall stands still and the pause button
  // stays off during the wait.
  m_iExtendState = 1;
  auto present = [this](float) {
    // A round that ended meanwhile is not offered a continue.
    if (m_bGameOver) return;
    int star = 0, points = 0;
    // The score is read when the offer appears, not when the mistake happened, so points that
    // arrive during the wait are counted.
    NextStarTarget(m_pcPuzzleUserData->m_sActiveData.GetScore(), &star, &points);
    if (m_sHooks.m_fnPresentExtendOffer) m_sHooks.m_fnPresentExtendOffer(star, points);
  };
  if (immediate) {
    present(0);
  } else {
    scheduleOnce(present, kExtendOfferDelay, kExtendOfferKey);
  }
}

// Puts the continue tile on the board and rewinds by about three tiles. The state stays at 1: play
// resumes only when that tile is tapped in OnTouchesBegan.
void CPuzzleBoardLayer::ExtendPerform() {
  CPuzzleUserData& model = *m_pcPuzzleUserData;
  model.PAD_CreateTileExtend();
  model.PAD_SetTilePerSecondDummy(10);
  if (model.m_vSecondsPerTile.empty()) return;
  // Multiplied by three before the fraction is cut: 2.5 repeats a tile give 7, not 6.
  ScheduleRewind(static_cast<unsigned>(model.m_vSecondsPerTile[0] / REWIND_INTERVAL * 3));
}

void CPuzzleBoardLayer::TriggerGameOver(float delay) {
  if (m_pcHUD) m_pcHUD->PokePauseButton(false);
  // A second call stops here, so the result is settled once per round however many mistakes
  // follow.
  if (m_bGameOver) return;
  m_bGameOver = true;
  // An offer still waiting must not open over the result.
  unschedule(kExtendOfferKey);
  if (m_sHooks.m_fnSettleGameOver) m_sHooks.m_fnSettleGameOver(delay);
}

// --- helpers -------------------------------------------------------------------------------------

void CPuzzleBoardLayer::AddTileEffect(STileEntity* tile, int particleId) {
  // The cast checks nothing, so callers have to pass a PAR_ID value.
  CEntityHelper::getInstance()->AddTileEffectForHolder(tile->m_pcNode, static_cast<PAR_ID>(particleId));
}

void CPuzzleBoardLayer::RemoveContent(STileEntity* tile) {
  // Only the content goes. The holder stays, so effects and animations can still be run on the
  // tile.
  if (engine::Node* content = tile->m_pcNode->getChildByTag(TAG_CONTENT)) content->removeFromParent();
}

void CPuzzleBoardLayer::PlaySound(const char* file) {
  if (m_sHooks.m_fnSoundEffect) {
    m_sHooks.m_fnSoundEffect(file);
  } else {
    engine::AudioEngine::play2d(file);
  }
}

engine::Vec2 CPuzzleBoardLayer::ContentWorldCentre(const STileEntity* tile) const {
  engine::Node* holder = tile->m_pcNode;
  engine::Node* content = holder->getChildByTag(TAG_CONTENT);
  if (!content) {
    const engine::Size& size = holder->getContentSize();
    return holder->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
  }
  // The content's box is in the holder's coordinates, so the holder converts it. Without content
  // the holder's own centre is used.
  const engine::Rect box = content->getBoundingBox();
  return holder->convertToWorldSpace(engine::Vec2(box.getMidX(), box.getMidY()));
}

std::vector<const char*> SPuzzleBoardHooks::UnsetHooks() const {
  // The 12 matches the hooks noted below; a new hook needs a line of its own here and a higher
  // count.
  HF_EVERY_HOOK_LISTED(SPuzzleBoardHooks, 12);
  std::vector<const char*> out;
  HF_NOTE_UNSET_HOOK(out, *this, m_fnSoundEffect);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnMusicPlayRound);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnMusicPause);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnMusicResume);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnScenePerformPlaying);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnSceneEarthQuake);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnSceneScreenFlash);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnPresentMistakeDialog);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnPresentExtendOffer);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnSettleGameOver);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnUpdateItemUser);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnCheckRewardedVideoTimer);
  return out;
}
