// The live instances of particle types: the places where emitters of a type
// run now, for the game's tests of "is a character near an emitter of this
// type". Emitter code adds an instance when it starts one at a fixed place
// and removes it when it stops; at most kLiveEmitterSlots run at once.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

constexpr int32_t kLiveEmitterSlots = 64;

// Adds a live instance of the type at a point; its handle (0 or more), or -1
// when every slot is taken or the type is negative.
int32_t Particles_AddLiveInstance(int32_t type, const QoVec* position);
// Removes a live instance by its handle; nothing for an unknown handle.
void Particles_RemoveLiveInstance(int32_t handle);
// The number of live instances of the type.
int32_t Particles_LiveInstanceCount(int32_t type);
// The position of the type's index-th live instance (in slot order); false
// when there is none.
bool Particles_LiveInstancePosition(int32_t type, int32_t index, QoVec* out);

void LiveEmittersResetForTests();
