#include "physics/dynamics/contraption.h"

#include "physics/dynamics/balljoint.h"
#include "physics/dynamics/tests/world_support.h"

namespace {

using ContraptionTest = WorldTest;

// A breakable or solid crate: body 0 the whole at (0, 5, 0), two pieces
// beside it joined by a ball joint.
Contraption* ContraptionTestCrate(bool breakable, RigidBody* parts[3]) {
    auto* c = new Contraption(breakable);
    parts[0] = MakeBox(3.0f, {1.0f, 0.5f, 0.5f, 0.0f}, Pose(0.0f, 5.0f, 0.0f));
    parts[0]->SetName("Crate");
    parts[1] = MakeBox(1.0f, {0.5f, 0.5f, 0.5f, 0.0f}, Pose(-0.5f, 5.0f, 0.0f));
    parts[2] = MakeBox(1.0f, {0.5f, 0.5f, 0.5f, 0.0f}, Pose(0.5f, 5.0f, 0.0f));
    for (RigidBody* b : {parts[0], parts[1], parts[2]})
        c->AddBody(b);
    auto* joint = new BallJoint(parts[1], parts[2]);
    joint->SetAnchor(P(0.0f, 5.0f, 0.0f));
    c->AddJoint(joint);
    // A joint that holds the whole: never in the world once broken.
    auto* toWhole = new BallJoint(parts[0], parts[1]);
    toWhole->SetAnchor(P(-0.5f, 5.0f, 0.0f));
    c->AddJoint(toWhole);
    return c;
}

}  // namespace

TEST_F(ContraptionTest, RequestsOnlyArmWhileIntact) {
    RigidBody* parts[3];
    Contraption* solid = ContraptionTestCrate(false, parts);
    EXPECT_EQ(solid->GetKind(), kPholmControllerContraption);
    EXPECT_STREQ(solid->GetName(), "Crate");
    EXPECT_FALSE(solid->IsArmed());
    int answer = 7;
    solid->RequestBreak(&answer);
    EXPECT_EQ(solid->breakPending, 0);
    EXPECT_EQ(answer, 7);  // untouched
    // Not breakable: every body and joint in the world, every body moved.
    PholmWorld* w = NewWorld();
    w->AddController(solid);
    EXPECT_EQ(w->entityCount, 3);
    EXPECT_EQ(w->jointCount, 2);
    solid->SetMatrix(Pose(10.0f, 5.0f, 0.0f));
    EXPECT_NEAR(parts[2]->GetMatrix().m[3][0], 10.5f, 1e-5f);
    w->RemoveController(solid);
    EXPECT_EQ(w->entityCount, 0);
    delete solid;

    Contraption* crate = ContraptionTestCrate(true, parts);
    EXPECT_TRUE(crate->IsArmed());
    crate->RequestBreak(&answer);
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(crate->IsArmed());
    answer = 7;
    crate->RequestBreak(&answer);  // already pending
    EXPECT_EQ(answer, 7);
    delete crate;
}

TEST_F(ContraptionTest, BreakPlacesThePiecesWithBodyZerosSpeed) {
    RigidBody* parts[3];
    Contraption* crate = ContraptionTestCrate(true, parts);
    // Pieces hold their poses relative to body 0 and keep them through moves.
    EXPECT_NEAR(parts[1]->GetMatrix().m[3][0], -0.5f, 1e-6f);
    EXPECT_NEAR(parts[1]->GetMatrix().m[3][1], 0.0f, 1e-6f);
    crate->SetMatrix(Pose(3.0f, 8.0f, 0.0f));
    crate->SetMatrix(Pose(4.0f, 6.0f, 1.0f, 0, 0x4000, 0));  // a quarter turn about y
    EXPECT_NEAR(parts[1]->GetMatrix().m[3][1], 0.0f, 1e-6f);

    // Requested while in no world: carried out at the first step in one.
    crate->RequestBreak();
    PholmWorld* w = NewWorld();
    w->AddController(crate);
    EXPECT_EQ(w->entityCount, 1);  // body 0 alone
    EXPECT_EQ(w->jointCount, 0);
    parts[0]->dynamics->linearVelocity = {2.0f, 0.0f, -1.0f, 1.0f};
    const QoMtx whole = parts[0]->GetMatrix();
    w->Step(0.0f);
    EXPECT_EQ(crate->broken, 1);
    EXPECT_EQ(crate->breakPending, 0);
    EXPECT_EQ(parts[0]->world, nullptr);  // body 0 stays out
    EXPECT_EQ(parts[1]->world, w);
    EXPECT_EQ(w->entityCount, 2);
    EXPECT_EQ(w->jointCount, 1);
    // The piece's world pose is its relative pose under body 0's.
    PholmVec expected = PholmMtxPlace(P(-0.5f, 0.0f, 0.0f), whole);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR((&parts[1]->GetMatrix().m[3][0])[k], (&expected.x)[k], 1e-4f) << k;
    EXPECT_NEAR(parts[2]->dynamics->linearVelocity.x, 2.0f, 1e-5f);
    EXPECT_NEAR(parts[2]->dynamics->linearVelocity.z, -1.0f, 1e-5f);
    EXPECT_FALSE(crate->IsArmed());
    crate->RequestBreak();  // broken: nothing
    EXPECT_EQ(crate->breakPending, 0);
    w->RemoveController(crate);
    EXPECT_EQ(w->entityCount, 0);
    EXPECT_EQ(w->jointCount, 0);
    delete crate;
}

TEST_F(ContraptionTest, PiecesKeepTheirOwnSpeedWhenAsked) {
    RigidBody* parts[3];
    Contraption* crate = ContraptionTestCrate(true, parts);
    crate->ClearInheritVelocity();
    PholmWorld* w = NewWorld();
    w->AddController(crate);
    parts[0]->dynamics->linearVelocity = {2.0f, 0.0f, 0.0f, 1.0f};
    crate->RequestBreak();
    crate->Update(w, 0.0f);
    EXPECT_EQ(crate->broken, 1);
    EXPECT_EQ(parts[1]->dynamics->linearVelocity.x, 0.0f);
    w->RemoveController(crate);
    delete crate;
}
