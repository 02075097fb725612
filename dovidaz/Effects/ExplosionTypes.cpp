/*
 * Starts and resets the shared type numbers at -1, the mark for none.
 */
#include "dovidaz/Effects/ExplosionTypes.h"

constinit int32_t Particles_ExplosionTypes[kExplosionTypeCount] = {-1, -1, -1};
constinit int32_t Particles_SparkType = -1;

void ExplosionTypes_Reset() {
    for (int32_t& t : Particles_ExplosionTypes)
        t = -1;
    Particles_SparkType = -1;
}
