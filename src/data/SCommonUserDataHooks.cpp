/*
 * Lists by name the hooks of the player record that nobody has filled in, so that a caller can see
 * what the wiring left out.
 */
#include "data/SCommonUserDataHooks.h"

#include "data/HookList.h"

std::vector<const char*> SCommonUserDataHooks::UnsetHooks() const {
  // The 18 equals the number of hook members in the struct and of the lines below. A new hook
  // needs its own line here and a higher count, or it would be absent from the result.
  HF_EVERY_HOOK_LISTED(SCommonUserDataHooks, 18);
  std::vector<const char*> out;
  HF_NOTE_UNSET_HOOK(out, *this, m_fnAttachServices);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnDetachServices);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnReportEvent);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnShowRewardedVideo);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnRequestRewardedVideo);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnIsFacebookLoggedIn);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnLogoutFacebook);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnLoginFacebook);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnUnlockAchievement);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnRegisterUser);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnSendItemUser);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnRewardedVideoReady);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnCoinsPaidByVideo);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnContinuePaidByVideo);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnRewardedVideoClosed);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnFacebookLoginStarted);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnFacebookLoginEnded);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnFacebookLoginChanged);
  return out;
}
