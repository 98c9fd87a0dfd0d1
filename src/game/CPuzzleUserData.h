#pragma once
// The round model. Only its lifecycle hooks exist so far; the round work fills in the rest.
// Nothing of a round is ever saved, so the save and load hooks do nothing.
class CPuzzleUserData {
 public:
  CPuzzleUserData() = default;

  void Establish();
  void PrepareToShutdown();
  int TrySaveData();
  int TryLoadData();
};
