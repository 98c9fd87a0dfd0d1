#include "game/CPuzzleUserData.h"

// The round work fills this class in; these hooks stay as they are (a round is never saved).
void CPuzzleUserData::Establish() {}
void CPuzzleUserData::PrepareToShutdown() {}
int CPuzzleUserData::TrySaveData() { return 0; }
int CPuzzleUserData::TryLoadData() { return 0; }
