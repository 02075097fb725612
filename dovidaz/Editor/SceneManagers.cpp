#include "dovidaz/Editor/SceneManagers.h"

#include "dovidaz/Editor/Placeable.h"

constinit CutSceneThing g_cutSceneThing;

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
