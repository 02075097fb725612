/*
 * Keeps a small table of seats and moves a character through a ride as a phase machine whose state
 * sits in the character's own context block. Registering fills a free slot from a gizmo's
 * animation set; after that the per-frame update either offers a nearby slot to a player or
 * advances the phase of a character already riding. Slot and character point at each other: the
 * slot names its rider, so it is not offered twice, while the character stores the slot's owner
 * and looks the slot up again on each update. A slot that disappears therefore ends the ride on
 * the rider's next update.
 */
#include "game/gizmokinds/beams/Rides.h"

#include "davade/qomath/qoangle.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmokinds/flow/GizmoSpecial.h"
#include "game/gizmos/LevelProp.h"
#include "game/hud/HudPromptSeams.h"
#include "game/hud/HudSeams.h"
#include "game/levels/CharLists.h"
#include "game/levels/PropGroups.h"

#include <strings.h>
#include <cmath>
#include <cstring>

constinit RideSlot Rides_Table[kRideSlots] = {};
// Indexed by playerIndex. The ride code sets an entry to 0 while its player gets on and then moves
// it between -1 and 1.
constinit float Rides_Speed[2] = {};

namespace {

// Used when there is no animation or its length is zero, so that a timed phase still lasts a
// moment and then ends.
constexpr float kRidesShortAnim = 0.5f;
constexpr float kRidesSpeedRate = 2.5f;
constexpr float kRidesDrawXZ = 10.0f;
constexpr float kRidesDrawY = 100.0f;
constexpr float kRidesPromptScale = 0.75f;
constexpr uint32_t kRidesUseButton = kPadInputFourth;  // the tag button: "[T]"
constexpr uint16_t kRidesObjectFlag = 0x8;
// ctxKind while in phase 3: its timer has been set.
constexpr int8_t kRidesGetOffTimed = 1;

// A negative contextId means no state, so without the first test a character in no state could
// match a state id that has not been set.
bool Rides_inState(const GameObject* ch) {
    return CharContextId_RideObject >= 0 && ch->ctx.contextId == CharContextId_RideObject;
}

// The animation set of a ride gizmo (a special's or an obstacle's).
GameAnimSet* Rides_set(GizmoBase* g) {
    if (!g)
        return nullptr;
    if (auto* s = dynamic_cast<GizmoSpecial*>(g))
        return s->animSet;
    if (GizmoObstacle* o = GizmoObstacle_From(g))
        return o->animSet;
    return nullptr;
}

const char* Rides_objectName(const GameAnimObj* a) {
    return a && a->special ? a->special->GetName() : nullptr;
}

// The ride gizmo allows a type its objects name; a list naming no type
// allows every character.
bool Rides_allows(GizmoBase* ride, const GameObject* ch) {
    const GameAnimSet* set = Rides_set(ride);
    if (!set)
        return true;
    bool namesTypes = false;
    for (const GameAnimObj* a = set->head; a; a = a->next) {
        const char* n = Rides_objectName(a);
        // Names that are not in the character list belong to plain objects and do not restrict the
        // ride.
        if (!n || CharList_FindByName(n) < 0)
            continue;
        namesTypes = true;
        if (ch->name && strcasecmp(n, ch->name) == 0)
            return true;
    }
    // With objects named after types A and B, a character C is refused; if no object names a type,
    // C may ride.
    return !namesTypes;
}

int32_t Rides_anim(const char* name) { return name && name[0] ? leap::Anim(name) : -1; }

float Rides_play(GameObject* ch, int32_t anim) {
    if (anim >= 0)
        CharAnimPlayer_SetAnim(&ch->anim, anim);
    // The result is above zero in each case, because the callers use it as a countdown.
    const float l = anim >= 0 ? leap::AnimLength(ch, anim) : 0.0f;
    return l > 0.0f ? l : kRidesShortAnim;
}

// The owner's exit output: the ride gizmo's output 0 when it owns the slot.
bool Rides_exitOn(const RideSlot* slot) {
    // The addresses must match, so a ride whose owner is some other object has no exit output and
    // this stays false. The match also proves rideGizmo is not null before the call.
    return slot->owner && slot->owner == slot->rideGizmo && slot->rideGizmo->GetOutput(0, 0);
}

// Moves by at most step and stops on the target: from 0.9 towards 1 with a step of 0.25 it returns
// 1, not 1.15.
float Rides_seek(float value, float target, float step) {
    if (value < target)
        return value + step < target ? value + step : target;
    return value - step > target ? value - step : target;
}

// The result is either -1 or a valid index into Rides_Speed, so callers test it for >= 0 before
// using it.
int32_t Rides_player(const GameObject* ch) {
    return leap::IsPlayer(ch) && ch->playerIndex >= 0 && ch->playerIndex < 2 ? ch->playerIndex : -1;
}

void Rides_leave(GameObject* ch, RideSlot* slot) {
    ch->charFlags &= ~kRideCharFlagRiding;
    leap::Leave(ch);
    // The slot may be null when its owner is gone, and it is cleared only if it still names this
    // character.
    if (slot && slot->rider == ch)
        slot->rider = nullptr;
}

void Rides_start(GameObject* ch, RideSlot* slot) {
    // The state is entered first and its fields are filled afterwards, so nothing done on entering
    // can undo them.
    leap::Enter(ch, CharContextId_RideObject);
    ch->ctx.ctxObject = slot->owner;
    ch->ctx.ctxStage = kRidePhaseGetOn;
    ch->ctx.ctxTimer = 0.0f;
    slot->rider = ch;
}

float Rides_distSq(const GameObject* ch, const QoVec& p) {
    const float dx = ch->pos.x - p.x, dy = ch->pos.y - p.y, dz = ch->pos.z - p.z;
    return dx * dx + dy * dy + dz * dz;
}

// The seat's heading: the seat object's yaw and the slot's turn.
uint16_t Rides_heading(const RideSlot* slot) {
    uint16_t yaw = 0;
    if (slot->seat) {
        const QoMtx* m = slot->seat->GetWorldMatrix();
        // Radians become a 16-bit angle, where 65536 is a full turn: a quarter turn to +x gives
        // about 0x4000. Going through int32_t lets a negative angle wrap, so a quarter turn the
        // other way becomes about 0xC000.
        yaw = uint16_t(int32_t(std::atan2(m->m[2][0], m->m[2][2]) * 10430.378f));
    }
    return uint16_t(yaw + slot->seatHeading);
}

void Rides_ride(GameObject* ch, RideSlot* slot, float dt) {
    const QoVec seat = Rides_SeatPoint(slot);
    // The seat point ends up half a body height above pos, hence the subtraction.
    const QoVec want = {seat.x, seat.y - ch->halfHeight, seat.z};
    // A reference into the context block: assigning to phase below changes the character's stored
    // phase, which takes effect on the next update.
    int8_t& phase = ch->ctx.ctxStage;
    if (phase == kRidePhaseGetOn || phase == kRidePhaseGettingOn) {
        // A share of the remaining gap is closed per frame, capped at 1 so that a long frame lands
        // on the seat and does not overshoot. At a frame time of 1/60 the sideways share is one
        // sixth, while the height share of 100/60 is capped to 1 and snaps at once.
        const float kxz = std::fmin(1.0f, kRidesDrawXZ * dt);
        const float ky = std::fmin(1.0f, kRidesDrawY * dt);
        ch->pos.x += (want.x - ch->pos.x) * kxz;
        ch->pos.y += (want.y - ch->pos.y) * ky;
        ch->pos.z += (want.z - ch->pos.z) * kxz;
    } else {
        // After getting on, the character is pinned to the seat point, which is worked out anew on
        // each update and so follows a moving seat object.
        ch->pos = want;
    }
    if (!(ch->modeFlags & kModeFlagHeadingLocked))
        ch->heading = ch->targetHeading = Rides_heading(slot);
    const int32_t player = Rides_player(ch);
    GameAnimSet* set = Rides_set(slot->rideGizmo);
    switch (phase) {
        case kRidePhaseGetOn:
            // This phase lasts one update: it starts the animation and the timer that the next
            // phase counts down.
            ch->ctx.ctxTimer = Rides_play(ch, slot->anims[0]);
            phase = kRidePhaseGettingOn;
            break;
        case kRidePhaseGettingOn:
            // Starts the ride from rest, whatever speed this player's last ride ended with.
            if (player >= 0)
                Rides_Speed[player] = 0.0f;
            ch->ctx.ctxTimer -= dt;
            if (ch->ctx.ctxTimer <= 0.0f)
                phase = kRidePhaseRiding;
            break;
        case kRidePhaseRiding: {
            ch->charFlags |= kRideCharFlagRiding;
            if (slot->anims[1] >= 0 && !leap::Playing(ch, slot->anims[1]))
                CharAnimPlayer_SetAnim(&ch->anim, slot->anims[1], true);
            if (player >= 0) {
                // Until the set is at its end it is simply played forwards. The break also skips
                // the stick, the button and the exit test, so these count only in updates that
                // find the set at its end.
                if (set && set->progressState != kGameAnimAtEnd) {
                    if (!GameAnimSet_IsPlaying(set))
                        GameAnimSet_Play(set, 1.0f, 0);
                    break;
                }
                // A released stick aims for -1, not 0, so the ride runs back. At 2.5 per time
                // unit, going from 0 to 1 takes 0.4 and a full reversal 0.8.
                const float target = leap::StickPushed(ch) ? 1.0f : -1.0f;
                Rides_Speed[player] = Rides_seek(Rides_Speed[player], target, kRidesSpeedRate * dt);
                if (set)
                    GameAnimSet_SetSpeed(set, Rides_Speed[player]);
                if (leap::Pressed(ch) & kRidesUseButton)
                    phase = kRidePhaseGetOff;
            }
            // Riders without a player index skip the block above, so this is their way into the
            // get-off phase.
            if (slot->exitFlag && Rides_exitOn(slot))
                phase = kRidePhaseGetOff;
            break;
        }
        case kRidePhaseGetOff: {
            ch->charFlags &= ~kRideCharFlagRiding;
            // The timer is set once, on the first frame of the phase: set
            // every frame it would never run out.
            if (ch->ctx.ctxKind != kRidesGetOffTimed) {
                ch->ctx.ctxKind = kRidesGetOffTimed;
                ch->ctx.ctxTimer = Rides_play(ch, slot->anims[2]);
            }
            const bool exitOn = Rides_exitOn(slot);
            if (player >= 0 && !exitOn)
                Rides_Speed[player] = Rides_seek(Rides_Speed[player], -1.0f, kRidesSpeedRate * dt);
            ch->ctx.ctxTimer -= dt;
            if (ch->ctx.ctxTimer <= 0.0f) {
                Rides_leave(ch, slot);
                if (player >= 0) {
                    // With the exit output on, clearing playerFlag keeps the seat from being
                    // offered to players again and the set is left as it is. Otherwise the set is
                    // stopped and reset.
                    if (exitOn) {
                        slot->playerFlag = 0;
                    } else if (set) {
                        GameAnimSet_Stop(set);
                        GameAnimSet_Reset(set);
                    }
                }
                ch->pos = want;
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace

// Riders are not taken out of their state here; their next update finds no slot for the owner and
// makes them leave.
void Rides_Clear() {
    for (RideSlot& s : Rides_Table)
        s = RideSlot{};
}

// Falls back from the seat object to the gizmo's position, and with neither returns the bare
// offset. A null slot gives the origin.
QoVec Rides_SeatPoint(const RideSlot* slot) {
    if (!slot)
        return {};
    QoVec at = {};
    if (slot->seat)
        at = slot->seat->GetPosition();
    else if (slot->rideGizmo)
        at = slot->rideGizmo->position;
    return {at.x + slot->seatOffset.x, at.y + slot->seatOffset.y, at.z + slot->seatOffset.z};
}

RideSlot* Rides_Register(void* owner, GizmoBase* ride, const char* seatName, const char* getOnAnim,
                         const char* rideAnim, const char* getOffAnim, const QoVec* seatOffset,
                         uint16_t seatHeading, float useRadius, int32_t exitFlag) {
    // A null owner marks a slot as free, so it cannot be registered.
    if (!owner)
        return nullptr;
    RideSlot* slot = nullptr;
    for (RideSlot& s : Rides_Table)
        if (!s.owner) {
            slot = &s;
            break;
        }
    if (!slot)
        return nullptr;
    *slot = RideSlot{};
    slot->owner = owner;
    slot->rideGizmo = ride;
    // Stored squared, so the distance tests need no square root: a radius of 3 is kept as 9.
    slot->useRadiusSq = useRadius * useRadius;
    slot->anims[0] = Rides_anim(getOnAnim);
    slot->anims[1] = Rides_anim(rideAnim);
    slot->anims[2] = Rides_anim(getOffAnim);
    slot->seatHeading = seatHeading;
    slot->enabled = 1;
    slot->exitFlag = exitFlag ? 1 : 0;
    slot->seatOffset = seatOffset ? *seatOffset : QoVec{};
    if (GameAnimSet* set = Rides_set(ride)) {
        for (GameAnimObj* a = set->head; a; a = a->next) {
            a->flags |= kRidesObjectFlag;
            // Takes the first object that has a special; a seat name that matches nothing leaves
            // this choice standing.
            if (!slot->seat)
                slot->seat = a->special;
        }
        // The named object, else the first.
        if (seatName && seatName[0]) {
            for (GameAnimObj* a = set->head; a; a = a->next) {
                const char* n = Rides_objectName(a);
                if (n && strcasecmp(n, seatName) == 0) {
                    slot->seat = a->special;
                    break;
                }
            }
        }
    }
    return slot;
}

void Rides_ReleaseOwner(void* owner) {
    if (!owner)
        return;
    for (RideSlot& s : Rides_Table) {
        if (s.owner != owner)
            continue;
        // A rider that has since gone into another state is left alone, since leaving here would
        // end that state. This must come before the slot is wiped.
        if (s.rider && Rides_inState(s.rider))
            Rides_leave(s.rider, &s);
        s = RideSlot{};
    }
}

RideSlot* Rides_FindByOwner(const void* owner) {
    for (RideSlot& s : Rides_Table)
        if (owner && s.owner == owner)
            return &s;
    return nullptr;
}

RideSlot* Rides_FindByRider(const GameObject* ch) {
    for (RideSlot& s : Rides_Table)
        if (ch && s.owner && s.rider == ch)
            return &s;
    return nullptr;
}

RideSlot* Rides_FindUsable(const GameObject* ch, int32_t playersOnly) {
    for (RideSlot& s : Rides_Table) {
        // Rides_Register leaves playerFlag at 0, so players are not offered a slot until the flag
        // has been set.
        if (!ch || !s.owner || !s.enabled || s.rider || (playersOnly && !s.playerFlag))
            continue;
        if (Rides_allows(s.rideGizmo, ch))
            return &s;
    }
    return nullptr;
}

void Rides_PutCreature(GameObject* creature, void* owner) {
    RideSlot* slot = Rides_FindByOwner(owner);
    if (!creature || !slot || CharContextId_RideObject < 0)
        return;
    Rides_start(creature, slot);
    // Overrides the phase set by Rides_start, so the creature skips the get-on animation, and
    // placing it at once avoids the drift to the seat.
    creature->ctx.ctxStage = kRidePhaseRiding;
    const QoVec seat = Rides_SeatPoint(slot);
    creature->pos = {seat.x, seat.y - creature->halfHeight, seat.z};
}

int32_t Rides_CanUse(void*, GameObject* ch) {
    if (!ch || !leap::IsPlayer(ch) || Hud_ShowPause)
        return 0;
    const RideSlot* slot = Rides_FindUsable(ch, 1);
    return slot && Rides_distSq(ch, Rides_SeatPoint(slot)) < slot->useRadiusSq ? 1 : 0;
}

void Rides_ShowPrompt(GameObject* ch, float scale, float alpha, const char* text) {
    if (!ch)
        return;
    const float size = ch->height > 0.0f ? ch->height : 2.0f * ch->halfHeight;
    const float a = 0.05f * size;
    const float t = GameTime;
    const float twoPi = 6.2831853f;
    // Three sines with different periods keep the bobbing from looking regular. The offset stays
    // within 2.75 times a: for a size of 2, a is 0.1 and the limit 0.275.
    const float bob = std::sin(t * twoPi / 1.5f) * a + std::sin(t * twoPi / 1.174f) * a * 0.75f +
                      std::sin(t * twoPi / 1.259f) * a;
    const QoVec at = {ch->pos.x, ch->pos.y + size + bob, ch->pos.z};
    Hud_ShowButtonPrompt(text ? text : "[T]", &at, scale, alpha);
}

void Rides_UpdateCharacter(WorldInfo*, GameObject* ch) {
    if (!ch || CharContextId_RideObject < 0)
        return;
    if (Rides_inState(ch)) {
        RideSlot* slot = Rides_FindByOwner(ch->ctx.ctxObject);
        if (!slot) {
            Rides_leave(ch, nullptr);
            return;
        }
        Rides_ride(ch, slot, GameFrameTime);
        return;
    }
    // A character in any other state is left alone, and non-players do not get on by themselves.
    if (ch->ctx.contextId >= 0 || !leap::IsPlayer(ch))
        return;
    RideSlot* slot = Rides_FindUsable(ch, 1);
    if (!slot || !(Rides_distSq(ch, Rides_SeatPoint(slot)) < slot->useRadiusSq))
        return;
    if (leap::Pressed(ch) & kRidesUseButton)
        Rides_start(ch, slot);
    else if (!Hud_ShowPause)
        Rides_ShowPrompt(ch, kRidesPromptScale, 1.0f, "[T]");
}

// Also resets the ride speeds, which Rides_Clear leaves alone.
void RidesResetForTests() {
    Rides_Clear();
    Rides_Speed[0] = Rides_Speed[1] = 0.0f;
}
