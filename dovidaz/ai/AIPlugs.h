// What the AI navigation and scripting code asks of the game, and the
// library-wide switches the game sets at start-up.
//
// The AI code knows nothing of the game's characters, objects and rules: it
// asks through the host hooks below, one global function pointer each, null
// until the game sets it through its own setter. Every caller copes with a
// null hook. The types the hooks pass are the game's own records, opaque
// here: a body is a character record (GameObject), a thing the game object
// that owns it (void*), a creature the creature's AI record (AICreature),
// the AI system the level's AISys.
//
// Also here: the settings (each with its initial value), two random ranges
// and the named value pools.
#pragma once

#include "davade/qocore/qolist.h"

#include <cstdint>

struct GameObject;    // the game's character record, opaque here
struct AICreature;    // a creature's AI record
struct AISys;         // the level's AI system
struct AIScript;      // a compiled AI script
struct AIScriptInst;  // a creature's script instance
struct QoCamera;
struct QoScene;
struct QoVec;
class PholmWorld;

// ---------------------------------------------------------------------------
// Host hooks

using AIHostBodyTestFn = bool (*)(GameObject* body);
using AIHostThingTestFn = bool (*)(void* thing);
using AIHostTakeOverMovementFn = bool (*)(AICreature* creature, GameObject* body, void* argument);
using AIHostTakeOverDispatchFn = bool (*)(AISys* sys, AICreature* creature, GameObject* body);
using AIHostKeepNodeObjectFn = bool (*)(AISys* sys, void* object);
using AIHostFormationStepFn = float (*)(GameObject* leader);
using AIHostResolveSymbolFn = bool (*)(AIScript* script, AICreature* creature, const char* symbol,
                                       float* value);
using AIHostCharacterWordFn = bool (*)(const char* word, const char* creatureName);
using AIHostActionStartFn = void (*)(AISys* sys, AICreature* creature, AIScriptInst* instance);
using AIHostFindCharacterFn = GameObject* (*)(AISys* sys, const char* name);
using AIHostCreatureOriginFn = const QoVec* (*)(AISys* sys, AICreature* creature);
using AIHostGetCharacterFn = GameObject* (*)(int32_t id);
// Called while the level's AI data file is still open, after the AI
// sections: the game reads its own data that follows from the arena.
using AIHostAfterAIDataLoadFn = void (*)(AISys* sys, int32_t fileVersion, QoScene* scene,
                                         uintptr_t* cursor, uintptr_t end);
using AIHostTypeFloatFn = float (*)(int32_t characterType);
using AIHostKindMaskByNameFn = uint32_t (*)(const char* groupName);
using AIHostKindNameFn = const char* (*)(int32_t kind);
using AIHostKindTypeFn = int32_t (*)(int32_t kind);
using AIHostTypeByNameFn = int32_t (*)(const char* typeName);
using AIHostTypeNameFn = const char* (*)(int32_t type);
using AIHostResetBodyFn = void (*)(GameObject* body);
// x and z by reference (the game may move them); a tile class 1 to 4.
using AIHostGroundQueryFn = int32_t (*)(float& x, float& z);
using AIHostMoveBodyFn = bool (*)(GameObject* body, const QoVec* point);
using AIHostPointBlockedFn = bool (*)(const QoVec* point, float radius);
using AIHostLinkedThingFn = void* (*)(void* thing);
using AIHostProbeScaleFn = float (*)(void* thing);
using AIHostProbePointFn = bool (*)(void* thing, QoVec* point);
using AIHostNotifyFn = void (*)(void* linkedThing, void* obstacle, float* radius, float* size);
using AIHostNotify2Fn = void (*)(AISys* sys);
using AIHostObjectByIndexFn = void* (*)(int32_t index);
using AIHostFlagTestFn = bool (*)(void* record);
using AIHostReservedFn = void (*)();
// The word filter of the movement commands: a move-mode word the game
// knows writes its mode into *mode and answers true.
using AIHostMoveModeWordFn = bool (*)(const char* word, uint8_t* mode);
// The carried-item name of a character type's column (0 to 4, -1 none);
// the inverse is the AI system's item callback (AISys_SetItemCallback).
using AIHostTypeItemNameFn = const char* (*)(int32_t characterType, int32_t column);
// The route-link rules: a pair of link tests (may the creature take the
// link now, may it enter it), and the link's condition test.
using AIHostLinkTestFn = bool (*)(AISys* sys, AICreature* creature, const void* link);
using AIHostLinkConditionFn = int32_t (*)(AISys* sys, AICreature* creature, const void* link);
// A route layer's link-kind name (length bytes, not terminated) → its bit
// number; a number above 63 stands for a kind the game does not know.
using AIHostLinkFlagBitFn = int32_t (*)(const char* name, int32_t length);
// A fact about the character that owns a creature: its player slot (255
// none), its on-ground flags, its character type.
using AIHostOwnerIntFn = int32_t (*)(GameObject* character);

extern AIHostBodyTestFn AIHost_MovesFreely;
extern AIHostThingTestFn AIHost_OnSpecialGround;
extern AIHostTakeOverMovementFn AIHost_TakeOverMovement;
extern AIHostTakeOverDispatchFn AIHost_TakeOverDispatch;
extern AIHostBodyTestFn AIHost_MayTakeOver;
// True for a character under a player's control (the route search then
// looks past its current link); null: never.
extern AIHostBodyTestFn AIHost_PlayerControlled;
extern AIHostKeepNodeObjectFn AIHost_KeepNodeObject;
extern AIHostFormationStepFn AIHost_FormationStep;
extern AIHostResolveSymbolFn AIHost_ResolveSymbol;
extern AIHostCharacterWordFn AIHost_CharacterWord;
extern AIHostActionStartFn AIHost_ActionStart;
extern AIHostFindCharacterFn AIHost_FindCharacter;
extern AIHostCreatureOriginFn AIHost_CreatureOrigin;
extern AIHostGetCharacterFn AIHost_GetCharacter;
extern AIHostAfterAIDataLoadFn AIHost_AfterAIDataLoad;
extern AIHostTypeFloatFn AIHost_DefaultViewDistance;
extern AIHostTypeFloatFn AIHost_DefaultHearDistance;
extern AIHostTypeFloatFn AIHost_DefaultMaxViewHeight;
extern AIHostTypeFloatFn AIHost_DefaultMinViewHeight;
extern AIHostKindMaskByNameFn AIHost_KindMaskByName;
extern AIHostKindMaskByNameFn AIHost_KindMaskByName2;
extern AIHostKindNameFn AIHost_KindName;
extern AIHostKindNameFn AIHost_KindName2;
extern AIHostKindTypeFn AIHost_KindType;
extern AIHostTypeByNameFn AIHost_TypeByName;
extern AIHostTypeNameFn AIHost_TypeName;
extern AIHostResetBodyFn AIHost_ResetBody;
extern AIHostThingTestFn AIHost_IsDisabled;
extern AIHostGroundQueryFn AIHost_GroundQuery;
extern AIHostBodyTestFn AIHost_BodyTest;
extern AIHostMoveBodyFn AIHost_ForceMoveTo;
extern AIHostMoveBodyFn AIHost_Teleport;
extern AIHostPointBlockedFn AIHost_PointBlocked;
extern AIHostLinkedThingFn AIHost_LinkedThing;
extern AIHostLinkedThingFn AIHost_LinkedThing2;
extern AIHostLinkedThingFn AIHost_LinkedThing3;
extern AIHostProbeScaleFn AIHost_ProbeScale;
extern AIHostProbePointFn AIHost_ProbePoint;
extern AIHostThingTestFn AIHost_ProbeFar;
extern AIHostBodyTestFn AIHost_InSpecialState;
extern AIHostNotifyFn AIHost_Notify;
extern AIHostNotify2Fn AIHost_Notify2;
extern AIHostObjectByIndexFn AIHost_ObjectByIndex;
extern AIHostFlagTestFn AIHost_FlagTest;
extern AIHostReservedFn AIHost_Reserved;
extern AIHostMoveModeWordFn AIHost_MoveModeWord;
extern AIHostTypeItemNameFn AIHost_TypeItemName;
extern AIHostLinkTestFn AIHost_LinkTakeTest;
extern AIHostLinkTestFn AIHost_LinkEnterTest;
extern AIHostLinkConditionFn AIHost_LinkCondition;
extern AIHostLinkFlagBitFn AIHost_LinkFlagBit;
// Without them a creature's owner has no player slot (255), stands on
// ground (1) and is of type 0.
extern AIHostOwnerIntFn AIHost_PlayerSlot;
extern AIHostOwnerIntFn AIHost_OnGround;
extern AIHostOwnerIntFn AIHost_CharacterType;

void AIHost_SetMovesFreely(AIHostBodyTestFn fn);
void AIHost_SetOnSpecialGround(AIHostThingTestFn fn);
void AIHost_SetTakeOverMovement(AIHostTakeOverMovementFn fn);
void AIHost_SetTakeOverDispatch(AIHostTakeOverDispatchFn fn);
void AIHost_SetMayTakeOver(AIHostBodyTestFn fn);
void AIHost_SetPlayerControlled(AIHostBodyTestFn fn);
void AIHost_SetKeepNodeObject(AIHostKeepNodeObjectFn fn);
void AIHost_SetFormationStep(AIHostFormationStepFn fn);
void AIHost_SetResolveSymbol(AIHostResolveSymbolFn fn);
void AIHost_SetCharacterWord(AIHostCharacterWordFn fn);
void AIHost_SetActionStart(AIHostActionStartFn fn);
void AIHost_SetFindCharacter(AIHostFindCharacterFn fn);
void AIHost_SetCreatureOrigin(AIHostCreatureOriginFn fn);
void AIHost_SetGetCharacter(AIHostGetCharacterFn fn);
void AIHost_SetAfterAIDataLoad(AIHostAfterAIDataLoadFn fn);
void AIHost_SetDefaultViewDistance(AIHostTypeFloatFn fn);
void AIHost_SetDefaultHearDistance(AIHostTypeFloatFn fn);
void AIHost_SetDefaultMaxViewHeight(AIHostTypeFloatFn fn);
void AIHost_SetDefaultMinViewHeight(AIHostTypeFloatFn fn);
// Sets AIHost_KindMaskByName and AIHost_KindMaskByName2.
void AIHost_SetKindMaskByName(AIHostKindMaskByNameFn fn);
// Sets AIHost_KindMaskByName2 alone.
void AIHost_SetKindMaskByName2(AIHostKindMaskByNameFn fn);
// Sets AIHost_KindName and AIHost_KindName2.
void AIHost_SetKindName(AIHostKindNameFn fn);
// Sets AIHost_KindName2 alone.
void AIHost_SetKindName2(AIHostKindNameFn fn);
void AIHost_SetKindType(AIHostKindTypeFn fn);
void AIHost_SetTypeByName(AIHostTypeByNameFn fn);
void AIHost_SetTypeName(AIHostTypeNameFn fn);
void AIHost_SetResetBody(AIHostResetBodyFn fn);
void AIHost_SetIsDisabled(AIHostThingTestFn fn);
void AIHost_SetGroundQuery(AIHostGroundQueryFn fn);
void AIHost_SetBodyTest(AIHostBodyTestFn fn);
void AIHost_SetForceMoveTo(AIHostMoveBodyFn fn);
void AIHost_SetTeleport(AIHostMoveBodyFn fn);
void AIHost_SetPointBlocked(AIHostPointBlockedFn fn);
void AIHost_SetLinkedThing(AIHostLinkedThingFn fn);
void AIHost_SetLinkedThing2(AIHostLinkedThingFn fn);
void AIHost_SetLinkedThing3(AIHostLinkedThingFn fn);
void AIHost_SetProbeScale(AIHostProbeScaleFn fn);
void AIHost_SetProbePoint(AIHostProbePointFn fn);
void AIHost_SetProbeFar(AIHostThingTestFn fn);
void AIHost_SetInSpecialState(AIHostBodyTestFn fn);
void AIHost_SetNotify(AIHostNotifyFn fn);
void AIHost_SetNotify2(AIHostNotify2Fn fn);
void AIHost_SetObjectByIndex(AIHostObjectByIndexFn fn);
void AIHost_SetFlagTest(AIHostFlagTestFn fn);
void AIHost_SetReserved(AIHostReservedFn fn);
void AIHost_SetMoveModeWord(AIHostMoveModeWordFn fn);
void AIHost_SetTypeItemName(AIHostTypeItemNameFn fn);
// Sets the pair of link tests together.
void AIHost_SetLinkTests(AIHostLinkTestFn take, AIHostLinkTestFn enter);
void AIHost_SetLinkCondition(AIHostLinkConditionFn fn);
void AIHost_SetLinkFlagBit(AIHostLinkFlagBitFn fn);
void AIHost_SetOwnerFacts(AIHostOwnerIntFn playerSlot, AIHostOwnerIntFn onGround,
                          AIHostOwnerIntFn characterType);

// ---------------------------------------------------------------------------
// Settings

// Read the AI scripts from "ai.pak" (on at start).
void AIScript_SetUsePak(bool on);
bool AIScript_GetUsePak();
// The platform test's switch (on at start).
void AIScript_SetHiResPlatform(bool on);
bool AIScript_GetHiResPlatform();
// Half height of added AI obstacles (0.2 at start).
void AIObstacle_SetHalfHeight(float halfHeight);
float AIObstacle_GetHalfHeight();
// The script compiler's mode word: 0, 1 or 2 (0 at start); other values
// leave it as it is.
void AIScript_SetMode(int32_t mode);
int32_t AIScript_GetMode();
// The AI thread mode word (0 at start; 2 once the AI thread runs).
void AIThread_SetMode(int32_t mode);
int32_t AIThread_GetMode();
// The physics world the AI ground queries use when the level has no
// physics manager to ask (null at start).
void AI_SetPhysicsWorld(PholmWorld* world);
PholmWorld* AI_GetPhysicsWorld();

// The prefix of the level AI files' paths (the "%s" before "Levels"), set
// once by the game at start-up; empty (the working folder) at start. At
// most kAIDataRootSize - 1 characters are kept (a longer root is cut); null
// gives the empty root.
constexpr int32_t kAIDataRootSize = 256;
void AI_SetDataRoot(const char* root);
const char* AI_GetDataRoot();

// The camera whose view the steering's visibility tests use (the game's
// main camera; null at start: every creature counts as unseen).
void AI_SetViewCamera(const QoCamera* camera);
const QoCamera* AI_GetViewCamera();

// ---------------------------------------------------------------------------
// Random ranges (the engine's generator, QoRandFloat)

// a + r * (b - a + 0.1), clamped into [a, b]; ends given as b < a are
// swapped first.
float RandFloatRange(float a, float b);
// a + floor(r * (b - a + 1)), clamped into [a, b]; ends given as b < a
// are swapped first.
int32_t RandIntRange(int32_t a, int32_t b);

// ---------------------------------------------------------------------------
// Named value pools: n records of a named float, each either on the used
// list or on the free list. Names hold at most 31 characters: a longer name
// is cut to its first 31 (so names that differ only further on share a
// record). Names are compared ignoring case.

constexpr int32_t kAINamedValueNameSize = 32;

struct AINamedValue : CSListLink<AINamedValue> {
    char name[kAINamedValueNameSize];  // empty while the record is free
    int32_t hash;                      // QoStrHash of name
    float value;
};

struct AINamedPool {
    CSListHeader<AINamedValue> used;
    CSListHeader<AINamedValue> free;
    AINamedValue* records;
    int32_t count;
};

// A pool of count records taken from the arena, all free; null (the cursor
// unchanged) when count is not positive or the arena is too small.
AINamedPool* AINamedPool_Create(uintptr_t* cursor, uintptr_t end, int32_t count);
// Zeroes every record and puts it on the free list.
void AINamedPool_Clear(AINamedPool* pool);
// The given record when not null; else the used record of that name; else a
// free record moved to the used list with that name and value 0; null when
// none is free or the name is null or empty.
AINamedValue* AINamedPool_FindOrAdd(AINamedPool* pool, const char* name, AINamedValue* record);
// Zeroes a used record of the pool and puts it back on the free list; false
// (nothing changed) for a record that is not one of the pool's used ones.
bool AINamedPool_Release(AINamedPool* pool, AINamedValue* record);
// Releases the used record of that name; false when there is none.
bool AINamedPool_ReleaseByName(AINamedPool* pool, const char* name);
// Sets the value of every used record to 0.
void AINamedPool_ResetValues(AINamedPool* pool);
// The used records, oldest first: AINamedPool_First, then record->Next().
AINamedValue* AINamedPool_First(const AINamedPool* pool);

// Clears every hook and restores every setting's initial value.
void AIPlugsResetForTests();
