// The torpedoes some character types carry: a stock of up to five that
// trail behind the character in a chain, re-arm over time, lock on to a
// target in front of the character and are launched as homing bolts that
// steer after the locked target and explode on reaching it.
//
// The character's torpedoStock points at its TorpedoPacket, taken from a pool
// of 16 (TorpedoPacket_Take) and given back with TorpedoPacket_Release; a
// packet's items drop as pickups when the character is hit
// (TorpedoPacket_DropItems), and where its bolts hit is recorded in it. The
// per-character control code calls Torpedo_UpdateStock every frame and
// Torpedo_Launch from the firing animation; the level logic installs
// Torpedo_UpdateHoming, Torpedo_UpdateFlight and Torpedo_End as behaviours
// of the bolts; the character draw calls Torpedo_DrawStock. Main thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct Bolt;
struct GameObject;
struct WorldInfo;

constexpr int32_t kTorpedoSlots = 5;

// TorpedoPacket::flags bits.
enum : uint8_t {
    kTorpedoPacketTaken = 0x01,  // the pool slot is taken (all a resolved bolt end leaves)
    kTorpedoInFlight = 0x02,     // a torpedo of this stock is flying
    kTorpedoLockedOn = 0x04,     // the flying torpedo has locked on
    // A first impact of the owner's bolt is recorded (the flying torpedo is
    // to bounce off bounceNormal); a further impact came after it (the
    // bounce is under way).
    kTorpedoBouncePending = 0x08,
    kTorpedoBouncing = 0x10,
    kTorpedoHandsOver = 0x20,  // the items can be stolen: handed to players who come near
};

// Target kinds.
enum : int32_t {
    kTorpedoTargetNone = 0,
    kTorpedoTargetBlowUp = 1,     // a blow-up gizmo (GizmoBase)
    kTorpedoTargetGizmo = 2,      // a gizmo of the second target kind (GizmoBase)
    kTorpedoTargetObject = 3,     // a placed object (TorpedoObjectTarget)
    kTorpedoTargetCharacter = 4,  // a character (GameObject)
};

// A placed object as the torpedoes read it.
struct TorpedoObjectTarget {
    QoVec position;
    float radius;
};

struct TorpedoPacket {
    uint8_t count;     // first: the torpedoes carried, 0 to 5
    uint8_t flags;     // kTorpedo... bits
    uint8_t fired;     // the impact count (0 or 1); cleared by a launch request
    uint8_t fresh;     // set on a torpedo handed over, cleared once the re-arm interval passed
    float armTime;     // seconds since the last torpedo was added
    float bounceTime;  // the impact timer: seconds since the bounce began
    float passOnTime;  // while above 0 the character receives no torpedoes
    uint32_t yaw[kTorpedoSlots];    // 16-bit angles of each carried torpedo
    uint32_t pitch[kTorpedoSlots];  //
    QoVec positions[kTorpedoSlots];
    QoVec bounceNormal;  // where the first impact was recorded
    void* target;        // the locked target, null none; while set no impact is recorded
    int32_t targetKind;
};

// The first state-flag word's firing request bit; the second is
// GameObject::torpedoFiring.
constexpr uint32_t kCharState1TorpedoFire = 0x20000000u;
// The context row bit that lets a launch request through.
constexpr uint32_t kCtxFlagTorpedoFire = 0x20;
// The context row bit that keeps a character out of the target search.
constexpr uint32_t kCtxFlagNoTorpedoTarget = 0x8000;

// Torpedoes added no closer than this (seconds); the lock firms up to this.
constexpr float kTorpedoArmTime = 0.4f;
constexpr float kTorpedoLockMax = 0.25f;
// A bolt older than this explodes; its end then counts as a miss.
constexpr float kTorpedoMaxAge = 10.0f;
constexpr int32_t kTorpedoLaunchSound = 222;
constexpr int32_t kTorpedoHitRumbleTicks = 2;  // as an explosion's

// ---- The pool ----
constexpr int32_t kTorpedoPacketRecords = 16;
// The pool's slots, all zeroed (free), made by the permanent data load; the
// arena words are not used (the pool has its own block).
void TorpedoPackets_InitPerm(uintptr_t* cursor, uintptr_t* end);
// The first free packet (kTorpedoPacketTaken clear), now marked taken and
// otherwise as the last release left it (zeroed); null when all 16 are
// taken.
TorpedoPacket* TorpedoPacket_Take();
// Hands back the packet whose pointer is at `stock`, zeroed (one outside the
// pool is only let go), and clears the pointer. Null does nothing.
void TorpedoPacket_Release(void** stock);
// Every packet zeroed, free again.
void TorpedoPacket_ClearPool();
// The packet of the character in the record's shooter word (a bolt's
// owner); null when the record names none.
TorpedoPacket* TorpedoPacket_OfOwner(const Bolt* record);
// Spawns one pickup for each of the last `count` stored items (the most
// recent first, at its position) and takes them off the count; a count
// above the stored count drops them all, a count of 0 or less none. Null
// does nothing.
void TorpedoPacket_DropItems(TorpedoPacket* packet, int32_t count);
// The most items the character's packet may hold: its type's item capacity
// byte (at most the five slots); 3 for no character (or one without type
// data).
int32_t TorpedoPacket_Capacity(const GameObject* character);
// Every stock's locked gizmo target (kinds 1 and 2) dropped: the gizmo set
// is reset or destroyed.
void TorpedoPacket_DropGizmoTargets();

// ---- The game's settings (start-up) ----
extern int32_t Torpedo_CheatIndex;          // the torpedo cheat's list index, -1 none
extern int32_t Torpedo_TrailParticle;       // the chain's trail particles, -1 none
extern int32_t Torpedo_BounceParticle;      // particles of a bounce, -1 none
extern QoHSpecial Torpedo_FallbackSpecial;  // drawn without a bolt type when it exists
// What a hit does to a target of a kind: given the bolt's position and the
// shooter's player index (-1 none). Null: nothing.
extern void (*Torpedo_HitHook)(void* target, int32_t kind, const QoVec* position,
                               int32_t playerIndex);
// How a carried torpedo's special is drawn (QoSpecialDraw).
extern int32_t (*Torpedo_DrawSpecial)(const QoHSpecial* handle, const QoMtx* matrix,
                                      uint32_t flags);

// ---- Per frame ----
// The stock's frame: reload, in-flight state, a launch request (fire
// non-zero; the reload time is the time until the next), the capacity trim,
// re-arming, the chain, the target search, the lock and its "X" marker.
// Nothing for a character without a stock or while Game_ControlMode is 1.
void Torpedo_UpdateStock(GameObject* character, int32_t fire, float reloadTime);
// Launches the top torpedo as a homing bolt; 0 when no bolt was fired.
int32_t Torpedo_Launch(GameObject* character);
// The carried torpedoes' positions and angles, their trail and the hand-over
// of one torpedo a frame to a player who comes near.
void Torpedo_UpdateChain(GameObject* character);
// Draws the carried torpedoes; the number drawn.
int32_t Torpedo_DrawStock(GameObject* character);

// ---- Targets and bolts ----
// The best target from `origin` within the range (squared) for the shooter:
// blow-up gizmos (players only), and outside the boss-fight mode characters
// and gizmos of the second target kind. Null with kind 0 when none.
void* Torpedo_FindTarget(WorldInfo* world, const QoVec* origin, float rangeSqr, int32_t* outKind,
                         GameObject* shooter);
// The point and radius of a target of a kind; false for no target or an
// unknown kind.
bool Torpedo_TargetPoint(void* target, int32_t kind, QoVec* outPosition, float* outRadius);
// The homing steering of one bolt frame.
void Torpedo_Steer(Bolt* bolt, TorpedoPacket* stock);
// Bolt behaviours: steering, then the previous position kept; the flight
// with its explosion, bounce and age limit; the bolt's end.
void Torpedo_UpdateHoming(Bolt* bolt);
void Torpedo_UpdateFlight(Bolt* bolt);
void Torpedo_ResolveHit(TorpedoPacket* stock, Bolt* bolt);
void Torpedo_End(Bolt* bolt);

// ---- The registration list ----
// A record the game registers: its 1-based index goes to *index, its key
// is read through key. The list ends with a null name; this game's is empty.
struct TorpedoRegistration {
    const char* name;
    uint8_t* index;
    const uint16_t* key;
    uint16_t id;
};
extern const TorpedoRegistration* Torpedo_Registrations;
// Numbers the records; their count (0 for this game's empty list).
int32_t Torpedo_RegisterAll();

void TorpedoResetForTests();
