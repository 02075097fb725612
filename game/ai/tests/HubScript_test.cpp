// The small hub rows: take-over partners, the random timer, gizmo rows, the
// move goal's distance, special attachments and the floor test, and the
// take-over, time-base, activation and autosave actions.
#include "game/ai/HubScript.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/ai/tests/hubfixture.h"
#include "game/characters/LACharSeams.h"
#include "game/gizmokinds/LAGizmoKindSeams.h"
#include "game/gizmos/gizmomanager.h"
#include "game/maths/gamemaths.h"
#include "physics/dynamics/tests/world_support.h"

#include <cmath>

namespace {

using hubtest::Words;

class HubScriptTest : public hubtest::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        GameRandom_Reset();
        QoSeamsResetForTests();
        LACharSeamsResetForTests();
    }
};

// ---- Conditions -------------------------------------------------------------------

TEST_F(HubScriptTest, RandomTimerDrawsBetweenHalfAndWholeAndResets) {
    const AIScriptConditionDef* row = AIScript_FindCondition("RandomTimer");
    ASSERT_NE(row, nullptr);
    float low = 1e9f, high = -1e9f;
    for (int32_t i = 0; i < 400; ++i) {
        const float v = row->parse(&sys, "4", nullptr).number;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_GE(low, 2.0f);
    EXPECT_LE(high, 4.0f);
    EXPECT_LT(low, 2.2f);  // the draws cover the range
    EXPECT_GT(high, 3.8f);
    EXPECT_EQ(row->parse(&sys, nullptr, nullptr).number, 1.0f);
    // Script text: no digits is 0; digits past the float range on both sides
    // of the point still give a number, never NaN.
    EXPECT_EQ(row->parse(&sys, "soon", nullptr).number, 0.0f);
    const std::string huge = std::string(60, '9') + "." + std::string(60, '9');
    EXPECT_FALSE(std::isnan(row->parse(&sys, huge.c_str(), nullptr).number));

    // Without a text the interval is 1 s: fires once the state timer passes
    // it, and the timer starts again.
    GameObject* own = Char(0, hubtest::kWalker);
    own->ai.script.stateTimer = 1.0f;
    EXPECT_EQ(Cond("RandomTimer", own), 0.0f);
    own->ai.script.stateTimer = 1.05f;
    EXPECT_EQ(Cond("RandomTimer", own), 1.0f);
    EXPECT_EQ(own->ai.script.stateTimer, 0.0f);
    EXPECT_EQ(Cond("RandomTimer", nullptr), 0.0f);
}

// Who has taken whom over: own (or the body own controls) and the players.
TEST_F(HubScriptTest, TakenOverRowsReadThePartnerAndTheName) {
    GameObject* own = Char(0, hubtest::kWalker);
    GameObject* cart = Char(1, hubtest::kCart);
    GameObject* p1 = Player(0, 2, hubtest::kHero);
    GameObject* p2 = Player(1, 3, hubtest::kPilot);
    struct Case {
        const char* row;
        const char* text;
        GameObject* ownPartner;
        GameObject* p1Partner;
        GameObject* p2Partner;
        bool p1Controlled;
        float answer;
    } cases[] = {
        // Own's partner is the one asked, and the cart has none.
        {"TakenOverObj", "cart", cart, nullptr, nullptr, true, 0.0f},
        {"TakenOverObj", "cart", nullptr, nullptr, nullptr, true, 0.0f},
        {"PlayerTakenOverObj", "hero", nullptr, cart, nullptr, true, 1.0f},
        {"PlayerTakenOverObj", "hero", nullptr, nullptr, nullptr, true, 0.0f},
        {"PlayerTakenOverObj", "cart", nullptr, cart, nullptr, true, 0.0f},   // its own name
        {"PlayerTakenOverObj", "pilot", nullptr, nullptr, cart, true, 0.0f},  // P1 first
        {"PlayerTakenOverObj", "pilot", nullptr, nullptr, cart, false, 1.0f},
        {"EitherPlayerTakenOverObj", "pilot", nullptr, nullptr, cart, true, 1.0f},
        {"EitherPlayerTakenOverObj", "hero", nullptr, cart, nullptr, true, 1.0f},
        {"EitherPlayerTakenOverObj", "hero", nullptr, cart, nullptr, false, 0.0f},
        {"EitherPlayerTakenOverObj", "bird", nullptr, cart, cart, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + c.text);
        own->ai.takeOver = c.ownPartner;
        p1->ai.takeOver = c.p1Partner;
        p2->ai.takeOver = c.p2Partner;
        p1->charFlags = c.p1Controlled ? (p1->charFlags | kCharFlagPlayerControlled)
                                       : (p1->charFlags & ~kCharFlagPlayerControlled);
        EXPECT_EQ(Cond(c.row, own, c.text), c.answer);
    }
    // Own's partner (the cart) has the bird as its partner: the bird's name
    // is compared, and "anything" never matches.
    own->ai.takeOver = cart;
    cart->ai.takeOver = Char(4, hubtest::kBird);
    EXPECT_EQ(Cond("TakenOverObj", own, "bird"), 1.0f);
    EXPECT_EQ(Cond("TakenOverObj", own, "cart"), 0.0f);
    EXPECT_EQ(Cond("TakenOverObj", own, "anything"), 0.0f);
    // Own without a partner: nothing to compare.
    own->ai.takeOver = nullptr;
    EXPECT_EQ(Cond("TakenOverObj", own, "walker"), 0.0f);
    EXPECT_EQ(Cond("TakenOverObj", nullptr, "bird"), 0.0f);
}

TEST_F(HubScriptTest, GizmoRowsReadTheActiveFlagAndTheTrigger) {
    GameObject* own = Char(0, hubtest::kWalker);
    GizmoBase gate;
    AIScriptArg arg{};
    arg.pointer = &gate;
    const AIScriptConditionDef* done = AIScript_FindCondition("ObstacleDone");
    const AIScriptConditionDef* prox = AIScript_FindCondition("ProximityTriggered");
    ASSERT_TRUE(done && prox);
    EXPECT_EQ(done->test(&sys, &own->ai.script, &own->ai, "Gate", arg), 1.0f);
    gate.flags &= ~kGizmoActive;
    EXPECT_EQ(done->test(&sys, &own->ai.script, &own->ai, "Gate", arg), 0.0f);
    EXPECT_EQ(prox->test(&sys, &own->ai.script, &own->ai, "Gate", arg), 0.0f);
    Gizmo_SetProximityTriggerer(&gate, own);
    EXPECT_EQ(prox->test(&sys, &own->ai.script, &own->ai, "Gate", arg), 1.0f);
    // No gizmo found at link time and none now: 0.
    EXPECT_EQ(Cond("ObstacleDone", own, "Gate"), 0.0f);
    EXPECT_EQ(Cond("ProximityTriggered", own, "Gate"), 0.0f);
}

TEST_F(HubScriptTest, DistanceAttachmentAndFloorRows) {
    GameObject* own = Char(0, hubtest::kWalker, 1.0f, 2.0f);
    own->ai.goalPoint.Set(4.0f, 0.0f, 6.0f, 1.0f);
    EXPECT_FLOAT_EQ(Cond("DestPosRange", own), 5.0f);
    EXPECT_EQ(Cond("SpecialAttachActive", own), 0.0f);
    own->attachIndex = 3;
    EXPECT_EQ(Cond("SpecialAttachActive", own), 1.0f);
    // No physics world: the ray meets nothing.
    const uint32_t casts = WorldRayCast_GetCount();
    EXPECT_EQ(Cond("OnFloor", own), 0.0f);
    EXPECT_EQ(WorldRayCast_GetCount(), casts + 1);
    for (const char* row : {"DestPosRange", "SpecialAttachActive", "OnFloor"})
        EXPECT_EQ(Cond(row, nullptr), 0.0f) << row;
}

// ---- Take-over ------------------------------------------------------------------------

// No free vehicle: a search every second, and the step never finishes. A
// vehicle that comes free is only found by the next search.
TEST_F(HubScriptTest, TakeOverOfAVehicleWaitsASecondBetweenSearches) {
    GameObject* own = Char(0, hubtest::kWalker);
    GameObject* taken = Char(1, hubtest::kCart, 3.0f, 0.0f);
    taken->ai.takeOver = own;  // has a partner: not free
    GameObject* locked = Char(2, hubtest::kCart, 4.0f, 0.0f);
    locked->tagByte = kCharTagExcluded;
    Words words{"Vehicle"};
    EXPECT_EQ(Act("TakeOverObj", own, words, 1, 0.25f), 0);
    EXPECT_EQ(Act("TakeOverObj", own, words, 0, 0.25f), 0);  // searched: none, wait 1 s
    taken->ai.takeOver = nullptr;
    for (int32_t frame = 0; frame < 4; ++frame) {
        EXPECT_EQ(Act("TakeOverObj", own, words, 0, 0.25f), 0);
        EXPECT_FLOAT_EQ(own->ai.goalPoint.x, 0.0f) << frame;
    }
    EXPECT_EQ(Act("TakeOverObj", own, words, 0, 0.25f), 0);  // the next search finds it
    EXPECT_EQ(Act("TakeOverObj", own, words, 0, 0.25f), 0);
    EXPECT_FLOAT_EQ(own->ai.goalPoint.x, 3.0f);
    EXPECT_FALSE(Char_InContext(own->ctx.contextId, CharContextId_GetIn));

    // With the vehicle taken again: searches keep failing for many seconds.
    taken->ai.takeOver = own;
    own->pos = {3.0f, 0.0f, 0.0f};
    for (int32_t frame = 0; frame < 40; ++frame)
        EXPECT_EQ(Act("TakeOverObj", own, words, 0, 0.25f), 0);
    EXPECT_FALSE(Char_InContext(own->ctx.contextId, CharContextId_GetIn));

    // Without a target or "Vehicle" the step finishes at once.
    Words none{"RUN"};
    own->ai.moveMode = 2;
    EXPECT_EQ(Act("TakeOverObj", own, none), 1);
    EXPECT_EQ(own->ai.moveMode, 0);
}

// A named target: the approach runs to the target's centre for up to 2 s,
// then the target is taken over within 1.5.
TEST_F(HubScriptTest, TakeOverApproachesAndTakesTheNamedTarget) {
    CharContextIds_SetAll();  // the leap needs its state
    GameObject* own = Char(0, hubtest::kWalker);
    GameObject* far = Char(1, hubtest::kBird, 10.0f, 0.0f);
    GameObject* near = Char(2, hubtest::kBird, 5.0f, 0.0f);
    Char(3, hubtest::kBird, 1.0f, 0.0f)->charFlags |= kCharFlagPlayerControlled;  // not AI
    (void)far;
    Words words{"WALK", "target=bird"};
    EXPECT_EQ(Act("TakeOverObj", own, words, 1, 0.2f), 0);
    EXPECT_EQ(own->ai.moveMode, 1);                         // the move-mode word was taken
    EXPECT_EQ(Act("TakeOverObj", own, words, 0, 0.2f), 0);  // the search: approach
    EXPECT_FLOAT_EQ(own->ai.goalPoint.x, 0.0f);             // set on the next call
    EXPECT_EQ(Act("TakeOverObj", own, words, 0, 0.2f), 0);
    EXPECT_FLOAT_EQ(own->ai.goalPoint.x, near->centre.x);
    EXPECT_FLOAT_EQ(own->ai.goalPoint.z, near->centre.z);
    own->pos = {4.5f, 0.0f, 0.0f};  // arrived
    EXPECT_EQ(Act("TakeOverObj", own, words, 0, 0.2f), 1);
    // Own leaps onto the target.
    EXPECT_TRUE(Char_InContext(own->ctx.contextId, CharContextId_GetIn));
    EXPECT_EQ(own->ctx.ctxTarget, near);
    CharContextIdsResetForTests();
}

// The target moved off while own approached: a new 2 s approach to where it
// stands now.
TEST_F(HubScriptTest, TakeOverFollowsATargetThatMovedAway) {
    GameObject* own = Char(0, hubtest::kWalker);
    GameObject* bird = Char(1, hubtest::kBird, 5.0f, 0.0f);
    Words words{"target=Bird"};
    Act("TakeOverObj", own, words, 1, 0.2f);
    Act("TakeOverObj", own, words, 0, 0.2f);
    own->pos = {5.0f, 0.0f, 0.0f};
    bird->pos = bird->centre = {9.0f, 0.0f, 0.0f};
    EXPECT_EQ(Act("TakeOverObj", own, words, 0, 0.2f), 0);
    EXPECT_EQ(Act("TakeOverObj", own, words, 0, 0.2f), 0);
    EXPECT_FLOAT_EQ(own->ai.goalPoint.x, 9.0f);
    EXPECT_FALSE(Char_InContext(own->ctx.contextId, CharContextId_GetIn));
}

// ---- Other actions ---------------------------------------------------------------------

TEST_F(HubScriptTest, TimeBaseActivationAndAutosaveFinishAtOnce) {
    GameObject* own = Char(0, hubtest::kWalker);
    GameObject* bird = Char(1, hubtest::kBird);
    EXPECT_EQ(Act("SetTimeBase", own, Words{"disable"}), 1);
    EXPECT_TRUE(own->scheduleFlags & kCharScheduleForceFull);
    EXPECT_EQ(Act("SetTimeBase", own, Words{"creature=Bird", "DISABLE"}), 1);
    EXPECT_TRUE(bird->scheduleFlags & kCharScheduleForceFull);
    EXPECT_EQ(Act("SetTimeBase", own, Words{"enable"}), 1);
    EXPECT_FALSE(own->scheduleFlags & kCharScheduleForceFull);
    EXPECT_EQ(Act("SetTimeBase", own, Words{"enable"}, 0), 1);  // only the first call acts
    EXPECT_TRUE(bird->scheduleFlags & kCharScheduleForceFull);

    EXPECT_EQ(Act("ActivateChar", own, Words{"creature=Bird", "x", "creature=Cart"}), 1);
    int32_t activated = 0;
    for (int32_t i = 0; i < LASeam_Count(); ++i)
        if (std::strcmp(LASeam_At(i)->call, "Char_ActivateByName") == 0)
            ++activated;
    EXPECT_EQ(activated, 2);
    EXPECT_STREQ(LASeam_Last("Char_ActivateByName")->text, "Cart");
    EXPECT_EQ(LAChar_LastHadPosition, 0);

    EXPECT_EQ(Act("ProcCratePurchase", own, Words{}), 1);
    EXPECT_EQ(Act("TriggerAutoSave", own, Words{}), 1);
    for (const char* row : {"SetTimeBase", "ActivateChar", "TakeOverObj", "TriggerAutoSave"})
        EXPECT_EQ(Act(row, nullptr, Words{"disable"}), 1) << row;
}

}  // namespace

// ---- The floor test over a physics world ---------------------------------------------

namespace {

struct HubFloorTest : WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        WorldQueryResetForTests();
    }
    void TearDown() override {
        World_SetPhysicsWorld(nullptr);
        WorldQueryResetForTests();
        WorldTest::TearDown();
    }
};

// The ray runs from the centre raised by the upper height less 0.05, down
// over the body's height plus 0.35.
TEST_F(HubFloorTest, OnFloorReachesJustBelowTheBody) {
    PholmWorld* world = NewWorld();
    ASSERT_TRUE(world->AddEntity(Floor(5.0f)));
    World_SetPhysicsWorld(world);
    GameObject own{};
    own.ai.character = &own;
    own.topOffset = 0.5f;
    own.bottomOffset = -0.5f;
    struct Case {
        float centreY;
        float answer;
    } cases[] = {{0.5f, 1.0f}, {0.85f, 1.0f}, {0.95f, 0.0f}, {3.0f, 0.0f}};  // reach: centre - 0.9
    for (const Case& c : cases) {
        own.centre = {0.0f, c.centreY, 0.0f};
        EXPECT_EQ(HubCond_OnFloor(nullptr, nullptr, &own.ai, nullptr, AIScriptArg{}), c.answer)
            << c.centreY;
    }
}

}  // namespace
