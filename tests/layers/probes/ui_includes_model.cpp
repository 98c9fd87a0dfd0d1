// The UI toolkit sits on the engine alone.
#include "ui/CCustomMesh.h"
#include "data/Utilities.h"
