// The game's conditions on characters: the creature's own character, its
// opponent, the two players' characters, the party and every character of
// the level. Each test has the condition table's signature and reads the
// records without changing them; the parse functions run once when a
// script links. Unless a row says otherwise a test answers 0 when the
// creature, the character it needs or its parse result is missing, and a
// distance 1e9 when there is nothing to measure.
//
// The rows that name a character (the "named, else own" rows) read the
// character their argument named at link time; without an argument they
// read the creature's own character.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/ai/AIScript.h"

#include <cstdint>

struct AICreature;
struct AISys;
struct GameObject;

// A distance with nothing to measure.
constexpr float kAICondFar = 1e9f;

// ---------------------------------------------------------------------------
// Small questions the rows share

// The creature's own character (null without a creature).
GameObject* AICond_Own(AICreature* creature);
// The creature's opponent's character (null none).
GameObject* AICond_Opponent(AICreature* creature);
// The current characters of player 1 and player 2 (either may be null).
GameObject* AICond_Player(int32_t player);
// In play: in use and present; alive: in play and not dying.
bool AICond_InPlay(const GameObject* character);
bool AICond_Alive(const GameObject* character);
bool AICond_OnGround(const GameObject* character);
bool AICond_InState(const GameObject* character, int32_t stateId);
// Controls or is controlled through a take-over and is not the controlled
// one ("BeenTakenOver").
bool AICond_TakingOver(const GameObject* character);
// A boolean answer.
inline float AICond_Flag(bool on) { return on ? 1.0f : 0.0f; }
// The character a "named, else own" row reads: the named one (null when the
// name was not found), else (no argument) own.
GameObject* AICond_NamedElseOwn(AICreature* creature, const char* text, AIScriptArg arg);
// On ground, with both the body under its feet and the body it stands on
// being that body (a body id as CharMotion_BodyId makes them; -1 never).
bool AICond_OnBody(const GameObject* character, int32_t body);
// Present, not dying, in "Ledge" and holding a ledge: the parsed one, any
// without an argument, none when the argument named no ledge.
bool AICond_OnLedge(const GameObject* character, const char* text, AIScriptArg ledge);
// Centre to centre; in XZ.
float AICond_Distance(const GameObject* a, const GameObject* b);
float AICond_DistanceXZ(const GameObject* a, const GameObject* b);

// ---------------------------------------------------------------------------
// Parses of the character rows

// "BeenHitBy": "PLAYER" 4, "AI" 2, "BADDY" 16, "GOODY" 8, "NEUTRAL" 32,
// anything else 0.
AIScriptArg AICond_ParseHitterKind(AISys* sys, const char* text, AIScript* script);
// "InLayer", "OpponentInLayer": "WATER" 1, "MUDKILL" and "HAZARD" 6, else 0.
AIScriptArg AICond_ParseLayer(AISys* sys, const char* text, AIScript* script);
// "Side": "baddy"/"baddie" -1, "goody"/"goodie" 1, "goodybaddy"/
// "goodiebaddie" 2, else 0.
AIScriptArg AICond_ParseSide(AISys* sys, const char* text, AIScript* script);
// "IsSetAlive", "NumInSetAlive": "myset" -1, 1 to 32 that set, else 0.
AIScriptArg AICond_ParseSet(AISys* sys, const char* text, AIScript* script);
// "HasAbility": "Hazard", "Security", "HighJump", "Glide" as 1 to 4, else 0.
AIScriptArg AICond_ParseAbility(AISys* sys, const char* text, AIScript* script);
// "HasAnim": "BACKFLIP" 1, "GLIDE" 2, else 0.
AIScriptArg AICond_ParseAnimWord(AISys* sys, const char* text, AIScript* script);
// "TakenOver" and its kin: "Opponent", "TakeoverTarget", else a character
// name.
AIScriptArg AICond_ParseTakeOverWho(AISys* sys, const char* text, AIScript* script);
// "CollidingWithObject": "Player", "PlayerTakenOver=" and a type name, else
// a character name.
AIScriptArg AICond_ParseCollideWith(AISys* sys, const char* text, AIScript* script);
// "IsContextAnimationFinished": the character named after "character=".
AIScriptArg AICond_ParseCharKey(AISys* sys, const char* text, AIScript* script);
// "AnimationPlaying": the anim named after "action=" (CharAnim_FindIdByName),
// -1 when absent.
AIScriptArg AICond_ParseActionAnim(AISys* sys, const char* text, AIScript* script);
// "RespawnLocatorIs": the AI locator of that name (null none).
AIScriptArg AICond_ParseRespawnLocator(AISys* sys, const char* text, AIScript* script);
// "EitherPlayerTakenOver": a type name as the type parse; no text -2.
AIScriptArg AICond_ParseOptionalType(AISys* sys, const char* text, AIScript* script);
// "CharacterTypeExists": "RandomMap" -2, else the type parse.
AIScriptArg AICond_ParseTypeOrRandomMap(AISys* sys, const char* text, AIScript* script);
// "NumBaddies": always 0.
AIScriptArg AICond_ParseNothing(AISys* sys, const char* text, AIScript* script);
// The words of another game variant (house names, transformation words):
// empty tables, so every text parses to 0.
AIScriptArg AICond_ParseOtherVariantWord(AISys* sys, const char* text, AIScript* script);

// ---------------------------------------------------------------------------
// Tests (the condition table's signature)

#define AICOND_TEST(name)                                                              \
    float name(AISys* sys, AIScriptInst* inst, AICreature* creature, const char* text, \
               AIScriptArg arg)

// The creature's own character.
AICOND_TEST(AICond_Active);
AICOND_TEST(AICond_GotGun);
AICOND_TEST(AICond_PrefersBrawling);
AICOND_TEST(AICond_IsAlive);
AICOND_TEST(AICond_IsOnScreen);
AICOND_TEST(AICond_OnGroundTest);
AICOND_TEST(AICond_OnObject);
AICOND_TEST(AICond_OnSameObjectAsPlayer);
AICOND_TEST(AICond_InMud);
AICOND_TEST(AICond_InSwamp);
AICOND_TEST(AICond_InLayer);
AICOND_TEST(AICond_BeenAlerted);
AICOND_TEST(AICond_SpawnCount);
AICOND_TEST(AICond_BehindCamera);
AICOND_TEST(AICond_Blocking);
AICOND_TEST(AICond_BeenHit);
AICOND_TEST(AICond_BeenHitByBoomerang);
AICOND_TEST(AICond_BeenHitByWhip);
AICOND_TEST(AICond_BeenHitByParticles);
AICOND_TEST(AICond_BeenHitBy);
AICOND_TEST(AICond_BeenHitByNamedObj);
AICOND_TEST(AICond_BeenHitByObjType);
AICOND_TEST(AICond_HoverPhase);
AICOND_TEST(AICond_HitPoints);
AICOND_TEST(AICond_XPos);
AICOND_TEST(AICond_YPos);
AICOND_TEST(AICond_ZPos);
AICOND_TEST(AICond_HasAnim);
AICOND_TEST(AICond_Colliding);
AICOND_TEST(AICond_CollidingWithOpponent);
AICOND_TEST(AICond_CollidingWithObject);
AICOND_TEST(AICond_AIOverrideControl);
AICOND_TEST(AICond_IAmA);
AICOND_TEST(AICond_IAmAGoody);
AICOND_TEST(AICond_IAmABaddy);
AICOND_TEST(AICond_IAmANeutral);
AICOND_TEST(AICond_IAmAGoodyBaddy);
AICOND_TEST(AICond_Side);
AICOND_TEST(AICond_IAmAPartyCharacter);
AICOND_TEST(AICond_IAmPlayer2);
AICOND_TEST(AICond_Context);
AICOND_TEST(AICond_InContext);
AICOND_TEST(AICond_TakeOverContext);
AICOND_TEST(AICond_IsSetAlive);
AICOND_TEST(AICond_NumInSetAlive);
AICOND_TEST(AICond_MySet);
AICOND_TEST(AICond_BeenSpawned);
AICOND_TEST(AICond_LastAttackerRange);
AICOND_TEST(AICond_LastAttackerIsActivePlayer);
AICOND_TEST(AICond_TakenOver);
AICOND_TEST(AICond_BeenTakenOver);
AICOND_TEST(AICond_HasCoupledObject);
AICOND_TEST(AICond_CoupledTakenOver);
AICOND_TEST(AICond_CheckCoupled);
AICOND_TEST(AICond_OffScreenTimer);
AICOND_TEST(AICond_GotVictim);
AICOND_TEST(AICond_BurnDamage);
AICOND_TEST(AICond_IAmBeingGreetedDist);
AICOND_TEST(AICond_StoredPosRange);
AICOND_TEST(AICond_HasTakeOverTarget);
AICOND_TEST(AICond_HasTakeOverObject);
AICOND_TEST(AICond_TakeOverRange);
AICOND_TEST(AICond_UnderPlayerControl);
AICOND_TEST(AICond_HeadTurnRestricted);
AICOND_TEST(AICond_BoltsDontGetDeflectedBack);
AICOND_TEST(AICond_AnimSpeedMul);
AICOND_TEST(AICond_BeingTowed);
AICOND_TEST(AICond_InPot);
AICOND_TEST(AICond_PhobiaTriggered);
AICOND_TEST(AICond_ContextAnimDone);
AICOND_TEST(AICond_ContextAnimationFrame);
AICOND_TEST(AICond_AnimationPlaying);
AICOND_TEST(AICond_OnRideObject);
AICOND_TEST(AICond_MonkeyBeenUsed);
AICOND_TEST(AICond_MonkeyHasBanana);
AICOND_TEST(AICond_IAmWoozy);
AICOND_TEST(AICond_ImAGirl);
AICOND_TEST(AICond_HasAbility);
AICOND_TEST(AICond_MindControlled);
AICOND_TEST(AICond_IAmInSpecialMove);
AICOND_TEST(AICond_InBarrel);
AICOND_TEST(AICond_BigJumpComplete);
AICOND_TEST(AICond_CannotReachDestination);
AICOND_TEST(AICond_IAmInvisible);
AICOND_TEST(AICond_NotTaggableSet);
AICOND_TEST(AICond_JumpedFromFlyingMachine);
AICOND_TEST(AICond_CharacterOnLedge);
AICOND_TEST(AICond_OnGrapple);
AICOND_TEST(AICond_OnDynamicGrapple);
AICOND_TEST(AICond_HasValidMyGizmo);
AICOND_TEST(AICond_MyGizmoIsObstacle);
AICOND_TEST(AICond_IsCarryingPlayerItem);
AICOND_TEST(AICond_IsHoldingPlayerItem);
AICOND_TEST(AICond_HasCurrentPlayerItem);
AICOND_TEST(AICond_BusStopPartyCounter);
AICOND_TEST(AICond_IsBusStopCharacter);
AICOND_TEST(AICond_FinishedSpline);
AICOND_TEST(AICond_RespawnLocatorIs);
AICOND_TEST(AICond_IAmBugPitSafe);
AICOND_TEST(AICond_VehicleHasArmour);

// The opponent.
AICOND_TEST(AICond_OpponentIsA);
AICOND_TEST(AICond_OpponentOpposesMe);
AICOND_TEST(AICond_OpponentIsPlayer1);
AICOND_TEST(AICond_OpponentIsPlayer2);
AICOND_TEST(AICond_OpponentIsAThreat);
AICOND_TEST(AICond_OpponentPathPosRange);
AICOND_TEST(AICond_OpponentAdvancing);
AICOND_TEST(AICond_OpponentJustPickedUpWeapon);
AICOND_TEST(AICond_OpponentToStoredPosRange);
AICOND_TEST(AICond_OpponentContext);
AICOND_TEST(AICond_OpponentInLayer);
AICOND_TEST(AICond_OpponentInSpecialMove);
AICOND_TEST(AICond_OpponentAngle);
AICOND_TEST(AICond_OpponentIsAVehicle);
AICOND_TEST(AICond_OpponentToPlayerRange);
AICOND_TEST(AICond_OpponentRangeXZ);
AICOND_TEST(AICond_OpponentRangeY);
AICOND_TEST(AICond_GotOpponentLOS);
AICOND_TEST(AICond_MyTurnToAttack);
AICOND_TEST(AICond_CompareHouse);

// The players.
AICOND_TEST(AICond_PlayerOnGround);
AICOND_TEST(AICond_PlayerOnObject);
AICOND_TEST(AICond_EitherPlayerOnObject);
AICOND_TEST(AICond_EitherPlayerOnLedge);
AICOND_TEST(AICond_PlayerXPos);
AICOND_TEST(AICond_PlayerYPos);
AICOND_TEST(AICond_PlayerZPos);
AICOND_TEST(AICond_PlayerDeflectingPart);
AICOND_TEST(AICond_HelpWithCoupledTakeOver);
AICOND_TEST(AICond_EitherPlayerIs);
AICOND_TEST(AICond_Player1Is);
AICOND_TEST(AICond_Player2Is);
AICOND_TEST(AICond_Player2Active);
AICOND_TEST(AICond_EitherPlayerInContext);
AICOND_TEST(AICond_PlayerCelebrating);
AICOND_TEST(AICond_Player1IsInvisible);
AICOND_TEST(AICond_Player2IsInvisible);
AICOND_TEST(AICond_PlayerTakenOver);
AICOND_TEST(AICond_Player2TakenOver);
AICOND_TEST(AICond_EitherPlayerTakenOver);
AICOND_TEST(AICond_Player1SuperCarrying);
AICOND_TEST(AICond_Player2SuperCarrying);
AICOND_TEST(AICond_Player1InDeepWater);
AICOND_TEST(AICond_Player2InDeepWater);
AICOND_TEST(AICond_PlayerMovingTowards);
AICOND_TEST(AICond_BeingJumpedOnByEitherPlayer);
AICOND_TEST(AICond_EmptyTakeOver);

// The party and every character.
AICOND_TEST(AICond_NumBaddies);
AICOND_TEST(AICond_NumBaddiesThatCanSeePlayers);
AICOND_TEST(AICond_PartyUnderCover);
AICOND_TEST(AICond_NearestPartyRange);
AICOND_TEST(AICond_NearestPartyXZRange);
AICOND_TEST(AICond_NearestPartyRangeToOrigin);
AICOND_TEST(AICond_CharacterRange);
AICOND_TEST(AICond_CharacterExists);
AICOND_TEST(AICond_CharacterTypeExists);
AICOND_TEST(AICond_CharacterPurchased);
AICOND_TEST(AICond_ExtraPartyMember);
AICOND_TEST(AICond_AnyPartyOnRideObject);
AICOND_TEST(AICond_GoopVehicle);
AICOND_TEST(AICond_AlertRange);
AICOND_TEST(AICond_PartyTypeFlagTest);

#undef AICOND_TEST
