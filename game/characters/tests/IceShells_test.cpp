// The level's pool of ice shells: taking it from an arena, starting shells
// until it is full, their timeline and draw, and their break-up into debris.
#include "game/characters/IceShells.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "game/characters/CharInteractions.h"
#include "game/flow/gameflow.h"
#include "game/hud/DebrisPartsSeams.h"
#include "game/maths/numberedmodels.h"
#include "game/maths/tests/drawrecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

constexpr int32_t kShellParticles = 12;
constexpr int32_t kDebrisSlot = 3;
constexpr int32_t kModels = kIceShellModelRight + 1;

// Gives each test a level of its own: a world with a table of specials and a part list, and a
// small arena from which the pool has already been taken. The recording seams are reset before and
// after a test, so the counts start from zero.
class IceShellsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        for (int32_t i = 0; i < kModels; ++i) {
            instances[i].trackIndex = 0xFFFF;
            table[i] = {{&scene, nullptr, &instances[i]}, 1};
        }
        world.specials = table;
        world.specialCount = kModels;
        world.partList = &partList;
        // The world is a member of the fixture, so the global must be put back in TearDown or it
        // would point at a dead object.
        saved = WorldInfo_Current;
        WorldInfo_Current = &world;
        IceShell_Settings = {kShellParticles, kDebrisSlot};
        GameFrameTime = 1.0f / 30.0f;
        cursor = reinterpret_cast<uintptr_t>(arena);
        end = cursor + sizeof arena;
        pool = IceShells_Alloc(&world, &cursor, &end, kIceShellCount);
        // The shell turned a quarter about Y and standing at (5, 1, 2).
        QoMtxSetIdentity(&at);
        // 0x4000 is a quarter of the 65536 units in a turn. It lays the shell's x axis along the
        // world's z, so an offset added in world axes instead of the shell's own would miss the
        // expected places.
        QoMtxPreRotateY(&at, 0x4000);
        at.m[3][0] = 5.0f;
        at.m[3][1] = 1.0f;
        at.m[3][2] = 2.0f;
    }
    void TearDown() override {
        WorldInfo_Current = saved;
        Reset();
    }
    static void Reset() {
        IceShellsResetForTests();
        EmitterCallsResetForTests();
        CharInteractionsResetForTests();
        DebrisPartsSeamsResetForTests();
        NumberedModelsResetForTests();
    }
    // A point (x, y, 0) of the shell's frame in the world.
    QoVec InShell(float x, float y) const {
        // Rows 0 and 1 are the shell's x and y axes in the world and row 3 is its place. With the
        // quarter turn, (0.5, 0) keeps x at 5 and moves z half a unit away from 2.
        return {at.m[3][0] + x * at.m[0][0] + y * at.m[1][0],
                at.m[3][1] + x * at.m[0][1] + y * at.m[1][1],
                at.m[3][2] + x * at.m[0][2] + y * at.m[1][2]};
    }

    QoScene scene = {};
    QoSceneInstance instances[kModels] = {};
    WorldSpecial table[kModels] = {};
    WorldInfo world = {};
    WorldInfo* saved = nullptr;
    int32_t partList = 0;
    alignas(16) uint8_t arena[4096] = {};
    uintptr_t cursor = 0;
    uintptr_t end = 0;
    IceShellPool* pool = nullptr;
    QoMtx at = {};
};

TEST_F(IceShellsTest, ThePoolComesFromTheLevelArenaOrTheOldOneStays) {
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(world.iceShells, pool);
    EXPECT_EQ(pool->count, kIceShellCount);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pool->records) % 16, 0u);
    EXPECT_LE(reinterpret_cast<uintptr_t>(pool->records + kIceShellCount), cursor);
    for (int32_t i = 0; i < kIceShellCount; ++i)
        EXPECT_EQ(pool->records[i].flags, 0);

    // Three requests that can't be met: no cursor, a count of zero, and 1000 records in 4096
    // bytes. Each gets the old pool back and leaves the cursor alone.
    const uintptr_t before = cursor;
    EXPECT_EQ(IceShells_Alloc(&world, nullptr, &end, 16), pool);
    EXPECT_EQ(IceShells_Alloc(&world, &cursor, &end, 0), pool);
    EXPECT_EQ(IceShells_Alloc(&world, &cursor, &end, 1000), pool) << "no room";
    EXPECT_EQ(cursor, before) << "nothing taken";
    EXPECT_EQ(IceShells_Alloc(nullptr, &cursor, &end, 16), nullptr);
}

TEST_F(IceShellsTest, SixteenShellsStartAndTheSeventeenthFindsNoRoomUntilAClear) {
    for (int32_t i = 0; i < kIceShellCount; ++i)
        ASSERT_EQ(IceShell_Start(pool, &at), 1) << i;
    EXPECT_EQ(Sfx_PlayRecord.byId[kIceShellSound], kIceShellCount);
    EXPECT_EQ(Sfx_PlayRecord.position.x, 5.0f);
    EXPECT_EQ(Sfx_PlayRecord.position.z, 2.0f);
    EXPECT_EQ(IceShell_Start(pool, &at), 0);
    EXPECT_EQ(Sfx_PlayRecord.byId[kIceShellSound], kIceShellCount) << "no sound for none";

    IceShells_Clear(pool);
    for (int32_t i = 0; i < kIceShellCount; ++i)
        EXPECT_EQ(pool->records[i].flags & kIceShellActive, 0) << i;
    EXPECT_EQ(IceShell_Start(pool, &at), 1);
    // One record is in use again after the clear and the rest are free, so the 0 for a missing
    // matrix below can't come from a full pool.
    EXPECT_EQ(IceShell_Start(nullptr, &at), 0);
    EXPECT_EQ(IceShell_Start(pool, nullptr), 0);
}

TEST_F(IceShellsTest, AfterTwoSecondsAShellBreaksIntoTheDebrisOfBothHalves) {
    ASSERT_EQ(IceShell_Start(pool, &at), 1);
    // Set by hand so that the start at the end of the test has an old mark to wipe.
    pool->records[0].flags |= kIceShellOpened;
    // 1.0 + 1.0 is exactly 2.0 in a float, and the shell is still active there: the limit must be
    // passed, not just reached.
    IceShells_Update(pool, 1.0f);
    IceShells_Update(pool, 1.0f);
    EXPECT_EQ(pool->records[0].flags & kIceShellActive, kIceShellActive) << "not past 2.0 yet";
    EXPECT_EQ(Parts_SpawnRecord.calls, 0);
    IceShells_Update(pool, 0.01f);
    EXPECT_EQ(pool->records[0].flags & kIceShellActive, 0);
    EXPECT_EQ(Parts_SpawnRecord.calls, 2);
    EXPECT_EQ(Parts_SpawnRecord.partList, &partList);
    EXPECT_EQ(Parts_SpawnRecord.slot, kDebrisSlot);
    // Each half's offset is turned by the shell's matrix rolled a quarter
    // outwards about z: the left half (first) lands at (-0.175, -1) in the
    // shell's frame, the right half (last) at (0.175, -1).
    const QoVec left = InShell(-kIceShellHalfLift, -1.0f);
    EXPECT_NEAR(Parts_SpawnRecord.firstPosition.x, left.x, 1e-5f);
    EXPECT_NEAR(Parts_SpawnRecord.firstPosition.y, left.y, 1e-5f);
    EXPECT_NEAR(Parts_SpawnRecord.firstPosition.z, left.z, 1e-5f);
    const QoVec right = InShell(kIceShellHalfLift, -1.0f);
    EXPECT_NEAR(Parts_SpawnRecord.position.x, right.x, 1e-5f);
    EXPECT_NEAR(Parts_SpawnRecord.position.y, right.y, 1e-5f);
    EXPECT_NEAR(Parts_SpawnRecord.position.z, right.z, 1e-5f);
    // A free shell starts again, not yet opened.
    ASSERT_EQ(IceShell_Start(pool, &at), 1);
    // The whole word is compared, not one bit, so a leftover kIceShellOpened would show. The freed
    // record 0 is the one taken again.
    EXPECT_EQ(pool->records[0].flags, kIceShellActive);
    EXPECT_EQ(pool->records[0].timer, 0.0f);
}

TEST_F(IceShellsTest, TheHalvesBounceRestAndSwingOpen) {
    const float q = 1.0f - std::sqrt(0.5f);  // 1 - cos 45 = 1 - sin 45
    const struct {
        float t;
        float open;
        // In 65536ths of a turn. 1820 is about 10 degrees; the last swing adds 14563 x open to it,
        // so 1.65 gives 0.2929 x 14563 + 1820 = 6085.
        int32_t roll;
        // 0.5 sin(60 degrees x t) up to 1.0, which gives 0.433 there. By 1.65 it is held at 0.5,
        // where the sine would have fallen to 0.494.
        float spread;
        bool opened;
    } cases[] = {
        {0.0f, 0.0f, 0, 0.0f, false},
        {0.1f, q, int32_t(q * 1820.0f), 0.5f * std::sin(0.1f * 3.14159265f / 3.0f), false},
        {0.3f, q, 1820, 0.5f * std::sin(0.3f * 3.14159265f / 3.0f), false},
        {0.47f, 0.25f, 1820, 0.5f * std::sin(0.47f * 3.14159265f / 3.0f), false},
        {0.59f, 0.1f, 1820, 0.5f * std::sin(0.59f * 3.14159265f / 3.0f), false},
        {1.0f, 0.11f, 1820, 0.5f * std::sin(3.14159265f / 3.0f), false},
        {1.65f, q, int32_t(q * 14563.0f + 1820.0f), 0.5f, false},
        {1.8f, 1.0f, 0x4000, 0.5f, true},
        {1.95f, 1.0f, 0x4000, 0.5f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        const IceShellPose p = IceShell_Pose(c.t);
        EXPECT_NEAR(p.open, c.open, 1e-4f);
        // One unit of slack: the roll is a whole number, and 1820 + 14563 is 16383, one short of
        // 0x4000.
        EXPECT_NEAR(p.roll, c.roll, 1);
        EXPECT_NEAR(p.spread, c.spread, 1e-4f);
        EXPECT_EQ(p.opened, c.opened);
    }
}

TEST_F(IceShellsTest, EachHalfIsDrawnWithItsModelRolledApart) {
    DrawRecorder recorder;
    ASSERT_EQ(IceShell_Start(pool, &at), 1);
    IceShells_Update(pool, 1.0f);
    IceShells_Draw(pool);
    ASSERT_EQ(recorder.Count(DrawRecorder::kSpecial), 2);
    const DrawRecorder::Call& left = recorder.calls[0];
    const DrawRecorder::Call& right = recorder.calls[1];
    EXPECT_EQ(left.special, &table[kIceShellModelLeft].handle);
    EXPECT_EQ(right.special, &table[kIceShellModelRight].handle);
    // At rest: spread 0.5 sin 60, lift 0.175 sin(90 x 0.11).
    const float spread = 0.5f * std::sin(3.14159265f / 3.0f);
    // The spread comes to 0.433 and the lift to 0.030, so both halves stand at a height of 1.030.
    const float lift = kIceShellHalfLift * std::sin(0.11f * 3.14159265f / 2.0f);
    const QoVec l = InShell(-spread, lift);
    const QoVec r = InShell(spread, lift);
    EXPECT_NEAR(left.matrix.m[3][0], l.x, 1e-4f);
    EXPECT_NEAR(left.matrix.m[3][1], l.y, 1e-4f);
    EXPECT_NEAR(left.matrix.m[3][2], l.z, 1e-4f);
    EXPECT_NEAR(right.matrix.m[3][0], r.x, 1e-4f);
    EXPECT_NEAR(right.matrix.m[3][2], r.z, 1e-4f);
    // Rolled by 1820 about Z one way and the other.
    QoMtx rolled = at;
    // The pre-rotation turns about the shell's own z, under the turn already in the matrix. Row 3
    // is left out of the comparison because the half's offset has moved it.
    QoMtxPreRotateZ(&rolled, 1820);
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j)
            EXPECT_NEAR(left.matrix.m[i][j], rolled.m[i][j], 1e-5f) << i << j;
    EXPECT_NEAR(right.matrix.m[0][1], -left.matrix.m[0][1], 1e-5f);
    // Without a roll both entries would be 0 and the mirror check above would pass on nothing.
    EXPECT_NE(left.matrix.m[0][1], at.m[0][1]);
    EXPECT_EQ(Emitter_LastCall.calls, 0) << "no particles before it opens";
    EXPECT_EQ(Sfx_PlayRecord.byId[kIceShellSound], 1) << "only the start's";
}

TEST_F(IceShellsTest, AnOpenShellSendsUpParticlesEveryFrameAndSoundsOnce) {
    ASSERT_EQ(IceShell_Start(pool, &at), 1);
    IceShells_Update(pool, 1.85f);
    IceShells_Draw(pool);
    EXPECT_EQ(pool->records[0].flags & kIceShellOpened, kIceShellOpened);
    EXPECT_EQ(Emitter_LastCall.calls, 2);
    EXPECT_EQ(Emitter_LastCall.type, kShellParticles);
    EXPECT_EQ(Sfx_PlayRecord.byId[kIceShellSound], 2);
    // Fully open: the spread is 0.5 and the lift is 0.175 x sin 90, its full value.
    const QoVec right = InShell(0.5f, kIceShellHalfLift);
    EXPECT_NEAR(Sfx_PlayRecord.position.x, right.x, 1e-4f) << "at the right half";
    EXPECT_NEAR(Sfx_PlayRecord.position.z, right.z, 1e-4f);
    // Drawn again with no update between: the particles come from the draw itself, two calls each
    // time, while the opening sound is not repeated.
    IceShells_Draw(pool);
    EXPECT_EQ(Emitter_LastCall.calls, 4);
    EXPECT_EQ(Sfx_PlayRecord.byId[kIceShellSound], 2);
}

TEST_F(IceShellsTest, HalvesTheLevelLacksAreNotDrawn) {
    DrawRecorder recorder;
    table[kIceShellModelLeft].present = 0;
    ASSERT_EQ(IceShell_Start(pool, &at), 1);
    IceShells_Draw(pool);
    ASSERT_EQ(recorder.Count(DrawRecorder::kSpecial), 1);
    EXPECT_EQ(recorder.calls[0].special, &table[kIceShellModelRight].handle);
    // The recorder adds up over the test, so the 1 below is still the call from before the clear.
    IceShells_Clear(pool);
    IceShells_Draw(pool);
    EXPECT_EQ(recorder.Count(DrawRecorder::kSpecial), 1) << "free shells are not drawn";
}

}  // namespace
