// A screen sees every layer below it.
#include "bridges/AdMobX.h"
#include "data/CCommonUserData.h"
#include "engine/scene/Node.h"
#include "game/CPuzzleHUD.h"
#include "server/CServerAPI.h"
#include "ui/CCustomAction.h"
int main() { return 0; }
