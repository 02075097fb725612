// The build area's walls: moving one with its segments, the grid lines and
// terrain it crosses and the bounds it fences; fitting the segments; and a
// player leaning on a wall of a builder level pushing and pulling it.
#include "game/builder/BuildArea.h"
#include "game/interactions/PushStates.h"

#include <gtest/gtest.h>

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

#include <cstring>

namespace {

constexpr float kPeg = 0.0762f;

// A build area of 288 x 288 pegs centred on the origin with a terrain of 72
// tiles of 4 pegs under it, its left wall at x -48.5 pegs, its right wall at
// +48.5 and its back wall at z 64.5, every segment present.
struct BuildAreaFixture {
    BuildArea area{};
    BuildAreaBounds bounds{};
    BuildAreaTerrain terrain{};

    BuildAreaFixture() {
        for (BuildAreaWall& w : area.walls) {
            Present(w.model);
            for (BuildAreaModel& s : w.segments)
                Present(s);
        }
        for (BuildAreaModel& s : area.frontSegments)
            Present(s);
        Put(kBuildAreaWallLeft, {-48.5f * kPeg, 0.0f, 0.0f});
        Put(kBuildAreaWallRight, {48.5f * kPeg, 0.0f, 0.0f});
        Put(kBuildAreaWallBack, {0.0f, 0.0f, 64.5f * kPeg});
        terrain = {72, -144.0f * kPeg, 144.0f * kPeg, 4.0f * kPeg, 0, 72, 0, -144.0f * kPeg};
        bounds = {-48.5f * kPeg, 48.5f * kPeg, 64.5f * kPeg, 0};
    }
    static void Present(BuildAreaModel& m) {
        QoMtxSetIdentity(&m.matrix);
        m.present = 1;
    }
    void Put(int32_t wall, const QoVec& at) { BuildAreaModel_Place(&area.walls[wall].model, &at); }
    QoVec At(int32_t wall) const { return BuildAreaModel_Position(&area.walls[wall].model); }
};

struct BuilderWallsTest : ::testing::Test {
    BuildAreaFixture f;
    void SetUp() override {
        QoSeamsResetForTests();
        BuildAreaResetForTests();
    }
    void TearDown() override {
        BuildAreaResetForTests();
        QoSeamsResetForTests();
    }
};

}  // namespace

// Each wall carries its segments along, the grid lines it reached are
// re-evaluated, the terrain it crossed is filled or cleared and its extent
// and the bounds follow the wall.
TEST_F(BuilderWallsTest, AMovedWallTakesItsSegmentsGridTerrainAndBounds) {
    const struct {
        const char* what;
        int32_t wall;
        QoVec to;
        int32_t gridSet, gridCell;
        int32_t fillRow, fillColumn, fillRows, fillColumns, fillClear;
        int32_t extent;
        float bound;
    } cases[] = {
        // Out by 8 pegs: two tiles come inside, the rows after the new cell.
        {"left wall out",
         kBuildAreaWallLeft,
         {-56.5f * kPeg, 0, 0},
         0,
         -57,
         22,
         0,
         2,
         72,
         0,
         22,
         -56.5f * kPeg},
        // In by 8 pegs: the two rows up to the old cell go outside.
        {"right wall in",
         kBuildAreaWallRight,
         {40.5f * kPeg, 0, 0},
         0,
         40,
         46,
         0,
         2,
         72,
         1,
         46,
         40.5f * kPeg},
        // The back wall out to +z: the columns after its new cell come in.
        {"back wall out",
         kBuildAreaWallBack,
         {0, 0, 72.5f * kPeg},
         1,
         72,
         0,
         18,
         72,
         2,
         0,
         18,
         72.5f * kPeg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuildAreaFixture g;
        g.area.bounds = &g.bounds;
        g.area.terrain = &g.terrain;
        BuildArea_Record = {};
        const QoVec from = g.At(c.wall);
        BuilderWall_Move(&g.area, &from, &c.to, c.wall, 1);
        const QoVec at = g.At(c.wall);
        EXPECT_FLOAT_EQ(at.x, c.to.x);
        EXPECT_FLOAT_EQ(at.z, c.to.z);
        for (const BuildAreaModel& s : g.area.walls[c.wall].segments)
            EXPECT_FLOAT_EQ(BuildAreaModel_Position(&s).x, c.to.x);
        EXPECT_EQ(BuildArea_Record.gridLineCalls, 1);
        EXPECT_EQ(BuildArea_Record.gridSet, c.gridSet);
        EXPECT_EQ(BuildArea_Record.gridCell, c.gridCell);
        ASSERT_EQ(BuildArea_Record.fillCalls, 1);
        EXPECT_EQ(BuildArea_Record.fillRow, c.fillRow);
        EXPECT_EQ(BuildArea_Record.fillColumn, c.fillColumn);
        EXPECT_EQ(BuildArea_Record.fillRows, c.fillRows);
        EXPECT_EQ(BuildArea_Record.fillColumns, c.fillColumns);
        EXPECT_EQ(BuildArea_Record.fillClear, c.fillClear);
        EXPECT_EQ(BuildArea_Record.fillMode, 6);
        const int32_t extent = c.wall == kBuildAreaWallLeft    ? g.terrain.firstX
                               : c.wall == kBuildAreaWallRight ? g.terrain.lastX
                                                               : g.terrain.lastZ;
        EXPECT_EQ(extent, c.extent);
        const float bound = c.wall == kBuildAreaWallLeft    ? g.bounds.minX
                            : c.wall == kBuildAreaWallRight ? g.bounds.maxX
                                                            : g.bounds.maxZ;
        EXPECT_FLOAT_EQ(bound, c.bound);
        EXPECT_EQ(g.bounds.changed, 1);
        EXPECT_FLOAT_EQ(g.area.centreX, (g.bounds.minX + g.bounds.maxX) * 0.5f);
        EXPECT_FLOAT_EQ(g.area.centreZ, (g.terrain.baseZ + g.bounds.maxZ) * 0.5f);
        EXPECT_EQ(g.area.refresh, 1);
    }
}

// Without the cells-changed flag nothing of the grid or the terrain's ground
// changes, but the extent still follows; off the terrain the extent opens to
// its edge; and a wall index outside 0..2 moves nothing.
TEST_F(BuilderWallsTest, AWallMovedWithinItsCellsOrOffTheTerrainOnlyOpensTheExtent) {
    f.area.terrain = &f.terrain;
    const QoVec from = f.At(kBuildAreaWallRight);
    const QoVec near = {from.x + 0.5f * kPeg, 0.0f, 0.0f};
    BuilderWall_Move(&f.area, &from, &near, kBuildAreaWallRight, 0);
    EXPECT_EQ(BuildArea_Record.gridLineCalls, 0);
    EXPECT_EQ(BuildArea_Record.fillCalls, 0);
    EXPECT_EQ(f.terrain.lastX, 48);
    const QoVec off = {200.0f * kPeg, 0.0f, 0.0f};
    BuilderWall_Move(&f.area, &near, &off, kBuildAreaWallRight, 1);
    EXPECT_EQ(f.terrain.lastX, 72) << "the terrain's size";
    EXPECT_EQ(BuildArea_Record.fillCalls, 0) << "no ground off the terrain";
    EXPECT_EQ(f.area.centreX, 0.0f) << "no bounds record";
    BuilderWall_Move(&f.area, &off, &from, 3, 1);
    EXPECT_FLOAT_EQ(f.At(kBuildAreaWallRight).x, off.x);
    BuilderWall_Move(nullptr, &off, &from, 0, 1);
}

// Side segments show up to the back wall's depth in steps of 16 pegs, back
// and front segments between the side walls (their cells a peg outside,
// less 32, in steps of 16).
TEST_F(BuilderWallsTest, TheSegmentsInsideTheWallsAreShown) {
    const struct {
        const char* what;
        float backZ, leftX, rightX;
        int32_t sides;         // side segments 0 .. sides - 1 shown
        int32_t first, after;  // back and front segments first .. after - 1 shown
    } cases[] = {
        {"64 pegs deep, 48 either side", 64.5f, 47.5f, 111.5f, 4, 1, 5},
        {"deeper and wider", 160.5f, 31.5f, 200.5f, 10, 0, 10},
        {"behind the front", -20.5f, 47.5f, 111.5f, 0, 1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.Put(kBuildAreaWallBack, {0.0f, 0.0f, c.backZ * kPeg});
        f.Put(kBuildAreaWallLeft, {c.leftX * kPeg, 0.0f, 0.0f});
        f.Put(kBuildAreaWallRight, {c.rightX * kPeg, 0.0f, 0.0f});
        BuilderWall_UpdateSegments(&f.area);
        for (int32_t i = 0; i < kBuildAreaSegments; ++i) {
            const bool side = i < c.sides;
            const bool across = i >= c.first && i < c.after;
            EXPECT_EQ(f.area.walls[kBuildAreaWallLeft].segments[i].shown, side) << i;
            EXPECT_EQ(f.area.walls[kBuildAreaWallRight].segments[i].shown, side) << i;
            EXPECT_EQ(f.area.walls[kBuildAreaWallBack].segments[i].shown, across) << i;
            EXPECT_EQ(f.area.frontSegments[i].shown, across) << i;
        }
    }
    // Without the back wall nothing is fitted.
    f.area.walls[kBuildAreaWallBack].model.present = 0;
    f.Put(kBuildAreaWallBack, {0.0f, 0.0f, 200.0f * kPeg});
    BuilderWall_UpdateSegments(&f.area);
    EXPECT_EQ(f.area.walls[kBuildAreaWallLeft].segments[5].shown, 0);
    BuilderWall_UpdateSegments(nullptr);
}

namespace {

// A player of a builder level standing in front of the build area's back
// wall, half a metre short of it (its radius), leaning on its obstacle
// surface (normal -z) with the stick held into it (+z).
struct BuilderPushWallTest : ::testing::Test {
    BuildAreaFixture f;
    WorldInfo world{};
    LevelData level{};
    AreaData areaData{};
    GameObject ch{};
    PadInput pad{};
    float savedFrameTime = 0.0f;
    GameCamera savedCamera;

    void SetUp() override {
        QoSeamsResetForTests();
        BuildAreaResetForTests();
        CharContextIds_SetAll();
        level.flags = kLevelFlagHub;
        world.level = &level;
        WorldInfo_Current = &world;
        areaData.flags = kAreaFlagBuilder;
        Areas_List = &areaData;
        Areas_Count = 1;
        currentAreaIndex = 0;
        savedFrameTime = GameFrameTime;
        GameFrameTime = 1.0f / 30.0f;
        savedCamera = GameCam_Main;
        GameCam_Main.yaw = 0;
        Builder_Area = &f.area;
        Builder_EditingCharacter = &ch;
        ch.playerIndex = 0;
        ch.charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
        ch.ctx.contextId = -1;
        ch.onGround = 1;
        ch.input = &pad;
        ch.radius = 0.5f;
        ch.pos = {0.0f, 0.0f, f.At(kBuildAreaWallBack).z - 0.5f};
        pad.stickMag = 1.0f;
        pad.stickAngle = 0x0000;
        Lean(0.0f, -1.0f);
    }
    void TearDown() override {
        WorldInfo_Current = nullptr;
        Areas_List = nullptr;
        Areas_Count = 0;
        currentAreaIndex = -1;
        GameFrameTime = savedFrameTime;
        GameCam_Main = savedCamera;
        BuildAreaResetForTests();
        BuilderSeamsResetForTests();
        GameSfxResetForTests();
        CharContextIdsResetForTests();
        QoSeamsResetForTests();
    }
    // This frame's contact: a wall of normal (x, 0, z) of surface 30.
    void Lean(float x, float z) {
        const float rec[8] = {x, 0.0f, z, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        std::memcpy(ch.lastContact, rec, sizeof rec);
        ch.lastContact[6] = 30;
        ch.lastContact[7] = 1;
        ch.contactValid = 1;
    }
    // Frames of the update; the character keeps its distance from the wall.
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            PushStates_Update(&ch, 0);
            if (ch.ctx.contextId == CharContextId_BuilderPushWall)
                ch.pos.z = f.At(kBuildAreaWallBack).z - 0.5f;
        }
    }
    bool Pushing() const { return ch.ctx.contextId == CharContextId_BuilderPushWall; }
};

}  // namespace

TEST_F(BuilderPushWallTest, LeaningOnTheBackWallPushesItOut) {
    ASSERT_GE(CharContextId_BuilderPushWall, 0);
    ASSERT_TRUE(Builder_LevelAllowsBuilder(nullptr));
    Frames(4);
    ASSERT_TRUE(Pushing());
    EXPECT_EQ(ch.ctx.ctxObject, &f.area.walls[kBuildAreaWallBack]);
    EXPECT_EQ(ch.ctx.ctxByte3, kBuildAreaWallBack);
    EXPECT_EQ(ch.pushYaw, 0);
    EXPECT_EQ(ch.heading, 0);
    EXPECT_NEAR(ch.ctx.ctxPoints[0].z, 1.0f, 1e-6f);
    // Each frame of the stick into it moves the wall 0.8 m/s out.
    const float start = f.At(kBuildAreaWallBack).z;
    Frames(10);
    EXPECT_NEAR(f.At(kBuildAreaWallBack).z, start + 10 * 0.8f / 30.0f, 1e-4f);
    EXPECT_EQ(f.area.refresh, 1);
    EXPECT_FLOAT_EQ(f.area.walls[kBuildAreaWallBack].segments[3].matrix.m[3][2],
                    f.At(kBuildAreaWallBack).z);
    // The stick turned away pulls it back.
    pad.stickAngle = 0x8000;
    const float out = f.At(kBuildAreaWallBack).z;
    Frames(3);
    EXPECT_NEAR(f.At(kBuildAreaWallBack).z, out - 3 * 0.8f / 30.0f, 1e-4f);
    EXPECT_GE(QoSeamCalls("Builder_WallPullFree"), 3) << "a pull asks the builder";
}

// Out to the limit: the wall stops 0.001 short of the terrain's edge and the
// builder re-evaluates the grid with the stop.
TEST_F(BuilderPushWallTest, TheWallStopsShortOfTheTerrainsEdge) {
    f.area.terrain = &f.terrain;
    const float edge = f.terrain.originZ;
    f.Put(kBuildAreaWallBack, {0.0f, 0.0f, edge - 0.01f});
    ch.pos.z = edge - 0.51f;
    Frames(8);
    ASSERT_TRUE(Pushing());
    EXPECT_FLOAT_EQ(f.At(kBuildAreaWallBack).z, edge - 0.001f);
    EXPECT_EQ(f.terrain.lastZ, 1) << "a column in from the edge";
}

// What ends the wall push, and what keeps a lean from starting one.
TEST_F(BuilderPushWallTest, TheWallPushEndsOnCancelOutOfReachOrIdle) {
    const struct {
        const char* what;
        uint32_t pressed;
        float gap;       // from the wall, in radii
        float stick;     // held
        int32_t frames;  // after the push started
        bool cancelSound;
    } cases[] = {
        {"cancel button", kPadInputFourth, 1.0f, 1.0f, 1, true},
        {"stepped back", 0, 1.2f, 1.0f, 1, false},
        {"pressed against it", 0, 0.8f, 1.0f, 1, false},
        {"stick idle for 0.6 s", 0, 1.0f, 0.0f, 19, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameSfxResetForTests();
        ch.ctx.contextId = -1;
        ch.pushPressure = 0.0f;
        pad.stickMag = 1.0f;
        pad.pressed = 0;
        ch.pos.z = f.At(kBuildAreaWallBack).z - 0.5f;
        Frames(4);
        ASSERT_TRUE(Pushing());
        pad.pressed = c.pressed;
        pad.stickMag = c.stick;
        ch.pos.z = f.At(kBuildAreaWallBack).z - c.gap * ch.radius;
        for (int32_t i = 0; i < c.frames; ++i) {
            PushStates_Update(&ch, 0);
            if (i < c.frames - 2) {
                EXPECT_TRUE(Pushing()) << i;
            }
        }
        EXPECT_FALSE(Pushing());
        EXPECT_EQ(ch.pushPressure, 0.0f);
        EXPECT_EQ(Sfx_PlayRecord.byId[70], c.cancelSound ? 1 : 0);
    }
}

TEST_F(BuilderPushWallTest, OnlyAnEditingPlayerAtAFreeBuilderStartsAWallPush) {
    GameObject other{};
    GameObject* const saved = PlayerCharacters[1];
    const struct {
        const char* what;
        bool editing, busy, otherPushing;
        float nx, nz;  // the wall's normal
        bool pushes;
        bool pressureKept;
    } cases[] = {
        {"editing, at the back wall", true, false, false, 0.0f, -1.0f, true, true},
        {"not editing", false, false, false, 0.0f, -1.0f, false, true},
        {"the builder is busy", true, true, false, 0.0f, -1.0f, false, false},
        {"another player pushes", true, false, true, 0.0f, -1.0f, false, false},
        {"at the left wall", true, false, false, 1.0f, 0.0f, true, true},
        {"a wall at an angle", true, false, false, 0.7071f, -0.7071f, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ch.ctx.contextId = -1;
        ch.pushPressure = 0.0f;
        Builder_EditingCharacter = c.editing ? &ch : nullptr;
        f.area.busy = c.busy ? 1 : 0;
        other.charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
        other.ctx.contextId = int16_t(c.otherPushing ? CharContextId_BuilderPushWall : -1);
        PlayerCharacters[1] = &other;
        Lean(c.nx, c.nz);
        // Half a metre in front of the wall, the stick straight into it.
        const bool left = c.nx > 0.5f;
        ch.pos = left ? QoVec{f.At(kBuildAreaWallLeft).x + 0.5f, 0.0f, 0.0f}
                      : QoVec{0.0f, 0.0f, f.At(kBuildAreaWallBack).z - 0.5f};
        pad.stickAngle = uint16_t(left ? 0xC000 : c.nx > 0.0f ? 0xE000 : 0x0000);
        for (int32_t i = 0; i < 4; ++i)
            PushStates_Update(&ch, 0);
        EXPECT_EQ(Pushing(), c.pushes);
        if (!c.pushes) {
            EXPECT_EQ(ch.pushPressure > 0.0f, c.pressureKept);
        }
    }
    EXPECT_EQ(ch.ctx.contextId, -1);
    PlayerCharacters[1] = saved;
}
