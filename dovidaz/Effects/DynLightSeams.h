// The game's dynamic lights as the character code switches them before the
// level lighting keeps them: no light exists yet. Each switch notes its call
// in the seam log (davade/qocore/qoseams.h) and is kept in DynLight_Record.
#pragma once

#include <cstdint>

// Switches the light on or off; whether it was on (never yet). A negative
// handle is no light: nothing happens and nothing is noted.
int32_t DynLight_SetOn(int32_t light, int32_t on);

struct DynLightRecord {
    int32_t switches = 0;
    int32_t light = -1;  // the last light switched
    int32_t on = -1;     // and how
};
extern DynLightRecord DynLight_Record;

void DynLightSeamsResetForTests();
