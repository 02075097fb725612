// The game's gizmo kinds: variant 2's 37 rows as registered, the special
// kind's progress block, the stand-in managers, and the other variants.
#include "game/ai/GameGizTypes.h"

#include "davade/pc/qoreport.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/BlockShove.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizStandIn.h"
#include "game/gizmokinds/Hatchway.h"
#include "game/gizmokinds/flow/GizmoSpecial.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GizmoUnlink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Registers the game's gizmo kinds into a byte arena and compares the resulting registry with
// tables of expected rows. RegisterGizmoTypes_GAME picks its list by GameVariant, takes memory by
// moving the cursor towards the end, and writes each kind's position into that kind's own index
// variable. A registry that already exists is kept, so a new list needs GameGizTypesResetForTests
// first. Variant, framework pool, warning hook and registry are all global, and the fixture puts
// them back after each test. This counter holds the warnings raised meanwhile.
int32_t g_gameGizTypesWarnings = 0;

class GameGizTypesTest : public ::testing::Test {
protected:
    // The reset comes first so that no registry or kind index from another test is still in place
    // when a test registers its own.
    void SetUp() override {
        GameGizTypesResetForTests();
        savedVariant = GameVariant;
        g_gameGizTypesWarnings = 0;
        // The lambda captures nothing, so it cannot reach the fixture, and the count has to live
        // at file scope.
        QoSetWarningHook([](const char*) { ++g_gameGizTypesWarnings; });
        // Filling with 0xAB instead of zeros makes a field that registration forgets to write
        // stand out, where zeros could pass for a correct default.
        arena.assign(64 * 1024, 0xAB);
        cursor = reinterpret_cast<uintptr_t>(arena.data());
        end = cursor + arena.size();
    }
    void TearDown() override {
        // The framework pool goes back first, so that the global no longer refers to the region
        // when that is freed. In tests that never allocate, region is null and free does nothing.
        g_frameworkPool = savedPool;
        std::free(region);
        region = nullptr;
        GameVariant = savedVariant;
        GameGizTypesResetForTests();
        QoSetWarningHook(nullptr);
        QoReportResetForTests();
    }

    int32_t savedVariant = 2;
    // Read when the fixture is constructed, before SetUp or a test body can change the global.
    MemoryManager* savedPool = g_frameworkPool;
    void* region = nullptr;
    std::vector<uint8_t> arena;
    uintptr_t cursor = 0, end = 0;
};

TEST_F(GameGizTypesTest, Variant2RegistersTheGameKindsInOrder) {
    struct Row {
        const char* name;
        const char* label;
        const char* prefix;
        uint32_t flags;
        int32_t* index;
    };
    // A row's position is the kind index the registry must give it, so adding or moving a row
    // shifts each number after it, including the literal indices further down. The last column is
    // the variable that receives that index. The linked kinds do not follow table order: row 1
    // fills slot 1, row 2 fills slot 0 and row 30 fills slot 2.
    const Row rows[kGameGizTypesCount] = {
        {"GizObstacle", "", "", 0x43C0, &GizKind_Obstacle},
        {"GizBuildit", "", "", 0x380, &Gizmo_LinkedKindIndex[1]},
        {"GizDig", "", "", 0x380, &Gizmo_LinkedKindIndex[0]},
        {"GizSwitch", "", "", 0x41C0, &GizKind_Switch},
        {"Platform", "", "", 0x182, &GizKind_Platform},
        {"Ladder", "", "", 0x61C2, &GizKind_Ladder},
        {"Lift", "", "", 0x182, &GizKind_Lift},
        {"GizmoPickup", "", "", 0x182, &GizKind_Pickup},
        {"LightBeam", "", "", 0x69C0, &GizKind_LightBeam},
        {"Painting", "", "", 0xC0, &GizKind_Painting},
        {"GizCutscene", "", "", 0xC0, &GizKind_Cutscene},
        {"Grapple", "", "", 0x1C2, &GizKind_Grapple},
        {"Ledge", "", "", 0x81D0, &GizKind_Ledge},
        {"SecurityDoor", "", "", 0x180, &SecurityDoors_KindIndex},
        {"MiniCut", "", "", 0x80, &GizKind_MiniCut},
        {"Tube", "", "", 0x1C2, &GizKind_Tube},
        {"GizTurret", "", "", 0x380, &GizKind_Turret},
        {"GizTimer", "", "", 0, &GizKind_Timer},
        {"GizRandom", "", "rnd_", 0, &GizKind_Random},
        {"QoSpecial", "", "qaz_", 0, &GizKind_Special},
        {"Door", "", "", 0x1C0, &GizKind_Door},
        {"Message", "", "msg_", 0, &GizKind_Message},
        {"PushBlocks", "Pushblocks", "", 0x181, &PushBlocks_KindIndex},
        {"Portal", "", "portal_", 0, &GizKind_Portal},
        {"Plug", "", "", 0x69C2, &GizKind_Plug},
        {"GizHack", "", "", 0, &GizKind_Hack},
        {"Techno", "Winch (Techno)", "", 0x61C0, &GizKind_Techno},
        {"Teleport", "Small Access (Teleport)", "", 0x1C0, &GizKind_Teleport},
        {"ComplexGizmo", "", "", 0xBC0, &GizFlow_ComplexKindIndex},
        {"GizmoGroup", "", "", 0x680, &GizKind_Group},
        {"Blowup", "", "", 0x49C0, &Gizmo_LinkedKindIndex[2]},
        {"GizItem", "GizItems", "", 0x69C0, &GizKind_Item},
        {"Socket", "", "", 0x580, &GizKind_Socket},
        {"GizPuzzle", "", "", 0x6180, &GizKind_Puzzle},
        {"ShadowEditor", "", "", 0x200, &GizKind_ShadowEditor},
        {"GizFlock", "", "", 0, &GizKind_Flock},
        {"GizHint", "", "", 0x280, &GizKind_Hint},
    };
    GameVariant = kGameVariantTavi2;
    // The reset in SetUp leaves -1, so the values checked after registration can only have come
    // from this call.
    EXPECT_EQ(Gizmo_LinkedKindIndex[0], -1);
    RegisterGizmoTypes_GAME(&cursor, &end);
    const GizmoTypeRegistry* registry = GizmoTypes_Registry;
    ASSERT_NE(registry, nullptr);
    // An assert, not an expect, because the loop below indexes the registry up to this count.
    ASSERT_EQ(registry->count, kGameGizTypesCount);
    EXPECT_EQ(registry->callerWord, 45);
    EXPECT_EQ(g_gameGizTypesWarnings, 0);
    for (int32_t i = 0; i < kGameGizTypesCount; ++i) {
        const Row& row = rows[i];
        const GizmoTypeRecord& r = registry->kinds[i];
        // Adds the kind's name to each failure message inside the loop.
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(r.typeName, row.name);
        EXPECT_STREQ(r.label, row.label);
        EXPECT_STREQ(r.prefix, row.prefix);
        EXPECT_EQ(r.callbacks.flags, row.flags);
        // The hint kind (36) keeps the 16-bit value 0xFFFF.
        EXPECT_EQ(r.word, i == 36 ? -1 : 0);
        if (row.index) {
            EXPECT_EQ(*row.index, i);
        }
        EXPECT_EQ(GizmoTypes_FindByName(row.name), i);
        // Kinds 34 and 35 keep light-weight records: no manager; the shadow
        // editor (34) and the flocks (35) have their record callbacks and
        // per-level records.
        const bool light = i == 34 || i == 35;
        // Comparing with a bool checks both directions: kinds 34 and 35 must have no manager
        // function, and the other kinds must have one.
        EXPECT_EQ(r.callbacks.createManager == nullptr, light);
        EXPECT_EQ(r.callbacks.recordCapacity != nullptr, light);
        EXPECT_EQ(r.callbacks.registerRecords != nullptr, light);
        // Kind 13's context function and kind 35's progress block come
        // with their code.
        if (i != 13) {
            EXPECT_EQ(r.callbacks.createContext != nullptr, light);
        }
        if (i != 35) {
            EXPECT_EQ(r.callbacks.progressBlock != nullptr, i == 19);
            // The answer runs opposite to the pointer test above: 0 for kind 19, which has a
            // progress block, and 1 for the others.
            EXPECT_EQ(GizmoTypes_HasClassProgress(i), i == 19 ? 0 : 1);
        }
        // The class kinds of the flow graph answer their outputs through
        // their gizmos only; the others keep the defaults.
        const bool flowKind = i == 17 || i == 18 || i == 19 || i == 29 || i == 32;
        // The mini-cut kind (14) clears every callback but its manager's.
        if (flowKind || i == 14) {
            EXPECT_EQ(r.callbacks.getOutputName, nullptr);
        } else if (i == 34) {
            EXPECT_STREQ(r.callbacks.getOutputName(nullptr, 0), "Dont Use Me!");
        } else if (i == 35) {
            EXPECT_STREQ(r.callbacks.getOutputName(nullptr, 0), "Triggered");
            EXPECT_STREQ(r.callbacks.getOutputName(nullptr, 1), "Finished");
        } else {
            // Called without a gizmo, so these default functions must not read their first
            // argument.
            EXPECT_STREQ(r.callbacks.getOutputName(nullptr, 0), "default");
        }
    }
    // The linked kinds of a group instance are found through their variables.
    EXPECT_EQ(Gizmo_LinkedKindIndex[0], 2);
    EXPECT_EQ(Gizmo_LinkedKindIndex[1], 1);
    EXPECT_EQ(Gizmo_LinkedKindIndex[2], 30);
    // The push-block and security-door kinds make their own managers.
    EXPECT_EQ(registry->kinds[22].callbacks.createManager, PushBlocks_CreateManager);
    EXPECT_EQ(registry->kinds[13].callbacks.createManager, SecurityDoor_CreateManager);
    // Names are matched without regard to case.
    EXPECT_EQ(GizmoTypes_FindByName("pushblocks"), 22);
    // One letter short of the name finds nothing: the lookup ignores case but does not accept a
    // prefix.
    EXPECT_EQ(GizmoTypes_FindByName("Pushblock"), -1);

    // A second call keeps the first table.
    const uintptr_t after = cursor;
    RegisterGizmoTypes_GAME(&cursor, &end);
    EXPECT_EQ(GizmoTypes_Registry, registry);
    // The cursor has not moved, so the repeated call took no arena memory either.
    EXPECT_EQ(cursor, after);
}

TEST_F(GameGizTypesTest, SpecialProgressBlockStartsWithEightMinusOnes) {
    // The kind's defaults put a used block back the same way.
    GameVariant = kGameVariantTavi2;
    RegisterGizmoTypes_GAME(&cursor, &end);
    const GizmoTypeRecord* special = GizmoTypes_Get(19);
    ASSERT_NE(special, nullptr);
    ASSERT_NE(special->callbacks.progressDefaults, nullptr);
    // Filled with 5, a value found in neither half of the result, so the check shows that all 16
    // words are rewritten, the zeros included.
    int32_t used[16];
    for (int32_t& w : used)
        w = 5;
    special->callbacks.progressDefaults(nullptr, used);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(used[i], i < 8 ? -1 : 0) << i;

    // The offset of 3 pushes the start off its alignment, so the function has to round the address
    // up before it places the block.
    uintptr_t c = cursor + 3;
    auto* words = static_cast<int32_t*>(GizmoSpecial_ProgressBlock(&c, &end));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(words) % 16, 0u);
    // 16 words of 4 bytes make 64. The cursor ends right behind the block, with the padding in
    // front of it already used up.
    EXPECT_EQ(c, reinterpret_cast<uintptr_t>(words) + 64);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(words[i], i < 8 ? -1 : 0) << i;
    // No room: null, the cursor stays.
    uintptr_t tight = reinterpret_cast<uintptr_t>(words) + 64;
    // Exactly 64 bytes remain and the start is already aligned, yet the call is refused. The room
    // check therefore asks for more than the block's own size.
    uintptr_t tightEnd = tight + 64;
    EXPECT_EQ(GizmoSpecial_ProgressBlock(&tight, &tightEnd), nullptr);
    // A refused call must leave the cursor alone, so that the caller can go on using the arena
    // from the same place.
    EXPECT_EQ(tight, reinterpret_cast<uintptr_t>(words) + 64);
}

// The kind index of the stand-in below (every kind of the game has its code).
constinit int32_t GameGizStandInKind = 21;

TEST_F(GameGizTypesTest, StandInManagersReadAndWriteNothing) {
    // Held in the fixture so that TearDown frees it after the test body has ended and the local
    // pool is gone, also when an assert leaves the test early.
    region = std::malloc(1 << 16);
    uintptr_t poolCursor = reinterpret_cast<uintptr_t>(region);
    MemoryManager pool{"GizStandIn"};
    ASSERT_TRUE(pool.CarveRegion(&poolCursor, nullptr, (1 << 16) - 16));
    pool.Init();
    // The managers take their memory from this global pool, so it must be in place before the
    // first create call.
    g_frameworkPool = &pool;

    // The kind variable's address is the template argument, so the variable needs static storage
    // and each variable yields a function of its own. Assigning it to a plain pointer also checks
    // the signature.
    GizmoManager* (*const create)(WorldInfo*) = GizStandIn_CreateManager<&GameGizStandInKind>;
    GizmoManager* manager = create(nullptr);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->kindIndex, GameGizStandInKind) << "each stand-in knows its kind";
    EXPECT_EQ(manager->LoadSection(nullptr, 11), 0);
    EXPECT_EQ(manager->SaveSection(nullptr, 11), 0);
    // Deleted while the pool it came from is still installed; the next step takes that pool away.
    delete manager;

    g_frameworkPool = nullptr;  // an empty pool: no manager
    EXPECT_EQ(create(nullptr), nullptr);
}

// Variants 1 and 3 have lists of their own; any other variant registers
// variant 2's list. Only variant 1 has the wardrobes, the pull chains, the magic objects and
// the spell-it words.
TEST_F(GameGizTypesTest, ListByVariant) {
    // Each column after the count is the index a name must be found at, with -1 for not
    // registered. The counts agree with the columns: variant 1 has the 37 kinds plus four more at
    // 37 to 40, making 41. Variant 3 lacks Painting and the four names checked at the end of the
    // loop, and adds GizLocomote: 37 - 5 + 1 = 33. GizHint accordingly moves from 36 to 31, with
    // GizLocomote after it at 32.
    struct Case {
        int32_t variant;
        int32_t count;
        int32_t painting;
        int32_t locomote;
        int32_t hint;
        int32_t wardrobe;
        int32_t chain;
        int32_t magic;
        int32_t spellIt;
    } cases[] = {{2, 37, 9, -1, 36, -1, -1, -1, -1},
                 {1, 41, 9, -1, 36, 37, 38, 39, 40},
                 {0, 37, 9, -1, 36, -1, -1, -1, -1},
                 {3, 33, -1, 32, 31, -1, -1, -1, -1}};
    for (const Case& c : cases) {
        // Without this reset the first registry would be kept, and each later case would be
        // checked against variant 2's list.
        GameGizTypesResetForTests();
        // The old registry has been dropped, so the arena can be used again from its start and
        // four registrations need no more room than the largest of them.
        cursor = reinterpret_cast<uintptr_t>(arena.data());
        GameVariant = c.variant;
        RegisterGizmoTypes_GAME(&cursor, &end);
        ASSERT_NE(GizmoTypes_Registry, nullptr) << c.variant;
        EXPECT_EQ(GizmoTypes_Count(), c.count) << c.variant;
        EXPECT_EQ(GizmoTypes_Registry->callerWord, 45);
        EXPECT_EQ(GizmoTypes_FindByName("Painting"), c.painting) << c.variant;
        EXPECT_EQ(GizmoTypes_FindByName("GizLocomote"), c.locomote) << c.variant;
        EXPECT_EQ(GizmoTypes_FindByName("GizHint"), c.hint) << c.variant;
        EXPECT_EQ(GizmoTypes_FindByName("HatMachine"), c.wardrobe) << c.variant;
        if (c.wardrobe >= 0) {
            const GizmoTypeRecord* r = GizmoTypes_Get(c.wardrobe);
            // The lookup by index returns a pointer that is read right away, so a null has to end
            // the test here.
            ASSERT_NE(r, nullptr);
            EXPECT_STREQ(r->label, "Wardrobe (HatMachine)");
            EXPECT_EQ(r->callbacks.flags, 0x80u);
        }
        EXPECT_EQ(GizmoTypes_FindByName("PullChain"), c.chain) << c.variant;
        if (c.chain >= 0) {
            const GizmoTypeRecord* r = GizmoTypes_Get(c.chain);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->callbacks.flags, 0x1C0u);
        }
        EXPECT_EQ(GizmoTypes_FindByName("Magic"), c.magic) << c.variant;
        if (c.magic >= 0) {
            const GizmoTypeRecord* r = GizmoTypes_Get(c.magic);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->callbacks.flags, 0x4380u);
        }
        EXPECT_EQ(GizmoTypes_FindByName("GizSpellIt"), c.spellIt) << c.variant;
        if (c.spellIt >= 0) {
            const GizmoTypeRecord* r = GizmoTypes_Get(c.spellIt);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->callbacks.flags, 0x380u);
        }
        // Comparing two bools tests both directions: the four kinds must be missing in variant 3
        // and present in variants 0, 1 and 2.
        for (const char* gone : {"GizCutscene", "GizItem", "Socket", "GizPuzzle"})
            EXPECT_EQ(GizmoTypes_FindByName(gone) == -1, c.variant == 3) << gone;
    }
    // Checked once after the loop, so it covers all four lists.
    EXPECT_EQ(g_gameGizTypesWarnings, 0);
}

TEST_F(GameGizTypesTest, SecondRegistrationChangesNothing) {
    GameVariant = kGameVariantTavi2;
    RegisterGizmoTypes_GAME(&cursor, &end);
    const GizmoTypeRegistry* first = GizmoTypes_Registry;
    const uintptr_t after = cursor;
    // A different variant alone must not cause a new registration. The pointer, the count,
    // Painting's index and the cursor below all have to stay as the first call left them.
    GameVariant = kGameVariantArcade;
    RegisterGizmoTypes_GAME(&cursor, &end);
    EXPECT_EQ(GizmoTypes_Registry, first);
    EXPECT_EQ(GizmoTypes_Count(), kGameGizTypesCount);
    EXPECT_EQ(GizmoTypes_FindByName("Painting"), 9);
    EXPECT_EQ(cursor, after);
}

}  // namespace
