// An item flying as a pool part: the launch (flags, links, the full pool),
// the homing arch, the spinner's arc, the per-frame step below the kill
// height, hitting characters (damage, the receiver, bounce, breaking) and
// the quiet end of a flight.
#include "game/characters/ItemFlightParts.h"

#include "davade/qomath/qomtx.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizmoPlugSeams.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/tests/plug_level.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/PartSeat.h"
#include "game/maths/gameprobe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Holds one item and its type, a start matrix at the origin and a character to be hit. No world is
// set and a frame lasts 0.1 s. item.type points at the fixture's own type, so a test can change
// type.flags even during a flight and the next call goes by the new flags.
class ItemFlightPartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FlyingPartsResetForTests();
        ItemFlightPartsResetForTests();
        GameSfxResetForTests();
        CharInteractHelpersResetForTests();
        GizmoPlugSeamsResetForTests();
        savedDt = GameFrameTime;
        savedWorld = WorldInfo_Current;
        WorldInfo_Current = nullptr;
        GameFrameTime = 0.1f;
        type = GizItemType{};
        item.type = &type;
        item.radius = 0.4f;
        QoMtxSetIdentity(&start);
        victim.reset(new GameObject());
    }
    // Runs before the members are destroyed, so the pool's parts are gone while the item they
    // point at is still there.
    void TearDown() override {
        FlyingPartsResetForTests();
        ItemFlightPartsResetForTests();
        GameSfxResetForTests();
        CharInteractHelpersResetForTests();
        GizmoPlugSeamsResetForTests();
        GameFrameTime = savedDt;
        WorldInfo_Current = savedWorld;
    }
    // A launch with no thrower and a life of 0. Tests about the thrower or the life call
    // ItemFlight_Launch themselves.
    FlyingPart* Throw(const QoVec& v, const ItemFlightTarget* target = nullptr, int32_t flags = 0) {
        return ItemFlight_Launch(nullptr, nullptr, &item, &start, &v, flags, target, 0.0f);
    }

    GizItemType type;
    GizItem item;
    QoMtx start;
    std::unique_ptr<GameObject> victim;
    float savedDt = 0.0f;
    WorldInfo* savedWorld = nullptr;
};

TEST_F(ItemFlightPartsTest, LaunchLinksTheItemAndPicksTheFlags) {
    const struct {
        uint64_t typeFlags;
        int32_t throwFlags;
        // Each flag adds its bits to 0x290: a hard throw adds 0x2, a spinner 0x100 and a breaking
        // type 0x101, so a breaking one thrown hard gives 0x393.
        uint32_t partFlags;
        float radius;
    } cases[] = {
        {0, 0, 0x290, 0.4f},
        {0, kItemThrowHard, 0x292, 0.4f},
        {kItemFlyBreaks, kItemThrowHard, 0x393, 0.4f},
        {kItemFlySpinner, 0, 0x390, 0.4f},
        {kItemFlySmallSpinner, 0, 0x390, 0.3f},
    };
    for (const auto& c : cases) {
        // The item is still linked to the part of the case before, so the pool is emptied first.
        FlyingPartsResetForTests();
        type.flags = c.typeFlags;
        FlyingPart* p = Throw({1.0f, 2.0f, 0.0f}, nullptr, c.throwFlags);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->flags, c.partFlags);
        EXPECT_FLOAT_EQ(p->radius, c.radius);
        EXPECT_FLOAT_EQ(p->gravity, -5.0f);
        EXPECT_EQ(ItemFlight_Of(p)->item, &item);
        EXPECT_EQ(ItemFlight_PartOf(&item), p);
        // A type with a bit of 0x3000 set is moved by the spin step; the others get no move
        // callback when thrown without a target.
        EXPECT_EQ(p->callbacks.move,
                  (c.typeFlags ? c.typeFlags & 0x3000 : 0) ? &ItemFlight_SpinStep : nullptr);
        EXPECT_EQ((ItemFlight_Of(p)->hitFlags & 0x20000) != 0, c.throwFlags != 0);
    }
}

TEST_F(ItemFlightPartsTest, NoFreePartLeavesTheItemWhereItWas) {
    PartSpawnDescriptor d = Parts_DefaultDescriptor;
    d.matrix = &start;
    d.instance = -1;
    // Protected parts fill every slot, so the launch has none to take over.
    d.flags = kPartProtected;
    for (int32_t i = 0; i < kFlyingPartSlots; ++i)
        ASSERT_NE(Parts_Spawn(&d, 0), nullptr);
    // Away from the start matrix at the origin, so a failed launch that had already moved the item
    // would be seen.
    item.current = {3.0f, 4.0f, 5.0f};
    EXPECT_EQ(Throw({1.0f, 0.0f, 0.0f}), nullptr);
    EXPECT_EQ(ItemFlight_PartOf(&item), nullptr);
    EXPECT_FLOAT_EQ(item.current.x, 3.0f);
    EXPECT_EQ(ItemFlight_Launch(nullptr, nullptr, nullptr, &start, nullptr, 0, nullptr, 0.0f),
              nullptr);
}

TEST_F(ItemFlightPartsTest, HomingOverFivePointSixTakesTwoSecondsUnderAOneUnitArch) {
    ItemFlightTarget target = {kItemFlightToGizmo, nullptr, nullptr, {5.6f, 0.0f, 0.0f}};
    FlyingPart* p = Throw({}, &target);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->callbacks.move, &ItemFlight_HomeStep);
    EXPECT_TRUE(ItemFlight_Of(p)->itemFlags & kItemFlightHomingHold);
    // The place follows from the age, which is set by hand here: 1.0 of 2.0 s is half way, x =
    // 2.8, at the top of the arch. The 0.1 passed in does not move it further.
    p->age = 1.0f;
    ItemFlight_HomeStep(p, 0.1f);
    EXPECT_NEAR(p->matrix.m[3][0], 2.8f, 1e-4f);
    EXPECT_NEAR(p->matrix.m[3][1], 1.0f, 1e-4f);
    p->age = 1.9f;
    ItemFlight_HomeStep(p, 0.1f);
    EXPECT_NEAR(p->matrix.m[3][0], 5.32f, 1e-4f);
    EXPECT_EQ(p->callbacks.move, &ItemFlight_HomeStep);
    p->age = 2.0f;
    ItemFlight_HomeStep(p, 0.1f);  // arrived: no motion of its own left
    EXPECT_EQ(p->callbacks.move, nullptr);
}

TEST_F(ItemFlightPartsTest, SpinnerFollowsTheBallisticArcAndTurnsTwiceASecond) {
    type.flags = kItemFlySpinner;
    FlyingPart* p = Throw({0.0f, 0.0f, 2.0f});
    ASSERT_NE(p, nullptr);
    // The step gets 0.5 s: z = 2 x 0.5 = 1, and the fall speed is -5 x 0.5 = -2.5.
    ItemFlight_SpinStep(p, 0.5f);
    EXPECT_FLOAT_EQ(p->matrix.m[3][2], 1.0f);
    EXPECT_FLOAT_EQ(p->velocity.y, -2.5f);
    // The spin goes by GameFrameTime, not by the 0.5 passed in. It is kept in 16 bits, 65536 to a
    // turn, so 131072 a second is two turns and it wraps by itself.
    EXPECT_EQ(ItemFlight_Of(p)->spin, uint16_t(13107));  // 0.1 s of 131072 a second
    // At rest the step leaves the part where it is: another half second of flight would have
    // brought z to 2.
    p->state |= kFlyingPartAtRest;
    ItemFlight_SpinStep(p, 0.5f);
    EXPECT_FLOAT_EQ(p->matrix.m[3][2], 1.0f);
}

TEST_F(ItemFlightPartsTest, BelowTheKillHeightTheItemIsDroppedAtOnce) {
    start.m[3][1] = GetKillHeight(nullptr) - 1.0f;
    FlyingPart* p = Throw({});
    ASSERT_NE(p, nullptr);
    ItemFlight_Update(p);
    EXPECT_FALSE(p->state & kFlyingPartLive);
    // Both directions of the link are cut: the record no longer names the item, and the item no
    // longer finds its part.
    EXPECT_EQ(ItemFlight_Of(p)->item, nullptr);
    EXPECT_EQ(ItemFlight_PartOf(&item), nullptr);
}

TEST_F(ItemFlightPartsTest, PlayersTakeOneFromAnyDamagingItem) {
    const struct {
        uint8_t damage;
        int8_t slot;
        // A slot of 0 or more is a player, who loses 1 of the 4; slot -1 takes the full 4. An item
        // with damage 0 takes nothing from either.
        int32_t taken;
    } cases[] = {{4, 0, 1}, {4, 1, 1}, {4, -1, 4}, {0, 0, 0}, {0, -1, 0}};
    for (const auto& c : cases) {
        type.damage = c.damage;
        victim->playerIndex = c.slot;
        EXPECT_EQ(ItemFlight_HitDamage(&item, victim.get()), c.taken);
    }
    EXPECT_EQ(ItemFlight_HitDamage(nullptr, victim.get()), 0);
}

TEST_F(ItemFlightPartsTest, HitsBounceAndSpareTheReceiver) {
    FlyingPart* p = Throw({0.0f, -1.0f, 4.0f});
    ASSERT_NE(p, nullptr);
    ItemFlightRecord* r = ItemFlight_Of(p);
    r->itemFlags |= kItemFlightHasReceiver;
    r->receiver = victim.get();
    EXPECT_EQ(ItemFlight_HitCharacter(p, victim.get()), 0);
    EXPECT_FLOAT_EQ(p->velocity.z, 4.0f);  // the receiver: no bounce
    // The flag stays set, but with no receiver named the same character is now hit like anyone
    // else.
    r->receiver = nullptr;
    EXPECT_EQ(ItemFlight_HitCharacter(p, victim.get()), 0);
    EXPECT_LT(p->velocity.z, 0.0f);  // sent back at a quarter of its speed
    // 4 x 0.25 = 1 is the most that may remain in the ground plane; the upward speed turns from -1
    // to 1.
    EXPECT_LE(std::hypot(p->velocity.x, p->velocity.z), 1.0f + 1e-4f);
    EXPECT_FLOAT_EQ(p->velocity.y, 1.0f);
    EXPECT_TRUE(p->state & kFlyingPartLive);

    // The type's flags are 64 bits wide and this one belongs to the upper half. The cast comes
    // before the shift, as shifting a 32-bit value by 32 is undefined.
    type.flags = uint64_t(kItemFly2Harmless) << 32;
    EXPECT_EQ(ItemFlight_HitCharacter(p, victim.get()), 1);
    type.flags = kItemFlyBreaks;
    EXPECT_EQ(ItemFlight_HitCharacter(p, victim.get()), 1);
    EXPECT_FALSE(p->state & kFlyingPartLive);
    EXPECT_EQ(ItemFlight_HitCharacter(p, victim.get()), 1);  // no item any more
}

TEST_F(ItemFlightPartsTest, TheReceiverCatchesItWithinReach) {
    type.flags = 0;
    item.flagsB = kGizItemAvailable;
    Char_ResetCarry(victim.get());
    victim->charFlags = kCharFlagInUse | kCharFlagActive;
    victim->health = 4;
    victim->radius = 0.5f;
    // At 1.05 the character is just outside the reach of 1.0; the 0.95 below is just inside.
    victim->pos = {1.05f, 0.0f, 0.0f};  // reach 0.5 + 0.4 + 0.1
    FlyingPart* p = Throw({});
    ASSERT_NE(p, nullptr);
    ItemFlightRecord* r = ItemFlight_Of(p);
    r->receiver = victim.get();
    ItemFlight_Update(p);  // no receiver flag: not caught
    r->itemFlags |= kItemFlightHasReceiver;
    ItemFlight_Update(p);  // out of reach
    EXPECT_TRUE(p->state & kFlyingPartLive);
    EXPECT_EQ(Char_FirstCarried(victim.get()), nullptr);
    victim->pos.x = 0.95f;
    ItemFlight_Update(p);
    EXPECT_FALSE(p->state & kFlyingPartLive);
    EXPECT_EQ(ItemFlight_PartOf(&item), nullptr);
    ASSERT_NE(Char_FirstCarried(victim.get()), nullptr);
    EXPECT_EQ(Char_FirstCarried(victim.get())->item, &item);
}

TEST_F(ItemFlightPartsTest, DetachEndsTheFlightQuietly) {
    FlyingPart* p = Throw({1.0f, 0.0f, 0.0f});
    ASSERT_NE(p, nullptr);
    ItemFlight_Detach(p);
    EXPECT_FALSE(p->state & kFlyingPartLive);
    EXPECT_EQ(p->callbacks.perFrame, nullptr);
    EXPECT_EQ(ItemFlight_PartOf(&item), nullptr);
    ItemFlight_Detach(nullptr);
}

TEST_F(ItemFlightPartsTest, TheFlightCountsTheItemsLifeAndOnlyExpiringTypesEndWithIt) {
    for (const uint64_t flags : {uint64_t(0), uint64_t(kItemFlyExpires)}) {
        FlyingPartsResetForTests();
        type.flags = flags;
        FlyingPart* p =
            ItemFlight_Launch(nullptr, nullptr, &item, &start, nullptr, 0, nullptr, 0.25f);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(item.flight, p);
        EXPECT_FLOAT_EQ(p->life, 0.0f);  // the pool never ends it for its life
        // 0.25 less one frame of 0.1 leaves 0.15; the next two would bring it to 0.05 and then
        // -0.05, which is held at 0.
        ItemFlight_Update(p);
        EXPECT_FLOAT_EQ(ItemFlight_LifeLeft(p), 0.15f);
        ItemFlight_Update(p);
        ItemFlight_Update(p);
        EXPECT_FLOAT_EQ(ItemFlight_LifeLeft(p), 0.0f);  // held at 0
        EXPECT_EQ((p->state & kFlyingPartLive) != 0, flags == 0) << flags;
        EXPECT_EQ(item.flight != nullptr, flags == 0) << flags;
        // The type that expires has already lost its part here; the other still flies and must be
        // ended before the item is launched again.
        if (item.flight)
            ItemFlight_Detach(item.flight);
        EXPECT_EQ(item.flight, nullptr);
    }
}

// Landing: a thrown item lies still a second, then rests where it lies; one
// with a receiver rests at once; one whose part goes before it landed is
// dropped.
TEST_F(ItemFlightPartsTest, ALandedItemRestsWhereItLiesAndAnUnlandedOneIsDropped) {
    start.m[3][1] = 0.4f;
    item.flagsA = 0;
    FlyingPart* p = Throw({});
    ASSERT_NE(p, nullptr);
    // Cleared after the launch, so the available flag found later was set by the item coming to
    // rest.
    item.flagsB = 0;
    ItemFlight_Landed(p);
    EXPECT_TRUE(ItemFlight_Of(p)->itemFlags & kItemFlightLanded);
    EXPECT_EQ(p->callbacks.rest, nullptr);
    // The part had no life limit in flight; landing gives it 1 s, and the 1.1 s update below runs
    // past it.
    EXPECT_FLOAT_EQ(p->life, 1.0f);
    EXPECT_EQ(item.flight, p);  // still lying on its part
    p->state |= kFlyingPartAtRest;
    Parts_Update(1.1f);  // the rest is over: the part goes
    EXPECT_FALSE(p->state & kFlyingPartLive);
    EXPECT_EQ(item.flight, nullptr);
    EXPECT_TRUE(item.flagsB & kGizItemAvailable);
    // Available and not respawning is what tells a rest from a drop; the last flight of this test
    // ends with kGizItemRespawning instead.
    EXPECT_FALSE(item.flagsA & kGizItemRespawning);
    EXPECT_NEAR(item.position.y, 0.4f, 1e-5f);

    item.flagsB = 0;
    FlyingPart* caught = Throw({});
    ASSERT_NE(caught, nullptr);
    // The flag is enough here; no receiver is named. Landing ends this flight in the same call,
    // without the second of lying still.
    ItemFlight_Of(caught)->itemFlags |= kItemFlightHasReceiver;
    ItemFlight_Landed(caught);
    EXPECT_FALSE(caught->state & kFlyingPartLive);
    EXPECT_EQ(item.flight, nullptr);
    EXPECT_TRUE(item.flagsB & kGizItemAvailable);

    item.flagsA = 0;
    FlyingPart* lost = Throw({1.0f, 0.0f, 0.0f});
    ASSERT_NE(lost, nullptr);
    Parts_Kill(lost, 0);  // taken for another part in flight
    EXPECT_EQ(item.flight, nullptr);
    EXPECT_TRUE(item.flagsA & kGizItemRespawning);  // dropped: back to its respawn
}

TEST_F(ItemFlightPartsTest, AnItemAtRestThatRepelsPushesCharactersFromItsPlace) {
    for (const uint64_t flags : {uint64_t(0), uint64_t(kItemFlyRepels)}) {
        FlyingPartsResetForTests();
        CharInteractHelpersResetForTests();
        type.flags = flags;
        FlyingPart* p = Throw({});
        ASSERT_NE(p, nullptr);
        ItemFlight_Update(p);  // in flight: nobody is pushed
        EXPECT_EQ(Chars_RepelRecord.calls, 0);
        p->state |= kFlyingPartAtRest;
        ItemFlight_Update(p);
        EXPECT_EQ(Chars_RepelRecord.calls, flags ? 1 : 0);
        if (flags) {
            EXPECT_FLOAT_EQ(Chars_RepelRecord.radius, 0.4f * 0.6f);
            EXPECT_FLOAT_EQ(Chars_RepelRecord.strength, 5.0f);
            EXPECT_EQ(Chars_RepelRecord.filter, 5u);
        }
        ItemFlight_Detach(p);
    }
}

TEST_F(ItemFlightPartsTest, AnOwnedItemInFlightMarksItsTypeThrownByItsHolder) {
    type.typeIndex = 5;
    item.holder = victim.get();
    FlyingPart* p = Throw({1.0f, 0.0f, 0.0f});
    ASSERT_NE(p, nullptr);
    ItemFlight_Update(p);
    EXPECT_EQ(victim->thrownThisFrame, 0u);  // not owned
    // A holder alone isn't enough: the item must also be owned. The mark is one bit per type, here
    // 1 << 5 = 32, in a 64-bit word, so a type index has to stay below 64.
    item.flagsB |= kGizItemOwned;
    ItemFlight_Update(p);
    EXPECT_EQ(victim->thrownThisFrame, uint64_t(1) << 5);
    // The victim is destroyed before the item, so the pointer to it is dropped first.
    item.holder = nullptr;
}

TEST_F(ItemFlightPartsTest, HitsAndLandingsPlayTheTypesBashAndPutDownSounds) {
    type.sounds[kGizItemSfxBash] = 31;
    type.sounds[kGizItemSfxPutdown] = 32;
    FlyingPart* p = Throw({0.0f, -1.0f, 4.0f});
    ASSERT_NE(p, nullptr);
    // Returns 0 because the item bounced and flies on; the same hit plays the bash sound and makes
    // the part tumble.
    ASSERT_EQ(ItemFlight_HitCharacter(p, victim.get()), 0);
    EXPECT_EQ(Sfx_RawRecord.calls, 1);
    EXPECT_EQ(Sfx_RawRecord.sound, 31);
    EXPECT_TRUE(p->flags & kPartRandomSpin);  // tumbling
    ItemFlight_Arrive(p);
    EXPECT_EQ(Sfx_RawRecord.calls, 2);
    EXPECT_EQ(Sfx_RawRecord.sound, 32);
    EXPECT_FLOAT_EQ(Sfx_RawRecord.position.x, p->matrix.m[3][0]);
    type.sounds[kGizItemSfxPutdown] = -1;  // a type naming no sound is quiet
    ItemFlight_Arrive(p);
    EXPECT_EQ(Sfx_RawRecord.calls, 2);
}

TEST_F(ItemFlightPartsTest, AHomingThrowAtAPlugIsPluggedInOnArrival) {
    GizmoPlug plug;
    PlugTestLevel::Set(&plug, {2.8f, 0.0f, 0.0f}, 0xFFFF);
    item.plugId = 0x1;
    // The target carries the plug itself besides its position: the position steers the flight, the
    // plug is what the item is joined to on arrival.
    ItemFlightTarget target = {kItemFlightToGizmo, nullptr, nullptr, plug.position, &plug};
    FlyingPart* p = Throw({}, &target);
    ASSERT_NE(p, nullptr);
    p->age = 1.0f;  // 2.8 units at 2.8 a second: arrived
    ItemFlight_HomeStep(p, 0.1f);
    EXPECT_EQ(plug.heldItem, &item);
    EXPECT_EQ(item.plug, &plug);
    EXPECT_FLOAT_EQ(item.matrix.m[3][0], 2.8f);  // seated at the plug
    EXPECT_FALSE(p->state & kFlyingPartLive);
    EXPECT_EQ(item.flight, nullptr);
    // The plug is local and dies before the fixture's item, so neither may keep a pointer to the
    // other.
    plug.heldItem = nullptr;
    item.plug = nullptr;
}

// Ejected from its plug, the kept item flies out of the seat at 0.6 up and
// 0.6 aside, at an angle of the game's random generator.
TEST_F(ItemFlightPartsTest, AnEjectedItemFliesOutOfItsPlugUpAndAside) {
    GizmoPlug plug;
    PlugTestLevel::Set(&plug, {2.0f, 1.0f, 0.0f}, 0x1);
    item.plugId = 0x1;
    ASSERT_EQ(GizmoPlug::PlugIn(&plug, 0x1, &item, nullptr), 1);
    ASSERT_EQ(GizmoPlug::Eject(&plug), &item);
    EXPECT_EQ(plug.heldItem, nullptr);
    EXPECT_EQ(plug.pluggedMask, 0);
    FlyingPart* p = ItemFlight_PartOf(&item);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->matrix.m[3][0], 2.0f);  // from the seat
    EXPECT_FLOAT_EQ(p->matrix.m[3][1], 1.0f);
    EXPECT_FLOAT_EQ(p->velocity.y, 0.6f);
    // The angle is random, so the length in the ground plane is compared and not x and z.
    EXPECT_NEAR(std::hypot(p->velocity.x, p->velocity.z), 0.6f, 1e-5f);
}

TEST_F(ItemFlightPartsTest, AttachingToAHandReseatsTheFlightAndTheCharacterTakesTheItem) {
    EXPECT_FALSE(ItemFlight_AttachToHand(victim.get(), &item));  // not flying
    FlyingPart* p = Throw({1.0f, 0.0f, 0.0f});
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(ItemFlight_AttachToHand(nullptr, &item));
    item.flagsB = kGizItemAvailable;
    Char_ResetCarry(victim.get());
    victim->charFlags = kCharFlagInUse | kCharFlagActive;
    victim->pos = {3.0f, 1.0f, -2.0f};  // no model: her place
    // Both marks of a landed item are set by hand to show that attaching takes them off and leaves
    // kItemFlightAtHand in their place.
    p->state |= kFlyingPartAtRest;
    ItemFlight_Of(p)->itemFlags |= kItemFlightLanded;
    ASSERT_TRUE(ItemFlight_AttachToHand(victim.get(), &item));
    EXPECT_FLOAT_EQ(p->matrix.m[3][0], 3.0f);
    // start is moved too, not just the matrix, so the flight counts from the new place on.
    EXPECT_FLOAT_EQ(p->start.z, -2.0f);
    EXPECT_FALSE(p->state & kFlyingPartAtRest);
    const ItemFlightRecord* r = ItemFlight_Of(p);
    EXPECT_EQ(r->itemFlags & (kItemFlightLanded | kItemFlightAtHand), kItemFlightAtHand);
    EXPECT_FLOAT_EQ(r->holdTimer, 0.5f);
    ASSERT_NE(Char_FirstCarried(victim.get()), nullptr);
    EXPECT_EQ(Char_FirstCarried(victim.get())->item, &item);
    // A second attach keeps the one carry record.
    ASSERT_TRUE(ItemFlight_AttachToHand(victim.get(), &item));
    EXPECT_EQ(Char_FirstCarried(victim.get())->next, nullptr);
}

// Once a frame while it flies the item meets the level's characters it
// touches, its thrower and the one it has just met aside.
TEST_F(ItemFlightPartsTest, InFlightItHitsTheCharactersItTouchesButNotItsThrower) {
    std::unique_ptr<GameObject[]> chars(new GameObject[2]());
    for (int32_t i = 0; i < 2; ++i) {
        chars[i].charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagVisible;
        chars[i].radius = 0.5f;
        chars[i].collisionHeight = 2.0f;
        chars[i].pos = {0.0f, -1.0f, 0.0f};  // its middle at the item
    }
    // The global list borrows this array, so it has to be reset before the array is freed at the
    // end of the test.
    GameObjects = chars.get();
    NumGameObjects = 1;
    const QoVec v = {0.0f, 0.0f, 4.0f};
    FlyingPart* p = ItemFlight_Launch(&chars[0], nullptr, &item, &start, &v, 0, nullptr, 0.0f);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->callbacks.alive, nullptr);
    p->callbacks.alive(p);  // the thrower alone: nothing
    EXPECT_FLOAT_EQ(p->velocity.z, 4.0f);
    // Its hits are of the thrower's kind (an AI-less goody here).
    EXPECT_EQ(ItemFlight_Of(p)->hitFlags, Char_HitTypeBits(&chars[0]));
    EXPECT_NE(Char_HitTypeBits(&chars[0]), 0u);
    EXPECT_EQ(Char_HitTypeBits(nullptr), 0u);
    NumGameObjects = 2;
    chars[1].charFlags &= ~kCharFlagVisible;  // out of play
    p->callbacks.alive(p);
    EXPECT_FLOAT_EQ(p->velocity.z, 4.0f);
    chars[1].charFlags |= kCharFlagVisible;
    p->callbacks.alive(p);
    EXPECT_LT(p->velocity.z, 0.0f);  // bounced back off her
    const float back = p->velocity.z;
    // lastHit still names her; without that, each frame of contact would bounce the item again.
    p->callbacks.alive(p);  // still touching: not met again at once
    EXPECT_FLOAT_EQ(p->velocity.z, back);
    chars[1].pos.x = 3.0f;  // out of reach
    // Forgetting the last hit leaves the distance as the one reason for her being spared.
    ItemFlight_Of(p)->lastHit = nullptr;
    p->callbacks.alive(p);
    EXPECT_FLOAT_EQ(p->velocity.z, back);
    ItemFlight_Detach(p);
    GameObjectsResetForTests();
}

// Seating needs a part and either a source matrix or a finite place. If both are given, the matrix
// decides.
TEST(PartSeat, APartIsSeatedOnlyAtAFinitePlace) {
    FlyingPart part = {};
    QoMtxSetIdentity(&part.matrix);
    part.state = kFlyingPartContact;
    QoMtx source;
    QoMtxSetRotY(&source, 0x4000);
    source.m[3][0] = 1.0f;
    source.m[3][1] = 2.0f;
    source.m[3][2] = 3.0f;
    const QoVec at = {-1.0f, 0.5f, 4.0f};
    const QoVec bad = {0.0f, std::nanf(""), 0.0f};
    EXPECT_FALSE(Part_SeatOnSource(nullptr, &source, &at));
    EXPECT_FALSE(Part_SeatOnSource(&part, nullptr, nullptr));
    EXPECT_FALSE(Part_SeatOnSource(&part, nullptr, &bad));
    EXPECT_FLOAT_EQ(part.matrix.m[3][1], 0.0f);           // untouched
    ASSERT_TRUE(Part_SeatOnSource(&part, nullptr, &at));  // the place alone: its own axes
    EXPECT_FLOAT_EQ(part.matrix.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(part.start.x, -1.0f);
    EXPECT_FALSE(part.state & kFlyingPartContact);
    ASSERT_TRUE(Part_SeatOnSource(&part, &source, &at));  // the matrix wins
    EXPECT_NEAR(part.matrix.m[0][0], source.m[0][0], 1e-6f);
    // The source's z is 3 and the place's z is 4, so 3 shows which one was used.
    EXPECT_FLOAT_EQ(part.matrix.m[3][2], 3.0f);
    // previous gets the new place as well, so there is no jump left between it and matrix.
    EXPECT_FLOAT_EQ(part.previous.m[3][2], 3.0f);
    EXPECT_FLOAT_EQ(part.start.y, 2.0f);
}

}  // namespace
