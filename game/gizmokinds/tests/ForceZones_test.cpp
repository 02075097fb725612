// The force-back zones: which record a new zone takes, who walks into a
// zone and is thrown back, who may not leave, and the ForcedBack control.
#include "game/gizmokinds/magic/ForceZones.h"

#include "game/gizmokinds/tests/magic_world.h"

#include <cmath>

namespace {

using magic_test::MagicWorld;

class ForceZonesTest : public MagicWorld {
protected:
    // Steps the zone test of the character for the seconds.
    void Run(GameObject& c, float seconds) {
        for (float t = 0.0f; t < seconds; t += GameFrameTime)
            ForceZones_UpdateCharacter(&c);
    }
    const QoVec origin = {0.0f, 0.0f, 0.0f};
};

TEST_F(ForceZonesTest, RecordsAreReusedForTheSameOwnerElseTakenInTurn) {
    const QoVec points[5] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    EXPECT_TRUE(ForceZones_AllFree());
    ForceZone* first = ForceZones_Add(&chars[1], nullptr, 2.0f, 0, nullptr, 0);
    ASSERT_EQ(first, &ForceZones.zones[0]);
    EXPECT_EQ(first->centre, &chars[1].pos) << "an owner's zone follows it";
    EXPECT_FLOAT_EQ(first->radius, 3.0f);
    EXPECT_FLOAT_EQ(first->radiusSq, 9.0f);
    EXPECT_FALSE(ForceZones_AllFree());
    EXPECT_EQ(ForceZones_Add(&chars[1], nullptr, 1.0f, 4, nullptr, 1), first) << "same owner";
    EXPECT_EQ(first->type, 4);
    EXPECT_TRUE(first->flags & kForceZoneOuterRing);
    // Each active record walks the rotating index on; a free record is
    // taken from there (2, then 1 and 3), and a fifth zone, with all four
    // in use, replaces the record the index lands on.
    const int32_t taken[3] = {2, 1, 3};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(ForceZones_Add(nullptr, &points[i + 1], 1.0f, 0, nullptr, 0),
                  &ForceZones.zones[taken[i]]);
    EXPECT_EQ(ForceZones.next, 0);
    ForceZone* fifth = ForceZones_Add(nullptr, &points[4], 1.0f, 0, nullptr, 0);
    EXPECT_EQ(fifth, &ForceZones.zones[0]);
    EXPECT_EQ(ForceZones.next, 1);
    EXPECT_EQ(fifth->owner, nullptr);
    EXPECT_EQ(fifth->centre, &points[4]);
    EXPECT_EQ(ForceZones_Add(nullptr, nullptr, 1.0f, 0, nullptr, 0), nullptr) << "no centre";
    ForceZones.zones[2].pushedCount = 3;
    ForceZones_Clear();
    EXPECT_TRUE(ForceZones_AllFree());
    EXPECT_EQ(ForceZones.zones[2].pushedCount, 3) << "the count survives a clear";
    EXPECT_EQ(ForceZones.zones[0].centre, nullptr);
}

TEST_F(ForceZonesTest, AWalkerIsThrownBackAndLeavesOutsideTheOuterCircle) {
    GameObject& c = chars[1];
    ForceZone* z = ForceZones_Add(nullptr, &origin, 2.0f, 0, nullptr, 0);  // radius 3
    Place(c, {2.0f, 0.0f, 0.0f});                                          // in the outer ring only
    Run(c, 0.1f);
    EXPECT_FALSE(In(c, CharContextId_ForcedBack));
    Place(c, {1.0f, 0.0f, 0.0f});  // inside the inner circle (1.5)
    ForceZones_UpdateCharacter(&c);
    ASSERT_TRUE(In(c, CharContextId_ForcedBack));
    EXPECT_EQ(c.ctx.ctxAnim, 5) << "fall";
    EXPECT_EQ(z->pushedCount, 1);
    EXPECT_FLOAT_EQ(c.forcedBackCool, 0.5f);
    EXPECT_FLOAT_EQ(c.pushFromPoint.x, 0.0f);
    // Thrown back straight from its facing (+z) at 1.2.
    EXPECT_EQ(ForcedBack_Control(&c, 0, nullptr, 0.0f, nullptr), 1);
    EXPECT_NEAR(c.wantedVel.z, -1.2f, 1e-5f);
    // In the outer ring it stays forced back; beyond it, with the cool-down
    // over, it leaves.
    Place(c, {2.0f, 0.0f, 0.0f});
    Run(c, 1.0f);
    EXPECT_TRUE(In(c, CharContextId_ForcedBack));
    Place(c, {3.5f, 0.0f, 0.0f});
    ForceZones_UpdateCharacter(&c);
    EXPECT_FALSE(In(c, CharContextId_ForcedBack));
    EXPECT_EQ(z->pushedCount, 0);
}

TEST_F(ForceZonesTest, ATypeFourZoneHoldsItsCharacterInTheInnerCircle) {
    GameObject& c = chars[1];
    ForceZones_Add(nullptr, &origin, 2.0f, 4, nullptr, 0);
    Place(c, {0.5f, 0.0f, 0.0f});
    ForceZones_UpdateCharacter(&c);
    ASSERT_TRUE(In(c, CharContextId_ForcedBack));
    Run(c, 2.0f);
    EXPECT_GE(c.forcedBackCool, 0.2f - 1e-6f);
    // Out of the zone it still waits the 0.2 s it kept.
    Place(c, {4.0f, 0.0f, 0.0f});
    ForceZones_UpdateCharacter(&c);
    EXPECT_TRUE(In(c, CharContextId_ForcedBack));
    Run(c, 0.25f);
    EXPECT_FALSE(In(c, CharContextId_ForcedBack));
}

// Clearing the zones lets the held character go once its cool-down is
// over; the leave step counts the first record down, whichever zone held
// it, so a count may go below 0 (only ever compared with 0).
TEST_F(ForceZonesTest, ClearingTheZonesReleasesTheCharacter) {
    GameObject& c = chars[1];
    const QoVec far = {50.0f, 0.0f, 0.0f};
    ForceZones_Add(nullptr, &far, 1.0f, 0, nullptr, 0);
    ForceZone* holder = ForceZones_Add(nullptr, &origin, 2.0f, 0, nullptr, 0);
    Place(c, {0.5f, 0.0f, 0.0f});
    ForceZones_UpdateCharacter(&c);
    ASSERT_TRUE(In(c, CharContextId_ForcedBack));
    EXPECT_EQ(holder->pushedCount, 1);
    Run(c, 0.6f);
    ASSERT_TRUE(In(c, CharContextId_ForcedBack)) << "inside the inner circle";
    ForceZones_Clear();
    ForceZones_UpdateCharacter(&c);
    EXPECT_FALSE(In(c, CharContextId_ForcedBack));
    EXPECT_EQ(ForceZones.zones[0].pushedCount, -1);
    EXPECT_EQ(holder->pushedCount, 1);
}

TEST_F(ForceZonesTest, AnIdleOwnerPushesTheIntruderWithMagic) {
    GameObject& owner = chars[0];
    GameObject& c = chars[1];
    Place(owner, {0.0f, 0.0f, 0.0f});
    ForceZones_Add(&owner, nullptr, 2.0f, 0, nullptr, 0);
    Place(c, {0.5f, 0.0f, 0.0f});
    ForceZones_UpdateCharacter(&owner);
    EXPECT_FALSE(In(owner, CharContextId_ForcedBack)) << "its own zone never throws it";
    ForceZones_UpdateCharacter(&c);
    ASSERT_TRUE(In(c, CharContextId_ForcedBack));
    EXPECT_TRUE(In(owner, CharContextId_MagicPush));
    EXPECT_EQ(owner.magicLink, &c);
    EXPECT_EQ(c.magicLink, &owner);
    EXPECT_FLOAT_EQ(owner.magicHold, 1000.0f);
    // A busy owner leaves a plain push-back: the next intruder is pushed
    // from the centre.
    GameObject& d = chars[2];
    Place(d, {-0.5f, 0.0f, 0.0f});
    ForceZones_UpdateCharacter(&d);
    ASSERT_TRUE(In(d, CharContextId_ForcedBack));
    EXPECT_EQ(d.magicLink, nullptr);
}

TEST_F(ForceZonesTest, ZonesOfTypesTwoAndThreeAffectOnlyTheirCharacters) {
    GameObject& owner = chars[0];
    GameObject& c = chars[1];
    Place(owner, {0.0f, 0.0f, 0.0f});
    Place(c, {0.5f, 0.0f, 0.0f});
    struct {
        int32_t type;
        uint32_t kind;
        GameObject* ownerLink;
        bool forced;
    } cases[] = {
        {2, 0x0, nullptr, false}, {2, 0x10, nullptr, true}, {3, 0x0, nullptr, false},
        {3, 0x0, &c, true},       {0, 0x0, nullptr, true},
    };
    for (const auto& k : cases) {
        ForceZonesResetForTests();
        c.ctx.contextId = kCharContextNone;
        owner.ctx.contextId = 5;  // busy: a plain push-back
        c.type = &magicType;
        magicType.kindFlags = k.kind;
        owner.magicLink = k.ownerLink;
        ForceZones_Add(&owner, nullptr, 2.0f, k.type, nullptr, 0);
        ForceZones_UpdateCharacter(&c);
        EXPECT_EQ(In(c, CharContextId_ForcedBack), k.forced) << k.type << " " << k.kind;
    }
}

TEST_F(ForceZonesTest, TargetZonesSteerTheForcedCharacter) {
    GameObject& c = chars[1];
    Place(c, {0.0f, 0.0f, 0.0f});
    c.ctx.contextId = int16_t(CharContextId_ForcedBack);
    const ForceZoneTarget east = {{10.0f, 0.0f, 0.0f}, 0x4000};
    const QoVec far = {100.0f, 0.0f, 0.0f};
    ForceZone* z = ForceZones_Add(nullptr, &far, 1.0f, 5, &east, 0);
    ForcedBack_Control(&c, 0, nullptr, 0.0f, nullptr);
    EXPECT_NEAR(c.wantedVel.x, 6.0f / 30.0f, 1e-5f) << "eased toward +x at 6 a second";
    EXPECT_NEAR(c.wantedVel.z, 0.0f, 1e-6f);
    z->type = 6;  // the target's facing (+x) at 3
    c.vel = {3.0f, 0.0f, 0.0f};
    ForcedBack_Control(&c, 0, nullptr, 0.0f, nullptr);
    EXPECT_NEAR(c.wantedVel.x, 3.0f, 1e-4f);
    z->type = 7;  // straight to the point; there it leaves
    c.vel = {};
    ForcedBack_Control(&c, 0, nullptr, 0.0f, nullptr);
    EXPECT_NEAR(c.vel.x, 4.0f, 1e-4f) << "60 a second: one frame is enough";
    EXPECT_TRUE(In(c, CharContextId_ForcedBack));
    Place(c, {9.98f, 0.0f, 0.0f});
    ForcedBack_Control(&c, 0, nullptr, 0.0f, nullptr);
    EXPECT_FALSE(In(c, CharContextId_ForcedBack));
}

}  // namespace

// Pushed from the centre (a point zone, or a busy owner's): the centre is
// the state's action point, which the character turns to face in
// ForcedBack, so that its backward push takes it out of the zone.
TEST_F(ForceZonesTest, ThePushFromPointIsTheForcedBackActionPoint) {
    GameObject& owner = chars[0];
    const QoVec point = {5.0f, 0.0f, 5.0f};
    Place(owner, {-3.0f, 0.0f, 2.0f});
    ForceZones_Add(nullptr, &point, 2.0f, 0, nullptr, 0);
    ForceZones_Add(&owner, nullptr, 2.0f, 0, nullptr, 0);
    Char_EnterContext(&owner, CharContextId_Jump, 0);  // busy: no magic push
    struct Case {
        GameObject* c;
        QoVec centre;
    } cases[] = {{&chars[1], point}, {&chars[2], owner.pos}};
    for (const Case& k : cases) {
        Place(*k.c, {k.centre.x + 0.5f, 0.0f, k.centre.z});
        ForceZones_UpdateCharacter(k.c);
        ASSERT_TRUE(In(*k.c, CharContextId_ForcedBack)) << k.centre.x;
        EXPECT_FLOAT_EQ(k.c->ctx.ctxPoints[0].x, k.centre.x);
        EXPECT_FLOAT_EQ(k.c->ctx.ctxPoints[0].z, k.centre.z);
        EXPECT_FLOAT_EQ(k.c->pushFromPoint.x, k.centre.x);
    }
}

// A character that cannot be forced back ("CannotBeForcedBack", bit 3 of its
// behaviour word C) is out of every zone's reach; one forced back already
// then leaves as it would beyond the outer circle.
TEST_F(ForceZonesTest, ACharacterThatCannotBeForcedBackIsIgnoredByTheZones) {
    GameObject& c = chars[1];
    ForceZones_Add(nullptr, &origin, 2.0f, 0, nullptr, 0);
    Place(c, {0.5f, 0.0f, 0.0f});
    c.behaviourC = 0x8;
    Run(c, 0.2f);
    EXPECT_FALSE(In(c, CharContextId_ForcedBack));
    c.behaviourC = 0;
    ForceZones_UpdateCharacter(&c);
    ASSERT_TRUE(In(c, CharContextId_ForcedBack));
    c.behaviourC = 0x8;
    Run(c, 0.6f);
    EXPECT_FALSE(In(c, CharContextId_ForcedBack));
}
