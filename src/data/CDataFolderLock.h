#pragma once
// The data folder belongs to one run of the game at a time: two runs saving the same record
// would each replace the other's rounds. The lock is an exclusive flock on the folder itself
// (no lock file to leave behind or to fail on a read-only folder), held for the life of the
// process and dropped by the system when the process ends, however it ends.
#include <string>

class CDataFolderLock {
 public:
  enum class EResult {
    HELD,            // ours for the rest of the run
    HELD_ELSEWHERE,  // another process has it: this run must not write the player's files
    FAILED,          // the folder could not be made or opened (reason given)
  };

  // Creates the folder when missing (mode 0700, parents too), narrows an existing folder of
  // ours to the player alone (it holds the record with the Facebook token), then takes the lock.
  static EResult Acquire(const std::string& folder, std::string* reason = nullptr);
  // False once Acquire found the folder held by another process.
  static bool ProcessMaySave();
  // Drops the lock and forgets the result; for tests that take it more than once.
  static void Release();
};
