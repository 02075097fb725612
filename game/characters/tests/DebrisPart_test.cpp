// The debris part's flight: homing on its target, the lock within 1.0 on
// the ground plane, the spin, the move with its rise, the small-part scale
// and the locked part's trail; and the pool's move of a debris part.
#include "game/characters/DebrisPart.h"

#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Effects/PartDefs.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class DebrisPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        DebrisPartResetForTests();
        EmitterCallsResetForTests();
        FlyingPartsResetForTests();
        savedDt = GameFrameTime;
        GameFrameTime = 0.5f;
        target.reset(new GameObject());
        target->charFlags = kCharFlagInUse | kCharFlagActive;
    }
    void TearDown() override {
        DebrisPartResetForTests();
        EmitterCallsResetForTests();
        FlyingPartsResetForTests();
        GameFrameTime = savedDt;
    }
    // A part at the origin flying along +z (yaw 0, pitch 0).
    static DebrisPart Part() {
        DebrisPart p = {};
        p.size = 0.2f;
        return p;
    }

    std::unique_ptr<GameObject> target;
    float savedDt = 0.0f;
};

TEST_F(DebrisPartTest, LocksBelowOneOnTheGroundPlane) {
    const struct {
        QoVec centre;
        bool locks;
    } cases[] = {
        {{0.0f, 3.0f, 0.9f}, true},  // height does not count
        {{0.6f, 0.0f, 0.6f}, true},
        {{0.0f, 0.0f, 1.0f}, false},  // exactly 1.0: not yet
        {{0.0f, 0.0f, 4.0f}, false},
    };
    for (const auto& c : cases) {
        DebrisPart p = Part();
        target->centre = c.centre;
        p.target = target.get();
        DebrisPart_Step(&p, 0.0f);
        EXPECT_EQ(p.locked != 0, c.locks) << c.centre.x << " " << c.centre.z;
        EXPECT_EQ(p.target == nullptr, c.locks);
        EXPECT_EQ(p.spin, kDebrisSpin);
        if (!c.locks)
            continue;
        const float length =
            std::sqrt(c.centre.x * c.centre.x + c.centre.y * c.centre.y + c.centre.z * c.centre.z);
        EXPECT_FLOAT_EQ(p.flightTime, length / 1.2f);
        EXPECT_FLOAT_EQ(p.lockPoint.x, 5.0f * c.centre.x);
        EXPECT_FLOAT_EQ(p.lockPoint.y, 5.0f * c.centre.y);
        EXPECT_FLOAT_EQ(p.lockPoint.z, 5.0f * c.centre.z);
    }
}

TEST_F(DebrisPartTest, FreeFlightSpinsMovesAndRises) {
    DebrisPart p = Part();
    p.rise = 2.0f;
    p.roll = 100;
    DebrisPart_Step(&p, 0.25f);
    EXPECT_EQ(p.spin, 60000);
    EXPECT_EQ(p.roll, uint16_t(100 + 15000));
    EXPECT_FLOAT_EQ(p.velocity.z, 1.2f);
    EXPECT_FLOAT_EQ(p.position.z, 0.3f);
    EXPECT_FLOAT_EQ(p.position.y, 0.5f) << "the rise";
    EXPECT_FLOAT_EQ(p.matrix.m[3][2], 0.3f);
    EXPECT_EQ(Emitter_LastCall.calls, 0) << "no trail before the lock";
}

TEST_F(DebrisPartTest, HomingTurnsTowardTheTargetAndDropsAnInactiveOne) {
    DebrisPart p = Part();
    target->centre = {10.0f, -0.5f, 0.0f};  // due +x, level once lifted by 0.5
    p.target = target.get();
    DebrisPart_Step(&p, 0.1f);
    // Yaw eases at rate 4 (a full step at this frame time): +x is 0x4000.
    EXPECT_EQ(p.yaw, 0x4000);
    EXPECT_GT(p.velocity.x, 1.19f);
    target->charFlags = 0;
    DebrisPart_Step(&p, 0.1f);
    EXPECT_EQ(p.target, nullptr);
    EXPECT_EQ(p.locked, 0);
}

TEST_F(DebrisPartTest, LockedPartSlowsItsSpinAndTrails) {
    DebrisPart_TrailType = 44;
    DebrisPart p = Part();
    p.locked = 1;
    p.spin = 60000;
    p.lockPoint = {0.0f, 0.0f, 10.0f};
    DebrisPart_Step(&p, 0.5f);
    EXPECT_EQ(p.spin, 30000) << "eased at rate 1 over half a second";
    // 60 a second for half a second: exactly 30 particles.
    EXPECT_EQ(Emitter_LastCall.calls, 30);
    EXPECT_EQ(Emitter_LastCall.type, 44);
    EXPECT_FLOAT_EQ(Emitter_LastCall.velocity[2], -1.2f) << "along the reversed flight";
}

TEST_F(DebrisPartTest, SmallPartsAreScaledDown) {
    const struct { float size, scale; } cases[] = {{0.1f, 0.5f}, {0.2f, 1.0f}, {0.4f, 1.0f}};
    for (const auto& c : cases) {
        DebrisPart p = Part();
        p.size = c.size;
        DebrisPart_Step(&p, 0.0f);
        const QoVec row = {p.matrix.m[0][0], p.matrix.m[0][1], p.matrix.m[0][2]};
        EXPECT_NEAR(std::sqrt(row.x * row.x + row.y * row.y + row.z * row.z), c.scale, 1e-5f)
            << c.size;
    }
}

TEST_F(DebrisPartTest, ThePoolMovesADebrisPartByItsOwnFlight) {
    const QoVec origin = {0.0f, 0.0f, 0.0f};
    PartSpawnDescriptor q = Parts_DefaultDescriptor;
    q.position = &origin;
    q.instance = kPartInstanceNull;
    q.flags = kPartNoCollision | kPartLivesUndrawn;
    q.callbacks.move = DebrisPart_Move;
    FlyingPart* part = Parts_Spawn(&q, 0);
    ASSERT_NE(part, nullptr);
    DebrisPart* p = DebrisPart_Of(part);
    ASSERT_NE(p, nullptr);
    *p = Part();
    // The pool's frame: no gravity of its own, the flight's speed along +z.
    Parts_Update(0.5f);
    EXPECT_FLOAT_EQ(Parts_Position(part).z, 0.6f);
    EXPECT_FLOAT_EQ(Parts_Position(part).y, 0.0f);
    EXPECT_FLOAT_EQ(part->velocity.z, 1.2f);
    // An undrawn carrier outlives the draw pass.
    Parts_Draw(0);
    Parts_Draw(0);
    EXPECT_TRUE(part->state & kFlyingPartLive);
    // The game's update steps by the frame time.
    DebrisPart_Update(part, 0);
    EXPECT_FLOAT_EQ(Parts_Position(part).z, 1.2f);
    EXPECT_EQ(DebrisPart_Of(nullptr), nullptr);
    const FlyingPart outside{};
    EXPECT_EQ(DebrisPart_Of(&outside), nullptr);
    DebrisPart_Update(nullptr, 0);
    DebrisPart_Move(nullptr, 0.5f);
}

}  // namespace
