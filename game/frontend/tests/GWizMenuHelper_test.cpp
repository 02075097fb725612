// The wizard's class interface: one object, given out on the front-end
// level only, created once, and its registration under "GWizMenu".
#include "game/frontend/GWizMenuHelper.h"

#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the interface that gives out the wizard as the one object of its class. SetUp makes
// titles both the current and the front-end level and hands the helper the address of a plain int,
// which is enough because the tests only compare that pointer. The helper, the registry and the
// level pointers are globals, so TearDown clears them before the fixture's members go.
class GWizMenuHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.level = &titles;
        frontEndLevel = &titles;
        WorldInfo_Current = &world;
        g_gwizMenuHelper.wizard = &wizard;
    }
    void TearDown() override {
        GWizMenuHelperResetForTests();
        g_edClassRegistry.Release();
        frontEndLevel = nullptr;
        WorldInfo_Current = nullptr;
    }
    LevelData titles = {}, other = {};
    WorldInfo world{};
    int wizard = 0;
};

TEST_F(GWizMenuHelperTest, TheWizardIsGivenOutOnTheFrontEndLevelOnly) {
    GWizMenuHelper& h = g_gwizMenuHelper;
    EXPECT_EQ(h.CountObjects(nullptr), 1);
    EXPECT_EQ(h.NextObject(nullptr, nullptr), &wizard);
    // The walk starts from null and ends after the wizard, as there is no second object.
    EXPECT_EQ(h.NextObject(&wizard, nullptr), nullptr);
    EXPECT_EQ(h.CreateObject(nullptr, 0, 0, nullptr, nullptr), &wizard);
    EXPECT_EQ(h.CreateObject(nullptr, 0, 0, nullptr, nullptr), nullptr);  // once only
    EXPECT_EQ(h.DeleteObject(&wizard, 0, nullptr, nullptr), 0);
    EXPECT_EQ(h.NextObject(nullptr, nullptr), &wizard);  // deleting keeps it
    h.SetObjectUserData(&wizard, 42);
    EXPECT_EQ(h.GetObjectUserData(&wizard), 42);

    // The reset makes creation possible again, so the refusals below come from the level and not
    // from the wizard having been created already. It drops the wizard as well, hence the next
    // line.
    GWizMenuHelperResetForTests();
    h.wizard = &wizard;
    for (LevelData* current : {&other, static_cast<LevelData*>(nullptr)}) {
        world.level = current;
        EXPECT_EQ(h.NextObject(nullptr, nullptr), nullptr);
        EXPECT_EQ(h.CreateObject(nullptr, 0, 0, nullptr, nullptr), nullptr);
    }
    world.level = &titles;
    WorldInfo_Current = nullptr;
    EXPECT_EQ(h.NextObject(nullptr, nullptr), nullptr);
}

TEST_F(GWizMenuHelperTest, TheClassRegistersAsGWizMenu) {
    std::vector<uint8_t> tables(0x20000, 0);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(tables.data());
    ASSERT_TRUE(g_edClassRegistry.Init(&cursor, cursor + tables.size(), kEdClassCapacity,
                                       kEdTypeCapacity, kEdAliasCapacity, kEdSpareCapacity,
                                       kEdLayerCapacity));
    EdClassInfo* info = g_gwizMenuHelper.RegisterClass();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(g_edClassRegistry.FindClass("gwizmenu"), info);
    // Masked, so further flags on the class do not matter.
    EXPECT_EQ(info->flags & kGWizMenuClassFlags, kGWizMenuClassFlags);
    EXPECT_EQ(info->classInterface, &g_gwizMenuHelper);
    EXPECT_EQ(g_gwizMenuHelper.classInfo, info);
    // Released here because the registry's tables lie in the local vector, which is gone before
    // TearDown runs.
    g_edClassRegistry.Release();
}

}  // namespace
