// Entity: the base of every object that a physics world simulates or
// collides. Its fields and their construction values; the operations come
// with the bodies.
#pragma once

#include "physics/collision/pholmlistnode.h"

#include "davade/qomath/qotypes.h"

#include <cstdint>

class Geom;
class PholmWorld;
class PholmIsland;
class Controller;
struct PholmBroadPhaseProxy;

// Kind byte: one bit per kind, so that masks can select several.
enum : uint8_t {
    kPholmEntityRigidBody = 0x01,
    kPholmEntityCharacter = 0x02,
    kPholmEntityWater = 0x04,
    kPholmEntityCloth = 0x08,
};

// Layer byte: collision group in bits 0-3, motion kind in bits 5-6, bit 7
// for islands solved in two half steps.
enum : uint8_t {
    kPholmLayerGroupMask = 0x0F,
    kPholmLayerStatic = 0x20,
    kPholmLayerDynamic = 0x40,
    kPholmLayerMotionMask = 0x60,
    kPholmLayerMotionShift = 5,
    kPholmLayerHalfSteps = 0x80,
};

class Entity : public ListNode<Entity> {
public:
    void* reserved = nullptr;
    Entity* islandNext = nullptr;
    Entity* islandPrev = nullptr;
    uint8_t kind = 0;
    uint8_t layer = kPholmLayerDynamic;
    uint16_t ignoreGroups = 0;
    const char* name = nullptr;
    PholmBroadPhaseProxy* proxy = nullptr;
    Geom* geom = nullptr;  // owned
    void* userObject = nullptr;
    PholmWorld* world = nullptr;
    Controller* ownerController = nullptr;
    PholmIsland* island = nullptr;
    alignas(16) QoMtx matrix = {{{1.0f, 0.0f, 0.0f, 0.0f},
                                 {0.0f, 1.0f, 0.0f, 0.0f},
                                 {0.0f, 0.0f, 1.0f, 0.0f},
                                 {0.0f, 0.0f, 0.0f, 1.0f}}};

    // Collision group (0 to 15) and motion-kind bits (1 static, 2 dynamic).
    int GetGroup() const { return layer & kPholmLayerGroupMask; }
    int GetMotionBits() const { return (layer & kPholmLayerMotionMask) >> kPholmLayerMotionShift; }
};
