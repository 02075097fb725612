// The framework's physics manager thing: it owns a physics world (in level
// mode) and the placed physics objects of the level-editor scenes it loads,
// which it keeps in three lists: rigid, water and controller objects. Its
// update moves kinematic bodies and water volumes to their scene instances,
// steps the world and copies dynamic bodies back to their instances.
#pragma once

#include "dovidaz/Editor/EdPlaceable.h"
#include "dovidaz/Editor/Placeable.h"

#include <cstdint>

class Entity;
class Joint;
class PholmWorld;
class PholmSceneInstance;
struct QoScene;

// Framework events the manager obeys.
enum : int32_t {
    kPholmManagerEventFreeze = 0x8017,
    kPholmManagerEventThaw = 0x8018,
    kPholmManagerEventLoadSlot = 0x8019,
    kPholmManagerEventUnloadSlot = 0x801A,
};

// Motion classes of a placed rigid object's entity; -1 for none.
enum : int32_t {
    kPholmMotionStatic = 0,
    kPholmMotionDynamic = 1,
    kPholmMotionKinematic = 2,
};
int32_t PholmManager_MotionClass(const Entity* entity);

// The world's entity of that name (without regard to case; the first in the
// world's list); null without a world, a name or such an entity.
Entity* Entity_FindByName(PholmWorld* world, const char* name);

// The library-wide switch that keeps the physics stepping whatever the
// frozen flag and the pause word say (off at start).
void PholmManager_SetAlwaysStep(int32_t on);

class PholmManager : public EdPlaceableManager {
public:
    enum : int32_t { kLevelMode = 0, kGlobalMode = 1 };
    static constexpr int32_t kWorldEntities = 1280;
    static constexpr float kMaxStep = 0.05f;
    // The attribute word of the objects the manager makes for a scene.
    static constexpr uint32_t kMadeForScene = 0x12000000u;

    // Level mode takes a world for kWorldEntities entities from the physics
    // pool; global mode has none.
    explicit PholmManager(int32_t managerMode);
    // Destroys the kept "NavMesh" body, unloads every slot, clears the world
    // of whatever is left in it and gives the world back.
    ~PholmManager() override;
    const char* GetName() const override { return "PholmManager"; }

    // Freeze, thaw, load a slot (0 to 119) and unload one (-1: all slots);
    // answers 1 for every event.
    int OnEvent(int32_t eventId, FrameworkEventData* data) override;
    // The kinematic, water, step and copy-back passes.
    void Update(int32_t phase, ThingUpdateData* data) override;
    // Phase 0: the rigid objects that have no scene instance of their own.
    void Render(int32_t phase, FrameworkEventData* data) override;

    // All three lists; the walk goes through rigid, water and controller
    // objects in that order. Creating placed physics objects belongs to
    // their class interfaces.
    int32_t CountObjects(void* filter) override;
    void* NextObject(void* previous, void* filter) override;
    void* CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs*) override {
        return nullptr;
    }
    // The class interfaces' deletion: the object is unlinked from the list
    // that holds it and destroyed; nothing for an object of no list.
    void DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) override;

    // The physics of a level-editor scene slot into placed objects (and the
    // world when the slot is animated); nothing outside 0 to 119 or for a
    // slot without a scene.
    void LoadSlot(int32_t slot);
    // Removes and destroys the joints of the slot's bodies (every joint for
    // -1), then deletes the slot's objects and the slot's entities no object
    // owns (all of them for -1).
    void UnloadSlot(int32_t slot);

    // The object after previous in its list (the first of the list for
    // null), as a placeable address; null at the end.
    static void* NextIn(CSListHeader<SceneObject>& list, void* previous);

    int32_t mode;
    uint8_t frozen = 0;
    uint8_t setDirectly = 0;
    PholmWorld* world = nullptr;
    Entity* navMeshBody = nullptr;
    // Two counters kept per level; the level start clears them.
    int32_t levelCounters[2] = {};
    CSListHeader<SceneObject> rigidObjects;
    CSListHeader<SceneObject> waterObjects;
    CSListHeader<SceneObject> controllerObjects;
    // The entities of loaded slots that no placed object owns (cloth, or a
    // body whose object could not be made): the manager owns them, and
    // unloading their slot takes them out of the world and destroys them.
    struct LooseEntity {
        Entity* entity;
        int32_t slot;
        LooseEntity* next;
    };
    LooseEntity* looseEntities = nullptr;
    // The joints of slots loaded outside the world (the slot was not
    // active): no world holds them, so the manager does, and unloading
    // their slot destroys them before the bodies they join.
    struct LooseJoint {
        Joint* joint;
        int32_t slot;
        LooseJoint* next;
    };
    LooseJoint* looseJoints = nullptr;

private:
    void KinematicPass(bool frozenStep, float dt);
    void WaterPass();
    void CopyBackPass();
    void TakeNavMesh(PholmSceneInstance* instance);
    void KeepLooseEntities(PholmSceneInstance* instance, int32_t slot);
    void DeleteLooseEntities(int32_t slot);
    void KeepLooseJoints(PholmSceneInstance* instance, int32_t slot);
    void DeleteLooseJoints(int32_t slot);
    void RemoveJointsOfSlot(int32_t slot);
    void DeleteObjectsOfSlot(CSListHeader<SceneObject>& list, EdClassInterface* helper,
                             int32_t slot);
};

// The physics manager of a scene slot's thing manager (-1 the framework's
// own); null when there is none.
PholmManager* PholmManager_ForSlot(int32_t slot);
// Puts the physics settings back (tests).
void PholmManagerResetForTests();
