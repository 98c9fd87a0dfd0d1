// Nothing below the app knows what it wires.
#include "data/CCommonUserData.h"
#include "app/CGameApplication.h"
