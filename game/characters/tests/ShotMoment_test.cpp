// The moment a started shot fires: on the shoot animation's first key frame,
// or a few frames in when the animation has none, and only once.
#include "game/characters/tests/charshot_fixture.h"

#include "game/gameplay/BoltType.h"
#include "game/gameplay/Bolts.h"
#include "game/gameplay/CharShoot.h"
#include "game/progress/GameplayLookups.h"

#include <gtest/gtest.h>

namespace charfight_test {
namespace {

constexpr int16_t kShotMomentAnim = 2;

class ShotMomentTest : public CharShotFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharShotFixture::SetUp());
        Give({kShotMomentAnim});
    }
    // One frame of the shoot animation, from `frame` to the next, and the
    // shot's step.
    int32_t Step(GameObject& c, float frame) {
        c.anim.previousFrame = frame;
        c.anim.frame = frame + 1.0f;
        return Character_UpdateShot(&c);
    }
};

TEST_F(ShotMomentTest, AStartedShotFiresOnItsKeyFrameOrAfterThreeFramesAndOnce) {
    const struct {
        const char* what;
        uint8_t keyFrame;
        int32_t count;
        int32_t firingStep;  // the step on which the bolt leaves (steps from frame 1)
    } cases[] = {
        {"on the key frame", 5, 1, 4},
        {"without a key frame", 0, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BoltsResetForTests();
        SetStrikeFrame(kShotMomentAnim, c.keyFrame);
        GameObject& shooter = PlacePlayer(0, 0, 0.0f, 0.0f);
        Character_StartShot(&shooter, kShotMomentAnim);
        ASSERT_TRUE(In(shooter, CharContextId_Shoot));
        EXPECT_EQ(shooter.shotCount, c.count);
        shooter.anim.currentAnim = kShotMomentAnim;
        int32_t firedAt = -1;
        for (int32_t step = 0; step < 8; ++step)
            if (Step(shooter, 1.0f + float(step)) && firedAt < 0)
                firedAt = step;
        EXPECT_EQ(firedAt, c.firingStep);
        EXPECT_EQ(Bolts_Counts.fired, 1) << "once";
        EXPECT_EQ(Bolt_Pool[0].owner, &shooter);
    }
    // A shot fired at once by its starter is spent: the step fires nothing.
    BoltsResetForTests();
    GameObject& ai = Place(1, 2.0f, 0.0f);
    ASSERT_EQ(Character_TryShoot(&ai, 1, 0, 0.0f), 1);
    ASSERT_EQ(Character_FireBolt(&ai, ai.shotBoltType, 0), 1);
    for (int32_t step = 0; step < 4; ++step)
        EXPECT_EQ(Character_UpdateShot(&ai), 0);
    EXPECT_EQ(Bolts_Counts.fired, 1);
}

}  // namespace
}  // namespace charfight_test
