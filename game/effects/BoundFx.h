// Particle effects bound to scene specials: the table of special-bound
// effects the particle system keeps (64 entries).
#pragma once

#include "davade/qo3d/qonamedinst.h"

#include <cstdint>

// The index (0 to 63) of the effect bound to the handle's special entry; -1
// when none is bound or the handle is null. No effect is bound yet: the
// table comes with the particle system's level effects.
int32_t SpecialEffects_FindBySpecial(const QoHSpecial* handle);
