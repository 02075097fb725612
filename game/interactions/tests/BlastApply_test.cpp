// Applying a blast: which characters in its reach it damages (one a call,
// each once), who it pushes, and the blow-up objects it strikes when no
// character was damaged.
#include "game/interactions/BlastApply.h"

#include "game/characters/CharHits.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/tests/blowup_world.h"
#include "game/levels/BlastRing.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Fixture with three live characters in an array of its own, which replaces the global one during
// a test. A test moves the characters it needs near the origin, makes a record and calls
// Blast_Apply itself, so each call plays the part of one frame while the test leaves the age
// alone.
class BlastApplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        BlastRingResetForTests();
        CharHitsResetForTests();
        GameRandom_Reset();
        chars.reset(new GameObject[3]());
        for (int32_t i = 0; i < 3; ++i) {
            GameObject& c = chars[i];
            // Hit reads the damage mask by array position, so a character's index and its position
            // must agree.
            c.index = i;
            c.playerIndex = -1;
            c.charFlags = kCharFlagInUse | kCharFlagActive;
            c.health = 5;
            Place(c, {10.0f + float(i), 0.0f, 0.0f});  // out of reach
        }
        // The old pointer and count are kept as a pair: chars is freed with the fixture, and the
        // globals must not point into it afterwards.
        savedObjects = GameObjects;
        savedCount = NumGameObjects;
        GameObjects = chars.get();
        NumGameObjects = 3;
    }
    void TearDown() override {
        GameObjects = savedObjects;
        NumGameObjects = savedCount;
        BlastRingResetForTests();
        CharHitsResetForTests();
        GameRandom_Reset();
    }
    // Sets position, size and box together so that they agree. A centre of (1, 0, 0) gives feet at
    // y -0.5 and a box from 0.7 to 1.3 in x.
    static void Place(GameObject& c, const QoVec& centre) {
        c.centre = centre;
        c.pos = {centre.x, centre.y - 0.5f, centre.z};
        c.radius = 0.3f;
        c.halfHeight = 0.5f;
        c.boxMin = {centre.x - 0.3f, centre.y - 0.5f, centre.z - 0.3f};
        c.boxMax = {centre.x + 0.3f, centre.y + 0.5f, centre.z + 0.3f};
    }
    // A blast at the origin half way through its duration: reach 2 of 4.
    BlastRecord* Blast(uint32_t flags, GameObject* owner = nullptr) {
        const QoVec at = {};
        BlastRecord* b = Blasts_Add(&at, 4.0f, 1.0f, owner, -1, flags, -1);
        // Age over duration is 0.5 / 1.0, and that share of the radius 4.0 is the reach of 2.0. A
        // character at distance 1 is inside it, the ones left at 10 to 12 are not.
        b->age = 0.5f;
        return b;
    }
    // Bit i of work[0] marks character i as damaged, so a mask of 3 means characters 0 and 1. The
    // bits last from call to call, which is how a repeat hit is noticed.
    static bool Hit(const BlastRecord* b, int32_t i) { return (b->work[0] >> i) & 1; }

    std::unique_ptr<GameObject[]> chars;
    GameObject* savedObjects = nullptr;
    int32_t savedCount = 0;
};

TEST_F(BlastApplyTest, OneCharacterIsDamagedACallEachOnlyOnce) {
    Place(chars[0], {1.0f, 0.0f, 0.0f});
    Place(chars[1], {0.0f, 0.0f, 1.0f});
    BlastRecord* b = Blast(kBlastDamages);
    Blast_Apply(b);
    EXPECT_TRUE(Hit(b, 0));
    EXPECT_FALSE(Hit(b, 1)) << "the first in array order only";
    Blast_Apply(b);
    EXPECT_TRUE(Hit(b, 1)) << "the next frame";
    EXPECT_FALSE(Hit(b, 2)) << "out of reach";
    const uint32_t mask = b->work[0];
    Blast_Apply(b);
    // Characters 0 and 1 are still in reach here, so an unchanged mask shows that their bits keep
    // them out.
    EXPECT_EQ(b->work[0], mask) << "nobody twice";
}

// A blast nobody owns (a blow-up's) hands on no hit-type bits of its own:
// the hit lands and takes the character's hit point.
TEST_F(BlastApplyTest, ABlastWithoutAnOwnerHurtsTheCharacterItReaches) {
    Place(chars[0], {1.0f, 0.0f, 0.0f});
    BlastRecord* b = Blast(kBlastDamages);
    Blast_Apply(b);
    EXPECT_TRUE(Hit(b, 0));
    EXPECT_EQ(chars[0].health, 4);
    EXPECT_EQ(b->work16, 1) << "the hit landed";
}

TEST_F(BlastApplyTest, AKnockBackPushesTheOwnerButNeverDamagesIt) {
    Place(chars[0], {1.0f, 0.0f, 0.0f});
    BlastRecord* b = Blast(kBlastDamages | kBlastKnocksBack, &chars[0]);
    Blast_Apply(b);
    EXPECT_FALSE(Hit(b, 0));
    // The character stands on the x axis, so the push away from the origin is all in x.
    EXPECT_FLOAT_EQ(chars[0].knockBack.x, 2.0f);
    EXPECT_FLOAT_EQ(chars[0].knockBack.z, 0.0f);
}

TEST_F(BlastApplyTest, ACharacterAtTheCentreIsPushedSomewayAtFullSpeed) {
    Place(chars[0], {0.0f, 0.0f, 0.0f});
    BlastRecord* b = Blast(kBlastKnocksBack);
    Blast_Apply(b);
    const QoVec& k = chars[0].knockBack;
    // At distance 0 there is no direction away from the blast, so only the length of the push is
    // checked, not its x and z.
    EXPECT_NEAR(std::sqrt(k.x * k.x + k.z * k.z), 2.0f, 1e-4f);
    EXPECT_FALSE(Hit(b, 0)) << "no damage flag";
}

TEST_F(BlastApplyTest, CharactersAsideTheBlastStrikesTheBlowUpsInItsReach) {
    BlowUpTestWorld blowUps;
    BlowUp* inReach = blowUps.Add({1.0f, 0.0f, 0.0f});
    BlowUp* beyond = blowUps.Add({5.0f, 0.0f, 0.0f});
    BlowUp* ignores = blowUps.Add({0.0f, 1.0f, 0.0f}, kBlowUpIgnoreExplosion);
    Blast_Apply(Blast(kBlastStrikesBlowUps));
    EXPECT_TRUE(inReach->IsBlownUp());
    EXPECT_FALSE(beyond->IsBlownUp());
    // A new record is used with inReach already blown up, so that object can't be what keeps the
    // blast from the flagged one.
    Blast_Apply(Blast(kBlastStrikesBlowUps));
    EXPECT_FALSE(ignores->IsBlownUp()) << "an explosion (hit type 2) passes it by";
    // A damaged character keeps the objects out of that call.
    BlowUp* next = blowUps.Add({-1.0f, 0.0f, 0.0f});
    // Character 0 comes into reach only now; the blasts above had no character near them.
    Place(chars[0], {0.0f, 0.0f, 1.0f});
    BlastRecord* both = Blast(kBlastDamages | kBlastStrikesBlowUps);
    Blast_Apply(both);
    EXPECT_TRUE(Hit(both, 0));
    EXPECT_FALSE(next->IsBlownUp());
    // Character 0 already has its bit, so this call damages nobody and goes on to the objects.
    Blast_Apply(both);
    EXPECT_TRUE(next->IsBlownUp());
}

TEST_F(BlastApplyTest, NoCharactersAndNoDurationApplyNothing) {
    Place(chars[0], {1.0f, 0.0f, 0.0f});
    // The no-characters flag has to win over both the damage and the push flag set beside it.
    BlastRecord* b = Blast(kBlastDamages | kBlastKnocksBack | kBlastNoCharacters);
    Blast_Apply(b);
    EXPECT_FALSE(Hit(b, 0));
    EXPECT_FLOAT_EQ(chars[0].knockBack.x, 0.0f);
    BlastRecord* none = Blast(kBlastDamages);
    none->duration = 0.0f;
    Blast_Apply(none);
    EXPECT_FALSE(Hit(none, 0));
    // Nothing is checked after this call; a null record just has to come back without a crash.
    Blast_Apply(nullptr);
}

}  // namespace
