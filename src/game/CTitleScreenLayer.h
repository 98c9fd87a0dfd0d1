#pragma once
// The HUD's title layer (z 2): the title screen's artwork, the level bar, hearts and coins with
// their buttons, settings, the rewarded video, Play Games, the Facebook button and the pack list,
// from which a round starts. Built hidden with the HUD; the HUD shows it with the title screen.
namespace engine {
class Label;
class Menu;
class Node;
class ProgressTimer;
class Sprite;
}  // namespace engine
class CMenuItemSpriteBounce;
class CPanelPaketSoalList;
class CPuzzleHUD;

class CTitleScreenLayer {
 public:
  explicit CTitleScreenLayer(CPuzzleHUD& hud);
  CTitleScreenLayer(const CTitleScreenLayer&) = delete;
  CTitleScreenLayer& operator=(const CTitleScreenLayer&) = delete;

  // Builds the layer on the HUD and fills it (BuildTitleScreenContent), hidden.
  void Create();
  void BuildTitleScreenContent();
  void SetVisible(bool visible);

  // The title comes up: the logo and, with the pack list down, the characters enter.
  void AnimateEntrance();
  // The title is up: counters, pack list and video button brought up to date, a video asked
  // for, the title music.
  void ShowContent();
  // A rewarded video became ready: its button comes in.
  void OfferVideoButton();

  void RefreshDisplayData();
  void RefreshPaketSoalList();
  void PokeTitleScreenAfterFacebookLogin();
  void PanelPaketSoalAscend();
  void PanelPaketSoalDescend();
  void AnimateLogoIn(float delay);
  void AnimateCharsIn(float delay);
  void AnimateCharsOut(float delay);
  void PrepareHeartDisplay();
  void UpdateHeartRegen(float dt);
  void MCB_TitleBuyHeart();
  void MCB_TitleBuyCoin();
  void MCB_TitleSetting();
  void MCB_TitleVideoAds();
  void MCB_GameCenter();
  void MCB_TitleFacebookLogin();

  engine::Node* m_pcTitleLayer = nullptr;
  engine::Menu* m_pcTitleMenu = nullptr;
  engine::ProgressTimer* m_pcTitleLevelBar = nullptr;
  engine::Label* m_pcTitleLevelLabel = nullptr;
  engine::Label* m_pcTitleHeartLabel = nullptr;
  engine::Label* m_pcTitleCoinLabel = nullptr;
  CMenuItemSpriteBounce* m_pcVideoAdsButton = nullptr;
  CMenuItemSpriteBounce* m_pcFacebookButton = nullptr;
  engine::Sprite* m_pcTitleLogo = nullptr;
  engine::Sprite* m_pcCharJono = nullptr;
  engine::Sprite* m_pcCharZubo = nullptr;
  engine::Sprite* m_pcCharSarini = nullptr;
  CPanelPaketSoalList* m_pcPanelPaketSoal = nullptr;
  bool m_bHeartRegenerating = false;
  bool m_bHeartFull = false;
  bool m_bHeartEmpty = false;
  float m_fHeartNextSeconds = 0.0f;

 private:
  CPuzzleHUD& m_rHUD;
};
