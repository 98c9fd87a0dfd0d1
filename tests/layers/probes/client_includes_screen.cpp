// The server client knows the record, not the screens.
#include "server/CServerAPI.h"
#include "game/CPanelPaketSoalList.h"
