// The rag dolls' animation sampler of the character system: bones take the
// animation's pose at the time asked, so a rag doll follows the animation.
#include "dovidaz/charsys/CharInst.h"

#include "davade/qo3d/tests/anim_fixture.h"
#include "physics/dynamics/ragdoll.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using anim_test::AnimWriter;
using anim_test::Const;
using anim_test::Floats;

using CharSysRagDollFeedTest = anim_test::AnimTest;

// Two joints over 8 frames: the first moves along x (frame f at f - 1), the
// second turns about y.
std::vector<uint8_t> CharSysRagDollFeedTest_anim() {
    AnimWriter w;
    w.frames = 8;
    w.span = 8;
    const std::vector<float> ramp = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const std::vector<float> turn = {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1, 1};
    w.joints = {
        anim_test::Joint{kQoAnimMaskTrans,
              {Floats(ramp), Const(14), Const(14), Const(14), Const(14), Const(14), Const(15),
               Const(15), Const(15)}},
        anim_test::Joint{kQoAnimMaskRot,
              {Const(14), Const(14), Const(14), Const(14), Floats(turn), Const(14), Const(15),
               Const(15), Const(15)}},
    };
    return w.Build();
}

TEST_F(CharSysRagDollFeedTest, BonesTakeTheAnimationsPoseAtEachTime) {
    const std::vector<uint8_t> anim = CharSysRagDollFeedTest_anim();
    const char* names[3] = {"Pelvis", "Spine", "Head"};
    const uint8_t parents[3] = {255, 0, 1};
    QoMtx locals[3];
    for (QoMtx& m : locals)
        QoMtxSetIdentity(&m);
    const PholmRagDollModel model = {3, names, parents, locals};

    const PholmAnimSampler previous = PholmRagDoll_SetAnimSampler(CharSys_RagDollAnimSampler);
    const PholmAnimSampler sampler = PholmRagDoll_SetAnimSampler(previous);
    ASSERT_EQ(sampler, &CharSys_RagDollAnimSampler);
    PholmAnimKey early[kPholmRagDollBoneSlots], late[kPholmRagDollBoneSlots];
    sampler(anim.data(), 2.0f, &model, early);
    sampler(anim.data(), 5.0f, &model, late);
    EXPECT_FLOAT_EQ(early[0].translation.x, 1.0f);
    EXPECT_FLOAT_EQ(late[0].translation.x, 4.0f);
    // The turning joint's rotation moves; a bone the animation lacks rests.
    EXPECT_GT(std::fabs(early[1].rotation.y - late[1].rotation.y), 0.05f);
    EXPECT_NEAR(late[1].rotation.x * late[1].rotation.x + late[1].rotation.y * late[1].rotation.y +
                    late[1].rotation.z * late[1].rotation.z +
                    late[1].rotation.w * late[1].rotation.w,
                1.0f, 1e-4f);
    EXPECT_EQ(late[2].rotation.w, 1.0f);
    EXPECT_EQ(late[2].translation.x, 0.0f);
}

}  // namespace
