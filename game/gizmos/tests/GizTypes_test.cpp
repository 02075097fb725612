// The gizmo-type table: records copied from the describe functions, name
// lookups, the progress query, a second registration and arena exhaustion.
#include "game/gizmos/GizTypes.h"

#include "davade/pc/qoreport.h"
#include "game/gizmos/gizmomanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

int32_t g_gizTypesTestSeen[4];

int32_t GizTypesTestOutput(GIZMO*, int32_t, int32_t) { return 7; }
void* GizTypesTestBlock(uintptr_t*, uintptr_t*) { return nullptr; }

void GizTypesTestDescribeA(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "AlphaKind";
    desc->prefix = "al_";
    desc->word = 0;
    desc->callbacks.flags = 0x4300;
    desc->callbacks.spareWords[1] = 9;
    g_gizTypesTestSeen[0] = kind;
}

// Names past their fields, an own output function and a progress block.
void GizTypesTestDescribeB(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "BetaKindWithANameOfThirtyFiveChars";
    desc->prefix = "prefix_long";
    desc->callbacks.getOutput = GizTypesTestOutput;
    desc->callbacks.progressBlock = GizTypesTestBlock;
    g_gizTypesTestSeen[1] = kind;
}

// Leaves the descriptor as it was given (cleared).
void GizTypesTestDescribeC(int32_t kind, GizmoTypeDesc*) { g_gizTypesTestSeen[2] = kind; }

const GizmoTypeEntry kGizTypesTestList[] = {
    {GizTypesTestDescribeA, "Alpha label"},
    {GizTypesTestDescribeB, nullptr},
    {GizTypesTestDescribeC, "A label that runs well past thirty-one characters"},
    {nullptr, "not counted"},
};

class GizTypesTest : public ::testing::Test {
protected:
    void SetUp() override {
        GizmoTypes_ResetForTests();
        std::memset(g_gizTypesTestSeen, 0xFF, sizeof g_gizTypesTestSeen);
        QoSetWarningHook([](const char*) {});
        Arena(4096);
    }
    void TearDown() override {
        GizmoTypes_ResetForTests();
        QoSetWarningHook(nullptr);
        QoReportResetForTests();
    }
    // A fresh arena of `size` bytes starting on a 16-byte boundary.
    void Arena(uintptr_t size) {
        storage.assign(size + 32, 0xAB);
        start = (reinterpret_cast<uintptr_t>(storage.data()) + 15) & ~uintptr_t(15);
        cursor = start;
        end = start + size;
    }
    GizmoTypeRegistry* Register(const GizmoTypeEntry* list = kGizTypesTestList, int32_t word = 45) {
        return GizmoTypes_Register(&cursor, &end, list, word);
    }

    std::vector<uint8_t> storage;
    uintptr_t start = 0, cursor = 0, end = 0;
};

TEST_F(GizTypesTest, RecordsCopyTheDescriptorsAndCutTheTexts) {
    GizmoTypeRegistry* registry = Register();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(GizmoTypes_Registry, registry);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(registry) % 16, 0u);
    ASSERT_EQ(registry->count, 3);
    EXPECT_EQ(registry->callerWord, 45);
    EXPECT_EQ(GizmoTypes_Count(), 3);
    // Each describe function is told its own index.
    EXPECT_EQ(g_gizTypesTestSeen[0], 0);
    EXPECT_EQ(g_gizTypesTestSeen[1], 1);
    EXPECT_EQ(g_gizTypesTestSeen[2], 2);
    EXPECT_EQ(g_gizTypesTestSeen[3], -1);

    const GizmoTypeRecord& a = registry->kinds[0];
    EXPECT_STREQ(a.typeName, "AlphaKind");
    EXPECT_STREQ(a.label, "Alpha label");
    EXPECT_STREQ(a.prefix, "al_");
    EXPECT_EQ(a.word, 0);
    EXPECT_EQ(a.callbacks.flags, 0x4300u);
    EXPECT_EQ(a.callbacks.spareWords[1], 9);
    EXPECT_EQ(a.callbacks.createManager, nullptr);
    // The defaults' output functions.
    ASSERT_NE(a.callbacks.getOutput, nullptr);
    EXPECT_EQ(a.callbacks.getOutput(nullptr, 3, 1), 0);
    EXPECT_STREQ(a.callbacks.getOutputName(nullptr, 0), "default");
    EXPECT_EQ(a.callbacks.getOutputCount(nullptr), 1);

    // 31 characters of the name, 7 of the prefix; no label: all zero.
    const GizmoTypeRecord& b = registry->kinds[1];
    EXPECT_STREQ(b.typeName, "BetaKindWithANameOfThirtyFiveCh");
    EXPECT_STREQ(b.prefix, "prefix_");
    EXPECT_EQ(b.word, -1);  // the default
    EXPECT_EQ(b.callbacks.getOutput, GizTypesTestOutput);
    const char zeros[kGizTypeNameChars] = {};
    EXPECT_EQ(std::memcmp(b.label, zeros, sizeof zeros), 0);

    // A cleared descriptor gives empty texts and null callbacks.
    const GizmoTypeRecord& c = registry->kinds[2];
    EXPECT_STREQ(c.typeName, "");
    EXPECT_STREQ(c.prefix, "");
    EXPECT_EQ(std::strlen(c.label), 31u);
    EXPECT_EQ(c.callbacks.getOutputName, nullptr);
}

TEST_F(GizTypesTest, LookupsAndTheProgressQuery) {
    // Without a registry every query answers nothing.
    EXPECT_EQ(GizmoTypes_FindByName("AlphaKind"), -1);
    EXPECT_EQ(GizmoTypes_HasClassProgress(0), 0);
    EXPECT_EQ(GizmoTypes_Get(0), nullptr);
    EXPECT_EQ(GizmoTypes_Count(), 0);

    ASSERT_NE(Register(), nullptr);
    EXPECT_EQ(GizmoTypes_FindByName("AlphaKind"), 0);
    EXPECT_EQ(GizmoTypes_FindByName("alphakind"), 0);
    EXPECT_EQ(GizmoTypes_FindByName("BETAKINDWITHANAMEOFTHIRTYFIVECH"), 1);
    // The cut name is the name; the long one is not found.
    EXPECT_EQ(GizmoTypes_FindByName("BetaKindWithANameOfThirtyFiveChars"), -1);
    EXPECT_EQ(GizmoTypes_FindByName("Alpha"), -1);
    EXPECT_EQ(GizmoTypes_FindByName(nullptr), -1);

    // Kind 1 supplies a progress block, so it keeps no class progress.
    const int32_t expected[] = {0, 1, 0, 1, 0};
    const int32_t kinds[] = {-1, 0, 1, 2, 3};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(GizmoTypes_HasClassProgress(kinds[i]), expected[i]) << kinds[i];
    EXPECT_EQ(GizmoTypes_Get(3), nullptr);
    EXPECT_EQ(GizmoTypes_Get(-1), nullptr);
    EXPECT_EQ(GizmoTypes_Get(2), &GizmoTypes_Registry->kinds[2]);

    // The managers reach the names through the hooks the table installs.
    const GizmoTypeNameHooks& hooks = Gizmo_TypeNameHooks;
    ASSERT_NE(hooks.record, nullptr);
    EXPECT_EQ(hooks.record(1), GizmoTypes_Get(1));
    EXPECT_STREQ(hooks.typeName(0), "AlphaKind");
    EXPECT_STREQ(hooks.displayName(0), "Alpha label");
    EXPECT_EQ(hooks.typeName(3), nullptr);
    GizmoTypes_ResetForTests();
    EXPECT_EQ(Gizmo_TypeNameHooks.record, nullptr);
}

TEST_F(GizTypesTest, SecondRegistrationAndEmptyListsChangeNothing) {
    const GizmoTypeEntry empty[] = {{nullptr, "label"}};
    EXPECT_EQ(Register(empty), nullptr);
    EXPECT_EQ(Register(nullptr), nullptr);
    EXPECT_EQ(GizmoTypes_Registry, nullptr);
    EXPECT_EQ(cursor, start);

    GizmoTypeRegistry* first = Register();
    ASSERT_NE(first, nullptr);
    const uintptr_t after = cursor;
    const GizmoTypeEntry other[] = {{GizTypesTestDescribeC, "other"}, {nullptr, nullptr}};
    EXPECT_EQ(Register(other, 7), first);
    EXPECT_EQ(cursor, after);
    EXPECT_EQ(first->count, 3);
    EXPECT_EQ(first->callerWord, 45);
    EXPECT_STREQ(first->kinds[0].label, "Alpha label");
}

// The head takes 16 bytes, the three records follow on the next 16-byte
// boundary; a block must end before the arena end (one rule with every
// other arena block of the game).
TEST_F(GizTypesTest, ArenaExhaustionLeavesNoTableOrAnEmptyOne) {
    const uintptr_t records = (3 * sizeof(GizmoTypeRecord) + 15) & ~uintptr_t(15);
    const uintptr_t head = (sizeof(GizmoTypeRegistry) + 15) & ~uintptr_t(15);
    struct Case {
        uintptr_t size;
        bool registry;
        int32_t count;
    };
    const Case cases[] = {
        {sizeof(GizmoTypeRegistry), false, 0},  // the head would end at the end
        {head + 3 * sizeof(GizmoTypeRecord), true, 0},
        {head + 3 * sizeof(GizmoTypeRecord) + 1, true, 3},
        {head + records + 64, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        GizmoTypes_ResetForTests();
        Arena(c.size);
        GizmoTypeRegistry* registry = Register();
        EXPECT_EQ(registry != nullptr, c.registry);
        EXPECT_EQ(GizmoTypes_Registry, registry);
        if (!registry) {
            EXPECT_EQ(cursor, start);
            continue;
        }
        EXPECT_EQ(registry->count, c.count);
        EXPECT_EQ(registry->callerWord, 45);
        EXPECT_EQ(registry->kinds == nullptr, c.count == 0);
        EXPECT_EQ(GizmoTypes_FindByName("AlphaKind"), c.count ? 0 : -1);
        EXPECT_LT(cursor, end);
    }
}

// Every kind needs a slot in the level's manager set: a longer list
// registers nothing rather than kinds that could have no manager.
TEST_F(GizTypesTest, ListLongerThanAKindIndexRegistersNothing) {
    std::vector<GizmoTypeEntry> list(kGizTypeMaxKinds + 2, {GizTypesTestDescribeC, nullptr});
    list.back() = {nullptr, nullptr};
    Arena(kGizTypeMaxKinds * 2 * sizeof(GizmoTypeRecord));
    EXPECT_EQ(Register(list.data()), nullptr);
    EXPECT_EQ(GizmoTypes_Registry, nullptr);
    list[kGizTypeMaxKinds] = {nullptr, nullptr};
    GizmoTypeRegistry* registry = Register(list.data());
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->count, kGizTypeMaxKinds);
}

}  // namespace
