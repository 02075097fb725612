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

// Framework events of the node tree: a node's unlinking, a node's target set.
enum : int32_t {
    kSceneNodeEventUnlinked = 0x8006,
    kSceneNodeEventTargetSet = 0x8008,
};

// The lookup by name and scene slot takes this slot for "any scene".
constexpr int32_t kSceneObjectAnyScene = 0x7fffffff;

// Non-zero: hidden scene instances are drawn too.
extern int32_t g_sceneObjectsShowHidden;

// The scene objects of one thing manager's scenes, in one list.
class SceneObjectManager : public ManagerThing {
public:
    explicit SceneObjectManager(ThingManager* owning) : ManagerThing(owning) {
        updateMask = 0x1;
        renderMask = 0x1;
    }
    const char* GetName() const override { return "SceneObjectManager"; }
    void Update(int32_t, ThingUpdateData*) override {}
    // Scene added (0x8019): OnSceneAdded; scene removed (0x801a):
    // OnSceneRemoved; the payload is the creation record. Answers 1.
    int OnEvent(int32_t eventId, FrameworkEventData* data) override;
    // Phase 0: RenderObjects.
    void Render(int32_t phase, FrameworkEventData* data) override;
    // A SceneInstance for the record's scene slot, named by the text given
    // as the first word (unnamed for null), appended.
    void* CreateObject(void* name, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    int32_t CountObjects(void*) override { return objects.GetCount(); }
    // The object after previous in the list (the first for null).
    void* NextObject(void* previous, void* filter) override;
    // Sets the level editor's deletingObject byte for the deletion, unlinks
    // the object and destroys it. Nothing for an object not in the list.
    void DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                      ObjectCreateArgs* args) override;

    // Every special of the record's slot (0 to 119, with an engine scene)
    // not yet bound to an object gets a SceneObject: made from scene data
    // (attributes 0x12000000), in that slot, bound, announced (0x8001) and
    // appended.
    void OnSceneAdded(ObjectCreateArgs* args);
    // Every object of the record's slot is announced as deleted (0x8003)
    // and deleted.
    void OnSceneRemoved(ObjectCreateArgs* args);
    // Draws the scene instances (plain scene objects are drawn with their
    // scene) whose layer is shown, whose slot is -1 or a slot with the draw
    // flag, and which are visible (or hidden objects are shown).
    void RenderObjects();

    // Lookups over the list: the three words of the handle equal; the name
    // without case; the name and the scene slot. Null when none.
    SceneObject* FindBySpecial(const QoHSpecial* handle);
    SceneObject* FindByName(const char* objectName);
    SceneObject* FindByNameAndScene(const char* objectName, int32_t slot);

    CSListHeader<SceneObject> objects;
};

// The scene object of a special: among the level editor's scene slots the
// one holding the handle's scene, its owner's scene-object manager, and the
// object with that handle there. Every slot is searched (slots are not
// compacted, so one in use may lie past the count of slots in use). Null
// when any step fails.
SceneObject* SceneObject_FindForSpecial(const QoHSpecial* handle);
// Draws the stand-alone objects of a list whose layer is shown, whose slot is
// -1 or a slot with the draw flag, and which are visible (or hidden objects
// are shown).
void SceneObject_RenderList(CSListHeader<SceneObject>& objects);

// The scene nodes of one thing manager: a tree under the root node the
// manager makes and owns.
class SceneNodeManager : public ManagerThing {
public:
    // The root node made with {1, -1, 0, 0, 0} and the identity.
    explicit SceneNodeManager(ThingManager* owning);
    ~SceneNodeManager() override;
    const char* GetName() const override { return "SceneNodeManager"; }
    // UpdateTree from the root.
    void Update(int32_t phase, ThingUpdateData* data) override;
    void Render(int32_t, FrameworkEventData*) override {}
    // Object deleted (0x8003) of a placed class (flags 0x80001): the
    // object's node is announced as deleted and deleted; the answer to it
    // is 0. Other events are answered as any thing answers them.
    int OnEvent(int32_t eventId, FrameworkEventData* data) override;
    // A node linked under the parent node (the root for null).
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // Unbinds the node from its target, takes it from its parent, deletes
    // its children (each unbound and announced first), then destroys it.
    // The root is never deleted.
    void DeleteObject(void* node, uint32_t deleteFlags, void* parent,
                      ObjectCreateArgs* args) override;

    // Attaches the child placeable under the parent placeable (each given a
    // node when it has none, made with creation flags 36 through the node
    // class's interface when it reaches this manager, and announced
    // (0x8001)): the child's node moves under the parent's and
    // keeps the pose it has now against the parent. Refused (false, with a
    // warning) for a missing object, a placeable linked to itself, or a
    // parent whose node lies under the child's (a loop).
    bool Link(const SceneNodeTarget& parentRef, const SceneNodeTarget& childRef);
    // The load path's form: Link in the node tree of the thing manager that
    // owns the level editor's load slot (the slot of the file being read).
    // Refused (false, with a warning) while no file loads, or when that slot
    // has no owner or its owner no node manager.
    static bool LinkInLoadSlot(const SceneNodeTarget& parentRef, const SceneNodeTarget& childRef);
    // The child's node goes back under the root (and, without children of
    // its own, is deleted); then 0x8006 is broadcast.
    void Unlink(const SceneNodeTarget& childRef);
    // Every node below the root carries its target with its parent's
    // target (its visibility too), one frame of 1/30 s on; a node without
    // target is resolved by name again or, failing that, deleted.
    void UpdateTree(SceneNode* first);
    // The first node, in the sibling list from first and recursively in the
    // children, whose target is the object.
    static SceneNode* FindByObject(SceneNode* first, const PlaceableBase* object);
    // SceneNode::Resolve on every node from first on, children after their
    // parent.
    static void ResolveTree(SceneNode* first);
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

class CutSceneThing : public BaseThing {
public:
    constexpr CutSceneThing() : BaseThing(0x1, 0x1) {}
    const char* GetName() const override { return "CutSceneThing"; }

    int32_t word = 0;
    float value = 0.0f;
};
extern CutSceneThing g_cutSceneThing;
