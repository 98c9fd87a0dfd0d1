/*
 * Collects the names of empty hooks from the shared hook structs, the server client, the keyboard
 * and, if a puzzle screen is running, its parts. It only reads, and an empty list speaks just for
 * the objects alive at the call.
 */
#include "app/CHookAudit.h"

#include "game/RoundTouches.h"
#include "data/CAppDataAccessHelper.h"
#include "data/CCommonUserData.h"
#include "game/CDialogBase.h"
#include "game/CPuzzleBoardLayer.h"
#include "game/CPuzzleHUD.h"
#include "game/CPuzzleRoundResult.h"
#include "game/CPuzzleScene.h"
#include "game/CPuzzleUserData.h"
#include "server/CServerAPI.h"
#include "ui/CCustomKeyboardTTF.h"

namespace {
// Owner "SPuzzleHUDHooks" and member "m_fnX" become "SPuzzleHUDHooks.m_fnX"; an empty list adds
// nothing.
void Add(std::vector<std::string>& out, const char* owner, const std::vector<const char*>& names) {
  for (const char* name : names) out.push_back(std::string(owner) + "." + name);
}
}  // namespace

std::vector<std::string> CHookAudit::UnsetHooks() {
  std::vector<std::string> out;
  Add(out, "SDialogServices", CDialogBase::s_sServices.UnsetHooks());
  Add(out, "SCommonUserDataHooks", CCommonUserData::Hooks().UnsetHooks());
  // Peeking keeps the audit from creating a client merely to inspect it; without one, its two
  // hooks are not reported.
  if (CServerAPI* api = CServerAPI::peekInstance()) {
    if (!api->HasCategoryListChangedHook()) out.push_back("CServerAPI.m_fnCategoryListChanged");
    if (!api->HasAnalyticsHook()) out.push_back("CServerAPI.m_fnAnalytics");
  }
  if (!CPuzzleScene::HasApplyPushTokenHook()) out.push_back("CPuzzleScene.ApplyPushTokenHook");
  if (!CCustomKeyboardTTF::HasCurrentScreenProvider()) out.push_back("CCustomKeyboardTTF.ScreenProvider");
  // On other screens these hooks are skipped, so they need a check during a puzzle screen.
  if (CPuzzleScene* scene = roundtouch::RunningPuzzleScene()) {
    if (CPuzzleBoardLayer* board = scene->GetPuzzleBoardLayer()) Add(out, "SPuzzleBoardHooks", board->m_sHooks.UnsetHooks());
    if (CPuzzleHUD* hud = scene->GetPuzzleHUD()) Add(out, "SPuzzleHUDHooks", hud->m_sHooks.UnsetHooks());
    Add(out, "SRoundResultHooks", scene->GetResultHooks().UnsetHooks());
    CPuzzleUserData* model = CAppDataAccessHelper::m_pcPuzzleUserData;
    if (model && !model->m_fnTutorialPresenter) out.push_back("CPuzzleUserData.m_fnTutorialPresenter");
  }
  return out;
}
