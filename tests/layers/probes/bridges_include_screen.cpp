// A bridge does not drive a screen.
#include "bridges/AdMobX.h"
#include "game/CPuzzleHUD.h"
