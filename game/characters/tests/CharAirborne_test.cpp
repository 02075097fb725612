// Forced jumps, big jumps and gliding: the big jump's arc, refusals, the
// landing phase and its effects, the fall at an empty end; the glide's
// start, its time after jump is released, its sinking speeds and row
// handler; the holding-state test and the high-jump hint tests.
#include "dovidaz/Effects/LiveEmitters.h"
#include "dovidaz/Effects/ParticleTypeTable.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "game/characters/Cheats.h"
#include "game/characters/tests/charleap_fixture.h"
#include "game/characters/tests/trail_probe.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/tests/fakeworld.h"

#include <gtest/gtest.h>

namespace charleap_test {
namespace {

// The tests put the shared character ch into a state by hand, call the character functions frame
// by frame and read the result from ch.ctx. A context id of -1 stands for no context, so a cleared
// ctx, whose id is 0, is not yet that state.
class CharAirborneTest : public CharLeapFixture {
protected:
    void TearDown() override {
        // The hint test below adds live particle instances to shared state. They are dropped
        // before the base fixture is torn down, so a later test starts without them.
        LiveEmittersResetForTests();
        CharLeapFixture::TearDown();
    }
    // Big-jump frames: prevPos follows pos as the movement step keeps it.
    void BigJumpFrames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            // No movement step runs in this loop, so a change of pos between frames comes from
            // Char_UpdateBigJump itself.
            ch.prevPos = ch.pos;
            Char_UpdateBigJump(&ch);
        }
    }
};

TEST_F(CharAirborneTest, AForcedJumpLeavesTheGroundWithTheTypesJumpSpeed) {
    Give({kJump});
    // The first case starts from a landing with leftover context bits and tilt, which the forced
    // jump has to replace. The later cases start from the jump before them, with just the ground
    // contact restored.
    ch.ctx.contextId = int16_t(CharContextId_LandJump);
    ch.ctx.ctxBits = 0x1000 | 0x8000 | 0x40000 | 0x80000;
    ch.tilt[0] = ch.tilt[1] = 100;
    const struct {
        int32_t kind;
        int32_t sound;
        int32_t moves;
        int32_t sfx;
        uint32_t bits;
    } cases[] = {{kJumpKindPlain, -1, 1, 0, 0},
                 {kJumpKindForced6, -1, 0, 0, 0},
                 {kJumpKindLunge, 77, 0, 1, kJumpBitForcedAttack}};
    for (const auto& c : cases) {
        // The records add up over calls, so without these resets the second and third cases would
        // also count what came before.
        GameSfxResetForTests();
        CharInteractionsResetForTests();
        ch.onGround = 1;
        Char_ForceJump(&ch, c.kind, c.sound);
        ASSERT_TRUE(InCtx(CharContextId_Jump));
        EXPECT_EQ(ch.ctx.ctxKind, c.kind);
        EXPECT_EQ(ch.ctx.ctxBits, c.bits);
        EXPECT_EQ(ch.ctx.jumpCount, 1);
        EXPECT_FLOAT_EQ(ch.vel.y, kJumpSpeed);
        EXPECT_EQ(ch.onGround, 0);
        EXPECT_EQ(CharSfx_Record.moves, c.moves) << c.kind;
        EXPECT_EQ(Sfx_PlayRecord.calls, c.sfx) << c.kind;
        EXPECT_EQ(ch.tilt[0], 0);
        EXPECT_EQ(ch.tiltMode, 2);
    }
}

// The position is a point on the straight line from start to target plus lift x sin(pi x s), where
// s is the elapsed share of the duration. The test samples s at a half, just before the end and at
// the end.
TEST_F(CharAirborneTest, TheBigJumpFliesAHalfSineAboveTheStraightLine) {
    const QoVec target = {4.0f, 1.0f, 0.0f};
    for (const float arc : {1.0f, -1.0f}) {
        ch.ctx = {};
        ch.ctx.contextId = -1;
        ch.pos = {0.0f, 0.0f, 0.0f};
        ASSERT_EQ(Char_BigJumpTo(&ch, &target, 0, arc, 1.0f, 0, 0), 1);
        ASSERT_TRUE(InCtx(CharContextId_BigJump));
        EXPECT_EQ(ch.ctx.ctxStage, 1);
        EXPECT_FLOAT_EQ(ch.ctx.ctxDuration, 1.0f);
        // With an arc factor of 1 the peak is twice jump2Height above the line. The negative
        // factor must give no lift at all.
        const float lift = arc > 0.0f ? 2.0f * data.jump2Height : 0.0f;
        // s = 0.5 after 15 frames of 1/30 s.
        BigJumpFrames(15);
        // Halfway along the line is (2, 0.5), and sin(pi / 2) = 1 adds the full lift. Covering 4
        // units in 1 s also gives the x speed of 4.
        EXPECT_NEAR(ch.pos.x, 2.0f, 1e-4f);
        EXPECT_NEAR(ch.pos.y, 0.5f + lift, 1e-4f) << arc;
        EXPECT_NEAR(ch.vel.x, 4.0f, 1e-2f);
        // s = 0 and s = 1 lie on the line: near the end it has come down.
        BigJumpFrames(14);
        // One frame before arrival the sine is about 0.105, so roughly a tenth of the lift is
        // left. A jump that dropped straight to the line would fail here.
        const float s = 29.0f / 30.0f;
        EXPECT_NEAR(ch.pos.y, s + lift * std::sin(s * 3.14159265f), 1e-3f) << arc;
        BigJumpFrames(1);
        EXPECT_NEAR(ch.pos.x, 4.0f, 1e-4f);
        EXPECT_NEAR(ch.pos.y, 1.0f, 1e-4f);
    }
    // The loop's last pass used -1, so the stored factor must have been changed to 0.
    EXPECT_EQ(ch.arcFactor, 0.0f);  // a negative arc factor flies straight
}

TEST_F(CharAirborneTest, TheBigJumpFacesItsTargetAndMarksTheAI) {
    // Headings are 16-bit fractions of a turn: 0x4000 points along +x and 0x8000, half a turn,
    // along -z. A target straight down -z therefore has an exact heading to compare with.
    const QoVec target = {0.0f, 0.0f, -3.0f};
    // The third argument makes the jump heavy and the fifth is its duration in seconds. The second
    // call further down passes 0 for the third, which must also take the heavy flag off again.
    ASSERT_EQ(Char_BigJumpTo(&ch, &target, 1, 1.0f, 2.0f, 0, 0), 1);
    EXPECT_EQ(ch.targetHeading, 0x8000);
    EXPECT_EQ(ch.heading2, 0x8000);
    EXPECT_FLOAT_EQ(ch.ctx.ctxDuration, 2.0f);
    EXPECT_TRUE(ch.moveFlags2 & kMove2Heavy);
    EXPECT_TRUE(ch.ai.flags & 0x2000000u);
    EXPECT_EQ(CharSfx_Record.moveKind, 2);
    // A locked heading stays.
    ch.modeFlags |= kModeFlagHeadingLocked;
    // 0x1234 differs from the 0x8000 that the target would give, so a heading that was turned in
    // spite of the lock would show.
    ch.heading = ch.targetHeading = 0x1234;
    ASSERT_EQ(Char_BigJumpTo(&ch, &target, 0, 1.0f, 1.0f, 0, 0), 1);
    EXPECT_EQ(ch.targetHeading, 0x1234);
    EXPECT_FALSE(ch.moveFlags2 & kMove2Heavy);
}

TEST_F(CharAirborneTest, BigJumpsAreRefusedWithoutTheContextOrForCannotBigJumpTypes) {
    const QoVec target = {4.0f, 0.0f, 0.0f};
    ch.pos = {1.0f, 2.0f, 3.0f};
    // The grounds for refusal are tried in turn. The type's bit is taken off again before the next
    // one, so that it cannot be what refuses the second call.
    types[0].kindFlags |= 1u << 21;  // "cannotbigjump"
    EXPECT_EQ(Char_BigJumpTo(&ch, &target, 0, 1.0f, 1.0f, 0, 0), 0);
    types[0].kindFlags = 0;
    // The context ids are variables, and -1 here means that there is no such context to enter. It
    // still holds for the null target below, so that call has two grounds for refusal.
    CharContextId_BigJump = -1;
    EXPECT_EQ(Char_BigJumpTo(&ch, &target, 0, 1.0f, 1.0f, 0, 0), 0);
    EXPECT_EQ(Char_BigJumpTo(&ch, nullptr, 0, 1.0f, 1.0f, 0, 0), 0);
    // A refused jump must leave no trace: no context, no move and no mark on the AI. The caller
    // can then simply carry on with what the character was doing.
    EXPECT_EQ(ch.ctx.contextId, -1);
    EXPECT_FLOAT_EQ(ch.pos.x, 1.0f);
    EXPECT_EQ(ch.ai.flags, 0u);
}

TEST_F(CharAirborneTest, ABigJumpWithoutAirTimeFallsForOneSecondAndEndsOnArrival) {
    // With no air time in the character's data the jump uses the fall anim, but the flight still
    // takes the 1.5 s that was passed in.
    data.jumpAirTime = 0.0f;
    const QoVec target = {3.0f, 0.0f, 0.0f};
    ASSERT_EQ(Char_BigJumpTo(&ch, &target, 0, 1.0f, 1.5f, 0, 0), 1);
    EXPECT_EQ(ch.ctx.ctxAnim, kFall);
    EXPECT_FLOAT_EQ(ch.ctx.ctxDuration, 1.5f);
    // 1.5 s is 45 frames. After 44 the jump must still be flying, and the next two step over the
    // end, so a rounding error in the summed timer does not decide the test.
    BigJumpFrames(44);
    EXPECT_TRUE(InCtx(CharContextId_BigJump));
    BigJumpFrames(2);
    EXPECT_EQ(ch.ctx.contextId, -1);
    EXPECT_NEAR(ch.pos.x, 3.0f, 1e-4f);
    EXPECT_EQ(CharSfx_Record.heldItem, 0);  // no landing
}

TEST_F(CharAirborneTest, AHeavyBigJumpLandsWithABlastAndThenEnds) {
    Give({kJump, kLand});
    // The hook below is a lambda without captures, which can reach a local variable only if that
    // is static. Being static it outlives the test, hence the second assignment, which clears it
    // when the test is run again in one process.
    static int32_t landed = 0;
    landed = 0;
    CharJumpHooks_InstallGame();
    // This replaces one hook of the installed set, so it has to come after the install, which
    // could otherwise overwrite it.
    Char_JumpHooks.bigJumpLanded = [](GameObject*) { ++landed; };
    const QoVec target = {2.0f, 0.0f, 0.0f};
    ASSERT_EQ(Char_BigJumpTo(&ch, &target, 1, 1.0f, 0.5f, 0, 0), 1);
    EXPECT_EQ(ch.ctx.ctxAnim, kJump);  // the hook's choice: no "jump2" here
    // The flight of 0.5 s takes 15 frames and the sixteenth allows for rounding. The context stays
    // the big jump but moves to stage 2, whose duration is now the length of the land anim instead
    // of the flight time.
    BigJumpFrames(16);
    ASSERT_TRUE(InCtx(CharContextId_BigJump));
    EXPECT_EQ(ch.ctx.ctxStage, 2);
    EXPECT_EQ(ch.ctx.ctxAnim, kLand);
    EXPECT_FLOAT_EQ(ch.ctx.ctxDuration, kAnimLength);
    EXPECT_EQ(ch.vel.x, 0.0f);
    // The index counts the blasts added, so 1 also shows that the landing did not set off a second
    // one.
    ASSERT_EQ(Blasts_Index, 1);
    const BlastRecord& blast = Blasts_Ring[0];
    EXPECT_FLOAT_EQ(blast.duration, 2.0f);
    EXPECT_FLOAT_EQ(blast.radius, 0.4f);
    EXPECT_EQ(blast.owner, &ch);
    EXPECT_EQ(blast.flags, 25u);
    EXPECT_EQ(Rumble_Record.allCalls, 1);
    EXPECT_FLOAT_EQ(GameCam_Main.judderAmplitude, 0.3f);  // -0.3: downwards first
    EXPECT_EQ(GameCam_Main.judderPhase, 1);
    BigJumpFrames(10);
    EXPECT_EQ(ch.ctx.contextId, -1);
    // The count is read after the context has ended. The test thus fixes that the hook runs once
    // per jump, not in which frame it runs.
    EXPECT_EQ(landed, 1);
}

TEST_F(CharAirborneTest, ABigJumpThatMayFallFallsUnlessGroundIsCloseBelowItsEnd) {
    Give({kJump, kLand, kFall});
    const struct {
        const char* what;
        bool floor;
        float below;  // the floor's depth below the end point
        bool falls;
    } cases[] = {
        {"no ground at all", false, 0.0f, true},
        {"ground 0.05 below", true, 0.05f, false},
        {"ground 0.2 below", true, 0.2f, true},
    };
    for (const auto& c : cases) {
        // A new world per case starts with no floors and no recorded probes, so the probe check
        // below speaks for its own case.
        FakeWorld world;
        if (c.floor)
            world.floors.push_back({-10.0f, 10.0f, -10.0f, 10.0f, 1.0f - c.below, 0});
        ch.ctx = {};
        ch.ctx.contextId = -1;
        ch.pos = {};
        const QoVec target = {2.0f, 1.0f, 0.0f};
        ASSERT_EQ(Char_BigJumpTo(&ch, &target, 0, 1.0f, 0.1f, 0, 0), 1) << c.what;
        // The permission to fall is added to the jump already under way, after Char_BigJumpTo has
        // set up the context.
        ch.ctx.ctxBits |= kJumpBitBigJumpMayFall;
        ch.onGround = 0;
        // The flight of 0.1 s is 3 frames long, so four are enough to arrive and to choose between
        // falling and landing.
        BigJumpFrames(4);
        EXPECT_FLOAT_EQ(ch.pos.y, 1.0f) << c.what;
        // Even where there is no floor the ground must have been looked for. Otherwise a jump that
        // fell without asking would pass the first and third cases.
        ASSERT_FALSE(world.probes.empty()) << c.what;
        if (c.falls) {
            EXPECT_TRUE(InCtx(CharContextId_Jump)) << c.what;
            EXPECT_EQ(ch.ctx.ctxAnim, kFall) << c.what;
        } else {
            EXPECT_TRUE(InCtx(CharContextId_BigJump)) << c.what;
            EXPECT_EQ(ch.ctx.ctxStage, 2) << c.what;
        }
    }
}

// The sixth argument asks for the end on contact. Three of 30 frames pass without contact to show
// that the jump does not end by itself, then one frame with contactValid set drops the context far
// from the target.
TEST_F(CharAirborneTest, ABigJumpEndsOnContactWhenAskedTo) {
    const QoVec target = {2.0f, 0.0f, 0.0f};
    ASSERT_EQ(Char_BigJumpTo(&ch, &target, 0, 1.0f, 1.0f, 1, 0), 1);
    BigJumpFrames(3);
    ASSERT_TRUE(InCtx(CharContextId_BigJump));
    ch.contactValid = 1;
    BigJumpFrames(1);
    EXPECT_EQ(ch.ctx.contextId, -1);
}

TEST_F(CharAirborneTest, AFollowedTargetMovesTheEndPoint) {
    QoVec target = {2.0f, 0.0f, 0.0f};
    ch.bottomOffset = -0.5f;
    // The last argument makes the jump follow the target through the pointer, so the target has to
    // stay alive until the jump is over.
    ASSERT_EQ(Char_BigJumpTo(&ch, &target, 0, 0.0f, 1.0f, 0, 1), 1);
    EXPECT_FLOAT_EQ(ch.ctx.ctxPoints[1].y, 0.5f);  // lowered by scale x bottom offset
    // The target moves before the first frame. Halfway to the new end point is x = 3, whereas the
    // old one would have given x = 1.
    target.x = 6.0f;
    BigJumpFrames(15);
    EXPECT_NEAR(ch.pos.x, 3.0f, 1e-4f);
}

TEST_F(CharAirborneTest, AGlideStartsWithItsSoundAndNotOnEndHover) {
    Give({kGlide});
    for (const bool brolly : {false, true}) {
        // This bit of the character's data picks the start sound: 192 with it and 190 without.
        data.flagWords[2] = brolly ? 1u << 24 : 0;
        ch.ctx = {};
        ASSERT_EQ(Char_StartGlide(&ch), 1);
        EXPECT_TRUE(InCtx(CharContextId_Glide));
        EXPECT_FLOAT_EQ(ch.ctx.glideTime, 0.4f);
        EXPECT_EQ(ch.ctx.ctxAnim, kGlide);
        EXPECT_EQ(Sfx_PlayRecord.sound, brolly ? 192 : 190);
    }
    ch.ctx = {};
    ch.ctx.contextId = -1;
    // The refusal depends on the surface the character is on. The context was set to -1 just
    // before, so a glide that had started anyway would be seen.
    ch.surfaceType = uint8_t(Surfaces_FindSurface("endhover"));
    EXPECT_EQ(Char_StartGlide(&ch), 0);
    EXPECT_EQ(ch.ctx.contextId, -1);
}

TEST_F(CharAirborneTest, AGliderKeepsGlidingForItsTimeAfterReleasingJump) {
    Give({kGlide, kFall});
    ch.onGround = 0;
    ASSERT_EQ(Char_StartGlide(&ch), 1);
    pad.held = kPadInputJump;
    Char_UpdateGlide(&ch);
    EXPECT_TRUE(ch.stateFlags2 & kState2Gliding);
    // Letting go does not end the glide but lets the 0.4 s run out. Eleven frames are 0.367 s and
    // thirteen are 0.433 s; the twelfth falls right on 0.4 s, so nothing is checked there.
    pad.held = 0;
    for (int32_t i = 0; i < 11; ++i)
        Char_UpdateGlide(&ch);
    EXPECT_TRUE(InCtx(CharContextId_Glide));  // 11/30 s of the 0.4 s
    Char_UpdateGlide(&ch);
    Char_UpdateGlide(&ch);
    ASSERT_TRUE(InCtx(CharContextId_Jump));  // a fall
    EXPECT_EQ(ch.ctx.ctxAnim, kFall);
    // Held again with little time left: the glide keeps at least 0.1 s.
    ch.ctx = {};
    ASSERT_EQ(Char_StartGlide(&ch), 1);
    // With jump held, a remaining time below 0.1 s is raised to 0.1 s, so a release straight
    // afterwards still leaves a few frames of gliding.
    ch.ctx.glideTime = 0.02f;
    pad.held = kPadInputJump;
    Char_UpdateGlide(&ch);
    EXPECT_FLOAT_EQ(ch.ctx.glideTime, 0.1f);
}

TEST_F(CharAirborneTest, AGlideEndsOnTheGround) {
    Give({kGlide});
    ASSERT_EQ(Char_StartGlide(&ch), 1);
    // Nearly the whole 0.4 s is left, so it is the ground and not the time that ends the glide. It
    // ends without a context, not with a fall as in the air, and plays its own sound.
    ch.onGround = 1;
    Char_UpdateGlide(&ch);
    EXPECT_EQ(ch.ctx.contextId, -1);
    EXPECT_EQ(Sfx_PlayRecord.sound, 193);
}

TEST_F(CharAirborneTest, GlidingStartsFromAJumpForCharactersThatMayGlide) {
    Give({kJump, kGlide});
    CharJumpHooks_InstallGame();
    ch.ctx.contextId = int16_t(CharContextId_Jump);
    ch.ctx.ctxTimer = 0.2f;
    ch.onGround = 0;
    ch.vel.y = -1.0f;
    // The press stays set for both updates. The ability bit is then the one thing that differs
    // between them, and must be what lets the glide begin.
    pad.pressed = kPadInputJump;
    Char_UpdateGlide(&ch);
    EXPECT_TRUE(InCtx(CharContextId_Jump));  // the type may not glide
    data.flagWords[0] |= 1u << 18;           // "glide_anytime"
    Char_UpdateGlide(&ch);
    EXPECT_TRUE(InCtx(CharContextId_Glide));
}

TEST_F(CharAirborneTest, TheGlideHandlerSinksByWhoGlides) {
    CharAirborne_InstallRowHandlers();
    EXPECT_EQ(CharContext_Row(CharContextId_Glide)->handler, &Glide_Control);
    const struct {
        uint32_t charFlags;
        uint32_t kind;
        float timer;
        float sink;
    } cases[] = {
        {kCharFlagPlayerControlled, 0, 0.6f, -0.5f},
        {kCharFlagPlayerControlled, 0, 0.25f, -0.25f},  // half way into the first 0.5 s
        {kCharFlagInUse, 0, 0.5f, -0.375f},
        {kCharFlagInUse, 1u << 13, 1.0f, -2.0f},  // a computer "vehicle" type
    };
    for (const auto& c : cases) {
        ch.charFlags = c.charFlags;
        types[0].kindFlags = c.kind;
        ch.ctx.ctxTimer = c.timer;
        ch.targetHeading = 0x4000;  // along +x
        pad.stickMag = 4.0f;
        EXPECT_EQ(Glide_Control(&ch, 5, 0, 0, 0), 7);
        EXPECT_FLOAT_EQ(ch.wantedVel.y, c.sink);
        // The one case with a kind bit is the vehicle, which glides at walking speed. The others
        // use the running speed.
        const float speed = c.kind ? data.walkSpeed : data.runSpeed;
        EXPECT_NEAR(ch.wantedVel.x, speed, 1e-4f);
        EXPECT_NEAR(ch.wantedVel.z, 0.0f, 1e-4f);
    }
    // These values were left by the last case of the loop. The 5 is the second argument of
    // Glide_Control, passed on unchanged.
    EXPECT_EQ(Glide_LastResult.mode, 2);
    EXPECT_EQ(Glide_LastResult.value, 5);
    EXPECT_FLOAT_EQ(Glide_LastResult.factor, 2.0f);
    // Attached to an object: a quarter of the speed and no sinking.
    int32_t object = 0;
    ch.ctx.ctxObject = &object;
    // The 7 is a value that the handler would not produce as a sinking speed. Finding it
    // afterwards shows that the y speed was left alone and not set to zero.
    ch.wantedVel.y = 7.0f;
    types[0].kindFlags = 0;
    ch.charFlags = kCharFlagPlayerControlled;
    Glide_Control(&ch, 0, 0, 0, 0);
    EXPECT_NEAR(ch.wantedVel.x, data.runSpeed * 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(ch.wantedVel.y, 7.0f);
}

TEST_F(CharAirborneTest, HoldingStateFollowsTheRowExceptARollStillLanding) {
    const struct {
        int32_t* context;
        int8_t stage;
        int32_t holding;
    } cases[] = {
        {&CharContextId_LandCombatRoll, 0, 0}, {&CharContextId_LandCombatRoll, 1, 1},
        {&CharContextId_WallShuffle, 0, 0},    {&CharContextId_LandJump, 0, 1},
        {&CharContextId_Jump, 0, 0},
    };
    for (const auto& c : cases) {
        ch.ctx.contextId = int16_t(*c.context);
        ch.ctx.ctxStage = c.stage;
        EXPECT_EQ(Char_InHoldingState(&ch), c.holding) << *c.context << " " << int(c.stage);
    }
    ch.ctx.contextId = -1;  // "NoContext" allows jumping: 0x1000
    EXPECT_EQ(Char_InHoldingState(&ch), 1);
}

TEST_F(CharAirborneTest, TheHighJumpHintShowsNearAFlowerForAHighJumper) {
    std::vector<ParticleType> store(3);
    // The middle entry stays null, so the search for the flower has to step over a gap to reach
    // index 2.
    std::vector<ParticleType*> entries(3, nullptr);
    std::strncpy(store[2].name, "FLOWER1", kParticleTypeNameSize);
    entries[0] = &store[0];
    entries[2] = &store[2];
    // The table points into the two local vectors, so it must be reset before they go out of
    // scope. The reset near the end does this and serves as the last case too.
    g_particleTypeTable = ParticleTypeTable{entries.data(), 3, store.data(), 2};
    CurrentPlayerChar[0] = &ch;
    ch.bottomPoint = {0.0f, 0.0f, 0.0f};
    // The near flower is about 0.71 away and the far one 3. The hint needs a live flower, within
    // reach, and the ability; these are added one by one, and the answer turns to 1 with the last.
    const QoVec near = {0.5f, 0.0f, 0.5f}, far = {3.0f, 0.0f, 0.0f};
    EXPECT_EQ(Hint_HighJumpSpot(), 0);  // no live flower
    Particles_AddLiveInstance(2, &far);
    EXPECT_EQ(Hint_HighJumpSpot(), 0);
    Particles_AddLiveInstance(2, &near);
    EXPECT_EQ(Hint_HighJumpSpot(), 0);  // not a high jumper
    data.abilities |= 1u << 22;
    EXPECT_EQ(Hint_HighJumpSpot(), 1);
    ParticleTypesResetForTests();
    EXPECT_EQ(Hint_HighJumpSpot(), 0);  // the type is gone
}

TEST_F(CharAirborneTest, TheHighJumperOfTheTwoPlayersIsAskedWhetherItIsControlled) {
    GameObject other = {};
    other.type = &types[0];
    PlayerCharacters[0] = &other;
    PlayerCharacters[1] = &ch;
    EXPECT_EQ(Players_HighJumperControlled(), 0);  // none has "high_jump"
    // Both players share types[0] and its data, so this gives the ability to both. The answer then
    // follows the first of them, whose control flag is set next.
    data.abilities |= 1u << 22;
    EXPECT_EQ(Players_HighJumperControlled(), 0);  // the first is not controlled
    other.charFlags = kCharFlagPlayerControlled;
    EXPECT_EQ(Players_HighJumperControlled(), 1);
    EXPECT_EQ(Char_HasHighJump(&ch), 1);
    EXPECT_EQ(Char_HasHighJump(nullptr), 0);
}

}  // namespace
}  // namespace charleap_test

namespace charleap_test {
namespace {

// A player walks, jumps, lands, jumps again, glides while jump is held and
// lands after letting go, with the jump and glide steps in the control
// routine's order and a simple fall under gravity in place of the movement
// step; the contexts entered are listed.
TEST_F(CharAirborneTest, APlayerWalksJumpsLandsAndGlides) {
    Give({kJump, kLand, kGlide, kFall});
    CharJumpHooks_InstallGame();
    CharAirborne_InstallRowHandlers();
    // The glider suit is what allows the glide here, since the "glide_anytime" bit of the earlier
    // test is not set.
    CharSuitRecord suit = {kSuitGlider};
    ch.custom = &suit;
    std::vector<int32_t> entered;
    auto frame = [&](bool press, bool hold) {
        pad.pressed = press ? uint32_t(kPadInputJump) : 0u;
        pad.held = hold || press ? uint32_t(kPadInputJump) : 0u;
        // The jump step comes before the glide step, so a glide begun in this frame already has
        // its row handler run below.
        Char_UpdateJump(&ch, pad.pressed, pad.held, kJumpFlagSecondJump, 0, 0, 0);
        Char_UpdateGlide(&ch);
        if (InCtx(CharContextId_Glide)) {
            CharContext_Row(ch.ctx.contextId)->handler(&ch, 0, 0, 0, 0);
            // The handler just states the speed it wants. With no movement step to take it over,
            // it is copied here, and gravity is left out while gliding.
            ch.vel.y = ch.wantedVel.y;
        } else {
            ch.vel.y += kGravity * kDt;
        }
        ch.prevPos = ch.pos;
        ch.pos.x += 2.0f * kDt;  // walking
        ch.pos.y += ch.vel.y * kDt;
        ch.onGround = ch.pos.y <= 0.0f;
        if (ch.onGround) {
            ch.pos.y = 0.0f;
            ch.vel.y = 0.0f;
        }
        // A context is listed when it differs from the one before, so the many frames spent in it
        // make one entry.
        if (entered.empty() || entered.back() != ch.ctx.contextId)
            entered.push_back(ch.ctx.contextId);
    };
    for (int32_t i = 0; i < 10; ++i)
        frame(false, false);  // walks
    frame(true, true);        // jumps
    for (int32_t i = 0; i < 60; ++i)
        frame(false, false);  // lands and plays the landing out
    frame(true, true);        // jumps again
    for (int32_t i = 0; i < 20; ++i)
        frame(false, true);  // past the top, still holding
    frame(true, true);       // a press in the air glides
    for (int32_t i = 0; i < 30; ++i)
        frame(false, true);
    EXPECT_TRUE(InCtx(CharContextId_Glide));
    EXPECT_GT(ch.pos.y, 0.0f);
    // The frame limit keeps a glide that never comes down from hanging the test. The list check
    // below would then fail instead.
    for (int32_t i = 0; i < 200 && ch.pos.y > 0.0f; ++i)
        frame(false, false);  // let go: falls and lands
    for (int32_t i = 0; i < 20; ++i)
        frame(false, false);
    // The Jump after the Glide is no new jump but the fall that follows when the glide's time has
    // run out. It leads to the same landing as a real jump.
    const std::vector<int32_t> want = {-1,
                                       CharContextId_Jump,
                                       CharContextId_LandJump,
                                       -1,
                                       CharContextId_Jump,
                                       CharContextId_Glide,
                                       CharContextId_Jump,
                                       CharContextId_LandJump,
                                       -1};
    EXPECT_EQ(entered, want);
}

}  // namespace
}  // namespace charleap_test

namespace charleap_test {
namespace {

TEST_F(CharAirborneTest, AGliderWithTheAbilitySlamsOutOfAGlide) {
    Give({kGlide, kSlam});
    ch.onGround = 0;
    ch.pos.y = 3.0f;
    ch.collisionHalfHeight = 0.5f;
    ASSERT_EQ(Char_StartGlide(&ch), 1);
    pad.pressed = kPadInputAction;
    pad.held = kPadInputJump;
    Char_UpdateGlide(&ch);
    EXPECT_TRUE(InCtx(CharContextId_Glide));  // the party lacks the ability
    // The cheat mask is shared by the whole program. It is put back straight after the update,
    // before the ASSERT that could leave the test early.
    const uint32_t mask = g_cheatList.mask;
    g_cheatList.mask |= 0x80000000u;
    Cheats_Current = &g_cheatList;
    // The input is the same as in the update before, so the slam must come from the mask bit. It
    // starts with an upward speed of 3.
    Char_UpdateGlide(&ch);
    g_cheatList.mask = mask;
    ASSERT_TRUE(InCtx(CharContextId_Jump));
    EXPECT_EQ(ch.ctx.ctxKind, kJumpKindSlam);
    EXPECT_FLOAT_EQ(ch.vel.y, 3.0f);
}

TEST_F(CharAirborneTest, ASuitedGliderLeavesATrailWhileHoldingJump) {
    Give({kGlide});
    CharSuitRecord suit = {kSuitGlider};
    int32_t trail = 0;
    ch.custom = &suit;
    ch.trailRecord = &trail;
    ch.trailSlots[0] = 3;
    ch.trailSlots[1] = 4;
    // The trail slots name locators 3 and 4. Moving one of them along x keeps the two from lying
    // on the same point.
    ch.locators[3].m[3][0] = 1.0f;
    ch.onGround = 0;
    TrailProbe trails;
    ASSERT_EQ(Char_StartGlide(&ch), 1);
    pad.held = kPadInputJump;
    Char_UpdateGlide(&ch);
    EXPECT_EQ(TrailProbe::Seen(ch).points, 0);  // the anim is not playing yet
    // The context's anim is already the glide, but the trail waits until the anim player plays it
    // too. Setting it by hand stands in for the anim update, which this test does not run.
    CharAnimPlayer_SetAnim(&ch.anim, kGlide);
    Char_UpdateGlide(&ch);
    const TrailSeen seen = TrailProbe::Seen(ch);
    EXPECT_EQ(seen.points, 2);  // one on each of the glide's two trails
    EXPECT_EQ(seen.slot, kCharTrailGlide + 1);
    EXPECT_FLOAT_EQ(seen.life, 0.25f);
    EXPECT_EQ(seen.colour, 0xFFFF8080u);
    EXPECT_GT(ch.ctx.ctxTimer, 0.0f);
    pad.held = 0;
    Char_UpdateGlide(&ch);
    EXPECT_EQ(TrailProbe::Seen(ch).points, 2);  // no points once jump is let go
}

}  // namespace
}  // namespace charleap_test

namespace charleap_test {
namespace {

// A duration of 0 would make the elapsed share and the speed a division by zero. The first frame
// must instead put the character on the target, go on to the landing stage and leave a finite
// velocity.
TEST_F(CharAirborneTest, ABigJumpOfNoTimeArrivesAtOnce) {
    const QoVec target = {2.0f, 1.0f, 0.0f};
    ASSERT_EQ(Char_BigJumpTo(&ch, &target, 0, 1.0f, 0.0f, 0, 0), 1);
    BigJumpFrames(1);
    EXPECT_FLOAT_EQ(ch.pos.x, 2.0f);
    EXPECT_FLOAT_EQ(ch.pos.y, 1.0f);
    EXPECT_TRUE(std::isfinite(ch.vel.x));
    EXPECT_EQ(ch.ctx.ctxStage, 2);
}

}  // namespace
}  // namespace charleap_test
