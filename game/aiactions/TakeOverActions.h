// The script actions that pair characters for taking over, allow or forbid
// taking over and tagging, tag players to characters, end take-overs, walk
// a character to the nearest object it can take over, and the rider and
// coupled-vehicle actions that spawn and join riders, bodies and trailers.
//
// A character's take-over target (ai.takeOver) is the one it is meant to
// take over, held on both sides; its take-over partner (rider) the one it
// rides or that rides it. Words are read in order and each is tested
// against the keys in the order listed.
//   "SetTakeOverTarget" "type=", "opponent=", "maxrange=", "ifCanTakeover".
//   "CanTakeOver"       a word holding "name", "TRUE", "FALSE", "Disable";
//                       acts on every call.
//   "ClearTakeOverTarget" clears both sides.
//   "SetTaggable"       "character=", "tag_to=", "FALSE".
//   "TagCharacter"      "character=", "tag_to=".
//   "ReleaseTakeOver"   "character=".
//   "DeactivateTakeOverObj" the first object that can be taken over.
//   "TakeOverNearest"   walks to the nearest free object (squared distance
//                       below 50) and takes it over within 0.2; unfinished
//                       while it walks.
//   "RegisterTakeOverObject" "character=".
//   "HelpWithCoupledTakeOver" helps player 1 onto its coupled vehicle; never
//                       finishes.
//   "CreateRider"       "setlocator_afterspawn", "locator", "keepLastTakeOver",
//                       "TakeOverType", "TakeOverScript", "type", "script",
//                       "addtoset".
//   "CreateCoupled"     "mainbody", "MBScript", "join_locator", "trailer",
//                       "TScript", "couple_point", "addtoset", "locator=",
//                       "locator_set=", "scale", "dont_rotate_coupled",
//                       "dont_set_on_surface", "always_tag_main".
//   "CoupleVehicles"    "body", "trailer_frombodyname", "trailer",
//                       "named_locator", "locator", "couple_point",
//                       "dont_rotate_coupled", "rear_wheel_drive",
//                       "always_tag_main".
//   "UncoupleVehicles"  "body", "trailer" (a character's script: its own
//                       link).
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

struct GameObject;

#define TAKEOVER_ACTION(name)                                                         \
    int32_t AIAction_##name(AISys* sys, AIScriptInst* instance, AICreature* creature, \
                            char** words, int32_t count, int32_t firstCall, float dt)
TAKEOVER_ACTION(SetTakeOverTarget);
TAKEOVER_ACTION(CanTakeOver);
TAKEOVER_ACTION(ClearTakeOverTarget);
TAKEOVER_ACTION(SetTaggable);
TAKEOVER_ACTION(TagCharacter);
TAKEOVER_ACTION(ReleaseTakeOver);
TAKEOVER_ACTION(DeactivateTakeOverObj);
TAKEOVER_ACTION(TakeOverNearest);
TAKEOVER_ACTION(RegisterTakeOverObject);
TAKEOVER_ACTION(HelpWithCoupledTakeOver);
TAKEOVER_ACTION(CreateRider);
TAKEOVER_ACTION(CreateCoupled);
TAKEOVER_ACTION(CoupleVehicles);
TAKEOVER_ACTION(UncoupleVehicles);
#undef TAKEOVER_ACTION

// GameObject::couplingFlags bits the coupling actions set.
enum : uint8_t {
    kCouplingNoRotate = 0x1,   // the trailer does not turn with the body
    kCouplingRearDrive = 0x2,  // the body drives with its rear wheels
    kCouplingTagsMain = 0x4,   // tagging the trailer tags the main body
};
// The rider's keep-last-take-over bit (GameObject::riderFlags).
constexpr uint8_t kCharRiderKeepLast = 0x8;

// Couples the trailer to the body at the body's model locator `join` (and,
// with a couple point 0 to 0x7FFF, the trailer's model locator of that
// index): 1 when coupled; 0 when either is coupled already or the body's
// model has no such locator.
int32_t Char_Couple(GameObject* body, GameObject* trailer, int32_t join, int32_t couplePoint);
// Parts a body (role 1) from its trailer (role 2).
void Char_Uncouple(GameObject* body, GameObject* trailer);

struct TakeOverActionRow {
    const char* name;
    AIActionFn fn;
};
inline constexpr TakeOverActionRow kTakeOverActionRows[] = {
    {"SetTakeOverTarget", AIAction_SetTakeOverTarget},
    {"CanTakeOver", AIAction_CanTakeOver},
    {"ClearTakeOverTarget", AIAction_ClearTakeOverTarget},
    {"SetTaggable", AIAction_SetTaggable},
    {"TagCharacter", AIAction_TagCharacter},
    {"ReleaseTakeOver", AIAction_ReleaseTakeOver},
    {"DeactivateTakeOverObj", AIAction_DeactivateTakeOverObj},
    {"TakeOverNearest", AIAction_TakeOverNearest},
    {"RegisterTakeOverObject", AIAction_RegisterTakeOverObject},
    {"HelpWithCoupledTakeOver", AIAction_HelpWithCoupledTakeOver},
    {"CreateRider", AIAction_CreateRider},
    {"CreateCoupled", AIAction_CreateCoupled},
    {"CoupleVehicles", AIAction_CoupleVehicles},
    {"UncoupleVehicles", AIAction_UncoupleVehicles},
};

// The index of the row of that action name (exact spelling), -1 for none.
constexpr int32_t TakeOverActions_Index(const char* name) {
    for (int32_t i = 0; i < int32_t(sizeof kTakeOverActionRows / sizeof kTakeOverActionRows[0]);
         ++i)
        if (AIActionArgs_SameName(kTakeOverActionRows[i].name, name))
            return i;
    return -1;
}
