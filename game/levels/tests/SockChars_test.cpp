// The characters inside camera socks: the pick of a character's sock, the
// socks of the other camera mode, the level camera table, and the pushes.
#include "game/levels/SockChars.h"

#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/levels/SockSearch.h"
#include "game/levels/SockTable.h"
#include "game/levels/leveldata.h"
#include "game/levels/tests/SockFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Word 4 is counted from one, so the tests store this bit in flagWords[3].
constexpr uint32_t kSideViewType = 1u << 10;  // flag word 4 "side_view"

// The two socks have the same shape and differ only in sideView, so which one a call returns
// depends on the camera mode and not on the position. The world holds raw pointers to the other
// members, which have to live as long as it is in use.
class SockCharsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Some tests leave state outside the fixture: a camera table on the test's own stack and
        // the named floor-push flag. The reset therefore runs on both sides of each test.
        SockCharsResetForTests();
        Players_ClearSlots();
        // Socks 0 and 1 cover the same strip; 1 is a side-view sock.
        cams.Strip(0, 0.0f, 10.0f, 2, 2.0f);
        cams.Strip(1, 0.0f, 10.0f, 2, 2.0f);
        set = std::make_unique<SockSet>();
        Socks_BuildFromScene(set.get(), &cams.scene);
        // This has to follow the build, which leaves sideView at 0.
        set->records[1].sideView = kSockSideView;
        level = std::make_unique<LevelData>();
        world.level = level.get();
        world.sockSet = set.get();
        // The current world is global and this one dies with the fixture, so TearDown puts the
        // saved pointer back.
        savedWorld = WorldInfo_Current;
        WorldInfo_Current = &world;
        type.gameData = &data;
        data.pushStrength = 2.0f;
        ch.type = &type;
        // A zeroed object would claim to stand in sock 0; -1 means no sock, and the same goes for
        // the hints below.
        ch.sockIndex = -1;
        ch.sockHints[0] = ch.sockHints[1] = -1;
        // x 1 lies inside the strip's -2 to 2, and z 2.5 is half way through the first of its two
        // segments of 5.
        ch.pos = {1.0f, 0.0f, 2.5f};
    }
    void TearDown() override {
        WorldInfo_Current = savedWorld;
        Players_ClearSlots();
        SockCharsResetForTests();
    }
    SockTestScene cams;
    std::unique_ptr<SockSet> set;
    std::unique_ptr<LevelData> level;
    WorldInfo world{};
    WorldInfo* savedWorld = nullptr;
    CharTypeInfo type{};
    CharTypeData data{};
    GameObject ch{};
};

TEST_F(SockCharsTest, ThePickSetsTheOtherModesSocksAside) {
    SockResult out;
    // Neither a sock index nor the -1 of a miss, so a callback that does not run would show.
    int32_t reported = -2;
    // The callback is a lambda without captures, so it can reach the local only through a static
    // pointer.
    static int32_t* reportInto;
    reportInto = &reported;
    EXPECT_EQ(GameCam_PickSock(&world, &ch, &out,
                               [](GameObject*, const SockResult* r) { *reportInto = r->sock; }),
              0);
    EXPECT_EQ(ch.sockIndex, 0);
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(out.segment, 0);
    EXPECT_EQ(ch.sockHints[0], 0);
    // Half of segment 0 out of two segments: (0 + 0.5) / 2 = 0.25.
    EXPECT_FLOAT_EQ(ch.sockPosition, 0.25f);
    // The pick must leave the set as it found it: a sock 1 still switched off here would be
    // missing from the side-view picks below.
    EXPECT_FALSE(set->records[1].flags & kSockTurnedOff) << "enabled again";

    // A side-view character (its type or the level) takes the side-view sock.
    data.flagWords[3] = kSideViewType;
    // Both the result and the callback may be null; the returned index and the character's own
    // fields still carry the answer.
    EXPECT_EQ(GameCam_PickSock(&world, &ch, nullptr, nullptr), 1);
    data.flagWords[3] = 0;
    // The type's bit is cleared first, so the level's bit alone makes the character side-view
    // here.
    level->flags = 1u << 31;
    EXPECT_TRUE(GameCam_IsSideViewChar(&ch, &world));
    EXPECT_EQ(GameCam_PickSock(&world, &ch, nullptr, nullptr), 1);
    level->flags = 0;

    // A disabled sock is neither found nor switched back on.
    Socks_TurnOff(set.get(), 0);
    // Sock 1 holds the point too, but it belongs to the side-view mode, so a normal character is
    // left with none.
    EXPECT_EQ(GameCam_PickSock(&world, &ch, nullptr, nullptr), -1);
    EXPECT_EQ(ch.sockIndex, -1);
    // Only socks that the pick itself set aside may come back on. Sock 0 was off before the call
    // and stays off, while sock 1 is restored even though the pick failed.
    EXPECT_TRUE(set->records[0].flags & kSockTurnedOff);
    EXPECT_FALSE(set->records[1].flags & kSockTurnedOff);

    ch.pos = {5.0f, 0.0f, 2.5f};  // outside both
    Socks_TurnOn(set.get(), 0);
    EXPECT_EQ(GameCam_PickSock(&world, &ch, nullptr, nullptr), -1);
    world.sockSet = nullptr;
    EXPECT_EQ(GameCam_PickSock(&world, &ch, nullptr, nullptr), -1);
    SockResult none;
    EXPECT_EQ(GameCam_FindSockAtPoint(nullptr, &ch.pos, -1, -1, &none), 0);
    // The result starts uninitialised, so the search has to write the -1 even when there is no
    // set.
    EXPECT_EQ(none.sock, -1);
}

TEST_F(SockCharsTest, TheOtherModesSocksFollowThePlayers) {
    int32_t out[kSockMax];
    EXPECT_EQ(GameCam_CollectOtherModeSocks(&world, out), 0);  // no players
    GameObject mount{};
    ch.charFlags = kCharFlagPlayerControlled;
    PlayerCharacters[0] = &ch;
    ASSERT_EQ(GameCam_CollectOtherModeSocks(&world, out), 1);
    EXPECT_EQ(out[0], 1) << "normal players: the side-view socks are the other mode's";
    data.flagWords[3] = kSideViewType;
    // This rule is stricter than the pick's, where the type's bit was enough without a vehicle.
    ASSERT_EQ(GameCam_CollectOtherModeSocks(&world, out), 1);
    EXPECT_EQ(out[0], 1) << "side view counts only while riding";
    ch.vehicle = &mount;
    ASSERT_EQ(GameCam_CollectOtherModeSocks(&world, out), 1);
    // The riding player now uses side-view sock 1, so the list turns round and holds normal sock
    // 0.
    EXPECT_EQ(out[0], 0);
    Socks_TurnOff(set.get(), 0);
    EXPECT_EQ(GameCam_CollectOtherModeSocks(&world, out), 0) << "disabled socks are not listed";
}

TEST_F(SockCharsTest, RestrictedSocksAndTheLevelCameraTable) {
    ch.sockIndex = 0;
    ch.sockPosition = 0.5f;
    EXPECT_EQ(GameCam_SockAllowed(set.get(), &ch, 3), 0) << "not restricted";
    set->records[0].flags |= kSockMisc1;
    EXPECT_EQ(GameCam_SockAllowed(set.get(), &ch, 3), 1) << "no table";
    // The row with a null name ends the table. The 99 is a placeholder that setting the table
    // overwrites with the index looked up by name.
    LevelCameraRow table[] = {{"NoSuchLevel", 99, 0, 0.25f, 0.75f}, {nullptr, 0, 0, 0, 0}};
    GameCam_SetLevelCameraTable(table);
    EXPECT_EQ(table[0].levelIndex, -1) << "an unknown name resolves to no level";
    // Editing the row after handing it over works because the table is used in place, so the array
    // has to outlive its use.
    table[0].levelIndex = 3;
    EXPECT_EQ(GameCam_SockAllowed(set.get(), &ch, 3), 0);
    EXPECT_EQ(GameCam_SockAllowed(set.get(), &ch, 4), 1);
    ch.sockPosition = 0.8f;
    EXPECT_EQ(GameCam_SockAllowed(set.get(), &ch, 3), 1);
    ch.sockIndex = -1;
    // Level 3 and position 0.8 gave 1 just above; having no sock is what turns it into 0.
    EXPECT_EQ(GameCam_SockAllowed(set.get(), &ch, 3), 0);
}

TEST_F(SockCharsTest, ThePushAlongTheSock) {
    // With no players the average is 0 and not a division by zero.
    EXPECT_EQ(Players_AveragePushFactor(), 0.0f);
    GameObject other{}, mount{};
    ch.charFlags = other.charFlags = kCharFlagPlayerControlled;
    ch.pushFactor = 0.2f;
    other.pushFactor = 0.9f;
    mount.pushFactor = 0.6f;
    other.vehicle = &mount;  // the ridden object's factor counts
    PlayerCharacters[0] = &ch;
    PlayerCharacters[1] = &other;
    // (0.2 + 0.6) / 2 = 0.4; the rider's own 0.9 would have made it 0.55.
    EXPECT_FLOAT_EQ(Players_AveragePushFactor(), 0.4f);

    ch.sockIndex = -1;
    EXPECT_EQ(Char_SockPush(&ch), 0.0f);
    ch.sockIndex = 0;
    ch.sockPitch = 0;
    // A full turn is 65536, so 16384 is 90 degrees.
    ch.sockYaw = 16384;  // along +x
    const float a = Char_SockPush(&ch);
    EXPECT_FLOAT_EQ(a, 10.0f * 0.4f * 1.2f);
    EXPECT_NEAR(ch.vel.x, a, 1e-4f);
    EXPECT_NEAR(ch.vel.z, 0.0f, 1e-4f);
}

TEST_F(SockCharsTest, TheBoundsPushKeepsCharactersInTheirSock) {
    Sock& s = set->records[0];
    s.flags = kSockFlat | kSockMidForceXZ;
    // With the centre at the origin, a case's x is its distance from the centre.
    s.centre[0] = s.centre[1] = s.centre[2] = 0.0f;
    struct Case {
        const char* name;
        float inner, outer;
        float x;
        uint16_t extra;
        float f;       // returned
        float pushed;  // the velocity's x afterwards
    };
    // The result is (distance - inner) / (outer - inner), held between 0 and 3. At x 3 it is (3 -
    // 2) / (4 - 2) = 0.5, and at x 20 it would be 9 and is cut to 3. In the plain mode the
    // velocity changes by that times the push strength of 2, toward the centre: -1 and -6.
    const Case cases[] = {
        {"inside the inner radius", 2.0f, 4.0f, 1.0f, 0, 0.0f, 0.0f},
        {"half way out", 2.0f, 4.0f, 3.0f, 0, 0.5f, -1.0f},
        {"far out: capped at 3", 2.0f, 4.0f, 20.0f, 0, 3.0f, -6.0f},
        {"the stronger mode", 2.0f, 4.0f, 3.0f, kSockMidForceDown, 0.5f, -3.0f},
        {"an inner radius of 0 does nothing", 0.0f, 4.0f, 3.0f, 0, 0.0f, 0.0f},
        {"equal radii do nothing", 3.0f, 3.0f, 5.0f, 0, 0.0f, 0.0f},
        {"an outer radius below the inner does nothing", 3.0f, 2.0f, 5.0f, 0, 0.0f, 0.0f},
    };
    ch.sockIndex = 0;
    for (const Case& c : cases) {
        s.innerRadius = c.inner;
        s.outerRadius = c.outer;
        // The flags are rebuilt for each case so that an extra bit does not carry over into the
        // next one.
        s.flags = static_cast<uint16_t>(kSockFlat | kSockMidForceXZ | c.extra);
        // If y counted, x 3 would lie about 5.8 from the centre and give about 1.9 in place of
        // 0.5.
        ch.pos = {c.x, 5.0f, 0.0f};  // y is left out with the x-z flag
        ch.vel = {};
        EXPECT_FLOAT_EQ(Char_SockBounds(&world, &ch), c.f) << c.name;
        EXPECT_FLOAT_EQ(ch.vel.x, c.pushed) << c.name;
        EXPECT_FLOAT_EQ(ch.vel.y, 0.0f) << c.name;
    }

    // The vertical band pulls toward the reference height.
    s.flags = kSockMidForceY;
    s.innerRadius = 1.0f;
    s.outerRadius = 3.0f;
    ch.sockRefHeight = 0.0f;
    ch.pos = {0.0f, 2.0f, 0.0f};
    ch.vel = {};
    // The height is 2 away from the reference, so (2 - 1) / (3 - 1) = 0.5.
    EXPECT_FLOAT_EQ(Char_SockBounds(&world, &ch), 0.5f);
    EXPECT_FLOAT_EQ(ch.vel.y, 2.0f * -2.0f * 0.5f);
    // The character is still inside the band, so state 4 alone stops the push.
    ch.sockState = 4;
    ch.vel = {};
    EXPECT_EQ(Char_SockBounds(&world, &ch), 0.0f);
    EXPECT_EQ(ch.vel.y, 0.0f);
    ch.sockState = 0;

    // Not for the counter at 2, nor a side-view sock for a normal character.
    ch.sockCounter = 2;
    EXPECT_EQ(Char_SockBounds(&world, &ch), 0.0f);
    // Each blocking condition is undone before the next is tried, so that only one can be the
    // cause of a 0.
    ch.sockCounter = 0;
    s.sideView = kSockSideView;
    EXPECT_EQ(Char_SockBounds(&world, &ch), 0.0f);
}

TEST_F(SockCharsTest, TheFloorAndCeilingPushOfSideViewSocks) {
    // A tube from y 0 to 4 along z.
    SockTestScene tube;
    // All the paths have two points and the four sides go round the cross-section in order, which
    // makes this a tube and not a flat strip.
    tube.Add("sock_cam_", 0, {{0, 2, -5}, {0, 2, 5}});
    tube.Add("sock_a_", 0, {{-2, 0, 0}, {-2, 0, 10}});
    tube.Add("sock_b_", 0, {{2, 0, 0}, {2, 0, 10}});
    tube.Add("sock_c_", 0, {{2, 4, 0}, {2, 4, 10}});
    tube.Add("sock_d_", 0, {{-2, 4, 0}, {-2, 4, 10}});
    auto tubes = std::make_unique<SockSet>();
    Socks_BuildFromScene(tubes.get(), &tube.scene);
    tubes->records[0].sideView = kSockSideView;
    world.sockSet = tubes.get();
    GameObject mount{};
    ch.vehicle = &mount;
    ch.sockIndex = 0;
    ch.sockPosition = 0.5f;
    // Bit 20 has no effect until Char_SockFloorPushFlag names it below, which the first call
    // checks.
    data.flagWords[3] = kSideViewType | (1u << 20);

    ch.pos = {0.0f, 3.5f, 5.0f};
    Char_SockFloorCeiling(&world, &ch);
    EXPECT_EQ(ch.vel.y, 0.0f) << "no floor-push flag named yet";

    Char_SockFloorPushFlag = 1u << 20;
    Char_SockFloorCeiling(&world, &ch);
    // The top band is the last unit under the ceiling: 3.5 - (4 - 1) = 0.5.
    EXPECT_FLOAT_EQ(ch.vel.y, -0.5f * 2.0f * 2.0f);  // 0.5 into the top band
    ch.vel = {};
    ch.pos.y = 0.25f;
    Char_SockFloorCeiling(&world, &ch);
    // The bottom band is the first unit above the floor: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(ch.vel.y, 0.75f * 2.0f * 2.0f);  // 0.75 into the bottom band
    ch.vel = {};
    ch.pos.y = -1.0f;  // below the floor: pushed up harder, never down
    Char_SockFloorCeiling(&world, &ch);
    // The depth is not capped at the band's height: 1 - (-1) = 2.
    EXPECT_FLOAT_EQ(ch.vel.y, 2.0f * 2.0f * 2.0f);
    ch.vel = {};
    ch.pos.y = 2.0f;  // in the middle
    Char_SockFloorCeiling(&world, &ch);
    EXPECT_EQ(ch.vel.y, 0.0f);

    // A sock less than 2 high: the top and the bottom rule both apply.
    SockTestScene low;
    low.Add("sock_cam_", 0, {{0, 1, -5}, {0, 1, 5}});
    low.Add("sock_a_", 0, {{-2, 0, 0}, {-2, 0, 10}});
    low.Add("sock_b_", 0, {{2, 0, 0}, {2, 0, 10}});
    low.Add("sock_c_", 0, {{2, 1.5f, 0}, {2, 1.5f, 10}});
    low.Add("sock_d_", 0, {{-2, 1.5f, 0}, {-2, 1.5f, 10}});
    auto lows = std::make_unique<SockSet>();
    Socks_BuildFromScene(lows.get(), &low.scene);
    lows->records[0].sideView = kSockSideView;
    world.sockSet = lows.get();
    ch.pos.y = 0.6f;  // 0.1 into the top band, 0.4 into the bottom one
    ch.vel = {};
    Char_SockFloorCeiling(&world, &ch);
    // The ceiling is at 1.5, so the bands 0.5 to 1.5 and 0 to 1 overlap. The two pushes add up to
    // a net 0.3 upward instead of one replacing the other.
    EXPECT_FLOAT_EQ(ch.vel.y, (-0.1f + 0.4f) * 2.0f * 2.0f);
    // Back in the tube of height 4, y 3.5 is in the top band again, so the missing push can only
    // come from not riding.
    world.sockSet = tubes.get();

    ch.vehicle = nullptr;  // not riding
    ch.pos.y = 3.5f;
    ch.vel = {};
    Char_SockFloorCeiling(&world, &ch);
    EXPECT_EQ(ch.vel.y, 0.0f);
}

}  // namespace
