// What the type assignment asks of the action, ability and special-move
// code that is not built yet: the suit records, the weapon block copy, the
// appearance set-ups, the pool of input records, the hooks by type class and
// the special moves' extra layers. Each stand-in notes its calls in the seam
// log (davade/qocore/qoseams.h).
#pragma once

#include <cstdint>

struct CharTypeInfo;
struct GameObject;
struct PadInput;

// ---- Suits ---------------------------------------------------------------------
// A suit record: its flag word (kCharSuitHidesLayerB) and its five layer
// masks (by the character's layer choice: 0, 2, 3 and 4 their own, the last
// one for any other choice).
struct CharSuitRecord {
    uint32_t flags;
    uint32_t layerMasks[5];
};
constexpr uint32_t kCharSuitHidesLayerB = 0x200;
// The first suit record whose type keys hold the type: none in this title's
// data (null), unless a test gives CharSuits_TestRecord and its type.
const CharSuitRecord* SuitList_FindByType(int32_t typeId);
extern const CharSuitRecord* CharSuits_TestRecord;
extern int32_t CharSuits_TestType;

// ---- Weapons, appearance ------------------------------------------------------------
// Copies the type's weapon entries (bolt, held bolt, torpedo, weapon model)
// into the character's weapon block; with useDefaults an empty entry (-1)
// takes the type's default instead.
void Char_CopyWeapons(GameObject* ch, const CharTypeInfo* type, int32_t useDefaults);
// The type's appearance set-up and the extra set-up of crowd characters.
void Char_AppearanceSetup(GameObject* ch);
void Char_AppearanceExtraSetup(GameObject* ch);

// ---- Input records -----------------------------------------------------------------------
constexpr int32_t kCharInputPoolSize = 64;
// An unused input record of the pool, cleared and marked used; null when all
// are used.
PadInput* CharInputPool_Take();
// Gives a record of the pool back (anything else is ignored).
void CharInputPool_Release(PadInput* input);
// Records of the pool in use.
int32_t CharInputPool_InUse();

// ---- Hooks by type class ------------------------------------------------------------------
// The behaviour and anim hooks the boot installs by type class; they do
// nothing yet but note their calls.
void CharHooks_AbilityBehaviour(GameObject* ch);
void CharHooks_AbilityAnim(GameObject* ch);
void CharHooks_VehicleBehaviour(GameObject* ch);
void CharHooks_VehicleAnim(GameObject* ch);
void CharHooks_TimedIdleBehaviour(GameObject* ch);
void CharHooks_GroupBehaviour(GameObject* ch);
void CharHooks_SpecialBehaviour(GameObject* ch);
void CharHooks_SpecialAnim(GameObject* ch);

// ---- Special moves ------------------------------------------------------------------------
// The mask with the special-move code's extra layers of the character:
// unchanged while no special move adds any.
uint32_t SpecialMove_AddExtraLayers(uint32_t mask, const GameObject* ch);

void CharAppearanceSeamsResetForTests();
