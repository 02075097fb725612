// The class interfaces of placed objects that live in scenes, the per-scene
// managers that own those objects, and the editor subsystem part of helpers
// that need a buffer or a per-frame call.
//
// Every loaded scene has a data record (a thing manager) with a table of
// object managers by kind: 0 scene objects, 1 physics objects (rigid, water
// and controller objects share the physics manager), 2 AI locators and custom
// convex nodes, 3 sound objects, 4 scene nodes, 6 light regions. A helper of
// one kind reaches the objects of every loaded scene through the managers of
// its kind, in the order of the level editor's list of scene records.
#pragma once

#include "dovidaz/Framework/BaseThing.h"
#include "dovidaz/Memory/MemBufferAllocator.h"
#include "dovidaz/Serialise/EdClassInterface.h"

#include <cstdint>

class ThingManager;

enum : int32_t {
    kEdPlaceableKindSceneObject = 0,
    kEdPlaceableKindPhysics = 1,
    kEdPlaceableKindAI = 2,
    kEdPlaceableKindSound = 3,
    kEdPlaceableKindSceneNode = 4,
    kEdPlaceableKindLight = 6,
    kEdPlaceableKinds = 8,
};

// A framework thing owning the placed objects of one kind in one scene.
class EdPlaceableManager : public BaseThing {
public:
    constexpr EdPlaceableManager() : BaseThing(0x1, 0x1) {}
    constexpr EdPlaceableManager(uint32_t update, uint32_t render) : BaseThing(update, render) {}

    virtual int32_t CountObjects(void* filter) = 0;
    virtual void* NextObject(void* previous, void* filter) = 0;
    virtual void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                               ObjectCreateArgs* args) = 0;
    virtual void DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                              ObjectCreateArgs* args) = 0;
};

// One object of a scene that goes with the scene's layer: its deletion is
// announced (0x8003), then the helper deletes it with the level editor's
// in-delete flag set; when the helper could not reach the manager (its count
// is unchanged), the manager deletes it itself.
void EdPlaceable_RemoveFromLayer(EdPlaceableManager* manager, EdClassInterface* helper,
                                 void* object, int32_t sceneSlot);

// The objects of one kind over every loaded scene.
class EdPlaceableHelper : public PlaceableInterface {
public:
    explicit constexpr EdPlaceableHelper(int32_t objectKind) : kind(objectKind) {}

    // The sum of CountInScene over the scene records with a manager of the kind.
    int32_t CountObjects(void* filter) override;
    // A null previous starts at the first scene record; otherwise the walk
    // goes on after previous in its scene (found by its scene slot), then in
    // the scene records after that one. Null after the last.
    void* NextObject(void* previous, void* filter) override;
    // In the scene of the creation record's slot (-1 or 0 to 119), by that
    // scene's manager of the kind; null without one.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // Has the manager of the object's scene delete it, with the level
    // editor's deletingObject byte set for that call and then given its
    // value back; nothing for a slot outside -1 to 119 or a scene without a
    // manager. Returns 0.
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    virtual int32_t CountInScene(EdPlaceableManager* manager, void* filter);
    virtual void* NextInScene(EdPlaceableManager* manager, void* previous, void* filter);

    // The manager of this kind in a scene record, null without one.
    EdPlaceableManager* ManagerIn(ThingManager* scene) const;

    int32_t kind;
};

// The editor subsystem part of a helper: a memory buffer, a place in a list
// of editor subsystems and per-frame hooks, all empty here. Destroying it
// forgets the buffer.
class EdSubSystem : public MemBufferAllocator, public CSListLink<EdSubSystem> {
public:
    constexpr EdSubSystem() = default;
    virtual ~EdSubSystem();
    EdSubSystem(const EdSubSystem&) = delete;
    EdSubSystem& operator=(const EdSubSystem&) = delete;

    virtual void Init(uintptr_t*, uintptr_t, int32_t) {}
    virtual void ResetAll() {}
    virtual void Update(float) {}
    virtual void Hook4(intptr_t) {}
    virtual void Draw() {}
};

// The editor subsystems the level editor initialises, updates and draws.
extern CSListHeader<EdSubSystem> g_edSubSystems;
