// The flying bolts as the character code uses them before the bolt system
// runs them: a small pool of live bolts that Bolt_Fire fills from a bolt type
// and Bolt_Explode ends, the query for a shooter's live bolt of a type, the
// path test (a hook; nothing blocks without one) and the game's active aiming
// routine (a hook; the character's heading without one). The bolt system
// moves and ages the bolts and calls their behaviours; until it exists the
// callers (and tests) do. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// Bolt::behaviour bits.
enum : uint32_t {
    kBoltHoming = 0x1,   // steers after a target
    kBoltTorpedo = 0x2,  // a torpedo: its stock follows it
    kBoltStopped = 0x4,  // no longer moves
};

struct Bolt {
    GameObject* owner;  // who fired it; null none
    QoVec position;
    QoVec prevPosition;
    QoVec velocity;
    QoVec direction;  // unit vector of the velocity
    float age;        // seconds since it was fired
    float speed;
    float endTime;  // the age at which it ends
    float length;
    QoMtx matrix;
    uint32_t behaviour;  // kBolt... bits
    int32_t type;        // its bolt type index
    uint8_t live;
    uint32_t flags;   // kBoltFlag... bits
    QoVec points[4];  // its swept points this frame: three from the first, one from the second
    // The object index of the level object it hit (ZuboSpecial_GetHitIndex),
    // -1 none.
    int32_t hitObject = -1;
};

// Bolt::flags bits.
enum : uint32_t {
    kBoltFlagSinglePoint = 0x200,  // the swept path is the one point points[1]
    kBoltFlagHitsGizmos = 0x800,   // the bolt may hit gizmos
};

constexpr int32_t kBoltPoolSize = 32;

// Fires a bolt of the type from the position, heading along the matrix's z
// axis at the type's speed, ending after the type's life time. Null when the
// type is missing, has no speed or life time, or the pool is full.
Bolt* Bolt_Fire(GameObject* shooter, const QoVec* position, const QoMtx* matrix, int32_t type,
                int32_t flags);
// A live bolt of the type fired by the shooter; null when none flies.
Bolt* Bolt_FindLive(int32_t type, int32_t unused, const GameObject* shooter, int32_t unused2,
                    int32_t unused3);
// Ends the bolt with its explosion (explode 1) or quietly: it is no longer
// live. Counted in Bolt_Record.
void Bolt_Explode(Bolt* bolt, int32_t explode);
// The bolt-hit event of a bolt that hit a gizmo: not built yet, noted in the
// seam log.
void Bolt_HitEventCallback(Bolt* bolt);
// Non-zero when the bolt's path ahead over `distance` along its matrix is
// blocked (Bolt_PathHook; 0 without it).
int32_t Bolt_PathBlocked(Bolt* bolt, float distance);
extern int32_t (*Bolt_PathHook)(Bolt* bolt, float distance);
// The game's active aiming routine: the 16-bit yaw a launch from the
// character takes; a non-null point receives the aimed point. Without a hook
// the character's heading (and its position).
uint16_t Bolt_ActiveAim(GameObject* character, QoVec* outPoint, int32_t flags);
extern uint16_t (*Bolt_AimHook)(GameObject* character, QoVec* outPoint, int32_t flags);

struct BoltRecord {
    int32_t fired;
    int32_t explosions;
    int32_t quietEnds;
    Bolt* lastEnded;
};
extern BoltRecord Bolt_Record;
extern Bolt Bolt_Pool[kBoltPoolSize];
// Every bolt ended at once, no end behaviour run (the level goes).
void Bolt_ClearPool();

// Among the live bolts of the type key (-1 any) fired by the shooter (null
// any) whose type has no flags or shares a bit with maskA (maskB names the
// types' second flag word, which no type has yet): with a point the nearest
// within squared distance 1,000,000, without one the first; null when none.
Bolt* Bolts_FindNearest(int32_t key, const QoVec* point, const GameObject* shooter, uint32_t maskA,
                        uint32_t maskB);

void DartsResetForTests();
