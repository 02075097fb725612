/*
 * Checks that QoDirFan rewrites the direction it is given in place and fills the shared array
 * QoDirFanRing with eight vectors around the result. A call refills that ring, so it is read
 * straight after the call it belongs to.
 */
#include "davade/qomath/qodirfan.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

float DirFanDot(const QoVec& a, const QoVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

TEST(DirFan, PitchIsRaisedToFortyFiveDegreesKeepingLengthAndYaw) {
    struct Case {
        QoVec in;
        QoVec out;
    };
    // Length 2 at 45 degrees has legs of 2 / sqrt(2) = sqrt(2). The {0, 1, -3} case has length
    // sqrt(10), so its legs are sqrt(5).
    const float h = std::sqrt(2.0f);
    const Case cases[] = {
        {{0, -1, 0}, {0, -1, 0}},           // straight down stays
        {{2, 0, 0}, {h, -h, 0}},            // horizontal: raised, length 2 kept
        {{0, 1, -3}, {0, -std::sqrt(5.0f), -std::sqrt(5.0f)}},  // upward: raised, yaw kept
        {{0, -4, 3}, {0, -4, 3}},           // already steeper than 45 degrees
        {{0, 0, 0}, {0, 0, 0}},             // zero stays zero
    };
    for (const Case& c : cases) {
        QoVec d = c.in;
        QoDirFan(&d);
        EXPECT_NEAR(d.x, c.out.x, 1e-5f);
        EXPECT_NEAR(d.y, c.out.y, 1e-5f);
        EXPECT_NEAR(d.z, c.out.z, 1e-5f);
    }
}

TEST(DirFan, RingIsEightUnitVectorsFortyFiveDegreesApartAcrossTheDirection) {
    for (QoVec d : {QoVec{0, -1, 0}, QoVec{1, -2, 0.5f}, QoVec{-3, 0, 1}}) {
        QoDirFan(&d);
        const float len = std::sqrt(DirFanDot(d, d));
        for (int i = 0; i < 8; ++i) {
            const QoVec& t = QoDirFanRing[i];
            EXPECT_NEAR(DirFanDot(t, t), 1.0f, 1e-5f);
            EXPECT_NEAR(DirFanDot(t, d) / len, 0.0f, 1e-5f);
            // Neighbouring unit vectors have dot product cos 45 = sqrt(0.5); the % 8 also checks
            // the gap from the last vector back to the first.
            EXPECT_NEAR(DirFanDot(t, QoDirFanRing[(i + 1) % 8]), std::sqrt(0.5f), 1e-5f);
        }
    }
    // Straight down: the first vector is +x, the third -z.
    QoVec down{0, -1, 0};
    QoDirFan(&down);
    EXPECT_NEAR(QoDirFanRing[0].x, 1.0f, 1e-6f);
    EXPECT_NEAR(QoDirFanRing[2].z, -1.0f, 1e-6f);
}

}  // namespace
