// The debris part a character throws off on request: a small piece that
// flies from its debris locator, homes in on the nearest character ahead of
// it, and once it passes close by locks onto a point beyond that character
// and flies on trailing particles. The flying-part pool holds the part and
// moves it through DebrisPart_Move; its flight state lives here beside it,
// one record per pool slot. Main thread
// only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct FlyingPart;

// The flight state of one debris part.
struct DebrisPart {
    uint16_t pitch, yaw, roll;  // 16-bit angles
    int32_t spin;               // roll rate, angle units per second
    float rise;                 // upward speed added to the flight
    float size;
    QoVec lockPoint;
    float flightTime;    // seconds the locked flight lasts
    GameObject* target;  // the character it homes in on, null none
    uint8_t locked;
    QoVec position;
    QoVec velocity;
    QoMtx matrix;
};

// Constants of the flight.
constexpr float kDebrisFlightSpeed = 1.2f;   // the speed factor of the flight and the spawn
constexpr float kDebrisLockDistance = 1.0f;  // horizontal distance that locks the part
constexpr float kDebrisLockReach = 5.0f;     // the lock point lies this many offsets ahead
constexpr int32_t kDebrisSpin = 60000;       // angle units per second while not locked
constexpr float kDebrisFullSize = 0.2f;      // below it the matrix is scaled by size / 0.2
constexpr float kDebrisTrailPerSecond = 60.0f;

// The particle type of the locked part's trail (-1 none: no trail).
extern int32_t DebrisPart_TrailType;

// One step of dt seconds: the turn toward the lock point or the target, the
// lock, the spin and roll, the move and the matrix (see the .cpp). A locked
// part emits its trail.
void DebrisPart_Step(DebrisPart* part, float dt);

// Spawns the debris part of a character: matrix, direction, speed and
// target as the character effects ask (see the .cpp). Returns the pool's
// part, null when the pool is full.
FlyingPart* DebrisPart_Spawn(GameObject* character);

// The flight state of a pool part, null for a part outside the pool.
DebrisPart* DebrisPart_Of(const FlyingPart* part);

// The pool's move of a debris part (its move override): one step of dt
// seconds, copied to the pool's record.
void DebrisPart_Move(FlyingPart* part, float dt);
// The game's update of a debris part: one step of the frame time.
void DebrisPart_Update(FlyingPart* part, int32_t testHeight);
void DebrisPartResetForTests();
