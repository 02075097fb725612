// Flattening a character, its time flat and getting up, and the push away
// from a point: the character interaction helpers on a character with a
// model of its own.
#include "game/interactions/CharInteractHelpers.h"

#include "game/characters/CharDeaths.h"
#include "game/characters/GameObjects.h"
#include "game/characters/tests/charleap_fixture.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using charleap_test::CharLeapFixture;

// The tests call Char_Flatten, Char_UpdateFlatten and Chars_RepelFromPoint directly and read the
// outcome from the fields of the characters involved. The victim is the fixture's own `ch`; the
// flattener sits in slot 0 of an object table that SetUp installs. A victim has to be given an
// animation to lie in before it can go flat, so the tests call Give first. After that, repeated
// updates run its time flat until it gets up or jumps. The repel tests reuse this setup but push a
// character rebuilt in slot 1.
constexpr int16_t kFlattenSplat = 137;
constexpr int16_t kFlattenStunned = 181;
constexpr uint32_t kFlattenCanFlatten = 1u << 12;
constexpr uint32_t kFlattenCanTakeOver = 1u << 6;
// Unlike the two ability bits above, this one is tested in flagWords[2] of the victim's type data.
constexpr uint32_t kFlattenDies = 1u << 4;

// The flattener has its own copies of the type and its data, so a test can change `data` for the
// victim without changing what the flattener is able to do.
class CharFlattenTest : public CharLeapFixture {
protected:
    void SetUp() override {
        // The base setup comes first because the lines below copy its `data` and `types[0]`. If it
        // fails, the macro returns here rather than going on with a half-built character.
        ASSERT_NO_FATAL_FAILURE(CharLeapFixture::SetUp());
        chars = std::make_unique<GameObject[]>(kGameObjectCount);
        GameObjects_Install(chars.get());
        flatData = data;
        // This replaces the copied abilities, so the flattener has the flatten ability and no
        // other.
        flatData.abilities = kFlattenCanFlatten;
        flatType = types[0];
        flatType.gameData = &flatData;
        GameObject& f = Flattener();
        f.charFlags = kCharFlagInUse | kCharFlagActive;
        f.type = &flatType;
        // -1 stands for no context; a zeroed context would hold id 0 instead.
        f.ctx.contextId = -1;
        f.radius = 0.5f;
        // The victim records this number as its flattenerSlot. It differs from the victim's own 0,
        // so a mix-up of the two would show.
        f.playerIndex = 1;
        // Five units away is well outside the distance at which a flattener holds its victim down,
        // so time flat runs unless a test moves it closer.
        f.pos = {0.0f, 0.0f, 5.0f};
        ch.radius = 0.5f;
        ch.playerIndex = 0;
        ch.charFlags |= kCharFlagActive;
        CharInteractHelpersResetForTests();
    }
    void TearDown() override {
        // The table has to be forgotten while `chars` still owns it, as the array is freed with
        // the fixture. The base teardown runs last, mirroring SetUp.
        GameObjects_Forget(chars.get());
        CharDeathsResetForTests();
        CharInteractHelpersResetForTests();
        CharLeapFixture::TearDown();
    }
    GameObject& Flattener() { return chars[0]; }
    bool Flat() const { return InCtx(CharContextId_Flatten); }

    std::unique_ptr<GameObject[]> chars;
    CharTypeData flatData = {};
    CharTypeInfo flatType = {};
};

// Each case changes one condition on a victim that could otherwise be flattened, and expects a
// refusal: result 0, context untouched and not killed.
TEST_F(CharFlattenTest, SparedVictimsStayAsTheyAre) {
    struct Case {
        const char* what;
        void (*setUp)(GameObject* victim, GameObject* flattener, CharTypeData* victimData);
        // Whether the victim has its flat animation by the time this case runs.
        bool anims;
    };
    const Case cases[] = {
        {"no flat anim and no fallback", [](GameObject*, GameObject*, CharTypeData*) {}, false},
        {"doomed",
         [](GameObject* v, GameObject*, CharTypeData*) {
             v->ctx.contextId = int16_t(CharContextId_Doomed);
         },
         true},
        {"already flat",
         [](GameObject* v, GameObject*, CharTypeData*) {
             v->ctx.contextId = int16_t(CharContextId_Flatten);
         },
         true},
        {"in a big jump",
         [](GameObject* v, GameObject*, CharTypeData*) {
             v->ctx.contextId = int16_t(CharContextId_BigJump);
         },
         true},
        {"punched by the flattener",
         [](GameObject* v, GameObject* f, CharTypeData*) {
             // Both parts are set: the flattener is in the punch context and this victim is its
             // target.
             f->ctx.contextId = int16_t(CharContextId_Punch);
             f->ctx.ctxTarget = v;
         },
         true},
        {"can take over",
         [](GameObject*, GameObject*, CharTypeData* d) { d->abilities = kFlattenCanTakeOver; },
         true},
        {"hovering",
         [](GameObject* v, GameObject*, CharTypeData* d) {
             d->hoverHeight = 1.0f;
             v->hoverState = 1;
         },
         true},
        {"a flattener with flag 0x4",
         [](GameObject*, GameObject* f, CharTypeData*) { f->charFlags |= 0x4; }, true},
        {"off the ground", [](GameObject* v, GameObject*, CharTypeData*) { v->onGround = 0; },
         true},
        {"the level's boss", [](GameObject* v, GameObject*, CharTypeData*) { v->bossFlag = 1; },
         true},
    };
    // Animations are handed out once and not taken back, so a case with `anims` false has to stand
    // before those with true.
    bool given = false;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.anims && !given) {
            Give({kFlattenSplat});
            given = true;
        }
        const CharTypeData saved = data;
        const int16_t context = ch.ctx.contextId;
        k.setUp(&ch, &Flattener(), &data);
        // Read after setUp, since some cases put the victim into a context themselves. Compared
        // with the earlier value, the doomed case would fail without Char_Flatten having done
        // anything.
        const int16_t before = ch.ctx.contextId;
        EXPECT_EQ(Char_Flatten(&Flattener(), &ch), 0);
        EXPECT_EQ(ch.ctx.contextId, before);
        EXPECT_EQ(ch.deadKind, 0);
        // Everything a case may touch is put back here, so that the next one differs from the
        // plain setup in one way only. A new case that changes another field needs a line here
        // too.
        data = saved;
        ch.ctx.contextId = context;
        ch.onGround = 1;
        ch.hoverState = 0;
        ch.bossFlag = 0;
        Flattener().charFlags &= ~0x4u;
        Flattener().ctx = {};
        Flattener().ctx.contextId = -1;
    }
}

// Result 0 does not mean that nothing happened: it says the victim was not laid flat, while
// deadKind shows that it was killed.
TEST_F(CharFlattenTest, AVictimThatDiesFlatIsKilledInstead) {
    data.flagWords[2] = kFlattenDies;
    Give({kFlattenSplat});
    EXPECT_EQ(Char_Flatten(&Flattener(), &ch), 0);
    EXPECT_NE(ch.deadKind, 0);
    EXPECT_FALSE(Flat());
}

TEST_F(CharFlattenTest, TheVictimLiesFlatForOneToTwoSecondsWithItsPushHalved) {
    // Both animations are available, so the check on ctxAnim shows which one wins.
    Give({kFlattenSplat, kFlattenStunned});
    ch.pushVelocity = {2.0f, 1.0f, -4.0f};
    ch.heading = 0x1234;
    ASSERT_EQ(Char_Flatten(&Flattener(), &ch), 1);
    EXPECT_TRUE(Flat());
    EXPECT_EQ(ch.ctx.ctxAnim, kFlattenSplat) << "its own flat anim before the fallback";
    EXPECT_EQ(ch.heading, 0x1234) << "with its own anim it keeps its heading";
    // Only the horizontal push is halved: x goes from 2 to 1 and z from -4 to -2, while y stays 1.
    EXPECT_FLOAT_EQ(ch.pushVelocity.x, 1.0f);
    EXPECT_FLOAT_EQ(ch.pushVelocity.y, 1.0f);
    EXPECT_FLOAT_EQ(ch.pushVelocity.z, -2.0f);
    EXPECT_EQ(ch.flattenerSlot, 1);
    EXPECT_GE(ch.ctx.ctxDuration, 1.0f);
    EXPECT_LT(ch.ctx.ctxDuration, 2.0f) << "a character with a player slot: one fraction";
    EXPECT_FLOAT_EQ(ch.stompTime, 1.0f);
}

TEST_F(CharFlattenTest, WithTheFallbackTheVictimLiesAlongTheLineToTheFlattener) {
    Give({kFlattenStunned});
    // The flattener stands at +z of the victim: the angle to it is 0.
    const struct {
        const char* what;
        uint16_t heading;
        uint16_t lies;
        uint8_t faceDown;
    } cases[] = {
        {"looking away: faces it", 0x8000, 0x0000, 0},
        {"looking at it: face down away from it", 0x0000, 0x8000, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The context is cleared between cases because a victim that is already flat is refused.
        ch.ctx = {};
        ch.ctx.contextId = -1;
        ch.heading = k.heading;
        ASSERT_EQ(Char_Flatten(&Flattener(), &ch), 1);
        EXPECT_EQ(ch.ctx.ctxAnim, kFlattenStunned);
        EXPECT_EQ(ch.heading, k.lies);
        // The target heading is set along with the heading, which leaves no turn for the lying
        // character to make.
        EXPECT_EQ(ch.targetHeading, k.lies);
        EXPECT_EQ(ch.actionKind, k.faceDown);
    }
}

TEST_F(CharFlattenTest, AFlatPlayerPopsUpOnlyOnceTheStompTimeHasRunOut) {
    Give({kFlattenSplat, charleap_test::kJump});
    ASSERT_EQ(Char_Flatten(&Flattener(), &ch), 1);
    // The press stays set for the rest of the test, so it is the stomp time alone that holds the
    // jump back.
    pad.pressed = kPadInputJump;
    Char_UpdateFlatten(&ch);
    EXPECT_TRUE(Flat()) << "jump pressed while the stomp time runs";
    // The cap of 40 keeps the loop from running forever if the stomp time stops falling; the
    // assertion after it then reports that.
    for (int32_t i = 0; i < 40 && ch.stompTime > 0.0f; ++i)
        Char_UpdateFlatten(&ch);
    ASSERT_LE(ch.stompTime, 0.0f);
    Char_UpdateFlatten(&ch);
    EXPECT_FALSE(Flat());
    EXPECT_TRUE(InCtx(CharContextId_Jump));
    EXPECT_FLOAT_EQ(ch.pushVelocity.y, 3.0f);
}

TEST_F(CharFlattenTest, AFlattenerStandingOnItsVictimKeepsItFlat) {
    Give({kFlattenSplat});
    // Without a player slot or player control, no jump press can end the time flat early.
    ch.playerIndex = -1;
    ch.charFlags &= ~kCharFlagPlayerControlled;
    ASSERT_EQ(Char_Flatten(&Flattener(), &ch), 1);
    // The radii are 0.5 each, so the limit is 0.5 + 0.5 + 0.1 = 1.1. At 1.05 the flattener still
    // holds the victim; at 1.2 below it no longer does.
    Flattener().pos = {0.0f, 0.0f, 1.05f};  // within the two radii + 0.1
    for (int32_t i = 0; i < 200; ++i)
        Char_UpdateFlatten(&ch);
    EXPECT_TRUE(Flat());
    // The timer is held at exactly zero, so the full time flat is still to come once the flattener
    // leaves.
    EXPECT_EQ(ch.ctx.ctxTimer, 0.0f);
    // Once it steps off, the time runs and the victim gets up.
    Flattener().pos = {0.0f, 0.0f, 1.2f};
    for (int32_t i = 0; i < 200 && Flat(); ++i)
        Char_UpdateFlatten(&ch);
    EXPECT_FALSE(Flat());
}

TEST_F(CharFlattenTest, APlayerGettingUpIsPushedAwayFromTheFlattener) {
    Give({kFlattenSplat});
    ASSERT_EQ(Char_Flatten(&Flattener(), &ch), 1);
    // Clearing what Char_Flatten left in the push means the values checked below come from getting
    // up.
    ch.pushVelocity = {};
    // The flattener is at +x, so the push points along -x with nothing in z. At 3 units it is also
    // too far off to hold the victim down.
    Flattener().pos = {3.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < 200 && Flat(); ++i)
        Char_UpdateFlatten(&ch);
    EXPECT_FALSE(Flat());
    EXPECT_FLOAT_EQ(ch.pushVelocity.x, -12.0f);
    EXPECT_FLOAT_EQ(ch.pushVelocity.z, 0.0f);
}

// ---- The push away from a point ----

class CharRepelTest : public CharFlattenTest {
protected:
    // Rebuilds a slot as a plain active character with its box around its position and no push.
    // Slot 0 belongs to the flattener, so the tests use slot 1. Fields not listed here, such as
    // deadKind or onGround, keep their old values.
    GameObject& At(int32_t i, float x, float z) {
        GameObject& c = chars[size_t(i)];
        c.charFlags = kCharFlagInUse | kCharFlagActive;
        c.type = &types[0];
        c.ctx.contextId = -1;
        c.radius = 0.5f;
        c.playerIndex = -1;
        c.pos = {x, 0.0f, z};
        c.boxMin = {x - 0.5f, 0.0f, z - 0.5f};
        c.boxMax = {x + 0.5f, 1.0f, z + 0.5f};
        c.pushVelocity = {};
        return c;
    }
};

TEST_F(CharRepelTest, PushesAwayFromThePointAtRunSpeedTimesStrengthWithinOneToFive) {
    GameFrameTime = 1.0f;  // the easing reaches its goal in one call
    const QoVec point = {0.0f, 0.0f, 0.0f};
    // Run speed is 4: 4 x 0.5 gives 2, 4 x 0.1 = 0.4 is raised to 1, and 4 x 3 = 12 is cut to 5.
    const struct {
        const char* what;
        float x, z;
        float strength;
        float pushX, pushZ;
    } cases[] = {
        {"along +x at run speed 4 x 0.5", 0.6f, 0.0f, 0.5f, 2.0f, 0.0f},
        {"below 1: pushed at 1", 0.0f, -0.6f, 0.1f, 0.0f, -1.0f},
        {"above 5: pushed at 5", 0.0f, 0.6f, 3.0f, 0.0f, 5.0f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        GameObject& c = At(1, k.x, k.z);
        Chars_RepelFromPoint(&point, 0.5f, nullptr, nullptr, nullptr, nullptr, 0, k.strength, 0);
        EXPECT_NEAR(c.pushVelocity.x, k.pushX, 1e-3f);
        EXPECT_NEAR(c.pushVelocity.z, k.pushZ, 1e-3f);
    }
}

TEST_F(CharRepelTest, AtThePointItselfTheDirectionIsRandom) {
    GameFrameTime = 1.0f;
    GameRandom_Reset();
    const QoVec point = {2.0f, 0.0f, 2.0f};
    // The character stands exactly on the point, so its position gives no direction to push in.
    GameObject& c = At(1, 2.0f, 2.0f);
    Chars_RepelFromPoint(&point, 0.5f, nullptr, nullptr, nullptr, nullptr, 0, 1.0f, 0);
    const float s =
        std::sqrt(c.pushVelocity.x * c.pushVelocity.x + c.pushVelocity.z * c.pushVelocity.z);
    EXPECT_NEAR(s, 4.0f, 1e-3f);
    // Resetting the generator replays the same sequence, so this draw equals the one made inside
    // the call, provided the angle is the first number the call draws.
    GameRandom_Reset();
    const int angle = Rand16();
    // 65536 / (2 x pi) = 10430.378 units to a radian. Sine gives x and cosine gives z, so angle 0
    // points along +z.
    const float a = float(uint16_t(angle)) / 10430.378f;
    EXPECT_NEAR(c.pushVelocity.x, std::sin(a) * 4.0f, 1e-3f);
    EXPECT_NEAR(c.pushVelocity.z, std::cos(a) * 4.0f, 1e-3f);
    GameRandom_Reset();
}

TEST_F(CharRepelTest, OnlyTheCharactersTheCallAndTheFiltersLetThrough) {
    GameFrameTime = 1.0f;
    const QoVec point = {0.0f, 0.0f, 0.0f};
    const struct {
        const char* what;
        void (*setUp)(GameObject* c);
        uint32_t filter;
        // `excluded` puts the character in the exclusion list; `onlyOther` asks for the flattener
        // instead, so this character is passed over.
        bool excluded, onlyOther;
        bool pushed;
    } cases[] = {
        {"a plain character", [](GameObject*) {}, 0, false, false, true},
        {"excluded", [](GameObject*) {}, 0, true, false, false},
        {"another one asked for", [](GameObject*) {}, 0, false, true, false},
        {"dead", [](GameObject* c) { c->deadKind = 2; }, 0, false, false, false},
        {"loose parts pass it by", [](GameObject* c) { c->collisionBits = 0x20; }, 0, false, false,
         false},
        {"players only", [](GameObject*) {}, kRepelPlayers, false, false, false},
        {"off the ground, on-ground filter", [](GameObject* c) { c->onGround = 0; }, kRepelOnGround,
         false, false, false},
        {"above the box, vertical filter",
         [](GameObject* c) {
             // Only the box is raised, to between 2 and 3, while the position stays at y 0. The
             // vertical filter therefore has to go by the box.
             c->boxMin.y = 2.0f;
             c->boxMax.y = 3.0f;
         },
         kRepelVertical, false, false, false},
        {"above the box, no vertical filter",
         [](GameObject* c) {
             c->boxMin.y = 2.0f;
             c->boxMax.y = 3.0f;
         },
         0, false, false, true},
        {"out of reach", [](GameObject* c) { c->pos.x = 1.1f; }, 0, false, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        GameObject& c = At(1, 0.6f, 0.0f);
        // At leaves onGround alone, so it is set here, before a case may clear it.
        c.onGround = 1;
        k.setUp(&c);
        GameObject* const exclude[1] = {&c};
        Chars_RepelFromPoint(&point, 0.5f, nullptr, nullptr, k.onlyOther ? &Flattener() : nullptr,
                             k.excluded ? exclude : nullptr, k.excluded ? 1 : 0, 1.0f, k.filter);
        // The character stands at +x of the point, so a push shows up in x.
        EXPECT_EQ(c.pushVelocity.x != 0.0f, k.pushed);
        // The whole slot is wiped because At would not undo a case's deadKind or collisionBits.
        chars[1] = GameObject{};
    }
    // One call for each of the ten cases, including those that push nobody. Adding a case changes
    // this number.
    EXPECT_EQ(Chars_RepelRecord.calls, 10);
}

}  // namespace
