// The dynamic lights of the level editor: objects of the "DeferredLight"
// class, each a placeable with a copy of the light's parameters and, once
// attached, the engine's dynamic light (a record of the engine's pool) that
// the renderer draws. Every level-editor scene's thing manager holds a
// DynamicLightManager (manager slot 7) that owns the scene's objects and
// hands their engine lights to the renderer's deferred-light lists each
// frame; the class interface QoDynamicLightEditor declares the class and
// attaches objects to engine lights.
#pragma once

#include "davade/qo3d/qolight.h"
#include "dovidaz/Editor/EdPlaceable.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Editor/SceneManagers.h"
#include "dovidaz/Serialise/EdClassInterface.h"

#include <cstdint>

class EdClassView;

// The manager slot of the dynamic lights in a scene's thing manager.
constexpr int32_t kDynamicLightManagerSlot = 7;
// Create flag: the object gets no engine light (attach it later).
constexpr uint32_t kDynamicLightCreateUnattached = 0x1000u;

class alignas(16) DynamicLightObject : public Placeable, public CSListLink<DynamicLightObject> {
public:
    FRAMEWORK_CLASS_ALLOCATION(DynamicLightObject, g_frameworkPool)
    DynamicLightObject(const ObjectCreateArgs* args, uint8_t classNumber)
        : Placeable(args, classNumber) {}
    // Lets go of the engine light: one the object made goes back to the
    // pool, one it borrowed from the level's scene only loses its in-editor
    // byte.
    ~DynamicLightObject() override;

    // What the operations work on: the attached light, else the copy.
    QoDynamicLight* Light() { return engineLight ? engineLight : &params; }

    // Third row the direction, first up x direction (normalised; the fixed
    // up when the direction points up steeply), second direction x first,
    // fourth the position (w 1).
    void GetMatrix(VuMtx* out) override;
    // Position from the fourth row, direction from the third, the up vector
    // from the second (both normalised).
    void SetMatrix(const VuMtx* value) override;
    int32_t IsVisible() override;
    void SetVisible(int32_t on) override;
    void GetPosition(VuVec* out) override;
    void SetPosition(float x, float y, float z) override;
    // The name, which a light the object made answers as its own.
    void SetName(const char* text) override;
    // Frees the object (its destructor lets go of the light).
    void Destroy();
    // Attaches an engine light: its in-editor byte set and, when the object
    // made it, its name the object's.
    void Attach(QoDynamicLight* light, bool own);

    QoDynamicLight params;                  // the parameter copy
    QoDynamicLight* engineLight = nullptr;  // null until attached
    int32_t version = 0;                    // "Version"
    uint8_t ownsLight = 0;                  // the engine light was made for the object
    uint8_t attachPending = 0;              // read on a thread not the pool's: attach later
};

class DynamicLightManager : public ManagerThing {
public:
    explicit DynamicLightManager(ThingManager* owning) : ManagerThing(owning) {}
    ~DynamicLightManager() override;
    const char* GetName() const override { return "DynamicLightManager"; }
    // Phase 0: objects whose attach waits are attached; then every attached
    // object's engine light handed to each of the renderer's three
    // deferred-light lists, in list order.
    void Update(int32_t phase, ThingUpdateData* data) override;
    void Render(int32_t, FrameworkEventData*) override {}
    int32_t CountObjects(void*) override { return objects.GetCount(); }
    void* NextObject(void* previous, void* filter) override;
    // An object of the creation record's scene slot, named from a source of
    // 8 bytes with a name (else after the class); create flag 0x1000 gives
    // no engine light, a source of 8 bytes gives its engine light (second
    // word), otherwise a new one is made: a point light (type 1, shadow
    // method 2), enabled. Null when no memory or no engine light is left.
    void* CreateObject(void* source, int32_t sourceSize, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // Unlinks and destroys an object of this manager (releasing its light).
    void DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                      ObjectCreateArgs* args) override;
    // Every object of the scene slot announced (0x8003) and deleted through
    // the class interface.
    void RemoveLayer(int32_t sceneSlot);
    // Each attached light's "Enabled" set to the shown bit (bit 3) of its
    // scene's flags; objects outside the level-editor scenes 0 to 119 are
    // left alone.
    void SyncEnabled();

    CSListHeader<DynamicLightObject> objects;
};

class QoDynamicLightEditor : public EdPlaceableHelper {
public:
    constexpr QoDynamicLightEditor() : EdPlaceableHelper(kDynamicLightManagerSlot) {}
    static QoDynamicLightEditor* Instance();

    // Registers "DeferredLight" (once) with its parameter properties and
    // views (DynamicLightParams.h) and appends the interface to the level
    // editor's placeable interfaces; null when the registry refuses.
    EdClassInfo* Register();
    // Slots 0 to 119: the scene's manager removes its objects.
    void OnSceneRemoved(int32_t slot) override;
    // Attach (a: the object): the version becomes 1; an object without an
    // engine light borrows the first light of the level's scene with its
    // name (case ignored), which takes the copy's parameters but its own
    // placement, or gets a new light with all of them; the light's
    // "Terrain Shadows" follows the copy's. On a thread not the engine
    // pool's the attach waits for the manager's update.
    void Hook25(intptr_t object, intptr_t) override;
    // The view of the attached light's type and shadow method; null without
    // one.
    EdClassView* GetObjectView(void* object);
};

// The object of a pointer the class interface hands around (null: none).
DynamicLightObject* DynamicLight_Object(void* object);
// SyncEnabled of the manager of a level-editor scene (0 to 119).
void DynamicLights_SyncScene(int32_t sceneSlot);

void DynamicLightEditorResetForTests();
