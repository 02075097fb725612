// The yard's leap: the content tool writes the yard's AI file and scripts
// (tools/content/data/yard.txt, yardai.txt). The yard's Bramble, on the
// yard's script in its state "Leap" at the south post, waits, leaps onto
// the ledge block's locator "yard_ledge", shows the count of its leaps and
// goes on to "Finale" within 3.5 s; it lands within 0.5 m of the locator.
// A guard Bramble on its own script that falls into the pit is lifted out
// by a balloon at the set "yard_lift" and let go again. The level is the
// script actions' test kit (game/aiactions/tests/AIActionKit.h); the
// scripts run as the characters' AI frame runs them, and the big jump
// moves on as the movement step moves it.
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/Serialise/BinFileSlots.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/flow/tests/yardcontent_support.h"
#include "game/hud/GameMessages.h"
#include "tools/testsupport/qo_test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr float kLeapMostSeconds = 3.5f;
constexpr float kLeapNear = 0.5f;
constexpr int32_t kLeapUpdates = 200;
constexpr QoVec kLeapSouthPost = {-3.0f, 0.0f, -4.0f};

class YardLeapTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        savedFrame = GameFrameTime;
        GameFrameTime = kDt;
        GameMessagesResetForTests();
        savedListPool = CMListBase::GetDefaultNodePool();
        CMListBase::SetDefaultNodePool(&nav.pool);
        g_aiNavPool = &nav.pool;
        manager.emplace();

        ASSERT_TRUE(yardcontent_test::BuildFiles({"yard.txt", "yardai.txt"}, &files));
        ASSERT_TRUE(yardcontent_test::ReadYardAI(&files, &sys, &heap, &records));
        sys.manager = &*manager;
    }
    void TearDown() override {
        sys.manager = nullptr;
        manager.reset();
        g_aiNavPool = nullptr;
        CMListBase::SetDefaultNodePool(savedListPool);
        GameMessagesResetForTests();
        GameFrameTime = savedFrame;
        AIActionKit::TearDown();
    }
    AIScript* Script(const char* name) {
        const std::vector<uint8_t>& text =
            files.files["levels/yard/ai/" + std::string(name) + ".scp"];
        EXPECT_FALSE(text.empty()) << name;
        return Compile(name, std::string(text.begin(), text.end()).c_str());
    }
    // The level manager's set of the locators "<name>_0", "_1" ... the AI
    // file holds, as the level load makes it.
    void ManagerSet(const char* name) {
        auto* set = new AIConvexLocatorSet();
        AIRecordName_Set(set->fixedName, name);
        manager->locatorSets.InsertAfter(set, manager->locatorSets.Tail());
        for (int32_t i = 0;; ++i) {
            const std::string n = std::string(name) + "_" + std::to_string(i);
            const AILOCATOR* read = AISys_GetLocatorPos(&sys, n.c_str());
            if (!read)
                break;
            auto* l = new AIConvexLocator();
            l->SetNames(n.c_str());
            AIRecordName_Set(l->fixedName, n.c_str());
            l->position = read->position;
            l->yaw = read->yaw;
            manager->locators.InsertAfter(l, manager->locators.Tail());
            set->AddLocator(l);
        }
    }
    // One update: the script, then the big jump's frame of the movement.
    void Step(GameObject* c) {
        AIScriptInst_Update(&sys, &c->ai.bodyRecord, &c->ai, &c->ai.script, kDt, 0);
        Char_UpdateBigJump(c);
    }
    int32_t Shown(const char* text) {
        int32_t n = 0;
        for (int32_t i = 0; GameMessages_Table && i < kGameMessageSlots; ++i)
            n += GameMessages_Table[i].active && std::string(GameMessages_Table[i].text) == text;
        return n;
    }

    content::Files files;
    std::vector<uint8_t> heap, records;
    TestArenaPool nav{"yard leap navigation", 1 << 20};
    MemoryManager* savedListPool = nullptr;
    std::optional<AIManager> manager;
    float savedFrame = 0.0f;
};

TEST_F(YardLeapTest, TheYardsBrambleLeapsOntoTheLedgeBlockAndGoesOnToItsFinale) {
    const AILOCATOR* ledge = AISys_GetLocatorPos(&sys, "yard_ledge");
    ASSERT_NE(ledge, nullptr);
    // On the ledge block's top (yard.txt: x -5 to 0, z 9 to 13, 2 m high).
    EXPECT_FLOAT_EQ(ledge->position.y, 2.0f);
    EXPECT_GT(ledge->position.x, -5.0f);
    EXPECT_LT(ledge->position.x, 0.0f);
    EXPECT_GT(ledge->position.z, 9.0f);
    EXPECT_LT(ledge->position.z, 13.0f);

    AIScript* yard = Script("yard");
    ASSERT_NE(yard, nullptr);
    GameObject* bramble = Char(0, 0, kLeapSouthPost);
    bramble->radius = 0.45f;
    Start(bramble, yard);
    ASSERT_EQ(AIScriptInst_SetState(&sys, &bramble->ai, &bramble->ai.script, "Leap"), 1);
    int32_t updates = 0;
    bool jumped = false;
    QoVec landed = {};
    while (updates < kLeapUpdates) {
        Step(bramble);
        ++updates;
        jumped = jumped || bramble->ctx.contextId == CharContextId_BigJump;
        if (StateOf(bramble) != "Leap") {
            landed = bramble->pos;
            break;
        }
    }
    EXPECT_TRUE(jumped);
    ASSERT_LT(updates, kLeapUpdates) << "it never left the leap";
    EXPECT_LE(float(updates) * kDt, kLeapMostSeconds);
    // It waited first: 2 s at the post.
    EXPECT_GE(float(updates) * kDt, 2.0f);
    EXPECT_NE(StateOf(bramble), "Leap");
    const float dx = landed.x - ledge->position.x, dy = landed.y - ledge->position.y,
                dz = landed.z - ledge->position.z;
    EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), kLeapNear);
    EXPECT_EQ(Shown("1/1"), 1);
}

TEST_F(YardLeapTest, ABrambleThatFallsIntoThePitIsLiftedOutByABalloon) {
    ManagerSet("yard_lift");
    const AILOCATOR* lift = AISys_GetLocatorPos(&sys, "yard_lift_0");
    ASSERT_NE(lift, nullptr);
    AIScript* guard = Script("bramble");
    ASSERT_NE(guard, nullptr);
    // In the pit: its middle 1.5 m below the ground.
    GameObject* bramble = Char(0, 0, {6.0f, -1.95f, 4.0f});
    bramble->centre.y = -1.5f;
    bramble->radius = 0.45f;
    bramble->self = bramble;  // as every character's record
    Start(bramble, guard);
    bool ballooned = false;
    for (int32_t n = 0; n < 30 && !ballooned; ++n) {
        Step(bramble);
        ballooned = bramble->ctx.contextId == CharContextId_Ballooning;
    }
    ASSERT_TRUE(ballooned);
    EXPECT_EQ(StateOf(bramble), "Pit");
    EXPECT_FLOAT_EQ(bramble->pos.x, lift->position.x);
    EXPECT_FLOAT_EQ(bramble->pos.z, lift->position.z);
    // Out of the pit, on its north side.
    EXPECT_GT(bramble->pos.z, 6.0f);
    bramble->centre.y = lift->position.y;
    // It lets go after a while and walks back (or patrols, home already).
    for (int32_t n = 0; n < 90 && (StateOf(bramble) == "Pit" || StateOf(bramble) == "Drop"); ++n)
        Step(bramble);
    EXPECT_NE(StateOf(bramble), "Pit");
    EXPECT_NE(StateOf(bramble), "Drop");
    EXPECT_NE(bramble->ctx.contextId, CharContextId_Ballooning);
}

}  // namespace
