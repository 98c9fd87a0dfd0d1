#pragma once
// The one root scene of the app and the switches between its screens (boot logos, comic, puzzle),
// with the per-screen sprite sheets released before the next screen's are loaded. The same
// singleton carries the music and sound-effect helpers and the ad hooks the screens call.
#include <functional>
#include <string>
#include <vector>

#include "game/AppTypes.h"
#include "engine/base/Ref.h"

namespace engine {
class LayerColor;
class Node;
class Scene;
}  // namespace engine
class CAdsLayer;
class CCommonUserData;
class CKeypadLayer;

class CTransitionHelper : public engine::Ref {
 public:
  static constexpr int COVER_TAG = 19;
  static constexpr int KEYPAD_TAG = 22;
  static constexpr int ADS_TAG = 23;
  static constexpr float FADE_DURATION = 0.2f;
  static constexpr int AUDIO_RETRY_BUDGET = 5;
  // How long (seconds of wall time) the screen may stay dark past a fade's middle for the next
  // screen's sheets, unless set otherwise (a slow build's tests wait for them whatever it takes).
  static constexpr float SHEET_WAIT_LIMIT = 0.5f;
  static void SetSheetWaitLimit(float seconds);
  static constexpr const char* COMPULSORY_PLIST = "game_efx.plist";
  static constexpr const char* COMPULSORY_TEXTURE = "game_efx.pvr.ccz";
  static constexpr const char* BGM_SWITCH_SOUND = "se_bgm_switch.mp3";

  static CTransitionHelper* getInstance();
  // Null when nothing has made the instance yet (tests, shutdown).
  static CTransitionHelper* peekInstance();
  static void purgeInstance();

  // Root scene (retained), compulsory textures, the fade cover, the key and ads layers.
  void Establish();

  // --- screens ------------------------------------------------------------------------------
  void GoToScene(K_SCENE scene);
  // The layer of the screen now shown; null before the first screen exists.
  static engine::Node* GetCurrentSceneChild();
  K_SCENE GetCurrentScene() const { return m_eCurrentScene; }
  K_SCENE GetNextScene() const { return m_eNextScene; }
  engine::Scene* GetRootScene() const { return m_pcRootScene; }
  engine::LayerColor* GetTransitionCover() const { return m_pcTransitionCover; }
  CAdsLayer* GetAdsLayer() const { return m_pcAdsLayer; }

  void LoadCompulsoryTextures();
  // At the dark middle of a fade on `owner`'s screen: gives back the pixels of the sheets in
  // `leaving` that are not also `coming`, starts decoding those of `coming` on a worker, and runs
  // `then` once they are all ready to draw. That is at once when none needs decoding (headless, or
  // already there); otherwise the screen stays dark for the frames the decoding takes, at most
  // the sheet wait limit (then the first draw waits for the rest). Released before decoded, so the two
  // screens' art is never held together. `key` names the wait on `owner` (unscheduling it drops
  // `then`).
  static void SwapSheetsWhileDark(engine::Node* owner, const std::vector<std::string>& leaving,
                                  const std::vector<std::string>& coming, std::function<void()> then,
                                  const std::string& key);
  void TriggerReloadSceneRecources();
  void PerformReloadSceneRecources();

  // The steps of a switch, each run as a one-shot timer.
  void ReleaseCurrentScene();
  void ReleaseCurrentSceneResources();
  void LoadNextSceneResources();
  void LoadNextScene();

  // --- audio --------------------------------------------------------------------------------
  void AudioBGMPlay(K_BGM track);
  void AudioBGMStop();
  void AudioBGMPause();
  void AudioBGMResume();
  int AudioSFXPlay(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f, float gain = 1.0f);
  int AudioSFXPlayOld(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                      float gain = 1.0f);
  void AudioSFXPreload(const std::string& file);
  void AudioSFXPreloadOld(const std::string& file);
  void AudioSFXStop(int id);
  void AudioSFXUnload(const std::string& file);
  static const char* BGMFileName(K_BGM track);
  // The track the main player is playing now (not paused, not stopped); empty when none is.
  std::string PlayingBGMFile() const;
  K_BGM GetChosenBGM() const { return m_eChosenBGM; }
  int GetBGMId() const { return m_iBGMId; }

  // --- ad hooks: the screens announce ad moments here; no placement is shown from them -------
  void PokeAdsBannerTop(bool show);
  void PokeAdsBannerBottom(bool show);
  void PokeAdsBoxPause(bool show);
  void PokeAdsBoxGameOver(bool show);
  void PokeAdsBoxExit(bool show);
  void PokeAdsInterstitialCache(const std::string& placement, bool show);
  void PokeAdsInterstitialShow(const std::string& placement, bool show);
  void PokeVirality();

 private:
  CTransitionHelper() = default;
  ~CTransitionHelper() override;

  engine::Node* CreateSceneLayer(K_SCENE scene);
  static void LoadSceneResources(K_SCENE scene);
  static void ReleaseSceneResources(K_SCENE scene);
  void ScheduleStep(void (CTransitionHelper::*step)(), float delay, const char* key);
  void StartChosenBGM();
  void OnBGMFinished(int id);
  bool MusicOn() const;
  bool EffectsOn() const;

  engine::Scene* m_pcRootScene = nullptr;
  K_SCENE m_eCurrentScene = K_SCENE_NONE;
  K_SCENE m_eNextScene = K_SCENE_NONE;
  engine::LayerColor* m_pcTransitionCover = nullptr;
  CCommonUserData* m_pcCommonUserData = nullptr;
  CKeypadLayer* m_pcKeypadLayer = nullptr;
  CAdsLayer* m_pcAdsLayer = nullptr;

  K_BGM m_eChosenBGM = K_BGM_NONE;
  int m_iBGMId = -1;
  int m_iBGMPlay1Id = -1;
  int m_iBGMPlay2Id = -1;
  int m_iBGMRetryBudget = AUDIO_RETRY_BUDGET;
};
