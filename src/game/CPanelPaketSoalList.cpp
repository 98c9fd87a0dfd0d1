/*
 * Turns the player's pack catalogue into sorted row records and shows them through a table view
 * that asks this panel for row sizes and cells. Row buttons carry their row's index as a tag, and
 * the tap handlers read it back to find the pack, so records and rows must be rebuilt together.
 * Scrolling also drives the panel itself: a drag can raise it, a pull past the top can lower it,
 * and touches are off while it slides. A play tap goes through the heart check and the
 * already-started check before it spends a heart and asks for the round.
 */
#include "game/CPanelPaketSoalList.h"

#include <algorithm>

#include "game/CTransitionHelper.h"
#include "bridges/FacebookX.h"
#include "bridges/ViralX.h"
#include "data/CCommonUserData.h"
#include "game/CDialogPurchaseHeart.h"
#include "data/CHeartEconomy.h"
#include "data/Utilities.h"
#include "engine/actions/ActionComposition.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "game/CDialogBase.h"
#include "game/CPuzzleHUD.h"
#include "game/CTitleScreenLayer.h"
#include "game/CPuzzleScene.h"
#include "ui/CCustomUI.h"
#include "ui/CMenuItemSpriteBounce.h"
#include "ui/LayoutGlobals.h"

namespace {
bool BridgeFacebookLoggedIn() { return FacebookX::sharedFacebookX()->isLoggedIn(); }

// A missing key reads as 0, so an entry without a level counts as level 0 and one without a type
// is an ordinary pack.
int IntOf(const engine::ValueMap& entry, const char* key) {
  auto found = entry.find(key);
  return found == entry.end() ? 0 : found->second.asInt();
}
// A missing key reads as empty text; for "promote_url" that means the row gets no link.
std::string TextOf(const engine::ValueMap& entry, const char* key) {
  auto found = entry.find(key);
  return found == entry.end() ? std::string() : found->second.asString();
}
}  // namespace

bool (*CPanelPaketSoalList::s_fnFacebookLoggedIn)() = &BridgeFacebookLoggedIn;

bool PaketSoalSortPredicate(const SPaketSoalListUnit& a, const SPaketSoalListUnit& b) {
  return a.m_iSortKey < b.m_iSortKey;
}

// Returns null when allocation fails, when the layer's own init fails or when the record is null.
CPanelPaketSoalList* CPanelPaketSoalList::create(CCommonUserData* record) {
  auto* panel = new (std::nothrow) CPanelPaketSoalList();
  if (panel && panel->initPanel(record)) {
    panel->autorelease();
    return panel;
  }
  delete panel;
  return nullptr;
}

// Needs m_fScale and m_fTravel set first. The view is taller than its raised space by the travel,
// because while lowered it sits that far down and still has to reach full height once it has
// risen. Being logged in to Facebook leaves 720 units above the list instead of 816, so the view
// is D(96) taller.
void CPanelPaketSoalList::ComputeSizes() {
  m_sRowSize = engine::Size(D(633), D(138));
  m_sRowSizePromotion = engine::Size(D(633), D(191));
  const float above = s_fnFacebookLoggedIn() ? D(720) : D(816);
  m_sViewSize = engine::Size(D(633), SCREEN_SIZE_HEIGHT - above + m_fTravel);
  m_sRowContentSize = engine::Size(D(631), D(134));
}

// The order matters: D() divides by m_fScale, ComputeSizes() uses m_fTravel, and BuildContent()
// creates the table with the finished view size. The record is kept as a plain pointer and read on
// later refreshes, so it has to outlive the panel.
bool CPanelPaketSoalList::initPanel(CCommonUserData* record) {
  if (!Layer::init() || !record) return false;
  const float s = engine::Director::getInstance()->getContentScaleFactor();
  m_fScale = s > 0 ? s : 1.0f;
  m_pcCommonUserData = record;
  m_fTravel = D(388);
  ComputeSizes();
  setContentSize(m_sViewSize);
  // Starts lowered, in step with m_bLowered being true from the start.
  setPositionY(-m_fTravel);
  BuildContent(0);
  return true;
}

// Rereads the record, so stars and locks follow the player's current state. Indexes handed out
// before this call may point at other packs afterwards.
void CPanelPaketSoalList::BuildListUnits() {
  m_vUnits.clear();
  const int playerLevel = m_pcCommonUserData->GetPlayerLevel();
  for (const auto& [key, value] : m_pcCommonUserData->m_mCategoryList) {
    // Catalogue values that are not maps are skipped and get no row.
    if (value.getType() != engine::Value::Type::MAP) continue;
    const engine::ValueMap& entry = value.asValueMap();
    SPaketSoalListUnit unit;
    unit.m_iLevel = IntOf(entry, "level");
    // Level 3 with order number 12 gives 3012, after everything of level 2. This grouping holds
    // while order numbers stay below 1000.
    unit.m_iSortKey = unit.m_iLevel * 1000 + IntOf(entry, "order_number");
    unit.m_iPackId = engine::Value(key).asInt();
    unit.m_sName = TextOf(entry, "name");
    unit.m_iStars = m_pcCommonUserData->PaketSoalStarGet(unit.m_iPackId);
    unit.m_bPromotion = IntOf(entry, "type") == 2;
    // A level 5 pack is locked for a level 4 player and opens at level 5. Promotions stay open at
    // any level.
    unit.m_bLocked = playerLevel < unit.m_iLevel && !unit.m_bPromotion;
    unit.m_sPromoteName = TextOf(entry, "promote_name");
    unit.m_sPromoteUrl = TextOf(entry, "promote_url");
    m_vUnits.push_back(std::move(unit));
  }
  // std::sort does not keep the order of equal keys, so two packs with the same level and order
  // number may come out either way round.
  std::sort(m_vUnits.begin(), m_vUnits.end(), PaketSoalSortPredicate);
}

// Can be called again: the old table is taken off and its pointer cleared before a new one is
// built. The units must be ready before reloadData(), which asks this panel for counts, sizes and
// cells.
void CPanelPaketSoalList::BuildContent(float) {
  if (m_pcTableView) {
    m_pcTableView->removeFromParent();
    m_pcTableView = nullptr;
  }
  BuildListUnits();
  BuildScrollbar();
  m_pcTableView = engine::TableView::create(this, m_sViewSize);
  m_pcTableView->setDirection(engine::ScrollView::Direction::VERTICAL);
  m_pcTableView->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TOP_DOWN);
  m_pcTableView->setDelegate(this);
  m_pcTableView->reloadData();
  addChild(m_pcTableView);
  // Seeds the comparison in scrollViewDidScroll(), so the first drag is measured from where the
  // list really stands and not from 0.
  m_fLastOffset = m_pcTableView->getContentOffset().y;
}

// Keeps the table and swaps only its data. The reload must follow the rebuild, since visible
// buttons still carry indexes into the old list.
void CPanelPaketSoalList::RefreshList() {
  BuildListUnits();
  if (m_pcTableView) m_pcTableView->reloadData();
}

// Call after the login state changes. At a scale of 2, logging in makes the view 48 taller. The
// panel is also put back at the resting place that m_bLowered names.
void CPanelPaketSoalList::AdjustDimensionFromFacebookLogin() {
  const float before = m_sViewSize.height;
  ComputeSizes();
  setContentSize(m_sViewSize);
  setPositionY(m_bLowered ? -m_fTravel : 0.0f);
  if (!m_pcTableView) return;
  const float grown = m_sViewSize.height - before;
  // The height is unchanged, so the login state the sizes were made for still holds and the scroll
  // position is left alone.
  if (grown == 0) return;
  const engine::Vec2 offset = m_pcTableView->getContentOffset();
  m_pcTableView->setViewSize(m_sViewSize);
  // The view grows at its top, so the content goes up with it and the same rows stay in view.
  m_pcTableView->setContentOffset(engine::Vec2(offset.x, offset.y + grown), true);
}

engine::Size CPanelPaketSoalList::tableCellSizeForIndex(engine::TableView*, ssize_t idx) {
  if (idx >= 0 && idx < static_cast<ssize_t>(m_vUnits.size()) && m_vUnits[idx].m_bPromotion) return m_sRowSizePromotion;
  return m_sRowSize;
}

ssize_t CPanelPaketSoalList::numberOfCellsInTableView(engine::TableView*) {
  return static_cast<ssize_t>(m_vUnits.size());
}

// A reused cell still holds the row of its former index, so that row is removed by ROW_TAG before
// the new one goes in. An index outside the list gives an empty cell.
engine::TableViewCell* CPanelPaketSoalList::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
  engine::TableViewCell* cell = table->dequeueCell();
  if (!cell) {
    cell = engine::TableViewCell::create();
  } else if (engine::Node* old = cell->getChildByTag(ROW_TAG)) {
    old->removeFromParent();
  }
  if (idx >= 0 && idx < static_cast<ssize_t>(m_vUnits.size())) cell->addChild(BuildRow(m_vUnits[idx], idx), 0, ROW_TAG);
  return cell;
}

engine::Node* CPanelPaketSoalList::BuildRow(const SPaketSoalListUnit& unit, ssize_t idx) {
  CCustomUI* ui = CCustomUI::getInstance();
  const engine::Size rowSize = unit.m_bPromotion ? m_sRowSizePromotion : m_sRowSize;
  // Promotion frames are taller and keep their text line at the bottom, so the usual contents move
  // up by this amount.
  const float d = unit.m_bPromotion ? D(58) : 0.0f;
  engine::Node* row = engine::Node::create();
  row->setContentSize(rowSize);

  engine::Sprite* frame =
      CPuzzleHUD::CreateFrameSprite(unit.m_bPromotion ? "ui_paket_soal_ads_frame.png" : "ui_paket_soal_frame.png");
  frame->setPosition(rowSize.width / 2, rowSize.height / 2 + D(1));
  frame->setCascadeColorEnabled(true);
  frame->setCascadeOpacityEnabled(true);
  row->addChild(frame);

  engine::Label* name = CCustomUI::CreateLabel(unit.m_sName, ui->m_fdCartoon36Dark);
  name->setAnchorPoint(engine::Vec2(0, 0.5f));
  name->setPosition(D(48), D(88) + d);
  frame->addChild(name, 1);

  const float starX[3] = {73, 111, 149};
  // Shows three stars at most, the number of places in starX; zero or fewer draws none.
  for (int i = 0; i < std::min(unit.m_iStars, 3); ++i) {
    engine::Sprite* star = CPuzzleHUD::CreateFrameSprite("ui_paket_soal_star.png");
    star->setColor(NORMAL_COLOR);
    star->setPosition(D(starX[i]), D(50) + d);
    frame->addChild(star, 1);
  }

  engine::Menu* menu = nullptr;
  // Creates the menu on first use and returns the same one afterwards, so a link and a play button
  // share it and a locked row without a link has none.
  auto rowMenu = [&menu, frame]() {
    if (!menu) {
      menu = engine::Menu::create();
      menu->setPosition(0, 0);
      // The table must still see the finger to scroll; a drag cancels the press.
      menu->setSwallowTouches(false);
      menu->setTouchCancelDistance(MENU_CANCEL_DISTANCE);
      frame->addChild(menu, 2);
    }
    return menu;
  };

  if (unit.m_bPromotion) {
    engine::Label* promote = CCustomUI::CreateLabel(unit.m_sPromoteName, ui->m_fdCartoon20White);
    promote->setPosition(m_sRowContentSize.width / 2, D(23));
    frame->addChild(promote, 1);
    // The empty test must come first, because the next one reads the first character. An address
    // starting with '#' leaves the promotion text without a link.
    if (!unit.m_sPromoteUrl.empty() && unit.m_sPromoteUrl[0] != '#') {
      engine::Sprite* area = engine::Sprite::createWithSpriteFrameName("dummy.png");
      if (!area) area = engine::Sprite::create();
      // Both scales come from the picture's own size, so they must be worked out before
      // setContentSize() replaces it. A size of 0 falls back to a scale of 1 instead of dividing
      // by zero.
      area->setScaleX(area->getContentSize().width > 0 ? m_sRowContentSize.width / area->getContentSize().width : 1);
      area->setScaleY(area->getContentSize().height > 0 ? m_sRowContentSize.height / area->getContentSize().height : 1);
      area->setContentSize(engine::Size(D(510), D(64)));
      // Invisible on purpose: the sprite only gives the link an area to tap over the promotion
      // text.
      area->setOpacity(0);
      auto* link = CMenuItemSpriteBounce::create(area, [this](engine::Ref* sender) { MCB_Promote(sender); }, 0.5f, 0.5f);
      link->setPosition(m_sRowContentSize.width / 2, D(30));
      link->setTag(static_cast<int>(idx));
      rowMenu()->addChild(link);
    }
  }

  if (unit.m_bLocked) {
    engine::Sprite* lock = CPuzzleHUD::CreateFrameSprite("ui_paket_soal_button_lock_level.png");
    lock->setPosition(D(506), D(68) + d);
    frame->addChild(lock, 1);
    engine::Label* level = CCustomUI::CreateLabel("LV " + std::to_string(unit.m_iLevel), ui->m_fdCartoon20White);
    const engine::Size lockSize = lock->getContentSize();
    level->setPosition(lockSize.width / 2 + D(16), lockSize.height / 2 - D(2));
    lock->addChild(level);
  } else {
    // Promotions are never locked, so they come through here too and get a play button besides any
    // link.
    auto* play = CMenuItemSpriteBounce::create(CPuzzleHUD::CreateFrameSprite("ui_paket_soal_button_play.png"),
                                               [this](engine::Ref* sender) { MCB_Play(sender); }, 0.5f, 0.5f);
    play->setPosition(D(506), D(68) + d);
    // MCB_Play() reads this tag as the index into m_vUnits.
    play->setTag(static_cast<int>(idx));
    rowMenu()->addChild(play);
  }

  engine::Sprite* badge = CPuzzleHUD::CreateFrameSprite("ui_paket_soal_level.png");
  badge->setPosition(D(334), D(45) + d);
  frame->addChild(badge, 1);
  engine::Label* levelNumber = CCustomUI::CreateLabel(std::to_string(unit.m_iLevel), ui->m_fdCartoon20Black);
  levelNumber->setAnchorPoint(engine::Vec2(0, 0.5f));
  levelNumber->setPosition(D(357), D(42) + d);
  frame->addChild(levelNumber, 1);
  return row;
}

// Runs on each scroll step and decides whether the panel should move. m_bAnimating blocks both
// directions, so one slide must settle before another can start.
void CPanelPaketSoalList::scrollViewDidScroll(engine::ScrollView*) {
  if (!m_pcTableView) return;
  const float y = m_pcTableView->getContentOffset().y;
  const bool fingerDown = m_pcTableView->isDragging();
  // A rising offset means the content moves up. It raises the panel only under a finger, so the
  // animated scrolling done by this class cannot set it off.
  if (y > m_fLastOffset && !m_bAnimating && m_bLowered && fingerDown) {
    StartSlide(true);
    if (m_pcHUD) m_pcHUD->PanelPaketSoalAscend();
  }
  m_fLastOffset = y;
  // With a minimum offset of -400, letting go at -420 lowers the panel, while -390 does not. A
  // short list can have a minimum above 0, and then the offset must also be at or below 0.
  if (y <= 0 && y < m_pcTableView->getMinContainerOffset().y && !m_bAnimating && !m_bLowered && !fingerDown) {
    StartSlide(false);
    if (m_pcHUD) m_pcHUD->PanelPaketSoalDescend();
  }
}

// Needs a table; scrollViewDidScroll() has checked for one. m_bLowered changes at once and so
// names the place the panel is heading for. The move is relative, so it ends in the right place
// only if the panel starts from rest.
void CPanelPaketSoalList::StartSlide(bool up) {
  m_bAnimating = true;
  m_bLowered = !up;
  m_pcTableView->stopAnimatedContentOffset();
  m_pcTableView->setTouchEnabled(false);
  runAction(engine::Sequence::create({engine::DelayTime::create(SLIDE_DELAY),
                                      engine::MoveBy::create(SLIDE_DURATION, engine::Vec2(0, up ? m_fTravel : -m_fTravel)),
                                      engine::CallFunc::create([this] { ACB_SettleSlide(); })}));
}

// Ends the slide by giving touches back and scrolling the list to its top, whichever way the panel
// went. The flag is cleared even without a table, or the panel would stay blocked.
void CPanelPaketSoalList::ACB_SettleSlide() {
  m_bAnimating = false;
  if (!m_pcTableView) return;
  m_pcTableView->stopAnimatedContentOffset();
  m_pcTableView->setTouchEnabled(true);
  m_pcTableView->setContentOffset(m_pcTableView->getMinContainerOffset(), true);
}

// A sender that is not a node, or a tag outside the list, does nothing. The checks that can stop
// the round come before the heart is spent.
void CPanelPaketSoalList::MCB_Play(engine::Ref* sender) {
  auto* item = dynamic_cast<engine::Node*>(sender);
  const int index = item ? item->getTag() : -1;
  if (index < 0 || index >= static_cast<int>(m_vUnits.size())) return;
  if (m_pcHUD && m_pcHUD->Title().m_bHeartEmpty) {
    // No regenerating heart: the heart dialog instead of a round, bonus hearts or not.
    engine::Node* parent = CTransitionHelper::GetCurrentSceneChild();
    if (!parent) parent = m_pcHUD->getParent() ? m_pcHUD->getParent() : m_pcHUD;
    // A dialog already open under this tag is left as it is, so repeated taps do not stack more of
    // them.
    if (!parent->getChildByTag(CDialogPurchaseHeart::TAG)) {
      if (CDialogPurchaseHeart* dialog = CDialogPurchaseHeart::create(true)) {
        parent->addChild(dialog, CDialogPurchaseHeart::TAG, CDialogPurchaseHeart::TAG);
      }
    }
    return;
  }
  CTransitionHelper* helper = CTransitionHelper::peekInstance();
  CPuzzleScene* scene = nullptr;
  if (helper && helper->GetCurrentScene() == K_SCENE_PUZZLE) {
    scene = dynamic_cast<CPuzzleScene*>(CTransitionHelper::GetCurrentSceneChild());
  }
  // A second tap while the round is already on its way would pay a second heart for one round.
  if (scene && scene->IsPlayTriggered()) return;
  // Spent after the early returns, so a refused tap costs nothing, and before the round is
  // triggered.
  CHeartEconomy::SpendForRound(*m_pcCommonUserData, false, GetCurrentDateTime());
  if (scene) {
    scene->TriggerToPlay(static_cast<K_GAME_MODE>(0), m_vUnits[index].m_iPackId);
  } else if (m_pcHUD && m_pcHUD->m_sHooks.m_fnSceneTriggerToPlay) {
    // Without a puzzle scene the request goes through the HUD's hook, with the same mode 0 and
    // pack id.
    m_pcHUD->m_sHooks.m_fnSceneTriggerToPlay(0, m_vUnits[index].m_iPackId);
  }
  CDialogBase::PlaySound(TAP_SOUND);
}

// Opens the row's address through the service hook when one is set, otherwise through the sharing
// bridge.
void CPanelPaketSoalList::MCB_Promote(engine::Ref* sender) {
  auto* item = dynamic_cast<engine::Node*>(sender);
  const int index = item ? item->getTag() : -1;
  if (index < 0 || index >= static_cast<int>(m_vUnits.size())) return;
  const std::string& url = m_vUnits[index].m_sPromoteUrl;
  if (CDialogBase::s_sServices.m_fnGoToSite) {
    CDialogBase::s_sServices.m_fnGoToSite(url);
  } else {
    ViralX::sharedViralX()->goToSite(url);
  }
}
