// The game's AI script conditions on places and on the state of the level
// and the game: locators and locator sets, trigger areas, route nodes,
// camera socks, the hub guide's waypoint, level progress, messages, script
// parameters, hints, game modes and the level clocks. Each test has the
// condition table's signature (game/ai/AIGameTables.h); each parse function
// turns a line's argument word into a record, an index or a number once,
// when scripts are linked, so that no test looks a name up while it runs.
//
// Terms: own is the creature's character, P1 and P2 the characters players
// 1 and 2 steer now, the party the 32 slots of the player table; a
// character is present while its charFlags hold kCharFlagActive, in play
// while it is in use as well, dying while its deadKind is not 0. A
// character is in trigger area i when bit i of its trigger-area mask is
// set; areas beyond the mask's 64 bits are never entered.
//
// Unless a test says otherwise it answers 0 when something it needs (the
// creature, a character, the parse result) is missing; distances answer
// 1e9 when there is nothing to measure.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/ai/AIScript.h"

#include <cstdint>

struct AIAREA;

// The trigger-area box: the point taken relative to the area's centre and
// turned by minus its yaw lies within +-size.x across, -0.1 to size.y up
// and +-size.z deep. False for a null area.
bool AIArea_ContainsPoint(const AIAREA* area, const QoVec& point);

// How many name lookups the parse functions (and the "Message" test's
// fallback) have made since the last reset: tests check that running
// compiled scripts makes none.
int32_t AICondPlaces_NameLookups();
void AICondPlacesResetForTests();

#define AI_COND_PLACES_TEST(name)                                                              \
    float name(AISys* sys, AIScriptInst* instance, AICreature* creature, const char* argument, \
               AIScriptArg prepared)
#define AI_COND_PLACES_PARSE(name) \
    AIScriptArg name(AISys* sys, const char* argument, AIScript* script)

// ---- Parse functions --------------------------------------------------------
// The locator of that name (AISys_GetLocatorPos); null none.
AI_COND_PLACES_PARSE(AICondPlaces_ParseLocator);
// The locator set of that name (AISys_FindLocatorSet); null none.
AI_COND_PLACES_PARSE(AICondPlaces_ParseLocatorSet);
// "player1" 0, "player2" 1, "nearest" 2 (any case), anything else -1.
AI_COND_PLACES_PARSE(AICondPlaces_ParseTarget);
// The areas named <word>_0 to <word>_7 in turn, up to the first missing
// name: the 64-bit mask of their indices, carried in the pointer.
AI_COND_PLACES_PARSE(AICondPlaces_ParseAreaFamily);
// The mask of the areas whose name holds "mainland" (any case), carried in
// the pointer; the argument is not read.
AI_COND_PLACES_PARSE(AICondPlaces_ParseMainland);
// The node's index in the AI system's current route; -1 none.
AI_COND_PLACES_PARSE(AICondPlaces_ParseNode);
// Link-kind keywords joined by '|', '+' or ',' (any case): the OR of their
// flags; 0 when none is known.
AI_COND_PLACES_PARSE(AICondPlaces_ParseCnxCapability);
// The sock's index in the level's sock list; -1 none.
AI_COND_PLACES_PARSE(AICondPlaces_ParseSock);
// The level's position in the current area's level list; -1 none.
AI_COND_PLACES_PARSE(AICondPlaces_ParseAreaLevel);
// The level's index in the global level list; -1 none.
AI_COND_PLACES_PARSE(AICondPlaces_ParseLevel);
// The area's index in the area list (Areas_FindByName); -1 none.
AI_COND_PLACES_PARSE(AICondPlaces_ParseArea);
// The character type's index in the character list; -1 none.
AI_COND_PLACES_PARSE(AICondPlaces_ParseCharType);
// The level message the word names, found or added; null none.
AI_COND_PLACES_PARSE(AICondPlaces_ParseMessage);
// The slot of the script's parameter of that name, else the word as an
// integer (0 when it is none).
AI_COND_PLACES_PARSE(AICondPlaces_ParseScriptParam);
// The id of the hint of that name; -1 none.
AI_COND_PLACES_PARSE(AICondPlaces_ParseHintName);
// The word as an integer (0 without one).
AI_COND_PLACES_PARSE(AICondPlaces_ParseInteger);
// The word as seconds, a decimal with an optional fraction (0 without one).
AI_COND_PLACES_PARSE(AICondPlaces_ParseSeconds);
// The ability bit the word names: the words belong to another game
// variant's data, none of them is known here, so always -1.
AI_COND_PLACES_PARSE(AICondPlaces_ParseAbility);

// ---- Locators and locator sets ----------------------------------------------
AI_COND_PLACES_TEST(AICondPlaces_LocatorExist);
AI_COND_PLACES_TEST(AICondPlaces_LocatorSetExist);
AI_COND_PLACES_TEST(AICondPlaces_LocatorIsFirstInSet);
AI_COND_PLACES_TEST(AICondPlaces_LocatorSetIs);
AI_COND_PLACES_TEST(AICondPlaces_EitherPlayerLocatorRangeXZ);
// Degrees between the bearings from the chosen locator to own and to the
// target (-1 P1, 0 and 1 the first two party slots, 2 the nearer of P1 and
// P2), the target's minus own's.
AI_COND_PLACES_TEST(AICondPlaces_AngleAboutMyLocatorToPlayer);
AI_COND_PLACES_TEST(AICondPlaces_DistanceToCurrentTaskWaypoint);
AI_COND_PLACES_TEST(AICondPlaces_GuideAlreadyActive);

// ---- Trigger areas (the parsed area, else the instance's) ---------------------
AI_COND_PLACES_TEST(AICondPlaces_TakeOverTargetInTriggerArea);
AI_COND_PLACES_TEST(AICondPlaces_EitherPlayerInMyTriggerArea);
AI_COND_PLACES_TEST(AICondPlaces_InMultiTriggerArea);
AI_COND_PLACES_TEST(AICondPlaces_AnyPartyInTriggerArea);
AI_COND_PLACES_TEST(AICondPlaces_AllPartyInTriggerArea);
AI_COND_PLACES_TEST(AICondPlaces_NumOfMySetInTriggerArea);
AI_COND_PLACES_TEST(AICondPlaces_NeutralInTriggerArea);
AI_COND_PLACES_TEST(AICondPlaces_InSameTriggerAreaAsNearestPlayer);
AI_COND_PLACES_TEST(AICondPlaces_LocatorInSameArea);
// 1 when exactly one of "own is in a mainland area" and "the chosen locator
// lies in a mainland area's box" holds: the way from one to the other
// crosses the sea.
AI_COND_PLACES_TEST(AICondPlaces_TaviHubNeedsToCrossSea);

// ---- Routes -------------------------------------------------------------------
AI_COND_PLACES_TEST(AICondPlaces_CanGetToNode);
AI_COND_PLACES_TEST(AICondPlaces_PlayerCanGetToNode);
AI_COND_PLACES_TEST(AICondPlaces_GotCnxCapability);

// ---- Camera socks ---------------------------------------------------------------
AI_COND_PLACES_TEST(AICondPlaces_PlayerInSock);
AI_COND_PLACES_TEST(AICondPlaces_SockDistanceToPlayer);
AI_COND_PLACES_TEST(AICondPlaces_SockDistanceToOpponent);
AI_COND_PLACES_TEST(AICondPlaces_SockXDistanceToPlayer);
AI_COND_PLACES_TEST(AICondPlaces_PlayerDistanceAlongSock);
AI_COND_PLACES_TEST(AICondPlaces_FurthestPlayerDistanceAlongSock);

// ---- Level progress, messages and parameters --------------------------------------
AI_COND_PLACES_TEST(AICondPlaces_BeenToLevel);
AI_COND_PLACES_TEST(AICondPlaces_LastLevel);
AI_COND_PLACES_TEST(AICondPlaces_AreaComplete);
AI_COND_PLACES_TEST(AICondPlaces_CharacterLoaded);
AI_COND_PLACES_TEST(AICondPlaces_Message);
AI_COND_PLACES_TEST(AICondPlaces_ScriptParam);

// ---- Hints, modes and timers ----------------------------------------------------------
AI_COND_PLACES_TEST(AICondPlaces_CurrentHintId);
AI_COND_PLACES_TEST(AICondPlaces_HintAvailable);
AI_COND_PLACES_TEST(AICondPlaces_HintComplete);
AI_COND_PLACES_TEST(AICondPlaces_Freeplay);
AI_COND_PLACES_TEST(AICondPlaces_MissionMode);
AI_COND_PLACES_TEST(AICondPlaces_MissionWon);
AI_COND_PLACES_TEST(AICondPlaces_ChallengeMode);
AI_COND_PLACES_TEST(AICondPlaces_ArcadeState);
AI_COND_PLACES_TEST(AICondPlaces_QFRGLevel);
AI_COND_PLACES_TEST(AICondPlaces_LevelPlay);
AI_COND_PLACES_TEST(AICondPlaces_ShopActive);
AI_COND_PLACES_TEST(AICondPlaces_ScreenWipe);
AI_COND_PLACES_TEST(AICondPlaces_MusicOn);
AI_COND_PLACES_TEST(AICondPlaces_InMiniCut);
AI_COND_PLACES_TEST(AICondPlaces_DropBackInTimer);
AI_COND_PLACES_TEST(AICondPlaces_HelpWithTriggers);
AI_COND_PLACES_TEST(AICondPlaces_TamskOnQuenna);
AI_COND_PLACES_TEST(AICondPlaces_LevelTimePast);
AI_COND_PLACES_TEST(AICondPlaces_LevelTime);
AI_COND_PLACES_TEST(AICondPlaces_LevelTimeNoAPI);
AI_COND_PLACES_TEST(AICondPlaces_AbilityUnlocked);

#undef AI_COND_PLACES_TEST
#undef AI_COND_PLACES_PARSE
