// Loose parts: thrown objects, coins and other collectables, and
// projectiles. The older pool of the thrown pieces that have not yet moved
// onto the flying-part pool (FlyingParts.h). They live in one pool of
// kLoosePartSlots records; a part's slot number is its place in the pool.
// New parts are copies of a template (usually Parts_Template, which the
// spawning code fills first). Only the record, the pool, spawning and
// killing exist here. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/Effects/PartKinds.h"

#include <cstdint>

struct GameObject;  // the game's character record, opaque here
struct LoosePart;

// The part's update callback: run for the part while it flies, with the
// height test switch.
using LoosePartUpdate = void (*)(LoosePart* part, int32_t testHeight);
using LoosePartHook = void (*)(LoosePart* part);

struct LoosePart {
    QoMtx matrix;    // its orientation (rows 0 to 2)
    QoVec position;  // its centre
    float radius;
    float time;   // seconds since it was spawned
    float speed;  // its speed setting
    uint16_t kind;
    uint32_t flagsA;  // kPart... bits above
    uint8_t flagsB;   // kPartNoPush, kPartStayAlive
    uint8_t mode;     // kPartModeThrown for a thrown part
    uint8_t team;
    uint8_t flagsC;              // kPartSpecialHandler, kPartSecondHandler
    GameObject* thrower;         // who threw it; null none
    GameObject* hitOwner;        // who its hits count for; null none
    float damage;                // the damage a hit deals
    uint32_t hitKind;            // the kind of hit it deals
    int32_t value[2];            // its value (what a collector or a stack keeps)
    QoVec velocity;              // units per second
    float gravity;               // its fall acceleration (negative: down)
    LoosePartUpdate update;      // null none
    LoosePartHook creationHook;  // null none
    uint8_t live;                // in use (set by Parts_Spawn)
    int32_t killReason = -1;     // the reason it was last killed, -1 never
    // How it shows: the level special it draws (-1 none), its blend-in time
    // (seconds), its spin (a 16-bit angle and the angle units a second it
    // turns by), and the owner key of the character it came from.
    int32_t model = -1;
    float blend;
    uint16_t spinAngle;
    int32_t spinRate;
    uint32_t ownerKey;
};

constexpr int32_t kLoosePartSlots = 288;
extern LoosePart LooseParts_Pool[kLoosePartSlots];
// The template the spawning code fills before Parts_Spawn.
extern LoosePart Parts_Template;

// A copy of the template in slot `slot` of the pool (-1: the first free
// slot), live, with killReason -1. Null for a null template, a slot outside
// the pool or in use, and when no slot is free.
LoosePart* Parts_Spawn(const LoosePart* templ, int32_t slot);
// Kills a part: it is no longer live and keeps the reason (kPartKill...).
// Counted in Parts_KillRecord; a null part or one already dead does nothing.
void Parts_Kill(LoosePart* part, int32_t reason);
// Clears every record of the pool (the start-up and the level-state reset).
void LooseParts_ResetPool();  // run by Parts_ResetPool
// The part's slot number in the pool; -1 for a part outside it.
int32_t Parts_SlotOf(const LoosePart* part);
// The live parts of the pool.
int32_t Parts_LiveCount();

struct PartKillRecord {
    int32_t kills;
    int32_t byReason[3];  // kills of reasons 0 to 2
    int32_t lastReason;
    const LoosePart* last;
};
extern PartKillRecord Parts_KillRecord;

// Empties the pool, clears the template and the kill record.
void LoosePartsResetForTests();
