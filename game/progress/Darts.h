// The bolt record and its pool (run by game/gameplay/Bolts.h), and the
// small services the character code uses on it: the query for a shooter's
// live bolt of a type, the quiet or exploding end Bolt_Explode counts, the
// path test (a hook; nothing blocks without one) and the game's active aiming
// routine (a hook; the character's heading without one). Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct BoltType;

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
    // The flight as the bolt runtime keeps it (game/gameplay/Bolts.h): its
    // type record; the draw matrix (the heading re-aimed along the velocity
    // or a copy) and the one last drawn; where it was fired; where the last
    // terrain probe ended.
    const BoltType* typeRecord = nullptr;
    QoMtx drawMatrix = {};
    QoMtx lastDrawMatrix = {};
    QoVec startPosition = {};
    QoVec probePoint = {};
    float scale = 1.0f;
    float radius = 0.0f;
    float halfLength = 0.0f;
    float probeCountdown = 0.0f;
    float probeLength = 0.0f;
    float groundHeight = 2000000.0f;  // 2,000,000 none
    float waterHeight = 2000000.0f;
    float gravity = 0.0f;
    float offscreenTime = 0.0f;
    uint32_t flags2 = 0;
    uint32_t ownerFlags = 0;
    uint16_t groundAngles[2] = {};
    uint8_t seen = 0;
    uint8_t seenThisFrame = 0;
    uint8_t slot = 0;
    uint8_t surface = 255;  // the surface type of the last probe hit; 255 none
    uint8_t spare = 255;
    QoVec boxMin = {};
    QoVec boxMax = {};
    QoVec hitNormal = {};
    QoVec hitPoint = {};
    int32_t vfxHandle = -1;
    void* hitBody = nullptr;     // the physics body of the last probe hit (an Entity)
    void* pushedBody = nullptr;  // the loose body its surface hit pushed
};

// Bolt::flags bits.
enum : uint32_t {
    kBoltFlagSinglePoint = 0x200,  // the swept path is the one point points[1]
    kBoltFlagHitsGizmos = 0x800,   // the bolt may hit gizmos
};

constexpr int32_t kBoltPoolSize = 32;

// Fires a bolt of the type (game/gameplay/Bolts.h): null when the type is
// missing or has no bolt object.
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

void DartsResetForTests();
