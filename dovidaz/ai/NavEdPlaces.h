// The class interfaces of the AI level objects the editor places: locators,
// locator sets, locator links, areas, creatures, doors, groupers and custom
// outlines with their vertices.
//
// Each interface is a static singleton of manager index 2: its objects live
// in the lists of each level-editor scene's AI manager (the vertices in
// their outline's vertex list). Creation refuses a creation record whose
// scene slot is not a level-editor slot (0 to 119) with an AI manager.
// Deletion always takes the object out of the list that holds it before
// destroying it, even when its scene has lost its manager.
#pragma once

#include "dovidaz/Editor/EdPlaceable.h"
#include "dovidaz/Framework/FrameworkEvents.h"

#include <cstdint>

class AIConvexArea;
class AIConvexCreature;
class AIConvexDoor;
class AIConvexLocator;
class AIConvexLocatorLink;
class AIConvexLocatorSet;
class AIManager;
class CustomConvexNode;
class CustomConvexNodeVertex;
class EdClassInfo;
class Grouper;

// "AI Locator".
class AIConvexLocatorHelper : public EdPlaceableHelper, public IFrameworkEventListener {
public:
    constexpr AIConvexLocatorHelper() : EdPlaceableHelper(kEdPlaceableKindAI) {}
    static AIConvexLocatorHelper* Instance();

    // Rebuilds the locator-set table, registers the class and joins the
    // framework's listeners. Null when the registry refuses.
    EdClassInfo* Register();

    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // The locator's links first (each announced; those of its own scene,
    // then any other scene's that end at it), then the locator.
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    int32_t CountInScene(EdPlaceableManager* manager, void* filter) override;
    void* NextInScene(EdPlaceableManager* manager, void* previous, void* filter) override;
    // A locator attached to a moving object takes its position, 0.15 higher.
    void RefreshObject(void* object, int32_t word) override;
    virtual void OnObjectCreated(void* object, EdClassInfo* classInfo, void* parent, void* templ,
                                 int32_t kind, int32_t userValue, uint32_t createFlags);
    // Every event is accepted and ignored.
    int OnEvent(int32_t eventId, FrameworkEventData* data) override;
};

// "Locator Set". Keeps the editor's current set, which new locators join.
class AIConvexLocatorSetHelper : public EdPlaceableHelper {
public:
    constexpr AIConvexLocatorSetHelper() : EdPlaceableHelper(kEdPlaceableKindAI) {}
    static AIConvexLocatorSetHelper* Instance();
    EdClassInfo* Register();

    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // Clears the current set when it is this one.
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    int32_t CountInScene(EdPlaceableManager* manager, void* filter) override;
    void* NextInScene(EdPlaceableManager* manager, void* previous, void* filter) override;
    void EditorUpdate() override;
    void EditorDraw() override;

    AIConvexLocatorSet* currentSet = nullptr;
};

// "AI Link".
class AIConvexLocatorLinkHelper : public EdPlaceableHelper {
public:
    constexpr AIConvexLocatorLinkHelper() : EdPlaceableHelper(kEdPlaceableKindAI) {}
    static AIConvexLocatorLinkHelper* Instance();
    virtual EdClassInfo* Register();

    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    int32_t CountInScene(EdPlaceableManager* manager, void* filter) override;
    void* NextInScene(EdPlaceableManager* manager, void* previous, void* filter) override;

    // The link from root to destination in the root's scene (that direction
    // only), made and announced when there is none; bit 0 of its editor
    // flags follows editorFlag. Null when it cannot be made.
    AIConvexLocatorLink* FindOrCreateLink(AIConvexLocator* root, AIConvexLocator* destination,
                                          int32_t editorFlag);
    // Names every unnamed link of the current scene and announces every
    // link of it with 0x8008.
    void RenameLinks();
};

// "AI Area".
class AIConvexAreaHelper : public EdPlaceableHelper {
public:
    constexpr AIConvexAreaHelper() : EdPlaceableHelper(kEdPlaceableKindAI) {}
    static AIConvexAreaHelper* Instance();
    virtual EdClassInfo* Register();

    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    int32_t CountInScene(EdPlaceableManager* manager, void* filter) override;
    void* NextInScene(EdPlaceableManager* manager, void* previous, void* filter) override;
};

// "AI Creature".
class AIConvexCreatureHelper : public EdPlaceableHelper {
public:
    constexpr AIConvexCreatureHelper() : EdPlaceableHelper(kEdPlaceableKindAI) {}
    static AIConvexCreatureHelper* Instance();
    EdClassInfo* Register();

    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    int32_t CountInScene(EdPlaceableManager* manager, void* filter) override;
    void* NextInScene(EdPlaceableManager* manager, void* previous, void* filter) override;
};

// "AI Door".
class AIConvexDoorHelper : public EdPlaceableHelper {
public:
    constexpr AIConvexDoorHelper() : EdPlaceableHelper(kEdPlaceableKindAI) {}
    static AIConvexDoorHelper* Instance();
    virtual EdClassInfo* Register();

    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    int32_t CountInScene(EdPlaceableManager* manager, void* filter) override;
    void* NextInScene(EdPlaceableManager* manager, void* previous, void* filter) override;
};

// "Grouper". Listed among the interfaces searched by object name.
class GrouperHelper : public EdPlaceableHelper {
public:
    constexpr GrouperHelper() : EdPlaceableHelper(kEdPlaceableKindAI) {}
    static GrouperHelper* Instance();
    EdClassInfo* Register();

    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    int32_t CountInScene(EdPlaceableManager* manager, void* filter) override;
    void* NextInScene(EdPlaceableManager* manager, void* previous, void* filter) override;
    void SetObjectEnabled(void*, int32_t) override {}
};

// "CustomConvexNodeVertex": the vertices of the outline passed as filter or
// parent.
class CustomConvexNodeVertexHelper : public EdClassInterface {
public:
    constexpr CustomConvexNodeVertexHelper() = default;
    static CustomConvexNodeVertexHelper* Instance();

    int32_t CountObjects(void* node) override;
    void* NextObject(void* previous, void* node) override;
    // Null without a parent outline.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // The outline is recomputed, or deleted with its last vertex.
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    // The vertex's outline.
    intptr_t GetObjectKind(void* object) override;
};

// "CustomConvexNode". Listed among the interfaces searched by object name.
class CustomConvexNodeHelper : public EdPlaceableHelper, public IFrameworkEventListener {
public:
    constexpr CustomConvexNodeHelper() : EdPlaceableHelper(kEdPlaceableKindAI) {}
    static CustomConvexNodeHelper* Instance();

    // Registers "CustomConvexNodeVertex", then "CustomConvexNode" with its
    // component list "Vertices", and joins the framework's listeners. The
    // outline's record; null when the registry refuses.
    EdClassInfo* Register();

    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // Every vertex is announced and deleted first.
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    int32_t CountInScene(EdPlaceableManager* manager, void* filter) override;
    void* NextInScene(EdPlaceableManager* manager, void* previous, void* filter) override;
    void OnEndLoad() override {}
    virtual void OnObjectCreated(void* object, EdClassInfo* classInfo, void* parent, void* templ,
                                 int32_t kind, int32_t userValue, uint32_t createFlags);
    // Object created: the event's fields to OnObjectCreated. Always 1.
    int OnEvent(int32_t eventId, FrameworkEventData* data) override;
};

// The naming rule of locator links: "<group>_NN" with the first number no
// other link of the group uses, else "Link_R_D" from the positions of root
// and destination in their scenes' locator lists ("NULL" for a missing
// one). The result replaces the link's long name.
void AIConvexLocatorLink_MakeName(AIConvexLocatorLink* link);

// The interfaces as before registration: no class records, no list place,
// no current locator set, out of the framework's listeners.
void NavEdPlacesResetForTests();
