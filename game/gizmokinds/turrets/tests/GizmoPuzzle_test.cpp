// The puzzle panels: the drawn sequences, the show and its sounds, solving
// in order, a wrong tile restarting the show, leaving and coming back, type
// 0's dead button, the .giz record, the type fix at load, progress, the
// search for a panel near a character and the state's steering.
#include "game/gizmokinds/turrets/GizmoPuzzle.h"

#include "game/characters/gameobject.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/turrets/tests/turretkinds_support.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/tests/gizsection_bytes.h"
#include "game/interactions/GameSfx.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <set>

namespace {

constexpr float kGizmoPuzzleTestDt = 0.05f;

class GizmoPuzzleTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const GizmoTypeEntry kList[] = {{GizmoPuzzle_Describe, nullptr}, {nullptr, nullptr}};
        ASSERT_TRUE(kinds.Make(kList));
        manager = GizmoPuzzle_GetManager(&world);
        ASSERT_NE(manager, nullptr);
        GameRandom_Reset();
        GameSfxResetForTests();
        GizmoPuzzleResetForTests();
    }
    void TearDown() override {
        GameSfxResetForTests();
        GizmoPuzzleResetForTests();
        kinds.Clear();
    }
    GizmoPuzzle* Add(int32_t type, const QoVec& at = {}) {
        GizmoPuzzle* p = GizmoPuzzle_From(manager->AddGizmo(&world, &at, 0, 0));
        EXPECT_NE(p, nullptr);
        if (p) {
            p->puzzleFlags = uint16_t((p->puzzleFlags & ~kPuzzleTypeMask) | type);
            p->Init(&world);
        }
        return p;
    }
    // Frames without a press until the show and its pause are over.
    void WatchTheShow(GizmoPuzzle* p) {
        for (int32_t i = 0; i < 200 && (p->puzzleFlags & (kPuzzleShowing | kPuzzlePausing)); ++i)
            GizmoPuzzle_Step(p, 0, kGizmoPuzzleTestDt);
        ASSERT_FALSE(p->puzzleFlags & (kPuzzleShowing | kPuzzlePausing));
    }
    // Moves the cursor onto the cell and presses; then frames until the
    // timer is out or the show starts again.
    void Select(GizmoPuzzle* p, int32_t cell) {
        const int32_t n = GizmoPuzzle_Type(p) == 2 ? 2 : 3;
        const int32_t column = cell % n, row = cell / n;
        for (int32_t i = 0; i < 3; ++i) {
            uint32_t d = 0;
            d |= p->cursorColumn < column ? 0x2000u : p->cursorColumn > column ? 0x8000u : 0u;
            d |= p->cursorRow < row ? 0x4000u : p->cursorRow > row ? 0x1000u : 0u;
            GizmoPuzzle_Step(p, d, 0.0f);
        }
        ASSERT_EQ(GizmoPuzzle_CursorCell(p), cell);
        GizmoPuzzle_Press(p);
        for (int32_t i = 0; i < 10 && p->timer > 0.0f && !(p->puzzleFlags & kPuzzleShowing); ++i)
            GizmoPuzzle_Step(p, 0, 0.25f);
    }

    TurretKindsWorld kinds;
    WorldInfo& world = kinds.world;
    GizmoPuzzleManager* manager = nullptr;
};

TEST_F(GizmoPuzzleTest, SequencesAreFourDistinctCellsOfTheGrid) {
    for (const int32_t type : {1, 2}) {
        GizmoPuzzle* p = Add(type);
        const int32_t cells = type == 2 ? 4 : 9;
        std::set<int32_t> used;
        for (int32_t draw = 0; draw < 40; ++draw) {
            p->Init(&world);
            std::set<int32_t> seen(p->sequence, p->sequence + kPuzzleSequenceLength);
            EXPECT_EQ(seen.size(), 4u) << type;
            EXPECT_LT(*seen.rbegin(), cells) << type;
            used.insert(seen.begin(), seen.end());
            EXPECT_TRUE(p->puzzleFlags & kPuzzleShowing);
            EXPECT_EQ(p->step, 255);
            EXPECT_EQ((p->puzzleFlags >> 4) & 0xF, kPuzzleSequenceLength);
        }
        EXPECT_EQ(int32_t(used.size()), cells) << "every cell comes up: " << type;
    }
}

// Each light's sound plays once, however many frames pass its half time;
// then the pause, the cursor in the middle, and the tiles in order solve it.
TEST_F(GizmoPuzzleTest, TheShowThenTheRightTilesInOrderSolveIt) {
    GizmoPuzzle* p = Add(1);
    WatchTheShow(p);
    EXPECT_EQ(Sfx_PlayRecord.byId[kPuzzleSoundLight], kPuzzleSequenceLength);
    EXPECT_EQ(p->cursorColumn, 1);
    EXPECT_EQ(p->cursorRow, 1);
    EXPECT_EQ(p->step, 0);
    for (int32_t i = 0; i < kPuzzleSequenceLength; ++i) {
        EXPECT_EQ(p->GetOutput(0, 0), 0);
        Select(p, p->sequence[i]);
    }
    EXPECT_EQ(Sfx_PlayRecord.byId[kPuzzleSoundGood], 3);
    EXPECT_EQ(Sfx_PlayRecord.byId[kPuzzleSoundComplete], 1);
    for (int32_t i = 0; i < 10 && !(p->puzzleFlags & kPuzzleSolved); ++i)
        GizmoPuzzle_Step(p, 0, 0.25f);
    EXPECT_EQ(p->GetOutput(0, 0), 1);
    EXPECT_STREQ(p->GetOutputName(0), "Solved");
    EXPECT_FALSE(p->flags & kGizmoActive) << "a solved panel turns itself off";
    EXPECT_EQ(p->doneMask, 1u << p->sequence[3]);
}

TEST_F(GizmoPuzzleTest, AWrongTileRestartsTheShowWithEverythingCleared) {
    GizmoPuzzle* p = Add(2);
    WatchTheShow(p);
    Select(p, p->sequence[0]);
    Select(p, p->sequence[1]);
    ASSERT_NE(p->litMask, 0u);
    // A cell the sequence does not hold at this step.
    const int32_t wrong = p->sequence[3];
    Select(p, wrong);
    EXPECT_EQ(Sfx_PlayRecord.byId[kPuzzleSoundBad], 1);
    EXPECT_TRUE(p->puzzleFlags & kPuzzleShowing) << "the show again";
    EXPECT_EQ(p->litMask, 0u);
    EXPECT_EQ(p->step, 255);
    EXPECT_FALSE(p->puzzleFlags & kPuzzleWrong);
    const int32_t lightsBefore = Sfx_PlayRecord.byId[kPuzzleSoundLight];
    WatchTheShow(p);
    EXPECT_EQ(Sfx_PlayRecord.byId[kPuzzleSoundLight] - lightsBefore, kPuzzleSequenceLength)
        << "its sounds play again";
    for (int32_t i = 0; i < kPuzzleSequenceLength; ++i)
        Select(p, p->sequence[i]);
    for (int32_t i = 0; i < 10 && !(p->puzzleFlags & kPuzzleSolved); ++i)
        GizmoPuzzle_Step(p, 0, 0.25f);
    EXPECT_EQ(p->GetOutput(0, 0), 1);
}

TEST_F(GizmoPuzzleTest, PressesThatDoNotCount) {
    GizmoPuzzle* p = Add(1);
    GizmoPuzzle_Press(p);  // during the show
    EXPECT_EQ(p->litMask, 0u);
    EXPECT_FALSE(p->puzzleFlags & kPuzzleWrong);
    // Leaving resets the panel for the next visit: the show from the start.
    WatchTheShow(p);
    Select(p, p->sequence[0]);
    GizmoPuzzle_ResetForVisit(p);
    EXPECT_TRUE(p->puzzleFlags & kPuzzleShowing);
    EXPECT_EQ(p->litMask, 0u);
    EXPECT_EQ(p->step, 255);
    // Type 0: the button does nothing (its stored layouts are never filled).
    GizmoPuzzle* slide = Add(0);
    const uint8_t cells[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    GizmoPuzzle_Press(slide);
    EXPECT_TRUE(std::equal(cells, cells + 9, slide->cells));
    EXPECT_EQ(slide->puzzleFlags & ~kPuzzleTypeMask & 0xFF00, 0);
    EXPECT_EQ(slide->cursorColumn, 1);
}

// Type 0 slides: the tile under the moved cursor slides into the empty cell
// (the blank going where it was), directions wait for the slide, and with
// every tile back in its cell the panel is solved and then turns off. A
// type above 2 slides the same but is never solved.
TEST_F(GizmoPuzzleTest, SlidingTilesBackIntoPlaceSolvesTypeZero) {
    const uint8_t cells[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (const int32_t type : {0, 3}) {
        GizmoPuzzle* p = Add(type);
        ASSERT_EQ(p->emptyCell, 8);
        // Right and down at once: onto the empty cell, nothing slides.
        GizmoPuzzle_Step(p, 0x6000, kGizmoPuzzleTestDt);
        EXPECT_EQ(GizmoPuzzle_CursorCell(p), 8);
        EXPECT_EQ(p->timer, 0.0f);
        GizmoPuzzle_Step(p, 0x1000, kGizmoPuzzleTestDt);  // up: cell 5 slides down
        EXPECT_EQ(GizmoPuzzle_CursorCell(p), 5);
        GizmoPuzzle_Step(p, 0x8000, kGizmoPuzzleTestDt);  // ignored while it slides
        EXPECT_EQ(GizmoPuzzle_CursorCell(p), 5);
        for (int32_t i = 0; i < 10 && p->timer > 0.0f; ++i)
            GizmoPuzzle_Step(p, 0, kGizmoPuzzleTestDt);
        const uint8_t once[9] = {0, 1, 2, 3, 4, 8, 6, 7, 5};
        EXPECT_TRUE(std::equal(once, once + 9, p->cells)) << type;
        EXPECT_EQ(p->emptyCell, 5);
        EXPECT_FALSE(p->puzzleFlags & kPuzzleSolved);
        // Down again: tile 5 slides back, and every tile is home.
        GizmoPuzzle_Step(p, 0x4000, kGizmoPuzzleTestDt);
        for (int32_t i = 0; i < 10 && p->timer > 0.0f; ++i)
            GizmoPuzzle_Step(p, 0, kGizmoPuzzleTestDt);
        EXPECT_TRUE(std::equal(cells, cells + 9, p->cells)) << type;
        EXPECT_EQ(bool(p->puzzleFlags & kPuzzleSolved), type == 0) << type;
        for (int32_t i = 0; i < 10 && p->timer > 0.0f; ++i)
            GizmoPuzzle_Step(p, 0, kGizmoPuzzleTestDt);
        EXPECT_EQ(bool(p->flags & kGizmoActive), type != 0) << type;
    }
}

// A type 2 panel's cursor stays in its 2x2 grid.
TEST_F(GizmoPuzzleTest, TheCursorStaysInTheGrid) {
    struct Case {
        int32_t type;
        uint32_t direction;
        int32_t column, row;
    } cases[] = {{1, 0x2000, 2, 1}, {1, 0x1000, 1, 0}, {2, 0x2000, 1, 1},
                 {2, 0x8000, 0, 1}, {2, 0xA000, 1, 1}, {1, 0x4000, 1, 2}};
    for (const Case& c : cases) {
        GizmoPuzzle* p = Add(c.type);
        WatchTheShow(p);
        for (int32_t i = 0; i < 4; ++i)
            GizmoPuzzle_Step(p, c.direction, 0.0f);
        EXPECT_EQ(p->cursorColumn, c.column) << c.type << " " << c.direction;
        EXPECT_EQ(p->cursorRow, c.row) << c.type << " " << c.direction;
    }
}

TEST_F(GizmoPuzzleTest, TheRecordLoadsBackAndOldTypesBecomeOne) {
    GizmoPuzzle* p = Add(2, {1.0f, 0.0f, 2.0f});
    p->scale = 0.5f;
    p->angleX = 0x100;
    p->angleY = 0x4000;
    p->boardPoint = {1.0f, 1.5f, 2.5f};
    p->standPoint = {1.0f, 0.0f, 1.0f};
    const std::vector<uint8_t> bytes =
        GizSectionBytes_Write([&] { EXPECT_EQ(p->SaveData(nullptr), 1); });
    EXPECT_EQ(bytes.size(), 4u + 1u + 2u + 2u + 24u);
    GizmoPuzzle* back = Add(0, {1.0f, 0.0f, 2.0f});
    EXPECT_EQ(GizSectionBytes_Read(bytes, [&] { return back->LoadData(&world, 5); }), 1);
    EXPECT_EQ(GizmoPuzzle_Type(back), 2);
    EXPECT_EQ(back->scale, 0.5f);
    EXPECT_EQ(back->angleX, 0x100);
    EXPECT_EQ(back->angleY, 0x4000);
    EXPECT_EQ(back->boardPoint.y, 1.5f);
    EXPECT_EQ(back->standPoint.z, 1.0f);
    // The offsets follow the points: placing it again gives them back.
    back->standPoint = {};
    back->UpdatePlacement();
    EXPECT_NEAR(back->standPoint.x, 1.0f, 1e-5f);
    EXPECT_NEAR(back->standPoint.z, 1.0f, 1e-5f);
    // An older record has no type part; a cut one fails.
    EXPECT_EQ(GizSectionBytes_Read(bytes, [&] { return back->LoadData(&world, 4); }), 0);
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 10);
    EXPECT_EQ(GizSectionBytes_Read(cut, [&] { return back->LoadData(&world, 5); }), 0);
    GizmoPuzzle* zero = Add(0);
    GizmoPuzzle* three = Add(3);
    manager->PostLoad(&world);
    EXPECT_EQ(GizmoPuzzle_Type(back), 2);
    EXPECT_EQ(GizmoPuzzle_Type(zero), 1);
    EXPECT_EQ(GizmoPuzzle_Type(three), 1);
}

TEST_F(GizmoPuzzleTest, ProgressKeepsActiveAndVisible) {
    GizmoPuzzle* a = Add(1);
    GizmoPuzzle* b = Add(2);
    auto* record = static_cast<GizmoProgress*>(manager->CreateProgress(&world));
    ASSERT_NE(record, nullptr);
    a->SetActive(0);
    b->flags &= uint16_t(~kGizmoVisible);
    manager->StoreProgress(&world, record);
    a->SetActive(1);
    b->flags |= kGizmoVisible;
    manager->RestoreProgress(&world, record);
    EXPECT_FALSE(a->flags & kGizmoActive);
    EXPECT_TRUE(a->flags & kGizmoVisible);
    EXPECT_TRUE(b->flags & kGizmoActive);
    EXPECT_FALSE(b->flags & kGizmoVisible);
    EXPECT_TRUE(b->puzzleFlags & kPuzzleShowing) << "restoring starts the show again";
    delete record;
}

TEST_F(GizmoPuzzleTest, APanelNearACharacterAndTheStatesPull) {
    GizmoPuzzle* far = Add(1, {5.0f, 0.0f, 0.0f});
    GizmoPuzzle* near = Add(1, {1.0f, 0.0f, 0.0f});
    GameObject ch = {};
    ch.radius = 0.4f;  // reach 1.0 across
    ch.pos = {0.1f, 0.2f, 0.0f};
    EXPECT_EQ(GizmoPuzzles_FindNear(&ch), near);
    near->puzzleFlags |= kPuzzleSolved;
    EXPECT_EQ(GizmoPuzzles_FindNear(&ch), nullptr) << "solved";
    near->puzzleFlags &= uint16_t(~kPuzzleSolved);
    ch.pos.y = 0.7f;
    EXPECT_EQ(GizmoPuzzles_FindNear(&ch), nullptr) << "too high";
    float d = 0.0f;
    QoVec at = {};
    EXPECT_EQ(GizmoPuzzles_FindNearest(&ch.pos, &d, &at), near);
    EXPECT_EQ(at.x, 1.0f);
    (void)far;

    EXPECT_EQ(GizPuzzle_StateControl(&ch, 0, nullptr, 0.0f, nullptr), 0) << "no puzzle";
    ch.ctx.ctxObject = near;
    ch.pos = {0.0f, 0.0f, 0.5f};
    EXPECT_EQ(GizPuzzle_StateControl(&ch, 0, nullptr, 0.0f, nullptr), 1);
    EXPECT_FLOAT_EQ(ch.wantedVel.x, 5.0f * (near->standPoint.x - 0.0f));
    EXPECT_FLOAT_EQ(ch.wantedVel.z, 5.0f * (near->standPoint.z - 0.5f));
}

}  // namespace

// The board's tiles: one tile size apart about the grid's middle, row 0 on
// top, turned with the board; cells outside the grid have none; without the
// tile specials nothing is drawn.
TEST_F(GizmoPuzzleTest, TilesSitOnTheGridOfTheBoard) {
    GizmoPuzzle* p = Add(1);
    const QoVec size = {0.2f, 0.3f, 0.05f};
    const QoVec at = {1.0f, 2.0f, 3.0f};
    struct Case {
        int32_t cell, grid;
        float x, y;  // along the board's own axes
    } const cases[] = {{4, 3, 0.0f, 0.0f}, {0, 3, -0.2f, 0.3f},  {8, 3, 0.2f, -0.3f},
                       {2, 3, 0.2f, 0.3f}, {0, 2, -0.1f, 0.15f}, {3, 2, 0.1f, -0.15f}};
    for (const Case& c : cases) {
        QoMtx m;
        ASSERT_EQ(GizmoPuzzle_TileMatrix(p, c.cell, c.grid, &size, &at, 0, 0x4000, 0, &m), 1);
        EXPECT_NEAR(m.m[3][0], at.x + m.m[0][0] * c.x + m.m[1][0] * c.y, 1e-5f) << c.cell;
        EXPECT_NEAR(m.m[3][1], at.y + c.y, 1e-5f) << c.cell;
        EXPECT_NEAR(m.m[3][2], at.z + m.m[0][2] * c.x, 1e-5f) << c.cell;
        EXPECT_NEAR(std::fabs(m.m[0][2]), 1.0f, 1e-5f) << "the board turned a quarter";
    }
    QoMtx m;
    EXPECT_EQ(GizmoPuzzle_TileMatrix(p, 4, 2, &size, &at, 0, 0, 0, &m), 0);
    EXPECT_EQ(GizmoPuzzle_TileMatrix(p, -1, 3, &size, &at, 0, 0, 0, &m), 0);
    EXPECT_EQ(manager->DrawPreview(p, &at, 0, 0, 0), 0) << "no tile specials";
    EXPECT_EQ(manager->DrawPreview(nullptr, &at, 0, 0, 0), 0);
    manager->Draw(&world, kGizmoPuzzleTestDt);
}
