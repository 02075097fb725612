#include "physics/dynamics/controller.h"

#include "physics/collision/capsulegeom.h"
#include "physics/dynamics/balljoint.h"
#include "physics/dynamics/pholmfactory.h"
#include "physics/dynamics/rigidrope.h"
#include "physics/dynamics/tests/world_support.h"

#include <cmath>
#include <memory>

namespace {

using ControllerTest = WorldTest;

// A controller with only the base's behaviour and one body slot.
struct ControllerTestPlain : Controller {
    Entity* GetBody(int index) override { return index == 0 ? body : nullptr; }
    const char* GetName() const override { return "plain"; }
    Entity* body = nullptr;
    int added = 0;
    void AddToWorld(PholmWorld*) override { ++added; }
};

void ControllerTestExpectOrthonormal(const QoMtx& m) {
    for (int r = 0; r < 3; ++r) {
        const PholmVec row = PholmMtxRow(m, r);
        EXPECT_NEAR(PholmVecDot3(row, row), 1.0f, 1e-5f);
        EXPECT_EQ(m.m[r][3], 0.0f);
        for (int s = r + 1; s < 3; ++s)
            EXPECT_NEAR(PholmVecDot3(row, PholmMtxRow(m, s)), 0.0f, 1e-5f);
    }
    EXPECT_EQ(m.m[3][3], 1.0f);
}

struct ControllerTestRopeDeleter {
    void operator()(RigidRope* r) const { delete r; }
};
using ControllerTestRope = std::unique_ptr<RigidRope, ControllerTestRopeDeleter>;

}  // namespace

TEST_F(ControllerTest, BaseSlotsAndTheWorldsList) {
    ControllerTestPlain plain;
    Entity body(kPholmEntityRigidBody);
    plain.body = &body;
    const Controller& ro = plain;
    EXPECT_EQ(ro.GetBody(0), &body);  // the read-only form reaches the class's own
    EXPECT_EQ(ro.GetBody(1), nullptr);
    EXPECT_EQ(plain.GetKind(), kPholmControllerPlain);
    EXPECT_EQ(plain.GetBodyCount(), 0);
    EXPECT_TRUE(plain.IsEnabled());
    plain.SetEnabled(false);
    EXPECT_TRUE(plain.IsEnabled());
    QoMtx m = Pose(1.0f, 2.0f, 3.0f);
    plain.GetMatrix(&m);
    EXPECT_EQ(m.m[3][1], 2.0f);  // untouched
    PholmVec where = P(4.0f, 5.0f, 6.0f);
    EXPECT_EQ(plain.GetPosition(&where), &where);
    EXPECT_EQ(where.y, 5.0f);

    // A controller is listed once, however often it is added; removing it
    // clears its links.
    PholmWorld* w = NewWorld();
    ControllerTestPlain other;
    w->AddController(&plain);
    w->AddController(&other);
    w->AddController(&plain);
    w->AddController(&other);
    EXPECT_EQ(plain.added, 1);
    EXPECT_EQ(other.added, 1);
    EXPECT_EQ(w->controllers, &other);
    EXPECT_EQ(other.next, &plain);
    EXPECT_EQ(plain.next, nullptr);
    w->RemoveController(&plain);
    EXPECT_EQ(plain.next, nullptr);
    EXPECT_EQ(plain.prev, nullptr);
    EXPECT_EQ(other.next, nullptr);
    w->RemoveController(&other);
    EXPECT_EQ(w->controllers, nullptr);
}

TEST_F(ControllerTest, VehicleAssembly) {
    auto* vehicle = new Vehicle;
    EXPECT_EQ(vehicle->GetKind(), kPholmControllerVehicle);
    EXPECT_EQ(vehicle->GetName(), nullptr);  // no bodies
    PholmWorld* w = NewWorld();
    vehicle->AddToWorld(w);
    EXPECT_EQ(vehicle->world, nullptr);  // nothing without bodies

    // Water and character entities are not taken.
    Entity water(kPholmEntityWater), walker(kPholmEntityCharacter);
    vehicle->AddBody(&water);
    vehicle->AddBody(&walker);
    EXPECT_EQ(vehicle->GetBodyCount(), 0);
    EXPECT_EQ(water.ownerController, nullptr);

    RigidBody* chassis = MakeBox(10.0f, {1.0f, 0.3f, 2.0f, 0.0f}, Pose(0.0f, 1.0f, 0.0f));
    chassis->SetName("Buggy");
    vehicle->AddBody(chassis);
    RigidBody* wheels[4];
    for (int i = 0; i < 4; ++i) {
        wheels[i] = MakeBox(1.0f, {0.3f, 0.3f, 0.1f, 0.0f},
                            Pose(i < 2 ? -1.2f : 1.2f, 0.6f, i % 2 ? -1.5f : 1.5f, 0, 0x4000, 0));
        vehicle->AddBody(wheels[i]);
        auto* axle = new BallJoint(chassis, wheels[i]);
        axle->SetAnchor(PholmMtxOrigin(wheels[i]->GetMatrix()));
        axle->bodiesCollide = 0;
        vehicle->AddJoint(axle);
    }
    EXPECT_EQ(vehicle->GetBodyCount(), 5);
    EXPECT_EQ(vehicle->bodies.capacity, 6);  // 0 -> 2 -> 6
    EXPECT_EQ(vehicle->GetJointCount(), 4);
    EXPECT_EQ(chassis->ownerController, vehicle);
    EXPECT_STREQ(vehicle->GetName(), "Buggy");
    for (int i : {-1, 5})
        EXPECT_EQ(vehicle->GetBody(i), nullptr) << i;
    for (int i : {-1, 4})
        EXPECT_EQ(vehicle->GetJoint(i), nullptr) << i;

    // Into a world once: joints and bodies, the jointed pairs ignored.
    w->AddController(vehicle);
    EXPECT_EQ(vehicle->world, w);
    EXPECT_EQ(w->entityCount, 5);
    EXPECT_EQ(w->jointCount, 4);
    EXPECT_GE(w->FindIgnoredPair(chassis, wheels[2]), 0);
    vehicle->AddToWorld(w);
    EXPECT_EQ(w->entityCount, 5);

    // A rigid move keeps every wheel where it was relative to the chassis.
    QoMtx before[4];
    QoMtx inverse;
    QoMtxInvAffine(&inverse, &chassis->GetMatrix());
    for (int i = 0; i < 4; ++i)
        PholmMtxMul(&before[i], &wheels[i]->GetMatrix(), &inverse);
    vehicle->SetMatrix(Pose(5.0f, 2.0f, -3.0f, 0x0800, 0x3000, 0));
    QoMtx m;
    vehicle->GetMatrix(&m);
    EXPECT_NEAR(m.m[3][0], 5.0f, 1e-5f);
    QoMtxInvAffine(&inverse, &chassis->GetMatrix());
    for (int i = 0; i < 4; ++i) {
        QoMtx after;
        PholmMtxMul(&after, &wheels[i]->GetMatrix(), &inverse);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(after.m[r][c], before[i].m[r][c], 1e-4f) << i << " " << r << c;
        ControllerTestExpectOrthonormal(wheels[i]->GetMatrix());
    }
    for (int i = 0; i < 10; ++i)
        w->Step(1.0f / 30.0f);

    // Out again: every joint and body, and the world forgotten.
    w->RemoveController(vehicle);
    EXPECT_EQ(vehicle->world, nullptr);
    EXPECT_EQ(w->entityCount, 0);
    EXPECT_EQ(w->jointCount, 0);
    vehicle->RemoveFromWorld(w);
    delete vehicle;  // deletes the bodies and joints
}

TEST_F(ControllerTest, RopeBetweenTwoPoints) {
    ControllerTestRope rope(new RigidRope(P(0.0f, 5.0f, 0.0f), P(0.0f, 1.0f, 0.0f), 4, 0.1f));
    ASSERT_TRUE(rope);
    EXPECT_EQ(rope->GetKind(), kPholmControllerRope);
    EXPECT_FLOAT_EQ(rope->length, 4.0f);
    EXPECT_FLOAT_EQ(rope->segmentLength, 1.0f);
    EXPECT_FLOAT_EQ(rope->linkDamping, 10.0f);
    ASSERT_EQ(rope->bodies.count, 4);
    EXPECT_EQ(rope->links.count, 3);
    EXPECT_EQ(rope->GetBodyCount(), 0);  // reached through the rope's own arrays
    EXPECT_EQ(rope->GetBody(0), nullptr);
    RigidBody* s1 = rope->bodies.items[1];
    EXPECT_FLOAT_EQ(s1->GetMatrix().m[3][1], 4.0f);
    EXPECT_EQ(s1->GetGroup(), 15);
    EXPECT_EQ(s1->ownerController, rope.get());
    EXPECT_EQ(s1->geom->flags & 2, 0);
    RigidBody* plain = Own(PholmMakeCapsuleBody(1.0f, 0.1f, 0.5f));
    EXPECT_FLOAT_EQ(s1->dynamics->inverseInertia[0], plain->dynamics->inverseInertia[0] / 6.0f);
    EXPECT_FLOAT_EQ(rope->links.items[0]->worldAnchorA.y, 4.5f);  // segment 0's lower end
    s1->SetName("Rope");
    rope->bodies.items[0]->SetName("Top");
    EXPECT_STREQ(rope->GetName(), "Top");

    // It hangs and never pays out.
    PholmWorld* w = NewWorld();
    w->AddController(rope.get());
    EXPECT_EQ(w->entityCount, 4);
    EXPECT_EQ(w->jointCount, 3);
    for (int i = 0; i < 20; ++i)
        w->Step(1.0f / 30.0f);
    EXPECT_EQ(rope->bodies.count, 4);

    // The nearest segment at a height: its axis point; a level segment is
    // passed over; no segment at that height gives null and keeps the point.
    ControllerTestRope still(new RigidRope(P(0.0f, 5.0f, 0.0f), P(0.0f, 1.0f, 0.0f), 4, 0.1f));
    PholmVec at = P(0.3f, 3.25f, 0.0f);
    RigidBody* found = still->FindNearestSegment(&at);
    EXPECT_EQ(found, still->bodies.items[1]);  // the first of the equals
    EXPECT_FLOAT_EQ(at.x, 0.0f);
    EXPECT_FLOAT_EQ(at.y, 3.25f);
    EXPECT_EQ(at.w, 0.0f);
    for (int i = 0; i < 4; ++i)
        still->PlaceSegment(i, Pose(0.0f, 3.0f, float(i), 0, 0, 0x4000));
    at = P(0.3f, 3.0f, 0.0f);
    EXPECT_EQ(still->FindNearestSegment(&at), nullptr);
    EXPECT_FLOAT_EQ(at.x, 0.3f);
    // PlaceSegment: the matrix's translation is the segment's upper end.
    still->PlaceSegment(0, Pose(2.0f, 3.0f, 0.0f));
    EXPECT_FLOAT_EQ(still->bodies.items[0]->GetMatrix().m[3][1], 2.5f);
    w->RemoveController(rope.get());
}

TEST_F(ControllerTest, RopePaysOutOneSegmentPerStep) {
    ControllerTestRope rope(new RigidRope(P(0.0f, 10.0f, 0.0f), 4.0f, 4, 0.1f, true));
    ASSERT_EQ(rope->bodies.count, 1);
    EXPECT_EQ(rope->bodies.capacity, 4);
    EXPECT_FLOAT_EQ(rope->bodies.items[0]->GetMatrix().m[3][1], 10.0f);
    // The segment has fallen far below the anchor.
    rope->PlaceSegment(0, Pose(0.0f, 4.0f, 0.0f));
    PholmWorld* w = NewWorld();
    w->AddController(rope.get());
    for (int expected : {2, 3, 4, 4}) {
        w->Step(1.0f / 30.0f);
        EXPECT_EQ(rope->bodies.count, expected);
        EXPECT_EQ(rope->links.count, expected - 1);
        EXPECT_EQ(w->entityCount, expected);
    }
    // With pinLast the segment that fills the rope is kinematic.
    EXPECT_TRUE(rope->bodies.items[3]->IsKinematic());
    EXPECT_FALSE(rope->bodies.items[2]->IsKinematic());
    w->RemoveController(rope.get());

    // Paying out while hanging straight down: row 1 down, the side axis x,
    // half a segment from the last segment's lower end towards the anchor.
    ControllerTestRope hanging(new RigidRope(P(0.0f, 10.0f, 0.0f), 4.0f, 4, 0.1f, false));
    hanging->PlaceSegment(0, Pose(0.0f, 4.0f, 0.0f));
    hanging->PayOut(nullptr);
    ASSERT_EQ(hanging->bodies.count, 2);
    const QoMtx& second = hanging->bodies.items[1]->GetMatrix();
    ControllerTestExpectOrthonormal(second);
    EXPECT_FLOAT_EQ(second.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(second.m[1][1], -1.0f);
    EXPECT_FLOAT_EQ(second.m[3][1], 3.5f);
    EXPECT_FLOAT_EQ(hanging->links.items[0]->worldAnchorA.y, 3.0f);

    // A rope whose first segment is in no awake island is neither damped
    // nor extended.
    ControllerTestRope idle(new RigidRope(P(0.0f, 10.0f, 0.0f), 4.0f, 4, 0.1f, false));
    idle->PlaceSegment(0, Pose(0.0f, 4.0f, 0.0f));
    idle->bodies.items[0]->dynamics->linearVelocity = {1.0f, 0.0f, 0.0f, 1.0f};
    idle->Update(nullptr, 0.1f);
    EXPECT_EQ(idle->bodies.count, 1);
    EXPECT_EQ(idle->bodies.items[0]->dynamics->linearVelocity.x, 1.0f);
    w->AddController(idle.get());
    idle->bodies.items[0]->island->Sleep();
    idle->Update(w, 0.1f);
    EXPECT_EQ(idle->bodies.count, 1);
    EXPECT_EQ(idle->bodies.items[0]->dynamics->linearVelocity.x, 1.0f);
    w->RemoveController(idle.get());
}

TEST_F(ControllerTest, RopeLinkDamping) {
    ControllerTestRope rope(new RigidRope(P(0.0f, 5.0f, 0.0f), P(0.0f, 3.0f, 0.0f), 2, 0.1f));
    PholmWorld* w = NewWorld();
    w->AddController(rope.get());
    RigidBody* a = rope->bodies.items[0];
    RigidBody* b = rope->bodies.items[1];
    // Moving apart along the link at 2 m/s.
    a->dynamics->linearVelocity = {0.0f, 1.0f, 0.0f, 1.0f};
    b->dynamics->linearVelocity = {0.0f, -1.0f, 0.0f, 1.0f};
    rope->Update(w, 0.1f);
    // Velocities lose 15 % in 0.1 s; the forces pull the two together.
    EXPECT_FLOAT_EQ(a->dynamics->linearVelocity.y, 0.85f);
    EXPECT_FLOAT_EQ(a->dynamics->force.y, -17.0f);
    EXPECT_FLOAT_EQ(b->dynamics->force.y, 17.0f);
    EXPECT_EQ(a->dynamics->linearVelocity.w, 1.0f);
    // A kinematic segment gets none.
    a->dynamics->force = b->dynamics->force = {0.0f, 0.0f, 0.0f, 1.0f};
    rope->PinSegment(1);
    EXPECT_TRUE(b->IsKinematic());
    rope->Update(w, 0.1f);
    EXPECT_NE(a->dynamics->force.y, 0.0f);
    EXPECT_EQ(b->dynamics->force.y, 0.0f);
    w->RemoveController(rope.get());
}
