// The balloon: starting to hang (kind, anim, locator, the level's balloon
// special), the lift, letting go, and the balloon flying off as a part.
#include "game/characters/Balloon.h"

#include "davade/qo3d/qoscene.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/tests/abilitymoves_fixture.h"
#include "game/flow/ThrownParts.h"
#include "game/flow/gameflow.h"
#include "game/progress/GameplayLookups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace abilitymoves_test {
namespace {

// Sizes the fixture's specials array. The balloon ids and the stray 250 below index that array
// directly, so they must stay under this value.
constexpr int32_t kSpecials = 254;
// The named locators: the balloon's is the fourth.
const char* const kLocatorNames[] = {"left_hand", "right_hand", "head", "right_backpack"};
// Indexes both kLocatorNames and the type's locatorTable; the two must stay in step for the name
// lookup to reach the right entry.
constexpr int32_t kBackpackName = 3;

// Gives the character a level whose specials can be switched on one by one, a type that maps just
// the backpack name, and a backpack locator with a known place and turn. Tests change these parts
// and then call the balloon functions on ch.
class BalloonTest : public AbilityMovesFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(AbilityMovesFixture::SetUp());
        // The name list is global and only its pointer and count are set here; a test may lower
        // the count to hide the last name.
        LocatorName_Names = kLocatorNames;
        LocatorName_NameCount = 4;
        // 255 means the type has no locator for that name. Clearing the table first leaves the
        // backpack as the only mapped name.
        for (uint8_t& l : data.locatorTable)
            l = 255;
        data.locatorTable[kBackpackName] = kLocatorOnModel;
        for (QoSceneInstance& i : instances)
            i.sphereRadius = 0.3f;
        // The subtraction picks the instance, so the three ids must lie within three consecutive
        // values starting at kBalloonSpecialFirst.
        for (int32_t i : {kBalloonSpecialFirst, kBalloonSpecialSecond, kBalloonSpecialThird})
            specials[i].handle.instance = &instances[i - kBalloonSpecialFirst];  // live specials
        world.specials = specials;
        world.specialCount = kSpecials;
        WorldInfo_Current = &world;
        ch.idleAnim = kAnimIdle;
        // An arbitrary value that the release test looks for again as the flying part's ownerKey.
        ch.trailSlot = 0x1234;
        // The backpack points its z along the world's x, at (1, 2, 3).
        QoMtx& m = ch.locators[kLocatorOnModel];
        // Row 2 is the locator's z axis, here (1, 0, 0), and row 3 its position. The turn differs
        // from identity so a test can tell whether a part copied it.
        m = {};
        m.m[0][2] = -1.0f;
        m.m[1][1] = 1.0f;
        m.m[2][0] = 1.0f;
        m.m[3][0] = 1.0f;
        m.m[3][1] = 2.0f;
        m.m[3][2] = 3.0f;
        m.m[3][3] = 1.0f;
    }
    // The lookups, the part pool and the clock are globals that would carry over into the next
    // test, so they are reset before the base fixture goes.
    void TearDown() override {
        GameplayLookupsResetForTests();
        FlyingPartsResetForTests();
        GameTime = 0.0f;
        AbilityMovesFixture::TearDown();
    }
    // The level has exactly these balloon specials.
    void Specials(std::initializer_list<int32_t> present) {
        // Clearing first makes a call replace the earlier set, so a loop over cases can call this
        // repeatedly.
        for (WorldSpecial& s : specials)
            s.present = 0;
        for (int32_t i : present)
            specials[i].present = 1;
    }
    // Gives null when the pool has no live part, and a second live part clears the pointer again;
    // callers therefore assert the result before using it.
    static FlyingPart* OnlyPart() {
        FlyingPart* found = nullptr;
        for (FlyingPart& p : FlyingParts_Pool)
            if (p.state & kFlyingPartLive)
                found = found ? nullptr : &p;
        return found;
    }

    WorldInfo world{};
    WorldSpecial specials[kSpecials] = {};
    QoSceneInstance instances[3] = {};
};

// Whatever kind is passed, the context ends up as kBalloonHeld. The phase is set to 5 before each
// start so that a value left from the last pass cannot be mistaken for kBalloonNoLift.
TEST_F(BalloonTest, StartingHangsHeldWhateverKindIsGiven) {
    Specials({kBalloonSpecialFirst});
    for (uint8_t kind : {0, 1, 2, 7}) {
        ch.actionPhase = 5.0f;
        Balloon_Start(&ch, kind);
        ASSERT_TRUE(In(CharContextId_Ballooning)) << int(kind);
        EXPECT_EQ(ch.ctx.ctxKind, kBalloonHeld) << int(kind);
        EXPECT_EQ(ch.actionPhase, kBalloonNoLift) << int(kind);
        EXPECT_EQ(ch.ctx.ctxDuration, 1.0f) << int(kind);
        EXPECT_EQ(ch.actionCount, kLocatorOnModel) << int(kind);
        // The model has no hanging anim: the idle anim stands in.
        EXPECT_EQ(ch.ctx.ctxAnim, kAnimIdle) << int(kind);
    }
    // With the hanging anim now on the model, the same start picks it over the idle one.
    Give({kAnimBallooning});
    Balloon_Start(&ch, 1);
    EXPECT_EQ(ch.ctx.ctxAnim, kAnimBallooning);
}

// The search takes the balloon ids in the order first, second, third. Special 250 is present in
// the last case but is no balloon, so the result stays -1.
TEST_F(BalloonTest, TheFirstBalloonSpecialTheLevelHasDrawsIt) {
    const struct {
        std::initializer_list<int32_t> present;
        int16_t chosen;
    } cases[] = {
        {{}, -1},
        {{kBalloonSpecialThird}, kBalloonSpecialThird},
        {{kBalloonSpecialSecond, kBalloonSpecialThird}, kBalloonSpecialSecond},
        {{kBalloonSpecialFirst, kBalloonSpecialSecond, kBalloonSpecialThird}, kBalloonSpecialFirst},
        {{250}, -1},
    };
    for (const auto& c : cases) {
        Specials(c.present);
        Balloon_Start(&ch, 1);
        EXPECT_EQ(ch.actionBalloon, c.chosen) << c.chosen;
    }
    WorldInfo_Current = nullptr;  // no level: no balloon
    Balloon_Start(&ch, 1);
    EXPECT_EQ(ch.actionBalloon, -1);
}

// The slot is found in two steps: the name gives an index in the name list, and that index gives
// the slot in the type's table. A count of 3 hides the fourth name, so the first step fails even
// though the table entry is valid.
TEST_F(BalloonTest, TheLocatorSlotComesThroughTheTypesNamedLocators) {
    const struct {
        const char* name;
        int32_t nameCount;  // of the locator-name list
        uint8_t mapped;
        uint8_t slot;
    } cases[] = {
        {"mapped", 4, kLocatorOnModel, kLocatorOnModel},
        {"the type maps it nowhere", 4, 255, kBalloonNoLocator},
        {"the name is unknown", 3, kLocatorOnModel, kBalloonNoLocator},
    };
    for (const auto& c : cases) {
        LocatorName_NameCount = c.nameCount;
        data.locatorTable[kBackpackName] = c.mapped;
        Balloon_Start(&ch, 1);
        EXPECT_EQ(ch.actionCount, c.slot) << c.name;
    }
}

TEST_F(BalloonTest, TheLiftIsTakenOnlyWhileBallooning) {
    ch.actionPhase = 0.5f;
    Balloon_SetLift(&ch, 4.0f);
    EXPECT_EQ(ch.actionPhase, 0.5f);
    Balloon_Start(&ch, 1);
    Balloon_SetLift(&ch, 4.0f);
    EXPECT_EQ(ch.actionPhase, 4.0f);
}

TEST_F(BalloonTest, ALetGoBalloonShrinksAwayInHalfASecond) {
    Balloon_Start(&ch, 1);
    GameFrameTime = 0.1f;
    Balloon_Update(&ch, 0.1f);  // still held
    EXPECT_EQ(ch.ctx.ctxDuration, 1.0f);
    // Nothing shrinks while held; changing the kind by hand is what starts the countdown.
    ch.ctx.ctxKind = kBalloonLetGo;
    int32_t frames = 0;
    // The limit of 20 keeps a state that never ends from hanging the test. The duration drops by
    // twice the step: 1.0, 0.78, 0.56, 0.34, 0.12, then below 0 on the fifth call.
    while (In(CharContextId_Ballooning) && frames < 20) {
        Balloon_Update(&ch, 0.11f);
        ++frames;
    }
    EXPECT_EQ(frames, 5);  // 1.0 - 5 x 0.22 is the first value at or below 0
    EXPECT_EQ(ch.ctx.contextId, kCharContextNone);
}

// Covers what a release hands to the part pool: the special's model and radius, the locator's
// position, a velocity along the locator's z, and a starting spin taken from the game clock.
TEST_F(BalloonTest, AReleasedBalloonFliesOffAsAPartFromTheLocator) {
    const struct {
        int16_t special;
        float clock;
        uint16_t spin;
        int32_t rate;
    } cases[] = {
        // 0.1 of the 0.4 s pulse: a quarter turn.
        {kBalloonSpecialFirst, 8.1f, 0x4000, kBalloonSpinFirst},
        {kBalloonSpecialSecond, 8.1f, 0, 0},
        // 1.5 of the 3 s pulse: half a turn.
        {kBalloonSpecialThird, 7.5f, 0x8000, kBalloonSpinThird},
    };
    for (const auto& c : cases) {
        // Empties the pool for each case, since OnlyPart would otherwise also meet the part of the
        // case before.
        FlyingPartsResetForTests();
        Specials({c.special});
        GameTime = c.clock;
        Balloon_Start(&ch, 1);
        EXPECT_EQ(Balloon_Release(&ch), 1) << c.special;
        EXPECT_EQ(ch.ctx.contextId, kCharContextNone) << c.special;
        const FlyingPart* part = OnlyPart();
        ASSERT_NE(part, nullptr) << c.special;
        EXPECT_EQ(part->special, c.special);
        ASSERT_NE(part->model, nullptr);  // the pool draws the balloon's special
        EXPECT_EQ(part->modelHandle.instance, specials[c.special].handle.instance);
        const QoVec at = Parts_Position(part);
        EXPECT_EQ(at.x, 1.0f);
        EXPECT_EQ(at.y, 2.0f);
        EXPECT_EQ(at.z, 3.0f);
        // The locator has 0 in this cell, so 1 shows that an unturned matrix was used.
        EXPECT_EQ(part->matrix.m[0][0], 1.0f);  // the locator's turn is not taken
        // The locator's z points along world x, so the whole speed appears in x.
        EXPECT_NEAR(part->velocity.x, kBalloonPartSpeed, 1e-6f);
        EXPECT_NEAR(part->velocity.z, 0.0f, 1e-6f);
        EXPECT_EQ(part->gravity, 0.0f);  // it floats
        EXPECT_EQ(part->radius, 0.3f);   // the special's bounding sphere
        EXPECT_EQ(part->flagsA, kBalloonPartFlags);
        EXPECT_EQ(part->blend, kBalloonPartBlend);
        EXPECT_EQ(part->owner, &ch);
        EXPECT_EQ(part->update, Parts_HitCharacters);
        EXPECT_EQ(part->callbacks.perFrame, Parts_RunGameUpdate);
        EXPECT_EQ(part->age, GameFrameTime);
        EXPECT_EQ(part->ownerKey, 0x1234u);
        // The angle comes from a float remainder of the clock, hence the small tolerance in 16-bit
        // angle units.
        EXPECT_NEAR(part->spinAngle, c.spin, 8) << c.special;
        EXPECT_EQ(part->spinRate, c.rate) << c.special;
    }
}

TEST_F(BalloonTest, AFlownOffBalloonFloatsAwayOnThePool) {
    Specials({kBalloonSpecialSecond});
    Balloon_Start(&ch, 1);
    ASSERT_EQ(Balloon_Release(&ch), 1);
    FlyingPart* part = OnlyPart();
    ASSERT_NE(part, nullptr);
    // Thirty steps of 1/30 s make one second, so the distance travelled equals the speed.
    for (int32_t frame = 0; frame < 30; ++frame)
        Parts_Update(1.0f / 30.0f);
    ASSERT_TRUE(part->state & kFlyingPartLive);
    const QoVec at = Parts_Position(part);
    EXPECT_NEAR(at.x, 1.0f + kBalloonPartSpeed, 1e-4f);  // a second along the locator's z
    EXPECT_NEAR(at.y, 2.0f, 1e-6f);                      // neither falling nor rising
    EXPECT_NEAR(at.z, 3.0f, 1e-6f);
}

// The return value tells whether a ballooning state was ended, not whether a part was launched: it
// is 0 only in the first case, and 1 with an empty pool in the others.
TEST_F(BalloonTest, NothingFliesWithoutTheBalloonOrItsLocatorOrWhenNotBallooning) {
    // Not ballooning.
    Specials({kBalloonSpecialFirst});
    EXPECT_EQ(Balloon_Release(&ch), 0);
    EXPECT_EQ(Parts_CountLive(), 0);
    // No balloon special in the level: the state still ends.
    Specials({});
    Balloon_Start(&ch, 1);
    EXPECT_EQ(Balloon_Release(&ch), 1);
    EXPECT_FALSE(In(CharContextId_Ballooning));
    EXPECT_EQ(Parts_CountLive(), 0);
    // A locator the model lacks, or none.
    Specials({kBalloonSpecialFirst});
    // The first value names a slot the model does not have, the second maps the name to nothing;
    // both must end the state without a part.
    for (uint8_t mapped : {uint8_t(kLocatorOffModel), uint8_t(255)}) {
        data.locatorTable[kBackpackName] = mapped;
        Balloon_Start(&ch, 1);
        EXPECT_EQ(Balloon_Release(&ch), 1);
        EXPECT_EQ(Parts_CountLive(), 0) << int(mapped);
    }
}

}  // namespace
}  // namespace abilitymoves_test
