// A screen does not reach into the composition root.
#include "game/CPuzzleScene.h"
#include "app/CGameApplication.h"
