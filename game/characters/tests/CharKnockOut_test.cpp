// The reaction states' frames on characters of a level built in code, drawn
// with models that have chosen anims (30 frames a second: 9 frames last
// 0.3 s; a single frame is a pose without a length of its own).
#include "game/characters/CharKnockOut.h"
#include "game/hud/GameMessages.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CarryTestSeams.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharResetSeams.h"
#include "game/characters/CharStun.h"
#include "game/characters/Cheats.h"
#include "game/characters/WhipTieSeams.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/characters/tests/tickkit.h"
#include "game/gizmokinds/HitGizmoSeams.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/InteractionSeams.h"
#include "game/levels/GameConfig.h"
#include "game/maths/gamemaths.h"
#include "game/progress/CoinDropSeams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Answers -1 whatever the name, so nothing is found by name here; the tests add their anims by id
// through Model.
int32_t KnockOutTest_idOfName(const char*) { return -1; }

// The next value Rand16 will give.
int32_t KnockOutTest_nextRand16() { return (Rand16Peek() * 9421 + 1) & 0xFFFF; }

// One anim for Model to put into a new set, in the form AddEntry takes: the id and the number of
// frames.
struct KOAnim {
    int16_t id;
    uint16_t frames;
};

// The extra behind the hit words. It sits at file scope because KnockOutTestExtras, which outlives
// a test, keeps its address.
CheatRecord KnockOutTestBubbles = {"CHEAT_HITBUBBLES", nullptr, 0, 0};
// The list given to Cheats_SetList. That call gets no count, so the tests fill the second entry
// with a null record to end the list. Tests that fill it finish with CheatsResetForTests.
CheatEntry KnockOutTestExtras[2];

// Runs the reaction states without the rest of the game loop. A test gives a character a model,
// puts it into a state with Put or KnockOut, then calls HitStates_Update or KnockOut_Update for
// each frame and reads the context back. No anim step runs in between, so a test that needs
// another anim on show has to set it on the anim player itself.
class CharKnockOutTest : public CharAnimFixture {
protected:
    CharKnockOutTest() : CharAnimFixture("knock-out tests", KnockOutTest_idOfName) {}

    // The base goes first because the steps after it use what it sets up. A fatal failure in there
    // would return from the base alone, so the macro passes it on and stops this method too.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        Reset();
        // The context ids are variables filled at run time, so they must be set before a test
        // compares or stores one.
        CharContextIds_SetAll();
        // Timers fall by this much per update. The tests count on 1/30 s: a timer of 0.01 ends in
        // one update, one of 0.05 in two.
        GameFrameTime = TickKit::kDt;
        ch = kit.Creature(0, 0.0f, 0.0f);
        ch->self = ch;
        ch->ai.character = ch;
    }
    // The entries' anim pointers are cleared while the sets still exist, as defs.clear() destroys
    // the sets being walked. After that the models in models point to destroyed defs, so no step
    // below it may read a character's model.
    void TearDown() override {
        for (auto& def : defs)
            for (auto& s : def->sets)
                for (CharAnimEntry* e = s->set.entries.Head(); e; e = e->Next())
                    e->anim.entry = nullptr;
        defs.clear();
        Reset();
        CharAnimFixture::TearDown();
    }
    // Runs before and after each test, so a test neither inherits recorded calls and prepared
    // answers nor leaves its own behind. A test that changes a further seam needs its reset added
    // here.
    static void Reset() {
        WhipTieSeamsResetForTests();
        CharStunResetForTests();
        CharResetSeamsResetForTests();
        BlastApplySeamsResetForTests();
        HitGizmoSeamsResetForTests();
        CarryTestSeamsResetForTests();
        GameMessagesResetForTests();
        GameSfxResetForTests();
        CoinDropSeamsResetForTests();
        InteractionSeamsResetForTests();
        CharKnockOutResetForTests();
        CharDeathsResetForTests();
        GameConfigResetForTests();
        // Restarts the random sequence, so the zap's choice and the counts over many rounds do not
        // depend on which tests ran earlier.
        GameRandom_Reset();
    }

    // A model of its own with the anims, given to the character.
    CharModel* Model(GameObject* c, std::initializer_list<KOAnim> list) {
        defs.push_back(std::make_unique<CharModelFixtureDef>(true, std::initializer_list<int>{}));
        // AddEntry adds to the fixture's current set, so set points to the new model's set for the
        // length of the loop and is put back afterwards.
        CharAnimSet* saved = set;
        set = defs.back()->AddSet(0);
        for (const KOAnim& a : list)
            AddEntry(a.id, a.frames);
        // The table is built from the entries, so this has to follow the loop that adds them.
        defs.back()->def.BuildAnimTable();
        set = saved;
        // The vectors hold pointers, so a later call that makes them grow moves the pointers and
        // not the models; a character's model address stays good.
        models.push_back(
            std::make_unique<CharModel>(CharModel{0, kCharModelLoaded, 0, &defs.back()->def}));
        c->model = models.back().get();
        return c->model;
    }

    // Puts the character into the state playing the anim.
    static void Put(GameObject* c, int32_t state, int32_t anim, float timer) {
        // Clears the whole context, so kind and duration start at zero and a test that needs them
        // must set them after Put. The action fields lie outside the context and are cleared one
        // by one below; actionFlags keeps its value.
        c->ctx = GameObjectContext{};
        c->ctx.contextId = int16_t(state);
        c->ctx.ctxAnim = int16_t(anim);
        c->ctx.ctxTimer = timer;
        c->actionKind = 0;
        c->actionPhase = 0.0f;
        c->actionCount = 0;
        // The reaction timers stand still unless the context's anim is the one on show, so the
        // player gets the same anim as the context.
        CharAnimPlayer_SetAnim(&c->anim, anim);
    }

    // A creature near the origin that a zap may knock out.
    GameObject* Shockable(int32_t index, float x, float z) {
        // The index is the slot in kit.chars, so two characters alive in one test need different
        // ones.
        GameObject* c = kit.Creature(index, x, z);
        c->self = c;
        c->ai.character = c;
        Model(c, {{kAnimDeactivated, 1}});
        return c;
    }

    // Knocks the character out and shows its anim, as the anim step does.
    static int32_t KnockOut(GameObject* c, float time) {
        // Gives back Char_Deactivate's own answer, 1 when the knock-out took hold. It also begins
        // the context, so ctxKind and the zap's fields are set by the tests after this call.
        const int32_t done = Char_Deactivate(c, time, nullptr);
        CharAnimPlayer_SetAnim(&c->anim, c->ctx.ctxAnim);
        return done;
    }

    // Runs n knock-out updates of GameFrameTime each and no anim step, so 9 frames take 0.3 s off
    // a running timer.
    static void Frames(GameObject* c, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            KnockOut_Update(c);
    }

    TickKit kit;
    GameObject* ch = nullptr;
    // One for each Model call, kept until TearDown even when the character has since been given
    // another model.
    std::vector<std::unique_ptr<CharModelFixtureDef>> defs;
    std::vector<std::unique_ptr<CharModel>> models;
};

// ---- Stuns and "TakeHit" ---------------------------------------------------------

TEST_F(CharKnockOutTest, AnEndedStunContinuesWithItsLoopOrEnds) {
    const float frame = 1.0f / 30.0f;
    // next and timer count only where continues is true; the other cases fill them with -1 and 0.
    struct Case {
        const char* what;
        std::initializer_list<KOAnim> anims;
        int32_t anim;
        bool continues;
        int32_t next;
        float timer;  // the loop's time
    };
    // A stun and its loop pair up by number: kAnimStun + 3 goes on with kAnimStunned + 3 and with
    // no other loop, which is why the second case ends although its model has kAnimStunned. The
    // loop's time is its own length, 12 / 30 = 0.4 s, or for a pose 2.25 / 30 = 0.075 s.
    const Case cases[] = {
        {"\"stun4\" with \"stunned4\"",
         {{kAnimStun + 3, 9}, {kAnimStunned + 3, 12}},
         kAnimStun + 3,
         true,
         kAnimStunned + 3,
         12 * frame},
        {"\"stun4\" without \"stunned4\"",
         {{kAnimStun + 3, 9}, {kAnimStunned, 12}},
         kAnimStun + 3,
         false,
         -1,
         0.0f},
        {"a loop without a length of its own lasts 2.25 times its pose",
         {{kAnimStun, 9}, {kAnimStunned, 1}},
         kAnimStun,
         true,
         kAnimStunned,
         2.25f * frame},
        {"\"takehit\" has no loop",
         {{kAnimTakeHit, 9}, {kAnimStunned, 12}},
         kAnimTakeHit,
         false,
         -1,
         0.0f},
        {"an anim outside the pairs",
         {{kAnimWhipStunned, 9}, {kAnimStunned, 12}},
         kAnimWhipStunned,
         false,
         -1,
         0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Model(ch, k.anims);
        // 0.01 s is less than one frame, so the single update below ends the stun.
        Put(ch, CharContextId_Stunned, k.anim, 0.01f);
        // Cleared so that the flag checked below can come from this update alone.
        ch->areaFlags = 0;
        HitStates_Update(ch);
        EXPECT_TRUE(ch->areaFlags & kCharAreaStunEnded);
        if (k.continues) {
            EXPECT_EQ(ch->ctx.contextId, CharContextId_Stunned);
            EXPECT_EQ(ch->ctx.ctxAnim, k.next);
            // The update also puts the loop on the anim player. Without that the loop's timer
            // would stand still and the second update could not end it.
            EXPECT_EQ(CharAnimPlayer_GetAnim(&ch->anim), k.next);
            EXPECT_EQ(ch->actionKind, 1);
            EXPECT_NEAR(ch->ctx.ctxTimer, k.timer, 1e-4f);
            // The loop runs out and the state ends.
            ch->ctx.ctxTimer = 0.01f;
            HitStates_Update(ch);
        }
        // Holds for both kinds of case: without a loop the first update ended the state, with one
        // the second did.
        EXPECT_EQ(ch->ctx.contextId, kCharContextNone);
    }
}

TEST_F(CharKnockOutTest, ReactionTimersRunOnlyWhileTheirAnimPlays) {
    Model(ch, {{kAnimTakeHit, 9}, {kAnimIdle, 9}});
    for (int32_t state : {CharContextId_TakeHit, CharContextId_Stunned}) {
        // 0.05 s is one and a half frames. Two updates under the wrong anim must leave it
        // untouched; under the right one the first leaves about 0.017 s and the second ends the
        // state.
        Put(ch, state, kAnimTakeHit, 0.05f);
        CharAnimPlayer_SetAnim(&ch->anim, kAnimIdle);  // another anim shows
        HitStates_Update(ch);
        HitStates_Update(ch);
        EXPECT_EQ(ch->ctx.contextId, state);
        EXPECT_FLOAT_EQ(ch->ctx.ctxTimer, 0.05f);
        CharAnimPlayer_SetAnim(&ch->anim, kAnimTakeHit);
        HitStates_Update(ch);
        EXPECT_EQ(ch->ctx.contextId, state);
        HitStates_Update(ch);
        EXPECT_EQ(ch->ctx.contextId, kCharContextNone);
    }
}

// ---- Deaths in the air ------------------------------------------------------------

TEST_F(CharKnockOutTest, AFlungCharacterDiesOnTheGroundOrAHardContact) {
    struct Case {
        const char* what;
        float inAir, limit;
        bool onGround;
        float fallSpeed;
        bool contact;
        float impact;
        bool dies;
    };
    // Put's timer counts up here, one frame before the check: 1.99 + 0.033 passes the limit of
    // 2.0. For the contacts 0.97 becomes about 1.0, half the limit, where the needed impact is
    // near 0.4; 0.45 and 0.35 lie on either side of it.
    const Case cases[] = {
        {"the time limit", 1.99f, 2.0f, false, 0.0f, false, 0.0f, true},
        {"still flying", 1.0f, 2.0f, false, -1.0f, false, 0.0f, false},
        {"lands falling after 0.5 s", 0.6f, 2.0f, true, -1.0f, false, 0.0f, true},
        {"lands within 0.5 s", 0.3f, 2.0f, true, -1.0f, false, 0.0f, false},
        {"on the ground rising", 0.6f, 2.0f, true, 1.0f, false, 0.0f, false},
        // At 1.0 of 2.0 s the contact must be above 0.8 x 0.5.
        {"a hard contact", 0.97f, 2.0f, false, 0.0f, true, 0.45f, true},
        {"a soft contact", 0.97f, 2.0f, false, 0.0f, true, 0.35f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // An earlier case may have killed the character, so it is brought back to life before each
        // one.
        ch->deadKind = 0;
        ch->charFlags |= kCharFlagInUse | kCharFlagActive;
        Put(ch, CharContextId_DieAir, -1, k.inAir);
        ch->ctx.ctxAnim = kAnimFall;  // a fall anim the model lacks: playing
        // Put has just zeroed the duration, so the limit has to be written after it.
        ch->ctx.ctxDuration = k.limit;
        ch->onGround = k.onGround ? 1 : 0;
        ch->fallSpeed = k.fallSpeed;
        ch->contactValid = k.contact ? 1 : 0;
        ch->impactSpeed = k.impact;
        HitStates_Update(ch);
        EXPECT_EQ(ch->deadKind != 0, k.dies);
    }
}

TEST_F(CharKnockOutTest, ACreatureKilledInAStunDropsItsMoneyOnlyWhenThereIsSome) {
    struct Case {
        const char* what;
        bool bonus;
        int32_t heart;
        bool pegs;
        int32_t spawns, amount;
    };
    // The order of choice shows in the last case: with both a bonus area and the pegs extra the
    // amount is the coin value, 100, and not 350. A heart is dropped as a spawn with amount 0.
    const Case cases[] = {
        {"nothing to drop", false, 0, false, 0, 0},
        {"a heart", false, 1, false, 1, 0},
        {"the pegs extra", false, 0, true, 1, 350},
        {"a bonus area with the coin value", true, 0, false, 1, 100},
        {"a bonus area before the pegs extra", true, 0, true, 1, 100},
    };
    CheatRecord pegs = {"CHEAT_CHARACTER_PEGS", nullptr, 0, 0};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The number of spawns is compared exactly, so the record has to start from zero for each
        // case.
        CoinDropSeamsResetForTests();
        // A player missing all its hearts makes the heart roll certain;
        // none in play makes it fail.
        GameObject* hurt = kit.Creature(1, 5.0f, 5.0f);
        hurt->playerIndex = int8_t(k.heart ? 0 : -1);
        hurt->maxHealth = 4;
        hurt->health = 0;
        hurt->deadKind = 0;
        KnockOutTestExtras[0] = {&pegs, 0, "", -1, nullptr, nullptr, uint8_t(k.pegs ? 1 : 0), -1};
        KnockOutTestExtras[1] = {nullptr, 0, "", -1, nullptr, nullptr, 0, -1};
        Cheats_SetList(KnockOutTestExtras);
        KnockOutTestExtras[0].active = k.pegs ? 1 : 0;
        kit.area.flags = k.bonus ? kAreaFlagBonus : 0u;
        // Set in all the cases, though the amount follows it just in a bonus area.
        kit.data.coinValue = 100;
        ch->deadKind = 0;
        ch->charFlags |= kCharFlagInUse | kCharFlagActive;
        // A stun-death anim ends: the victim dies.
        Model(ch, {{kAnimStunDie1, 9}});
        // The timer ends within one frame, and the end of this anim means death instead of a loop
        // or a return to no context.
        Put(ch, CharContextId_Stunned, kAnimStunDie1, 0.01f);
        HitStates_Update(ch);
        EXPECT_NE(ch->deadKind, 0);
        EXPECT_EQ(CoinSpawn_Record.itemSpawns, k.spawns);
        if (k.spawns) {
            EXPECT_EQ(CoinSpawn_Record.itemAmount, k.amount);
            EXPECT_EQ(CoinSpawn_Record.itemHearts, k.heart);
            EXPECT_EQ(CoinSpawn_Record.itemAt[0].x, ch->centre.x);
        }
    }
    // The list still holds the address of pegs, a local of this test, so it has to be dropped
    // before the test returns.
    CheatsResetForTests();
}

// ---- Knock-outs -----------------------------------------------------------------

TEST_F(CharKnockOutTest, AKnockOutForGoodNeverWakesByTime) {
    Model(ch, {{kAnimDeactivate, 9}, {kAnimDeactivated, 1}});
    ASSERT_EQ(KnockOut(ch, kKnockOutForGood), 1);
    // One minute of frames. The pose follows after the first 9, and from then on the timer must
    // keep its exact value, since it marks a knock-out without end and is not counted down.
    Frames(ch, 30 * 60);
    EXPECT_EQ(ch->ctx.contextId, CharContextId_Deactivated);
    EXPECT_EQ(ch->ctx.ctxAnim, kAnimDeactivated);
    EXPECT_EQ(ch->ctx.ctxTimer, kKnockOutForGood);
}

TEST_F(CharKnockOutTest, AKnockOutGoesDownThenWakesWhenItsTimeIsUp) {
    Model(ch, {{kAnimDeactivate, 9}, {kAnimDeactivated, 1}, {kAnimActivate, 6}});
    ASSERT_EQ(KnockOut(ch, 1.0f), 1);
    // The whole knock-out time runs while the character is still going down: 1.0 - 0.3 leaves 0.7
    // s for the pose.
    Frames(ch, 9);  // 0.3 s of "deactivate"
    EXPECT_EQ(ch->ctx.ctxAnim, kAnimDeactivated);
    EXPECT_NEAR(ch->ctx.ctxTimer, 0.7f, 1e-4f);
    EXPECT_EQ(ch->ctx.ctxDuration, 0.0f);
    // Makes 29 frames, about 0.97 s, so the character is still down. The next check allows 31, one
    // more than the exact 30, because the sum of the frame times may be a little short of 1.0.
    Frames(ch, 20);
    EXPECT_EQ(ch->ctx.contextId, CharContextId_Deactivated);
    Frames(ch, 2);
    EXPECT_EQ(ch->ctx.contextId, CharContextId_Activate);
    CharAnimPlayer_SetAnim(&ch->anim, kAnimActivate);  // as the anim step shows it
    Frames(ch, 5);
    EXPECT_EQ(ch->ctx.contextId, CharContextId_Activate);
    Frames(ch, 2);  // 0.2 s of getting up
    EXPECT_EQ(ch->ctx.contextId, kCharContextNone);
}

TEST_F(CharKnockOutTest, ACharacterThatIsKnockedOutInsteadOfKilledStaysDownUnlessItMayNot) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below may not capture anything.
        void (*setUp)(GameObject& c);
        bool staysDown;
    };
    // Static so that a lambda without captures can take its address.
    static GameObject other{};
    const Case cases[] = {
        {"a plain creature", [](GameObject&) {}, true},
        {"with a partner", [](GameObject& c) { c.partner = &other; }, false},
        {"player-controlled", [](GameObject& c) { c.charFlags |= kCharFlagPlayerControlled; },
         false},
        {"that may be taken over", [](GameObject&) { CarryTest_Record.takeOverAnswer = 1; }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CarryTestSeamsResetForTests();
        Put(ch, kCharContextNone, -1, 0.0f);
        // Undoes what the previous case's setUp did to the character; the seam reset above takes
        // back the take-over answer.
        ch->partner = nullptr;
        ch->charFlags &= ~kCharFlagPlayerControlled;
        Model(ch, {{kAnimDeactivated, 1}, {kAnimActivate, 6}});
        ch->lifeFlags = kCharLifeKnockOut;
        k.setUp(*ch);
        // Knocked out for a short time, it is held down for good, or freed.
        ASSERT_EQ(KnockOut(ch, 0.5f), 1);
        // One frame is far less than the 0.5 s asked for, so either outcome comes from the flag in
        // lifeFlags and not from the time running out.
        KnockOut_Update(ch);
        if (k.staysDown) {
            EXPECT_EQ(ch->ctx.contextId, CharContextId_Deactivated);
            EXPECT_EQ(ch->ctx.ctxTimer, kKnockOutForGood);
        } else {
            EXPECT_EQ(ch->ctx.contextId, CharContextId_Activate);
        }
    }
}

// ---- The struggle ---------------------------------------------------------------

TEST_F(CharKnockOutTest, FourJumpPressesHalfASecondApartFreeATetheredCharacter) {
    Model(ch, {{kAnimDeactivated, 1}, {kAnimWhipTetheredIdle, 1}});
    PadInput pad{};
    ch->input = &pad;
    ASSERT_EQ(KnockOut(ch, kKnockOutForGood), 1);
    // Set after the knock-out, which begins a new context.
    ch->ctx.ctxKind = kKnockOutTied;
    ch->tetherFlags = kTetherOn;
    // One frame: a press when on the ground and the last hop is over.
    auto frame = [&](bool press) {
        pad.pressed = press ? kPadInputJump : 0u;
        KnockOut_Update(ch);
        ch->onGround = 1;  // each hop lands at once
    };
    frame(false);
    EXPECT_EQ(ch->ctx.ctxAnim, kAnimWhipTetheredIdle);
    frame(true);
    EXPECT_EQ(ch->actionCount, 1);
    // The press sets half a second and the same update already takes one frame off it, leaving
    // about 0.467 s.
    EXPECT_FLOAT_EQ(ch->struggleTime, 0.5f - TickKit::kDt);
    EXPECT_GT(ch->hopOffset, 0.0f);
    // Presses during the hop do not count.
    for (int32_t i = 0; i < 10; ++i)
        frame(true);
    // The ten presses took 0.333 s of the 0.467 s, so the wait was still running at the last of
    // them.
    EXPECT_EQ(ch->actionCount, 1);
    for (int32_t press = 2; press <= 4; ++press) {
        // Lets the wait run out without a press. The count survives these idle frames, so the
        // presses add up however far apart they are.
        while (ch->struggleTime > 0.0f)
            frame(false);
        EXPECT_EQ(ch->hopOffset, 0.0f);
        // Checked before each press, so the character is known to be still down after three and to
        // leave with the fourth.
        EXPECT_EQ(ch->ctx.contextId, CharContextId_Deactivated);
        frame(true);
        EXPECT_EQ(ch->actionCount, press);
    }
    EXPECT_EQ(ch->ctx.contextId, CharContextId_Jump);
    EXPECT_TRUE(ch->actionFlags & kKnockOutEscaped);
}

TEST_F(CharKnockOutTest, ATetheredCharacterTurnsToTheCharacterHoldingIt) {
    Model(ch, {{kAnimDeactivated, 1}});
    GameObject* holder = kit.Creature(1, 0.0f, 3.0f);
    ASSERT_EQ(KnockOut(ch, kKnockOutForGood), 1);
    ch->ctx.ctxKind = kKnockOutTiedHeld;
    ch->tetherFlags = kTetherOn | kTetherToCharacter;
    ch->tetherPartner = holder;
    // An arbitrary heading, so that a turn, or the lack of one below, shows.
    ch->targetHeading = 0x1234;
    KnockOut_Update(ch);
    EXPECT_EQ(ch->targetHeading, 0x8000);  // 0x8000 less the angle of +z
    ch->modeFlags |= kModeFlagHeadingLocked;
    ch->targetHeading = 0x1234;
    KnockOut_Update(ch);
    EXPECT_EQ(ch->targetHeading, 0x1234);
}

// ---- The electric chain -----------------------------------------------------------

TEST_F(CharKnockOutTest, AZapKnockOutPassesTheShockToOneCharacterNearby) {
    Model(ch, {{kAnimDeactivated, 1}});
    struct Case {
        const char* what;
        int32_t near;  // shockable characters within 3 units
    };
    for (const Case& k : {Case{"one candidate", 1}, Case{"three candidates", 3}}) {
        SCOPED_TRACE(k.what);
        std::vector<GameObject*> near;
        // The candidates stand at x = 1.0, 1.5 and 2.0, well inside the 3 units.
        for (int32_t i = 0; i < k.near; ++i)
            near.push_back(Shockable(1 + i, 1.0f + 0.5f * float(i), 0.0f));
        // Not candidates: too far, a player, one already knocked out.
        Shockable(10, 3.5f, 0.0f);
        Shockable(11, 0.0f, 1.0f)->charFlags |= kCharFlagPlayerControlled;
        GameObject* down = Shockable(12, 0.0f, -1.0f);
        ASSERT_EQ(KnockOut(down, kKnockOutForGood), 1);
        Put(ch, kCharContextNone, -1, 0.0f);
        ASSERT_EQ(KnockOut(ch, kKnockOutForGood), 1);
        ch->ctx.ctxKind = kKnockOutZapped;
        ch->actionFlags = kKnockOutZapColour;
        // The time until the shock passes on. 0.02 s is less than a frame, so the next update
        // passes it.
        ch->actionPhase = 0.02f;
        // Read before the update, which draws the number itself. The forecast holds as long as the
        // choice is the first draw in that update.
        const int32_t r = KnockOutTest_nextRand16();
        KnockOut_Update(ch);
        // With three candidates the divisor is 65535 / 3 + 1 = 21846, so the largest draw, 65535,
        // gives 2 and the index stays in range.
        GameObject* expected = k.near == 1 ? near[0] : near[r / (0xFFFF / k.near + 1)];
        for (GameObject* c : near) {
            const bool shocked = c == expected;
            EXPECT_EQ(c->ctx.contextId == CharContextId_Deactivated, shocked);
            if (shocked) {
                EXPECT_EQ(c->ctx.ctxKind, kKnockOutZapped);
                EXPECT_TRUE(c->actionFlags & kKnockOutZapColour);
                // The new victim gets its own wait of 0.2 to 0.5 s before it can pass the shock
                // on. It is not updated here, so its fields are just as the shock left them.
                EXPECT_GE(c->actionPhase, 0.2f);
                EXPECT_LE(c->actionPhase, 0.5f);
                EXPECT_EQ(c->ctx.ctxTimer, kKnockOutChainTime);
            }
        }
        for (int32_t i : {10, 11})
            EXPECT_NE(kit.chars[i].ctx.contextId, CharContextId_Deactivated);
        // The shock has passed on: it passes no more.
        KnockOut_Update(ch);
        int32_t shocked = 0;
        for (GameObject* c : near)
            shocked += c->ctx.contextId == CharContextId_Deactivated ? 1 : 0;
        EXPECT_EQ(shocked, 1);
        // Empties the slots used here, 10 to 12 included, so that no character of this case is
        // left for the next.
        for (int32_t i = 1; i < 13; ++i)
            kit.Fresh(i);
    }
}

TEST_F(CharKnockOutTest, TheShockChoosesUniformlyAmongThreeCandidates) {
    Model(ch, {{kAnimDeactivated, 1}});
    int32_t counts[3] = {};
    GameObject* near[3];
    for (int32_t i = 0; i < 3; ++i)
        near[i] = Shockable(1 + i, 1.0f, float(i) * 0.5f);
    // The sequence is not restarted between rounds, so each draws new numbers. A fair choice gives
    // about 100 each with a spread of about 8, which puts the bounds of 70 and 130 more than three
    // spreads away.
    for (int32_t round = 0; round < 300; ++round) {
        for (GameObject* c : near)
            Put(c, kCharContextNone, -1, 0.0f);
        Put(ch, kCharContextNone, -1, 0.0f);
        ASSERT_EQ(KnockOut(ch, kKnockOutForGood), 1);
        ch->ctx.ctxKind = kKnockOutZapped;
        ch->actionPhase = 0.01f;
        KnockOut_Update(ch);
        for (int32_t i = 0; i < 3; ++i)
            counts[i] += near[i]->ctx.contextId == CharContextId_Deactivated ? 1 : 0;
    }
    // Each candidate was put back on its feet before the round, so a sum of 300 fits one shock
    // passed per round.
    EXPECT_EQ(counts[0] + counts[1] + counts[2], 300);
    for (int32_t n : counts) {
        EXPECT_GT(n, 70);
        EXPECT_LT(n, 130);
    }
}

// ---- Hit words --------------------------------------------------------------------

TEST_F(CharKnockOutTest, HitWordsShowOnlyWithTheExtraAndForARealHit) {
    struct Case {
        const char* what;
        bool extraOn;
        float amount;
        int32_t shown;
    };
    const Case cases[] = {
        {"extra on, a hit", true, 2.0f, 1},
        {"extra on, amount 0", true, 0.0f, 0},
        {"extra off", false, 2.0f, 0},
    };
    const QoVec at{1.0f, 2.0f, 3.0f};
    // The word shown is one of several, so the test checks that it belongs to the table instead of
    // naming it.
    const std::set<std::string> words(HitWords, HitWords + kHitWordCount);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GameMessagesResetForTests();
        KnockOutTestExtras[0] = {&KnockOutTestBubbles, 0, "", -1, nullptr, nullptr, 0, -1};
        KnockOutTestExtras[1] = {nullptr, 0, "", -1, nullptr, nullptr, 0, -1};
        Cheats_SetList(KnockOutTestExtras);
        KnockOutTestExtras[0].active = k.extraOn ? 1 : 0;
        HitWords_Show(k.amount, &at);
        // Fatal, because the checks below read the message that this promises.
        ASSERT_EQ(GameMessagesActiveForTests(), k.shown);
        if (!k.shown)
            continue;
        const GameMessage* m = nullptr;
        for (int32_t i = 0; i < kGameMessageSlots && !m; ++i)
            if (GameMessages_Table[i].active)
                m = &GameMessages_Table[i];
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(words.count(m->text)) << m->text;
        EXPECT_EQ(m->startPosition.y, 2.0f);
        EXPECT_EQ(m->startScale, 0.0f);
        EXPECT_EQ(m->endPosition.y, 2.0f);  // no end position: it stays put
        EXPECT_EQ(m->endScale, 2.0f);
        // The bitwise and of three bytes is 255 only when all three are 255, so one check covers a
        // white text.
        EXPECT_EQ(m->red & m->green & m->blue, 255);
        EXPECT_EQ(m->flags, 0x47u);
        EXPECT_FLOAT_EQ(m->lifetime, 0.2f);
    }
    CheatsResetForTests();
}

}  // namespace
