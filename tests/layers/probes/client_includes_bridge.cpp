// The server client reports analytics through a hook.
#include "server/CServerAPI.h"
#include "bridges/AnalyticsX.h"
