// The contact pass and its rules on characters of a level built in code:
// two characters touch when they stand closer than their two radii (0.5
// each) with overlapping boxes.
#include "game/characters/CharContactPass.h"

#include "game/characters/CharContacts.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharHits.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/tickkit.h"
#include "game/creatures/AttackFlags.h"
#include "game/gizmokinds/HitGizmoSeams.h"
#include "game/gizmokinds/magic/MagicPush.h"
#include "game/interactions/InteractionSeams.h"
#include "game/levels/BlastRing.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The first two are bits of a type's abilities, the kF1 pair are bits of flagWords[0], and the
// last is a bit of the area's flags. A wrong bit here could let a case that expects no effect pass
// without testing anything.
constexpr uint32_t kAbilityCanTakeOver = 1u << 6;
constexpr uint32_t kAbilityCanFlatten = 1u << 12;
constexpr uint32_t kF1DragBomb = 1u << 3;
constexpr uint32_t kF1ExplodeOnImpact = 1u << 7;
constexpr uint32_t kAreaNoCharacterCollision = 1u << 7;

// Holds the arguments of the latest hit only, with a running count of all of them. A test
// therefore checks the count before it trusts the other fields.
struct ContactHitCall {
    int32_t calls;
    GameObject* attacker;
    GameObject* victim;
    float damage;
    uint32_t flags;
};
ContactHitCall g_hit;

// Takes the place of the hit hook and only records the call, so the victim loses nothing and stays
// in play for a second pass. The right-hand side is built in full before the assignment, so the
// old count is still there to add to.
int32_t ContactPassTest_hit(GameObject* attacker, GameObject* victim, float damage, uint32_t flags,
                            int32_t, int32_t) {
    g_hit = {g_hit.calls + 1, attacker, victim, damage, flags};
    return 1;
}

// Tests either run the whole pass over the kit's world or call the pair callback directly on a and
// b. The second way skips the choice of who takes part, so it tests the rules of a pair alone.
class CharContactPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The record is a global, so hits counted in an earlier test would otherwise show up in
        // this one.
        g_hit = {};
        Chars_ContactHit = ContactPassTest_hit;
        HitGizmoSeamsResetForTests();
        Blasts_Clear();
        kit.data.runSpeed = 4.0f;
        // This copies the type but not the data it points to. Unless gameData is redirected to
        // otherData, edits to otherData would never reach a character of this type.
        other = kit.type;
        other.gameData = &otherData;
        otherData = kit.data;
    }
    void TearDown() override {
        CharContactPassResetForTests();
        InteractionSeamsResetForTests();
        CharDeathsResetForTests();
        HitGizmoSeamsResetForTests();
        Blasts_Clear();
    }

    // A creature at (x, 0, z) that has been in the level for a while, with
    // its box and a resting velocity.
    GameObject* At(int32_t index, float x, float z) {
        GameObject* c = kit.Creature(index, x, z);
        // Has to be well above the 1 that the tests below use for a freshly spawned character, or
        // the pass would leave this one out.
        c->framesSinceEvent = 255;
        // -1 means no scene body. Tests that need one put a body number here.
        c->linkedBody = -1;
        c->halfHeight = 0.5f;
        c->centre = {x, 0.5f, z};
        // With equal positions the character shows no movement since the last frame.
        c->prevPos = c->pos;
        c->boxMin = {x - 0.5f, 0.0f, z - 0.5f};
        c->boxMax = {x + 0.5f, 1.0f, z + 0.5f};
        return c;
    }
    // Two touching characters, b 0.8 along +z from a.
    void Pair() {
        // The distance of 0.8 is below the radii's sum of 1.0, and the boxes share z from 0.3 to
        // 0.5, so both conditions for a touch hold.
        a = At(0, 0.0f, 0.0f);
        b = At(1, 0.0f, 0.8f);
    }
    // Reads one direction only: whether x has y's bit. Tests that expect no contact ask both ways,
    // since a bit on either side would be a contact.
    bool Touched(const GameObject* x, const GameObject* y) const {
        return (x->contactMask >> y->index) & 1;
    }

    TickKit kit;
    CharTypeInfo other = {};  // a second type for one of the pair
    CharTypeData otherData = {};
    GameObject* a = nullptr;
    GameObject* b = nullptr;
};

// ---- Who takes part -----------------------------------------------------------

TEST_F(CharContactPassTest, OnlySettledCharactersBelowIndex32TakePart) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture; whatever a case changes must
        // come in as a parameter.
        void (*setUp)(GameObject* a, GameObject* b);
        bool touch;
    };
    // The first case is the control. Each of the others changes one thing on b, so a missing
    // contact can be put down to that change.
    const Case cases[] = {
        {"two settled characters", [](GameObject*, GameObject*) {}, true},
        {"a freshly spawned one", [](GameObject*, GameObject* b) { b->framesSinceEvent = 1; },
         false},
        {"a dead one", [](GameObject*, GameObject* b) { b->deadKind = 1; }, false},
        {"one that follows a player", [](GameObject*, GameObject* b) { b->followFlags = 0x20; },
         false},
        {"one in \"Teleport\"",
         [](GameObject*, GameObject* b) { b->ctx.contextId = int16_t(CharContextId_Teleport); },
         false},
        {"index 32", [](GameObject*, GameObject* b) { b->index = 32; }, false},
        {"index 63", [](GameObject*, GameObject* b) { b->index = 63; }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Pair();
        k.setUp(a, b);
        Chars_ContactPass(&kit.world);
        EXPECT_EQ(Touched(a, b) || Touched(b, a), k.touch);
        kit.Fresh(0);
        kit.Fresh(1);
    }
}

TEST_F(CharContactPassTest, NoContactIsResolvedWhereCharactersDoNotCollide) {
    Pair();
    // a heads straight at b, so an exchange of velocity along the line between them would show in
    // vel.z.
    a->vel = {0.0f, 0.0f, 2.0f};
    kit.area.flags = kAreaNoCharacterCollision;
    Chars_ContactPass(&kit.world);
    EXPECT_FALSE(Touched(a, b));
    EXPECT_EQ(a->vel.z, 2.0f);
    // The same pair is passed again with only the area flag cleared, which shows that nothing but
    // the flag kept them apart.
    kit.area.flags = 0;
    Chars_ContactPass(&kit.world);
    EXPECT_TRUE(Touched(a, b));
}

TEST_F(CharContactPassTest, IgnoreMasksKeepChosenPairsApart) {
    struct Case {
        const char* what;
        void (*setUp)(GameObject* a, GameObject* b, CharTypeData* bData, AreaData* area);
        bool touch;
    };
    const Case cases[] = {
        {"a flattener and a flattened character",
         [](GameObject* a, GameObject*, CharTypeData* bData, AreaData*) {
             // bData is the data of b's own type, so b becomes the flattener while a keeps the
             // kit's abilities.
             bData->abilities = kAbilityCanFlatten;
             a->ctx.contextId = int16_t(CharContextId_Flatten);
         },
         false},
        {"a trailer and the body it is coupled to",
         [](GameObject* a, GameObject* b, CharTypeData*, AreaData*) {
             b->linkRole = 2;
             b->padSource = a;
         },
         false},
        {"a vehicle area: a hovering slotless and a grounded one",
         [](GameObject*, GameObject*, CharTypeData* bData, AreaData* area) {
             bData->hoverHeight = 1.0f;
             area->flags = kAreaFlagVehicle;
         },
         false},
        {"a vehicle area: two grounded slotless ones",
         [](GameObject*, GameObject*, CharTypeData*, AreaData* area) {
             // The counterpart of the case above: the area flag alone does not part a pair, it
             // takes one hovering and one grounded character.
             area->flags = kAreaFlagVehicle;
         },
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The cases write to otherData and to the area's flags, so both go back to their starting
        // values before each one.
        otherData = kit.data;
        kit.area.flags = 0;
        Pair();
        b->type = &other;
        k.setUp(a, b, &otherData, &kit.area);
        Chars_ContactPass(&kit.world);
        EXPECT_EQ(Touched(a, b) || Touched(b, a), k.touch);
        kit.Fresh(0);
        kit.Fresh(1);
    }
    kit.area.flags = 0;
}

// b starts marked without punching and a starts unmarked but punching. After one pass the marks
// have changed sides, so the pass renews them each frame and does not just add new ones.
TEST_F(CharContactPassTest, APunchingCharacterIsMarkedPushedForTheFrame) {
    Pair();
    a->ctx.contextId = int16_t(CharContextId_Punch);
    b->modeFlags |= kCharModePushed;  // last frame's mark goes
    Chars_ContactPass(&kit.world);
    EXPECT_TRUE(a->modeFlags & kCharModePushed);
    EXPECT_FALSE(b->modeFlags & kCharModePushed);
}

TEST_F(CharContactPassTest, ACharacterWithASceneBodyIgnoresPlayersAndIsPushedByShufflers) {
    struct Case {
        const char* what;
        int32_t standBody;
        bool onGround;
        float shuffle;
        bool pushed;
    };
    // The player stands on the body the creature owns (groundBody 5).
    const Case cases[] = {
        {"a shuffler on another body", 9, true, 1.0f, true},
        {"a shuffler in the air far from the ground", -1, false, 1.0f, true},
        {"a shuffler standing on the body itself", 5, true, 1.0f, false},
        {"not shuffling", 9, true, 0.0f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Pair();
        // From here a owns scene body 5, and the cases vary which body the player stands on
        // relative to it.
        a->linkedBody = 5;
        GameObject* player = kit.Party(2, 0, true);
        player->centre = {-3.0f, 0.5f, 4.0f};  // 5 away: (3, -4) / 5 points at a
        player->framesSinceEvent = 255;
        player->groundBody = 5;
        player->standBody = k.standBody;
        player->onGround = k.onGround ? 1 : 0;
        // Ten above groundY, for the case in the air. The centre is set separately and stays level
        // with a's, so the push has no vertical part.
        player->pos.y = 10.0f;
        player->groundY = 0.0f;
        player->shuffleValue = k.shuffle;
        // b is only 0.8 from a and would touch it, but as a player it is ignored by a character
        // with a scene body.
        b->charFlags |= kCharFlagPlayerControlled;  // in the player mask
        Chars_ContactPass(&kit.world);
        EXPECT_FALSE(Touched(a, b) || Touched(b, a));
        // The direction runs from the player's centre to a's: (0 + 3, 0 - 4) / 5 = (0.6, -0.8).
        EXPECT_NEAR(a->forcedMove.x, k.pushed ? 0.6f : 0.0f, 1e-5f);
        EXPECT_NEAR(a->forcedMove.z, k.pushed ? -0.8f : 0.0f, 1e-5f);
        for (int32_t i = 0; i < 3; ++i)
            kit.Fresh(i);
        // TearDown does not clear the player slots, so each round does it here.
        PlayerSlotsResetForTests();
    }
}

// ---- The rules of a touching pair ------------------------------------------------

TEST_F(CharContactPassTest, AHurtfulToucherDealsTwoPunchDamage) {
    Pair();
    b->touchFlags = kCharTouchHurts;
    a->charFlags |= kCharFlagPlayerControlled;
    Chars_ContactPass(&kit.world);
    // Stops the test at once if there was no hit, as the fields below would then be null or zero.
    ASSERT_EQ(g_hit.calls, 1);
    EXPECT_EQ(g_hit.attacker, b);
    EXPECT_EQ(g_hit.victim, a);
    EXPECT_EQ(g_hit.damage, 2.0f);
    EXPECT_EQ(g_hit.flags, Attack_DefaultHitFlags(b) | kHitPunch);
    // A continuing contact hurts no more; nor does a bonus area.
    Chars_ContactPass(&kit.world);
    EXPECT_EQ(g_hit.calls, 1);
    kit.Fresh(0);
    kit.Fresh(1);
    Pair();
    b->touchFlags = kCharTouchHurts;
    kit.area.flags = kAreaFlagBonus;
    Chars_ContactPass(&kit.world);
    EXPECT_EQ(g_hit.calls, 1);
    kit.area.flags = 0;
}

TEST_F(CharContactPassTest, ExplosiveTouchersBlowUpOrDie) {
    struct Case {
        const char* what;
        uint32_t touchFlags, f1;
        uint32_t otherStatus;
        bool blast, dies;
    };
    const Case cases[] = {
        {"explodes on touch", kCharTouchExplodes, 0, 0, true, false},
        {"explode_on_impact", 0, kF1ExplodeOnImpact, 0, true, false},
        {"immune by mask", kCharTouchExplodes, 0, 0x10000000, false, false},
        {"a drag bomb dies instead", kCharTouchExplodes, kF1DragBomb, 0, false, true},
        {"nothing explosive", 0, 0, 0, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Starting each round with no blasts lets a non-zero Blasts_Index stand for a blast made
        // by this contact.
        Blasts_Clear();
        otherData = kit.data;
        // Only b has this type, so a carries none of the explosive flags and any blast or death
        // comes from b.
        otherData.flagWords[0] = k.f1;
        Pair();
        b->type = &other;
        b->touchFlags = k.touchFlags;
        a->statusFlags = k.otherStatus;
        Chars_ContactPass(&kit.world);
        EXPECT_EQ(Blasts_Index != 0, k.blast);
        EXPECT_EQ(b->deadKind != 0, k.dies);
        kit.Fresh(0);
        kit.Fresh(1);
    }
}

// The flattening itself is tested with the interaction helpers; here the
// contact decides whether it is tried: a victim that dies flat is killed
// by a flattener of any speed, but not in a vehicle area.
TEST_F(CharContactPassTest, AFlattenerTriesItOnAVictimThatDiesFlatOutsideVehicleAreas) {
    struct Case {
        const char* what;
        float speed;
        // Goes into the kit's data, which is a's: in these cases a is the victim and b the
        // flattener.
        uint32_t otherF3;
        bool vehicleArea;
        bool dies;
    };
    const Case cases[] = {
        {"the other has flatten_die", 0.0f, 1u << 4, false, true},
        {"fast, flatten_die", 2.5f, 1u << 4, false, true},
        {"in a vehicle area", 2.5f, 1u << 4, true, false},
        {"slow, without flatten_die", 0.0f, 0, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        otherData = kit.data;
        otherData.abilities = kAbilityCanFlatten;
        kit.data.flagWords[2] = k.otherF3;
        kit.area.flags = k.vehicleArea ? kAreaFlagVehicle : 0u;
        Pair();
        b->type = &other;
        b->speedXZ = k.speed;
        Chars_ContactCallback(a, b);
        EXPECT_EQ(a->deadKind != 0, k.dies);
        kit.Fresh(0);
        kit.Fresh(1);
        // Deaths recorded in one case must not carry over into the next.
        CharDeathsResetForTests();
    }
    kit.data.flagWords[2] = 0;
    kit.area.flags = 0;
}

TEST_F(CharContactPassTest, AFallingCharacterPassesHalfItsSpeedToOneThatCanBeTakenOver) {
    struct Case {
        const char* what;
        float fall;
        bool canTakeOver;
        int32_t linkedBody;
        float expected;
    };
    const Case cases[] = {
        {"falling onto one", -4.0f, true, -1, -2.0f},
        {"rising", 4.0f, true, -1, 0.0f},
        {"onto one that cannot be taken over", -4.0f, false, -1, 0.0f},
        {"onto one with a scene body", -4.0f, true, 3, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        otherData = kit.data;
        otherData.abilities = k.canTakeOver ? kAbilityCanTakeOver : 0u;
        Pair();
        // Here a gets the second type, not b, because the ability counts on the character that is
        // fallen upon.
        a->type = &other;
        a->linkedBody = k.linkedBody;
        b->vel.y = k.fall;
        Chars_ContactCallback(a, b);
        // Half of -4 is -2. In the other cases a keeps its resting 0.
        EXPECT_FLOAT_EQ(a->vel.y, k.expected);
        kit.Fresh(0);
        kit.Fresh(1);
    }
}

TEST_F(CharContactPassTest, TheHorizontalSpeedIsLimitedAfterThePush) {
    struct Case {
        const char* what;
        float runSpeed, speed;
        bool breakable;
        float expected;
    };
    // At run speed 4 the limit is 5, so 10 is cut and 3 passes untouched. At run speed 0 some
    // speed is still left, so a character that cannot run is not stopped dead.
    const Case cases[] = {
        {"10 at run speed 4", 4.0f, 10.0f, false, 5.0f},
        {"3 at run speed 4", 4.0f, 3.0f, false, 3.0f},
        {"run speed 0 keeps 1", 0.0f, 10.0f, false, 1.0f},
        {"beside a breakable object", 4.0f, 10.0f, true, 10.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        kit.data.runSpeed = k.runSpeed;
        Pair();
        // Across the line between them: the bump leaves it alone.
        a->vel = {k.speed, 0.0f, 0.0f};
        b->objectFlags = k.breakable ? kCharObjectBreakable : 0u;
        // Kept from before the call, to compare with the flags after contact with a breakable
        // object.
        const uint32_t kind = a->modeFlags;
        Chars_ContactCallback(a, b);
        EXPECT_NEAR(a->vel.x, k.expected, 1e-4f);
        EXPECT_EQ(a->vel.z, 0.0f);
        if (k.breakable) {
            EXPECT_EQ(a->modeFlags, kind);  // the contact marks are taken back
        }
        kit.Fresh(0);
        kit.Fresh(1);
    }
    // Pushed at 10 by the bump itself: the pair at rest on a line, b moving.
    kit.data.runSpeed = 4.0f;
    Pair();
    b->vel = {0.0f, 0.0f, -10.0f};
    Chars_ContactCallback(a, b);
    // The bump hands b's -10 to a, and the limit then cuts it to 5. A limit applied before the
    // bump would leave a at 10.
    EXPECT_NEAR(std::fabs(a->vel.z), 5.0f, 1e-4f);
}

TEST_F(CharContactPassTest, AMagicPushPairOnlyNotesTheContact) {
    Pair();
    // Each mask holds its owner's bit alone, so neither character's mask names the other.
    a->contactIdMask = 1u << a->index;
    b->contactIdMask = 1u << b->index;
    a->vel = {0.0f, 0.0f, 3.0f};
    // b is pushed by a third character into a.
    GameObject pusher{};
    b->magicPushed = 1;
    // The link points to a local object, which has to outlive both calls below.
    b->magicLink = &pusher;
    // 2 is the result for a new contact and 1 for a continuing one; the first call sets the
    // contact bits that the second one finds.
    EXPECT_EQ(Chars_ContactCallback(a, b), 2);
    EXPECT_EQ(Chars_ContactCallback(a, b), 1);
    EXPECT_TRUE(Touched(a, b) && Touched(b, a));
    // a was moving straight at b, so an unchanged 3 shows that no bump was applied although the
    // contact was noted.
    EXPECT_EQ(a->vel.z, 3.0f);
}

}  // namespace
