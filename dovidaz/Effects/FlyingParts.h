// Flying parts: live thrown objects (pebbles from part spawners, debris,
// coins, thrown pieces). A part moves under gravity, looks ahead for contacts
// with a swept sphere through the collision world, bounces, spins, carries
// particle trails, an attached emitter and a dynamic light, fades in and out
// and dies at the end of its life, at rest (some kinds) or when it has left
// the screen. All of them live in one pool of kFlyingPartSlots records, made
// from spawn descriptors by Parts_Spawn. Main thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Effects/PartKinds.h"

#include <cstdint>

struct FlyingPart;
struct GameObject;  // the game's character record, opaque here
class PholmWorld;
struct RTL_TABLE;
struct QoScene;

constexpr int32_t kFlyingPartSlots = 288;
constexpr float kFlyingPartNoHeight = 2000000.0f;  // no surface plane, no sink height
constexpr int32_t kFlyingPartMaxBodies = 32;
constexpr int32_t kFlyingPartHitSurfaces = 4;

// State flags.
enum : uint32_t {
    kFlyingPartLive = 0x1,
    kFlyingPartAtRest = 0x2,
    kFlyingPartContact = 0x4,
    kFlyingPartLit = 0x8,
    kFlyingPartBodyContact = 0x10,
    kFlyingPartGrowing = 0x20,
    kFlyingPartShrinking = 0x40,
    kFlyingPartSunk = 0x100,
    kFlyingPartDrawn = 0x200,
    kFlyingPartDrawTried = 0x400,
    kFlyingPartTinted = 0x2000,
    kFlyingPartFresh = 0x1800,  // set by Parts_Spawn beside the live bit
};

// Behaviour flags (from the descriptor).
enum : uint32_t {
    kPartDieAtRest = 0x1,
    kPartSecondCallback = 0x2,
    kPartLivesUndrawn = 0x10,
    kPartRandomSpin = 0x80,
    kPartStopAtContact = 0x100,
    kPartProtected = 0x200,
    kPartNoCollision = 0x400,
    kPartFaceVelocity = 0x800,
    kPartHidden = 0x1000,
    kPartOwnsLight = 0x2000,
    kPartAttachedEmitter = 0x20000,
    kPartTrails = 0x40000,
    kPartReportSurface = 0x80000,
    kPartSpinSpeeds = 0x100000,
    kPartEffectsStopAtRest = 0x200000,
    kPartSurfaceBounce = 0x20000000,
    kPartPhysical = 0x40000000,
};

// Collision word bits.
enum : uint32_t {
    kPartBodyNoGroup14 = 0x1,
    kPartNeverReclaimed = 0x2,
    kPartSweepOption = 0x4,
};

// The part system's own kill reason; game code also passes 2 and 6 (6: no
// death effect and the body stays).
constexpr int32_t kFlyingPartKillQuiet = 6;

using FlyingPartHook = void (*)(FlyingPart* part);
using FlyingPartMove = void (*)(FlyingPart* part, float dt);
using FlyingPartKillHook = void (*)(FlyingPart* part, int32_t reason);
using FlyingPartFilter = int32_t (*)(FlyingPart* part);
// The game's own update of a thrown piece, with the height test switch.
using FlyingPartGameUpdate = void (*)(FlyingPart* part, int32_t testHeight);

// The eleven callbacks and words a part carries (and a spawner hands to
// every part it makes).
struct FlyingPartCallbacks {
    FlyingPartHook perFrame;
    FlyingPartMove move;  // replaces the part's own move
    uintptr_t user;
    FlyingPartHook bounce;
    FlyingPartHook perFrame2;  // with kPartSecondCallback
    FlyingPartKillHook kill;
    FlyingPartHook gameTick;  // Parts_RunTickCallbacks
    FlyingPartHook alive;
    FlyingPartHook rest;
    FlyingPartHook reclaim;
    FlyingPartFilter drawFilter;  // false: not drawn
};

// The three directional lights a part may carry in place of the scene's.
struct FlyingPartLighting {
    float directions[3][3];
    float colours[3][3];
};

struct PartSpawnDescriptor {
    const QoMtx* matrix;
    const QoVec* position;  // used without a matrix
    const QoVec* velocity;
    void* owner;
    void* user;
    float radius, radius2, gravity, bounce;
    const QoHSpecial* model;
    int32_t instance;
    uint32_t flags;
    uint32_t collision;
    FlyingPartCallbacks callbacks;
    int32_t attachedType;
    int32_t* borrowedEmitter;
    int32_t trailTypeA, trailTypeB;
    float trailRateA, trailRateB;
    int32_t bounceType, bouncePart, deathType;
    float endEffectScale;
    int32_t surfaceType, surfacePart;
    float surfaceHeight;
    int32_t* lightHandle;
    int32_t lightKey;
    float sinkHeight;
    float radiusTimer;
    int8_t byte0;
    uint8_t spare0[3];
    const FlyingPartLighting* lighting;  // lights to copy, null none
    uint32_t* overrides;
    int32_t overrideWords;
    float tint[3];
    float life;  // 0 no limit
    float alphaFadeIn, alphaFadeOut, scaleGrowIn, scaleShrinkOut;
    int32_t spinBase[3], spinRange[3];
    float drawScale;
    uint8_t bytes[2];
    uint8_t spare1[2];
};

// The descriptor spawners start from.
extern const PartSpawnDescriptor Parts_DefaultDescriptor;

struct FlyingPart {
    QoMtx matrix;  // row 3 the position
    QoMtx previous;
    QoVec velocity;
    QoVec boxMin, boxMax;
    QoVec contact, contactNormal;
    QoVec start;
    void* owner;
    void* user;
    float radius, currentRadius, radius2, gravity, bounce, sinkHeight, timeToContact;
    float radiusTimer, age, life, totalLife, surfaceHeight;
    float alphaFadeIn, alphaFadeOut, scaleGrowIn, scaleShrinkOut;
    uint32_t flags;  // behaviour
    uint32_t collision;
    int32_t spinBase[3], spinRange[3], spinSpeed[3];
    int32_t randomSpinSpeed[2];
    uint16_t pitch, yaw;
    int16_t instance;
    uint8_t spinAxis[2];  // 1 X, 2 Y, 3 Z
    uint32_t state;
    QoHSpecial modelHandle;
    QoHSpecial* model;            // null: no model
    FlyingPartLighting lighting;  // with kFlyingPartLit
    float tint[3];
    FlyingPartCallbacks callbacks;
    int32_t emitter;  // own attached emitter, -1 none
    int32_t* borrowedEmitter;
    int32_t* lightHandle;
    int32_t trailTypeA, trailTypeB;
    float trailRateA, trailRateB;
    int32_t bounceType, deathType, bouncePart, surfaceType, surfacePart;
    float endEffectScale;
    int16_t hitSurface;
    void* hitEntity;  // the entity of the last counted hit, null none
    int8_t key;
    uint8_t spawnedThisFrame;
    uint8_t bytes[2];
    uint32_t* overrides;
    int32_t overrideWords;
    void* body;  // the rigid body, null for ordinary parts
    float drawScale;
    // The game's own words: life flags (blink and landing life), the hidden
    // byte, the touch state and the speed of the last impact (the speed
    // into the surface, set before the bounce callback runs).
    uint8_t partFlags;
    uint8_t hidden;
    uint8_t touchState;
    float impactSpeed;

    // The game's fields of a thrown piece, debris or collectable (the
    // thrower is the owner). Game code fills them on the spawned part.
    float speed;
    uint16_t kind;
    uint32_t flagsA;  // kPart... kind bits of PartKinds.h
    uint8_t flagsB;   // kPartNoPush, kPartStayAlive
    uint8_t mode;     // kPartModeThrown for a thrown part
    uint8_t team;
    uint8_t flagsC;        // kPartSpecialHandler, kPartSecondHandler
    GameObject* hitOwner;  // who its hits count for; null none
    float damage;
    uint32_t hitKind;
    int32_t value[2];  // what a collector or a stack keeps
    FlyingPartGameUpdate update;
    FlyingPartHook creationHook;
    int32_t killReason = -1;  // the reason of its last kill, -1 never
    int32_t special = -1;     // the level special it draws, -1 none
    float blend;              // its blend-in time (seconds)
    uint16_t spinAngle;
    int32_t spinRate;  // 16-bit angle units a second
    uint32_t ownerKey;
    float drift;  // a guided flight's vertical drift (units a second), 0 none
};

// Bits of FlyingPart::partFlags.
enum : uint8_t {
    kPartShortLife = 0x1,  // blinks and lands with the shorter life
    kPartLongLife = 0x2,   // blinks and lands with the longer life
    kPartHideable = 0x8,   // hidden while `hidden` is set
};

// The part's position (matrix row 3).
QoVec Parts_Position(const FlyingPart* part);
// The part's slot in the pool; -1 for anything that is not a slot of it.
int32_t Parts_SlotOf(const FlyingPart* part);

extern FlyingPart FlyingParts_Pool[kFlyingPartSlots];

// Null when the descriptor has no place (no matrix, no position), its model
// is not a live special (or an instance index other than -1 or 9999 comes
// without one) or every slot is protected.
FlyingPart* Parts_Spawn(const PartSpawnDescriptor* descriptor, int32_t set);
void Parts_Kill(FlyingPart* part, int32_t reason);
void Parts_KillAll();
void Parts_ResetPool();
// Takes the body out of its world and, when it is then in none, deletes its
// rigid object (announced as deleted) and the body.
void Parts_ReleaseBody(FlyingPart* part);
void Parts_ReleaseBodies();
// Drops the parts that draw a model of the scene (no kill processing).
void Parts_DropSceneModels(const QoScene* key);
void Parts_FreeOverrideBuffers();
void Parts_Update(float dt);
// Draws the live parts that are not hidden, have no body and pass their draw
// filter: lit by their own lights (kFlyingPartLit), with their tint as the
// ambient colour (kFlyingPartTinted) or the lighting the run began with,
// scaled by their grow-in and shrink-out, faded by their alpha fade-in and
// fade-out. The lighting is restored afterwards. Unless paused, a part culled
// last frame or without a model is killed (kPartLivesUndrawn keeps it above
// its sink height).
void Parts_Draw(int32_t paused);
void Parts_PredictContact(FlyingPart* part, float t);
// 0 no hit (or no world), 1 a hit beyond the start, 17 a hit at the start.
int32_t Parts_SweepTest(const QoVec* from, const QoVec* move, float radius, uint32_t collision);
// The entity of the last sweep hit unless it is of kind 0x20 or the hit
// lay beyond the move; null none.
void* Parts_GetHitEntity();
void Parts_RandomiseSpin(FlyingPart* part);
void Parts_RandomiseSpinSpeeds(FlyingPart* part);
// The kind mask meets the behaviour flags or the game's kind bits (flagsA).
FlyingPart* Parts_FindHit(void* owner, const QoVec* points, int32_t count, float radius,
                          const QoVec* boxMin, const QoVec* boxMax, uint32_t mask);
FlyingPart* Parts_FindNearest(const QoVec* point, int32_t key, const void* owner);
int32_t Parts_CountLive();
void Parts_RunTickCallbacks();
void Parts_SetCollisionWorld(PholmWorld* world, int32_t group, uint32_t mask);
PholmWorld* Parts_GetCollisionWorld();
void Parts_SetLookAhead(int32_t on);
void Parts_ResetClock();
void Parts_SetLightTable(const RTL_TABLE* table);
void Parts_SetBodyScene(int32_t index, QoScene* scene);
// Gives a physical part with a model a rigid body in the collision world: a
// box of the model's bounds (offset when their centre is not the model's
// origin) in group 14, moving with the part's velocity and spin, carried by
// a placed rigid object of the level-editor slot of the set's body scene and
// shown by the part's model; the part then follows the body. Nothing without
// a model, a world, such a slot with a physics manager or bounds of some
// volume, or with 32 part bodies live.
void Parts_MakeBody(FlyingPart* part, int32_t set);

// The per-frame hit surfaces (Parts_Update empties the list).
extern int16_t Parts_HitSurfaces[kFlyingPartHitSurfaces];
extern int32_t Parts_HitSurfaceCount;

// What the pool has done since it was last reset, for inspection: parts
// made, bounces off the world, parts come to rest, parts killed.
struct FlyingPartCounts {
    int32_t made;
    int32_t bounces;
    int32_t rests;
    int32_t kills;
};
extern FlyingPartCounts Parts_Counts;

void FlyingPartsResetForTests();
