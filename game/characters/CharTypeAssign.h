// Character types put on characters: the per-type tables prepared at boot
// (default records, default names and hooks, the named types, the hooks by
// type class), the type assignment itself with its random mixing of generic
// minifigure parts, the extra instances a character carries (a worn and a
// held model), the rule that picks the model layers drawn, the per-instance
// part overrides, and the model load of a pending type on the job thread.
#pragma once

#include <cstdint>

#include "game/characters/CharTypes.h"

class CharDef;
class CharInst;
struct CharModel;
struct CharTypeData;
struct GameObject;

// ---- Named types --------------------------------------------------------------
// A row of a named-types table: the type's name and where its id goes (-1
// when the level's character list has no such type). Tables end with a null
// name.
struct CharTypeNameRow {
    const char* name;
    int16_t* out;
};
// The types the character code names (-1 none).
extern int16_t CharTypeId_Whip;
extern int16_t CharTypeId_Monkey;
extern int16_t CharTypeId_MonkeyNoHat;
extern int16_t CharTypeId_Minecart;  // the type rail riders are switched to
// The vehicles the context hints name.
extern int16_t CharTypeId_Rickshaw;
extern int16_t CharTypeId_RickshawToD;
extern int16_t CharTypeId_PiaggioPlayer;
extern int16_t CharTypeId_ArgaCat;
extern int16_t CharTypeId_Camel;  // the one rideable type whose punches can be blocked
// The parachute crate the hub sells.
extern int16_t CharTypeId_CrateParachute;
// The boot's table of named types (ends with {nullptr, nullptr}).
extern const CharTypeNameRow CharTypes_NamedTypes[];
// The type the game rules give hooks of its own (null: none, as in this
// title's rules).
extern const int16_t* CharTypes_SpecialType;

// The record every type's game data starts from: all zero but for the
// values that mean "none" (no group, no layers, no held model).
const CharTypeData* CharTypes_DefaultRecord();
// The default name text (game text 5); the default hooks are
// CharAction_Default (CharActionHandlers.h) and CharAnim_Default
// (CharAnimSelect.h).
constexpr int16_t kCharTypeDefaultNameText = 5;

// For every type of the character list: copies the default record over its
// game data and gives a type without a name the default name text, without
// a behaviour hook (handler) or an anim hook (handler2) the defaults. Then
// resolves each row of the null-terminated table (CharList_FindByName; -1
// when missing). A null table resolves nothing.
void CharTypes_InitDefaults(const CharTypeNameRow* rows);
// For every type whose kind flags masked by flagsMask equal flagsValue (any
// when flagsMask is 0), whose ability word masked by abilityMask equals
// abilityValue (any when abilityMask is 0) and whose group byte is kind (any
// for -1): sets the hooks that are not null and the value when it is not 0.
void CharTypes_SetHooks(uint32_t flagsMask, uint32_t flagsValue, uint32_t abilityMask,
                        uint32_t abilityValue, int32_t kind, CharTypeHandler behaviour,
                        CharTypeHandler anim, int32_t value);
// Installs the action handlers and anim hooks by type class, in this order:
// "cannon" types, vehicle types, "beast" types, definition kind 7, kind 13
// (driven as vehicles), then the special type the game names.
void CharTypes_InstallHooks();

// ---- Type assignment ---------------------------------------------------------------
// Type data bits the assignment copies: the ability word's "is_a_girl" (kept
// in moveFlags3 under the same bit) and flag word 1's "crowd_character".
constexpr uint32_t kCharAbilityGirl = 0x20000;
constexpr uint32_t kCharFlag1Crowd = 0x10000;
// Puts the type on the character. 1, or 0 (the record untouched) when typeId
// is outside 0 to 499 or the level has no model for it.
int32_t Char_SetType(GameObject* ch, int32_t typeId, int32_t setUp);
// The layer mask to draw the character with, starting from mask.
uint32_t Char_GetLayerMask(uint32_t mask, const GameObject* ch);
// The anim a character of the model starts with: idleAnim when the model
// has it, else the first anim id (0 to 899) it has; -1 for none.
int32_t CharModel_FirstAnim(const CharModel* model, int32_t idleAnim);
// Copies the draw scale and the three size values from the type and
// refreshes the sizes (base radius and height ratio from the type first,
// then radius, half height, height and mass).
void Char_CopyTypeSizes(GameObject* ch);

// The character's instances: a new instance of the definition from the
// pool, owned by the character (null when the pool is empty or def is null);
// the main and the three extra instances back to the pool; the worn and held
// models of the type (checkArea: the worn model also needs the area to allow
// it).
CharInst* Char_NewInstance(GameObject* owner, CharDef* def);
void Char_FreeInstances(GameObject* ch);
// Frees all the character's instances, then gives it a new main instance of
// def (none for a null def) that the main anim player plays. Returns it.
CharInst* Char_ReplaceMainInstance(GameObject* ch, CharDef* def);
void Char_CreateExtraInstances(GameObject* ch, int32_t checkArea);

// ---- Part overrides -----------------------------------------------------------------
// The kinds of a model's swappable parts, each the material slot of that
// name (CharModel_MaterialSlotNames).
enum : int32_t {
    kCharPartHead = 1,
    kCharPartBody = 2,
    kCharPartPants = 3,
    kCharPartLegs = 4,
    kCharPartArms = 5,
    kCharPartHands = 6,
    kCharPartBack = 7,
    kCharPartKindCount = 8,
};
extern const char* const CharPart_SlotNames[kCharPartKindCount];
// A part of a model: its kind, the material slot it fills, the model it
// comes from (its mesh value) and its texture (its material value).
struct CharModelPart {
    int32_t kind;
    int32_t slot;
    const void* mesh;
    const char* material;
};
// The model's parts of kinds 1 to 7 that it has (a material in the kind's
// slot), in kind order; their count (at most max).
int32_t CharModel_GetParts(const CharDef* def, CharModelPart* out, int32_t max);
// Stores the values in entry k of the instance's two override arrays (made
// from its model first when needed). Returns k; -1 for a null instance or k
// outside the slots.
int32_t CharInst_SetPartOverride(CharInst* inst, int32_t k, const void* mesh, const char* material);
int32_t CharInst_ApplyPart(CharInst* inst, const CharModelPart* part);

// ---- Pending model load ------------------------------------------------------------
// The type whose model is to load next (-1 none). Main thread: a type also
// reserves the load's budget from the current level's arena (a quarter of
// its room, at most kCharModelsPendingBudget), which the load alone fills.
constexpr uint64_t kCharModelsPendingBudget = 4u << 20;
void CharModels_SetPending(int32_t typeId);
int32_t CharModels_GetPending();
// Loads the pending type's model into the current level's model table
// within the reserved budget (published only once complete), marks the
// level specials that use it and clears the pending id. Runs on the job
// thread.
void CharModels_LoadPending();
// Main thread: waits until no pending load runs, then gives back the part
// of its budget the load left unused while nothing was carved behind it.
// Run before the level is released and before the next load is chosen.
void CharModels_WaitForPending();

void CharTypeAssignResetForTests();
