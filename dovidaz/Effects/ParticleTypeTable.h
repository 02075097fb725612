// The particle system's table of particle types: an array of type pointers
// and its size. Entry 0 is the template type, never found by name nor
// emitted; entries 1 and up are types or empty (null). Each entry has a
// record of the store at the same index: a new type always takes the store
// record of the entry it is put in.
#pragma once

#include <cstdint>

struct ParticleType;

struct ParticleTypeTable {
    ParticleType** entries;
    int32_t size;
    ParticleType* store = nullptr;  // size records, or null
    int32_t count = 0;              // types in the table, the template included
};

extern ParticleTypeTable g_particleTypeTable;
