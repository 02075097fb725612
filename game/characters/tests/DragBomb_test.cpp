// The rolling bombs: the wanted movement, the easing to rest, the roll by
// the distance travelled over the radius, and a doomed bomb's rumble and
// doom particles.
#include "game/characters/DragBomb.h"

#include "davade/qomath/qomtx.h"
#include "game/characters/tests/extras_fixture.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/transport/GizmoTube.h"

#include <cmath>

namespace {

class DragBombTest : public ExtrasFixture {
public:
    // The body's up axis as the drawing rebuilds the body from the angles.
    QoVec Up() const {
        // The order matters: lookYaw is passed as the first angle, heading2 as the second and
        // lookPitch as the third, whatever the names suggest. The casts read the 16-bit angles as
        // signed.
        const int angles[3] = {int16_t(ch.lookYaw), int16_t(ch.heading2), int16_t(ch.lookPitch)};
        QoMtx m;
        QoMtxSetRotXYZ(&m, angles);
        // Row 1 of the matrix is where the body's own y axis points, (0, 1, 0) while it is
        // upright.
        return {m.m[1][0], m.m[1][1], m.m[1][2]};
    }
};

// The rolled angle in radians is distance over radius. At speed 3 and radius 0.5 a frame turns the
// body by 6 x kExtrasDt, at radius 1.5 by 2 x kExtrasDt. The slanted velocity has the same speed,
// since 1.8 and 2.4 give a length of 3.
TEST_F(DragBombTest, TheBodyRollsForwardByTheDistanceOverItsRadius) {
    const struct {
        const char* what;
        QoVec velocity;
        float radius;
        int32_t frames;
    } cases[] = {
        {"along +z", {0.0f, 0.0f, 3.0f}, 0.5f, 1},
        {"along +x", {3.0f, 0.0f, 0.0f}, 0.5f, 1},
        {"along -z", {0.0f, 0.0f, -3.0f}, 0.5f, 1},
        {"slantwise", {1.8f, 0.0f, 2.4f}, 0.5f, 1},
        {"a bigger body", {0.0f, 0.0f, 3.0f}, 1.5f, 1},
        {"five frames, slantwise", {-1.8f, 0.0f, 2.4f}, 0.5f, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Run again so that each case starts from a fresh bomb.
        SetUp();
        // With any acceleration the bomb would ease toward its wanted speed of 0, and the distance
        // would no longer be speed times time.
        typeFixture.data.acceleration = 0.0f;  // the speed stays
        ch.radius = c.radius;
        ch.vel = c.velocity;
        ch.lookYaw = ch.heading2 = ch.lookPitch = 0;  // upright
        // Starts at something other than 0 so that the check at the end can see the control reset
        // it.
        ch.matrixMode = 2;
        for (int32_t i = 0; i < c.frames; ++i)
            DragBomb_Control(&ch);  // each frame rolls on from the last
        const float speed = std::sqrt(c.velocity.x * c.velocity.x + c.velocity.z * c.velocity.z);
        const float turned = speed * kExtrasDt * float(c.frames) / c.radius;
        // The top turns toward the way it rolls, about the level axis square to it.
        const QoVec up = Up();
        // For a roll by angle t the top leans by sin(t) along the direction of travel and keeps
        // cos(t) of its height; dividing by the speed leaves only the direction.
        EXPECT_NEAR(up.x, std::sin(turned) * c.velocity.x / speed, 2e-3f);
        EXPECT_NEAR(up.y, std::cos(turned), 2e-3f);
        EXPECT_NEAR(up.z, std::sin(turned) * c.velocity.z / speed, 2e-3f);
        EXPECT_EQ(ch.matrixMode, 0);
    }
}

// The roll divides by the radius, so 0 needs its own way out. The start angles are not 0, so a
// body put back upright would fail as well.
TEST_F(DragBombTest, ABodyWithoutARadiusDoesNotRoll) {
    ch.radius = 0.0f;
    ch.vel = {0.0f, 0.0f, 3.0f};
    ch.lookYaw = ch.heading2 = ch.lookPitch = 1230;
    DragBomb_Control(&ch);
    EXPECT_NEAR(ch.lookYaw, 1230, 2);
    EXPECT_NEAR(ch.heading2, 1230, 2);
    EXPECT_NEAR(ch.lookPitch, 1230, 2);
}

TEST_F(DragBombTest, ItWantsNoMovementButATubesLiftAndEasesToRest) {
    typeFixture.data.acceleration = 6.0f;
    // A tube of the kind (its index set for the test) that carries walkers,
    // and one that takes gliders only.
    GizKind_Tube = 4;
    GizmoTube tube, glidersOnly;
    for (GizmoTube* t : {&tube, &glidersOnly}) {
        // The kind index must equal GizKind_Tube for the object in ctxObject to count as a tube.
        t->kindIndex = 4;
        t->classFlag = 1;
    }
    glidersOnly.tubeFlags = kTubeGlidersOnly;
    const struct {
        const char* what;
        bool inTube;
        void* carrier;
        float lift;
    } cases[] = {
        {"on the ground", false, nullptr, 0.0f},
        {"in a tube", true, &tube, 1.25f},
        {"in \"Tube\" without its tube", true, nullptr, 0.0f},
        {"in a tube that carries no walkers", true, &glidersOnly, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ch.ctx.contextId = int16_t(c.inTube ? CharContextId_Tube : -1);
        ch.ctx.ctxObject = c.carrier;
        ch.vel = {3.0f, 1.0f, -3.0f};
        ch.wantedVel = {5.0f, 5.0f, 5.0f};
        // Two bits go in: the impulse bit must be cleared and the unrelated bit 0x1 must survive.
        ch.followFlags = kCharFollowImpulseTaken | 0x1;
        DragBomb_Control(&ch);
        EXPECT_EQ(ch.wantedVel.x, 0.0f);
        EXPECT_EQ(ch.wantedVel.y, c.lift);
        EXPECT_EQ(ch.wantedVel.z, 0.0f);
        EXPECT_EQ(ch.followFlags, 0x1u);
        // A frame closes 6 x kExtrasDt of the gap between the speed and the wanted 0, from either
        // sign.
        EXPECT_FLOAT_EQ(ch.vel.x, 3.0f - 3.0f * 6.0f * kExtrasDt);
        // The vertical speed is not eased, not even in the tube case, where the wanted y is 1.25.
        EXPECT_FLOAT_EQ(ch.vel.y, 1.0f);
        EXPECT_FLOAT_EQ(ch.vel.z, -3.0f + 3.0f * 6.0f * kExtrasDt);
    }
    DragBomb_Control(nullptr);
    // The tubes are locals of this test, so the character must not keep a pointer to one.
    ch.ctx.ctxObject = nullptr;
    // The kind index is a global that outlives this test.
    GizKind_Tube = -1;
}

TEST_F(DragBombTest, ABombAboutToBlowRumblesAndGivesOffTheLevelsDoomParticles) {
    constexpr int32_t kDoom = 17;
    const struct {
        const char* what;
        int8_t mode;
        int32_t particles;
        bool shakes;
        bool emits;
    } cases[] = {
        {"doomed, about to blow", 2, kDoom, true, true},
        {"doomed, no doom particles", 2, -1, true, false},
        {"doomed otherwise", 1, kDoom, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ch.charFlags |= kCharFlagPlayerControlled;
        pad.pad = 1;
        ch.centre = {1.0f, 2.0f, 3.0f};
        // Differs from the centre's y of 2, so the checks below show that the particles take x and
        // z from the centre but their height from here.
        ch.floatTargetHeight = 9.0f;
        Enter(CharContextId_Doomed);
        ch.ctx.ctxKind = c.mode;
        // A type of -1 means the level has no doom particles; the rumble must come all the same.
        Level_DoomParticleType = c.particles;
        DragBomb_Control(&ch);
        EXPECT_EQ(Rumble_Record.padCalls, c.shakes ? 1 : 0);
        if (c.shakes) {
            EXPECT_EQ(Rumble_Record.pad, Player_RumblePad(1));
            // The strength is checked as a range, from 0 to 0.5, not as one value.
            EXPECT_GE(Rumble_Record.strength, 0.0f);
            EXPECT_LE(Rumble_Record.strength, 0.5f);
        }
        EXPECT_EQ(Emitter_LastCall.calls, c.emits ? 1 : 0);
        if (c.emits) {
            EXPECT_EQ(Emitter_LastCall.type, kDoom);
            EXPECT_EQ(Emitter_LastCall.position[0], 1.0f);
            EXPECT_EQ(Emitter_LastCall.position[1], 9.0f);
            EXPECT_EQ(Emitter_LastCall.position[2], 3.0f);
        }
    }
}

}  // namespace
