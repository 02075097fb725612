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
// A record of the suit list: what a character's `custom` points at while it
// wears a suit. Its flag word (kSuitHidesLayerB), its text key (also the key
// of the AI-team lookup), its five layer masks (picked by the character's
// layer choice: 0, 2, 3 and 4 their own, mask 1 for any other choice), its
// index in the list and its two type keys (type ids).
struct SuitRecord {
    uint32_t flags;
    const char* textKey;
    uint32_t layerMasks[5];
    uint8_t listIndex;
    int16_t typeKeys[2];
};
// The bit of a suit record's flag word that hides the type's layer B.
constexpr uint32_t kSuitHidesLayerB = 0x200;
// The first suit record whose type keys hold the type: none in this title's
// data (null), unless a test gives CharSuits_TestRecord (matched by its type
// keys).
const SuitRecord* SuitList_FindByType(int32_t typeId);
extern const SuitRecord* CharSuits_TestRecord;
// The suit availability word: bit i for record i of the list (0 at start).
extern uint32_t SuitList_AvailableBits;
// The first suit record whose availability bit is set and whose flag word
// holds every given flag: of this title's list (none), the test record.
const SuitRecord* SuitList_FindAvailable(uint32_t flags);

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

void CharAppearanceSeamsResetForTests();
