// Post-effect regions: spheres of a level inside which one group of
// post-processing settings applies (bloom, depth of field, exposure, colour
// processing, SSAO, ring, fog, lens filter, accumulated motion blur). Each
// level-editor scene's PostEffectManager (manager slot 5) keeps up to 32
// region records inline, one PostEffectObject placeable per region, and the
// blend that gives the settings at a point. The record is also the layout of
// a blended result, and its byte offsets are the property offsets of the
// "PostEffect" class in editor files.
#pragma once

#include "dovidaz/Editor/EdPlaceable.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Editor/SceneManagers.h"
#include "dovidaz/Effects/PostEffectStates.h"
#include "dovidaz/Serialise/EdRef.h"

#include <cstddef>
#include <cstdint>

// A record with every default ("Type" 3, "Enabled" 1); the ring group starts
// as a copy of the ring filter's current parameter block.
void PostEffect_SetDefaults(PostEffectRecord* record);

// The weighted fog colour of a blend in progress: red, green and blue (0 to
// 1) summed with the weights.
struct PostEffectBlendSums {
    float fog[3] = {};
};

// The blend family, one member per group (g = 0 to 8). Accumulate adds the
// input group weighted by w into out and returns w (0, adding nothing, when
// the input's group flag is 0). Normalise finishes the group with the total
// weight (false, flag cleared, for a total of 0). The fog colour is summed
// into and finished from the sums (without sums it is left as it is). Lerp
// gives the group state between a (t = 0) and b (t = 1), t clamped.
float PostEffect_Accumulate(int32_t group, PostEffectRecord* out, const PostEffectRecord* in,
                            float w, PostEffectBlendSums* sums = nullptr);
bool PostEffect_Normalise(int32_t group, PostEffectRecord* out, float total,
                          const PostEffectBlendSums* sums = nullptr);
void PostEffect_Lerp(int32_t group, PostEffectRecord* out, const PostEffectRecord* a,
                     const PostEffectRecord* b, float t);

// Copies the ring values from "Ring Glass Map Scale" on, the accumulation
// texture count and the switch byte into the ring filter's parameter block.
void PostEffect_ApplyRingSettings(const PostRingState* ring);

class PostEffectObject : public Placeable, public CSListLink<PostEffectObject> {
public:
    PostEffectObject(const ObjectCreateArgs* args, uint8_t classNumber, PostEffectRecord* r)
        : Placeable(args, classNumber), record(r) {}

    // The identity with the record's position as the fourth row (w = 1).
    void GetMatrix(VuMtx* out) override;
    // The record's position and w from the matrix's fourth row.
    void SetMatrix(const VuMtx* value) override;
    int32_t IsVisible() override;
    void SetVisible(int32_t on) override;
    void GetPosition(VuVec* out) override;
    void SetPosition(float x, float y, float z) override;
    // Clears the record pointer and gives the block back.
    void Destroy();

    PostEffectRecord* record;
};

class PostEffectManager : public ManagerThing {
public:
    explicit PostEffectManager(ThingManager* owning) : ManagerThing(owning) {}
    ~PostEffectManager() override;
    const char* GetName() const override { return "PostEffectManager"; }
    void Update(int32_t, ThingUpdateData*) override {}
    void Render(int32_t, FrameworkEventData*) override {}
    int32_t CountObjects(void*) override { return objects.GetCount(); }
    void* NextObject(void* previous, void* filter) override;
    // A source of 8 bytes whose second word points at a record adopts that
    // record; otherwise a free record gets the defaults. Null when no record
    // is free (or no memory is left).
    void* CreateObject(void* source, int32_t sourceSize, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // Frees the object's record, unlinks and destroys it.
    void DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                      ObjectCreateArgs* args) override;
    // Every object of the scene slot announced (0x8003) and deleted through
    // the class interface.
    void RemoveLayer(int32_t sceneSlot);

    // The first free record marked in use with the defaults; null when all
    // 32 are in use.
    PostEffectRecord* AllocRecord();
    void FreeRecord(PostEffectRecord* record);

    CSListHeader<PostEffectObject> objects;
    PostEffectRecord records[kPostEffectRecords] = {};
    uint8_t inUse[kPostEffectRecords] = {};
};

// Fills out with the blended settings of every enabled region in use whose
// group bit is in the mask and which contains the point; returns the mask of
// groups that received weight. A null manager blends nothing.
uint32_t PostEffect_BlendAtPoint(const PostEffectManager* manager, uint32_t groupMask,
                                 const float point[3], PostEffectRecord* out);

class PostEffectHelper : public EdPlaceableHelper {
public:
    constexpr PostEffectHelper() : EdPlaceableHelper(kPostEffectManagerSlot) {}
    static PostEffectHelper* Instance();
    void OnSceneRemoved(int32_t slot) override;
    void OnEndLoad() override {}
    // Registers "PostEffect" with its properties and its nine views; null
    // when the registry refuses.
    EdClassInfo* RegisterClass();
    // The view of the object's record type; null for other types.
    EdClassView* GetObjectView(void* object);
};

// Property ids of the computed "PostEffect" properties.
enum : int32_t {
    kPostRefAperture = int32_t(0x80000002u),
    kPostRefFocalLength = int32_t(0x80000003u),
    kPostRefFogColour = int32_t(0x80000004u),
    kPostRefProcessColour = int32_t(0x80000005u),
    kPostRefFogDensityWii = int32_t(0x80000006u),
};

class EdRefPostEffectParams : public EdRef {
public:
    using EdRef::EdRef;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
    int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) override;
};

// The aperture "DOF Focal Length" divides by (1.0 at start).
extern float PostEffect_Aperture;
// The names of the nine views, by group.
extern const char* const kPostEffectViewNames[kPostGroups];

void PostEffectsResetForTests();
