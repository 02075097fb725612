// What the on-foot control, the state controls and the type action handlers
// share: the pad lookup, the side-view test, and the ability steps all of
// them call that belong to character code not built yet. Each stand-in
// notes itself in the seam log (davade/qocore/qoseams.h).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct PadInput;

// The pad record that steers the character and its controller owner (the
// character whose pad it is: itself, or the character named by padSource
// when bit 0x2 of its rider byte is set). Null pad for a null character.
PadInput* Char_GetPadAndOwner(GameObject* character, GameObject** owner);
// Whether the character stands in a side-view section of the level.
bool Char_InSideViewSection(const GameObject* character);
// A pending one-frame push (forcedMove x or z not 0) becomes the wanted
// velocity on the ground plane: the push is cleared and the impulse-taken
// bit of followFlags set. False, changing nothing, without one.
bool Char_TakeImpulse(GameObject* character);
// The side-view movement's desired velocity at `speed`: the stick's right
// runs along the side-view axis (against it when the character's camera
// looks from the other side), its up runs up.
QoVec Char_SideViewWanted(const GameObject* character, const PadInput* pad, float speed);

struct CharControlSharedRecord {
    bool sideViewAnswer = false;  // what Char_InSideViewSection answers
};
extern CharControlSharedRecord CharControlShared_Record;
void CharControlSharedResetForTests();
