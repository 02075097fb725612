// The Communicate zap of a player character in a level built in code: the
// start of "Communicate", the blade glow along the anim's key frames, the
// end of the state and the zap that knocks out one creature in reach. The
// zapper's model is the fixture's (type 0) with a 31-frame "communicate"
// anim (1 s at 30 frames a second); frames of the game are 1/30 s.
#include "game/characters/Zap.h"

#include "dovidaz/Effects/CharEffectSeams.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharKnockOut.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharStun.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/ZapExtras.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/characters/tests/tickkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Finds no id for any name; the tests add their anims by id.
int32_t ZapTest_idOfName(const char*) { return -1; }

// Keeps one zapper, a player with the ability and the extra switched on, and lets each test add
// creatures that carry models of their own. Tests either press to start the state or use
// Communicating() to drop the zapper into the middle of it, then call Zap_Update once and look at
// the result.
class ZapTest : public CharAnimFixture {
public:
    ZapTest() : CharAnimFixture("zap tests", ZapTest_idOfName) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        CharStunResetForTests();
        CharKnockOutResetForTests();
        CharEffectSeamsResetForTests();
        GameFrameTime = TickKit::kDt;
        // Has to come before Keys, which writes into this entry's data, and before the table is
        // built from the entries.
        communicate = AddEntry(kAnimCommunicate, 31);
        Keys(10, 20, 30, 40);
        fixture->def.BuildAnimTable();
        ASSERT_NO_FATAL_FAILURE(MakeGlobalTable());
        kit.data.flagWords[0] = 1u << 19;  // "can_communicate"
        ch = kit.Party(0, 0, true);
        ch->model = &model;
        ch->typeIndex = 0;
        // The list starts with its extras off, so this one is switched on for all tests; a zap
        // without it knocks nobody out.
        extras.Set("CHEAT_WALKIETALKIEDISABLE", true);
        KnockOut_ZapEffects[1] = 44;
    }
    void TearDown() override {
        // Must run before defs is cleared, because that destroys the entries walked here.
        for (auto& def : defs)
            for (auto& s : def->sets)
                for (CharAnimEntry* e = s->set.entries.Head(); e; e = e->Next())
                    e->anim.entry = nullptr;
        defs.clear();
        CharStunResetForTests();
        CharKnockOutResetForTests();
        CharEffectSeamsResetForTests();
        CharAnimFixture::TearDown();
    }
    void Keys(uint8_t hit, uint8_t end, uint8_t breakout, uint8_t settle) {
        const uint8_t keys[4] = {hit, end, breakout, settle};
        // Written straight into the anim's data, so a test may change the key frames after the
        // table is built.
        for (int32_t i = 0; i < 4; ++i)
            Data(communicate)->keyFrames[i] = keys[i];
    }
    // The zapper in "Communicate", its anim shown at `frame`.
    void Communicating(float frame, float timer) {
        // Sets up the state by hand, without a press. With the duration fixed at 1.0, the timer
        // passed in decides how close the state is to its end.
        leap::Enter(ch, CharContextId_Communicate);
        ch->ctx.ctxAnim = int16_t(kAnimCommunicate);
        ch->ctx.ctxDuration = 1.0f;
        ch->ctx.ctxTimer = timer;
        CharAnimPlayer_SetAnim(&ch->anim, kAnimCommunicate);
        // Written after the anim is set, so that setting it cannot undo the chosen frame.
        ch->anim.frame = frame;
    }
    // A creature at (x, 0, z) that can be knocked out.
    GameObject* Creature(int32_t index, float x, float z) {
        GameObject* c = kit.Creature(index, x, z);
        c->self = c;
        c->ai.character = c;
        defs.push_back(std::make_unique<CharModelFixtureDef>(true, std::initializer_list<int>{}));
        // AddEntry adds to the fixture's current set, so that is swapped for the new creature's
        // set and put back afterwards. Without the swap the anim would land in the zapper's model.
        CharAnimSet* saved = set;
        set = defs.back()->AddSet(0);
        AddEntry(kAnimDeactivated, 1);
        defs.back()->def.BuildAnimTable();
        set = saved;
        // Held by pointer, so the address given to the creature stays valid when the vector grows.
        models.push_back(
            std::make_unique<CharModel>(CharModel{0, kCharModelLoaded, 0, &defs.back()->def}));
        c->model = models.back().get();
        return c;
    }
    bool Down(const GameObject* c) const { return c->ctx.contextId == CharContextId_Deactivated; }

    TickKit kit;
    ZapExtras extras{"CHEAT_WALKIETALKIEDISABLE"};
    CharAnimEntry* communicate = nullptr;
    CharTypeInfo resistant = {};
    CharTypeData resistantData = {};
    GameObject* ch = nullptr;
    std::vector<std::unique_ptr<CharModelFixtureDef>> defs;
    std::vector<std::unique_ptr<CharModel>> models;
};

TEST_F(ZapTest, ASpecialPressStartsCommunicateForTheAnimsLength) {
    struct Case {
        const char* what;
        std::function<void(ZapTest&)> setUp;
        uint32_t pressed;
        bool starts;
    };
    const Case cases[] = {
        {"all there", [](ZapTest&) {}, 1, true},
        {"no press", [](ZapTest&) {}, 0, false},
        {"a type that cannot", [](ZapTest& t) { t.kit.data.flagWords[0] = 0; }, 1, false},
        {"a model without the anim", [](ZapTest& t) { t.ch->model = nullptr; }, 1, false},
        {"in another state", [](ZapTest& t) { t.ch->ctx.contextId = int16_t(CharContextId_Turn); },
         1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows take away the model, the flag word or the free state, so all three are put back
        // before each one.
        ch->ctx = GameObjectContext{};
        ch->ctx.contextId = int16_t(kCharContextNone);
        ch->model = &model;
        kit.data.flagWords[0] = 1u << 19;
        c.setUp(*this);
        Zap_Update(ch, c.pressed, 0);
        EXPECT_EQ(ch->ctx.contextId == CharContextId_Communicate, c.starts);
        if (c.starts) {
            EXPECT_EQ(ch->ctx.ctxAnim, kAnimCommunicate);
            EXPECT_EQ(ch->ctx.ctxTimer, 0.0f);
            // 31 frames make 30 steps, and 30 steps at 30 a second last 1.0 s.
            EXPECT_FLOAT_EQ(ch->ctx.ctxDuration, 1.0f);
        }
    }
}

TEST_F(ZapTest, TheBladeGlowsUpToTheEndFrameAndDownToTheSettleFrame) {
    struct Case {
        float frame, glow;
    };
    // With keys 10, 20, 30 and 40, frame 15 gives (15 - 10) / 10 = 0.5, frames 20 to 30 hold 1,
    // and frame 35 gives 1 - (35 - 30) / 10 = 0.5.
    const Case cases[] = {{5, 0},  {10, 0},    {15, 0.5f}, {20, 1}, {25, 1},
                          {30, 1}, {35, 0.5f}, {40, 0},    {45, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        Communicating(c.frame, 0.0f);
        // Starts at a value no row expects, so a glow of 0 must have been written and not merely
        // left alone.
        ch->bladeOut = 0.7f;
        Zap_Update(ch, 0, 0);
        EXPECT_NEAR(ch->bladeOut, c.glow, 1e-5f);
    }
    // Equal key frames leave no span to divide.
    const float flat[4] = {10, 10, 30, 30};
    for (float f : {9.0f, 10.0f, 29.0f, 30.0f})
        EXPECT_TRUE(std::isfinite(Zap_GlowRamp(flat, f)));
}

TEST_F(ZapTest, AKeyFrameBelow1OrAnotherAnimLeavesTheGlowAlone) {
    Keys(0, 20, 30, 40);
    Communicating(15.0f, 0.0f);
    ch->bladeOut = 0.7f;
    Zap_Update(ch, 0, 0);
    EXPECT_EQ(ch->bladeOut, 0.7f);
    EXPECT_FLOAT_EQ(ch->ctx.ctxTimer, TickKit::kDt) << "the time still runs";
    Keys(10, 20, 30, 40);
    Communicating(15.0f, 0.0f);
    CharAnimPlayer_SetAnim(&ch->anim, kAnimIdle);
    Zap_Update(ch, 0, 0);
    EXPECT_EQ(ch->bladeOut, 0.7f);
    EXPECT_EQ(ch->ctx.ctxTimer, 0.0f) << "stopped while the anim is not shown";
}

TEST_F(ZapTest, AtTheEndOnlyTheFirstCreatureInReachIsKnockedOut) {
    GameObject* first = Creature(3, 1.0f, 0.0f);
    GameObject* second = Creature(4, 0.0f, 2.0f);
    GameObject* far = Creature(5, 3.0f, 0.5f);
    // Half a tick short of the end: about 0.983 plus one tick of 0.033 passes the duration of 1.0,
    // so a single update ends the state.
    Communicating(35.0f, 1.0f - 0.5f * TickKit::kDt);
    ch->bladeOut = 0.5f;
    Zap_Update(ch, 0, 0);
    EXPECT_EQ(ch->ctx.contextId, kCharContextNone);
    EXPECT_EQ(ch->bladeOut, 0.0f);
    EXPECT_TRUE(Down(first));
    // It lies 2.0 away and is within reach, as the next test shows by knocking it out when the
    // first is barred. The far one is about 3.04 away.
    EXPECT_FALSE(Down(second)) << "one creature per zap";
    EXPECT_FALSE(Down(far));
    EXPECT_EQ(first->ctx.ctxTimer, kZapKnockOutTime);
    EXPECT_EQ(first->ctx.ctxKind, kKnockOutZapped);
    EXPECT_TRUE(first->actionFlags & kKnockOutZapColour);
    // Only the range is checked, as the exact phase is not fixed here.
    EXPECT_GE(first->actionPhase, 0.2f);
    EXPECT_LE(first->actionPhase, 0.5f);
    // The effect type that SetUp stored in KnockOut_ZapEffects.
    EXPECT_EQ(CharEffectSeams_Record.lastType, 44);
    EXPECT_FLOAT_EQ(CharEffectSeams_Record.lastPos.x, 1.0f);
}

TEST_F(ZapTest, TheZapSkipsCreaturesItMayNotKnockOutAndNeedsAPlayerWithTheExtra) {
    struct Case {
        const char* what;
        std::function<void(ZapTest&, GameObject*)> setUp;
        bool firstDown, secondDown;
    };
    const Case cases[] = {
        {"both fit", [](ZapTest&, GameObject*) {}, true, false},
        {"the first resists zaps",
         [](ZapTest& t, GameObject* f) {
             // The type and its data live in the fixture because the creature keeps pointing at
             // them after this function returns.
             t.resistant.gameData = &t.resistantData;
             t.resistantData.abilities = 1u << 14;
             f->type = &t.resistant;
         },
         false, true},
        {"the first is a player",
         [](ZapTest&, GameObject* f) { f->charFlags |= kCharFlagPlayerControlled; }, false, true},
        {"no extra",
         [](ZapTest& t, GameObject*) { t.extras.Set("CHEAT_WALKIETALKIEDISABLE", false); }, false,
         false},
        {"the zapper is no player",
         [](ZapTest& t, GameObject*) { t.ch->charFlags &= ~kCharFlagPlayerControlled; }, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last two rows take away the extra and the player flag, so both are restored for each
        // row before its own change is made.
        extras.Set("CHEAT_WALKIETALKIEDISABLE", true);
        ch->charFlags |= kCharFlagPlayerControlled;
        GameObject* first = Creature(3, 1.0f, 0.0f);
        GameObject* second = Creature(4, 0.0f, 2.0f);
        c.setUp(*this, first);
        // The timer already stands at the duration, so the one update below ends the state and
        // zaps.
        Communicating(35.0f, 1.0f);
        Zap_Update(ch, 0, 0);
        EXPECT_EQ(Down(first), c.firstDown);
        EXPECT_EQ(Down(second), c.secondDown);
        // The same two slots are filled again by the next row, so this row's knocked-out creatures
        // are cleared first.
        kit.Fresh(3);
        kit.Fresh(4);
    }
}

}  // namespace
