// The wait, big-jump, escape-locator, jump-animation and formation actions
// on a level of characters built in code. The AI system holds the locators
// "ledge", "ledge_1", "ledge_Thief" and "ledge_0", and one spawn record.
#include "game/aiactions/WaitJumpActions.h"

#include "game/aiactions/tests/AIActionKit.h"

#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/ai/AIFlock.h"
#include "dovidaz/ai/Locators.h"
#include "game/aiactions/AIActionTable.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/magic/MagicThrow.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

class WaitJumpActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        savedFrame = GameFrameTime;
        GameFrameTime = kDt;
        Locator("ledge", {10, 2, 0}, 0x4000);
        Locator("ledge_1", {11, 2, 0});
        Locator("ledge_Thief", {12, 2, 0});
        Locator("ledge_0", {13, 2, 0});
        sys.locators = locators.data();
        sys.locatorCount = int32_t(locators.size());
        spawn.position = {30, 0, 40};
        spawn.yaw = 0x2000;
        sys.creatures = &spawn;
        sys.creatureCount = 1;
        // A Guard, a Thief and a Hero, 4 m apart along x.
        for (int32_t i = 0; i < 3; ++i) {
            GameObject* c = Char(i, i, {float(i) * 4.0f, 0, 0});
            c->radius = 0.5f;
            c->self = c;
        }
        Parts_ResetPool();
    }
    void TearDown() override {
        Parts_ResetPool();
        GameFrameTime = savedFrame;
        AIActionKit::TearDown();
    }
    GameObject* C(int32_t i) { return &chars[size_t(i)]; }
    void Locator(const char* name, QoVec at, int32_t yaw = 0) {
        AILOCATOR l{};
        AIRecordName_Set(l.fixedName, name);
        l.position = at;
        l.yaw = yaw;
        locators.push_back(l);
    }
    const AILOCATOR* Named(const char* name) {
        for (const AILOCATOR& l : locators)
            if (std::strncmp(l.fixedName, name, kAIRecordNameSize) == 0)
                return &l;
        return nullptr;
    }
    bool InBigJump(GameObject* c) { return c->ctx.contextId == CharContextId_BigJump; }
    const QoVec& Landing(GameObject* c) { return c->ctx.ctxPoints[1]; }

    std::vector<AILOCATOR> locators;
    AICREATURE spawn{};
    float savedFrame = 0.0f;
};

TEST_F(WaitJumpActionsTest, TheRowsRunTheActions) {
    const struct {
        const char* name;
        AIActionFn fn;
    } rows[] = {
        {"Wait", AIAction_Wait},
        {"BigJumpToLocator", AIAction_BigJumpToLocator},
        {"BigJump", AIAction_BigJump},
        {"SetDoomedEscapeLocator", AIAction_SetDoomedEscapeLocator},
        {"AntBossOverrideJumpAnims", AIAction_AntBossOverrideJumpAnims},
        {"BreakFormation", AIAction_BreakFormation},
        {"FormationMove", AIAction_FormationMove},
        {"SetFormationCommander", AIAction_SetFormationCommander},
        {"RemoveThrownForceObjects", AIAction_RemoveThrownForceObjects},
    };
    for (const auto& row : rows) {
        const AIScriptActionDef* def = AIScript_FindAction(row.name);
        ASSERT_NE(def, nullptr) << row.name;
        EXPECT_EQ(def->fn, row.fn) << row.name;
    }
}

TEST_F(WaitJumpActionsTest, WaitHoldsTheLineForItsTime) {
    // The calls it takes at 30 updates a second: the first call already
    // counts one frame, a negative time waits one update.
    const struct {
        std::vector<const char*> words;
        int32_t calls;
    } cases[] = {
        {{"1"}, 30},
        {{"0.1"}, 3},
        {{"-1"}, 2},
        {{"0"}, 1},
    };
    for (const auto& c : cases) {
        int32_t n = 0;
        for (int32_t call = 1; call <= 400 && !n; ++call) {
            int32_t r = 0;
            switch (c.words.size()) {
                case 0:
                    r = Call("Wait", {}, C(0), call == 1);
                    break;
                default:
                    r = Call("Wait", {c.words[0]}, C(0), call == 1);
                    break;
            }
            if (r)
                n = call;
        }
        EXPECT_EQ(n, c.calls) << (c.words.empty() ? "none" : c.words[0]);
    }
}

TEST_F(WaitJumpActionsTest, WaitWithoutWordsWaitsFiveSeconds) {
    EXPECT_EQ(Call("Wait", {}, C(0)), 0);
    EXPECT_NEAR(C(0)->ai.script.actionTimer, 5.0f - kDt, 1e-5f);
}

TEST_F(WaitJumpActionsTest, WaitWithTwoValuesWaitsARandomTimeBetweenThem) {
    bool shorter = false, longer = false;
    for (int32_t run = 1; run <= 20; ++run) {
        const int32_t n = Run("Wait", {"1", "3"}, C(0), 200);
        EXPECT_GE(n, 30) << run;
        EXPECT_LE(n, 91) << run;
        shorter = shorter || n < 60;
        longer = longer || n >= 60;
    }
    EXPECT_TRUE(shorter && longer);
}

TEST_F(WaitJumpActionsTest, BigJumpToLocatorJumpsToTheNamedLocatorAndHoldsUntilItLands) {
    GameObject* c = C(0);
    ASSERT_EQ(Call("BigJumpToLocator", {"name=ledge"}, c), 0);
    ASSERT_TRUE(InBigJump(c));
    const AILOCATOR* ledge = Named("ledge");
    EXPECT_FLOAT_EQ(Landing(c).x, 10.0f);
    EXPECT_FLOAT_EQ(Landing(c).y, 2.0f);
    EXPECT_EQ(c->ai.goalFacing, &ledge->yaw);
    EXPECT_FLOAT_EQ(c->ai.position.x, 10.0f);
    // In the air the line holds; landed it finishes.
    int32_t frames = 0;
    while (InBigJump(c) && frames < 200) {
        EXPECT_EQ(Call("BigJumpToLocator", {"name=ledge"}, c, 0), 0);
        Char_UpdateBigJump(c);
        ++frames;
    }
    EXPECT_LT(frames, 200);
    EXPECT_EQ(Call("BigJumpToLocator", {"name=ledge"}, c, 0), 1);
    EXPECT_NEAR(c->pos.x, 10.0f, 1e-3f);
    EXPECT_NEAR(c->pos.y, 2.0f, 1e-3f);
}

TEST_F(WaitJumpActionsTest, BigJumpToLocatorBuildsTheLocatorName) {
    GameObject* c = C(0);
    c->playerIndex = 1;
    GameObject* d = C(1);
    const struct {
        GameObject* who;
        std::vector<const char*> words;
        float x;  // the landing point's x; 0: no jump
    } cases[] = {
        {c, {"name=ledge", "indexed"}, 11.0f},
        {d, {"name=ledge", "indexed"}, 10.0f},  // no player slot: the name itself
        {d, {"name=ledge", "personal"}, 12.0f},
        {c, {"name=ledge", "indexed", "personal"}, 11.0f},
        {d, {"name=ledge", "random=1"}, 13.0f},
        {d, {"name=nowhere"}, 0.0f},
        {d, {"name=ledge", "random=5"}, 0.0f},  // 1 to 4: no such locators but ledge_1
    };
    for (const auto& k : cases) {
        k.who->ctx.contextId = 0;
        k.who->ctx.ctxPoints[1] = {};
        int32_t r = -1;
        if (k.words.size() == 1)
            r = Call("BigJumpToLocator", {k.words[0]}, k.who);
        else if (k.words.size() == 2)
            r = Call("BigJumpToLocator", {k.words[0], k.words[1]}, k.who);
        else
            r = Call("BigJumpToLocator", {k.words[0], k.words[1], k.words[2]}, k.who);
        const std::string label = std::string(k.words[0]) + " " + k.words.back();
        if (k.x == 0.0f && std::string(k.words.back()) == "random=5") {
            // A random pick: ledge_0 or ledge_1 jump, the others do not.
            const bool jumped = InBigJump(k.who);
            EXPECT_EQ(r, jumped ? 0 : 1) << label;
            continue;
        }
        if (k.x == 0.0f) {
            // No locator of that name: finished at once without a jump.
            EXPECT_EQ(r, 1) << label;
            EXPECT_FALSE(InBigJump(k.who)) << label;
            continue;
        }
        EXPECT_EQ(r, 0) << label;
        EXPECT_FLOAT_EQ(Landing(k.who).x, k.x) << label;
    }
}

TEST_F(WaitJumpActionsTest, BigJumpToLocatorWithoutNameUsesTheAssignedLocatorAndTheFactor) {
    GameObject* c = C(0);
    // Neither an assigned locator nor a name: finished at once.
    EXPECT_EQ(Call("BigJumpToLocator", {}, c), 1);
    EXPECT_FALSE(InBigJump(c));
    c->ai.script.locator = const_cast<AILOCATOR*>(Named("ledge_0"));
    EXPECT_EQ(Call("BigJumpToLocator", {"jump_factor=-2", "slam"}, c), 0);
    EXPECT_FLOAT_EQ(Landing(c).x, 13.0f);
    EXPECT_FLOAT_EQ(c->arcFactor, 0.0f);
    c->ctx.contextId = 0;
    EXPECT_EQ(Call("BigJumpToLocator", {"jump_factor=2.5"}, c), 0);
    EXPECT_FLOAT_EQ(c->arcFactor, 2.5f);
    // A level script has no character to throw.
    EXPECT_EQ(Call("BigJumpToLocator", {"name=ledge"}, nullptr), 1);
}

TEST_F(WaitJumpActionsTest, BigJumpFindsItsTarget) {
    GameObject* c = C(0);
    GameObject* t = C(2);  // at (8, 0, 0), radius 0.5
    t->ai.goalFacing = &spawn.yaw;
    const struct {
        std::vector<const char*> words;
        QoVec landing;
    } cases[] = {
        // Only x given: y and z unset, a jump on the spot.
        {{"x=5"}, {0, 0, 0}},
        {{"x=5", "y=1", "z=-3"}, {5, 1, -3}},
        {{"tgt_character=Hero"}, {8, 0, 0}},
        // Short of it by both radii, along the way from the jumper.
        {{"jump_near_player", "tgt_character=Hero"}, {7, 0, 0}},
        // Not placed by the AI system: to_origin has no spawn record.
        {{"to_origin", "x=1", "y=2", "z=3"}, {1, 2, 3}},
    };
    for (const auto& k : cases) {
        c->ctx.contextId = 0;
        c->pos = {0, 0, 0};
        int32_t r = -1;
        if (k.words.size() == 1)
            r = Call("BigJump", {k.words[0]}, c);
        else if (k.words.size() == 2)
            r = Call("BigJump", {k.words[0], k.words[1]}, c);
        else if (k.words.size() == 3)
            r = Call("BigJump", {k.words[0], k.words[1], k.words[2]}, c);
        else
            r = Call("BigJump", {k.words[0], k.words[1], k.words[2], k.words[3]}, c);
        const std::string label = k.words.back();
        EXPECT_EQ(r, 0) << label;
        EXPECT_NEAR(Landing(c).x, k.landing.x, 1e-4f) << label;
        EXPECT_NEAR(Landing(c).y, k.landing.y, 1e-4f) << label;
        EXPECT_NEAR(Landing(c).z, k.landing.z, 1e-4f) << label;
    }
    EXPECT_EQ(c->ai.goalFacing, &spawn.yaw);  // the target's facing was taken
    // Placed by the AI system: to its spawn record and its facing.
    c->ai.placementIndex = 0;
    c->ctx.contextId = 0;
    EXPECT_EQ(Call("BigJump", {"to_origin"}, c), 0);
    EXPECT_FLOAT_EQ(Landing(c).z, 40.0f);
    EXPECT_EQ(c->ai.goalFacing, &sys.creatures[0].yaw);
    // A later call only asks whether it has landed.
    c->ctx.contextId = 0;
    EXPECT_EQ(Call("BigJump", {"x=5"}, c, 0), 1);
}

TEST_F(WaitJumpActionsTest, SetDoomedEscapeLocatorSetsOrClearsTheEscape) {
    GameObject* c = C(0);
    EXPECT_EQ(Call("SetDoomedEscapeLocator", {"name=ledge", "take_damage"}, c), 1);
    EXPECT_EQ(c->doomedEscape, Named("ledge"));
    EXPECT_TRUE(c->statusFlags & kCharStatusEscapeDamage);
    // Without "name": cleared, the take-damage bit too.
    EXPECT_EQ(Call("SetDoomedEscapeLocator", {"take_damage"}, c), 1);
    EXPECT_EQ(c->doomedEscape, nullptr);
    EXPECT_FALSE(c->statusFlags & kCharStatusEscapeDamage);
    // Another character's; a name that finds nothing leaves it cleared.
    EXPECT_EQ(Call("SetDoomedEscapeLocator", {"character=Thief", "name=ledge", "personal"}, c), 1);
    EXPECT_EQ(C(1)->doomedEscape, Named("ledge_Thief"));
    EXPECT_FALSE(C(1)->statusFlags & kCharStatusEscapeDamage);
    EXPECT_EQ(Call("SetDoomedEscapeLocator", {"character=Thief", "name=gone", "take_damage"}, c),
              1);
    EXPECT_EQ(C(1)->doomedEscape, nullptr);
    EXPECT_FALSE(C(1)->statusFlags & kCharStatusEscapeDamage);
}

TEST_F(WaitJumpActionsTest, AntBossOverrideJumpAnimsSetsTheBossJump) {
    GameObject* c = C(0);
    EXPECT_EQ(Call("AntBossOverrideJumpAnims", {}, c), 1);
    EXPECT_EQ(c->jumpAnimOverrides[0], 862);
    EXPECT_EQ(c->jumpAnimOverrides[1], 863);
    EXPECT_EQ(c->jumpAnimOverrides[2], 863);
    EXPECT_EQ(c->jumpAnimOverrideMode, 2);
    EXPECT_EQ(c->jumpAnim, 862);
    EXPECT_EQ(Call("AntBossOverrideJumpAnims", {}, nullptr), 1);
}

TEST_F(WaitJumpActionsTest, TheFormationCommands) {
    AIFormation f{};
    GameObject* c = C(0);
    c->ai.formation.formation = &f;
    EXPECT_EQ(Call("FormationMove", {}, c), 1);
    EXPECT_TRUE(f.flags & kAIFormationActive);
    EXPECT_EQ(Call("BreakFormation", {}, c), 1);
    EXPECT_FALSE(f.flags & kAIFormationActive);
    // Without a formation nothing happens.
    EXPECT_EQ(Call("FormationMove", {}, C(1)), 1);

    // The commander: the last member, where a new row starts.
    const struct {
        uint8_t members, width, slot;
        bool self, commander;
    } cases[] = {
        {3, 1, 2, true, true},    // one member per row
        {7, 3, 6, true, true},    // 7 % 3 == 1
        {6, 3, 5, true, false},   // 6 % 3 == 0
        {7, 3, 5, true, false},   // not the last member
        {7, 3, 6, false, false},  // no owner link
        {1, 0, 0, true, false},   // no row width
    };
    for (const auto& k : cases) {
        f.memberCount = k.members;
        f.width = k.width;
        c->ai.formation.index = k.slot;
        c->self = k.self ? c : nullptr;
        c->ai.aiFlags = 0;
        EXPECT_EQ(Call("SetFormationCommander", {}, c), 1);
        EXPECT_EQ((c->ai.aiFlags & kAIFlagFormationCommander) != 0, k.commander)
            << int(k.members) << " " << int(k.width) << " " << int(k.slot);
    }
}

TEST_F(WaitJumpActionsTest, RemoveThrownForceObjectsEndsOnlyTheForceThrownParts) {
    FlyingPart* thrown = &FlyingParts_Pool[0];
    FlyingPart* other = &FlyingParts_Pool[1];
    for (FlyingPart* p : {thrown, other})
        p->state = kFlyingPartLive;
    thrown->callbacks.bounce = MagicThrow_OnImpact;
    EXPECT_EQ(Call("RemoveThrownForceObjects", {}, nullptr), 1);
    EXPECT_FALSE(thrown->state & kFlyingPartLive);
    EXPECT_EQ(thrown->killReason, 0);
    EXPECT_TRUE(other->state & kFlyingPartLive);
}

}  // namespace
