// A prepared mesh drawn with its material and into the current view's shadow
// passes.
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorenderlist.h"
#include "davade/qo3d/qorndrservices.h"
#include "davade/qo3d/qostencilcaster.h"
#include "davade/qo3d/qoview.h"
#include "davade/qo3d/tests/mtl_fixture.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

namespace {

// Sets up the materials and the primitives' default materials on top of the base fixture. The
// lights and views are globals that the shadow tests fill by hand, so they are reset on both sides
// of a test.
class MeshShadowedTest : public mtl_test::MtlTest {
protected:
    void SetUp() override {
        MtlTest::SetUp();
        QoLightResetForTests();
        QoViewResetForTests();
        QoPrimResetForTests();
        QoPrimSlotsResetForTests();
        GiveBuffer(1 << 16);
        // A failed ASSERT in SetUp skips the test's body, but TearDown still runs.
        ASSERT_EQ(QoMtlInitEx(8), 1);
        QoPrimInit();
    }
    void TearDown() override {
        // The default materials of the primitives go before the materials.
        QoPrimSlotsResetForTests();
        QoMtlShutdown();
        QoPrimResetForTests();
        QoLightResetForTests();
        QoViewResetForTests();
        MtlTest::TearDown();
    }
    // The last n codes of a list.
    static std::vector<int> Tail(const QoDrawList& list, int n) {
        // A list shorter than n gives fewer codes, so a comparison with the expected codes fails
        // instead of reading in front of the list.
        std::vector<int> codes;
        for (int i = std::max(0, list.count - n); i < list.count; ++i)
            codes.push_back(list.current[i].code);
        return codes;
    }
};

// A draw adds two commands to the material's list, the matrix and then the mesh. A null matrix
// counts as the identity.
TEST_F(MeshShadowedTest, MatrixCommandFollowsTheMatrix) {
    // The commands are only recorded and not replayed, so a vertex count other than zero is all
    // the mesh needs.
    QoRenderMesh mesh = {};
    mesh.vertexCount = 3;
    QoMtx moved;
    QoMtxSetIdentity(&moved);
    moved.m[3][1] = 2;
    QoMaterial* m = QoMtlCreate(-1, 0);
    ASSERT_NE(m, nullptr);
    struct Case {
        const QoMtx* matrix;
        int command;
    } cases[] = {{&QoMtxIdentityRecord, kQoCmdWorldIdentity},
                 {nullptr, kQoCmdWorldIdentity},
                 {&moved, kQoCmdWorldPrev}};
    for (const Case& c : cases) {
        QoRndrDrawMeshShadowed(m, c.matrix, &mesh, 0, nullptr);
        const QoDrawList& list = m->renderList->list;
        EXPECT_EQ(Tail(list, 2), (std::vector<int>{c.command, kQoCmdDrawMeshFaded}));
        const auto* w = static_cast<const QoWorldPrevRecord*>(list.current[list.count - 2].data);
        // The translation is set in row 3, column 1, and read back from row 1, column 3. The
        // identity commands carry a matrix record too, here with 0 in that place.
        EXPECT_EQ(w->current.m[1][3], c.matrix == &moved ? 2.0f : 0.0f) << "transposed";
        // The list holds the address of the mesh, not a copy, so a mesh has to live until its list
        // is replayed or cleared.
        EXPECT_EQ(list.current[list.count - 1].data, &mesh);
    }
    const QoMtlGroup& group = QoMtlGroups[m->renderList->group];
    EXPECT_TRUE(group.flags & 0x2);
    // One bit for each list of the group, 32 to a word: index 37 would be bit 5 of word 1.
    EXPECT_TRUE(group.usage[m->renderList->index >> 5] & (1u << (m->renderList->index & 31)));

    // No vertices: nothing; no material: the default 3-D one, stamped.
    const int32_t before = m->renderList->list.count;
    QoRenderMesh empty = {};
    QoRndrDrawMeshShadowed(m, nullptr, &empty, 0, nullptr);
    EXPECT_EQ(m->renderList->list.count, before);
    // A value that is not the current serial, so the check shows that the draw stamped it.
    QoPrimDefaultMtl3D.frame = 12345;
    QoRndrDrawMeshShadowed(nullptr, &moved, &mesh, 0, nullptr);
    EXPECT_EQ(QoPrimDefaultMtl3D.frame, QoMtlFrameSerial);
    EXPECT_EQ(Tail(QoPrimDefaultMtl3D.material->renderList->list, 2),
              (std::vector<int>{kQoCmdWorldPrev, kQoCmdDrawMeshFaded}));
}

// A caster draw goes into a shadow pass as three commands, in list 0 for a plain material and in
// list 1 for a textured one. The counts of 3 and 0 therefore show both whether a pass was reached
// and which list was used.
TEST_F(MeshShadowedTest, CastersGoIntoTheAllowedPassesOfShadowLights) {
    QoRenderMesh mesh = {};
    mesh.vertexCount = 3;
    QoShadowView passes[2] = {};
    for (QoShadowView& p : passes)
        p.AllocPasses(&QoRenderBufferAllocator);
    QoDynamicLight light;
    light.shadowKind = 1;
    light.castsShadows = 1;
    light.passCount[0] = 2;
    light.passes[0][0] = &passes[0];
    light.passes[0][1] = &passes[1];
    QoViewCurrentIndex = 0;
    // The view keeps a pointer to a light on this test's stack, so the list has to be emptied
    // again before the test returns.
    QoViews[0].lists[0][0] = static_cast<QoLight*>(&light);
    QoViews[0].listCounts[0] = 1;
    QoLightSettings.shadowsEnabled = 1;
    QoLightSettings.shadowMethod = 2;

    QoMaterial* plain = QoMtlCreate(-1, 0);
    QoMaterial* textured = QoMtlCreate(-1, 0);
    QoMaterial* optOut = QoMtlCreate(-1, 0);
    QoMaterial* noDepth = QoMtlCreate(-1, 0);
    ASSERT_NE(noDepth, nullptr);
    textured->inputs.textured = 1;
    optOut->inputs.furtherFlags |= 0x80;
    // Sets the top two bits to 1 and keeps the lower six.
    noDepth->depthByte = uint8_t((noDepth->depthByte & 0x3F) | (1 << 6));
    // Bit i allows pass i, so 0x2 leaves out the first pass. A null mask allows them all.
    const uint32_t onlySecond[1] = {0x2};
    struct Case {
        QoMaterial* material;
        int32_t casts;
        const uint32_t* masks;
        int counts[2][2];  // [pass][list]
    } cases[] = {
        {plain, 1, nullptr, {{3, 0}, {3, 0}}},   {textured, 1, onlySecond, {{0, 0}, {0, 3}}},
        {plain, 0, nullptr, {{0, 0}, {0, 0}}},   {optOut, 1, nullptr, {{0, 0}, {0, 0}}},
        {noDepth, 1, nullptr, {{0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        // Both lists of both passes are emptied, so the counts belong to one case alone.
        for (QoShadowView& p : passes)
            for (QoShadowCasterPass* slot : p.passSlots)
                QoDrawListClear(slot->lists[0]);
        QoRndrDrawMeshShadowed(c.material, nullptr, &mesh, c.casts, c.masks);
        for (int p = 0; p < 2; ++p)
            for (int l = 0; l < 2; ++l)
                EXPECT_EQ(passes[p].passSlots[l]->lists[0]->count, c.counts[p][l])
                    << &c - cases << " pass " << p << " list " << l;
    }
    QoDrawListClear(passes[0].passSlots[0]->lists[0]);
    QoRndrDrawMeshShadowed(plain, nullptr, &mesh, 1, nullptr);
    // Even without a matrix the caster gets the full matrix command, unlike the material's own
    // list, where null gives the identity command.
    EXPECT_EQ(Tail(*passes[0].passSlots[0]->lists[0], 3),
              (std::vector<int>{kQoCmdMaterial, kQoCmdWorldPrev, kQoCmdDrawMeshFaded}));
    EXPECT_EQ(passes[0].passSlots[0]->lists[0]->current[0].kind, kQoCmdKindCall);

    // Shadows off, or another shadow method: no caster draws.
    for (int setting = 0; setting < 2; ++setting) {
        QoDrawListClear(passes[0].passSlots[0]->lists[0]);
        QoLightSettings.shadowsEnabled = setting == 0 ? 0 : 1;
        QoLightSettings.shadowMethod = setting == 0 ? 2 : 1;
        QoRndrDrawMeshShadowed(plain, nullptr, &mesh, 1, nullptr);
        EXPECT_EQ(passes[0].passSlots[0]->lists[0]->count, 0);
    }
    QoViews[0].listCounts[0] = 0;
}

// The stencil shadows' two materials are made by the first reset only.
TEST_F(MeshShadowedTest, StencilShadowMaterialsAreMadeOnce) {
    // Drops materials left from earlier, so the first reset below really has to make them and the
    // count taken next is a true starting point.
    QoStencilCastersResetForTests();
    const int32_t before = QoMtlCount();
    QoStencilShadowsReset();
    QoMaterial* first[2] = {QoStencilShadows.materials[0], QoStencilShadows.materials[1]};
    ASSERT_NE(first[0], nullptr);
    ASSERT_NE(first[1], nullptr);
    EXPECT_NE(first[0], first[1]);
    QoStencilShadowsReset();
    EXPECT_EQ(QoStencilShadows.materials[0], first[0]);
    EXPECT_EQ(QoStencilShadows.materials[1], first[1]);
    // Two more after two resets: the second one made none.
    EXPECT_EQ(QoMtlCount(), before + 2);
    QoStencilCastersResetForTests();
}

}  // namespace
