// Builder sockets: plugging onto pieces and the flow-graph links, the links
// of a builder cell and the modes they give, the delays, the instance record
// and removal with the plugged piece.
#include "flowkinds_support.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/tests/primlines.h"
#include "davade/qomath/qomtx.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/builder/BuilderGizmoTaps.h"
#include "game/framework/GameHelpers.h"
#include "game/gizmokinds/flow/GizmoSocket.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/levels/LevelBorrow.h"
#include "game/maths/gamedraw.h"
#include "game/maths/swarmmaths.h"

#include <cmath>
#include <deque>
#include <limits>

namespace {

// Each step is 0.1 s, so a delay of 0.5 s takes about five steps. Float sums of tenths are not
// exact, so the step counts below allow one step either way.
constexpr float kGizmoSocketTestStep = 0.1f;

// Gives each test a level marked as built by the builder, one template socket of each type and a
// flow graph. Tests plug sockets onto plain gizmos and drive the socket manager by hand.
class GizmoSocketTest : public FlowKindsTest {
protected:
    void SetUp() override {
        FlowKindsTest::SetUp();
        if (HasFatalFailure())
            return;
        // GizmoSockets_BuildLinks changes nothing in a level without this flag, so it must be set
        // before a test builds links.
        level.flags2 = kLevelFlag2BuiltByBuilder;
        // The two template sockets the builder plugs from.
        for (int32_t type : {kGizmoSocketIn, kGizmoSocketOut}) {
            // These two are also gizmos of the socket manager, so counts of its list include them:
            // 2 is the count with nothing plugged.
            auto* t = static_cast<GizmoSocket*>(Sockets()->AddGizmo(&world, nullptr, 0, 0));
            std::snprintf(t->name, sizeof t->name, "%s",
                          type == kGizmoSocketIn ? "ConnectionIn_So" : "ConnectionOut_So");
            t->type = uint8_t(type);
        }
        // Plugging links boxes in world.gizFlow, so the graph has to exist before a test plugs its
        // first socket.
        Graph();
    }
    GizmoSocketManager* Sockets() {
        return static_cast<GizmoSocketManager*>(Manager(kFlowKindsSocket));
    }
    // A socket of the type plugged onto a new piece on builder cell (x, z).
    GizmoSocket* OnCell(int32_t type, int16_t x, int16_t z, const BuilderPieceNode* piece,
                        const char* name) {
        GizmoBase* p = AddPlain(name);
        // With a null piece the gizmo gets no builder piece at all, which is a different case from
        // a piece whose flags are 0.
        if (piece)
            BuilderEditor_SetPieceForTests(p, piece);
        const QoVec at = {float(x), 0.0f, float(z)};
        GizmoSocket* s = GizmoSockets_Plug(&world, type, &at, 0, p);
        if (s) {
            // The cell is kept in params 0 and 2, and sockets with the same pair are linked. It is
            // written after the plug, so links appear only once GizmoSockets_BuildLinks runs.
            s->params[0] = x;
            s->params[2] = z;
        }
        return s;
    }
    // Runs only the socket manager's update, so nothing else in the world moves on between steps.
    void Step(int32_t steps = 1) {
        for (int32_t i = 0; i < steps; ++i)
            Sockets()->PostUpdate(&world, kGizmoSocketTestStep);
    }
};

// An input goes above its piece and an output below it, so a signal runs from input to piece to
// output through the graph.
TEST_F(GizmoSocketTest, PluggingLinksTheSocketAndItsPieceInTheFlowGraph) {
    GizmoBase* piece = AddPlain("piece");
    const QoVec at = {1.0f, 0.0f, 2.0f};
    GizmoSocket* in = GizmoSockets_Plug(&world, kGizmoSocketIn, &at, 0x100, piece);
    GizmoSocket* out = GizmoSockets_Plug(&world, kGizmoSocketOut, &at, 0, piece);
    ASSERT_TRUE(in && out);
    EXPECT_EQ(in->templateGizmo, Sockets()->Template(kGizmoSocketIn));
    EXPECT_STREQ(in->pluggedName, "piece");
    EXPECT_EQ(in->angleY, 0x100);
    FLOWBOX* inBox = FlowGraph_FindSingleGizmoBox(world.gizFlow, in);
    FLOWBOX* pieceBox = FlowGraph_FindSingleGizmoBox(world.gizFlow, piece);
    FLOWBOX* outBox = FlowGraph_FindSingleGizmoBox(world.gizFlow, out);
    ASSERT_TRUE(inBox && pieceBox && outBox);
    EXPECT_EQ(FlowBox_HasChild(inBox, pieceBox), 1) << "an input socket above its piece";
    EXPECT_EQ(FlowBox_HasChild(pieceBox, outBox), 1) << "the piece above its output socket";
    EXPECT_TRUE(outBox->flags & kFlowReverse) << "a socket's box watches in reverse";
    EXPECT_FALSE(pieceBox->flags & kFlowReverse);
    // Both sockets hold this piece, and the lookup answers with the input.
    EXPECT_EQ(GizmoSockets_FindByGizmo(&world, piece), in);

    // Only the two socket types can be plugged, and a socket needs a piece. Both refusals return
    // null.
    EXPECT_EQ(GizmoSockets_Plug(&world, 2, &at, 0, piece), nullptr);
    EXPECT_EQ(GizmoSockets_Plug(&world, kGizmoSocketIn, &at, 0, nullptr), nullptr);

    // Removing the piece removes its sockets.
    Manager(kFlowKindsPlain)->RemoveGizmo(piece, 1);
    EXPECT_EQ(GizmoSockets_FindByGizmo(&world, piece), nullptr);
    // Four sockets stood in the list. The two plugged ones went with their piece and the two
    // templates from SetUp remain.
    EXPECT_EQ(Sockets()->gizmos.GetCount(), 2) << "the templates stay";
}

// An input waits until its linked outputs are all on, then counts its own delay. With outputs at
// 1.0 s and 0.2 s and an own delay of 0.5 s, it comes on after 1.0 + 0.5 = 1.5 s, or 15 steps.
TEST_F(GizmoSocketTest, AnInputComesOnAfterItsOutputsAndItsOwnDelay) {
    const BuilderPieceNode driven{kGizmoSocketPieceDriven};
    GizmoSocket* slow = OnCell(kGizmoSocketOut, 3, 4, &driven, "slow");
    GizmoSocket* fast = OnCell(kGizmoSocketOut, 3, 4, &driven, "fast");
    GizmoSocket* in = OnCell(kGizmoSocketIn, 3, 4, nullptr, "door");
    GizmoSocket* alone = OnCell(kGizmoSocketIn, 9, 9, nullptr, "lamp");
    ASSERT_TRUE(slow && fast && in && alone);
    // Links are built once all four sockets have their cells. The door shares cell (3, 4) with
    // both outputs and gets two links; the lamp on (9, 9) gets none.
    GizmoSockets_BuildLinks(&world);
    EXPECT_EQ(in->links.GetCount(), 2);
    slow->delay = 1.0f;
    fast->delay = 0.2f;
    in->delay = 0.5f;
    alone->delay = 0.3f;
    int32_t onAt = -1;
    int32_t aloneAt = -1;
    // Stops at the step where the linked input comes on, or after 30 steps (3 s). The lamp's step
    // is noted on the way, as its 0.3 s ends well before that.
    for (int32_t step = 1; step <= 30 && onAt < 0; ++step) {
        Step();
        if (in->GetOutput(0, 0))
            onAt = step;
        if (alone->GetOutput(0, 0) && aloneAt < 0)
            aloneAt = step;
    }
    EXPECT_NEAR(onAt, 15, 1) << "1 s for the slower output, then its own 0.5 s";
    EXPECT_NEAR(aloneAt, 3, 1) << "without links only its own delay";
    EXPECT_EQ(fast->GetOutput(0, 0), 1) << "an output socket is on while active";

    // One output off: the input goes off and starts again from 0.
    fast->SetFinished(1, 0);
    Step();
    EXPECT_EQ(in->GetOutput(0, 0), 0);
    // Both timers must be exactly 0, not just lower: the output and then the input have to run
    // their full delays again.
    EXPECT_EQ(in->timer, 0.0f);
    EXPECT_EQ(fast->timer, 0.0f);
    // The second argument asks for a test only. The output is finished at this point, so going
    // back to 0 would be a change and the answer is 1.
    EXPECT_EQ(fast->SetFinished(0, 1), 1) << "a test answers whether the change applies";
}

// The pieces on a cell's outputs decide the mode of the piece on its input, and the input's own
// piece can decide whether that piece's box is reversed.
TEST_F(GizmoSocketTest, TheCellsGiveEachPieceItsMode) {
    const BuilderPieceNode plain{0};
    const BuilderPieceNode driven{kGizmoSocketPieceDriven};
    const BuilderPieceNode grouped{kGizmoSocketPieceDriven | kGizmoSocketPieceGrouped};
    const BuilderPieceNode shown{kGizmoSocketPieceShown};
    struct Cell {
        int16_t x;
        std::vector<const BuilderPieceNode*> outputs;
        const BuilderPieceNode* inputPiece;
        uint8_t mode;
        bool reverse;
    };
    // One driven output gives the single mode and reverses the input piece's box, unless that
    // piece is a shown one (cell 3). Two grouped outputs give the many mode. A plain piece gives
    // the other mode, also beside an output that has no builder piece (cell 6).
    const Cell cells[] = {
        {1, {}, nullptr, kGizmoSocketModeAlone, false},
        {2, {&driven}, nullptr, kGizmoSocketModeSingle, true},
        {3, {&driven}, &shown, kGizmoSocketModeSingle, false},
        {4, {&grouped, &grouped}, nullptr, kGizmoSocketModeMany, false},
        {5, {&plain}, nullptr, kGizmoSocketModeOther, false},
        {6, {&plain, nullptr}, nullptr, kGizmoSocketModeOther, false},
    };
    // One input is pushed for each cell, in the table's order, so inputs[i] belongs to cells[i].
    std::vector<GizmoSocket*> inputs;
    std::vector<GizmoSocket*> groupedOutputs;
    for (const Cell& c : cells) {
        for (const BuilderPieceNode* piece : c.outputs) {
            GizmoSocket* out = OnCell(kGizmoSocketOut, c.x, 0, piece, "out");
            if (piece == &grouped)
                groupedOutputs.push_back(out);
        }
        inputs.push_back(OnCell(kGizmoSocketIn, c.x, 0, c.inputPiece, "in"));
    }
    // The assist ids the flow-box file gave stay as they were read.
    for (FLOWBOX* b = world.gizFlow->boxes.Head(); b; b = b->Next())
        b->assistId = 5;
    // Outside a builder-built level nothing changes.
    level.flags2 = 0;
    // This first call runs with the level flag cleared and must leave the piece's mode at 0. The
    // same call with the flag set then does the work.
    GizmoSockets_BuildLinks(&world);
    EXPECT_EQ(inputs[0]->plugged->mode, 0);
    level.flags2 = kLevelFlag2BuiltByBuilder;
    GizmoSockets_BuildLinks(&world);
    for (FLOWBOX* b = world.gizFlow->boxes.Head(); b; b = b->Next())
        EXPECT_EQ(b->assistId, 5);
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(cells[i].x);
        GizmoBase* piece = inputs[i]->plugged;
        EXPECT_EQ(piece->mode, cells[i].mode);
        // The link count equals the outputs of that cell alone, so links never cross from one cell
        // to the next. An output without a builder piece still counts.
        EXPECT_EQ(inputs[i]->links.GetCount(), int32_t(cells[i].outputs.size()));
        // The reverse flag checked here is on the box of the plugged piece. The socket's own box
        // is a separate one.
        FLOWBOX* box = FlowGraph_FindBoxOfGizmo(world.gizFlow, piece);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ((box->flags & kFlowReverse) != 0, cells[i].reverse);
    }
    // The grouped pieces share the first group mark.
    for (GizmoSocket* out : groupedOutputs)
        EXPECT_EQ(FlowGraph_FindBoxOfGizmo(world.gizFlow, out->plugged)->builderGroup, 1);
}

// The delay is reached by four ways: stepping, setting a value, loading a record and copying. The
// first three are held to the range from 0 to kGizmoSocketDelayMax here.
TEST_F(GizmoSocketTest, TheDelayStaysWithinItsRange) {
    GizmoSocket* s = OnCell(kGizmoSocketIn, 0, 0, nullptr, "piece");
    ASSERT_NE(s, nullptr);
    struct Case {
        float delay;
        int up, down;
        int changed;
        float after;
    };
    // A step is 1 s, and one that would leave the range is refused, not shortened: 599.5 + 1 =
    // 600.5 is too long, so the delay stays 599.5 and the answer is 0. With neither direction
    // given nothing changes either.
    const Case cases[] = {
        {600.0f, 1, 0, 0, 600.0f}, {599.5f, 1, 0, 0, 599.5f}, {0.0f, 0, 1, 0, 0.0f},
        {10.0f, 1, 0, 1, 11.0f},   {10.0f, 0, 1, 1, 9.0f},    {10.0f, 0, 0, 0, 10.0f},
    };
    for (const Case& c : cases) {
        s->delay = c.delay;
        // Cleared for each case, so the edited flag seen below was set by this call. It is set
        // even when the step is refused.
        s->socketFlags = 0;
        EXPECT_EQ(s->StepParam(0, 0, c.up, c.down, 0, 0), c.changed) << c.delay;
        EXPECT_EQ(s->delay, c.after);
        EXPECT_TRUE(s->socketFlags & kGizmoSocketDelayEdited);
    }
    // The delay is the only parameter, at index 0, so a step on index 1 is refused.
    EXPECT_EQ(s->StepParam(1, 0, 1, 0, 0, 0), 0);
    // NaN compares false with everything, so a clamp made of plain comparisons can let it through.
    // It must end inside the range like the other two values.
    for (float v : {-5.0f, 1000.0f, std::numeric_limits<float>::quiet_NaN()}) {
        s->SetParamValue(0, v);
        EXPECT_GE(s->GetParamValue(0), 0.0f);
        EXPECT_LE(s->GetParamValue(0), kGizmoSocketDelayMax);
    }
    QoVec handle;
    ASSERT_EQ(s->GetParamHandle(0, &handle), 1);
    EXPECT_EQ(s->GetParamCount(), 1);
    EXPECT_EQ(s->GetDefaultParam(), 0);

    // The instance record: plugged name, then from version 2 the delay.
    s->delay = 42.0f;
    const std::vector<uint8_t> bytes = FlowKinds_Write([&] { s->SaveInstanceData(nullptr); });
    auto* read = static_cast<GizmoSocket*>(Sockets()->AddGizmo(&world, nullptr, 0, 0));
    // FlowKinds_Read hands back the lambda's result. The instance loader's outcome is checked
    // through the fields instead, so the 0 is only a filler.
    FlowKinds_Read(bytes, [&] {
        read->LoadInstanceData(&world, 2);
        return 0;
    });
    EXPECT_STREQ(read->pluggedName, "piece");
    EXPECT_EQ(read->delay, 42.0f);
    // A record written by hand with a delay beyond the range: 9000 is cut to the maximum on
    // loading, unlike a step, which would be refused.
    const std::vector<uint8_t> far = FlowKinds_Write([] {
        GizWrite_String("x");
        GizWrite_Float(9000.0f);
    });
    FlowKinds_Read(far, [&] {
        read->LoadInstanceData(&world, 2);
        return 0;
    });
    EXPECT_EQ(read->delay, kGizmoSocketDelayMax);
    // A value that is neither the default nor the maximum, so the check below can tell an
    // untouched delay from a reset or loaded one.
    read->delay = 3.0f;
    FlowKinds_Read(far, [&] {
        read->LoadInstanceData(&world, 1);
        return 0;
    });
    EXPECT_EQ(read->delay, 3.0f) << "version 1 keeps no delay";
    // The plugged name finds its gizmo after the load.
    Sockets()->PostLoad(&world);
    // A plugged name that matches no gizmo leaves the pointer null, and the socket itself stays.
    EXPECT_EQ(read->plugged, nullptr) << "no gizmo named x";
}

// A copy starts with no links: the source and the copy each free only their
// own nodes.
TEST_F(GizmoSocketTest, CopiesShareNoLinks) {
    GizmoSocket* out = OnCell(kGizmoSocketOut, 1, 1, nullptr, "o");
    GizmoSocket* in = OnCell(kGizmoSocketIn, 1, 1, nullptr, "i");
    GizmoSockets_BuildLinks(&world);
    ASSERT_EQ(in->links.GetCount(), 1);
    in->delay = 7.0f;
    auto* copy =
        static_cast<GizmoSocket*>(Sockets()->CloneGizmo(&world, in, nullptr, 0, 0, 0, nullptr));
    ASSERT_NE(copy, nullptr);
    // If the copy took over the source's list, removing the copy below would free nodes that the
    // source still uses.
    EXPECT_EQ(copy->links.GetCount(), 0);
    EXPECT_EQ(copy->delay, 7.0f);
    // The plugged piece is shared by pointer, since a socket does not hold a copy of it. Only the
    // links are left out.
    EXPECT_EQ(copy->plugged, in->plugged);
    EXPECT_EQ(Sockets()->CloneGizmo(&world, nullptr, nullptr, 0, 0, 0, nullptr), nullptr);
    Sockets()->RemoveGizmo(copy, 1);
    // A removed output leaves the inputs' links.
    Sockets()->RemoveGizmo(out, 1);
    // The link node pointed at the removed output, so it has to go at the same time, or the next
    // update would read a deleted socket.
    EXPECT_EQ(in->links.GetCount(), 0);
    // With no links left and no delay, nothing holds the input back and a single step turns it on.
    in->delay = 0.0f;
    Step();
    EXPECT_TRUE(in->socketFlags & kGizmoSocketOn);
    // Deleting a socket through the core takes its piece with it.
    GizmoBase* piece = in->plugged;
    // DeleteGizmo also removes the plugged piece, while the RemoveGizmo call on the output left
    // its piece in place. That is why one plain gizmo remains.
    Sockets()->DeleteGizmo(in);
    EXPECT_EQ(GizmoSockets_FindByGizmo(&world, piece), nullptr);
    EXPECT_EQ(Manager(kFlowKindsPlain)->gizmos.GetCount(), 1) << "only o's piece is left";
}

// An input is coloured in the 0x100 byte and an output in the 0x10000 byte, with 191 for off and
// 255 for lit. The low byte is always 0xFF in these cases.
TEST_F(GizmoSocketTest, LinkColoursAndProgress) {
    GizmoSocket* in = OnCell(kGizmoSocketIn, 0, 0, nullptr, "a");
    GizmoSocket* out = OnCell(kGizmoSocketOut, 0, 0, nullptr, "b");
    float width = 0.0f;
    EXPECT_EQ(GizmoSocket_LinkColour(in, 0, &width), 191u * 0x100u + 0xFFu);
    EXPECT_EQ(width, 1.0f);
    EXPECT_EQ(GizmoSocket_LinkColour(in, 1, &width), 255u * 0x100u + 0xFFu) << "edit mode";
    // An input counts as lit by its own on flag, whereas an output counts as lit while
    // kGizmoActive is set, as the lines below show.
    in->socketFlags |= kGizmoSocketOn;
    EXPECT_EQ(GizmoSocket_LinkColour(in, 0, &width), 255u * 0x100u + 0xFFu);
    EXPECT_EQ(width, 1.75f);
    EXPECT_EQ(GizmoSocket_LinkColour(out, 0, &width), 255u * 0x10000u + 0xFFu);
    out->flags &= uint16_t(~kGizmoActive);
    EXPECT_EQ(GizmoSocket_LinkColour(out, 0, &width), 191u * 0x10000u + 0xFFu);

    GizmoSocketManager* m = Sockets();
    auto* record = static_cast<GizmoProgress*>(m->CreateProgress(&world));
    ASSERT_NE(record, nullptr);
    // The state is stored with the input hidden and the output inactive, then both flags are
    // turned round, so only a working restore can bring them back.
    in->flags &= uint16_t(~kGizmoVisible);
    m->StoreProgress(&world, record);
    in->flags |= kGizmoVisible;
    out->flags |= kGizmoActive;
    // The timer and the on flag do not come back from the record: a restore sets the input to 0
    // and off, and its delay runs anew.
    in->timer = 3.0f;
    m->RestoreProgress(&world, record);
    EXPECT_FALSE(in->flags & kGizmoVisible);
    EXPECT_FALSE(out->flags & kGizmoActive);
    EXPECT_EQ(in->timer, 0.0f);
    EXPECT_FALSE(in->socketFlags & kGizmoSocketOn);
    delete record;
}

// A level that borrows a set: the socket models live in the set's specials
// and the templates may live among its gizmos; the set can be released
// while the level runs on. The model draws are recorded.
struct GizmoSocketDrawn {
    const QoHSpecial* model;
    // The place the model was drawn at, taken from the translation row of its matrix.
    QoVec at;
};
// The draw hook is a plain function with no room for a context pointer, so its records go to a
// global that each test must clear.
std::vector<GizmoSocketDrawn> GizmoSocket_drawn;

// Stands in for the model draw and answers 1, as for a model that was drawn.
int32_t GizmoSocket_recordDraw(const QoHSpecial* special, const QoMtx* matrix, const QoMtx*) {
    GizmoSocket_drawn.push_back({special, {matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]}});
    return 1;
}

// Adds a borrowed set with its own world, memory and gizmo managers, plus a scene holding the two
// socket models. It also sets up a camera and a primitive buffer so that drawn lines can be
// measured.
class GizmoSocketSetTest : public GizmoSocketTest, public PrimLinesBed {
protected:
    void SetUp() override {
        GizmoSocketTest::SetUp();
        if (HasFatalFailure())
            return;
        Game_Pool = g_frameworkPool;
        auto* specials = new ZuboSpecialList;
        for (const char* name : {"ConnectionIn", "ConnectionOut"}) {
            QoSceneInstance& instance = instances.emplace_back();
            QoMtxSetIdentity(&instance.matrix);
            instance.baseMatrix = instance.matrix;
            entries.push_back({nullptr, name, &instance});
        }
        // The array's address is taken only after the loop, as adding to a vector can move its
        // elements.
        scene.specials = entries.data();
        scene.specialCount = int32_t(entries.size());
        scene.instanceInfo = &info;
        // The models are made in the order input, output, because Handle uses the socket type as
        // the index into this list.
        for (const char* name : {"ConnectionIn", "ConnectionOut"})
            models.push_back(Gizmos_MakeSpecialObject(specials, &scene, name, nullptr, nullptr));
        ASSERT_TRUE(models[0] && models[1]);
        borrowed.editorScene = borrowed.animation = -1;
        borrowed.specials = specials;
        // The 16 spare bytes let the start be rounded up to a multiple of 16 with a full 64 KB
        // left. A start ending in 0x8 moves up 8 bytes, to the next address ending in 0x0.
        otherArena.assign(64 * 1024 + 16, 0);
        other.arenaCursor = (reinterpret_cast<uintptr_t>(otherArena.data()) + 15) & ~uintptr_t(15);
        other.arenaEnd = other.arenaCursor + 64 * 1024;
        other.level = &level;
        borrowed.gizmoSet = CreateGizmoSys(&other, &other.arenaCursor, &other.arenaEnd);
        ASSERT_NE(borrowed.gizmoSet, nullptr);
        node.set = &borrowed;
        sets.sets.InsertAfter(&node, nullptr);
        // From here on lookups made for the main world can also reach the borrowed set.
        world.zuboSets = &sets;

        GizmoSocket_drawn.clear();
        GameDraw.specialDraw = GizmoSocket_recordDraw;
        Start(1u << 17);
        QoMtxSetIdentity(&camera.mtx);
        camera.mtx.m[3][2] = -10.0f;
        camera.fov = 1.0f;
        // The camera and screen height are globals shared with other tests, so the old values are
        // saved before they are replaced and put back in TearDown.
        cameraWas = QoCameraCurrent;
        heightWas = QoScreenHeight;
        QoCameraCurrent = &camera;
        QoScreenHeight = 480;
    }
    void TearDown() override {
        QoCameraCurrent = cameraWas;
        QoScreenHeight = heightWas;
        Stop();
        GameDrawResetForTests();
        Builder_CameraRecord = BuilderCameraRecord{};
        world.zuboSets = nullptr;
        // A test may have taken the set out of the collection already, and removing a node twice
        // would damage the list.
        if (sets.sets.Contains(&node))
            sets.sets.Remove(&node);
        // The release comes before the base fixture's TearDown, while the main world still stands.
        // It can be the second release of this set, as one test releases it itself.
        borrowed.Release();
        Game_Pool = nullptr;
        GizmoSocketTest::TearDown();
    }
    const QoHSpecial* Handle(int32_t type) const { return models[size_t(type)]->GetHandle(); }
    GizmoSocketManager* BorrowedSockets() {
        return static_cast<GizmoSocketManager*>(
            Gizmos_GetManager(static_cast<GizmoSet*>(borrowed.gizmoSet), kFlowKindsSocket));
    }
    // Only the borrowed set's templates are left.
    GizmoBase* BorrowTemplate(int32_t type, const char* name) {
        // The next gizmo is read before the removal, since g can no longer be used to go on once
        // it is gone.
        for (GizmoBase* g = Sockets()->gizmos.Head(); g;) {
            GizmoBase* next = g->Next();
            if (Gizmo_NameIs(g, name))
                Sockets()->RemoveGizmo(g, 1);
            g = next;
        }
        // The new template is made in the other world's manager, so it lives and dies with the
        // borrowed set and not with the level.
        auto* t = static_cast<GizmoSocket*>(BorrowedSockets()->AddGizmo(&other, nullptr, 0, 0));
        std::snprintf(t->name, sizeof t->name, "%s", name);
        t->type = uint8_t(type);
        return t;
    }

    // A deque keeps its elements in place as it grows at the end, so the scene entries can hold
    // pointers to them.
    std::deque<QoSceneInstance> instances;
    std::vector<QoSceneSpecialEntry> entries;
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    std::vector<ZuboSpecial*> models;
    ZuboSet borrowed{};
    ZuboSetNode node{};
    ZuboSetCollection sets;
    WorldInfo other{};
    std::vector<uint8_t> otherArena;
    QoCamera camera = {};
    QoCamera* cameraWas = nullptr;
    int32_t heightWas = 0;
};

// A template found in a borrowed set is not kept: once the set is released
// the builder can plug no more sockets of that type.
TEST_F(GizmoSocketSetTest, ATemplateOfABorrowedSetGoesWithTheSet) {
    GizmoBase* in = BorrowTemplate(kGizmoSocketIn, "ConnectionIn_So");
    // The level has no input template left, so the lookup goes on to the borrowed set and finds
    // this one.
    EXPECT_EQ(Sockets()->Template(kGizmoSocketIn), in);
    GizmoBase* piece = AddPlain("piece");
    const QoVec at = {1.0f, 0.0f, 0.0f};
    GizmoSocket* plugged = GizmoSockets_Plug(&world, kGizmoSocketIn, &at, 0, piece);
    ASSERT_NE(plugged, nullptr);
    EXPECT_EQ(plugged->templateGizmo, in);
    EXPECT_NE(Sockets()->Template(kGizmoSocketOut), nullptr) << "the level's own stays";

    // The set leaves the collection before it is released, so no lookup can walk into freed
    // gizmos.
    sets.sets.Remove(&node);
    borrowed.Release();
    // A remembered pointer would now lead to freed memory. The lookup has to search again each
    // time and finds nothing.
    EXPECT_EQ(Sockets()->Template(kGizmoSocketIn), nullptr);
    EXPECT_EQ(GizmoSockets_Plug(&world, kGizmoSocketIn, &at, 0, piece), nullptr);
    EXPECT_EQ(Sockets()->Model(kGizmoSocketIn), nullptr) << "the models went with the set too";
}

// The placement preview draws the type's model at the placement, through the
// gizmo core's placing of a gizmo.
TEST_F(GizmoSocketSetTest, ThePreviewDrawsTheModelOfTheType) {
    auto* out = static_cast<GizmoSocket*>(Sockets()->AddGizmo(&world, nullptr, 0, 0));
    out->type = kGizmoSocketOut;
    const QoVec at = {2.0f, 3.0f, 4.0f};
    EXPECT_EQ(Gizmo_Place(out, &at, 0, 0x4000, 0, 0, 0, 0), 1);
    ASSERT_EQ(GizmoSocket_drawn.size(), 1u);
    EXPECT_EQ(GizmoSocket_drawn[0].model, Handle(kGizmoSocketOut));
    EXPECT_EQ(GizmoSocket_drawn[0].at.x, 2.0f);
    EXPECT_EQ(GizmoSocket_drawn[0].at.z, 4.0f);
    // The position goes to the drawn matrix alone, so the socket still stands at the origin it was
    // added at.
    EXPECT_EQ(out->position.x, 0.0f) << "a preview moves nothing";

    EXPECT_EQ(Sockets()->PlaceGizmo(nullptr, &at, 0, 0, 0, 1.0f, 0, 0, 0.0f), 0);
    out->type = 7;  // no model of that type
    EXPECT_EQ(Sockets()->PlaceGizmo(out, &at, 0, 0, 0, 1.0f, 0, 0, 0.0f), 0);
    // The count is still the one from the first preview: a null gizmo and an unknown type both
    // answer 0 before anything is drawn.
    EXPECT_EQ(GizmoSocket_drawn.size(), 1u);
}

// Drawn while the builder edits or plays a built level: every visible
// socket's model, the link lines (a lit one wider), and while editing the
// builder's link marker.
TEST_F(GizmoSocketSetTest, DrawingShowsModelsLinksAndTheLinkMarker) {
    const QoVec pieceAt = {0.0f, 0.0f, 5.0f};
    GizmoBase* piece = AddPlain("piece", pieceAt);
    const QoVec outAt = {1.0f, 0.0f, 5.0f};
    GizmoSocket* out = GizmoSockets_Plug(&world, kGizmoSocketOut, &outAt, 0, piece);
    const QoVec loneAt = {3.0f, 0.0f, 5.0f};
    // Added directly and not plugged, so it has no piece and no link line. Its type is left as it
    // was made, which draws as an input.
    auto* lone = static_cast<GizmoSocket*>(Sockets()->AddGizmo(&world, &loneAt, 0, 0));
    ASSERT_TRUE(out && lone);
    lone->flags |= kGizmoVisible;
    // The templates are hidden.
    for (GizmoBase* g = Sockets()->gizmos.Head(); g; g = g->Next())
        if (g != out && g != lone)
            g->flags &= uint16_t(~kGizmoVisible);
    out->flags |= kGizmoVisible | kGizmoActive;
    // One plain line is drawn first to measure how much of the buffer it takes, so the test needs
    // no knowledge of the vertex layout.
    const uint32_t start = QoPrimBuffers[5].used;
    DrawLine3(&pieceAt, &outAt, 0xFFu);
    const uint32_t perLine = QoPrimBuffers[5].used - start;
    ASSERT_GT(perLine, 0u);

    struct Case {
        int32_t mode;
        bool lit;
        size_t models;
        uint32_t lines;
        int32_t markers;
    };
    // Only the plugged output has a link line. The 1.75 wide one fills the buffer like two plain
    // lines and the 1 wide one like a single line, so lines is 2 or 1 here.
    const Case cases[] = {
        {1, true, 2, 2, 1},   // editing
        {0, true, 2, 2, 0},   // playing, the output lit: 1.75 wide
        {0, false, 2, 1, 0},  // playing, the output off: 1 wide
        {2, true, 0, 0, 0},   // another builder mode: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.lit);
        Builder_CameraRecord.mode = c.mode;
        out->flags = uint16_t(c.lit ? out->flags | kGizmoActive : out->flags & ~kGizmoActive);
        GizmoSocket_drawn.clear();
        // The marker counter runs on across draws, so each case compares the count before and
        // after its own draw.
        const int32_t markers = BuilderEditor_LinkMarkerDrawsForTests();
        const uint32_t before = QoPrimBuffers[5].used;
        Sockets()->Draw(&world, 0.0f);
        ASSERT_EQ(GizmoSocket_drawn.size(), c.models);
        // Models are drawn in the order of the manager's list: the output was added first, then
        // the lone socket.
        if (c.models) {
            EXPECT_EQ(GizmoSocket_drawn[0].model, Handle(kGizmoSocketOut));
            EXPECT_EQ(GizmoSocket_drawn[0].at.x, outAt.x);
            EXPECT_EQ(GizmoSocket_drawn[1].model, Handle(kGizmoSocketIn));
            EXPECT_EQ(GizmoSocket_drawn[1].at.x, loneAt.x) << "unplugged: its model alone";
        }
        EXPECT_EQ(QoPrimBuffers[5].used - before, c.lines * perLine);
        EXPECT_EQ(BuilderEditor_LinkMarkerDrawsForTests() - markers, c.markers);
    }
    // Outside a built level nothing is drawn.
    level.flags2 = 0;
    // Mode 1 drew both models in the first case, so the cleared level flag alone is what stops the
    // drawing here.
    Builder_CameraRecord.mode = 1;
    GizmoSocket_drawn.clear();
    Sockets()->Draw(&world, 0.0f);
    EXPECT_TRUE(GizmoSocket_drawn.empty());
}

}  // namespace
