// The scene-side things every thing manager may carry (scene objects, scene
// nodes, lights; sound objects have their own, dovidaz/Sound/SoundObject.h)
// and the cutscene thing.
#pragma once

#include "dovidaz/Editor/EdPlaceable.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Framework/BaseThing.h"

#include <cstdint>

class SceneNode;
class SceneObject;
class ThingManager;

// A thing that serves one thing manager as the manager of one kind of its
// placed objects. Until a kind's own manager says otherwise it holds none:
// it counts 0, yields and makes nothing, and deletes nothing.
class ManagerThing : public EdPlaceableManager {
public:
    explicit ManagerThing(ThingManager* owning) : owningManager(owning) {}

    int32_t CountObjects(void*) override { return 0; }
    void* NextObject(void*, void*) override { return nullptr; }
    void* CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs*) override {
        return nullptr;
    }
    void DeleteObject(void*, uint32_t, void*, ObjectCreateArgs*) override {}

    ThingManager* owningManager;
};

// The scene objects of one thing manager's scenes, in one list.
class SceneObjectManager : public ManagerThing {
public:
    using ManagerThing::ManagerThing;
    const char* GetName() const override { return "SceneObjectManager"; }
    void Update(int32_t, ThingUpdateData*) override {}
    int32_t CountObjects(void*) override { return objects.GetCount(); }
    // The object after previous in the list (the first for null).
    void* NextObject(void* previous, void* filter) override;
    // Sets the level editor's deletingObject byte for the deletion, unlinks
    // the object and destroys it. Nothing for an object not in the list.
    void DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                      ObjectCreateArgs* args) override;

    CSListHeader<SceneObject> objects;
};

// The scene nodes of one thing manager: a tree under the root node the
// manager makes and owns.
class SceneNodeManager : public ManagerThing {
public:
    explicit SceneNodeManager(ThingManager* owning);
    ~SceneNodeManager() override;
    const char* GetName() const override { return "SceneNodeManager"; }
    // Walks the tree from the root: every attached node carries its object
    // one frame (1/30 s) on.
    void Update(int32_t phase, ThingUpdateData* data) override;
    void Render(int32_t, FrameworkEventData*) override {}
    // The node's local matrix re-derived from its parent: parent world x
    // inverse(node world), each the attached object's matrix (the identity
    // without one). Nothing for a node without parent.
    void UpdateLocal(SceneNode* node);
    // The children of the given node, or of the root node for null.
    int32_t CountObjects(void* node) override;
    // The child after previous, else the first child of the filter node (of
    // the root node for null).
    void* NextObject(void* previous, void* node) override;

    SceneNode* rootNode = nullptr;  // the scene's root node

private:
    SceneNode* ownedRoot = nullptr;
};

class RTLManager : public ManagerThing {
public:
    using ManagerThing::ManagerThing;
    const char* GetName() const override { return "RTLManager"; }
};

class CutSceneThing : public BaseThing {
public:
    constexpr CutSceneThing() : BaseThing(0x1, 0x1) {}
    const char* GetName() const override { return "CutSceneThing"; }

    int32_t word = 0;
    float value = 0.0f;
};
extern CutSceneThing g_cutSceneThing;
