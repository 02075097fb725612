/*
 * Finds the usable item a character can reach and throws it to that character.
 * Char_FindNearestItem filters the candidates, keeps the nearest and leaves its facing and squared
 * distance in the Reach globals. Char_PullItem picks a target point on the character, gets the
 * launch velocity from Lob_ComputeVelocity and starts the flight, undoing its changes to the
 * flight flags and attachment if no flight starts.
 */
#include "game/characters/GrabArc.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/ItemFlightParts.h"
#include "game/characters/gameobject.h"
#include "game/gizmos/GizUsables.h"

#include <cmath>

constinit int16_t Reach_TurnAnim = -1;
constinit int32_t Reach_NeedsTurn = 0;
// Keeps its old value when a search finds nothing, so read it only after a non-null result. It is
// a horizontal distance for kReachLevel and a full 3D one for the other kinds.
constinit float Reach_ChosenDistSqr = 0.0f;

namespace {

// The usable item may be reached for at all: shown, active, usable, not
// blocked and not flying.
bool GrabArc_open(const UsableItem& item) {
    constexpr uint32_t kShown = kUsableVisible | kUsableActive;
    return (item.stateFlags & kShown) == kShown && (item.usableFlags & kUsableUsable) &&
           !(item.usableFlags & (kUsableBlocked | kUsableBlocked2)) &&
           !(item.flightFlags & kUsableInFlight);
}

// One hit in either wanted mask is enough, and one hit in either excluded mask rejects. With
// typeMaskA 0x4 and usableMaskA 0x1, a type with maskA 0 and maskB 0x1 fits, unless excludeB also
// has 0x1. Wanted masks that are both 0 accept any type.
bool GrabArc_typeFits(const UsableType& type, uint32_t typeMaskA, uint32_t usableMaskA,
                      uint32_t excludeA, uint32_t excludeB, int32_t excludeHeavy) {
    if (excludeHeavy && ((type.maskA & kUsableMaskHeavy) || (type.flags & kUsableTypeHeavy)))
        return false;
    if ((typeMaskA || usableMaskA) && !(type.maskA & typeMaskA) && !(type.maskB & usableMaskA))
        return false;
    if ((excludeA || excludeB) && ((type.maskA & excludeA) || (type.maskB & excludeB)))
        return false;
    return true;
}

// The vector from the item to the character's centre, turned into the
// character's frame (by -heading): its z is negative when the item lies in
// front.
float GrabArc_frontZ(const GameObject* ch, const QoVec& point) {
    const float vx = ch->centre.x - point.x;
    const float vz = ch->centre.z - point.z;
    const float s = QoSinAng(ch->heading);
    // 0x4000 is a quarter turn, so this sine is the cosine of the heading. At heading 0 an item 2
    // units along +z gives vz = -2 and a result of -2: in front.
    const float c = QoSinAng(ch->heading + 0x4000);
    return vz * c + vx * s;
}

}  // namespace

bool Lob_ComputeVelocity(const QoVec* from, const QoVec* to, QoVec* out) {
    if (!from || !to || !out)
        return false;
    QoVec across;
    const float d = QoVecDistXZ(to, from, &across);
    // Keeps the divisions by d and t below away from zero; written negated so that a NaN distance
    // fails too.
    if (!(d > kLobMinDistance))
        return false;
    const float t = d / kLobSpeed;
    out->x = across.x / d * kLobSpeed;
    out->z = across.z / d * kLobSpeed;
    // Solves height = y * t - gravity * t * t / 2 for y. For 3 units across and 1 up, t is 2 and y
    // is 5 + 0.5 = 5.5; after 2 seconds that gives 11 - 10 = 1.
    out->y = 0.5f * kLobGravity * t + (to->y - from->y) / t;
    return true;
}

UsableItem* Char_FindNearestItem(GameObject* ch, float radius, float reach, float gap, int32_t kind,
                                 uint32_t typeMaskA, uint32_t usableMaskA, uint32_t excludeA,
                                 uint32_t excludeB, int32_t excludeHeavy, UsableItem* single) {
    Reach_NeedsTurn = 0;
    if (!ch)
        return nullptr;
    // A single item goes through the same tests as the level's list, so it can still be refused.
    UsableItem* items = single ? single : Usables_Level.items;
    const int32_t count = single ? 1 : (Usables_Level.items ? Usables_Level.count : 0);
    const bool player = (ch->charFlags & kCharFlagPlayerControlled) != 0;
    const bool mayTurn =
        kind == kReachTurn && Reach_TurnAnim >= 0 && CharModel_HasAnim(ch->model, Reach_TurnAnim);

    UsableItem* best = nullptr;
    bool bestBehind = false;
    // Shrinks to the best distance so far. The comparison is strict: an item exactly at the radius
    // is refused, and of two equally near items the earlier one stays.
    float bestDistSqr = radius * radius;
    for (int32_t i = 0; i < count; ++i) {
        UsableItem& item = items[i];
        if (!item.type || !GrabArc_open(item))
            continue;
        const UsableType& type = *item.type;
        if (kind == kReachLevel && ((player && (type.flags & kUsableTypeNotForPlayers)) ||
                                    (type.flags & kUsableTypeNeverReached)))
            continue;
        if (!GrabArc_typeFits(type, typeMaskA, usableMaskA, excludeA, excludeB, excludeHeavy))
            continue;
        // Refuses an item whose lowest point is above the character's box. Only kReachLevel also
        // refuses one lying entirely below it.
        if (item.point.y - item.radius > ch->boxMax.y)
            continue;
        if (kind == kReachLevel && item.point.y + item.radius < ch->boxMin.y)
            continue;
        const float distSqr = kind == kReachLevel
                                  ? QoVecXZDistSqr(&ch->centre, &item.point, nullptr)
                                  : QoVecDistSqr(&ch->centre, &item.point, nullptr);
        if (!(distSqr < bestDistSqr))
            continue;
        bool behind = false;
        if (kind != kReachNearest) {
            const float dist = std::sqrt(distSqr);
            // Reach and gap are measured between surfaces, so both radii are added. With radii 0.3
            // and 0.2, a gap of 0.5 and a reach of 1, centre distances from 1.0 to just under 1.5
            // pass. A value of 0 or less switches that limit off.
            const float sizes = ch->collisionRadius + item.radius;
            if (reach > 0.0f && !(dist < reach + sizes))
                continue;
            if (gap > 0.0f && !(dist >= gap + sizes))
                continue;
            // An item exactly to the side gives 0 and counts as behind.
            if (!(GrabArc_frontZ(ch, item.point) < 0.0f)) {
                if (!mayTurn)
                    continue;
                behind = true;
            }
        }
        best = &item;
        bestBehind = behind;
        bestDistSqr = distSqr;
    }
    // Distance alone decides: a nearer item behind wins over a farther one in front when turning
    // is allowed.
    if (best) {
        Reach_NeedsTurn = bestBehind ? 1 : 0;
        Reach_ChosenDistSqr = bestDistSqr;
    }
    return best;
}

int32_t Char_PullItem(GameObject* ch, UsableItem* item) {
    if (!ch || !item || !item->object || !item->type)
        return 0;
    // Already flying: it is seated at the hand.
    if (item->flightFlags & kUsableInFlight)
        return ItemFlight_AttachToHand(ch, item->item) ? 1 : 0;

    // The centre stays the target when the type data, the slot or the model's locator is missing.
    QoVec target = ch->centre;
    const CharTypeData* data = CharType_Data(ch->type);
    const int32_t slot = item->type->usableKind;
    if (data && slot >= 0 && slot < int32_t(sizeof data->locatorTable)) {
        const int32_t locator = data->locatorTable[slot];
        if (locator < kGameObjectLocators && CharModel_HasLocator(ch->model, locator)) {
            const QoMtx& m = ch->locators[locator];
            target = {m.m[3][0], m.m[3][1], m.m[3][2]};
        }
    }
    QoVec velocity;
    // Nothing on the item has changed yet, so a target too close needs no undoing.
    if (!Lob_ComputeVelocity(&item->point, &target, &velocity))
        return 0;

    const uint32_t oldFlightFlags = item->flightFlags;
    item->flightFlags = (item->flightFlags | kUsableInFlight) & ~kUsableFlightLanded;
    item->flightValues[0] = 0.5f;
    item->flightValues[1] = item->type->flightValue;
    // Remembered so that a failed launch releases only what this call attached, not an item of
    // that kind already held.
    const bool attach = !Char_HoldsUsableKind(ch, slot);
    if (attach)
        Char_AttachUsable(ch, item);
    // The carryable item flies the lob as a flying part (no flight without
    // one, or without a free part).
    item->flight = item->item ? ItemFlight_Launch(ch, nullptr, item->item, &item->object->matrix,
                                                  &velocity, 0, nullptr, item->type->flightValue)
                              : nullptr;
    if (!item->flight) {
        // No flight: the item stays where it lies, shown and free to be reached again.
        item->flightFlags = oldFlightFlags;
        if (attach)
            Usable_Release(ch, item);
        return 0;
    }
    // Hidden only once the launch has succeeded, as the flying part now stands in for the object.
    item->object->visible = 0;
    Char_UseItemType(ch, item->type);
    return 1;
}

void GrabArcResetForTests() {
    Reach_TurnAnim = -1;
    Reach_NeedsTurn = 0;
    Reach_ChosenDistSqr = 0.0f;
}
