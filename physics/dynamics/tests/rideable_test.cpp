/*
 * Checks that RideableBodyAcceptCall answers false for a null body, a null matrix or a body that
 * declines, and true once an accepting body has rewritten the rider's matrix.
 */
#include "physics/dynamics/entity.h"

#include <gtest/gtest.h>

namespace {

// A platform that carries riders one unit above its own origin.
struct Platform : Entity {
    bool AcceptRider(QoMtx* m) override {
        m->m[3][1] = matrix.m[3][1] + 1.0f;
        return true;
    }
};

TEST(RideableBody, OnlyABodyThatAcceptsTakesTheRiderAndMayMoveIt) {
    QoMtx m = {};
    m.m[3][1] = 5.0f;
    EXPECT_FALSE(RideableBodyAcceptCall(nullptr, &m));

    Entity plain;
    EXPECT_FALSE(RideableBodyAcceptCall(&plain, &m));
    EXPECT_EQ(m.m[3][1], 5.0f);

    Platform platform;
    platform.matrix.m[3][1] = 2.0f;
    EXPECT_FALSE(RideableBodyAcceptCall(&platform, nullptr));
    EXPECT_TRUE(RideableBodyAcceptCall(&platform, &m));
    // The platform's height plus one, 2 + 1, replaces the rider's 5.
    EXPECT_EQ(m.m[3][1], 3.0f);
}

}  // namespace
