#include "physics/dynamics/ragdoll.h"

#include "physics/dynamics/balljoint.h"
#include "physics/dynamics/gluejoint.h"
#include "physics/dynamics/tests/world_support.h"

#include <cmath>
#include <vector>

namespace {

// A model of three bones: pelvis at the origin, spine one unit above it,
// head one unit above that (the head has no body).
const char* const kRagDollTestNames[] = {"Pelvis", "Spine", "Head"};
const uint8_t kRagDollTestParents[] = {255, 0, 1};
const QoMtx kRagDollTestLocals[] = {Pose(0.0f, 0.0f, 0.0f), Pose(0.0f, 1.0f, 0.0f),
                                    Pose(0.0f, 1.0f, 0.0f)};
const PholmRagDollModel kRagDollTestModel = {3, kRagDollTestNames, kRagDollTestParents,
                                             kRagDollTestLocals};

struct RagDollTest : WorldTest {
    // Bodies at their bones' bind pose, offset by (0, 0.1, 0) from each bone.
    PholmRagDoll* Make(const std::vector<const char*>& names = {"Pelvis", "Spine"}) {
        auto* doll = new PholmRagDoll;
        for (size_t i = 0; i < names.size(); ++i) {
            RigidBody* body = MakeBox(1.0f, {0.2f, 0.4f, 0.2f, 0.0f}, Pose(0.0f, float(i) + 0.1f, 0.0f));
            body->SetName(names[i]);
            doll->AddBody(body);
        }
        if (names.size() >= 2) {
            auto* joint = new BallJoint(doll->bodies.items[0], doll->bodies.items[1]);
            joint->SetAnchor(P(0.0f, 0.6f, 0.0f));
            joint->bodiesCollide = 0;
            doll->AddJoint(joint);
        }
        return doll;
    }
    QoMtx scratch[kPholmRagDollBoneSlots];
};

// A get-up pose: the spine turned a quarter about z relative to the pelvis.
void RagDollTestSampler(const void* animation, float, const PholmRagDollModel*, PholmAnimKey* keys) {
    const float s = std::sqrt(0.5f);
    keys[1].translation = {0.0f, 1.0f, 0.0f, 1.0f};
    if (animation == reinterpret_cast<const void*>(2))  // lying on its face
        keys[0].rotation = {s, 0.0f, 0.0f, s};
    else
        keys[1].rotation = {0.0f, 0.0f, s, s};
}

}  // namespace

TEST_F(RagDollTest, BodiesBecomeRagDollBodiesAndBindByName) {
    PholmRagDoll* doll = Make();
    RigidBody* pelvis = static_cast<RigidBody*>(doll->bodies.items[0]);
    EXPECT_EQ(doll->GetKind(), kPholmControllerRagDoll);
    EXPECT_EQ(doll->GetBodyCount(), 0);  // the base answer
    EXPECT_EQ(doll->GetBody(1), doll->bodies.items[1]);
    EXPECT_EQ(doll->GetBody(2), nullptr);
    EXPECT_EQ(doll->GetBody(-1), nullptr);
    EXPECT_STREQ(doll->GetName(), "Pelvis");
    EXPECT_EQ(pelvis->geom->category, 0x8000);
    EXPECT_TRUE(pelvis->geom->flags & kPholmGeomCharacter);
    EXPECT_EQ(pelvis->GetGroup(), 15);
    EXPECT_EQ(pelvis->dynamics->flags & 0x07, 0x05);
    EXPECT_EQ(pelvis->ownerController, doll);
    EXPECT_EQ(doll->FindBodyByName("spine"), doll->bodies.items[1]);
    EXPECT_EQ(doll->FindBodyByName("Tail"), nullptr);

    ASSERT_TRUE(doll->BindToModel(&kRagDollTestModel, scratch));
    EXPECT_EQ(doll->rootBody, 0);
    EXPECT_EQ(doll->boneMap[0], 0);
    EXPECT_EQ(doll->boneMap[1], 1);
    EXPECT_EQ(doll->boneMap[2], kPholmRagDollNoBone);
    EXPECT_EQ(doll->FindBoneOfBody(doll->bodies.items[1]), 1);
    EXPECT_EQ(doll->FindBoneOfBody(nullptr), -1);
    // The root bone's world matrix: the pelvis body less its offset.
    QoMtx m = Pose(9.0f, 9.0f, 9.0f);
    doll->GetMatrix(&m);
    EXPECT_NEAR(m.m[3][1], 0.0f, 1e-6f);
    // The physical pose in the character's frame: bones at their bodies,
    // the head on the spine.
    QoMtx out[kPholmRagDollBoneSlots];
    doll->GetBoneMatrices(out, nullptr);
    EXPECT_NEAR(out[2].m[3][1], 2.0f, 1e-6f);
    EXPECT_EQ(out[255].m[3][3], 1.0f);
    PholmVec lo, hi;
    doll->GetBounds(&lo, &hi);
    EXPECT_NEAR(lo.y, -0.3f, 0.05f);
    EXPECT_NEAR(hi.y, 1.5f, 0.05f);
    delete doll;

    // A body whose name matches no bone fails the binding; the matches found
    // before it stay.
    doll = Make({"Pelvis", "Tail", "Spine"});
    EXPECT_FALSE(doll->BindToModel(&kRagDollTestModel, scratch));
    EXPECT_EQ(doll->boneMap[0], 0);
    EXPECT_EQ(doll->boneMap[1], kPholmRagDollNoBone);
    doll->GetBoneMatrices(out, nullptr);  // bodies past the failure are not used
    doll->SetPose(kRagDollTestLocals, nullptr);
    delete doll;
}

TEST_F(RagDollTest, DrivePoseClampsTheStepTowardsTheBone) {
    const float gain = 30.0f;
    struct Case {
        float offset, speed;
        bool placed;
    } cases[] = {{2.5f, 0.0f, true}, {1.0f, 0.3f * gain, false}, {0.2f, 0.2f * gain, false}};
    for (const Case& c : cases) {
        PholmRagDoll* doll = Make({"Pelvis"});
        ASSERT_TRUE(doll->BindToModel(&kRagDollTestModel, scratch));
        doll->SetKinematic(true);
        RigidBody* body = static_cast<RigidBody*>(doll->bodies.items[0]);
        body->SetMatrix(Pose(c.offset, 0.1f, 0.0f));
        QoMtx bones[kPholmRagDollBoneSlots];
        bones[0] = Pose(0.0f, 0.0f, 0.0f);
        const QoMtx root = Pose(0.0f, 0.0f, 0.0f);
        doll->DrivePose(bones, &root, gain);
        EXPECT_NEAR(-body->dynamics->linearVelocity.x, c.speed, 1e-4f) << c.offset;
        EXPECT_NEAR(body->GetMatrix().m[3][0], c.placed ? 0.0f : c.offset, 1e-6f) << c.offset;
        EXPECT_NEAR(body->dynamics->angularVelocity.y, 0.0f, 1e-6f);
        delete doll;
    }
    // A quarter turn to make up gives an angular velocity about the turn's axis.
    PholmRagDoll* doll = Make({"Pelvis"});
    ASSERT_TRUE(doll->BindToModel(&kRagDollTestModel, scratch));
    doll->SetKinematic(true);
    QoMtx bones[kPholmRagDollBoneSlots];
    bones[0] = Pose(0.0f, 0.0f, 0.0f, 0, 0x4000, 0);
    doll->DrivePose(bones, nullptr, gain);
    const PholmVec w = static_cast<RigidBody*>(doll->bodies.items[0])->dynamics->angularVelocity;
    EXPECT_GT(std::fabs(w.y), 1.0f);
    EXPECT_NEAR(w.x, 0.0f, 1e-4f);
    // Dynamic bodies are not driven.
    doll->SetKinematic(false);
    EXPECT_FALSE(doll->IsKinematic());
    doll->DrivePose(bones, nullptr, gain);
    EXPECT_EQ(static_cast<RigidBody*>(doll->bodies.items[0])->dynamics->angularVelocity.y, 0.0f);
    delete doll;
}

TEST_F(RagDollTest, BlendPoseWeightsAndKinematicBodies) {
    PholmRagDoll* doll = Make();
    ASSERT_TRUE(doll->BindToModel(&kRagDollTestModel, scratch));
    // The spine body has fallen over to the side, one unit along x.
    doll->bodies.items[1]->SetMatrix(Pose(1.0f, 0.1f, 0.0f, 0, 0, 0x4000));
    PholmAnimKey keys[kPholmRagDollBoneSlots] = {};
    for (PholmAnimKey& k : keys)
        k = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    keys[1].translation.y = keys[2].translation.y = 1.0f;
    const QoMtx root = Pose(0.0f, 0.0f, 0.0f);
    QoMtx out[kPholmRagDollBoneSlots];
    struct Case {
        float weight;
        bool kinematic;
        float spineX, spineY;
    } cases[] = {{0.0f, false, 0.0f, 1.0f}, {1.0f, false, 1.1f, 0.1f}, {1.0f, true, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        doll->SetKinematic(c.kinematic);
        doll->BlendPose(out, keys, &root, c.weight);
        EXPECT_NEAR(out[1].m[3][0], c.spineX, 1e-5f) << c.weight << c.kinematic;
        EXPECT_NEAR(out[1].m[3][1], c.spineY, 1e-5f);
        EXPECT_NEAR(out[0].m[3][1], 0.0f, 1e-5f);
    }
    // At weight 1 the head builds on the blended (turned) spine.
    doll->SetKinematic(false);
    doll->BlendPose(out, keys, &root, 1.0f);
    EXPECT_NEAR(std::fabs(out[2].m[3][0] - out[1].m[3][0]), 1.0f, 1e-5f);
    // Keys move towards the given matrices only for dynamic bodies' bones.
    QoMtx bones[kPholmRagDollBoneSlots];
    doll->GetBoneMatrices(bones, nullptr);
    PholmAnimKey moved[kPholmRagDollBoneSlots];
    std::copy(keys, keys + kPholmRagDollBoneSlots, moved);
    doll->BlendKeys(moved, bones, &root, 1.0f);
    EXPECT_NEAR(moved[1].translation.x, 1.1f, 1e-5f);
    EXPECT_EQ(moved[2].translation.y, 1.0f);  // no body: untouched
    delete doll;
}

TEST_F(RagDollTest, WorldGetUpJointsAndChoosingAGetUp) {
    PholmAnimSampler previous = PholmRagDoll_SetAnimSampler(RagDollTestSampler);
    PholmRagDoll* doll = Make();
    ASSERT_TRUE(doll->BindToModel(&kRagDollTestModel, scratch));
    EXPECT_EQ(doll->StartGetUp(nullptr, 0.0f), 0);
    // In no world: get-up joints are made but not added; removing them
    // outside a world leaves them.
    EXPECT_EQ(doll->StartGetUp(reinterpret_cast<const void*>(1), 0.5f), 1);
    ASSERT_EQ(doll->getUpJoints.count, 1);
    doll->RemoveGetUpJoints();
    EXPECT_EQ(doll->getUpJoints.count, 1);
    auto* glue = static_cast<GlueJoint*>(doll->getUpJoints.items[0]);
    EXPECT_NEAR(std::fabs(glue->orientationA.z), std::sqrt(0.5f), 1e-5f);
    EXPECT_EQ(glue->bodiesCollide, 1);
    EXPECT_EQ(glue->linearLimit, 0.0f);  // angles only

    PholmWorld* w = NewWorld();
    w->AddController(doll);
    EXPECT_EQ(doll->world, w);
    EXPECT_EQ(w->entityCount, 2);
    EXPECT_EQ(w->jointCount, 1);
    EXPECT_GE(w->FindIgnoredPair(doll->bodies.items[0], doll->bodies.items[1]), 0);
    EXPECT_EQ(doll->StartGetUp(reinterpret_cast<const void*>(1), 0.5f), 1);
    EXPECT_EQ(w->jointCount, 2);
    for (int i = 0; i < 5; ++i)
        w->Step(1.0f / 30.0f);
    // The limbs stay apart: the glue holds their angles, not their origins.
    const PholmVec gap = PholmVecSub3(PholmMtxOrigin(doll->bodies.items[1]->GetMatrix()),
                                      PholmMtxOrigin(doll->bodies.items[0]->GetMatrix()));
    EXPECT_GT(PholmVecDot3(gap, gap), 0.5f);
    doll->RemoveGetUpJoints();
    EXPECT_EQ(doll->getUpJoints.count, 0);
    EXPECT_EQ(w->jointCount, 1);
    doll->StartGetUp(reinterpret_cast<const void*>(1), 0.5f);
    // Removal takes everything out, get-up joints included.
    w->RemoveController(doll);
    EXPECT_EQ(w->entityCount, 0);
    EXPECT_EQ(w->jointCount, 0);
    EXPECT_EQ(doll->world, nullptr);

    // The pelvis lies on its face: the face-down candidate wins.
    doll->bodies.items[0]->SetMatrix(Pose(0.0f, 0.1f, 0.0f, 0x4000, 0, 0));
    const void* candidates[] = {reinterpret_cast<const void*>(1), reinterpret_cast<const void*>(2)};
    EXPECT_EQ(doll->ChooseGetUp(candidates, 1, Pose(0.0f, 0.0f, 0.0f)), 0);
    EXPECT_EQ(doll->ChooseGetUp(candidates, 2, Pose(0.0f, 0.0f, 0.0f)), 1);
    EXPECT_EQ(doll->ChooseGetUp(candidates, 0, Pose(0.0f, 0.0f, 0.0f)), 0);

    EXPECT_FALSE(doll->AllAsleep());
    doll->SetLinearVelocity(P(0.0f, 3.0f, 0.0f));
    EXPECT_EQ(static_cast<RigidBody*>(doll->bodies.items[1])->dynamics->linearVelocity.y, 3.0f);
    delete doll;
    PholmRagDoll_SetAnimSampler(previous);
}
