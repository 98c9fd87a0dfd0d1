// The engine knows nothing above it.
#include "engine/scene/Node.h"
#include "data/CCommonUserData.h"
