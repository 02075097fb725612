// A walking character for the tests of the gait steps and the anim
// handlers: the jump tests' character and model with tiptoe, walk and run
// speeds 1, 2 and 6, the game's gait anims in its move slots and no player
// slot.
#pragma once

#include "game/characters/CharSight.h"
#include "game/characters/tests/charleap_fixture.h"

namespace chargait_test {

using namespace charleap_test;

enum : int16_t { kGWalk = 0, kGIdle = 1, kGRun = 3, kGTiptoe = 4 };

class CharGaitFixture : public CharLeapFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharLeapFixture::SetUp());
        data.walkSpeed = 2.0f;
        data.tiptoeSpeed = 1.0f;
        data.runSpeed = 6.0f;
        ch.moveAnims[kMoveAnimTiptoe] = kGTiptoe;
        ch.moveAnims[kMoveAnimWalk] = kGWalk;
        ch.moveAnims[kMoveAnimRun] = kGRun;
        ch.idleAnim = kGIdle;
        ch.heldGaitAnim = ch.heldIdleAnim = -1;
        ch.anim.currentAnim = kGIdle;
        ch.playerIndex = -1;
    }
    void TearDown() override {
        CharSight = CharSightState{};
        CharLeapFixture::TearDown();
    }
};

}  // namespace chargait_test
