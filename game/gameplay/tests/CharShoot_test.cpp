// Characters shooting: the spread of shots at a character, a bolt from the
// muzzle of a character without weapon points, the rise of flung bolts, the
// aim at a locked target, the repeat that waits for the refire delay, and
// the target search the "no_target" types skip.
#include "game/gameplay/tests/bolt_fixture.h"
#include "game/gameplay/tests/shooter_types.h"

#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/gameplay/CharShoot.h"

#include <cmath>

namespace bolt_test {
namespace {

// Gives each test one bolt type at index 0 and one character type to shoot it. Tests change
// types[0] in place between shots, and the next shot goes by the new flags.
struct CharShootTest : BoltFixture {
    BoltType types[1] = {};
    CharTypeData data{};
    CharTypeInfo type{};

    void SetUp() override {
        BoltFixture::SetUp();
        UseOneBoltType(types, &data, &type);
    }
    GameObject* Shooter(bool player) {
        GameObject* c = Char(0, {}, player);
        c->type = &type;
        c->ctx.contextId = kCharContextNone;  // standing, free to shoot
        return c;
    }
};

TEST_F(CharShootTest, TheSpreadStaysWithinTheCharactersSpreadAndIsZeroWithout) {
    GameObject* c = Char(1, {});
    EXPECT_EQ(Bolt_RandomSpread(c), 0.0f);
    c->shotSpread = 0.5f;
    // The limits alone would also hold for a spread that never changes, so at least one of the 200
    // draws must differ from the first.
    bool varied = false;
    const float first = Bolt_RandomSpread(c);
    for (int32_t i = 0; i < 200; ++i) {
        const float s = Bolt_RandomSpread(c);
        EXPECT_GE(s, -0.5f);
        EXPECT_LE(s, 0.5f);
        varied = varied || s != first;
    }
    EXPECT_TRUE(varied);
}

TEST_F(CharShootTest, WithoutWeaponPointsOneBoltLeavesTheMuzzleTowardTheTarget) {
    GameObject* c = Shooter(true);
    GameObject* foe = Char(1, {3.0f, 0.0f, 4.0f});
    Character_SetShootTarget(c, foe);
    ASSERT_EQ(Character_FireBolt(c, 0, 0), 1);
    const Bolt& b = Bolt_Pool[0];
    EXPECT_TRUE(b.live);
    EXPECT_EQ(b.owner, c);
    EXPECT_FLOAT_EQ(b.position.y, c->centre.y);
    // The target is 3 across and 4 ahead, a distance of 5, so the unit direction is 3/5 and 4/5.
    EXPECT_NEAR(b.direction.x, 0.6f, 1e-4f);
    EXPECT_NEAR(b.direction.z, 0.8f, 1e-4f);
    // Masks out the two bits of interest, so other live flags may be set without failing the test.
    EXPECT_EQ(b.flags & (kBoltLivePlayer1 | kBoltLiveProtected),
              kBoltLivePlayer1 | kBoltLiveProtected);
    EXPECT_FLOAT_EQ(c->muzzleFlash[4], 0.1f);
    EXPECT_EQ(Character_FireBolt(c, 7, 0), 0);  // no such type
}

// The flung flags set a base rise, which the adjust flag scales by the locked target's distance
// for a computer shooter. From 20 degrees, a target at 1 halves the rise to 10 and one at 8
// doubles it to 40. A player keeps the plain 20.
TEST_F(CharShootTest, AFlungBoltRisesByItsAngleTowardTheTarget) {
    const uint32_t adjust = kBoltFlagFlung20 | kBoltFlagAdjustFlung;
    const struct {
        const char* what;
        uint32_t flags;
        bool player;
        float lockedAt;  // the locked target's distance, 0 none
        float degrees;
    } cases[] = {
        {"flung 10", kBoltFlagFlung10, true, 0.0f, 10.0f},
        {"flung 20", kBoltFlagFlung20, true, 0.0f, 20.0f},
        {"adjusted to a near target", adjust, false, 1.0f, 10.0f},
        {"adjusted at most twice", adjust, false, 8.0f, 40.0f},
        {"a player's is not adjusted", adjust, true, 8.0f, 20.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the pool, so that each case's bolt is again the one at index 0.
        BoltsResetForTests();
        types[0].flags = c.flags;
        GameObject* shooter = Shooter(c.player);
        // With no locked target the foe still stands 5 ahead as the shoot target, which gives the
        // bolt a heading but no distance to adjust by.
        GameObject* foe = Char(1, {0.0f, 0.5f, c.lockedAt > 0.0f ? c.lockedAt : 5.0f});
        Character_SetShootTarget(shooter, foe);
        shooter->lockedTarget = c.lockedAt > 0.0f ? foe : nullptr;
        ASSERT_EQ(Character_FireBolt(shooter, 0, 0), 1);
        const Bolt& b = Bolt_Pool[0];
        // The direction has unit length, so its y is the sine of the rise: 10 degrees gives about
        // 0.174 and 40 about 0.643.
        EXPECT_NEAR(std::asin(b.direction.y) * 180.0f / 3.14159265f, c.degrees, 0.01f);
        EXPECT_NEAR(b.direction.x, 0.0f, 1e-5f) << "toward the target";
        // A bolt flung straight backward would have x near 0 as well, so the sign of z is needed
        // too.
        EXPECT_GT(b.direction.z, 0.0f);
    }
}

// The two targets lie at right angles, one along z and one along x, so the direction shows at once
// which of them was used.
TEST_F(CharShootTest, ALockedTargetIsAimedAtBeforeTheShootTargetPoint) {
    GameObject* c = Shooter(true);
    GameObject* foe = Char(1, {0.0f, 0.0f, 5.0f});
    GameObject* locked = Char(2, {5.0f, 0.0f, 0.0f});
    Character_SetShootTarget(c, foe);
    c->lockedTarget = locked;
    ASSERT_EQ(Character_FireBolt(c, 0, 0), 1);
    EXPECT_NEAR(Bolt_Pool[0].direction.x, 1.0f, 1e-4f);
    EXPECT_NEAR(Bolt_Pool[0].direction.z, 0.0f, 1e-4f);
}

TEST_F(CharShootTest, RepeatShootsAgainOnlyOnceTheRefireDelayRanOut) {
    GameObject* c = Shooter(false);
    EXPECT_EQ(Character_TryShoot(c, 0, 0, 0.5f), 0);  // neither asked
    EXPECT_EQ(Character_TryShoot(c, 1, 0, 0.5f), 1);
    EXPECT_EQ(c->shotCount, 3);
    EXPECT_EQ(c->shotBoltType, 0);
    int32_t frames = 0;
    // Nothing else runs between the calls, so the delay is counted down inside Character_TryShoot
    // itself. The limit of 100 keeps a repeat that never fires from hanging the test.
    while (!Character_TryShoot(c, 0, 1, 0.5f) && frames < 100)
        ++frames;
    // A delay of 0.5 is used up in about 15 calls, roughly 1/30 a call. The range of two leaves
    // room for rounding in the countdown.
    EXPECT_GE(frames, 14);
    EXPECT_LE(frames, 15);
    c->health = 0;
    // This is the direct request that worked at the start, now refused because the character has
    // no health.
    EXPECT_EQ(Character_TryShoot(c, 1, 0, 0.5f), 0);
}

// Both passes let the shot go off, so the flag takes away the search and not the shot. The first
// pass shows that the foe would otherwise be found.
TEST_F(CharShootTest, ANoTargetTypeNeverLooksForATarget) {
    for (const uint32_t flags : {0u, uint32_t(kBoltFlagNoTarget)}) {
        SCOPED_TRACE(flags);
        types[0].flags = flags;
        GameObject* c = Shooter(true);
        GameObject* foe = Char(1, {0.0f, 0.0f, 5.0f});
        ASSERT_EQ(Character_TryShoot(c, 1, 0, 0.0f), 1);
        EXPECT_EQ(c->shootTarget, flags ? nullptr : foe);
    }
}

}  // namespace
}  // namespace bolt_test
