/*
 * Connects the engine's AI code to this game: it hands over the script action and condition
 * tables, fills the host's callback slots and sets up the link rules. A condition row is a name, a
 * test function and an optional parser for the argument. Many names share a test and differ only
 * in the parser: AICondGizmos_AtEnd serves ObstacleAtEnd, SpecialAtEnd, ForceAtEnd and
 * BlowupBlownup. AIGame_Register makes the connections and ends with the link rules. Those rules
 * and the link check read the global GameVariant on each call, so the variant has to be set first.
 */
#include "game/ai/AIGameTables.h"

#include "dovidaz/ai/NavMover.h"

#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/TriggerAreas.h"
#include "game/ai/AICondChars.h"
#include "game/ai/AICondGizmos.h"
#include "game/ai/AICondParse.h"
#include "game/ai/AICondPlaces.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/BusStops.h"
#include "game/ai/HubScript.h"
#include "game/ai/PurchaseSys.h"
#include "game/aiactions/AIActionTable.h"
#include "game/aiactions/FightGroupActions.h"
#include "game/aiactions/GameConditions.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/VariantLinks.h"
#include "game/hud/VariantLinks3.h"
#include "game/interactions/LinkTrav.h"

// Null means that no route step is installed, and the test reset returns it to that state. Calling
// through a null function pointer is undefined, so a caller has to test it first. It is a plain
// global, so what one level or test installs stays until something overwrites it.
void (*AIGame_LevelStartRouteHook)(AISys* sys) = nullptr;

namespace {

// Half of the height, so a change here counts twice in the whole: 0.2 gives an obstacle 0.4 high.
// AIGame_Register passes it to the obstacle code, and nothing else here reads it.
constexpr float kAIGameObstacleHalfHeight = 0.2f;
// Passed once to AIScript_SetMode, at the end of the registration and after both script tables
// have been handed over.
constexpr int32_t kAIGameScriptMode = 1;

// Stands behind the names this game answers with a fixed no or zero, such as Debug, PSP,
// CheatProgress and NetworkGameOnGoing. Keeping such a name in the table lets a script that uses
// it still find a row, and keeps the later rows at their numbers. Some of its rows, such as
// IAmInAlterEgo and MyHouse, also carry a parser for the word that follows the name, although the
// result does not depend on that word.
float AIGameCond_Zero(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) { return 0.0f; }
// Serves row 0, DevAlwaysOne, alone. The result is a float because one signature covers yes or no
// tests as well as counts and ranges such as NumBaddies and OpponentRangeXZ; a plain yes is
// therefore 1.0.
float AIGameCond_One(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) { return 1.0f; }

// The slots whose signature differs from the function's: the empty hooks.
void AIGameNotifyNothing(void*, void*, float*, float*) { AIGame_Nothing(); }
// Needed beside the function above because function pointer types have to match exactly: this slot
// passes a single AISys pointer, the other one two untyped pointers and two float pointers.
// Neither function looks at its arguments.
void AIGameNotify2Nothing(AISys*) { AIGame_Nothing(); }

}  // namespace

// Rows 0, 152, 162 and 248 are tests of developers and of other game
// variants; their names are this game's own.
constinit const AIScriptConditionDef AIGame_Conditions[kAIGameConditionRows + 1] = {
    {"DevAlwaysOne", AIGameCond_One, nullptr},                                           // 0
    {"Debug", AIGameCond_Zero, nullptr},                                                 // 1
    {"Active", AICond_Active, nullptr},                                                  // 2
    {"GotGun", AICond_GotGun, nullptr},                                                  // 3
    {"PrefersBrawling", AICond_PrefersBrawling, nullptr},                                // 4
    {"LocatorExist", AICondPlaces_LocatorExist, AICondPlaces_ParseLocator},              // 5
    {"LocatorSetExist", AICondPlaces_LocatorSetExist, AICondPlaces_ParseLocatorSet},     // 6
    {"LocatorSetRangeXZ", GameCond_LocatorSetRangeXZ, AICondPlaces_ParseLocatorSet},     // 7
    {"LocatorSetRangeDP", GameCond_LocatorSetRangeDP, AICondPlaces_ParseLocatorSet},     // 8
    {"IsAlive", AICond_IsAlive, AICond_ParseCharacter},                                  // 9
    {"IsOnScreen", AICond_IsOnScreen, AICond_ParseCharacter},                            // 10
    {"OffScreenTimer", AICond_OffScreenTimer, AICond_ParseCharacter},                    // 11
    {"OnObject", AICond_OnObject, AICondGizmos_ParseSceneBody},                          // 12
    {"OnSameObjectAsPlayer", AICond_OnSameObjectAsPlayer, nullptr},                      // 13
    {"PlayerOnObject", AICond_PlayerOnObject, AICondGizmos_ParseSceneBody},              // 14
    {"EitherPlayerOnObject", AICond_EitherPlayerOnObject, AICondGizmos_ParseSceneBody},  // 15
    {"EitherPlayerLocatorRangeXZ", AICondPlaces_EitherPlayerLocatorRangeXZ,
     AICondPlaces_ParseLocator},                                                          // 16
    {"OnGround", AICond_OnGroundTest, nullptr},                                           // 17
    {"InMud", AICond_InMud, nullptr},                                                     // 18
    {"BeenAlerted", AICond_BeenAlerted, nullptr},                                         // 19
    {"PlayerOnGround", AICond_PlayerOnGround, nullptr},                                   // 20
    {"SpawnCount", AICond_SpawnCount, nullptr},                                           // 21
    {"BehindCamera", AICond_BehindCamera, nullptr},                                       // 22
    {"LocatorOnScreen", GameCond_LocatorOnScreen, AICondPlaces_ParseLocator},             // 23
    {"Blocking", AICond_Blocking, nullptr},                                               // 24
    {"BugPitSafe", GameCond_BugPitSafe, nullptr},                                         // 25
    {"BeenHit", AICond_BeenHit, AICond_ParseCharacter},                                   // 26
    {"OpponentAdvancing", AICond_OpponentAdvancing, nullptr},                             // 27
    {"HasAnim", AICond_HasAnim, AICond_ParseAnimWord},                                    // 28
    {"BeenHitByBoomerang", AICond_BeenHitByBoomerang, AICond_ParseCharacter},             // 29
    {"BeenHitByWhip", AICond_BeenHitByWhip, AICond_ParseCharacter},                       // 30
    {"BeenHitByParticles", AICond_BeenHitByParticles, AICond_ParseCharacter},             // 31
    {"HoverPhase", AICond_HoverPhase, nullptr},                                           // 32
    {"HitPoints", AICond_HitPoints, AICond_ParseCharacter},                               // 33
    {"OnDynamicGrapple", AICond_OnDynamicGrapple, AICond_ParseCharacter},                 // 34
    {"OnGrapple", AICond_OnGrapple, AICondGizmos_ParseGrapple},                           // 35
    {"EitherPlayerOnLedge", AICond_EitherPlayerOnLedge, AICondGizmos_ParseLedge},         // 36
    {"XPos", AICond_XPos, AICond_ParseCharacter},                                         // 37
    {"YPos", AICond_YPos, AICond_ParseCharacter},                                         // 38
    {"ZPos", AICond_ZPos, AICond_ParseCharacter},                                         // 39
    {"PlayerXPos", AICond_PlayerXPos, nullptr},                                           // 40
    {"PlayerYPos", AICond_PlayerYPos, nullptr},                                           // 41
    {"PlayerZPos", AICond_PlayerZPos, nullptr},                                           // 42
    {"CollidingWithOpponent", AICond_CollidingWithOpponent, nullptr},                     // 43
    {"CollidingWithObject", AICond_CollidingWithObject, AICond_ParseCollideWith},         // 44
    {"Colliding", AICond_Colliding, nullptr},                                             // 45
    {"ObstacleAtStart", AICondGizmos_AtStart, AICondGizmos_ParseObstacle},                // 46
    {"ObstacleAtEnd", AICondGizmos_AtEnd, AICondGizmos_ParseObstacle},                    // 47
    {"ObstaclePlaying", GameCond_ObstaclePlaying, AICondGizmos_ParseObstacle},            // 48
    {"SpecialAtStart", AICondGizmos_AtStart, AICondGizmos_ParseSpecial},                  // 49
    {"SpecialAtEnd", AICondGizmos_AtEnd, AICondGizmos_ParseSpecial},                      // 50
    {"ObstacleLockedOpen", AICondGizmos_LockedOpen, AICondGizmos_ParseObstacle},          // 51
    {"ObstacleLockedShut", AICondGizmos_LockedShut, AICondGizmos_ParseObstacle},          // 52
    {"ObstacleOpenedByPlayer", AICondGizmos_OpenedByPlayer, AICondGizmos_ParseObstacle},  // 53
    {"ObstacleOpenedByEitherPlayer", AICondGizmos_OpenedByEitherPlayer,
     AICondGizmos_ParseObstacle},                                                              // 54
    {"NearestPartyRangeToOrigin", AICond_NearestPartyRangeToOrigin, nullptr},                  // 55
    {"AnimationFinished", AICondGizmos_AnimationFinished, AICondGizmos_ParseSpecialAnim},      // 56
    {"LeverActive", GameCond_LeverActive, AICondGizmos_ParseSwitch},                           // 57
    {"EitherPlayerPullingLever", GameCond_EitherPlayerPullingLever, nullptr},                  // 58
    {"EitherPlayerUsingTechno", GameCond_EitherPlayerUsingTechno, nullptr},                    // 59
    {"PartyUnderCover", AICond_PartyUnderCover, nullptr},                                      // 60
    {"NumBaddiesThatCanSeePlayers", AICond_NumBaddiesThatCanSeePlayers, nullptr},              // 61
    {"PlayerCelebrating", AICond_PlayerCelebrating, nullptr},                                  // 62
    {"ForceAtStart", AICondGizmos_AtStart, AICondGizmos_ParseMagic},                           // 63
    {"ForceAtEnd", AICondGizmos_AtEnd, AICondGizmos_ParseMagic},                               // 64
    {"MagicAtEnd", AICondGizmos_AtEnd, AICondGizmos_ParseMagic},                               // 65
    {"PlayerUsingForce", AICondGizmos_PlayerUsingForce, AICondGizmos_ParseMagic},              // 66
    {"EitherPlayerUsingForce", AICondGizmos_EitherPlayerUsingForce, AICondGizmos_ParseMagic},  // 67
    {"UsingForce", AICondGizmos_UsingForce, AICondGizmos_ParseMagic},                          // 68
    {"OnForcePlatform", AICondGizmos_OnForcePlatform, AICondGizmos_ParseMagicPlatform},        // 69
    {"PlayerOnForcePlatform", AICondGizmos_PlayerOnForcePlatform,
     AICondGizmos_ParseMagicPlatform},  // 70
    {"EitherPlayerOnForcePlatform", AICondGizmos_EitherPlayerOnForcePlatform,
     AICondGizmos_ParseMagicPlatform},  // 71
    {"EitherPlayerUsingLocomote", AICondGizmos_EitherPlayerUsingLocomote,
     AICondGizmos_ParseLocomote},                                                             // 72
    {"Player1UsingLocomote", AICondGizmos_Player1UsingLocomote, AICondGizmos_ParseLocomote},  // 73
    {"Player2UsingLocomote", AICondGizmos_Player2UsingLocomote, AICondGizmos_ParseLocomote},  // 74
    {"ForceBeingUsed", AICondGizmos_ForceBeingUsed, AICondGizmos_ParseMagic},                 // 75
    {"MagicPushing", AICondGizmos_MagicPushing, AICond_ParseCharacter},                       // 76
    {"ForceComplete", AICondGizmos_ForceComplete, AICondGizmos_ParseMagic},                   // 77
    {"ForceFinished", AICondGizmos_ForceFinished, AICondGizmos_ParseMagic},                   // 78
    {"TurretAlive", AICondGizmos_TurretAlive, AICondGizmos_ParseTurret},                      // 79
    {"PlayerDeflectingPart", AICond_PlayerDeflectingPart, nullptr},                           // 80
    {"BuildItComplete", AICondGizmos_BuildItComplete, AICondGizmos_ParseBuildIt},             // 81
    {"DigComplete", AICondGizmos_DigComplete, AICondGizmos_ParseDig},                         // 82
    {"BlowupBlownup", AICondGizmos_AtEnd, AICondGizmos_ParseBlowUp},                          // 83
    {"IAmA", AICond_IAmA, AICond_ParseType},                                                  // 84
    {"OpponentIsA", AICond_OpponentIsA, AICond_ParseType},                                    // 85
    {"OpponentOpposesMe", AICond_OpponentOpposesMe, nullptr},                                 // 86
    {"OpponentIsPlayer1", AICond_OpponentIsPlayer1, nullptr},                                 // 87
    {"OpponentIsPlayer2", AICond_OpponentIsPlayer2, nullptr},                                 // 88
    {"OpponentIsAThreat", AICond_OpponentIsAThreat, nullptr},                                 // 89
    {"OpponentJustPickedUpWeapon", AICond_OpponentJustPickedUpWeapon, nullptr},               // 90
    {"BeenHitBy", AICond_BeenHitBy, AICond_ParseHitterKind},                                  // 91
    {"BeenHitByNamedObj", AICond_BeenHitByNamedObj, AICond_ParseCharacter},                   // 92
    {"BeenHitByObjType", AICond_BeenHitByObjType, nullptr},                                   // 93
    {"IAmAGoody", AICond_IAmAGoody, nullptr},                                                 // 94
    {"IAmABaddy", AICond_IAmABaddy, nullptr},                                                 // 95
    {"IAmANeutral", AICond_IAmANeutral, nullptr},                                             // 96
    {"IAmAGoodyBaddy", AICond_IAmAGoodyBaddy, nullptr},                                       // 97
    {"IAmAPartyCharacter", AICond_IAmAPartyCharacter, nullptr},                               // 98
    {"EitherPlayerIs", AICond_EitherPlayerIs, AICond_ParseCharacter},                         // 99
    {"Player1Is", AICond_Player1Is, AICond_ParseCharacter},                                   // 100
    {"Player2Is", AICond_Player2Is, AICond_ParseCharacter},                                   // 101
    {"IsSetAlive", AICond_IsSetAlive, AICond_ParseSet},                                       // 102
    {"NumInSetAlive", AICond_NumInSetAlive, AICond_ParseSet},                                 // 103
    {"Context", AICond_Context, nullptr},                                                     // 104
    {"InContext", AICond_InContext, AICond_ParseState},                                       // 105
    {"EitherPlayerInContext", AICond_EitherPlayerInContext, AICond_ParseState},               // 106
    {"OpponentContext", AICond_OpponentContext, AICond_ParseState},                           // 107
    {"TakeOverContext", AICond_TakeOverContext, AICond_ParseState},                           // 108
    {"InLayer", AICond_InLayer, AICond_ParseLayer},                                           // 109
    {"OpponentInLayer", AICond_OpponentInLayer, AICond_ParseLayer},                           // 110
    {"Player2Active", AICond_Player2Active, nullptr},                                         // 111
    {"NumBaddies", AICond_NumBaddies, AICond_ParseNothing},                                   // 112
    {"BeenToLevel", AICondPlaces_BeenToLevel, AICondPlaces_ParseAreaLevel},                   // 113
    {"LastLevel", AICondPlaces_LastLevel, AICondPlaces_ParseLevel},                           // 114
    {"Message", AICondPlaces_Message, AICondPlaces_ParseMessage},                             // 115
    {"ScriptParam", AICondPlaces_ScriptParam, AICondPlaces_ParseScriptParam},                 // 116
    {"CutSceneStarted", AICondGizmos_CutSceneStarted, AICondGizmos_ParseCutscene},            // 117
    {"CutSceneFinished", AICondGizmos_CutSceneFinished, AICondGizmos_ParseCutscene},          // 118
    {"CutSceneExists", AICondGizmos_CutSceneExists, AICondGizmos_ParseCutscene},              // 119
    {"PlayerInSock", AICondPlaces_PlayerInSock, AICondPlaces_ParseSock},                      // 120
    {"CutScenePlaying", AICondGizmos_CutScenePlaying, AICondGizmos_ParseCutscene},            // 121
    {"RigidAnimFrame", AICondGizmos_RigidAnimFrame, AICondGizmos_ParseSpecialAnim},           // 122
    {"SockDistanceToPlayer", AICondPlaces_SockDistanceToPlayer, nullptr},                     // 123
    {"SockDistanceToOpponent", AICondPlaces_SockDistanceToOpponent, nullptr},                 // 124
    {"SockXDistanceToPlayer", AICondPlaces_SockXDistanceToPlayer, nullptr},                   // 125
    {"PlayerDistanceAlongSock", AICondPlaces_PlayerDistanceAlongSock, nullptr},               // 126
    {"FurthestPlayerDistanceAlongSock", AICondPlaces_FurthestPlayerDistanceAlongSock,
     nullptr},                                                                          // 127
    {"FinishedSpline", AICond_FinishedSpline, nullptr},                                 // 128
    {"CurrentHintId", AICondPlaces_CurrentHintId, nullptr},                             // 129
    {"HintAvailable", AICondPlaces_HintAvailable, AICondPlaces_ParseHintName},          // 130
    {"HintComplete", AICondPlaces_HintComplete, AICondPlaces_ParseInteger},             // 131
    {"Freeplay", AICondPlaces_Freeplay, nullptr},                                       // 132
    {"MissionMode", AICondPlaces_MissionMode, nullptr},                                 // 133
    {"MissionWon", AICondPlaces_MissionWon, nullptr},                                   // 134
    {"ChallengeMode", AICondPlaces_ChallengeMode, nullptr},                             // 135
    {"PSP", AIGameCond_Zero, nullptr},                                                  // 136
    {"PS2", AIGameCond_Zero, nullptr},                                                  // 137
    {"AIOverrideControl", AICond_AIOverrideControl, AICond_ParseCharacter},             // 138
    {"BoltsDontGetDeflectedBack", AICond_BoltsDontGetDeflectedBack, nullptr},           // 139
    {"CheatProgress", AIGameCond_Zero, nullptr},                                        // 140
    {"BigJumpComplete", AICond_BigJumpComplete, nullptr},                               // 141
    {"RespawnLocatorIs", AICond_RespawnLocatorIs, AICond_ParseRespawnLocator},          // 142
    {"InMiniCut", AICondPlaces_InMiniCut, nullptr},                                     // 143
    {"DropBackInTimer", AICondPlaces_DropBackInTimer, nullptr},                         // 144
    {"HelpWithTriggers", AICondPlaces_HelpWithTriggers, nullptr},                       // 145
    {"HelpWithCarry", AIGameCond_Zero, nullptr},                                        // 146
    {"EitherPlayerPushingSpinner", AIGameCond_Zero, nullptr},                           // 147
    {"CharacterRange", AICond_CharacterRange, AICond_ParseCharacter},                   // 148
    {"BeenSpawned", AICond_BeenSpawned, nullptr},                                       // 149
    {"LastAttackerRange", AICond_LastAttackerRange, nullptr},                           // 150
    {"LastAttackerIsActivePlayer", AICond_LastAttackerIsActivePlayer, nullptr},         // 151
    {"OtherVariantPartyTest", AICond_PartyTypeFlagTest, nullptr},                       // 152
    {"CannotReachDestination", AICond_CannotReachDestination, nullptr},                 // 153
    {"TakenOver", AICond_TakenOver, AICond_ParseTakeOverWho},                           // 154
    {"HasCoupledObject", AICond_HasCoupledObject, AICond_ParseTakeOverWho},             // 155
    {"HasCoupledObjectTakenOver", AICond_CoupledTakenOver, AICond_ParseTakeOverWho},    // 156
    {"PlayerTakenOver", AICond_PlayerTakenOver, nullptr},                               // 157
    {"HelpWithCoupledTakeOver", AICond_HelpWithCoupledTakeOver, nullptr},               // 158
    {"Player2TakenOver", AICond_Player2TakenOver, nullptr},                             // 159
    {"EitherPlayerTakenOver", AICond_EitherPlayerTakenOver, AICond_ParseOptionalType},  // 160
    {"BeenTakenOver", AICond_BeenTakenOver, AICond_ParseCharacter},                     // 161
    {"OtherVariantVehicleTest", AIGameCond_Zero, nullptr},                              // 162
    {"UnderPlayerControl", AICond_UnderPlayerControl, AICond_ParseCharacter},           // 163
    {"CharacterExists", AICond_CharacterExists, AICond_ParseCharacter},                 // 164
    {"CharacterTypeExists", AICond_CharacterTypeExists, AICond_ParseTypeOrRandomMap},   // 165
    {"GotLocatorInSet", GameCond_GotLocatorInSet, AICondPlaces_ParseLocatorSet},        // 166
    {"LocatorIsFirstInSet", AICondPlaces_LocatorIsFirstInSet, nullptr},                 // 167
    {"GotOpponentLOS", AICond_GotOpponentLOS, nullptr},                                 // 168
    {"EmptyTakeOver", AICond_EmptyTakeOver, AICond_ParseType},                          // 169
    {"HasTakeOverTarget", AICond_HasTakeOverTarget, nullptr},                           // 170
    {"HasTakeOverObject", AICond_HasTakeOverObject, nullptr},                           // 171
    {"TakeOverRange", AICond_TakeOverRange, nullptr},                                   // 172
    {"TakeOverTargetInTriggerArea", AICondPlaces_TakeOverTargetInTriggerArea,
     AICond_ParseTriggerArea},                                                              // 173
    {"EitherPlayerInMyTriggerArea", AICondPlaces_EitherPlayerInMyTriggerArea, nullptr},     // 174
    {"InMultiTriggerArea", AICondPlaces_InMultiTriggerArea, AICondPlaces_ParseAreaFamily},  // 175
    {"GotVictim", AICond_GotVictim, nullptr},                                               // 176
    {"IsVisible", AICondGizmos_IsVisible, AICondGizmos_ParseSceneSpecial},                  // 177
    {"MySet", AICond_MySet, nullptr},                                                       // 178
    {"ScreenWipe", AICondPlaces_ScreenWipe, nullptr},                                       // 179
    {"IAmPlayer2", AICond_IAmPlayer2, nullptr},                                             // 180
    {"HeadTurnRestricted", AICond_HeadTurnRestricted, nullptr},                             // 181
    {"ShopActive", AICondPlaces_ShopActive, nullptr},                                       // 182
    {"Side", AICond_Side, AICond_ParseSide},                                                // 183
    {"NearestPartyRange", AICond_NearestPartyRange, nullptr},                               // 184
    {"NearestPartyXZRange", AICond_NearestPartyXZRange, nullptr},                           // 185
    {"OpponentToPlayerRange", AICond_OpponentToPlayerRange, nullptr},                       // 186
    {"OpponentPathPosRange", AICond_OpponentPathPosRange, nullptr},                         // 187
    {"OpponentRangeY", AICond_OpponentRangeY, nullptr},                                     // 188
    {"OpponentRangeXZ", AICond_OpponentRangeXZ, nullptr},                                   // 189
    {"NearestVehicleRange", GameCond_NearestVehicleRange, nullptr},                         // 190
    {"GizmoOutput0", AICondGizmos_Output0, AICondGizmos_ParseAnyGizmo},                     // 191
    {"GizmoOutput1", AICondGizmos_Output1, AICondGizmos_ParseAnyGizmo},                     // 192
    {"GizmoOutput2", AICondGizmos_Output2, AICondGizmos_ParseAnyGizmo},                     // 193
    {"GizmoOutput3", AICondGizmos_Output3, AICondGizmos_ParseAnyGizmo},                     // 194
    {"GizmoVisibility", AICondGizmos_Visibility, AICondGizmos_ParseAnyGizmo},               // 195
    {"WithinProxOfGizObstacleOnGround", GameCond_ProxGroundObstacle, nullptr},              // 196
    {"AngleAboutMyLocatorToPlayer", AICondPlaces_AngleAboutMyLocatorToPlayer,
     AICondPlaces_ParseTarget},                                                     // 197
    {"AnimSpeedMul", AICond_AnimSpeedMul, nullptr},                                 // 198
    {"PickupBeenTurnedOn", AICondGizmos_PickupTurnedOn, AICondGizmos_ParsePickup},  // 199
    {"FlowBoxComplete", AICondGizmos_FlowBoxComplete, AICondGizmos_ParseFlowBox},   // 200
    {"BeingTowed", AICond_BeingTowed, nullptr},                                     // 201
    {"MusicOn", AICondPlaces_MusicOn, nullptr},                                     // 202
    {"CharacterLoaded", AICondPlaces_CharacterLoaded, AICondPlaces_ParseCharType},  // 203
    {"AreaComplete", AICondPlaces_AreaComplete, AICondPlaces_ParseArea},            // 204
    {"ShouldAttackOpponent", AIGameCond_Zero, nullptr},                             // 205
    {"InSwamp", AICond_InSwamp, nullptr},                                           // 206
    {"InSameTriggerAreaAsNearestPlayer", AICondPlaces_InSameTriggerAreaAsNearestPlayer,
     nullptr},                                                                               // 207
    {"NetworkGameOnGoing", AIGameCond_Zero, nullptr},                                        // 208
    {"Player1SuperCarrying", AICond_Player1SuperCarrying, AICondGizmos_ParseItem},           // 209
    {"Player2SuperCarrying", AICond_Player2SuperCarrying, AICondGizmos_ParseItem},           // 210
    {"EitherPlayerSuperCarrying", GameCond_AnyPlayerSuperCarry, AICondGizmos_ParseItem},     // 211
    {"IsContextAnimationFinished", AICond_ContextAnimDone, AICond_ParseCharKey},             // 212
    {"ContextAnimationFrame", AICond_ContextAnimationFrame, nullptr},                        // 213
    {"AnimationPlaying", AICond_AnimationPlaying, AICond_ParseActionAnim},                   // 214
    {"OnRideObject", AICond_OnRideObject, nullptr},                                          // 215
    {"AnyPartyOnRideObject", AICond_AnyPartyOnRideObject, nullptr},                          // 216
    {"AnyPartyInTriggerArea", AICondPlaces_AnyPartyInTriggerArea, AICond_ParseTriggerArea},  // 217
    {"AllPartyInTriggerArea", AICondPlaces_AllPartyInTriggerArea, AICond_ParseTriggerArea},  // 218
    {"NumOfMySetInTriggerArea", AICondPlaces_NumOfMySetInTriggerArea,
     AICond_ParseTriggerArea},                                                             // 219
    {"MonkeyBeenUsed", AICond_MonkeyBeenUsed, nullptr},                                    // 220
    {"MonkeyHasBanana", AICond_MonkeyHasBanana, nullptr},                                  // 221
    {"IAmWoozy", AICond_IAmWoozy, nullptr},                                                // 222
    {"ImAGirl", AICond_ImAGirl, nullptr},                                                  // 223
    {"CanGetToNode", AICondPlaces_CanGetToNode, AICondPlaces_ParseNode},                   // 224
    {"PlayerCanGetToNode", AICondPlaces_PlayerCanGetToNode, AICondPlaces_ParseNode},       // 225
    {"GotCnxCapability", AICondPlaces_GotCnxCapability, AICondPlaces_ParseCnxCapability},  // 226
    {"CheckCoupled", AICond_CheckCoupled, AICond_ParseCharacter},                          // 227
    {"HasAbility", AICond_HasAbility, AICond_ParseAbility},                                // 228
    {"AlertRange", AICond_AlertRange, nullptr},                                            // 229
    {"LocatorSetIs", AICondPlaces_LocatorSetIs, AICondPlaces_ParseLocatorSet},             // 230
    {"MindControlled", AICond_MindControlled, AICond_ParseCharacter},                      // 231
    {"GoopVehicle", AICond_GoopVehicle, nullptr},                                          // 232
    {"NotTaggableSet", AICond_NotTaggableSet, AICond_ParseCharacter},                      // 233
    {"IAmInAlterEgo", AIGameCond_Zero, AICond_ParseOtherVariantWord},                      // 234
    {"OpponentInSpecialMove", AICond_OpponentInSpecialMove, nullptr},                      // 235
    {"IAmInSpecialMove", AICond_IAmInSpecialMove, nullptr},                                // 236
    {"OpponentAngle", AICond_OpponentAngle, nullptr},                                      // 237
    {"OpponentIsAVehicle", AICond_OpponentIsAVehicle, nullptr},                            // 238
    {"NeutralInTriggerArea", AICondPlaces_NeutralInTriggerArea, AICond_ParseTriggerArea},  // 239
    {"CompareHouse", AICond_CompareHouse, AICond_ParseCharacter},                          // 240
    {"ArcadeState", AICondPlaces_ArcadeState, nullptr},                                    // 241
    {"InBarrel", AICond_InBarrel, nullptr},                                                // 242
    {"TaviHubNeedsToCrossSea", AICondPlaces_TaviHubNeedsToCrossSea,
     AICondPlaces_ParseMainland},                                                            // 243
    {"LocatorInSameArea", AICondPlaces_LocatorInSameArea, nullptr},                          // 244
    {"BusStopPartyCounter", AICond_BusStopPartyCounter, nullptr},                            // 245
    {"InPot", AICond_InPot, nullptr},                                                        // 246
    {"PhobiaTriggered", AICond_PhobiaTriggered, nullptr},                                    // 247
    {"OtherVariantTransformed", AIGameCond_Zero, nullptr},                                   // 248
    {"ExtraPartyMember", AICond_ExtraPartyMember, nullptr},                                  // 249
    {"Player1InDeepWater", AICond_Player1InDeepWater, nullptr},                              // 250
    {"Player2InDeepWater", AICond_Player2InDeepWater, nullptr},                              // 251
    {"CharacterPurchased", AICond_CharacterPurchased, AICond_ParseCharacter},                // 252
    {"BeenHitByBolttypeId", GameCond_BeenHitByBolttypeId, AICond_ParseCharacter},            // 253
    {"HasValidMyGizmo", AICond_HasValidMyGizmo, nullptr},                                    // 254
    {"MyGizmoIsObstacle", AICond_MyGizmoIsObstacle, nullptr},                                // 255
    {"PlayerItemBeenPickedUp", AICondGizmos_ItemBeenPickedUp, AICondGizmos_ParseItem},       // 256
    {"IsCarryingPlayerItem", AICond_IsCarryingPlayerItem, nullptr},                          // 257
    {"IsHoldingPlayerItem", AICond_IsHoldingPlayerItem, nullptr},                            // 258
    {"HasCurrentPlayerItem", AICond_HasCurrentPlayerItem, nullptr},                          // 259
    {"PlayerItemInTriggerArea", GameCond_PlayerItemInTriggerArea, AICond_ParseTriggerArea},  // 260
    {"SuperCarryInTriggerArea", GameCond_SuperCarryInTriggerArea, AICond_ParseTriggerArea},  // 261
    {"NumberOfActiveSwords", AICondGizmos_NumberOfActiveSwords, nullptr},                    // 262
    {"MyGizmoRange", GameCond_MyGizmoRange, nullptr},                                        // 263
    {"MyGizmoRangeXZ", GameCond_MyGizmoRangeXZ, nullptr},                                    // 264
    {"IsBusStopCharacter", AICond_IsBusStopCharacter, nullptr},                              // 265
    {"HitByMyLightBeam", AICondGizmos_HitByMyLightBeam, nullptr},                            // 266
    {"Player1House", AIGameCond_Zero, AICond_ParseOtherVariantWord},                         // 267
    {"Player2House", AIGameCond_Zero, AICond_ParseOtherVariantWord},                         // 268
    {"MyHouse", AIGameCond_Zero, AICond_ParseOtherVariantWord},                              // 269
    {"AbilityUnlocked", AICondPlaces_AbilityUnlocked, AICondPlaces_ParseAbility},            // 270
    {"FightGroupKilled", AICond_FightGroupKilled, AICond_ParseInt},                          // 271
    {"FightGroupActive", AICond_FightGroupActive, AICond_ParseInt},                          // 272
    {"FightGroupInActiveState", AICond_FightGroupInActiveState, AICond_ParseInt},            // 273
    {"FightGroupComplete", AICond_FightGroupComplete, AICond_ParseInt},                      // 274
    {"InFightGroupArea", AICond_InFightGroupArea, nullptr},                                  // 275
    {"FrontOfFightGroupCue", AICond_FrontOfFightGroupCue, nullptr},                          // 276
    {"JumpedFromFlyingMachine", AICond_JumpedFromFlyingMachine, nullptr},                    // 277
    {"IAmInvisible", AICond_IAmInvisible, nullptr},                                          // 278
    {"Player1isInvisible", AICond_Player1IsInvisible, nullptr},                              // 279
    {"Player2isInvisible", AICond_Player2IsInvisible, nullptr},                              // 280
    {"IAmInvisible", AICond_IAmInvisible, nullptr},                                          // 281
    {"BurnDamage", AICond_BurnDamage, nullptr},                                              // 282
    {"DistanceToCurrentTaskWaypoint", AICondPlaces_DistanceToCurrentTaskWaypoint, nullptr},  // 283
    {"CharacterOnLedge", AICond_CharacterOnLedge, AICondGizmos_ParseLedge},                  // 284
    {"MyTurnToAttack", AICond_MyTurnToAttack, nullptr},                                      // 285
    {"NeedToTurn", GameCond_NeedToTurn, nullptr},                                            // 286
    {"PlayerMovingTowards", AICond_PlayerMovingTowards, nullptr},                            // 287
    {"HeadingIntoDoor", GameCond_HeadingIntoDoor, nullptr},                                  // 288
    {"GuideAlreadyActive", AICondPlaces_GuideAlreadyActive, nullptr},                        // 289
    {"TamskOnQuenna", AICondPlaces_TamskOnQuenna, nullptr},                                  // 290
    {"BeingJumpedOnByEitherPlayer", AICond_BeingJumpedOnByEitherPlayer, nullptr},            // 291
    {"ProximityTriggered", HubCond_ProximityTriggered, HubScript_ParseGizmo},                // 292
    {"TakenOverObj", HubCond_TakenOverObj, nullptr},                                         // 293
    {"PlayerTakenOverObj", HubCond_PlayerTakenOverObj, nullptr},                             // 294
    {"EitherPlayerTakenOverObj", HubCond_EitherPlayerTakenOverObj, nullptr},                 // 295
    {"ObstacleDone", HubCond_ObstacleDone, HubScript_ParseGizmo},                            // 296
    {"CratePurchased", AIGameCond_CratePurchased, nullptr},                                  // 297
    {"CrateMessage", AIGameCond_CrateMessage, nullptr},                                      // 298
    {"DestPosRange", HubCond_DestPosRange, nullptr},                                         // 299
    {"RandomTimer", HubCond_RandomTimer, HubScript_ParseRandomInterval},                     // 300
    {"InHomeBusStopArea", BusStops_CondInHomeArea, nullptr},                                 // 301
    {"InCurrentBusStopArea", BusStops_CondInCurrentArea, nullptr},                           // 302
    {"SpecialAttachActive", HubCond_SpecialAttachActive, nullptr},                           // 303
    {"HasHomeBusStop", BusStops_CondHasHome, nullptr},                                       // 304
    {"OnFloor", HubCond_OnFloor, nullptr},                                                   // 305
    {"IAmBugPitSafe", AICond_IAmBugPitSafe, nullptr},                                        // 306
    {"IAmBeingGreetedDist", AICond_IAmBeingGreetedDist, nullptr},                            // 307
    {"LevelTimePast", AICondPlaces_LevelTimePast, AICondPlaces_ParseSeconds},                // 308
    {"LevelTime", AICondPlaces_LevelTime, nullptr},                                          // 309
    {"LevelTimeNoAPI", AICondPlaces_LevelTimeNoAPI, nullptr},                                // 310
    {"StoredPosRange", AICond_StoredPosRange, nullptr},                                      // 311
    {"OpponentToStoredPosRange", AICond_OpponentToStoredPosRange, nullptr},                  // 312
    {"VehicleHasArmour", AICond_VehicleHasArmour, nullptr},                                  // 313
    {"QFRGLevel", AICondPlaces_QFRGLevel, nullptr},                                          // 314
    {"LevelPlay", AICondPlaces_LevelPlay, nullptr},                                          // 315
    {nullptr, nullptr, nullptr},
};

// Run this once GameVariant is set, since the last step depends on it, and before AI scripts that
// use the game's names are read. The callbacks go into separate slots, one function each. A second
// call hands over the same tables and functions again, but it also applies the link rules with
// flag 0, whatever flag AIGame_SetLinkRules was given in between.
void AIGame_Register() {
    // Only the address of the first row is passed, with no row count, so the reader has to find
    // the end of the table from the rows themselves.
    AIScript_RegisterGameActions(AIGame_Actions.data());
    // The closing row of three nulls marks the end, as no count is passed. Rows 0 to 315 and that
    // end row make 317 entries, so kAIGameConditionRows has to be at least 316: a new row without
    // a larger constant is one initialiser too many and does not compile. IAmInvisible stands in
    // rows 278 and 281 with the same test, so a search by name gives the same answer from either.
    // The table is constant and lasts for the whole run, so its address stays good.
    AIScript_RegisterGameConditions(AIGame_Conditions);

    // The host has three linked-thing slots, told apart only by a number at the end of the
    // setter's name. This first one answers with the character's body; the second and third, set
    // further down, answer with the body's owner and partner. Mixing them up would link the AI to
    // the wrong object.
    AIHost_SetLinkedThing(AIGame_GetCharBody);
    // This hook and the next go to the mover and not to the AI host, so replacing the host's
    // callbacks leaves them in place. This one gives the mover the parts of a body.
    AIMover_SetThingPartsHook(AIGame_MoverBodyParts);
    // Complements the hook above by going from an entity back to its owner. Both have to agree on
    // what counts as the body of a character.
    AIMover_SetEntityOwnerHook(AIGame_MoverEntityOwner);
    // The probe scale is taken from the character's top speed. Tuning how the game works out top
    // speed therefore also changes what the AI gets when it asks for the scale of its probes.
    AIHost_SetProbeScale(AIGame_GetCharTopSpeed);
    // For this game the special ground test is the floating test, so a change to what counts as
    // floating reaches the AI's ground handling too.
    AIHost_SetOnSpecialGround(AIGame_IsCharFloating);
    // The slot asks whether something moves freely, and the breakable test answers it. Look at
    // AIGame_IsCharBreakable, not at a movement flag, when the AI treats a character wrongly here.
    AIHost_SetMovesFreely(AIGame_IsCharBreakable);
    // The body test is answered by the deactivated test. Mind the sense of the result when
    // changing it: the function is written around being deactivated, not around being usable.
    AIHost_SetBodyTest(AIGame_IsCharDeactivated);
    // Works together with the probe scale above: one gives the point that probes refer to, the
    // other their scale. The point is the top of the character and not its origin, which has a
    // slot of its own at the end of this group.
    AIHost_SetProbePoint(AIGame_GetCharTopPoint);
    // Second linked-thing slot: the owner of a body, where the first slot gives the body of a
    // character.
    AIHost_SetLinkedThing2(AIGame_BodyOwner);
    // Third linked-thing slot: the partner of a body. Whoever adds another relation needs a new
    // slot in the host, as setting one of these three again would replace what it answers now.
    AIHost_SetLinkedThing3(AIGame_BodyPartner);
    // Resetting a body is an action here and not a clearing of fields: the host's reset request
    // runs the game's jump away function. Expect the character to be affected in play when the AI
    // asks for it.
    AIHost_SetResetBody(AIGame_JumpAway);
    // Disabled means busy in this game. A new state that AIGame_IsCharBusy counts as busy is
    // therefore also one in which the AI host sees the character as disabled.
    AIHost_SetIsDisabled(AIGame_IsCharBusy);
    // Ground queries go to the builder cell lookup, so the answer comes from the game's cells and
    // not from a general ray or collision test.
    AIHost_SetGroundQuery(AIGame_BuilderCellAt);
    // The slot gets an empty function and not null, so a host that calls it without a test still
    // works. The two float pointers are not written through, so the values the caller put there
    // stand unchanged after the call.
    AIHost_SetNotify(AIGameNotifyNothing);
    // Starts two parallel sets of kind lookups. The slots without a number use the level's types,
    // and those ending in 2 use the listed types. The same split holds for the name lookups below,
    // so a word and its kind go through the same set in both directions.
    AIHost_SetKindMaskByName(AIGame_FindLevelType);
    // Listed types form a set apart from the level's types, so the same word may give different
    // results in the two slots.
    AIHost_SetKindMaskByName2(AIGame_FindListedType);
    // Reverse direction of AIGame_FindLevelType, and to be kept in step with it: a kind found from
    // a word should give a word of the same set back.
    AIHost_SetKindName(AIGame_LevelTypeName);
    // Reverse direction of AIGame_FindListedType. Exchanging this with the function above would
    // name kinds from the wrong set without stopping the program.
    AIHost_SetKindName2(AIGame_ListedTypeName);
    // Only the level's types have this step from a kind to a type id; the listed types get no such
    // slot here.
    AIHost_SetKindType(AIGame_LevelTypeId);
    // Goes straight from a name to a type id, without the kinds above. The ids are the currency of
    // the other type callbacks, such as the scene, distance and item name functions.
    AIHost_SetTypeByName(AIGame_FindTypeId);
    // Counterpart of AIGame_FindTypeId, turning a type id back into its name. A change to how ids
    // are given out has to be made in both.
    AIHost_SetTypeName(AIGame_TypeName);
    // The second notification is switched off in the same way as the first, through a function of
    // its own because this slot passes one AISys pointer.
    AIHost_SetNotify2(AIGameNotify2Nothing);
    // The slot wants a function that returns void*. A pointer to AIGame_TypeScene itself would not
    // convert if it returns another pointer type, while the return inside the lambda converts the
    // result implicitly. The lambda captures nothing, which is what lets it turn into a plain
    // function pointer; adding a capture would break the call.
    AIHost_SetObjectByIndex([](int32_t typeId) -> void* { return AIGame_TypeScene(typeId); });
    // A formation step comes from the character's move speed, so formations follow speed changes
    // without a distance table of their own.
    AIHost_SetFormationStep(AIGame_GetMoveSpeed);
    // This and the next three defaults are functions and not fixed numbers, so the default can
    // differ with the type of the creature. They cover seeing and hearing distance and the upper
    // and lower limits of the view height.
    AIHost_SetDefaultViewDistance(AIGame_TypeViewDistance);
    // Hearing has its own source, so changing the view distance of a type does not by itself
    // change how far it hears.
    AIHost_SetDefaultHearDistance(AIGame_TypeHearDistance);
    // The maximum is set before the minimum. Check the pair when editing, because an exchange
    // would turn the height range of the view upside down.
    AIHost_SetDefaultMaxViewHeight(AIGame_TypeMaxViewHeight);
    // Lower end of the range whose upper end is set just above. For a type to see at any height,
    // its minimum must not lie above its maximum.
    AIHost_SetDefaultMinViewHeight(AIGame_TypeMinViewHeight);
    // Runs once the AI data is loaded, as the graph check needs that data to be there. A step that
    // needs the loaded graph belongs in or after this callback, not in AIGame_Register.
    AIHost_SetAfterAIDataLoad(AIGame_CheckGraphFile);
    // Lets the game supply its own words for move modes. A new mode needs its word in
    // AIGame_ParseMoveMode before scripts can name it.
    AIHost_SetMoveModeWord(AIGame_ParseMoveMode);
    // One call fills three callbacks by position: player slot, on ground, type id. The order
    // matters, since functions with like signatures could be exchanged here without a compile
    // error.
    AIHost_SetOwnerFacts(AIGame_CharPlayerSlot, AIGame_CharOnGround, AIGame_CharTypeId);
    // The function behind this question is named for a rescue and not for a test. Read it before
    // calling the slot more often or from a new place, as asking may do more than report a state.
    AIHost_SetInSpecialState(AIGame_RescueStuckChar);
    // Moves the character to a place, in contrast to the teleport slot below, which puts it there
    // through AIGame_PlaceCharAt. The two are kept apart so that each can treat the character
    // differently.
    AIHost_SetForceMoveTo(AIGame_MoveCharTo);
    // Blocked is decided by a screen test on a sphere and not by a collision test. The camera
    // therefore has a say in the result, and the same point can give another answer when the view
    // moves.
    AIHost_SetPointBlocked(AIGame_IsSphereOffScreen);
    // Uses the game's own placing function, so whatever the game has to do when a character is set
    // down is done for AI teleports as well.
    AIHost_SetTeleport(AIGame_PlaceCharAt);
    // The object kept for a node is supplied by a function that steps to the next visible special.
    // Visibility thus matters: a special that is hidden may be passed over.
    AIHost_SetKeepNodeObject(AIGame_NextVisibleSpecial);
    // Differs from the lookup below in what it starts from: this slot fetches an active character,
    // the next one searches for a character.
    AIHost_SetGetCharacter(AIGame_GetActiveChar);
    // Separate from AIGame_GetActiveChar, so the rule for which characters count as active can
    // change without touching this search.
    AIHost_SetFindCharacter(AIGame_FindCharacter);
    // Gives the creature's origin, the counterpart of the top point set as the probe point above.
    // Keep the two apart when measuring heights.
    AIHost_SetCreatureOrigin(AIGame_GetOrigin);

    // Names an item of a type; the callback below goes the other way, from a name to the item. The
    // two have to use the same names for a round trip to work.
    AIHost_SetTypeItemName(AIGame_TypeItemName);
    // Goes to AISys and not to the host, unlike its counterpart above. When the item handling
    // changes, both places need the change.
    AISys_SetItemCallback(AIGame_FindTypeItem);

    // From here on plain values are set instead of functions. Later changes to the constants have
    // no effect on a running game until this registration runs again.
    AIObstacle_SetHalfHeight(kAIGameObstacleHalfHeight);
    // Filled by position: three whole numbers, then two floats. Only the first value is not zero.
    // A field added in the middle of the structure would shift the values behind it, so this list
    // has to be changed together with the structure.
    AISys_SetCreatureDefaults({1, 0, 0, 0.0f, 0.0f});
    // Mode 1 applies to the script system as a whole and not to one script or level, as no system
    // or level is passed.
    AIScript_SetMode(kAIGameScriptMode);

    // Sets the link rules for the variant that is current now. If GameVariant changes afterwards,
    // AIGame_SetLinkRules has to be called again, or the keywords of the earlier variant's branch
    // remain the ones that were set up.
    AIGame_SetLinkRules(0);
}

// Applies the shared link rules and then, for three of the variants, the keywords of their own
// group. The same flag goes to both steps. It can be called again at any time after registration
// to apply another flag. A variant that needs its own keywords gets a branch here and a matching
// one in AIGame_VariantLinkCheck.
void AIGame_SetLinkRules(int32_t flag) {
    // Runs for every variant, before the variant's own step. Keep it first: the variant set-up
    // then has the last word on whatever both of them touch.
    AILinks_Configure(flag);
    // Fenn and Tavi2 share one set-up, and Arcade has another. With kGameVariantTavi2 the second
    // test matches and Variant12_LinkKeywordSetUp runs; with kGameVariantArcade only the branch
    // below runs. Any other variant matches neither and keeps just the shared rules.
    if (GameVariant == kGameVariantFenn || GameVariant == kGameVariantTavi2)
        Variant12_LinkKeywordSetUp(flag);
    else if (GameVariant == kGameVariantArcade)
        Variant3_LinkKeywordSetUp(flag);
}

// Picks the link check by the same grouping of variants as AIGame_SetLinkRules, so a character is
// checked by the code that belongs to the keywords set up for it. The character pointer is passed
// on as it came, with no test for null here.
uint32_t AIGame_VariantLinkCheck(GameObject* character) {
    // Fenn and Tavi2 go together, as they do for the keywords. Splitting them in one of the two
    // functions only would pair the keywords of one group with the check of another.
    if (GameVariant == kGameVariantFenn || GameVariant == kGameVariantTavi2)
        return Variant_LinkCheck(character);
    // Reached only when the variant is neither Fenn nor Tavi2, since the branch above returns.
    if (GameVariant == kGameVariantArcade)
        return Variant3_LinkCheck(character);
    // Without a check of its own, a variant gets its own number back and the character is not
    // looked at. A variant numbered 0 would give 0, and one numbered 5 would give 5, so here the
    // result depends on the variant alone and is the same for each character.
    return uint32_t(GameVariant);
}

// Clears the one changeable variable defined here, so that a route step installed by one test does
// not run in the next. The tables and callbacks handed over by AIGame_Register stay in place, as
// do the link rules; a test that replaces one of those has to put it back itself, for example by
// registering again.
void AIGameTablesResetForTests() { AIGame_LevelStartRouteHook = nullptr; }
