// The class interfaces (helpers) of the framework's placed objects: physics
// objects, splines and their knots, scene nodes, particle and part holders,
// and particle types.
//
// The helpers of rigid, water and controller objects, of splines and of
// particle holders are static objects, constant-initialised;
// StaticInit_EditorHelpers puts them back in that state.
#pragma once

#include "dovidaz/Editor/EdPlaceable.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Framework/FrameworkEvents.h"

#include <cstdint>

// The parameter records the physics helpers write as an object's "Params"
// block.
struct RigidObjectKey {
    uint16_t magic;  // 0xABCD
    uint16_t zero;
    int32_t id0;
    int32_t id1;
    int32_t id2;
    char entityName[32];
    int32_t id3;
};
struct WaterObjectKey {
    int32_t word0;
    int32_t word1;
    char entityName[32];
};
struct ControllerObjectKey {
    char entityName[32];
};
static_assert(sizeof(RigidObjectKey) == 52 && sizeof(WaterObjectKey) == 40 &&
              sizeof(ControllerObjectKey) == 32);

constexpr uint16_t kRigidObjectKeyMagic = 0xABCD;

// The creation record of a rigid object in memory: the key (magic and name;
// a key read back from a saved level holds only these) and, when the key's
// second word is kRigidObjectRecordNative, the entity, the position, the
// scene and the special that shows the entity (null: the special of the
// entity's name in the scene, if any). The pointers never reach a file.
constexpr uint16_t kRigidObjectRecordNative = 1;
struct RigidObjectRecord {
    RigidObjectKey key;
    Entity* entity;
    const VuVec* position;
    QoScene* scene;
    const QoHSpecial* special;
};

// Placed physics objects share the scene's physics manager (kind 1); each
// helper counts and walks its own list of it.
class PhysicsObjectHelper : public EdPlaceableHelper, public EdSubSystem {
public:
    constexpr PhysicsObjectHelper() : EdPlaceableHelper(kEdPlaceableKindPhysics) {}
    int32_t CountInScene(EdPlaceableManager* manager, void* filter) override;
    void* NextInScene(EdPlaceableManager* manager, void* previous, void* filter) override;

protected:
    // The helper's list in a physics manager.
    virtual CSListHeader<SceneObject>& ListOf(EdPlaceableManager* manager) = 0;
};

class RigidObjectHelper : public PhysicsObjectHelper {
public:
    constexpr RigidObjectHelper() = default;
    // From a RigidObjectRecord (or a key): by name over the loaded slots'
    // physics data, or the record's entity; without the magic the template
    // is a placed rigid object whose body is cloned. Null for a slot above
    // 119, a slot without a physics manager, an unknown name or a template
    // that no physics manager lists.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;

    // A RigidObjectKey with the object's entity name; 0 without a name.
    int32_t WriteObjectKey(void* object, void* destination, int32_t destinationSize) override;
    // On: operation 2 of the entity's body object (its shape's debug draw).
    void SetObjectEnabled(void* object, int32_t on) override;
    // 3.4028235e38 for an entity without a dynamics record, 1 without a
    // shape, 0 when the ray hits the shape, else the distance of the
    // object's position from the ray.
    float PickObject(const VuVec* rayStart, const VuVec* rayEnd, void* object) override;

protected:
    CSListHeader<SceneObject>& ListOf(EdPlaceableManager* manager) override;
};

class WaterObjectHelper : public PhysicsObjectHelper {
public:
    constexpr WaterObjectHelper() = default;
    // From a WaterObjectKey: by name over the loaded slots' physics data;
    // with a non-zero kind the template is instead a placed water object
    // whose volume is copied.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;

    int32_t WriteObjectKey(void* object, void* destination, int32_t destinationSize) override;
    // When the object is visible or the level editor is editing, its matrix
    // is applied again: GetMatrix, then Render with it.
    void SetObjectEnabled(void* object, int32_t on) override;

protected:
    CSListHeader<SceneObject>& ListOf(EdPlaceableManager* manager) override;
};

class ControllerObjectHelper : public PhysicsObjectHelper {
public:
    constexpr ControllerObjectHelper() = default;
    // From a ControllerObjectKey: the controller of that name from the
    // loaded slots' physics data, put into the manager's world.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;

    // A ControllerObjectKey with the object's name; 0 without one.
    int32_t WriteObjectKey(void* object, void* destination, int32_t destinationSize) override;
    // When the object is visible or the level editor is editing, the
    // controller prints its debug text.
    void SetObjectEnabled(void* object, int32_t on) override;

protected:
    CSListHeader<SceneObject>& ListOf(EdPlaceableManager* manager) override;
};

// The knots of a spline (the filter and parent are the spline).
class KnotHelper : public EdClassInterface {
public:
    constexpr KnotHelper() = default;
    int32_t CountObjects(void* spline) override;
    void* NextObject(void* previous, void* spline) override;
    // A knot of the parent spline from a key record (or a zero knot).
    void* CreateObject(void* key, int32_t kind, uint32_t createFlags, void* spline,
                       ObjectCreateArgs* args) override;
    int32_t DeleteObject(void* knot, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    // The knot's spline.
    intptr_t GetObjectKind(void* knot) override;
    // The first thirteen words of a key record (the twelve floats from the
    // position on, then the further word); returns 64, the record's size.
    int32_t WriteObjectKey(void* knot, void* destination, int32_t destinationSize) override;
};

class SceneNodeHelper : public EdPlaceableHelper {
public:
    constexpr SceneNodeHelper() : EdPlaceableHelper(kEdPlaceableKindSceneNode) {}
    // The node's parent, except 0 when the level editor's current scene slot
    // is loaded and the parent is that scene's root node.
    intptr_t GetObjectKind(void* node) override;
};

// The placed splines, kept in the helper's own list. Hears object-created
// events.
class SplineHelper : public PlaceableInterface, public IFrameworkEventListener {
public:
    constexpr SplineHelper() { eventMask = uint32_t(kFrameworkEventObjectMask); }
    int32_t CountObjects(void* filter) override;
    void* NextObject(void* previous, void* filter) override;
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    // Object created: the seven words of the record to OnObjectCreated.
    // Always 1.
    int OnEvent(int32_t eventId, FrameworkEventData* data) override;
    virtual void OnObjectCreated(void* object, EdClassInfo* classInfo, void* parent, void* templ,
                                 int32_t kind, int32_t userValue, uint32_t createFlags);
    // A spline object for every baked spline of the slot's scene (nothing
    // while building or without a scene): in the slot, named, made from
    // scene data, closed when its ends lie within 0.1 (squared); then
    // announced. A baked table whose count exceeds its points is refused.
    void OnSceneAdded(int32_t slot) override;
    // Every spline of the slot goes (with its knots); nothing for -1.
    void OnSceneRemoved(int32_t slot) override;
    // The first spline named so, without case; null when none.
    SplineObject* FindSpline(const char* splineName);
    // Registers "KnotParams", "Knot" (with g_knotHelper) and "Spline" (with
    // g_splineHelper, its knots as the child list "Knots"); the "Spline"
    // record, null when the registry refuses one of them.
    static EdClassInfo* RegisterClasses();
    // Up to max splines whose names contain the text (without case); how many.
    int32_t FindSplines(const char* text, SplineObject** out, int32_t max);

    CSListHeader<SplineObject> splines;
    int32_t resetOnEdit = 0;  // edits of knots and splines reset the points
    int32_t deleting = 0;     // a spline is being deleted
    int32_t building = 0;     // scene arrivals make no splines
};

// Particle and part holders, kept in the helper's own list.
template <class Holder>
class EdHolderHelper : public PlaceableInterface, public EdSubSystem {
public:
    constexpr EdHolderHelper() = default;
    int32_t CountObjects(void*) override { return holders.GetCount(); }
    void* NextObject(void* previous, void* filter) override;
    // A new holder in the creation record's scene slot, named after its kind
    // and numbered by the helper's place among the placeable interfaces.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // Sets the level editor's deletingObject byte, unlinks the holder and
    // deletes it.
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    // Every holder of the slot is announced as deleted and deleted.
    void OnSceneRemoved(int32_t slot) override;
    // Placeable::ResetToDefault on every holder.
    void ResetAll() override;

    CSListHeader<PlaceableHolder> holders;
};

class ParticlesHelper : public EdHolderHelper<ParticlesHolder> {
public:
    constexpr ParticlesHelper() = default;
    // Every emitting holder (state 1) with a particle type (index above 0)
    // emits: its matrix turned a quarter turn about x (pre-multiplied), at
    // its position, with its rate and the frame time.
    void Update(float frameTime) override;
    // The "ParticlesHolder" class (ParticleHolders.cpp); the helper joins the
    // editor subsystems and, with a list, the placeable interfaces.
    static EdClassInfo* RegisterClass(EdClassInterfaceList* placeables);
};

class PartsHelper : public EdHolderHelper<PartsHolder> {
public:
    constexpr PartsHelper() = default;
    // Every emitting holder (state 1) with a part type emits: its matrix
    // turned a quarter turn about x (pre-multiplied), at its position, with
    // its rate and the frame time.
    void Update(float frameTime) override;
    // The "PartsHolder" class (ParticleHolders.cpp), as ParticlesHelper's.
    static EdClassInfo* RegisterClass(EdClassInterfaceList* placeables);
};

// The particle types of the particle system's table (entry 0 never).
class PtlTypeHelper : public EdClassInterface, public EdSubSystem {
public:
    constexpr PtlTypeHelper() = default;
    // The non-null entries from index 1.
    int32_t CountObjects(void* filter) override;
    // The next non-null entry after previous (from index 1 for null).
    void* NextObject(void* previous, void* filter) override;
    // A copy of the template entry 0 in the first empty entry from 1, in
    // that entry's store record, with the flag byte set and named
    // "Type%04d"; null when the table has no empty entry (PtlTypeEditor.cpp).
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // Frees the type's entry through the particle system.
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    // The "Particle Type" class with its properties and its "NORMAL" view.
    static EdClassInfo* RegisterClass();
};

extern RigidObjectHelper g_rigidObjectHelper;
extern WaterObjectHelper g_waterObjectHelper;
extern ControllerObjectHelper g_controllerObjectHelper;
extern SplineHelper g_splineHelper;
extern KnotHelper g_knotHelper;
extern ParticlesHelper g_particlesHelper;
extern PartsHelper g_partsHelper;
extern PtlTypeHelper g_ptlTypeHelper;
// The class interfaces of the "SceneObject" and "SceneNode" classes.
extern EdPlaceableHelper g_sceneObjectHelper;
extern SceneNodeHelper g_sceneNodeHelper;

// The static helpers as the static initialisers leave them: no class record,
// unlisted, no objects.
void StaticInit_EditorHelpers();
