// The customiser's part pools, menu slot table, weapon table and custom
// character records.
#include "game/characters/Customiser.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "davade/qocore/qostaticinit.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharModelParts.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/gizmos/Wares.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelList.h"
#include "game/levels/leveldata.h"
#include "game/progress/CollectionSeams.h"

// The 18 custom character records fill the saved game's progress region
// exactly.
static_assert(kCustomRecords * int32_t(sizeof(CustomCharacterRecord)) == kSaveProgressRegionSize);
// Customiser_Record casts the region's bytes straight to records, so the region must start at an
// offset that suits their alignment.
static_assert(kSaveProgressRegionAt % alignof(CustomCharacterRecord) == 0);
// The level list's "customiser_level" bit.
static_assert(kLevelFlagCustomiser == 1u << kLevelBitCustomiser);

namespace {

// Both pools are constructed by Customiser_BuildStaticPools, not during static initialisation, so
// that call must come before either pool is used.
constinit QoStaticSlot<CustomiserMaterialsPool> Customiser_materialsSlot;
constinit QoStaticSlot<CustomiserAccessoriesPool> Customiser_accessoriesSlot;

// Two part names are the same without regard to case, "/" and "\" alike.
bool Customiser_sameName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a == '/' ? '\\' : *a;
        char y = *b == '/' ? '\\' : *b;
        if (std::tolower(static_cast<unsigned char>(x)) !=
            std::tolower(static_cast<unsigned char>(y)))
            return false;
        // The two characters matched, so a zero here ends both names. "Bazooka" against
        // "Bazooka_WW2_vorsha" has already failed above, at zero against "_".
        if (!x)
            return true;
    }
}

// The block size of a name copy: the pool takes back only blocks asked with
// more than 4 bytes.
int32_t Customiser_nameBytes(const char* name) {
    // Allocation and release both ask this function, so the sizes agree as long as a copy keeps
    // its length. "Hat" needs 4 bytes and gets 8; "Whip_Coiled" needs 12 and gets 12.
    const int32_t bytes = int32_t(std::strlen(name)) + 1;
    return bytes < 8 ? 8 : bytes;
}

// A framework-pool copy of a name with every "/" turned into "\"; null
// without the pool or room.
char* Customiser_copyName(const char* name) {
    MemoryManager* pool = g_frameworkPool;
    const int32_t bytes = Customiser_nameBytes(name);
    char* copy = pool ? static_cast<char*>(pool->AllocMem(bytes, 1, "customiser part")) : nullptr;
    if (copy)
        Customiser_CopyPartName(copy, name, bytes);
    return copy;
}

// The size is worked out from the text again, so a pooled name must not be cut or lengthened in
// place before it is freed.
void Customiser_freeName(char* name) {
    if (name && g_frameworkPool)
        g_frameworkPool->FreeMem(name, Customiser_nameBytes(name));
}

// Frees the part with both of its names. Null names are skipped, so a half-built part from
// Customiser_newPart can be passed too. The names go first because the block holds the pointers to
// them.
void Customiser_freePart(CustomiserPart* part) {
    if (!part)
        return;
    Customiser_freeName(part->name);
    Customiser_freeName(part->linkedName);
    if (g_frameworkPool)
        g_frameworkPool->FreeMem(part, int32_t(sizeof(CustomiserPart)));
}

// A type's model: the current level's table first, then the global one.
CharDef* Customiser_modelOfType(int32_t typeId) {
    const CharModel* model = CharModels_GetLevelFirst(
        WorldInfo_Current ? WorldInfo_Current->charModels : nullptr, typeId);
    return model ? model->definition : nullptr;
}

// The owner number of a type: its collection slot - 1, else its index.
int16_t Customiser_ownerOfType(int32_t typeId) {
    const int32_t slot = Collection_SlotOfType(typeId);
    return int16_t(slot > 0 ? slot - 1 : typeId);
}

// A part of type t from the framework pool; null without room.
CustomiserPart* Customiser_newPart(const char* name, int32_t t, const char* linked) {
    MemoryManager* pool = g_frameworkPool;
    auto* part = pool ? static_cast<CustomiserPart*>(
                            pool->AllocMem(int32_t(sizeof(CustomiserPart)),
                                           int32_t(alignof(CustomiserPart)), "customiser part"))
                      : nullptr;
    if (!part)
        return nullptr;
    *part = {Customiser_copyName(name), Customiser_ownerOfType(t), int16_t(t), nullptr, -1};
    // The slot is set only once the copy exists, so a linked name and its slot are valid together.
    // If this copy fails, the part is still kept, without a link.
    if (linked && linked[0] && (part->linkedName = Customiser_copyName(linked)))
        part->linkedSlot = kCustomiserLinkedSlot;
    // FindPart matches by name, so a part without one would be of no use; the linked copy is
    // released along with it.
    if (!part->name) {
        Customiser_freePart(part);
        return nullptr;
    }
    return part;
}

// Steps round the list as a ring: after the tail comes the head, and backwards the tail follows
// the head. The list must not be empty, which both callers check.
CustomiserPartNode* Customiser_nextNode(CustomiserPartNode* node, bool backwards,
                                        const CustomiserPartList& list) {
    CSListLinkBase* link = backwards ? node->prev : node->next;
    if (!link)
        link = backwards ? list.tail : list.head;
    return CustomiserPartList::NodeOf(link);
}

}  // namespace

bool Customiser_IsOwnerAvailable(const CustomiserPart* part) {
    if (!part)
        return false;
    // Parts owned by a custom character are always open; any other part follows the collection
    // state of its owner type.
    return Customiser_CustomNumber(part->ownerType) != 0 ||
           Collection_IsCharacterUnlocked(part->ownerType, -1);
}

// ---- Pools ----------------------------------------------------------------------------------

CustomiserPartNode* CustomiserResourcesPool::FindPart(int32_t index, const char* name) {
    CustomiserPartList* list = GetList(index);
    if (!list || !name)
        return nullptr;
    for (CustomiserPartNode* n = list->Head(); n; n = CustomiserPartList::NodeOf(n->next))
        if (n->value && n->value->name && Customiser_sameName(n->value->name, name))
            return n;
    return nullptr;
}

const char* CustomiserResourcesPool::GetLinkedPart(int32_t index, const char* name, int32_t* slot) {
    const CustomiserPartNode* node = FindPart(index, name);
    const CustomiserPart* part = node ? node->value : nullptr;
    const bool linked = part && part->linkedName && part->linkedSlot >= 0;
    if (slot)
        *slot = linked ? part->linkedSlot : -1;
    return linked ? part->linkedName : nullptr;
}

CustomiserPartNode* CustomiserResourcesPool::StepPart(int32_t index, const char* current,
                                                      bool backwards) {
    CustomiserPartList* list = GetList(index);
    if (!list || !list->head)
        return nullptr;
    CustomiserPartNode* node = FindPart(index, current);
    // The search starts beside the current part, or at the head when that name is unknown, even
    // when stepping backwards.
    node = node ? Customiser_nextNode(node, backwards, *list) : list->Head();
    // At most one round, with the current part tried last. With A, B, C and current B, forwards
    // tries C, A, B; if only B is open, B comes back, and if none is, null.
    for (int32_t tries = list->Count(); tries > 0; --tries) {
        if (Customiser_IsOwnerAvailable(node->value))
            return node;
        node = Customiser_nextNode(node, backwards, *list);
    }
    return nullptr;
}

CustomiserPartNode* CustomiserResourcesPool::RandomPart(int32_t index) {
    CustomiserPartList* list = GetList(index);
    const int32_t count = list ? list->Count() : 0;
    if (count <= 0)
        return nullptr;
    // The low 16 bits are dropped before the remainder: a draw of 0x50000 gives 5, and with 3
    // parts 5 % 3 = 2, the last one.
    CustomiserPartNode* node = PartAt(index, int32_t((QoRand() / 65536u) % uint32_t(count)));
    // A locked part passes the draw on to the next open one, wrapping at the tail; a full round
    // without an open part gives null.
    for (int32_t tries = count; tries > 0; --tries) {
        if (Customiser_IsOwnerAvailable(node->value))
            return node;
        node = Customiser_nextNode(node, false, *list);
    }
    return nullptr;
}

int32_t CustomiserResourcesPool::PartCount(int32_t index) {
    const CustomiserPartList* list = GetList(index);
    return list ? list->Count() : 0;
}

int32_t CustomiserResourcesPool::PartPosition(int32_t index, const char* name) {
    const CustomiserPartNode* found = FindPart(index, name);
    if (!found)
        return -1;
    int32_t position = 0;
    for (const CSListLinkBase* l = GetList(index)->head; l != found; l = l->next)
        ++position;
    return position;
}

CustomiserPartNode* CustomiserResourcesPool::PartAt(int32_t index, int32_t position) {
    CustomiserPartList* list = GetList(index);
    if (!list || !list->head || position < 0)
        return nullptr;
    CSListLinkBase* l = list->head;
    // Stops at the tail, so a position past the end gives the last node: 10 in a list of 3 gives
    // the third. A caller who must know the end has to ask PartCount.
    for (; position > 0 && l->next; --position)
        l = l->next;
    return CustomiserPartList::NodeOf(l);
}

// Fills each list with the distinct part names that the types' models use. The first type to bring
// a name becomes the part's owner, and pass 0 takes custom characters alone, so a part shared by a
// custom character and a locked one counts as available. The models must be in the tables already:
// a type without one adds nothing.
void CustomiserResourcesPool::BuildLists() {
    const int32_t types = CharList_Count();
    for (int32_t index = 0; index < listCount; ++index) {
        // The custom characters' parts come first.
        for (int32_t pass = 0; pass < 2; ++pass) {
            for (int32_t t = 0; t < types; ++t) {
                if (pass == 0 && Customiser_CustomNumber(t) == 0)
                    continue;
                const CharDef* model = Customiser_modelOfType(t);
                const char* name = model ? ModelPart(model, index) : nullptr;
                // Pass 1 visits the custom types again; the search drops their names and any
                // repeat among the others.
                if (!name || !name[0] || FindPart(index, name))
                    continue;
                CustomiserPart* part = Customiser_newPart(name, t, ModelLinkedPart(model, index));
                if (part && !lists[index].AddTail(part))
                    Customiser_freePart(part);
            }
        }
    }
    built = 1;
}

void CustomiserResourcesPool::FreeLists() {
    for (int32_t index = 0; index < listCount; ++index) {
        // The parts are reached through the nodes, so they are freed before Clear drops those.
        for (CustomiserPartNode* n = lists[index].Head(); n;
             n = CustomiserPartList::NodeOf(n->next))
            Customiser_freePart(n->value);
        lists[index].Clear();
    }
    built = 0;
}

const char* CustomiserMaterialsPool::ModelPart(const CharDef* model, int32_t index) const {
    return CharModel_GetMaterial(model, index);
}

const char* CustomiserMaterialsPool::ModelLinkedPart(const CharDef* model, int32_t index) const {
    // One material slot brings a second one with it: a part of the linking slot records the linked
    // slot's material from the same model, for GetLinkedPart to hand out.
    return index == kCustomiserLinkingSlot ? CharModel_GetMaterial(model, kCustomiserLinkedSlot)
                                           : nullptr;
}

const char* CustomiserAccessoriesPool::ModelPart(const CharDef* model, int32_t index) const {
    return CharModel_GetAccessory(model, Customiser_AccessoryKindName(index));
}

const char* Customiser_AccessoryKindName(int32_t kind) {
    static constexpr const char* kNames[] = {"Hat", "Hair", "Head", "Face"};
    return kind <= 0 ? kNames[0] : kNames[kind > 3 ? 3 : kind];
}

void Customiser_CopyPartName(char* to, const char* from, int32_t size) {
    if (!to || size <= 0)
        return;
    int32_t i = 0;
    // Leaves room for the end: with size 8, "a/b" becomes "a\b" and five zero bytes, and a name of
    // 8 or more characters is cut to 7. A null name gives an empty string.
    for (; from && from[i] && i < size - 1; ++i)
        to[i] = from[i] == '/' ? '\\' : from[i];
    std::memset(to + i, 0, size_t(size - i));
}

const char* Customiser_AccessorySubName(int32_t kind, const char* part) {
    if (!part || kind >= kCustomiserAccessoryFace)
        return nullptr;
    // Only "\" is looked for, so a name with "/" has to go through Customiser_CopyPartName first.
    // "Caps\Red" gives "Red"; a name without "\" comes back whole. The result points into the
    // argument.
    const char* cut = std::strrchr(part, '\\');
    return cut ? cut + 1 : part;
}

CustomiserMaterialsPool* Customiser_MaterialsPool() { return Customiser_materialsSlot.Get(); }
CustomiserAccessoriesPool* Customiser_AccessoriesPool() { return Customiser_accessoriesSlot.Get(); }

void Customiser_BuildStaticPools() {
    Customiser_materialsSlot.Build();
    Customiser_accessoriesSlot.Build();
    QoStaticExitAdd("customiser pools", [] {
        Customiser_accessoriesSlot.Destroy();
        Customiser_materialsSlot.Destroy();
    });
}

void Customiser_FreePools(const LevelData* level) {
    if (!level || !(level->flags & kLevelFlagCustomiser))
        return;
    if (CustomiserMaterialsPool* pool = Customiser_MaterialsPool())
        pool->Free();
    if (CustomiserAccessoriesPool* pool = Customiser_AccessoriesPool())
        pool->Free();
    for (CustomiserMenuItem& item : g_customiserMenu) {
        // Forgetting the look-up makes CustomiserMenu_Icon ask again next time rather than return
        // the old pointer.
        item.iconLooked = 0;
        item.icon = nullptr;
    }
}

// ---- Menu slot table ------------------------------------------------------------------------

constinit CustomiserMenuItem g_customiserMenu[kCustomiserMenuSlots] = {
    {kCustomiserSlotWeapon, -1, "Weapons", 0, nullptr},
    {kCustomiserSlotAccessory, kCustomiserAccessoryHat, "Hat", 0, nullptr},
    {kCustomiserSlotAccessory, kCustomiserAccessoryHair, "Hair", 0, nullptr},
    {kCustomiserSlotAccessory, kCustomiserAccessoryFace, "Face", 0, nullptr},
    {kCustomiserSlotMaterial, 4, nullptr, 0, nullptr},
    {kCustomiserSlotMaterial, 2, nullptr, 0, nullptr},
    {kCustomiserSlotMaterial, 3, nullptr, 0, nullptr},
    {kCustomiserSlotMaterial, 1, nullptr, 0, nullptr},
    {kCustomiserSlotMaterial, 6, nullptr, 0, nullptr},
    {kCustomiserSlotMaterial, 5, nullptr, 0, nullptr},
    {kCustomiserSlotRename, -1, "Rename", 0, nullptr},
    {kCustomiserSlotCode, -1, "Code", 0, nullptr},
    {kCustomiserSlotRandom, -1, "Random", 0, nullptr},
};
// Must be set before the first look-up of an icon: without a hook CustomiserMenu_Icon stores null
// as the answer and does not ask again until the icons are reset.
constinit CustomiserIconLookup CustomiserMenu_IconLookupHook = nullptr;

const char* CustomiserMenu_Name(int32_t slot) {
    if (slot < 0 || slot >= kCustomiserMenuSlots)
        return nullptr;
    const CustomiserMenuItem& item = g_customiserMenu[slot];
    if (item.kind < kCustomiserSlotMaterial || item.kind > kCustomiserSlotCode)
        return "-unknown-";
    // Material slots have no name in the table; theirs comes from the character models' list of
    // slot names.
    if (item.kind == kCustomiserSlotMaterial) {
        int32_t count = 0;
        const char* const* names = CharModel_MaterialSlotNames(&count);
        const char* name =
            names && item.index >= 0 && item.index < count ? names[item.index] : nullptr;
        return name ? name : "-unknown-";
    }
    return item.name ? item.name : "-unknown-";
}

const void* CustomiserMenu_Icon(int32_t slot) {
    if (slot < 0 || slot >= kCustomiserMenuSlots)
        return nullptr;
    CustomiserMenuItem& item = g_customiserMenu[slot];
    // The flag, not the pointer, marks a finished look-up, so an icon that was not found is not
    // searched for again.
    if (!item.iconLooked) {
        char name[64];
        std::snprintf(name, sizeof name, "MenuIcon_%s", CustomiserMenu_Name(slot));
        item.icon = CustomiserMenu_IconLookupHook ? CustomiserMenu_IconLookupHook(name) : nullptr;
        item.iconLooked = 1;
    }
    return item.icon;
}

int32_t CustomiserMenu_Slot(int32_t kind, int32_t index) {
    // Material slot 7 is kept in the random slot's string.
    if (kind == kCustomiserSlotMaterial && index == kCustomiserLinkedSlot)
        kind = kCustomiserSlotRandom, index = -1;
    // An index of -1 takes the first slot of the kind. From the table, material 4 is slot 4,
    // material 2 is slot 5 and the random slot is 12; a pair the table lacks gives -1.
    for (int32_t i = 0; i < kCustomiserMenuSlots; ++i)
        if (g_customiserMenu[i].kind == kind && (index == -1 || g_customiserMenu[i].index == index))
            return i;
    return -1;
}

// ---- Weapons --------------------------------------------------------------------------------

constinit const char* const kCustomiserWeaponNames[kCustomiserWeapons] = {"Whip_Coiled",
                                                                          "PistolGrey",
                                                                          "Spanner",
                                                                          "Walkie_Talkie",
                                                                          "Banana",
                                                                          "Spade",
                                                                          "Bazooka",
                                                                          "Bazooka_WW2_vorsha",
                                                                          "ChaliceSword",
                                                                          "Sword",
                                                                          "mightySabre",
                                                                          "SpearBlack",
                                                                          "Bottle",
                                                                          "Rifle",
                                                                          "SniperRifle",
                                                                          "MachineGun",
                                                                          "BowArrow",
                                                                          "BottleBlackSleep",
                                                                          "PerfumeBottle",
                                                                          "RapierSword",
                                                                          ""};

int32_t Customiser_WeaponIndex(const char* name) {
    if (!name || !name[0])
        return kCustomiserNoWeapon;
    // Whole names are compared without regard to case: "banana" gives 4. The loop stops before
    // kCustomiserNoWeapon, the value that stands for no match.
    for (int32_t i = 0; i < kCustomiserNoWeapon; ++i)
        if (Customiser_sameName(kCustomiserWeaponNames[i], name))
            return i;
    return kCustomiserNoWeapon;
}

bool Customiser_IsWeaponAvailable(int32_t weapon) {
    if (weapon < 0 || weapon >= kCustomiserWeapons)
        return false;
    if (weapon < 3)
        return true;
    const uint16_t item = GizItems_FindTypeIndex(WorldInfo_Current, kCustomiserWeaponNames[weapon]);
    // An item type that the level does not know cannot be checked against its carriers and counts
    // as open.
    if (item == 0xFFFF)
        return true;
    // One unlocked carrier opens the weapon, locked carriers alone keep it shut, and with no
    // carrier at all it is open.
    bool carried = false;
    for (int32_t t = 0; t < CharList_Count(); ++t) {
        const CharTypeData* data = CharType_Data(CharList_Get(t));
        if (!data)
            continue;
        for (const CharDefaultItem& slot : data->defaultItems) {
            // The item slots hold the type as a signed 16-bit value, so the index is cast the same
            // way; otherwise one of 0x8000 or more would not match.
            if (slot.itemType != int16_t(item))
                continue;
            if (Collection_IsCharacterUnlocked(t, -1))
                return true;
            carried = true;
        }
    }
    return !carried;
}

// ---- Records --------------------------------------------------------------------------------

int32_t Customiser_ClampRecordNumber(int32_t number) {
    return number < 1 ? 1 : number > kCustomRecords ? kCustomRecords : number;
}

// The pointer goes into the saved game's own bytes, so a write through it changes the save, and it
// is good only while that data stays in place. Numbers are clamped: 0 gives record 1 at the start
// of the region, 25 gives record 18.
CustomCharacterRecord* Customiser_Record(int32_t number) {
    if (!g_saveGameData)
        return nullptr;
    uint8_t* region = g_saveGameData->bytes + kSaveProgressRegionAt;
    return reinterpret_cast<CustomCharacterRecord*>(region) +
           (Customiser_ClampRecordNumber(number) - 1);
}

void Customiser_TerminateRecord(CustomCharacterRecord* record) {
    if (!record)
        return;
    for (char* slot : record->slots)
        slot[kCustomRecordSlotChars - 1] = '\0';
    record->name[kCustomRecordNameChars - 1] = '\0';
}

int32_t Customiser_CustomNumber(int32_t typeId) {
    const CharTypeData* data = CharType_Data(CharList_Get(typeId));
    // 0 means that the type is not a custom character; any other value is clamped to a record
    // number, so callers use the result both as a test and as an index.
    return data && data->customisable ? Customiser_ClampRecordNumber(data->customisable) : 0;
}

CharDef* Customiser_ModelOf(const GameObject* character) {
    return character && character->model ? character->model->definition : nullptr;
}

void Customiser_ApplyRecord(GameObject* character) {
    const int32_t number = character ? Customiser_CustomNumber(character->typeIndex) : 0;
    CharDef* model = Customiser_ModelOf(character);
    CustomCharacterRecord* record = number > 0 && model ? Customiser_Record(number) : nullptr;
    if (!record)
        return;
    // Comes before any string is read, since saved bytes need not hold terminated text.
    Customiser_TerminateRecord(record);
    CharTypeInfo* type = CharList_Get(character->typeIndex);
    // The type points at the record's text and takes no copy, so a later change of the name in the
    // record shows through, and the record must stay in place while the type uses it.
    type->nameText = record->name;
    // The random slot has no choice of its own to apply; its string keeps the linked material,
    // which is set along with the linking slot below.
    const char* linked = record->slots[CustomiserMenu_Slot(kCustomiserSlotRandom, -1)];
    for (int32_t slot = 0; slot < kCustomiserMenuSlots; ++slot) {
        const CustomiserMenuItem& item = g_customiserMenu[slot];
        const char* choice = record->slots[slot];
        if (!choice[0])
            continue;
        if (item.kind == kCustomiserSlotMaterial) {
            CharModel_SetMaterial(model, item.index, choice);
            // The linked material goes on only together with a choice for the linking slot, and
            // only when one was recorded.
            if (item.index == kCustomiserLinkingSlot && linked[0])
                CharModel_SetMaterial(model, kCustomiserLinkedSlot, linked);
        } else if (item.kind == kCustomiserSlotAccessory) {
            CharModel_SetAccessory(model, Customiser_AccessoryKindName(item.index), choice,
                                   Customiser_AccessorySubName(item.index, choice));
        } else if (item.kind == kCustomiserSlotWeapon) {
            // A name that is no weapon counts as none: the items stay.
            const int32_t weapon = Customiser_WeaponIndex(choice);
            const uint16_t itemType =
                weapon == kCustomiserNoWeapon
                    ? 0xFFFF
                    : GizItems_FindTypeIndex(WorldInfo_Current, kCustomiserWeaponNames[weapon]);
            // The weapon replaces the first default item in the type's data, so the change belongs
            // to the type, not to this one character.
            if (CharTypeData* data = CharType_Data(type); data && itemType != 0xFFFF)
                data->defaultItems[0].itemType = int16_t(itemType);
        }
    }
    CustomCharacter_ShowHatOrHair(model, character->charInst,
                                  record->headStyle == kCustomHeadStyleHair);
}

void CustomCharacter_ShowHatOrHair(CharDef* model, CharInst* instance, bool hair) {
    if (!model)
        return;
    const uint32_t hatBit = CharModel_AccessoryLayerBit(model, "Hat");
    const uint32_t hairBit = CharModel_AccessoryLayerBit(model, "Hair");
    uint32_t word = uint32_t(model->defaultLayers);
    // One bit is set and the other cleared, the rest kept: with hat 0x4, hair 0x8 and a word of
    // 0x5, hair gives 0x9 and hat gives 0x5.
    word = hair ? (word | hairBit) & ~hatBit : (word | hatBit) & ~hairBit;
    model->defaultLayers = int32_t(word);
    // The instance takes the whole word, so layers it had set apart from the model's defaults are
    // replaced.
    if (instance)
        instance->layerMask = word;
}

// ---- Character code -------------------------------------------------------------------------

char Customiser_CodeLetter(int32_t position) {
    if (position < 0)
        position = 0;
    if (position >= kCustomiserCodeLetters)
        position = kCustomiserCodeLetters - 1;
    return kCustomiserCodeAlphabet[position];
}

int32_t Customiser_CodePosition(char letter) {
    // std::strchr also finds the terminating zero, which would give a position past the last
    // letter, hence the test for a zero letter. An unknown letter gives 0, the same as the first
    // one.
    const char* at = letter ? std::strchr(kCustomiserCodeAlphabet, letter) : nullptr;
    return at ? int32_t(at - kCustomiserCodeAlphabet) : 0;
}

// The pools' nodes and names are left in the test's framework pool.
void CustomiserResetForTests() {
    Customiser_accessoriesSlot.Destroy();
    Customiser_materialsSlot.Destroy();
    for (CustomiserMenuItem& item : g_customiserMenu) {
        item.iconLooked = 0;
        item.icon = nullptr;
    }
    CustomiserMenu_IconLookupHook = nullptr;
}
