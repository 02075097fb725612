// A slab-building puzzle from the content tool to the game: the tool writes
// a gizmo file with a base plate and two pieces (only the arcade variant has
// the kind), the game loads it through its gizmo file reader under that
// variant's kinds, and a player steered by a scripted pad lifts each piece
// in StackEm and presses it onto the plate's pegs, frame by frame: both
// pieces end clicked and glued to the plate.
#include "tools/content/Content.h"

#include "davade/pc/qopad.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/ai/GameGizTypes.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizmoLocomote.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/levels/PropGroups.h"
#include "physics/collision/boxgeom.h"
#include "physics/dynamics/rigidbody.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr float kLocoRunDt = 1.0f / 30.0f;
constexpr float kLocoRunPitch = 0.0762f;

// The puzzle as the level's text gives it. The pieces lie on the plate, a
// little off the places their sockets fit.
const char* const kLocoRunText =
    "begin gizmos levels/loco/Loco.giz\n"
    "  GizLocomote loco_stack 0 0 0 0\n"
    "  plate loco_plate\n"
    "  piece loco_piece1\n"
    "  piece loco_piece2\n"
    "  options 2000\n"
    "  range 2\n"
    "  box 1.1 2 0.5\n"
    "end\n";

// A body for each object the file names, as the level's physics would give.
struct LocoRunBody {
    LocoRunBody(const QoVec& at, const PholmVec& half) {
        body = new RigidBody(new PholmDynamics, new BoxGeom(half));
        QoMtx m;
        QoMtxSetIdentity(&m);
        QoMtxSetTrans(&m, &at);
        body->SetMatrix(m);
        body->SyncDynamics();
        carrier.entity = body;
    }
    ~LocoRunBody() { delete body; }
    RigidBody* body = nullptr;
    EntityObject carrier;
};

// The physics step as far as the pieces need it: gravity and velocity, and
// the plate's top as a floor for a piece over it.
void LocoRun_physics(RigidBody* b, float dt) {
    if (b->IsKinematic() || !b->dynamics)
        return;
    PholmVec& v = b->dynamics->linearVelocity;
    v.y += -9.8f * dt;
    QoMtx m = b->matrix;
    m.m[3][0] += v.x * dt;
    m.m[3][1] += v.y * dt;
    m.m[3][2] += v.z * dt;
    if (m.m[3][1] < 0.1f) {
        m.m[3][1] = 0.1f;
        v.y = 0.0f;
    }
    b->SetMatrix(m);
    b->SyncDynamics();
}

TEST(ContentLocomoteRun, BothPiecesOfTheWrittenPuzzleJoinThePlate) {
    GameVariant = kGameVariantArcade;
    std::vector<content::Block> blocks;
    content::Error error;
    content::Files files;
    ASSERT_TRUE(content::ParseText("loco.txt", kLocoRunText, &blocks, &error)) << error.Text();
    ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
    std::string root = (fs::temp_directory_path() / "qo-locomote-run-XXXXXX").string();
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    ASSERT_TRUE(content::WriteAll(files, root, &error)) << error.Text();
    QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());

    constexpr uint32_t kRegion = 0x200000;
    std::unique_ptr<uint8_t[]> block(new uint8_t[kRegion]);
    MemoryManager pool("locomote run");
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block.get());
    uintptr_t end = cursor + kRegion;
    ASSERT_TRUE(pool.CarveRegion(&cursor, &end, kRegion - 16));
    pool.Init();
    g_frameworkPool = &pool;
    Game_Pool = &pool;
    CMListBase::SetDefaultNodePool(&pool);
    std::unique_ptr<uint8_t[]> arena(new uint8_t[0x100000]());
    uintptr_t a = (reinterpret_cast<uintptr_t>(arena.get()) + 15) & ~uintptr_t(15);
    uintptr_t aEnd = reinterpret_cast<uintptr_t>(arena.get()) + 0x100000;
    RegisterGizmoTypes_GAME(&a, &aEnd);
    ASSERT_GE(GizmoTypes_FindByName("GizLocomote"), 0);

    // The level: its scene names the three objects.
    std::vector<QoSceneSpecialEntry> entries = {{nullptr, "loco_plate", nullptr},
                                                {nullptr, "loco_piece1", nullptr},
                                                {nullptr, "loco_piece2", nullptr}};
    QoScene scene = {};
    scene.specials = entries.data();
    scene.specialCount = int32_t(entries.size());
    ZuboSpecialList specials;
    GameAnimSys sets(&specials);
    WorldInfo world{};
    world.levelScene = &scene;
    world.specialList = &specials;
    world.gameAnimSys = &sets;
    GizmoSet* set = CreateGizmoSys(&world, &a, &aEnd);
    ASSERT_NE(set, nullptr);
    world.gizmos = set;
    LoadGizmoSys(set, &world, "levels\\loco\\Loco");
    EXPECT_EQ(GizLoad_LastResult(), kGizLoadOk);
    GizmoLocomoteManager* manager = GizLocomote_GetManager(&world);
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->gizmos.GetCount(), 1);
    GizmoLocomote* puzzle = GizmoLocomote_From(manager->gizmos.Head());
    ASSERT_NE(puzzle, nullptr);
    EXPECT_STREQ(puzzle->name, "loco_stack");
    EXPECT_EQ(puzzle->options, 0x2000);
    ASSERT_EQ(puzzle->PieceCount(), 2);
    ASSERT_EQ(puzzle->basePlates->objectCount, 1);

    // The bodies, then the level start that takes them.
    GameAnimObj* plate = puzzle->basePlates->head;
    GameAnimObj* pieces[2] = {puzzle->PieceAt(0), puzzle->PieceAt(1)};
    ASSERT_TRUE(plate->special && pieces[0]->special && pieces[1]->special);
    LocoRunBody plateBody({0.0f, 0.0f, 0.0f}, {0.3f, 0.05f, 0.3f, 0.0f});
    plateBody.body->SetKinematic(true);
    // Socket (-0.06, -0.06) of each piece over plate peg (1, 2) and (5, 2),
    // 0.02 off along x.
    const float pegX[2] = {-0.26f + kLocoRunPitch * 1.0f, -0.26f + kLocoRunPitch * 5.0f};
    const float pegZ = -0.26f + kLocoRunPitch * 2.0f;
    LocoRunBody one({pegX[0] + 0.06f + 0.02f, 0.1f, pegZ + 0.06f}, {0.1f, 0.05f, 0.1f, 0.0f});
    LocoRunBody two({pegX[1] + 0.06f - 0.02f, 0.1f, pegZ + 0.06f}, {0.1f, 0.05f, 0.1f, 0.0f});
    plate->special->Bind(&plateBody.carrier);
    pieces[0]->special->Bind(&one.carrier);
    pieces[1]->special->Bind(&two.carrier);
    GizmoLocomote_ResetBodies(&world);
    EXPECT_EQ(static_cast<LocomotePiece*>(pieces[0]->extra)->target.body, one.body);

    // The player, facing the puzzle, on a scripted pad.
    CharContextIdsResetForTests();
    CharContextId_StackEm = 132;
    GameObject wren{};
    PadInput pad{};
    QoPad enginePad{};
    enginePad.state.sticks[0] = enginePad.state.sticks[1] = 128;
    pad.enginePad = &enginePad;
    wren.charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
    wren.ctx.contextId = -1;
    wren.groundBody = -1;
    wren.input = &pad;
    WorldInfo* savedWorld = WorldInfo_Current;
    WorldInfo_Current = &world;
    GameFrameTime = kLocoRunDt;
    const auto frame = [&](bool held, bool pressed) {
        pad.held = held ? kLocomoteMagicButton : 0;
        pad.pressed = pressed ? kLocomoteMagicButton : 0;
        Gizmos_Update(set, &world, kLocoRunDt);
        GizmoLocomote_UpdateCharacter(&wren);
        Character_EndInteractFrame(&wren);
        Gizmos_PostUpdate(set, &world, kLocoRunDt);
        LocoRun_physics(one.body, kLocoRunDt);
        LocoRun_physics(two.body, kLocoRunDt);
        GizmoLocomote_LevelStep(&world);
    };
    const auto state = [&](int32_t i) {
        return static_cast<LocomotePiece*>(pieces[i]->extra)->state;
    };
    // Piece by piece: face it, press and hold the magic button until it has
    // clicked and the levitation ends, then let go.
    const QoVec stands[2] = {{-0.1f, 0.0f, -1.2f}, {0.2f, 0.0f, -1.2f}};
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        wren.pos = stands[i];
        wren.heading = 0;  // +z, toward the piece
        for (int32_t f = 0; f < 3; ++f)
            frame(false, false);  // the offer
        frame(true, true);
        EXPECT_EQ(wren.ctx.contextId, 132) << "StackEm";
        EXPECT_EQ(wren.ctx.ctxObject, pieces[i]);
        int32_t frames = 0;
        while (state(i) != kPieceClicked && frames < 90) {
            frame(true, false);
            ++frames;
        }
        EXPECT_EQ(state(i), kPieceClicked) << "after " << frames << " frames";
        for (int32_t f = 0; f < 15; ++f)
            frame(false, false);
        EXPECT_EQ(wren.ctx.contextId, -1) << "the click ends the levitation";
    }
    EXPECT_EQ(puzzle->JoinCount(pieces[0]), 1);
    EXPECT_EQ(puzzle->JoinCount(pieces[1]), 1);
    EXPECT_EQ(static_cast<LocomotePiece*>(pieces[0]->extra)->joinedTo, plate);
    EXPECT_EQ(static_cast<LocomotePiece*>(pieces[1]->extra)->joinedTo, plate);
    EXPECT_NEAR(one.body->matrix.m[3][0], pegX[0] + 0.06f, 1e-3f) << "its socket on the peg";
    EXPECT_NEAR(one.body->matrix.m[3][1], 0.1f, 1e-3f);
    EXPECT_EQ(puzzle->GetOutput(0, 0), 1) << "Complete: every piece clicked";

    WorldInfo_Current = savedWorld;
    CharContextIdsResetForTests();
    // The objects' bodies go before the specials that show them.
    plate->special->Bind(nullptr);
    pieces[0]->special->Bind(nullptr);
    pieces[1]->special->Bind(nullptr);
    Gizmos_DestroySet(set);
    GameVariant = kGameVariantTavi2;
    GizmoTypes_ResetForTests();
    GizmoManagerResetForTests();
    QoFileResetForTests();
    FrameworkMemoryResetForTests();
    Game_Pool = nullptr;
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
