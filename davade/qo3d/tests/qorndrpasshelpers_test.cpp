// The draw-pass helpers: the pass builder's answer when nothing is queued,
// material overrides pushed and replayed, view callbacks in rotation, tiles,
// object draw defaults, the debug colour ramp, the scissor rectangle and the
// light-space constants.
#include "davade/qo3d/qorndrpasshelpers.h"

#include "davade/pc/qoframe.h"
#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qorenderlist.h"
#include "davade/qo3d/qorndrbuildpass.h"
#include "davade/qo3d/qosceneobject.h"
#include "davade/qo3d/qoview.h"
#include "davade/qo3d/tests/mtl_fixture.h"
#include "davade/qomath/qomtx.h"

#include <cstring>
#include <limits>
#include <vector>

namespace {

namespace gfx = plat::gfx;

// The helpers under test keep their state in globals (tile list, light matrices, frame counters),
// so each test starts and ends with the same resets. Device and render buffer come from the base
// fixture, and a test has to ask for them.
class PassHelpers : public mtl_test::MtlTest {
protected:
    // Tests here write QoFrameCount to pick which view callback is due. The value found on entry
    // is kept so that TearDown can put it back.
    uint32_t savedFrame = 0;

    void SetUp() override {
        MtlTest::SetUp();
        savedFrame = QoFrameCount;
        ResetOwn();
    }
    // Undoes SetUp in reverse: own state first, while the base fixture still stands, and the base
    // last.
    void TearDown() override {
        ResetOwn();
        QoFrameCount = savedFrame;
        MtlTest::TearDown();
    }
    static void ResetOwn() {
        QoRndrPassHelpersResetForTests();
        QoRndrBuildPassResetForTests();
        QoRenderListFrameReset();
        QoEngineViewResetForTests();
        QoViewResetForTests();
        QoLightResetForTests();
        QoFrameDrawCount = 0;
    }

    // The registers of a constant as the device holds them (the vertex
    // stage's when it has one).
    static std::vector<float> Constant(int32_t id, uint32_t registers) {
        const QoShaderConstRecord* r = QoShaderConstGet(id);
        // The -99 fill marks registers that were not read. An unknown id, or a constant with no
        // register in either stage, leaves it in place, so a comparison with expected zeros fails
        // instead of passing by luck.
        std::vector<float> out(registers * 4, -99.0f);
        if (r && r->vertexRegister >= 0)
            Dev()->getVertexShaderConstantF(uint32_t(r->vertexRegister), out.data(), registers);
        else if (r && r->pixelRegister >= 0)
            Dev()->getPixelShaderConstantF(uint32_t(r->pixelRegister), out.data(), registers);
        return out;
    }
    // Gives a matrix in the order its constant has on the device: element (r, c) lands at index c
    // * 4 + r. Element (3, 1) is therefore float 7, the last of register 1.
    static std::vector<float> Transposed(const QoMtx& m) {
        std::vector<float> out(16);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                out[size_t(c * 4 + r)] = m.m[r][c];
        return out;
    }
    // A render buffer, a material and a private list to push into.
    void MaterialAndHolder(QoMaterial** material, QoRenderList** holder) {
        // The ASSERT macros return from this function alone, which is why results go out through
        // pointers and callers wrap the call in ASSERT_NO_FATAL_FAILURE. Without the wrapper a
        // test would go on with null pointers.
        GiveBuffer(1 << 14);
        ASSERT_EQ(QoMtlInitEx(2), 1);
        *material = QoMtlCreate(-1, 0);
        ASSERT_NE(*material, nullptr);
        *holder = QoRenderListOpen();
        ASSERT_NE(*holder, nullptr);
    }
    // Both stages are summed because a constant can have its register in the vertex or the pixel
    // stage.
    static uint64_t ConstantCalls() {
        return Calls(gfx::Op::SetVertexShaderConstantF) + Calls(gfx::Op::SetPixelShaderConstantF);
    }
};

TEST_F(PassHelpers, BuildPassWithNothingQueuedGivesNoPass) {
    EXPECT_EQ(QoRndrBuildPass(), -1) << "no render buffer";
    GiveBuffer(1 << 14);
    EXPECT_EQ(QoRndrBuildPass(), -1) << "no visible group, empty holder list";
    EXPECT_EQ(QoRndrFramePassCount(), 0);
    // The early answer of -1 must also leave no accounting block open.
    EXPECT_EQ(QoRndrFrameBuf.depth, 0);
}

// ---------------------------------------------------------------------------
// Material overrides

TEST_F(PassHelpers, MaterialOverridePushesRecordAndArgumentListWithAlphaClamped) {
    QoMaterial* material = nullptr;
    QoRenderList* holder = nullptr;
    ASSERT_NO_FATAL_FAILURE(MaterialAndHolder(&material, &holder));
    QoMtx m;
    QoMtxSetIdentity(&m);
    // A translation other than zero lets the copy inside the record be recognised.
    m.m[3][0] = 5.0f;

    // The record carries alpha in element (3, 3) of its matrix copy, held to 0..1: -0.5 becomes 0
    // and 1.5 becomes 1. NaN must end as 0; every ordered comparison with NaN is false, so the
    // order of the clamp's tests decides whether it does.
    const struct {
        float alpha;
        float stored;
    } cases[] = {{0.25f, 0.25f},
                 {-0.5f, 0.0f},
                 {1.5f, 1.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& k : cases) {
        // Emptied for each case, so that commands 0 and 1 are the pair this case pushed.
        QoDrawListClear(&holder->list);
        const uint32_t before = QoRndrFrameBuf.totals[0];
        QoDrawCmd* out[2] = {};
        QoRndrPushMaterialOverride(material, out, 7, holder, &m, k.alpha);
        EXPECT_EQ(QoRndrFrameBuf.depth, 0) << "the accounting block is closed";
        EXPECT_GT(QoRndrFrameBuf.totals[0], before);
        ASSERT_EQ(holder->list.count, 2);
        const QoDrawCmd* c = holder->list.first;
        // The out pair receives the addresses of the two commands inside the list, not copies, so
        // a caller can still reach them after the push.
        EXPECT_EQ(out[0], &c[0]);
        EXPECT_EQ(out[1], &c[1]);
        EXPECT_EQ(c[0].code, kQoCmdOverrideRecord);
        EXPECT_EQ(c[0].kind, kQoCmdKindCall);
        EXPECT_EQ(c[1].code, kQoCmdOverrideArgs);
        EXPECT_EQ(c[1].kind, kQoCmdKindCall);
        // Command 0 points at a record holding its own matrix. Command 1 points at a small nested
        // command list, checked below.
        const auto* record = static_cast<const QoMtlOverrideRecord*>(c[0].data);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->matrix.m[3][0], 5.0f);
        EXPECT_EQ(record->matrix.m[3][3], k.stored) << k.alpha;
        // The argument list sets the material and ends.
        const auto* args = static_cast<const QoDrawCmd*>(c[1].data);
        ASSERT_NE(args, nullptr);
        EXPECT_EQ(args[0].code, kQoCmdMaterial);
        EXPECT_EQ(args[0].data, material);
        EXPECT_EQ(args[1].code, kQoCmdListEnd);
        EXPECT_EQ(args[1].kind, kQoCmdKindEnd);
    }
    EXPECT_EQ(m.m[3][3], 1.0f) << "the caller's matrix is left alone";

    // Without a matrix the record has no data: 144 carries null, no alpha.
    QoDrawListClear(&holder->list);
    QoDrawCmd* out[2] = {};
    QoRndrPushMaterialOverride(material, out, 0, holder, nullptr, 0.5f);
    ASSERT_EQ(holder->list.count, 2);
    EXPECT_EQ(out[0]->data, nullptr);
    EXPECT_NE(out[1]->data, nullptr);

    // A null material or holder pushes nothing.
    QoDrawListClear(&holder->list);
    out[0] = out[1] = holder->list.first;
    QoRndrPushMaterialOverride(nullptr, out, 0, holder, &m, 0.5f);
    EXPECT_EQ(holder->list.first, nullptr);
    EXPECT_EQ(out[0], nullptr);
    EXPECT_EQ(out[1], nullptr);
    QoRndrPushMaterialOverride(material, out, 0, nullptr, &m, 0.5f);
    QoRndrPushMaterialOverride(material, nullptr, 0, holder, &m, 0.5f);
    // The count of 2 comes from the call with the null out pair; the call before it had no list to
    // push into.
    EXPECT_EQ(holder->list.count, 2) << "a null out pair still pushes";
    EXPECT_EQ(QoRndrFrameBuf.depth, 0);
}

// Runs the pushed pair through the normal table twice: first cut off right after the pair, to see
// what the override itself does, then whole, to see that the outer list continues.
TEST_F(PassHelpers, OverrideReplaysAsWorldFadeAndMaterialThenGoesOn) {
    MakeMtlDevice(32, 32, 6);
    QoMaterial* material = nullptr;
    QoRenderList* holder = nullptr;
    ASSERT_NO_FATAL_FAILURE(MaterialAndHolder(&material, &holder));
    QoMtx m;
    QoMtxSetIdentity(&m);
    m.m[3][1] = 3.0f;
    QoRndrPushMaterialOverride(material, nullptr, 0, holder, &m, 0.4f);
    // A command after the override still runs: the nested list returned.
    QoMtx after;
    QoMtxSetIdentity(&after);
    // The plain world command takes its fade from element (3, 3) too, so 0.75 identifies this
    // command against the override's 0.4.
    after.m[3][3] = 0.75f;
    QoDrawListPush(&holder->list, kQoCmdWorld, kQoCmdKindCall, &after);
    // The list runner stops at an end command, so the list needs one before it can be run.
    QoDrawListWriteEnd(&holder->list);

    // Start values that differ from what the override sets (0.4 and the material), so the checks
    // below can't pass on leftovers.
    QoRndrDrawState.objectFade = 1.0f;
    QoRndrDrawState.material = nullptr;
    Dev()->resetStats();
    // Stop after the override pair to see its effect.
    QoDrawCmd saved = holder->list.first[2];
    // Commands 0 and 1 are the override pair, so index 2 is the world command pushed after it. An
    // end command takes its place for the first run, and the saved one goes back before the
    // second.
    holder->list.first[2] = QoDrawCmd{kQoCmdListEnd, kQoCmdKindEnd, {0, 0}, 0, nullptr};
    EXPECT_EQ(QoDrawListRun(holder->list.first, QoDrawListNormalTable, 0), 1);
    EXPECT_FLOAT_EQ(QoRndrDrawState.objectFade, 0.4f);
    EXPECT_EQ(QoRndrDrawState.material, material);
    EXPECT_GE(ConstantCalls(), 1u) << "the override's world was uploaded";
    const std::vector<float> world = Constant(kQoConstIdWorld, 4);
    EXPECT_EQ(world[7], 3.0f) << "element (3, 1), transposed into register 1";

    holder->list.first[2] = saved;
    EXPECT_EQ(QoDrawListRun(holder->list.first, QoDrawListNormalTable, 0), 1);
    // The override sets 0.4 first. Ending at 0.75 proves that the end command of the nested
    // argument list ended that list alone and the outer list went on to command 2.
    EXPECT_FLOAT_EQ(QoRndrDrawState.objectFade, 0.75f);

    // The depth table has no override handlers.
    EXPECT_EQ(QoDrawListDepthTable[kQoCmdOverrideArgs - kQoDrawCodeFirst], nullptr);
    EXPECT_EQ(QoDrawListDepthTable[kQoCmdOverrideRecord - kQoDrawCodeFirst], nullptr);
}

// ---------------------------------------------------------------------------
// View callbacks

struct CallbackLog {
    // Entry i here and entry i of viewports belong to the same callback run.
    std::vector<std::pair<int, uint32_t>> calls;  // (node, frame)
    std::vector<std::vector<float>> viewports;
};
// A plain function callback has no access to the fixture, so the log is a function static. It
// outlives a test, and each test using it must assign an empty log first.
CallbackLog& PassHelpersLog() {
    static CallbackLog log;
    return log;
}
void PassHelpersCallback(void* user, void* argument) {
    // The user pointer is no address here: it carries the node's number as an integer.
    PassHelpersLog().calls.push_back({int(reinterpret_cast<intptr_t>(user)), QoFrameCount});
    // Read while the callback runs, because the run function sets the requested viewport back to
    // the full screen before it returns.
    const float* r = QoRndrViewportState.requested;
    PassHelpersLog().viewports.push_back({r[0], r[1], r[2], r[3]});
    EXPECT_EQ(argument, reinterpret_cast<void*>(0x99));
}

TEST_F(PassHelpers, ThreeSpreadCallbacksEachRunOnEveryThirdFrame) {
    PassHelpersLog() = CallbackLog{};
    // With UseHires at 0 each run deals count and slot out anew from the nodes linked at that
    // moment. The next test covers the other setting.
    g_pcSettings.UseHires = 0;
    QoViewCallbackNode nodes[4];
    for (int i = 0; i < 4; ++i) {
        // Node i covers the strip from 0.25 * i to 0.25 * i + 0.25, so the logged viewport tells
        // which node was running.
        const float x = 0.25f * float(i);
        // Node 1 is not spread.
        ASSERT_TRUE(QoRndrAddViewCallback(&nodes[i], PassHelpersCallback,
                                          reinterpret_cast<void*>(intptr_t(i)), i != 1, x, 0.0f,
                                          x + 0.25f, 0.5f));
    }
    // Three refusals: a node that is already linked, a null node and a null callback. Linking a
    // node twice would corrupt the list.
    EXPECT_FALSE(QoRndrAddViewCallback(&nodes[2], PassHelpersCallback, nullptr, 1, 0, 0, 1, 1));
    EXPECT_FALSE(QoRndrAddViewCallback(nullptr, PassHelpersCallback, nullptr, 1, 0, 0, 1, 1));
    QoViewCallbackNode spare;
    EXPECT_FALSE(QoRndrAddViewCallback(&spare, nullptr, nullptr, 1, 0, 0, 1, 1));
    // A node keeps count 1 and slot 0 until a run deals out the real values.
    EXPECT_EQ(nodes[0].count, 1);
    EXPECT_EQ(nodes[0].slot, 0);

    // Six frames from a multiple of 3 take the three slots round twice.
    for (uint32_t frame = 6; frame < 12; ++frame) {
        QoFrameCount = frame;
        // A nonzero start shows that the run resets the draw counter.
        QoFrameDrawCount = 5;
        QoRndrRunViewCallbacks(reinterpret_cast<void*>(0x99));
        EXPECT_EQ(QoFrameDrawCount, 0);
        const float* r = QoRndrViewportState.requested;
        EXPECT_EQ(std::vector<float>(r, r + 4), (std::vector<float>{0, 0, 1, 1}));
        // Slots 0, 1, 2 go to the spread nodes 0, 2, 3.
        const int expected = int(frame % 3) == 0 ? 0 : int(frame % 3) == 1 ? 2 : 3;
        // A spread node runs when frame % count equals its slot: frame 7 gives 7 % 3 = 1, the slot
        // of node 2. The flag is rewritten for all nodes on each run, so last frame's 1 doesn't
        // linger. Node 1 takes no slot and runs in none of these frames.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(nodes[i].ran, i == expected ? 1 : 0) << frame << " " << i;
    }
    EXPECT_EQ(nodes[0].slot, 0);
    EXPECT_EQ(nodes[2].slot, 1);
    EXPECT_EQ(nodes[3].slot, 2);
    // The count is the number of spread nodes, 3, and is written to node 1 as well.
    for (const QoViewCallbackNode& n : nodes)
        EXPECT_EQ(n.count, 3);
    const std::vector<std::pair<int, uint32_t>> calls = {{0, 6}, {2, 7},  {3, 8},
                                                         {0, 9}, {2, 10}, {3, 11}};
    EXPECT_EQ(PassHelpersLog().calls, calls);
    // (x0, y0, x1 - x0, y1 - y0) of node 2.
    EXPECT_EQ(PassHelpersLog().viewports[1], (std::vector<float>{0.5f, 0.0f, 0.25f, 0.5f}));

    // Another screen runs nothing and leaves the draw counter.
    PassHelpersLog() = CallbackLog{};
    QoViewCurrentIndex = 1;
    QoFrameDrawCount = 5;
    QoRndrRunViewCallbacks(reinterpret_cast<void*>(0x99));
    EXPECT_TRUE(PassHelpersLog().calls.empty());
    EXPECT_EQ(QoFrameDrawCount, 5);
    // Node 3 ran in frame 11 (11 % 3 = 2), and its flag still says so.
    EXPECT_EQ(nodes[3].ran, 1) << "flags untouched";
    QoViewCurrentIndex = 0;

    // Unlinked, a node no longer counts.
    EXPECT_TRUE(QoRndrRemoveViewCallback(&nodes[0]));
    EXPECT_FALSE(QoRndrRemoveViewCallback(&nodes[0]));
    // Nodes 2 and 3 are the spread ones left, so the count drops to 2 and node 2 moves up to slot
    // 0. 12 % 2 = 0 makes it the one to run.
    QoFrameCount = 12;
    QoRndrRunViewCallbacks(reinterpret_cast<void*>(0x99));
    EXPECT_EQ(nodes[2].count, 2);
    EXPECT_EQ(nodes[2].slot, 0);
    EXPECT_EQ(nodes[2].ran, 1);
}

// With UseHires set, count and slot belong to whoever wrote them: the run reads them and doesn't
// deal them out. The test therefore sets them by hand after linking.
TEST_F(PassHelpers, WithUseHiresNodesKeepTheirCountAndSlot) {
    PassHelpersLog() = CallbackLog{};
    g_pcSettings.UseHires = 1;
    QoViewCallbackNode a, b;
    ASSERT_TRUE(QoRndrAddViewCallback(&a, PassHelpersCallback, nullptr, 1, 0, 0, 1, 1));
    ASSERT_TRUE(QoRndrAddViewCallback(&b, PassHelpersCallback, nullptr, 1, 0, 0, 1, 1));
    b.count = 0;  // taken as 1: no division by zero
    b.slot = 0;
    a.count = 4;
    a.slot = 3;
    for (uint32_t frame = 0; frame < 8; ++frame) {
        QoFrameCount = frame;
        QoRndrRunViewCallbacks(reinterpret_cast<void*>(0x99));
        EXPECT_EQ(b.ran, 1);
        // Count 4 and slot 3 make this node due in frames 3 and 7.
        EXPECT_EQ(a.ran, frame % 4 == 3 ? 1 : 0);
    }
    EXPECT_EQ(a.count, 4);
    // The 1 used in place of a zero count is not written back into the node.
    EXPECT_EQ(b.count, 0);
    // 8 runs of b and 2 of a.
    EXPECT_EQ(PassHelpersLog().calls.size(), 10u);
}

// ---------------------------------------------------------------------------
// Tiles

struct TileSeen {
    int32_t a, b;
    float x0, y0, x1, y1;
    // Exact float comparison is fine here: the expected corners are sums of powers of two, which
    // floats hold without rounding.
    bool operator==(const TileSeen&) const = default;
};
// Follows the links from the head, so comparing the result checks the order of the nodes as well
// as their contents.
std::vector<TileSeen> PassHelpersTiles() {
    std::vector<TileSeen> out;
    for (const auto* n = static_cast<const QoTileNode*>(QoSListFirst(&QoTiles.list)); n;
         n = static_cast<const QoTileNode*>(QoSListNextNode(n)))
        out.push_back({n->a, n->b, n->x0, n->y0, n->x1, n->y1});
    return out;
}

TEST_F(PassHelpers, TileSplitHalvesAAndBEachStep) {
    // Each step cuts the rectangle into quarters, emits three and cuts the lower right one again;
    // the last step emits all four. Two further steps give 3 + 3 + 4 = 10 nodes. The first value
    // goes 16, 8, 4, 2 and the second 5, 2, 1, 1: integer halving that stops at 1.
    QoTileSplit(16, 5, 0, 0, 1, 1, 2, 0);
    const std::vector<TileSeen> expected = {
        {8, 2, 0, 0, 0.5f, 0.5f},
        {8, 2, 0.5f, 0, 1, 0.5f},
        {8, 2, 0, 0.5f, 0.5f, 1},
        {4, 1, 0.5f, 0.5f, 0.75f, 0.75f},
        {4, 1, 0.75f, 0.5f, 1, 0.75f},
        {4, 1, 0.5f, 0.75f, 0.75f, 1},
        {2, 1, 0.75f, 0.75f, 0.875f, 0.875f},
        {2, 1, 0.875f, 0.75f, 1, 0.875f},
        {2, 1, 0.75f, 0.875f, 0.875f, 1},
        {2, 1, 0.875f, 0.875f, 1, 1},
    };
    EXPECT_EQ(PassHelpersTiles(), expected);
    EXPECT_EQ(QoTiles.count, 10);
    // The list runs both ways.
    EXPECT_EQ(QoTiles.list.tail->prev->next, QoTiles.list.tail);
    EXPECT_EQ(QoTiles.list.head->prev, nullptr);

    QoTileClear();
    EXPECT_EQ(QoTiles.count, 0);
    EXPECT_EQ(QoTiles.list.head, nullptr);
    // No further step, so four nodes come at once. 1 / 2 would be 0, but the value is held at 1.
    QoTileSplit(1, 1, 0, 0, 1, 1, 0, 0);
    for (const TileSeen& t : PassHelpersTiles())
        EXPECT_EQ(t.a, 1);
    EXPECT_EQ(QoTiles.count, 4);
}

// The warning hook is a lambda without captures, so it has to count in a global.
int g_passHelpersWarnings = 0;

TEST_F(PassHelpers, TileLayoutFillsElevenNodesAndASeventeenthIsRefused) {
    // The left half becomes one tile with 33 / 2 = 16 and the second value unchanged. The right
    // half is split as in the test above, starting from 16 and 3, which adds 10 tiles.
    QoTileLayout(33, 3);
    const std::vector<TileSeen> tiles = PassHelpersTiles();
    ASSERT_EQ(tiles.size(), 11u);
    EXPECT_EQ(QoTiles.count, 11);
    EXPECT_EQ(tiles[0], (TileSeen{16, 3, 0, 0, 0.5f, 1}));
    EXPECT_EQ(tiles[1], (TileSeen{8, 1, 0.5f, 0, 0.75f, 0.5f}));
    EXPECT_EQ(tiles[10], (TileSeen{2, 1, 0.9375f, 0.875f, 1, 1}));
    // The left half gives 0.5, then come three tiles of 0.125, three of 0.03125 and four of
    // 0.0078125, which add up to 1.
    float area = 0.0f;
    for (const TileSeen& t : tiles)
        area += (t.x1 - t.x0) * (t.y1 - t.y0);
    EXPECT_FLOAT_EQ(area, 1.0f) << "the tiles cover the screen once";

    g_passHelpersWarnings = 0;
    QoSetWarningHook([](const char*) { ++g_passHelpersWarnings; });
    // 11 + 5 = 16 uses up the node pool, so the next add must fail: null result, one warning, and
    // count and tail as they were.
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(QoTileAdd(i, i, 0, 0, 1, 1), nullptr);
    const QoSListNode* tail = QoTiles.list.tail;
    EXPECT_EQ(QoTileAdd(99, 99, 0, 0, 1, 1), nullptr);
    QoSetWarningHook(nullptr);
    EXPECT_EQ(g_passHelpersWarnings, 1);
    EXPECT_EQ(QoTiles.count, 16);
    EXPECT_EQ(QoTiles.list.tail, tail);
    EXPECT_EQ(tail->next, nullptr);

    // Emptied, the pool gives its nodes again.
    QoTileClear();
    QoTileLayout(2, 2);
    EXPECT_EQ(QoTiles.count, 11);
}

// ---------------------------------------------------------------------------
// Object draw defaults

TEST_F(PassHelpers, ObjectDrawDefaultsKeepTheMaskedBits) {
    // Running the same call over all-zero and all-one bytes shows what happens to each bit. One
    // that ends set in both runs is set, clear in both is cleared, and different is kept. Byte 0
    // gives 0x20 and 0x2F: bit 0x20 is set, the low four bits are kept and 0xD0 is cleared. By the
    // same reading byte 1 keeps 0xC0, byte 2 keeps 0x88 and byte 3 keeps all but 0x20.
    const struct {
        uint8_t before;
        uint8_t after[4];
    } cases[] = {{0x00, {0x20, 0x10, 0x16, 0x20}}, {0xFF, {0x2F, 0xD0, 0x9E, 0xFF}}};
    for (const auto& k : cases) {
        QoSceneObject object;
        std::memset(object.renderFlags, k.before, sizeof object.renderFlags);
        // A stray value inside the reserved bytes, so the comparison with zeros below proves that
        // they are cleared.
        object.drawSettings.reserved[100] = 9;
        QoObjectSetDrawDefaults(&object);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(object.renderFlags[i], k.after[i]) << i;
        EXPECT_EQ(object.renderByte, 127);
        EXPECT_EQ(object.colourScale[0], 1.0f);
        EXPECT_EQ(object.colourScale[2], 1.0f);
        EXPECT_EQ(object.alpha, 1.0f);
        const QoDrawSettings& s = object.drawSettings;
        EXPECT_EQ(s.kind, 2);
        EXPECT_EQ(s.size, 4096);
        EXPECT_EQ(s.scale, 1.0f);
        for (int32_t i : s.indices)
            EXPECT_EQ(i, -1);
        EXPECT_EQ(s.enables[0], 1);
        EXPECT_EQ(s.enables[1], 1);
        EXPECT_EQ(s.flags, 0x0F);
        EXPECT_EQ(s.spare, 0);
        const std::vector<uint8_t> zeros(sizeof s.reserved, 0);
        EXPECT_EQ(std::memcmp(s.reserved, zeros.data(), zeros.size()), 0);
    }
    // A null object is accepted and ignored.
    QoObjectSetDrawDefaults(nullptr);
}

// ---------------------------------------------------------------------------
// Debug colour ramp

TEST_F(PassHelpers, DebugRampColours) {
    // The mode picks the ramp: at x = 1.0 mode 1 gives an orange (1, 0.25, 0) and mode 2 a grey of
    // 0.2. The ends are held: mode 2 stays at 0.6 for x = 10 and at 0 for x = -1.
    const struct {
        int32_t mode;
        float x;
        float rgb[3];
    } cases[] = {
        {1, 0.2f, {1, 0, 0}},
        {1, 0.5f, {1, 0.5f, 0}},
        {1, 1.0f, {1, 0.25f, 0}},
        {1, 1.5f, {0, 1, 0}},
        {1, 2.0f, {0, 1, 0}},
        {2, 10.0f, {0.6f, 0.6f, 0.6f}},
        {2, 1.0f, {0.2f, 0.2f, 0.2f}},
        {0, 1.8f, {0.3f, 0.85f, 0}},
        // Just past 1.2 the ramp's red would fall below 0 and its green pass 1.
        {1, 1.3f, {0, 1, 0}},
        {2, -1.0f, {0, 0, 0}},
    };
    for (const auto& k : cases) {
        // Filled with -1, which is no valid colour, so a channel left unwritten shows up. The
        // fourth channel must come out as 1 in every case.
        float out[4] = {-1, -1, -1, -1};
        QoDebugRampColour(k.mode, k.x, out);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], k.rgb[i], 1e-6f) << k.mode << " " << k.x << " " << i;
        EXPECT_EQ(out[3], 1.0f);
    }
    QoDebugRampColour(1, 1.0f, nullptr);
}

// ---------------------------------------------------------------------------
// Scissor

TEST_F(PassHelpers, ScissorRectangleIsTruncatedAndKeptInsideTheTarget) {
    MakeDevice(320, 240);
    // Inputs are fractions of the 320 x 240 target, outputs are pixel edges. The first case gives
    // left 0.25 * 320 = 80, right (0.25 + 0.5) * 320 = 240, top 0.5 * 240 = 120 and bottom 0.75 *
    // 240 = 180. In the third the right edge would be 1.5 * 320 = 480 and is held at 320. The last
    // lies wholly outside and shrinks to an empty rectangle at the border.
    const struct {
        float x, y, w, h;
        gfx::Rect rect;
    } cases[] = {
        {0.25f, 0.5f, 0.5f, 0.25f, {80, 120, 240, 180}},
        {0.1f, 0.1f, 0.1f, 0.1f, {32, 24, 64, 48}},
        {-0.5f, 0.9f, 2.0f, 0.5f, {0, 216, 320, 240}},
        {0.5f, 0.5f, -1.0f, -1.0f, {160, 120, 160, 120}},  // no negative widths
        {2.0f, -3.0f, 1.0f, 1.0f, {320, 0, 320, 0}},
    };
    for (const auto& k : cases) {
        Dev()->resetStats();
        // Cleared for each case, so the flag found set afterwards comes from this call.
        QoRndrScissorOn = 0;
        EXPECT_EQ(QoRndrSetScissor(k.x, k.y, k.w, k.h), plat::kOk);
        EXPECT_EQ(Calls(gfx::Op::SetScissorRect), 1u);
        gfx::Rect r{};
        Dev()->getScissorRect(&r);
        EXPECT_EQ(r.left, k.rect.left) << k.x;
        EXPECT_EQ(r.top, k.rect.top) << k.y;
        EXPECT_EQ(r.right, k.rect.right) << k.x;
        EXPECT_EQ(r.bottom, k.rect.bottom) << k.y;
        EXPECT_EQ(RenderState(gfx::rs::kScissorTestEnable), 1u);
        EXPECT_EQ(QoRndrScissorOn, 1);
    }
    QoRndrDisableScissor();
    EXPECT_EQ(RenderState(gfx::rs::kScissorTestEnable), 0u);
    EXPECT_EQ(QoRndrScissorOn, 0);

    // The enable is sent again even when the device layer's cache holds it.
    QoRndrSetScissor(0, 0, 1, 1);
    Dev()->resetStats();
    QoRndrSetScissor(0, 0, 1, 1);
    // The call before the reset had already switched the test on. One state call in the second
    // therefore means that the enable went past the cache, and that no other render state was
    // sent.
    EXPECT_EQ(Calls(gfx::Op::SetRenderState), 1u);
}

TEST_F(PassHelpers, ScissorWithoutADeviceAnswersTheDevice) {
    // This test makes no device on purpose. The call has to return the error and not dereference a
    // missing device.
    EXPECT_EQ(QoRndrSetScissor(0, 0, 1, 1), plat::kInvalidCall);
}

// ---------------------------------------------------------------------------
// Light-space constants

TEST_F(PassHelpers, LightSpaceConstantsOnlyWithShadowMethodFour) {
    MakeMtlDevice(32, 32, 6);
    QoMtx view, proj;
    QoMtxSetIdentity(&view);
    QoMtxSetIdentity(&proj);
    // View and projection both differ from the identity, so the view matrix and the combined one
    // can be told apart after the upload.
    view.m[3][0] = 2.0f;
    proj.m[0][0] = 0.5f;
    QoRndrSetViewProj(&view, &proj);
    QoLightMatrices.current = 2;
    QoMtx lightView{}, lightViewProj{};
    // Every element gets its own value, 1 to 16 and 100 to 115, so a swapped matrix or a missing
    // transposition can't go unnoticed.
    for (int i = 0; i < 16; ++i) {
        (&lightView.m[0][0])[i] = float(i + 1);
        (&lightViewProj.m[0][0])[i] = float(100 + i);
    }
    QoLightMatrices.view[2] = lightView;
    QoLightMatrices.viewProj[2] = lightViewProj;
    QoLightSpace.values[0] = 0.125f;
    QoLightSpace.values[1] = 8.0f;

    // With any other method the call must do nothing at all: no upload, and the useView request
    // stays pending.
    for (int32_t method : {0, 1, 2, 3}) {
        QoLightSettings.shadowMethod = method;
        QoLightSpace.useView = 1;
        Dev()->resetStats();
        QoRndrSetLightSpaceConstants();
        EXPECT_EQ(ConstantCalls(), 0u) << method;
        EXPECT_EQ(QoLightSpace.useView, 1);
    }

    QoLightSettings.shadowMethod = 4;
    Dev()->resetStats();
    // useView is still 1 from the loop. This call answers it with the camera's matrices and zero
    // parameters, and clears it, so the same call further down takes the light's.
    QoRndrSetLightSpaceConstants();
    // At least one upload for each of the three constants 139, 137 and 136.
    EXPECT_GE(ConstantCalls(), 3u);
    EXPECT_EQ(QoLightSpace.useView, 0);
    EXPECT_EQ(Constant(139, 1), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(Constant(137, 4), Transposed(QoRndrView.view));
    EXPECT_EQ(Constant(136, 4), Transposed(QoRndrView.viewProj));

    Dev()->resetStats();
    QoRndrSetLightSpaceConstants();
    EXPECT_GE(ConstantCalls(), 3u);
    EXPECT_EQ(Constant(139, 1), (std::vector<float>{0.125f, 8.0f, 0, 0}));
    EXPECT_EQ(Constant(137, 4), Transposed(lightView));
    EXPECT_EQ(Constant(136, 4), Transposed(lightViewProj));

    // A light number outside the tables uploads zero matrices.
    QoLightMatrices.current = kQoLightMatrixEntries;
    QoRndrSetLightSpaceConstants();
    EXPECT_EQ(Constant(137, 4), std::vector<float>(16, 0.0f));
}

}  // namespace
