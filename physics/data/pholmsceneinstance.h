// PholmSceneInstance: a short-lived record, built over a prepared physics
// data block, that turns its records into live objects: shape records into
// shapes, entity records into entities with their shapes, mass and matrix,
// joint records into joints and controller records into contraptions, rag
// dolls and vehicles, and puts them into a world. The objects it makes
// belong to whoever takes them (the world never deletes them); the instance
// only lists them, in fixed arrays of 1024 entities, 128 joints and 128
// controllers.
#pragma once

#include "physics/data/pholmdata.h"

#include <cstdint>

class Controller;
class Entity;
class Geom;
class Joint;
class PholmRagDoll;
class PholmWorld;
struct PholmRagDollModel;

constexpr int kPholmSceneMaxEntities = 1024;
constexpr int kPholmSceneMaxJoints = 128;
constexpr int kPholmSceneMaxControllers = 128;

class PholmSceneInstance {
public:
    // Empty arrays over the block (null: every operation answers null, -1
    // or nothing).
    explicit PholmSceneInstance(const PholmDataHeader* data);

    // The shape of a record; null for an unknown kind or missing data.
    Geom* MakeShape(const PholmShapeRecord& record) const;
    // Null when no shape record names the entity; the one shape; or a
    // compound of all of them in record order.
    Geom* MakeEntityShape(int entity) const;
    // A rigid body, water or cloth; null for a character or another kind.
    Entity* MakeEntity(int entity) const;
    // Null for an unknown kind.
    Joint* MakeJoint(const PholmJointRecord& record, Entity* a, Entity* b) const;
    // A contraption, rag doll or vehicle with its bodies and joints; null
    // for another type.
    Controller* MakeController(int controller) const;
    // Every controller record marked for loading that is not a rag doll,
    // while the array has room.
    void LoadControllers();
    // An entity for every entity record no controller owns and a joint for
    // every joint record no controller holds (whose bodies were made here),
    // within the capacities.
    void MakeAll();
    // The joints' ignored pairs, the joints, the entities, then every
    // controller but rag dolls.
    void AddToWorld(PholmWorld* world);
    // The three counts back to 0 (the objects are not deleted).
    void Forget();

    const char* GetEntityName(int entity) const;
    int FindEntityByName(const char* name) const;
    const char* GetControllerName(int controller) const;
    // The entity, or the controller whose first body is, named so (ignoring
    // case), made from the block; null when there is none.
    Entity* MakeEntityByName(const char* name) const;
    Controller* MakeControllerByName(const char* name) const;

    const PholmDataHeader* data;
    Entity* entities[kPholmSceneMaxEntities];
    int32_t entityCount = 0;
    Joint* joints[kPholmSceneMaxJoints];
    int32_t jointCount = 0;
    Controller* controllers[kPholmSceneMaxControllers];
    int32_t controllerCount = 0;
};

// The library's start-asleep switch (off at start): rigid bodies an instance
// adds to a world start asleep.
void PholmSceneInstance_SetStartAsleep(int on);

// The rag doll of a model from its physics data, bound to the model; null
// when the data holds none or the binding fails. `scratch` has 256 entries.
PholmRagDoll* PholmRagDoll_MakeForModel(const PholmDataHeader* data,
                                        const PholmRagDollModel* model, QoMtx* scratch);
