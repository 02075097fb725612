#include "game/ai/AIGameTables.h"

#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/TriggerAreas.h"
#include "game/ai/AICondPlaces.h"
#include "game/ai/AIGameHooks.h"
#include "game/aiactions/AIActionTable.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/VariantLinks.h"
#include "game/hud/VariantLinks3.h"
#include "game/interactions/RouteLinkSeams.h"
#include "game/ai/AICondGizmos.h"
#include "game/ai/CGPending.h"

void (*AIGame_LevelStartRouteHook)(AISys* sys) = nullptr;

namespace {

// A distance test's answer when it has nothing to measure.
constexpr float kAIGameCondNothing = 1e9f;
constexpr float kAIGameObstacleHalfHeight = 0.2f;
constexpr int32_t kAIGameScriptMode = 1;

float AIGameCond_Zero(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) { return 0.0f; }
float AIGameCond_Far(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) {
    return kAIGameCondNothing;
}
float AIGameCond_One(AISys*, AIScriptInst*, AICreature*, const char*, AIScriptArg) { return 1.0f; }

// The slots whose signature differs from the function's: the empty hooks.
void AIGameNotifyNothing(void*, void*, float*, float*) { AIGame_Nothing(); }
void AIGameNotify2Nothing(AISys*) { AIGame_Nothing(); }

}  // namespace

// Rows 0, 152, 162 and 248 are tests of developers and of other game
// variants; their names are this game's own.
constinit const AIScriptConditionDef AIGame_Conditions[kAIGameConditionRows + 1] = {
    {"DevAlwaysOne", AIGameCond_One, nullptr},                       // 0
    {"Debug", AIGameCond_Zero, nullptr},                             // 1
    {"Active", AIGameCond_Zero, nullptr},                            // 2
    {"GotGun", AIGameCond_Zero, nullptr},                            // 3
    {"PrefersBrawling", AIGameCond_Zero, nullptr},                   // 4
    {"LocatorExist", AICondPlaces_LocatorExist, AICondPlaces_ParseLocator}, // 5
    {"LocatorSetExist", AICondPlaces_LocatorSetExist, AICondPlaces_ParseLocatorSet}, // 6
    {"LocatorSetRangeXZ", AIGameCond_Far, AICondPlaces_ParseLocatorSet}, // 7
    {"LocatorSetRangeDP", AIGameCond_Far, AICondPlaces_ParseLocatorSet}, // 8
    {"IsAlive", AIGameCond_Zero, nullptr},                           // 9
    {"IsOnScreen", AIGameCond_Zero, nullptr},                        // 10
    {"OffScreenTimer", AIGameCond_Zero, nullptr},                    // 11
    {"OnObject", AIGameCond_Zero, nullptr},                          // 12
    {"OnSameObjectAsPlayer", AIGameCond_Zero, nullptr},              // 13
    {"PlayerOnObject", AIGameCond_Zero, nullptr},                    // 14
    {"EitherPlayerOnObject", AIGameCond_Zero, nullptr},              // 15
    {"EitherPlayerLocatorRangeXZ", AICondPlaces_EitherPlayerLocatorRangeXZ, AICondPlaces_ParseLocator}, // 16
    {"OnGround", AIGameCond_Zero, nullptr},                          // 17
    {"InMud", AIGameCond_Zero, nullptr},                             // 18
    {"BeenAlerted", AIGameCond_Zero, nullptr},                       // 19
    {"PlayerOnGround", AIGameCond_Zero, nullptr},                    // 20
    {"SpawnCount", AIGameCond_Zero, nullptr},                        // 21
    {"BehindCamera", AIGameCond_Zero, nullptr},                      // 22
    {"LocatorOnScreen", AIGameCond_Zero, AICondPlaces_ParseLocator}, // 23
    {"Blocking", AIGameCond_Zero, nullptr},                          // 24
    {"BugPitSafe", AIGameCond_Zero, nullptr},                        // 25
    {"BeenHit", AIGameCond_Zero, nullptr},                           // 26
    {"OpponentAdvancing", AIGameCond_Zero, nullptr},                 // 27
    {"HasAnim", AIGameCond_Zero, nullptr},                           // 28
    {"BeenHitByBoomerang", AIGameCond_Zero, nullptr},                // 29
    {"BeenHitByWhip", AIGameCond_Zero, nullptr},                     // 30
    {"BeenHitByParticles", AIGameCond_Zero, nullptr},                // 31
    {"HoverPhase", AIGameCond_Zero, nullptr},                        // 32
    {"HitPoints", AIGameCond_Zero, nullptr},                         // 33
    {"OnDynamicGrapple", AIGameCond_Zero, nullptr},                  // 34
    {"OnGrapple", AIGameCond_Zero, nullptr},                         // 35
    {"EitherPlayerOnLedge", AIGameCond_Zero, nullptr},               // 36
    {"XPos", AIGameCond_Zero, nullptr},                              // 37
    {"YPos", AIGameCond_Zero, nullptr},                              // 38
    {"ZPos", AIGameCond_Zero, nullptr},                              // 39
    {"PlayerXPos", AIGameCond_Zero, nullptr},                        // 40
    {"PlayerYPos", AIGameCond_Zero, nullptr},                        // 41
    {"PlayerZPos", AIGameCond_Zero, nullptr},                        // 42
    {"CollidingWithOpponent", AIGameCond_Zero, nullptr},             // 43
    {"CollidingWithObject", AIGameCond_Zero, nullptr},               // 44
    {"Colliding", AIGameCond_Zero, nullptr},                         // 45
    {"ObstacleAtStart", AICondGizmos_AtStart, AICondGizmos_ParseObstacle}, // 46
    {"ObstacleAtEnd", AICondGizmos_AtEnd, AICondGizmos_ParseObstacle}, // 47
    {"ObstaclePlaying", AIGameCond_Zero, AICondGizmos_ParseObstacle}, // 48
    {"SpecialAtStart", AICondGizmos_AtStart, AICondGizmos_ParseSpecial}, // 49
    {"SpecialAtEnd", AICondGizmos_AtEnd, AICondGizmos_ParseSpecial}, // 50
    {"ObstacleLockedOpen", AICondGizmos_LockedOpen, AICondGizmos_ParseObstacle}, // 51
    {"ObstacleLockedShut", AICondGizmos_LockedShut, AICondGizmos_ParseObstacle}, // 52
    {"ObstacleOpenedByPlayer", AICondGizmos_OpenedByPlayer, AICondGizmos_ParseObstacle}, // 53
    {"ObstacleOpenedByEitherPlayer", AICondGizmos_OpenedByEitherPlayer, AICondGizmos_ParseObstacle}, // 54
    {"NearestPartyRangeToOrigin", AIGameCond_Far, nullptr},          // 55
    {"AnimationFinished", AICondGizmos_AnimationFinished, AICondGizmos_ParseSpecialAnim}, // 56
    {"LeverActive", AIGameCond_Zero, AICondGizmos_ParseSwitch}, // 57
    {"EitherPlayerPullingLever", AIGameCond_Zero, nullptr},          // 58
    {"EitherPlayerUsingTechno", AIGameCond_Zero, nullptr},           // 59
    {"PartyUnderCover", AIGameCond_Zero, nullptr},                   // 60
    {"NumBaddiesThatCanSeePlayers", AIGameCond_Zero, nullptr},       // 61
    {"PlayerCelebrating", AIGameCond_Zero, nullptr},                 // 62
    {"ForceAtStart", AICondGizmos_AtStart, AICondGizmos_ParseMagic}, // 63
    {"ForceAtEnd", AICondGizmos_AtEnd, AICondGizmos_ParseMagic}, // 64
    {"MagicAtEnd", AICondGizmos_AtEnd, AICondGizmos_ParseMagic}, // 65
    {"PlayerUsingForce", AICondGizmos_PlayerUsingForce, AICondGizmos_ParseMagic}, // 66
    {"EitherPlayerUsingForce", AICondGizmos_EitherPlayerUsingForce, AICondGizmos_ParseMagic}, // 67
    {"UsingForce", AICondGizmos_UsingForce, AICondGizmos_ParseMagic}, // 68
    {"OnForcePlatform", AICondGizmos_OnForcePlatform, AICondGizmos_ParseMagicPlatform}, // 69
    {"PlayerOnForcePlatform", AICondGizmos_PlayerOnForcePlatform, AICondGizmos_ParseMagicPlatform}, // 70
    {"EitherPlayerOnForcePlatform", AICondGizmos_EitherPlayerOnForcePlatform, AICondGizmos_ParseMagicPlatform}, // 71
    {"EitherPlayerUsingLocomote", AICondGizmos_EitherPlayerUsingLocomote, AICondGizmos_ParseLocomote}, // 72
    {"Player1UsingLocomote", AICondGizmos_Player1UsingLocomote, AICondGizmos_ParseLocomote}, // 73
    {"Player2UsingLocomote", AICondGizmos_Player2UsingLocomote, AICondGizmos_ParseLocomote}, // 74
    {"ForceBeingUsed", AICondGizmos_ForceBeingUsed, AICondGizmos_ParseMagic}, // 75
    {"MagicPushing", AICondGizmos_MagicPushing, AICond_ParseCharacter}, // 76
    {"ForceComplete", AICondGizmos_ForceComplete, AICondGizmos_ParseMagic}, // 77
    {"ForceFinished", AICondGizmos_ForceFinished, AICondGizmos_ParseMagic}, // 78
    {"TurretAlive", AICondGizmos_TurretAlive, AICondGizmos_ParseTurret}, // 79
    {"PlayerDeflectingPart", AICondGizmos_PlayerDeflectingPart, nullptr}, // 80
    {"BuildItComplete", AICondGizmos_BuildItComplete, AICondGizmos_ParseBuildIt}, // 81
    {"DigComplete", AICondGizmos_DigComplete, AICondGizmos_ParseDig}, // 82
    {"BlowupBlownup", AICondGizmos_AtEnd, AICondGizmos_ParseBlowUp}, // 83
    {"IAmA", AIGameCond_Zero, nullptr},                              // 84
    {"OpponentIsA", AIGameCond_Zero, nullptr},                       // 85
    {"OpponentOpposesMe", AIGameCond_Zero, nullptr},                 // 86
    {"OpponentIsPlayer1", AIGameCond_Zero, nullptr},                 // 87
    {"OpponentIsPlayer2", AIGameCond_Zero, nullptr},                 // 88
    {"OpponentIsAThreat", AIGameCond_Zero, nullptr},                 // 89
    {"OpponentJustPickedUpWeapon", AIGameCond_Zero, nullptr},        // 90
    {"BeenHitBy", AIGameCond_Zero, nullptr},                         // 91
    {"BeenHitByNamedObj", AIGameCond_Zero, nullptr},                 // 92
    {"BeenHitByObjType", AIGameCond_Zero, nullptr},                  // 93
    {"IAmAGoody", AIGameCond_Zero, nullptr},                         // 94
    {"IAmABaddy", AIGameCond_Zero, nullptr},                         // 95
    {"IAmANeutral", AIGameCond_Zero, nullptr},                       // 96
    {"IAmAGoodyBaddy", AIGameCond_Zero, nullptr},                    // 97
    {"IAmAPartyCharacter", AIGameCond_Zero, nullptr},                // 98
    {"EitherPlayerIs", AIGameCond_Zero, nullptr},                    // 99
    {"Player1Is", AIGameCond_Zero, nullptr},                         // 100
    {"Player2Is", AIGameCond_Zero, nullptr},                         // 101
    {"IsSetAlive", AIGameCond_Zero, nullptr},                        // 102
    {"NumInSetAlive", AIGameCond_Zero, nullptr},                     // 103
    {"Context", AIGameCond_Zero, nullptr},                           // 104
    {"InContext", AIGameCond_Zero, nullptr},                         // 105
    {"EitherPlayerInContext", AIGameCond_Zero, nullptr},             // 106
    {"OpponentContext", AIGameCond_Zero, nullptr},                   // 107
    {"TakeOverContext", AIGameCond_Zero, nullptr},                   // 108
    {"InLayer", AIGameCond_Zero, nullptr},                           // 109
    {"OpponentInLayer", AIGameCond_Zero, nullptr},                   // 110
    {"Player2Active", AIGameCond_Zero, nullptr},                     // 111
    {"NumBaddies", AIGameCond_Zero, nullptr},                        // 112
    {"BeenToLevel", AICondPlaces_BeenToLevel, AICondPlaces_ParseAreaLevel}, // 113
    {"LastLevel", AICondPlaces_LastLevel, AICondPlaces_ParseLevel}, // 114
    {"Message", AICondPlaces_Message, AICondPlaces_ParseMessage}, // 115
    {"ScriptParam", AICondPlaces_ScriptParam, AICondPlaces_ParseScriptParam}, // 116
    {"CutSceneStarted", AICondGizmos_CutSceneStarted, AICondGizmos_ParseCutscene}, // 117
    {"CutSceneFinished", AICondGizmos_CutSceneFinished, AICondGizmos_ParseCutscene}, // 118
    {"CutSceneExists", AICondGizmos_CutSceneExists, AICondGizmos_ParseCutscene}, // 119
    {"PlayerInSock", AICondPlaces_PlayerInSock, AICondPlaces_ParseSock}, // 120
    {"CutScenePlaying", AICondGizmos_CutScenePlaying, AICondGizmos_ParseCutscene}, // 121
    {"RigidAnimFrame", AICondGizmos_RigidAnimFrame, AICondGizmos_ParseSpecialAnim}, // 122
    {"SockDistanceToPlayer", AICondPlaces_SockDistanceToPlayer, nullptr}, // 123
    {"SockDistanceToOpponent", AICondPlaces_SockDistanceToOpponent, nullptr}, // 124
    {"SockXDistanceToPlayer", AICondPlaces_SockXDistanceToPlayer, nullptr}, // 125
    {"PlayerDistanceAlongSock", AICondPlaces_PlayerDistanceAlongSock, nullptr}, // 126
    {"FurthestPlayerDistanceAlongSock", AICondPlaces_FurthestPlayerDistanceAlongSock, nullptr}, // 127
    {"FinishedSpline", AIGameCond_Zero, nullptr},                    // 128
    {"CurrentHintId", AICondPlaces_CurrentHintId, nullptr}, // 129
    {"HintAvailable", AICondPlaces_HintAvailable, AICondPlaces_ParseHintName}, // 130
    {"HintComplete", AICondPlaces_HintComplete, AICondPlaces_ParseInteger}, // 131
    {"Freeplay", AICondPlaces_Freeplay, nullptr}, // 132
    {"MissionMode", AICondPlaces_MissionMode, nullptr}, // 133
    {"MissionWon", AICondPlaces_MissionWon, nullptr}, // 134
    {"ChallengeMode", AICondPlaces_ChallengeMode, nullptr}, // 135
    {"PSP", AIGameCond_Zero, nullptr},                               // 136
    {"PS2", AIGameCond_Zero, nullptr},                               // 137
    {"AIOverrideControl", AIGameCond_Zero, nullptr},                 // 138
    {"BoltsDontGetDeflectedBack", AIGameCond_Zero, nullptr},         // 139
    {"CheatProgress", AIGameCond_Zero, nullptr},                     // 140
    {"BigJumpComplete", AIGameCond_Zero, nullptr},                   // 141
    {"RespawnLocatorIs", AIGameCond_Zero, nullptr},                  // 142
    {"InMiniCut", AICondPlaces_InMiniCut, nullptr}, // 143
    {"DropBackInTimer", AICondPlaces_DropBackInTimer, nullptr}, // 144
    {"HelpWithTriggers", AICondPlaces_HelpWithTriggers, nullptr}, // 145
    {"HelpWithCarry", AIGameCond_Zero, nullptr},                     // 146
    {"EitherPlayerPushingSpinner", AIGameCond_Zero, nullptr},        // 147
    {"CharacterRange", AIGameCond_Far, nullptr},                     // 148
    {"BeenSpawned", AIGameCond_Zero, nullptr},                       // 149
    {"LastAttackerRange", AIGameCond_Far, nullptr},                  // 150
    {"LastAttackerIsActivePlayer", AIGameCond_Zero, nullptr},        // 151
    {"OtherVariantPartyTest", AIGameCond_Zero, nullptr},             // 152
    {"CannotReachDestination", AIGameCond_Zero, nullptr},            // 153
    {"TakenOver", AIGameCond_Zero, nullptr},                         // 154
    {"HasCoupledObject", AIGameCond_Zero, nullptr},                  // 155
    {"HasCoupledObjectTakenOver", AIGameCond_Zero, nullptr},         // 156
    {"PlayerTakenOver", AIGameCond_Zero, nullptr},                   // 157
    {"HelpWithCoupledTakeOver", AIGameCond_Zero, nullptr},           // 158
    {"Player2TakenOver", AIGameCond_Zero, nullptr},                  // 159
    {"EitherPlayerTakenOver", AIGameCond_Zero, nullptr},             // 160
    {"BeenTakenOver", AIGameCond_Zero, nullptr},                     // 161
    {"OtherVariantVehicleTest", AIGameCond_Zero, nullptr},           // 162
    {"UnderPlayerControl", AIGameCond_Zero, nullptr},                // 163
    {"CharacterExists", AIGameCond_Zero, nullptr},                   // 164
    {"CharacterTypeExists", AIGameCond_Zero, nullptr},               // 165
    {"GotLocatorInSet", AIGameCond_Zero, AICondPlaces_ParseLocatorSet}, // 166
    {"LocatorIsFirstInSet", AICondPlaces_LocatorIsFirstInSet, nullptr}, // 167
    {"GotOpponentLOS", AIGameCond_Zero, nullptr},                    // 168
    {"EmptyTakeOver", AIGameCond_Zero, nullptr},                     // 169
    {"HasTakeOverTarget", AIGameCond_Zero, nullptr},                 // 170
    {"HasTakeOverObject", AIGameCond_Zero, nullptr},                 // 171
    {"TakeOverRange", AIGameCond_Far, nullptr},                      // 172
    {"TakeOverTargetInTriggerArea", AICondPlaces_TakeOverTargetInTriggerArea, AICond_ParseTriggerArea}, // 173
    {"EitherPlayerInMyTriggerArea", AICondPlaces_EitherPlayerInMyTriggerArea, nullptr}, // 174
    {"InMultiTriggerArea", AICondPlaces_InMultiTriggerArea, AICondPlaces_ParseAreaFamily}, // 175
    {"GotVictim", AIGameCond_Zero, nullptr},                         // 176
    {"IsVisible", AICondGizmos_IsVisible, AICondGizmos_ParseSceneSpecial}, // 177
    {"MySet", AIGameCond_Zero, nullptr},                             // 178
    {"ScreenWipe", AICondPlaces_ScreenWipe, nullptr}, // 179
    {"IAmPlayer2", AIGameCond_Zero, nullptr},                        // 180
    {"HeadTurnRestricted", AIGameCond_Zero, nullptr},                // 181
    {"ShopActive", AICondPlaces_ShopActive, nullptr}, // 182
    {"Side", AIGameCond_Zero, nullptr},                              // 183
    {"NearestPartyRange", AIGameCond_Far, nullptr},                  // 184
    {"NearestPartyXZRange", AIGameCond_Far, nullptr},                // 185
    {"OpponentToPlayerRange", AIGameCond_Far, nullptr},              // 186
    {"OpponentPathPosRange", AIGameCond_Far, nullptr},               // 187
    {"OpponentRangeY", AIGameCond_Far, nullptr},                     // 188
    {"OpponentRangeXZ", AIGameCond_Far, nullptr},                    // 189
    {"NearestVehicleRange", AIGameCond_Far, nullptr},                // 190
    {"GizmoOutput0", AICondGizmos_Output0, AICondGizmos_ParseAnyGizmo}, // 191
    {"GizmoOutput1", AICondGizmos_Output1, AICondGizmos_ParseAnyGizmo}, // 192
    {"GizmoOutput2", AICondGizmos_Output2, AICondGizmos_ParseAnyGizmo}, // 193
    {"GizmoOutput3", AICondGizmos_Output3, AICondGizmos_ParseAnyGizmo}, // 194
    {"GizmoVisibility", AICondGizmos_Visibility, AICondGizmos_ParseAnyGizmo}, // 195
    {"WithinProxOfGizObstacleOnGround", AIGameCond_Zero, nullptr},   // 196
    {"AngleAboutMyLocatorToPlayer", AICondPlaces_AngleAboutMyLocatorToPlayer, AICondPlaces_ParseTarget}, // 197
    {"AnimSpeedMul", AIGameCond_Zero, nullptr},                      // 198
    {"PickupBeenTurnedOn", AICondGizmos_PickupTurnedOn, AICondGizmos_ParsePickup}, // 199
    {"FlowBoxComplete", AICondGizmos_FlowBoxComplete, AICondGizmos_ParseFlowBox}, // 200
    {"BeingTowed", AIGameCond_Zero, nullptr},                        // 201
    {"MusicOn", AICondPlaces_MusicOn, nullptr}, // 202
    {"CharacterLoaded", AICondPlaces_CharacterLoaded, AICondPlaces_ParseCharType}, // 203
    {"AreaComplete", AICondPlaces_AreaComplete, AICondPlaces_ParseArea}, // 204
    {"ShouldAttackOpponent", AIGameCond_Zero, nullptr},              // 205
    {"InSwamp", AIGameCond_Zero, nullptr},                           // 206
    {"InSameTriggerAreaAsNearestPlayer", AICondPlaces_InSameTriggerAreaAsNearestPlayer, nullptr}, // 207
    {"NetworkGameOnGoing", AIGameCond_Zero, nullptr},                // 208
    {"Player1SuperCarrying", AIGameCond_Zero, nullptr},              // 209
    {"Player2SuperCarrying", AIGameCond_Zero, nullptr},              // 210
    {"EitherPlayerSuperCarrying", AIGameCond_Zero, nullptr},         // 211
    {"IsContextAnimationFinished", AIGameCond_Zero, nullptr},        // 212
    {"ContextAnimationFrame", AIGameCond_Zero, nullptr},             // 213
    {"AnimationPlaying", AIGameCond_Zero, nullptr},                  // 214
    {"OnRideObject", AIGameCond_Zero, nullptr},                      // 215
    {"AnyPartyOnRideObject", AIGameCond_Zero, nullptr},              // 216
    {"AnyPartyInTriggerArea", AICondPlaces_AnyPartyInTriggerArea, AICond_ParseTriggerArea}, // 217
    {"AllPartyInTriggerArea", AICondPlaces_AllPartyInTriggerArea, AICond_ParseTriggerArea}, // 218
    {"NumOfMySetInTriggerArea", AICondPlaces_NumOfMySetInTriggerArea, AICond_ParseTriggerArea}, // 219
    {"MonkeyBeenUsed", AIGameCond_Zero, nullptr},                    // 220
    {"MonkeyHasBanana", AIGameCond_Zero, nullptr},                   // 221
    {"IAmWoozy", AIGameCond_Zero, nullptr},                          // 222
    {"ImAGirl", AIGameCond_Zero, nullptr},                           // 223
    {"CanGetToNode", AICondPlaces_CanGetToNode, AICondPlaces_ParseNode}, // 224
    {"PlayerCanGetToNode", AICondPlaces_PlayerCanGetToNode, AICondPlaces_ParseNode}, // 225
    {"GotCnxCapability", AICondPlaces_GotCnxCapability, AICondPlaces_ParseCnxCapability}, // 226
    {"CheckCoupled", AIGameCond_Zero, nullptr},                      // 227
    {"HasAbility", AIGameCond_Zero, nullptr},                        // 228
    {"AlertRange", AIGameCond_Far, nullptr},                         // 229
    {"LocatorSetIs", AICondPlaces_LocatorSetIs, AICondPlaces_ParseLocatorSet}, // 230
    {"MindControlled", AIGameCond_Zero, nullptr},                    // 231
    {"GoopVehicle", AIGameCond_Zero, nullptr},                       // 232
    {"NotTaggableSet", AIGameCond_Zero, nullptr},                    // 233
    {"IAmInAlterEgo", AIGameCond_Zero, nullptr},                     // 234
    {"OpponentInSpecialMove", AIGameCond_Zero, nullptr},             // 235
    {"IAmInSpecialMove", AIGameCond_Zero, nullptr},                  // 236
    {"OpponentAngle", AIGameCond_Zero, nullptr},                     // 237
    {"OpponentIsAVehicle", AIGameCond_Zero, nullptr},                // 238
    {"NeutralInTriggerArea", AICondPlaces_NeutralInTriggerArea, AICond_ParseTriggerArea}, // 239
    {"CompareHouse", AIGameCond_Zero, nullptr},                      // 240
    {"ArcadeState", AICondPlaces_ArcadeState, nullptr}, // 241
    {"InBarrel", AIGameCond_Zero, nullptr},                          // 242
    {"TaviHubNeedsToCrossSea", AICondPlaces_TaviHubNeedsToCrossSea, AICondPlaces_ParseMainland}, // 243
    {"LocatorInSameArea", AICondPlaces_LocatorInSameArea, nullptr}, // 244
    {"BusStopPartyCounter", AIGameCond_Zero, nullptr},               // 245
    {"InPot", AIGameCond_Zero, nullptr},                             // 246
    {"PhobiaTriggered", AIGameCond_Zero, nullptr},                   // 247
    {"OtherVariantTransformed", AIGameCond_Zero, nullptr},           // 248
    {"ExtraPartyMember", AIGameCond_Zero, nullptr},                  // 249
    {"Player1InDeepWater", AIGameCond_Zero, nullptr},                // 250
    {"Player2InDeepWater", AIGameCond_Zero, nullptr},                // 251
    {"CharacterPurchased", AIGameCond_Zero, nullptr},                // 252
    {"BeenHitByBolttypeId", AIGameCond_Zero, nullptr},               // 253
    {"HasValidMyGizmo", AIGameCond_Zero, nullptr},                   // 254
    {"MyGizmoIsObstacle", AIGameCond_Zero, nullptr},                 // 255
    {"PlayerItemBeenPickedUp", AICondGizmos_ItemBeenPickedUp, AICondGizmos_ParseItem}, // 256
    {"IsCarryingPlayerItem", AIGameCond_Zero, nullptr},              // 257
    {"IsHoldingPlayerItem", AIGameCond_Zero, nullptr},               // 258
    {"HasCurrentPlayerItem", AIGameCond_Zero, nullptr},              // 259
    {"PlayerItemInTriggerArea", AIGameCond_Zero, AICond_ParseTriggerArea}, // 260
    {"SuperCarryInTriggerArea", AIGameCond_Zero, AICond_ParseTriggerArea}, // 261
    {"NumberOfActiveSwords", AICondGizmos_NumberOfActiveSwords, nullptr}, // 262
    {"MyGizmoRange", AIGameCond_Far, nullptr},                       // 263
    {"MyGizmoRangeXZ", AIGameCond_Far, nullptr},                     // 264
    {"IsBusStopCharacter", AIGameCond_Zero, nullptr},                // 265
    {"HitByMyLightBeam", AICondGizmos_HitByMyLightBeam, nullptr}, // 266
    {"Player1House", AIGameCond_Zero, nullptr},                      // 267
    {"Player2House", AIGameCond_Zero, nullptr},                      // 268
    {"MyHouse", AIGameCond_Zero, nullptr},                           // 269
    {"AbilityUnlocked", AICondPlaces_AbilityUnlocked, AICondPlaces_ParseAbility}, // 270
    {"FightGroupKilled", AIGameCond_Zero, AICond_ParseInt}, // 271
    {"FightGroupActive", AIGameCond_Zero, AICond_ParseInt}, // 272
    {"FightGroupInActiveState", AIGameCond_Zero, AICond_ParseInt}, // 273
    {"FightGroupComplete", AIGameCond_Zero, AICond_ParseInt}, // 274
    {"InFightGroupArea", AIGameCond_Zero, nullptr},                  // 275
    {"FrontOfFightGroupCue", AIGameCond_Zero, nullptr},              // 276
    {"JumpedFromFlyingMachine", AIGameCond_Zero, nullptr},           // 277
    {"IAmInvisible", AIGameCond_Zero, nullptr},                      // 278
    {"Player1isInvisible", AIGameCond_Zero, nullptr},                // 279
    {"Player2isInvisible", AIGameCond_Zero, nullptr},                // 280
    {"IAmInvisible", AIGameCond_Zero, nullptr},                      // 281
    {"BurnDamage", AIGameCond_Zero, nullptr},                        // 282
    {"DistanceToCurrentTaskWaypoint", AICondPlaces_DistanceToCurrentTaskWaypoint, nullptr}, // 283
    {"CharacterOnLedge", AIGameCond_Zero, nullptr},                  // 284
    {"MyTurnToAttack", AIGameCond_Zero, nullptr},                    // 285
    {"NeedToTurn", AIGameCond_Zero, nullptr},                        // 286
    {"PlayerMovingTowards", AIGameCond_Zero, nullptr},               // 287
    {"HeadingIntoDoor", AIGameCond_Far, nullptr}, // 288
    {"GuideAlreadyActive", AICondPlaces_GuideAlreadyActive, nullptr}, // 289
    {"TamskOnQuenna", AICondPlaces_TamskOnQuenna, nullptr}, // 290
    {"BeingJumpedOnByEitherPlayer", AIGameCond_Zero, nullptr},       // 291
    {"ProximityTriggered", AIGameCond_Zero, nullptr},                // 292
    {"TakenOverObj", AIGameCond_Zero, nullptr},                      // 293
    {"PlayerTakenOverObj", AIGameCond_Zero, nullptr},                // 294
    {"EitherPlayerTakenOverObj", AIGameCond_Zero, nullptr},          // 295
    {"ObstacleDone", AIGameCond_Zero, nullptr},                      // 296
    {"CratePurchased", AIGameCond_Zero, nullptr},                    // 297
    {"CrateMessage", AIGameCond_Zero, nullptr},                      // 298
    {"DestPosRange", AIGameCond_Far, nullptr},                       // 299
    {"RandomTimer", AIGameCond_Zero, nullptr},                       // 300
    {"InHomeBusStopArea", AIGameCond_Zero, nullptr},                 // 301
    {"InCurrentBusStopArea", AIGameCond_Zero, nullptr},              // 302
    {"SpecialAttachActive", AIGameCond_Zero, nullptr},               // 303
    {"HasHomeBusStop", AIGameCond_Zero, nullptr},                    // 304
    {"OnFloor", AIGameCond_Zero, nullptr},                           // 305
    {"IAmBugPitSafe", AIGameCond_Zero, nullptr},                     // 306
    {"IAmBeingGreetedDist", AIGameCond_Far, nullptr},                // 307
    {"LevelTimePast", AICondPlaces_LevelTimePast, AICondPlaces_ParseSeconds}, // 308
    {"LevelTime", AICondPlaces_LevelTime, nullptr}, // 309
    {"LevelTimeNoAPI", AICondPlaces_LevelTimeNoAPI, nullptr}, // 310
    {"StoredPosRange", AIGameCond_Far, nullptr},                     // 311
    {"OpponentToStoredPosRange", AIGameCond_Far, nullptr},           // 312
    {"VehicleHasArmour", AIGameCond_Zero, nullptr},                  // 313
    {"QFRGLevel", AICondPlaces_QFRGLevel, nullptr}, // 314
    {"LevelPlay", AICondPlaces_LevelPlay, nullptr}, // 315
    {nullptr, nullptr, nullptr},
};

void AIGame_Register() {
    AIScript_RegisterGameActions(AIGame_Actions.data());
    AIScript_RegisterGameConditions(AIGame_Conditions);

    AIHost_SetLinkedThing(AIGame_GetCharBody);
    AIHost_SetMayTakeOver(AIGame_CharTypeFlag);
    AIHost_SetProbeScale(AIGame_GetCharTopSpeed);
    AIHost_SetOnSpecialGround(AIGame_IsCharFloating);
    AIHost_SetMovesFreely(AIGame_IsCharBreakable);
    AIHost_SetBodyTest(AIGame_IsCharDeactivated);
    AIHost_SetProbePoint(AIGame_GetCharTopPoint);
    AIHost_SetLinkedThing2(AIGame_BodyOwner);
    AIHost_SetLinkedThing3(AIGame_BodyPartner);
    AIHost_SetResetBody(AIGame_JumpAway);
    AIHost_SetIsDisabled(AIGame_IsCharBusy);
    AIHost_SetGroundQuery(AIGame_BuilderCellAt);
    AIHost_SetNotify(AIGameNotifyNothing);
    AIHost_SetKindMaskByName(AIGame_FindLevelType);
    AIHost_SetKindMaskByName2(AIGame_FindListedType);
    AIHost_SetKindName(AIGame_LevelTypeName);
    AIHost_SetKindName2(AIGame_ListedTypeName);
    AIHost_SetKindType(AIGame_LevelTypeId);
    AIHost_SetTypeByName(AIGame_FindTypeId);
    AIHost_SetTypeName(AIGame_TypeName);
    AIHost_SetNotify2(AIGameNotify2Nothing);
    AIHost_SetObjectByIndex([](int32_t typeId) -> void* { return AIGame_TypeScene(typeId); });
    AIHost_SetFormationStep(AIGame_GetMoveSpeed);
    AIHost_SetDefaultViewDistance(AIGame_TypeViewDistance);
    AIHost_SetDefaultHearDistance(AIGame_TypeHearDistance);
    AIHost_SetDefaultMaxViewHeight(AIGame_TypeMaxViewHeight);
    AIHost_SetDefaultMinViewHeight(AIGame_TypeMinViewHeight);
    AIHost_SetAfterAIDataLoad(AIGame_CheckGraphFile);
    AIHost_SetMoveModeWord(AIGame_ParseMoveMode);
    AIHost_SetOwnerFacts(AIGame_CharPlayerSlot, AIGame_CharOnGround, AIGame_CharTypeId);
    AIHost_SetInSpecialState(AIGame_RescueStuckChar);
    AIHost_SetForceMoveTo(AIGame_MoveCharTo);
    AIHost_SetPointBlocked(AIGame_IsSphereOffScreen);
    AIHost_SetTeleport(AIGame_PlaceCharAt);
    AIHost_SetKeepNodeObject(AIGame_NextVisibleSpecial);
    AIHost_SetGetCharacter(AIGame_GetActiveChar);
    AIHost_SetFindCharacter(AIGame_FindCharacter);
    AIHost_SetCreatureOrigin(AIGame_GetOrigin);

    AIHost_SetTypeItemName(AIGame_TypeItemName);
    AISys_SetItemCallback(AIGame_FindTypeItem);

    AIObstacle_SetHalfHeight(kAIGameObstacleHalfHeight);
    AISys_SetCreatureDefaults({1, 0, 0, 0.0f, 0.0f});
    AIScript_SetMode(kAIGameScriptMode);

    AIGame_SetLinkRules(0);
}

void AIGame_SetLinkRules(int32_t flag) {
    AIGame_LevelStartRouteHook = nullptr;
    AILinkKind_Clear();
    AIRoute_RegisterLinkFlags();
    if (flag == 0)
        AIHost_SetLinkTests(RouteLink_PlainTake, RouteLink_PlainEnter);
    else
        AIHost_SetLinkTests(RouteLink_AltTake, RouteLink_AltEnter);
    AIHost_SetLinkCondition(RouteLink_Condition);
    AIGame_LevelStartRouteHook = RouteLink_LevelStart;
    if (GameVariant == kGameVariantFenn || GameVariant == kGameVariantTavi2)
        Variant12_LinkKeywordSetUp(flag);
    else if (GameVariant == kGameVariantArcade)
        Variant3_LinkKeywordSetUp(flag);
}

uint32_t AIGame_VariantLinkCheck(GameObject* character) {
    if (GameVariant == kGameVariantFenn || GameVariant == kGameVariantTavi2)
        return Variant_LinkCheck(character);
    if (GameVariant == kGameVariantArcade)
        return Variant3_LinkCheck(character);
    return uint32_t(GameVariant);
}

void AIGameTablesResetForTests() { AIGame_LevelStartRouteHook = nullptr; }
