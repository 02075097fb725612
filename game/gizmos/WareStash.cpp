#include "game/gizmos/WareStash.h"

// Bodies still to come.

void GizItemPlacement::Serialise(EdStream*) {}
