/*
 * Supplies the neutral defaults of a class interface and the searches built on its one walking
 * primitive, NextObject, which takes the previous object and returns the next one or null. A class
 * that overrides NextObject gets searching by predicate, by name and by text, and counting,
 * without further code. The list joins several interfaces into one walk by keeping a cursor to the
 * interface it has reached, while its name searches loop over the interfaces directly and leave
 * that cursor alone.
 */
#include "dovidaz/Serialise/EdClassInterface.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/Editor/Placeable.h"

namespace {

const char* EdClassInterface_nameOf(void* object) {
    // The cast from an untyped pointer does not adjust the address, so the pointer must be that of
    // the PlaceableBase part of the object.
    return object ? static_cast<PlaceableBase*>(object)->GetName() : nullptr;
}

}  // namespace

EdClassInterface::~EdClassInterface() = default;

int32_t EdClassInterface::CountObjects(void*) { return 0; }
void* EdClassInterface::NextObject(void*, void*) { return nullptr; }

void* EdClassInterface::FindObject(EdObjectPredicate predicate, void* previous, void* filter) {
    // Starts after previous, so passing the last match back in continues the search. A null
    // predicate accepts nothing, and the walk ends with null.
    for (void* candidate = NextObject(previous, filter); candidate;
         candidate = NextObject(candidate, filter))
        if (predicate && predicate(candidate))
            return candidate;
    return nullptr;
}

intptr_t EdClassInterface::GetObjectKind(void*) { return 0; }

EdClassInfo* EdClassInterface::GetOwnerClass(void*) {
    return classInfo ? classInfo->ownerClass : nullptr;
}

void EdClassInterface::OnPropertyChanged(void*, EdRef*) {}
void EdClassInterface::SetObjectUserData(void*, int32_t) {}
int32_t EdClassInterface::GetObjectUserData(void*) { return 0; }
int32_t EdClassInterface::WriteObjectKey(void*, void*, int32_t) { return 0; }
void EdClassInterface::Hook12(intptr_t, intptr_t) {}
void EdClassInterface::RefreshObject(void*, int32_t) {}
void EdClassInterface::SetObjectEnabled(void*, int32_t) {}
void EdClassInterface::EditorUpdate() {}
void EdClassInterface::EditorDraw() {}
void EdClassInterface::Hook17() {}
void EdClassInterface::Hook18() {}
void EdClassInterface::OnSceneAdded(int32_t) {}
void EdClassInterface::OnSceneRemoved(int32_t) {}
void EdClassInterface::OnBeginLoad() {}
void EdClassInterface::OnEndLoad() {}
void EdClassInterface::Hook23() {}
void EdClassInterface::Hook24() {}
void EdClassInterface::Hook25(intptr_t, intptr_t) {}
float EdClassInterface::PickObject(const VuVec*, const VuVec*, void*) { return 3.4028235e38f; }

void* EdClassInterface::FindObjectByName(const char* objectName) {
    if (!objectName)
        return nullptr;
    for (void* o = NextObject(nullptr, nullptr); o; o = NextObject(o, nullptr)) {
        const char* own = EdClassInterface_nameOf(o);
        if (own && QoStrICmp(own, objectName) == 0)
            return o;
    }
    return nullptr;
}

int32_t EdClassInterface::FindObjectsByText(const char* text, void** out, int32_t capacity) {
    int32_t found = 0;
    if (!text || !out)
        return 0;
    for (void* o = NextObject(nullptr, nullptr); o && found < capacity;
         o = NextObject(o, nullptr)) {
        const char* own = EdClassInterface_nameOf(o);
        if (own && QoStrIStr(own, text))
            out[found++] = o;
    }
    return found;
}

// Uses the walk because the base CountObjects answers 0 even where NextObject yields objects.
int32_t EdClassInterface::CountByWalking() {
    int32_t n = 0;
    for (void* o = NextObject(nullptr, nullptr); o; o = NextObject(o, nullptr))
        ++n;
    return n;
}

// ---------------------------------------------------------------------------

bool EdClassInterfaceList::Add(PlaceableInterface* classInterface) {
    if (!classInterface)
        return false;
    if (count >= kCapacity) {
        QO_WARNING("placeable interfaces: the list holds %d, one more is refused", int(kCapacity));
        return false;
    }
    interfaces[count++] = classInterface;
    // Read after the increment, so the first interface, stored at index 0, gets position 1.
    classInterface->listPosition = count;
    // The flag goes into the class record, so the interface has to be registered before it is
    // listed to receive it.
    if (classInterface->classInfo)
        classInterface->classInfo->flags |= kEdClassPlaceableListed;
    return true;
}

void* EdClassInterfaceList::NextObject(void* previous, void* filter) {
    // The place of the walk is a member of the list, so starting a second walk moves the place of
    // one still under way.
    if (!previous)
        cursor = 0;
    for (; cursor < count; ++cursor) {
        if (void* o = interfaces[cursor]->NextObject(previous, filter))
            return o;
        // The previous object belonged to the interface just finished; the next interface must
        // start from its own beginning.
        previous = nullptr;
    }
    return nullptr;
}

void* EdClassInterfaceList::FindObject(EdObjectPredicate predicate, void* previous, void* filter) {
    for (void* o = NextObject(previous, filter); o; o = NextObject(o, filter))
        if (predicate && predicate(o))
            return o;
    return nullptr;
}

void* EdClassInterfaceList::FindObjectByName(const char* objectName) {
    for (int32_t i = 0; i < count; ++i)
        if (void* o = interfaces[i]->FindObjectByName(objectName))
            return o;
    return nullptr;
}

void* EdClassInterfaceList::FindObjectByNameFiltered(const char* objectName, void* filter) {
    if (!objectName)
        return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        EdClassInterface* ci = interfaces[i];
        // Walks the interface itself instead of the list's NextObject, so a list walk in progress
        // keeps its cursor.
        for (void* o = ci->NextObject(nullptr, filter); o; o = ci->NextObject(o, filter)) {
            const char* own = EdClassInterface_nameOf(o);
            if (own && QoStrICmp(own, objectName) == 0)
                return o;
        }
    }
    return nullptr;
}

int32_t EdClassInterfaceList::FindObjectsByText(const char* text, void** out, int32_t capacity) {
    int32_t total = 0;
    // Each interface writes behind the results of those before it: with capacity 10 and 4 found by
    // the first, the second starts at out + 4 with room for 6.
    for (int32_t i = 0; i < count && total < capacity; ++i)
        total += interfaces[i]->FindObjectsByText(text, out + total, capacity - total);
    return total;
}

int32_t EdClassInterfaceList::HasClass(const EdClassObjectValue* value) const {
    if (!value || !value->classInfo || !value->object)
        return 0;
    // Compares class records; whether the object still exists is not looked at.
    for (int32_t i = 0; i < count; ++i)
        if (interfaces[i]->classInfo == value->classInfo)
            return 1;
    return 0;
}
