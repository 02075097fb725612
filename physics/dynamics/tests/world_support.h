// Shared by the broad-phase, pair, world and step tests: the body fixture
// with the world's library-wide state reset, static floors and box bodies,
// and an entity that counts its step hooks.
#pragma once

#include "physics/collision/boxgeom.h"
#include "physics/dynamics/contactjoint.h"
#include "physics/dynamics/entitypair.h"
#include "physics/dynamics/pholmbroadphase.h"
#include "physics/dynamics/pholmisland.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/tests/dynamics_support.h"

#include <algorithm>
#include <memory>
#include <vector>

// Floors and boxes are of stone (friction 0.5).
constexpr int8_t kWorldTestStone = 5;

struct WorldTest : Bodies {
    void TearDown() override {
        // Worlds first: they refer to the entities (and a test's callback
        // object is gone by now).
        PholmWorld::SetCallBacks(nullptr);
        worlds.clear();
        for (Entity* e : owned)
            delete e;
        owned.clear();
        Bodies::TearDown();
    }
    struct WorldDeleter {
        void operator()(PholmWorld* w) const { delete w; }
    };
    PholmWorld* NewWorld(int maxEntities = 1280) {
        worlds.emplace_back(new PholmWorld(maxEntities));
        return worlds.back().get();
    }
    // Entities deleted at tear-down (after the worlds).
    template <class T>
    T* Own(T* e) {
        owned.push_back(e);
        return e;
    }
    // A static box body (no dynamics record) of the given half sizes.
    RigidBody* StaticBox(const PholmVec& half, const QoMtx& at) {
        auto* body = Own(new RigidBody(nullptr, new BoxGeom(half)));
        body->geom->SetMaterial(kWorldTestStone);
        body->SetMatrix(at);
        return body;
    }
    // The floor: a static slab whose top is y = 0.
    RigidBody* Floor(float half = 2.0f) {
        return StaticBox({half, 0.5f, half, 0.0f}, Pose(0.0f, -0.5f, 0.0f));
    }
    RigidBody* UnitBox(const QoMtx& at, float mass = 1.0f) {
        RigidBody* body = Own(MakeBox(mass, {0.5f, 0.5f, 0.5f, 0.0f}, at));
        body->geom->SetMaterial(kWorldTestStone);
        return body;
    }

    std::vector<std::unique_ptr<PholmWorld, WorldDeleter>> worlds;
    std::vector<Entity*> owned;
};

// The deepest contact joint of the world's body pairs; -1 without any.
inline float DeepestContact(const PholmWorld* w) {
    float deepest = -1.0f;
    for (const PholmIsland* i = w->islands; i; i = i->next)
        for (const EntityPair* p = i->pairs; p; p = p->next) {
            if (p->pairKind != kPholmPairBody)
                continue;
            for (const Joint* j = static_cast<const BodyPair*>(p)->contacts; j; j = j->next)
                deepest = std::max(deepest, static_cast<const ContactJoint*>(j)->depth);
        }
    return deepest;
}

// An entity whose step hooks count their calls and the time they got. By
// default of no kind the world knows, so that it never gets a pair.
struct CountingEntity : Entity {
    explicit CountingEntity(uint8_t kindByte = 0) : Entity(kindByte) {}
    void BeginStep(float dt) override {
        ++begins;
        lastDt = dt;
    }
    void EndStep(float) override { ++ends; }
    int begins = 0;
    int ends = 0;
    float lastDt = 0.0f;
};
