/*
 * Launches the game before each test and steps it on the harness, so a test can call dialog
 * methods directly and then read labels, flags and recorded calls. SetUp has to reach the puzzle
 * screen before m_pcScene and m_pcBoard can be used, and StartRound goes on from there to a
 * running round. The dialog services are static and their hooks write into members of the fixture,
 * so they are replaced after launch and cleared again in TearDown. Fades, countdowns and scene
 * changes need time, which tests give through the harness before checking the outcome.
 */
#pragma once
// The launched game on the headless harness, standing on the puzzle screen with the generated art
// and packs, and every dialog service recorded: the sounds through the recording audio backend,
// analytics, shares, links, item updates and interstitials through the dialog services.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/CDialogBase.h"
#include "game/CPuzzleBoardLayer.h"
#include "game/CPuzzleHUD.h"
#include "game/CPuzzleScene.h"
#include "game/CPuzzleUserData.h"
#include "tests/app/AppTestFixture.h"

namespace dialogtest {

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.valid());
    apptest::PrepareEngine(m_dir, &m_audio);
    m_harness = std::make_unique<hftest::HeadlessHarness>(engine::Size(640, 960), 1.0f);
    engine::AudioEngine::setBackend(m_audio);
    m_app = std::make_unique<CGameApplication>();
    ASSERT_TRUE(m_app->applicationDidFinishLaunching());
    // The game wires every service at launch; the test then watches the ones it checks.
    SDialogServices& services = CDialogBase::s_sServices;
    // The fourth argument is dropped and the other three are joined with bars. An empty label
    // leaves a bar at the end, as in "player level up|3|".
    services.m_fnAnalyticsEvent = [this](const std::string& c, const std::string& a, const std::string& l,
                                         const std::string&) { m_vEvents.push_back(c + "|" + a + "|" + l); };
    services.m_fnShareScore = [this](const std::string& text) { m_vShares.push_back(text); };
    services.m_fnUpdateItemUser = [this](int category, int type, const std::string& value) {
      m_vItemUpdates.push_back(std::to_string(category) + "," + std::to_string(type) + "," + value);
    };
    services.m_fnInterstitialShow = [this](const std::string& placement, bool) { m_vInterstitials.push_back(placement); };
    // Reads the member at each call, so a test can change the answer at any moment after SetUp.
    services.m_fnIsRewardedVideoReady = [this] { return m_bVideoReady; };

    Record().m_mData["TutorialComic"] = true;
    ASSERT_TRUE(AdvanceToPuzzle());
    m_harness->advance(0.5f);
    m_pcScene = dynamic_cast<CPuzzleScene*>(CTransitionHelper::GetCurrentSceneChild());
    ASSERT_NE(m_pcScene, nullptr);
    m_pcBoard = m_pcScene->GetPuzzleBoardLayer();
    ASSERT_NE(m_pcBoard, nullptr);
  }
  void TearDown() override {
    // The hooks capture this fixture and would dangle once it is destroyed, so default services
    // take their place first.
    CDialogBase::s_sServices = SDialogServices();
    // The test framework runs TearDown even after a failed assertion in SetUp, so the application
    // may not exist yet.
    if (m_app) m_app->applicationWillTerminate();
    m_app.reset();
    m_harness.reset();
    // The layout values are global and outlive the fixture, so they are put back for whichever
    // test runs next.
    SetLayoutGlobals(640, 960, 1.0f);
  }

  bool AdvanceToPuzzle() {
    for (float t = 0; t < 10.0f; t += hftest::HeadlessHarness::kFrame) {
      CTransitionHelper* helper = CTransitionHelper::peekInstance();
      // Both the current and the next scene must be the puzzle, which rules out a scene change
      // still under way. The search gives up after 10 s of game time instead of looping forever.
      if (helper && helper->GetCurrentScene() == K_SCENE_PUZZLE && helper->GetNextScene() == K_SCENE_PUZZLE) return true;
      m_harness->step();
    }
    return false;
  }

  // Every tutorial seen, so a round starts without pages over it.
  void MarkTutorialsSeen() {
    for (const char* flag : {"TutorialHowToPlay", "TutorialBomb", "TutorialCoinSingle", "TutorialCoinMulti",
                             "TutorialScoreSingle", "TutorialScoreMulti", "TutorialHeart", "TutorialChallenge2Tiles",
                             "TutorialChallenge3Tiles", "TutorialChallenge4Tiles"}) {
      Record().m_mData[flag] = true;
    }
  }
  // A round of pack 1, prepared and running as if the start tile had been tapped.
  void StartRound() {
    // Has to come before TriggerToPlay, because unseen tutorial pages go up while the round is
    // being prepared and would then cover the board.
    MarkTutorialsSeen();
    m_pcScene->TriggerToPlay(K_GAME_MODE_FALLING_LETTER, 1);
    m_harness->advance(0.5f);
    ASSERT_FALSE(Model().m_bTitleScreen);
    m_pcBoard->PerformPlaying();
    m_harness->advance(0.1f);
  }

  template <typename T>
  T* Dialog(int tag) {
    // Looks only among the direct children of the scene. The result is null both when nothing has
    // the tag and when the child found is of another type.
    return dynamic_cast<T*>(m_pcScene->getChildByTag(tag));
  }
  // Counts over everything the audio backend has recorded, so a test expects the total number of
  // accepted taps so far, not those since its last step.
  int TapSounds() const {
    int n = 0;
    for (const std::string& file : m_audio->playedFiles()) n += file == "se_ui_tap.mp3";
    return n;
  }
  bool Played(const std::string& file) const {
    for (const std::string& played : m_audio->playedFiles()) {
      if (played == file) return true;
    }
    return false;
  }
  bool Reported(const std::string& event) const {
    for (const std::string& e : m_vEvents) {
      if (e == event) return true;
    }
    return false;
  }
  void Back() { m_harness->keyReleased(engine::KeyCode::KEY_BACK); }

  CCommonUserData& Record() { return m_app->GetAppData().m_cUserData.m_cCommonUserData; }
  CPuzzleUserData& Model() { return *CAppDataAccessHelper::m_pcPuzzleUserData; }

  ScopedTempDir m_dir;
  std::shared_ptr<engine::RecordingAudioBackend> m_audio;
  std::unique_ptr<hftest::HeadlessHarness> m_harness;
  std::unique_ptr<CGameApplication> m_app;
  CPuzzleScene* m_pcScene = nullptr;
  CPuzzleBoardLayer* m_pcBoard = nullptr;
  bool m_bVideoReady = false;
  std::vector<std::string> m_vEvents;  // "category|action|label"
  std::vector<std::string> m_vShares;
  std::vector<std::string> m_vItemUpdates;
  std::vector<std::string> m_vInterstitials;
};

}  // namespace dialogtest
