// The game's script conditions whose tests sit among the actions: distances
// to locator sets and the script character's own gizmo, the nearest
// vehicle, the current locator's set, bug pits, whether the character
// must turn, locators on screen, items in trigger areas and ground
// obstacles near the character. Each is a row of the game's condition table; its argument is
// parsed once when the script compiles (a locator set, a character) and the
// test reads only what the parse found. A missing record gives the
// condition's none value: 1e9 for distances, 0 for truths, 1 for
// "BugPitSafe".
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/ai/AIScript.h"

#define GAME_CONDITION(name)                                                               \
    float name(AISys* sys, AIScriptInst* instance, AICreature* creature, const char* text, \
               AIScriptArg arg)
// The smallest 3-D distance from the script character to a locator of the
// parsed set (its square root of 1e9 for an empty set).
GAME_CONDITION(GameCond_LocatorSetRangeXZ);
// The square root of the alignment of the character's direction with the
// level way to the set's nearest locator (0 when it points away).
GAME_CONDITION(GameCond_LocatorSetRangeDP);
// 1 when the instance's current locator belongs to the parsed set.
GAME_CONDITION(GameCond_GotLocatorInSet);
// The horizontal distance to the nearest other active, living vehicle.
GAME_CONDITION(GameCond_NearestVehicleRange);
// The 3-D and horizontal distances from the creature to its own gizmo.
GAME_CONDITION(GameCond_MyGizmoRange);
GAME_CONDITION(GameCond_MyGizmoRangeXZ);
// 0 while the character's centre is over a bug pit, else 1.
GAME_CONDITION(GameCond_BugPitSafe);
// 1 when the character was hit by a bolt of the type the "name=" part of
// the argument names; 0 without "name=".
GAME_CONDITION(GameCond_BeenHitByBolttypeId);
// 1 while the character presses against a steep surface for more than
// 0.2 s or no AI graph node lies a little beyond its radius ahead.
GAME_CONDITION(GameCond_NeedToTurn);
// 1 when the parsed obstacle is visible, active and playing.
GAME_CONDITION(GameCond_ObstaclePlaying);
// 1 when the parsed switch is active.
GAME_CONDITION(GameCond_LeverActive);
// 1 when player 1 or player 2 pulls a switch / works a techno panel (of the
// argument's name, any case; any without one).
GAME_CONDITION(GameCond_EitherPlayerPullingLever);
GAME_CONDITION(GameCond_EitherPlayerUsingTechno);
// 1 when a player-controlled player character super-carries (the parsed
// item, any without one) past the lift.
GAME_CONDITION(GameCond_AnyPlayerSuperCarry);
// The distance to the nearest door while the character moves towards it
// (its ground velocity within 45 degrees of the way there, at least 0.1).
GAME_CONDITION(GameCond_HeadingIntoDoor);
// 1 when the parsed locator, else the instance's current locator, is in
// view (of any player view during a split blend); 0 without one.
GAME_CONDITION(GameCond_LocatorOnScreen);
// 1 when a held plain item (of no kind carried by other means) lies in the
// parsed trigger area's box.
GAME_CONDITION(GameCond_PlayerItemInTriggerArea);
// 1 when a super-carry item lifted by a super-carrying holder lies in the
// parsed trigger area's box.
GAME_CONDITION(GameCond_SuperCarryInTriggerArea);
// 1 when the character's bottom point lies within the proximity radius of
// the nearest active ground obstacle, which then becomes its own gizmo.
GAME_CONDITION(GameCond_ProxGroundObstacle);
#undef GAME_CONDITION

// Behaviour word bits the conditions read.
enum : uint32_t {
    kGameCondHitByBolt = 1u << 3,  // behaviourA: a bolt hit it
    kGameCondVehicle = 1u << 12,   // behaviourE: it is a vehicle
};

// The bug pits of the level: whether the point lies over one. Until the
// creature pits are built no level has any (null: none).
using GameCondBugPitFn = bool (*)(const QoVec* point);
extern GameCondBugPitFn GameCond_BugPitContains;
// The bolt type of that name (-1 none) for "BeenHitByBolttypeId"; null (the
// default) asks the bolt types (BoltType_FindByName).
using GameCondBoltTypeFn = int32_t (*)(const char* name);
extern GameCondBoltTypeFn GameCond_BoltTypeByName;
void GameConditionsResetForTests();
