// The music and sound-effect helpers of CTransitionHelper: exactly one track runs, the three
// in-play tracks chain into one longer score, and a sound the platform refuses is retried a few
// times before it is given up.
#include "game/CTransitionHelper.h"
#include "data/CCommonUserData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SimpleAudioEngine.h"

namespace {
struct SBGMTrack {
  const char* file;
  bool loop;
};
// Indexed by K_BGM value, so the entries must keep the enum's order. The first two in-play tracks
// do not loop because their ending starts the next one; the third loops and closes the chain.
constexpr SBGMTrack kTracks[] = {
    {"sbgm_silent.mp3", true}, {"sbgm_title.mp3", true}, {"sbgm_play1.mp3", false},
    {"sbgm_play2.mp3", false}, {"sbgm_play3.mp3", true},
};
constexpr int kTrackCount = static_cast<int>(sizeof(kTracks) / sizeof(kTracks[0]));
// Counted on top of the first try, so a refused effect is asked for six times in all.
constexpr int kSFXExtraAttempts = 5;
}  // namespace

const char* CTransitionHelper::BGMFileName(K_BGM track) {
  // A value outside the table gives an empty name instead of reading past the array.
  if (track < 0 || track >= kTrackCount) return "";
  return kTracks[track].file;
}

bool CTransitionHelper::MusicOn() const { return m_pcCommonUserData && m_pcCommonUserData->IsSettingBGM(); }

bool CTransitionHelper::EffectsOn() const { return m_pcCommonUserData && m_pcCommonUserData->IsSettingSFX(); }

void CTransitionHelper::AudioBGMPlay(K_BGM track) {
  // Asking again for the chosen track leaves it running without a restart. AudioBGMStop clears the
  // choice, so after it the same track can be started anew.
  if (track == m_eChosenBGM) return;
  m_eChosenBGM = track;
  if (m_iBGMId != engine::AudioEngine::INVALID_AUDIO_ID) {
    engine::AudioEngine::stop(m_iBGMId);
    m_iBGMId = engine::AudioEngine::INVALID_AUDIO_ID;
  }
  // Each newly chosen track gets the full number of retries, whatever the last one used up.
  m_iBGMRetryBudget = AUDIO_RETRY_BUDGET;
  StartChosenBGM();
}

void CTransitionHelper::StartChosenBGM() {
  for (;;) {
    // With music off the choice is kept, so switching it on later knows nothing is playing.
    if (!MusicOn()) return;
    const bool known = m_eChosenBGM >= 0 && m_eChosenBGM < kTrackCount;
    const bool loop = known && kTracks[m_eChosenBGM].loop;
    m_iBGMId = engine::AudioEngine::play2d(BGMFileName(m_eChosenBGM), loop, 1.0f);
    // The budget is tested after the attempt, so a budget of 5 allows six attempts: they fail at
    // 5, 4, 3, 2, 1 and 0, and the last one leaves the loop with the invalid id.
    if (m_iBGMId != engine::AudioEngine::INVALID_AUDIO_ID || m_iBGMRetryBudget <= 0) break;
    --m_iBGMRetryBudget;
  }
  if (m_iBGMId != engine::AudioEngine::INVALID_AUDIO_ID) {
    engine::AudioEngine::setFinishCallback(m_iBGMId, [this](int id, const std::string&) { OnBGMFinished(id); });
  }
  // Both ids are cleared before one is set, so at most one in-play id is live and OnBGMFinished
  // can tell by it which track ended.
  m_iBGMPlay1Id = m_iBGMPlay2Id = engine::AudioEngine::INVALID_AUDIO_ID;
  if (m_eChosenBGM == K_BGM_PLAY1) m_iBGMPlay1Id = m_iBGMId;
  if (m_eChosenBGM == K_BGM_PLAY2) m_iBGMPlay2Id = m_iBGMId;
}

void CTransitionHelper::OnBGMFinished(int id) {
  m_iBGMId = engine::AudioEngine::INVALID_AUDIO_ID;
  // The ended track is forgotten first, so AudioBGMPlay neither takes the next request for a
  // repeat nor stops an id that is over. If track 1 had id 7 and track 2 starts as 8, the second
  // test compares 7 with 8 and does nothing.
  m_eChosenBGM = K_BGM_NONE;
  if (id == m_iBGMPlay1Id) {
    AudioSFXPlay(BGM_SWITCH_SOUND);
    AudioBGMPlay(K_BGM_PLAY2);
  }
  // After the step above the play-2 id belongs to the track just started, which has not ended.
  if (id == m_iBGMPlay2Id) {
    AudioSFXPlay(BGM_SWITCH_SOUND);
    AudioBGMPlay(K_BGM_PLAY3);
  }
}

void CTransitionHelper::AudioBGMStop() {
  // Cleared even when nothing plays, as a choice made with music off is kept without an id.
  m_eChosenBGM = K_BGM_NONE;
  if (m_iBGMId == engine::AudioEngine::INVALID_AUDIO_ID) return;
  engine::AudioEngine::stop(m_iBGMId);
  m_iBGMId = engine::AudioEngine::INVALID_AUDIO_ID;
}

void CTransitionHelper::AudioBGMPause() {
  // The id and the choice stay, so AudioBGMResume continues the same track; meanwhile
  // PlayingBGMFile returns an empty string.
  if (m_iBGMId != engine::AudioEngine::INVALID_AUDIO_ID) engine::AudioEngine::pause(m_iBGMId);
}

void CTransitionHelper::AudioBGMResume() {
  if (m_iBGMId != engine::AudioEngine::INVALID_AUDIO_ID) engine::AudioEngine::resume(m_iBGMId);
}

// Pitch, pan and gain are ignored here and the volume is fixed at 1; AudioSFXPlayOld passes them
// on. The result is 0 with effects off and the invalid id when every attempt is refused.
int CTransitionHelper::AudioSFXPlay(const std::string& file, bool loop, float, float, float) {
  if (!EffectsOn()) return 0;
  int id = engine::AudioEngine::play2d(file, loop, 1.0f);
  for (int attempt = 0; id == engine::AudioEngine::INVALID_AUDIO_ID && attempt < kSFXExtraAttempts; ++attempt) {
    id = engine::AudioEngine::play2d(file, loop, 1.0f);
  }
  return id;
}

int CTransitionHelper::AudioSFXPlayOld(const std::string& file, bool loop, float pitch, float pan, float gain) {
  if (!EffectsOn()) return 0;
  return static_cast<int>(engine::SimpleAudioEngine::getInstance().playEffect(file, loop, pitch, pan, gain));
}

void CTransitionHelper::AudioSFXPreload(const std::string& file) {
  if (EffectsOn()) engine::AudioEngine::preload(file, [](bool) {});
}

void CTransitionHelper::AudioSFXPreloadOld(const std::string& file) {
  if (EffectsOn()) engine::SimpleAudioEngine::getInstance().preloadEffect(file);
}

// Takes ids from AudioSFXPlay; those of AudioSFXPlayOld come from the other audio engine.
void CTransitionHelper::AudioSFXStop(int id) { engine::AudioEngine::stop(id); }

void CTransitionHelper::AudioSFXUnload(const std::string& file) { engine::AudioEngine::uncache(file); }

std::string CTransitionHelper::PlayingBGMFile() const {
  if (m_iBGMId == engine::AudioEngine::INVALID_AUDIO_ID) return std::string();
  if (engine::AudioEngine::getState(m_iBGMId) != engine::AudioEngine::AudioState::PLAYING) return std::string();
  return BGMFileName(m_eChosenBGM);
}
