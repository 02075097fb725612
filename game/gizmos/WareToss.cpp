/*
 * Takes items out of characters' hands and sends them flying, and finds what a throw should aim
 * at. Char_UpdateAim runs the aiming state and calls Char_FindAimTarget, which leaves its result
 * in the character's aim fields. Char_ThrowItem, Char_PutDownItem and Char_DropItemNear work out a
 * start matrix and a velocity, and end in Char_LaunchItem, which detaches the item from its record
 * and passes it to WareToss_fly. GizItem_Launch uses the same flight step for an item without a
 * record. The queries at the end decide on pick-up, respawn and reach.
 */
#include "game/gizmos/WareToss.h"

#include "davade/pc/qoreport.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharHelpers.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/ItemFlightParts.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/AimRuleSeams.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/WareButtons.h"
#include "game/gizmos/WareDeeds.h"
#include "game/gizmos/WareFlight.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/hud/ScreenPointSeams.h"
#include "game/levels/GameConfig.h"
#include "game/maths/gameprobe.h"

#include <cmath>
#include <cstdlib>

namespace {

// Angles are 16-bit with 65536 units to the full circle, so this is 65536 / 2π. Sums and
// differences wrap by themselves in a uint16_t.
constexpr float WareToss_kAngleUnitsPerRadian = 10430.378f;
constexpr float WareToss_kRadiansPerUnit = 6.2831853f / 65536.0f;
constexpr int32_t WareToss_kThrowSound = 154;
constexpr uint32_t WareToss_kRayMask = 0x1F;
// Aim search.
constexpr int32_t WareToss_kAngleLimit = 5461;
// Characters and plugs must be strictly below 5461 and destructibles may equal 5460, so both reach
// the same 5460 units, about 30 degrees either side of the heading.
constexpr int32_t WareToss_kDestructibleAngle = 5460;
// The distance limits are squares, compared without a root: 0.74, 4 and 6 world units here, and
// 0.15 in screen units for the cursor.
constexpr float WareToss_kNearSq = 0.5476f;
constexpr float WareToss_kThirdPersonSq = 16.0f;
constexpr float WareToss_kScreenSq = 0.0225f;
constexpr float WareToss_kFarSq = 36.0f;
constexpr float WareToss_kCursorLimit = 0.85f;
// The throw-speed rule: the horizontal speed of a throw without a given
// direction, and the gravity of the flight it aims for.
constexpr float WareToss_kThrowSpeed = 4.0f;
constexpr float WareToss_kThrowLift = 2.0f;
// Holds the pull with its sign turned, because the arc in Char_ThrowItem adds half of it times the
// flight time as lift.
constexpr float WareToss_kFlightGravity = -kItemFlightGravityPull;

float WareToss_sin(uint16_t a) { return std::sin(float(a) * WareToss_kRadiansPerUnit); }
float WareToss_cos(uint16_t a) { return std::cos(float(a) * WareToss_kRadiansPerUnit); }

// The heading from `from` toward `to` on the ground plane.
uint16_t WareToss_headingTo(const QoVec& from, const QoVec& to) {
    // With x first, heading 0 looks along +z and 16384 along +x, matching the sine for x and
    // cosine for z used elsewhere. A target along -x gives -16384, which the mask below turns into
    // 49152.
    const float a = std::atan2(to.x - from.x, to.z - from.z);
    return uint16_t(int32_t(std::lround(a * WareToss_kAngleUnitsPerRadian)) & 0xFFFF);
}

uint64_t WareToss_typeFlags(const GizItem* item) { return item ? item->TypeFlags() : 0; }

bool WareToss_isPlayer(const GameObject* ch) { return ch->playerIndex >= 0; }

void WareToss_normaliseAxes(QoMtx* m) {
    for (int32_t r = 0; r < 3; ++r) {
        float* row = m->m[r];
        const float len = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
        // A row of zero length stays as it is instead of being divided by zero. Row 3, the
        // position, is not touched.
        if (len > 0.0f)
            for (int32_t c = 0; c < 3; ++c)
                row[c] /= len;
    }
}

// The character's matrix at a model locator (with normalised axes) and the
// test of the line from 75 % of its height to it; identity at the character
// without the locator (not obstructed). true when obstructed, with the hit
// point in *hit.
bool WareToss_handMatrix(const GameObject* ch, int32_t locator, QoMtx* out, QoVec* hit) {
    QoMtxSetIdentity(out);
    // The range test must come first, as the locator number indexes the character's matrices. This
    // is also the path for -1 from WareToss_throwLocator.
    if (locator < 0 || locator >= kGameObjectLocators || !ch->model ||
        !CharModel_HasLocator(ch->model, locator)) {
        out->m[3][0] = ch->pos.x;
        out->m[3][1] = ch->pos.y;
        out->m[3][2] = ch->pos.z;
        return false;
    }
    *out = ch->locators[locator];
    // Takes scale out of the axes so that the launched item does not inherit the size of the
    // character's model.
    WareToss_normaliseAxes(out);
    // The line starts inside the character at 75 % of its height, so a hand that has reached
    // through a wall shows up as a hit between the two points.
    const QoVec from = {ch->pos.x, ch->pos.y + 0.75f * ch->height, ch->pos.z};
    QoVec delta = {out->m[3][0] - from.x, out->m[3][1] - from.y, out->m[3][2] - from.z};
    if (WorldRayCast(&from, &delta, 0.0f, nullptr, 0, WareToss_kRayMask) == kWorldRayMiss)
        return false;
    *hit = {from.x + delta.x, from.y + delta.y, from.z + delta.z};
    return true;
}

int32_t WareToss_throwLocator(const GameObject* ch) {
    const CharTypeData* data = CharType_Data(ch->type);
    return data ? data->singleLocators[kCharLocThrow] : -1;
}

// An obstructed throw or put-down goes from the character back along the
// line from the hit point, at the speed given.
void WareToss_backOff(const GameObject* ch, const QoVec& hit, float speed, QoMtx* start,
                      QoVec* velocity) {
    // Runs from the hit toward the character, so the item moves away from the wall. The upward
    // speed and the start height stay as the caller set them; x and z change, with the start moved
    // to the character's own position.
    const uint16_t back = WareToss_headingTo(hit, ch->pos);
    velocity->x = speed * WareToss_sin(back);
    velocity->z = speed * WareToss_cos(back);
    start->m[3][0] = ch->pos.x;
    start->m[3][2] = ch->pos.z;
}

// Takes the item out of the record. An owned item thrown at full strength
// leaves a copy of its type and the record stays as its owner's placeholder
// (state 4, kCarryLeft); when no copy can be made nothing leaves (null, the
// record as it was). Any other item leaves itself and its record is given
// up (unlinked only: the item flies on). Null without an item.
GizItem* WareToss_release(GameObject* ch, CarriedItem* record, int32_t mode) {
    GizItem* own = record->item;
    // A placeholder's item is away already: nothing leaves again.
    if (!own || record->state == kCarryAway)
        return nullptr;
    const bool owned = (own->flagsB & kGizItemOwned) != 0;
    if (owned && (mode & kItemLaunchStrong)) {
        // The copy is made before anything changes, so a failed spawn can return with the record
        // and the character untouched.
        GizItem* item = own->type
                            ? GizItems_Spawn(GetWorldInfo(), own->type, nullptr, 0, &own->current)
                            : nullptr;
        if (!item)
            return nullptr;
        // The mask has 64 bits, and a shift by 64 or more would be undefined, so higher type
        // numbers leave no mark.
        if (own->type->typeIndex < 64)
            ch->thrownThisFrame |= uint64_t(1) << own->type->typeIndex;
        if (ch->carryCurrent == record)
            ch->carryCurrent = nullptr;
        // The copy counts as an ordinary item from here on. If it stayed owned, throwing it again
        // at full strength would make yet another copy.
        item->flagsB &= uint16_t(~kGizItemOwned);
        record->state = kCarryAway;
        record->flags |= kCarryLeft;
        record->locator = nullptr;
        Char_RecomputeItemMasks(ch);
        return item;
    }
    GizItem* item = own;
    // The current item must not go on pointing at a record that is about to be given up.
    if (ch->carryCurrent == record)
        ch->carryCurrent = nullptr;
    Char_GiveUpRecord(ch, record);
    Char_RecomputeItemMasks(ch);
    return item;
}

// Launch steps shared by a carried and a free item: life, flags, holder,
// the aimed-at character, the start matrix lifted by the item's centre
// height and the flight.
void WareToss_fly(GizItem* item, GameObject* holder, int32_t launchMode, const QoMtx* start,
                  const QoVec* velocity, const ItemAimRecord* aim, GameObject* aimedAt,
                  float value) {
    item->life = value;
    item->respawnTimer = 0.0f;
    // Clears the state of the last launch or carry first, so the two tests below decide these
    // flags afresh from the launch mode.
    item->flagsB = uint16_t(item->flagsB & ~(kGizItemLaunchHigh | kGizItemAvailable |
                                             kGizItemHeldBack | kGizItemCarried));
    if (launchMode & kItemLaunchPickable)
        item->flagsB |= kGizItemAvailable;
    if (launchMode & kItemLaunchStrong)
        item->flagsB |= kGizItemLaunchHigh;
    item->flagsB |= kGizItemTaken;
    item->holder = holder;
    if (start && velocity) {
        item->flagsA &= uint16_t(~kGizItemRespawning);
        item->thrower = aimedAt;
        if (aimedAt)
            item->flagsA |= kGizItemHasThrower;
    } else {
        // Without both a start and a velocity the item gets a wait instead, and GizItem_IsPickable
        // refuses it while this timer is above zero.
        item->respawnTimer = 5.0f;
    }
    QoMtx m;
    if (start) {
        m = *start;
    } else {
        QoMtxSetIdentity(&m);
        m.m[3][0] = item->current.x;
        m.m[3][1] = item->current.y;
        m.m[3][2] = item->current.z;
    }
    // The start matrix marks where the item's base goes; its centre height is added once here, so
    // callers pass their start without it.
    m.m[3][1] += item->centreHeight;
    // An earlier flight must be let go before a new one is launched for the same item.
    if (item->flight)
        ItemFlight_Detach(item->flight);
    // What the flight aims at: a character it homes in on (who catches it
    // when the type collects at its target), a plug it is given to or a
    // blow-up it lands on.
    ItemFlightTarget target = {};
    // The target is an untyped pointer, so the kind has to agree with what it really points at.
    // With no aim, or an empty one, the flight target stays all zero and the item flies freely.
    if (aim && aim->target) {
        if (aim->kind == kItemAimCharacter) {
            target.kind = kItemFlightToCharacter;
            target.character = static_cast<GameObject*>(aim->target);
        } else if (aim->kind == kItemAimPlug) {
            target.kind = kItemFlightToGizmo;
            target.plug = static_cast<GizmoPlug*>(aim->target);
            target.point = target.plug->position;
        } else if (aim->kind == kItemAimDestructible) {
            target.blowUp = static_cast<BlowUp*>(aim->target);
        }
    }
    const QoVec still = {};
    if (!ItemFlight_Launch(holder, nullptr, item, &m, velocity ? velocity : &still, launchMode,
                           &target, value)) {
        // No free part: the item stays where it was, free to be taken.
        QoWarning("No flying part is free for item %s", item->name);
        // Makes the item available even if the launch mode did not ask for it, so it cannot be
        // left hidden and out of reach.
        item->flagsB |= kGizItemAvailable;
        item->SetVisible(1);
        return;
    }
    if (target.character && (WareToss_typeFlags(item) & kGizItemFlagTargetAutoCollects)) {
        // The flight record can be reached only after the launch succeeded, which is why the
        // receiver is filled in here and not with the target above.
        ItemFlightRecord* r = ItemFlight_Of(item->flight);
        r->receiver = target.character;
        r->itemFlags |= kItemFlightHasReceiver;
    }
    item->SetMatrix(&m);
    item->SetVisible(1);
}

}  // namespace

GizItem* Char_LaunchItem(GameObject* character, CarriedItem* record, int32_t mode,
                         const QoMtx* start, const QoVec* velocity, const ItemAimRecord* aim,
                         GameObject* aimedAt, float value) {
    if (!character || !record || !record->item)
        return nullptr;
    // Read before the release, which may give up the record or return a copy whose owned flag is
    // already cleared.
    const bool owned = (record->item->flagsB & kGizItemOwned) != 0;
    // The item returned can be a new copy, so the rest of the launch must use it and not the
    // record's item.
    GizItem* item = WareToss_release(character, record, mode);
    if (!item)
        return nullptr;
    int32_t launchMode = mode;
    if ((WareToss_typeFlags(item) & kGizItemFlagCanPickupThrown) || aimedAt) {
        // A non-player's copy of an owned item, thrown at full strength, is kept from being picked
        // up. Other launches that reach this test become pickable whatever the caller asked; types
        // outside it keep the caller's mode.
        if (!WareToss_isPlayer(character) && owned && (mode & kItemLaunchStrong))
            launchMode &= ~kItemLaunchPickable;
        else
            launchMode |= kItemLaunchPickable;
    }
    WareToss_fly(item, character, launchMode, start, velocity, aim, aimedAt, value);
    return item;
}

void Char_ThrowFeedback(GameObject* character) {
    if (!character)
        return;
    const bool player = WareToss_isPlayer(character);
    // The last argument is a bit mask of players: player 0 gives 1, player 2 gives 4, and a
    // non-player gives 0. Masking with 31 keeps the shift within an int.
    Sfx_Play(WareToss_kThrowSound, &character->pos,
             player ? 1 << (character->playerIndex & 31) : 0);
    if (player)
        Rumble_PadForTicks(Char_RumblePad(character), 1);
}

void Char_ThrowItem(GameObject* character, CarriedItem* record, int32_t noTarget,
                    const QoVec* direction) {
    if (!character || !record || !record->item)
        return;
    QoMtx start;
    QoVec hit = {};
    const bool obstructed =
        WareToss_handMatrix(character, WareToss_throwLocator(character), &start, &hit);
    // Taken before a blocked throw moves the start, so the arc below is worked out from the hand.
    const QoVec from = {start.m[3][0], start.m[3][1], start.m[3][2]};

    ItemAimRecord aim = {};
    uint16_t heading = character->heading;
    QoVec target = {};
    bool hasTarget = false;
    // The first target set wins, in the order blow-up, character, plug.
    if (auto* blowUp = static_cast<BlowUp*>(character->itemTargetBlowUp)) {
        aim = {blowUp, kItemAimDestructible, {}};
        target = blowUp->position;
        hasTarget = true;
    } else if (GameObject* other = character->itemTargetChar) {
        target = {other->pos.x, other->pos.y + 0.5f * other->height, other->pos.z};
        hasTarget = true;
        // A character target always shapes the arc, but the flight homes in on it only with the
        // aim lock or a type that collects at its target. The lock is used up by this one throw.
        if ((character->aimFlags & kCharAimLock) ||
            (WareToss_typeFlags(record->item) & kGizItemFlagTargetAutoCollects)) {
            aim = {other, kItemAimCharacter, {}};
            character->aimFlags &= ~kCharAimLock;
        }
    } else if (auto* plug = static_cast<GizmoPlug*>(character->itemTargetPlug)) {
        aim = {plug, kItemAimPlug, {}};
        target = plug->position;
        hasTarget = true;
    }
    // Must come before the noTarget test: a throw told to ignore its target still goes in the
    // target's direction, but with the plain lifted velocity and nothing to home in on.
    if (hasTarget)
        heading = WareToss_headingTo(character->pos, target);
    if (noTarget) {
        aim = {};
        hasTarget = false;
    }

    QoVec velocity;
    if (direction) {
        const float len = std::sqrt(direction->x * direction->x + direction->y * direction->y +
                                    direction->z * direction->z);
        // A given direction counts for its direction only: any non-zero length becomes speed 2. A
        // zero vector gives zero velocity instead of a division by zero.
        const float k = len > 0.0f ? 2.0f / len : 0.0f;
        velocity = {direction->x * k, direction->y * k, direction->z * k};
    } else if (hasTarget) {
        // Toward a target: the arc of a flight at the throw speed that meets
        // the target's point under the flight's gravity.
        const float dx = target.x - from.x, dz = target.z - from.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        // At 6 units the flight takes 1.5 and moves at 4 along the ground. At 0.4 units it would
        // take 0.1, so the floor of 0.25 applies and the ground speed falls to 1.6. The floor also
        // keeps the divisions below valid when the target is right at the hand.
        const float t = std::fmax(d / WareToss_kThrowSpeed, 0.25f);
        // The vertical part covers the height difference in time t, plus half of gravity times t
        // to make up for the fall in that time.
        velocity = {dx / t, (target.y - from.y) / t + 0.5f * WareToss_kFlightGravity * t, dz / t};
    } else {
        // No target: the throw speed along the heading, lifted.
        velocity = {WareToss_kThrowSpeed * WareToss_sin(heading), WareToss_kThrowLift,
                    WareToss_kThrowSpeed * WareToss_cos(heading)};
    }
    if (obstructed)
        WareToss_backOff(character, hit, 2.0f, &start, &velocity);
    aim.velocity = velocity;
    // Read while the record still holds the item; the launch may give the record up.
    const float life = record->item->life;
    // Full strength makes an owned item leave a copy. Sound and rumble follow only when something
    // really left the hand, since no copy or an item already away gives null.
    if (Char_LaunchItem(
            character, record, kItemLaunchStrong, &start, &velocity, &aim,
            static_cast<GameObject*>(aim.kind == kItemAimCharacter ? aim.target : nullptr), life))
        Char_ThrowFeedback(character);
}

void Char_ThrowItemRandom(GameObject* character, CarriedItem* record) {
    const float r1 = QoRandFloat();
    const float r2 = QoRandFloat();
    // The fixed upward part of 2 keeps the length at 2 or more, so the division below cannot meet
    // zero. Char_ThrowItem then scales the result to speed 2.
    QoVec direction = {2.0f * r1 - 1.0f, 2.0f, 2.0f * r2 - 1.0f};
    const float len = std::sqrt(direction.x * direction.x + direction.y * direction.y +
                                direction.z * direction.z);
    direction = {direction.x / len, direction.y / len, direction.z / len};
    Char_ThrowItem(character, record, 0, &direction);
}

GizItem* Char_PutDownItem(GameObject* character, CarriedItem* record, int32_t mode,
                          const QoVec* velocity) {
    if (!character || !record || !record->item)
        return nullptr;
    // Ties to a gizmo and the item state are ended before the record is touched, so their clean-up
    // still finds the item in place.
    Char_ReleaseFromGizmo(character);
    // Putting down ends the item state (with its clean-up).
    if (Char_InItemState(character))
        Char_LeaveItemState(character);
    // The record's locator block names a model locator directly; without
    // one the throw locator is used.
    int32_t locator = record->locator ? record->locator->locator : -1;
    // Checked here as well as in WareToss_handMatrix, because a bad locator should fall back to
    // the throw locator and not straight to the character's position.
    if (locator < 0 || locator >= kGameObjectLocators || !character->model ||
        !CharModel_HasLocator(character->model, locator))
        locator = WareToss_throwLocator(character);
    QoMtx start;
    QoVec hit = {};
    const bool obstructed = WareToss_handMatrix(character, locator, &start, &hit);
    QoVec v;
    if (velocity) {
        v = *velocity;
    } else {
        // Half a unit of speed forward and half up, on top of the character's own ground movement,
        // so an item put down while running keeps pace with the runner.
        v = {0.5f * WareToss_sin(character->heading) + character->vel.x, 0.5f,
             0.5f * WareToss_cos(character->heading) + character->vel.z};
    }
    if (obstructed)
        WareToss_backOff(character, hit, 0.5f, &start, &v);
    const uint64_t flags = WareToss_typeFlags(record->item);
    // A type the character hides inside is launched with mode 2 whatever the caller passed; other
    // types get 1 or 0.
    const int32_t launch = (flags & kGizItemFlagHideInside) ? 2 : mode ? 1 : 0;
    // Passes no aim and no character, so an item put down never homes in on anything. The result
    // is null when nothing left the record.
    return Char_LaunchItem(character, record, launch, &start, &v, nullptr, nullptr,
                           record->item->life);
}

void Char_DropItemNear(GameObject* character, CarriedItem* record, int32_t reason,
                       const QoVec* velocity) {
    if (!character || !record || !record->item)
        return;
    // Used both as the ground speed and as the upward speed of the drop, so guns jump a little
    // farther and higher.
    const float r = (WareToss_typeFlags(record->item) & kGizItemFlagGun) ? 1.5f : 1.25f;
    QoVec v;
    if (velocity) {
        v = *velocity;
    } else {
        // A small generator kept per character, wrapping at 16 bits: from 0 it gives 1, 9422, then
        // 28919. It passes through all 65536 headings before repeating, so drops scatter without
        // using the shared random numbers.
        character->dropSeed = uint16_t(uint32_t(character->dropSeed) * 9421u + 1u);
        const uint16_t angle = character->dropSeed;
        v = {r * WareToss_sin(angle) + character->vel.x, r,
             r * WareToss_cos(angle) + character->vel.z};
    }
    Char_PutDownItem(character, record, 1, &v);
    // Tested after the put-down, because the release recomputes the item masks on its way. Reason
    // 3 leaves the sword fight state alone even when no sword remains.
    if (reason != 3 && character->swordFight && !(character->capabilityMask & kGizItemFlagSword))
        character->swordFight = 0;
}

int32_t GizItem_Launch(GizItem* item, int32_t strong, const ItemAimRecord* aim, const QoMtx* start,
                       const QoVec* velocity, GameObject* character, float value) {
    // The velocity is required but the start is not: without one the item starts from where it
    // lies, and WareToss_fly gives it the respawn wait. Items in flight or used up are refused
    // unchanged.
    if (!item || !velocity || item->IsFlying() || item->IsUsedUp())
        return 0;
    int32_t launchMode = strong ? (kItemLaunchPickable | kItemLaunchStrong) : kItemLaunchPickable;
    if ((WareToss_typeFlags(item) & kGizItemFlagCanPickupThrown) || character)
        launchMode |= kItemLaunchPickable;
    WareToss_fly(item, character, launchMode, start, velocity, aim, character, value);
    return 1;
}

// ---- Aim search --------------------------------------------------------------------

namespace {

// One search's working state. The best value is a squared world distance in third person and a
// squared cursor distance in screen mode, so values from the two modes must not be mixed. The best
// angle matters in third person alone.
struct WareTossAim {
    GameObject* ch;
    bool screen;
    QoVec origin;
    float cursor[2];
    float best;
    int32_t bestAngle;
    void* target;
    uint8_t kind;
    uint8_t far;
    QoVec point;
};

// Third-person: within the distance window and in front; the heading
// difference goes to *diff. Screen: within the screen window.
bool WareToss_inWindow(WareTossAim& s, const QoVec& p, float* dist, int32_t* diff) {
    // The best value doubles as the outer limit. It starts at the mode's range and shrinks with
    // each accepted target, so later candidates have to be nearer. Targets closer than 0.74 units,
    // or a quarter turn or more off the heading, are refused.
    if (!s.screen) {
        const float d = QoVecDistSqrOnly(&s.ch->pos, &p);
        if (d <= WareToss_kNearSq || d >= s.best)
            return false;
        *diff = std::abs(QoAngleDiff(WareToss_headingTo(s.ch->pos, p), s.ch->heading));
        if (*diff >= 16384)
            return false;
        *dist = d;
        return true;
    }
    float sp[2];
    // A point that has no place on the character's screen cannot be aimed at with the cursor.
    if (!Hud_ScreenPointOf(s.ch, &p, sp))
        return false;
    const float dx = sp[0] - s.cursor[0], dy = sp[1] - s.cursor[1];
    // A point 0.05 across and 0.12 up from the cursor scores 0.0025 + 0.0144 = 0.0169, inside the
    // starting limit of 0.0225; the next one must then score below 0.0169.
    const float d = dx * dx + dy * dy;
    if (std::fabs(dx) >= 0.1f || std::fabs(dy) >= 0.2f || d >= s.best)
        return false;
    *dist = d;
    *diff = 0;
    return true;
}

void WareToss_accept(WareTossAim& s, void* target, uint8_t kind, const QoVec& p, float dist) {
    // Replaces the earlier choice without comparing, so callers must have put the candidate
    // through WareToss_inWindow and their own angle rules first.
    s.best = dist;
    s.target = target;
    s.kind = kind;
    s.point = p;
    s.far = s.screen && QoVecDistSqrOnly(&s.ch->pos, &p) >= WareToss_kFarSq;
}

bool WareToss_excludedChar(const GameObject* ch, GameObject* other, bool banana) {
    if (other == ch || other->inactive)
        return true;
    const int32_t state = other->ctx.contextId;
    if (CharState_RowFlags(state) & 0x8000)
        return true;
    if (other->aimFlags & kCharAimNoAim)
        return true;
    // The index is checked before the shift, as the team mask has 64 bits; characters outside that
    // range are not covered by the mask.
    if (other->index >= 0 && other->index < 64 &&
        (Game_TargetTeamMask & (uint64_t(1) << other->index)))
        return true;
    if (Game_AimCharacterFilter && Game_AimCharacterFilter(const_cast<GameObject*>(ch), other))
        return true;
    // Characters that agree in both side bits count as the same side and are left out, unless a
    // banana is carried, which may be aimed at them too. Flags 0x1 and 0x0 differ in bit 0, so
    // that pair is always allowed here.
    return !banana && ((ch->sideFlags ^ other->sideFlags) & 0x10001) == 0;
}

}  // namespace

// Searches plugs, then characters, then destructibles, with each find narrowing the window for the
// next. Returns 1 with the target, kind, point and range bits stored on the character. The returns
// before the carried items are looked at leave those fields as they were, while the later 0
// returns clear the target, kind and bits.
int32_t Char_FindAimTarget(WorldInfo* world, GameObject* character, uint32_t mask) {
    if (!character || (character->aimFlags & kCharAimNoAim))
        return 0;
    const bool aiming = CharContextId_Throw_Targeting != -1 &&
                        character->ctx.contextId == CharContextId_Throw_Targeting;
    WareTossAim s = {};
    s.ch = character;
    // With the targeting rule on, the cursor search is used in the aiming state, and outside it a
    // search needs the quick-targeting rule. With the rule off the search is in third person.
    if (GameRules.itemsUsingTargeting) {
        if (aiming)
            s.screen = true;
        else if (!GameRules.itemsQuickTargeting)
            return 0;
    }
    // The mask's low 31 bits are type flags of the low word; its top bit
    // takes any flag of the high word.
    bool banana = false, other = false;
    for (CarriedItem* r = character->carriedHead; r; r = r->next) {
        // A placeholder's item has already flown off, so it cannot justify a new aim.
        if (r->state == kCarryAway || !r->item)
            continue;
        const uint64_t f = r->item->TypeFlags();
        const bool match =
            (uint32_t(f) & mask & 0x7FFFFFFFu) || ((mask & 0x80000000u) && uint32_t(f >> 32));
        if (!match)
            continue;
        // The two kinds are kept apart because a banana opens up same-side characters, while
        // shootable and punchable destructibles need some other matching item.
        if (f & kGizItemFlagBanana)
            banana = true;
        else
            other = true;
    }
    if (!banana && !other) {
        character->aimTarget = nullptr;
        character->aimTargetKind = kItemAimNone;
        character->aimRangeBits = 0;
        return 0;
    }
    s.origin = character->pos;
    s.cursor[0] = character->smCursor[0];
    s.cursor[1] = character->smCursor[1];
    s.best = s.screen ? WareToss_kScreenSq : WareToss_kThirdPersonSq;
    s.bestAngle = WareToss_kAngleLimit;
    const bool special = GameRules.itemsSpecialCyclesItems != 0;

    // Plugs.
    uint16_t ids = character->throwablePlugIds;
    // When the special button cycles items, only the item currently held can fill a plug, not
    // everything carried.
    if (special) {
        const CarriedItem* current = character->carryCurrent;
        ids = current ? GizItem_GetPlugIds(current->item) : 0;
    }
    if (ids) {
        GizmoPlugManager* plugs = GizmoPlugs_GetManager(world);
        GizmoPlug* nearest = nullptr;
        float nearestDist = 0.0f;
        int32_t nearestDiff = 0;
        for (GizmoBase* g = plugs ? plugs->gizmos.Head() : nullptr; g; g = g->Next()) {
            auto* p = static_cast<GizmoPlug*>(g);
            // Skips plugs already filled, not shown and active, closed to throws, or taking none
            // of the ids on offer.
            if (p->pluggedMask || !p->IsShownAndActive() || p->Has(kPlugNotThrowTarget) ||
                !(p->acceptMask & ids))
                continue;
            float d;
            int32_t diff;
            if (!WareToss_inWindow(s, p->position, &d, &diff))
                continue;
            // On screen every hit narrows the window at once. In third person the nearest plug is
            // gathered first, and the best value stays unchanged until the loop ends.
            if (s.screen) {
                WareToss_accept(s, p, kItemAimPlug, p->position, d);
            } else if (!nearest || d < nearestDist) {
                nearest = p;
                nearestDist = d;
                nearestDiff = diff;
            }
        }
        // Only the nearest plug is measured against the cone. Once accepted, a character must be
        // both closer and nearer to the heading to replace it.
        if (nearest && nearestDiff < s.bestAngle) {
            s.bestAngle = nearestDiff;
            WareToss_accept(s, nearest, kItemAimPlug, nearest->position, nearestDist);
        }
    }

    // Characters.
    if (!Game_NoCharacterTargets) {
        for (GameObject* c = GameObjects_NextActive(nullptr); c; c = GameObjects_NextActive(c)) {
            if (WareToss_excludedChar(character, c, banana))
                continue;
            const QoVec p = {c->pos.x, c->pos.y + 0.5f * c->height, c->pos.z};
            float d;
            int32_t diff;
            // Distance is measured to the feet in third person and to mid-height on screen, but
            // the stored aim point is mid-height in both.
            if (!WareToss_inWindow(s, s.screen ? p : c->pos, &d, &diff))
                continue;
            if (!s.screen) {
                // A nearer character must also be better in line. After one at squared distance 9
                // and 2000 units off, another at 4 and 3000 off is passed over, while one at 4 and
                // 1000 off replaces it.
                if (diff >= s.bestAngle)
                    continue;
                s.bestAngle = diff;
            }
            WareToss_accept(s, c, kItemAimCharacter, p, d);
        }
    }

    // Destructibles.
    const uint64_t maskWord = special ? character->capabilityMask2 : character->capabilityMask;
    BlowUpManager* blowUps = BlowUps_GetManager(WorldInfo_Current);
    for (auto* node = blowUps ? blowUps->activeList.Head() : nullptr; node;
         node = BlowUp_NextTarget(node)) {
        BlowUp* b = BlowUp_From(node->value);
        if (!b || !b->data || !b->IsStanding())
            continue;
        const uint64_t f = b->Flags();
        if (f & kBlowUpCannotThrowAt)
            continue;
        bool allowed;
        // The order matters: a shiny or sonar blow-up that is also shootable needs the ability to
        // destroy shiny things, since the first matching test decides.
        if (f & (kBlowUpSonar | kBlowUpShiny))
            allowed = (maskWord & kGizItemFlagCanDestroyShiny) != 0;
        else if (f & kBlowUpFire)
            allowed = (maskWord & kGizItemFlagCanDestroyFire) != 0;
        else if (f & (kBlowUpShootable | kBlowUpPunch))
            allowed = other;
        else
            allowed = false;
        if (!allowed || (Game_AimDestructibleFilter && Game_AimDestructibleFilter(character, b)))
            continue;
        // In third person anything more than 1.5 units above the character's feet is out of reach;
        // the cursor search has no such limit.
        if (!s.screen && b->position.y - character->pos.y > 1.5f)
            continue;
        float d;
        int32_t diff;
        if (!WareToss_inWindow(s, b->position, &d, &diff))
            continue;
        // Destructibles have a fixed cone and ignore the best angle, so distance alone decides:
        // one at squared distance 4 and 5000 units off replaces a character at 9 and 500 off.
        if (!s.screen && diff > WareToss_kDestructibleAngle)
            continue;
        WareToss_accept(s, b, kItemAimDestructible, b->position, d);
    }

    if (!s.target) {
        character->aimTarget = nullptr;
        character->aimTargetKind = kItemAimNone;
        character->aimRangeBits = 0;
        return 0;
    }
    uint8_t bits = s.far ? kItemAimFar : 0;
    // A far target is reported as far and needs no line test; one within range is tested from the
    // character's mid-height.
    if (!(character->aimFlags & kCharAimNoLineTest) && bits != kItemAimFar) {
        const QoVec from = {character->pos.x, character->pos.y + 0.5f * character->height,
                            character->pos.z};
        QoVec delta = {s.point.x - from.x, s.point.y - from.y, s.point.z - from.z};
        if (WorldRayCast(&from, &delta, 0.0f, nullptr, 0, WareToss_kRayMask) != kWorldRayMiss) {
            // A hit on the target character's own body does not block.
            const Entity* hitEntity = WorldRayCast_GetHitEntityAny();
            const auto* targetChar =
                s.kind == kItemAimCharacter ? static_cast<GameObject*>(s.target) : nullptr;
            // A blocked target is still stored and still returns 1. The blocked bit alone tells
            // the caller that something stands in the way.
            if (!targetChar ||
                (hitEntity != targetChar->ownBodies[0] && hitEntity != targetChar->ownBodies[1]))
                bits |= kItemAimBlocked;
        }
    }
    character->aimTarget = s.target;
    character->aimTargetKind = s.kind;
    character->aimRangeBits = bits;
    character->aimPoint = s.point;
    // While aiming with the cursor the character turns toward the target, unless its heading is
    // locked.
    if (s.screen && !(character->modeFlags & kModeFlagHeadingLocked))
        character->targetHeading = WareToss_headingTo(character->pos, s.point);
    return 1;
}

// ---- Aiming each frame ---------------------------------------------------------------

namespace {

void WareToss_clampCursor(GameObject* ch) {
    for (float& c : ch->smCursor)
        c = std::fmax(-WareToss_kCursorLimit, std::fmin(WareToss_kCursorLimit, c));
}

// The aim kind shown as an interaction target: kGlowThrowObj for a character,
// then kGlowThrowBlowUp and kGlowThrowPlug.
int32_t WareToss_rememberKind(uint8_t aimKind) { return kGlowThrowObj - 1 + aimKind; }

bool WareToss_aimGlow(int32_t kind) { return kind >= kGlowThrowObj && kind <= kGlowThrowPlug; }

void WareToss_aim(WorldInfo* world, GameObject* ch) {
    // Last frame's target and kind are saved before the search overwrites them; the memory and the
    // marker below both depend on the comparison.
    const void* lastTarget = ch->interaction;
    const int32_t lastKind = ch->interactionKind;
    ch->aimTimer += GameFrameTime;
    Char_SteerCursor(ch, ch->smCursor, ch->smCursorVel);
    // Other interactions can sit in the same field, so only one with a throw kind is kept alive
    // when the search finds nothing.
    const bool remembered = ch->interaction && WareToss_aimGlow(lastKind);
    if (Char_FindAimTarget(world, ch, uint32_t(kGizItemFlagThrow))) {
        const int32_t kind = WareToss_rememberKind(ch->aimTargetKind);
        // The memory is armed only when the same target is found in two frames running, so a
        // target that flashes past is not held on to.
        if (ch->aimTarget == lastTarget && kind == lastKind) {
            ch->aimRememberBits = ch->aimRangeBits;
            ch->aimRememberTime = Game_AimRememberTime;
        }
        ch->interaction = ch->aimTarget;
        ch->interactionKind = kind;
    } else if (remembered) {
        // A lost target stays for the remembered time, so a brief gap does not make the aim
        // flicker. When the time runs out the target is dropped and the meter pulses.
        ch->aimRememberTime -= GameFrameTime;
        if (ch->aimRememberTime <= 0.0f) {
            ch->interaction = nullptr;
            ch->interactionKind = kGlowThrowNoTgt;
            Char_ShowMeterBubblePulse(ch);
        } else {
            // The failed search has cleared the range bits, so the last good ones are put back
            // while the target is remembered.
            ch->aimRangeBits = ch->aimRememberBits;
        }
    }
    WareToss_clampCursor(ch);
    // The marker needs a target unchanged since last frame: a new one appears a frame later, and a
    // remembered one stays at the last aim point found.
    const bool shown = ch->interaction && ch->interaction == lastTarget &&
                       ch->interactionKind == lastKind && WareToss_aimGlow(lastKind);
    Char_ShowMeterBubble(ch, shown ? &ch->aimPoint : nullptr);
}

}  // namespace

void Char_UpdateAim(WorldInfo* world, GameObject* character) {
    if (!character)
        return;
    // The item button's hold time, kept every frame; `holdBefore` is last
    // frame's.
    const float holdBefore = character->useButtonHold;
    const bool buttonHeld = character->input && (character->input->held & kPadInputCarry);
    // Updated ahead of the returns below, because the start of aiming depends on comparing this
    // frame's hold time with the last one.
    character->useButtonHold = buttonHeld ? holdBefore + GameFrameTime : 0.0f;
    if (!GameRules.itemsUsingTargeting || character->itemUseWord < 0 ||
        (character->capabilityMask2 & kGizItemFlagWhip))
        return;
    const bool player = WareToss_isPlayer(character);
    const bool inAim = CharContextId_Throw_Targeting != -1 &&
                       character->ctx.contextId == CharContextId_Throw_Targeting;
    if (inAim) {
        // The cursor aim is for players, so a character that is no longer one is taken out of the
        // aiming state.
        if (!player) {
            Char_EnterContext(character, kCharContextNone, -1);
            character->aimFlags &= ~kCharAimActive;
            return;
        }
        if (Game_AimFrozen)
            return;
        // Letting go of the button within the first second does not stop the search; after that it
        // stops and the meter pulses.
        if (!buttonHeld && character->aimTimer >= 1.0f) {
            Char_ShowMeterBubblePulse(character);
            return;
        }
        // With an aim animation that has no frame yet the search waits.
        if (character->ctx.ctxAnim >= 0 &&
            CharModel_HasAnim(character->model, character->ctx.ctxAnim) &&
            !CharAnimPlayer_GetFramePtr(&character->anim, character->ctx.ctxAnim, 1, 0)) {
            Char_ShowMeterBubble(character, nullptr);
            return;
        }
        WareToss_aim(world, character);
        return;
    }
    if (!player || !Char_InHoldingState(character) ||
        !(character->capabilityMask & kGizItemFlagThrow))
        return;
    // True in the one frame where the hold crosses 0.25: going from 0.24 to 0.26 starts the aim,
    // and 0.26 to 0.28 does not. Holding on cannot start it twice.
    if (!(character->useButtonHold >= 0.25f && holdBefore < 0.25f))
        return;
    // The special check of the hold-to-aim start: without throw in mask B a
    // character with something in hand does not start; the best throwable
    // is equipped at once.
    if (!(character->capabilityMask2 & kGizItemFlagThrow) && Char_HasItemInHand(character))
        return;
    if (!Char_EquipBestItem(character, uint32_t(kGizItemFlagThrow), 0, 0, 0, 0, 1))
        return;
    if (CharContextId_Throw_Targeting == -1)
        return;
    // Read after equipping, which may have changed the current item and with it the aim animation.
    const CarriedItem* current = character->carryCurrent;
    const GizItemType* type = current && current->item ? current->item->type : nullptr;
    Char_EnterContext(character, CharContextId_Throw_Targeting,
                      type ? type->actions[kGizItemActionTarget] : -1);
    // The cursor starts where the character shows on its screen (the middle
    // when it is off screen).
    if (!Hud_ScreenPointOf(character, &character->pos, character->smCursor))
        character->smCursor[0] = character->smCursor[1] = 0.0f;
    character->smCursorVel[0] = Game_AimCursorStart[0];
    character->smCursorVel[1] = Game_AimCursorStart[1];
    // The character's place on screen may lie outside the cursor's limit of 0.85, so the start
    // position is clamped too.
    WareToss_clampCursor(character);
    // Counts the time spent aiming from this frame; the one-second test above depends on it
    // starting from zero.
    character->aimTimer = 0.0f;
    character->aimFlags |= kCharAimActive;
}

// ---- Item queries ------------------------------------------------------------------------

int32_t GizItem_IsPickable(GizItem* item, float value, int32_t raise) {
    // Both bits are needed, so an item that is visible but inactive, or active but hidden, is
    // refused.
    if (!item || (item->flags & (kGizmoVisible | kGizmoActive)) != (kGizmoVisible | kGizmoActive))
        return 0;
    if (item->IsCarried() || item->IsUsedUp() || !(item->flagsB & kGizItemAvailable) ||
        item->respawnTimer > 0.0f)
        return 0;
    // A flying item must have at least the asked life left. With 1.5 left and 2 asked, it is
    // refused without raise; with raise its flight life is set to 2 and it passes. So this test
    // can change the item.
    if (item->flight && value > ItemFlight_LifeLeft(item->flight)) {
        if (!raise)
            return 0;
        ItemFlight_Of(item->flight)->life = value;
    }
    return 1;
}

namespace {

// Whether the character carries an item of the type (any record, a
// placeholder of an owned item included).
bool WareToss_hasType(const GameObject* ch, const GizItemType* type) {
    for (const CarriedItem* r = ch->carriedHead; r; r = r->next)
        if (r->item && r->item->type == type)
            return true;
    return false;
}

}  // namespace

// Shortens the wait of one hidden item when more of the type are waiting than there are players
// without one. Placed items and explosive types take no part.
int32_t GizItem_ShouldHurryRespawn(GizItem* item) {
    if (!item || !item->type || item->placement.IsPlaced() ||
        (item->type->flags & kGizItemFlagExplode))
        return 0;
    WorldInfo* world = GetWorldInfo();
    GizItemManager* manager = world ? GizItems_GetManager(world) : nullptr;
    if (!manager)
        return 0;
    int32_t players = 0, having = 0;
    for (GameObject* p : PlayerCharacters) {
        if (!p || !GameObject_IsActive(p))
            continue;
        ++players;
        if (WareToss_hasType(p, item->type))
            ++having;
    }
    int32_t waiting = 0;
    GizItem* smallest = nullptr;
    for (GizmoBase* g = manager->gizmos.Head(); g; g = g->Next()) {
        GizItem* other = GizItem_From(g);
        // Counts hidden, marked, unplaced items of the same type whose flight still has time left;
        // the item passed in can be one of them.
        if (!other || other->type != item->type || other->placement.IsPlaced() ||
            (other->flags & kGizmoVisible) || !other->IsMarked() || !other->flight ||
            ItemFlight_LifeLeft(other->flight) <= 0.0f)
            continue;
        ++waiting;
        if (!smallest || ItemFlight_LifeLeft(other->flight) < ItemFlight_LifeLeft(smallest->flight))
            smallest = other;
    }
    // With two players, one having the type, one waiting item is enough and nothing is hurried;
    // two waiting items are more than needed, so one is. Passing this test means at least one item
    // was waiting, so the pointer below is not null.
    if (players - having >= waiting)
        return 0;
    // Cuts the shortest wait to 1 and never lengthens it; a wait already at or below 1 stays as it
    // is, and the result is still 1.
    if (ItemFlight_LifeLeft(smallest->flight) > 1.0f)
        ItemFlight_Of(smallest->flight)->life = 1.0f;
    return 1;
}

int32_t GizItem_InSpecialBounds(GizItem* item, const QoVec* point, int32_t, const QoVec* offset,
                                const Entity* body, float margin) {
    if (!item || !point)
        return 0;
    // Contact with the item's own body settles the question without the box. The shared empty
    // entity is ruled out first, as it would match an item that has no body.
    if (body && body != EntityNone() && body == item->Body())
        return 1;
    if (!item->object)
        return 0;
    // The bounds are the item's own (taken from its level object); a type
    // with an icon character keeps them about its special position.
    QoVec lo = item->boundsMin, hi = item->boundsMax;
    if (item->type && item->type->iconCharacter >= 0) {
        const QoVec c = item->type->specialPosition;
        lo = {lo.x + c.x, lo.y + c.y, lo.z + c.z};
        hi = {hi.x + c.x, hi.y + c.y, hi.z + c.z};
    }
    // The margin widens the box before the point is brought into the object's frame, so it is in
    // the object's units and grows with its scale. Zero or negative margins change nothing.
    if (margin > 0.0f) {
        lo = {lo.x - margin, lo.y - margin, lo.z - margin};
        hi = {hi.x + margin, hi.y + margin, hi.z + margin};
    }
    QoVec p = *point;
    if (offset)
        p = {p.x + offset->x, p.y + offset->y, p.z + offset->z};
    const QoMtx* m = item->object->GetWorldMatrix();
    if (!m)
        return 0;
    // Into the object's frame (rows 0-2 its axes, row 3 its place).
    const QoVec d = {p.x - m->m[3][0], p.y - m->m[3][1], p.z - m->m[3][2]};
    float local[3];
    for (int32_t r = 0; r < 3; ++r) {
        const float* axis = m->m[r];
        const float len2 = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
        // Dividing by the squared length undoes the axis scale: 3 units along an axis of length 2
        // gives 6 / 4 = 1.5. This holds for axes at right angles. An axis of zero length gives 0
        // instead of a division by zero.
        local[r] = len2 > 0.0f ? (d.x * axis[0] + d.y * axis[1] + d.z * axis[2]) / len2 : 0.0f;
    }
    // The faces themselves are outside, so a box without thickness contains no point.
    return local[0] > lo.x && local[0] < hi.x && local[1] > lo.y && local[1] < hi.y &&
                   local[2] > lo.z && local[2] < hi.z
               ? 1
               : 0;
}

int32_t GizItem_TouchesBox(const GizmoBase* object, const GizItem* item, const QoVec* halfSize) {
    if (!object || !item)
        return 0;
    // The item counts as a cube of this half-width, not a ball: with radius 0.3 and a box
    // half-size of 1, the centres may be up to 1.7 apart on each axis. Without a half-size the
    // object is a point.
    const float r = item->radius + 0.4f;
    const float o[3] = {object->position.x, object->position.y, object->position.z};
    const float h[3] = {halfSize ? halfSize->x : 0.0f, halfSize ? halfSize->y : 0.0f,
                        halfSize ? halfSize->z : 0.0f};
    const float c[3] = {item->current.x, item->current.y, item->current.z};
    for (int32_t i = 0; i < 3; ++i)
        if (std::fabs(o[i] - c[i]) > h[i] + r)
            return 0;
    return 1;
}

int32_t GizItem_InReachOf(const GizmoBase* object, const GizItem* item) {
    if (!object || !item)
        return 0;
    const float r = item->radius + 0.4f;
    // Here the reach is a true ball, compared in squares: radius 0.3 gives 0.7, so the squared
    // distance may be up to 0.49, the limit included.
    return QoVecDistSqrOnly(&object->position, &item->current) <= r * r ? 1 : 0;
}
