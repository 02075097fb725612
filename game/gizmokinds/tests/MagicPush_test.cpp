// Magic on characters: who is pushed, how long a push lasts, levitation
// through the sub-modes to the throw, the power test, and catching a bolt.
#include "game/gizmokinds/magic/MagicPush.h"

#include "game/flow/GamePowers.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gameplay/tests/sent_bolt.h"
#include "game/gizmokinds/tests/magic_world.h"
#include "game/progress/Darts.h"

#include <cmath>

namespace {

using magic_test::MagicWorld;

class MagicPushTest : public MagicWorld {
protected:
    void SetUp() override {
        MagicWorld::SetUp();
        GamePowersResetForTests();
        DartsResetForTests();
        GameObject& p = Player();
        Place(p, {0.0f, 0.0f, 0.0f});
        Place(chars[1], {0.0f, 0.0f, 1.0f});  // an AI character right in front
    }
    void TearDown() override {
        GamePowersResetForTests();
        DartsResetForTests();
        MagicWorld::TearDown();
    }
    // One frame of the pusher's push with the button.
    void Frame(bool press, bool hold) {
        pad.held = hold ? uint32_t(kPadInputCarry) : 0u;
        MagicPush_Update(&chars[0], press ? 1u : 0u, hold ? 1u : 0u);
        MagicPushed_Update(&chars[1]);
        EndFrame();
    }
    // Frames until the pusher leaves MagicPush (at most the seconds).
    float HoldUntilDone(bool hold, float seconds) {
        float t = 0.0f;
        for (; t < seconds && In(chars[0], CharContextId_MagicPush); t += GameFrameTime)
            Frame(false, hold);
        return t;
    }
    // Starts a push at the victim in front: its offer first, then the press.
    void Start() {
        Frame(false, false);
        Frame(true, true);
    }
};

TEST_F(MagicPushTest, OnlyACharacterInFrontAndInReachIsAVictim) {
    GameObject& p = chars[0];
    struct {
        QoVec at;
        bool found;
    } cases[] = {
        {{0.0f, 0.0f, 1.0f}, true},
        {{0.8f, 0.0f, 0.8f}, true},
        {{0.0f, 0.0f, -0.5f}, false},  // behind, however near
        {{0.0f, 0.0f, 1.3f}, false},   // beyond 1.25
    };
    for (const auto& c : cases) {
        Place(chars[1], c.at);
        EXPECT_EQ(MagicPush_FindVictim(&p, 0, nullptr) == &chars[1], c.found) << c.at.z;
    }
    Place(chars[1], {0.0f, 0.0f, 1.0f});
    chars[1].ctx.contextId = int16_t(CharContextId_ForcedBack);
    EXPECT_EQ(MagicPush_FindVictim(&p, 0, nullptr), nullptr) << "a forced-back character";
    chars[1].ctx.contextId = kCharContextNone;
    chars[1].deadKind = 1;
    EXPECT_EQ(MagicPush_FindVictim(&p, 0, nullptr), nullptr) << "a dying character";
}

TEST_F(MagicPushTest, APlainPushLastsItsTimeAndReleasingEndsItSoonAfter) {
    GameObject& p = chars[0];
    GameObject& v = chars[1];
    Start();
    ASSERT_TRUE(In(p, CharContextId_MagicPush));
    ASSERT_TRUE(In(v, CharContextId_MagicPushed));
    EXPECT_EQ(p.magicMode, 0u) << "no lift, lightning or levitation bits: a plain push";
    EXPECT_EQ(p.magicLink, &v);
    EXPECT_EQ(v.magicLink, &p);
    // The victim is pushed straight away from the pusher at 2.5.
    Place(v, {0.6f, 0.0f, 0.8f});
    EXPECT_EQ(MagicPushed_Control(&v, 0, nullptr, 0.0f, nullptr), 1);
    EXPECT_NEAR(v.wantedVel.x, 1.5f, 1e-4f);
    EXPECT_NEAR(v.wantedVel.z, 2.0f, 1e-4f);
    // Held, it ends at 0.8 s: the victim takes its hit and is let go.
    const float held = HoldUntilDone(true, 2.0f);
    EXPECT_NEAR(held, 0.8f, 2.0f * GameFrameTime);
    EXPECT_FALSE(In(v, CharContextId_MagicPushed));
    EXPECT_EQ(v.magicLink, nullptr);
    // Released early, it ends 0.2 s after the release.
    chars[1] = chars[1];
    v.ctx.contextId = kCharContextNone;
    Place(v, {0.0f, 0.0f, 1.0f});
    Start();
    ASSERT_TRUE(In(p, CharContextId_MagicPush));
    HoldUntilDone(true, 0.3f);
    EXPECT_TRUE(In(p, CharContextId_MagicPush));
    const float after = HoldUntilDone(false, 1.0f);
    EXPECT_NEAR(after, 0.2f, 1.5f * GameFrameTime);
    EXPECT_FALSE(In(v, CharContextId_MagicPushed)) << "set free";
}

TEST_F(MagicPushTest, AVictimWithoutItsPusherStandsStill) {
    GameObject& v = chars[1];
    v.wantedVel = {3.0f, 0.0f, 3.0f};
    EXPECT_EQ(MagicPushed_Control(&v, 0, nullptr, 0.0f, nullptr), 1);
    EXPECT_EQ(v.wantedVel.x, 0.0f);
    EXPECT_EQ(v.wantedVel.z, 0.0f);
}

TEST_F(MagicPushTest, ALevitatedVictimIsLiftedSpunAndThrown) {
    GameObject& p = chars[0];
    GameObject& v = chars[1];
    magicData.flagWords[3] = kMagicTypeLevitation;
    Start();
    ASSERT_TRUE(In(p, CharContextId_MagicPush));
    EXPECT_EQ(p.magicMode, uint32_t(kMagicModeLevitate));
    EXPECT_EQ(v.magicVictimMode, kMagicVictimLevitated);
    // Set up on the first frame in the state: the mover runs, the lift.
    Frame(false, true);
    EXPECT_EQ(p.magicSubMode, 1);
    EXPECT_EQ(v.spinAxis, 3);
    EXPECT_TRUE(MagicPush_Mover(&p)->IsHeld());
    EXPECT_EQ(MagicPushed_Control(&v, 0, nullptr, 0.0f, nullptr), 1) << "the mover steers it";
    for (float t = 0.0f; t < 1.0f; t += GameFrameTime)
        Frame(false, true);
    EXPECT_GT(p.liftClock, 0.75f);
    // Let go after the lift: it spins (sub-mode 2) and, still and upright,
    // turns to the pitch axis and aims (3); the shoulder button spins it up, and letting go then
    // throws it.
    Frame(false, false);  // still and upright: through 2 at once
    EXPECT_EQ(p.magicSubMode, 3);
    EXPECT_EQ(v.spinAxis, 1);
    pad.held = kPadInputCarry | 0x8;
    for (int32_t i = 0; i < 60 && In(p, CharContextId_MagicPush); ++i) {
        MagicPush_Update(&p, 0, 1);
        EndFrame();
    }
    EXPECT_GT(std::fabs(v.spinRate), 1.0f);
    v.vel = {};
    Frame(false, false);
    EXPECT_FALSE(In(p, CharContextId_MagicPush));
    ASSERT_TRUE(In(v, CharContextId_ForcedBackPhysicsGrab));
    EXPECT_FLOAT_EQ(v.stateTimer, 2.5f);
    EXPECT_GT(v.vel.z, 1.0f) << "along the pusher's view without an aim";
    // It flies until it lands, stops or its timer runs out.
    v.onGround = 0;
    for (int32_t i = 0; i < 3; ++i)
        ForcedBackGrab_Update(&v);
    EXPECT_TRUE(In(v, CharContextId_ForcedBackPhysicsGrab));
    v.onGround = 1;
    ForcedBackGrab_Update(&v);
    EXPECT_FALSE(In(v, CharContextId_ForcedBackPhysicsGrab));
}

TEST_F(MagicPushTest, ALiftCutShortDropsTheVictim) {
    GameObject& p = chars[0];
    magicData.flagWords[3] = kMagicTypeLevitation;
    Start();
    Frame(false, true);
    Frame(false, false);  // the lift clock is below 0.75
    EXPECT_FALSE(In(p, CharContextId_MagicPush));
}

TEST_F(MagicPushTest, ThePowerTestAsksTheTypeOnlyInVariantOne) {
    const int32_t saved = GameVariant;
    GameObject& p = chars[0];
    EXPECT_EQ(Char_MayUsePower(&p, 1), 1);
    GameVariant = kGameVariantFenn;
    EXPECT_EQ(Char_MayUsePower(&p, 1), 0) << "no power bits";
    Char_PowerBitsHook = [](const GameObject*) -> uint32_t { return 0x2; };
    EXPECT_EQ(Char_MayUsePower(&p, 1), 1);
    EXPECT_EQ(Char_MayUsePower(&p, 5), 0);
    // Without the power a player cannot start a push.
    Char_PowerBitsHook = nullptr;
    Start();
    EXPECT_FALSE(In(p, CharContextId_MagicPush));
    GameVariant = saved;
}

// A caught bolt fired by an AI character flies back at it; one fired by a
// player flies along the catcher's facing. Let go, it gives way to a bolt of
// no shooter going the same way, which can strike the one who fired it.
TEST_F(MagicPushTest, ACaughtBoltTurnsBackAtItsShooterOrAlongTheFacing) {
    GameObject& c = chars[0];
    GameObject& shooter = chars[2];
    Place(shooter, {-10.0f, 0.0f, 0.0f});
    for (bool playerShot : {false, true}) {
        DartsResetForTests();
        bolt_test::SentBolt caught({0.0f, 0.5f, 1.0f}, {0.0f, 0.0f, -1.0f});
        c.ctx.contextId = kCharContextNone;
        shooter.charFlags = kCharFlagInUse | kCharFlagActive |
                            (playerShot ? uint32_t(kCharFlagPlayerControlled) : 0u);
        Bolt& b = Bolt_Pool[0];
        b = caught.bolt;
        b.live = 1;
        b.owner = &shooter;
        b.velocity = {0.0f, 0.0f, -4.0f};
        MagicDeflect_Update(&c, 1, 1);
        ASSERT_TRUE(In(c, CharContextId_MagicDeflect));
        EXPECT_EQ(c.heldProjectile, &b);
        for (int32_t i = 0; i < 60; ++i)
            MagicDeflect_Update(&c, 0, 1);
        if (playerShot) {
            EXPECT_GT(b.direction.z, 0.9f) << "along the catcher's facing";
        } else {
            EXPECT_LT(b.direction.x, -0.9f) << "back at the shooter";
        }
        // It lets go 0.2 s after the release, or 1.5 s after the catch.
        const QoVec way = b.direction;
        for (int32_t i = 0; i < 60 && In(c, CharContextId_MagicDeflect); ++i)
            MagicDeflect_Update(&c, 0, 1);
        EXPECT_FALSE(In(c, CharContextId_MagicDeflect));
        EXPECT_FALSE(b.live);
        const Bolt* sent = caught.Sent();
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(sent->owner, nullptr);
        EXPECT_GT(sent->direction.x * way.x + sent->direction.y * way.y + sent->direction.z * way.z,
                  0.7f)
            << "the same way";
    }
}

}  // namespace
