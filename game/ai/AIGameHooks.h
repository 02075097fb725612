// The game's answers to the AI module's questions about characters,
// character types, speeds, senses, origins, level objects and graph files:
// the functions AIGame_Register installs in the AI module's host hooks
// (dovidaz/ai/AIPlugs.h), plus the game-side helpers built on them. None
// keeps state of its own; every one accepts null records and then answers
// its none value (null, -1, 255, 0 or false).
//
// Where a hook's slot passes the game's records as untyped pointers the
// function takes them so; a "character" is always a GameObject.
#pragma once

struct AIMoverThingParts;
class Entity;
class SceneObject;

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct AICreature;
struct AISys;
struct GameObject;
struct QoHSpecial;
struct QoScene;

// ---------------------------------------------------------------------------
// The lists the type lookups read

// One entry of the level's list of character types in use; the list ends
// with a type id of -1. At most kAIGameLevelTypes entries are read.
struct AIGameTypeListEntry {
    int16_t typeId;
    int16_t extra;
};
constexpr int32_t kAIGameLevelTypes = 64;
// The index the lookups give for the name "Everyone", and for no match.
constexpr uint32_t kAIGameEveryone = 64;
constexpr uint32_t kAIGameNoType = 255;

// The current level's list (null: none), set by the level load.
extern const AIGameTypeListEntry* AIGame_LevelTypes;
// The game variant's named characters (their names), at most 32; set by the
// variant's set-up (none until then).
constexpr int32_t kAIGameNamedMax = 32;
extern const char* const* AIGame_NamedChars;
extern int32_t AIGame_NamedCount;

// The level's special groups: each a list of special handles. Set by the
// level load (none until then).
struct AIGameSpecialGroup {
    QoHSpecial* members;
    int32_t count;
};
extern AIGameSpecialGroup* AIGame_SpecialGroups;
extern int32_t AIGame_SpecialGroupCount;

// ---------------------------------------------------------------------------
// Type and list lookups (names compared without regard to case)

// "Everyone" 64; else the position of the first level-list entry whose type
// is named so; 255 none.
uint32_t AIGame_FindLevelType(const char* name);
// "Everyone" 64; else the position in the named list; else the level list
// without the entries "Krolin", "Pelwin" and "Glide_Pack": named count +
// position among the kept entries; 255 none.
uint32_t AIGame_FindListedType(const char* name);
// The inverses: null for 255, no list or no such position.
const char* AIGame_LevelTypeName(int32_t index);
const char* AIGame_ListedTypeName(int32_t index);
// The type id of the level-list entry; -1 for 255, no list or past its end.
int32_t AIGame_LevelTypeId(int32_t index);
// The first type of the character list of that name; -1 none.
int32_t AIGame_FindTypeId(const char* name);
// The type's name; null outside the character list.
const char* AIGame_TypeName(int32_t typeId);
// The scene of the type's model in the current level; null none.
QoScene* AIGame_TypeScene(int32_t typeId);
// Column -1 gives "NONE"; a type outside the list or a column outside 0 to
// 4 null; else the name of the item type in that column (null when none).
const char* AIGame_TypeItemName(int32_t typeId, int32_t column);
// "NONE" gives -1; an invalid type or null name 0; else the first column
// whose item is named so; 0 when none is.
int32_t AIGame_FindTypeItem(int32_t typeId, const char* name);

// ---------------------------------------------------------------------------
// Speeds, senses and points

// "RUN" 0, "WALK" 1, "TIPTOE" 2 (any case) into *mode and true; any other
// word false with *mode untouched.
bool AIGame_ParseMoveMode(const char* word, uint8_t* mode);
// The type's run, walk or tiptoe speed by the creature's move mode (0, 1,
// 2), times the frame time; 0 for other modes.
float AIGame_GetMoveSpeed(GameObject* character);
// 1.0 while its action flags hold bit 25; else the larger of its type's run
// and walk speeds.
float AIGame_GetCharTopSpeed(void* character);
float AIGame_TypeViewDistance(int32_t typeId);
float AIGame_TypeHearDistance(int32_t typeId);
float AIGame_TypeMaxViewHeight(int32_t typeId);
float AIGame_TypeMinViewHeight(int32_t typeId);
// The creature's formation point at its spawn locator, computed once and
// kept in the creature; null without a creature or spawn locator.
const QoVec* AIGame_GetOrigin(AISys* sys, AICreature* creature);
bool AIGame_GetCharTopPoint(void* character, QoVec* out);
// Whether the game camera culls the sphere.
bool AIGame_IsSphereOffScreen(const QoVec* point, float radius);
// The builder terrain cell kind under the point (4: none).
int32_t AIGame_BuilderCellAt(float& x, float& z);
// *handle (a QoHSpecial) replaced by the first visible member of its group;
// false for an invalid handle, no group or no visible member.
bool AIGame_NextVisibleSpecial(AISys* sys, void* handle);

// ---------------------------------------------------------------------------
// Characters

GameObject* AIGame_FindCharacter(AISys* sys, const char* name);
// Whether the character answers to the name as AIGame_FindCharacter looks it
// up: its spawn locator's name (a character the AI set-up made) or its
// type's name, without regard to case. False for null.
bool AIGame_CharHasName(AISys* sys, const GameObject* ch, const char* name);
GameObject* AIGame_GetActiveChar(int32_t slot);
void* AIGame_GetCharBody(void* character);
// The first word of the physics body's user record.
void* AIGame_BodyOwner(void* body);
// The creature mover's hooks (dovidaz/ai/NavMover.h). The parts of a
// character's physics body (the linked thing): its collision shape and
// mass; false for no body.
bool AIGame_MoverBodyParts(void* linkedThing, AIMoverThingParts* out);
// The scene object that owns a rigid body (the placed object it was
// attached to); null for other entities and for bodies no object owns.
SceneObject* AIGame_MoverEntityOwner(Entity* entity);
// The take-over partner of the character whose body it is; null otherwise.
void* AIGame_BodyPartner(void* body);
bool AIGame_CharTypeFlag(GameObject* character);
bool AIGame_IsCharBreakable(GameObject* character);
bool AIGame_IsCharFloating(void* character);
bool AIGame_IsCharDeactivated(GameObject* character);
bool AIGame_IsCharBusy(void* character);
void AIGame_JumpAway(GameObject* character);
bool AIGame_MoveCharTo(GameObject* character, const QoVec* point);
bool AIGame_PlaceCharAt(GameObject* character, const QoVec* point);
// Always false (the rescue, when it happens, is its side effect).
bool AIGame_RescueStuckChar(GameObject* character);
void AIGame_Nothing();
// The character that moves for this one: the one it controls, else itself.
GameObject* AIGame_ActingRecord(GameObject* character);
// Its player slot (255 without a player), its on-ground flags and its type
// id: the owner facts the AI module's movement commands ask for.
int32_t AIGame_CharPlayerSlot(GameObject* character);
int32_t AIGame_CharOnGround(GameObject* character);
int32_t AIGame_CharTypeId(GameObject* character);

// ---------------------------------------------------------------------------
// Graph files

// The game block after a graph file's body (at *cursor, below end): a name
// length 1 to 8, that many bytes equal to "ZUBO" without case, a block
// version below 2; then every link flag word of every route is remapped.
// Anything else (or a short block) changes nothing.
void AIGame_CheckGraphFile(AISys* sys, int32_t version, QoScene* scene, uintptr_t* cursor,
                           uintptr_t end);
uint32_t AIGame_RemapLinkFlags(uint32_t flags);

// ---------------------------------------------------------------------------
// Helpers for conditions, actions and gizmos

// The installed find-character hook's answer; null without one.
GameObject* AISys_FindCharByName(AISys* sys, const char* name);
// Where a creature starting at the point would head on the route (or its
// own): the facing record and, when asked, the target point. Nothing is
// written without a system, a start point or a facing record.
void AISys_RouteTargetFrom(AISys* sys, const QoVec* start, const void** facing, QoVec* target,
                           void* route);

void AIGameHooksResetForTests();
