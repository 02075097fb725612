// The character anim table, the per-frame anim update (its rate and speed
// choice, what stops it, the "build" continuation) and the idle anims (their
// lengths, the random choice and the idle cycle).
#include "game/characters/CharAnimUpdate.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/CharEffectUpdateSeams.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/characters/CharAnimSeams.h"
#include "game/characters/CharAnimSelect.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharMoveAnimSlots.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharacterApi.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/characters/tests/tickkit.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/DigSpots.h"
#include "game/levels/CharStepSeams.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace {

// ---- The anim table ---------------------------------------------------------------------

TEST(CharAnimTable, NamedRowsAliasesAndEmptyRowsThatNeverMatch) {
    const struct {
        const char* name;
        int32_t id;
    } named[] = {{"walk", 0},
                 {"idle", 1},
                 {"fire", 2},
                 {"run", 3},
                 {"tiptoe", 4},
                 {"fall", 5},
                 {"jump", 6},
                 {"land", 7},
                 {"idle2", 15},
                 {"idle3", 20},
                 {"fly", 37},
                 {"punch1_1", 82},
                 {"weaponidle", 25},
                 {"deactivated", 66},
                 {"build", 98},
                 {"throw_wait", 155},
                 {"magnet_walk_metal", 219},
                 {"magnet_walk", 221},
                 {"spade_dig", 247},
                 {"ride33", 353},
                 {"grapplewait", 397},
                 {"tightropewait", 402},
                 // The anims the selection, the gaits, the fights, the ledges,
                 // the mixers, the light beams and the bosses ask for.
                 {"left", 38},
                 {"right", 80},
                 {"fall4", 77},
                 {"teeter", 241},
                 {"wade", 246},
                 {"scuba_up", 418},
                 {"bomb_detonate", 435},
                 {"underwater_swim", 494},
                 {"rails_right", 516},
                 {"run2", 23},
                 {"tiptoe2", 64},
                 {"walk2", 65},
                 {"fallland", 90},
                 {"cower", 465},
                 {"combo1_1", 47},
                 {"combo1_3d", 53},
                 {"punch2_3", 306},
                 {"combatroll_jump", 199},
                 {"ledge_grab", 240},
                 {"ledge_snatch", 324},
                 {"MixerDrink", 490},
                 {"staff_right", 726},
                 {"attack3", 254},
                 {"Cloak_Off", 609},
                 {"BB_DRAXEL_Float_Idle", 772},
                 {"wallshuffle_right", 842},
                 {"BB_C_Idle", 773},
                 {"BB_TK_SMALL_ACCESS_PEEKABOO_02", 811},
                 {"QUENNA_Walk_Backwards", 812},
                 {"QUENNA_Slow_Stuck", 839}};
    for (const auto& n : named) {
        EXPECT_STREQ(CharAnimTable_Names()[n.id], n.name);
        EXPECT_EQ(CharAnimTable_Find(n.name), n.id) << n.name;
        EXPECT_EQ(CharAnim_IdFromName(n.name), n.id) << n.name;  // the character system's hook
    }
    EXPECT_EQ(CharAnimTable_Find("RUN1"), kAnimRun);  // aliases, without regard to case
    EXPECT_EQ(CharAnimTable_Find("idle1"), kAnimIdle);
    EXPECT_EQ(CharAnimTable_Find("Punch"), 82);
    EXPECT_EQ(CharAnimTable_Find("startgrab"), 20);
    for (const char* none : {"", "?", "no_such_anim"})
        EXPECT_EQ(CharAnimTable_Find(none), -1) << none;
    EXPECT_EQ(CharAnimTable_Find(nullptr), -1);
    // Unnamed rows are null in the names handed over, so that no lookup
    // matches them; aliases beyond the named ones are empty.
    EXPECT_EQ(CharAnimTable_Names()[899], nullptr);
    EXPECT_STREQ(CharAnimTable_Names()[98], "build");
    EXPECT_STREQ(CharAnimTable_Aliases()[kCharAnimAliases - 1].alias, "");
    EXPECT_EQ(CharAnimTable_RowFlags(kAnimRun), kAnimRowRun);
    // The second gaits hold as the first ones do.
    EXPECT_EQ(CharAnimTable_RowFlags(23), kAnimRowRun);
    EXPECT_EQ(CharAnimTable_RowFlags(64), kAnimRowTiptoe);
    EXPECT_EQ(CharAnimTable_RowFlags(65), kAnimRowWalk);
    EXPECT_EQ(CharAnimTable_Flags()[kAnimIdle], int32_t(kAnimRowIdle));
    EXPECT_EQ(CharAnimTable_RowFlags(kAnimWeaponIdle) & kAnimRowEndsIdleCycle,
              kAnimRowEndsIdleCycle);
    EXPECT_EQ(CharAnimTable_RowFlags(-1), 0u);
    EXPECT_EQ(CharAnimTable_RowFlags(kCharAnimIdCount), 0u);
}

// ---- The fixture ---------------------------------------------------------------------------

enum : int16_t {
    kIdleA = 40,        // an idle of the plain set, looping 2 to 4 times
    kIdleB = 41,        // another plain idle
    kWeaponIdleA = 42,  // an idle of the weapon set
    kNotIdle = 43,      // game data without the idle flag
    kLastId = 899,      // an idle on the last id
    kMoving = 44,       // plays at the speed given (speed-multiplied)
};

int32_t CharAnimUpdateTest_noId(const char*) { return -1; }

class CharAnimUpdateTest : public CharAnimFixture {
protected:
    CharAnimUpdateTest() : CharAnimFixture("char anim update tests", CharAnimUpdateTest_noId) {}
    explicit CharAnimUpdateTest(uint16_t buildFrames) : CharAnimUpdateTest() {
        this->buildFrames = buildFrames;
    }
    uint16_t buildFrames = 31;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        QoSeamsResetForTests();
        CharContextIds_SetAll();
        GameRandom_Reset();
        GameFrameTime = 1.0f / 30.0f;
        // 31 frames at 30 per second: one second long; blend-out 0.5 s.
        AddEntry(kAnimIdle, 31);
        AddEntry(kAnimWeaponIdle, 31);
        AddEntry(kAnimBuild, buildFrames);
        GAMEANIMDATA* a = Data(AddEntry(kIdleA, 31));
        a->flags = kGameAnimIdle;
        a->minCycles = 2;
        a->maxCycles = 5;
        Data(AddEntry(kIdleB, 31))->flags = kGameAnimIdle;
        Data(AddEntry(kWeaponIdleA, 31))->flags = kGameAnimIdle | kGameAnimWeaponSet;
        Data(AddEntry(kNotIdle, 31))->flags = kGameAnimWeaponSet;
        Data(AddEntry(kLastId, 31))->flags = kGameAnimIdle;
        AddEntry(kMoving, 301)->flags |= kCharAnimEntrySpeedMultiply;
        fixture->def.BuildAnimTable();

        type.gameData = &data;
        ch.type = &type;
        ch.model = &model;
        ch.input = &input;
        ch.idleAnimId = -1;
        ch.aiAnimRequest = -1;
        ch.ctx.contextId = -1;
        ch.stepValue = 0.5f;
        inst = CharSysAllocInstance();
        ASSERT_NE(inst, nullptr);
        ch.anim.instance = inst->Init(&fixture->def, &ch);
        CharAnimPlayer_SetAnim(&ch.anim, kMoving);
    }
    void TearDown() override {
        inst->Free();
        CharSysFreeInstance(inst);
        CharInstResetForTests();
        CharContextIdsResetForTests();
        DigSpotsResetForTests();
        CharTickSeamsResetForTests();
        CharAnimSeamsResetForTests();
        CharEffectUpdateSeamsResetForTests();
        CharStepSeamsResetForTests();
        CharAnim_Rates = CharAnimRates{};
        GameVariant = kGameVariantTavi2;
        CharAnimFixture::TearDown();
    }
    // The frames the main player moved in one update.
    float Advance() {
        const float before = ch.anim.frame;
        Char_UpdateAnim(&ch);
        return ch.anim.frame - before;
    }
    // What the generator's next Rand16 will return.
    static int32_t NextRand16() { return (Rand16Peek() * 9421 + 1) & 0xFFFF; }

    CharTypeInfo type{};
    CharTypeData data{};
    PadInput input{};
    GameObject ch{};
    CharInst* inst = nullptr;
};

// ---- Char_UpdateAnim ------------------------------------------------------------------------

// One frame at 30 frames per second moves the anim by factor x |speed| frames.
TEST_F(CharAnimUpdateTest, TheRateFactorAndTheSpeedSourceFollowTheContext) {
    struct Case {
        const char* what;
        std::function<void(GameObject&)> prep;
        float frames;
    };
    const Case cases[] = {
        {"the stick's magnitude", [](GameObject&) {}, 0.5f},
        {"a fast builder at its pile",
         [](GameObject& c) {
             c.ctx.contextId = int16_t(CharContextId_BuildIt);
             c.charFlags |= kCharFlagPlayerControlled;
             CharTickSeams_Record.abilityMask = 0x8000;  // the party's fast build
         },
         1.5f},
        {"a builder without a pile",
         [](GameObject& c) {
             c.ctx.contextId = int16_t(CharContextId_BuildIt);
             CharTickSeams_Record.abilityMask = 0;
         },
         0.5f},
        {"dig with its object",
         [](GameObject& c) {
             c.ctx.contextId = int16_t(CharContextId_DigIt);
             c.ctx.ctxObject = &c;
             c.charFlags &= ~kCharFlagPlayerControlled;
             Dig_Bonus = 2.0f;  // a tapped digger: the bonus plus 1
         },
         1.5f},
        {"a special move without its own rate",
         [](GameObject& c) { c.ctx.contextId = int16_t(CharContextId_SpecialMoveVictim); }, 0.5f},
        {"punch at the punch rate",
         [](GameObject& c) {
             c.ctx.contextId = int16_t(CharContextId_Punch);
             c.moveFlags4 = 1u << 19;
             CharAnim_Rates.punchRate = 4.0f;
         },
         2.0f},
        {"punch without its bit",
         [](GameObject& c) {
             c.ctx.contextId = int16_t(CharContextId_Punch);
             CharAnim_Rates.punchRate = 4.0f;
         },
         0.5f},
        {"the magnet walk: that extra is not in the list",
         [](GameObject& c) {
             c.ctx.contextId = int16_t(CharContextId_Hang);
             c.ctx.ctxStage = 5;
             c.ctx.ctxAnim = kAnimMagnetWalk;
         },
         0.5f},
        {"a still type without a rider",
         [](GameObject& c) { CharType_Data(c.type)->flagWords[2] = 1u << 19; }, 0.0f},
        {"a still type with a rider",
         [](GameObject& c) {
             CharType_Data(c.type)->flagWords[2] = 1u << 19;
             c.rider = &c;
         },
         0.5f},
        {"pushing at its push speed",
         [](GameObject& c) {
             c.ctx.contextId = int16_t(CharContextId_Push);
             CharAnimSeams_Record.pushAnswer = 1;
             CharAnimSeams_Record.pushSpeed = 0.25f;
         },
         0.25f},
        {"in push without pushing",
         [](GameObject& c) { c.ctx.contextId = int16_t(CharContextId_Push); }, 0.5f},
        {"with the standing anim: the last magnitude",
         [](GameObject& c) { c.idleAnimId = kAnimIdle; }, 0.75f},
        {"floating with the standing anim: the current magnitude",
         [](GameObject& c) {
             c.idleAnimId = kAnimIdle;
             c.ctx.contextId = int16_t(CharContextId_Float);
         },
         0.5f},
        {"a type moving by velocity: along the facing",
         [](GameObject& c) {
             CharType_Data(c.type)->abilities = 1u << 20;
             c.vel = {3.0f, 9.0f, 4.0f};
             c.dir = {0.0f, 0.0f, 1.0f};
         },
         4.0f},
        {"played backwards: the same distance", [](GameObject& c) { c.moveFlags2 = 0x100000; },
         0.5f},
        {"a second inactive value while the step value is set",
         [](GameObject& c) { c.inactive = 2; }, 0.5f},
    };
    for (const Case& c : cases) {
        DigSpotsResetForTests();
        CharAnimSeamsResetForTests();
        CharAnim_Rates = CharAnimRates{};
        data = CharTypeData{};
        ch.ctx = GameObjectContext{};
        ch.ctx.contextId = -1;
        ch.moveFlags2 = ch.moveFlags4 = 0;
        ch.rider = nullptr;
        ch.idleAnimId = -1;
        ch.inactive = 0;
        input.stickMag = 0.5f;
        input.lastMag = 0.75f;
        CharAnimPlayer_SetAnim(&ch.anim, kMoving);
        c.prep(ch);
        EXPECT_NEAR(Advance(), c.frames, 1e-4f) << c.what;
    }
}

TEST_F(CharAnimUpdateTest, WhatStopsTheUpdateAndWhatRunsAroundIt) {
    input.stickMag = 1.0f;
    // A full update: the configuration's step with 0, the type's anim hook,
    // the previous anims, the post-anim step and the effect update.
    static int32_t hooks = 0;
    hooks = 0;
    type.handler2 = [](GameObject*) { ++hooks; };
    ch.anim2.currentAnim = 7;
    EXPECT_EQ(Char_UpdateAnim(&ch), kMoving);
    EXPECT_EQ(CharStepSeams_LastValue, 0);
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(ch.animPrevious, kMoving);
    EXPECT_EQ(ch.anim2Previous, 7);
    EXPECT_EQ(CharAnimSeams_Record.postAnimSteps, 1);
    EXPECT_EQ(CharEffectUpdateSeams_Calls, 1);
    EXPECT_EQ(ch.layerMask, inst->layerMask);
    ch.modeFlags = kModeFlagHeadingLocked;  // the hook is skipped
    Char_UpdateAnim(&ch);
    EXPECT_EQ(hooks, 1);
    ch.modeFlags = 0;

    struct Case {
        const char* what;
        std::function<void(GameObject&)> prep;
        int32_t steps;  // configuration steps run
    };
    const Case stops[] = {
        {"frozen", [](GameObject& c) { c.ctx.contextId = int16_t(CharContextId_Frozen); }, 0},
        {"held by the frozen mark", [](GameObject& c) { c.controlFlags2 = kCharControl2Frozen; },
         0},
        {"inactive 1", [](GameObject& c) { c.inactive = 1; }, 1},
        {"inactive 2 without a step value",
         [](GameObject& c) {
             c.inactive = 2;
             c.stepValue = 0.0f;
         },
         1},
    };
    for (const Case& c : stops) {
        QoSeamsResetForTests();
        ch.ctx.contextId = -1;
        ch.moveFlags4 = ch.controlFlags2 = 0;
        ch.inactive = 0;
        ch.stepValue = 0.5f;
        c.prep(ch);
        EXPECT_EQ(Advance(), 0.0f) << c.what;
        EXPECT_EQ(QoSeamCalls("GameConfig_CharacterStep"), c.steps) << c.what;
        EXPECT_EQ(QoSeamCalls("Char_PostAnimStep"), 0) << c.what;
    }
    ch.inactive = 0;
    ch.model = nullptr;
    EXPECT_EQ(Char_UpdateAnim(&ch), -1);
    EXPECT_EQ(Char_UpdateAnim(nullptr), -1);
}

// Through the characters' frame: after its move a party character's type
// chooses the anim (the walking characters' anim handler asks for the
// standing anim on the ground, "fall" in the air) and the anim player plays
// it a frame on; a character whose heading is locked keeps its anim.
TEST_F(CharAnimUpdateTest, TheFramePlaysTheAnimTheTypesHandlerChooses) {
    struct Case {
        const char* what;
        bool onGround;
        uint32_t modeFlags;
        int16_t shown;
    };
    const Case cases[] = {
        {"standing", true, 0, kAnimIdle},
        {"in the air", false, 0, kAnimFall},
        {"heading locked", true, kModeFlagHeadingLocked, kIdleB},
    };
    AddEntry(kAnimFall, 31);
    fixture->def.BuildAnimTable();
    for (const Case& c : cases) {
        TickKit kit;
        kit.type.handler2 = CharAnim_Default;
        GameObject* hero = kit.Party(0, 0, true);
        hero->model = &model;
        hero->input = &input;
        hero->moveAnims[kMoveAnimIdle] = kAnimIdle;
        hero->aiAnimRequest = -1;
        hero->stepValue = 0.5f;
        hero->onGround = c.onGround ? 1 : 0;
        hero->heightAboveGround = kGameObjectNoGround;
        hero->modeFlags = c.modeFlags;
        hero->anim.instance = ch.anim.instance;
        CharAnimPlayer_SetAnim(&hero->anim, kIdleB);
        // Past the blend into the chosen anim (0.25 s), then one frame more.
        for (int32_t f = 0; f < 15; ++f)
            kit.Frame();
        const float frame = hero->anim.frame;
        kit.Frame();
        EXPECT_EQ(hero->anim.requestedAnim, c.shown) << c.what;
        EXPECT_EQ(CharAnimPlayer_GetAnim(&hero->anim), c.shown) << c.what;
        EXPECT_NE(hero->anim.frame, frame) << c.what << ": the anim goes on";
    }
}

TEST_F(CharAnimUpdateTest, TheAIsRequestReplacesTheQueuedAnim) {
    struct Case {
        int16_t request;
        bool magicPushed;
        int16_t queued;  // afterwards
    };
    const Case cases[] = {
        {-1, false, kMoving},          // no request
        {900, false, kAnimBuild},      // its second request
        {900, true, kMoving},          // not while magic-pushed
        {kMoving, false, kAnimBuild},  // the queued anim itself
        {kIdleA, false, kMoving},      // another anim: left to the AI's own code
    };
    for (const Case& c : cases) {
        CharAnimPlayer_SetAnim(&ch.anim, kMoving);
        ch.aiAnimRequest = c.request;
        ch.aiAnimRequest2 = kAnimBuild;
        ch.ctx.contextId = c.magicPushed ? int16_t(CharContextId_MagicPushed) : int16_t(-1);
        Char_UpdateAnim(&ch);
        EXPECT_EQ(ch.anim.requestedAnim, c.queued) << c.request << " " << c.magicPushed;
    }
}

TEST_F(CharAnimUpdateTest, AnEndedBuildAnimGoesOnFromARandomSlot) {
    // One second long: 1.0 / 0.3 gives 3 slots, and the remainder over 3.0
    // (1.0, above 0.15) adds a fourth; each slot is 9 frames.
    for (int32_t round = 0; round < 6; ++round) {
        CharAnimPlayer_SetAnim(&ch.anim, kAnimBuild);
        Char_UpdateAnim(&ch);  // started
        ch.anim.frame = 30.5f;
        const int32_t r = NextRand16() / (0xFFFF / 4 + 1);
        Char_UpdateAnim(&ch);  // wraps past its end
        EXPECT_FLOAT_EQ(ch.anim.frame, 1.0f + float(r) * 9.0f) << round;
        EXPECT_EQ((ch.stateFlags1 >> 16) & 1u, uint32_t(r & 1)) << round;
    }
    // Mid-anim nothing is drawn.
    ch.anim.frame = 10.0f;
    const int32_t state = Rand16Peek();
    Char_UpdateAnim(&ch);
    EXPECT_FLOAT_EQ(ch.anim.frame, 11.0f);
    EXPECT_EQ(Rand16Peek(), state);
}

// A long "build" anim (30000 frames past its first) at the smallest rate is
// more slots long than any integer holds: the draw is over the cap of 65536
// slots. At 30 frames a second it is 1000 seconds: 3333 slots and one for
// the remainder.
class CharAnimLongBuildTest : public CharAnimUpdateTest {
protected:
    CharAnimLongBuildTest() : CharAnimUpdateTest(30001) {}
};

TEST_F(CharAnimLongBuildTest, TheBuildSlotCountIsCappedForExtremeRates) {
    const struct {
        uint16_t rateBits;  // half-float bits
        int32_t slots;
    } cases[] = {{0x0001, 65536}, {QoFloatToHalf(30.0f), 3334}};
    for (int32_t round = 0; round < 8; ++round) {
        const auto& c = cases[round / 4];  // four draws each: both parities
        CharAnimPlayer_SetAnim(&ch.anim, kAnimBuild);
        Char_UpdateAnim(&ch);  // started
        CharAnimEntry* entry = CharModel_GetAnimEntry(&model, kAnimBuild);
        ASSERT_NE(entry, nullptr);
        const uint16_t rate = entry->frameRate;
        entry->frameRate = c.rateBits;
        ch.anim.frame = 30001.0f;  // at its end
        const int32_t next = NextRand16();
        const int32_t r = next / (0xFFFF / c.slots + 1);
        Char_UpdateAnim(&ch);
        EXPECT_EQ(Rand16Peek(), next) << round;  // one draw
        EXPECT_EQ((ch.stateFlags1 >> 16) & 1u, uint32_t(r & 1)) << round;
        entry->frameRate = rate;
    }
}

// ---- Char_SetIdleAnim --------------------------------------------------------------------

TEST_F(CharAnimUpdateTest, TheWaitAnimsAreReturnedUnchanged) {
    for (int32_t anim : {kAnimThrowWait, kAnimGrappleWait, kAnimTightropeWait}) {
        ch.idleAnim = kAnimIdle;
        ch.idleTime = 3.0f;
        ch.idleBlend = 2.0f;
        EXPECT_EQ(Char_SetIdleAnim(&ch, 2, anim), anim);
        EXPECT_EQ(ch.idleAnim, kAnimIdle);
        EXPECT_EQ(ch.idleTime, 3.0f);
        EXPECT_EQ(ch.idleBlend, 2.0f);
    }
}

TEST_F(CharAnimUpdateTest, TheLoopRangeDrawsFromItsMinimumToOneBelowItsMaximum) {
    // Loops 2 to 4 of a one-second anim, less its 0.5 s blend.
    std::set<int32_t> seen;
    for (int32_t i = 0; i < 200; ++i) {
        const int32_t loops = 2 + NextRand16() / (0xFFFF / 3 + 1);
        Char_SetIdleAnim(&ch, 0, kIdleA);
        EXPECT_FLOAT_EQ(ch.idleEnd, float(loops) - 0.5f);
        seen.insert(loops);
    }
    EXPECT_EQ(seen, (std::set<int32_t>{2, 3, 4}));
    // A maximum not above the minimum gives the minimum.
    Data(CharModel_GetAnimEntry(&model, kIdleA))->maxCycles = 1;
    Char_SetIdleAnim(&ch, 0, kIdleA);
    EXPECT_FLOAT_EQ(ch.idleEnd, 1.5f);
    // No range (or an anim the model lacks): 8 to 15 seconds.
    for (int32_t anim : {int32_t(kIdleB), 77}) {
        const int32_t r = NextRand16();
        Char_SetIdleAnim(&ch, 0, anim);
        EXPECT_FLOAT_EQ(ch.idleEnd, 8.0f + 7.0f * float(r) / 65535.0f) << anim;
        EXPECT_EQ(ch.idleAnim, anim);
    }
}

TEST_F(CharAnimUpdateTest, TheModeClearsTheBlendAndThePreviousIdle) {
    for (int32_t mode = 0; mode <= 2; ++mode) {
        ch.idleTime = 4.0f;
        ch.idleBlend = 1.0f;
        ch.idlePrevAnim = kIdleB;
        EXPECT_EQ(Char_SetIdleAnim(&ch, mode, kAnimIdle), mode);
        EXPECT_EQ(ch.idleAnim, kAnimIdle);
        EXPECT_EQ(ch.idleTime, 0.0f);
        EXPECT_EQ(ch.idleBlend, mode > 0 ? 0.0f : 1.0f) << mode;
        EXPECT_EQ(ch.idlePrevAnim, mode > 1 ? -1 : kIdleB) << mode;
    }
}

// ---- Idle lists and the random idle ----------------------------------------------------

TEST_F(CharAnimUpdateTest, TheListOfAKindHoldsTheModelsIdlesOfThatSet) {
    int16_t out[kCharAnimIdCount];
    int32_t count = -1;
    EXPECT_EQ(CharAnims_ListOfKind(out, &count, kAnimWeaponIdle, kAnimWeaponIdle, &model), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(out[0], kWeaponIdleA);
    // Any other kind: the idles without the set flag; the last id only
    // outside game variant 2.
    EXPECT_EQ(CharAnims_ListOfKind(out, &count, kAnimIdle, kAnimWeaponIdle, &model), 2);
    EXPECT_EQ(out[0], kIdleA);
    EXPECT_EQ(out[1], kIdleB);
    GameVariant = 1;
    EXPECT_EQ(CharAnims_ListOfKind(out, nullptr, kAnimIdle, kAnimWeaponIdle, &model), 3);
    EXPECT_EQ(out[2], kLastId);
    EXPECT_EQ(CharAnims_ListOfKind(out, &count, kAnimIdle, kAnimWeaponIdle, nullptr), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(CharAnimUpdateTest, ThePickAvoidsThePreviousIdleUnlessItIsTheOnlyOne) {
    ch.idlePrevAnim = -1;
    int32_t last = -1;
    for (int32_t i = 0; i < 40; ++i) {
        Char_PickIdleAnim(&ch, kAnimIdle);
        ASSERT_TRUE(ch.idlePrevAnim == kIdleA || ch.idlePrevAnim == kIdleB);
        EXPECT_NE(ch.idlePrevAnim, last) << i;
        last = ch.idlePrevAnim;
        EXPECT_EQ(ch.idleTime, 0.0f);
    }
    // The only weapon-set idle repeats.
    for (int32_t i = 0; i < 3; ++i) {
        Char_PickIdleAnim(&ch, kAnimWeaponIdle);
        EXPECT_EQ(ch.idlePrevAnim, kWeaponIdleA);
    }
    // An idle that does not loop plays once: one second less its blend.
    CharModel_GetAnimEntry(&model, kWeaponIdleA)->flags &= uint8_t(~kCharAnimEntryCycle);
    EXPECT_FALSE(CharAnim_IsLooping(&model, kWeaponIdleA));
    EXPECT_TRUE(CharAnim_IsLooping(&model, kIdleA));
    EXPECT_FALSE(CharAnim_IsLooping(&model, 77));
    Char_PickIdleAnim(&ch, kAnimWeaponIdle);
    EXPECT_FLOAT_EQ(ch.idleEnd, 0.5f);
    // Without idles of the kind, the kind itself becomes the idle anim.
    Data(CharModel_GetAnimEntry(&model, kWeaponIdleA))->flags = 0;
    ch.idlePrevAnim = 5;
    Char_PickIdleAnim(&ch, kAnimWeaponIdle);
    EXPECT_EQ(ch.idleAnim, kAnimWeaponIdle);
    EXPECT_EQ(ch.idlePrevAnim, 5);  // mode 0
}

// ---- Char_UpdateIdleAnim ----------------------------------------------------------------

TEST_F(CharAnimUpdateTest, TheIdleCycleSwapsSetsTheStandingAnimAndPicksAtItsEnd) {
    constexpr int16_t kAPlainIdle = -2;  // idleAfter: one of the model's plain idles
    struct Case {
        const char* what;
        int16_t last, idle, standing, animPrevious, shown;
        float time, end;
        int16_t idleAfter;
        bool picked;      // a random idle of the base anim was drawn
        float timeAfter;  // -1: not checked
        int16_t lastAfter;
    };
    const float dt = 1.0f / 30.0f;
    const Case cases[] = {
        {"idle after the weapon idle: idle again", kAnimIdle, kAnimIdle, kAnimIdle, kAnimWeaponIdle,
         kMoving, 5.0f, 9.0f, kAnimIdle, false, 0.0f, kAnimIdle},
        {"weapon idle after idle: weapon idle again", kAnimWeaponIdle, kAnimIdle, kAnimIdle,
         kAnimIdle, kMoving, 5.0f, 9.0f, kAnimWeaponIdle, false, 0.0f, kAnimWeaponIdle},
        {"another anim: the standing anim", kNotIdle, kNotIdle, kAnimIdle, -1, kMoving, 5.0f, 9.0f,
         kAnimIdle, false, 0.0f, kAnimIdle},
        {"another anim and no standing anim: unchanged", kNotIdle, kNotIdle, -1, -1, kMoving, 5.0f,
         9.0f, kNotIdle, false, 5.0f, kNotIdle},
        {"idle running on", kAnimIdle, kAnimIdle, kAnimIdle, kAnimIdle, kAnimIdle, 5.0f, 9.0f,
         kAnimIdle, false, 5.0f + dt, kAnimIdle},
        {"idle at its end while shown: a random idle over it", kAnimIdle, kAnimIdle, kAnimIdle,
         kAnimIdle, kAnimIdle, 8.99f, 9.0f, kAPlainIdle, true, 0.0f, kAnimIdle},
        {"idle at its end while another anim shows: idle again", kAnimIdle, kAnimIdle, kAnimIdle,
         kAnimIdle, kMoving, 8.99f, 9.0f, kAnimIdle, false, 0.0f, kAnimIdle},
        {"a random idle running over the base", kAnimIdle, kIdleB, kAnimIdle, kIdleB, kIdleB, 0.2f,
         0.5f, kIdleB, false, 0.2f + dt, kAnimIdle},
        {"a random idle at its end: the base again", kAnimIdle, kIdleB, kAnimIdle, kIdleB, kIdleB,
         0.49f, 0.5f, kAnimIdle, false, 0.0f, kAnimIdle},
        {"the weapon idle ends the cycle when not standing on it", kAnimWeaponIdle, kAnimWeaponIdle,
         kAnimIdle, kAnimWeaponIdle, kMoving, 1.0f, 9.0f, kAnimWeaponIdle, false, 0.0f,
         kAnimWeaponIdle},
    };
    for (const Case& c : cases) {
        CharAnimPlayer_SetAnim(&ch.anim, c.shown);
        ch.anim.currentAnim = c.shown;
        ch.idleAnimLast = c.last;
        ch.idleAnim = c.idle;
        ch.idleAnimId = c.standing;
        ch.animPrevious = c.animPrevious;
        ch.idleTime = c.time;
        ch.idleEnd = c.end;
        ch.idleBlend = 1.0f;
        ch.idlePrevAnim = -1;
        Char_UpdateIdleAnim(&ch);
        if (c.idleAfter == kAPlainIdle) {
            EXPECT_TRUE(ch.idleAnim == kIdleA || ch.idleAnim == kIdleB) << c.what;
            EXPECT_EQ(ch.idleAnim, ch.idlePrevAnim) << c.what;
        } else {
            EXPECT_EQ(ch.idleAnim, c.idleAfter) << c.what;
        }
        EXPECT_EQ(ch.idlePrevAnim != -1, c.picked) << c.what;
        if (c.timeAfter >= 0.0f) {
            EXPECT_FLOAT_EQ(ch.idleTime, c.timeAfter) << c.what;
        }
        EXPECT_EQ(ch.idleAnimLast, c.lastAfter) << c.what;
    }
    ch.model = nullptr;  // without a model nothing happens
    ch.idleAnimLast = kNotIdle;
    Char_UpdateIdleAnim(&ch);
    EXPECT_EQ(ch.idleAnimLast, kNotIdle);
}

// Through the characters' frame: a party character standing still shows its
// standing anim (the idle slot of its movement anims), then, once its idle
// time is up, a random idle of its model (its fidget), then the standing anim
// again.
TEST_F(CharAnimUpdateTest, AStandingCharacterFidgetsInTheFrame) {
    TickKit kit;
    kit.type.handler2 = CharAnim_Default;
    GameObject* hero = kit.Party(0, 0, true);
    hero->model = &model;
    hero->input = &input;
    hero->moveAnims[kMoveAnimIdle] = kAnimIdle;
    hero->aiAnimRequest = -1;
    hero->stepValue = 0.5f;
    hero->onGround = 1;
    hero->heightAboveGround = kGameObjectNoGround;
    hero->anim.instance = ch.anim.instance;
    CharAnimPlayer_SetAnim(&hero->anim, kMoving);
    // Phases: 0 before the standing anim shows, 1 standing, 2 a fidget shows,
    // 3 standing again.
    int32_t phase = 0;
    int16_t fidget = -1;
    // The first wait is at most 15 s; a fidget plays at most 4 s.
    for (int32_t f = 0; f < 30 * 30 && phase < 3; ++f) {
        kit.Frame();
        const int32_t shown = CharAnimPlayer_GetAnim(&hero->anim);
        if (phase == 0 && shown == kAnimIdle) {
            phase = 1;
            EXPECT_EQ(hero->idleAnimId, kAnimIdle);
        } else if (phase == 1 && shown != kAnimIdle) {
            ASSERT_TRUE(shown == kIdleA || shown == kIdleB) << shown;
            EXPECT_EQ(hero->anim.requestedAnim, shown);
            fidget = int16_t(shown);
            phase = 2;
        } else if (phase == 2 && shown != fidget) {
            EXPECT_EQ(shown, kAnimIdle);
            phase = 3;
        }
    }
    EXPECT_EQ(phase, 3) << "standing, a fidget, standing again";
}

}  // namespace
