#pragma once
// The scrolling list of question packs on the title screen: one row per catalogue entry, sorted
// by level and order number, with the pack's name, earned stars, level and either a play button
// or a lock with the level it needs. Promotion rows carry a link instead. The panel rests low
// under the title artwork, rises when the player drags the list up and falls back when the list
// is pulled past its top once the finger is lifted.
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"
#include "engine/scene/TableView.h"

class CCommonUserData;
class CPuzzleHUD;

struct SPaketSoalListUnit {
  int m_iSortKey = 0;  // level x 1000 + order number
  int m_iPackId = 0;
  std::string m_sName;
  int m_iStars = 0;
  bool m_bLocked = false;
  int m_iLevel = 0;
  bool m_bPromotion = false;
  std::string m_sPromoteName;
  std::string m_sPromoteUrl;

  SPaketSoalListUnit() = default;
  SPaketSoalListUnit(SPaketSoalListUnit&&) = default;
  SPaketSoalListUnit& operator=(SPaketSoalListUnit&&) = default;
  SPaketSoalListUnit(const SPaketSoalListUnit&) = delete;
  SPaketSoalListUnit& operator=(const SPaketSoalListUnit&) = delete;
};

bool PaketSoalSortPredicate(const SPaketSoalListUnit& a, const SPaketSoalListUnit& b);

class CPanelPaketSoalList : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
 public:
  static constexpr int ROW_TAG = 777;
  static constexpr float SLIDE_DELAY = 0.125f;
  static constexpr float SLIDE_DURATION = 0.125f;
  static constexpr float MENU_CANCEL_DISTANCE = 16.0f;
  static constexpr const char* TAP_SOUND = "se_ui_tap.mp3";

  static CPanelPaketSoalList* create(CCommonUserData* record);
  bool initPanel(CCommonUserData* record);

  void BuildListUnits();
  void BuildContent(float unused);
  void BuildScrollbar() {}
  void RefreshList();
  void AdjustDimensionFromFacebookLogin();

  void MCB_Play(engine::Ref* sender);
  void MCB_Promote(engine::Ref* sender);
  void MCB_Unlock(engine::Ref*) {}

  // Table view.
  engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
  engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
  ssize_t numberOfCellsInTableView(engine::TableView* table) override;
  void tableCellTouched(engine::TableView*, engine::TableViewCell*) override {}
  void scrollViewDidScroll(engine::ScrollView* view) override;

  CCommonUserData* m_pcCommonUserData = nullptr;
  engine::TableView* m_pcTableView = nullptr;
  engine::Size m_sRowSize;
  engine::Size m_sRowSizePromotion;
  engine::Size m_sViewSize;
  engine::Size m_sRowContentSize;
  std::vector<SPaketSoalListUnit> m_vUnits;
  CPuzzleHUD* m_pcHUD = nullptr;
  bool m_bAnimating = false;
  bool m_bLowered = true;
  float m_fTravel = 0.0f;
  float m_fLastOffset = 0.0f;

  // The Facebook login state the sizes follow; the bridge's unless a test sets it.
  static bool (*s_fnFacebookLoggedIn)();

 private:
  float D(float units) const { return units / m_fScale; }
  void ComputeSizes();
  void StartSlide(bool up);
  void ACB_SettleSlide();
  engine::Node* BuildRow(const SPaketSoalListUnit& unit, ssize_t idx);
  float m_fScale = 1.0f;
};
