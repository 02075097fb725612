// The default pose, the scratch stack, the pose options and the samplers'
// globals reset around each test, and a small skeleton.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "davade/anim/qoanim.h"
#include "davade/anim/qoskeleton.h"
#include "davade/anim/tests/animwriter.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoanimchannels.h"
#include "davade/qo3d/qoanimsample.h"
#include "davade/qo3d/qoposemtx.h"
#include "davade/qocore/qoscratch.h"
#include "davade/qomath/qomtx.h"

namespace anim_test {

// Gives each test the same small animation world and resets the global state on both sides of it,
// so nothing carries over from one test to the next. The default pose is created from the
// fixture's own arena, and TearDown resets it while that arena still exists. The free functions
// below build input matrices and compare results.
class AnimTest : public ::testing::Test {
protected:
    alignas(16) uint8_t arena[8192];
    std::vector<QoSkelJoint> joints;
    QoSkeleton skel{};
    // Beside 2 and 0 it holds 255 and 9, both past the last joint index, 3.
    uint8_t remap[4] = {2, 255, 0, 9};

    void SetUp() override {
        QoSetWarningsOff(1);
        QoScratchReset();
        QoAnimDefaultPoseResetForTests();
        QoAnimSampleResetForTests();
        QoAnimScratchFrameReset();
        g_qoAnimEndPose = 0;
        uintptr_t cursor = reinterpret_cast<uintptr_t>(arena);
        QoAnimDefaultPoseCreate(16, &cursor);
        // 0 root at (0, 1, 0); 1 and 3 under 0; 2 under 1; each bind a
        // translation by (joint, 1, 0).
        const uint8_t parents[4] = {255, 0, 1, 0};
        joints.resize(4);
        for (int32_t j = 0; j < 4; ++j) {
            QoVec t = {float(j), 1.0f, 0.0f};
            QoMtxSetTrans(&joints[j].bind, &t);
            joints[j].parent = parents[j];
            joints[j].flags = 0;
            joints[j].group = uint8_t(j == 3 ? 1 : 0);
        }
        // The skeleton borrows the vector's storage and the remap array; a test that grows joints
        // must set skel again.
        skel = {4, joints.data(), 4, remap};
    }
    void TearDown() override {
        QoScratchReset();
        QoAnimDefaultPoseResetForTests();
        QoAnimSampleResetForTests();
        QoAnimScratchFrameReset();
        QoSetWarningsOff(0);
    }
};

inline void ExpectMtxNear(const QoMtx& a, const QoMtx& b, float eps = 1e-4f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], eps) << r << "," << c;
}

inline QoMtx Identity() {
    QoMtx m;
    QoMtxSetIdentity(&m);
    return m;
}

// Filled with 7 throughout, so an element the tested call fails to write stands out.
inline QoMtx Garbage() {
    QoMtx m;
    for (auto& row : m.m)
        for (float& v : row)
            v = 7.0f;
    return m;
}

// S m S with S the mirror of z.
inline QoMtx Mirrored(const QoMtx& m) {
    QoMtx s = Identity(), t;
    s.m[2][2] = -1.0f;
    QoMtxMulFull(&t, &s, &m);
    // The output is also an input here, so QoMtxMulFull must allow that. Elements with exactly one
    // index equal to 2 change sign: m[2][0] = 5 gives -5, while m[2][2] = 3 stays 3.
    QoMtxMulFull(&t, &t, &s);
    return t;
}

}  // namespace anim_test
