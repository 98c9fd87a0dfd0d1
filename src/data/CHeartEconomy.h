#pragma once
// The heart economy on the player record: the regenerating stock (one heart every 2100 s, at most
// 30, counted from the origin "PlayerHeartTime"), the bonus hearts beyond it, spending a heart on
// a round, trading coins for hearts, and what the title screen's heart counter shows.
//
// Every function takes the clock as an argument so callers pass GetCurrentDateTime() and tests
// pass any moment. Changes of hearts and coins are mirrored to the game server when the player
// has an id; bonus hearts never are.
#include <string>

class CCommonUserData;

// The heart counter's state, recomputed from the record and the clock.
struct SHeartDisplayState {
  bool m_bHeartRegenerating = false;  // the stock is below 30 and the clock is not behind the origin
  bool m_bHeartFull = false;          // the stock is 30
  bool m_bHeartEmpty = false;         // the stock is 0 (bonus hearts do not count)
  float m_fHeartNextSeconds = 0.0f;   // seconds until the next heart; 0 when full
  std::string m_sLabel;               // what the counter shows: a count, or the countdown when empty
};

// One option of the heart dialog.
struct SHeartTrade {
  int m_iPrice;   // coins
  int m_iHearts;  // hearts received
};

class CHeartEconomy {
 public:
  static constexpr int HEART_SECONDS = 2100;
  static constexpr int STOCK_MAX = 30;
  static constexpr int FULL_AGE = STOCK_MAX * HEART_SECONDS;              // 63000
  static constexpr int ALMOST_FULL_AGE = (STOCK_MAX - 1) * HEART_SECONDS;  // 60900
  // A new player starts one regeneration step beyond a full stock.
  static constexpr int NEW_PLAYER_AGE = (STOCK_MAX + 1) * HEART_SECONDS;  // 65100
  static constexpr int TRADE_COUNT = 5;
  static const SHeartTrade TRADES[TRADE_COUNT];

  // The regenerated stock at `now`: 0 when the clock is behind the origin, else at most 30.
  static int Stock(int origin, int now);
  static int Stock(const CCommonUserData& record, int now);
  // Stock + bonus: the hearts the player sees.
  static int Shown(const CCommonUserData& record, int now);

  // The counter's state from the record and the clock.
  static SHeartDisplayState ComputeDisplay(const CCommonUserData& record, int now);
  // The one-second tick: counts the countdown down while the stock regenerates. Returns false
  // when the caller must recompute the state from the clock (a heart may have arrived).
  static bool AdvanceCountdown(SHeartDisplayState& state, float seconds);

  enum class ERoundStart {
    NoHeart,      // the stock is empty: the heart dialog opens instead, bonus hearts or not
    BonusSpent,   // one bonus heart went
    StockSpent,   // one regenerating heart went (and was sent)
    NothingSpent  // the clock is behind the origin and no bonus is held
  };
  // Pays for a round. `heartEmpty` is the title counter's m_bHeartEmpty. Saves nothing: the round
  // start saves the record.
  static ERoundStart SpendForRound(CCommonUserData& record, bool heartEmpty, int now);

  // Trades coins for option `option`'s hearts and saves the record. False, with nothing changed,
  // sent or saved, when the option is unknown or the coins do not reach its price.
  static bool Trade(CCommonUserData& record, int option, int now);

  // Every write of the origin goes through these. The origin of a new player at `now`; the stock
  // filled (a level-up); one heart given (the heart tile moves the origin one step back); the
  // origin as the game server holds it. Each returns the origin written.
  static int NewPlayerOrigin(int now);
  static int FillStock(CCommonUserData& record, int now);
  static int GiveOneHeart(CCommonUserData& record);
  static int SetOrigin(CCommonUserData& record, int origin);

  // The item messages of a heart and a coin change (only when the player has an id).
  static void SendHearts(const CCommonUserData& record);
  static void SendCoins(const CCommonUserData& record);
};
