// Small world-side script actions: switching a pickup on or off, spawning
// coins and torpedo pickups, showing a floating count, loading and
// restocking a vehicle's torpedoes, making a character a torpedo target,
// starting and ending ballooning, and getting on and off ride objects.
//
// Each finishes on its first call unless said otherwise; numbers are the
// script's values, truncated where counts are meant.
//   "TurnOnPickup"          "name=", whole "OFF": on (active, visible,
//                           switched on) or off (inactive, hidden).
//   "AddMiscPickups"        "character=", "value=" (coins), "torpedo="
//                           (count): spawned at the target's centre.
//   "AddGameMsgCount"       whole "mypos", "total=", "count=", "Red=",
//                           "Green=", "Blue=" (the low eight bits): the count
//                           "count/total" shown when count is not 0 and
//                           total is at least count.
//   "AddHousePoints"        "value=": points of the team's row flying from
//                           each player's character; no type of this game
//                           has a team, so nothing is shown.
//   "AddTorpedoPacket"      "torpedo" (the count after "torpedo=", 0 to 3),
//                           whole "CANBESTOLEN": a fresh packet from the pool
//                           for the vehicle (the record of the character's
//                           self pointer), its old one handed back.
//   "RestockTorpedos"       the first word is the count (0 to 3): the
//                           packet's count raised to it.
//   "MakeTargetableByTorps" "name=", "FALSE" (anywhere in a word): never
//                           finishes (1 without a script character).
//   "SetBallooning"         "locator_set" (the set after "locator_set="),
//                           "FALSE" (anywhere): placed at the set's first
//                           locator, ballooning at its height (0 without a
//                           script character).
//   "LetGoOfBalloon"        none: the balloon of a ballooning character flies
//                           off.
//   "GetInRideObject"       none: on a free ride object near enough (0
//                           without a script character). The object's
//                           radius is compared with the squared distance
//                           from its ride point to the character's centre.
//   "GetOutRideObject"      none: the get-off phase of the ride (0 without a
//                           script character).
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

#define PICKUP_RIDE_ACTION(name)                                                      \
    int32_t AIAction_##name(AISys* sys, AIScriptInst* instance, AICreature* creature, \
                            char** words, int32_t count, int32_t firstCall, float dt)
PICKUP_RIDE_ACTION(TurnOnPickup);
PICKUP_RIDE_ACTION(AddMiscPickups);
PICKUP_RIDE_ACTION(AddGameMsgCount);
PICKUP_RIDE_ACTION(AddHousePoints);
PICKUP_RIDE_ACTION(AddTorpedoPacket);
PICKUP_RIDE_ACTION(RestockTorpedos);
PICKUP_RIDE_ACTION(MakeTargetableByTorps);
PICKUP_RIDE_ACTION(SetBallooning);
PICKUP_RIDE_ACTION(LetGoOfBalloon);
PICKUP_RIDE_ACTION(GetInRideObject);
PICKUP_RIDE_ACTION(GetOutRideObject);
#undef PICKUP_RIDE_ACTION

// How long a count message's numbers take to settle.
constexpr float kPickupRideCountClamp = 0.75f;
// The torpedo packet's re-arm time once loaded.
constexpr float kPickupRideArmTime = 0.4f;

struct PickupRideActionRow {
    const char* name;
    AIActionFn fn;
};
inline constexpr PickupRideActionRow kPickupRideActionRows[] = {
    {"TurnOnPickup", AIAction_TurnOnPickup},
    {"AddMiscPickups", AIAction_AddMiscPickups},
    {"AddGameMsgCount", AIAction_AddGameMsgCount},
    {"AddHousePoints", AIAction_AddHousePoints},
    {"AddTorpedoPacket", AIAction_AddTorpedoPacket},
    {"RestockTorpedos", AIAction_RestockTorpedos},
    {"MakeTargetableByTorps", AIAction_MakeTargetableByTorps},
    {"SetBallooning", AIAction_SetBallooning},
    {"LetGoOfBalloon", AIAction_LetGoOfBalloon},
    {"GetInRideObject", AIAction_GetInRideObject},
    {"GetOutRideObject", AIAction_GetOutRideObject},
};

// The index of the row of that action name (exact spelling), -1 for none.
constexpr int32_t PickupRideActions_Index(const char* name) {
    for (int32_t i = 0; i < int32_t(sizeof kPickupRideActionRows / sizeof kPickupRideActionRows[0]);
         ++i)
        if (AIActionArgs_SameName(kPickupRideActionRows[i].name, name))
            return i;
    return -1;
}
