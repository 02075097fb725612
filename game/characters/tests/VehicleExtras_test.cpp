// The vehicle extras: the wall scrape's sound and rumble by the speed into
// the wall and the cases without a scrape, and the exhaust flames' size and
// flicker.
#include "game/characters/VehicleExtras.h"

#include "game/characters/tests/extras_fixture.h"

#include <cmath>
#include <cstring>

namespace {

// Adds a ready-made wall contact to the shared extras fixture. Scraping only fills in the
// vehicle's state, and the test then calls Vehicle_WallScrape and reads what the sound and rumble
// records caught.
class VehicleExtrasTest : public ExtrasFixture {
public:
    // A player's vehicle in slot 0 touching a wall whose normal is n at
    // (1, 2, 3), moving into it at share x "run_speed" along -n.
    void Scraping(float share, QoVec n = {-1.0f, 0.0f, 0.0f}) {
        // The scrape needs this value at 1: the "level just started" case below sets 0.99 and gets
        // no scrape.
        g_gameFlow.springValue.current = 1.0f;
        ch.charFlags |= kCharFlagPlayerControlled;
        ch.playerIndex = 0;
        pad.pad = 1;
        ch.contactValid = 1;
        ch.collisionHeight = 1.0f;
        // The contact is stored as six floats, the normal first and the touched point after it.
        const float contact[6] = {n.x, n.y, n.z, 1.0f, 2.0f, 3.0f};
        std::memcpy(ch.lastContact, contact, sizeof contact);
        // Dividing by the length of the normal's ground part makes the ground speed exactly share
        // x kExtrasRun for any normal, so n must not be vertical. The vertical speed of 5 is there
        // to show that it doesn't count.
        const float len = std::sqrt(n.x * n.x + n.z * n.z);
        ch.prevVel = {-n.x / len * share * kExtrasRun, 5.0f, -n.z / len * share * kExtrasRun};
    }
};

TEST_F(VehicleExtrasTest, TheScrapeGrowsLouderWithTheSpeedIntoTheWallAndRumblesAboveAThird) {
    // The volume is (share - 0.125) / 0.875, capped at 1: 0.1 is silent and 0.5 gives 0.43. The
    // leaning wall sees only 0.5 x 0.8189 = 0.41 of run speed, so it sounds at 0.325 and still
    // rumbles for one tick.
    const struct {
        const char* what;
        float share;  // of "run_speed", into the wall
        QoVec normal;
        float volume;  // -1: no sound
        int32_t ticks;
    } cases[] = {
        {"at 0.1", 0.1f, {-1.0f, 0.0f, 0.0f}, -1.0f, 0},
        {"at 0.2", 0.2f, {-1.0f, 0.0f, 0.0f}, (0.2f - 0.125f) / 0.875f, 0},
        {"at 0.5", 0.5f, {-1.0f, 0.0f, 0.0f}, (0.5f - 0.125f) / 0.875f, 1},
        {"at 0.7", 0.7f, {-1.0f, 0.0f, 0.0f}, (0.7f - 0.125f) / 0.875f, 2},
        {"at 1.5, the volume capped", 1.5f, {-1.0f, 0.0f, 0.0f}, 1.0f, 2},
        {"pulling away counts too", -0.5f, {-1.0f, 0.0f, 0.0f}, (0.5f - 0.125f) / 0.875f, 1},
        {"a normal of length 2", 0.5f, {0.0f, 0.0f, 2.0f}, (0.5f - 0.125f) / 0.875f, 1},
        // Only the ground part of the normal meets the velocity.
        {"a wall leaning at 0.574",
         0.5f,
         {-0.8189f, 0.574f, 0.0f},
         (0.5f * 0.8189f - 0.125f) / 0.875f,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The records must start empty for each case, since the checks count one call at most.
        SetUp();
        Scraping(c.share, c.normal);
        Vehicle_WallScrape(&ch);
        EXPECT_EQ(Sfx_VolumeRecord.calls, c.volume < 0.0f ? 0 : 1);
        if (c.volume >= 0.0f) {
            EXPECT_EQ(Sfx_VolumeRecord.sound, kVehicleScrapeSound);
            EXPECT_NEAR(Sfx_VolumeRecord.volume, c.volume, 2e-3f);
        }
        EXPECT_EQ(Rumble_Record.tickCalls, c.ticks ? 1 : 0);
        if (c.ticks) {
            EXPECT_EQ(Rumble_Record.tickPad, Player_RumblePad(1));
            EXPECT_EQ(Rumble_Record.ticks, c.ticks);
        }
    }
}

TEST_F(VehicleExtrasTest, NoScrapeOffWallsOrForOthersThanAPlayersFreeVehicle) {
    // Every case starts from a share of 0.7, which both sounds and rumbles. One flag can therefore
    // stand for both checks, and a missing scrape can only come from the change the case makes.
    const struct {
        const char* what;
        void (*set)(VehicleExtrasTest&);
        bool scrapes;
    } cases[] = {
        {"in no state", [](VehicleExtrasTest&) {}, true},
        {"in \"BarrelRoll\"", [](VehicleExtrasTest& t) { t.Enter(CharContextId_BarrelRoll); },
         true},
        {"in another state", [](VehicleExtrasTest& t) { t.Enter(CharContextId_Jump); }, false},
        {"a breakable object",
         [](VehicleExtrasTest& t) { t.ch.objectFlags = kCharObjectBreakable; }, false},
        {"the level just started",
         [](VehicleExtrasTest&) { g_gameFlow.springValue.current = 0.99f; }, false},
        {"no player slot", [](VehicleExtrasTest& t) { t.ch.playerIndex = -1; }, false},
        {"not player-controlled",
         [](VehicleExtrasTest& t) { t.ch.charFlags &= ~kCharFlagPlayerControlled; }, false},
        {"no contact", [](VehicleExtrasTest& t) { t.ch.contactValid = 0; }, false},
        {"a slope",
         [](VehicleExtrasTest& t) {
             // Even with the lean this wall would meet 0.7 x 0.8 = 0.56 of run speed, enough to
             // sound, so it is the normal's y of 0.6 that rules it out. The wall leaning at 0.574
             // above still scrapes.
             t.Scraping(0.7f, {-0.8f, 0.6f, 0.0f});
         },
         false},
        {"a ceiling",
         [](VehicleExtrasTest& t) {
             t.Scraping(0.7f, {-0.8f, -0.6f, 0.0f});
         },
         false},
        {"\"run_speed\" 0",
         [](VehicleExtrasTest& t) {
             t.typeFixture.data.runSpeed = 0.0f;
             // A real speed is given along with a run speed of 0, so the share would be a division
             // by zero if it were worked out.
             t.ch.prevVel = {4.0f, 0.0f, 0.0f};
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Scraping(0.7f);
        c.set(*this);
        Vehicle_WallScrape(&ch);
        EXPECT_EQ(Sfx_VolumeRecord.calls, c.scrapes ? 1 : 0);
        EXPECT_EQ(Rumble_Record.tickCalls, c.scrapes ? 1 : 0);
    }
    // A null vehicle must be accepted. There is nothing to check beyond the call returning.
    Vehicle_WallScrape(nullptr);
}

TEST_F(VehicleExtrasTest, TheExhaustSettlesAtItsThrottleSizeRisingFastAndFallingSlowly) {
    ch.charFlags |= kCharFlagPlayerControlled;
    // The size is 0.75 x (1 + throttle), with the throttle capped at 1, so half gives 1.125. In
    // "wheelie" it goes to 2.625 even with the stick released.
    const struct {
        const char* what;
        float stick;
        bool wheelie;
        float settles;
    } cases[] = {
        {"idle", 0.0f, false, 0.75f},
        {"half throttle", 0.5f * kExtrasRun, false, 1.125f},
        {"full throttle", kExtrasRun, false, 1.5f},
        {"past full throttle", 2.0f * kExtrasRun, false, 1.5f},
        {"in \"wheelie\"", 0.0f, true, 2.625f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ch.ctx.contextId = int16_t(c.wheelie ? CharContextId_wheelie : -1);
        pad.stickMag = c.stick;
        // Starting from 1, the idle case has to shrink and the others to grow, so both rates are
        // exercised before the single-frame checks.
        ch.exhaustScale = 1.0f;
        for (int32_t i = 0; i < 300; ++i)
            Vehicle_UpdateExhaust(&ch);
        EXPECT_NEAR(ch.exhaustScale, c.settles, 1e-4f);
    }
    // One frame each way: up at rate 8, down at rate 3.
    ch.ctx.contextId = -1;
    pad.stickMag = kExtrasRun;
    ch.exhaustScale = 1.0f;
    Vehicle_UpdateExhaust(&ch);
    EXPECT_FLOAT_EQ(ch.exhaustScale, 1.0f + 0.5f * 8.0f * kExtrasDt);
    // The goal is still 1.5, so the distance is 0.5 as in the rising step and only the rate
    // differs.
    ch.exhaustScale = 2.0f;
    Vehicle_UpdateExhaust(&ch);
    EXPECT_FLOAT_EQ(ch.exhaustScale, 2.0f - 0.5f * 3.0f * kExtrasDt);
}

TEST_F(VehicleExtrasTest, EachExhaustFlameDrawsAFreshFlickerByte) {
    uint8_t want[2][4];
    // The expected bytes are drawn first, each the high byte of one random number. The reset then
    // rewinds the generator, so the updates have to draw the same eight in the same order, four to
    // a frame. Any extra draw in between would shift them.
    for (auto& frame : want)
        for (uint8_t& b : frame)
            b = uint8_t(Rand16() >> 8);
    GameRandom_Reset();
    for (const auto& frame : want) {
        Vehicle_UpdateExhaust(&ch);
        EXPECT_EQ(std::memcmp(ch.exhaustFlicker, frame, sizeof frame), 0);
    }
}

}  // namespace
