// The yard's AI script through the level load (as in YardToughen_test.cpp):
// run on Bramble, its "Hurt" state lets Bramble be tagged to, hits a player
// who stands within 5 m of Bramble and goes on to "Race" then; with no
// player near it goes on after half a second without a hit.
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/AIGameTables.h"
#include "game/aiactions/AIActionTable.h"
#include "game/aiactions/BehaviourActions.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/tests/levelload_fixture.h"
#include "game/flow/tests/yardscript_support.h"
#include "game/gizmokinds/magic/ForceZones.h"
#include "game/gizmos/MessageBoard.h"
#include "game/levels/CharLists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// The state the script went to from "Hurt": "Race" (or, when "Race" moved
// on within the same update, the state after it).
std::string AfterHurt(const std::string& states) {
    const size_t at = states.find(" Hurt ");
    if (at == std::string::npos)
        return "";
    const size_t from = at + 6;
    return states.substr(from, states.find(' ', from) - from);
}

struct YardHurtTest : levelload_test::LevelLoadTest {
    std::unique_ptr<GameObject[]> chars;
    CharTypeInfo types[2] = {};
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
        AIGame_Register();
        AIHost_SetFindCharacter(AIGame_FindCharacter);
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
    GameObject* Char(int32_t i, int32_t type, QoVec at) {
        GameObject* c = &chars[size_t(i)];
        c->charFlags = kCharFlagInUse | kCharFlagActive;
        c->index = i;
        c->playerIndex = -1;
        c->type = &types[type];
        c->typeIndex = int16_t(type);
        c->pos = c->centre = at;
        c->ai.placementIndex = 255;
        c->ai.character = c;
        c->self = c;
        return c;
    }
    // Runs the script on Bramble with Wren at the point: the states it went
    // through, one name each.
    std::string RunWithWrenAt(QoVec at, GameObject** wrenOut, GameObject** brambleOut,
                              float* hurtSeconds) {
        types[0].fileName = "Wren";
        types[1].fileName = "Bramble";
        CharList_Set(types, 2);
        chars.reset(new GameObject[2]());
        GameObjects = chars.get();
        NumGameObjects = 2;
        GameObject* wren = Char(0, 0, at);
        wren->charFlags |= kCharFlagPlayerControlled;
        wren->playerIndex = 0;
        PlayerCharacters[0] = CurrentPlayerChar[0] = wren;
        wren->health = wren->maxHealth = 3;
        GameObject* bramble = Char(1, 1, {});
        bramble->tagByte = kCharTagExcluded;
        *wrenOut = wren;
        *brambleOut = bramble;
        // Where the AI system sees the two: their bodies, Wren's as the
        // first player's.
        for (GameObject* c : {wren, bramble}) {
            c->ai.body = &c->ai.bodyRecord;
            c->ai.bodyRecord.position = c->pos;
        }
        world.aiSys->firstPlayer = &wren->ai.bodyRecord;

        AIScript* script = Script(world.aiSys, "yard");
        EXPECT_NE(script, nullptr);
        AIScriptInst* instance = &bramble->ai.script;
        AIScriptInst_Start(world.aiSys, &bramble->ai, instance, nullptr, nullptr, nullptr, false,
                           script, nullptr);
        std::string states;
        *hurtSeconds = 0.0f;
        for (int32_t update = 0; update < 300; ++update) {
            AIScriptInst_Update(world.aiSys, nullptr, &bramble->ai, instance, 1.0f / 30.0f, 1);
            const char* now = instance->state && instance->state->name ? instance->state->name : "";
            if (std::strcmp(now, "Hurt") == 0)
                *hurtSeconds += 1.0f / 30.0f;
            if (states.empty() || states.substr(states.rfind(' ') + 1) != now)
                states += std::string(" ") + now;
        }
        world.aiSys->firstPlayer = nullptr;
        return states;
    }
};

TEST_F(YardHurtTest, APlayerNearBrambleIsHitAndTheStateGoesOn) {
    WorldInfo_Load(&world);
    ASSERT_EQ(world.loaded, 1);
    GameObject* wren = nullptr;
    GameObject* bramble = nullptr;
    float hurt = 0.0f;
    const std::string states = RunWithWrenAt({3.0f, 0.0f, 0.0f}, &wren, &bramble, &hurt);
    EXPECT_NE(states.find("Brawl Hurt "), std::string::npos) << states;
    EXPECT_TRUE(AfterHurt(states) == "Race" || AfterHurt(states) == "ToNorth") << states;
    EXPECT_LT(hurt, 0.4f) << "a player near: no wait for the half second";
    EXPECT_TRUE(wren->frameFlags & kHitsFrameHurt) << "Wren took the hit";
    EXPECT_EQ(bramble->tagByte & kCharTagExcluded, 0) << "Bramble may be tagged to";
}

TEST_F(YardHurtTest, WithNoPlayerNearTheStateGoesOnAfterHalfASecond) {
    WorldInfo_Load(&world);
    ASSERT_EQ(world.loaded, 1);
    GameObject* wren = nullptr;
    GameObject* bramble = nullptr;
    float hurt = 0.0f;
    const std::string states = RunWithWrenAt({20.0f, 0.0f, 0.0f}, &wren, &bramble, &hurt);
    EXPECT_NE(states.find("Brawl Hurt "), std::string::npos) << states;
    EXPECT_TRUE(AfterHurt(states) == "Race" || AfterHurt(states) == "ToNorth") << states;
    EXPECT_GE(hurt, 0.45f);
    EXPECT_LE(hurt, 0.7f);
    EXPECT_FALSE(wren->frameFlags & kHitsFrameHurt);
    EXPECT_EQ(bramble->tagByte & kCharTagExcluded, 0);
}

}  // namespace
