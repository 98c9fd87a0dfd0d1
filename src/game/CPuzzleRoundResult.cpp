/*
 * Settles one finished round into the player's record and reports it. SettleRound takes the score
 * from the round model, turns it into stars, and uses those first for the pack's best and then for
 * experience, level and hearts. Coins and the save come after all of these changes, and the board
 * and scene are told last. The helpers above it pass news on to the hooks in SRoundResultHooks.
 */
#include "game/CPuzzleRoundResult.h"
#include "ui/HookList.h"

#include <cstdint>
#include <cstdio>

#include "data/CBuildConfig.h"
#include "data/CCommonUserData.h"
#include "data/Utilities.h"
#include "engine/base/Log.h"
#include "game/CPuzzleBoardLayer.h"
#include "game/CPuzzleUserData.h"

namespace {
void Unlock(const SRoundResultHooks& hooks, CPuzzleRoundResult::K_ACHIEVEMENT which) {
  const std::vector<std::string>& ids = CBuildConfig::Get().GpgsAchievementIds();
  // The enum value is the index into the configured list, so a short list or a blank entry ends in
  // a log line and no unlock.
  if (static_cast<size_t>(which) >= ids.size() || ids[which].empty()) {
    engine::log("[CPuzzleRoundResult] no achievement id configured for slot %d", static_cast<int>(which));
    return;
  }
  if (hooks.m_fnUnlockAchievement) hooks.m_fnUnlockAchievement(ids[which]);
}

void SendItem(const CCommonUserData& record, const SRoundResultHooks& hooks, int category, int type,
              const std::string& value) {
  // A player id of 0 sends nothing to the server; the record itself is still changed by the
  // caller.
  if (record.GetPlayerID() != 0 && hooks.m_fnUpdateItemUser) hooks.m_fnUpdateItemUser(category, type, value);
}

std::string Json(const char* format, int a, int b = 0) {
  // The longest format used here needs 45 bytes with two 11-character numbers. Formats with one
  // number ignore the spare b, which printf allows.
  char text[96];
  std::snprintf(text, sizeof(text), format, a, b);
  return text;
}
}  // namespace

int CPuzzleRoundResult::StarsForScore(int score) {
  int stars = 0;
  // Thresholds are inclusive: 149 gives one star, 150 gives two, and 300 or more gives three.
  for (int threshold : STAR_SCORES) {
    if (score >= threshold) ++stars;
  }
  return stars;
}

void CPuzzleRoundResult::SettleRound(CCommonUserData& record, CPuzzleUserData& model, CPuzzleBoardLayer* board,
                                     const SRoundResultHooks& hooks, float delay) {
  const int pack = model.m_iPaketSoalID;
  // Numbers that fail their in-memory check read as 0 here, so a poked score pays nothing.
  const int score = model.m_sActiveData.GetScore();
  record.m_iLastScore = score;

  const int stars = StarsForScore(score);
  // The experience gain is looked up by star count, so a score of 150 reads "ExpGain2" and a round
  // without stars reads "ExpGain0".
  const int gain = record.m_mData["ExpGain" + std::to_string(stars)].asInt();
  record.m_iLastStars = stars;

  const int best = record.PaketSoalScoreGet(pack);
  record.m_iLastBestScore = best;
  // Equalling the best is not a new best, so a tie submits and stores nothing for the pack.
  record.m_bLastNewBest = best < score;
  if (record.m_bLastNewBest) {
    // The stored stars always belong to the best score.
    record.PaketSoalScoreSet(pack, score);
    record.PaketSoalStarSet(pack, stars);
    if (hooks.m_fnSubmitScore) hooks.m_fnSubmitScore(CBuildConfig::Get().GpgsLeaderboardId(), record.PaketSoalTotalScoreGet());
    if (stars == 3) Unlock(hooks, K_ACHIEVEMENT_THREE_STARS);
    // Read after the new stars are stored, so this round counts towards the thirty.
    if (record.PaketSoalTotalStarGet() > 29) Unlock(hooks, K_ACHIEVEMENT_THIRTY_STARS);
    SendItem(record, hooks, pack, 1, Json("{\"score\":\"%d\",\"star\":\"%d\"}", score, stars));
  }

  const int oldExp = record.m_mData["PlayerExp"].asInt();
  // Added in 64 bits, so a sum past the int range is held at INT32_MAX instead of overflowing.
  const long long sum = static_cast<long long>(oldExp) + gain;
  const int newExp = sum > INT32_MAX ? INT32_MAX : static_cast<int>(sum);
  record.m_mData["PlayerExp"] = newExp;
  SendItem(record, hooks, 0, 3, Json("{\"experience\":\"%d\"}", newExp));

  const int before = record.GetLevelFromExp(oldExp);
  const int after = record.GetLevelFromExp(newExp);
  record.m_bLevelUp = before != after;
  if (record.m_bLevelUp) {
    record.m_iLevelBefore = before;
    record.m_iLevelAfter = after;
    const int now = GetCurrentDateTime();
    // A heart time still in the future is left alone; otherwise it is moved back to exactly the
    // full-heart age.
    if (now >= record.GetPlayerHeartTime()) {
      const int heartTime = now - FULL_HEART_AGE;
      record.m_mData["PlayerHeartTime"] = heartTime;
      SendItem(record, hooks, 0, 4, Json("{\"heart\":\"%d\"}", heartTime));
    }
  }
  record.SetPlayerLevel(after);
  if (after == 3) Unlock(hooks, K_ACHIEVEMENT_LEVEL_3);
  if (after == 10) Unlock(hooks, K_ACHIEVEMENT_LEVEL_10);

  record.ModifyPlayerCoin(model.m_sActiveData.GetCoin());
  // Saved after the last change to the record and before the fade and the panel, which only
  // present the result.
  record.SaveData();

  if (board) board->FadeOutForGameOver(delay);
  if (hooks.m_fnScenePokeGameOver) hooks.m_fnScenePokeGameOver(delay);
}

std::vector<const char*> SRoundResultHooks::UnsetHooks() const {
  HF_EVERY_HOOK_LISTED(SRoundResultHooks, 4);
  std::vector<const char*> out;
  HF_NOTE_UNSET_HOOK(out, *this, m_fnUpdateItemUser);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnSubmitScore);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnUnlockAchievement);
  HF_NOTE_UNSET_HOOK(out, *this, m_fnScenePokeGameOver);
  return out;
}
