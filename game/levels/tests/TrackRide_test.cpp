// Rail riders: the record sized by the level, attaching until full, the
// refusal of entry indices past those in use, a player's and a computer's
// offsets, the fall of a locked cart, the ride along the track and onto the
// previous track, and the cart's sparks.
#include "game/levels/TrackRide.h"

#include "davade/anim/qoanim.h"
#include "davade/anim/qoanimwrite.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ExplosionTypes.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/tests/charsys_test_pools.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr float kTrackRideDt = 1.0f / 30.0f;

// A sampled animation of `frames` frames whose translation x is base plus
// the frame less one.
std::vector<uint8_t> TrackRideAnim(int32_t frames, float base) {
    using namespace qoanimwrite;
    AnimWriter w;
    w.frames = w.span = uint16_t(frames);
    std::vector<float> x;
    for (int32_t f = 0; f < frames; ++f)
        x.push_back(base + float(f));
    qoanimwrite::Joint j;
    j.mask = kQoAnimMaskTrans | kQoAnimMaskRot;
    j.chans = {Floats(x), Const(14), Const(14), Const(14), Const(14),
               Const(14), Const(15), Const(15), Const(15)};
    w.joints.push_back(j);
    return w.Build();
}

class TrackRideTest : public ::testing::Test {
protected:
    static constexpr uint32_t kArenaBytes = 64 * 1024;
    std::unique_ptr<uint8_t[]> arena{new uint8_t[kArenaBytes]};
    LevelData level{};
    WorldInfo world{};
    std::unique_ptr<GameObject[]> chars{new GameObject[3]()};
    CharTypeData data{};
    CharTypeInfo type{};
    PadInput pad{};
    // Two tracks: "now" (x 0 on, 50 frames) and "before" (x 1000 on, 100).
    std::vector<uint8_t> animBytes[2] = {TrackRideAnim(50, 0.0f), TrackRideAnim(100, 1000.0f)};
    const void* anims[2] = {animBytes[0].data(), animBytes[1].data()};
    QoSceneTrack tracks[2] = {};
    QoSceneInstance instances[2] = {};
    std::vector<QoSceneSpecialEntry> entries;
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};

    void SetUp() override {
        for (int32_t i = 0; i < 2; ++i) {
            QoSceneInstance& in = instances[i];
            for (int32_t k = 0; k < 4; ++k)
                in.matrix.m[k][k] = in.baseMatrix.m[k][k] = tracks[i].mtx.m[k][k] = 1.0f;
            in.flags = kQoInstanceVisible;
            in.trackIndex = uint16_t(i);
            in.anim = &tracks[i].mtx;
            tracks[i].animIndex = uint16_t(i);
            tracks[i].time = 1.0f;
        }
        entries.push_back({nullptr, "now", &instances[0]});
        entries.push_back({nullptr, "before", &instances[1]});
        scene.specials = entries.data();
        scene.specialCount = 2;
        scene.instanceInfo = &info;
        scene.anims = anims;
        scene.animCount = 2;
        scene.tracks = tracks;
        scene.trackCount = 2;
        world.levelScene = &scene;
        world.level = &level;
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.get());
        world.arenaEnd = world.arenaCursor + kArenaBytes;
        WorldInfo_Current = &world;
        data.flagWords[1] = kCharTypeRailRider;
        type.gameData = &data;
        for (int32_t i = 0; i < 3; ++i) {
            GameObject& c = chars[i];
            c.index = i;
            c.type = &type;
            c.typeIndex = -1;
            c.charFlags = kCharFlagInUse | kCharFlagActive;
            c.input = &pad;
        }
        GameObjects = chars.get();
        NumGameObjects = 3;
        GameFrameTime = kTrackRideDt;
        QoSeamsResetForTests();
        CharInteractionsResetForTests();
        EmitterCallsResetForTests();
        ExplosionTypes_Reset();
        TrackRideResetForTests();
    }
    void TearDown() override {
        WorldInfo_Current = nullptr;
        GameObjects = nullptr;
        NumGameObjects = 0;
        PlayerCharacters[0] = nullptr;
        GameFrameTime = 0.0f;
        ExplosionTypes_Reset();
        TrackRideResetForTests();
    }
    RailsRecord* Make(int32_t capacity) {
        level.maxRailCreatures = uint8_t(capacity);
        return Rails_Create(&world, 7);
    }
    // Rides n frames; the entry's offset after.
    float Ride(GameObject& c, int32_t frames) {
        for (int32_t i = 0; i < frames; ++i)
            EXPECT_EQ(Minecart_Update(&c), 1);
        return world.rails->entries[Rails_FindSlot(world.rails, &c)].offset;
    }
};

TEST_F(TrackRideTest, NoRecordWithoutRailCreatures) {
    EXPECT_EQ(Make(0), nullptr);
    EXPECT_EQ(world.rails, nullptr);
    EXPECT_EQ(Minecart_Update(&chars[0]), 0);
    // Room for the record but not its entries: the buffer is left as it was.
    const uintptr_t end = world.arenaEnd;
    world.arenaEnd = world.arenaCursor + 64;
    EXPECT_EQ(Make(1), nullptr);
    EXPECT_EQ(world.arenaCursor, reinterpret_cast<uintptr_t>(arena.get()));
    world.arenaEnd = end;
    // A record, but a character whose type does not ride rails.
    ASSERT_NE(Make(1), nullptr);
    data.flagWords[1] = 0;
    EXPECT_EQ(Minecart_Update(&chars[0]), 0);
}

TEST_F(TrackRideTest, AttachFillsTheEntriesThenRefuses) {
    RailsRecord* rails = Make(2);
    ASSERT_NE(rails, nullptr);
    EXPECT_EQ(rails->capacity, 2);
    EXPECT_EQ(rails->minecartType, 7);
    chars[1].typeIndex = 3;
    EXPECT_EQ(Rails_Attach(rails, &chars[1], 5), 0);
    EXPECT_EQ(Rails_Attach(rails, &chars[2], -1), 1);
    EXPECT_EQ(rails->used, 2);
    EXPECT_EQ(Rails_GetType(rails, 0, false), 3);
    EXPECT_EQ(Rails_GetType(rails, 0, true), 5);
    EXPECT_EQ(Rails_GetType(rails, 1, true), -1);
    EXPECT_EQ(Rails_FindSlot(rails, &chars[2]), 1);
    EXPECT_EQ(Rails_FindSlot(rails, &chars[0]), -1);
    const RailEntry before = rails->entries[0];
    EXPECT_EQ(Rails_Attach(rails, &chars[0], 5), -1);
    EXPECT_EQ(std::memcmp(&before, &rails->entries[0], sizeof before), 0);
    EXPECT_EQ(Rails_FindSlot(rails, &chars[0]), -1);
    // Detaching frees the entry for the next rider.
    EXPECT_EQ(Rails_Detach(rails, &chars[0]), -1);
    Rails_Detach(rails, &chars[1]);
    EXPECT_EQ(Rails_FindSlot(rails, &chars[1]), -1);
    EXPECT_EQ(Rails_Attach(rails, &chars[0], 5), 0);
}

TEST_F(TrackRideTest, IndicesPastTheEntriesInUseAreRefused) {
    RailsRecord* rails = Make(3);
    ASSERT_NE(rails, nullptr);
    ASSERT_EQ(Rails_Attach(rails, &chars[0], -1), 0);
    QoHSpecial now;
    ASSERT_TRUE(QoSpecialFind(&scene, &now, "now"));
    Particles_SparkType = 9;
    for (int32_t index : {-1, 1, 2, 3, 1000}) {
        Rails_SetTrack(rails, index, &now);
        Rails_SetLocked(rails, index, 1);
        Minecart_Effects(rails, index, &chars[0]);
        EXPECT_EQ(Rails_GetType(rails, index, false), -1) << index;
        EXPECT_EQ(Rails_GetPlayer(rails, index, true), nullptr) << index;
        EXPECT_EQ(Rails_GetJoints(rails, index, false), nullptr) << index;
    }
    EXPECT_EQ(Rumble_Record.falloffCalls, 0);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(QoSpecialExists(&rails->entries[i].track)) << i;
        EXPECT_EQ(rails->entries[i].flags & kRailLocked, 0u) << i;
    }
    Rails_SetTrack(rails, 0, &now);
    Rails_SetLocked(rails, 0, 1);
    EXPECT_TRUE(QoSpecialExists(&rails->entries[0].track));
    EXPECT_TRUE(rails->entries[0].flags & kRailLocked);
    EXPECT_EQ(Rails_GetPlayer(rails, 0, false), &rails->entries[0].cartPlayer);
    EXPECT_EQ(Rails_GetJoints(rails, 0, true), rails->entries[0].riderJoints);
}

TEST_F(TrackRideTest, OffsetsSettleAndNeverFallBelowZero) {
    RailsRecord* rails = Make(2);
    ASSERT_NE(rails, nullptr);
    GameObject& player = chars[0];
    player.charFlags |= kCharFlagPlayerControlled;
    ASSERT_EQ(Rails_Attach(rails, &player, -1), 0);
    // At rest a player's cart settles 4 frames behind the track.
    EXPECT_NEAR(Ride(player, 300), 4.0f, 0.01f);
    EXPECT_TRUE(player.charFlags & kCharFlagRiding);
    // Stick forward: the target runs ahead of the track, the offset stays 0
    // or above.
    pad.stickY = 1.0f;
    for (int32_t i = 0; i < 200; ++i)
        EXPECT_GE(Ride(player, 1), 0.0f);
    // Pulled back: it drops behind.
    pad.stickY = -1.0f;
    EXPECT_GT(Ride(player, 100), 10.0f);
    pad.stickY = 0.0f;

    // Computer riders. Each frame the offset eases towards +-40 and only then
    // towards 12 (behind the first player) or 9 (ahead), so it settles well
    // away from 12 and 9; this pins only that one behind settles further back
    // than one ahead, neither goes below 0, and the settled offset holds.
    PlayerCharacters[0] = &player;
    player.pos = {0.0f, 0.0f, 0.0f};
    GameObject& behind = chars[1];
    GameObject& ahead = chars[2];
    behind.pos = {5.0f, 0.0f, 0.0f};  // the player lies at -x from it
    ahead.pos = {-5.0f, 0.0f, 0.0f};
    ASSERT_EQ(Rails_Attach(rails, &behind, -1), 1);
    const float behindOffset = Ride(behind, 300);
    Rails_Detach(rails, &behind);
    ASSERT_EQ(Rails_Attach(rails, &ahead, -1), 1);
    const float aheadOffset = Ride(ahead, 300);
    EXPECT_GT(behindOffset, aheadOffset);
    EXPECT_GE(aheadOffset, 0.0f);
    EXPECT_NEAR(Ride(ahead, 1), aheadOffset, 0.01f) << "settled";
}

TEST_F(TrackRideTest, ComputerCartsEaseAlikeAtAnyFrameRate) {
    // A cart with a target closes on its offset of 6 within a quarter of a
    // second; one behind the player settles at the same offset whatever the
    // frame rate.
    PlayerCharacters[0] = &chars[0];
    GameObject& follower = chars[1];
    GameObject& behind = chars[2];
    follower.ai.target = &chars[0];
    behind.pos = {5.0f, 0.0f, 0.0f};
    float settled[2] = {};
    const float frameTimes[] = {1.0f / 30.0f, 1.0f / 60.0f};
    for (int32_t r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        GameFrameTime = frameTimes[r];
        const auto frames = [&](float seconds) { return int32_t(seconds / frameTimes[r] + 0.5f); };
        RailsRecord* rails = Make(2);
        ASSERT_NE(rails, nullptr);
        ASSERT_EQ(Rails_Attach(rails, &follower, -1), 0);
        ASSERT_EQ(Rails_Attach(rails, &behind, -1), 1);
        rails->entries[0].offset = 20.0f;
        EXPECT_NEAR(Ride(follower, frames(0.25f)), 6.0f, 0.5f);
        settled[r] = Ride(behind, frames(3.0f));
        Rails_Detach(rails, &follower);
        Rails_Detach(rails, &behind);
    }
    EXPECT_NEAR(settled[0], settled[1], 0.5f);
}

TEST_F(TrackRideTest, ALockedCartRunningBehindFalls) {
    RailsRecord* rails = Make(1);
    ASSERT_NE(rails, nullptr);
    GameObject& c = chars[1];
    c.ai.target = &chars[0];  // a computer rider with a target keeps near 6
    ASSERT_EQ(Rails_Attach(rails, &c, -1), 0);
    // Far behind: still more than 10 frames back after one frame's easing.
    rails->entries[0].offset = 80.0f;
    Ride(c, 1);
    EXPECT_FALSE(rails->entries[0].flags & kRailFalling) << "not locked";
    Rails_SetLocked(rails, 0, 1);
    rails->entries[0].offset = 80.0f;
    Ride(c, 1);
    EXPECT_TRUE(rails->entries[0].flags & kRailFalling);
    // The level update keeps the entry while its rider is in the world.
    Rails_UpdateAnims(rails);
    EXPECT_TRUE(rails->entries[0].flags & kRailInUse);
    c.hitExclusion = 1;
    Rails_UpdateAnims(rails);
    EXPECT_FALSE(rails->entries[0].flags & kRailFalling);
    c.charFlags &= ~kCharFlagActive;
    Rails_SpeedValue = 0.0f;
    Rails_UpdateAnims(rails);
    EXPECT_TRUE(rails->entries[0].flags & kRailInUse) << "not while the game stands";
    Rails_SpeedValue = 1.0f;
    Rails_UpdateAnims(rails);
    EXPECT_FALSE(rails->entries[0].flags & kRailInUse) << "its rider left the world";
    // A reset keeps who rides and clears the rest.
    rails->entries[0].flags = kRailInUse | kRailLocked;
    rails->entries[0].lean = 0.5f;
    Rails_Reset(rails);
    EXPECT_EQ(rails->entries[0].flags, uint32_t(kRailInUse));
    EXPECT_EQ(rails->entries[0].lean, 0.0f);
    EXPECT_EQ(rails->entries[0].rider, 1);
}

TEST_F(TrackRideTest, TheRideFollowsTheTrackAndRunsOntoThePreviousOne) {
    RailsRecord* rails = Make(1);
    ASSERT_NE(rails, nullptr);
    GameObject& c = chars[1];
    c.ai.target = &chars[0];
    ASSERT_EQ(Rails_Attach(rails, &c, -1), 0);
    QoHSpecial now, before;
    ASSERT_TRUE(QoSpecialFind(&scene, &before, "before"));
    ASSERT_TRUE(QoSpecialFind(&scene, &now, "now"));
    Rails_SetTrack(rails, 0, &before);
    Rails_SetTrack(rails, 0, &now);
    RailEntry& e = rails->entries[0];
    EXPECT_TRUE(QoSpecialIsSame(&e.previousTrack, &before));
    // Frame 30 of "now", 6 frames behind (less the easing): x about 23.
    tracks[0].time = 30.0f;
    e.offset = 6.0f;
    Minecart_Update(&c);
    EXPECT_NEAR(c.pos.x, 29.0f - e.offset, 0.01f);
    // Drawn from the track's matrix, turned half a turn.
    EXPECT_EQ(c.matrixMode, 5);
    EXPECT_NEAR(c.overrideMtx.m[3][0], c.pos.x, 0.01f);
    EXPECT_NEAR(c.overrideMtx.m[2][2], -1.0f, 0.01f);
    EXPECT_NEAR(e.railPos.x, c.pos.x, 0.01f);
    EXPECT_NEAR(c.prevPos.x, 0.0f, 0.01f);
    EXPECT_NEAR(c.vel.x, c.pos.x / kTrackRideDt, 0.5f);
    // The turned matrix faces back along z: heading half a turn.
    EXPECT_EQ(c.heading, 0x8000);
    EXPECT_EQ(c.targetHeading, 0x8000);
    // A falling cart drops from the height it was drawn at.
    e.flags |= kRailFalling;
    c.overrideMtx.m[3][1] = 5.0f;
    c.vel.y = -3.0f;
    e.offset = 6.0f;
    Minecart_Update(&c);
    EXPECT_NEAR(c.pos.y, 5.0f - 3.0f * kTrackRideDt, 0.01f);
    e.flags &= ~kRailFalling;
    // Past the start of "now": on "before", from its end.
    tracks[0].time = 3.0f;
    e.offset = 6.0f;
    Minecart_Update(&c);
    const float f = 100.0f + (3.0f - e.offset) - 2.0f;
    EXPECT_NEAR(c.pos.x, 1000.0f + f - 1.0f, 0.01f);
    // Without a previous track the ride holds at frame 1.
    Rails_ClearTrack(rails, 0);
    Rails_SetTrack(rails, 0, &now);
    e.offset = 6.0f;
    Minecart_Update(&c);
    EXPECT_NEAR(c.pos.x, 0.0f, 0.01f);
}

TEST_F(TrackRideTest, LeaningOrFastCartsThrowSparksFromTheirWheels) {
    RailsRecord* rails = Make(1);
    ASSERT_NE(rails, nullptr);
    ASSERT_EQ(Rails_Attach(rails, &chars[0], -1), 0);
    Particles_SparkType = 9;
    RailEntry& e = rails->entries[0];
    // No lean, slow: nothing.
    Minecart_Effects(rails, 0, &chars[0]);
    EXPECT_EQ(Rumble_Record.falloffCalls, 0);
    // A hard lean: the rumble (the wheels' locators need a model to spark).
    e.lean = 0.5f;
    Minecart_Effects(rails, 0, &chars[0]);
    EXPECT_EQ(Rumble_Record.falloffCalls, 1);
    EXPECT_FLOAT_EQ(Rumble_Record.falloffStrength, 0.25f);
    EXPECT_EQ(QoSeamCalls("Particles_EmitRotated"), 0);
    e.lean = 0.0f;
    e.offsetTarget = 5.0f;
    Minecart_Effects(rails, 0, &chars[0]);
    EXPECT_EQ(Rumble_Record.falloffCalls, 2);
}

// With the character system's pools: the instances the entries hold.
class TrackRidePoolTest : public CharSysPoolsTest<TrackRideTest> {
protected:
    TrackRidePoolTest() : CharSysPoolsTest("track ride tests", "track ride tests: framework") {}
    void SetUp() override {
        TrackRideTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(SetUpFramework(0x40000, 16));
        ASSERT_NO_FATAL_FAILURE(SetUpCharSys(0x40000));
        CharInstResetForTests();
    }
    void TearDown() override {
        CharInst_FreeAll();
        CharInstResetForTests();
        ResetCharSysAndFramework();
        TrackRideTest::TearDown();
    }
    CharDef def{};
};

// The level's release frees both players' instances of every entry taken,
// also of one whose rider left the world (no longer in use).
TEST_F(TrackRidePoolTest, ReleaseFreesTheInstancesOfEveryEntryTaken) {
    RailsRecord* rails = Make(3);
    ASSERT_NE(rails, nullptr);
    ASSERT_EQ(Rails_Attach(rails, &chars[0], -1), 0);
    ASSERT_EQ(Rails_Attach(rails, &chars[1], -1), 1);
    const auto give = [&] {
        for (int32_t i = 0; i < 2; ++i)
            for (CharAnimPlayer* p :
                 {&rails->entries[i].riderPlayer, &rails->entries[i].cartPlayer})
                ASSERT_NE(p->instance = Char_NewInstance(&chars[i], &def), nullptr);
    };
    for (int32_t round = 0; round < 2; ++round) {  // settles the pool's blocks
        give();
        Rails_Release(rails);
    }
    const std::vector<uintptr_t> before = PoolState();
    give();
    rails->entries[1].flags &= ~kRailInUse;
    ASSERT_EQ(g_charInstList.Count(), 4);
    Rails_Release(rails);
    EXPECT_EQ(g_charInstList.Count(), 0);
    EXPECT_EQ(PoolState(), before);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(rails->entries[i].cartPlayer.instance, nullptr) << i;
}

}  // namespace
