// The shared things scene of the permanent data: the models the game finds
// by name whatever level is loaded (the target markers, the shop's shield
// base and heart, ...), kept in ThingsScene (game/flow/GameTopLevel.h).
#pragma once

#include <cstdint>

// The things scene's file.
extern const char* const kThingsSceneFile;

// Loads the things scene into the permanent arena [*cursor, *end) on a
// 16-byte boundary and makes it ThingsScene. Without the file, or when it is
// damaged or does not fit, ThingsScene stays null (warned), the cursor is
// where it was, and the look-ups by name find nothing.
void LoadThingsScene(uintptr_t* cursor, uintptr_t* end);
