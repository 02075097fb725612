// The game's AI script conditions on level objects: gizmo outputs and
// states (obstacles, specials, magic objects, turrets, build-its, dig spots,
// blow-ups, locomote pieces, items, pickups), scene specials and their
// animations, cutscenes, flow boxes, light beams and swords.
//
// Every parse looks its name up once, when the scripts link, in the level
// the scripts belong to (the world being loaded, else the world being
// played); the tests then read only what the parse found. A name that is
// not found, a gizmo of another kind or a missing creature makes a test
// answer 0 unless its comment says otherwise.
#pragma once

#include "dovidaz/ai/AIScript.h"

#include <cstdint>

struct AICreature;
struct AIScriptInst;
struct AISys;
struct WorldInfo;

// The world whose objects the parses search: the world the calling thread
// is loading (WorldInfo_LoadingHere), else the world being played (null
// none).
WorldInfo* AICondGizmos_World();

// Name lookups made by the parses below since the last reset; no test
// function looks anything up.
extern int32_t AICondGizmos_Lookups;

// ---------------------------------------------------------------------------
// Parses

// A gizmo of the kind of that type name ("GizObstacle", "Magic", ...), or
// of any kind for a null type name: its common record. Null when the kind
// is not registered, the text is null or no gizmo of the kind has the name.
AIScriptArg AICondGizmos_ParseObstacle(AISys* sys, const char* argument, AIScript* script);
AIScriptArg AICondGizmos_ParseSpecial(AISys* sys, const char* argument, AIScript* script);
AIScriptArg AICondGizmos_ParseMagic(AISys* sys, const char* argument, AIScript* script);
AIScriptArg AICondGizmos_ParseSwitch(AISys* sys, const char* argument, AIScript* script);
AIScriptArg AICondGizmos_ParseTurret(AISys* sys, const char* argument, AIScript* script);
AIScriptArg AICondGizmos_ParseLocomote(AISys* sys, const char* argument, AIScript* script);
AIScriptArg AICondGizmos_ParseBuildIt(AISys* sys, const char* argument, AIScript* script);
AIScriptArg AICondGizmos_ParseBlowUp(AISys* sys, const char* argument, AIScript* script);
AIScriptArg AICondGizmos_ParseLedge(AISys* sys, const char* argument, AIScript* script);
AIScriptArg AICondGizmos_ParseGrapple(AISys* sys, const char* argument, AIScript* script);
AIScriptArg AICondGizmos_ParseAnyGizmo(AISys* sys, const char* argument, AIScript* script);
// A dig spot, an item: a class gizmo of the "GizDig", "GizItem" kind.
AIScriptArg AICondGizmos_ParseDig(AISys* sys, const char* argument, AIScript* script);
AIScriptArg AICondGizmos_ParseItem(AISys* sys, const char* argument, AIScript* script);
// A magic object that carries the platform bit; null for any other.
AIScriptArg AICondGizmos_ParseMagicPlatform(AISys* sys, const char* argument, AIScript* script);
// The level's pickup gizmo of that name.
AIScriptArg AICondGizmos_ParsePickup(AISys* sys, const char* argument, AIScript* script);
// The level scene's special of that name: its scene instance. The animation
// parse gives it only when the special has an animation record.
AIScriptArg AICondGizmos_ParseSceneSpecial(AISys* sys, const char* argument, AIScript* script);
AIScriptArg AICondGizmos_ParseSpecialAnim(AISys* sys, const char* argument, AIScript* script);
// The body of the level scene's special of that name in the level's
// collision scene, as the id characters keep for the body they stand on
// (an exact number); -1 without a collision scene, such a special or body.
AIScriptArg AICondGizmos_ParseSceneBody(AISys* sys, const char* argument, AIScript* script);
// The level's cutscene entry of that name.
AIScriptArg AICondGizmos_ParseCutscene(AISys* sys, const char* argument, AIScript* script);
// The level flow graph's box of that name.
AIScriptArg AICondGizmos_ParseFlowBox(AISys* sys, const char* argument, AIScript* script);

// ---------------------------------------------------------------------------
// Tests (the condition table's signature)

#define AICONDGIZMOS_TEST(name)                                                         \
    float AICondGizmos_##name(AISys* sys, AIScriptInst* instance, AICreature* creature, \
                              const char* argument, AIScriptArg prepared)

// Output 1 is 0 / output 0 is not 0 (obstacles, specials, magic objects);
// output 0 is not 0 (blow-ups).
AICONDGIZMOS_TEST(AtStart);
AICONDGIZMOS_TEST(AtEnd);
// Bit 2 / bit 3 of the obstacle's lock byte.
AICONDGIZMOS_TEST(LockedOpen);
AICONDGIZMOS_TEST(LockedShut);
// The character that last worked the obstacle is player 1 / either player.
AICONDGIZMOS_TEST(OpenedByPlayer);
AICONDGIZMOS_TEST(OpenedByEitherPlayer);
// Neither bit 2 nor bit 3 of the turret's state flags.
AICONDGIZMOS_TEST(TurretAlive);
AICONDGIZMOS_TEST(BuildItComplete);
AICONDGIZMOS_TEST(DigComplete);
// Output 0 to 3 as an unsigned number (read even while hidden or inactive).
AICONDGIZMOS_TEST(Output0);
AICONDGIZMOS_TEST(Output1);
AICONDGIZMOS_TEST(Output2);
AICONDGIZMOS_TEST(Output3);
AICONDGIZMOS_TEST(Visibility);
// Magic objects: used by own / player 1 / either player; in use (its bit or
// a user); its use test; its finished test.
AICONDGIZMOS_TEST(UsingForce);
AICONDGIZMOS_TEST(PlayerUsingForce);
AICONDGIZMOS_TEST(EitherPlayerUsingForce);
AICONDGIZMOS_TEST(ForceBeingUsed);
AICONDGIZMOS_TEST(ForceComplete);
AICONDGIZMOS_TEST(ForceFinished);
// The named character (own without a name) is in state "MagicPush".
AICONDGIZMOS_TEST(MagicPushing);
// Own / player 1 / either player stands on ground whose body the platform
// carries.
AICONDGIZMOS_TEST(OnForcePlatform);
AICONDGIZMOS_TEST(PlayerOnForcePlatform);
AICONDGIZMOS_TEST(EitherPlayerOnForcePlatform);
AICONDGIZMOS_TEST(EitherPlayerUsingLocomote);
AICONDGIZMOS_TEST(Player1UsingLocomote);
AICONDGIZMOS_TEST(Player2UsingLocomote);
AICONDGIZMOS_TEST(ItemBeenPickedUp);
AICONDGIZMOS_TEST(PickupTurnedOn);
// The special's visible bit.
AICONDGIZMOS_TEST(IsVisible);
// The animation is not playing and its frame is at or past its frame count.
AICONDGIZMOS_TEST(AnimationFinished);
// The animation's current frame; 1 when the special has no animation.
AICONDGIZMOS_TEST(RigidAnimFrame);
AICONDGIZMOS_TEST(CutSceneExists);
AICONDGIZMOS_TEST(CutSceneStarted);
AICONDGIZMOS_TEST(CutSceneFinished);
// 0 when nothing plays or waits; without a name 1; with a name 1 when that
// cutscene plays or waits (0 for a name that was not found).
AICONDGIZMOS_TEST(CutScenePlaying);
AICONDGIZMOS_TEST(FlowBoxComplete);
AICONDGIZMOS_TEST(HitByMyLightBeam);
AICONDGIZMOS_TEST(NumberOfActiveSwords);

#undef AICONDGIZMOS_TEST
