// The yard's lever through the level load: the content tool writes the yard,
// its AI file and scripts and its gizmo file (tools/content/data/yard.txt,
// yardai.txt, yarditems.txt); the level load reads them with the game's
// gizmo kinds and action table. The yard's Bramble, on the yard's script in
// its state "Lever" by the lever "yard_lever", pulls it: the switch's step of
// the character control takes its request and puts it in the switch's state
// (130) with the lever, the lever's arm starts to move, and the script goes
// on with its walk ("ToNorth").
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/AIGameTables.h"
#include "game/ai/FlowActions.h"
#include "game/ai/GameGizTypes.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/gameflow.h"
#include "game/flow/tests/levelload_fixture.h"
#include "game/flow/tests/yardcontent_support.h"
#include "game/flow/tests/yardscript_support.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizSwitch.h"
#include "game/gizmokinds/LAGizmoKindSeams.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/gizmomanager.h"
#include "game/hud/HintSystem.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelSfx.h"
#include "tools/testsupport/qo_test_paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kYardLeverUpdates = 60;
constexpr GameHintDef kYardLeverHints[] = {{0, "NONE", nullptr, 1}};

struct YardLeverTest : levelload_test::LevelLoadTest {
    std::vector<unsigned char> hintArena = std::vector<unsigned char>(4096);
    std::vector<unsigned char> kindArena = std::vector<unsigned char>(64 * 1024);
    std::unique_ptr<GameObject[]> chars;
    CharTypeInfo types[1] = {};
    PadInput input = {};
    MemoryManager* savedNodePool = nullptr;
    WorldInfo* savedWorld = nullptr;
    float savedFrame = 0.0f;

    void SetUp() override {
        // Built before the level layers are set up: the gizmo file's builder
        // runs the game's gizmo code on pools of its own.
        content::Files files;
        ASSERT_TRUE(
            yardcontent_test::BuildFiles({"yard.txt", "yardai.txt", "yarditems.txt"}, &files));
        LevelLoadTest::SetUp();
        if (HasFatalFailure())
            return;
        ResetRecords();
        content::Error error;
        ASSERT_TRUE(content::WriteAll(files, root, &error)) << error.Text();
        uintptr_t hints = reinterpret_cast<uintptr_t>(hintArena.data());
        Hints_Init(&hints, hints + hintArena.size(), 1, kYardLeverHints);
        PrepareLevel("yard", "Yard");
        uintptr_t kindCursor = reinterpret_cast<uintptr_t>(kindArena.data());
        uintptr_t kindEnd = kindCursor + kindArena.size();
        RegisterGizmoTypes_GAME(&kindCursor, &kindEnd);
        LevelScript_RegisterActions();
        AIGame_Register();
        AIHost_SetFindCharacter(AIGame_FindCharacter);
        CharContextIds_SetAll();
        savedNodePool = CMListBase::GetDefaultNodePool();
        CMListBase::SetDefaultNodePool(&pool);
        savedWorld = WorldInfo_Current;
        WorldInfo_Current = &world;
        savedFrame = GameFrameTime;
        GameFrameTime = 1.0f / 30.0f;
    }
    void TearDown() override {
        GameFrameTime = savedFrame;
        WorldInfo_Current = savedWorld;
        CMListBase::SetDefaultNodePool(savedNodePool);
        delete world.gizFlow;
        world.gizFlow = nullptr;
        Gizmos_DestroySet(world.gizmos);
        world.gizmos = nullptr;
        ResetRecords();
        LevelLoadTest::TearDown();
    }
    static void ResetRecords() {
        yardscript_test::ResetRecords();
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        FlowBoxesResetForTests();
        LAGizmoKindSeamsResetForTests();
        LevelSfxResetForTests();
        HintSystemResetForTests();
        CharContextIdsResetForTests();
    }
    // The yard's Bramble at the point, on the ground, in no state.
    GameObject* Bramble(const QoVec& at) {
        types[0].fileName = "Bramble";
        CharList_Set(types, 1);
        chars.reset(new GameObject[1]());
        GameObjects = chars.get();
        NumGameObjects = 1;
        GameObject* b = &chars[0];
        b->charFlags = kCharFlagInUse | kCharFlagActive;
        b->playerIndex = -1;
        b->type = &types[0];
        b->pos = b->centre = at;
        b->radius = 0.45f;
        b->onGround = 1;
        b->ctx.contextId = -1;
        b->input = &input;
        b->ai.placementIndex = 255;
        b->ai.character = b;
        b->self = b;
        b->ai.body = &b->ai.bodyRecord;
        b->ai.bodyRecord.position = at;
        b->ai.position.Set(at.x, at.y, at.z, 1.0f);
        return b;
    }
};

TEST_F(YardLeverTest, TheYardsBramblePullsTheLeverAndWalksOn) {
    WorldInfo_Load(&world);
    ASSERT_EQ(world.loaded, 1);
    ASSERT_NE(world.gizmos, nullptr);
    ASSERT_NE(world.aiSys, nullptr);
    ASSERT_NE(world.aiTriggerSets, nullptr) << "the level's trigger-set block";
    GizSwitch* lever =
        GizSwitch_From(Gizmos_FindObjectByName(world.gizmos, GizKind_Switch, "yard_lever"));
    ASSERT_NE(lever, nullptr);
    ASSERT_GE(CharContextId_GizSwitch, 0);
    EXPECT_EQ(CharContextId_GizSwitch, 130);

    // By the lever, where its walk there ends.
    GameObject* bramble = Bramble(lever->markerPoint);
    AIScript* script = yardscript_test::Script(world.aiSys, "yard");
    ASSERT_NE(script, nullptr);
    AIScriptState* state = AIScript_FindState("Lever", script);
    ASSERT_NE(state, nullptr);
    AIScriptInst* instance = &bramble->ai.script;
    AIScriptInst_Start(world.aiSys, &bramble->ai, instance, nullptr, nullptr, nullptr, false,
                       script, state);
    bool pulled = false;
    int32_t update = 0;
    for (; update < kYardLeverUpdates; ++update) {
        input.pressed = 0;
        AIScriptInst_Update(world.aiSys, nullptr, &bramble->ai, instance, GameFrameTime, 1);
        if (!instance->state || std::string(instance->state->name) != "Lever")
            break;
        // The switch's step of the character control.
        GizSwitch_UpdateCharacter(&world, bramble);
        pulled = pulled || (bramble->ctx.contextId == CharContextId_GizSwitch &&
                            bramble->ctx.ctxObject == lever);
    }
    EXPECT_TRUE(pulled) << "in the switch's state, pulling the lever";
    EXPECT_TRUE(lever->switchFlags & kGizSwitchInUse);
    ASSERT_NE(instance->state, nullptr);
    EXPECT_STREQ(instance->state->name, "ToNorth") << "the walk goes on";
    EXPECT_LT(update, 10) << "at once, not at the state's time limit";
    // The pull's hit: the lever's arm moves.
    for (int32_t frame = 0; frame < 30 && lever->state != kGizSwitchMoving; ++frame)
        GizSwitch_UpdateCharacter(&world, bramble);
    EXPECT_EQ(lever->state, kGizSwitchMoving);
}

}  // namespace
