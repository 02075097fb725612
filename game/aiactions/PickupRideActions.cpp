/*
 * Carries out short script lines that change pickups, coins, count messages, torpedo packets,
 * balloons and rides. Most read their words first and act afterwards, and many skip their work on
 * later calls, so a repeated line does not do it twice. The torpedo and balloon-release actions
 * work on the record behind the character's self pointer, and the others on the character itself.
 * AddTorpedoPacket fills the vehicle's torpedoStock, which RestockTorpedos later tops up, so a
 * restock does nothing until a packet is there. The two ride actions enter the same context and
 * differ in the stage they set.
 */
#include "game/aiactions/PickupRideActions.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/characters/Balloon.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/TorpedoRack.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/beams/Rides.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/hud/GameMessages.h"

#include <cmath>

namespace {

// A count the script writes, truncated; 0 for NaN and clamped to the int
// range.
int32_t PickupRide_int(AIScriptInst* instance, AICreature* creature, const char* text) {
    const float v = AIActionArgs_Number(instance, creature, text);
    // NaN is the one value unequal to itself. It has to be caught first, as it would fail both
    // range tests below and reach the conversion, which is undefined for it.
    if (!(v == v))
        return 0;
    // 2147483520 is the largest float below 2^31, where floats lie 128 apart, so whatever gets
    // past both tests fits an int32_t. Truncation goes towards zero: 3.9 gives 3 and -3.9 gives
    // -3.
    if (v >= 2147483520.0f)
        return INT32_MAX;
    if (v <= -2147483520.0f)
        return INT32_MIN;
    return int32_t(v);
}

// A torpedo count: 0 to the most a packet of no particular type holds.
int32_t PickupRide_torpedoes(int32_t n) {
    // The callers store the result in a uint8_t, so the limit also keeps that narrowing from
    // wrapping. With a capacity of 3, 7 gives 3 and -2 gives 0.
    const int32_t most = TorpedoPacket_Capacity(nullptr);
    return n < 0 ? 0 : n > most ? most : n;
}

// The vehicle of a script: the record the character's self pointer names.
GameObject* PickupRide_vehicle(AICreature* creature) {
    // Null when there is no character or its self pointer is empty; the callers test for it.
    GameObject* c = AIActionArgs_Own(creature);
    return c ? c->self : nullptr;
}

TorpedoPacket* PickupRide_packet(GameObject* vehicle) {
    return vehicle ? static_cast<TorpedoPacket*>(vehicle->torpedoStock) : nullptr;
}

// Left squared, over all three axes; whoever compares it has to allow for that.
float PickupRide_distSq(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

int32_t AIAction_TurnOnPickup(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                              int32_t firstCall, float) {
    if (!firstCall || count <= 0)
        return 1;
    GizmoPickup* pickup = nullptr;
    bool on = true;
    // Nothing is switched inside the loop, so "OFF" may stand before or after the name. With two
    // names the last one counts.
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* v = LevelScriptArgs_Value(w, "name="))
            pickup = Pickup_FindByName(GizmoPickupManager_Of(WorldInfo_Current), v);
        else if (AIActionArgs_Is(w, "OFF"))
            on = false;
    }
    if (!pickup)
        return 1;
    pickup->SetActive(on ? 1 : 0);
    pickup->SetVisible(on ? 1 : 0);
    // Switching off leaves this state bit as it was and changes just activity and visibility.
    if (on)
        pickup->state |= kPickupSwitchedOn;
    return 1;
}

int32_t AIAction_AddMiscPickups(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    // The default target; a "character=" word replaces it even when that finds nobody, and then
    // nothing is spawned.
    GameObject* target = AIActionArgs_Own(creature);
    int32_t value = 0, torpedoes = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if ((v = LevelScriptArgs_Value(w, "character=")))
            target = AIActionArgs_Character(sys, v);
        else if ((v = LevelScriptArgs_Value(w, "value=")))
            value = PickupRide_int(instance, creature, v);
        else if ((v = LevelScriptArgs_Value(w, "torpedo=")))
            torpedoes = PickupRide_int(instance, creature, v);
    }
    if (target && (value != 0 || torpedoes != 0))
        Pickups_SpawnCoinsAt(&target->centre, -1, value, torpedoes, 1);
    return 1;
}

int32_t AIAction_AddGameMsgCount(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                                 int32_t count, int32_t firstCall, float) {
    if (!firstCall || count <= 0)
        return 1;
    const GameObject* own = AIActionArgs_Own(creature);
    // Stays null without "mypos", or when the script has no character, and is passed on like that.
    const QoVec* at = nullptr;
    int32_t shown = 0, total = 0;
    uint8_t rgb[3] = {0, 0, 0};
    static const char* const kColours[] = {"Red=", "Green=", "Blue="};
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if (AIActionArgs_Is(w, "mypos")) {
            if (own)
                at = &own->centre;
        } else if ((v = LevelScriptArgs_Value(w, "total="))) {
            total = PickupRide_int(instance, creature, v);
        } else if ((v = LevelScriptArgs_Value(w, "count="))) {
            shown = PickupRide_int(instance, creature, v);
        } else {
            // Reached when the word is none of the keys above. A colour that is not given keeps
            // its 0.
            for (int32_t k = 0; k < 3; ++k)
                if ((v = LevelScriptArgs_Value(w, kColours[k]))) {
                    // Going through uint32_t makes the masking well defined for negative numbers:
                    // 300 gives 44 and -1 gives 255.
                    rgb[k] = uint8_t(uint32_t(PickupRide_int(instance, creature, v)) & 0xFFu);
                    break;
                }
        }
    }
    // A count of 3 with a total of 10 is shown; 3 with a total of 2 is not. A missing total is 0,
    // so a positive count on its own shows nothing.
    if (shown != 0 && total >= shown)
        GameMessages_AddCount(at, shown, total, rgb[0], rgb[1], rgb[2], kPickupRideCountClamp);
    return 1;
}

int32_t AIAction_AddHousePoints(AISys*, AIScriptInst*, AICreature*, char**, int32_t, int32_t,
                                float) {
    // The points go to the row of the points table that the team bits of
    // each player's character type choose. Houses and their team bits
    // belong to another game variant: no character type of this one has
    // any, so no player has a row and nothing is shown.
    return 1;
}

int32_t AIAction_AddTorpedoPacket(AISys*, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    int32_t torpedoes = 0;
    bool stealable = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        // The word is searched for "torpedo" at any position, and the number is read 8 characters
        // on, the length of "torpedo=".
        if (const char* at = QoStrIStr(w, "torpedo"))
            torpedoes =
                PickupRide_torpedoes(PickupRide_int(instance, creature, AIActionArgs_After(at, 8)));
        else if (AIActionArgs_Is(w, "CANBESTOLEN"))
            stealable = true;
    }
    GameObject* vehicle = PickupRide_vehicle(creature);
    if (!vehicle)
        return 1;
    // The old packet goes back before a new one is taken, so the pool has its place available
    // again for the call below.
    if (vehicle->torpedoStock)
        TorpedoPacket_Release(&vehicle->torpedoStock);
    TorpedoPacket* packet = TorpedoPacket_Take();
    // Stored even when null, so the vehicle does not go on pointing at the packet just released.
    // With a count of 0 it keeps the new packet as the pool gave it.
    vehicle->torpedoStock = packet;
    if (!packet || torpedoes <= 0)
        return 1;
    packet->count = uint8_t(torpedoes);
    // Replaces one bit and keeps the others. The bit is cleared when "CANBESTOLEN" is absent, so
    // an earlier use of the packet cannot leave it set.
    packet->flags =
        uint8_t((packet->flags & ~kTorpedoHandsOver) | (stealable ? kTorpedoHandsOver : 0));
    for (QoVec& p : packet->positions)
        p = vehicle->centre;
    packet->armTime = kPickupRideArmTime;
    packet->fired = 0;
    return 1;
}

int32_t AIAction_RestockTorpedos(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                                 int32_t count, int32_t firstCall, float) {
    if (!firstCall || count <= 0)
        return 1;
    const int32_t torpedoes =
        PickupRide_torpedoes(PickupRide_int(instance, creature, LevelScriptArgs_Word(words, 0)));
    // A vehicle without a packet is not given one here.
    TorpedoPacket* packet = PickupRide_packet(PickupRide_vehicle(creature));
    if (!packet || torpedoes <= 0)
        return 1;
    // An empty packet starts afresh, without the target and fired state of its last use. One that
    // still holds torpedoes keeps both.
    if (packet->count == 0) {
        packet->target = nullptr;
        packet->targetKind = kTorpedoTargetNone;
        packet->fired = 0;
    }
    // Raises the count and does not lower it: a restock of 2 turns 1 into 2 but leaves 3 at 3.
    if (packet->count < torpedoes)
        packet->count = uint8_t(torpedoes);
    return 1;
}

int32_t AIAction_MakeTargetableByTorps(AISys* sys, AIScriptInst*, AICreature* creature,
                                       char** words, int32_t count, int32_t firstCall, float) {
    GameObject* target = AIActionArgs_Own(creature);
    if (!target)
        return 1;
    // The words are read on the first call alone. Later calls just return 0, which keeps the
    // script line running.
    if (firstCall) {
        bool cancel = false;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            if (const char* v = LevelScriptArgs_Value(w, "name="))
                target = AIActionArgs_Character(sys, v);
            else if (LevelScriptArgs_WordHas(w, "FALSE"))
                cancel = true;
        }
        // With "FALSE" the flag is left as it is. A "name=" that finds nobody makes target null,
        // hence the second test.
        if (target && !cancel)
            target->torpedoFlags |= kCharTorpedoTargetable;
    }
    return 0;
}

int32_t AIAction_SetBallooning(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c)
        return 0;
    if (!firstCall || count <= 0)
        return 1;
    AILOCATORSET* set = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        if (const char* at = QoStrIStr(w, "locator_set")) {
            char name[64];
            AIActionArgs_CopyName(name, int32_t(sizeof name),
                                  AIActionArgs_After(at, QoStrLen("locator_set=")));
            set = AISys_FindLocatorSet(sys, name);
        } else if (LevelScriptArgs_WordHas(w, "FALSE")) {
            // Happens during the word loop, so before the placing and the balloon start below,
            // even if "FALSE" is the last word.
            CharAnimCtrl_Reset(&c->stateBlock, -1);
        }
    }
    // A line with "FALSE" and no set ends here, after the reset.
    if (!set)
        return 1;
    // Kept in the script instance along with the first locator below; the set is stored even if it
    // turns out to have no locator.
    instance->locatorSet = set;
    AIConvexLocator* first =
        AILocatorSet::GetLocator(static_cast<const AIConvexLocatorSet*>(set), 0);
    if (!first)
        return 1;
    instance->locator = first;
    // The character is moved first, so the balloon starts from the locator's place; the lift is
    // then set to the same height.
    Char_SetPosition(c, &first->position);
    Balloon_Start(c, 0);
    Balloon_SetLift(c, first->position.y);
    return 1;
}

int32_t AIAction_LetGoOfBalloon(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t,
                                int32_t, float) {
    // The id is -1 when the context does not exist. Without that test a vehicle whose own
    // contextId is -1 would count as ballooning.
    if (GameObject* vehicle = PickupRide_vehicle(creature))
        if (CharContextId_Ballooning != -1 && vehicle->ctx.contextId == CharContextId_Ballooning)
            Balloon_Release(vehicle);
    return 1;
}

int32_t AIAction_GetInRideObject(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t,
                                 int32_t, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c)
        return 0;
    // With no usable ride, or no ride context to enter, the action finishes and does not try
    // again.
    RideSlot* slot = Rides_FindUsable(c, 0);
    if (!slot || CharContextId_RideObject == -1)
        return 1;
    const QoVec ride = Rides_SeatPoint(slot);
    // The object's radius against the squared distance, as the ride
    // objects have always been reached.
    const float radius = std::sqrt(slot->useRadiusSq);
    // With useRadiusSq at 9 the radius is 3, so the squared distance must be under 3, which is
    // about 1.73 units. A character further off stays where it is and the action still finishes.
    if (radius > PickupRide_distSq(ride, c->centre)) {
        // The context is entered first and its fields are filled in after that, so these values
        // are the ones that stand. ctxObject takes the slot's owner, while the slot itself records
        // the character as its rider.
        leap::Enter(c, CharContextId_RideObject);
        c->ctx.ctxTimer = 0.0f;
        c->ctx.ctxObject = slot->owner;
        c->ctx.ctxStage = kRidePhaseGetOn;
        slot->rider = c;
    }
    return 1;
}

int32_t AIAction_GetOutRideObject(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t,
                                  int32_t, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c)
        return 0;
    if (CharContextId_RideObject == -1)
        return 1;
    // The same context as for getting on; the stage set below is what makes it the way off. This
    // action does not look up a slot or change its rider.
    leap::Enter(c, CharContextId_RideObject);
    c->ctx.ctxTimer = 0.0f;
    c->ctx.ctxStage = kRidePhaseGetOff;
    c->ctx.ctxAnim = -1;
    return 1;
}
