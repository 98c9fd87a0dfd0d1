// The record may not know a screen.
#include "data/CCommonUserData.h"
#include "game/CPuzzleHUD.h"
