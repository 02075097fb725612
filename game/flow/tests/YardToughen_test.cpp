// The yard's AI script through the level load: the content tool writes the
// yard and its scripts (tools/content/data/yard.txt, yardai.txt), the level
// load compiles them with the game's action table, and the script, run on
// Bramble as the AI update runs it, passes "Tough" on its way from "Ready"
// to "Sided": Wren ends invulnerable with 6 hit points, the message
// yard_count holds 1 and Bramble ends visible.
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/AIGameTables.h"
#include "game/aiactions/AIActionTable.h"
#include "game/aiactions/BehaviourActions.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/tests/levelload_fixture.h"
#include "game/flow/tests/yardscript_support.h"
#include "game/gizmos/MessageBoard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

struct YardToughenTest : levelload_test::LevelLoadTest {
    std::unique_ptr<GameObject[]> chars;
    MemoryManager* savedNodePool = nullptr;

    void SetUp() override {
        LevelLoadTest::SetUp();
        if (HasFatalFailure())
            return;
        ResetRecords();
        WriteDataFiles({"yard.txt", "yardai.txt"});
        if (HasFatalFailure())
            return;
        PrepareLevel("yard", "Yard");
        // The game's AI library, as its start-up registers it.
        AIGame_Register();
        AIHost_SetFindCharacter(AIGame_FindCharacter);
        // The game's message system, its list nodes from the game pool.
        savedNodePool = CMListBase::GetDefaultNodePool();
        CMListBase::SetDefaultNodePool(&pool);
        ASSERT_NE(ZUBOMessageSys_Make(), nullptr);
    }
    void TearDown() override {
        ZUBOMessageSys_Destroy();
        CMListBase::SetDefaultNodePool(savedNodePool);
        ResetRecords();
        LevelLoadTest::TearDown();
    }
    static void ResetRecords() { yardscript_test::ResetRecords(); }
    static AIScript* Script(AISys* sys, const char* name) {
        return yardscript_test::Script(sys, name);
    }
    // Character i in use and active, not placed by the AI system.
    GameObject* Char(int32_t i) {
        GameObject* c = &chars[size_t(i)];
        c->charFlags = kCharFlagInUse | kCharFlagActive;
        c->index = i;
        c->playerIndex = -1;
        c->ai.placementIndex = 255;
        c->ai.character = c;
        c->self = c;
        return c;
    }
};

TEST_F(YardToughenTest, TheScriptToughensThePlayerOnItsWayToSided) {
    WorldInfo_Load(&world);
    ASSERT_EQ(world.loaded, 1);
    ASSERT_NE(world.aiSys, nullptr);
    AIScript* script = Script(world.aiSys, "yard");
    ASSERT_NE(script, nullptr) << "the level's script list names yard";

    chars.reset(new GameObject[2]());
    GameObjects = chars.get();
    NumGameObjects = 2;
    GameObject* wren = Char(0);
    wren->playerIndex = 0;
    PlayerCharacters[0] = CurrentPlayerChar[0] = wren;
    wren->health = wren->maxHealth = 3;
    GameObject* bramble = Char(1);

    AIScriptInst* instance = &bramble->ai.script;
    AIScriptInst_Start(world.aiSys, &bramble->ai, instance, nullptr, nullptr, nullptr, false,
                       script, nullptr);
    // "Ready" goes on within the update that entered it; "Tough" runs its
    // lines, and the next update leaves it for "Sided" (and, Bramble being
    // no AI-placed character here, at once for "ToNorth").
    std::string states;
    for (int32_t update = 0; update < 20; ++update) {
        AIScriptInst_Update(world.aiSys, nullptr, &bramble->ai, instance, 1.0f / 30.0f, 1);
        const char* now = instance->state && instance->state->name ? instance->state->name : "";
        if (states.empty() || states.substr(states.rfind(' ') + 1) != now)
            states += std::string(" ") + now;
    }
    EXPECT_NE(states.find("Start Tough"), std::string::npos) << states;
    EXPECT_EQ(states.find("Tough", states.find("Tough") + 1), std::string::npos) << states;

    EXPECT_EQ(wren->health, 6);
    EXPECT_EQ(wren->maxHealth, 6);
    EXPECT_TRUE(wren->statusFlags & kCharStatusImmuneByMask) << "invulnerable";
    EXPECT_EQ(wren->hitMask, 0x200u) << "but for blasts (a slam's hit bit)";
    const ZUBOMessage* count = ZUBOMessageSys::Find(Game_MessageSys, "yard_count", 0);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->value, 1.0f);
    // "TurnInvisible" works on the script's own character: out of sight and
    // back within the state.
    EXPECT_EQ(bramble->invisibleMode, 0.0f);
    EXPECT_EQ(bramble->behaviourE & (1u << 10), 0u);
    EXPECT_EQ(wren->invisibleMode, 0.0f);
}

}  // namespace
