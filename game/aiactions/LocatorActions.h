// The script actions that give a character an AI locator or a locator set,
// put it on its AI route and snap it at once to a locator, a position, its
// spawn point or a point of a camera sock.
//
// Locator names are built from a base name: "%s_%d" with the character's
// player slot ("indexed"), "%s_%s" with its type's name ("personal"),
// "%s_%d" with a random number below n ("random"), else the base itself;
// names are cut to 63 characters.
//
// "SetLocator": "name=", whole "personal", "indexed", "nearest", "empty",
// "nearestto=", "random=", "character=". "nearest" and "empty" search the
// numbered locators "<name>_0", "_1", ... up to the first gap: the nearest
// (first of equals), the nearest free one, or with "empty" alone the last
// free one.
// "SetLocatorSet": "name=", whole "from_current_loc".
// "SnapToLocator": "name", "personal", "indexed", "random", "character",
// "player=", "dont_check_terrain", "height_only" (all found anywhere in a
// word; a value one character after its key, "random"'s after its "=").
// "SnapToPosition": "player2", "player1"/"player", "roty", whole
// "UseCurrentPos" and "BehindCamera", "special_xz", "special", "x", "y",
// "z", "dont_check_terrain".
// "SnapToOrigin": "character", "dont_check_terrain".
// "SnapToSockPosition": "player2", "player1"/"player", "party", "roty",
// "distance_from_end", "distance", "sock", "dx", "dy".
// "SetLastSafePathPos": "character", whole "FALSE", "locator=", "player=";
// a locator name that finds nothing makes it answer 0 once.
// "SwitchToLocatorPath": "character=", "Locator=".
// "UpdatePathInfo": "character=", whole "reset_route".
//
// Every snap ends with the same settling: the centre and the previous
// centre take the new position, the game's last-placed point the centre,
// the two last-safe positions and the reset position the position, the
// velocity zero; then the ground probe and (unless switched off) the snap to
// the ground.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/ai/AIScript.h"

#include <cstdint>

struct AILOCATOR;
struct GameObject;

int32_t AIAction_SetLocator(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                            int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SetLocatorSet(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SnapToLocator(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SnapToPosition(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SnapToOrigin(AISys* sys, AIScriptInst* instance, AICreature* creature,
                              char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SnapToSockPosition(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                    char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SetLastSafePathPos(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                    char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SwitchToLocatorPath(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                     char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_UpdatePathInfo(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                char** words, int32_t count, int32_t firstCall, float dt);

// Whether no character stands on the locator: none in use, active and alive
// whose offset from it is below `height` and above minus twice its own
// height, and horizontally within `radius` + its own radius. The two flags
// would take the radius and height from the locator's set entry; no set
// entry records them in this game, so they change nothing. Null: false.
bool Locator_IsFree(const AILOCATOR* locator, float radius, float height, int32_t useSlotRadius,
                    int32_t useSlotHeight);

// The centre of the character placed last by a snap.
extern QoVec AIActions_LastPlacedPoint;
