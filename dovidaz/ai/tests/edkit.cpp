/*
 * Lends tests an empty editor class registry, resets the AI editor classes' globals when it goes
 * back, and finds properties by name.
 */
#include "dovidaz/ai/tests/edkit.h"

#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/NavEdPlaces.h"
#include "dovidaz/ai/Outlines.h"

bool EdClassesKit::Take() { return registry.Take(); }

void EdClassesKit::Give() {
    NavEdHelpersResetForTests();
    NavEdPlacesResetForTests();
    LinkKindsResetForTests();
    OutlinesResetForTests();
    registry.Give();
}

// A missing class is reported like a missing property, without being dereferenced.
EdRef* EdKitRef(const char* className, const char* name) {
    const EdClassInfo* record = g_edClassRegistry.FindClass(className);
    EdRef* ref = record ? record->FindRef(name, 0) : nullptr;
    EXPECT_NE(ref, nullptr) << className << " / " << name;
    return ref;
}
