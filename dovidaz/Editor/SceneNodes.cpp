// Scene nodes: linking placed objects to each other and carrying children
// along with their parents every frame.
#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Editor/SceneManagers.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"

#include <cstring>
#include <initializer_list>

namespace {

// Deeper trees than this are not walked (no scene's tree comes near it).
constexpr int32_t kSceneNodesMaxDepth = 256;
// Parent objects prefixed to a node's object name, at most.
constexpr int32_t kSceneNodesMaxOwners = 16;

// a, then b, then c into out, cut to size - 1 characters.
void SceneNodes_join(char* out, size_t size, const char* a, const char* b, const char* c) {
    size_t n = 0;
    // One place is kept for the terminator, so a size of 4 keeps three characters. A null part
    // adds nothing; size must be at least 1, as the terminator is written in every case.
    for (const char* part : {a, b, c})
        for (; part && *part && n + 1 < size; ++part)
            out[n++] = *part;
    out[n] = '\0';
}

// A placeable stores its node as an integer handle, with 0 for none, so an object without a node
// gives null here.
SceneNode* SceneNodes_of(PlaceableBase* object) {
    return object ? reinterpret_cast<SceneNode*>(object->GetNode()) : nullptr;
}

EdClassInfo* SceneNodes_class() { return g_edClassRegistry.FindClass("SceneNode"); }

// Call this before the node is destroyed, since the event carries the node's own pointer.
void SceneNodes_announceDeleted(SceneNode* node) {
    FrameworkSendObjectDeleted(static_cast<PlaceableBase*>(node), SceneNodes_class(), nullptr, 0, 0,
                               nullptr);
}

// The creation flags of the nodes a link makes.
constexpr uint32_t kSceneNodesLinkFlags = 36;

// A node made for a link under the given node (the root for null) and
// announced (0x8001). It is made through the node class's interface when
// that interface reaches this manager (the manager of the owner of the
// record's slot); otherwise this manager makes it, announced the same way.
SceneNode* SceneNodes_make(SceneNodeManager* manager, SceneNode* under, ObjectCreateArgs* args) {
    void* parent = under ? static_cast<PlaceableBase*>(under) : nullptr;
    void* made = nullptr;
    // The record must not be null, as its slot is read here. The comparison with this manager
    // keeps the registry from placing the node in another thing manager's tree.
    if (g_sceneNodeHelper.classInfo &&
        g_sceneNodeHelper.ManagerIn(g_levelEditor.GetSceneData(args->sceneSlot)) == manager) {
        made = g_edClassRegistry.CreateObject(&g_sceneNodeHelper, nullptr, 0, 0,
                                              kSceneNodesLinkFlags, parent, args);
    } else {
        made = manager->CreateObject(nullptr, 0, kSceneNodesLinkFlags, parent, args);
        // CreateObject does not announce what it makes, so this branch sends the event itself.
        if (made)
            FrameworkSendObjectCreated(made, SceneNodes_class(), parent, nullptr, 0, 0,
                                       kSceneNodesLinkFlags, args);
    }
    return made ? static_cast<SceneNode*>(static_cast<PlaceableBase*>(made)) : nullptr;
}

// Whether the node lies under (or is) the ancestor.
bool SceneNodes_isUnder(const SceneNode* node, const SceneNode* ancestor) {
    // The test starts at the node itself, so a node counts as lying under itself. The depth limit
    // ends the climb even if the parent chain were circular.
    for (int32_t depth = 0; node && depth < kSceneNodesMaxDepth; ++depth, node = node->parent)
        if (node == ancestor)
            return true;
    return false;
}

void SceneNodes_resolveFrom(SceneNode* first, int32_t depth) {
    if (depth > kSceneNodesMaxDepth)
        return;
    for (SceneNode* n = first; n; n = n->CSListLink<SceneNode>::Next()) {
        // The parent is resolved before its children because a child's Resolve derives its local
        // matrix from the parent's world matrix, which comes from the parent's target.
        n->Resolve();
        SceneNodes_resolveFrom(n->children.Head(), depth + 1);
    }
}

SceneNode* SceneNodes_findFrom(SceneNode* first, const PlaceableBase* object, int32_t depth) {
    if (depth > kSceneNodesMaxDepth)
        return nullptr;
    for (SceneNode* n = first; n; n = n->CSListLink<SceneNode>::Next()) {
        // The node is tested before its children and its subtree before the next sibling, so the
        // first match in that order wins.
        if (n->target.object == object)
            return n;
        if (SceneNode* found = SceneNodes_findFrom(n->children.Head(), object, depth + 1))
            return found;
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// SceneNode

void SceneNode::SetTarget(const SceneNodeTarget& value) {
    target = value;
    // A null object clears the target but leaves objectName as it was, so Resolve can still search
    // by that name later. SetTarget does not store the node in the object; Link and Resolve do
    // that with SetNode.
    if (value.object) {
        const char* own = value.object->GetName();
        QoStrNCpy(objectName, own ? own : "", kObjectNameSize);
        EdClassInfo* classInfo = value.classInfo;
        PlaceableBase* object = value.object;
        // Each round puts one owner's name in front: object "b" owned by "a" becomes "a#b", and
        // the node is then named "SceneNode.a#b". The climb ends when there is no interface, no
        // owner, an object that is its own owner, or after 16 rounds.
        for (int32_t i = 0; i < kSceneNodesMaxOwners && classInfo && classInfo->classInterface;
             ++i) {
            auto* owner =
                reinterpret_cast<PlaceableBase*>(classInfo->classInterface->GetObjectKind(object));
            if (!owner || owner == object)
                break;
            const char* ownerName = owner->GetName();
            char joined[kObjectNameSize];
            // The text is built in a separate buffer because objectName is both an input and the
            // destination.
            SceneNodes_join(joined, sizeof joined, ownerName, "#", objectName);
            QoStrNCpy(objectName, joined, kObjectNameSize);
            object = owner;
            classInfo = classInfo->ownerClass;
        }
    }
    char own[kNameSize];
    SceneNodes_join(own, sizeof own, "SceneNode.", objectName, nullptr);
    SetName(own);
    ObjectAttributeEvent record{};
    record.channelMask = 0xFFFFFFFFu;
    record.managerId = -1;
    record.payload = reinterpret_cast<uintptr_t>(static_cast<PlaceableBase*>(this));
    record.object = static_cast<PlaceableBase*>(this);
    record.classInfo = SceneNodes_class();
    FrameworkSendEvent(kSceneNodeEventTargetSet, &record);
}

bool SceneNode::Resolve() {
    char wanted[kObjectNameSize];
    // The search works on a copy because SetTarget rewrites objectName while the class loop is
    // still running.
    QoStrNCpy(wanted, objectName, kObjectNameSize);
    // Without a name there is nothing to search for, so the answer is just whether a target is
    // already set.
    if (!wanted[0])
        return target.object != nullptr;
    char* component = std::strchr(wanted, '#');
    // "a#b" is cut into "a", looked up as the owning object, and "b", looked up inside it. A name
    // without '#' leaves component null, and the object found is itself the target.
    if (component)
        *component++ = '\0';
    for (int32_t i = 0;; ++i) {
        EdClassInfo* classInfo = g_edClassRegistry.ClassAt(i);
        if (!classInfo)
            break;
        if (!classInfo->classInterface)
            continue;
        EdClassInfo* bindClass = classInfo;
        void* found = classInfo->FindObjectByName(wanted, nullptr);
        if (found && component) {
            EdComponentNode* list = classInfo->components.Head();
            // The target's class becomes the component's class, because the object finally bound
            // is the component and not its owner. Only the first component class in the list is
            // tried.
            bindClass = list ? list->componentClass : nullptr;
            found = bindClass ? bindClass->FindObjectByName(component, found) : nullptr;
        }
        if (!found)
            continue;
        auto* object = static_cast<PlaceableBase*>(found);
        SetTarget(SceneNodeTarget{bindClass, object, 0});
        // Both directions of the link are kept: the node knows its target and the object knows its
        // node. DeleteObject relies on the back pointer to decide whether the object must be
        // released.
        object->SetNode(reinterpret_cast<intptr_t>(this));
        const int32_t slot = object->GetSceneIndex();
        ThingManager* owner = g_levelEditor.GetSceneData(slot);
        // This comes after SetTarget because the node's world matrix is taken from its target. It
        // records the object's present pose against the parent, so the next UpdateTree does not
        // make it jump.
        if (slot >= 0 && owner && owner->sceneNodeManager)
            owner->sceneNodeManager->UpdateLocal(this);
    }
    return target.object != nullptr;
}

// ---------------------------------------------------------------------------
// SceneNodeManager

SceneNodeManager::SceneNodeManager(ThingManager* owning) : ManagerThing(owning) {
    ownedRoot = new SceneNode();
    if (ownedRoot) {
        ownedRoot->classNumber = 1;
        ownedRoot->sceneIndex = -1;
    }
    // The other methods work from rootNode, while the destructor frees ownedRoot, so pointing
    // rootNode elsewhere would not change which node is freed.
    rootNode = ownedRoot;
}

SceneNodeManager::~SceneNodeManager() {
    if (ownedRoot)
        ownedRoot->children.UnlinkAll();
    delete ownedRoot;
}

void SceneNodeManager::Update(int32_t, ThingUpdateData*) {
    // The walk begins at the root's children, so the root itself is never moved, resolved or
    // deleted by it.
    if (rootNode)
        UpdateTree(rootNode->children.Head());
}

int SceneNodeManager::OnEvent(int32_t eventId, FrameworkEventData* data) {
    if (eventId != kFrameworkEventObjectDeleted)
        return BaseThing::OnEvent(eventId, data);
    if (!data)
        return 0;
    const auto* record = static_cast<ObjectDeletedEvent*>(data);
    // Both bits of 0x80001 must be set; a class with flags 0x1 alone is ignored. The test also
    // guards the cast below, which requires the object to be a PlaceableBase.
    if (!record->classInfo || (record->classInfo->flags & 0x80001u) != 0x80001u || !record->object)
        return 0;
    SceneNode* node = SceneNodes_of(static_cast<PlaceableBase*>(record->object));
    if (node && node != rootNode) {
        // The node is announced first, while its pointer is still valid. DeleteObject then clears
        // the object's handle and removes the subtree.
        SceneNodes_announceDeleted(node);
        DeleteObject(static_cast<PlaceableBase*>(node), 0, nullptr, nullptr);
    }
    return 0;
}

void* SceneNodeManager::CreateObject(void*, int32_t, uint32_t, void* parent,
                                     ObjectCreateArgs* args) {
    // A null parent means the root, and without a root nothing is made. The new node has no target
    // yet: the caller has to set it and derive the local matrix, as Link does.
    SceneNode* under =
        parent ? static_cast<SceneNode*>(static_cast<PlaceableBase*>(parent)) : rootNode;
    if (!under)
        return nullptr;
    auto* node = new SceneNode();
    if (!node)
        return nullptr;
    const int32_t classIndex = g_edClassRegistry.FindClassIndex("SceneNode");
    node->classNumber = uint8_t(classIndex < 0 ? 0 : classIndex);
    node->SetSceneIndex(args ? args->sceneSlot : -1);
    under->AddChild(node);
    return static_cast<PlaceableBase*>(node);
}

void SceneNodeManager::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    SceneNode* node =
        object ? static_cast<SceneNode*>(static_cast<PlaceableBase*>(object)) : nullptr;
    if (!node || node == rootNode)
        return;
    // The handle is cleared only if the object still points at this node, so an object that has
    // since been given another node keeps that one.
    if (node->target.object && SceneNodes_of(node->target.object) == node)
        node->target.object->SetNode(0);
    if (node->parent)
        node->parent->children.Remove(node);
    node->parent = nullptr;
    // The loop ends because the recursive call takes the child out of this list through
    // child->parent. Clearing child->target first means that call no longer touches the object,
    // and grandchildren go the same way one level down.
    while (SceneNode* child = node->children.Head()) {
        if (child->target.object)
            child->target.object->SetNode(0);
        child->target.object = nullptr;
        SceneNodes_announceDeleted(child);
        DeleteObject(static_cast<PlaceableBase*>(child), 0, nullptr, nullptr);
    }
    delete node;
}

bool SceneNodeManager::Link(const SceneNodeTarget& parentRef, const SceneNodeTarget& childRef) {
    if (!rootNode || !parentRef.object || !childRef.object || parentRef.object == childRef.object) {
        QO_WARNING("scene nodes: a link needs two different objects");
        return false;
    }
    SceneNode* parentNode = SceneNodes_of(parentRef.object);
    SceneNode* childNode = SceneNodes_of(childRef.object);
    // With A above B above C, linking A under C finds C's node below A's and is refused. The check
    // needs both nodes to exist, since a node made by this call has no children and cannot close a
    // loop.
    if (parentNode && childNode && SceneNodes_isUnder(parentNode, childNode)) {
        QO_WARNING("scene nodes: \"%s\" lies under \"%s\"; linking them would make a loop",
                   parentRef.object->GetName(), childRef.object->GetName());
        return false;
    }
    ObjectCreateArgs args{1, g_levelEditor.loadSlot, nullptr};
    if (!parentNode) {
        parentNode = SceneNodes_make(this, nullptr, &args);
        if (!parentNode)
            return false;
        parentRef.object->SetNode(reinterpret_cast<intptr_t>(parentNode));
    }
    if (childNode) {
        // A node sits in one sibling list at a time, so it must leave the old parent's list before
        // joining the new one. Its own children stay attached and move with it.
        if (childNode->parent)
            childNode->parent->children.Remove(childNode);
        parentNode->AddChild(childNode);
    } else {
        childNode = SceneNodes_make(this, parentNode, &args);
        if (!childNode)
            return false;
        childRef.object->SetNode(reinterpret_cast<intptr_t>(childNode));
    }
    // Both targets are set before UpdateLocal, which reads the two world matrices from them. Nodes
    // that existed already are set again too, which refreshes their stored names and sends the
    // target event.
    parentNode->SetTarget(parentRef);
    childNode->SetTarget(childRef);
    // Only the child needs a local matrix here. A parent node just made hangs directly under the
    // root, and the walk does not apply local matrices at that level.
    UpdateLocal(childNode);
    return true;
}

bool SceneNodeManager::LinkInLoadSlot(const SceneNodeTarget& parentRef,
                                      const SceneNodeTarget& childRef) {
    const SceneSlot* slot = g_levelEditor.GetSceneSlot(g_levelEditor.loadSlot);
    SceneNodeManager* nodes = slot && slot->owner ? slot->owner->sceneNodeManager : nullptr;
    if (!nodes) {
        QO_WARNING("scene nodes: a load-path link needs a loading slot with a node manager");
        return false;
    }
    return nodes->Link(parentRef, childRef);
}

void SceneNodeManager::Unlink(const SceneNodeTarget& childRef) {
    SceneNode* node = SceneNodes_of(childRef.object);
    if (!node || !rootNode || node == rootNode)
        return;
    if (node->parent)
        node->parent->children.Remove(node);
    rootNode->AddChild(node);
    // A node that still has children stays under the root so that they keep following it. One
    // without children serves no purpose any more and goes, and DeleteObject clears the object's
    // handle as well.
    if (node->children.GetCount() == 0) {
        SceneNodes_announceDeleted(node);
        DeleteObject(static_cast<PlaceableBase*>(node), 0, nullptr, nullptr);
    }
    // The record names no object or node, as the node may already be gone. Listeners learn only
    // that the tree has changed, and an early return above sends nothing.
    FrameworkEventData record{};
    record.channelMask = 0xFFFFFFFFu;
    record.managerId = -1;
    FrameworkSendEvent(kSceneNodeEventUnlinked, &record);
}

void SceneNodeManager::UpdateTree(SceneNode* first) {
    struct Walk {
        SceneNodeManager* manager;
        void Run(SceneNode* n, int32_t depth) {
            if (depth > kSceneNodesMaxDepth)
                return;
            while (n) {
                // The sibling is read before anything else because the node may be deleted further
                // down, and its link with it.
                SceneNode* next = n->CSListLink<SceneNode>::Next();
                SceneNode* parent = n->parent;
                // Nodes directly under the root are not carried, so their objects keep whatever
                // pose they are given elsewhere.
                if (parent && parent != manager->rootNode) {
                    VuMtx parentWorld, inverse, world;
                    parent->GetWorldMatrix(&parentWorld);
                    VuMtxInvRotTrans(&inverse, &n->local);
                    // This undoes UpdateLocal: the inverse of local times the parent's current
                    // world matrix gives the node's new world matrix. Parents are placed before
                    // their children are visited, so a movement passes down the whole chain within
                    // one call.
                    VuMtxMul(&inverse, &parentWorld, &world);
                    if (n->target.object) {
                        if (parent->target.object)
                            n->target.object->SetVisible(parent->target.object->IsVisible());
                        n->target.object->SetMatrixEx(&world, SceneNode::kStepTime, 0);
                    }
                }
                // Resolve is tried only when the target is missing. A node resolved here was not
                // moved above; it starts following its parent on the next update, from the local
                // matrix Resolve may have derived.
                if (n != manager->rootNode && !n->target.object && !n->Resolve()) {
                    SceneNodes_announceDeleted(n);
                    manager->DeleteObject(static_cast<PlaceableBase*>(n), 0, nullptr, nullptr);
                    n = next;
                    // Deleting the node has already removed its children, so the walk goes on with
                    // the saved sibling instead of descending.
                    continue;
                }
                Run(n->children.Head(), depth + 1);
                n = next;
            }
        }
    };
    Walk{this}.Run(first, 0);
}

SceneNode* SceneNodeManager::FindByObject(SceneNode* first, const PlaceableBase* object) {
    // A null object must be turned away here, or the search would match the first node that has no
    // target.
    return object ? SceneNodes_findFrom(first, object, 0) : nullptr;
}

void SceneNodeManager::ResolveTree(SceneNode* first) { SceneNodes_resolveFrom(first, 0); }
