// A character's interaction target: the object a prompt glows on and its
// kind, a row of the interaction-target kind table. Code that offers a
// target calls Character_SetInteractTarget during the frame; the first offer
// of the frame wins. At the end of the character's frame update
// Character_EndInteractFrame makes that offer the shown pair
// (GameObject::interaction / interactionKind), which the queries below read
// during the next frame; a frame without an offer shows nothing.
//
// Game thread only.
#pragma once

#include <cstdint>

class GizItem;
class GizmoBase;
struct BlowUp;
struct GameObject;
struct GizmoPlug;

// Rows of the interaction-target kind table the game's code names.
enum : int32_t {
    kGlowNone = -1,  // no kind (with a null target)
    kGlowThrowObj = 9,
    kGlowThrowBlowUp = 10,
    kGlowThrowPlug = 11,
    kGlowThrowNoTgt = 12,
    kGlowPickupItem = 13,
    kGlowPlugItem = 14,
    kGlowPlugSuperCarryItem = 15,
    kGlowUnclipItem = 16,
    kGlowItemInOut = 38,
};

// Target types of the rows.
enum : int32_t {
    kGlowTargetNone = 0,
    kGlowTargetCharacter = 1,
    kGlowTargetDestructible = 2,
    kGlowTargetPlug = 3,
    kGlowTargetItem = 0x16,
};

// Row flags.
enum : uint32_t {
    kGlowRowOwnTest = 0x10,  // a player's offer passes the row's own acceptance test
};

// One row: its name, the type of its targets and its flags.
struct InteractTargetKind {
    const char* name;
    int32_t targetType;  // kGlowTarget*
    uint32_t flags;
};
constexpr int32_t kInteractTargetKindCount = 49;
// The table, rows indexed by kind.
extern const InteractTargetKind InteractTargetKinds[kInteractTargetKindCount];
// The row of a kind; null outside the table.
const InteractTargetKind* InteractTargetKind_Row(int32_t kind);

// The acceptance test of rows with kGlowRowOwnTest for players (null: every
// offer is accepted): non-zero accepts.
using InteractTargetAcceptFn = int32_t (*)(GameObject* character, void* target, int32_t kind);
extern InteractTargetAcceptFn InteractTarget_AcceptHook;

// Sets this frame's interaction target and its kind unless one was already
// set this frame or the target is null (both 1, nothing changes); a kind
// outside the table gives 0 (nothing set); 0 when the row's own test refuses
// a player; otherwise sets the pair and gives 1.
int32_t Character_SetInteractTarget(GameObject* character, void* target, int32_t kind);
// End of the character's frame: this frame's pair becomes the shown pair,
// and this frame's pair is cleared for the next frame.
void Character_EndInteractFrame(GameObject* character);
// Clears the shown pair.
void Character_ClearInteractTarget(GameObject* character);

// The shown target as an item when its kind's target type is an item and
// the item is visible, active, not carried and not held back.
GizItem* Char_GetTargetItem(GameObject* character);
// The shown target as a plug when its kind's target type is a plug and the
// plug is not shut.
GizmoPlug* Char_GetTargetPlug(GameObject* character);
// The shown target as a destructible when its kind's target type is a
// destructible and it is shown, active, not switched off and not blown up.
// The three queries clear the shown pair and give null otherwise.
BlowUp* Char_GetTargetDestructible(GameObject* character);
// 1 when the shown target is set and its kind's target type is 0.
int32_t Char_HasPlainInteractTarget(const GameObject* character);

// ---- The interaction-target block ----

// The reach a reset block takes.
constexpr float kInteractTargetReach = 0.2f;
// Kinds and target types the gizmo kinds' getters read.
enum : int32_t {
    kGlowGizMixer = 41,          // the kind Char_GetTargetGizmo answers for
    kGlowTargetHatMachine = 21,  // the target type of Char_GetInteractGizmo
    kGlowTargetTeleport = 17,    // the target type of Char_GetFreeInteractTarget
};
// Clears the character's target block: no target, no current interaction,
// its further words 0, reach kInteractTargetReach (the kind is left as it
// is). The character. Char_Create runs it on every record it hands out.
GameObject* InteractTarget_Reset(GameObject* character);
// 1 when the character has no current interaction, whatever the kind.
int32_t Char_IsNotBusy(const GameObject* character, int32_t kind);
// The shown target (a gizmo) when its kind is kGlowGizMixer and the gizmo is
// active; a target of that kind that is inactive is reset away; null
// otherwise.
GizmoBase* Char_GetTargetGizmo(GameObject* character);
// The shown target when its kind's target type is kGlowTargetHatMachine and
// the gizmo is active, visible and not busy (no other character of its
// world uses it); otherwise the target is dropped and null answered.
GizmoBase* Char_GetInteractGizmo(GameObject* character);
// The shown target when its kind's target type is kGlowTargetTeleport and
// the gizmo is active and not occupied (as above); otherwise the block is
// reset and null answered.
GizmoBase* Char_GetFreeInteractTarget(GameObject* character);

// ---- The magic kinds' accessors (kinds 0 magic object, 1 its level object,
// 2 and 5 characters, 3 throwables, 47 projectiles) ----

// Clears the whole target record: the shown and this frame's targets and
// kinds, the current interaction and the block's words (reach back to
// kInteractTargetReach).
void InteractTarget_Clear(GameObject* character);
// The shown target as a character (target type 1) that is active,
// targetable, alive and not recovering from a hit; otherwise the record is
// cleared and null answered.
GameObject* InteractTarget_GetCharacter(GameObject* character);
// The shown target as a gizmo (target type 5) that is visible and active;
// otherwise the record is cleared and null answered.
GizmoBase* InteractTarget_GetGizmo(GameObject* character);
// The shown target as a level-object node (target type 6), else null.
void* InteractTarget_GetNode(GameObject* character);

void GlowTargetsResetForTests();
