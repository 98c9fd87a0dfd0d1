#pragma once
// Things the player must be told about their saved progress, in words a player understands:
// the data layer posts them where it finds the trouble, and the notice strip on screen
// (CPlayerNoticeLayer) shows each in turn. Each kind is posted at most once per run, so a save
// that fails at every save point says so once.
#include <string>
#include <vector>

enum class K_PLAYER_NOTICE {
  SAVE_UNREADABLE,   // the save file is there but cannot be read: kept, and nothing is saved
  SAVE_DAMAGED,      // the save file was damaged: a copy is kept and a new record begins
  OTHER_INSTANCE,    // another run of the game uses the data folder: nothing is saved here
  SAVE_FAILED,       // a save did not reach the disk
};

class CPlayerNotices {
 public:
  // Queues the notice unless this kind was posted before in this run.
  static void Post(K_PLAYER_NOTICE notice);
  // The oldest notice not yet shown, or false when none waits.
  static bool TakeNext(K_PLAYER_NOTICE& notice);
  static bool WasPosted(K_PLAYER_NOTICE notice);
  static const char* Text(K_PLAYER_NOTICE notice);
  // Tests start each case with no notices.
  static void Reset();

 private:
  static std::vector<K_PLAYER_NOTICE>& Posted();
  static std::vector<K_PLAYER_NOTICE>& Waiting();
};
