// The physics pre-allocation a level asks for ("PhysicsPreAllocInKiloBytes"):
// the kilobytes are kept as the library's reservation (its use by the
// physics pool is left open); the call notes itself in the seam log.
#pragma once

#include <cstdint>

void Pholm_PreAllocate(int32_t kiloBytes);
// The last reservation in kilobytes (0 none).
extern int32_t Pholm_PreAllocKiloBytes;
