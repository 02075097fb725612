// Dodging: the incoming-bolt query, the watch that picks the bolt, the side
// of the dodge, the dodge's length and the shoot-back.
#include "game/characters/tests/charfight_fixture.h"

#include "game/characters/CharContexts.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/Dodge.h"
#include "game/gameplay/Bolts.h"
#include "game/gameplay/CharAbilityGameplaySeams.h"
#include "game/gizmos/WareTote.h"
#include "game/maths/controlyaw.h"

#include <gtest/gtest.h>

namespace charfight_test {
namespace {

using charleap_test::kAnimLength;
using charleap_test::kRollFire;

// A distinct id for the plain shoot anim, so that the checks can tell an ordinary shot from
// kRollFire, the shot out of a combat roll.
constexpr int16_t kShootAnim = 2;

// The tests drive Dodge_Watch one frame at a time and read the outcome from the dodger:
// blockObject holds the bolt it picked, ctx holds the state, anim, timer and target.
class DodgeTest : public CharFightFixture {
protected:
    void SetUp() override {
        // A fatal failure in the base set-up returns here, before data is touched.
        ASSERT_NO_FATAL_FAILURE(CharFightFixture::SetUp());
        // With both types at -1 the character has no bolt to fire, so a shoot-back can only happen
        // in a case that sets boltType itself.
        data.boltType = data.defaultBoltType = -1;
    }
    void TearDown() override {
        CharAbilityGameplaySeamsResetForTests();
        CharFightFixture::TearDown();
    }
    // The player dodger at the origin (run 4, walk 2) with both dodge anims.
    GameObject& Dodger() {
        Give({kDodgeAnimLeft, kDodgeAnimRight});
        GameObject& d = PlacePlayer(0, 0, 0.0f, 0.0f);
        d.shootAnim = kShootAnim;
        return d;
    }
    // A live bolt of the owner at x (z 5) flying at -z toward the origin,
    // at speed 20 for 2 seconds (a threat within half its speed: 10).
    Bolt& Shot(GameObject* owner, float x, int32_t slot = 0) {
        // The slot is overwritten whole, so a second shot into the same slot replaces the first.
        // Two bolts at once need two slot numbers.
        Bolt& b = Bolt_Pool[slot];
        b = Bolt{};
        b.live = 1;
        b.owner = owner;
        b.position = {x, 0.5f, 5.0f};
        // From z 5 at 20 a second the bolt reaches the origin after 0.25 s, well before its end
        // time of 2.
        b.velocity = {0.0f, 0.0f, -20.0f};
        b.speed = 20.0f;
        b.endTime = 2.0f;
        return b;
    }
    // The anim selection has started the dodge anim.
    static void ShowAnim(GameObject& c) { c.anim.currentAnim = c.ctx.ctxAnim; }
};

// The offsets sit on either side of two limits. For the mark, 0.37 is inside and 0.9 outside; for
// being found at all, 0.9 is inside and 1.1 outside.
TEST_F(DodgeTest, TheQueryTakesTheNearestBoltOnCourseAndMarksDeadCentreHits) {
    GameObject& d = Dodger();
    GameObject& enemy = Place(1, 0.0f, 6.0f);
    GameObject& ally = PlacePlayer(2, 1, 3.0f, 3.0f);
    const struct {
        const char* what;
        GameObject* owner;
        float x;
        int32_t ignorePlayers;
        bool found;
        bool centre;
    } cases[] = {
        {"dead centre", &enemy, 0.0f, 1, true, true},
        {"within 0.75 x the radius", &enemy, 0.37f, 1, true, true},
        {"off centre, within the height", &enemy, 0.9f, 1, true, false},
        {"wide of the height", &enemy, 1.1f, 1, false, false},
        {"a player's, ignored", &ally, 0.0f, 1, false, false},
        {"a player's, asked for", &ally, 0.0f, 0, true, true},
        {"its own", &d, 0.0f, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DartsResetForTests();
        // Cleared by hand so that a mark read below can only come from this query.
        d.followFlags = 0;
        // Slot 2 makes the query look past the empty slots in front of it.
        Bolt& b = Shot(c.owner, c.x, 2);
        EXPECT_EQ(Bolt_FindThreat(&d, c.ignorePlayers, 1), c.found ? &b : nullptr);
        EXPECT_EQ((d.followFlags & kCharFollowDirectHit) != 0, c.centre);
    }
    // The nearer of two; without the mark asked for, no mark.
    DartsResetForTests();
    d.followFlags = 0;
    // The farther bolt takes the lower slot, so a query that simply returned the first live bolt
    // would fail here.
    Shot(&enemy, 0.0f, 0).position.z = 8.0f;
    Bolt& near = Shot(&enemy, 0.0f, 1);
    EXPECT_EQ(Bolt_FindThreat(&d, 1, 0), &near);
    EXPECT_EQ(d.followFlags & kCharFollowDirectHit, 0u);
    // An inactive player's bolt counts as any other.
    DartsResetForTests();
    // The same ignoring query found nothing for this player's bolt in the table above; clearing
    // the active flag is what makes it count.
    ally.charFlags &= ~kCharFlagActive;
    Bolt& inactive = Shot(&ally, 0.0f);  // shot before the query asks
    EXPECT_EQ(Bolt_FindThreat(&d, 1, 1), &inactive);
}

// Watching and dodging are separate results. A standing character that does not press still gets
// the bolt in blockObject, but no dodge starts.
TEST_F(DodgeTest, OnlyAStandingOrWalkingPlayerOnTheGroundDodgesAnotherThanAPlayersBolt) {
    enum { kFree, kShoot, kRollShot, kBlock, kAI, kAir, kPlayerShot };
    // The stick limit is the midpoint of walk 2 and run 4, (2 + 4) / 2 = 3: a stick of 3.0 still
    // dodges, 3.5 does not even watch.
    const struct {
        const char* what;
        int32_t setting;
        float stick;
        uint32_t pressed;
        bool watched;
        bool dodges;
    } cases[] = {
        {"standing, pressed", kFree, 0.0f, kPadInputAction, true, true},
        {"standing, not pressed", kFree, 0.0f, 0, true, false},
        {"at the midpoint of walk and run", kFree, 3.0f, kPadInputAction, true, true},
        {"running", kFree, 3.5f, kPadInputAction, false, false},
        {"shooting", kShoot, 0.0f, kPadInputAction, true, true},
        {"firing out of a combat roll", kRollShot, 0.0f, kPadInputAction, false, false},
        {"blocking", kBlock, 0.0f, kPadInputAction, false, false},
        {"an AI character", kAI, 0.0f, kPadInputAction, false, false},
        {"in the air", kAir, 0.0f, kPadInputAction, false, false},
        {"a player's bolt", kPlayerShot, 0.0f, kPadInputAction, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DartsResetForTests();
        // The dodger is placed again for each case because the settings below change its context,
        // flags and ground state.
        GameObject& d = Dodger();
        GameObject& shooter =
            c.setting == kPlayerShot ? PlacePlayer(1, 1, 0.0f, 6.0f) : Place(1, 0.0f, 6.0f);
        // At 0.45 the bolt is off dead centre, so its path decides the side and the expected anim
        // does not depend on an earlier dodge.
        const Bolt& b = Shot(&shooter, 0.45f);
        pad.stickMag = c.stick;
        if (c.setting == kShoot || c.setting == kRollShot) {
            // Both shooting cases share this context. The anim alone separates an ordinary shot,
            // which may be broken off by a dodge, from the shot out of a roll, which may not.
            d.ctx.contextId = int16_t(CharContextId_Shoot);
            d.ctx.ctxAnim = c.setting == kRollShot ? int16_t(kRollFire) : kShootAnim;
        }
        if (c.setting == kBlock)
            d.ctx.contextId = int16_t(CharContextId_Block);
        if (c.setting == kAI)
            d.charFlags &= ~kCharFlagPlayerControlled;
        if (c.setting == kAir)
            d.onGround = 0;
        Dodge_Watch(&d, c.pressed);
        EXPECT_EQ(d.blockObject, c.watched ? &b : nullptr);
        EXPECT_EQ(In(d, CharContextId_Dodge), c.dodges);
        if (!c.dodges)
            continue;
        EXPECT_EQ(d.ctx.ctxAnim, kDodgeAnimLeft);  // the bolt passes on its +x side
        // The timer starts at the full length of the anim and has not been stepped in the starting
        // frame.
        EXPECT_FLOAT_EQ(d.ctx.ctxTimer, kAnimLength);
        EXPECT_EQ(d.ctx.ctxTarget, &shooter);
        EXPECT_EQ(d.anim.currentAnim, -1);  // the anim selection starts the dodge
        EXPECT_EQ(d.ctx.rollFollowUp, 0);
    }
}

TEST_F(DodgeTest, TheDodgeGoesAwayFromThePathAndDeadCentreBoltsAlternateSides) {
    // The last two cases both end in the right-hand anim, which plain alternation could not give,
    // so the side must come from the path.
    const struct {
        const char* what;
        float x;         // the bolt's path
        QoVec velocity;  // the bolt's velocity
        int16_t anim;
    } cases[] = {
        {"path on its +x side", 0.45f, {0.0f, 0.0f, -10.0f}, kDodgeAnimLeft},
        {"path on its -x side", -0.45f, {0.0f, 0.0f, -10.0f}, kDodgeAnimRight},
        // Coming from -x along +x and passing on its -z side: facing the
        // shooter (at -x), its right is +z.
        {"from the side, passing behind", 0.0f, {10.0f, 0.0f, 0.0f}, kDodgeAnimRight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DartsResetForTests();
        GameObject& d = Dodger();
        Bolt& b = Shot(&Place(1, 0.0f, 6.0f), c.x);
        // A sideways velocity marks the third case. Its bolt starts at x -5 and z -0.45 and passes
        // 0.45 behind the dodger; the x of the table plays no part.
        if (c.velocity.x != 0.0f)
            b.position = {-5.0f, 0.5f, -0.45f};
        b.velocity = c.velocity;
        Dodge_Watch(&d, kPadInputAction);
        EXPECT_EQ(d.ctx.ctxAnim, c.anim);
        EXPECT_EQ(d.lastDodgeAnim, c.anim);
    }
    // Dead centre: left, right, left, whatever side the path would give.
    DartsResetForTests();
    GameObject& d = Dodger();
    // By its path, on the -x side, this bolt would ask for a dodge to the right. The first
    // expected anim is left, so the dead-centre rule has to win.
    Shot(&Place(1, 0.0f, 6.0f), -0.1f);
    for (int16_t want : {kDodgeAnimLeft, kDodgeAnimRight, kDodgeAnimLeft}) {
        // Dodge_Watch steps a dodge that is already running, so the state must be left before the
        // next call can start a new one.
        leap::Leave(&d);
        d.followFlags = 0;  // the frame reset clears the mark
        Dodge_Watch(&d, kPadInputAction);
        EXPECT_EQ(d.ctx.ctxAnim, want);
    }
}

TEST_F(DodgeTest, AModelWithoutTheSidesAnimDoesNotDodgeThatBolt) {
    // Only the left anim is given, while the bolt below passes on the -x side and needs the right
    // one.
    Give({kDodgeAnimLeft});
    GameObject& d = PlacePlayer(0, 0, 0.0f, 0.0f);
    Shot(&Place(1, 0.0f, 6.0f), -0.45f);  // asks for "right"
    Dodge_Watch(&d, kPadInputAction);
    EXPECT_FALSE(In(d, CharContextId_Dodge));
    // The chosen side is stored even though the missing anim stops the dodge.
    EXPECT_EQ(d.lastDodgeAnim, kDodgeAnimRight);
    // Without a bolt nothing starts.
    d.blockObject = nullptr;
    // Dodge_Start works on the bolt that Dodge_Watch left in blockObject; called directly with
    // none, it must leave the state alone.
    Dodge_Start(&d);
    EXPECT_FALSE(In(d, CharContextId_Dodge));
}

// Shooting back needs three things together: a second press during the dodge, a type with a bolt
// and a carried item. The last three cases each take one away.
TEST_F(DodgeTest, TheDodgeLastsItsAnimOnScreenAndEndsFacingTheShooterOrShootingBack) {
    CarriedItem weapon = {};
    const struct {
        const char* what;
        bool pressAgain;
        bool canShoot;
        bool holds;
        bool shoots;
    } cases[] = {
        {"pressed again, armed", true, true, true, true},
        {"not pressed again", false, true, true, false},
        {"a type without a bolt", true, false, true, false},
        {"holding nothing", true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DartsResetForTests();
        CharAbilityGameplaySeamsResetForTests();
        GameObject& d = Dodger();
        // The shooter stands at x 3 while its bolt flies along x 0.45, so the final heading shows
        // whether the dodger faces the shooter or the bolt's path.
        GameObject& shooter = Place(1, 3.0f, 6.0f);
        Shot(&shooter, 0.45f);
        data.boltType = c.canShoot ? 4 : -1;
        d.carryCurrent = c.holds ? &weapon : nullptr;
        Dodge_Watch(&d, kPadInputAction);
        ASSERT_TRUE(In(d, CharContextId_Dodge));
        // Off screen the timer stands.
        Dodge_Watch(&d, 0);
        EXPECT_FLOAT_EQ(d.ctx.ctxTimer, kAnimLength);
        ShowAnim(d);
        // Three different non-zero speeds show that the end of the dodge stops x and z but leaves
        // the vertical speed alone.
        d.vel = {1.0f, 2.0f, 3.0f};
        int32_t frames = 0;
        // The limit of 100 frames turns a dodge that never ends into a failed check instead of a
        // hang.
        while (In(d, CharContextId_Dodge) && frames < 100) {
            // The second press lasts a single frame in mid-dodge, so it has to be remembered until
            // the dodge ends.
            Dodge_Watch(&d, c.pressAgain && frames == 3 ? uint32_t(kPadInputAction) : 0u);
            ++frames;
        }
        EXPECT_GE(frames, 9);  // 0.3 s at 30 frames a second, give or take the rounding
        EXPECT_LE(frames, 10);
        EXPECT_EQ(d.ctx.contextId, c.shoots ? CharContextId_Shoot : kCharContextNone);
        EXPECT_EQ(d.vel.x, 0.0f);
        EXPECT_EQ(d.vel.y, 2.0f);
        EXPECT_EQ(d.vel.z, 0.0f);
        const uint16_t toShooter = YawOfDirection(3.0f, 6.0f);
        EXPECT_EQ(d.targetHeading, toShooter);
        EXPECT_EQ(d.heading, toShooter);
        EXPECT_EQ(d.heading2, toShooter);
        EXPECT_EQ(d.shotsStarted, c.shoots ? 1 : 0);
        if (c.shoots) {
            // The shoot-back starts like an ordinary shot: its own anim, a full timer, and no
            // current anim, so that the anim selection starts it.
            EXPECT_EQ(d.ctx.ctxAnim, kShootAnim);
            EXPECT_FLOAT_EQ(d.shootTimer, kAnimLength);
            EXPECT_EQ(d.anim.currentAnim, -1);
        }
    }
}

}  // namespace
}  // namespace charfight_test
