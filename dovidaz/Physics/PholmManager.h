// The framework's physics manager thing; its update steps the physics world.
// It is also the manager of a scene's placed physics objects, which it keeps
// in three lists: rigid, water and controller objects.
#pragma once

#include "dovidaz/Editor/EdPlaceable.h"
#include "dovidaz/Editor/Placeable.h"

#include <cstdint>

class PholmManager : public EdPlaceableManager {
public:
    enum : int32_t { kLevelMode = 0, kGlobalMode = 1 };

    explicit PholmManager(int32_t managerMode) : EdPlaceableManager(0x1, 0x41), mode(managerMode) {}
    const char* GetName() const override { return "PholmManager"; }

    // All three lists; the walk goes through rigid, water and controller
    // objects in that order. Creating and deleting placed physics objects
    // belongs to their own code.
    int32_t CountObjects(void* filter) override;
    void* NextObject(void* previous, void* filter) override;
    void* CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs*) override {
        return nullptr;
    }
    void DeleteObject(void*, uint32_t, void*, ObjectCreateArgs*) override {}

    // The object after previous in its list (the first of the list for
    // null), as a placeable address; null at the end.
    static void* NextIn(CSListHeader<SceneObject>& list, void* previous);

    int32_t mode;
    CSListHeader<SceneObject> rigidObjects;
    CSListHeader<SceneObject> waterObjects;
    CSListHeader<SceneObject> controllerObjects;
};
