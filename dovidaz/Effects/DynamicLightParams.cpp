/*
 * Maps the properties of an edited light onto the engine's light record and declares them, with
 * four views, on a class record. A read or write first resolves the object to its light and
 * version word through the installed target function, then branches on the reference's
 * fieldOffset: ids with the top bit set are handled one by one, while file offsets go through
 * DynamicLightParam_Field to a pointer and a size. Several ids write the same two words,
 * lightingKind and modeInt, so their order matters. Until a target function is installed, "Show
 * Debug" is the only property that can be read or written.
 */
#include "dovidaz/Effects/DynamicLightParams.h"

#include "davade/qo3d/qolight.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdPropertyRenames.h"

#include <cstring>
#include <iterator>

constinit uint8_t DynamicLight_ShowDebug = 0;
constinit uint8_t DynamicLight_PassSwitch = 1;

namespace {

constinit DynamicLightTargetFn g_dynamicLightTargetFn = nullptr;

// A null object never reaches the installed function. Light and version are tested separately by
// the callers, since either may be null.
DynamicLightParamTarget DynamicLightParams_target(void* object) {
    return object && g_dynamicLightTargetFn ? g_dynamicLightTargetFn(object)
                                            : DynamicLightParamTarget{nullptr, nullptr};
}

// One property of the class: name, type, offset or id, flags.
struct DynamicLightProperty {
    const char* name;
    const char* type;
    int32_t at;
    uint32_t flags;
};

// Both shadow method entries use offset 176 and so edit the same word; the views decide which of
// the two names appears. DynamicLightParams_Declare looks the references up by these names, so the
// spelling has to match there.
const DynamicLightProperty kDynamicLightProperties[] = {
    {"Version", "Int", kDynLightRefVersion, 0},
    {"Type", "Int", 36, 0},
    {"Enabled", "Char", 32, 0},
    {"Render Pass", "Char", kDynLightRefRenderPass, 0},
    {"Render Stage", "Char", kDynLightRefRenderStage, 0x10000000u},
    {"Forward Pass", "Char", kDynLightRefForwardPass, 0x10000000u},
    {"Cast Light", "Char", kDynLightRefCastLight, 0x10000000u},
    {"Cast Shadows", "Char", kDynLightRefCastShadows, 0x10000000u},
    {"Shading Model", "Char", kDynLightRefShadingModel, 0},
    {"Terrain Shadows", "Char", 259, 0},
    {"Specials Shadows", "Char", 258, 0},
    {"Position", "Vec3", 48, 0x8u},
    {"Direction", "Vec3", 64, 0},
    {"Inner Radius", "Float", 128, 0},
    {"Outer Radius", "Float", 132, 0},
    {"Spot FOV", "Float", 140, 0},
    {"Spot Cone Inner FOV", "Float", 144, 0},
    {"Spot Near Plane", "Float", 136, 0},
    {"Spot Aspect Ratio", "Float", 148, 0},
    {"Base Color", "Colour3", 100, 0},
    {"Ambient Intensity", "Float", 112, 0},
    {"Diffuse Intensity", "Float", 116, 0},
    {"Specular Intensity", "Float", 120, 0},
    {"Shadow Intensity", "Float", 232, 0},
    {"Shadow Falloff Start", "Float", 220, 0},
    {"Shadow Falloff End", "Float", 224, 0},
    {"Shadow Z Bias", "Float", 228, 0},
    {"Shadow Method (Dir)", "Int", 176, 0},
    {"Shadow Method (Point)", "Int", 176, 0},
    {"Shadow Range 0", "Float", 184, 0},
    {"Shadow Range 1", "Float", 188, 0},
    {"Shadow Range 2", "Float", 192, 0},
    {"Shadow Range 3", "Float", 196, 0},
    {"Shadow Range 4", "Float", 200, 0},
    {"Dynamic Cascades", "Char", 204, 0},
    {"Show Debug", "Char", kDynLightRefShowDebug, 0x10000000u},
    {"createdFromGScene (Hidden)", "Char", 256, 0x20000000u},
};

// The index in this list selects the extra properties in DynamicLightParams_Declare, and
// DynamicLightParams_View looks up the same strings, so order and spelling both matter.
const char* const kDynamicLightViews[] = {"Directional - Parallel Split", "Directional - Cascade",
                                          "Point", "Spot"};

// A name without a reference on the record is skipped, so a misspelt one shows only as a property
// absent from the view.
void DynamicLightParams_add(EdClassInfo* r, EdClassView* view, const char* name) {
    if (EdRef* ref = r->FindRef(name, 0))
        view->AddRef(ref);
}

// Copies a whole value or nothing: with 3 bytes of room for a 4-byte value it returns 0 and leaves
// the destination untouched.
int32_t DynamicLightParams_put(void* destination, int32_t size, const void* value, int32_t bytes) {
    if (!destination || size < bytes)
        return 0;
    std::memcpy(destination, value, size_t(bytes));
    return bytes;
}

// A value of 1 or 4 bytes as an int, sign-extended from a byte.
bool DynamicLightParams_int(const void* source, int32_t size, int32_t* out) {
    if (!source || size < 1)
        return false;
    // Sizes 1 to 3 fall through to the first byte alone: the byte 0xFF gives -1, and the bytes 01
    // 02 give 1.
    if (size >= 4)
        return EdRef_ReadInt(source, size, out);
    *out = *static_cast<const int8_t*>(source);
    return true;
}

}  // namespace

// Searches a table of file offsets built for this light on each call; the offsets are keys and
// need not equal the members' places in QoDynamicLight. *bytes is not written when the result is
// null, so test the pointer first.
void* DynamicLightParam_Field(QoDynamicLight* l, int32_t offset, int32_t* bytes) {
    if (!l || !bytes)
        return nullptr;
    // The low byte of a word for the one-byte parameters kept in words.
    auto low = [](void* word) { return static_cast<void*>(static_cast<uint8_t*>(word)); };
    struct Field {
        int32_t offset;
        int32_t size;
        void* at;
    };
    const Field fields[] = {
        {32, 1, low(&l->enabled)},      {36, 4, &l->lightType},
        {40, 4, &l->lightingKind},      {48, 12, &l->position},
        {64, 12, &l->direction},        {80, 12, &l->upAxis},
        {100, 12, l->diffuse},          {112, 4, &l->ambientIntensity},
        {116, 4, &l->intensity},        {120, 4, &l->specularIntensity},
        {128, 4, &l->innerRadius},      {132, 4, &l->range},
        {136, 4, &l->spotNear},         {140, 4, &l->spotCone},
        {144, 4, &l->settings[0]},                              // the spot cone's inner angle
        {148, 4, &l->spotAspect},       {172, 4, &l->modeInt},  // the render pass
        {176, 4, &l->shadowMethod},     {184, 20, l->shadowRanges},
        {204, 1, &l->dynamicCascades},  {220, 4, &l->shadowFalloffStart},
        {224, 4, &l->shadowFalloffEnd}, {228, 4, &l->shadowZBias},
        {232, 4, &l->shadowIntensity},  {256, 1, &l->createdFromGScene},
        {257, 1, &l->flagBytes[1]},  // set while an editor object uses the light
        {258, 1, &l->flagBytes[2]},     {259, 1, &l->flagBytes[3]},
    };
    for (const Field& f : fields) {
        // A shadow range inside the five of them.
        if (f.offset == 184 && offset >= 184 && offset < 204 && (offset - 184) % 4 == 0) {
            *bytes = 4;
            // Offset 192 gives the start of the array plus 8 bytes, the third range, with size 4.
            // Offset 184 ends here too, so the table's size of 20 is never handed out; 186 matches
            // nothing and yields null.
            return static_cast<uint8_t*>(f.at) + (offset - 184);
        }
        if (f.offset == offset) {
            *bytes = f.size;
            return f.at;
        }
    }
    return nullptr;
}

void DynamicLightParams_SetTargetFn(DynamicLightTargetFn fn) { g_dynamicLightTargetFn = fn; }

int32_t EdRefDynamicLightParams::GetValue(void* object, int32_t, void* destination,
                                          int32_t destinationSize) {
    const DynamicLightParamTarget t = DynamicLightParams_target(object);
    switch (fieldOffset) {
        case kDynLightRefShowDebug:
            return DynamicLightParams_put(destination, destinationSize, &DynamicLight_ShowDebug, 1);
        case kDynLightRefVersion:
            return t.version ? DynamicLightParams_put(destination, destinationSize, t.version, 4)
                             : 0;
        case kDynLightRefRenderPass:
        case kDynLightRefShadingModel: {
            if (!t.light)
                return 0;
            // Both are kept as whole words but read as one byte, the low one: a modeInt of 0x102
            // reads as 2.
            const int32_t word =
                fieldOffset == kDynLightRefRenderPass ? t.light->modeInt : t.light->lightingKind;
            const uint8_t b = uint8_t(word & 0xFF);
            return DynamicLightParams_put(destination, destinationSize, &b, 1);
        }
        case kDynLightRefCastLight:
        case kDynLightRefCastShadows:
        case kDynLightRefRenderStage:
        case kDynLightRefForwardPass:
            // These write into modeInt or lightingKind and have no stored value of their own, so a
            // read reports 0 bytes.
            return 0;
        default: {
            int32_t bytes = 0;
            const void* at = DynamicLightParam_Field(t.light, fieldOffset, &bytes);
            return at ? DynamicLightParams_put(destination, destinationSize, at, bytes) : 0;
        }
    }
}

// Returns the number of source bytes accepted, 0 when nothing was stored. The first switch holds
// the properties that work without a light; what follows the light check writes into the light.
int32_t EdRefDynamicLightParams::SetValue(void* object, int32_t, const void* source,
                                          int32_t sourceSize) {
    if (!source)
        return 0;
    const DynamicLightParamTarget t = DynamicLightParams_target(object);
    int32_t v = 0;
    switch (fieldOffset) {
        case kDynLightRefVersion:
            if (!t.version || !DynamicLightParams_int(source, sourceSize, &v))
                return 0;
            *t.version = v;
            return sourceSize < 4 ? sourceSize : 4;
        case kDynLightRefShowDebug:
            if (!DynamicLightParams_int(source, sourceSize, &v))
                return 0;
            DynamicLight_ShowDebug = v == 1 ? 1 : 0;
            return sourceSize < 4 ? sourceSize : 4;
        default:
            break;
    }
    if (!t.light)
        return 0;
    QoDynamicLight* l = t.light;
    // These ids interpret the value instead of copying it. Render Stage and Forward Pass both
    // reduce it to 0 or 1 in modeInt, inverted while the pass switch is on: a value of 0 stores 1
    // with the switch at 1, and 0 with the switch at 0.
    switch (fieldOffset) {
        case kDynLightRefCastLight:
        case kDynLightRefCastShadows:
        case kDynLightRefRenderPass:
        case kDynLightRefShadingModel:
        case kDynLightRefRenderStage:
        case kDynLightRefForwardPass:
            if (!DynamicLightParams_int(source, sourceSize, &v))
                return 0;
            // 1 gives kind 0, any other value kind 2. Cast Shadows can then change the kind to 1,
            // so the order counts: with both values 1, Cast Light first ends at kind 1, Cast Light
            // last at kind 0.
            if (fieldOffset == kDynLightRefCastLight)
                l->lightingKind = v == 1 ? 0 : 2;
            else if (fieldOffset == kDynLightRefCastShadows) {
                // Another value leaves the kind as it is, yet its bytes still count as accepted.
                if (v == 1)
                    l->lightingKind = 1;
            } else if (fieldOffset == kDynLightRefRenderPass)
                l->modeInt = v;
            else if (fieldOffset == kDynLightRefShadingModel)
                l->lightingKind = v;
            else
                l->modeInt = DynamicLight_PassSwitch ? (v == 0 ? 1 : 0) : (v != 0 ? 1 : 0);
            return sourceSize < 4 ? sourceSize : 4;
        default:
            break;
    }
    int32_t bytes = 0;
    void* at = DynamicLightParam_Field(l, fieldOffset, &bytes);
    // A source shorter than the parameter is refused; of a longer one only the leading bytes are
    // used.
    if (!at || sourceSize < bytes)
        return 0;
    std::memcpy(at, source, size_t(bytes));
    // "Enabled" is one byte of its word: the word holds 0 or 1.
    if (fieldOffset == 32)
        l->enabled = *static_cast<const uint8_t*>(source) ? 1 : 0;
    return bytes;
}

// Adds the references first and the views afterwards, because a view is filled by looking its
// properties up on the record.
void DynamicLightParams_Declare(EdClassInfo* r) {
    if (!r)
        return;
    EdPropertyRenames_Add("Cast Shadows From Terrain", "Terrain Shadows");
    EdPropertyRenames_Add("Cast Shadows From Specials", "Specials Shadows");
    r->AddRef(new EdRef("Placeable", "Placeable", 0, 0, 0));
    for (const DynamicLightProperty& p : kDynamicLightProperties)
        r->AddRef(new EdRefDynamicLightParams(p.type, p.name, p.at, 0, p.flags));
    for (int32_t v = 0; v < int32_t(std::size(kDynamicLightViews)); ++v) {
        EdClassView* view = r->AddView(kDynamicLightViews[v]);
        if (!view)
            continue;
        for (const char* n : {"Placeable", "Type", "Enabled", "Shading Model", "Render Pass",
                              "Terrain Shadows", "Specials Shadows", "Position", "Direction"})
            DynamicLightParams_add(r, view, n);
        if (v >= 2)
            for (const char* n : {"Inner Radius", "Outer Radius"})
                DynamicLightParams_add(r, view, n);
        if (v == 3)
            for (const char* n :
                 {"Spot FOV", "Spot Cone Inner FOV", "Spot Near Plane", "Spot Aspect Ratio"})
                DynamicLightParams_add(r, view, n);
        for (const char* n : {"Base Color", "Ambient Intensity", "Diffuse Intensity",
                              "Specular Intensity", "Shadow Intensity"})
            DynamicLightParams_add(r, view, n);
        if (v < 2) {
            for (const char* n : {"Shadow Method (Dir)", "Shadow Range 0", "Shadow Range 1",
                                  "Shadow Range 2", "Shadow Range 3"})
                DynamicLightParams_add(r, view, n);
            // Parallel Split lists five ranges; Cascade stops at range 3 and lists the dynamic
            // cascades switch instead of the fifth.
            DynamicLightParams_add(r, view, v == 0 ? "Shadow Range 4" : "Dynamic Cascades");
        }
        if (v == 2)
            DynamicLightParams_add(r, view, "Shadow Method (Point)");
        for (const char* n :
             {"Shadow Falloff Start", "Shadow Falloff End", "Shadow Z Bias", "Show Debug"})
            DynamicLightParams_add(r, view, n);
    }
}

EdClassView* DynamicLightParams_View(EdClassInfo* r, const QoDynamicLight* l) {
    if (!r || !l)
        return nullptr;
    switch (l->lightType) {
        case 1:
            return r->FindView("Point");
        case 2:
            return r->FindView("Spot");
        case 0:
            return l->shadowMethod == 0   ? r->FindView("Directional - Parallel Split")
                   : l->shadowMethod == 1 ? r->FindView("Directional - Cascade")
                                          : nullptr;
        default:
            return nullptr;
    }
}

// Puts back the three globals; classes and renames already declared are not touched.
void DynamicLightParamsResetForTests() {
    g_dynamicLightTargetFn = nullptr;
    DynamicLight_ShowDebug = 0;
    DynamicLight_PassSwitch = 1;
}
