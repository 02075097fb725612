// The RTL lights and fog volumes of a level-editor scene as editor objects:
// each scene's RTLManager (manager slot 6) owns the scene's RTL table block
// and one RTL_CONTAINER placeable per light; RTLHelper declares the "Light"
// class and EdRefRTL reads and writes a light's properties by id; FogHelper
// declares the "Fog" class over the table's fog records (which are not
// placeables) and EdRefFog their computed properties.
#pragma once

#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Editor/SceneManagers.h"
#include "dovidaz/Effects/RtlLights.h"
#include "dovidaz/Serialise/EdRef.h"

#include <cstdint>

class RTL_CONTAINER : public Placeable, public CSListLink<RTL_CONTAINER> {
public:
    RTL_CONTAINER(const ObjectCreateArgs* args, uint8_t classNumber, RTL_LIGHT* record)
        : Placeable(args, classNumber), light(record) {}

    // The record's placement matrix (the identity without a record).
    void GetMatrix(VuMtx* out) override;
    // Stores the matrix in the record and takes its direction from the third
    // row; the record's position stays.
    void SetMatrix(const VuMtx* value) override;
    void GetPosition(VuVec* out) override;
    void SetPosition(float x, float y, float z) override;
    // The destructor, and the block back to the framework pool.
    void Destroy();

    RTL_LIGHT* light;
};

class RTLManager : public ManagerThing {
public:
    using ManagerThing::ManagerThing;
    // Destroys the containers and frees the table block.
    ~RTLManager() override;
    const char* GetName() const override { return "RTLManager"; }
    int32_t CountObjects(void* filter) override;
    void* NextObject(void* previous, void* filter) override;
    // A light in the first free slot with the creation defaults and its
    // container; null when the table is full or no memory is left.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // Deletes the container's light (a chain root with its members),
    // compacts the table and pairs the containers with their records again.
    void DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                      ObjectCreateArgs* args) override;

    // The table block, made (grid flag cleared) when missing; null without
    // memory. The scene slot is not needed to make it.
    RTL_TABLE* GetTable(int32_t sceneSlot);
    void FreeTable();
    // Deletes every container whose light's layer byte equals the layer (each
    // announced with 0x8003); frees the table when no container is left.
    void RemoveLayer(int32_t layer);

    RTL_TABLE* table = nullptr;
    CSListHeader<RTL_CONTAINER> containers;
};

class RTLHelper : public EdPlaceableHelper {
public:
    constexpr RTLHelper() : EdPlaceableHelper(kEdPlaceableKindLight) {}
    static RTLHelper* Instance();
    void EditorUpdate() override {}
    // RemoveLayer on the scene's manager with the slot as the layer.
    void OnSceneRemoved(int32_t slot) override;
    void OnBeginLoad() override {}
    void OnEndLoad() override {}
    void Hook23() override {}
    void Hook24() override {}
    // Registers "Light" with its 25 properties and joins the list of
    // placeable interfaces (when given). Null when the registry refuses.
    EdClassInfo* RegisterClass(EdClassInterfaceList* placeables);
};

// Property ids of EdRefRTL.
enum : int32_t {
    kRtlRefName = int32_t(0x80000002u),
    kRtlRefMatrix = int32_t(0x80000003u),
    kRtlRefType = int32_t(0x80000004u),
    kRtlRefShadows = int32_t(0x80000006u),
    kRtlRefSpecular = int32_t(0x80000007u),
    kRtlRefSpecularOnly = int32_t(0x80000008u),
    kRtlRefInner = int32_t(0x80000009u),
    kRtlRefOuter = int32_t(0x8000000Au),
    kRtlRefAssociate = int32_t(0x8000000Bu),
    kRtlRefExclude = int32_t(0x8000000Cu),
    kRtlRefUserId = int32_t(0x8000000Du),
    kRtlRefGroup = int32_t(0x8000000Eu),
    kRtlRefModifier = int32_t(0x8000000Fu),
    kRtlRefMultiplier = int32_t(0x80000010u),
    kRtlRefPlatform = int32_t(0x80000011u),
    kRtlRefLayer = int32_t(0x80000012u),
    kRtlRefHiColour = int32_t(0x80000013u),
    kRtlRefLoColour = int32_t(0x80000014u),
    kRtlRefHighTime = int32_t(0x80000015u),
    kRtlRefHighRand = int32_t(0x80000016u),
    kRtlRefLowTime = int32_t(0x80000017u),
    kRtlRefLowRand = int32_t(0x80000018u),
    kRtlRefMesh = int32_t(0x8000001Au),
    kRtlRefSpotCosine = int32_t(0x8000001Bu),
};

class EdRefRTL : public EdRef {
public:
    using EdRef::EdRef;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
    int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) override;
};

class FogHelper : public EdClassInterface {
public:
    constexpr FogHelper() = default;
    static FogHelper* Instance();
    int32_t CountObjects(void*) override { return 0; }
    void* NextObject(void*, void*) override { return nullptr; }
    // The first free fog record of the creation record's scene table (made
    // when missing) with the creation defaults; null when the scene is
    // missing or every slot is used.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    int32_t DeleteObject(void*, uint32_t, void*, ObjectCreateArgs*) override { return 0; }
    void OnSceneRemoved(int32_t) override {}
    // Registers "Fog" with its 16 properties. Null when the registry refuses.
    EdClassInfo* RegisterClass();
};

enum : int32_t {
    kFogRefName = int32_t(0x80000002u),
    kFogRefColour = int32_t(0x80000003u),
    kFogRefAlpha = int32_t(0x80000004u),
    kFogRefHazeColour = int32_t(0x80000005u),
    kFogRefHazeDensity = int32_t(0x80000006u),
    kFogRefBlur = int32_t(0x80000007u),
    kFogRefFStop = int32_t(0x80000008u),
    kFogRefPosition = int32_t(0x80000009u),
};

class EdRefFog : public EdRef {
public:
    using EdRef::EdRef;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
    int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) override;
};

// The RTL table of a scene slot, made when missing; null for a slot outside
// 0 to 119 or a slot without a scene. Each makes the table current.
RTL_TABLE* RTL_GetSceneTable(int32_t sceneSlot);
bool RTL_SceneHasTable(int32_t sceneSlot);
// The table with its grid built (when its built flag is 0); null when the
// scene or its table is missing.
RTL_TABLE* RTL_GetSceneTableWithGrid(int32_t sceneSlot);
// A unit-scale matrix at the light's position whose third row is its
// direction (negated for a directional light).
void rtlLightMatrix(float* out, const RTL_LIGHT* light);

// The static-initialisation step of the fog class interface: the singleton
// starts without a class record.
void FogHelper_StaticInit();

void RtlEditorResetForTests();
