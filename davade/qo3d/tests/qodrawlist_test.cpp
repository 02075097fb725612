// Draw lists: growth into chained blocks, a full render buffer, the run with
// its kinds, filters and tables, the accounting blocks, and the handlers of
// the world, fade, skin and array commands.
#include "davade/qo3d/tests/mtl_fixture.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qoprimmesh.h"
#include "davade/qo3d/qoscene.h"

#include <cstring>
#include <vector>

namespace {

using mtl_test::MtlTest;
namespace gfx = plat::gfx;

using DrawLists = MtlTest;

std::vector<uintptr_t>& ListSeen() {
    static std::vector<uintptr_t> seen;
    return seen;
}

void ListRecord(void* data) { ListSeen().push_back(reinterpret_cast<uintptr_t>(data)); }

TEST_F(DrawLists, AFullBlockChainsANewOneThatTheRunFollows) {
    GiveBuffer(1 << 14);
    QoDrawList list{};
    for (uintptr_t i = 1; i <= 65; ++i)
        ASSERT_NE(QoDrawListPush(&list, kQoCmdWorld, kQoCmdKindCall, reinterpret_cast<void*>(i)),
                  nullptr);
    ASSERT_NE(list.first, list.current);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list.first) % 128, 0u);
    const QoDrawCmd& link = list.first[kQoDrawListBlockCommands];
    EXPECT_EQ(link.code, kQoCmdContinue);
    EXPECT_EQ(link.kind, kQoCmdKindJump);
    EXPECT_EQ(link.data, list.current);
    EXPECT_EQ(list.current[0].data, reinterpret_cast<void*>(65));
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(QoDrawListStats.blocks, 2u);
    // Growth is accounted in category 1, the size of two blocks.
    EXPECT_GE(QoRndrFrameBuf.totals[1], 2 * (kQoDrawListBlockCommands + 1) * sizeof(QoDrawCmd));

    QoDrawListPush(&list, kQoCmdListEnd, 9, nullptr);  // an unknown kind is stored as 0
    EXPECT_EQ(list.current[1].kind, kQoCmdKindSkip);
    QoDrawListPush(&list, kQoCmdListEnd, kQoCmdKindEnd, nullptr);

    QoDrawHandler table[kQoDrawHandlerCount] = {};
    table[kQoCmdWorld - kQoDrawCodeFirst] = ListRecord;
    ListSeen().clear();
    EXPECT_EQ(QoDrawListRun(list.first, table, 4), 1);
    ASSERT_EQ(ListSeen().size(), 65u);
    for (uintptr_t i = 0; i < 65; ++i)
        EXPECT_EQ(ListSeen()[i], i + 1);
}

TEST_F(DrawLists, AListThatCannotGrowDropsItsCommands) {
    static int s_warnings;
    s_warnings = 0;
    QoSetWarningHook([](const char*) { ++s_warnings; });
    const uint32_t block = (kQoDrawListBlockCommands + 1) * sizeof(QoDrawCmd);
    GiveBuffer(block + 128);
    // Fill the half so that one block fits and a second does not.
    QoDrawList list{};
    for (int i = 0; i < kQoDrawListBlockCommands; ++i)
        ASSERT_NE(QoDrawListPush(&list, kQoCmdWorld, kQoCmdKindCall, nullptr), nullptr);
    const std::vector<uint8_t> before = bufferMemory;
    EXPECT_EQ(QoDrawListPush(&list, kQoCmdWorld, kQoCmdKindCall, nullptr), nullptr);
    EXPECT_EQ(QoDrawListReserve(&list), nullptr);
    EXPECT_EQ(QoDrawListStats.dropped, 2u);
    EXPECT_EQ(bufferMemory, before);  // nothing written, the continuation slot untouched
    EXPECT_EQ(list.count, kQoDrawListBlockCommands);
    EXPECT_EQ(s_warnings, 1);
    EXPECT_LE(QoRenderBufferRecord.cursor, QoRenderBufferRecord.halfSize);
}

TEST_F(DrawLists, KindsEndsNullHandlersAndTables) {
    QoDrawCmd cmds[6] = {};
    cmds[0] = {kQoCmdMarker, kQoCmdKindSkip, {}, 0, nullptr};
    cmds[1] = {kQoCmdOverrideRecord, kQoCmdKindCall, {}, 0, nullptr};  // no handler: nothing
    cmds[2] = {kQoCmdWorld, kQoCmdKindJump, {}, 0, &cmds[4]};
    cmds[3] = {kQoCmdWorld, kQoCmdKindCall, {}, 0, reinterpret_cast<void*>(3)};  // jumped over
    cmds[4] = {kQoCmdWorld, kQoCmdKindCall, {}, 0, reinterpret_cast<void*>(4)};
    cmds[5] = {kQoCmdListEnd, 7, {}, 0, nullptr};
    QoDrawHandler table[kQoDrawHandlerCount] = {};
    table[kQoCmdWorld - kQoDrawCodeFirst] = ListRecord;
    ListSeen().clear();
    EXPECT_EQ(QoDrawListRun(cmds, table, 0), 4);  // kind 7 returns 7 - 3
    EXPECT_EQ(ListSeen(), std::vector<uintptr_t>{4});
    cmds[5].kind = 2;
    EXPECT_EQ(QoDrawListRun(cmds, table, 0), -1);

    EXPECT_EQ(QoDrawListSelectTable(1), 1);
    EXPECT_EQ(QoDrawListCurrentTable, QoDrawListDepthTable);
    EXPECT_EQ(QoDrawListSelectTable(5), 4);
    EXPECT_EQ(QoDrawListCurrentTable, QoDrawListDepthTable);
    EXPECT_EQ(QoDrawListSelectTable(0), 0);
    EXPECT_EQ(QoDrawListCurrentTable, QoDrawListNormalTable);
    // The tables: material set-up in both, placeholders and markers in neither.
    EXPECT_NE(QoDrawListNormalTable[kQoCmdMaterial - kQoDrawCodeFirst], nullptr);
    EXPECT_NE(QoDrawListDepthTable[kQoCmdMaterial - kQoDrawCodeFirst],
              QoDrawListNormalTable[kQoCmdMaterial - kQoDrawCodeFirst]);
    EXPECT_EQ(QoDrawListNormalTable[kQoCmdPlaceholder152 - kQoDrawCodeFirst], nullptr);
    EXPECT_EQ(QoDrawListNormalTable[kQoCmdFade - kQoDrawCodeFirst] != nullptr, true);
    EXPECT_EQ(QoDrawListDepthTable[kQoCmdFade - kQoDrawCodeFirst], nullptr);
    EXPECT_EQ(QoDrawListDepthTable[kQoCmdDrawMesh - kQoDrawCodeFirst], nullptr);
    EXPECT_NE(QoDrawListDepthTable[kQoCmdDrawMeshFaded - kQoDrawCodeFirst], nullptr);
    EXPECT_EQ(QoDrawListDepthTable[kQoCmdDrawMeshFadedB - kQoDrawCodeFirst], nullptr);
}

TEST(DrawListHelpers, FadeIsClampedIntoTheMatrixRecordAndTheHookPassesMeshesOn) {
    QoMtx record{};
    QoDrawCmd matrixCmd{kQoCmdWorld, kQoCmdKindCall, {0, 0}, 0, &record};
    const struct {
        float fade, stored;
    } cases[] = {{1.5f, 1.0f}, {-0.5f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        QoDrawCmdSetFade(&matrixCmd, nullptr, c.fade);
        EXPECT_EQ(record.m[3][3], c.stored) << c.fade;
    }
    QoDrawCmd empty{kQoCmdWorld, kQoCmdKindCall, {0, 0}, 0, nullptr};
    QoDrawCmdSetFade(&empty, &matrixCmd, 0.5f);  // nothing to write
    QoDrawCmdSetFade(nullptr, nullptr, 0.5f);
    EXPECT_EQ(record.m[3][3], 1.0f);
    QoRenderMesh* mesh = reinterpret_cast<QoRenderMesh*>(&record);
    EXPECT_EQ(QoDrawMeshHook(mesh, nullptr), mesh);
}

TEST_F(DrawLists, AccountingBlocksCountNestedBytesOnce) {
    GiveBuffer(4096);
    QoRndrFrameBufBeginBlock(4);
    ASSERT_NE(QoRenderBufferAlloc(100, 16), nullptr);
    QoRndrFrameBufBeginBlock(0);
    ASSERT_NE(QoRenderBufferAlloc(128, 16), nullptr);
    QoRndrFrameBufEndBlock();
    ASSERT_NE(QoRenderBufferAlloc(20, 4), nullptr);
    QoRndrFrameBufEndBlock();
    // The inner block opened at 100: the 12 bytes up to 112 are its own.
    EXPECT_EQ(QoRndrFrameBuf.totals[0], 12u + 128u);
    EXPECT_EQ(QoRndrFrameBuf.totals[4], 100u + 20u);
    EXPECT_EQ(QoRndrFrameBuf.depth, 0);

    for (int i = 0; i < kQoFrameBufBlockDepth + 2; ++i)
        QoRndrFrameBufBeginBlock(2);
    EXPECT_EQ(QoRndrFrameBuf.lost, 2u);
    for (int i = 0; i < kQoFrameBufBlockDepth + 3; ++i)
        QoRndrFrameBufEndBlock();  // one too many does nothing but count
    EXPECT_EQ(QoRndrFrameBuf.depth, 0);
    EXPECT_EQ(QoRndrFrameBuf.unpaired, 1u);
}

// A writer's block counts from where the cursor stood, the alignment's
// bytes included, and an enclosing block counts only its own bytes.
TEST_F(DrawLists, AccountingBlocksCountTheirAlignmentAndNestOnce) {
    GiveBuffer(4096);
    ASSERT_NE(QoRenderBufferAlloc(8, 4), nullptr);  // the cursor ends in 8
    const uint32_t before = QoRndrFrameBuf.totals[0];
    QoRndrFrameBufBeginBlock(0);
    ASSERT_NE(QoRenderBufferAlloc(40, 4), nullptr);
    QoRndrFrameBufEndBlock();
    EXPECT_EQ(QoRndrFrameBuf.totals[0] - before, 48u);

    QoRenderBufferRecord.cursor = 64;
    QoRndrFrameBuf = QoFrameBufAccounts{};
    QoRndrFrameBufBeginBlock(0);
    ASSERT_NE(QoRenderBufferAlloc(16, 16), nullptr);
    QoRndrFrameBufBeginBlock(1);
    ASSERT_NE(QoRenderBufferAlloc(64, 16), nullptr);
    QoRndrFrameBufEndBlock();
    ASSERT_NE(QoRenderBufferAlloc(16, 16), nullptr);
    QoRndrFrameBufEndBlock();
    EXPECT_EQ(QoRndrFrameBuf.totals[1], 64u);
    EXPECT_EQ(QoRndrFrameBuf.totals[0], 32u);
}

TEST_F(DrawLists, WorldFadeAndPerObjectElements) {
    MakeMtlDevice(8, 8, 6);
    ASSERT_EQ(QoMtlInitEx(2), 1);
    QoMaterial* m = QoMtlCreate(-1, 0);
    QoRndrDrawState.material = m;
    QoMtx world{};
    for (int i = 0; i < 4; ++i)
        world.m[i][i] = 1.0f;
    world.m[3][0] = 2.0f;
    world.m[2][3] = 0.7f;
    world.m[3][3] = 0.25f;
    QoCmdSetWorld(&world, 0);
    EXPECT_EQ(QoRndrDrawState.objectFade, 0.25f);
    const int32_t reg = QoRndrWorldRegister();
    ASSERT_GE(reg, 0);
    float regs[16];
    ASSERT_EQ(Dev()->getVertexShaderConstantF(uint32_t(reg), regs, 4), plat::kOk);
    // Uploaded transposed: row r of the registers is column r of the matrix.
    EXPECT_EQ(regs[3 * 4 + 3], 1.0f);
    EXPECT_EQ(regs[3 * 4 + 2], 0.0f);
    EXPECT_EQ(regs[0 * 4 + 3], 2.0f);

    // Mode 1 after mode 1 is not uploaded again.
    const uint64_t uploads = Calls(gfx::Op::SetVertexShaderConstantF);
    QoCmdSetWorld(&world, 1);
    QoCmdSetWorld(&world, 1);
    EXPECT_EQ(Calls(gfx::Op::SetVertexShaderConstantF), uploads + 1);

    // The fade command sets the tint; a faded draw multiplies it by the object's fade.
    QoFadeRecord fade{0, 0.8f, 1.0f, 0.5f, 0.25f};
    QoCmdSetFade(&fade);
    EXPECT_EQ(QoRndrDrawState.tint[1], 0.5f);
    QoMtlFadeRecord r{QoRndrDrawState.objectFade,
                      {QoRndrDrawState.tint[0], QoRndrDrawState.tint[1], QoRndrDrawState.tint[2],
                       QoRndrDrawState.tint[3]}};
    QoMtlApplyFade(&r);
    EXPECT_FLOAT_EQ(QoRndrDrawState.tintUploaded[3], 0.8f * 0.25f);
}

// A scene's code-181 commands point at scene draw records: the handler draws
// the record's scene mesh's device mesh, and nothing while it has none.
TEST_F(DrawLists, SceneDrawRecordsDrawTheirSceneMeshesDeviceMesh) {
    MakeMtlDevice(8, 8, 6);
    ASSERT_EQ(QoMtlInitEx(2), 1);
    QoRndrDrawState.material = QoMtlCreate(-1, 0);
    QoPrimBuildSphere(&g_qoDefaultAllocator);
    ASSERT_NE(QoPrimSphereMesh, nullptr);
    const QoDrawHandler handler = QoDrawListNormalTable[kQoCmdDrawMeshFadedB - kQoDrawCodeFirst];
    ASSERT_NE(handler, nullptr);

    QoSceneMesh mesh{};
    QoSceneDrawRecord record{0, 0, 1, &mesh};
    const uint64_t draws = Calls(gfx::Op::DrawIndexedPrimitive);
    handler(&record);
    QoSceneDrawRecord none{0, 0, 0, nullptr};
    handler(&none);
    EXPECT_EQ(Calls(gfx::Op::DrawIndexedPrimitive), draws);

    mesh.renderMesh = QoPrimSphereMesh;
    handler(&record);
    EXPECT_EQ(Calls(gfx::Op::DrawIndexedPrimitive), draws + 1);
    QoPrimSlotsResetForTests();
}

TEST_F(DrawLists, SkinCountsFromTheRecordStayWithinTheRegisters) {
    MakeMtlDevice(8, 8, 6);
    const int32_t reg = QoRndrSkinMatrixRegister();
    ASSERT_GE(reg, 0);
    std::vector<float> matrices(size_t(0xFFFF) * 16, 1.0f);
    QoSkinRecord skin{0xFFFFu, matrices.data()};
    const uint64_t before = Calls(gfx::Op::SetVertexShaderConstantF);
    QoCmdSkinMatrices(&skin);  // no current shader: straight to the registers
    EXPECT_EQ(Calls(gfx::Op::SetVertexShaderConstantF), before + 1);
    EXPECT_EQ(Dev()->stats().failed[size_t(gfx::Op::SetVertexShaderConstantF)], 0u);

    // Outside the velocity pass the held matrices are not uploaded.
    QoSkinRecord held{(2u << 16) | 2u, matrices.data()};
    QoCmdSkinMatrices(&held);
    EXPECT_EQ(Calls(gfx::Op::SetVertexShaderConstantF), before + 1);

    // Arrays are limited to their constants; a count of floats that is not a
    // whole number of entries is not read past.
    std::vector<float> values(400, 1.0f);
    QoConstArrayRecord groups{1000, values.data()};
    QoCmdVertexGroups(&groups);
    std::vector<float> five(5, 2.0f);  // sanitizers see a read past these
    QoConstArrayRecord partial{5, five.data()};
    QoCmdVertexGroups(&partial);
    const QoShaderConstRecord* vg = QoShaderConstGet(QoRndrConstantId("vertexGroupStates"));
    ASSERT_NE(vg, nullptr);
    float second[4];
    Dev()->getVertexShaderConstantF(uint32_t(vg->vertexRegister) + 1, second, 1);
    EXPECT_EQ(second[0], 2.0f);
    EXPECT_EQ(second[1], 0.0f);
    QoConstArrayRecord offsets{-5, values.data()};
    QoCmdOffsetTable(&offsets);
    EXPECT_EQ(Dev()->stats().failed[size_t(gfx::Op::SetVertexShaderConstantF)], 0u);
}

}  // namespace
