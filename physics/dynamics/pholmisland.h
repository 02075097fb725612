// PholmIsland: a set of entities connected through entity pairs and joints,
// solved together. An island is solved only while its awake flag is set; it
// falls asleep at the end of a solve in which none of its bodies stayed
// awake. Static entities are in no island.
//
// Islands are blocks of the physics pool in the size class of the record,
// linked in the world's island list.
#pragma once

#include <cstddef>
#include <cstdint>

class Entity;
class Joint;
class EntityPair;
class PholmSolver;
class PholmWorld;

enum : uint16_t {
    kPholmIslandAwake = 0x1,
    kPholmIslandHalfSteps = 0x2,  // solved twice with half the step time
    kPholmIslandRebuild = 0x4,    // dissolved and re-formed at the next rebuild
    kPholmIslandImpact = 0x8,     // kept through merges; no pass reads it
};

class PholmIsland {
public:
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    bool IsAwake() const { return (flags & kPholmIslandAwake) != 0; }
    void SetAwake() { flags = uint16_t(flags | kPholmIslandAwake); }
    bool HasHalfSteps() const { return (flags & kPholmIslandHalfSteps) != 0; }
    bool IsEmpty() const { return !entities && !joints && !pairs; }

    // One solve of dt: the pairs collided, the entities' step begun, the rows
    // of the active joints and the pairs solved and read back, the entities'
    // step ended and their proxies moved; the island stays awake while one of
    // its bodies does, else its pairs drop their agents.
    void Solve(PholmWorld* world, float dt);
    // The parts of Solve, so that the world can solve the rows of several
    // islands together: the awake flag cleared, the pairs collided and the
    // entities' step begun (the cloth parts taken in); the rows of the
    // active joints and the pairs added from row firstRow on; and after the
    // solve the results read back from firstRow, the entities' step ended
    // and the island put to sleep when nothing in it stayed awake.
    void BeginSolve(PholmWorld* world, float dt);
    void AddRows(PholmSolver* solver, int32_t firstRow);
    void EndSolve(PholmWorld* world, float dt, int32_t firstRow);
    // The island's solve can share the solver with other islands' solves:
    // it has only rigid bodies, only body pairs, no joints and no half
    // steps, so that its rows touch only its own bodies and adding them
    // again is harmless.
    bool CanShareSolve() const;
    // Moves everything of `other` to the tails of this island's lists, then
    // unlinks `other` from the list at *islandList and frees it.
    void Merge(PholmIsland* other, PholmIsland** islandList);
    // Nothing for a null or static entity or one already here; else the
    // entity is pushed on the entity list, its layer bit 7 gives the island
    // half steps, and unless it is a sleeping body it wakes the island.
    void AddEntity(Entity* entity);
    // Unlinks the entity and clears its island links; null is ignored.
    Entity* RemoveEntity(Entity* entity);
    // Unlinks the pair; null is ignored.
    EntityPair* RemovePair(EntityPair* pair);
    // Wakes the island and every body sharing a pair of it with the entity
    // (and that body's island).
    void WakeNeighbours(const Entity* entity);
    // Wakes every body of the island and the island.
    void WakeAll();
    // Clears the awake flag; every pair drops its agent.
    void Sleep();
    // Deletes every pair; with the flag the island goes back to the pool.
    // Returns the island.
    PholmIsland* Delete(bool freeIsland);

    // Pushes the island at the head of a list, and unlinks it.
    void PushOn(PholmIsland** islandList);
    void UnlinkFrom(PholmIsland** islandList);

    PholmIsland* next = nullptr;  // the world's island list
    PholmIsland* prev = nullptr;
    Entity* entities = nullptr;  // linked through the entities' island links
    Joint* joints = nullptr;
    EntityPair* pairs = nullptr;
    // Set when a pair other than a body pair joined the island; kept until
    // the island is re-formed.
    uint8_t otherPairs = 0;
    uint16_t flags = 0;
};
