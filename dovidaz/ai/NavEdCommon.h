// Small helpers the AI editor interfaces and the AI manager share: the
// scene's AI manager, the list that holds an object, the walk along a
// manager's list, the object handles and creation through the registry.
#pragma once

#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/ai/NavKeeper.h"

#include <cstdint>

// The editor category of the AI classes.
inline constexpr char kNavEdCategory[] = "Level Editor.AI";

// The AI manager of a level-editor scene slot; none outside 0 to 119.
inline AIManager* NavEd_ManagerOf(int32_t slot) {
    if (slot < 0 || slot >= kLevelEditorSceneSlots)
        return nullptr;
    return AIManager::ForScene(slot);
}

// The manager a creation record names, null when the record names no
// level-editor scene with an AI manager: nothing is made there.
inline AIManager* NavEd_CreationManager(const ObjectCreateArgs* args) {
    return args ? NavEd_ManagerOf(args->sceneSlot) : nullptr;
}

template <class T>
using NavEdList = CSListHeader<T> AIManager::*;

// The manager whose list holds the object: its own scene's first, then any
// scene's, so that an object whose scene lost its manager (or whose slot
// byte changed) still leaves the list it is in. Null when no list holds it.
template <class T>
AIManager* NavEd_Holder(T* object, NavEdList<T> list) {
    AIManager* own = NavEd_ManagerOf(object->GetSceneIndex());
    if (own && (own->*list).Contains(object))
        return own;
    for (int32_t slot = -1; slot < kLevelEditorSceneSlots; ++slot) {
        AIManager* manager = AIManager::ForScene(slot);
        if (manager && manager != own && (manager->*list).Contains(object))
            return manager;
    }
    return nullptr;
}

// Takes the object out of the list that holds it; returns that list's
// manager (null when none held it).
template <class T>
AIManager* NavEd_Unlink(T* object, NavEdList<T> list) {
    AIManager* manager = NavEd_Holder(object, list);
    if (manager)
        (manager->*list).Remove(object);
    return manager;
}

// The object after previous in the list; the head for a null previous.
template <class T>
T* NavEd_Next(const CSListHeader<T>& list, T* previous) {
    return previous ? previous->Next() : list.Head();
}

// The editor objects placed in a scene travel as their placeable base.
template <class T>
void* NavEd_Handle(T* object) {
    return object ? static_cast<PlaceableBase*>(object) : nullptr;
}
template <class T>
T* NavEd_As(void* object) {
    return object ? static_cast<T*>(static_cast<PlaceableBase*>(object)) : nullptr;
}

// Creation flags of an object that its maker announces once its fields are
// set: the registry does not announce it.
inline constexpr uint32_t kNavEdCreateFlags = kEdCreateNoAnnounce | kEdCreateAnnounced;

// A new object of the interface's class with the record's scene,
// unannounced.
inline void* NavEd_Create(EdClassInterface* classInterface, ObjectCreateArgs* args, void* parent,
                          void* templ = nullptr) {
    return g_edClassRegistry.CreateObject(classInterface, templ, 0, 0, kNavEdCreateFlags, parent,
                                          args);
}

// The 0x8001 announcement of an object made by NavEd_Create.
inline void NavEd_Announce(EdClassInterface* classInterface, void* object, ObjectCreateArgs* args,
                           void* parent, void* templ = nullptr) {
    FrameworkSendObjectCreated(object, classInterface->classInfo, parent, templ, 0, 0,
                               kNavEdCreateFlags, args);
}

// Announced (0x8003, unless the delete flags say otherwise), then deleted
// by the interface with the level editor's deleting byte set for the call.
inline void NavEd_Delete(EdClassInterface* classInterface, void* object, ObjectCreateArgs* args,
                         void* parent = nullptr, uint32_t deleteFlags = 0) {
    g_edClassRegistry.DeleteObject(classInterface, object, args, 0, deleteFlags, parent);
}
