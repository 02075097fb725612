// The customiser's part pools over the character models, the menu slot
// table, the weapon table, the custom character records of the saved game
// and their application to a custom character's model.
#include "game/characters/Customiser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "davade/qocore/qostaticinit.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/charsys/CharAttachment.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharModelParts.h"
#include "dovidaz/charsys/CharSysSettings.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/customiser_fixture.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/gizmos/tests/warekit_support.h"
#include "game/levels/leveldata.h"
#include "game/progress/CollectionSeams.h"

namespace {

// Types run from 0 to 7, so the constant itself, 8, also serves as the first index past the end.
constexpr int32_t kCustomiserTestTypes = 8;

// Each name the menu asks an icon for, in order of the calls. Its size tells a cached answer from
// a new lookup.
std::vector<std::string> g_customiserTestIconNames;
int g_customiserTestIcon;
// Stands in for the real icon lookup. The address of a plain int gives a non-null pointer that the
// tests can recognise; the int's value is not used.
const void* CustomiserTest_Icon(const char* name) {
    g_customiserTestIconNames.push_back(name);
    return &g_customiserTestIcon;
}

// Each test gets its own pair of pools next to the fixture's character types. Parts come from the
// models a test sets up through Model and Accessory, and they enter a pool only when the test
// calls Build.
class CustomiserTest : public CustomiserFixture<kCustomiserTestTypes> {
protected:
    CustomiserTest() : CustomiserFixture("customiser tests", "customiser tests: framework") {}

    void SetUp() override {
        // A fatal failure in the base SetUp leaves only that function. The macro makes this SetUp
        // return too, so nothing below runs on a half-made fixture.
        ASSERT_NO_FATAL_FAILURE(CustomiserFixture::SetUp());
        g_customiserTestIconNames.clear();
        // Restarts the random sequence, so that draws do not depend on which tests ran before.
        QoRandResetForTests();
    }
    // The pools are emptied while the fixture they were built from still exists, hence before the
    // base TearDown. The settings reset drops the slot names that a test may have installed.
    void TearDown() override {
        materials.Free();
        accessories.Free();
        CharSysSettingsResetForTests();
        CustomiserFixture::TearDown();
    }

    // Follows the list from its head, so a comparison with the result checks the order of the
    // parts as well as their names. The index must name an existing list, because the pointer from
    // GetList is used unchecked.
    static std::vector<std::string> Names(CustomiserResourcesPool& pool, int32_t index) {
        std::vector<std::string> names;
        for (CustomiserPartNode* n = pool.GetList(index)->Head(); n;
             n = CustomiserPartList::NodeOf(n->next))
            names.push_back(n->value->name);
        return names;
    }
    // Reads the framework memory's current top without taking any: the lock hands out the cursor,
    // and unlocking with the same cursor leaves the top where it was.
    uintptr_t FrameworkTop() {
        uintptr_t cursor = 0, end = 0;
        framework.LockGetTop(&cursor, &end);
        framework.UnlockSetTop(cursor);
        return cursor;
    }
    // Turns a missing node into text, so one string comparison covers both a part and no part.
    static std::string Name(const CustomiserPartNode* node) {
        return node ? node->value->name : "(none)";
    }

    CustomiserMaterialsPool materials;
    CustomiserAccessoriesPool accessories;
};

// ---- Pools ----------------------------------------------------------------------------------

TEST_F(CustomiserTest, BuildTakesCustomTypesFirstAndEachNameOnce) {
    CharModel_SetMaterial(Model(0), 1, "chars/a/Body1");
    CharModel_SetMaterial(Model(1), 1, "chars/b/body2");
    CharModel_SetMaterial(Model(2), 1,
                          "CHARS\\A\\BODY1");  // type 0's name in other case and slashes
    CharModel_SetMaterial(Model(3, 2), 1, "chars/c/body3");  // a custom character
    CharModel_SetMaterial(Model(3, 2), 7, "chars/c/back3");
    CharModel_SetMaterial(Model(4), 4, "chars/d/head4");
    Model(5);  // a model offering nothing

    materials.Build();
    ASSERT_TRUE(materials.IsBuilt());
    // Type 3 leads because it is a custom character, then types 0 and 1 follow in index order.
    // Type 2 adds nothing, since its name equals type 0's once case and slashes are ignored, and
    // the first spelling, "Body1", is the one kept. Forward slashes are stored as backslashes.
    const std::vector<std::string> body = {"chars\\c\\body3", "chars\\a\\Body1", "chars\\b\\body2"};
    EXPECT_EQ(Names(materials, 1), body);
    EXPECT_EQ(Names(materials, 4), std::vector<std::string>{"chars\\d\\head4"});
    EXPECT_TRUE(Names(materials, 0).empty());

    // A second build adds nothing, also not for a name differing only in
    // case or slash direction.
    CharModel_SetMaterial(Model(6), 1, "Chars/B/Body2");
    materials.Build();
    EXPECT_EQ(Names(materials, 1), body);

    // Owners: the type index, or the collection slot - 1.
    EXPECT_EQ(materials.FindPart(1, "chars/c/body3")->value->owner, 3);
    EXPECT_EQ(materials.FindPart(1, "CHARS/A/BODY1")->value->ownerType, 0);
    // Owners are settled during Build, and building a built pool adds nothing, so the pool has to
    // be emptied before the collection can affect them.
    materials.Free();
    // The first field is the type index. Type 1 is the second entry, so its slot is 2 and its
    // owner 2 - 1 = 1; type 0 is not in the collection and keeps its type index as owner.
    CollectionEntry collection[] = {{7, 0, 255, 0, 0, 0, "", 0.0f, 0.0f},
                                    {1, 0, 255, 0, 0, 0, "", 0.0f, 0.0f}};
    Collection_SetEntriesForTests(collection, 2);
    materials.Build();
    const CustomiserPart* b = materials.FindPart(1, "chars\\b\\body2")->value;
    EXPECT_EQ(b->owner, 1);  // type 1 is the collection's second
    EXPECT_EQ(b->ownerType, 1);
    EXPECT_EQ(materials.FindPart(1, "chars\\a\\body1")->value->owner, 0);
    EXPECT_EQ(materials.FindPart(1, "nothing"), nullptr);
    // The same name is found on list 1 above, so the null here comes from the list index and not
    // from the name.
    EXPECT_EQ(materials.FindPart(16, "chars\\a\\body1"), nullptr);
}

TEST_F(CustomiserTest, SlotOneCarriesTheSameModelsSlotSeven) {
    CharModel_SetMaterial(Model(0), 1, "skin/a");
    CharModel_SetMaterial(Model(0), 7, "hair/a");
    CharModel_SetMaterial(Model(1), 1, "skin/b");  // no slot 7
    CharModel_SetMaterial(Model(1), 2, "arms/b");
    materials.Build();

    // 99 is neither a slot nor the "no link" answer, so finding -1 or 7 afterwards proves that the
    // call wrote the value.
    int32_t slot = 99;
    EXPECT_STREQ(materials.GetLinkedPart(1, "SKIN\\A", &slot), "hair\\a");
    EXPECT_EQ(slot, 7);
    // Four ways to have no link: the model has no slot 7 material, the list is not 1, the part is
    // unknown, and slot 7 itself links to nothing further.
    struct Case {
        int32_t index;
        const char* name;
    } none[] = {{1, "skin/b"}, {2, "arms/b"}, {1, "unknown"}, {7, "hair/a"}};
    for (const Case& c : none) {
        slot = 99;
        EXPECT_EQ(materials.GetLinkedPart(c.index, c.name, &slot), nullptr) << c.name;
        EXPECT_EQ(slot, -1) << c.name;
    }
}

TEST_F(CustomiserTest, AccessoriesByKindNameAndFreeEmptiesEveryList) {
    Accessory(Model(0), "Hat", "chars/hats/cap");
    Accessory(Model(0), "Face", "chars/faces/grin");
    Accessory(Model(1), "Hair", "chars/hair/bob");
    Accessory(Model(1), "Head", "chars/heads/round");
    Accessory(Model(2, 1), "Hat", "chars/hats/crown");
    accessories.Build();
    // The crown belongs to type 2, a custom character, and so comes before the cap of type 0, the
    // same order as in the materials pool.
    EXPECT_EQ(Names(accessories, kCustomiserAccessoryHat),
              (std::vector<std::string>{"chars\\hats\\crown", "chars\\hats\\cap"}));
    EXPECT_EQ(Names(accessories, kCustomiserAccessoryHair),
              std::vector<std::string>{"chars\\hair\\bob"});
    EXPECT_EQ(Names(accessories, kCustomiserAccessoryHead),
              std::vector<std::string>{"chars\\heads\\round"});
    EXPECT_EQ(Names(accessories, kCustomiserAccessoryFace),
              std::vector<std::string>{"chars\\faces\\grin"});
    EXPECT_EQ(accessories.GetList(4), nullptr);

    // Free gives the memory back: building again takes no new memory.
    const uintptr_t top = FrameworkTop();
    accessories.Free();
    EXPECT_FALSE(accessories.IsBuilt());
    for (int32_t kind = 0; kind < kCustomiserAccessoryLists; ++kind)
        EXPECT_EQ(accessories.PartCount(kind), 0);
    accessories.Build();
    EXPECT_EQ(accessories.PartCount(kCustomiserAccessoryHat), 2);
    EXPECT_EQ(FrameworkTop(), top);

    // The sub-name is the text after the last backslash: "chars\\hats\\cap" gives "cap", a name
    // without a backslash is returned whole, and one ending in a backslash gives an empty string.
    // Faces, unknown kinds and a null part give null.
    struct Sub {
        int32_t kind;
        const char* part;
        const char* subName;
    } subs[] = {{kCustomiserAccessoryHat, "chars\\hats\\cap", "cap"},
                {kCustomiserAccessoryHair, "bob", "bob"},
                {kCustomiserAccessoryHead, "a\\b\\", ""},
                {kCustomiserAccessoryFace, "chars\\faces\\grin", nullptr},
                {7, "x\\y", nullptr},
                {kCustomiserAccessoryHat, nullptr, nullptr}};
    for (const Sub& c : subs) {
        const char* got = Customiser_AccessorySubName(c.kind, c.part);
        // Null and the empty string are different answers here, so they are checked separately.
        // The second message prints the kind because the part may be null.
        if (c.subName)
            EXPECT_STREQ(got, c.subName) << c.part;
        else
            EXPECT_EQ(got, nullptr) << c.kind;
    }

    const char* kinds[] = {"Hat", "Hair", "Head", "Face", "Face", "Hat"};
    // Numbers outside 0 to 3 go to the nearest kind: 9 becomes 3, "Face", and -1 becomes 0, "Hat".
    const int32_t numbers[] = {0, 1, 2, 3, 9, -1};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_STREQ(Customiser_AccessoryKindName(numbers[i]), kinds[i]) << numbers[i];
}

// Four parts on list 2: types 0 to 3, type 1 locked, type 3 locked but a
// custom character.
class CustomiserStepTest : public CustomiserTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CustomiserTest::SetUp());
        CharModel_SetMaterial(Model(0), 2, "p0");
        CharModel_SetMaterial(Model(1), 2, "p1");
        CharModel_SetMaterial(Model(2), 2, "p2");
        CharModel_SetMaterial(Model(3), 2, "p3");
        materials.Build();
        // Must stay after Build: a type that is custom during the build goes to the head of the
        // list, while the wrap cases need p3 at the tail. Availability is read at each step, so
        // the later value still exempts type 3 from its lock.
        data[3].customisable = 5;  // taken last, as a plain type
        g_customiserLocked = {1, 3};
    }
};

TEST_F(CustomiserStepTest, StepWrapsAndSkipsLockedOwners) {
    // A current part that is unknown or null starts the search at the head in both directions,
    // which is why the last case gives p0 although it steps backwards.
    struct Case {
        const char* current;
        bool backwards;
        const char* expected;
    } cases[] = {
        {"p0", false, "p2"},       // p1's owner is locked
        {"p2", false, "p3"},       // locked, but a custom character
        {"p3", false, "p0"},       // wraps to the head
        {"p0", true, "p3"},        // wraps to the tail
        {"p2", true, "p0"},        // skips p1 backwards
        {"unknown", false, "p0"},  // not found: from the head
        {nullptr, true, "p0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Name(materials.StepPart(2, c.current, c.backwards)), c.expected)
            << (c.current ? c.current : "null") << (c.backwards ? " backwards" : "");

    // A locked head is passed over when the current part is not found.
    g_customiserLocked = {0, 1};
    EXPECT_EQ(Name(materials.StepPart(2, "unknown", false)), "p2");
    // The only available part steps to itself; none at all gives none.
    data[3].customisable = 0;
    g_customiserLocked = {0, 1, 3};
    // The search passes p3, p0 and p1, all locked, and comes round to p2 itself. With p2 locked as
    // well it must end with null after one round instead of circling on.
    EXPECT_EQ(Name(materials.StepPart(2, "p2", false)), "p2");
    g_customiserLocked = {0, 1, 2, 3};
    EXPECT_EQ(materials.StepPart(2, "p2", false), nullptr);
    EXPECT_EQ(materials.StepPart(5, "p2", false), nullptr);  // an empty list
}

TEST_F(CustomiserStepTest, RandomPartTakesOnlyAvailableOwnersAndNoneWhenAllAreLocked) {
    // Even draws over three parts would miss one of them in 64 tries with a chance of about 2 in
    // 10^11. A null draw would enter the set as "(none)" and fail the comparison.
    std::set<std::string> seen;
    for (int32_t i = 0; i < 64; ++i)
        seen.insert(Name(materials.RandomPart(2)));
    EXPECT_EQ(seen, (std::set<std::string>{"p0", "p2", "p3"}));

    data[3].customisable = 0;
    g_customiserLocked = {0, 1, 2, 3};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(materials.RandomPart(2), nullptr);
    EXPECT_EQ(materials.RandomPart(0), nullptr);   // empty
    EXPECT_EQ(materials.RandomPart(-1), nullptr);  // no such list
}

// Positions count every part on the list, locked or not: p2 is at 2 although the owner of p1 is
// locked. A position past the end gives the last part, whereas a negative one or an empty list
// gives null.
TEST_F(CustomiserStepTest, PositionsForTheCode) {
    EXPECT_EQ(materials.PartCount(2), 4);
    EXPECT_EQ(materials.PartPosition(2, "P2"), 2);
    EXPECT_EQ(materials.PartPosition(2, "none"), -1);
    struct Case {
        int32_t position;
        const char* expected;
    } cases[] = {{0, "p0"}, {3, "p3"}, {4, "p3"}, {41, "p3"}, {-1, "(none)"}};
    for (const Case& c : cases)
        EXPECT_EQ(Name(materials.PartAt(2, c.position)), c.expected) << c.position;
    EXPECT_EQ(materials.PartAt(0, 0), nullptr);
}

// ---- Menu slot table ------------------------------------------------------------------------

TEST_F(CustomiserTest, MenuSlotsByKindAndIndex) {
    // The slots are grouped: 0 is the weapon, 1 to 3 are accessories, 4 to 9 materials in the
    // menu's own order, and 10 to 12 the three actions. Slot 12 is shared by material 7 and
    // Random; a custom character record keeps the linked material in its string 12.
    struct Case {
        int32_t kind, index, slot;
    } cases[] = {
        {kCustomiserSlotWeapon, -1, 0},
        {kCustomiserSlotAccessory, 0, 1},
        {kCustomiserSlotAccessory, 1, 2},
        {kCustomiserSlotAccessory, 3, 3},
        {kCustomiserSlotAccessory, 2, -1},  // "Head" has no slot
        {kCustomiserSlotAccessory, -1, 1},
        {kCustomiserSlotMaterial, 4, 4},
        {kCustomiserSlotMaterial, 2, 5},
        {kCustomiserSlotMaterial, 3, 6},
        {kCustomiserSlotMaterial, 1, 7},
        {kCustomiserSlotMaterial, 6, 8},
        {kCustomiserSlotMaterial, 5, 9},
        {kCustomiserSlotMaterial, 7, 12},  // the linked slot
        {kCustomiserSlotMaterial, 0, -1},
        {kCustomiserSlotRename, -1, 10},
        {kCustomiserSlotCode, -1, 11},
        {kCustomiserSlotRandom, -1, 12},
        {6, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CustomiserMenu_Slot(c.kind, c.index), c.slot) << c.kind << " " << c.index;
}

TEST_F(CustomiserTest, MenuNamesAndIconsLookedUpOnce) {
    const char* fixed[] = {"Weapons", "Hat", "Hair", "Face"};
    for (int32_t slot = 0; slot < 4; ++slot)
        EXPECT_STREQ(CustomiserMenu_Name(slot), fixed[slot]);
    EXPECT_STREQ(CustomiserMenu_Name(10), "Rename");
    EXPECT_STREQ(CustomiserMenu_Name(11), "Code");
    EXPECT_STREQ(CustomiserMenu_Name(12), "Random");
    // Material slots take their names from the character system settings, which are installed only
    // further down.
    EXPECT_STREQ(CustomiserMenu_Name(4), "-unknown-");  // no slot names yet
    EXPECT_EQ(CustomiserMenu_Name(13), nullptr);
    EXPECT_EQ(CustomiserMenu_Name(-1), nullptr);

    static const char* const kSlotNames[] = {"None", "Body", "Arms", "Hands",
                                             "Head", "Legs", "Pants"};
    CharSys_InstallSettings({30.0f, 0.2f, 0.2f, 0, nullptr, kSlotNames, 7});
    // Each name is the settings' entry for the slot's material index: slot 4 holds material 4,
    // "Head", slot 5 material 2, "Arms", and slot 7 material 1, "Body".
    const char* materialNames[] = {"Head", "Arms", "Hands", "Body", "Pants", "Legs"};
    for (int32_t slot = 4; slot < 10; ++slot)
        EXPECT_STREQ(CustomiserMenu_Name(slot), materialNames[slot - 4]);
    // The menu table is global, so the changed entry is put back for the checks below and for
    // later tests.
    const CustomiserMenuItem saved = g_customiserMenu[0];
    g_customiserMenu[0].kind = 6;
    EXPECT_STREQ(CustomiserMenu_Name(0), "-unknown-");
    g_customiserMenu[0] = saved;

    CustomiserMenu_IconLookupHook = CustomiserTest_Icon;
    EXPECT_EQ(CustomiserMenu_Icon(1), &g_customiserTestIcon);
    // The repeated call is answered from the cache, so three calls leave only two names. The name
    // looked up is "MenuIcon_" followed by the slot's menu name, so slot 4 relies on the names
    // installed above.
    EXPECT_EQ(CustomiserMenu_Icon(1), &g_customiserTestIcon);
    EXPECT_EQ(CustomiserMenu_Icon(4), &g_customiserTestIcon);
    EXPECT_EQ(g_customiserTestIconNames,
              (std::vector<std::string>{"MenuIcon_Hat", "MenuIcon_Head"}));

    // Freeing the pools of a level without the customiser flag keeps the
    // cache; a customiser level's clears it and empties both pools.
    Customiser_BuildStaticPools();
    CharModel_SetMaterial(Model(0), 2, "p0");
    Accessory(Model(0), "Hat", "chars/hats/cap");
    Customiser_MaterialsPool()->Build();
    Customiser_AccessoriesPool()->Build();
    LevelData level = {};
    // A level with only the hub flag and a null level must both leave pools and cache alone; the
    // icon count staying at 2 shows it for the cache.
    level.flags = kLevelFlagHub;
    Customiser_FreePools(&level);
    Customiser_FreePools(nullptr);
    EXPECT_TRUE(Customiser_MaterialsPool()->IsBuilt());
    CustomiserMenu_Icon(1);
    EXPECT_EQ(g_customiserTestIconNames.size(), 2u);
    level.flags |= kLevelFlagCustomiser;
    Customiser_FreePools(&level);
    EXPECT_FALSE(Customiser_MaterialsPool()->IsBuilt());
    EXPECT_EQ(Customiser_MaterialsPool()->PartCount(2), 0);
    EXPECT_EQ(Customiser_AccessoriesPool()->PartCount(kCustomiserAccessoryHat), 0);
    // Slot 1 was cached before, so a third lookup can only come from the cleared cache.
    CustomiserMenu_Icon(1);
    EXPECT_EQ(g_customiserTestIconNames.size(), 3u);
    QoStaticInitResetForTests();
}

// ---- Weapons --------------------------------------------------------------------------------

TEST_F(CustomiserTest, WeaponAvailability) {
    static const char* const kItems[] = {"Spanner", "Banana", "Spade", "Bazooka", "Sword"};
    WareKitResetForTests();
    // The position in this array becomes the item type, so Spanner is 0 and Sword is 4. The
    // default items below refer to these numbers.
    GizItemTypes_AttachNamesForTests(kItems, 5);
    // The carried items sit at different positions (0, 2, 4 and 1), because a weapon counts as
    // carried wherever it stands among a type's default items.
    data[0].defaultItems[0] = {0, 0};  // Spanner, locked
    data[0].defaultItems[2] = {1, 0};  // Banana, locked
    data[1].defaultItems[4] = {2, 1};  // Spade, unlocked
    data[2].defaultItems[1] = {3, 0};  // Bazooka, locked
    data[3].defaultItems[0] = {3, 0};  // Bazooka, unlocked
    g_customiserLocked = {0, 2};
    // The numbers index the customiser's weapon table, not the item types. A weapon is refused
    // only if some type carries it and all its carriers are locked; numbers outside the table are
    // refused as well, while "no weapon" can always be chosen.
    struct Case {
        int32_t weapon;
        bool available;
    } cases[] = {
        {0, true},   // one of the first three (no item type)
        {2, true},   // one of the first three, carried only by a locked type
        {4, false},  // Banana: carried only by a locked type
        {5, true},   // Spade: its carrier is unlocked
        {6, true},   // Bazooka: one of its carriers is unlocked
        {7, true},   // no item type of the name
        {9, true},   // Sword: nobody carries it
        {kCustomiserNoWeapon, true},
        {21, false},
        {-1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Customiser_IsWeaponAvailable(c.weapon), c.available) << c.weapon;

    // Names match without regard to case. Empty, null and unknown names all give 20, the entry for
    // no weapon.
    struct Named {
        const char* name;
        int32_t index;
    } names[] = {{"banana", 4}, {"RapierSword", 19}, {"", 20}, {nullptr, 20}, {"Laser", 20}};
    for (const Named& n : names)
        EXPECT_EQ(Customiser_WeaponIndex(n.name), n.index) << (n.name ? n.name : "null");
    EXPECT_STREQ(kCustomiserWeaponNames[0], "Whip_Coiled");
    EXPECT_STREQ(kCustomiserWeaponNames[kCustomiserNoWeapon], "");
}

TEST_F(CustomiserTest, TypesLeftAtTheDefaultRecordCarryNoItem) {
    // Item type 0 is a real item: a type whose definition names no default
    // item must not count as carrying it.
    static const char* const kItems[] = {"Walkie_Talkie", "Banana"};
    WareKitResetForTests();
    GizItemTypes_AttachNamesForTests(kItems, 2);
    g_customiserLocked.clear();
    // With all types locked, a single one wrongly counted as carrying item type 0 would make
    // weapon 3 unavailable.
    for (int32_t t = 0; t < kCustomiserTestTypes; ++t) {
        data[t] = *CharTypes_DefaultRecord();
        g_customiserLocked.insert(t);
    }
    EXPECT_TRUE(Customiser_IsWeaponAvailable(3));  // nobody carries it
    // Weapon 3 is the one whose name is item type 0 here. One locked type that really carries it
    // is enough to turn the answer round.
    data[1].defaultItems[2] = {0, 0};
    EXPECT_FALSE(Customiser_IsWeaponAvailable(3));  // only a locked type does
}

// ---- Records --------------------------------------------------------------------------------

class CustomiserRecordTest : public CustomiserTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CustomiserTest::SetUp());
        save = std::make_unique<SaveGameData>();
        std::memset(save->bytes, 0, sizeof save->bytes);
        // Customiser_Record hands out pointers into this buffer, so records obtained in a test are
        // valid only as long as the fixture's save.
        g_saveGameData = save.get();
        g_customiserLocked.Apply();
        static const char* const kItems[] = {"Spanner", "Spade"};
        WareKitResetForTests();
        GizItemTypes_AttachNamesForTests(kItems, 2);
        model = Model(kType, 3);
        hat = Accessory(model, "Hat", "chars/wren/hat", 4);
        hair = Accessory(model, "Hair", "chars/wren/hair", 5);
        face = Accessory(model, "Face", "chars/wren/face");
        // Bit 0 is an ordinary layer that must survive every change, bit 4 shows the hat; the
        // hair's bit 5 starts cleared.
        model->defaultLayers = 1 | 1 << 4;
        CharModel_SetMaterial(model, 1, "chars/wren/body");
        character.typeIndex = kType;
        charModel = models[slotOfType[kType]];
        character.model = &charModel;
        character.charInst = &inst;
        inst.definition = model;
    }
    static constexpr int32_t kType = 2;
    std::unique_ptr<SaveGameData> save;
    CharDef* model = nullptr;
    CharAttachment *hat = nullptr, *hair = nullptr, *face = nullptr;
    CharModel charModel = {};
    CharInst inst;
    GameObject character{};
};

TEST_F(CustomiserRecordTest, RecordsFillTheProgressRegionAndNumbersAreClamped) {
    // The first record starts the region and the end of the 18th is the region's end, so the
    // records fill it exactly. Changing the size of a record breaks this check.
    uint8_t* region = save->bytes + kSaveProgressRegionAt;
    EXPECT_EQ(reinterpret_cast<uint8_t*>(Customiser_Record(1)), region);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(Customiser_Record(18) + 1),
              region + kSaveProgressRegionSize);
    struct Case {
        int32_t number, clamped;
    } cases[] = {{0, 1}, {1, 1}, {7, 7}, {18, 18}, {19, 18}, {-5, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(Customiser_ClampRecordNumber(c.number), c.clamped) << c.number;
        EXPECT_EQ(Customiser_Record(c.number), Customiser_Record(c.clamped)) << c.number;
    }
    // A type's custom number from its definition, clamped the same way.
    struct Custom {
        uint8_t value;
        int32_t number;
    } customs[] = {{0, 0}, {1, 1}, {18, 18}, {19, 18}, {251, 18}};
    for (const Custom& c : customs) {
        data[4].customisable = c.value;
        EXPECT_EQ(Customiser_CustomNumber(4), c.number) << int(c.value);
    }
    EXPECT_EQ(Customiser_CustomNumber(kCustomiserTestTypes), 0);
    EXPECT_EQ(Customiser_CustomNumber(-1), 0);
    g_saveGameData = nullptr;
    EXPECT_EQ(Customiser_Record(1), nullptr);
}

TEST_F(CustomiserRecordTest, ApplyGivesTheModelTheRecordsParts) {
    // The strings are indexed by menu slot, not by material: string 4 is material 4, string 7 is
    // material 1 and string 12 is material 7. String 2, the hair, stays empty so that the model's
    // own hair must remain.
    CustomCharacterRecord* record = Customiser_Record(3);
    std::strcpy(record->slots[0], "Spade");
    std::strcpy(record->slots[1], "chars\\hats\\cap_red");
    std::strcpy(record->slots[3], "chars\\faces\\grin");
    std::strcpy(record->slots[4], "chars/x/head_b");
    std::strcpy(record->slots[7], "chars\\x\\body_b");
    std::strcpy(record->slots[12], "chars\\x\\back_b");  // slot 1's linked slot 7
    std::strcpy(record->name, "Zed");
    record->headStyle = kCustomHeadStyleHair;

    Customiser_ApplyRecord(&character);
    // This compares pointers: the type's name points into the record and is not a copy, so the
    // saved game must outlive its use.
    EXPECT_EQ(types[kType].nameText, record->name);
    // The stored text is passed on as it is, forward slashes included, unlike the names in the
    // pools.
    EXPECT_STREQ(CharModel_GetMaterial(model, 4), "chars/x/head_b");
    EXPECT_STREQ(CharModel_GetMaterial(model, 1), "chars\\x\\body_b");
    EXPECT_STREQ(CharModel_GetMaterial(model, 7), "chars\\x\\back_b");
    EXPECT_EQ(CharModel_GetMaterial(model, 2), nullptr);  // empty strings set nothing
    EXPECT_STREQ(hat->resourceFile, "chars\\hats\\cap_red");
    EXPECT_STREQ(hat->objectName, "cap_red");
    EXPECT_STREQ(hair->resourceFile, "chars/wren/hair");  // slot 2 empty
    EXPECT_STREQ(face->resourceFile, "chars\\faces\\grin");
    EXPECT_EQ(face->objectName, nullptr);  // the face takes no sub-name
    // "Spade" is the second attached item name, hence item type 1, and it goes into the first
    // default item.
    EXPECT_EQ(data[kType].defaultItems[0].itemType, 1);
    // Hair shown, hat hidden, the instance with the model's word.
    EXPECT_EQ(model->defaultLayers, 1 | 1 << 5);
    EXPECT_EQ(inst.layerMask, uint32_t(1 | 1 << 5));

    // The head style 1 the hat again.
    record->headStyle = kCustomHeadStyleHat;
    Customiser_ApplyRecord(&character);
    EXPECT_EQ(model->defaultLayers, 1 | 1 << 4);
}

TEST_F(CustomiserRecordTest, ApplyChangesNothingForOtherTypesOrWithoutModel) {
    CustomCharacterRecord* record = Customiser_Record(3);
    // The record holds a part, so an unchanged model shows that the record was not applied, rather
    // than that it was empty.
    std::strcpy(record->slots[4], "chars/x/head_b");
    data[kType].customisable = 0;
    Customiser_ApplyRecord(&character);
    EXPECT_EQ(types[kType].nameText, nullptr);
    EXPECT_EQ(CharModel_GetMaterial(model, 4), nullptr);

    data[kType].customisable = 3;
    character.model = nullptr;
    Customiser_ApplyRecord(&character);
    Customiser_ApplyRecord(nullptr);
    EXPECT_EQ(types[kType].nameText, nullptr);
    EXPECT_EQ(CharModel_GetMaterial(model, 4), nullptr);
}

TEST_F(CustomiserRecordTest, AHostileRecordIsReadWithinItsFields) {
    // Every byte of the record set: no string is terminated.
    CustomCharacterRecord* record = Customiser_Record(18);
    // Sets the head style too, so that field is given its own value only afterwards.
    std::memset(record, 'Q', sizeof *record);
    record->headStyle = -7;
    std::memset(record->slots[0], 'L', sizeof record->slots[0]);  // no weapon
    data[kType].customisable = 19;                                // record 18
    // Item type 0 with flag 1 is a recognisable starting value, so the later checks can tell
    // untouched items from rewritten ones.
    data[kType].defaultItems[0] = {0, 1};

    Customiser_ApplyRecord(&character);
    // The strlen below reads through this pointer, so the test stops here if it is wrong. The name
    // still lies in the record, yet ends one character short of the field: applying has written
    // the terminator into the record itself.
    ASSERT_EQ(types[kType].nameText, record->name);
    EXPECT_EQ(std::strlen(types[kType].nameText), size_t(kCustomRecordNameChars - 1));
    const std::string filled(kCustomRecordSlotChars - 1, 'Q');
    EXPECT_EQ(CharModel_GetMaterial(model, 4), filled);
    EXPECT_EQ(CharModel_GetMaterial(model, 7), filled);
    EXPECT_EQ(std::string(hat->resourceFile), filled);
    EXPECT_EQ(std::string(hat->objectName), filled);  // no "\": the whole name
    // A weapon string naming no weapon counts as none: the items stay.
    EXPECT_EQ(data[kType].defaultItems[0].itemType, 0);
    EXPECT_EQ(data[kType].defaultItems[0].flags, 1);
    // An unknown head style shows the hat.
    EXPECT_EQ(model->defaultLayers, 1 | 1 << 4);
}

TEST_F(CustomiserRecordTest, ShowHatOrHairSetsOneBitAndClearsTheOther) {
    // 0x31 has bits 0, 4 and 5 set, both hat and hair shown. Choosing hair clears bit 4 and leaves
    // 0x21, choosing the hat clears bit 5 and leaves 0x11. Other bits stay as they were.
    struct Case {
        int32_t before;
        bool hair;
        int32_t after;
    } cases[] = {
        {1, true, 1 | 1 << 5}, {1, false, 1 | 1 << 4},  {0x31, true, 0x21},
        {0x31, false, 0x11},   {1 << 5, false, 1 << 4},
    };
    for (const Case& c : cases) {
        model->defaultLayers = c.before;
        CustomCharacter_ShowHatOrHair(model, &inst, c.hair);
        EXPECT_EQ(model->defaultLayers, c.after) << c.before << (c.hair ? " hair" : " hat");
        EXPECT_EQ(inst.layerMask, uint32_t(c.after));
    }
    model->defaultLayers = 1;
    // Without an instance only the definition's word changes. Without a definition the call must
    // simply return.
    CustomCharacter_ShowHatOrHair(model, nullptr, true);
    EXPECT_EQ(model->defaultLayers, 1 | 1 << 5);
    CustomCharacter_ShowHatOrHair(nullptr, &inst, true);  // nothing
}

// ---- Code alphabet --------------------------------------------------------------------------

TEST(CustomiserCode, LettersAndPositions) {
    // The alphabet has 42 letters: capitals at 0 to 20, small letters at 21 to 41. Positions
    // outside go to the nearest end, so -3 gives 'B' and 500 gives 'z'.
    struct Case {
        int32_t position;
        char letter;
    } letters[] = {{-3, 'B'}, {0, 'B'}, {20, 'Z'}, {21, 'b'}, {41, 'z'}, {42, 'z'}, {500, 'z'}};
    for (const Case& c : letters)
        EXPECT_EQ(Customiser_CodeLetter(c.position), c.letter) << c.position;
    // Characters outside the alphabet give 0, the same as 'B', so a 0 does not prove that the
    // letter was valid.
    struct Back {
        char letter;
        int32_t position;
    } positions[] = {{'B', 0}, {'C', 1}, {'Z', 20}, {'b', 21}, {'z', 41},
                     {'A', 0}, {'a', 0}, {'1', 0},  {'\0', 0}};
    for (const Back& c : positions)
        EXPECT_EQ(Customiser_CodePosition(c.letter), c.position) << c.letter;
    // Each position must survive the way to its letter and back, which also rules out a letter
    // occurring twice.
    for (int32_t i = 0; i < kCustomiserCodeLetters; ++i)
        EXPECT_EQ(Customiser_CodePosition(Customiser_CodeLetter(i)), i);
}

// ---- Collection answers ---------------------------------------------------------------------

TEST(CustomiserCollection, NoAnswersUntilTheCollectionExists) {
    CollectionResetForTests();
    CharTypeInfo types[10] = {};
    const int32_t savedCount = CharList_Count();
    // An empty list has no first entry to ask for, so null is kept together with the count 0.
    CharTypeInfo* savedList = savedCount ? CharList_Get(0) : nullptr;
    CharList_Set(types, 10);
    EXPECT_EQ(Collection_IsCharacterUnlocked(5, -1), 0);
    EXPECT_EQ(Collection_UnlockCharacter(5, 0), 0);
    EXPECT_EQ(Collection_SlotOfType(5), 0);
    // Slots count from 1 in collection order, which leaves 0 for "not in the collection": type 9
    // is at 1, type 5 at 2, and type 4 gets 0.
    CollectionEntry collection[] = {{9, 0, 255, 0, 0, 0, "", 0.0f, 0.0f},
                                    {5, 0, 255, 0, 0, 0, "", 0.0f, 0.0f}};
    Collection_SetEntriesForTests(collection, 2);
    EXPECT_EQ(Collection_SlotOfType(5), 2);
    EXPECT_EQ(Collection_SlotOfType(9), 1);
    EXPECT_EQ(Collection_SlotOfType(4), 0);
    CollectionResetForTests();
    // The list in use is a local array, so the earlier one must be back in place before the test
    // returns.
    CharList_Set(savedList, savedCount);
}

}  // namespace
