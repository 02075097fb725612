// The tractor beam of a player's vehicle in a vehicle level built in code:
// which characters it pulls, how hard, the hit on touching ones and when it
// runs at all. The vehicle stands at the origin with a collision radius of
// 1 (reach 10); frames are 1/30 s.
#include "game/characters/TractorBeam.h"

#include "dovidaz/Effects/EmitterCalls.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharTypes.h"
#include "game/characters/Disorientate.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/ZapExtras.h"
#include "game/characters/tests/tickkit.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// By default the vehicle and a flyer meet every condition of the beam, so a test changes one thing
// and watches what stops. GoogleTest builds a new fixture for each test, but the globals it
// touches outlive it.
class TractorBeamTest : public ::testing::Test {
public:
    void SetUp() override {
        // Must come first: Reset puts Area_IsVehicle back to 0, which would undo the setting
        // below.
        Reset();
        // The pull is a rate times the frame time, so the expected velocities hold only for this
        // step: 15.43 / 30 = 0.514.
        GameFrameTime = TickKit::kDt;
        Area_IsVehicle = 1;
        extras.Set("CHEAT_TRACTORBEAM", true);
        vehicleType.kindFlags = kCharTypeKindVehicle;
        creatureType.kindFlags = 0x4;
        vehicle = kit.Party(0, 0, true);
        vehicle->type = &vehicleType;
        vehicle->collisionRadius = 1.0f;
        vehicle->input = &pad;
        // Not zero, so the rumble test can tell that the pad number was read from the vehicle's
        // input.
        pad.pad = 2;
        // Any recognisable number would do; the pull test looks for it in the recorded emitter
        // call.
        TractorBeam_ParticleType = 17;
    }
    void TearDown() override { Reset(); }
    // Runs before and after each test, so neither a leftover from an earlier test nor the vehicle
    // level set here leaks into another.
    static void Reset() {
        TractorBeamResetForTests();
        DisorientateResetForTests();
        EmitterCallsResetForTests();
        Area_IsVehicle = 0;
    }
    // An airborne creature of the dark side at (x, 0, 0).
    GameObject* Flyer(int32_t index, float x) {
        GameObject* q = kit.Creature(index, x, 0.0f);
        q->type = &creatureType;
        q->onGround = 0;
        // With the vehicle's radius of 1, a flyer touches at less than 1.5 and is otherwise pulled
        // up to 10.
        q->collisionRadius = 0.5f;
        return q;
    }

    TickKit kit;
    ZapExtras extras{"CHEAT_TRACTORBEAM"};
    CharTypeInfo vehicleType = {};
    CharTypeInfo creatureType = {};
    // Stays zeroed, so a creature given this type lacks the 0x4 flag of creatureType.
    CharTypeInfo otherType = {};
    GameObject* vehicle = nullptr;
    PadInput pad{};
};

TEST_F(TractorBeamTest, OnlyAirborneCreaturesOfTheDarkSideInReachArePulled) {
    struct Case {
        const char* what;
        std::function<void(GameObject*)> setUp;
        bool pulled;
    };
    // Each refused row spoils a single property of the flyer accepted in the first row, so a
    // failure points at one condition.
    const Case cases[] = {
        {"in reach", [](GameObject*) {}, true},
        {"beyond reach", [](GameObject* q) { q->centre.x = 10.5f; }, false},
        {"without the kind flag", [this](GameObject* q) { q->type = &otherType; }, false},
        {"immune", [](GameObject* q) { q->controlFlags2 = 0x200; }, false},
        {"cannot die", [](GameObject* q) { q->statusFlags = kCharStatusCannotDie; }, false},
        {"with a player slot", [](GameObject* q) { q->playerIndex = 1; }, false},
        {"on the ground", [](GameObject* q) { q->onGround = 1; }, false},
        {"not placed", [](GameObject* q) { q->charFlags &= ~kCharFlagActive; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* q = Flyer(1, 5.0f);
        c.setUp(q);
        TractorBeam_Update(vehicle);
        EXPECT_EQ(q->ctx.contextId == CharContextId_Disorientate, c.pulled);
        // The vehicle is at rest, so a pull on a flyer at x = 5 must give it a negative x
        // velocity; a refused one keeps its zero.
        EXPECT_EQ(q->vel.x != 0.0f, c.pulled);
        // The next row uses index 1 again and must not inherit this row's changes.
        kit.Fresh(1);
    }
}

TEST_F(TractorBeamTest, ThePullEasesTheVelocityHarderNearTheVehicle) {
    // At half the reach: rate 25 (1 + sin(-22.5 degrees)) = 15.43, a share
    // of 0.514 of the way to the vehicle's velocity less the offset.
    GameObject* mid = Flyer(1, 5.0f);
    // Just inside the reach of 10 and on the other side: it still enters the disorientated context
    // although its velocity hardly changes.
    GameObject* edge = Flyer(2, -9.99f);
    vehicle->vel = {0.0f, 0.0f, 3.0f};
    TractorBeam_Update(vehicle);
    // The target velocity is (0, 0, 3) less the offset (5, 0, 0), that is (-5, 0, 3); 0.5144 of it
    // gives about -2.57 in x and 1.54 in z.
    EXPECT_NEAR(mid->vel.x, -5.0f * 0.5144f, 1e-2f);
    EXPECT_NEAR(mid->vel.z, 3.0f * 0.5144f, 1e-2f);
    // The target here is +9.99, so the tolerance allows a share of only about 0.0001.
    EXPECT_NEAR(edge->vel.x, 0.0f, 1e-3f) << "next to nothing at the edge";
    EXPECT_TRUE(edge->ctx.contextId == CharContextId_Disorientate);
    EXPECT_EQ(Emitter_LastCall.type, 17);
    EXPECT_EQ(Emitter_LastCall.position[0], 0.0f) << "from the vehicle";
}

TEST_F(TractorBeamTest, ATouchingCreatureIsHitEveryFrameAndThePadRumbles) {
    GameObject* q = Flyer(1, 1.2f);  // nearer than 1 + 0.5
    for (int32_t frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        // Cleared so that the hurt flag seen below can only come from this frame's update.
        q->frameFlags = 0;
        q->deadKind = 0;  // a hit that killed it last frame is undone
        TractorBeam_Update(vehicle);
        EXPECT_TRUE(q->frameFlags & kHitsFrameHurt) << "hit this frame";
        // Counts equal to the frame number mean exactly one call of each kind per update.
        EXPECT_EQ(Rumble_Record.padCalls, frame);
        EXPECT_EQ(Rumble_Record.weakCalls, frame);
    }
    EXPECT_EQ(Rumble_Record.pad, Player_RumblePad(2));
    EXPECT_FLOAT_EQ(Rumble_Record.strength, 0.5f);
    EXPECT_FLOAT_EQ(Rumble_Record.weakSeconds, 0.1f);
    EXPECT_FALSE(q->ctx.contextId == CharContextId_Disorientate) << "hit, not pulled";
}

TEST_F(TractorBeamTest, TheBeamRunsForAPlayersVehicleInAVehicleLevelWithTheExtraOrAPowerUp) {
    struct Case {
        const char* what;
        bool extra;
        float powerUp;
        int32_t vehicleLevel;
        bool playerControlled;
        bool isVehicle;
        bool runs;
    };
    // The first two rows show that either the extra or the power-up is enough; the last three each
    // take one other condition away from the first row.
    const Case cases[] = {
        {"all there", true, 0.0f, 1, true, true, true},
        {"a power-up for the extra", false, 1.0f, 1, true, true, true},
        {"neither", false, 0.0f, 1, true, true, false},
        {"not a vehicle level", true, 0.0f, 0, true, true, false},
        {"no player", true, 0.0f, 1, false, true, false},
        {"not a vehicle", true, 0.0f, 1, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* q = Flyer(1, 5.0f);
        extras.Set("CHEAT_TRACTORBEAM", c.extra);
        vehicle->powerUpTime = c.powerUp;
        Area_IsVehicle = c.vehicleLevel;
        // The vehicle is shared by all rows, so the flag is set as well as cleared: the last row
        // needs it back after the row without a player.
        vehicle->charFlags = c.playerControlled ? vehicle->charFlags | kCharFlagPlayerControlled
                                                : vehicle->charFlags & ~kCharFlagPlayerControlled;
        vehicleType.kindFlags = c.isVehicle ? kCharTypeKindVehicle : 0u;
        TractorBeam_Update(vehicle);
        EXPECT_EQ(q->ctx.contextId == CharContextId_Disorientate, c.runs);
        kit.Fresh(1);
    }
}

}  // namespace
