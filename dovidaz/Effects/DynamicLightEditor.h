// The dynamic-light class of the editor class registry in its least form:
// game code creates lights through EdClassRegistry::CreateObject with this
// class interface, names them with SetName and writes kind, mode, fall-off
// and intensity straight into the light's fields (there are no setters for
// those). The lights live in a fixed table; nothing draws them yet.
#pragma once

#include "dovidaz/Editor/SceneManagers.h"
#include "dovidaz/Serialise/EdClassInterface.h"

#include <cstdint>

constexpr int32_t kDynamicLightNameChars = 32;

struct QoDynamicLight;
class EdClassView;

struct DynamicLightObject {
    char name[kDynamicLightNameChars];
    int32_t sceneSlot;  // the creation record's scene slot
    int32_t enabled;    // 1 on creation
    int32_t kind;       // 1 or 3
    int32_t mode;
    float fallOff;
    int32_t intensityWord;
    uint8_t used;
    // A point light's reach, place and colour (0 to 1 a channel).
    float innerRadius;
    float outerRadius;
    float position[3];
    float colour[3];
    // The engine light the object is attached to (null: none yet) and its
    // version word: what the class's parameter properties edit.
    QoDynamicLight* engineLight;
    int32_t version;
};

class QoDynamicLightEditor : public PlaceableInterface {
public:
    static constexpr int32_t kCapacity = 32;

    constexpr QoDynamicLightEditor() = default;
    static QoDynamicLightEditor* Instance();

    int32_t CountObjects(void* filter) override;
    void* NextObject(void* previous, void* filter) override;
    // A cleared light named after the class, enabled, in the creation
    // record's scene slot (0 without one); null when the table is full.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // Gives a light of the table back; 0 for anything else.
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    // Registers "DeferredLight" (once) with its parameter properties and
    // views (DynamicLightParams.h); null when the registry refuses.
    EdClassInfo* Register();
    // The view of a light's kind; null without an attached engine light.
    EdClassView* GetObjectView(void* object);

    // Names a light (null is ignored).
    static void SetName(DynamicLightObject* light, const char* name);

    void ResetForTests();

    DynamicLightObject lights[kCapacity] = {};
};

// The dynamic lights of a level-editor scene (manager slot 7 of its thing
// manager), in its least form: the scene's lights still live in the class
// interface's table above, so the manager holds none of its own.
class DynamicLightManager : public ManagerThing {
public:
    explicit DynamicLightManager(ThingManager* owning) : ManagerThing(owning) {}
    const char* GetName() const override { return "DynamicLightManager"; }
    void Update(int32_t, ThingUpdateData*) override {}
    void Render(int32_t, FrameworkEventData*) override {}
};
