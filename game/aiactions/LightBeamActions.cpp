/*
 * Works one AI opponent at a light beam, from mounting it to aiming it on each later update. The
 * first call fills a BeamScratch from the script's words; later calls load it from the instance's
 * work words, let the lock decide whether the operator follows its player, steer, measure the self
 * hit, count down to the next choice of player and store the state again. Steering goes out
 * through the character's held direction, while the aim yaw kept in the state paces the lock and
 * ranks the players. The hit value is read back from the same work words.
 */
#include "game/aiactions/LightBeamActions.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/ai/AICritter.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/beams/LightBeam.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizmoPlug.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kBeamActionNameSize = 64;  // longer names are cut
// A 16-bit timer at this scale holds just under 10 s at most (65535 / 6553.5), so the lock and
// release times must stay below that. The 6 s lock is stored as 39321.
constexpr float kBeamLockScale = 6553.5f;    // the lock timer's units a second
constexpr float kBeamAngleToDegrees = 0.0054931640625f;
constexpr float kBeamDegreesToAngle = 65536.0f / 360.0f;
constexpr float kBeamRadToAngle = 10430.378f;
constexpr float kBeamAheadZ = 0.2f;  // in front: at least this far ahead along z
constexpr float kBeamWanderX = 4.0f;
constexpr float kBeamWanderZ = -2.0f;
constexpr float kBeamWanderNearSq = 1.0f;  // a wander point this near the end is reached
constexpr float kBeamWanderUnsetSq = 0.01f;
constexpr float kBeamTurnPerSecond = 182.0f;  // a lock's aim turns less than this: it counts
constexpr QoVec kBeamStartDirection = {5.0f, -2.0f, 1.0f};
constexpr uint16_t kBeamFlagRelease = 0x1;
constexpr uint16_t kBeamFlagSweepBack = 0x2;

// What the line keeps between its updates, in the instance's work words.
struct BeamScratch {
    float wanderX;        // 0 while chasing
    float selfHit;        // seconds the chain has ended at the operator
    // One word with two uses: switching from wandering to chasing reads the old wander z as a
    // speed, and the clamp to the least speed then takes care of it.
    float wanderZ;        // the wander point's z; the chase speed while chasing
    float retarget;       // seconds to the next choice of player
    float sweepOffset;    // degrees; kept, steers nothing
    float sweepSpeed;     // degrees a second
    uint16_t trackSpeed;  // 16-bit angle a second
    uint16_t lockTimer;   // seconds x 6553.5
    uint16_t flags;       // kBeamFlag...
    uint16_t aim;         // the operator's aim yaw
    uint16_t halfArc;     // the sweep's half arc a second of the first retarget
    uint8_t tracked;      // the player-table index followed
};
// The state is copied into the work words byte for byte, so a new field that outgrows them must
// fail here and not overwrite what follows them.
static_assert(sizeof(BeamScratch) <= sizeof(AIScriptInst::work));

// Returns a copy made with memcpy, which needs no alignment or matching type from the work words.
// Changes to the copy are lost unless LightBeamAction_store writes them back.
BeamScratch LightBeamAction_load(const AIScriptInst* instance) {
    BeamScratch s;
    std::memcpy(&s, instance->work, sizeof s);
    return s;
}

void LightBeamAction_store(AIScriptInst* instance, const BeamScratch& s) {
    std::memcpy(instance->work, &s, sizeof s);
}

QoVec LightBeamAction_sub(const QoVec& a, const QoVec& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float LightBeamAction_lenSq(const QoVec& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

QoVec LightBeamAction_unit(const QoVec& v) {
    const float l = std::sqrt(LightBeamAction_lenSq(v));
    // A zero vector comes back unchanged, which avoids a division by zero.
    return l > 0.0f ? QoVec{v.x / l, v.y / l, v.z / l} : v;
}

// The yaw of the x and z differences, truncated to a 16-bit angle.
uint16_t LightBeamAction_yaw(const QoVec& d) {
    // The int32_t step matters: converting a negative float straight to an unsigned type is
    // undefined. Straight along +z gives 0; a yaw of -16384 wraps to 49152.
    return uint16_t(int32_t(std::atan2(d.x, d.z) * kBeamRadToAngle));
}

float LightBeamAction_degrees(uint16_t from, uint16_t to) {
    // The signed 16-bit difference takes the short way round. From 0xFF00 to 0x0100 it is 512
    // units, or 2.8125 degrees, not almost a full turn back.
    return float(int16_t(uint16_t(to - from))) * kBeamAngleToDegrees;
}

// The beam the character operates: its state's object while in the
// light-beam state.
GizmoLightBeam* LightBeamAction_beam(const GameObject* c) {
    // A negative light-beam id counts as no such state; without this test it could equal a
    // negative contextId and ctxObject would be taken for a beam.
    if (CharContextId_LightBeam < 0 || c->ctx.contextId != CharContextId_LightBeam)
        return nullptr;
    return GizmoLightBeam_From(c->ctx.ctxObject);
}

// The player's states in which the operator lets go of a lock: the throws.
bool LightBeamAction_throwing(const GameObject* p) {
    const int16_t s = p->ctx.contextId;
    return s >= 0 && (s == CharContextId_Throw_Targeting || s == CharContextId_ThrowDetonator ||
                      s == CharContextId_MagicThrow);
}

GizmoLightBeam* LightBeamAction_struckBeam(const GizmoLightBeam* beam) {
    // The target is cast to a beam for a mirror hit alone; for other hit kinds the pointer must
    // not be read as one.
    return beam->segment.HitKind() == kBeamHitMirror
               ? static_cast<GizmoLightBeam*>(beam->segment.target)
               : nullptr;
}

int32_t LightBeamAction_first(AICreature* creature, AIScriptInst* instance, GameObject* c,
                              char** words, int32_t count, float dt) {
    BeamScratch s{};
    s.retarget = kBeamFirstRetarget;
    // Stored before the early returns, so an action that finishes at once still leaves cleared
    // state behind. The cleared tracked index means player-table entry 0 is followed until the
    // first retarget.
    LightBeamAction_store(instance, s);
    WorldInfo* world = WorldInfo_Current;
    GizmoPlugManager* plugs = GizmoPlugs_GetManager(world);
    GizmoLightBeamManager* beams = GizmoLightBeam_GetManager(world);
    if (!plugs || !beams || count <= 0)
        return 1;
    GizmoPlug* plug = nullptr;
    GizmoLightBeam* beam = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if ((v = AIActionArgs_ValueAfterKey(w, "name"))) {
            char name[kBeamActionNameSize];
            AIActionArgs_CopyName(name, kBeamActionNameSize, v);
            plug = GizmoPlug_From(Gizmos_FindObjectByName(world->gizmos, GizKind_Plug, name));
        } else if (AIActionArgs_Is(w, "nearest")) {
            plug = plugs->FindNearestPlug(&c->pos, nullptr, 0, 0, 0xFFFF, 0, 0, nullptr);
        } else if (AIActionArgs_Is(w, "BeamNearest")) {
            beam = LightBeams_FindNearest(beams, &c->pos, c, nullptr);
        } else if ((v = AIActionArgs_ValueAfterKey(w, "arcangle"))) {
            const float arc = AIActionArgs_Number(instance, creature, v);
            // Half the arc is spread over the 8 s before the first retarget. An arc of 90 gives 45
            // / 8 = 5.625 degrees, stored as 1024.
            s.halfArc = uint16_t(int32_t(arc * 0.5f / kBeamFirstRetarget * kBeamDegreesToAngle));
        } else if ((v = AIActionArgs_ValueAfterKey(w, "trackspeed"))) {
            // "trackspeed" must be tested before "speed", since it holds that key as well. 45
            // degrees a second is stored as 8192.
            s.trackSpeed =
                uint16_t(int32_t(AIActionArgs_Number(instance, creature, v) * kBeamDegreesToAngle));
        } else if ((v = AIActionArgs_ValueAfterKey(w, "speed"))) {
            s.sweepSpeed = AIActionArgs_Number(instance, creature, v);
        }
    }
    LightBeamAction_store(instance, s);
    // Either find keeps the action running, but a plug alone mounts nobody: later updates then do
    // nothing until the character is in the light-beam state.
    if (!plug && !beam)
        return 1;
    // A character already operating a beam keeps it; the found one is attached only when there is
    // none.
    if (beam && !LightBeamAction_beam(c))
        LightBeam_AttachCharacter(c, beam);
    LightBeam_SetHeldDir(c, &kBeamStartDirection);
    // The first call's time counts too, so the first retarget falls 8 s after the start.
    s.retarget -= dt;
    LightBeamAction_store(instance, s);
    return 0;
}

// The lock onto a struck beam and the release after it; false when the
// operator does not follow its player in this update.
bool LightBeamAction_lock(GameObject* c, GizmoLightBeam* beam, BeamScratch* s, float dt) {
    // The lock timer serves two phases told apart by kBeamFlagRelease: without the flag the
    // operator holds its beam on the struck one, with it the operator follows its player again
    // although the beam still strikes. Losing the struck beam ends either phase at once.
    bool following = true;
    float lock = float(s->lockTimer) / kBeamLockScale;
    GizmoLightBeam* struck = LightBeamAction_struckBeam(beam);
    if (lock > 0.0f) {
        if (struck) {
            if (!(s->flags & kBeamFlagRelease)) {
                const QoVec dir =
                    LightBeamAction_unit(LightBeamAction_sub(struck->position, c->pos));
                LightBeam_SetHeldDir(c, &dir);
                const uint16_t aim = LightBeamAction_yaw(dir);
                // Compared with the aim of the update before, wrapped to the short way round, so
                // crossing yaw 0 does not look like a full turn.
                const float turned = std::fabs(float(int16_t(uint16_t(aim - s->aim))));
                s->aim = aim;
                s->sweepOffset = 0.0f;
                following = false;
                // The 6 s run down only while the aim is nearly still, about one degree a second
                // or less. With a dt of 0.1 a turn above 18.2 units leaves the timer where it is.
                if (!(turned > dt * kBeamTurnPerSecond))
                    lock -= dt;
            } else {
                lock -= dt;
            }
            if (lock < 0.0f) {
                // The end of the lock starts the 5 s release; the end of the release clears the
                // flag, and a beam still struck on the next update is locked onto afresh.
                if (!(s->flags & kBeamFlagRelease)) {
                    s->flags |= kBeamFlagRelease;
                    lock = kBeamReleaseTime;
                } else {
                    s->flags &= uint16_t(~kBeamFlagRelease);
                    lock = 0.0f;
                }
            }
        } else {
            s->flags &= uint16_t(~kBeamFlagRelease);
            lock = 0.0f;
        }
    } else if (struck) {
        lock = kBeamLockTime;
        // This update only starts the lock; the held direction turns to the struck beam from the
        // next update on.
        following = false;
    }
    // The remainder keeps an index read from the work words inside the player table.
    const GameObject* tracked = PlayerCharacters[s->tracked % kPlayerSlots];
    // Comes after the lock logic so that a throw by the followed player overrides it, even a lock
    // started in this same update.
    if (tracked && LightBeamAction_throwing(tracked)) {
        lock = 0.0f;
        following = true;
    }
    s->lockTimer = uint16_t(lock > 0.0f ? lock * kBeamLockScale : 0.0f);
    return following;
}

// Steers the beam's far end after the tracked player and turns the aim.
void LightBeamAction_follow(GameObject* c, GizmoLightBeam* beam, const GameObject* p,
                            BeamScratch* s, float dt) {
    const QoVec d = LightBeamAction_sub(p->pos, c->pos);
    const QoVec dir = LightBeamAction_unit(beam->beamDirection);
    const float len = beam->segment.length;
    // The far end is worked out from the start, direction and length of the segment. The code
    // moves this point and then aims from the start to where it went, so the beam glides and does
    // not jump.
    const QoVec end = {beam->beamStart.x + dir.x * len, beam->beamStart.y + dir.y * len,
                       beam->beamStart.z + dir.z * len};
    QoVec moved;
    // In front is measured along the world's z axis, whichever way the operator faces.
    if (d.z < kBeamAheadZ) {
        // All three random numbers are drawn on every wandering update, even when the old point is
        // kept. Moving the draws into the test below would change the random sequence for whatever
        // draws next.
        float x = kBeamWanderX * QoRandFloat();
        const float z = kBeamWanderZ * QoRandFloat();
        if (QoRandFloat() > 0.5f)
            x = -x;
        const QoVec w = {s->wanderX, p->pos.y, s->wanderZ};
        if (LightBeamAction_lenSq(w) <= kBeamWanderUnsetSq ||
            LightBeamAction_lenSq(LightBeamAction_sub(w, end)) < kBeamWanderNearSq) {
            s->wanderX = x;
            s->wanderZ = z;
        }
        const QoVec step = LightBeamAction_sub(w, end);
        // Each update covers the fraction dt of the remaining way, so the movement slows towards
        // the point. With a gap of 10 and a dt of 0.1 the end moves 1.
        moved = {end.x + step.x * dt, end.y + step.y * dt, end.z + step.z * dt};
    } else {
        s->wanderX = 0.0f;
        const QoVec y = LightBeamAction_sub(p->pos, end);
        // While chasing, this word holds the speed and no longer a z.
        float& speed = s->wanderZ;
        // Squared distances are compared: 1.5 means about 1.22 units.
        if (LightBeamAction_lenSq(y) > kBeamChaseNearSq) {
            speed += kBeamChaseAccel * dt;
            if (speed > kBeamChaseCapScale * kBeamChaseMinSpeed)
                speed = kBeamChaseCapScale * kBeamChaseMinSpeed;
        } else {
            speed -= kBeamChaseDecel * dt;
        }
        // With a cap scale of 1 the cap equals the least speed, so the two clamps leave the speed
        // at 1 after every chasing update; acceleration shows only once the scale is raised.
        if (speed < kBeamChaseMinSpeed)
            speed = kBeamChaseMinSpeed;
        moved = {end.x + y.x * speed * dt, end.y + y.y * speed * dt, end.z + y.z * speed * dt};
    }
    const QoVec aimAt = LightBeamAction_unit(LightBeamAction_sub(moved, beam->beamStart));
    LightBeam_SetHeldDir(c, &aimAt);
    const float stepAngle = float(s->trackSpeed) * dt;
    // The aim turns towards the player itself, not towards the moved far end, and at most by the
    // track speed.
    const float delta = LightBeamAction_degrees(s->aim, LightBeamAction_yaw(d));
    const float stepDegrees = stepAngle * kBeamAngleToDegrees;
    // Within one step of the player's yaw the aim stays as it is, so it does not swing to and fro.
    // At 8192 units a second and a dt of 1/32 a step is 256 units, or 1.40625 degrees.
    if (delta > stepDegrees)
        s->aim = uint16_t(s->aim + int32_t(stepAngle));
    else if (delta < -stepDegrees)
        s->aim = uint16_t(s->aim - int32_t(stepAngle));
}

// The sweep: an offset running between plus and minus the arc; nothing
// steers by it.
void LightBeamAction_sweep(BeamScratch* s, bool following, float dt) {
    const float arc = float(s->halfArc) * kBeamAngleToDegrees;
    // The offset stands still while the operator is locked.
    const float step = following ? s->sweepSpeed * dt : 0.0f;
    s->sweepOffset += (s->flags & kBeamFlagSweepBack) ? -step : step;
    // The offset is put back on the limit when the direction turns, so it never stays outside the
    // arc. With a stored arc of 1024 it runs between -5.625 and 5.625.
    if (s->sweepOffset > arc) {
        s->sweepOffset = arc;
        s->flags |= kBeamFlagSweepBack;
    } else if (s->sweepOffset < -arc) {
        s->sweepOffset = -arc;
        s->flags &= uint16_t(~kBeamFlagSweepBack);
    }
}

void LightBeamAction_selfHit(GameObject* c, GizmoLightBeam* beam, BeamScratch* s, float dt) {
    c->beamEffectIds[0] = kBeamEffectIdle;
    // A character struck directly by this beam's own segment does not count; the operator has to
    // be the one found at the end of the chain. A single update without that sets the time back to
    // 0.
    if (beam->segment.HitKind() != kBeamHitCharacter &&
        LightBeam_FindHitCharacter(GizmoLightBeam_GetManager(WorldInfo_Current), beam) == c) {
        s->selfHit += dt;
        c->beamEffectIds[1] = kBeamEffectSelfHit;
    } else {
        s->selfHit = 0.0f;
        c->beamEffectIds[1] = kBeamEffectClear;
    }
}

// Of the players in front of the operator, the one whose yaw differs most
// from the aim becomes the one followed.
void LightBeamAction_retarget(const GameObject* c, BeamScratch* s) {
    // Starting at 0 with a strict comparison, a player exactly on the aim is not chosen and the
    // lower index wins a tie. If nobody qualifies, the tracked index stays. Differences of 10 and
    // 60 degrees pick the second player.
    float most = 0.0f;
    for (int32_t i = 0; i < kPlayerSlots; ++i) {
        const GameObject* p = PlayerCharacters[i];
        if (!p || !(p->charFlags & kCharFlagPlayerControlled))
            continue;
        const QoVec d = LightBeamAction_sub(p->pos, c->pos);
        if (d.z < kBeamAheadZ)
            continue;
        const float diff = std::fabs(LightBeamAction_degrees(s->aim, LightBeamAction_yaw(d)));
        if (diff > most) {
            most = diff;
            s->tracked = uint8_t(i);
        }
    }
    s->retarget = kBeamRetarget;
}

}  // namespace

int32_t AIAction_TurnLightBeam(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                               int32_t count, int32_t firstCall, float dt) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c || !instance)
        return 1;
    if (firstCall)
        return LightBeamAction_first(creature, instance, c, words, count, dt);
    GizmoLightBeam* beam = LightBeamAction_beam(c);
    // Off the beam the action stays alive with its state untouched, so its timers stand still
    // until the character operates a beam again.
    if (!beam)
        return 0;
    BeamScratch s = LightBeamAction_load(instance);
    const GameObject* tracked = PlayerCharacters[s.tracked % kPlayerSlots];
    if (tracked) {
        // A followed character that is no longer player controlled brings the retarget forward to
        // the end of this update; the steps in between still use it.
        if (!(tracked->charFlags & kCharFlagPlayerControlled))
            s.retarget = 0.0f;
        const bool following = LightBeamAction_lock(c, beam, &s, dt);
        LightBeamAction_sweep(&s, following, dt);
        // The self hit is measured further down, so this test sees the time from the update
        // before.
        if (following && !(s.selfHit > 0.0f))
            LightBeamAction_follow(c, beam, tracked, &s, dt);
    }
    LightBeamAction_selfHit(c, beam, &s, dt);
    s.retarget -= dt;
    if (!(s.retarget > 0.0f))
        LightBeamAction_retarget(c, &s);
    LightBeamAction_store(instance, s);
    return 0;
}

float LightBeamActions_SelfHitTime(const AIScriptInst* instance) {
    const AIScriptActionDef* def = instance && instance->action ? instance->action->def : nullptr;
    // The work words are read as a BeamScratch only when the running action is this one; for
    // another action the same bytes would mean something else.
    if (!def || def->fn != AIAction_TurnLightBeam)
        return 0.0f;
    return LightBeamAction_load(instance).selfHit;
}

namespace {

const AIScriptInst* LightBeamHit_testInstance = nullptr;
float LightBeamHit_testValue = 0.0f;

}  // namespace

float AIActions_LightBeamHit(const AIScriptInst* instance) {
    // The null test comes first because the test instance is null by default and would otherwise
    // match a null argument.
    if (instance && instance == LightBeamHit_testInstance)
        return LightBeamHit_testValue;
    return LightBeamActions_SelfHitTime(instance);
}

void LightBeamHitSetForTests(const AIScriptInst* instance, float value) {
    LightBeamHit_testInstance = instance;
    LightBeamHit_testValue = value;
}

void LightBeamHitResetForTests() { LightBeamHitSetForTests(nullptr, 0.0f); }
