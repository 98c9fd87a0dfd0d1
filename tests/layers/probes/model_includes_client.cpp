// The record does not call the game server.
#include "data/CHeartEconomy.h"
#include "server/CServerAPI.h"
