/*
 * Builds and tears down a whip test level on top of a TickKit. The kit member is complete before
 * the constructor body runs, and it outlives the destructor body. The body clears the globals
 * first and then points them at this level's worlds; the helpers put characters and walls into it.
 */
#include "game/characters/tests/whipkit.h"

#include "game/characters/AimMarkerSeams.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/WhipTether.h"
#include "game/characters/gameobject.h"
#include "game/flow/AimRuleSeams.h"
#include "game/flow/gameflow.h"
#include "game/frontend/ExtrasSeams.h"
#include "game/gizmokinds/WhipUseSeams.h"
#include "game/levels/GameConfig.h"
#include "game/levels/LevelPhysics.h"

#include "davade/qo3d/qoirradiance.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "physics/dynamics/pholmfactory.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

namespace {

void WhipKitReset() {
    Tether_FreeAll();
    AimMarkerSeamsResetForTests();
    WhipGizmoSearchResetForTests();
    QoRndrInstanceSampler()->modifier = nullptr;
    AimRuleSeamsResetForTests();
    CharAction_Switches.capability = 0;
    GameRules = GameRulesRecord{};
    ExtrasTable = ExtrasTableState{};
    WorldInfo_PhysicsWorldAnswer = nullptr;
    World_SetPhysicsWorld(nullptr);
    WorldInfo_Current = nullptr;
}

}  // namespace

// The reset has to come first: it nulls WorldInfo_Current and both physics world links, which the
// lines after it set.
WhipKit::WhipKit() {
    WhipKitReset();
    PholmPool_ResetForTests();
    world = new PholmWorld(64);
    WorldInfo_PhysicsWorldAnswer = world;
    World_SetPhysicsWorld(world);
    WorldInfo_Current = &kit.world;
    kit.data.handLocators[0] = kit.data.handLocators[1] = 255;
    kit.data.whipTexture = 5;
    kit.data.flagWords[1] |= kCharTypeHasWhip;
    GameFrameTime = TickKit::kDt;
}

// Tethers go while their world still exists, and each wall leaves the world before it is deleted,
// so the world holds no dangling body.
WhipKit::~WhipKit() {
    Tether_FreeAll();
    for (RigidBody* wall : walls) {
        world->RemoveEntity(wall);
        delete wall;
    }
    delete world;
    WhipKitReset();
    PholmPool_ResetForTests();
}

void WhipKit::Place(GameObject* c, float x, float z) {
    c->pos = {x, 0.0f, z};
    c->centre = {x, 0.5f, z};
    // Identity wipes the translation row, so the hand position is written after it.
    QoMtxSetIdentity(&c->world);
    c->world.m[3][0] = x;
    c->world.m[3][1] = 1.0f;
    c->world.m[3][2] = z;
}

GameObject* WhipKit::Whipper(float x, float z) {
    GameObject* c = kit.Party(0, 0, true);
    Place(c, x, z);
    return c;
}

GameObject* WhipKit::Creature(int32_t index, float x, float z) {
    GameObject* c = kit.Creature(index, x, z);
    Place(c, x, z);
    return c;
}

// The half height is 2 around y = 1, so a wall spans y from -1 to 3. The kit owns the body and
// deletes it in its destructor.
RigidBody* WhipKit::Wall(float x, float z, float hx, float hz) {
    RigidBody* wall = PholmMakeBoxBody(0.0f, PholmVec{hx, 2.0f, hz, 0.0f});
    wall->SetPosition(PholmVec{x, 1.0f, z, 1.0f});
    world->AddEntity(wall);
    walls.push_back(wall);
    return wall;
}

void WhipKit::Link(GameObject* whipper, GameObject* tied) {
    whipper->tetherFlags = 0;
    tied->tetherFlags = 0;
    Tether_Link(whipper, tied);
}
