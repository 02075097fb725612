// A climber in a small scene built in code: the jump tests' character (a
// player with a pad, run speed 4, gravity -20, a 1-unit body from y 0.2 to
// 1.2 above its feet, radius 0.3) at the origin facing +z, the climbing
// anims named, a physics world for the wall rays with box walls of chosen
// surfaces, and a scripted floor probe for the ledge tops.
#pragma once

#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/Climb.h"
#include "game/characters/ClimbSeams.h"
#include "game/characters/ClimbSparks.h"
#include "game/characters/tests/charleap_fixture.h"
#include "game/hud/tests/levelsplines_support.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/tests/fakeworld.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/pholmfactory.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

#include <cstring>
#include <vector>

namespace charleap_test {

// The game's table names the ledge anims; the others take free ids.
enum : int16_t {
    kLedgeIdle = 161,
    kLedgeLeft = 162,
    kLedgeRight = 163,
    kLedgeGrab = 240,
    kClimbIdle = 740,
    kClimbUp,
    kClimbDown,
    kHangIdle,
    kHangMove,
};
inline const struct {
    int16_t id;
    const char* name;
} kClimbNames[] = {
    {kClimbIdle, "climb_idle"}, {kClimbUp, "climb_up"},   {kClimbDown, "climb_down"},
    {kHangIdle, "hang_idle"},   {kHangMove, "hang_move"},
};

// Surface rows of the default table: 4 "climb" (climbable), 1 a plain one.
constexpr int32_t kClimbSurface = 4;
constexpr int32_t kPlainSurface = 1;

class ClimbFixture : public CharLeapFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharLeapFixture::SetUp());
        for (const auto& n : kClimbNames)
            names[size_t(n.id)] = n.name;
        PholmPool_ResetForTests();
        world = new PholmWorld(64);
        World_SetPhysicsWorld(world);
        WorldInfo_Current = &level;
        ch.radius = 0.3f;
        ch.collisionHeight = 1.0f;
        ch.entity = EntityNone();
        ch.ceilingHeight = kGameObjectNoGround;
        Place(0.0f, 0.0f, 0.0f);
    }
    void TearDown() override {
        for (RigidBody* wall : walls) {
            world->RemoveEntity(wall);
            delete wall;
        }
        delete world;
        World_SetPhysicsWorld(nullptr);
        PholmPool_ResetForTests();
        ClimbSeamsResetForTests();
        ClimbSparksResetForTests();
        LevelSplinesResetForTests();
        SurfaceTypesResetForTests();
        CharLeapFixture::TearDown();
    }

    // Feet at (x, y, z): centre 0.7 up, body from 0.2 to 1.2 above the feet.
    void Place(float x, float y, float z) {
        ch.pos = {x, y, z};
        ch.centre = {x, y + 0.7f, z};
        ch.boxMin = {x - 0.3f, y + 0.2f, z - 0.3f};
        ch.boxMax = {x + 0.3f, y + 1.2f, z + 0.3f};
        ch.topPoint = {x, y + 1.2f, z};
    }
    // A fixed box wall of the surface: x and z half sizes, y from 0 to top.
    RigidBody* Wall(float x, float z, float hx, float hz, float top, int32_t surface) {
        RigidBody* wall = PholmMakeBoxBody(0.0f, PholmVec{hx, top * 0.5f, hz, 0.0f});
        wall->SetPosition(PholmVec{x, top * 0.5f, z, 1.0f});
        wall->GetGeom()->SetUserByte(uint8_t(surface));
        world->AddEntity(wall);
        walls.push_back(wall);
        return wall;
    }
    // The wall in front of the character: its face at z 0.32, 2 high.
    void WallAhead(int32_t surface = kClimbSurface) {
        Wall(0.0f, 0.82f, 2.0f, 0.5f, 2.0f, surface);
    }
    // The contact the last physics step kept (null: none).
    void Contact(const QoVec* normal, const QoVec& point = {0.0f, 0.7f, 0.32f},
                 int32_t surface = kClimbSurface) {
        ch.contactValid = normal ? 1 : 0;
        if (!normal)
            return;
        const float words[6] = {normal->x, normal->y, normal->z, point.x, point.y, point.z};
        std::memcpy(ch.lastContact, words, sizeof words);
        ch.lastContact[6] = uint32_t(surface);
        ch.lastContact[7] = 1;
    }
    // A wall contact straight ahead with the normal's y.
    void WallContact(float ny, int32_t surface = kClimbSurface) {
        const float nz = -std::sqrt(1.0f - ny * ny);
        const QoVec n = {0.0f, ny, nz};
        Contact(&n, {0.0f, 0.7f, 0.32f}, surface);
    }
    // The stick pushed toward the world yaw (camera-less: pad angle = yaw).
    void Stick(uint16_t yaw, float mag = 1.0f) {
        pad.stickAngle = yaw;
        pad.stickMag = mag;
    }
    void Press(uint32_t buttons) { pad.pressed = buttons; }
    bool In(int32_t id) const { return InCtx(id); }

    PholmWorld* world = nullptr;
    std::vector<RigidBody*> walls;
    WorldInfo level{};
    LevelSplinesSupport splineSupport;
};

}  // namespace charleap_test
