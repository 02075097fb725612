// A small physics scene for the movement step: a static floor whose top is
// y = 0 in a physics world, and characters of the placement fixture's type
// (radius 0.5, height 1.6) with capsule bodies standing on it. Probes go to
// whatever query backend the user installs (none: no ground is found;
// CharMotionFloorBackend below knows the floor).
#pragma once

#include "davade/qo3d/qoscene.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/CharMotion.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charplacement_fixture.h"
#include "game/flow/gameflow.h"
#include "physics/collision/boxgeom.h"
#include "physics/dynamics/character.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

struct CharMotionScene {
    static constexpr int32_t kChars = 128;

    explicit CharMotionScene(int32_t maxEntities = 512) {
        PholmPool_ResetForTests();
        world = new PholmWorld(maxEntities);
        floor = new RigidBody(nullptr, new BoxGeom({50.0f, 0.5f, 50.0f, 0.0f}));
        QoMtx m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, -0.5f, 0, 1}}};
        floor->SetMatrix(m);
        world->AddEntity(floor);
        World_SetPhysicsWorld(world);
        chars = new GameObject[kChars]();
        pads = new PadInput[kChars]();
    }
    ~CharMotionScene() {
        for (int32_t i = 0; i < kChars; ++i)
            Char_DestroyBody(&chars[i]);
        delete[] chars;
        delete[] pads;
        World_SetPhysicsWorld(nullptr);
        delete world;
        delete floor;
        PholmPool_ResetForTests();
    }
    CharMotionScene(const CharMotionScene&) = delete;
    CharMotionScene& operator=(const CharMotionScene&) = delete;

    // A computer character standing at (x, 0, z) with a body in the world
    // (or none), ready to rest: on ground, no links, the rest bit allowed.
    GameObject* Add(float x, float z, bool withBody = true) {
        GameObject* c = &chars[count];
        c->index = count;
        c->charFlags = kCharFlagInUse | kCharFlagActive;
        type.Apply(c);
        c->ctx.contextId = -1;
        c->input = &pads[count];
        c->standBody = c->groundBody = -1;
        c->layerKind = 0xFF;
        c->layerHeight = c->groundY = c->safeGroundHeight = kGameObjectNoGround;
        c->moveFlags3 = kMoveFlags3MayRest;
        c->drawnLastFrame = 1;
        c->health = 4;
        ++count;
        if (withBody) {
            c->body = CharBody_Alloc();
            c->body->SetCapsuleShape(0.3f, 0.5f);
            world->AddEntity(c->body);
        }
        const QoVec p = {x, 0.0f, z};
        Char_SetPosition(c, &p);
        c->prevPos = c->moveStartPos = p;
        Char_UpdateCentre(c);
        return c;
    }

    PholmWorld* world = nullptr;
    RigidBody* floor = nullptr;
    CharPlacementTypeFixture type;
    GameObject* chars = nullptr;
    PadInput* pads = nullptr;
    int32_t count = 0;
};

// The floor of the scene (top y = 0 everywhere) for the world query's probes,
// installed while it lives: a probe from a point at or above y = 0 within its
// down range finds the floor (surface 0, slot 1 at y = 0); any other finds
// nothing. The physics world itself takes the bodies in and out.
struct CharMotionFloorBackend final : WorldQueryBackend {
    CharMotionFloorBackend() { World_SetQueryBackend(this); }
    ~CharMotionFloorBackend() { World_SetQueryBackend(nullptr); }
    CharMotionFloorBackend(const CharMotionFloorBackend&) = delete;
    CharMotionFloorBackend& operator=(const CharMotionFloorBackend&) = delete;

    QoScene* CollisionScene() override { return &collision; }
    float ProbeFloorCeiling(const QoVec* p, float, float downRange, float, int32_t, int32_t,
                            int32_t) override {
        found = p->y >= 0.0f && p->y <= downRange;
        return found ? 0.0f : kNoGroundHeight;
    }
    int32_t FloorSurface() override { return found ? 0 : -1; }
    float ProbeSlotHeight(int32_t slot) override {
        return slot == 1 && found ? 0.0f : kNoGroundHeight;
    }
    void SetEntityInWorld(Entity*, int32_t) override {}

    QoScene collision = {};
    bool found = false;
};
