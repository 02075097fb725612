#include "dovidaz/Physics/PholmManager.h"

void* PholmManager::NextIn(CSListHeader<SceneObject>& list, void* previous) {
    SceneObject* next =
        previous ? static_cast<SceneObject*>(static_cast<PlaceableBase*>(previous))->Next()
                 : list.Head();
    return next ? static_cast<PlaceableBase*>(next) : nullptr;
}

int32_t PholmManager::CountObjects(void*) {
    return rigidObjects.GetCount() + waterObjects.GetCount() + controllerObjects.GetCount();
}

void* PholmManager::NextObject(void* previous, void*) {
    CSListHeader<SceneObject>* lists[3] = {&rigidObjects, &waterObjects, &controllerObjects};
    int32_t list = 0;
    if (previous) {
        SceneObject* object = static_cast<SceneObject*>(static_cast<PlaceableBase*>(previous));
        while (list < 3 && !lists[list]->Contains(object))
            ++list;
        if (list == 3)
            return nullptr;
        if (void* next = NextIn(*lists[list], previous))
            return next;
        ++list;
    }
    for (; list < 3; ++list)
        if (void* first = NextIn(*lists[list], nullptr))
            return first;
    return nullptr;
}
