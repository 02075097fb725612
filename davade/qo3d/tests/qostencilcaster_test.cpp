// Stencil-shadow casters: registration, the reset defaults and the build of a
// view's volumes.
#include "davade/qo3d/qostencilcaster.h"

#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qoshadowextrude.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

namespace {

// Registers shadow casters through global state and compares the lists and volume vertices that
// come out. A test sets the light and the current view index, then adds casters, which are kept
// grouped by view. QoShadowVolumesBuild extrudes one view's casters into a shared vertex array and
// returns how many it took. Where several frames matter, QoRenderBufferFlip comes between
// registering and building. Because all of this state is global, Reset runs both before and after
// a test.
class StencilCasterTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Registration copies casterValues into the caster, so the 4 and 6 written here are the
    // numbers the first test reads back from values[0] and values[1].
    static void Reset() {
        QoRenderBufferResetForTests();
        QoStencilCastersResetForTests();
        QoViewResetForTests();
        QoStencilShadows.casterValues[0] = 4.0f;
        QoStencilShadows.casterValues[1] = 6.0f;
        QoMtxSetIdentity(&QoStencilShadows.matrixTemplate);
    }
};

// After the type come the centre and three half axes: this box spans x -1 to 1, y 1.5 to 2.5 and z
// -0.5 to 0.5.
const QoShadowShape kStencilBox = {0, {0, 2, 0}, {1, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}};
const QoShadowShape kStencilCapsule = {kQoShadowShapeCapsule, {0, 2, 0}, {1, 0, 0}, {0, 0.5f, 0},
                                       {0, 0, 0.5f}};

TEST_F(StencilCasterTest, RegistrationRecordsTheCurrentStateAndStopsAt400) {
    QoStencilShadows.light = {1, -2, 3};
    QoStencilShadows.colour = 0x80101010;
    QoViewCurrentIndex = 1;
    QoMtx m;
    QoMtxSetIdentity(&m);
    m.m[3][0] = 5;
    QoStencilShadowAddCaster(&m, nullptr, 0, &kStencilBox, 1, nullptr, 0);
    QoViewCurrentIndex = 0;  // view 0's caster goes before view 1's
    QoStencilShadowAddCaster(&m, &kStencilBox, 300, nullptr, 2, nullptr, 0);
    const QoStencilCasterList& s = *QoStencilCastersBuilding();
    ASSERT_EQ(s.casterCount, 2);
    EXPECT_EQ(s.viewCounts[0], 1);
    EXPECT_EQ(s.viewCounts[1], 1);
    // The caster registered second now stands first, because view 0's group precedes view 1's; the
    // earlier one has moved from slot 0 to slot 1.
    const QoStencilCaster& a = s.casters[0];
    const QoStencilCaster& b = s.casters[1];
    EXPECT_EQ(a.ringCount, 255) << "a count above a byte is cut";
    EXPECT_EQ(a.shapeCount, 0) << "no shapes, no count";
    // The ids follow the order of registration, not the place in the array: slot 0 holds the
    // second caster and carries 1.
    EXPECT_EQ(a.lightId, 1);
    EXPECT_EQ(b.shapeCount, 1);
    EXPECT_EQ(b.lightId, 0);
    // This caster was moved when the other was inserted, so the checks from here on also show that
    // its matrix, light, alpha and values went with it.
    EXPECT_EQ(b.matrix.m[3][0], 5.0f);
    EXPECT_EQ(b.light.z, 3.0f);
    // The alpha is the top byte of the colour word 0x80101010.
    EXPECT_EQ(b.alpha, 0x80);
    EXPECT_EQ(b.values[0], 4.0f);
    EXPECT_EQ(b.values[1], 6.0f);

    // Two casters are already in, so this loop offers five more than there is room for.
    for (int i = 2; i < kQoStencilCasterMax + 5; ++i)
        QoStencilShadowAddCaster(nullptr, nullptr, 0, &kStencilBox, 1, nullptr, 0);
    EXPECT_EQ(s.casterCount, kQoStencilCasterMax);
    // A refused caster must not raise its view's count either, or the counts would no longer add
    // up to the list's length.
    EXPECT_EQ(s.viewCounts[0] + s.viewCounts[1], kQoStencilCasterMax);
    QoStencilCastersFrameReset();
    EXPECT_EQ(s.casterCount, 0);
}

// The render thread draws frame N's casters while the main thread registers
// frame N + 1's: each frame of 300 casters is drawn whole, and only its own,
// however many frames came before.
TEST_F(StencilCasterTest, EveryFrameOf300CastersIsDrawnWhole) {
    QoStencilShadows.light = {0, -1, 0.5f};
    QoMtx m;
    QoMtxSetIdentity(&m);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        QoViewCurrentIndex = 0;
        m.m[3][0] = float(frame);
        for (int i = 0; i < 300; ++i)
            QoStencilShadowAddCaster(&m, nullptr, 0, &kStencilBox, 1, nullptr, 0);
        QoRenderBufferFlip();  // handed to the render thread
        // The next frame's first caster, in view 1, while this one is drawn.
        QoViewCurrentIndex = 1;
        QoStencilShadowAddCaster(&m, nullptr, 0, &kStencilBox, 1, nullptr, 0);
        EXPECT_EQ(QoShadowVolumesBuild(0), 300);
        EXPECT_EQ(QoShadowVolumeVertexCount, 300 * 24);
        // The view 1 caster is added after the flip, so it belongs to the following frame: frame 0
        // finds none, frames 1 and 2 find the one left by the frame before.
        EXPECT_EQ(QoShadowVolumesBuild(1), frame == 0 ? 0 : 1);
    }
}

TEST_F(StencilCasterTest, ResetDefaultsAndFreeSlots) {
    QoStencilShadowState& s = QoStencilShadows;
    s.slots[3].id = 9;
    s.slots[31].id = 1;
    s.colour = 0xFFFFFFFF;
    QoStencilShadowsReset();
    EXPECT_EQ(s.enabled[0], 1);
    EXPECT_EQ(s.enabled[1], 1);
    EXPECT_EQ(s.casterValues[0], 4.0f);
    EXPECT_EQ(s.casterValues[1], 6.0f);
    EXPECT_EQ(s.light.y, -0.75f);
    EXPECT_EQ(s.light.z, -0.75f);
    EXPECT_EQ(s.colour, 0x101010u);
    EXPECT_EQ(s.matrixTemplate.m[2][2], 1.0f);
    for (const QoShadowSlot& slot : s.slots)
        EXPECT_EQ(slot.id, 0);
}

TEST_F(StencilCasterTest, BuildExtrudesTheViewsCastersOnly) {
    QoViewCurrentIndex = 0;
    QoStencilShadows.light = {0, -1, 0.5f};
    QoStencilShadowAddCaster(nullptr, nullptr, 0, &kStencilBox, 1, nullptr, 0);
    QoViewCurrentIndex = 1;
    QoStencilShadowAddCaster(nullptr, nullptr, 0, &kStencilCapsule, 1, nullptr, 0);
    QoStencilShadowAddCaster(nullptr, &kStencilBox, 1, &kStencilBox, 1, nullptr, 0);
    EXPECT_EQ(QoShadowVolumesBuild(0), 1);
    EXPECT_EQ(QoShadowVolumeVertexCount, 24);
    EXPECT_EQ(QoShadowVolumesBuild(1), 2);
    // A box passed as a shape gives 24 vertices, as in view 0, so the same box passed as a ring
    // accounts for the 48; the capsule gives the 60. The sum is 132, without the 24 of the
    // previous build.
    EXPECT_EQ(QoShadowVolumeVertexCount, 60 + 24 + 48) << "the array is emptied first";
    EXPECT_EQ(QoShadowVolumesBuild(2), 0);
    EXPECT_EQ(QoShadowVolumeVertexCount, 0);
    EXPECT_EQ(QoShadowVolumesBuild(-1), 0);
}

TEST_F(StencilCasterTest, OverheadCasterIsExtrudedStraightDown) {
    QoViewCurrentIndex = 0;
    // With this marker in x, the other two numbers are no direction: y and z become the two ring
    // limits, 12.5 and -3.
    QoStencilShadows.light = {kQoStencilOverheadX, 12.5f, -3.0f};
    QoStencilShadowAddCaster(nullptr, nullptr, 0, &kStencilBox, 1, nullptr, 0);
    ASSERT_EQ(QoShadowVolumesBuild(0), 1);
    EXPECT_EQ(QoStencilShadows.direction.y, -4.0f);
    EXPECT_NEAR(QoStencilShadows.direction.x, 0.0f, 1e-5f);
    EXPECT_NEAR(QoStencilShadows.direction.z, 0.0f, 1e-5f);
    EXPECT_EQ(QoStencilShadows.ringLimits[0], 12.5f);
    EXPECT_EQ(QoStencilShadows.ringLimits[1], -3.0f);
    // The first edge's P and P + e: e is the direction times the length.
    const QoVec& p = QoShadowVolumeVerts[0];
    const QoVec& pe = QoShadowVolumeVerts[1];
    EXPECT_FLOAT_EQ(pe.y - p.y, -4.0f * QoShadowExtrudeLength);

    // Another light: the direction is the stored vector, rewritten by the
    // fan, times 4, and the limits go back to theirs.
    QoStencilCastersFrameReset();
    // The list was emptied first because the overhead caster would otherwise still be in view 0
    // and the build would return 2.
    QoStencilShadows.light = {0, -1, 0};
    QoStencilShadowAddCaster(nullptr, nullptr, 0, &kStencilBox, 1, nullptr, 0);
    ASSERT_EQ(QoShadowVolumesBuild(0), 1);
    EXPECT_NEAR(QoStencilShadows.direction.y, -4.0f, 1e-5f);
    // The limits live in shared state, so a build with an ordinary light has to overwrite the 12.5
    // and -3 that the overhead caster left there.
    EXPECT_EQ(QoStencilShadows.ringLimits[0], 10000000.0f);
    EXPECT_EQ(QoStencilShadows.ringLimits[1], -10000000.0f);
}

}  // namespace
