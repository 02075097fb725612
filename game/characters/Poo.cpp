/*
 * Steps the squat once a frame through Poo_Update, which both starts the state and advances its
 * timer. The timer crossing half the duration triggers Poo_drop, which throws coins and a model
 * part from one point with one shared random velocity. The part then belongs to the flying parts,
 * which call back through the two functions set in its descriptor. Poo_SpecialIndex picks the
 * model and must be set before "CHEAT_POO" can have an effect.
 */
#include "game/characters/Poo.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/Cheats.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/hud/PartLife.h"
#include "game/maths/gamemaths.h"
#include "game/progress/CoinDropSeams.h"

constinit int32_t Poo_SpecialIndex = -1;

namespace {

constexpr uint32_t kPooF2CanPoo = 1u << 11;  // flag word 2: "can_poo"
constexpr const char* kPooExtra = "CHEAT_POO";
constexpr const char* kPooMoneyExtra = "CHEAT_POOMONEY";
constexpr const char* kPooSound = "Zubo_Poo";
constexpr const char* kPooLandSound = "zubo_PLOP";
constexpr float kPooCoinLifetime = 2e6f;

float Poo_random() { return float(Rand16()) / 65535.0f; }

int32_t Poo_coins() {
    const float r = Poo_random();
    // One draw decides, tested from the low end: 0.5 fails the first test, passes the second and
    // gives 100.
    return r < 0.2f ? 1000 : r < 0.8f ? 100 : 10;
}

int32_t Poo_partVisible(FlyingPart* part) { return Parts_BlinkVisible(part); }

// A part of the poo special, turned at random about the three axes, that
// the pool draws while it shows.
void Poo_spawnPart(const QoHSpecial* special, const QoVec& at, const QoVec& v) {
    QoVec centre;
    float radius = 0.0f;
    QoSpecialGetBoundSphere(special, &centre, &radius);
    const int32_t ax = Rand16(), ay = Rand16(), az = Rand16();
    QoMtx m;
    QoMtxSetIdentity(&m);
    QoMtxRotateX(&m, ax);
    QoMtxRotateY(&m, ay);
    QoMtxRotateZ(&m, az);
    // Written after the rotations, so they cannot turn the position about the origin.
    m.m[3][0] = at.x;
    m.m[3][1] = at.y;
    m.m[3][2] = at.z;
    PartSpawnDescriptor q = Parts_DefaultDescriptor;
    // The descriptor points at the locals m and v, which end with this function.
    q.matrix = &m;
    q.velocity = &v;
    q.radius = radius;
    q.radius2 = radius;  // the touch radius
    q.gravity = kPooPartGravity;
    q.model = special;
    q.instance = Poo_SpecialIndex;
    q.flags = kPooPartKind;
    q.callbacks.rest = Poo_PartLanded;
    q.callbacks.drawFilter = Poo_partVisible;
    Parts_Spawn(&q, 0);
}

void Poo_drop(GameObject* ch, const QoHSpecial* special, bool poo, bool money) {
    const QoVec at = Poo_DropPoint(ch);
    SoundObj_PlayNamedAt(kPooSound, &at.x);
    // Drawn once ahead of both cases, so coins and part fly the same way. With heading2 0 and
    // three draws of 0.5, v is (0, 0, -1), against the facing.
    const float r1 = Poo_random(), r2 = Poo_random(), r3 = Poo_random();
    const QoVec v = {r1 - 0.5f - QoSinAng(ch->heading2), r2 - 0.5f,
                     r3 - 0.5f - QoCosAng(ch->heading2)};
    if (money) {
        // Coins get just the direction; the part keeps the length of v too.
        QoVec along;
        QoVecNorm(&along, &v);
        Pickups_SpawnCoins(Poo_coins(), 0, 0, 0, 0, &at, &along, 0.0f, -1, 1.0f, kPooCoinLifetime,
                           0, 0, 0);
    }
    if (poo && special)
        Poo_spawnPart(special, at, v);
}

}  // namespace

QoVec Poo_DropPoint(GameObject* ch) {
    const QoMtx* m = nullptr;
    if (Char_GetLocatorMatrix(ch, leap::D(ch).singleLocators[kCharLocPoo], &m))
        return {m->m[3][0], m->m[3][1], m->m[3][2]};
    return {ch->pos.x - QoSinAng(ch->heading2) * ch->collisionRadius, ch->pos.y,
            ch->pos.z - QoCosAng(ch->heading2) * ch->collisionRadius};
}

void Poo_Update(GameObject* ch) {
    if (!ch)
        return;
    const bool poo = Cheats_IsActiveByName(kPooExtra);
    const bool money = Cheats_IsActiveByName(kPooMoneyExtra);
    const QoHSpecial* special =
        Poo_SpecialIndex >= 0 ? WorldInfo_GetSpecial(WorldInfo_Current, Poo_SpecialIndex) : nullptr;
    // Coins alone need no model, so a missing special stops only the poo cheat.
    if (poo && !special)
        return;
    GameObjectContext& c = ch->ctx;
    if (CharContextId_Poo >= 0 && leap::In(ch, CharContextId_Poo)) {
        const float half = 0.5f * c.ctxDuration;
        // Comparing the time before and after the step makes the drop happen once per squat: at
        // 0.6 seconds, a step from 0.29 to 0.31 drops, the next does not. A step from 0.2 to 0.7
        // drops and leaves in one frame.
        const float before = c.ctxTimer;
        c.ctxTimer += leap::FrameTime();
        if (before < half && c.ctxTimer >= half)
            Poo_drop(ch, special, poo, money);
        if (c.ctxTimer >= c.ctxDuration)
            leap::Leave(ch);
        return;
    }
    if (c.contextId != kCharContextNone || CharContextId_Poo < 0 ||
        !CharAction_ReadPad(ch).specialPressed || !leap::TypeFlag(ch, 2, kPooF2CanPoo) ||
        !ch->onGround || !leap::IsPlayer(ch) || !(poo || money))
        return;
    leap::Enter(ch, CharContextId_Poo);
    // The drop test needs a start below half.
    c.ctxTimer = 0.0f;
    c.ctxDuration = kPooDuration;
    c.ctxAnim = ch->idleAnim;
}

void Poo_PartLanded(FlyingPart* part) {
    if (!part)
        return;
    Part_ResetLife(part);
    SoundObj_PlayNamedAt(kPooLandSound, &part->matrix.m[3][0]);
}

void PooResetForTests() { Poo_SpecialIndex = -1; }
