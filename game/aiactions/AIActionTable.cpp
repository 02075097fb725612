/*
 * Builds the game's table of script actions at compile time, pairing each action name with the
 * function that runs it and a flag byte. A list of names fixes the row order; for each row number
 * a compile-time chain picks the function, either by the number itself or by looking the name up
 * in the table of an action family. The build step joins both into one array closed by an empty
 * entry. That array exists twice: a constant start copy and the writable table the game uses,
 * which the test reset overwrites from the start copy.
 */
#include "game/aiactions/AIActionTable.h"

#include "dovidaz/ai/MoveOrders.h"
#include "game/ai/BusStops.h"
#include "game/ai/HubCreatures.h"
#include "game/ai/HubScript.h"
#include "game/ai/PurchaseSys.h"
#include "game/ai/WanderSplines.h"
#include "game/aiactions/ActivationActions.h"
#include "game/aiactions/AnimObstacleActions.h"
#include "game/aiactions/ArcadeActions.h"
#include "game/aiactions/BehaviourActions.h"
#include "game/aiactions/BossCounterActions.h"
#include "game/aiactions/BugActions.h"
#include "game/aiactions/CameraActions.h"
#include "game/aiactions/CombatActions.h"
#include "game/aiactions/CreatureActions.h"
#include "game/aiactions/DoorLevelActions.h"
#include "game/aiactions/FacingActions.h"
#include "game/aiactions/FightGroupActions.h"
#include "game/aiactions/GizmoDoorActions.h"
#include "game/aiactions/GizmoUseActions.h"
#include "game/aiactions/HitActions.h"
#include "game/aiactions/ItemActions.h"
#include "game/aiactions/LevelFlowActions.h"
#include "game/aiactions/LevelObjectActions.h"
#include "game/aiactions/LightBeamActions.h"
#include "game/aiactions/LocatorActions.h"
#include "game/aiactions/LocatorSetActions.h"
#include "game/aiactions/MagicActions.h"
#include "game/aiactions/MissileActions.h"
#include "game/aiactions/MoveActions.h"
#include "game/aiactions/MoveTuneActions.h"
#include "game/aiactions/OpponentActions.h"
#include "game/aiactions/ParachuteActions.h"
#include "game/aiactions/PartyFixups.h"
#include "game/aiactions/PathCnxActions.h"
#include "game/aiactions/PickupRideActions.h"
#include "game/aiactions/SideKillActions.h"
#include "game/aiactions/SoundActions.h"
#include "game/aiactions/SwitchActions.h"
#include "game/aiactions/TakeOverActions.h"
#include "game/aiactions/TaskActions.h"
#include "game/aiactions/TeamGoalActions.h"
#include "game/aiactions/VehicleActions.h"
#include "game/aiactions/WaitJumpActions.h"

#include <array>
#include <utility>

namespace {

// One row of the list below, before its function is known. A row's position is its number, and
// AIActionRowFn tests many of those numbers directly, so names cannot be inserted, removed or
// reordered without renumbering the chain. With one name added ahead of row 47, for example,
// "SetOpponent" would become row 48 and be given AIAction_AttackOpponent, and the build would
// still succeed. The numbers in the comments beside the rows are there for checking this by eye;
// nothing in the code reads them. The flag is copied unchanged into the finished table.
struct AIActionRowData {
    const char* name;
    uint8_t flag;
};

// The rows in table order, with their stored flag byte.
constexpr AIActionRowData kAIActionRows[kAIGameActionRows] = {
    {"Activate", 1},                        // 0
    {"DeActivate", 1},                      // 1
    {"LastPartyActivate", 1},               // 2
    {"WhipTie", 1},                         // 3
    {"ActivatePlayer", 0},                  // 4
    {"DeActivatePlayer", 0},                // 5
    {"GoToLevelPath", 0},                   // 6
    {"SetPath", 0},                         // 7
    {"GoToOriginalPath", 0},                // 8
    {"SnapToLocator", 1},                   // 9
    {"SetLocator", 1},                      // 10
    {"SetLocatorSet", 0},                   // 11
    {"SnapToOrigin", 1},                    // 12
    {"AntBossOverrideJumpAnims", 0},        // 13
    {"BigJumpToLocator", 0},                // 14
    {"BigJump", 0},                         // 15
    {"SetDoomedEscapeLocator", 0},          // 16
    {"SnapToPosition", 1},                  // 17
    {"SnapToSockPosition", 1},              // 18
    {"ContextSetAnimation", 0},             // 19
    {"AnimTimeRandom", 0},                  // 20
    {"CanOpenDoors", 0},                    // 21
    {"CanShootOffScreen", 0},               // 22
    {"OnlyActiveWhenTakenOver", 0},         // 23
    {"KeepWeaponOut", 0},                   // 24
    {"SnapWeaponOut", 1},                   // 25
    {"ResetContext", 0},                    // 26
    {"PrefersPlayers", 0},                  // 27
    {"IgnorePlayers", 0},                   // 28
    {"IgnorePlayable", 0},                  // 29
    {"SetBoltsDontGetDeflectedBack", 0},    // 30
    {"CanShootObstructions", 0},            // 31
    {"UseBigJumpToJump", 0},                // 32
    {"SetTaggable", 1},                     // 33
    {"CatchUpForbidden", 0},                // 34
    {"CannotDropIn", 1},                    // 35
    {"CanAttack", 0},                       // 36
    {"NotWithParty", 1},                    // 37
    {"TakeDamage", 0},                      // 38
    {"TagCharacter", 1},                    // 39
    {"CanHitMagicObjects", 0},              // 40
    {"CanHitForceObjects", 0},              // 41
    {"AlwaysBackFlip", 0},                  // 42
    {"PlayerSpeederHack", 0},               // 43
    {"SetAnimSpeedMul", 0},                 // 44
    {"SetSide", 1},                         // 45
    {"SetStateArea", 0},                    // 46
    {"SetOpponent", 0},                     // 47
    {"AttackOpponent", 0},                  // 48
    {"EngageOpponent", 0},                  // 49
    {"ShootAtOpponent", 0},                 // 50
    {"EngageObject", 0},                    // 51
    {"GrabVictim", 0},                      // 52
    {"EatVictim", 0},                       // 53
    {"ReleaseVictim", 0},                   // 54
    {"SplitCoOpActivate", 0},               // 55
    {"SplitCoOpDeActivate", 0},             // 56
    {"SetDeActivated", 0},                  // 57
    {"CanBlock", 0},                        // 58
    {"CanCauseDamage", 0},                  // 59
    {"DontAimAt", 0},                       // 60
    {"CanUseWeapon", 0},                    // 61
    {"ForcePlayerRecoil", 0},               // 62
    {"SetBoss", 0},                         // 63
    {"PlayActionMusic", 0},                 // 64
    {"UpdateSockPos", 0},                   // 65
    {"ThrowPart", 0},                       // 66
    {"UseMagic", 0},                        // 67
    {"TriggerBlowUp", 0},                   // 68
    {"MagicPush", 0},                       // 69
    {"ZapOpponent", 0},                     // 70
    {"DeflectPlayersPart", 0},              // 71
    {"Kill", 1},                            // 72
    {"Explode", 0},                         // 73
    {"SetScriptState", 0},                  // 74
    {"SetAIOverrideControl", 0},            // 75
    {"SetLastSafePathPos", 0},              // 76
    {"SetDontMove", 0},                     // 77
    {"DontSetStoppedFlag", 0},              // 78
    {"PressSpecialButton", 0},              // 79
    {"PressTagButton", 0},                  // 80
    {"PressActionButton", 0},               // 81
    {"UseWeapon", 0},                       // 82
    {"SetIgnorePlayerItemsTargetting", 0},  // 83
    {"SetInvulnerable", 0},                 // 84
    {"SetBrawlerClass", 0},                 // 85
    {"IgnoreBrawlerClass", 0},              // 86
    {"SetDropItemFlags", 0},                // 87
    {"SetBlockType", 0},                    // 88
    {"CheckBasicAbilities", 0},             // 89
    {"SetVehicleImpact", 0},                // 90
    {"SetVehicleArmour", 0},                // 91
    {"SetVehicleDamageStage", 0},           // 92
    {"SetVehicleNoJump", 0},                // 93
    {"SetTrackable", 0},                    // 94
    {"SetVehiclePFX", 0},                   // 95
    {"DontPush", 0},                        // 96
    {"DontAvoidCharacter", 0},              // 97
    {"PressJumpButton", 0},                 // 98
    {"JumpAwayFromOpponent", 0},            // 99
    {"Backflip", 0},                        // 100
    {"Wait", 0},                            // 101
    {"AddToSet", 0},                        // 102
    {"SetSpline", 0},                       // 103
    {"SetControlSystem", 0},                // 104
    {"SetZeroAcceleration", 0},             // 105
    {"FollowDirection", 0},                 // 106
    {"BreakFormation", 0},                  // 107
    {"FormationMove", 0},                   // 108
    {"CreateCreatures", 0},                 // 109
    {"SelectRandomSpline", 0},              // 110
    {"CreateSplineCreatures", 0},           // 111
    {"Launch", 0},                          // 112
    {"SetCurrentSpeed", 0},                 // 113
    {"SetRunSpeed", 0},                     // 114
    {"SetWalkSpeed", 0},                    // 115
    {"SetMaxYRotSeek", 0},                  // 116
    {"SetHitPoints", 1},                    // 117
    {"SetShieldHitPoints", 1},              // 118
    {"SetMessage", 1},                      // 119
    {"SetScriptParam", 0},                  // 120
    {"AddPart", 0},                         // 121
    {"AddPartDebris", 0},                   // 122
    {"AddExplosion", 0},                    // 123
    {"LaunchGuidedMissile", 0},             // 124
    {"SetHoverPhase", 0},                   // 125
    {"UseCurrentSpeed", 0},                 // 126
    {"SetMaxMovementRange", 0},             // 127
    {"SetDefaultMovementRange", 0},         // 128
    {"SetGravityHeight", 0},                // 129
    {"ApplyGravity", 0},                    // 130
    {"ConveyorOverride", 0},                // 131
    {"IgnoreShoveSystem", 0},               // 132
    {"CannotBeSeen", 0},                    // 133
    {"CannotBeForcedBack", 0},              // 134
    {"CanTurn", 0},                         // 135
    {"NoIdleSpeed", 0},                     // 136
    {"SetVisibility", 1},                   // 137
    {"SpecialObjSetPos", 1},                // 138
    {"EnableSock", 1},                      // 139
    {"AddDebris", 0},                       // 140
    {"JudderGameCamera", 0},                // 141
    {"CameraShake", 0},                     // 142
    {"CameraRoll", 0},                      // 143
    {"ResetGameCamera", 1},                 // 144
    {"PlayCutScene", 1},                    // 145
    {"StopCutScene", 1},                    // 146
    {"StopAllCutScenes", 1},                // 147
    {"SetLevelPath", 0},                    // 148
    {"ImmuneToKillTerrain", 0},             // 149
    {"ImmuneToBolts", 0},                   // 150
    {"Respawnable", 0},                     // 151
    {"SetPathCnxFlag", 1},                  // 152
    {"SetHint", 0},                         // 153
    {"EnableHint", 0},                      // 154
    {"SetHintComplete", 0},                 // 155
    {"CancelHint", 0},                      // 156
    {"CycleCharacter", 0},                  // 157
    {"CnxController", 0},                   // 158
    {"CnxHelper", 0},                       // 159
    {"SetLoopingSfx", 0},                   // 160
    {"PlaySfx", 0},                         // 161
    {"SetPunchSfxOverride", 0},             // 162
    {"CameraCut", 1},                       // 163
    {"DynamicCameraCut", 1},                // 164
    {"DynamicCameraCut_AddSubtitle", 0},    // 165
    {"EndCameraCut", 1},                    // 166
    {"DontRaycastLOS", 0},                  // 167
    {"SetForceBack", 1},                    // 168
    {"FaceCamera", 0},                      // 169
    {"FaceCharacter", 0},                   // 170
    {"SpinOnSpot", 0},                      // 171
    {"FaceLocator", 0},                     // 172
    {"FaceLocatorDir", 0},                  // 173
    {"FollowCharacter", 0},                 // 174
    {"FollowPlayer", 0},                    // 175
    {"FaceDirection", 0},                   // 176
    {"MoveForward", 0},                     // 177
    {"SetFormationCommander", 0},           // 178
    {"RemoveThrownForceObjects", 0},        // 179
    {"AlwaysTriggerObstacle", 0},           // 180
    {"CanTriggerObstacle", 0},              // 181
    {"StopObstacleLooping", 0},             // 182
    {"StopObstacle", 0},                    // 183
    {"PlayGizObstacle", 1},                 // 184
    {"PlayObstacle", 1},                    // 185
    {"PlayGizmoSpecial", 1},                // 186
    {"SetObstacleToEnd", 1},                // 187
    {"HelpWithTriggers", 0},                // 188
    {"UseTriggerSet", 0},                   // 189
    {"PullLever", 0},                       // 190
    {"UseTechno", 0},                       // 191
    {"UseGrapple", 0},                      // 192
    {"UseLedge", 0},                        // 193
    {"PickUpItem", 0},                      // 194
    {"InitMonkeyItem", 0},                  // 195
    {"ResetMonkeyBanana", 0},               // 196
    {"ReleaseLocator", 0},                  // 197
    {"AssignLocator", 0},                   // 198
    {"GetLocatorFromSet", 0},               // 199
    {"MoveAwayFromLastAttacker", 0},        // 200
    {"MoveAwayFromNearestVehicle", 0},      // 201
    {"ProbeMekkin", 0},                     // 202
    {"AlertCreatures", 0},                  // 203
    {"SetLastAttacker", 0},                 // 204
    {"LinkTurretToController", 0},          // 205
    {"TakeOver", 1},                        // 206
    {"ReleaseTakeOver", 1},                 // 207
    {"DeactivateTakeOverObj", 1},           // 208
    {"TakeOverNearest", 0},                 // 209
    {"RegisterTakeOverObject", 0},          // 210
    {"SetTakeOverTarget", 0},               // 211
    {"CanTakeOver", 0},                     // 212
    {"ClearTakeOverTarget", 0},             // 213
    {"AddGameMsgCount", 1},                 // 214
    {"AddMiscPickups", 0},                  // 215
    {"CanBeCarried", 1},                    // 216
    {"CanBeTargettedByCable", 1},           // 217
    {"IgnoreLastSafePathPos", 0},           // 218
    {"AwkwardShapeOverride", 0},            // 219
    {"IgnoreSlideTerrain", 0},              // 220
    {"SplineFollowTerrain", 0},             // 221
    {"SetLayer", 0},                        // 222
    {"CreateRider", 0},                     // 223
    {"CreateCoupled", 0},                   // 224
    {"AddTorpedoPacket", 1},                // 225
    {"RestockTorpedos", 0},                 // 226
    {"ThrowDetonator", 0},                  // 227
    {"SetScaleOverride", 0},                // 228
    {"DisableNarrowSocks", 1},              // 229
    {"UseTimeBasedUpdate", 0},              // 230
    {"MagicLightning", 0},                  // 231
    {"ForceLightning", 0},                  // 232
    {"WalkBackwards", 0},                   // 233
    {"AddScriptProcessor", 0},              // 234
    {"SetUseOneAtOnce", 0},                 // 235
    {"SetAO_MaxAttackers", 0},              // 236
    {"SetAO_AttackersPerRow", 0},           // 237
    {"SetAO_RowDist", 0},                   // 238
    {"SetAO_InitRowDist", 0},               // 239
    {"SetTechnoComplete", 0},               // 240
    {"LetGoOfBalloon", 0},                  // 241
    {"DrawBossHitPoints", 1},               // 242
    {"CompleteLevel", 1},                   // 243
    {"GoToNewLevel", 0},                    // 244
    {"SuppressBookend", 0},                 // 245
    {"CircleLocator", 0},                   // 246
    {"GizmoActivate", 0},                   // 247
    {"GizmoSetVisibility", 0},              // 248
    {"FaceGizmo", 0},                       // 249
    {"TurnOnPickup", 0},                    // 250
    {"CanHelpWithTriggers", 0},             // 251
    {"IgnoreTriggerSet", 0},                // 252
    {"CanCollideWithObjects", 0},           // 253
    {"SetShootOpponents", 0},               // 254
    {"PaintingShootBolt", 0},               // 255
    {"PartyCanBeUnderCover", 0},            // 256
    {"RaceOpponent", 0},                    // 257
    {"IgnoreTurnAroundSpline", 0},          // 258
    {"CanMoveWhenDeactivated", 0},          // 259
    {"ProcessScriptWhenDeactivated", 0},    // 260
    {"DontAttack", 0},                      // 261
    {"CanPullLevers", 0},                   // 262
    {"DontTargetOthersOpponent", 0},        // 263
    {"AttachToDynamicGrapple", 0},          // 264
    {"SetDeflectBolts", 0},                 // 265
    {"GiveItem", 0},                        // 266
    {"AddItem", 0},                         // 267
    {"ThrowItem", 0},                       // 268
    {"DropCurrentItem", 0},                 // 269
    {"DropItem", 0},                        // 270
    {"RemoveItem", 0},                      // 271
    {"PutAwayCurrentItem", 0},              // 272
    {"GetDefaultItemOut", 0},               // 273
    {"DestroyItem", 0},                     // 274
    {"TagHint", 0},                         // 275
    {"StunOpponent", 0},                    // 276
    {"MoveNode", 0},                        // 277
    {"SetCanBeMindControlled", 0},          // 278
    {"SetCanBeBlackSleeped", 0},            // 279
    {"VThrowItem", 0},                      // 280
    {"SetVThrowItemType", 0},               // 281
    {"VLockToPosition", 0},                 // 282
    {"PhysicsBoundrary", 0},                // 283
    {"SetVehicleTurnRates", 0},             // 284
    {"SetVehicleMaxVelocity", 0},           // 285
    {"SetVehicleCurrentSpline", 0},         // 286
    {"SetGenericGoon", 0},                  // 287
    {"SetWoozy", 0},                        // 288
    {"ForceDropSuperCarryItems", 0},        // 289
    {"AIScriptAnimContextReset", 0},        // 290
    {"CreateRailCreature", 0},              // 291
    {"ResetContextAIAnimation", 0},         // 292
    {"BlowupSuperCarryItem", 0},            // 293
    {"SetCapability", 0},                   // 294
    {"CanUseSupercarry", 0},                // 295
    {"SetSuperCarryGlowLOS", 0},            // 296
    {"IgnorePhobia", 0},                    // 297
    {"IsPhobia", 0},                        // 298
    {"SetFlockAntinodeActive", 0},          // 299
    {"AttachNodeToPlatform", 0},            // 300
    {"PlayerItemIgnoreLOS", 0},             // 301
    {"NoFightingZone", 0},                  // 302
    {"SetHeadlights", 0},                   // 303
    {"AllowFightingInMiniCut", 0},          // 304
    {"SetDontDrawNumFrames", 0},            // 305
    {"DisableWhip", 0},                     // 306
    {"TurnToFaceOpponent", 0},              // 307
    {"PlayOverlay", 0},                     // 308
    {"GetOutRideObject", 0},                // 309
    {"GetInRideObject", 0},                 // 310
    {"CoupleVehicles", 0},                  // 311
    {"UncoupleVehicles", 0},                // 312
    {"SetBallooning", 0},                   // 313
    {"ChangeTechnoTgt", 0},                 // 314
    {"SetFlickerTime", 0},                  // 315
    {"GoToLocator", 0},                     // 316
    {"GoToGizmo", 0},                       // 317
    {"ChangeSpecialRoute", 0},              // 318
    {"SetSuperCounter", 0},                 // 319
    {"ZipDown", 0},                         // 320
    {"EngageBlowup", 0},                    // 321
    {"EngageLocator", 0},                   // 322
    {"FireSeed", 0},                        // 323
    {"StartSpecialMove", 0},                // 324
    {"CreateBigBossMonitor", 0},            // 325
    {"SpecialMoveReleaseVictim", 0},        // 326
    {"HelpWithCoupledTakeOver", 0},         // 327
    {"AlwaysDrawBossHitPoints", 0},         // 328
    {"MakeTargetableByTorps", 0},           // 329
    {"ThrowBlowUp", 0},                     // 330
    {"ActivateDoor", 0},                    // 331
    {"UseFreezeGun", 0},                    // 332
    {"GoThroughDoor", 0},                   // 333
    {"UpdatePathInfo", 0},                  // 334
    {"OverrideAnimation", 1},               // 335
    {"AddArcadeAIGoal", 0},                 // 336
    {"SetCTFlagGoal", 0},                   // 337
    {"SetGotoArea", 0},                     // 338
    {"DisableGotoArea", 0},                 // 339
    {"AddAvoidArea", 0},                    // 340
    {"DisableAvoidArea", 0},                // 341
    {"AddTriggeredArea", 0},                // 342
    {"SetAnimLessonComplete", 0},           // 343
    {"AddDefendPos", 0},                    // 344
    {"LessonComplete", 0},                  // 345
    {"LevelUnlockAbility", 0},              // 346
    {"SetZuboSpecialFlag", 0},              // 347
    {"TurnOffZuboSpecial", 0},              // 348
    {"SetEntityAsBoundrary", 0},            // 349
    {"SetDontTargetPlayer", 0},             // 350
    {"SetOnlyAttackSet", 0},                // 351
    {"PlugPlug", 0},                        // 352
    {"TurnLightBeam", 0},                   // 353
    {"UseLightBeam", 0},                    // 354
    {"SetAlwaysBurnGlow", 0},               // 355
    {"SetDeathSpawnGizmo", 0},              // 356
    {"SnapGizmoToCharacterPOI", 0},         // 357
    {"SetNoCharacterCollision", 0},         // 358
    {"SetNoWhipDeactivation", 0},           // 359
    {"SetNoScriptChangeOnTag", 0},          // 360
    {"SwitchToLocatorPath", 0},             // 361
    {"ProcCharacterPurchase", 0},           // 362
    {"SetCollected", 0},                    // 363
    {"BusStopInitMaxPartySize", 0},         // 364
    {"CreatureSpecialAttach", 0},           // 365
    {"CreatureDockingArea", 0},             // 366
    {"CreatureTrackingPosMgr", 0},          // 367
    {"TakeOverObj", 0},                     // 368
    {"FollowSpline", 0},                    // 369
    {"ProcCratePurchase", 0},               // 370
    {"SetCrateMessageLanded", 0},           // 371
    {"SetTimeBase", 0},                     // 372
    {"ActivateChar", 0},                    // 373
    {"BusStop", 0},                         // 374
    {"GotoBusStopArea", 0},                 // 375
    {"AddPurchase", 0},                     // 376
    {"TriggerAutoSave", 0},                 // 377
    {"SpawnUnder", 0},                      // 378
    {"AssignMyGizmo", 0},                   // 379
    {"CreateFightGroup", 0},                // 380
    {"DestroyFightGroup", 0},               // 381
    {"DestroyAllLevelFightGroups", 0},      // 382
    {"ActivateFightGroup", 0},              // 383
    {"SetFightGroupExitLocator", 0},        // 384
    {"ChangeFightGroupParam", 0},           // 385
    {"SetFightGroupStartSet", 0},           // 386
    {"MergeFightGroup", 0},                 // 387
    {"SetFightGroupOpponentTeams", 0},      // 388
    {"AddFightGroupOpponent", 0},           // 389
    {"RemoveFightGroupOpponent", 0},        // 390
    {"AddToFightGroupCue", 0},              // 391
    {"RemoveFromFightGroupCue", 0},         // 392
    {"SetFightGroupPauseTimer", 0},         // 393
    {"StartParachuting", 0},                // 394
    {"StartLanding", 0},                    // 395
    {"FlyOffScreen", 0},                    // 396
    {"SetWeaponOut", 0},                    // 397
    {"SetForceType", 0},                    // 398
    {"CanBeMagicPushed", 0},                // 399
    {"ExplodeOnImpact", 0},                 // 400
    {"CanBeDisarmed", 0},                   // 401
    {"CantBeTransfigured", 0},              // 402
    {"SetAmmo", 0},                         // 403
    {"SetTakeNoDamage", 0},                 // 404
    {"SetNoStun", 0},                       // 405
    {"ChangeScript", 0},                    // 406
    {"SuckBugs", 0},                        // 407
    {"BugSetAttrib", 0},                    // 408
    {"SpawnBugs", 0},                       // 409
    {"SpawnBugChar", 0},                    // 410
    {"SetAlwaysAllowWhipTarget", 0},        // 411
    {"SetShootAccuracy", 0},                // 412
    {"GoToCurrentTaskWaypoint", 0},         // 413
    {"ShowNavigationIcon", 0},              // 414
    {"SpawnGuide", 0},                      // 415
    {"CompleteTask", 0},                    // 416
    {"SetObstacleAvoid", 0},                // 417
    {"SetBlowUpAvoid", 0},                  // 418
    {"SetGizmoAvoid", 0},                   // 419
    {"SetCharacterObstacleAvoid", 0},       // 420
    {"SetAvoidPlayerRadius", 0},            // 421
    {"BurstShoot", 0},                      // 422
    {"SetZoneCapabilites", 0},              // 423
    {"FollowRaceLocSet", 0},                // 424
    {"SetWhipTetherWithoutLOS", 0},         // 425
    {"BlockEdgeGroup", 0},                  // 426
    {"FaceClosestPlayer", 0},               // 427
    {"PreventKill", 0},                     // 428
    {"CreateDoorMarker", 0},                // 429
    {"EnableCollectionManager", 0},         // 430
    {"HubFixupPlayers", 0},                 // 431
    {"LevelFixupPlayers", 0},               // 432
    {"LevelSwitchPlayers", 0},              // 433
    {"ClearCollectionQue", 0},              // 434
    {"HUBSetMainChars", 0},                 // 435
    {"HUBSetCurrentChars", 0},              // 436
    {"ShowContentUnlockedMenu", 0},         // 437
    {"ShowSuperCounter", 0},                // 438
    {"ResetSuperCounter", 0},               // 439
    {"ControlTexAnim", 0},                  // 440
    {"Greet", 0},                           // 441
    {"GoToGreeter", 0},                     // 442
    {"ClearGreeter", 0},                    // 443
    {"PlayOtherMusic", 0},                  // 444
    {"StorePos", 0},                        // 445
    {"GoToStoredPos", 0},                   // 446
    {"AlwaysSonar", 0},                     // 447
    {"CollideDamage", 0},                   // 448
    {"AddHousePoints", 0},                  // 449
    {"SetLevelWhipTieTime", 0},             // 450
    {"StopCharacterJumpingToAvoid", 0},     // 451
    {"TurnInvisible", 0},                   // 452
};

// False for every row: a row that reaches the end of the chain below has no
// action of its own, which the build refuses.
template <int32_t Row>
constexpr bool AIActionTable_rowUnbuilt = false;

// "FollowPlayer" and "GoToLocator" run the game's own (as does "FaceLocator",
// found by name below); the hub rows 365 to 377 their actions
// (game/ai/HubScript.h, BusStops.h, WanderSplines.h and the purchase and
// hub-creature rows); "StartParachuting" starts the drop; every other row
// the action of its family's table below.
template <int32_t Row>
constexpr AIActionFn AIActionRowFn() {
    // The first test that holds decides, and the other branches are dropped while compiling, so no
    // search is left at run time. Tests by number depend on the row order; tests by name follow
    // the action wherever it stands, with a negative index meaning that the family does not have
    // the name. Where two tests fit one row the earlier wins: a family entry for "FollowPlayer"
    // would have no effect, as row 175 is settled here. The late number tests, 362 and 353, are
    // reached only if the families before them lack the name. Row 185 restarts the chain as row
    // 184 and takes what "PlayGizObstacle" finds.
    if constexpr (Row == 175)
        return AIAction_FollowPlayer;
    else if constexpr (Row == 316)
        return AIAction_GoToLocator;
    else if constexpr (Row == 48)
        return AIAction_AttackOpponent;
    // The opponent rows (OpponentActions.h).
    else if constexpr (Row == 47)
        return AIAction_SetOpponent;
    else if constexpr (Row == 351)
        return AIAction_SetOnlyAttackSet;
    else if constexpr (Row == 412)
        return AIAction_SetShootAccuracy;
    else if constexpr (Row == 443)
        return AIAction_ClearGreeter;
    else if constexpr (Row == 422)
        return AIAction_BurstShoot;
    else if constexpr (Row == 427)
        return AIAction_FaceClosestPlayer;
    else if constexpr (Row == 442)
        return AIAction_GoToGreeter;
    else if constexpr (Row == 441)
        return AIAction_Greet;
    // The boss monitor and super counter rows (BossCounterActions.h).
    else if constexpr (Row == 325)
        return AIAction_CreateBigBossMonitor;
    else if constexpr (Row == 319)
        return AIAction_SetSuperCounter;
    else if constexpr (Row == 438)
        return AIAction_ShowSuperCounter;
    else if constexpr (Row == 439)
        return AIAction_ResetSuperCounter;
    // The fight-group rows (FightGroupActions.h).
    else if constexpr (Row == 380)
        return AIAction_CreateFightGroup;
    else if constexpr (Row == 381)
        return AIAction_DestroyFightGroup;
    else if constexpr (Row == 382)
        return AIAction_DestroyAllLevelFightGroups;
    else if constexpr (Row == 383)
        return AIAction_ActivateFightGroup;
    else if constexpr (Row == 384)
        return AIAction_SetFightGroupExitLocator;
    else if constexpr (Row == 385)
        return AIAction_ChangeFightGroupParam;
    else if constexpr (Row == 386)
        return AIAction_SetFightGroupStartSet;
    else if constexpr (Row == 387)
        return AIAction_MergeFightGroup;
    else if constexpr (Row == 388)
        return AIAction_SetFightGroupOpponentTeams;
    else if constexpr (Row == 389)
        return AIAction_AddFightGroupOpponent;
    else if constexpr (Row == 390)
        return AIAction_RemoveFightGroupOpponent;
    else if constexpr (Row == 391)
        return AIAction_AddToFightGroupCue;
    else if constexpr (Row == 392)
        return AIAction_RemoveFromFightGroupCue;
    else if constexpr (Row == 393)
        return AIAction_SetFightGroupPauseTimer;
    // The fighting and button rows (CombatActions.h).
    else if constexpr (Row == 99)
        return AIAction_JumpAwayFromOpponent;
    else if constexpr (Row == 200)
        return AIAction_MoveAwayFromLastAttacker;
    else if constexpr (Row == 81)
        return AIAction_PressActionButton;
    else if constexpr (Row == 79)
        return AIAction_PressSpecialButton;
    else if constexpr (Row == 80)
        return AIAction_PressTagButton;
    else if constexpr (Row == 98)
        return AIAction_PressJumpButton;
    else if constexpr (Row == 125)
        return AIAction_SetHoverPhase;
    else if constexpr (Row == 52)
        return AIAction_GrabVictim;
    else if constexpr (Row == 49)
        return AIAction_EngageOpponent;
    else if constexpr (Row == 50)
        return AIAction_ShootAtOpponent;
    else if constexpr (Row == 51)
        return AIAction_EngageObject;
    else if constexpr (Row == 106)
        return AIAction_FollowDirection;
    else if constexpr (Row == 53)
        return AIAction_EatVictim;
    else if constexpr (Row == 54)
        return AIAction_ReleaseVictim;
    else if constexpr (Row == 100)
        return AIAction_Backflip;
    else if constexpr (Row == 112)
        return AIAction_Launch;
    else if constexpr (Row == 190)
        return AIAction_PullLever;
    else if constexpr (Row == 394)
        return AIAction_StartParachuting;
    else if constexpr (Row == 365)
        return HubAction_CreatureSpecialAttach;
    else if constexpr (Row == 366)
        return HubAction_CreatureDockingArea;
    else if constexpr (Row == 367)
        return HubAction_CreatureTrackingPosMgr;
    else if constexpr (Row == 368)
        return HubAction_TakeOverObj;
    else if constexpr (Row == 369)
        return WanderSplines_ActionFollowSpline;
    else if constexpr (Row == 370)
        return HubAction_ProcCratePurchase;
    else if constexpr (Row == 371)
        return AIGameAct_SetCrateMessageLanded;
    else if constexpr (Row == 372)
        return HubAction_SetTimeBase;
    else if constexpr (Row == 373)
        return HubAction_ActivateChar;
    else if constexpr (Row == 374)
        return BusStops_ActionBusStop;
    else if constexpr (Row == 375)
        return BusStops_ActionGotoArea;
    else if constexpr (Row == 376)
        return AIGameAct_AddPurchase;
    else if constexpr (Row == 377)
        return HubAction_TriggerAutoSave;
    else if constexpr (Row == 0)
        return AIAction_Activate;
    else if constexpr (Row == 1)
        return AIAction_DeActivate;
    else if constexpr (Row == 2)
        return AIAction_LastPartyActivate;
    else if constexpr (Row == 3)
        return AIAction_WhipTie;
    else if constexpr (Row == 4)
        return AIAction_ActivatePlayer;
    else if constexpr (Row == 5)
        return AIAction_DeActivatePlayer;
    else if constexpr (Row == 46)
        return AIAction_SetStateArea;
    else if constexpr (Row == 57)
        return AIAction_SetDeActivated;
    else if constexpr (Row == 74)
        return AIAction_SetScriptState;
    else if constexpr (Row == 75)
        return AIAction_SetAIOverrideControl;
    else if constexpr (Row == 102)
        return AIAction_AddToSet;
    // Three pairs of names share one function: the second row of each runs
    // the first's.
    else if constexpr (Row == 41 || Row == 185 || Row == 232)
        return AIActionRowFn<Row - 1>();
    else if constexpr (Row == 45)
        return AIAction_SetSide;
    else if constexpr (Row == 72)
        return AIAction_Kill;
    else if constexpr (Row == 363)
        return AIAction_SetCollected;
    else if constexpr (Row == 364)
        return AIAction_BusStopInitMaxPartySize;
    else if constexpr (Row == 430)
        return AIAction_EnableCollectionManager;
    else if constexpr (Row == 431)
        return AIAction_HubFixupPlayers;
    else if constexpr (Row == 432)
        return AIAction_LevelFixupPlayers;
    else if constexpr (Row == 433)
        return AIAction_LevelSwitchPlayers;
    else if constexpr (Row == 434)
        return AIAction_ClearCollectionQue;
    else if constexpr (Row == 435)
        return AIAction_HUBSetMainChars;
    else if constexpr (Row == 436)
        return AIAction_HUBSetCurrentChars;
    else if constexpr (Row == 437)
        return AIAction_ShowContentUnlockedMenu;
    else if constexpr (Row == 109)
        return AIAction_CreateCreatures;
    else if constexpr (Row == 111)
        return AIAction_CreateSplineCreatures;
    else if constexpr (Row == 291)
        return AIAction_CreateRailCreature;
    // The movement tuning rows (MoveTuneActions.h).
    else if constexpr (Row == 103)
        return AIAction_SetSpline;
    else if constexpr (Row == 110)
        return AIAction_SelectRandomSpline;
    else if constexpr (Row == 113)
        return AIAction_SetCurrentSpeed;
    else if constexpr (Row == 114)
        return AIAction_SetRunSpeed;
    else if constexpr (Row == 115)
        return AIAction_SetWalkSpeed;
    else if constexpr (Row == 116)
        return AIAction_SetMaxYRotSeek;
    else if constexpr (Row == 126)
        return AIAction_UseCurrentSpeed;
    else if constexpr (Row == 127)
        return AIAction_SetMaxMovementRange;
    else if constexpr (Row == 128)
        return AIAction_SetDefaultMovementRange;
    else if constexpr (Row == 129)
        return AIAction_SetGravityHeight;
    else if constexpr (Row == 228)
        return AIAction_SetScaleOverride;
    // The locator, route and snap rows (LocatorActions.h).
    else if constexpr (Row == 9)
        return AIAction_SnapToLocator;
    else if constexpr (Row == 10)
        return AIAction_SetLocator;
    else if constexpr (Row == 11)
        return AIAction_SetLocatorSet;
    else if constexpr (Row == 12)
        return AIAction_SnapToOrigin;
    else if constexpr (Row == 17)
        return AIAction_SnapToPosition;
    else if constexpr (Row == 18)
        return AIAction_SnapToSockPosition;
    else if constexpr (Row == 76)
        return AIAction_SetLastSafePathPos;
    else if constexpr (Row == 334)
        return AIAction_UpdatePathInfo;
    else if constexpr (Row == 361)
        return AIAction_SwitchToLocatorPath;
    // The movement, locator-set and race rows (MoveActions.h,
    // LocatorSetActions.h).
    else if constexpr (Row == 177)
        return AIAction_MoveForward;
    else if constexpr (Row == 176)
        return AIAction_FaceDirection;
    else if constexpr (Row == 307)
        return AIAction_TurnToFaceOpponent;
    else if constexpr (Row == 249)
        return AIAction_FaceGizmo;
    else if constexpr (Row == 317)
        return AIAction_GoToGizmo;
    else if constexpr (Row == 445)
        return AIAction_StorePos;
    else if constexpr (Row == 446)
        return AIAction_GoToStoredPos;
    else if constexpr (Row == 201)
        return AIAction_MoveAwayFromNearestVehicle;
    else if constexpr (Row == 246)
        return AIAction_CircleLocator;
    else if constexpr (Row == 174)
        return AIAction_FollowCharacter;
    else if constexpr (Row == 233)
        return AIAction_WalkBackwards;
    else if constexpr (Row == 197)
        return AIAction_ReleaseLocator;
    else if constexpr (Row == 198)
        return AIAction_AssignLocator;
    else if constexpr (Row == 199)
        return AIAction_GetLocatorFromSet;
    else if constexpr (Row == 424)
        return AIAction_FollowRaceLocSet;
    else if constexpr (Row == 257)
        return AIAction_RaceOpponent;
    else if constexpr (Row == 192)
        return AIAction_UseGrapple;
    else if constexpr (Row == 320)
        return AIAction_ZipDown;
    // The task, fly-off, light-beam and landing rows (TaskActions.h).
    else if constexpr (Row == 413)
        return AIAction_GoToCurrentTaskWaypoint;
    else if constexpr (Row == 414)
        return AIAction_ShowNavigationIcon;
    else if constexpr (Row == 416)
        return AIAction_CompleteTask;
    else if constexpr (Row == 396)
        return AIAction_FlyOffScreen;
    else if constexpr (Row == 354)
        return AIAction_UseLightBeam;
    else if constexpr (Row == 395)
        return AIAction_StartLanding;
    // The switch family and the behaviour, value and hit-point actions.
    else if constexpr (SwitchActions_Index(kAIActionRows[Row].name) >= 0)
        return SwitchAction<SwitchActions_Index(kAIActionRows[Row].name)>;
    else if constexpr (BehaviourActions_Index(kAIActionRows[Row].name) >= 0)
        return kBehaviourActionRows[BehaviourActions_Index(kAIActionRows[Row].name)].fn;
    // The camera, scene, hint and sound rows.
    else if constexpr (CameraActions_Index(kAIActionRows[Row].name) >= 0)
        return kCameraActionRows[CameraActions_Index(kAIActionRows[Row].name)].fn;
    else if constexpr (FacingActions_Index(kAIActionRows[Row].name) >= 0)
        return kFacingActionRows[FacingActions_Index(kAIActionRows[Row].name)].fn;
    else if constexpr (SoundActions_Index(kAIActionRows[Row].name) >= 0)
        return kSoundActionRows[SoundActions_Index(kAIActionRows[Row].name)].fn;
    // The combat, take-over, rider and vehicle rows.
    else if constexpr (HitActions_Index(kAIActionRows[Row].name) >= 0)
        return kHitActionRows[HitActions_Index(kAIActionRows[Row].name)].fn;
    else if constexpr (TakeOverActions_Index(kAIActionRows[Row].name) >= 0)
        return kTakeOverActionRows[TakeOverActions_Index(kAIActionRows[Row].name)].fn;
    else if constexpr (VehicleActions_Index(kAIActionRows[Row].name) >= 0)
        return kVehicleActionRows[VehicleActions_Index(kAIActionRows[Row].name)].fn;
    // The arcade AI's team rows and the gizmo, door and route rows.
    else if constexpr (TeamGoalActions_Index(kAIActionRows[Row].name) >= 0)
        return kTeamGoalActionRows[TeamGoalActions_Index(kAIActionRows[Row].name)].fn;
    else if constexpr (GizmoDoorActions_Index(kAIActionRows[Row].name) >= 0)
        return kGizmoDoorActionRows[GizmoDoorActions_Index(kAIActionRows[Row].name)].fn;
    else if constexpr (PathCnxActions_Index(kAIActionRows[Row].name) >= 0)
        return kPathCnxActionRows[PathCnxActions_Index(kAIActionRows[Row].name)].fn;
    // The door, level object and level flow rows.
    else if constexpr (DoorLevelActions_Index(kAIActionRows[Row].name) >= 0)
        return kDoorLevelActionRows[DoorLevelActions_Index(kAIActionRows[Row].name)].fn;
    else if constexpr (LevelObjectActions_Index(kAIActionRows[Row].name) >= 0)
        return kLevelObjectActionRows[LevelObjectActions_Index(kAIActionRows[Row].name)].fn;
    else if constexpr (LevelFlowActions_Index(kAIActionRows[Row].name) >= 0)
        return kLevelFlowActionRows[LevelFlowActions_Index(kAIActionRows[Row].name)].fn;
    else if constexpr (Row == 362)
        return AIGameAct_ProcCharacterPurchase;
    // The thrown part, missile and debris rows (MissileActions.h).
    else if constexpr (MissileActions_Index(kAIActionRows[Row].name) >= 0)
        return kMissileActionRows[MissileActions_Index(kAIActionRows[Row].name)].fn;
    // The bug swarm and hub guide rows (BugActions.h).
    else if constexpr (BugActions_Index(kAIActionRows[Row].name) >= 0)
        return kBugActionRows[BugActions_Index(kAIActionRows[Row].name)].fn;
    // The pickup, torpedo, balloon and ride rows (PickupRideActions.h).
    else if constexpr (PickupRideActions_Index(kAIActionRows[Row].name) >= 0)
        return kPickupRideActionRows[PickupRideActions_Index(kAIActionRows[Row].name)].fn;
    // The scripted animation and obstacle rows (AnimObstacleActions.h).
    else if constexpr (AnimObstacleActions_Index(kAIActionRows[Row].name) >= 0)
        return kAnimObstacleActionRows[AnimObstacleActions_Index(kAIActionRows[Row].name)].fn;
    // The gizmo-use rows (GizmoUseActions.h).
    else if constexpr (GizmoUseActions_Index(kAIActionRows[Row].name) >= 0)
        return kGizmoUseActionRows[GizmoUseActions_Index(kAIActionRows[Row].name)].fn;
    // The wait, big-jump and formation rows (WaitJumpActions.h).
    else if constexpr (WaitJumpActions_Index(kAIActionRows[Row].name) >= 0)
        return kWaitJumpActionRows[WaitJumpActions_Index(kAIActionRows[Row].name)].fn;
    // The magic, take-over, cycle, ammo, painting and blow-up rows
    // (MagicActions.h) and the light-beam operator (LightBeamActions.h).
    else if constexpr (MagicActions_Index(kAIActionRows[Row].name) >= 0)
        return kMagicActionRows[MagicActions_Index(kAIActionRows[Row].name)].fn;
    else if constexpr (Row == 353)
        return AIAction_TurnLightBeam;
    // The item, carrying and super-carry rows (ItemActions.h).
    else if constexpr (ItemActions_Index(kAIActionRows[Row].name) >= 0)
        return kItemActionRows[ItemActions_Index(kAIActionRows[Row].name)].fn;
    else
        static_assert(AIActionTable_rowUnbuilt<Row>, "every row runs its own action");
}

// Takes the row numbers as a parameter pack because AIActionRowFn needs its row as a template
// argument, which an ordinary loop variable cannot be. The array is one longer than the list to
// hold the closing entry: the rows 0 to 452 make 453 actions and 454 entries. Anything that walks
// the table by count has to use kAIGameActionRows and not the array's size, or it will also visit
// the closing entry, whose name and function are null.
template <std::size_t... Rows>
constexpr std::array<AIScriptActionDef, kAIGameActionRows + 1> AIActionTableBuild(
    std::index_sequence<Rows...>) {
    // The pack expands in ascending order, so entry n of the result is row n of the list. For row
    // 0 this writes "Activate", AIAction_Activate and 1; for row 175 "FollowPlayer",
    // AIAction_FollowPlayer and 0. The three values are matched to the fields of AIScriptActionDef
    // by position, so a change to the order of those fields has to be followed here and in the
    // closing entry. That entry comes after the expansion and so stays last however many rows
    // there are. The outer braces belong to std::array, the next ones to the array inside it.
    return {
        {{kAIActionRows[Rows].name, AIActionRowFn<int32_t(Rows)>(), kAIActionRows[Rows].flag}...,
         {nullptr, nullptr, 0}}};
}

// The sequence supplies the numbers from 0 to kAIGameActionRows - 1. As this is a constant, every
// row's function has to be chosen while compiling; this is the place that makes the compiler go
// through the chain for each row, and so where a name without an action stops the build. It also
// means that the family look-ups and the rows they lead to must themselves be usable in constant
// expressions. It is kept apart from the writable table so that the initial contents remain
// available after entries have been changed.
constexpr std::array<AIScriptActionDef, kAIGameActionRows + 1> kAIActionTableStart =
    AIActionTableBuild(std::make_index_sequence<kAIGameActionRows>());

}  // namespace

// The working copy, which is not const, so its entries can be changed while the program runs. With
// constinit the build fails if the table cannot be filled before any code starts, and so the
// initialiser of a global in another source file can read it without depending on the order in
// which files are initialised. Changes made here do not reach the start copy. The names are
// pointers to string literals, shared by both copies and valid for the whole run.
constinit std::array<AIScriptActionDef, kAIGameActionRows + 1> AIGame_Actions = kAIActionTableStart;

// Assigns the whole array, so names, functions and flags all return to their built values, the
// closing entry included, whichever of them a test has changed. The storage stays the same: a
// pointer into the table taken earlier remains valid and shows the restored entry. Only the table
// is restored; state held by the actions themselves is not touched, so a test that has run some of
// them needs their own resets as well.
void AIActionTableResetForTests() { AIGame_Actions = kAIActionTableStart; }
