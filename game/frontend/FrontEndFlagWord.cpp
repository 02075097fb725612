// The front end's flag word, shared by the wizard, its menus and the
// collections' level tests.
#include "game/frontend/FELevels.h"

constinit uint32_t FrontEndFlags = 0;
