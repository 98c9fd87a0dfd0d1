/*
 * Connects one HUD layer to the player's record and the round's model, and turns calls from
 * outside into calls on its playing, result and title parts. initHUD registers the HUD with the
 * record and the model, subscribes to record changes and then has the parts build their nodes; the
 * destructor takes the registrations back. Most methods pass straight through to one part, while
 * the screen changes combine several parts, so the order of calls there matters. update cuts frame
 * time into fixed steps for the result panel and the heart display. Sounds and music leave through
 * the hooks.
 */
#include "game/CPuzzleHUD.h"
#include "data/HookList.h"

#include "data/CAppDataAccessHelper.h"
#include "data/CCommonUserData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "game/CHUDPlayingLayer.h"
#include "game/CPuzzleUserData.h"
#include "game/CRoundResultPanel.h"
#include "game/CTitleScreenLayer.h"
#include "ui/CCustomUI.h"
#include "ui/LayoutGlobals.h"

using engine::Vec2;

const engine::Color3B CPuzzleHUD::ANSWERED_TINT(255, 217, 2);

namespace {
// The flight time in seconds for a distance of one full design height.
constexpr float kLongFlightSpan = 1.2f;
// The time at distance zero, so even a flight that starts at its target takes this long.
constexpr float kShortFlightSpan = 0.3f;
}  // namespace

// Each part receives a reference to a HUD that is still being constructed. Members are built in
// declaration order, so the hooks already exist, but a part's constructor must not reach for a
// part declared after it, the call observer or the accumulators. Nodes come later, from the Create
// calls in initHUD.
CPuzzleHUD::CPuzzleHUD()
    : m_pcPlaying(std::make_unique<CHUDPlayingLayer>(*this)),
      m_pcResult(std::make_unique<CRoundResultPanel>(*this)),
      m_pcTitle(std::make_unique<CTitleScreenLayer>(*this)) {}

CPuzzleHUD* CPuzzleHUD::createHUD(const engine::Rect& rect) {
  // The nothrow form gives null when memory runs out; the check on the next line then skips
  // initHUD and passes the null on with false.
  CPuzzleHUD* hud = new (std::nothrow) CPuzzleHUD();
  return engine::finishCreate(hud, hud && hud->initHUD(rect));
}

CPuzzleHUD* CPuzzleHUD::create() {
  // The rect's origin is a centre, hence the halves: with a design width of 640, say, initHUD
  // computes 320 − 640 / 2 = 0 and the layer starts at the left edge.
  return createHUD(engine::Rect(Vec2(DESIGN_WIDTH / 2, DESIGN_HEIGHT / 2), engine::Size(DESIGN_WIDTH, DESIGN_HEIGHT)));
}

CPuzzleHUD::~CPuzzleHUD() {
  // The subscribed callback holds a bare pointer to this HUD, so it has to be gone before the HUD
  // is. Zero means initHUD never got as far as subscribing, as with a HUD made by plain init().
  if (m_iRecordListener != 0) CCommonUserData::Changes().Unsubscribe(m_iRecordListener);
  if (CCommonUserData* record = Record()) {
    // Cleared only while it still names this HUD: a newer one may have registered itself before
    // this one is destroyed, and its pointer must survive.
    if (record->m_pcHUD == this) record->m_pcHUD = nullptr;
  }
  if (CPuzzleUserData* model = Model()) {
    if (model->m_pcHUD == this) model->m_pcHUD = nullptr;
  }
}

bool CPuzzleHUD::initHUD(const engine::Rect& rect) {
  // Leaving here comes before any registration, so a failed HUD has nothing to undo.
  if (!Layer::init()) return false;
  setPosition(rect.origin.x - rect.size.width / 2, rect.origin.y - rect.size.height / 2);
  setContentSize(rect.size);
  scheduleUpdate();
  // Overwrites whatever HUD was registered before; the last one initialised wins. Both objects may
  // be absent, and the HUD is then built without that link.
  if (CCommonUserData* record = Record()) record->m_pcHUD = this;
  if (CPuzzleUserData* model = Model()) model->m_pcHUD = this;
  // The title's counters follow the player's record whoever changes it.
  m_iRecordListener = CCommonUserData::Changes().Subscribe([this](const CCommonUserData& record, ERecordChange change) {
    // The change feed is shared by all records, so changes to one that isn't the player's current
    // record are dropped. Record() is asked at each change, which keeps this right if the record
    // object is replaced.
    if (&record != Record()) return;
    switch (change) {
      case ERecordChange::Coins:
      case ERecordChange::Hearts:
      case ERecordChange::Diamonds:
      case ERecordChange::Level:
      case ERecordChange::Login:
        RefreshDisplayData();
        break;
      case ERecordChange::PackResults:
      case ERecordChange::VideoCount:
        break;  // the pack list and the video buttons are brought up to date when the title shows
    }
  });
  // The layers are built last, so the record and the model, where present, already point to this
  // HUD while the parts create their nodes.
  CreatePlayingLayer();
  CreateGameOverLayer();
  CreateTitleScreenLayer();
  return true;
}

// Read afresh on every call rather than kept, so the HUD never holds on to a replaced object. The
// result can be null, here and in Record().
CPuzzleUserData* CPuzzleHUD::Model() { return CAppDataAccessHelper::m_pcPuzzleUserData; }
CCommonUserData* CPuzzleHUD::Record() { return CAppDataAccessHelper::m_pcCommonUserData; }

void CPuzzleHUD::PlaySound(const std::string& file) {
  if (m_sHooks.m_fnSoundEffect) {
    m_sHooks.m_fnSoundEffect(file);
  } else {
    engine::AudioEngine::play2d(file);
  }
}

void CPuzzleHUD::PlaySoundOld(const std::string& file) {
  if (m_sHooks.m_fnSoundEffectOld) {
    m_sHooks.m_fnSoundEffectOld(file);
  } else {
    engine::SimpleAudioEngine::getInstance().playEffect(file);
  }
}

engine::Sprite* CPuzzleHUD::CreateFrameSprite(const std::string& frameName) {
  return CCustomUI::CreateFrameSprite(frameName);
}

const engine::ValueMap& CPuzzleHUD::PackEntry(const CCommonUserData& record, int packId) {
  // Static because the function returns a reference; a local empty map would be gone by the time
  // the caller read it.
  static const engine::ValueMap kNone;
  // Looked up without creating an entry, so a round never adds packs to the catalogue.
  const auto found = record.m_mCategoryList.find(std::to_string(packId));
  // An entry that exists but isn't a map counts as unknown, since asValueMap() below is meant for
  // maps only.
  if (found == record.m_mCategoryList.end() || found->second.getType() != engine::Value::Type::MAP) return kNone;
  return found->second.asValueMap();
}

// A missing key and a key with empty text both give an empty string, so callers can't tell them
// apart.
std::string CPuzzleHUD::PackText(const engine::ValueMap& entry, const char* key) {
  const auto found = entry.find(key);
  return found == entry.end() ? std::string() : found->second.asString();
}

// Interpolates between the two spans by distance as a share of the design height: 0 gives 0.3, one
// half gives 0.5 × 0.3 + 0.5 × 1.2 = 0.75, and 1 gives 1.2. The share isn't clamped, so longer
// flights go on growing: 1.5 gives −0.15 + 1.8 = 1.65.
float CPuzzleHUD::FlightTime(const Vec2& p, const Vec2& q) {
  const float d = p.distance(q) / DESIGN_HEIGHT;
  return (1 - d) * kShortFlightSpan + d * kLongFlightSpan;
}

// --- the parts, in the order the HUD stacks them (playing 0, result 1, title 2) ----------------

void CPuzzleHUD::CreatePlayingLayer() { m_pcPlaying->Create(); }
void CPuzzleHUD::CreateGameOverLayer() { m_pcResult->Create(); }
void CPuzzleHUD::CreateTitleScreenLayer() { m_pcTitle->Create(); }
void CPuzzleHUD::BuildTitleScreenContent() { m_pcTitle->BuildTitleScreenContent(); }

// --- screen changes: what each of them asks of the three parts ----------------------------------

void CPuzzleHUD::PrepareToPlay() {
  // The new round's content is prepared before the playing layer is switched on below.
  m_pcPlaying->PrepareToPlay();
  m_pcTitle->SetVisible(false);
  m_pcPlaying->SetVisible(true);
  m_pcResult->SetVisible(false);
}

void CPuzzleHUD::PerformPlaying() { m_pcPlaying->PerformPlaying(); }

void CPuzzleHUD::DestroyContent() {
  NoteCall([] { return "DestroyContent"; });
  m_pcResult->DestroyContent();
}

void CPuzzleHUD::DisplayGameOver() {
  // The title is hidden only if the panel reports that it is displaying; otherwise its visibility
  // stays as it was.
  if (m_pcResult->Display()) m_pcTitle->SetVisible(false);
}

void CPuzzleHUD::DisplayTitleScreen() {
  // The entrance and the end of the pause come before the visibility switches, ShowContent and
  // ClearSponsor after them. Keep that order when adding a step.
  m_pcTitle->AnimateEntrance();
  m_pcPlaying->EndPauseForTitle();
  m_pcTitle->SetVisible(true);
  m_pcPlaying->SetVisible(false);
  m_pcResult->SetVisible(false);
  m_pcTitle->ShowContent();
  m_pcResult->ClearSponsor();
}

// --- playing layer -------------------------------------------------------------------------------

void CPuzzleHUD::QuestionShow() { m_pcPlaying->QuestionShow(); }
void CPuzzleHUD::QuestionShift(int n) { m_pcPlaying->QuestionShift(n); }
void CPuzzleHUD::QuestionCycle(int n) { m_pcPlaying->QuestionCycle(n); }
Vec2 CPuzzleHUD::StripPosition(int j, int k) const { return m_pcPlaying->StripPosition(j, k); }
void CPuzzleHUD::PokeFlyingAlphabet(const Vec2& point, int serial, float pace) {
  m_pcPlaying->PokeFlyingAlphabet(point, serial, pace);
}
void CPuzzleHUD::PokeFlyingCoin(int n, const Vec2& point) { m_pcPlaying->PokeFlyingCoin(n, point); }
void CPuzzleHUD::PokeFlyingScore(int amount, const Vec2& point) { m_pcPlaying->PokeFlyingScore(amount, point); }
void CPuzzleHUD::PokeScoreDisplay(int score) { m_pcPlaying->PokeScoreDisplay(score); }
void CPuzzleHUD::PokeCoinDisplay(int coin) { m_pcPlaying->PokeCoinDisplay(coin); }
void CPuzzleHUD::PokePauseButton(bool visible) { m_pcPlaying->PokePauseButton(visible); }
void CPuzzleHUD::PokePackInfo(const std::string& text) { m_pcPlaying->PokePackInfo(text); }
void CPuzzleHUD::MCB_PlayPause() { m_pcPlaying->MCB_PlayPause(); }
void CPuzzleHUD::MCB_PlayExit() { m_pcPlaying->MCB_PlayExit(); }
void CPuzzleHUD::BroadcastPauseIfNeeded() { m_pcPlaying->BroadcastPauseIfNeeded(); }
void CPuzzleHUD::BroadcastResumeIfNeeded() { m_pcPlaying->BroadcastResumeIfNeeded(); }
// The playing layer's fade makes room for the result panel; the panel's first step asks for it.
void CPuzzleHUD::ACB_DisplayGameOverHideUI() { m_pcPlaying->FadeOutForResult(); }

namespace {
// Walks the node and all its descendants, parent first. Nothing records which nodes were already
// paused, so a resume reaches every one of them, including any that had been paused on their own.
void PauseTree(engine::Node* node, bool pause) {
  if (pause) {
    node->pause();
  } else {
    node->resume();
  }
  // A local copy of the list, so the loop doesn't depend on the node's own list staying unchanged.
  // The pointers are not retained.
  const std::vector<engine::Node*> children = node->getChildren();
  for (engine::Node* child : children) PauseTree(child, pause);
}
}  // namespace

// The whole HUD, all three parts, stops and goes with the scene.
void CPuzzleHUD::BroadcastPause() {
  PauseTree(this, true);
  if (m_sHooks.m_fnMusicPause) m_sHooks.m_fnMusicPause();
}

void CPuzzleHUD::BroadcastResume() {
  PauseTree(this, false);
  if (m_sHooks.m_fnMusicResume) m_sHooks.m_fnMusicResume();
}

// --- result panel --------------------------------------------------------------------------------

void CPuzzleHUD::UpdateGameOverLayer(float dt) { m_pcResult->UpdateGameOverLayer(dt); }
void CPuzzleHUD::ACB_DisplayGameOverScorePanel() { m_pcResult->ACB_DisplayGameOverScorePanel(); }
void CPuzzleHUD::ACB_DisplayGameOverScoreUpdate() { m_pcResult->ACB_DisplayGameOverScoreUpdate(); }
void CPuzzleHUD::ACB_DisplayGameOverDisplayStar() { m_pcResult->ACB_DisplayGameOverDisplayStar(); }
void CPuzzleHUD::ACB_DisplayGameOverStar(int star) { m_pcResult->ACB_DisplayGameOverStar(star); }
void CPuzzleHUD::ACB_DisplayGameOverShareBestScore() { m_pcResult->ACB_DisplayGameOverShareBestScore(); }
void CPuzzleHUD::ACB_DisplayGameOverComplete() { m_pcResult->ACB_DisplayGameOverComplete(); }
void CPuzzleHUD::ACB_DisplayGameOverButtons() { m_pcResult->ACB_DisplayGameOverButtons(); }
void CPuzzleHUD::MCB_GameOverShareScore() { m_pcResult->MCB_GameOverShareScore(); }
void CPuzzleHUD::MCB_GameOverExit() { m_pcResult->MCB_GameOverExit(); }
void CPuzzleHUD::MCB_GameOverRetry() { m_pcResult->MCB_GameOverRetry(); }
void CPuzzleHUD::MCB_GameOverVideoAds() { m_pcResult->MCB_GameOverVideoAds(); }
void CPuzzleHUD::MCB_GameOverAds() { m_pcResult->MCB_GameOverAds(); }

// --- title layer ---------------------------------------------------------------------------------

void CPuzzleHUD::RefreshDisplayData() { m_pcTitle->RefreshDisplayData(); }
void CPuzzleHUD::RefreshPaketSoalList() { m_pcTitle->RefreshPaketSoalList(); }
void CPuzzleHUD::PokeTitleScreenAfterFacebookLogin() { m_pcTitle->PokeTitleScreenAfterFacebookLogin(); }
void CPuzzleHUD::PanelPaketSoalAscend() { m_pcTitle->PanelPaketSoalAscend(); }
void CPuzzleHUD::PanelPaketSoalDescend() { m_pcTitle->PanelPaketSoalDescend(); }
void CPuzzleHUD::AnimateLogoIn(float delay) { m_pcTitle->AnimateLogoIn(delay); }
void CPuzzleHUD::AnimateCharsIn(float delay) { m_pcTitle->AnimateCharsIn(delay); }
void CPuzzleHUD::AnimateCharsOut(float delay) { m_pcTitle->AnimateCharsOut(delay); }
void CPuzzleHUD::PrepareHeartDisplay() { m_pcTitle->PrepareHeartDisplay(); }
// update passes whole seconds here, never the frame time.
void CPuzzleHUD::UpdateHeartRegen(float dt) { m_pcTitle->UpdateHeartRegen(dt); }
void CPuzzleHUD::MCB_TitleBuyHeart() { m_pcTitle->MCB_TitleBuyHeart(); }
void CPuzzleHUD::MCB_TitleBuyCoin() { m_pcTitle->MCB_TitleBuyCoin(); }
void CPuzzleHUD::MCB_TitleSetting() { m_pcTitle->MCB_TitleSetting(); }
void CPuzzleHUD::MCB_TitleVideoAds() { m_pcTitle->MCB_TitleVideoAds(); }
void CPuzzleHUD::MCB_GameCenter() { m_pcTitle->MCB_GameCenter(); }
void CPuzzleHUD::MCB_TitleFacebookLogin() { m_pcTitle->MCB_TitleFacebookLogin(); }

// --- frame step ----------------------------------------------------------------------------------

void CPuzzleHUD::update(float dt) {
  // The count-up advances in steps of 1/30 second, so its pace doesn't depend on the frame rate.
  // Both accumulators run whichever layer is visible, so the parts get these calls while hidden
  // too.
  constexpr float kPanelStep = 1.0f / 30.0f;
  m_fGameOverAccumulator += dt;
  // A loop rather than a single test, so a long frame catches up with several steps. A dt of 0.05
  // on an empty accumulator runs one step and leaves about 0.0167 for the next frame.
  while (m_fGameOverAccumulator >= kPanelStep) {
    m_fGameOverAccumulator -= kPanelStep;
    UpdateGameOverLayer(kPanelStep);
  }
  m_fHeartAccumulator += dt;
  // After a frame of 2.5 seconds this ticks twice and keeps 0.5, so no time is lost between ticks.
  while (m_fHeartAccumulator >= 1.0f) {
    m_fHeartAccumulator -= 1.0f;
    UpdateHeartRegen(1.0f);
  }
}

std::vector<const char*> SPuzzleHUDHooks::UnsetHooks() const {
  // The number matches the hooks in the struct and the lines below; a new hook needs its own line
  // and a higher count.
  HF_EVERY_HOOK_LISTED(SPuzzleHUDHooks, 22);
  std::vector<const char*> out;
  // Names come out in the order the struct declares its hooks.
  HF_NOTE_UNSET_HOOK(out, *this, m_fnSoundEffect);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnSoundEffectOld);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnMusicSilent);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnMusicPause);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnMusicResume);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnRecordingStart);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnRecordingStop);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnRecordingSetData);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnPresentPauseDialog);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnSceneBroadcastPause);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnSceneBroadcastResume);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnSceneTitleScreen);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnSceneTriggerToPlay);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnPresentLevelUp);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnAdsInterstitial);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnIsRewardedVideoReady);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnRewardedVideoCoin);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnShareScore);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnGoToSite);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnCreateSponsorBanner);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnAnalyticsEvent);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnUpdateHeartRegen);
  return out;
}
