// The vehicle smart bomb of a player's vehicle in a level built in code:
// the charge, its pad ticks, a charge kept across releases, the blast and
// what arms the bomb. Frames are 1/30 s; the vehicle's type id is 5.
#include "game/characters/SmartBomb.h"

#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/ZapExtras.h"
#include "game/characters/tests/tickkit.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/CharAbilityGizmoSeams.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/levels/BlastRing.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const CharRosterEntry kSmartBombTestList[] = {{3}, {5}};

class SmartBombTest : public ::testing::Test {
public:
    void SetUp() override {
        Reset();
        GameFrameTime = TickKit::kDt;
        extras.Set("CHEAT_VEHICLESMARTBOMB", true);
        vehicleType.kindFlags = kCharTypeKindVehicle;
        vehicle = kit.Party(0, 0, true);
        vehicle->type = &vehicleType;
        vehicle->typeIndex = 5;
        vehicle->input = &pad;
        vehicle->centre = {1.0f, 2.0f, 3.0f};
        pad.pad = 2;
        CharList_Global = kSmartBombTestList;
        CharList_GlobalCount = 2;
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        SmartBombResetForTests();
        CharAbilityGizmoSeamsResetForTests();
        BlastRingResetForTests();
    }
    // One frame with the special button pressed (and held), held, or off.
    void Frame(bool pressed, bool held) {
        pad.pressed = pressed ? kCharSpecialButton : 0u;
        pad.held = pressed || held ? kCharSpecialButton : 0u;
        SmartBomb_Update(vehicle);
    }
    // Holds the button on until the blast (at most `limit` frames); the
    // frames it took.
    int32_t HoldToBlast(int32_t limit) {
        for (int32_t frame = 1; frame <= limit; ++frame) {
            Frame(false, true);
            if (Rumble_Record.allCalls > 0)
                return frame;
        }
        return -1;
    }

    TickKit kit;
    ZapExtras extras{"CHEAT_VEHICLESMARTBOMB"};
    CharTypeInfo vehicleType = {};
    GameObject* vehicle = nullptr;
    PadInput pad{};
};

TEST_F(SmartBombTest, TwoSecondsOfChargeSetOffTheBlastAroundTheVehicle) {
    Frame(true, true);
    EXPECT_FLOAT_EQ(vehicle->holdTime, TickKit::kDt);
    const int32_t frames = HoldToBlast(100);
    EXPECT_GE(frames, 59);
    EXPECT_LE(frames, 60);
    EXPECT_EQ(vehicle->holdTime, 0.0f);
    const BlastRecord& b = Blasts_Ring[0];
    EXPECT_FLOAT_EQ(b.radius, 7.5f);
    EXPECT_FLOAT_EQ(b.duration, 1.0f);
    EXPECT_EQ(b.owner, nullptr);
    EXPECT_EQ(b.kind, -1);
    EXPECT_EQ(b.flags, 0x4021u);
    EXPECT_FLOAT_EQ(b.position.z, 3.0f);
    EXPECT_EQ(Blasts_Index, 1) << "one blast";
    EXPECT_FLOAT_EQ(Rumble_Record.allStrength, 1.0f);
    EXPECT_EQ(Sfx_PlayRecord.sound, kSmartBombSound);
    // Every 0.2 s step of the charge below 2 s ticks the pad.
    EXPECT_EQ(Rumble_Record.tickCalls, 9);
    EXPECT_EQ(Rumble_Record.tickPad, Player_RumblePad(2));
    EXPECT_EQ(Rumble_Record.ticks, 2);
}

TEST_F(SmartBombTest, AChargeReleasedAt1Point5GoesOnFromThereAtTheNextHold) {
    Frame(true, true);
    for (int32_t i = 1; i < 45; ++i)
        Frame(false, true);
    const float charge = vehicle->holdTime;
    EXPECT_NEAR(charge, 1.5f, 1e-3f);
    for (int32_t i = 0; i < 20; ++i)
        Frame(false, false);
    EXPECT_EQ(vehicle->holdTime, charge) << "released: kept";
    Frame(true, true);  // pressed again: the charge grows on
    EXPECT_NEAR(vehicle->holdTime, charge + TickKit::kDt, 1e-5f);
    const int32_t frames = HoldToBlast(100);
    EXPECT_GE(frames, 13);
    EXPECT_LE(frames, 15);
}

TEST_F(SmartBombTest, AChargeStartsOnlyOnAPress) {
    Frame(false, true);
    EXPECT_EQ(vehicle->holdTime, 0.0f);
}

TEST_F(SmartBombTest, WithoutTheExtraAPlayerAListedVehicleTheChargeIsDropped) {
    struct Case {
        const char* what;
        std::function<void(SmartBombTest&)> setUp;
    };
    const Case cases[] = {
        {"no extra", [](SmartBombTest& t) { t.extras.Set("CHEAT_VEHICLESMARTBOMB", false); }},
        {"no player", [](SmartBombTest& t) { t.vehicle->charFlags &= ~kCharFlagPlayerControlled; }},
        {"not a vehicle", [](SmartBombTest& t) { t.vehicleType.kindFlags = 0; }},
        {"not listed", [](SmartBombTest& t) { t.vehicle->typeIndex = 4; }},
        {"no list", [](SmartBombTest&) { CharList_Global = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        vehicle->holdTime = 1.0f;
        c.setUp(*this);
        Frame(true, true);
        EXPECT_EQ(vehicle->holdTime, 0.0f);
        EXPECT_EQ(Rumble_Record.allCalls, 0);
    }
}

// The smart bomb's list lookup (a null list is the "no list" case above: the
// lookup answers a type's own slot there, so the bomb tests the list first).
TEST(SmartBombListTest, TheListLookupFindsTheFirstPositionOfTheType) {
    const CharRosterEntry list[] = {{7}, {2}, {7}};
    EXPECT_EQ(CharList_IndexOf(7, list, 3), 0);
    EXPECT_EQ(CharList_IndexOf(2, list, 3), 1);
    EXPECT_EQ(CharList_IndexOf(2, list, 1), -1) << "only the first `count`";
    EXPECT_EQ(CharList_IndexOf(9, list, 3), -1);
    EXPECT_EQ(CharList_IndexOf(7, list, -1), -1);
}

}  // namespace
