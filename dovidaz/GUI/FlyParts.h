// Flying parts of the parts pool: short-lived physical pieces (thrown
// coins among them) spawned from a request record. The caller copies the
// default request, changes what it needs and spawns. Until the pool
// exists, a spawn fills the part that tests script (or gives null) and
// records the request. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct FlyPart;
using FlyPartHook = void (*)(FlyPart* part);
using FlyPartMove = void (*)(FlyPart* part, float frameTime);
using FlyPartDraw = int32_t (*)(FlyPart* part);

struct FlyPartRequest {
    QoVec position;
    QoVec velocity;
    float size;
    float touchRadius;
    float gravity;
    const void* special;  // the level-special entry it draws
    int32_t specialIndex;
    uint32_t behaviour;     // behaviour flags
    FlyPartHook touchTest;  // per-frame test; null none
    FlyPartMove move;       // movement; null: the pool's own
    FlyPartHook land;       // landing; null none
    FlyPartDraw draw;       // draw; null none
    float life;             // seconds; 0: until it lands
    float time;
    float frameTime;
    float scale;
    FlyPartHook bounce;  // each bounce off the ground; null none
    FlyPartHook impact;  // each impact, with the part's impactSpeed set; null none
};

// Bits of FlyPart::partFlags.
enum : uint8_t {
    kFlyPartShortLife = 0x1,  // blinks and lands with the shorter life
    kFlyPartLongLife = 0x2,   // blinks and lands with the longer life
    kFlyPartHideable = 0x8,   // hidden while `hidden` is set
};

struct FlyPart {
    FlyPartRequest request;  // what it was spawned from
    QoMtx matrix;
    float life;  // remaining seconds
    uint8_t partFlags;
    uint8_t hidden;
    uint8_t touchState;
    uint16_t yaw;
    float drawScale;
    float impactSpeed;  // the speed of the last impact
};

// The request the spawning code copies first.
extern FlyPartRequest Parts_DefaultRequest;

// Takes a slot (-1: any) and fills it from the request: here the scripted
// part (Parts_ScriptedPart), or null when none is scripted. A null request
// gives null. Recorded: the seam log notes "Parts_Spawn"; the calls and
// the last request are kept.
FlyPart* Parts_Spawn(const FlyPartRequest* request, int32_t slot);

extern FlyPart* Parts_ScriptedPart;
struct FlyPartSpawnRecord {
    int32_t calls;
    int32_t slot;
    FlyPartRequest last;
};
extern FlyPartSpawnRecord Parts_FlySpawnRecord;

void FlyPartsResetForTests();
