/*
 * Spawns coins into the shared pool of flying parts and checks the values and callbacks they start
 * with, then lets the pool move, touch-test and draw them. A spawn reads its surroundings from
 * globals: the pickup set and its coin type, the current world's specials, the level's gravity and
 * the vehicle-area flag. The fixture therefore sets up a level in which a coin can be made, and
 * each test changes what it needs before spawning. The blink and landing rules are also tested on
 * bare parts outside the pool.
 */
#include "game/characters/SpinToken.h"

#include <gtest/gtest.h>

#include "davade/pc/qoframetime.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameHooks.h"
#include "game/flow/PartTouch.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/PickupSet.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmokinds/pickups/PickupTypes.h"
#include "game/hud/PartLife.h"
#include "game/maths/gamemaths.h"

namespace {

struct CoinPartTest : ::testing::Test {
    // The third type is the coin: special 4, with sizes 0.25 and 0.5. The other two have no
    // special.
    PickupType types[3] = {{-1, {1.0f, 1.0f}}, {-1, {1.0f, 1.0f}}, {4, {0.25f, 0.5f}}};
    WorldSpecial specials[6] = {};
    WorldInfo world{};
    // A part of the fixture's own for calling the draw directly; it is never in the pool.
    FlyingPart part{};

    void SetUp() override {
        FlyingPartsResetForTests();
        PickupSetResetForTests();
        PickupTypesResetForTests();
        PickupSetResetForTests();
        PartTouchResetForTests();
        QoSeamsResetForTests();
        // Restarts the random sequence, so that a test can replay the number a spawn drew.
        GameRandom_Reset();
        // Three types, of which index 2 is the coin.
        Pickups_GameSet = {types, 3, 2};
        specials[4].present = 1;
        world.specials = specials;
        world.specialCount = 6;
        WorldInfo_Current = &world;
        Area_IsVehicle = 0;
        GameFrameTime = 0.02f;
    }
    void TearDown() override {
        FlyingPartsResetForTests();
        PickupSetResetForTests();
        PartTouchResetForTests();
        QoSeamsResetForTests();
        GameRandom_Reset();
        // The world is a member of the fixture, so the global must let go of it before the fixture
        // is destroyed.
        WorldInfo_Current = nullptr;
        Area_IsVehicle = 0;
        GameFrameTime = 0.0f;
        CoinPart_ModelSlot = -1;
        QoFrameCount = 0;
    }
    // The part the spawn made, null none.
    FlyingPart* Spawn() {
        const QoVec at = {1.0f, 2.0f, 3.0f}, vel = {0.0f, 5.0f, 0.0f};
        // The spawn's result is not used; a change in the pool's count of parts made tells whether
        // there was one.
        const int32_t before = Parts_Counts.made;
        CoinPart_Spawn(&at, &vel, 0.7f, 0.3f, 1);
        if (Parts_Counts.made == before)
            return nullptr;
        // The first live part marked as new is taken, so a test that spawns twice clears the pool
        // in between.
        for (FlyingPart& p : FlyingParts_Pool)
            if ((p.state & kFlyingPartLive) && p.spawnedThisFrame)
                return &p;
        return nullptr;
    }
};

}  // namespace

TEST_F(CoinPartTest, ACoinFliesWithItsTypesSizesTimesFour) {
    FlyingPart* p = Spawn();
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->matrix.m[3][2], 3.0f);
    EXPECT_FLOAT_EQ(p->velocity.y, 5.0f);
    EXPECT_FLOAT_EQ(p->radius, 1.0f);
    // 0.5 x 4; the radius above is 0.25 x 4.
    EXPECT_FLOAT_EQ(p->radius2, 2.0f) << "the touch radius";
    EXPECT_EQ(p->flags, 598u);
    EXPECT_FLOAT_EQ(p->gravity, -10.0f);
    EXPECT_EQ(p->callbacks.drawFilter, CoinPart_Draw);
    EXPECT_EQ(p->callbacks.rest, static_cast<FlyingPartHook>(Part_ResetLife))
        << "with gravity the life is set on landing";
    EXPECT_EQ(p->callbacks.move, nullptr);
    EXPECT_FLOAT_EQ(p->life, 0.0f) << "no life limit until it lands";
    // SetUp restarted the sequence too, so the first number after this restart is the one the
    // coin's yaw was given.
    GameRandom_Reset();
    EXPECT_EQ(p->yaw, uint16_t(Rand16()));
    EXPECT_EQ(p->touchState, 0);
    EXPECT_FLOAT_EQ(p->drawScale, 4.0f);

    // The pool flies it: gravity pulls it and its draw keeps it alive
    // without a model of the pool's own.
    Parts_Update(0.1f);
    // The step moves the coin by its old speed and applies gravity afterwards: 2 + 5 x 0.1 = 2.5,
    // then 5 - 10 x 0.1 = 4. Gravity first would give 2.4.
    EXPECT_FLOAT_EQ(p->matrix.m[3][1], 2.5f);
    EXPECT_FLOAT_EQ(p->velocity.y, 4.0f);
    Parts_Draw(0);
    Parts_Draw(0);
    EXPECT_EQ(Parts_CountLive(), 1);
}

TEST_F(CoinPartTest, WithoutGravityACoinFloatsForFiveSeconds) {
    // This has to come before the spawn, which picks the callbacks from the gravity. A floating
    // coin never lands, so its life is set at once and the landing hook stays empty.
    Pickups_Level.gravity = 0.0f;
    FlyingPart* p = Spawn();
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->life, 5.0f);
    EXPECT_EQ(p->callbacks.move, CoinPart_Float);
    EXPECT_EQ(p->callbacks.rest, nullptr);
}

TEST_F(CoinPartTest, TheTouchTestIsChosenAtSpawnAndRunsEachFrame) {
    FlyingPart* a = Spawn();
    ASSERT_NE(a, nullptr);
    // Changed after the spawn, this must not affect the first coin: it keeps mode 1, while the one
    // spawned below gets mode 0.
    Area_IsVehicle = 1;
    Parts_Update(0.02f);
    EXPECT_EQ(PartTouch_Record.calls, 1);
    EXPECT_EQ(PartTouch_Record.mode, 1) << "spawned outside a vehicle area";
    EXPECT_EQ(PartTouch_Record.part, a);
    Parts_KillAll();
    FlyingPart* b = Spawn();
    ASSERT_NE(b, nullptr);
    Parts_Update(0.02f);
    EXPECT_EQ(PartTouch_Record.mode, 0);
    EXPECT_EQ(PartTouch_Record.part, b);
}

TEST_F(CoinPartTest, NoCoinWithoutACoinTypeOrItsSpecialInTheLevel) {
    // In turn: no coin type, a type without a special, a special that is not present, a special
    // index past the six, and a type index past the three.
    const struct {
        int8_t coinType;
        int16_t specialIndex;
        uint8_t present;
    } cases[] = {{-1, 4, 1}, {2, -1, 1}, {2, 4, 0}, {2, 9, 1}, {5, 4, 1}};
    for (const auto& c : cases) {
        Pickups_GameSet.coinType = c.coinType;
        types[2].specialIndex = c.specialIndex;
        specials[4].present = c.present;
        EXPECT_EQ(Spawn(), nullptr);
    }
    // Makes the set-up valid again, so that the missing world is the only reason left for the
    // refusal.
    Pickups_GameSet.coinType = 2;
    types[2].specialIndex = 4;
    specials[4].present = 1;
    WorldInfo_Current = nullptr;
    EXPECT_EQ(Spawn(), nullptr);
    EXPECT_EQ(Parts_CountLive(), 0);
}

TEST_F(CoinPartTest, ADrawAnswersTheBlinkStateWithOrWithoutAModel) {
    // 3 s is above the 2 s at which a plain part starts to blink; the 0.5 s below is under it, and
    // frame 4 falls in the hidden half of the cycle.
    part.life = 3.0f;
    CoinPart_ModelSlot = -1;
    EXPECT_EQ(CoinPart_Draw(&part), 1);
    CoinPart_ModelSlot = 4;  // the level's entry holds an empty handle: the draw refuses it
    EXPECT_EQ(CoinPart_Draw(&part), 1);
    part.life = 0.5f;
    QoFrameCount = 4;
    EXPECT_EQ(CoinPart_Draw(&part), 0);
}

TEST(PartLifeTest, PartsBlinkNearTheEndOfTheirLife) {
    // Blinking runs in cycles of six frames. The same life of 1.5 s on frame 4 hides a plain part
    // and shows a short-lived one, because only the first is under its limit.
    const struct {
        uint8_t flags;
        float life;
        uint8_t hidden;
        uint32_t frame;
        int32_t shows;
    } cases[] = {
        {0, 2.5f, 0, 4, 1},               // 2 s for plain parts
        {0, 1.5f, 0, 4, 0},               // frames 3 to 5 hide
        {0, 1.5f, 0, 2, 1},               // frames 0 to 2 show
        {0, 1.5f, 0, 9, 0},               // 9 is the fourth of its six
        {kPartShortLife, 1.5f, 0, 4, 1},  // 1 s with bit 0
        {kPartShortLife, 0.5f, 0, 5, 0},
        {kPartLongLife, 3.5f, 0, 3, 0},  // 4 s with bit 1
        {kPartHideable, 9.0f, 1, 0, 0},  // hidden while its hidden byte is set
        {0, 9.0f, 1, 0, 1},              // the byte means nothing without bit 3
    };
    for (const auto& c : cases) {
        FlyingPart part{};
        part.partFlags = c.flags;
        part.life = c.life;
        part.hidden = c.hidden;
        QoFrameCount = c.frame;
        EXPECT_EQ(Parts_BlinkVisible(&part), c.shows)
            << int(c.flags) << " " << c.life << " " << c.frame;
    }
    // Puts the global back, as this test has no fixture, and picks a frame that shows parts, so
    // the 0 below is due to the null alone.
    QoFrameCount = 0;
    EXPECT_EQ(Parts_BlinkVisible(static_cast<const FlyingPart*>(nullptr)), 0);
}

TEST(PartLifeTest, ALandingSetsTheLifeByTheFlags) {
    const struct {
        uint8_t flags;
        float life;
    } cases[] = {{0, 5.0f}, {kPartShortLife, 2.5f}, {kPartLongLife, 10.0f}};
    // The flags halve or double the 5 s. With the blink limits of 2, 1 and 4 s, each kind blinks
    // for the last 40% of its life.
    for (const auto& c : cases) {
        FlyingPart part{};
        part.partFlags = c.flags;
        Part_ResetLife(&part);
        EXPECT_FLOAT_EQ(part.life, c.life) << int(c.flags);
    }
}
