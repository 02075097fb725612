/*
 * Launches a small flying part from a character and steers it in two phases. Spawning picks a
 * start matrix, direction and target, then fills both the pool's part and the flight record of the
 * same slot. From then on position, angles and lock state are read from the flight record, and a
 * step turns the angles, derives velocity from them, moves the position and rebuilds the matrix.
 * The move and update callbacks both run that step and copy the result to the pool's part.
 */
#include "game/characters/DebrisPart.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Effects/PartDefs.h"
#include "game/characters/CharHelpers.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/WhipUseCone.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/maths/gamemaths.h"

#include <cmath>

constinit int32_t DebrisPart_TrailType = -1;

namespace {

DebrisPart g_debrisParts[kFlyingPartSlots];

constexpr float kDebrisSpawnSize = 0.1f;
constexpr uint32_t kDebrisFlagsPlayer = 0xC11B;
constexpr uint32_t kDebrisFlagsAI = 0xC31B;
constexpr float kDebrisSpeedAI = 10.0f;
constexpr float kDebrisSpeedPlayer = 4.0f;
constexpr float kDebrisSpeedPlayerRandom = 2.0f;
constexpr uint16_t kDebrisConeHalfAngle = 10922;  // 60 degrees
constexpr uint16_t kDebrisTilt = 5461;            // 30 degrees
constexpr float kDebrisTargetLift = 0.5f;
constexpr float kDebrisLockedTurnRate = 8.0f;
constexpr float kDebrisLockedSpinRate = 1.0f;
constexpr float kDebrisHomingPitchRate = 1.0f;
constexpr float kDebrisHomingYawRate = 4.0f;

// Negative angles wrap into the upper half of the 16-bit range: minus 90 degrees rounds to -16384
// and becomes 49152.
uint16_t DebrisAngle(float radians) {
    return uint16_t(int32_t(std::lround(radians * kQoRadToAng)));
}

// The yaw and pitch that point the flight from `from` at `to`: the yaw of
// the offset, and the pitch of the offset turned by minus that yaw (its
// forward length is the ground-plane length).
void DebrisAim(const QoVec& from, const QoVec& to, int* yaw, int* pitch) {
    // A point above gives a negative pitch, which DebrisVelocity turns back into upward motion.
    // For an offset of (0, 1, 1) the pitch is minus 45 degrees, stored as 57344. Coinciding points
    // give 0 for both angles.
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    *yaw = DebrisAngle(std::atan2(dx, dz));
    *pitch = DebrisAngle(-std::atan2(dy, std::sqrt(dx * dx + dz * dz)));
}

void DebrisTurn(DebrisPart* p, const QoVec& point, float pitchRate, float yawRate) {
    int yaw = 0, pitch = 0;
    DebrisAim(p->position, point, &yaw, &pitch);
    p->pitch = uint16_t(AngleLerp16(p->pitch, pitch, pitchRate));
    p->yaw = uint16_t(AngleLerp16(p->yaw, yaw, yawRate));
}

// (0, 0, speed) turned about x by the pitch and then about y by the yaw.
QoVec DebrisVelocity(uint16_t pitch, uint16_t yaw, float speed) {
    const float p = float(pitch) * kQoAngToRad, y = float(yaw) * kQoAngToRad;
    const float forward = speed * std::cos(p);
    return {forward * std::sin(y), -speed * std::sin(p), forward * std::cos(y)};
}

// Moves a matrix's translation row to the point, its rotation kept.
void DebrisPlace(QoMtx* m, const QoVec& at) {
    m->m[3][0] = at.x;
    m->m[3][1] = at.y;
    m->m[3][2] = at.z;
    m->m[3][3] = 1.0f;
}

// Rebuilds the matrix from nothing, so the order matters: roll first, then pitch, yaw, scale and
// position. The quarter turn added to the pitch affects the drawn orientation alone; the velocity
// uses the plain pitch. A part of size 0.1 is scaled by 0.1 / 0.2 = 0.5.
void DebrisBuildMatrix(DebrisPart* p) {
    QoMtxSetRotZ(&p->matrix, p->roll);
    QoMtxRotateX(&p->matrix, uint16_t(p->pitch + 0x4000));
    QoMtxRotateY(&p->matrix, p->yaw);
    if (p->size < kDebrisFullSize)
        QoMtxScale3x3(&p->matrix, p->size / kDebrisFullSize);
    DebrisPlace(&p->matrix, p->position);
}

void DebrisTrail(const DebrisPart* p, float dt) {
    if (DebrisPart_TrailType < 0)
        return;
    QoVec back;
    QoVecNeg(&back, &p->velocity);
    for (int32_t n = RandomEventCount(kDebrisTrailPerSecond, dt); n > 0; --n)
        Particles_StartEffectMoving(DebrisPart_TrailType, &p->position, &back);
}

// The spawn matrix: the debris locator's while the character is on screen
// and its model has that locator among the kept ones, else a 30-degree tilt
// turned to face backwards at the character's centre.
void DebrisSpawnMatrix(const GameObject* ch, QoMtx* m) {
    const CharTypeData* data = CharType_Data(ch->type);
    const uint8_t locator = data ? data->debrisLocators[0] : uint8_t(255);
    if (ch->onScreen && leap::HasLocator(ch, locator)) {
        *m = ch->locators[locator];
        return;
    }
    // The half turn wraps in 16 bits: a heading of 0xC000 becomes 0x4000.
    QoMtxSetRotX(m, kDebrisTilt);
    QoMtxRotateY(m, uint16_t(ch->heading2 + 0x8000));
    DebrisPlace(m, ch->centre);
}

}  // namespace

void DebrisPart_Step(DebrisPart* p, float dt) {
    if (!p)
        return;
    // Runs before the target's centre is read below. A part that loses its target this way keeps
    // its last angles and flies straight on.
    if (p->target && !GameObject_IsActive(p->target))
        p->target = nullptr;
    if (p->locked) {
        DebrisTurn(p, p->lockPoint, kDebrisLockedTurnRate, kDebrisLockedTurnRate);
        p->spin = int32_t(LerpFrameScaled(float(p->spin), 0.0f, kDebrisLockedSpinRate));
    } else if (p->target) {
        QoVec aim = p->target->centre;
        aim.y += kDebrisTargetLift;
        DebrisTurn(p, aim, kDebrisHomingPitchRate, kDebrisHomingYawRate);
        const QoVec centre = p->target->centre;
        // Height is ignored here, so a part passing well above or below still locks. The lock
        // point extends the offset fivefold: with the part at x = 0 and the centre at x = 0.8 it
        // lies at x = 4, so the part flies through and beyond. Clearing the target makes the lock
        // final, and later steps take the locked branch.
        if (QoVecDistXZ(&centre, &p->position, nullptr) < kDebrisLockDistance) {
            QoVec offset;
            QoVecSub(&offset, &centre, &p->position);
            QoVecAddScaled(&p->lockPoint, &p->position, &offset, kDebrisLockReach);
            p->target = nullptr;
            p->flightTime = QoVecMag(&offset) / kDebrisFlightSpeed;
            p->locked = 1;
        }
        p->spin = kDebrisSpin;
    } else {
        p->spin = kDebrisSpin;
    }
    // The cast wraps full turns. At 60000 units per second a step of 0.05 s adds 3000 units, about
    // 16 degrees.
    p->roll = uint16_t(p->roll + int32_t(float(p->spin) * dt));
    // Recomputed from the angles just turned, so the launch velocity lasts until the first step.
    // The rise is added to the position alone and never enters this velocity or the trail's
    // direction.
    p->velocity = DebrisVelocity(p->pitch, p->yaw, kDebrisFlightSpeed);
    QoVecAddScaled(&p->position, &p->position, &p->velocity, dt);
    p->position.y += p->rise * dt;
    DebrisBuildMatrix(p);
    if (p->locked)
        DebrisTrail(p, dt);
}

FlyingPart* DebrisPart_Spawn(GameObject* ch) {
    if (!ch)
        return nullptr;
    const bool ai = (ch->charFlags & kCharFlagPlayerControlled) == 0;
    QoMtx m;
    DebrisSpawnMatrix(ch, &m);
    const QoVec ahead = {0.0f, 0.0f, -1.0f};
    QoVec dir;
    QoVecMtxRotate(&dir, &ahead, &m);
    // With random running from 0 to 1, a player's part gets (4 to 6) * 1.2, or 4.8 to 7.2, and an
    // AI's gets a fixed 10 * 1.2 = 12.
    const float random = float(Rand16()) / 65535.0f;
    const float speed =
        (ai ? kDebrisSpeedAI : kDebrisSpeedPlayer + kDebrisSpeedPlayerRandom * random) *
        kDebrisFlightSpeed;
    QoVec at;
    QoMtxGetTrans(&m, &at);
    QoVec velocity;
    QoVecScale(&velocity, &dir, speed);
    // No model: it flies undrawn; its own move carries it, without contacts.
    PartSpawnDescriptor q = Parts_DefaultDescriptor;
    q.matrix = &m;
    q.velocity = &velocity;
    q.owner = ch;
    q.radius = q.radius2 = kDebrisSpawnSize;
    q.instance = kPartInstanceNull;
    q.flags = kPartNoCollision | kPartLivesUndrawn;
    q.callbacks.move = DebrisPart_Move;
    FlyingPart* part = Parts_Spawn(&q, 0);
    DebrisPart* p = DebrisPart_Of(part);
    // Must stay ahead of the writes to the part below, since the spawn can fail.
    if (!p)
        return nullptr;
    part->speed = speed;
    part->flagsA = ai ? kDebrisFlagsAI : kDebrisFlagsPlayer;
    part->team = ch->team;
    part->hitOwner = ch;
    part->update = DebrisPart_Update;
    *p = DebrisPart{};
    // The record was just reset because slots are reused; a lock left by an earlier part would
    // skip the homing phase.
    p->position = at;
    p->velocity = velocity;
    p->matrix = m;
    p->size = kDebrisSpawnSize;
    int yaw = 0, pitch = 0;
    // Aiming at a point one step along the direction turns it into the yaw and pitch that the
    // first step starts from.
    QoVec ahead2;
    QoVecAdd(&ahead2, &p->position, &dir);
    DebrisAim(p->position, ahead2, &yaw, &pitch);
    p->yaw = uint16_t(yaw);
    p->pitch = uint16_t(pitch);
    // The launch speed and its square also feed the target search, 12 and 144 for an AI. When
    // nothing is found, the part flies straight along its spawn angles.
    p->target = Chars_FindInCone(ch, &ch->centre, &dir, speed, speed * speed, 0.0f,
                                 kDebrisConeHalfAngle, 0);
    return part;
}

DebrisPart* DebrisPart_Of(const FlyingPart* part) {
    // A part outside the pool has no flight state.
    const int32_t slot = Parts_SlotOf(part);
    return slot < 0 ? nullptr : &g_debrisParts[slot];
}

void DebrisPart_Move(FlyingPart* part, float dt) {
    DebrisPart* p = DebrisPart_Of(part);
    if (!p)
        return;
    DebrisPart_Step(p, dt);
    part->velocity = p->velocity;
    part->matrix = p->matrix;
    QoMtxSetTrans(&part->matrix, &p->position);
}

// Uses the global frame time instead of a passed step and ignores the second argument.
void DebrisPart_Update(FlyingPart* part, int32_t) { DebrisPart_Move(part, GameFrameTime); }

void DebrisPartResetForTests() {
    for (DebrisPart& p : g_debrisParts)
        p = DebrisPart{};
    DebrisPart_TrailType = -1;
}
