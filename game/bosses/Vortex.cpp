/*
 * Runs a whirlwind in two passes per update: a catch pass around the stored centres, which turns
 * nearby things into debris, then a step pass in which each debris moves its own thing and is
 * deleted once it reports that it is done. A debris reads the ring, spin, axis and throw settings
 * from its vortex at each step, so a change by the owner takes effect in mid-flight. Characters
 * are handled directly; items and destructible objects are reached only through
 * Vortex_ObjectHooks, whose members are tested for null before use.
 */
#include "game/bosses/Vortex.h"

#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "game/bosses/BossSeams.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharVortex.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/gizmos/gizmomanager.h"
#include "game/interactions/GameSfx.h"
#include "game/maths/gamemaths.h"

#include <algorithm>
#include <cmath>

constinit VortexObjectHooks Vortex_ObjectHooks{};

void VortexResetForTests() { Vortex_ObjectHooks = {}; }

namespace {

constexpr float kVortexTwoPi = 6.2831853f;
// About 115 days in seconds, so the hold of a breakable does not run out in play and only its
// destruction makes it fall.
constexpr float kVortexBreakableHold = 10000000.0f;

// Angles count 65536 to the turn. The mask wraps a running angle, negative ones included: 0x14000
// reads as 0x4000, a quarter turn, whose sine is 1.
float VortexSin16(int32_t a) { return std::sin(float(a & 0xFFFF) * (kVortexTwoPi / 65536.0f)); }
float VortexCos16(int32_t a) { return std::cos(float(a & 0xFFFF) * (kVortexTwoPi / 65536.0f)); }

// Squared distance on the ground plane; height is ignored, so a thing far above a centre is as
// near as one beside it. Compare the result with a squared radius.
float VortexHorizontal2(const QoVec4& a, const QoVec4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

bool VortexItemLetsGo(const VortexDebris* d) {
    return d->kind == kVortexItem && Vortex_ObjectHooks.letsGo &&
           Vortex_ObjectHooks.letsGo(d->thing);
}

}  // namespace

// ---- Debris ----

VortexDebris::VortexDebris(Vortex* owner, void* caught, int32_t caughtKind)
    : thing(caught), vortex(owner), kind(caughtKind) {
    QoMtxSetIdentity(&matrix);
    rise = 0.9f + 0.8f * QoRandFloat();
    // With fixedOrbit the orbit starts at the cap, and Update's growth is cut back to it, so the
    // thing circles at a constant distance.
    orbit = owner && owner->fixedOrbit ? owner->maxOrbit : 0.2f + 0.2f * QoRandFloat();
    // The clamp matters for a draw of exactly 1.0, which would give 4, one past the end of the
    // four-entry wobble table.
    wobbleIndex = std::clamp(int32_t(4.0f * QoRandFloat()), 0, 3);
    orbitAngle = int32_t(65536.0f * QoRandFloat());
    if (kind == kVortexCharacter) {
        holdTime = 0.25f + 0.5f * QoRandFloat();
        GameObject* c = Character();
        Char_OnVortexCaught(c, 0);
        if (owner && owner->caughtSound >= 0)
            Sfx_PlayEx(owner->caughtSound, &c->pos, &soundHandle, 0);
    } else if (kind == kVortexBreakable) {
        holdTime = kVortexBreakableHold;
        rise = 1.5f + 0.3f * QoRandFloat();
    } else {
        holdTime = 2.0f + 4.0f * QoRandFloat();
    }
}

// The live check keeps a character slot that has since been given up from being altered. Items and
// breakables are left as their last matrix put them.
VortexDebris::~VortexDebris() {
    GameObject* c = Character();
    if (c && ThingIsLive()) {
        c->vel = {0.0f, 0.0f, 0.0f};
        Char_EnterContext(c, -1, -1);
    }
}

// A character needs both flags at once. For the other kinds a missing isLive hook counts as not
// live, so their debris is dropped at its first step.
bool VortexDebris::ThingIsLive() const {
    if (!thing)
        return false;
    if (const GameObject* c = Character())
        return (c->charFlags & (kCharFlagInUse | kCharFlagActive)) ==
               (kCharFlagInUse | kCharFlagActive);
    return Vortex_ObjectHooks.isLive && Vortex_ObjectHooks.isLive(thing);
}

// Works on a position read back from the thing at each step, so a move made elsewhere is taken
// over, while velocity lives in the debris alone. The new position comes from a spring towards a
// point on the orbit while held or thrown, and from gravity and bounces afterwards.
bool VortexDebris::Update(float dt) {
    if (!vortex || !ThingIsLive())
        return false;
    const Vortex& v = *vortex;
    GameObject* c = Character();
    if (c) {
        pos = {c->pos.x, c->pos.y, c->pos.z, 1.0f};
    } else if (Vortex_ObjectHooks.getMatrix) {
        QoMtx m;
        Vortex_ObjectHooks.getMatrix(thing, &m);
        pos = {m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
    }
    // 1
    if (kind == kVortexBreakable) {
        orbit += 0.02f * dt;
        rise += 0.02f * dt;
        if (state < kVortexFalling && Vortex_ObjectHooks.isDestroyed &&
            Vortex_ObjectHooks.isDestroyed(thing)) {
            // Entered once, since the state test above fails from now on; otherwise the velocity
            // would be zeroed at every step and the object could not gather speed as it drops.
            state = kVortexFalling;
            spinX = spinY = spinZ = 0;
            vel = {0.0f, 0.0f, 0.0f, 0.0f};
        }
    } else {
        orbit += 0.02f * dt;
        rise += 0.05f * dt;
        // A release throws a character whatever its state and whatever throwOut says. The large
        // negative hold makes the hold count as long over, and the zero age lets the pull build up
        // afresh.
        if (c && v.Releasing()) {
            age = 0.0f;
            state = kVortexThrown;
            holdTime = -9999.0f;
        }
    }
    // 2
    age += dt;
    rise = std::min(rise, v.maxRise);
    orbit = std::min(orbit, v.maxOrbit);
    const bool letsGo = VortexItemLetsGo(this);
    if (letsGo && Vortex_ObjectHooks.letGo)
        Vortex_ObjectHooks.letGo(thing);
    // 3
    const int32_t settleX = letsGo ? 0x4000 : 0;
    // Once falling, the tumble eases towards rest: flat for most things, a quarter turn about X
    // for an item that lets go. Before that the spins are half, a third and five eighths of a turn
    // a second.
    if (state >= kVortexFalling) {
        spinX = AngleLerp16(spinX, settleX, 3.5f) & 0xFFFF;
        spinZ = AngleLerp16(spinZ, 0, 3.5f) & 0xFFFF;
    } else {
        spinX += int32_t(dt * 32768.0f);
        spinY += int32_t(dt * 21845.0f);
        spinZ += int32_t(dt * 40960.0f);
    }
    // 4
    const float d = std::sqrt(VortexHorizontal2(pos, v.position));
    // How far the thing has broken free, 0 to 1: seconds past the hold times units outside the
    // ring. Half a second over and 1 unit outside gives 0.5; inside the ring the product is
    // negative and clamps to 0, so a thing does not leave before the orbit has carried it out.
    const float f = std::clamp(
        std::clamp(age - holdTime, 0.0f, 10.0f) * 0.5f * 2.0f * (d - v.ringRadius), 0.0f, 1.0f);
    // The spring reaches its full 100 after half a second, so a fresh catch is not snatched into
    // its orbit.
    const float pull = 100.0f * std::min(2.0f * age, 1.0f);
    // Wide orbits turn more slowly: at 0.5 the factor is 2.0 times spinSpeed, and from 2.5 on the
    // angle stands still.
    orbitAngle += int32_t(std::clamp(2.5f - orbit, 0.0f, 3.0f) * dt * float(v.spinSpeed));
    // 5
    const float k = 0.2f * f + orbit;
    const float wobble = v.manager ? v.manager->wobbleFast[std::clamp(wobbleIndex, 0, 3)] : 0.0f;
    const float h = wobble * 0.05f * (1.0f - f) + rise;
    // Leans the orbit's centre towards axisTarget in proportion to height. For a target 3 along X
    // and 4 up the length is 5 and ax is 0.6, so at height 1.5 the centre shifts 0.9 along X. A
    // target straight above, or at the vortex itself, gives no lean.
    float ax = v.axisTarget.x - v.position.x, ay = v.axisTarget.y - v.position.y,
          az = v.axisTarget.z - v.position.z;
    const float al = std::sqrt(ax * ax + ay * ay + az * az);
    if (al > 0.0f) {
        ax /= al;
        az /= al;
    } else {
        ax = az = 0.0f;
    }
    const QoVec4 target{v.position.x + VortexSin16(orbitAngle) * k + ax * h, v.position.y + h,
                        v.position.z + VortexCos16(orbitAngle) * k + az * h, 1.0f};
    const float ground = v.position.y + (letsGo ? 0.03f : 0.0f);
    // 6, 7
    if (state == kVortexPulledIn || state == kVortexThrown) {
        vel.x += dt * pull * (target.x - pos.x);
        vel.y += dt * pull * (target.y - pos.y);
        vel.z += dt * pull * (target.z - pos.z);
    }
    if (state == kVortexPulledIn) {
        if (f >= 1.0f) {
            if (v.throwOut) {
                state = kVortexThrown;
                thrownAt = age;
            } else {
                state = kVortexFalling;
            }
        }
    } else if (state == kVortexThrown) {
        // A thrown thing keeps circling under the spring until its travel points at the throw
        // target, and is then sent off.
        float tx = v.throwTarget.x - pos.x, tz = v.throwTarget.z - pos.z;
        const float tl = std::sqrt(tx * tx + tz * tz);
        tx = tl > 0.0f ? tx / tl : 0.0f;
        tz = tl > 0.0f ? tz / tl : 0.0f;
        const float ul = std::sqrt(vel.x * vel.x + vel.z * vel.z);
        const float ux = ul > 0.0f ? vel.x / ul : 0.0f, uz = ul > 0.0f ? vel.z / ul : 0.0f;
        // The cosine must exceed 0.9, about 26 degrees. After two seconds the bound drops by 1 a
        // second, so at three seconds it is -0.1 and just past 3.9 any direction will do. A thing
        // with no horizontal speed scores 0 and goes just after 2.9 seconds.
        if (ux * tx + uz * tz > 0.9f - std::max(age - thrownAt - 2.0f, 0.0f)) {
            if (c)
                vel = {7.0f * tx, 2.5f, 7.0f * tz, 0.0f};
            else if (!letsGo)
                vel = {7.0f * tx, vel.y, 7.0f * tz, 0.0f};
            state = kVortexFalling;
        }
    }
    // 8: a falling thing keeps falling wherever it is (a destroyed object
    // let go inside the ring would otherwise hover for ever).
    vel.y -= 0.5f * (state >= kVortexFalling ? 1.0f : f);
    pos.x += vel.x * dt;
    pos.y += vel.y * dt;
    pos.z += vel.z * dt;
    // 9
    bool done = false;
    // Landed counts as falling here, so gravity and later bounces go on until one is weak enough.
    // Hitting at 2.0 rebounds at 1.2 and carries on; hitting at 0.4 rebounds at 0.24, under 0.25,
    // and ends the debris.
    if (state >= kVortexFalling && pos.y < ground) {
        pos.y = ground;
        // Tested before the state changes to landed, so a character is hurt by the first touch and
        // not by each bounce.
        if (c && state == kVortexFalling)
            Char_TakeHit(nullptr, c, 1.0f, 0, 0, 1);
        state = kVortexLanded;
        vel.y *= -0.6f;
        done = std::fabs(vel.y) < 0.25f;
    }
    // 10
    const float keep = 1.0f - 1.8f * dt;
    vel.x *= keep;
    vel.y *= keep;
    vel.z *= keep;
    // 11
    if (done) {
        // The easing may not have finished by the last bounce, so the resting angles are set
        // outright before the final matrix is built.
        spinX = settleX;
        spinZ = 0;
    }
    Gizmo_MtxFromAngles(&matrix, uint16_t(spinX), uint16_t(spinY), uint16_t(spinZ));
    const QoVec at{pos.x, pos.y, pos.z};
    QoMtxSetTrans(&matrix, &at);
    if (c) {
        // The hold and the timer are renewed at each step, because the character's own state must
        // not take it back while the debris still moves it.
        Boss_PlaceCharacter(c, &matrix);
        BossAttack_HoldAsPuppet(c, 5, 0.2f);
        c->ctx.ctxTimer = 0.2f;
    } else if (Vortex_ObjectHooks.setMatrix) {
        Vortex_ObjectHooks.setMatrix(thing, &matrix);
    }
    // 12
    return !done;
}

// ---- The vortex ----

Vortex::Vortex(BigBossManager* owner, float kept, float ring, int32_t spin)
    : BossAttack(owner), keptValue(kept), ringRadius(ring), spinSpeed(spin) {
    caughtSound = Sfx_FindByName("Phobia_Tavi");
}

Vortex::~Vortex() {
    while (VortexDebris* d = debris.Head())
        RemoveDebris(d);
}

void Vortex::AddCentre(const QoVec4* point) {
    // Null points and those beyond four are dropped. After the first update slot 0 holds the
    // vortex's own position, which leaves room for three more.
    if (point && centreCount < 4)
        centres[centreCount++] = *point;
}

void Vortex::Update(float dt) {
    // Fades linearly between 0 and 1 over one second as `on` changes.
    strength = on ? std::min(strength + dt, 1.0f) : std::max(strength - dt, 0.0f);
    for (int32_t i = 0; i < centreCount; ++i)
        CatchAround(&centres[i], 2.0f * ringRadius, i == 0);
    // The owner's release request holds for this update's debris; the
    // request itself is spent.
    releasing = releaseAll != 0;
    // Cleared only after the catch pass, which reads it to avoid catching characters again in the
    // update that lets them go.
    releaseAll = 0;
    centres[0] = position;
    centreCount = 1;
    for (VortexDebris* d = debris.Head(); d;) {
        // Read before the step, since RemoveDebris deletes d and its link with it.
        VortexDebris* next = d->Next();
        if (!d->Update(dt))
            RemoveDebris(d);
        d = next;
    }
    releasing = false;
}

namespace {

struct VortexCatchVisit {
    Vortex* vortex;
    const QoVec4* centre;
    float radius2;
    int32_t kind;
};

void VortexVisitObject(void* thing, void* context) {
    auto* visit = static_cast<VortexCatchVisit*>(context);
    // Things already in the list are skipped here because CatchObject and CatchBreakable do not
    // look for duplicates.
    if (!thing || !Vortex_ObjectHooks.getMatrix || visit->vortex->FindDebris(thing))
        return;
    QoMtx m;
    Vortex_ObjectHooks.getMatrix(thing, &m);
    const QoVec4 at{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
    if (VortexHorizontal2(at, *visit->centre) > visit->radius2)
        return;
    if (visit->kind == kVortexItem)
        visit->vortex->CatchObject(thing);
    else
        visit->vortex->CatchBreakable(thing);
}

}  // namespace

// Catches by the bits of catchKinds: 1 for items, 2 for characters, 4 for breakables; the default
// of -1 has them all. A pending release holds back characters only.
void Vortex::CatchAround(const QoVec4* centre, float radius, bool first) {
    if (!centre)
        return;
    const float r2 = radius * radius;
    if ((catchKinds & 2) && !releaseAll && GameObjects) {
        GameObject* own = BossAttack_BossCharacter(manager);
        for (int32_t i = 0; i < NumGameObjects; ++i) {
            GameObject* c = &GameObjects[i];
            if ((c->charFlags & kCharFlagActive) == 0 || c == own || c == spared[0] ||
                c == spared[1] || (c->charFlags & kCharFlagHidden))
                continue;
            const QoVec4 at{c->pos.x, c->pos.y, c->pos.z, 1.0f};
            if (VortexHorizontal2(at, *centre) > r2)
                continue;
            // The first centre catches. The others just send a character towards the vortex, with
            // the whole offset as its velocity: 4 units away means 4 units a second.
            if (first)
                FindOrCatchCharacter(c);
            else
                c->vel = {position.x - c->pos.x, position.y - c->pos.y, position.z - c->pos.z};
        }
    }
    for (int32_t kind : {kVortexItem, kVortexBreakable}) {
        const int32_t bit = kind == kVortexItem ? 1 : 4;
        if (!(catchKinds & bit) || !Vortex_ObjectHooks.forEach)
            continue;
        VortexCatchVisit visit{this, centre, r2, kind};
        Vortex_ObjectHooks.forEach(kind, VortexVisitObject, &visit);
    }
}

// Makes a debris without asking whether the thing is already caught; two for one thing would both
// move it. Callers that cannot rule that out go through the FindOrCatch methods.
VortexDebris* Vortex::Catch(void* thing, int32_t kind) {
    if (!thing)
        return nullptr;
    auto* d = new VortexDebris(this, thing, kind);
    if (d)
        debris.InsertAfter(d, nullptr);
    return d;
}

VortexDebris* Vortex::CatchCharacter(GameObject* character) {
    return Catch(character, kVortexCharacter);
}
VortexDebris* Vortex::CatchObject(void* item) { return Catch(item, kVortexItem); }
VortexDebris* Vortex::CatchBreakable(void* object) { return Catch(object, kVortexBreakable); }

VortexDebris* Vortex::FindDebris(const void* thing) const {
    for (VortexDebris* d = debris.Head(); d; d = d->Next())
        if (d->thing == thing)
            return d;
    return nullptr;
}

VortexDebris* Vortex::FindOrCatchCharacter(GameObject* character) {
    VortexDebris* d = FindDebris(character);
    return d ? d : CatchCharacter(character);
}
VortexDebris* Vortex::FindOrCatchObject(void* item) {
    VortexDebris* d = FindDebris(item);
    return d ? d : CatchObject(item);
}
VortexDebris* Vortex::FindOrCatchBreakable(void* object) {
    VortexDebris* d = FindDebris(object);
    return d ? d : CatchBreakable(object);
}

void Vortex::RemoveDebris(VortexDebris* d) {
    if (!d)
        return;
    // Unlinked before the delete, so the list does not keep a pointer to a freed node.
    debris.Remove(d);
    delete d;
}

Vortex* BigBossManager::AddVortex(float keptValue, float ringRadius, int32_t spinSpeed) {
    auto* v = new Vortex(this, keptValue, ringRadius, spinSpeed);
    if (v)
        attacks.InsertAfter(v, nullptr);
    return v;
}
