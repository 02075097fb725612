// The yard's finale hides its clock and sets off the barrel: the content
// tool writes the yard, its flow boxes, its gizmo file and its AI script
// (tools/content/data/yard.txt, yardflow.txt, yarditems.txt, yardai.txt);
// the level load makes the clock (a timer gizmo of the flow boxes), which the
// start shows, and the barrel (a blow-up of the gizmo file); then the lines
// of the script's "Finale" state run, in order, on the yard's Bramble with
// the game's action table, each finishing in its first call: the clock is
// hidden and the barrel is blown up by the one hit it takes.
#include "game/ai/FlowActions.h"
#include "game/ai/GameGizTypes.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/gameobject.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/gameflow.h"
#include "game/flow/tests/levelload_fixture.h"
#include "game/flow/tests/yardcontent_support.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/LAGizmoKindSeams.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GizmoLevelSeams.h"
#include "game/gizmos/gizmomanager.h"
#include "game/hud/HintSystem.h"
#include "game/levels/LevelSfx.h"
#include "tools/testsupport/qo_test_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr GameHintDef kYardFinaleHints[] = {
    {0, "NONE", nullptr, 1},
    {1, "JUMP", nullptr, 1},
    {2, "CARRY", nullptr, 1},
    {3, "BUILDIT", nullptr, 1},
};

// The script actions' kit as a part of the level-load test.
struct YardFinaleKit : AIActionKit {
    void TestBody() override {}
};

struct YardFinaleClockTest : levelload_test::LevelLoadTest {
    std::vector<unsigned char> hintArena = std::vector<unsigned char>(4096);
    std::vector<unsigned char> kindArena = std::vector<unsigned char>(64 * 1024);
    content::Files files;
    YardFinaleKit kit;
    WorldInfo* savedCurrent = nullptr;

    void SetUp() override {
        ASSERT_TRUE(yardcontent_test::BuildFiles(
            {"yard.txt", "yardflow.txt", "yarditems.txt", "yardai.txt"}, &files));
        LevelLoadTest::SetUp();
        if (HasFatalFailure())
            return;
        ResetRecords();
        content::Error error;
        ASSERT_TRUE(content::WriteAll(files, root, &error)) << error.Text();
        uintptr_t hints = reinterpret_cast<uintptr_t>(hintArena.data());
        Hints_Init(&hints, hints + hintArena.size(), 4, kYardFinaleHints);
        PrepareLevel("yard", "Yard");
        uintptr_t kindCursor = reinterpret_cast<uintptr_t>(kindArena.data());
        uintptr_t kindEnd = kindCursor + kindArena.size();
        RegisterGizmoTypes_GAME(&kindCursor, &kindEnd);
        LevelScript_RegisterActions();
        kit.SetUp();
        savedCurrent = WorldInfo_Current;
        WorldInfo_Current = &world;
    }
    void TearDown() override {
        WorldInfo_Current = savedCurrent;
        kit.TearDown();
        delete world.gizFlow;
        world.gizFlow = nullptr;
        Gizmos_DestroySet(world.gizmos);
        world.gizmos = nullptr;
        ResetRecords();
        LevelLoadTest::TearDown();
    }
    static void ResetRecords() {
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        FlowBoxesResetForTests();
        LAGizmoKindSeamsResetForTests();
        LevelSfxResetForTests();
        HintSystemResetForTests();
    }
};

TEST_F(YardFinaleClockTest, TheFinaleHidesTheClockTheStartShowedAndSetsOffTheBarrel) {
    WorldInfo_Load(&world);
    ASSERT_EQ(world.loaded, 1);
    ASSERT_NE(world.gizmos, nullptr);
    ASSERT_NE(world.gizFlow, nullptr);
    GizFlow_LevelSetUp(&world);
    GizFlow_Update(world.gizFlow);
    GizmoBase* clock = Gizmos_FindObjectByName(world.gizmos, GizKind_Timer, "yard_clock");
    ASSERT_NE(clock, nullptr);
    ASSERT_TRUE(clock->flags & kGizmoVisible) << "the start box shows the clock";
    ASSERT_GE(Gizmo_LinkedKindIndex[2], 0);
    auto* barrel = static_cast<BlowUp*>(
        Gizmos_FindObjectByName(world.gizmos, Gizmo_LinkedKindIndex[2], "yard_barrel"));
    ASSERT_NE(barrel, nullptr);
    ASSERT_FALSE(barrel->IsBlownUp());

    const std::vector<uint8_t>& text = files.files["levels/yard/ai/yard.scp"];
    AIScript* yard = kit.Compile("yard", std::string(text.begin(), text.end()).c_str());
    ASSERT_NE(yard, nullptr);
    const AIScriptState* finale = yard->states.head;
    while (finale && std::string(finale->name) != "Finale")
        finale = finale->next;
    ASSERT_NE(finale, nullptr);
    ASSERT_NE(finale->actions.head, nullptr);
    ASSERT_NE(finale->actions.head->def, nullptr);
    EXPECT_STREQ(finale->actions.head->def->name, "GizmoSetVisibility") << "its first line";

    GameObject* bramble = kit.Char(0, 0);
    kit.Start(bramble, yard);
    int32_t blowUps = 0;
    for (const AIScriptAction* line = finale->actions.head; line; line = line->next) {
        ASSERT_NE(line->def, nullptr);
        blowUps += std::string(line->def->name) == "TriggerBlowUp";
        EXPECT_EQ(line->def->fn(&kit.sys, &bramble->ai.script, &bramble->ai, line->words,
                                line->count, 1, AIActionKit::kDt),
                  1)
            << line->def->name << " finishes in its first call";
    }
    EXPECT_FALSE(clock->flags & kGizmoVisible);
    EXPECT_FALSE(clock->flags & kGizmoActive) << "hiding switches it off";
    EXPECT_EQ(blowUps, 1);
    EXPECT_TRUE(barrel->IsBlownUp()) << "one hit breaks it";
    EXPECT_FLOAT_EQ(barrel->respawnTimer, 5.0f) << "it stands again after 5 s";
}

}  // namespace
