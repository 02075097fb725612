/*
 * Keeps the list of scene objects in step with the scenes in the level editor's slots, draws and
 * looks up those objects, and supplies the pose arithmetic and child enumeration for scene nodes.
 * A scene-added event wraps the scene's unowned specials in SceneObjects, and a scene-removed
 * event announces and deletes the objects of that slot. Objects made through CreateObject join the
 * same list, so lookups and removal cover both kinds, while drawing picks the stand-alone ones.
 * The shared state is g_levelEditor, whose slots give the scene, the shown flag and the owning
 * thing manager.
 */
#include "dovidaz/Editor/SceneManagers.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"

constinit CutSceneThing g_cutSceneThing;
constinit int32_t g_sceneObjectsShowHidden = 0;

namespace {

// The payload is an integer that carries the record's address. Missing event data gives null,
// which both scene handlers read as slot -1.
ObjectCreateArgs* SceneManagers_args(FrameworkEventData* data) {
    return data ? reinterpret_cast<ObjectCreateArgs*>(data->payload) : nullptr;
}

}  // namespace

int SceneObjectManager::OnEvent(int32_t eventId, FrameworkEventData* data) {
    if (eventId == kLevelEditorEventSceneAdded)
        OnSceneAdded(SceneManagers_args(data));
    else if (eventId == kLevelEditorEventSceneRemoved)
        OnSceneRemoved(SceneManagers_args(data));
    return 1;
}

void SceneObjectManager::Render(int32_t phase, FrameworkEventData*) {
    if (phase == 0)
        RenderObjects();
}

void* SceneObjectManager::CreateObject(void* objectName, int32_t, uint32_t, void*,
                                       ObjectCreateArgs* args) {
    const int32_t classIndex = g_edClassRegistry.FindClassIndex("SceneObject");
    auto* made = new SceneInstance();
    if (!made)
        return nullptr;
    // A class the registry does not know gives a negative index, stored as 0 because classNumber
    // is unsigned.
    made->classNumber = uint8_t(classIndex < 0 ? 0 : classIndex);
    made->SetSceneIndex(args ? args->sceneSlot : -1);
    if (objectName)
        made->SetName(static_cast<const char*>(objectName));
    objects.InsertAfter(made, nullptr);
    // Objects cross the void* interface as PlaceableBase pointers. NextObject and DeleteObject
    // cast back through the same base, so returning the derived pointer directly could give them a
    // wrong address.
    return static_cast<PlaceableBase*>(made);
}

void SceneObjectManager::OnSceneAdded(ObjectCreateArgs* args) {
    const int32_t slot = args ? args->sceneSlot : -1;
    QoScene* scene = g_levelEditor.GetSceneRecord(slot);
    if (!scene)
        return;
    EdClassInfo* classInfo = g_edClassRegistry.FindClass("SceneObject");
    const int32_t classIndex = g_edClassRegistry.FindClassIndex("SceneObject");
    const int32_t count = QoSceneSpecialCount(scene);
    // Both counts bound the loop, so the index stays below specialCount whatever the count call
    // returns. Specials that already have an owner are passed over, so a second event for the same
    // slot makes no duplicates.
    for (int32_t k = 0; k < count && k < scene->specialCount; ++k) {
        QoSceneSpecialEntry* entry = &scene->specials[k];
        const QoHSpecial handle{scene, entry, entry->instance};
        if (QoSpecialGetOwner(&handle))
            continue;  // already bound to an object
        auto* made = new SceneObject();
        if (!made)
            return;
        made->classNumber = uint8_t(classIndex < 0 ? 0 : classIndex);
        made->special = handle;
        made->attributes = 0x12000000u;
        made->SetSceneIndex(slot);
        // The owner is stored as a Placeable pointer, not the PlaceableBase used for events, so
        // code reading it back must cast from that type. It is set before the announcement, so
        // listeners already find the special bound.
        QoSpecialSetOwner(&handle, static_cast<Placeable*>(made));
        FrameworkSendObjectCreated(static_cast<PlaceableBase*>(made), classInfo, nullptr, nullptr,
                                   0, 0, 0, args);
        objects.InsertAfter(made, nullptr);
    }
}

void SceneObjectManager::OnSceneRemoved(ObjectCreateArgs* args) {
    const int32_t slot = args ? args->sceneSlot : -1;
    EdClassInfo* classInfo = g_edClassRegistry.FindClass("SceneObject");
    SceneObject* o = objects.Head();
    while (o) {
        // The successor is read first because DeleteObject destroys o together with its list link.
        SceneObject* next = o->CSListLink<SceneObject>::Next();
        if (o->GetSceneIndex() == slot) {
            // The announcement goes out while the object is still alive: a SceneNodeManager that
            // receives it for a placed class reads the object's node from it.
            FrameworkSendObjectDeleted(static_cast<PlaceableBase*>(o), classInfo, nullptr, 0, 0,
                                       args);
            DeleteObject(static_cast<PlaceableBase*>(o), 0, nullptr, args);
        }
        o = next;
    }
}

void SceneObjectManager::RenderObjects() { SceneObject_RenderList(objects); }

void SceneObject_RenderList(CSListHeader<SceneObject>& objects) {
    for (SceneObject* o = objects.Head(); o; o = o->CSListLink<SceneObject>::Next()) {
        if (!QoSceneIsLayerVisible(o->layer) || !(o->sceneFlags & SceneObject::kStandAlone))
            continue;
        const int32_t slot = o->GetSceneIndex();
        // Slot -1 belongs to no scene and skips the flag test. Any other slot must be in range
        // before it indexes scenes, so slot 3 is drawn only while scenes[3] has the shown flag.
        if (slot != -1 && !(slot >= 0 && slot < kLevelEditorSceneSlots &&
                            (g_levelEditor.scenes[slot].flags & kLevelEditorSceneShown)))
            continue;
        if (o->IsVisible() || g_sceneObjectsShowHidden)
            o->Render(nullptr);
    }
}

SceneObject* SceneObjectManager::FindBySpecial(const QoHSpecial* handle) {
    if (!handle)
        return nullptr;
    for (SceneObject* o = objects.Head(); o; o = o->CSListLink<SceneObject>::Next())
        if (QoSpecialSameHandle(&o->special, handle))
            return o;
    return nullptr;
}

SceneObject* SceneObjectManager::FindByName(const char* objectName) {
    return FindByNameAndScene(objectName, kSceneObjectAnyScene);
}

SceneObject* SceneObjectManager::FindByNameAndScene(const char* objectName, int32_t slot) {
    if (!objectName)
        return nullptr;
    for (SceneObject* o = objects.Head(); o; o = o->CSListLink<SceneObject>::Next()) {
        const char* text = o->GetName();
        // "Any scene" has its own value because -1 is a real slot value, carried by objects
        // outside any scene. Passing -1 therefore finds just those objects.
        if (text && QoStrICmp(text, objectName) == 0 &&
            (slot == kSceneObjectAnyScene || o->GetSceneIndex() == slot))
            return o;
    }
    return nullptr;
}

SceneObject* SceneObject_FindForSpecial(const QoHSpecial* handle) {
    if (!handle || !handle->scene)
        return nullptr;
    for (int32_t i = 0; i < kLevelEditorSceneSlots; ++i) {
        const SceneSlot& slot = g_levelEditor.scenes[i];
        if (slot.scene != handle->scene)
            continue;
        SceneObjectManager* manager = slot.owner ? slot.owner->sceneObjectManager : nullptr;
        // The first slot holding the scene decides the result; a failed lookup there does not
        // continue into later slots.
        return manager ? manager->FindBySpecial(handle) : nullptr;
    }
    return nullptr;
}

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
    // The old value is put back rather than 0, so a deletion nested inside another leaves the byte
    // set until the outer one ends.
    const uint8_t deleting = g_levelEditor.deletingObject;
    g_levelEditor.deletingObject = 1;
    objects.Remove(o);
    delete o;
    g_levelEditor.deletingObject = deleting;
}

void SceneNodeManager::UpdateLocal(SceneNode* node) {
    if (!node || !node->parent)
        return;
    VuMtx parentWorld, world, inverse;
    node->parent->GetWorldMatrix(&parentWorld);
    node->GetWorldMatrix(&world);
    VuMtxInvRotTrans(&inverse, &world);
    // With translations only, a parent at x = 10 and a node at x = 13 give local x = 10 - 13 = -3.
    // UpdateTree inverts this to +3 and applies the parent's matrix, so a parent moved to 20 puts
    // the node at 23. The two formulas must change together.
    VuMtxMul(&parentWorld, &inverse, &node->local);
}

int32_t SceneNodeManager::CountObjects(void* node) {
    const SceneNode* parent =
        node ? static_cast<SceneNode*>(static_cast<PlaceableBase*>(node)) : rootNode;
    // Counts direct children only, matching what NextObject yields for the same node.
    return parent ? parent->children.GetCount() : 0;
}

void* SceneNodeManager::NextObject(void* previous, void* node) {
    SceneNode* child = nullptr;
    // Once there is a previous child, its sibling link alone decides the next one and the node
    // argument is not read.
    if (previous) {
        child = static_cast<SceneNode*>(static_cast<PlaceableBase*>(previous))->Next();
    } else {
        SceneNode* parent =
            node ? static_cast<SceneNode*>(static_cast<PlaceableBase*>(node)) : rootNode;
        child = parent ? parent->children.Head() : nullptr;
    }
    return child ? static_cast<PlaceableBase*>(child) : nullptr;
}
