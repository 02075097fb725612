// The particle system's table of particle types: an array of type pointers
// and its size. Entry 0 is never a type; empty entries are null.
#pragma once

#include <cstdint>

struct ParticleType;

struct ParticleTypeTable {
    ParticleType** entries;
    int32_t size;
};

extern ParticleTypeTable g_particleTypeTable;
