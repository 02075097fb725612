/*
 * Keeps a small global table of spherical zones that drive characters back or let them hide.
 * ForceZones_Add fills a record around an owner or a point, and ForceZones_UpdateCharacter tests
 * one character against all records each frame, putting it into the ForcedBack state, releasing
 * it, or starting and ending its hiding. ForcedBack_Control then sets the speed of a character in
 * that state from the same table. The two sides meet only in the table and in the character's own
 * fields, and nothing is tested until the ForcedBack state has an id.
 */
#include "game/gizmokinds/magic/ForceZones.h"

#include "game/characters/CharActionResetSeams.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharHiding.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharReset.h"
#include "game/characters/gameobject.h"
#include "game/flow/GamePowers.h"
#include "game/gizmos/GlowTargets.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/maths/gamemaths.h"

#include <cmath>

constinit ForceZoneTable ForceZones = {};

namespace {

// It stands in for a squared distance, so it is outside every zone whose stored radius is below
// 1000.
constexpr float kForceZonesFar = 1000000.0f;  // the distance of a zone without a centre
constexpr float kForceZonesCool = 0.5f;
constexpr float kForceZonesInnerKeep = 0.2f;
constexpr float kForceZonesRumble = 0.6f;
constexpr float kForceZonesOwnerHold = 0.5f;
constexpr float kForceZonesPushHold = 1000.0f;
constexpr float kForceZonesSteerRate = 1.2f * 5.0f;
constexpr float kForceZonesFacingSpeed = 3.0f;
constexpr float kForceZonesArriveSpeed = 4.0f;
// The rate is 60 a second, so at steps of 1/60 s or longer the ease reaches its goal at once.
constexpr float kForceZonesArriveRate = 1.2f * 50.0f;
constexpr float kForceZonesArrived = 0.05f;
constexpr float kForceZonesBackSpeed = 1.2f;
constexpr float kForceZonesJumpRate = 6.0f;
constexpr float kForceZonesJumpBelow = 0.1f;
constexpr uint32_t kForceZonesHeldBit = 0x20;
constexpr uint32_t kForceZonesType2Kind = 0x10;  // of the type's kind flags
constexpr uint32_t kForceZonesType5Data = 0x1;   // of the type's first flag word
constexpr uint32_t kForceZonesKindGroup = 0x4;   // the team bit of the kind flags
constexpr uint32_t kForceZonesMagicZapOnly = 0x800;
constexpr uint32_t kForceZonesMagicLightning = 0x100;
constexpr uint32_t kForceZonesLightningData = 1u << 28;  // flag word 4: "lightning"
constexpr int32_t kForceZonesSfx = 228;
// behaviourC bit 3, which the script action "CannotBeForcedBack" sets: the
// zones ignore the character as they ignore one marked ignoredByZones.
constexpr uint32_t kForceZonesCannotBeForcedBack = 0x8;

// The result stays squared; callers compare it with radiusSq and save the root.
float ForceZones_distSq(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Moves by the share rate x dt of the gap: at rate 6 and 0.1 s, from 0 to 1 gives 0.6. The cap at
// 1 keeps a long frame from overshooting.
float ForceZones_ease(float from, float to, float rate, float dt) {
    const float k = std::fmin(1.0f, rate * dt);
    return from + (to - from) * k;
}

// Two characters that both lack the bit count as the same group, just like two that both have it.
bool ForceZones_kindGroup(const GameObject* a, const GameObject* b) {
    return leap::Kind(a, kForceZonesKindGroup) == leap::Kind(b, kForceZonesKindGroup);
}

// Step 2 of the zone test: whether this record ends the test for the frame.
bool ForceZones_stops(const ForceZone& z, const GameObject* c) {
    switch (z.type) {
        case 2:
            return !leap::Kind(c, kForceZonesType2Kind);
        case 3:
            return z.owner && z.owner->magicLink != c;
        case 5:
            return (z.owner && ForceZones_kindGroup(z.owner, c)) ||
                   leap::TypeFlag(c, 1, kForceZonesType5Data);
        default:
            return false;
    }
}

void ForceZones_enter(ForceZone& z, GameObject* c) {
    ++z.pushedCount;
    // The character is freed from gizmos and its action is reset before the new state is entered,
    // so that nothing of the old action is undone on top of it.
    Char_ReleaseFromGizmos(c, 0);
    Char_ResetActionState(c);
    Char_EnterContext(c, CharContextId_ForcedBack, kAnimFall);
    // ForceZones_UpdateCharacter counts this down and does not release the character before it
    // reaches 0.
    c->forcedBackCool = kForceZonesCool;
    c->forcedBackTime = 0.0f;
    // The zone's centre is the state's action point: without a partner the
    // character faces it and so backs away from it (ForcedBack_Control).
    if (z.centre)
        c->ctx.ctxPoints[0] = *z.centre;
    GameObject* owner = z.owner;
    // An owner that is busy in another state is left alone; then the centre is just noted as the
    // point to be pushed from.
    if (owner && owner->ctx.contextId == kCharContextNone && CharContextId_MagicPush >= 0) {
        // The idle owner pushes the intruder away with its magic.
        owner->magicLink = c;
        c->magicLink = owner;
        leap::Enter(owner, CharContextId_MagicPush);
        owner->magicTime = 0.0f;
        // The hold is far longer than any push needs; ForceZones_UpdateCharacter cuts it to 0.5
        // when it lets the character go.
        owner->magicHold = kForceZonesPushHold;
        owner->magicMode = kForceZonesMagicZapOnly;
        if (leap::TypeFlag(owner, 4, kForceZonesLightningData))
            owner->magicMode |= kForceZonesMagicLightning;
    } else if (z.centre) {
        c->pushFromPoint = *z.centre;
    }
    Sfx_Play(kForceZonesSfx, &c->pos, 0);
}

}  // namespace

ForceZone* ForceZones_Add(GameObject* owner, const QoVec* point, float radius, int32_t type,
                          const ForceZoneTarget* target, int32_t outerRing) {
    // The record keeps this pointer and not a copy, so the zone moves with its owner, and a point
    // passed in must live as long as the zone does.
    const QoVec* centre = owner ? &owner->pos : point;
    if (!centre)
        return nullptr;
    int32_t chosen = -1;
    for (int32_t i = 0; i < kForceZoneCount; ++i) {
        const ForceZone& z = ForceZones.zones[i];
        if (!z.active)
            continue;
        // An owner has one active zone at a time: adding another overwrites its record. Owners are
        // compared by index, not by address.
        if (owner && z.owner && z.owner->index == owner->index) {
            chosen = i;
            break;
        }
        ForceZones.next = int16_t(ForceZones.next >= kForceZoneCount - 1 ? 0 : ForceZones.next + 1);
    }
    // A free record is taken before an active one is replaced: from the
    // rotating index on, the first free record; the one at the index only
    // when all four are in use.
    for (int32_t k = 0; chosen < 0 && k < kForceZoneCount; ++k) {
        // The search wraps round: with next at 3 it looks at 3, 0, 1 and 2.
        const int32_t i = (ForceZones.next + k) % kForceZoneCount;
        if (!ForceZones.zones[i].active)
            chosen = i;
    }
    if (chosen < 0)
        chosen = ForceZones.next;
    ForceZone& z = ForceZones.zones[chosen];
    z.owner = owner;
    z.centre = centre;
    z.type = type;
    z.target = target;
    // The stored radius is the outer one. A radius of 2 gives 3 and a square of 9; the inner
    // sphere is half of that, 1.5.
    z.radius = 1.5f * radius;
    z.radiusSq = z.radius * z.radius;
    z.active = 1;
    // Only the ring bit is set anew; the record's other flag bits carry over.
    z.flags = (z.flags & ~kForceZoneOuterRing) | (outerRing ? kForceZoneOuterRing : 0u);
    ForceZones.next = int16_t(chosen >= kForceZoneCount - 1 ? 0 : chosen + 1);
    return &z;
}

// The rotating index, the pushed counts and the hiding bits stay. With no record active,
// ForceZones_AllFree turns true, which is what ends ForcedBack and hiding for characters still in
// them.
void ForceZones_Clear() {
    for (ForceZone& z : ForceZones.zones) {
        z.active = 0;
        z.owner = nullptr;
        z.centre = nullptr;
        z.target = nullptr;
        z.type = 0;
        z.radius = 0.0f;
        z.radiusSq = 0.0f;
        z.flags &= ~kForceZoneOuterRing;
    }
}

bool ForceZones_AllFree() {
    for (const ForceZone& z : ForceZones.zones)
        if (z.active)
            return false;
    return true;
}

void ForceZones_UpdateCharacter(GameObject* c) {
    // While a jump to a point is under way ForcedBack_Control has the character to itself, its
    // clock included.
    if (!c || CharContextId_ForcedBack < 0 || c->jumpToPoint)
        return;
    const float dt = leap::FrameTime();
    const bool held = (leap::Held(c) & kForceZonesHeldBit) != 0;
    // The ForcedBack clocks run once a frame.
    if (leap::In(c, CharContextId_ForcedBack)) {
        c->forcedBackTime += dt;
        c->forcedBackCool = std::fmax(0.0f, c->forcedBackCool - dt);
        Rumble_Pad(Char_RumblePad(c), kForceZonesRumble * (float(Rand16()) / 65536.0f));
    }
    for (int32_t i = 0; i < kForceZoneCount; ++i) {
        ForceZone& z = ForceZones.zones[i];
        if (z.owner == c)
            continue;  // a zone never acts on its owner
        // An exempt character is treated as far away instead of being skipped, so the rules that
        // end a push or hiding still run for it.
        const float d =
            z.centre && !c->ignoredByZones && !(c->behaviourC & kForceZonesCannotBeForcedBack)
                ? ForceZones_distSq(c->pos, *z.centre)
                : kForceZonesFar;
        const bool inOuter = d <= z.radiusSq;
        // A quarter of the squared radius is half the radius.
        const bool inInner = d <= z.radiusSq * 0.25f;
        // A character already forced back is only checked for release, so no zone can push it a
        // second time.
        if (leap::In(c, CharContextId_ForcedBack)) {
            if (!z.centre || !inInner) {
                if (c->forcedBackCool <= 0.0f) {
                    // Release needs the cool time run out and either a place outside the outer
                    // sphere of an active zone that has pushed someone, or no active zone at all.
                    // Between the two spheres the push goes on.
                    if ((!inOuter && z.pushedCount != 0 && z.active && z.centre) ||
                        ForceZones_AllFree()) {
                        --z.pushedCount;
                        leap::Leave(c);
                        if (z.owner) {
                            leap::Leave(z.owner);
                            z.owner->magicHold = kForceZonesOwnerHold;
                        }
                    }
                    c->forcedMove = {};
                }
            } else if (z.type == 4 && c->forcedBackCool < kForceZonesInnerKeep) {
                c->forcedBackCool = kForceZonesInnerKeep;
            }
            continue;
        }
        const bool hidden = Char_IsHiding(c);
        // This leaves the whole function and not just this record, so the order of the records in
        // the table matters.
        if (((z.centre && z.owner != c) || hidden) && ForceZones_stops(z, c))
            return;
        if ((z.type == 5 || z.type == 7) && Char_MayUsePower(c, 5) && Char_CanHide(c) && inOuter) {
            if (!held) {
                // The index is stored plus one, because 0 means that no hiding place is offered:
                // zone 0 is kept as 1.
                c->hideZone = uint8_t(i + 1);
            } else {
                // Marks this zone as the one that ends the hiding once the character is outside
                // its outer sphere.
                z.flags |= kForceZoneHiding;
                if (!hidden)
                    Char_StartHiding(c);
            }
        }
        const bool outerOnly = (z.flags & kForceZoneOuterRing) != 0;
        // A ring zone never gets past this block, so it can offer hiding but does not push.
        if (!inInner || outerOnly) {
            const bool nowHidden = Char_IsHiding(c);
            if ((nowHidden && !inOuter && (z.flags & kForceZoneHiding)) || ForceZones_AllFree() ||
                (held && nowHidden && Char_HasPlainInteractTarget(c))) {
                z.flags &= ~kForceZoneHiding;
                Char_StopHiding(c);
            } else if (c->hideZone == i + 1) {
                if ((!inOuter && (z.type == 5 || z.type == 7)) || (inOuter && z.type == 7))
                    c->hideZone = 0;
            } else if (c->hideZone != 0 && z.type == 7) {
                c->hideZone = 0;
            }
            continue;
        }
        const bool cloaking = CharContextId_Cloaking >= 0 && leap::In(c, CharContextId_Cloaking);
        // Hiding or cloaking keeps a character from being pushed, except by type 7.
        if ((!hidden && !cloaking) || z.type == 7)
            ForceZones_enter(z, c);
    }
}

int32_t ForcedBack_Control(GameObject* c, uint16_t, PadInput*, float, float*) {
    if (!c)
        return 1;
    const float dt = leap::FrameTime();
    // All records are gone through, not just the one that pushed, so when several apply the last
    // one written decides the speed.
    for (const ForceZone& z : ForceZones.zones) {
        if (z.type == 5 && z.target) {
            float dx = z.target->point.x - c->pos.x, dz = z.target->point.z - c->pos.z;
            const float l = std::sqrt(dx * dx + dz * dz);
            // At the target itself the direction stays zero, so the wanted speed eases towards a
            // stop and nothing is divided by zero.
            if (l > 0.0f) {
                dx /= l;
                dz /= l;
            }
            c->wantedVel.x = ForceZones_ease(c->vel.x, dx, kForceZonesSteerRate, dt);
            c->wantedVel.z = ForceZones_ease(c->vel.z, dz, kForceZonesSteerRate, dt);
        } else if (z.type == 6 && z.target) {
            // A yaw of 0x4000 is a quarter turn: the sine is 1 and the cosine 0, so the character
            // is moved along +x.
            const float yaw = float(z.target->yaw) * (6.2831853f / 65536.0f);
            c->wantedVel.x = ForceZones_ease(c->vel.x, std::sin(yaw) * kForceZonesFacingSpeed,
                                             kForceZonesSteerRate, dt);
            c->wantedVel.z = ForceZones_ease(c->vel.z, std::cos(yaw) * kForceZonesFacingSpeed,
                                             kForceZonesSteerRate, dt);
        } else if (c->jumpToPoint && leap::In(c, CharContextId_ForcedBack)) {
            c->forcedBackTime += dt;
            // The aim is two jump heights above the point, so the character comes down on it from
            // above.
            const QoVec to = {c->jumpToPointPos.x - c->pos.x,
                              c->jumpToPointPos.y + 2.0f * leap::D(c).jumpHeight - c->pos.y,
                              c->jumpToPointPos.z - c->pos.z};
            const float l = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
            const QoVec want = l > 0.0f ? QoVec{to.x / l * kForceZonesArriveSpeed,
                                                to.y / l * kForceZonesArriveSpeed,
                                                to.z / l * kForceZonesArriveSpeed}
                                        : QoVec{};
            const bool below = c->pos.y < c->jumpToPointPos.y - kForceZonesJumpBelow;
            c->vel.y = ForceZones_ease(c->vel.y, want.y, kForceZonesJumpRate, dt);
            // While it is more than 0.1 below the point only the upward speed changes; it moves
            // sideways once it has the height.
            if (!below) {
                c->vel.x = ForceZones_ease(c->vel.x, want.x, kForceZonesJumpRate, dt);
                c->vel.z = ForceZones_ease(c->vel.z, want.z, kForceZonesJumpRate, dt);
            }
            // The jump ends only on ground that is not below the point. Until then the return also
            // keeps later records from changing the speed.
            if (!c->onGround || below)
                return 1;
            c->jumpToPoint = 0;
            leap::Leave(c);
        } else if (z.type == 7 && z.target) {
            const QoVec to = {z.target->point.x - c->pos.x, z.target->point.y - c->pos.y,
                              z.target->point.z - c->pos.z};
            const float l = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
            if (l > 0.0f) {
                c->vel.x = ForceZones_ease(c->vel.x, to.x / l * kForceZonesArriveSpeed,
                                           kForceZonesArriveRate, dt);
                c->vel.y = ForceZones_ease(c->vel.y, to.y / l * kForceZonesArriveSpeed,
                                           kForceZonesArriveRate, dt);
                c->vel.z = ForceZones_ease(c->vel.z, to.z / l * kForceZonesArriveSpeed,
                                           kForceZonesArriveRate, dt);
            }
            // Tested outside the branch above, so a character exactly on the target leaves the
            // state too.
            if (l <= kForceZonesArrived)
                leap::Leave(c);
        } else if (z.active) {
            const float yaw = float(c->heading) * (6.2831853f / 65536.0f);
            // The speed points against the heading: at heading 0 it is -1.2 along z.
            c->wantedVel.x = -std::sin(yaw) * kForceZonesBackSpeed;
            c->wantedVel.z = -std::cos(yaw) * kForceZonesBackSpeed;
        }
    }
    return 1;
}

// Unlike ForceZones_Clear this also resets the rotating index, the pushed counts and every flag.
void ForceZonesResetForTests() { ForceZones = ForceZoneTable{}; }
