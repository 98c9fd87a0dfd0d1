/*
 * Answers the game's bridge calls on the desktop from one installed object, which the bridges
 * reach through Route. Requests either act at once, go to the video and login helpers, or are
 * posted as answers for the next frame. Step, called by the Director's scheduler, runs the posted
 * answers first, then the helpers' timers, then collects ended browsers. The scripted switch is
 * also kept outside the object, so it survives Uninstall and a new Install.
 */
#include "bridges/CDesktopServices.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "bridges/DesktopBrowser.h"
#include "bridges/GameCenterX.h"
#include "bridges/ViralX.h"
#include "data/Utilities.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/platform/Scheduler.h"

namespace {

CDesktopServices* g_pServices = nullptr;
// Remembered for services installed later, so the order of the two calls does not matter.
bool g_bScripted = false;

// The scheduler's step comes first among the frame's updates that are not the game's own.
constexpr int kStepPriority = -100;

constexpr const char* kVideoNotice = "Iklan video sedang diputar...";
constexpr const char* kBrowserFailed = "Peramban tidak bisa dibuka.";
constexpr const char* kNotWebAddress = "Alamat ini bukan halaman web; tidak dibuka.";
constexpr const char* kShareWritten = "Skor disimpan di";
constexpr const char* kOpening = "Membuka di peramban:";
constexpr const char* kNoInvites = "Undangan Facebook tidak ada di desktop.";

// The whole text must be a number within the bounds, both included; otherwise the fallback stands.
// For the video delay "2.5" gives 2.5, while "3s" and "700" keep the default. Writing the range
// test as a negation also turns away "nan", for which every comparison is false.
float NumberFromEnvironment(const char* name, float fallback, float low, float high) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const float value = std::strtof(text, &end);
  if (end == text || *end != '\0' || !(value >= low && value <= high)) return fallback;
  return value;
}

// Keeps the final slash so a file name can be appended directly: "a/b/c.png" gives "a/b/", and a
// bare "c.png" gives an empty text.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

CDesktopServices::SSettings CDesktopServices::DefaultSettings() {
  SSettings settings;
  if (const char* browser = std::getenv("HURUFALL_BROWSER")) {
    if (*browser) settings.m_sBrowser = browser;
  }
  settings.m_fVideoReadyDelay = NumberFromEnvironment("HURUFALL_VIDEO_DELAY", settings.m_fVideoReadyDelay, 0.0f, 600.0f);
  return settings;
}

CDesktopServices::CDesktopServices(const SSettings& settings)
    : m_sSettings(settings),
      m_cVideo(settings.m_fVideoReadyDelay),
      m_cFacebook(settings.m_fLoginTimeout, [this](const std::string& text) { Notice(text); }) {}

CDesktopServices::~CDesktopServices() {
  // ReapBrowser does not wait, so a browser that is still open neither delays this nor gets
  // closed.
  for (pid_t pid : m_vBrowsers) ReapBrowser(pid);
}

void CDesktopServices::Install(const SSettings& settings) {
  Uninstall();
  g_pServices = new CDesktopServices(settings);
  // A new object starts unscripted, so the remembered switch is applied before its first step.
  g_pServices->SetScripted(g_bScripted);
  engine::Director::getInstance()->getScheduler()->scheduleUpdate(g_pServices, kStepPriority, false,
                                                                  [](float dt) {
                                                                    // The step looks the object up through the global
                                                                    // instead of capturing it, so it does nothing once
                                                                    // Uninstall has cleared the pointer.
                                                                    if (g_pServices) g_pServices->Step(dt);
                                                                  });
  engine::log("[host] desktop services installed");
}

void CDesktopServices::Uninstall() {
  if (!g_pServices) return;
  CDesktopServices* services = g_pServices;
  // Cleared first, so from here on Route answers null. The object itself goes only with the last
  // release, which comes later when Uninstall is called from inside Step.
  g_pServices = nullptr;
  // Peeking avoids creating a Director just to unschedule from it when the program is shutting
  // down.
  if (engine::Director* director = engine::Director::peekInstance()) {
    director->getScheduler()->unscheduleAllForTarget(services);
  }
  services->release();
}

CDesktopServices* CDesktopServices::Get() { return g_pServices; }

CDesktopServices* CDesktopServices::Route(const char* bridge, const char* method, const std::string& detail) {
  if (!g_pServices) return nullptr;
  if (method) {
    if (detail.empty()) {
      std::fprintf(stderr, "[host] %s.%s\n", bridge, method);
    } else {
      // The detail is written as it is given, so a caller must not pass a token in it.
      std::fprintf(stderr, "[host] %s.%s %s\n", bridge, method, detail.c_str());
    }
  }
  return g_pServices;
}

void CDesktopServices::SetScripted(bool scripted) {
  m_bScripted = scripted;
  m_cVideo.SetScripted(scripted);
  m_cFacebook.SetScripted(scripted);
}

bool CDesktopServices::Inject(const std::string& event, std::string* error) {
  // Written before the event is tried, so a refused event shows in the log too.
  std::fprintf(stderr, "[host] event %s\n", event.c_str());
  if (event == "video-ready") return m_cVideo.InjectReady(error);
  if (event == "video-start") return m_cVideo.InjectStart(error);
  if (event == "video-reward") return m_cVideo.InjectReward(error);
  if (event == "video-close") return m_cVideo.InjectClose(error);
  if (event == "login-ok") return m_cFacebook.InjectOk(error);
  if (event == "login-cancel") return m_cFacebook.InjectCancel(error);
  if (event == "login-fail") return m_cFacebook.InjectFail(error);
  if (error) {
    *error = "unknown host event \"" + event +
             "\" (video-ready, video-start, video-reward, video-close, login-ok, login-cancel, login-fail)";
  }
  return false;
}

void CDesktopServices::ShowRewardedVideo() {
  // Must be read before Show, which moves a ready video to Showing and makes IsReady false. The
  // notice then appears only when a video really begins.
  const bool ready = m_cVideo.IsReady();
  m_cVideo.Show();
  if (ready) Notice(kVideoNotice);
}

void CDesktopServices::FacebookOpenInviteDialog() { Notice(kNoInvites); }

// ---- Play Games ---------------------------------------------------------------------------------

void CDesktopServices::GamesSignIn() {
  // The flag changes at once, while the game hears of it on the next step; between the two,
  // GamesIsSignedIn is already true.
  m_bGamesSignedIn = true;
  Post([] { GameCenterXHost::GameCenterOnSignIn(true); });
}

void CDesktopServices::GamesSignOut() {
  m_bGamesSignedIn = false;
  Post([] { GameCenterXHost::GameCenterOnSignOut(true); });
}

void CDesktopServices::GamesReSignIn() {
  // Asks the game's own record of the sign-in, not m_bGamesSignedIn, and does nothing when the
  // game was not signed in.
  if (GameCenterXHost::isGameCenterSignedIn()) GamesSignIn();
}

void CDesktopServices::GamesSubmitScore(const std::string& leaderboardId, int score) {
  auto it = m_mBestScores.find(leaderboardId);
  // Only a higher score replaces the stored one: 120, 90, 150 leaves 150. The first score of a
  // leaderboard is stored even when it is zero or negative.
  if (it == m_mBestScores.end() || score > it->second) m_mBestScores[leaderboardId] = score;
}

void CDesktopServices::GamesUnlock(const std::string& achievementId) {
  // Each id is kept once, because GamesDisplayAchievements shows the size of this list as the
  // count.
  if (std::find(m_vUnlocked.begin(), m_vUnlocked.end(), achievementId) == m_vUnlocked.end()) {
    m_vUnlocked.push_back(achievementId);
  }
}

int CDesktopServices::GamesBestScore(const std::string& leaderboardId) const {
  auto it = m_mBestScores.find(leaderboardId);
  return it == m_mBestScores.end() ? 0 : it->second;
}

void CDesktopServices::GamesDisplayLeaderboard(const std::string& leaderboardId) {
  char text[96];
  std::snprintf(text, sizeof text, "Papan peringkat: skor terbaikmu %d", GamesBestScore(leaderboardId));
  Notice(text);
}

void CDesktopServices::GamesDisplayAchievements() {
  char text[96];
  std::snprintf(text, sizeof text, "Pencapaian terbuka: %zu", m_vUnlocked.size());
  Notice(text);
}

// ---- sharing and pages --------------------------------------------------------------------------

std::string CDesktopServices::ShareScore(const std::string& text) {
  const std::string picture = ViralXHost::getScreenShotPanelScore();
  const std::string folder = FolderOf(picture);
  // A picture path without a slash gives an empty folder and ends here, before anything is
  // written.
  if (folder.empty() || !MakeDirectoryRecursive(folder)) {
    engine::log("[host] ViralX: cannot make the share folder %s", folder.c_str());
    Notice("Skor tidak bisa disimpan.");
    return std::string();
  }
  // The text goes beside the picture; with no pixels to capture (headless) it is the card itself.
  const std::string card = folder + "panel_score.txt";
  {
    std::ofstream out(card, std::ios::binary | std::ios::trunc);
    out << text << '\n';
    if (!out.good()) {
      Notice("Skor tidak bisa disimpan.");
      return std::string();
    }
  }
  std::string written = card;
  // The capture function may be unset; then, as when it returns false, the card's path is the
  // answer.
  if (m_sSettings.m_fnCapture && m_sSettings.m_fnCapture(picture)) written = picture;
  engine::log("[host] ViralX: shared to %s", written.c_str());
  Notice(std::string(kShareWritten) + "\n" + written);
  return written;
}

bool CDesktopServices::OpenWebAddress(const std::string& address) {
  // Checked before the scripted branch, so a scripted session sees the same refusals as a played
  // one.
  if (!IsBrowsableAddress(address)) {
    engine::log("[host] ViralX: refused to open an address that is not http or https");
    Notice(kNotWebAddress);
    return false;
  }
  if (m_bScripted) {
    // A scripted session (a test run, often) opens no window on the machine it runs on.
    std::fprintf(stderr, "[host] browser not started for %s (scripted session)\n", address.c_str());
    Notice(std::string(kOpening) + "\n" + address);
    return true;
  }
  const pid_t pid = StartBrowser(m_sSettings.m_sBrowser, address);
  if (pid < 0) {
    Notice(kBrowserFailed);
    return false;
  }
  // Kept so that Step can collect the process once it ends.
  m_vBrowsers.push_back(pid);
  Notice(std::string(kOpening) + "\n" + address);
  return true;
}

void CDesktopServices::Notice(const std::string& text) {
  std::string line = text;
  // The log keeps one line for each notice, so line breaks become spaces there; the player's text
  // keeps them.
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
  std::fprintf(stderr, "[host] notice: %s\n", line.c_str());
  if (m_sSettings.m_fnNotice) m_sSettings.m_fnNotice(text);
}

// ---- frame step ---------------------------------------------------------------------------------

void CDesktopServices::Post(std::function<void()> work) { m_vPosted.push_back(std::move(work)); }

void CDesktopServices::Step(float dt) {
  retain();  // an answer may uninstall the services
  std::vector<std::function<void()>> posted;
  // The list is emptied by the swap before any answer runs. An answer that posts more work
  // therefore adds to the next frame's list and does not disturb this loop.
  posted.swap(m_vPosted);
  for (auto& work : posted) work();
  m_cVideo.Advance(dt);
  m_cFacebook.Advance(dt);
  // ReapBrowser serves as the test for removal: it collects an ended process and returns true,
  // which drops the pid; running ones stay for the next frame.
  m_vBrowsers.erase(std::remove_if(m_vBrowsers.begin(), m_vBrowsers.end(), ReapBrowser), m_vBrowsers.end());
  release();
}

bool DesktopServicesInject(const std::string& event, std::string* error) {
  CDesktopServices* services = CDesktopServices::Get();
  if (!services) {
    if (error) *error = "the desktop services are not running (the game runs another host)";
    return false;
  }
  return services->Inject(event, error);
}

void SetDesktopServicesScripted(bool scripted) {
  // Stored even when no services exist, so that Install can apply it later.
  g_bScripted = scripted;
  if (CDesktopServices* services = CDesktopServices::Get()) services->SetScripted(scripted);
}
