// The yard's brawl: the content tool writes the yard's scripts
// (tools/content/data/yardai.txt). A Bramble on its own script
// (levels/yard/ai/bramble.scp) with Wren next to it takes Wren as its
// opponent, queues for its turn and attacks within 3 seconds; the yard's
// script in its "Brawl" state makes the Brambles' fight group, switches it
// on and goes on to "Hurt" at once. The level is the script actions' test
// kit (game/aiactions/tests/AIActionKit.h), stepped as the characters' AI
// frame steps it: the bodies written, the scripts run, the attack turns
// handed out.
#include "dovidaz/ai/AIScript.h"
#include "game/ai/AttackTurns.h"
#include "game/aiactions/CombatActions.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/CharAIFrame.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/interactions/FightGroups.h"
#include "tools/content/Content.h"
#include "tools/testsupport/qo_test_paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class YardBrawlTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        std::vector<content::Block> blocks;
        content::Error error;
        ASSERT_TRUE(content::ParseFile(
            std::string(QO_SOURCE_ROOT) + "/tools/content/data/yardai.txt", &blocks, &error))
            << error.Text();
        ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
        arena.reset(new uint8_t[sizeof(FightGroupManager) + 64]);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.get());
        uintptr_t end = cursor + sizeof(FightGroupManager) + 64;
        ASSERT_NE(FightGroupManager::InitializePerm(&cursor, &end), nullptr);
    }
    void TearDown() override {
        AttackTurns_LevelReset();
        FightGroupsResetForTests();
        AIActionKit::TearDown();
    }
    AIScript* Script(const char* name) {
        const std::vector<uint8_t>& text =
            files.files["levels/yard/ai/" + std::string(name) + ".scp"];
        EXPECT_FALSE(text.empty()) << name;
        return Compile(name, std::string(text.begin(), text.end()).c_str());
    }
    // One update of the level's AI as the characters' frame runs it.
    void Step(std::initializer_list<GameObject*> chars) {
        for (GameObject* c : chars)
            Char_WriteAIBody(c);
        for (GameObject* c : chars)
            if (c->ai.script.script)
                AIScriptInst_Update(&sys, &c->ai.bodyRecord, &c->ai, &c->ai.script, kDt, 0);
        AIGame_AssignAttackTurns();
    }

    content::Files files;
    std::unique_ptr<uint8_t[]> arena;
};

TEST_F(YardBrawlTest, ABrambleNextToWrenQueuesAnAttackWithinThreeSeconds) {
    GameObject* wren = Char(0, 2, {0.8f, 0.0f, 0.0f});
    MakePlayer(wren, 0);
    wren->charFlags |= kCharFlagPlayerControlled;
    GameObject* bramble = Char(1, 0, {0.0f, 0.0f, 0.0f});
    for (GameObject* c : {wren, bramble}) {
        c->radius = 0.3f;
        c->ctx.contextId = -1;
    }
    PadInput pad{};
    bramble->input = &pad;
    Char_WriteAIBody(wren);
    sys.firstPlayer = &wren->ai.bodyRecord;
    AIScript* script = Script("bramble");
    ASSERT_NE(script, nullptr);
    Start(bramble, script);

    int32_t attackedAt = -1;
    for (int32_t update = 0; update < 90 && attackedAt < 0; ++update) {
        pad.pressed = 0;
        Step({wren, bramble});
        if (pad.pressed & kPadInputAction)
            attackedAt = update;
    }
    ASSERT_GE(attackedAt, 0) << "state " << StateOf(bramble);
    EXPECT_EQ(StateOf(bramble), "Strike");
    EXPECT_EQ(bramble->ai.opponent, &wren->ai);
    // It queued for its turn and holds it.
    EXPECT_NE(bramble->behaviourC & kCombatUsesQueue, 0u);
    EXPECT_EQ(bramble->attackTurn, 0);
    EXPECT_NE(bramble->behaviourA & kCombatAttacking, 0u);
}

TEST_F(YardBrawlTest, TwoBramblesTakeTurnsAtWren) {
    GameObject* wren = Char(0, 2, {0.0f, 0.0f, 0.0f});
    MakePlayer(wren, 0);
    wren->charFlags |= kCharFlagPlayerControlled;
    GameObject* near = Char(1, 0, {0.8f, 0.0f, 0.0f});
    GameObject* far = Char(2, 0, {-1.5f, 0.0f, 0.0f});
    PadInput pads[2] = {};
    near->input = &pads[0];
    far->input = &pads[1];
    for (GameObject* c : {wren, near, far}) {
        c->radius = 0.3f;
        c->ctx.contextId = -1;
    }
    Char_WriteAIBody(wren);
    sys.firstPlayer = &wren->ai.bodyRecord;
    AIScript* script = Script("bramble");
    ASSERT_NE(script, nullptr);
    Start(near, script);
    Start(far, script);
    bool farPressed = false, nearPressed = false;
    for (int32_t update = 0; update < 90; ++update) {
        pads[0].pressed = pads[1].pressed = 0;
        Step({wren, near, far});
        nearPressed = nearPressed || (pads[0].pressed & kPadInputAction);
        farPressed = farPressed || (pads[1].pressed & kPadInputAction);
    }
    // One attacker at a time: the nearer holds the turn, the other waits
    // at the queue's distance.
    EXPECT_TRUE(nearPressed);
    EXPECT_FALSE(farPressed);
    EXPECT_EQ(near->attackTurn, 0);
    EXPECT_EQ(far->attackTurn, kAttackTurnNone);
    EXPECT_GE(far->ai.goalRange, kAttackQueueBase);
}

TEST_F(YardBrawlTest, TheBrawlMakesTheBramblesFightGroupAndGoesOn) {
    GameObject* walker = Char(0, 0, {-3.0f, 0.0f, -4.0f});
    AIScript* yard = Script("yard");
    ASSERT_NE(yard, nullptr);
    Start(walker, yard);
    ASSERT_EQ(AIScriptInst_EnterStateByName(&walker->ai.script, "Brawl"), 1);
    std::vector<std::string> states = {StateOf(walker)};
    for (int32_t update = 0; update < 10; ++update) {
        Step({walker});
        if (states.back() != StateOf(walker))
            states.push_back(StateOf(walker));
    }
    // Within ten updates: well before the 3 s fallback.
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states[0], "Brawl");
    EXPECT_EQ(states[1], "Hurt");
    const FightGroup* group = FightGroupManager_Global->FindByName("yard_brambles");
    ASSERT_NE(group, nullptr);
    EXPECT_NE(group->flags & kFightGroupActive, 0u);
    EXPECT_STREQ(group->scriptName, "bramble");
}

}  // namespace
