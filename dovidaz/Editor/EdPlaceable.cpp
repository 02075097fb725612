/*
 * Presents the objects of one kind in all loaded scenes as a single collection, though each
 * scene's manager owns its own share. Counting and walking follow the level editor's scene records
 * in order and skip a scene that has no manager of the kind. Creating and deleting pick one scene
 * by its slot and hand the work to that scene's manager. Deletions run with the level editor's
 * shared deletingObject byte set, and the value found there before is put back afterwards.
 */
#include "dovidaz/Editor/EdPlaceable.h"

#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Framework/ThingManager.h"

namespace {

// The data record of a scene slot: -1 the framework's scene, 0 to 119 a
// level-editor slot; null for anything else.
ThingManager* EdPlaceable_sceneOf(int32_t slot) {
    if (slot < -1 || slot >= kLevelEditorSceneSlots)
        return nullptr;
    return g_levelEditor.GetSceneData(slot);
}

}  // namespace

void EdPlaceable_RemoveFromLayer(EdPlaceableManager* manager, EdClassInterface* helper,
                                 void* object, int32_t slot) {
    if (!manager || !helper || !object)
        return;
    // An unchanged count after the helper's call is the sign that it deleted nothing. With 5
    // objects before, 4 afterwards ends the matter, while 5 again makes the manager delete the
    // object itself.
    const int32_t before = manager->CountObjects(nullptr);
    ObjectCreateArgs where{0, slot};
    // Announced first, while the object still exists; once the helper has deleted it, the pointer
    // must not be used.
    FrameworkSendObjectDeleted(object, helper->classInfo, nullptr, 0, 0, &where);
    const uint8_t deleting = g_levelEditor.deletingObject;
    g_levelEditor.deletingObject = 1;
    helper->DeleteObject(object, 0, nullptr, &where);
    g_levelEditor.deletingObject = deleting;
    if (manager->CountObjects(nullptr) == before)
        manager->DeleteObject(object, 0, nullptr, &where);
}

EdPlaceableManager* EdPlaceableHelper::ManagerIn(ThingManager* scene) const {
    return scene ? scene->GetObjectManager(kind) : nullptr;
}

int32_t EdPlaceableHelper::CountInScene(EdPlaceableManager* manager, void* filter) {
    return manager->CountObjects(filter);
}

void* EdPlaceableHelper::NextInScene(EdPlaceableManager* manager, void* previous, void* filter) {
    return manager->NextObject(previous, filter);
}

int32_t EdPlaceableHelper::CountObjects(void* filter) {
    const LevelEditor& editor = g_levelEditor;
    int32_t total = 0;
    for (int32_t i = 0; i < editor.sceneRecordCount; ++i)
        if (EdPlaceableManager* manager = ManagerIn(editor.sceneRecords[i]))
            total += CountInScene(manager, filter);
    return total;
}

void* EdPlaceableHelper::NextObject(void* previous, void* filter) {
    const LevelEditor& editor = g_levelEditor;
    int32_t next = 0;
    if (previous) {
        // The scene slot is read from previous itself, so that object must still exist: a caller
        // that deletes as it walks has to fetch the next one first.
        ThingManager* scene =
            EdPlaceable_sceneOf(static_cast<PlaceableBase*>(previous)->GetSceneIndex());
        const int32_t at = scene ? editor.IndexOfSceneRecord(scene) : -1;
        if (at < 0)
            return nullptr;
        if (EdPlaceableManager* manager = ManagerIn(scene))
            if (void* o = NextInScene(manager, previous, filter))
                return o;
        // If previous was the last match in record 2, the search resumes at record 3 with a null
        // previous, which asks that manager for its first object.
        next = at + 1;
    }
    for (int32_t i = next; i < editor.sceneRecordCount; ++i)
        if (EdPlaceableManager* manager = ManagerIn(editor.sceneRecords[i]))
            if (void* o = NextInScene(manager, nullptr, filter))
                return o;
    return nullptr;
}

void* EdPlaceableHelper::CreateObject(void* templ, int32_t objectKind, uint32_t createFlags,
                                      void* parent, ObjectCreateArgs* args) {
    EdPlaceableManager* manager = args ? ManagerIn(EdPlaceable_sceneOf(args->sceneSlot)) : nullptr;
    return manager ? manager->CreateObject(templ, objectKind, createFlags, parent, args) : nullptr;
}

int32_t EdPlaceableHelper::DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                                        ObjectCreateArgs* args) {
    if (!object)
        return 0;
    ThingManager* scene = EdPlaceable_sceneOf(static_cast<PlaceableBase*>(object)->GetSceneIndex());
    EdPlaceableManager* manager = ManagerIn(scene);
    if (!manager)
        return 0;
    // Set for the deletion only: the caller's own marking is given back.
    const uint8_t deleting = g_levelEditor.deletingObject;
    g_levelEditor.deletingObject = 1;
    manager->DeleteObject(object, deleteFlags, parent, args);
    g_levelEditor.deletingObject = deleting;
    return 0;
}

CSListHeader<EdSubSystem> g_edSubSystems;

EdSubSystem::~EdSubSystem() { Reset(); }
