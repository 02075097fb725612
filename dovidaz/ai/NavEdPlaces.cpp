#include "dovidaz/ai/NavEdPlaces.h"

namespace {

constinit AIConvexLocatorHelper g_navEdPlacesLocators;
constinit AIConvexLocatorSetHelper g_navEdPlacesSets;
constinit AIConvexLocatorLinkHelper g_navEdPlacesLinks;
constinit AIConvexAreaHelper g_navEdPlacesAreas;
constinit AIConvexCreatureHelper g_navEdPlacesCreatures;
constinit AIConvexDoorHelper g_navEdPlacesDoors;
constinit GrouperHelper g_navEdPlacesGroupers;
constinit CustomConvexNodeVertexHelper g_navEdPlacesVertices;
constinit CustomConvexNodeHelper g_navEdPlacesOutlines;

}  // namespace

AIConvexLocatorHelper* AIConvexLocatorHelper::Instance() { return &g_navEdPlacesLocators; }
AIConvexLocatorSetHelper* AIConvexLocatorSetHelper::Instance() { return &g_navEdPlacesSets; }
AIConvexLocatorLinkHelper* AIConvexLocatorLinkHelper::Instance() { return &g_navEdPlacesLinks; }
AIConvexAreaHelper* AIConvexAreaHelper::Instance() { return &g_navEdPlacesAreas; }
AIConvexCreatureHelper* AIConvexCreatureHelper::Instance() { return &g_navEdPlacesCreatures; }
AIConvexDoorHelper* AIConvexDoorHelper::Instance() { return &g_navEdPlacesDoors; }
GrouperHelper* GrouperHelper::Instance() { return &g_navEdPlacesGroupers; }
CustomConvexNodeVertexHelper* CustomConvexNodeVertexHelper::Instance() {
    return &g_navEdPlacesVertices;
}
CustomConvexNodeHelper* CustomConvexNodeHelper::Instance() { return &g_navEdPlacesOutlines; }

// ---- stubs until the objects exist ----------------------------------------

#define NAVEDPLACES_STUBS(T)                                                                      \
    void* T::CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs*) { return nullptr; } \
    int32_t T::DeleteObject(void*, uint32_t, void*, ObjectCreateArgs*) { return 0; }              \
    int32_t T::CountInScene(EdPlaceableManager*, void*) { return 0; }                             \
    void* T::NextInScene(EdPlaceableManager*, void*, void*) { return nullptr; }                   \
    EdClassInfo* T::Register() { return nullptr; }

NAVEDPLACES_STUBS(AIConvexLocatorHelper)
NAVEDPLACES_STUBS(AIConvexLocatorSetHelper)
NAVEDPLACES_STUBS(AIConvexLocatorLinkHelper)
NAVEDPLACES_STUBS(AIConvexAreaHelper)
NAVEDPLACES_STUBS(AIConvexCreatureHelper)
NAVEDPLACES_STUBS(AIConvexDoorHelper)
NAVEDPLACES_STUBS(GrouperHelper)
NAVEDPLACES_STUBS(CustomConvexNodeHelper)
#undef NAVEDPLACES_STUBS

void AIConvexLocatorHelper::RefreshObject(void*, int32_t) {}
void AIConvexLocatorHelper::OnObjectCreated(void*, EdClassInfo*, void*, void*, int32_t, int32_t,
                                            uint32_t) {}
int AIConvexLocatorHelper::OnEvent(int32_t, FrameworkEventData*) { return 1; }
void AIConvexLocatorSetHelper::EditorUpdate() {}
void AIConvexLocatorSetHelper::EditorDraw() {}
AIConvexLocatorLink* AIConvexLocatorLinkHelper::FindOrCreateLink(AIConvexLocator*, AIConvexLocator*,
                                                                 int32_t) {
    return nullptr;
}
void AIConvexLocatorLinkHelper::RenameLinks() {}
int32_t CustomConvexNodeVertexHelper::CountObjects(void*) { return 0; }
void* CustomConvexNodeVertexHelper::NextObject(void*, void*) { return nullptr; }
void* CustomConvexNodeVertexHelper::CreateObject(void*, int32_t, uint32_t, void*,
                                                 ObjectCreateArgs*) {
    return nullptr;
}
int32_t CustomConvexNodeVertexHelper::DeleteObject(void*, uint32_t, void*, ObjectCreateArgs*) {
    return 0;
}
intptr_t CustomConvexNodeVertexHelper::GetObjectKind(void*) { return 0; }
void CustomConvexNodeHelper::OnObjectCreated(void*, EdClassInfo*, void*, void*, int32_t, int32_t,
                                             uint32_t) {}
int CustomConvexNodeHelper::OnEvent(int32_t, FrameworkEventData*) { return 1; }
void AIManager_DeleteLinksOfLocator(AIManager*, AIConvexLocator*) {}
void AIConvexLocatorLink_MakeName(AIConvexLocatorLink*) {}
void NavEdPlacesResetForTests() {}
