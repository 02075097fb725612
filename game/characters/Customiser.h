// The customiser: the parts every character model offers gathered into two
// pools (materials by slot, accessories by kind), the menu slot table, the
// weapon table, the custom character records of the saved game and their
// application to a custom character's model, and the ten-letter character
// code's alphabet.
#pragma once

#include <cstdint>

#include "davade/qocore/qolisttemplate.h"

class CharDef;
class CharInst;
struct GameObject;
struct LevelData;

// ---- Part pools -----------------------------------------------------------------------------

constexpr int32_t kCustomiserMaterialLists = 16;  // one per material slot
constexpr int32_t kCustomiserAccessoryLists = 4;  // one per accessory kind
enum : int32_t {
    kCustomiserAccessoryHat,
    kCustomiserAccessoryHair,
    kCustomiserAccessoryHead,
    kCustomiserAccessoryFace,
};
// Material slot 1's part carries the same model's material of slot 7 (the
// hair colour follows the skin).
constexpr int32_t kCustomiserLinkingSlot = 1;
constexpr int32_t kCustomiserLinkedSlot = 7;

// One part on offer: a model's material or accessory file. Name and linked
// name are framework-pool copies.
struct CustomiserPart {
    char* name;          // every "/" turned into "\"
    int16_t owner;       // the offering type's collection slot - 1, else its type index
    int16_t ownerType;   // the offering type's index
    char* linkedName;    // material slot 1: the model's slot 7 material; null none
    int32_t linkedSlot;  // kCustomiserLinkedSlot with a linked part, else -1
};
using CustomiserPartList = CMList<CustomiserPart*>;
using CustomiserPartNode = CMListNode<CustomiserPart*>;

// Whether a part's owner may be chosen: it is a custom character or the
// collection has it unlocked.
bool Customiser_IsOwnerAvailable(const CustomiserPart* part);

class CustomiserResourcesPool {
public:
    CustomiserResourcesPool(CustomiserPartList* lists, int32_t listCount)
        : lists(lists), listCount(listCount) {}
    virtual ~CustomiserResourcesPool() = default;
    CustomiserResourcesPool(const CustomiserResourcesPool&) = delete;
    CustomiserResourcesPool& operator=(const CustomiserResourcesPool&) = delete;

    // Fills every list: per list two passes over the character types, the
    // custom characters first, then every type with a model; a type's part
    // of the list is added unless empty or already there (names compared
    // without case, "/" and "\" alike). Building again adds nothing new.
    virtual void Build() = 0;
    // Every node and part back to the framework pool; the built flag cleared.
    virtual void Free() = 0;
    // The list of an index; null outside the lists.
    virtual CustomiserPartList* GetList(int32_t index) = 0;

    // The node of a part by name (slashes turned, case ignored); null none.
    CustomiserPartNode* FindPart(int32_t index, const char* name);
    // The part's linked part name and its slot in *slot (-1 and null when
    // none or the part is not in the list).
    const char* GetLinkedPart(int32_t index, const char* name, int32_t* slot);
    // The next (backwards: previous) part after the current one whose owner
    // is available, wrapping at the ends; from the list head when current is
    // not found. Null when every part is locked or the list is empty.
    CustomiserPartNode* StepPart(int32_t index, const char* current, bool backwards);
    // The first part at or after a random position whose owner is available;
    // null when every part is locked or the list is empty.
    CustomiserPartNode* RandomPart(int32_t index);

    // The list walk the character code uses: the number of parts, the
    // position of a part by name (-1 none) and the part at a position (a
    // position past the last gives the last; null for an empty list or a
    // negative position).
    int32_t PartCount(int32_t index);
    int32_t PartPosition(int32_t index, const char* name);
    CustomiserPartNode* PartAt(int32_t index, int32_t position);

    bool IsBuilt() const { return built != 0; }
    int32_t ListCount() const { return listCount; }

protected:
    // The part a model offers for a list; null or empty for none.
    virtual const char* ModelPart(const CharDef* model, int32_t index) const = 0;
    // The part linked to it (the same model's material of kCustomiserLinkedSlot
    // for the materials of kCustomiserLinkingSlot); null for none.
    virtual const char* ModelLinkedPart(const CharDef*, int32_t) const { return nullptr; }
    // The shared build and free over the lists.
    void BuildLists();
    void FreeLists();

    CustomiserPartList* lists;
    int32_t listCount;
    uint8_t built = 0;
};

// A pool with its own N lists.
template <int32_t N>
class CustomiserPoolLists : public CustomiserResourcesPool {
public:
    CustomiserPoolLists() : CustomiserResourcesPool(ownLists, N) {}
    void Build() override { BuildLists(); }
    void Free() override { FreeLists(); }
    CustomiserPartList* GetList(int32_t index) override {
        return index >= 0 && index < N ? &ownLists[index] : nullptr;
    }

private:
    CustomiserPartList ownLists[N];
};

// The materials of each material slot.
class CustomiserMaterialsPool final : public CustomiserPoolLists<kCustomiserMaterialLists> {
protected:
    const char* ModelPart(const CharDef* model, int32_t index) const override;
    const char* ModelLinkedPart(const CharDef* model, int32_t index) const override;
};

// The accessories of each kind.
class CustomiserAccessoriesPool final : public CustomiserPoolLists<kCustomiserAccessoryLists> {
protected:
    const char* ModelPart(const CharDef* model, int32_t index) const override;
};

// The name of an accessory kind: "Hat", "Hair", "Head", above that "Face"
// (negative kinds: "Hat").
const char* Customiser_AccessoryKindName(int32_t kind);

// The sub-name an accessory part is set with: the file part after its last
// "\" (the whole name without one); null for "Face" kinds and a null part.
const char* Customiser_AccessorySubName(int32_t kind, const char* part);
// Copies a part name into size bytes at to, every "/" turned into "\", cut to
// size - 1 characters; the rest of the bytes are zero. A null name copies as
// empty.
void Customiser_CopyPartName(char* to, const char* from, int32_t size);

// The two static pools (start-up objects); null before start-up.
CustomiserMaterialsPool* Customiser_MaterialsPool();
CustomiserAccessoriesPool* Customiser_AccessoriesPool();
// Start-up: the two pools built in their static slots (after the framework
// memory) and destroyed at exit.
void Customiser_BuildStaticPools();

// The level list's customiser flag ("customiser_level").
constexpr uint32_t kLevelFlagCustomiser = 0x4000000;
// With a customiser level: both pools freed and the menu slot table's
// per-item state reset. Nothing for other levels or none.
void Customiser_FreePools(const LevelData* level);

// ---- Menu slot table ------------------------------------------------------------------------

enum : int32_t {
    kCustomiserSlotMaterial = 0,
    kCustomiserSlotAccessory = 1,
    kCustomiserSlotWeapon = 2,
    kCustomiserSlotRandom = 3,
    kCustomiserSlotRename = 4,
    kCustomiserSlotCode = 5,
};
constexpr int32_t kCustomiserMenuSlots = 13;
struct CustomiserMenuItem {
    int32_t kind;
    int32_t index;     // material slot or accessory kind; -1 none
    const char* name;  // null: the material slot name
    // Per-item state: the menu icon once looked up (iconLooked set).
    uint8_t iconLooked;
    const void* icon;
};
extern CustomiserMenuItem g_customiserMenu[kCustomiserMenuSlots];

// The slot's menu name: its own name, a material slot's name from the
// character system, "-unknown-" for a kind outside 0 to 5 (or a slot name
// missing); null for a position outside the table.
const char* CustomiserMenu_Name(int32_t slot);
// The slot's menu icon: the interface model "MenuIcon_%s" of its name,
// looked up once and cached; null when none.
const void* CustomiserMenu_Icon(int32_t slot);
// How icons are found by name (null: none is).
using CustomiserIconLookup = const void* (*)(const char* name);
extern CustomiserIconLookup CustomiserMenu_IconLookupHook;
// Position of the slot of a kind and index (-1 index: any); kind 0 with
// index 7 gives the random slot. -1 when none.
int32_t CustomiserMenu_Slot(int32_t kind, int32_t index);

// ---- Weapons --------------------------------------------------------------------------------

constexpr int32_t kCustomiserWeapons = 21;
constexpr int32_t kCustomiserNoWeapon = 20;  // the empty name
extern const char* const kCustomiserWeaponNames[kCustomiserWeapons];
// The weapon table position of a name (without case); kCustomiserNoWeapon
// for null, empty or a name that is no weapon.
int32_t Customiser_WeaponIndex(const char* name);
// Whether the weapon may be chosen: one of the first three, no item type of
// its name, no character type carrying it among its five items, or at
// least one carrying type unlocked. The empty weapon always; false outside
// the table.
bool Customiser_IsWeaponAvailable(int32_t weapon);

// ---- Custom character records ---------------------------------------------------------------

constexpr int32_t kCustomRecords = 18;  // numbered 1 to 18
constexpr int32_t kCustomRecordSlots = 16;
constexpr int32_t kCustomRecordSlotChars = 64;
constexpr int32_t kCustomRecordNameChars = 12;
enum : int32_t {
    kCustomHeadStyleHat = 1,
    kCustomHeadStyleHair = 2,
};
struct CustomCharacterRecord {
    // The choice of menu slot n in string n (material slot 7's linked part
    // in the random slot's string).
    char slots[kCustomRecordSlots][kCustomRecordSlotChars];
    char name[kCustomRecordNameChars];  // 11 letters and a terminator
    uint8_t reserved[4];
    int32_t headStyle;  // kCustomHeadStyleHat or kCustomHeadStyleHair
};
static_assert(sizeof(CustomCharacterRecord) == 1044);

// A record number clamped to 1 to 18.
int32_t Customiser_ClampRecordNumber(int32_t number);
// Record n (clamped) of the game's save buffer; null without one.
CustomCharacterRecord* Customiser_Record(int32_t number);
// Ends the name and every slot string inside its width (saved data).
void Customiser_TerminateRecord(CustomCharacterRecord* record);

// A type's custom number (1 to 18), 0 for a type that is no custom
// character or outside the types.
int32_t Customiser_CustomNumber(int32_t typeId);
// The model (definition) of a character; null without one.
CharDef* Customiser_ModelOf(const GameObject* character);

// Applies record n of a custom character's type to its model: the type's
// name pointed at the record's name, the materials, accessories and weapon
// of the slots with a choice, then the head style. Nothing for a character
// of another type or without a model.
void Customiser_ApplyRecord(GameObject* character);
// The model's visibility word (and the instance's layer mask, when given)
// shows the hair and hides the hat (hair), or the reverse.
void CustomCharacter_ShowHatOrHair(CharDef* model, CharInst* instance, bool hair);

// ---- Character code -------------------------------------------------------------------------

constexpr char kCustomiserCodeAlphabet[] = "BCDFGHJKLMNPQRSTVWXYZbcdfghjklmnpqrstvwxyz";
constexpr int32_t kCustomiserCodeLetters = 42;
constexpr int32_t kCustomiserCodeLength = 10;  // one letter per menu slot 0 to 9
static_assert(sizeof(kCustomiserCodeAlphabet) == kCustomiserCodeLetters + 1);
// The letter of a position (beyond 41: 41; negative: the first).
char Customiser_CodeLetter(int32_t position);
// The position of a letter in the alphabet; 0 for a letter outside it.
int32_t Customiser_CodePosition(char letter);

void CustomiserResetForTests();
