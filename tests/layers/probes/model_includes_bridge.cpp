// The record reaches the host services through its hooks only.
#include "data/CCommonUserData.h"
#include "bridges/AdMobX.h"
