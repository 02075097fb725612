// Builder sockets: plugging onto pieces and the flow-graph links, the links
// of a builder cell and the modes they give, the delays, the instance record
// and removal with the plugged piece.
#include "flowkinds_support.h"

#include "game/builder/BuilderGizmoTaps.h"
#include "game/gizmokinds/flow/GizmoSocket.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"

#include <limits>

namespace {

constexpr float kGizmoSocketTestStep = 0.1f;

class GizmoSocketTest : public FlowKindsTest {
protected:
    void SetUp() override {
        FlowKindsTest::SetUp();
        if (HasFatalFailure())
            return;
        level.flags2 = kLevelFlag2BuiltByBuilder;
        // The two template sockets the builder plugs from.
        for (int32_t type : {kGizmoSocketIn, kGizmoSocketOut}) {
            auto* t = static_cast<GizmoSocket*>(Sockets()->AddGizmo(&world, nullptr, 0, 0));
            std::snprintf(t->name, sizeof t->name, "%s",
                          type == kGizmoSocketIn ? "ConnectionIn_So" : "ConnectionOut_So");
            t->type = uint8_t(type);
        }
        Graph();
    }
    GizmoSocketManager* Sockets() {
        return static_cast<GizmoSocketManager*>(Manager(kFlowKindsSocket));
    }
    // A socket of the type plugged onto a new piece on builder cell (x, z).
    GizmoSocket* OnCell(int32_t type, int16_t x, int16_t z, const BuilderPieceNode* piece,
                        const char* name) {
        GizmoBase* p = AddPlain(name);
        if (piece)
            BuilderEditor_SetPieceForTests(p, piece);
        const QoVec at = {float(x), 0.0f, float(z)};
        GizmoSocket* s = GizmoSockets_Plug(&world, type, &at, 0, p);
        if (s) {
            s->params[0] = x;
            s->params[2] = z;
        }
        return s;
    }
    void Step(int32_t steps = 1) {
        for (int32_t i = 0; i < steps; ++i)
            Sockets()->PostUpdate(&world, kGizmoSocketTestStep);
    }
};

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
    EXPECT_EQ(GizmoSockets_FindByGizmo(&world, piece), in);

    EXPECT_EQ(GizmoSockets_Plug(&world, 2, &at, 0, piece), nullptr);
    EXPECT_EQ(GizmoSockets_Plug(&world, kGizmoSocketIn, &at, 0, nullptr), nullptr);

    // Removing the piece removes its sockets.
    Manager(kFlowKindsPlain)->RemoveGizmo(piece, 1);
    EXPECT_EQ(GizmoSockets_FindByGizmo(&world, piece), nullptr);
    EXPECT_EQ(Sockets()->gizmos.GetCount(), 2) << "the templates stay";
}

TEST_F(GizmoSocketTest, AnInputComesOnAfterItsOutputsAndItsOwnDelay) {
    const BuilderPieceNode driven{kGizmoSocketPieceDriven};
    GizmoSocket* slow = OnCell(kGizmoSocketOut, 3, 4, &driven, "slow");
    GizmoSocket* fast = OnCell(kGizmoSocketOut, 3, 4, &driven, "fast");
    GizmoSocket* in = OnCell(kGizmoSocketIn, 3, 4, nullptr, "door");
    GizmoSocket* alone = OnCell(kGizmoSocketIn, 9, 9, nullptr, "lamp");
    ASSERT_TRUE(slow && fast && in && alone);
    GizmoSockets_BuildLinks(&world);
    EXPECT_EQ(in->links.GetCount(), 2);
    slow->delay = 1.0f;
    fast->delay = 0.2f;
    in->delay = 0.5f;
    alone->delay = 0.3f;
    int32_t onAt = -1;
    int32_t aloneAt = -1;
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
    EXPECT_EQ(in->timer, 0.0f);
    EXPECT_EQ(fast->timer, 0.0f);
    EXPECT_EQ(fast->SetFinished(0, 1), 1) << "a test answers whether the change applies";
}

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
    const Cell cells[] = {
        {1, {}, nullptr, kGizmoSocketModeAlone, false},
        {2, {&driven}, nullptr, kGizmoSocketModeSingle, true},
        {3, {&driven}, &shown, kGizmoSocketModeSingle, false},
        {4, {&grouped, &grouped}, nullptr, kGizmoSocketModeMany, false},
        {5, {&plain}, nullptr, kGizmoSocketModeOther, false},
        {6, {&plain, nullptr}, nullptr, kGizmoSocketModeOther, false},
    };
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
    // Outside a builder-built level nothing changes.
    level.flags2 = 0;
    GizmoSockets_BuildLinks(&world);
    EXPECT_EQ(inputs[0]->plugged->mode, 0);
    level.flags2 = kLevelFlag2BuiltByBuilder;
    GizmoSockets_BuildLinks(&world);
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(cells[i].x);
        GizmoBase* piece = inputs[i]->plugged;
        EXPECT_EQ(piece->mode, cells[i].mode);
        EXPECT_EQ(inputs[i]->links.GetCount(), int32_t(cells[i].outputs.size()));
        FLOWBOX* box = FlowGraph_FindBoxOfGizmo(world.gizFlow, piece);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ((box->flags & kFlowReverse) != 0, cells[i].reverse);
    }
    // The grouped pieces share the first group mark.
    for (GizmoSocket* out : groupedOutputs)
        EXPECT_EQ(FlowGraph_FindBoxOfGizmo(world.gizFlow, out->plugged)->assistId, 1);
}

TEST_F(GizmoSocketTest, TheDelayStaysWithinItsRange) {
    GizmoSocket* s = OnCell(kGizmoSocketIn, 0, 0, nullptr, "piece");
    ASSERT_NE(s, nullptr);
    struct Case {
        float delay;
        int up, down;
        int changed;
        float after;
    };
    const Case cases[] = {
        {600.0f, 1, 0, 0, 600.0f}, {599.5f, 1, 0, 0, 599.5f}, {0.0f, 0, 1, 0, 0.0f},
        {10.0f, 1, 0, 1, 11.0f},   {10.0f, 0, 1, 1, 9.0f},    {10.0f, 0, 0, 0, 10.0f},
    };
    for (const Case& c : cases) {
        s->delay = c.delay;
        s->socketFlags = 0;
        EXPECT_EQ(s->StepParam(0, 0, c.up, c.down, 0, 0), c.changed) << c.delay;
        EXPECT_EQ(s->delay, c.after);
        EXPECT_TRUE(s->socketFlags & kGizmoSocketDelayEdited);
    }
    EXPECT_EQ(s->StepParam(1, 0, 1, 0, 0, 0), 0);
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
    FlowKinds_Read(bytes, [&] {
        read->LoadInstanceData(&world, 2);
        return 0;
    });
    EXPECT_STREQ(read->pluggedName, "piece");
    EXPECT_EQ(read->delay, 42.0f);
    const std::vector<uint8_t> far = FlowKinds_Write([] {
        GizWrite_String("x");
        GizWrite_Float(9000.0f);
    });
    FlowKinds_Read(far, [&] {
        read->LoadInstanceData(&world, 2);
        return 0;
    });
    EXPECT_EQ(read->delay, kGizmoSocketDelayMax);
    read->delay = 3.0f;
    FlowKinds_Read(far, [&] {
        read->LoadInstanceData(&world, 1);
        return 0;
    });
    EXPECT_EQ(read->delay, 3.0f) << "version 1 keeps no delay";
    // The plugged name finds its gizmo after the load.
    Sockets()->PostLoad(&world);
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
    EXPECT_EQ(copy->links.GetCount(), 0);
    EXPECT_EQ(copy->delay, 7.0f);
    EXPECT_EQ(copy->plugged, in->plugged);
    EXPECT_EQ(Sockets()->CloneGizmo(&world, nullptr, nullptr, 0, 0, 0, nullptr), nullptr);
    Sockets()->RemoveGizmo(copy, 1);
    // A removed output leaves the inputs' links.
    Sockets()->RemoveGizmo(out, 1);
    EXPECT_EQ(in->links.GetCount(), 0);
    in->delay = 0.0f;
    Step();
    EXPECT_TRUE(in->socketFlags & kGizmoSocketOn);
    // Deleting a socket through the core takes its piece with it.
    GizmoBase* piece = in->plugged;
    Sockets()->DeleteGizmo(in);
    EXPECT_EQ(GizmoSockets_FindByGizmo(&world, piece), nullptr);
    EXPECT_EQ(Manager(kFlowKindsPlain)->gizmos.GetCount(), 1) << "only o's piece is left";
}

TEST_F(GizmoSocketTest, LinkColoursAndProgress) {
    GizmoSocket* in = OnCell(kGizmoSocketIn, 0, 0, nullptr, "a");
    GizmoSocket* out = OnCell(kGizmoSocketOut, 0, 0, nullptr, "b");
    float width = 0.0f;
    EXPECT_EQ(GizmoSocket_LinkColour(in, 0, &width), 191u * 0x100u + 0xFFu);
    EXPECT_EQ(width, 1.0f);
    EXPECT_EQ(GizmoSocket_LinkColour(in, 1, &width), 255u * 0x100u + 0xFFu) << "edit mode";
    in->socketFlags |= kGizmoSocketOn;
    EXPECT_EQ(GizmoSocket_LinkColour(in, 0, &width), 255u * 0x100u + 0xFFu);
    EXPECT_EQ(width, 1.75f);
    EXPECT_EQ(GizmoSocket_LinkColour(out, 0, &width), 255u * 0x10000u + 0xFFu);
    out->flags &= uint16_t(~kGizmoActive);
    EXPECT_EQ(GizmoSocket_LinkColour(out, 0, &width), 191u * 0x10000u + 0xFFu);

    GizmoSocketManager* m = Sockets();
    auto* record = static_cast<GizmoProgress*>(m->CreateProgress(&world));
    ASSERT_NE(record, nullptr);
    in->flags &= uint16_t(~kGizmoVisible);
    m->StoreProgress(&world, record);
    in->flags |= kGizmoVisible;
    out->flags |= kGizmoActive;
    in->timer = 3.0f;
    m->RestoreProgress(&world, record);
    EXPECT_FALSE(in->flags & kGizmoVisible);
    EXPECT_FALSE(out->flags & kGizmoActive);
    EXPECT_EQ(in->timer, 0.0f);
    EXPECT_FALSE(in->socketFlags & kGizmoSocketOn);
    delete record;
}

}  // namespace
