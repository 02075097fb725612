// The parameters of a dynamic light as the "DeferredLight" class declares
// them: each at the byte offset editor files carry for it (32 to 259), found
// in the engine's light record by that offset, and the property reference
// that reads and writes them (EdRefDynamicLightParams), with the computed
// properties by id.
#pragma once

#include "dovidaz/Serialise/EdRef.h"

#include <cstdint>

struct QoDynamicLight;
class EdClassInfo;
class EdClassView;

// The bytes of the parameter at the file offset in the light (its size in
// *bytes), null for an offset no parameter has.
void* DynamicLightParam_Field(QoDynamicLight* light, int32_t offset, int32_t* bytes);

// Computed properties of "DeferredLight", by id.
enum : int32_t {
    kDynLightRefShowDebug = int32_t(0x80000001u),
    kDynLightRefCastLight = int32_t(0x80000002u),
    kDynLightRefCastShadows = int32_t(0x80000003u),
    kDynLightRefRenderStage = int32_t(0x80000004u),
    kDynLightRefForwardPass = int32_t(0x80000005u),
    kDynLightRefRenderPass = int32_t(0x80000006u),
    kDynLightRefShadingModel = int32_t(0x80000007u),
    kDynLightRefVersion = int32_t(0x80000008u),
};

// What the property reference works on: the engine light attached to an
// object (null: none) and the object's version word.
struct DynamicLightParamTarget {
    QoDynamicLight* light;
    int32_t* version;
};
// The target of an object the class interface hands around; the class
// interface installs it (null: no object has a target).
using DynamicLightTargetFn = DynamicLightParamTarget (*)(void* object);
void DynamicLightParams_SetTargetFn(DynamicLightTargetFn fn);

class EdRefDynamicLightParams : public EdRef {
public:
    using EdRef::EdRef;
    // Offset properties and "Render Pass", "Shading Model" read from the
    // attached light (nothing without one); "Version" and "Show Debug" their
    // words; the four properties not written to files have no read.
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
    int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) override;
};

// Declares the class's properties (after the two old names enter the rename
// table) and its four views on the class record.
void DynamicLightParams_Declare(EdClassInfo* classInfo);
// The view of a light: "Point" for type 1, "Spot" for 2, and for type 0
// "Directional - Parallel Split" (shadow method 0) or "Directional -
// Cascade" (1); null otherwise or without a light.
EdClassView* DynamicLightParams_View(EdClassInfo* classInfo, const QoDynamicLight* light);

// The global debug switch "Show Debug" edits, and the renderer's pass switch
// "Render Stage" and "Forward Pass" read (set at start).
extern uint8_t DynamicLight_ShowDebug;
extern uint8_t DynamicLight_PassSwitch;

void DynamicLightParamsResetForTests();
