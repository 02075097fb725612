// The engine constant registry, its two static tables, the world and skin
// register look-ups and the constant literals.
#include "davade/shaderBuilder/qoshaderconst.h"

#include <cstdio>
#include <cstring>

#include "davade/pc/qoinit.h"
#include "davade/shaderBuilder/qoshaderpp.h"

namespace {

// Merges two static tables of shader constants into one shared registry, decodes their packed
// register words for a shader level, and formats material values as shader text.
// QoShaderConstBuildRegistry clears the registry, then adds the vertex table and after it the
// pixel table, so an id in both becomes one record with two names and two registers.
// QoShaderConstGet and QoShaderConstFindName read that registry and need the build first. The
// world and skin look-ups bypass it and decode the vertex table for the global QoShaderLevel.
// QoShaderConstLiteral uses neither tables nor registry.
constexpr uint32_t kQoConstCompiler = kQoShaderConstCompilerPlaced;

// Vertex-program constants, in table order.
constexpr QoShaderConstEntry kQoConstVertexTable[kQoShaderConstVertexEntries] = {
    {"viewProj", kQoTypeFloat4x4, -1, 20, "SEMANTIC_MTXVIEWPROJECTION", 1, 0x0},
    {"fog_params", kQoTypeFloat4, -1, 68, "SEMANTIC_FOG_PARAMS", 1, 0x4},
    {"vs_view", kQoTypeFloat4x4, -1, 19, "SEMANTIC_MTXVIEW", 1, 0x5},
    {"vs_viewInverseTranspose", kQoTypeHook, -1, 89, "SEMANTIC_VIEWINVERSETRANSPOSE", 1, 0x5},
    {"worldCamPos", kQoTypeFloat4, -1, 90, "SEMANTIC_WORLDCAMPOS", 1, 0x9},
    {"vs_projection_params", kQoTypeFloat4, -1, 69, "SEMANTIC_PROJECTION_PARAMS", 1, 0xA},
    {"vs_inverse_projection_xy", kQoTypeFloat4, -1, 143, "SEMANTIC_INVERSE_PROJECTION_XY", 1, 0x36},
    {"vs_frustum_params", kQoTypeFloat4, -1, 70, "SEMANTIC_FRUSTUM_PARAMS", 1, 0xB},
    {"ps2ShineMtx", kQoTypeFloat4x4, -1, 72, "SEMANTIC_MTXSHINEPS2", 1, 0xD},
    {"vs_screenSize", kQoTypeFloat4, -1, 63, "SEMANTIC_SCREENSIZE", 1, 0x11},
    {"uvOffset01", kQoTypeFloat4, -1, 65, "SEMANTIC_UVOFFSET01", 1, 0x12},
    {"vs_layer0_diffuse", kQoTypeFloat4, -1, 147, "SEMANTIC_DIFFUSECOLOR0_VS", 0, 0x13},
    {"bitangentFlip", kQoTypeFloat, -1, 10, "SEMANTIC_BINORMALFLIP", 0, 0x14},
    {"dappleLimit", kQoTypeFloat, -1, 81, "SEMANTIC_DAPPLELIMIT", 0, 0x15},
    {"vtf_kOffset", kQoTypeFloat, -1, 109, "SEMANTIC_KVTFOFFSET", 0, 0x16},
    {"vtf_kHeight", kQoTypeFloat, -1, 15, "SEMANTIC_KVTFHEIGHT", 0, 0x17},
    {"vs_incandescentGlow", kQoTypeFloat4, -1, 145, "SEMANTIC_INCANDESCENTGLOW_VS", 1, 0x18},
    {"vs_ambientColor", kQoTypeFloat4, -1, 146, "SEMANTIC_AMBIENTCOLOR_VS", 1, 0x19},
    {"uvOffset23", kQoTypeFloat4, -1, 66, "SEMANTIC_UVOFFSET23", 0, 0x1A},
    {"fxAttributes", kQoTypeFloat4, -1, 79, "SEMANTIC_FXATTRIBUTES", 0, 0x1B},
    {"wind_params", kQoTypeFloat4, -1, 87, "SEMANTIC_WIND_PARAMS", 0, 0x8C001C},
    {"vs_fresnel_params", kQoTypeFloat4, -1, 148, "SEMANTIC_FRESNEL_PARAMS_VS", 0, 0xBA00FA},
    {"vs_lightParams", kQoTypeFloat4, 7, 3, "SEMANTIC_LIGHTPARAMS_VS", 1, 0x1C},
    {"vs_lightColors", kQoTypeFloat4, 4, 34, "SEMANTIC_LIGHTCOLORS_VS", 1, 0x1C},
    {"vs_sceneAmbientColor", kQoTypeFloat4, -1, 144, "SEMANTIC_SCENEAMBIENTCOLOR_VS", 1, 0x9C000C},
    {"vs_lightColor0", kQoTypeFloat4, -1, 4, "SEMANTIC_COLORLIGHT0", 1, 0x1D},
    {"vs_lightColor1", kQoTypeFloat4, -1, 5, "SEMANTIC_COLORLIGHT1", 1, 0x1E},
    {"vs_lightColor2", kQoTypeFloat4, -1, 6, "SEMANTIC_COLORLIGHT2", 1, 0x1F},
    {"vs_lightPosition0", kQoTypeFloat4, -1, 7, "SEMANTIC_DIRLIGHT0", 1, 0x20},
    {"vs_lightPosition1", kQoTypeFloat4, -1, 8, "SEMANTIC_DIRLIGHT1", 1, 0x21},
    {"vs_lightPosition2", kQoTypeFloat4, -1, 9, "SEMANTIC_DIRLIGHT2", 1, 0x22},
    {"lightRotationMtx", kQoTypeFloat4x4, -1, 76, "SEMANTIC_MTXLIGHTROTATION", 1, 0x23},
    {"worldParams", kQoTypeFloat4x4, 3, 85, "SEMANTIC_WORLDPARAMS", 1, 0x27},
    {"world", kQoTypeFloat4x4, -1, 18, "SEMANTIC_MTXWORLD", 1, 0x27},
    {"worldViewProj", kQoTypeFloat4x4, -1, 21, "SEMANTIC_MTXWORLDVIEWPROJECTION", 1, 0x2B},
    {"worldView", kQoTypeFloat4x4, -1, 22, "SEMANTIC_MTXWORLDVIEW", 1, 0x2F},
    {"worldViewInverseTranspose", kQoTypeHook, -1, 88, "SEMANTIC_WORLDVIEWINVERSETRANSPOSE", 1,
     0x2F},
    {"lightmapOffset", kQoTypeFloat4, -1, 96, "SEMANTIC_LIGHTMAP_OFFSET", 1, 0x33},
    {"kTint", kQoTypeFloat4, -1, 57, "SEMANTIC_KTINT", 1, 0x34},
    {"vs_lightingAdjust", kQoTypeFloat4, -1, 73, "SEMANTIC_LIGHTINGADJUST", 1, 0x35},
    {"lodLimit", kQoTypeFloat, -1, 80, "SEMANTIC_LODLIMIT", 0, 0x37},
    {"vs_fastBlendWeights", kQoTypeFloat2, -1, 108, "SEMANTIC_FASTBLENDWEIGHTS", 1, 0x38},
    {"vs_viewportScaleBias", kQoTypeFloat4, -1, 121, "SEMANTIC_VIEWPORT_SCALEBIAS", 1, 0x39},
    {"prevSkinMatrixOffset", kQoTypeFloat, -1, 142, "SEMANTIC_PREVSKINMATRIXOFFSET", 1, 0x3A},
    {"blur_params", kQoTypeFloat4, -1, 139, "SEMANTIC_BLUR_PARAMS", 1, 0x3B},
    {"prevViewProj", kQoTypeFloat4x4, -1, 136, "SEMANTIC_MTXPREVVIEWPROJ", 1, 0x3C},
    {"prevView", kQoTypeFloat4x4, -1, 137, "SEMANTIC_MTXPREVVIEW", 1, 0x40},
    {"prevWorld", kQoTypeFloat4x4, -1, 138, "SEMANTIC_MTXPREVWORLD", 1, 0x44},
    {"skinMatrix", kQoTypeFloat4x4, 24, 25, "SEMANTIC_SKINMATRIX", 0, 0x48},
    {"offsetTable", kQoTypeFloat4, 8, 77, "SEMANTIC_OFFSET_TABLE", 1, 0x48},
    {"vertexGroupStates", kQoTypeFloat4, 32, 78, "SEMANTIC_VERTEXGROUP_STATES", 1, 0x50},
    {"waterTable", kQoTypeFloat4, 32, 24, "SEMANTIC_MTXWATERTABLE", 0, 0x48},
    {"vertexFetch_sampler", kQoTypeSampler2D, -1, 46, "SEMANTIC_TEXTUREVERTEXFETCH", 0,
     kQoConstCompiler},
    {"wind_sampler", kQoTypeSampler2D, -1, 86, "SEMANTIC_WIND_MAP", 0, kQoConstCompiler},
};

// Pixel-program constants, in table order. Register 122 on level 2 parks the
// constant outside the eight registers those programs have.
constexpr QoShaderConstEntry kQoConstPixelTable[kQoShaderConstPixelEntries] = {
    {"fs_lightParams", kQoTypeFloat4, 7, 36, "SEMANTIC_LIGHTPARAMS_PS", 1, 0xFA0001},
    {"fs_lightColors", kQoTypeFloat4, 4, 35, "SEMANTIC_LIGHTCOLORS_PS", 1, 0xFA0001},
    {"sceneAmbientColor", kQoTypeFloat4, -1, 1, "SEMANTIC_SCENEAMBIENTCOLOR", 1, 0xFA0001},
    {"lightColor0", kQoTypeFloat4, -1, 4, "SEMANTIC_COLORLIGHT0", 1, 0xFA0002},
    {"lightColor1", kQoTypeFloat4, -1, 5, "SEMANTIC_COLORLIGHT1", 1, 0xFA0003},
    {"lightColor2", kQoTypeFloat4, -1, 6, "SEMANTIC_COLORLIGHT2", 1, 0xFA0004},
    {"lightPosition0", kQoTypeFloat4, -1, 7, "SEMANTIC_DIRLIGHT0", 1, 0xFA0005},
    {"lightPosition1", kQoTypeFloat4, -1, 8, "SEMANTIC_DIRLIGHT1", 1, 0xFA0006},
    {"lightPosition2", kQoTypeFloat4, -1, 9, "SEMANTIC_DIRLIGHT2", 1, 0xFA0007},
    {"specLightData", kQoTypeFloat4, 6, 118, "SEMANTIC_SPEC_DATA", 1, 0x8},
    {"specLightColor0", kQoTypeFloat4, -1, 112, "SEMANTIC_SPEC_COLORLIGHT0", 1, 0x8},
    {"specLightColor1", kQoTypeFloat4, -1, 113, "SEMANTIC_SPEC_COLORLIGHT1", 1, 0x9},
    {"specLightColor2", kQoTypeFloat4, -1, 114, "SEMANTIC_SPEC_COLORLIGHT2", 1, 0xA},
    {"specLightPosition0", kQoTypeFloat4, -1, 115, "SEMANTIC_SPEC_DIRLIGHT0", 1, 0xB},
    {"specLightPosition1", kQoTypeFloat4, -1, 116, "SEMANTIC_SPEC_DIRLIGHT1", 1, 0xC},
    {"specLightPosition2", kQoTypeFloat4, -1, 117, "SEMANTIC_SPEC_DIRLIGHT2", 1, 0xD},
    {"fs_lightingAdjust", kQoTypeFloat4, -1, 73, "SEMANTIC_LIGHTINGADJUST", 1, 0x21},
    {"fs_screenSize", kQoTypeFloat4, -1, 63, "SEMANTIC_SCREENSIZE", 1, 0x2D},
    {"time", kQoTypeFloat4, -1, 64, "SEMANTIC_TIME", 1, 0x22},
    {"exposure", kQoTypeFloat4, -1, 119, "SEMANTIC_EXPOSURE", 1, 0x0},
    {"fog_color", kQoTypeFloat4, -1, 67, "SEMANTIC_FOG_COLOR", 1, 0x828A23},
    {"fs_projection_params", kQoTypeFloat4, -1, 69, "SEMANTIC_PROJECTION_PARAMS", 1, 0x8B24},
    {"fs_inverse_projection_xy", kQoTypeFloat4, -1, 143, "SEMANTIC_INVERSE_PROJECTION_XY", 1, 0x47},
    {"fs_frustum_params", kQoTypeFloat4, -1, 70, "SEMANTIC_FRUSTUM_PARAMS", 1, 0x25},
    {"fs_viewportScaleBias", kQoTypeFloat4, -1, 121, "SEMANTIC_VIEWPORT_SCALEBIAS", 1, 0x46},
    {"envRotation", kQoTypeFloat3x3, -1, 107, "SEMANTIC_MTXENVROTATION", 0, 0x8C26},
    {"layer0_diffuse", kQoTypeFloat4, -1, 52, "SEMANTIC_DIFFUSECOLOR0", 0, kQoConstCompiler},
    {"incandescentGlow", kQoTypeFloat4, -1, 2, "SEMANTIC_INCANDESCENTGLOW", 1, 0x810010},
    {"layer1_diffuse", kQoTypeFloat4, -1, 53, "SEMANTIC_DIFFUSECOLOR1", 0, kQoConstCompiler},
    {"specular_params", kQoTypeFloat4, -1, 13, "SEMANTIC_SPECULAR_PARAMS", 0, kQoConstCompiler},
    {"fresnel_params", kQoTypeFloat4, -1, 120, "SEMANTIC_FRESNEL_PARAMS", 0, kQoConstCompiler},
    {"surface_params", kQoTypeFloat4, -1, 11, "SEMANTIC_SURFACE_PARAMS", 0, kQoConstCompiler},
    {"ambientColor", kQoTypeFloat4, -1, 0, "SEMANTIC_AMBIENTCOLOR", 1, 0xF},
    {"envmap_params", kQoTypeFloat4, -1, 14, "SEMANTIC_ENVMAP_PARAMS", 0, kQoConstCompiler},
    {"surface_params2", kQoTypeFloat4, -1, 12, "SEMANTIC_SURFACE_PARAMS2", 0, kQoConstCompiler},
    {"specular_specular", kQoTypeFloat3, -1, 58, "SEMANTIC_SPECULARCOLOR", 0, kQoConstCompiler},
    {"layer2_diffuse", kQoTypeFloat4, -1, 54, "SEMANTIC_DIFFUSECOLOR2", 0, kQoConstCompiler},
    {"layer3_diffuse", kQoTypeFloat4, -1, 55, "SEMANTIC_DIFFUSECOLOR3", 0, kQoConstCompiler},
    {"diffenv_params", kQoTypeFloat4, -1, 91, "SEMANTIC_DIFFENV_PARAMS", 0, kQoConstCompiler},
    {"refraction_color", kQoTypeFloat4, -1, 60, "SEMANTIC_REFRACTCOLOR", 0, kQoConstCompiler},
    {"refraction_kIndex", kQoTypeFloat, -1, 61, "SEMANTIC_KREFRACTIVEINDEX", 0, kQoConstCompiler},
    {"zubo_params", kQoTypeFloat4, -1, 71, "SEMANTIC_ZUBO_PARAMS", 0, kQoConstCompiler},
    {"specular2_specular", kQoTypeFloat3, -1, 59, "SEMANTIC_SPECULARCOLOR2", 0, kQoConstCompiler},
    {"vtf_kNormal", kQoTypeFloat, -1, 16, "SEMANTIC_KVTFNORMAL", 0, kQoConstCompiler},
    {"carpaint_params", kQoTypeFloat4, -1, 83, "SEMANTIC_CARPAINT_PARAMS", 0, kQoConstCompiler},
    {"brdf_params", kQoTypeFloat4, -1, 17, "SEMANTIC_BRDF_PARAMS", 0, kQoConstCompiler},
    {"carpaint_tints", kQoTypeFloat4, 4, 84, "SEMANTIC_CARPAINT_TINTS", 0, kQoConstCompiler},
    {"fractal_params", kQoTypeFloat4, -1, 92, "SEMANTIC_FRACTAL_PARAMS", 0, kQoConstCompiler},
    {"layer_kOpacities", kQoTypeFloat4, -1, 56, "SEMANTIC_KOPACITIES", 0, kQoConstCompiler},
    {"perm_sampler", kQoTypeSampler2D, -1, 93, "SEMANTIC_TEXTUREPERM", 0, kQoConstCompiler},
    {"permgrad_sampler", kQoTypeSampler2D, -1, 94, "SEMANTIC_TEXTUREPERMGRAD", 0, kQoConstCompiler},
    {"texAnimMap_sampler", kQoTypeSampler2D, -1, 97, "SEMANTIC_TEXTUREANIMMAP", 0,
     kQoConstCompiler},
    {"texAnimCurves_sampler", kQoTypeSampler2D, -1, 98, "SEMANTIC_TEXTUREANIMCURVES", 0,
     kQoConstCompiler},
    {"layer0_sampler", kQoTypeSampler2D, -1, 37, "SEMANTIC_TEXTUREDIFFUSEA", 0, kQoConstCompiler},
    {"layer1_sampler", kQoTypeSampler2D, -1, 38, "SEMANTIC_TEXTUREDIFFUSEB", 0, kQoConstCompiler},
    {"layer2_sampler", kQoTypeSampler2D, -1, 39, "SEMANTIC_TEXTUREDIFFUSEC", 0, kQoConstCompiler},
    {"layer3_sampler", kQoTypeSampler2D, -1, 40, "SEMANTIC_TEXTUREDIFFUSED", 0, kQoConstCompiler},
    {"specular_sampler", kQoTypeSampler2D, -1, 41, "SEMANTIC_TEXTURESPECULAR", 0, kQoConstCompiler},
    {"specular2_sampler", kQoTypeSampler2D, -1, 42, "SEMANTIC_TEXTURESPECULAR2", 0,
     kQoConstCompiler},
    {"surface_sampler", kQoTypeSampler2D, -1, 43, "SEMANTIC_TEXTUREBUMP", 0, kQoConstCompiler},
    {"surface2_sampler", kQoTypeSampler2D, -1, 44, "SEMANTIC_TEXTUREBUMP2", 0, kQoConstCompiler},
    {"detailSurface_sampler", kQoTypeSampler2D, -1, 45, "SEMANTIC_TEXTUREDETAILBUMP", 0,
     kQoConstCompiler},
    {"ps2_shinemap_sampler", kQoTypeSampler2D, -1, 49, "SEMANTIC_TEXTUREPS2SHINE", 0,
     kQoConstCompiler},
    {"vtfNormal_sampler", kQoTypeSampler2D, -1, 50, "SEMANTIC_TEXTUREVTFNORMAL", 0,
     kQoConstCompiler},
    {"backBuffer_sampler", kQoTypeSampler2D, -1, 62, "SEMANTIC_BACKBUFFER", 0, kQoConstCompiler},
    {"diffenvmap_samplerCube", kQoTypeSamplerCube, -1, 82, "SEMANTIC_TEXTUREDIFFENVCUBE", 0,
     kQoConstCompiler},
    {"envmap_samplerCube", kQoTypeSamplerCube, -1, 47, "SEMANTIC_TEXTUREENVCUBE", 0,
     kQoConstCompiler},
    {"stencil_sampler", kQoTypeSampler2D, -1, 140, "SEMANTIC_TEXTURESTENCIL", 0, kQoConstCompiler},
    {"colour_sampler", kQoTypeSampler2D, -1, 141, "SEMANTIC_TEXTURECOLOUR", 0, kQoConstCompiler},
};

// Evaluated at compile time by the asserts below, because QoConstAddTable indexes the registry
// with an entry's id without checking the upper bound. An id of -1 passes since that function
// skips negative ids. When adding a row, raise the entry count in the header too: a count larger
// than the rows leaves zeroed entries with id 0 and null names, which this test accepts.
constexpr bool QoConstIdsInRange(const QoShaderConstEntry* table, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (table[i].id < -1 || table[i].id >= kQoShaderConstCount)
            return false;
    return true;
}
static_assert(QoConstIdsInRange(kQoConstVertexTable, kQoShaderConstVertexEntries));
static_assert(QoConstIdsInRange(kQoConstPixelTable, kQoShaderConstPixelEntries));

// Indexed directly by constant id. As static storage it starts as zeros, so ids and registers read
// 0 rather than -1 until QoConstClearRegistry has run. Each build rewrites the records in place,
// so pointers handed out earlier then show the new level's data.
QoShaderConstRecord g_qoConstRegistry[kQoShaderConstCount];

void QoConstClearRegistry() {
    for (QoShaderConstRecord& r : g_qoConstRegistry) {
        // Value-initialising sets stages to 0, which QoConstAddTable takes as the sign that no
        // entry has filled the record yet, and sets both names to null.
        r = QoShaderConstRecord{};
        // Zero is a real constant id and a real register, so the empty state needs -1 in these
        // three fields.
        r.id = -1;
        r.vertexRegister = -1;
        r.pixelRegister = -1;
    }
}

// Bytes of one element of a type code.
int32_t QoConstElementBytes(int32_t type) {
    // Half types get the same sizes as the float types, so switching a constant between the two
    // does not change its register count.
    switch (type) {
        case kQoTypeFloat:
        case kQoTypeFloat1:
        case kQoTypeHalf:
        case kQoTypeHalf1:
        case kQoTypeInt:
            return 4;
        case kQoTypeFloat2:
        case kQoTypeHalf2:
            return 8;
        case kQoTypeFloat3:
        case kQoTypeHalf3:
            return 12;
        case kQoTypeFloat4:
        case kQoTypeHalf4:
            return 16;
        // Nine scalars of 4 bytes without row padding: 36 bytes, which round up to 3 registers,
        // the same number as one register per row.
        case kQoTypeFloat3x3:
        case kQoTypeHalf3x3:
            return 36;
        case kQoTypeFloat4x4:
        case kQoTypeHalf4x4:
            return 64;
        case kQoTypeBool:
            return 1;
        // A size of 0 makes QoShaderConstRegisters return no registers. The two inverse-transpose
        // hooks do occupy registers, so QoConstAddTable handles them by semantic name instead.
        default:
            return 0;  // samplers and hooks
    }
}

// Adds one table to the registry for one stage. The name and register of that stage are written
// for every entry with an id; type, array count, semantic name and sizes come only from the first
// entry that reaches the record.
void QoConstAddTable(const QoShaderConstEntry* table, int32_t count, int32_t stage, int32_t level) {
    for (int32_t i = 0; i < count; ++i) {
        const QoShaderConstEntry& e = table[i];
        if (e.id < 0)
            continue;
        QoShaderConstRecord& r = g_qoConstRegistry[e.id];
        // Must be read before the stage bits change below. A pixel-only constant whose stage is
        // dropped again still counts as fresh here, so its id, type and sizes are filled in.
        const bool fresh = r.stages == 0;
        int32_t reg = QoShaderConstDecodeRegister(e.registerWord, level);
        // Any stage value other than the vertex one is treated as the pixel stage.
        if (stage == kQoShaderConstVertex) {
            r.vertexName = e.name;
            r.vertexRegister = reg;
            r.stages |= kQoShaderConstVertex;
        } else {
            r.pixelName = e.name;
            r.pixelRegister = reg;
            // The bit is set first and may be removed right after. On level 2, lightColor0
            // (0xFA0002) decodes to 122 and loses the pixel stage, while on level 1 it decodes to
            // 2 and keeps it. The name and register stay in the record either way, so users must
            // test the stage bit. A compiler-placed register of -1 is not above 7 and keeps its
            // stage.
            r.stages |= kQoShaderConstPixel;
            // Pixel programs of levels 1 and 2 have eight constant registers.
            if ((level == 1 || level == 2) && reg > 7)
                r.stages &= ~kQoShaderConstPixel;
        }
        // For ids in both tables, such as 63 (vs_screenSize and fs_screenSize), the shared fields
        // stay those of the vertex entry, since that table is added first.
        if (!fresh)
            continue;
        const bool skin = std::strcmp(e.semanticName, "SEMANTIC_SKINMATRIX") == 0;
        r.type = e.type;
        // Only the set-elsewhere code -2 is replaced, by 24 for the skinning matrices and 0
        // otherwise. The code -1 for a plain constant is stored unchanged, so code that reads
        // arrayCount must not use it directly as a number of elements.
        r.arrayCount = e.arrayCount == -2 ? (skin ? 24 : 0) : e.arrayCount;
        r.id = e.id;
        r.semanticName = e.semanticName;
        r.global = e.global;
        // An array count of -1 is one element.
        const int32_t elements = r.arrayCount < 0 ? 1 : r.arrayCount;
        // These two entries have the hook type, whose element size is 0, so the general formula
        // would give them no registers. They are counted as four-register matrices, matching the
        // vs_view and worldView entries whose register words they share.
        if (std::strcmp(e.semanticName, "SEMANTIC_WORLDVIEWINVERSETRANSPOSE") == 0 ||
            std::strcmp(e.semanticName, "SEMANTIC_VIEWINVERSETRANSPOSE") == 0) {
            r.registerCount = 4 * elements;
            r.registersPerElement = 4;
        } else {
            const int32_t bytes = QoConstElementBytes(e.type);
            // Receives the raw array count because QoShaderConstRegisters resolves -1 and -2
            // itself, with the id as the array source. For skinMatrix that is 24 elements of 64
            // bytes, or 96 registers.
            r.registerCount = QoShaderConstRegisters(e.type, e.arrayCount, e.id);
            // Rounds a single element up to whole registers: a float4x4 gives (64 + 15) / 16 = 4,
            // a float gives 1 and a sampler 0.
            r.registersPerElement = (bytes + 15) / 16;
        }
    }
}

// Reads the static table and QoShaderLevel, so it works before any registry build. It can differ
// from a record's vertexRegister if the registry was built for another level.
int32_t QoConstVertexRegisterOf(int32_t id) {
    // Walks backwards so that the last entry with the id wins if the id ever occurs more than
    // once.
    for (int32_t i = kQoShaderConstVertexEntries - 1; i >= 0; --i)
        if (kQoConstVertexTable[i].id == id)
            return QoShaderConstDecodeRegister(kQoConstVertexTable[i].registerWord, QoShaderLevel);
    // The same value as for a compiler-placed entry, so callers cannot tell a missing id from one
    // without a fixed register.
    return -1;
}

// Four values at most; the largest float prints in under 50 characters.
bool QoConstPrint(QoShaderText* out, const char* format, double a, double b, double c, double d) {
    // At most 47 characters per float (sign, 39 digits, point, 6 decimals) makes about 202 for a
    // full float4 literal, which fits. A longer format or genuine double values would need this
    // size worked out again.
    char text[320];
    // Formats with a single %f still get all four values; surplus printf arguments are evaluated
    // and ignored.
    const int n = std::snprintf(text, sizeof text, format, a, b, c, d);
    // snprintf returns the length it wanted to write, so a result of at least the buffer size
    // means the text was cut. Such text is not appended and the call fails, which keeps half a
    // literal out of the shader.
    return n >= 0 && size_t(n) < sizeof text && QoShaderTextAppend(out, text, n);
}

bool QoConstPrint4(QoShaderText* out, double a, double b, double c, double d) {
    return QoConstPrint(out, "float4(%f, %f, %f, %f)", a, b, c, d);
}

// Unpacks from the low byte up and scales 0 to 255 onto 0 to 1. For example 0xFF0080FF becomes
// float4(1.000000, 0.501961, 0.000000, 1.000000).
bool QoConstPrintColour(QoShaderText* out, uint32_t colour) {
    return QoConstPrint4(out, (colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                         ((colour >> 16) & 0xFF) / 255.0f, ((colour >> 24) & 0xFF) / 255.0f);
}

}  // namespace

// Rounds the total size up, not each element. One float3x3 takes (36 + 15) / 16 = 3 registers, and
// the four float4 values of carpaint_tints take (64 + 15) / 16 = 4. Four plain floats would share
// one register here, while registersPerElement would still say 1.
int32_t QoShaderConstRegisters(int32_t type, int32_t count, int32_t arraySource) {
    if (count == kQoArrayNone)
        count = 1;
    else if (count == kQoArraySetElsewhere)
        count = arraySource == kQoConstIdSkinMatrix ? 24 : 0;
    // Unsigned, so a very large count wraps in the multiplication below instead of causing signed
    // overflow.
    const uint32_t bytes = uint32_t(QoConstElementBytes(type));
    // Catches the unresolved -2 case (now 0), other negative counts, and types without a size.
    // Without it a negative count would turn into a huge unsigned one.
    if (count <= 0 || bytes == 0)
        return 0;
    return int32_t((uint32_t(count) * bytes + 15u) / 16u);
}

// Returns only the first entry; the length is kQoShaderConstVertexEntries here and
// kQoShaderConstPixelEntries for the pixel table, as there is no end marker.
const QoShaderConstEntry* QoShaderConstVertexTable() { return kQoConstVertexTable; }
const QoShaderConstEntry* QoShaderConstPixelTable() { return kQoConstPixelTable; }

// Unpacks the field for the level. Worked through fog_color, 0x828A23: level 6 gives 0x23 = 35,
// levels 3 to 5 give 0x0A = 10, level 2 gives 0x02 = 2, and level 1 falls through to the low byte,
// 35.
int32_t QoShaderConstDecodeRegister(uint32_t registerWord, int32_t level) {
    // Must come first: the all-ones word has both field flags set and would otherwise decode to
    // 255 or 127.
    if (registerWord == kQoShaderConstCompilerPlaced)
        return -1;
    if (level >= 6)
        return int32_t(registerWord & 0xFF);
    // Bit 15 marks the field as present and is masked off, leaving registers 0 to 127. The flag is
    // needed because register 0 would otherwise look the same as no field.
    if (level >= 3 && (registerWord & 0x8000))
        return int32_t((registerWord >> 8) & 0x7F);
    // Does not look at the level 3 field: envRotation, 0x8C26, has no bit 23, so level 2 takes the
    // low byte 38 although levels 3 to 5 use 12.
    if (level == 2 && (registerWord & 0x800000))
        return int32_t((registerWord >> 16) & 0x7F);
    return int32_t(registerWord & 0xFF);
}

// Safe to repeat for another level only because of the clear: stage bits left from an earlier
// build would make entries look already filled and keep a dropped pixel stage alive. The vertex
// table goes first so that its entries define the shared fields.
void QoShaderConstBuildRegistry(int32_t level) {
    QoConstClearRegistry();
    QoConstAddTable(kQoConstVertexTable, kQoShaderConstVertexEntries, kQoShaderConstVertex, level);
    QoConstAddTable(kQoConstPixelTable, kQoShaderConstPixelEntries, kQoShaderConstPixel, level);
}

// A non-null result does not mean the constant exists. After a build, id 23 gives a record whose
// id is -1, so check that field as well. The record belongs to the registry and must not be freed.
const QoShaderConstRecord* QoShaderConstGet(int32_t id) {
    if (id < 0 || id >= kQoShaderConstCount)
        return nullptr;
    return &g_qoConstRegistry[id];
}

// Scans in id order with exact, case-sensitive comparison, trying the vertex name of a record
// before its pixel name.
const QoShaderConstRecord* QoShaderConstFindName(const char* name) {
    if (!name)
        return nullptr;
    for (const QoShaderConstRecord& r : g_qoConstRegistry) {
        // The stage bit decides, not just the name. On level 1 fog_color lands on register 35 and
        // loses its pixel stage, so it is not found, while on level 2 it sits in register 2 and
        // is.
        if ((r.stages & kQoShaderConstVertex) && r.vertexName &&
            std::strcmp(r.vertexName, name) == 0)
            return &r;
        if ((r.stages & kQoShaderConstPixel) && r.pixelName && std::strcmp(r.pixelName, name) == 0)
            return &r;
    }
    return nullptr;
}

void QoShaderConstResetForTests() { QoConstClearRegistry(); }

// Passing the entry at hand avoids the table search; a null or different entry falls back to it.
// Both paths decode for QoShaderLevel.
template <int32_t Id>
int32_t QoShaderEntryPass(const QoShaderConstEntry* current) {
    if (current && current->id == Id)
        return QoShaderConstDecodeRegister(current->registerWord, QoShaderLevel);
    return QoConstVertexRegisterOf(Id);
}
// The template body is visible only in this source file, so each id used elsewhere needs an
// instantiation here and a matching extern declaration in the header.
template int32_t QoShaderEntryPass<kQoConstIdWorld>(const QoShaderConstEntry*);
template int32_t QoShaderEntryPass<kQoConstIdSkinMatrix>(const QoShaderConstEntry*);

// The null entry forces the table search. The words of world (0x27) and skinMatrix (0x48) carry no
// per-level fields, so these return 39 and 72 on every level.
int32_t QoRndrWorldRegister() { return QoShaderEntryPass<kQoConstIdWorld>(nullptr); }
int32_t QoRndrSkinMatrixRegister() { return QoShaderEntryPass<kQoConstIdSkinMatrix>(nullptr); }

// The case labels are the ids of the static tables and must be kept in step with them. Numbers are
// printed with six decimals, so smaller differences are lost. Null arguments return false, just as
// a failed append does.
bool QoShaderConstLiteral(const QoShaderConstValues* v, int32_t id, QoShaderText* out) {
    if (!v || !out)
        return false;
    switch (id) {
        case 0:  // SEMANTIC_AMBIENTCOLOR
            return QoConstPrintColour(out, v->ambientColor);
        case 2: {  // SEMANTIC_INCANDESCENTGLOW
            // The top byte of the colour is ignored; the fourth component carries the intensity,
            // which is passed on unscaled and may exceed 1.
            const uint32_t c = v->incandescentGlow;
            return QoConstPrint4(out, (c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f,
                                 ((c >> 16) & 0xFF) / 255.0f, v->incandescentIntensity);
        }
        case 10:  // SEMANTIC_BINORMALFLIP
            return QoConstPrint(out, "%f", v->binormalFlip ? 1.0 : 0.0, 0, 0, 0);
        case 11:  // SEMANTIC_SURFACE_PARAMS
            // Packs products of the material values rather than the values themselves. With p = 2,
            // k = 1, s = 4 and g = 3 the result is (2, 0.14, 0.07, 2). The plain s value goes out
            // separately under id 12.
            return QoConstPrint4(out, v->surfaceP, 0.035f * v->surfaceK * v->surfaceS,
                                 0.035f * v->surfaceK * v->surfaceP, v->surfaceG - 1.0f);
        case 12:  // SEMANTIC_SURFACE_PARAMS2
            return QoConstPrint4(out, v->surfaceS, 0, 0, 0);
        case 13:  // SEMANTIC_SPECULAR_PARAMS
            return QoConstPrint4(out, v->specularParams[0], v->specularParams[1], 0, 0);
        case 14:  // SEMANTIC_ENVMAP_PARAMS
            return QoConstPrint4(out, v->envmapParams[0], v->envmapParams[1], 0, 0);
        case 16:  // SEMANTIC_KVTFNORMAL
            return QoConstPrint(out, "%f", v->vtfNormal, 0, 0, 0);
        case 17:  // SEMANTIC_BRDF_PARAMS
            return QoConstPrint4(out, v->brdfParams[0], v->brdfParams[1], 0, 0);
        case 52:
        case 53:
        case 54:
        case 55:  // SEMANTIC_DIFFUSECOLOR0 .. 3
            // Relies on the four diffuse ids being consecutive: id 54 reads diffuseColor[2].
            return QoConstPrintColour(out, v->diffuseColor[id - 52]);
        case 58:  // SEMANTIC_SPECULARCOLOR
            return QoConstPrintColour(out, v->specularColor);
        case 60:  // SEMANTIC_REFRACTCOLOR
            return QoConstPrintColour(out, v->refractColor);
        case 61:  // SEMANTIC_KREFRACTIVEINDEX
            // Writes a scaled offset from 1, not the index: 1.33 becomes about 0.033, and an index
            // of 1 gives 0.
            return QoConstPrint(out, "%f", (v->refractiveIndex - 1.0f) * 0.1f, 0, 0, 0);
        case 65:  // SEMANTIC_UVOFFSET01
            return QoConstPrint4(out, v->uvOffset01[0], v->uvOffset01[1], v->uvOffset01[2],
                                 v->uvOffset01[3]);
        case 66:  // SEMANTIC_UVOFFSET23
            return QoConstPrint4(out, v->uvOffset23[0], v->uvOffset23[1], v->uvOffset23[2],
                                 v->uvOffset23[3]);
        case 120:  // SEMANTIC_FRESNEL_PARAMS
            // The second component is the complement of the first, so a factor of 0.25 yields 0.25
            // and 0.75 in the first two places.
            return QoConstPrint4(out, v->fresnelFactor, 1.0f - v->fresnelFactor, v->fresnelSecond,
                                 0);
        default:
            // An id without a literal is not an error, so the result alone does not show whether
            // text was added; a caller that needs to know has to compare the output before and
            // after.
            return true;
    }
}
