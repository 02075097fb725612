// The characters' AI frame: its calls into the AI module in order, the
// party lists (on screen within 0.85), the subjects' order numbers, noise,
// the path budget, the catch-up of AI party members, blocked creatures and
// the wall and ledge steering goals.
#include "game/characters/CharAIFrame.h"

#include "davade/pc/qoframetime.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/LinkKinds.h"
#include "game/ai/ArcadeAI.h"
#include "game/ai/ArcadeTeam.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/tickkit.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/ArcadeSeams.h"
#include "game/interactions/FreePlaySwitch.h"
#include "game/interactions/InteractionSeams.h"
#include "game/interactions/LinkTrav.h"
#include "game/levels/ZoneVisibilitySeams.h"

#include <gtest/gtest.h>

namespace {

class AIFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        CharSightResetForTests();
        CharAIFrameResetForTests();
        ZoneVisibilityResetForTests();
        AILinkKind_Clear();
        kit.world.aiSys = &ai;
        GameFrameTime = TickKit::kDt;
    }
    void TearDown() override {
        CharSightResetForTests();
        CharAIFrameResetForTests();
        AILinkKind_Clear();
        kit.world.aiSys = nullptr;
    }
    GameObject* Enemy(int32_t index, float x, float z) {
        kit.Fresh(index);
        pads[index] = PadInput{};
        GameObject* c = kit.Creature(index, x, z);
        c->ai.character = c;
        c->input = &pads[index];
        return c;
    }
    // A party character in `slot`, on the players' side as it is spawned.
    GameObject* Hero(int32_t index, int32_t slot, bool controlled) {
        kit.Fresh(index);
        pads[index] = PadInput{};
        GameObject* c = kit.Party(index, slot, controlled);
        c->modeFlags |= kCharKindPlayersSide;
        c->ai.character = c;
        c->input = &pads[index];
        if (slot < 2)
            CurrentPlayerChar[slot] = c;
        return c;
    }
    void Pass() {
        QoSeamsResetForTests();
        Chars_AIFramePass(&kit.world);
    }

    TickKit kit;
    AISys ai;
    PadInput pads[TickKit::kChars] = {};
};

TEST_F(AIFrameTest, CallsTheAIModuleInOrderAndNothingWithoutAnAISystem) {
    GameObject* enemy = Enemy(0, 0.0f, 5.0f);
    GameObject* hero = Hero(1, 0, true);
    enemy->ai.body = &enemy->ai.bodyRecord;
    enemy->ai.moveFlags |= kAIMoveParked;
    Pass();
    // (The attack turns that end the pass note nothing; their own tests
    // show them.)
    EXPECT_GE(QoSeamFirstCall("Chars_RefreshLinkedObjects"), 0);
    // The AI module's frame start saw the player's body; the creature's route
    // step ran (its parked mark is used up).
    EXPECT_EQ(ai.firstPlayer, &hero->ai.bodyRecord);
    EXPECT_EQ(ai.secondPlayer, nullptr);
    EXPECT_EQ(enemy->ai.moveFlags & kAIMoveParked, 0u);

    kit.world.aiSys = nullptr;
    Pass();
    EXPECT_EQ(QoSeamCallCount(), 0);
}

TEST_F(AIFrameTest, PartyListsKeepToTheScreen) {
    struct Case {
        const char* what;
        float sx, sy;
        bool noScreenTest;
        bool stunned;
        bool listed;
    };
    const Case cases[] = {
        {"centre", 0.0f, 0.0f, false, false, true},
        {"at the edge", 0.85f, -0.85f, false, false, true},
        {"beyond the edge", 0.86f, 0.0f, false, false, false},
        {"off screen, the level lists everyone", 3.0f, 3.0f, true, false, true},
        {"stunned", 0.0f, 0.0f, false, true, false},
    };
    for (const Case& c : cases) {
        SetUp();
        GameObject* e = Enemy(0, 0.0f, 5.0f);
        GameObject* h = Hero(1, 0, true);
        h->screenPos = {c.sx, c.sy, 0.0f};
        h->ctx.contextId = int16_t(c.stunned ? CharContextId_Stunned : -1);
        h->ai.opponent = &e->ai;
        CharAIFrame.noScreenTest = c.noScreenTest;
        Pass();
        EXPECT_EQ(CharAIFrame.sideCount, c.listed ? 1 : 0) << c.what;
        if (c.listed) {
            EXPECT_NE(h->modeFlags & kCharKindPlayersSide, 0u) << c.what;
        }
        if (!c.listed && !c.stunned) {
            EXPECT_EQ(h->ai.opponent, nullptr) << c.what << ": forgets its targets off screen";
        }
        EXPECT_EQ(CharAIFrame.otherCount, 1) << c.what;
    }
}

TEST_F(AIFrameTest, PathBudgetGrowsWithTheSquareOfTheSide) {
    Pass();
    EXPECT_EQ(ai.pathBudget, 1e9f) << "nobody on the players' side";
    Enemy(0, 0.0f, 5.0f)->modeFlags |= kCharKindNeutral;
    Hero(1, 0, true);
    Hero(2, 1, true);
    Pass();
    EXPECT_EQ(CharAIFrame.sideCount, 2);
    EXPECT_EQ(CharAIFrame.neutralCount, 1);
    EXPECT_FLOAT_EQ(ai.pathBudget, 9.0f * TickKit::kDt / 2.0f);
}

TEST_F(AIFrameTest, SubjectsGetTheirOrderNumbers) {
    GameObject* e = Enemy(3, 0.0f, 5.0f);
    GameObject* busy = Enemy(4, 0.0f, 6.0f);
    busy->charFlags |= kCharFlagBusy;
    GameObject* carried = Enemy(5, 0.0f, 7.0f);
    int32_t tube = 0;
    carried->tube = &tube;
    GameObject* h = Hero(1, 0, true);
    Pass();
    const int32_t count = TickKit::kChars;
    EXPECT_EQ(e->aiOrder & 0xFF, (count - 3) & 0xFF);
    EXPECT_NE(e->aiOrder & 0x400, 0) << "no route";
    EXPECT_EQ(h->aiOrder, count + 1);
    EXPECT_EQ(busy->aiOrder, int16_t(-0x8000));
    EXPECT_NE(e->ai.aiFlags & kAISightSubject, 0u);
    EXPECT_EQ(carried->ai.aiFlags & kAISightSubject, 0u) << "a tube carries it";
    EXPECT_EQ(CharAIFrame.subjectCount, 3);
}

TEST_F(AIFrameTest, PlayerMakesNoiseAboveTiptoeSpeed) {
    kit.data.tiptoeSpeed = 0.3f;
    kit.data.walkSpeed = 0.6f;
    struct Case {
        float stick;
        bool quiet;
        bool heard;
    };
    const Case cases[] = {
        {0.2f, false, false}, {0.4f, false, true}, {0.4f, true, false}, {0.7f, true, true}};
    for (const Case& c : cases) {
        SetUp();
        // The enemy faces away from the hero standing 3 behind it: it can
        // only hear it.
        GameObject* e = Enemy(0, 0.0f, 5.0f);
        e->facingVector = {0.0f, 0.0f, 1.0f};
        e->ai.bodyRecord.hearDistance = 5.0f;
        e->ai.bodyRecord.viewDistance = 20.0f;
        GameObject* h = Hero(1, 0, true);
        h->centre = {0.0f, 0.0f, 2.0f};
        h->sightRange = 20.0f;
        pads[1].stickMag = c.stick;
        CharAIFrame.quiet = c.quiet;
        Pass();
        EXPECT_EQ((e->sees & CharSight_Bit(h)) != 0, c.heard) << c.stick << " " << c.quiet;
    }
}

TEST_F(AIFrameTest, EveryLiveCharactersBodyIsWrittenFromItBeforeTheAIReadsIt) {
    GameObject* enemy = Enemy(0, 3.0f, 5.0f);
    GameObject* hero = Hero(1, 0, true);
    enemy->ai.body = nullptr;
    enemy->pos.y = 1.5f;
    enemy->vel = {3.0f, -9.0f, 4.0f};
    enemy->heading = 0x4000;
    enemy->collisionRadius = 0.45f;
    hero->pos = {-2.0f, 0.0f, 7.0f};
    Pass();
    const AIBody& b = enemy->ai.bodyRecord;
    EXPECT_EQ(enemy->ai.body, &b);
    EXPECT_EQ(b.thing, enemy);
    EXPECT_EQ(b.creature, &enemy->ai);
    EXPECT_FLOAT_EQ(b.position.x, 3.0f);
    EXPECT_FLOAT_EQ(b.position.y, 1.5f);
    EXPECT_FLOAT_EQ(b.position.z, 5.0f);
    EXPECT_FLOAT_EQ(b.position.w, 1.0f);
    EXPECT_FLOAT_EQ(b.radius, 0.45f);
    EXPECT_FLOAT_EQ(b.speed, 5.0f);  // over the ground
    EXPECT_EQ(b.yaw, 0x4000);
    EXPECT_FLOAT_EQ(b.bottom, 1.5f);
    // The default move radius: twice the body's.
    EXPECT_FLOAT_EQ(enemy->ai.moveRadius, 0.9f);
    // The player's body, which the AI's frame start takes, is fresh too.
    EXPECT_FLOAT_EQ(ai.firstPlayer->position.x, -2.0f);
    EXPECT_FLOAT_EQ(ai.firstPlayer->position.z, 7.0f);
}

TEST_F(AIFrameTest, BlockedCreatureJumpsOrAsksForANewGoal) {
    AILinkKind_Register("Link Jump", "Jump", 0x4, nullptr, 0);
    struct Case {
        const char* what;
        uint32_t mayUse;
        float speed;
        bool jumps;
        bool wantsGoal;
    };
    const Case cases[] = {
        {"may jump", 0x4, 2.0f, true, false},
        {"may not jump", 0x0, 2.0f, false, true},
        {"too slow to be stuck", 0x4, 1.5f, false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        AILinkKind_Register("Link Jump", "Jump", 0x4, nullptr, 0);
        GameObject* e = Enemy(0, 0.0f, 5.0f);
        e->ai.routeFlag = 1;
        e->ai.moveSpeed = c.speed;
        e->ai.capabilityFlags = c.mayUse;
        Pass();
        // The press is the bit the character's own readers test.
        EXPECT_EQ((pads[0].held & kPadInputJump) != 0, c.jumps) << c.what;
        EXPECT_EQ((pads[0].pressed & kPadInputJump) != 0, c.jumps) << c.what;
        EXPECT_EQ((e->ai.aiFlags & kAISightWantsGoal) != 0, c.wantsGoal) << c.what;
        EXPECT_EQ(QoSeamCalls("AI_ChooseGoal"), c.wantsGoal ? 1 : 0) << c.what;
        if (c.jumps) {
            EXPECT_EQ(e->ai.moveSpeed, 0.0f) << c.what;
        }
    }
}

TEST_F(AIFrameTest, StragglerCatchesUpWithPlayerOne) {
    GameObject* p1 = Hero(0, 0, true);
    p1->pos = {4.0f, 1.0f, 4.0f};
    p1->lastSafePos = {3.0f, 1.0f, 2.0f};
    p1->heading = 0x1234;
    GameObject* ally = Hero(1, 2, false);
    ally->pos = ally->centre = {40.0f, 0.0f, -40.0f};  // off screen
    ally->vel = {1.0f, 0.0f, 1.0f};
    Party_AIMembersActive = 1;
    CharAIFrame.catchUp = true;
    CharAIFrame.catchUpTimer = 0.0f;
    Pass();
    EXPECT_FLOAT_EQ(ally->pos.x, 40.0f) << "the catch-up timer has not run";
    CharAIFrame.catchUpTimer = 1.0f;
    Pass();
    EXPECT_FLOAT_EQ(ally->pos.x, 3.0f);
    EXPECT_FLOAT_EQ(ally->pos.z, 2.0f);
    EXPECT_EQ(ally->heading, 0x1234);
    EXPECT_FLOAT_EQ(ally->vel.x, 0.0f);
    // Onto player 1 itself it lands 0.01 higher.
    ally->pos = ally->centre = {40.0f, 0.0f, -40.0f};
    p1->lastSafePos = p1->pos;
    Pass();
    EXPECT_FLOAT_EQ(ally->pos.x, 4.0f);
    EXPECT_GE(ally->pos.y, 1.0f);
    Party_AIMembersActive = 0;
}

TEST_F(AIFrameTest, ABallooningCreatureTakesTheLiftItsAIAsksFor) {
    GameObject* e = Enemy(0, 0.0f, 5.0f);
    GameObject* hero = Hero(1, 0, true);
    for (GameObject* c : {e, hero}) {
        c->ctx.contextId = int16_t(CharContextId_Ballooning);
        c->actionPhase = 1.0f;
        c->ai.lift = 6.0f;
    }
    Pass();
    EXPECT_EQ(e->actionPhase, 6.0f);
    EXPECT_EQ(hero->actionPhase, 1.0f);  // a player's balloon is its own
}

TEST_F(AIFrameTest, WallSteeringKeepsToTheWall) {
    GameObject* e = Enemy(0, 0.0f, 0.0f);
    e->ctx.contextId = int16_t(CharContextId_WallShuffle);
    struct Case {
        float tx, tz;
        float ex, ez;
    };
    // The wall faces +z: the steering keeps 0.1 into it and at most 0.2 along it.
    const Case cases[] = {{0.3f, 0.0f, 0.2f, 0.1f},
                          {0.05f, 0.0f, 0.05f, 0.1f},
                          {0.0f, 0.5f, 0.0f, 0.1f},
                          {-0.3f, 0.3f, -0.1414f, 0.1f}};
    for (const Case& c : cases) {
        e->ai.steerTarget.Set(c.tx, 0.0f, c.tz, 1.0f);
        EXPECT_EQ(Creature_SteerAlongWall(e), 1);
        EXPECT_NEAR(e->ai.steerTarget.x, c.ex, 1e-3f) << c.tx << " " << c.tz;
        EXPECT_NEAR(e->ai.steerTarget.z, c.ez, 1e-3f) << c.tx << " " << c.tz;
    }
    EXPECT_NE(e->scheduleFlags & 0x200000u, 0u);
}

TEST_F(AIFrameTest, LedgeShuffleSteersToTheChosenSide) {
    GameObject* e = Enemy(0, 0.0f, 0.0f);
    e->topPoint = {1.0f, 2.0f, 1.0f};
    uint8_t direction = 1;
    int32_t ledge = 0;
    struct Case {
        bool record;
        uint8_t side;
        float x;
    };
    // Without a ledge record the side byte is read the other way round.
    const Case cases[] = {{false, 0, 6.0f}, {false, 1, -4.0f}, {true, 1, 6.0f}, {true, 0, -4.0f}};
    for (const Case& c : cases) {
        e->ai.steerTarget.Set(4.0f, 2.0f, 5.0f, 1.0f);  // 5 from the top point
        e->ai.sideByte = c.side;
        e->ai.ledgeLink = c.record ? &ledge : nullptr;
        e->ai.ledgeDirection = c.record ? &direction : nullptr;
        EXPECT_EQ(Creature_ShuffleAlongLedge(e), 1);
        EXPECT_NEAR(e->ai.steerTarget.x, c.x, 1e-4f) << c.record << " " << int(c.side);
        EXPECT_NEAR(e->ai.steerTarget.z, 1.0f, 1e-4f);
        EXPECT_FLOAT_EQ(e->ai.steerTarget.y, 2.0f);
    }
}

TEST_F(AIFrameTest, AIPartyMemberSwitchesCharactersForALinkAndGivesUp) {
    Hero(0, 0, true);
    GameObject* ally = Hero(1, 2, false);
    Party_AIMembersActive = 1;
    ally->ai.aiFlags = kAISightWantsGoal | 0x200000;  // the link asks for another character
    ally->ai.routeByte = 4;
    // The link it stands on, read on routes: kinds 0x10 heading for node B.
    AIPathConnection link = {};
    link.kindB = 0x10;
    LinkTrav_Config.routeKind = 1;
    ally->ai.path.connection = &link;
    // The switches in free play, counted by the switch hook (which takes
    // them over: the character stays).
    static int32_t switches;
    switches = 0;
    freePlay = 1;
    FreePlay_SwitchHook = [](GameObject*, int32_t, int32_t) {
        ++switches;
        return 1;
    };
    Pass();  // the first frame for the link: remembered, no switch yet
    EXPECT_EQ(switches, 0);
    EXPECT_EQ(ally->switchKinds, 0x10u);
    Pass();  // the switch comes back to the same character: back once, new goal, gives up
    EXPECT_EQ(switches, 2);
    EXPECT_EQ(QoSeamCalls("AI_ChooseGoal"), 1);
    EXPECT_NE(ally->statusFlags & 0x1000u, 0u);
    switches = 0;
    Pass();  // given up on this link: nothing more
    EXPECT_EQ(switches, 0);
    FreePlaySwitchResetForTests();
    freePlay = 0;
    EXPECT_NE(ally->statusFlags & 0x1000u, 0u);
    link.kindB = 0x20;  // another link: the state is cleared
    Pass();
    EXPECT_EQ(ally->statusFlags & 0x1000u, 0u);
    EXPECT_EQ(ally->switchKinds, 0u);
    Party_AIMembersActive = 0;
    ally->ai.path.connection = nullptr;
    LinkTravResetForTests();
}

// The pass updates the arcade teams for every creature it steps, yet a
// frame regenerates a member once however many creatures there are.
TEST_F(AIFrameTest, ArcadeTeamsAdvanceOnceAFrameWhateverTheCreatureCount) {
    TestArenaPool arena{"AIFrameTeams"};
    g_frameworkPool = &arena.pool;
    Arcade_AIFlags.arcadeAI = 1;
    const uint32_t savedFrame = QoFrameCount;
    for (const int32_t count : {1, 12}) {
        SCOPED_TRACE(count);
        ArcadeAI_Create();
        for (int32_t i = 0; i < count; ++i) {
            GameObject* c = Enemy(i, float(i), 5.0f);
            c->maxHealth = 10;
            c->health = 5;
            ArcadeAI_AddCharacter(c);
        }
        for (int32_t frame = 0; frame < 3; ++frame) {
            ++QoFrameCount;
            Pass();
        }
        // Without the frame's stamp twelve creatures would have filled it.
        EXPECT_EQ(kit.chars[0].health, 8);
        ArcadeAI_Destroy();
    }
    QoFrameCount = savedFrame;
    ArcadeSeamsResetForTests();
    g_frameworkPool = ArcadeAI_Pool = nullptr;
    EXPECT_TRUE(arena.AllReturned());
}

}  // namespace
