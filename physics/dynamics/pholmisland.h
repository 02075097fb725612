// PholmIsland: a set of entities connected through entity pairs and joints,
// solved together. The record and its flag bits; an island is solved only
// while its awake flag is set.
#pragma once

#include <cstdint>

class Entity;
class Joint;
class EntityPair;

enum : uint16_t {
    kPholmIslandAwake = 0x1,
    kPholmIslandHalfSteps = 0x2,  // solved twice with half the step time
    kPholmIslandRebuild = 0x4,    // dissolved and re-formed at the next rebuild
    kPholmIslandImpact = 0x8,
};

class PholmIsland {
public:
    bool IsAwake() const { return (flags & kPholmIslandAwake) != 0; }
    void SetAwake() { flags = uint16_t(flags | kPholmIslandAwake); }

    PholmIsland* next = nullptr;  // the world's island list
    PholmIsland* prev = nullptr;
    Entity* entities = nullptr;  // linked through the entities' island links
    Joint* joints = nullptr;
    EntityPair* pairs = nullptr;
    uint16_t flags = 0;
};
