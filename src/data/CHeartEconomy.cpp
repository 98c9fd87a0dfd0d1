/*
 * Derives the heart stock from a single timestamp instead of counting it: the age of the origin
 * divided by 2100 seconds, capped at 30. Spending a heart therefore moves the origin later, and
 * giving one moves it earlier. Bonus hearts are a separate plain count in the record. Changes to
 * the origin go through SetOrigin, which stores and announces them, while SendHearts and SendCoins
 * are separate steps that the spending and trading paths add. ComputeDisplay turns the same
 * arithmetic into the counter's state, which AdvanceCountdown then ticks between recomputations.
 */
#include "data/CHeartEconomy.h"

#include <algorithm>
#include <cstdint>

#include "data/CCommonUserData.h"
#include "data/Utilities.h"

const SHeartTrade CHeartEconomy::TRADES[CHeartEconomy::TRADE_COUNT] = {
    {70, 5}, {130, 10}, {240, 20}, {340, 30}, {430, 50}};

namespace {
// Seconds since the origin, wide enough that no stored value can overflow the difference.
int64_t Age(int origin, int now) { return static_cast<int64_t>(now) - static_cast<int64_t>(origin); }

// An origin that keeps the stock meaningful in the record's 32-bit field.
int ClampToInt(int64_t value) {
  // Saturates instead of wrapping, so an extreme clock or origin cannot flip the sign of the
  // stored value.
  return static_cast<int>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, value)));
}
}  // namespace

int CHeartEconomy::Stock(int origin, int now) {
  const int64_t age = Age(origin, now);
  // Without this test an origin 2100 seconds or more ahead of the clock would divide to a negative
  // stock. An age of 5000 gives 2 hearts, and 63000 or more gives 30.
  if (age < 0) return 0;
  return static_cast<int>(std::min<int64_t>(STOCK_MAX, age / HEART_SECONDS));
}

int CHeartEconomy::Stock(const CCommonUserData& record, int now) { return Stock(record.GetPlayerHeartTime(), now); }

int CHeartEconomy::Shown(const CCommonUserData& record, int now) {
  return Stock(record, now) + record.GetPlayerHeartBonus();
}

SHeartDisplayState CHeartEconomy::ComputeDisplay(const CCommonUserData& record, int now) {
  SHeartDisplayState state;
  const int bonus = record.GetPlayerHeartBonus();
  const int64_t age = Age(record.GetPlayerHeartTime(), now);
  if (age < 0) {
    // The clock was set back: no flags, so a round can still start (spending a bonus heart if
    // there is one), and the counter shows the bonus alone.
    state.m_sLabel = std::to_string(bonus);
    return state;
  }
  int64_t n = age / HEART_SECONDS;
  if (n >= STOCK_MAX) {
    state.m_fHeartNextSeconds = 0.0f;
    state.m_bHeartFull = true;
    state.m_sLabel = std::to_string(bonus + STOCK_MAX);
    n = STOCK_MAX;
  } else {
    state.m_bHeartRegenerating = true;
    // For an age of 5000 the remainder is 800, so 1300 seconds are left. The result lies between 1
    // and 2100, since a remainder of 0 means a full step is still to come.
    state.m_fHeartNextSeconds = static_cast<float>(HEART_SECONDS - age % HEART_SECONDS);
    state.m_sLabel = std::to_string(static_cast<int>(n) + bonus);
  }
  state.m_bHeartEmpty = (n == 0);
  // With no stock the countdown replaces the count, even while bonus hearts are held.
  if (state.m_bHeartEmpty) state.m_sLabel = TimeToStringMMSS(static_cast<int>(state.m_fHeartNextSeconds));
  return state;
}

bool CHeartEconomy::AdvanceCountdown(SHeartDisplayState& state, float seconds) {
  if (!state.m_bHeartRegenerating) return true;
  state.m_fHeartNextSeconds -= seconds;
  // Only an empty counter with more than a second left can be updated here, because its label is
  // the countdown itself. With hearts in stock the label is a count that depends on the clock, so
  // the caller is sent back to ComputeDisplay on each tick.
  if (state.m_bHeartEmpty && state.m_fHeartNextSeconds > 1.0f) {
    state.m_sLabel = TimeToStringMMSS(static_cast<int>(state.m_fHeartNextSeconds));
    return true;
  }
  return false;
}

CHeartEconomy::ERoundStart CHeartEconomy::SpendForRound(CCommonUserData& record, bool heartEmpty, int now) {
  if (heartEmpty) return ERoundStart::NoHeart;
  // Bonus hearts go before the stock, so the origin and the running countdown stay as they are and
  // no heart message is sent.
  if (record.GetPlayerHeartBonus() > 0) {
    record.ModifyPlayerHeartBonus(-1);
    return ERoundStart::BonusSpent;
  }
  const int origin = record.GetPlayerHeartTime();
  const int64_t age = Age(origin, now);
  if (age < 0) return ERoundStart::NothingSpent;
  if (age < FULL_AGE) {
    // One step later on the origin costs exactly one heart and keeps the progress toward the next:
    // an age of 5000 becomes 2900, so 2 hearts become 1 with 1300 seconds still to wait.
    SetOrigin(record, ClampToInt(static_cast<int64_t>(origin) + HEART_SECONDS));
  } else {
    // A full (or over-full) stock: 29 left and the 30th counting down afresh.
    SetOrigin(record, ClampToInt(static_cast<int64_t>(now) - ALMOST_FULL_AGE));
  }
  SendHearts(record);
  return ERoundStart::StockSpent;
}

bool CHeartEconomy::Trade(CCommonUserData& record, int option, int now) {
  if (option < 0 || option >= TRADE_COUNT) return false;
  const SHeartTrade& trade = TRADES[option];
  if (record.GetPlayerCoin() < trade.m_iPrice) return false;

  record.ModifyPlayerCoin(-trade.m_iPrice);
  SendCoins(record);

  const int64_t age = Age(record.GetPlayerHeartTime(), now);
  if (age < 0) {
    // While the clock is behind the origin the age cannot express hearts, so the bought ones all
    // become bonus hearts and the origin stays.
    record.ModifyPlayerHeartBonus(trade.m_iHearts);
  } else {
    // Time beyond a full stock counts here: the hearts come on top of everything regenerated.
    const int64_t b = age / HEART_SECONDS + trade.m_iHearts;
    // The origin is rebuilt from whole hearts: an age of 5000 plus 5 bought hearts gives b = 7 and
    // an origin 14700 seconds before now.
    SetOrigin(record, ClampToInt(static_cast<int64_t>(now) - HEART_SECONDS * b));
    // Stock reads at most 30, so the excess is paid out as bonus: 28 regenerated and 5 bought make
    // 33, shown as 30 plus 3.
    if (b > STOCK_MAX) record.ModifyPlayerHeartBonus(static_cast<int>(b - STOCK_MAX));
    SendHearts(record);
  }
  record.SaveData();
  return true;
}

// An age of 65100 lies past FULL_AGE, so the first heart taken from the stock goes through the
// full-stock branch of SpendForRound and leaves 29.
int CHeartEconomy::NewPlayerOrigin(int now) { return ClampToInt(static_cast<int64_t>(now) - NEW_PLAYER_AGE); }

int CHeartEconomy::FillStock(CCommonUserData& record, int now) {
  return SetOrigin(record, ClampToInt(static_cast<int64_t>(now) - FULL_AGE));
}

int CHeartEconomy::GiveOneHeart(CCommonUserData& record) {
  // Needs no clock, because the shift adds one step to whatever age there is and keeps partial
  // progress. On a full stock the visible count stays at 30.
  return SetOrigin(record, ClampToInt(static_cast<int64_t>(record.GetPlayerHeartTime()) - HEART_SECONDS));
}

// The value is stored before the announcement, so a listener that reads the record finds the new
// origin. Nothing is sent to the server from here; callers that want that call SendHearts
// afterwards.
int CHeartEconomy::SetOrigin(CCommonUserData& record, int origin) {
  record.m_mData["PlayerHeartTime"] = origin;
  record.Announce(ERecordChange::Hearts);
  return origin;
}

void CHeartEconomy::SendHearts(const CCommonUserData& record) {
  if (record.GetPlayerID() == 0) return;
  // The hook may be unset, and then the change stays local.
  const auto& send = CCommonUserData::Hooks().m_fnSendItemUser;
  if (send) send(4, "{\"heart\":\"" + std::to_string(record.GetPlayerHeartTime()) + "\"}");
}

void CHeartEconomy::SendCoins(const CCommonUserData& record) {
  if (record.GetPlayerID() == 0) return;
  const auto& send = CCommonUserData::Hooks().m_fnSendItemUser;
  if (send) send(5, "{\"coin\":\"" + std::to_string(record.GetPlayerCoin()) + "\"}");
}
