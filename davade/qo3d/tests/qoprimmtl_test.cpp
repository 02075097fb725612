// Prim materials: their settings, the manager's list, release back to the
// material system; the vertex-list drawer; the running frame number.
#include "davade/qo3d/tests/mtl_fixture.h"

#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qoprimmtl.h"
#include "davade/qo3d/qoprimshape.h"
#include "davade/qo3d/qoview.h"

namespace {

// Starts the material system before QoPrimInit and shuts it down after the prim materials are
// reset, since their holders point at materials that it owns.
class PrimMtlTest : public mtl_test::MtlTest {
protected:
    void SetUp() override {
        MtlTest::SetUp();
        QoPrimMtlResetForTests();
        QoPrimSlotsResetForTests();
        QoViewResetForTests();
        GiveBuffer(1 << 16);
        // Room for more materials than the manager can list, so that filling the manager runs into
        // its own limit and not into the material system's.
        ASSERT_EQ(QoMtlInitEx(kQoPrimMtlManagerCapacity + 8), 1);
        QoPrimInit();
    }
    void TearDown() override {
        QoPrimMtlResetForTests();
        QoPrimSlotsResetForTests();
        QoViewResetForTests();
        QoMtlShutdown();
        MtlTest::TearDown();
    }
};

TEST_F(PrimMtlTest, CreateSetsTheMaterialAndListsTheHolder) {
    QoPrimMtlHandle flash{}, plain{};
    const float quarter[3] = {0.25f, 0.25f, 0.25f};
    const int32_t before = QoMtlCount();
    // A null manager stands for the engine's own, QoPrimMtls, so both holders end up in the same
    // list. A null colour, as for the second holder, leaves the material at 1.0.
    ASSERT_TRUE(QoPrimMtlCreate(nullptr, &flash, 0, 2, quarter));
    ASSERT_TRUE(QoPrimMtlCreate(&QoPrimMtls, &plain, 7, 1, nullptr));
    EXPECT_EQ(QoMtlCount(), before + 2);
    ASSERT_NE(flash.material, nullptr);
    EXPECT_EQ(QoMtlBlendMode(flash.material), 2);
    EXPECT_EQ(QoMtlCullMode(flash.material), 2);
    EXPECT_FLOAT_EQ(flash.material->g, 0.25f);
    EXPECT_EQ(flash.material->textureHandle, 0);
    EXPECT_EQ(QoMtlBlendMode(plain.material), 1);
    EXPECT_EQ(plain.material->textureHandle, 7);
    EXPECT_FLOAT_EQ(plain.material->r, 1.0f);
    EXPECT_EQ(QoPrimGetDefaultMtl(&plain), plain.material);
    ASSERT_EQ(QoPrimMtls.count, 2);
    // The list stores the address of the holder itself, so a holder must stay where it is for as
    // long as it is listed.
    EXPECT_EQ(QoPrimMtls.holders[0], &flash);
    EXPECT_EQ(QoPrimMtls.holders[1], &plain);

    // Removing unlists only; releasing gives the material back.
    QoPrimMtlRemove(nullptr, &flash);
    EXPECT_EQ(QoPrimMtls.count, 1);
    // Removal closes the gap: the second holder moves from slot 1 to slot 0.
    EXPECT_EQ(QoPrimMtls.holders[0], &plain);
    EXPECT_NE(flash.material, nullptr);
    QoPrimMtlRemove(nullptr, &flash);  // not listed: nothing
    EXPECT_EQ(QoPrimMtls.count, 1);
    QoPrimMtlRelease(&plain);
    EXPECT_EQ(plain.material, nullptr);
    EXPECT_EQ(QoPrimMtls.count, 0);
    // This holder was unlisted earlier, yet releasing it still returns its material, which brings
    // the count back to where it began.
    QoPrimMtlRelease(&flash);
    EXPECT_EQ(QoMtlCount(), before);
    QoPrimMtlRelease(&flash);  // empty: nothing
    QoPrimMtlRelease(nullptr);
    EXPECT_EQ(QoMtlCount(), before);
}

// A refused creation must leave no trace: the holder's material is null, the manager's count is
// unchanged and no material is used up.
TEST_F(PrimMtlTest, AFullManagerOrNoHolderMakesNothing) {
    EXPECT_FALSE(QoPrimMtlCreate(nullptr, nullptr, 0, 1, nullptr));
    // A release unlists from the engine's manager alone: no other lists one.
    QoPrimMtlManager own{};
    QoPrimMtlHandle mine{};
    EXPECT_FALSE(QoPrimMtlCreate(&own, &mine, 0, 1, nullptr));
    EXPECT_EQ(own.count, 0);
    EXPECT_EQ(mine.material, nullptr);
    static QoPrimMtlHandle holders[kQoPrimMtlManagerCapacity + 1];
    for (int32_t i = 0; i < kQoPrimMtlManagerCapacity; ++i)
        ASSERT_TRUE(QoPrimMtlCreate(nullptr, &holders[i], 0, 1, nullptr)) << i;
    const int32_t before = QoMtlCount();
    // One holder past the capacity, so that creation fails on the full list alone.
    QoPrimMtlHandle& extra = holders[kQoPrimMtlManagerCapacity];
    extra.material = QoPrimDefaultMtl3D.material;  // stale contents are cleared
    EXPECT_FALSE(QoPrimMtlCreate(nullptr, &extra, 0, 1, nullptr));
    EXPECT_EQ(extra.material, nullptr);
    EXPECT_EQ(QoMtlCount(), before);
    // The loop includes the refused holder, whose null material makes its release do nothing.
    for (QoPrimMtlHandle& h : holders)
        QoPrimMtlRelease(&h);
}

// With no matrix given, the four vertices go out as a single draw on the list of the material
// passed in.
TEST_F(PrimMtlTest, DrawVertsPushesOneStripWithTheMaterial) {
    QoPrimMtlHandle holder{};
    ASSERT_TRUE(QoPrimMtlCreate(nullptr, &holder, 0, 1, nullptr));
    QoPrimVertex v[4] = {};
    for (int i = 0; i < 4; ++i)
        v[i] = {float(i), 1, 0, 0, 0, 0, 0xFF102030u, 1, 0};
    EXPECT_EQ(QoPrimDrawVerts(v, 4, nullptr, holder.material), 1);
    const QoDrawList& list = holder.material->renderList->list;
    int32_t draws = 0;
    for (int32_t i = 0; i < list.count; ++i) {
        // Either draw command is accepted, since the point is the mesh record; the commands that
        // set up state are passed over.
        if (list.current[i].code != kQoCmdDrawMesh && list.current[i].code != kQoCmdDrawMeshFaded)
            continue;
        const auto* mesh = static_cast<const QoRenderMesh*>(list.current[i].data);
        EXPECT_EQ(mesh->vertexCount, 4);
        EXPECT_EQ(mesh->primitiveType, kQoPrimTypeTriStrip);
        ++draws;
    }
    EXPECT_EQ(draws, 1);
    // The holder is a local whose address the manager has listed, so it is released before it goes
    // out of scope.
    QoPrimMtlRelease(&holder);
}

TEST(PrimFrameNumber, FollowsTheEnginesFrameCount) {
    // The counter is a global shared with other tests, so it is put back afterwards.
    const uint32_t saved = QoFrameCount;
    QoFrameCount = 41;
    EXPECT_EQ(QoFrameNumber(), 41u);
    QoFrameCount = saved;
}

// Two references to one shared entry: the same material, the entry stamped
// with the current frame; no reference or no entry gives null.
TEST(PrimMtlRef, TouchStampsTheSharedEntryAndReturnsItsMaterial) {
    const uint32_t saved = QoMtlFrameSerial;
    QoMaterial material{};
    // The entry starts at frame 3, which differs from both serials used below, so a missing stamp
    // would show.
    QoPrimMtlHandle entry{&material, 3};
    QoPrimMtlHandle* first = &entry;
    QoPrimMtlHandle* second = &entry;
    QoMtlFrameSerial = 17;
    EXPECT_EQ(QoMtlRefTouch(&first), &material);
    EXPECT_EQ(QoMtlRefTouch(&second), &material);
    EXPECT_EQ(entry.frame, 17u);
    // Null can occur at two levels, a reference that points to no entry and no reference at all,
    // and both give null.
    QoPrimMtlHandle* none = nullptr;
    EXPECT_EQ(QoMtlRefTouch(&none), nullptr);
    EXPECT_EQ(QoMtlRefTouch(nullptr), nullptr);
    // Moving the serial on proves that the next stamp is made by QoPrimGetDefaultMtl and is not
    // left over from the earlier touches.
    QoMtlFrameSerial = 18;
    EXPECT_EQ(QoPrimGetDefaultMtl(&entry), &material) << "the default handles touch alike";
    EXPECT_EQ(entry.frame, 18u);
    QoMtlFrameSerial = saved;
}

}  // namespace
