#include "dovidaz/Editor/SceneManagers.h"

#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/Placeable.h"

constinit CutSceneThing g_cutSceneThing;

namespace {

// Every node below the given one, depth first, parents before children.
void SceneManagers_stepTree(SceneNode* node, int32_t depth) {
    if (depth > 64)
        return;  // a tree deeper than any scene's is not walked further
    for (SceneNode* child = node->children.Head(); child; child = child->Next()) {
        child->StepAttached(SceneNode::kStepTime);
        SceneManagers_stepTree(child, depth + 1);
    }
}

}  // namespace

void* SceneObjectManager::NextObject(void* previous, void*) {
    SceneObject* next = previous ? static_cast<SceneObject*>(static_cast<PlaceableBase*>(previous))
                                       ->CSListLink<SceneObject>::Next()
                                 : objects.Head();
    return next ? static_cast<PlaceableBase*>(next) : nullptr;
}

void SceneObjectManager::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    SceneObject* o =
        object ? static_cast<SceneObject*>(static_cast<PlaceableBase*>(object)) : nullptr;
    if (!o || !objects.Contains(o))
        return;
    const uint8_t deleting = g_levelEditor.deletingObject;
    g_levelEditor.deletingObject = 1;
    objects.Remove(o);
    delete o;
    g_levelEditor.deletingObject = deleting;
}

SceneNodeManager::SceneNodeManager(ThingManager* owning) : ManagerThing(owning) {
    ownedRoot = new SceneNode();
    rootNode = ownedRoot;
}

SceneNodeManager::~SceneNodeManager() { delete ownedRoot; }

void SceneNodeManager::Update(int32_t, ThingUpdateData*) {
    if (rootNode)
        SceneManagers_stepTree(rootNode, 0);
}

void SceneNodeManager::UpdateLocal(SceneNode* node) {
    if (!node || !node->parent)
        return;
    VuMtx parentWorld, world, inverse;
    node->parent->GetWorldMatrix(&parentWorld);
    node->GetWorldMatrix(&world);
    VuMtxInvRotTrans(&inverse, &world);
    VuMtxMul(&parentWorld, &inverse, &node->local);
}

int32_t SceneNodeManager::CountObjects(void* node) {
    const SceneNode* parent =
        node ? static_cast<SceneNode*>(static_cast<PlaceableBase*>(node)) : rootNode;
    return parent ? parent->children.GetCount() : 0;
}

void* SceneNodeManager::NextObject(void* previous, void* node) {
    SceneNode* child = nullptr;
    if (previous) {
        child = static_cast<SceneNode*>(static_cast<PlaceableBase*>(previous))->Next();
    } else {
        SceneNode* parent =
            node ? static_cast<SceneNode*>(static_cast<PlaceableBase*>(node)) : rootNode;
        child = parent ? parent->children.Head() : nullptr;
    }
    return child ? static_cast<PlaceableBase*>(child) : nullptr;
}
