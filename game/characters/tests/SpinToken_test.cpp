#include "game/characters/SpinToken.h"

#include <gtest/gtest.h>

#include "davade/pc/qoframetime.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/GUI/FlyParts.h"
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
    PickupType types[3] = {{-1, {1.0f, 1.0f}}, {-1, {1.0f, 1.0f}}, {4, {0.25f, 0.5f}}};
    WorldSpecial specials[6] = {};
    WorldInfo world{};
    FlyPart part{};

    void SetUp() override {
        FlyPartsResetForTests();
        PickupSetResetForTests();
        PickupTypesResetForTests();
        PickupSetResetForTests();
        PartTouchResetForTests();
        QoSeamsResetForTests();
        GameRandom_Reset();
        Pickups_GameSet = {types, 3, 2};
        specials[4].present = 1;
        world.specials = specials;
        world.specialCount = 6;
        WorldInfo_Current = &world;
        Area_IsVehicle = 0;
        GameFrameTime = 0.02f;
        Parts_ScriptedPart = &part;
    }
    void TearDown() override {
        FlyPartsResetForTests();
        PickupSetResetForTests();
        PartTouchResetForTests();
        QoSeamsResetForTests();
        GameRandom_Reset();
        WorldInfo_Current = nullptr;
        Area_IsVehicle = 0;
        GameFrameTime = 0.0f;
        CoinPart_ModelSlot = -1;
        QoFrameCount = 0;
    }
    void Spawn() {
        const QoVec at = {1.0f, 2.0f, 3.0f}, vel = {0.0f, 5.0f, 0.0f};
        CoinPart_Spawn(&at, &vel, 0.7f, 0.3f, 1);
    }
};

}  // namespace

TEST_F(CoinPartTest, ACoinFliesWithItsTypesSizesTimesFour) {
    Parts_DefaultRequest.life = 99.0f;  // the copy of the default request is the start
    Spawn();
    ASSERT_EQ(Parts_FlySpawnRecord.calls, 1);
    const FlyPartRequest& r = Parts_FlySpawnRecord.last;
    EXPECT_EQ(Parts_FlySpawnRecord.slot, -1);
    EXPECT_FLOAT_EQ(r.position.z, 3.0f);
    EXPECT_FLOAT_EQ(r.velocity.y, 5.0f);
    EXPECT_FLOAT_EQ(r.size, 1.0f);
    EXPECT_FLOAT_EQ(r.touchRadius, 2.0f);
    EXPECT_EQ(r.special, &specials[4]);
    EXPECT_EQ(r.specialIndex, 4);
    EXPECT_EQ(r.behaviour, 598u);
    EXPECT_FLOAT_EQ(r.gravity, -10.0f);
    EXPECT_FLOAT_EQ(r.time, 0.3f);
    EXPECT_FLOAT_EQ(r.scale, 0.7f);
    EXPECT_FLOAT_EQ(r.frameTime, 0.02f);
    EXPECT_EQ(r.draw, CoinPart_Draw);
    EXPECT_EQ(r.land, Part_ResetLife) << "with gravity the life is set on landing";
    EXPECT_EQ(r.move, nullptr);
    EXPECT_FLOAT_EQ(r.life, 99.0f);
    GameRandom_Reset();
    EXPECT_EQ(part.yaw, uint16_t(Rand16()));
    EXPECT_EQ(part.touchState, 0);
    EXPECT_FLOAT_EQ(part.drawScale, 4.0f);
}

TEST_F(CoinPartTest, WithoutGravityACoinFloatsForFiveSeconds) {
    Pickups_Level.gravity = 0.0f;
    Spawn();
    const FlyPartRequest& r = Parts_FlySpawnRecord.last;
    EXPECT_FLOAT_EQ(r.life, 5.0f);
    EXPECT_EQ(r.move, CoinPart_Float);
    EXPECT_EQ(r.land, nullptr);
}

TEST_F(CoinPartTest, TheTouchTestIsChosenAtSpawn) {
    Spawn();
    Area_IsVehicle = 1;
    Parts_FlySpawnRecord.last.touchTest(&part);
    EXPECT_EQ(PartTouch_Record.mode, 1) << "spawned outside a vehicle area";
    Spawn();
    Parts_FlySpawnRecord.last.touchTest(&part);
    EXPECT_EQ(PartTouch_Record.mode, 0);
    EXPECT_EQ(PartTouch_Record.part, &part);
}

TEST_F(CoinPartTest, NoCoinWithoutACoinTypeOrItsSpecialInTheLevel) {
    const struct {
        int8_t coinType;
        int16_t specialIndex;
        uint8_t present;
    } cases[] = {{-1, 4, 1}, {2, -1, 1}, {2, 4, 0}, {2, 9, 1}, {5, 4, 1}};
    for (const auto& c : cases) {
        Pickups_GameSet.coinType = c.coinType;
        types[2].specialIndex = c.specialIndex;
        specials[4].present = c.present;
        Spawn();
    }
    EXPECT_EQ(Parts_FlySpawnRecord.calls, 0);
    Pickups_GameSet.coinType = 2;
    types[2].specialIndex = 4;
    specials[4].present = 1;
    WorldInfo_Current = nullptr;
    Spawn();
    EXPECT_EQ(Parts_FlySpawnRecord.calls, 0);
}

TEST_F(CoinPartTest, ADrawAnswersTheBlinkStateWithOrWithoutAModel) {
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
    const struct {
        uint8_t flags;
        float life;
        uint8_t hidden;
        uint32_t frame;
        int32_t shows;
    } cases[] = {
        {0, 2.5f, 0, 4, 1},                  // 2 s for plain parts
        {0, 1.5f, 0, 4, 0},                  // frames 3 to 5 hide
        {0, 1.5f, 0, 2, 1},                  // frames 0 to 2 show
        {0, 1.5f, 0, 9, 0},                  // 9 is the fourth of its six
        {kFlyPartShortLife, 1.5f, 0, 4, 1},  // 1 s with bit 0
        {kFlyPartShortLife, 0.5f, 0, 5, 0},
        {kFlyPartLongLife, 3.5f, 0, 3, 0},  // 4 s with bit 1
        {kFlyPartHideable, 9.0f, 1, 0, 0},  // hidden while its hidden byte is set
        {0, 9.0f, 1, 0, 1},                 // the byte means nothing without bit 3
    };
    for (const auto& c : cases) {
        FlyPart part{};
        part.partFlags = c.flags;
        part.life = c.life;
        part.hidden = c.hidden;
        QoFrameCount = c.frame;
        EXPECT_EQ(Parts_BlinkVisible(&part), c.shows)
            << int(c.flags) << " " << c.life << " " << c.frame;
    }
    QoFrameCount = 0;
    EXPECT_EQ(Parts_BlinkVisible(nullptr), 0);
}

TEST(PartLifeTest, ALandingSetsTheLifeByTheFlags) {
    const struct {
        uint8_t flags;
        float life;
    } cases[] = {{0, 5.0f}, {kFlyPartShortLife, 2.5f}, {kFlyPartLongLife, 10.0f}};
    for (const auto& c : cases) {
        FlyPart part{};
        part.partFlags = c.flags;
        Part_ResetLife(&part);
        EXPECT_FLOAT_EQ(part.life, c.life) << int(c.flags);
    }
}
