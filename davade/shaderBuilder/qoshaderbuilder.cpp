// The shader builder: descriptions, the define rules, the builder classes and
// the generation of a program pair.
#include "davade/shaderBuilder/qoshaderbuilder.h"

#include <cstdio>
#include <cstring>

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoinit.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qofile/qofile.h"
#include "davade/shaderBuilder/qoshaderconst.h"
#include "davade/shaderBuilder/qoshadertexts.h"

// Read both when a description is made and when its defines are generated. A change between the
// two would mix settings: depthOutput is fixed in the description, but the output numbers are
// chosen from separateDepthTexture during generation.
constinit QoShaderRenderSetup QoShaderSetup = {};

namespace {

// Compared with the vendor id of the device record. The two ids decide whether vertex-texture
// features are on and which vendor defines are made, so the generated text depends on the machine
// it runs on.
constexpr uint32_t kBuilderVendorNvidia = 0x10DE;
constexpr uint32_t kBuilderVendorAti = 0x1002;

// These two flags limit each warning to its first occurrence, since the same bad value would
// otherwise be reported for every program generated from it. QoShaderBuilderResetForTests clears
// them.
constinit bool g_builderCombineReported = false;
constinit bool g_builderUvSetReported = false;

constexpr const char* kBuilderSourceName[kQoShaderUvSlots] = {
    "vs_uvSet0", "vs_uvSet1", "vs_uvSet2", "vs_uvSet3", "vs_uvSet4", "vs_uvSet5", "vs_uvSet6"};
// Used for the vertex fetch, which reads the vertex input itself instead of a varying. The last
// entry selects .zw where the others select .xy.
constexpr const char* kBuilderSourceComponent[kQoShaderUvSlots] = {
    "vs_uvSet0.xy", "vs_uvSet1.xy", "vs_uvSet2.xy", "vs_uvSet3.xy",
    "vs_uvSet4.xy", "vs_uvSet5.xy", "vs_uvSet6.zw"};
constexpr const char* kBuilderSlotName[kQoShaderUvSlots] = {
    "varying_uvSet0", "varying_uvSet1", "varying_uvSet2", "varying_uvSet3",
    "varying_uvSet4", "varying_uvSet5", "varying_uvSet6"};
constexpr const char* kBuilderSlotComponent[kQoShaderUvSlots] = {
    "varying_uvSet0.xy", "varying_uvSet1.xy", "varying_uvSet2.xy", "varying_uvSet3.xy",
    "varying_uvSet4.xy", "varying_uvSet5.xy", "varying_uvSet6.xy"};
constexpr const char* kBuilderSlotSource[kQoShaderUvSlots] = {
    "varying_uvSet0_source", "varying_uvSet1_source", "varying_uvSet2_source",
    "varying_uvSet3_source", "varying_uvSet4_source", "varying_uvSet5_source",
    "varying_uvSet6_source"};
constexpr const char* kBuilderSlotFunction[kQoShaderUvSlots] = {
    "FUNC_UVSET_0", "FUNC_UVSET_1", "FUNC_UVSET_2", "FUNC_UVSET_3",
    "FUNC_UVSET_4", "FUNC_UVSET_5", "FUNC_UVSET_6"};

// Indexed by the combine mode, so the order is fixed by the stored values 0 to 4. The caller turns
// larger modes into 0 before it indexes.
constexpr const char* kBuilderCombineNames[5] = {"DISABLE", "COMBINE_OVER", "COMBINE_ADD",
                                                 "COMBINE_SUBTRACT", "COMBINE_MULTIPLY"};

// A zeroed material stands in when a description has none.
const QoMaterial& BuilderNoMaterial() {
    // All fields are zero, which gives blend mode 0 but not opaque, because QoShaderMtlOpaque
    // wants the low three opacity bits to be 1. A description without a material therefore gets
    // neither ALPHA_BLENDED nor OPAQUE.
    static const QoMaterial material{};
    return material;
}

const QoMaterial& BuilderMtl(const ShaderBuildDesc* d) {
    return d->mtl ? *d->mtl : BuilderNoMaterial();
}

// One generation: the description, the context and the uv slots taken.
struct BuilderGen {
    const ShaderBuilderGen& gen;  // the material tests
    const ShaderBuildDesc* d;
    const QoShaderAttr* a;
    const QoMaterial& m;
    // The context that receives the defines. It comes from the caller of GenerateSource and need
    // not be the builder's own.
    QoShaderPPContext* ctx;
    // Slots claimed so far. The claims steer later choices on levels 1 and 2 and give the uv-set
    // count near the end of run().
    bool used[kQoShaderUvSlots];
    // Goes false at the first define that fails and stays false. From then on def() does nothing,
    // so the steps need no checks of their own and GenerateSource returns this value.
    bool ok;

    bool F(int32_t bit) const { return QoShaderAttrFeature(a, bit); }
    bool V(int32_t bit) const { return QoShaderAttrVertex(a, bit); }
    // A texture id counts when it is above the limit; with the usual limit of 0, id 0 means no
    // texture.
    bool present(int32_t texture) const { return texture > d->textureLimit; }

    // An exported define is also written as a #define line at the head of both programs by
    // BuilderWriteProgram. The others stay within the preprocessor context.
    void def(const char* name, const char* value = nullptr, bool exported = false) {
        if (ok && !QoShaderPPDefineName(ctx, name, value, exported ? 1 : 0))
            ok = false;
    }
    void defInt(const char* name, int32_t value, bool exported) {
        // The longest value, -2147483648, takes 11 characters and a terminator, so 16 bytes are
        // enough.
        char text[16];
        std::snprintf(text, sizeof text, "%d", int(value));
        def(name, text, exported);
    }

    // A uv-set number 1 to 7; others are taken as 1.
    int32_t uvNumber(int32_t n) {
        if (n >= 1 && n <= kQoShaderUvSlots)
            return n;
        if (!g_builderUvSetReported) {
            g_builderUvSetReported = true;
            QO_WARNING("shader builder: uv-set number %d outside 1 to 7 taken as 1", int(n));
        }
        return 1;
    }

    // Slot n - 1, or on levels 1 and 2 the first free of slots 0 to 5 when
    // it is taken (the level rule); the slot takes source uv set n - 1.
    int32_t assign(int32_t n, bool levelRule) {
        n = uvNumber(n);
        int32_t slot = n - 1;
        // On level 2, if number 1 already holds slot 0 and number 1 is asked for again, the result
        // is slot 1 with varying_uvSet1_source set to vs_uvSet0. On other levels both users share
        // slot 0. When slots 0 to 5 are all taken, the search finds nothing and the slot stays n -
        // 1.
        if (levelRule && (d->level == 1 || d->level == 2) && used[slot]) {
            for (int32_t s = 0; s < 6; ++s) {
                if (!used[s]) {
                    slot = s;
                    break;
                }
            }
        }
        def(kBuilderSlotSource[slot], kBuilderSourceName[n - 1], true);
        used[slot] = true;
        return slot;
    }

    void uvDefines(const char* slotDefine, const char* valueDefine, int32_t slot) {
        def(slotDefine, kBuilderSlotName[slot], true);
        def(valueDefine, kBuilderSlotComponent[slot], true);
    }

    // A separate depth texture without packed RGB gives the float or ARG define; no separate
    // texture, no packing and no float gives the other shadow define or nothing. What is left gets
    // _DEPTH_BOTH_RGB if vendor extensions are disallowed or the depth is packed without a
    // separate texture and without float. With extensions allowed, a separate packed texture
    // defines nothing.
    void depthDefines(bool shadowMaps) {
        const QoShaderRenderSetup& s = QoShaderSetup;
        const bool dd = s.separateDepthTexture, r = s.depthPackedRgb, f = s.depthFloat;
        if (dd && !r) {
            def(f ? "_DEPTH_BOTH_FLOAT" : "_DEPTH_BOTH_ARG");
            if (shadowMaps)
                def("NVIDIA_SHADOWS");
        } else if (!dd && !r && !f) {
            if (shadowMaps)
                def("ATI_SHADOWS");
        } else if (!g_pcSettings.AllowVendorExtensions || (!dd && r && !f)) {
            def("_DEPTH_BOTH_RGB");
        }
    }

    void run();
    void layers();
    void lightmaps(bool* smooth);
    void environmentAndSpecular(bool* envSet, bool* specNeeded);
};

void BuilderGen::layers() {
    const bool notShadow = !d->shadowPass;
    // Layer 0.
    if (notShadow || a->shadowLayerAlpha) {
        def("COMBINE_OP_0", "COMBINE_BASE");
        // A shadow pass needs the diffuse texture for its alpha test alone, so without that test
        // the layer goes untextured even if it has a texture.
        if ((d->shadowPass && !m.alphaTested) || !QoShaderLayer0Textured(d)) {
            def("LAYER0_DIFFUSEENABLE");
        } else {
            // Layer 0 reads source uv set 0. Surface maps have claimed their slots by now, so on
            // levels 1 and 2 a normal map with uv-set number 1 already holds slot 0 and the
            // diffuse texture moves to the first free one.
            uvDefines("LAYER0_UVSET", "LAYER0_UVSET_VAL", assign(1, true));
            if (a->texAnimFrames > 0 && a->texAnimCurves > 0)
                def("TEXTURE_ANIMATION_MAP");
        }
    }
    // Layers 1 to 3.
    if (d->level < 2 || !notShadow)
        return;
    static const char* const kCombine[3] = {"COMBINE_OP_1", "COMBINE_OP_2", "COMBINE_OP_3"};
    static const char* const kAlpha[3] = {"LAYER1_ALPHA", "LAYER2_ALPHA", "LAYER3_ALPHA"};
    static const char* const kUv[3] = {"LAYER1_UVSET", "LAYER2_UVSET", "LAYER3_UVSET"};
    static const char* const kUvVal[3] = {"LAYER1_UVSET_VAL", "LAYER2_UVSET_VAL",
                                          "LAYER3_UVSET_VAL"};
    static const char* const kNoTexture[3] = {"LAYER1_DIFFUSEENABLE", "LAYER2_DIFFUSEENABLE",
                                              "LAYER3_DIFFUSEENABLE"};
    const uint8_t selectors[3] = {a->layer1UvSet, a->layer2UvSet, a->layer3UvSet};
    for (int32_t k = 0; k < 3; ++k) {
        const uint8_t combine = a->layerCombine[k];
        // The loop index k stands for layer k + 1: feature bits 6 to 8, layerCombine[k] and
        // layerTexture[k + 1]. The value 255 is sorted out here, before the range test below could
        // report it as a bad mode.
        if (!F(kQoFeatLayer1 + k) || combine == kQoCombineNone)
            continue;
        uint8_t mode = combine;
        if (mode > 4) {
            if (!g_builderCombineReported) {
                g_builderCombineReported = true;
                QO_WARNING("shader builder: layer combine mode %d taken as 0", int(combine));
            }
            mode = 0;
        }
        def(kCombine[k], kBuilderCombineNames[mode], true);
        // Relies on the three layer-alpha predicates following one another in the enum. The
        // colour-set define is the same one whichever of the layers has vertex alpha.
        if (QoShaderAttrPredicate(a, kQoPredLayer1Alpha + k)) {
            def(kAlpha[k], nullptr, true);
            def("LAYER1_COLORSET", "varying_colorSet1", true);
        }
        if (present(a->layerTexture[k + 1]))
            uvDefines(kUv[k], kUvVal[k], assign(selectors[k], true));
        else
            def(kNoTexture[k]);
    }
}

// Hands back whether the lightmap is smooth, because run() needs it afterwards for CAR_PAINT. In a
// shadow pass both tests of the builder are false, so the stage is disabled there.
void BuilderGen::lightmaps(bool* smooth) {
    *smooth = gen.UsesSmoothLightmap();
    const bool directional = gen.UsesDirectionalLightmap();
    if (!*smooth && !directional) {
        def("LIGHTMAP_STAGE", "DISABLE");
        return;
    }
    const bool vertexLit = F(kQoFeatLightmapped) && F(kQoFeatVertexLitLightmap);
    // A vertex-lit lightmap takes no uv slot unless lightmapToDiffuse is set; the other kinds
    // claim one.
    if (!(vertexLit && !QoShaderSetup.lightmapToDiffuse)) {
        // The two bits form a code with the first as the high bit: the first alone gives 2 and so
        // number 3, the second alone gives number 2, both give number 4. With neither bit, or
        // below level 2, the block's own lightmapUvSet is used.
        const int32_t c = 2 * (F(kQoFeatLightmapUv1) ? 1 : 0) + (F(kQoFeatLightmapUv2) ? 1 : 0);
        const int32_t n = (c != 0 && d->level >= 2) ? c + 1 : a->lightmapUvSet;
        uvDefines("LIGHTMAP_UVSET", "LIGHTMAP_UVSET_VAL", assign(n, true));
    }
    const bool phong = QoShaderAttrPredicate(a, kQoPredPhong);
    const bool brdf = QoShaderAttrPredicate(a, kQoPredBrdf);
    const char* stage;
    // The first match wins. With UseHires off a directional lightmap also gets a smooth stage,
    // though *smooth stays false, so the caller does not take it for a smooth lightmap.
    if (vertexLit)
        stage = F(kQoFeatPhong) ? "LIGHTMAP_VERTEXLIT_PHONG" : "LIGHTMAP_VERTEXLIT_LAMBERT";
    else if (*smooth || !g_pcSettings.UseHires)
        stage = phong ? "LIGHTMAP_SMOOTH_PHONG" : "LIGHTMAP_SMOOTH_LAMBERT";
    else if (brdf)
        stage = phong ? "LIGHTMAP_DIRECTIONAL_BRDF_PHONG" : "LIGHTMAP_DIRECTIONAL_BRDF_LAMBERT";
    else
        stage = phong ? "LIGHTMAP_DIRECTIONAL_PHONG" : "LIGHTMAP_DIRECTIONAL_LAMBERT";
    def("LIGHTMAP_STAGE", stage);
    // Applies to directional lightmaps; a smooth one keeps the stage chosen above.
    if (QoShaderSetup.lightmapToDiffuse && directional) {
        def("LMAPTODIFFUSEHACK");
        def("LIGHTMAP_STAGE", "LIGHTMAP_DIRECTIONAL_LAMBERT");
    }
}

void BuilderGen::environmentAndSpecular(bool* envSet, bool* specNeeded) {
    const bool notShadow = !d->shadowPass;
    *envSet = false;
    // The cube map, glass and lacquered-surface bits each ask for the environment stage, and the
    // shine map is considered when none of them applies. The builder's shine-map test is false in
    // a shadow pass, so *envSet is false there as well.
    if (notShadow && (F(kQoFeatCubeEnvMap) || F(kQoFeatGlass) || F(kQoFeatZubo))) {
        def("ENVMAP_STAGE", d->level >= 3 ? "ENVMAP_CUBE" : "ENVMAP_CUBE_SM11");
        if (F(kQoFeatGlass))
            def("SPECULAR_STAGE", "SPECULAR_PHONG");
        *envSet = true;
    } else if (gen.UsesShineMap()) {
        def("ENVMAP_STAGE", "PS2_SHINEMAP");
        *envSet = true;
    }
    *specNeeded = *envSet || (notShadow && (F(kQoFeatPhong) || F(kQoFeatSpecular))) ||
                  gen.HasSpecularA() || gen.HasSpecularB() || gen.HasSpecularC();
    // In a shadow pass every term above is false, since the builder's tests depend on plainPass,
    // so such a pass leaves here without a specular define.
    if (!*specNeeded)
        return;
    if (d->level >= 3)
        def("REFLECTIVITY_STAGE");
    if (d->shadowPass || !present(a->specularTexture))
        def("SPECULAR_SPECULARENABLE");
    else
        uvDefines("SPECULAR_UVSET", "SPECULAR_UVSET_VAL", assign(a->specularUvSet, true));
    if (notShadow && F(kQoFeatReflectivity2) && present(a->reflectivityTexture)) {
        // The slot of the selector itself, not marked used.
        const int32_t n = uvNumber(a->layer1UvSet);
        def("REFLECTIVITY_STAGE2");
        def(kBuilderSlotSource[n - 1], kBuilderSourceName[n - 1], true);
        uvDefines("LAYER1_UVSET", "LAYER1_UVSET_VAL", n - 1);
    } else if (QoShaderAttrPredicate(a, kQoPredSecondSpecular)) {
        def("REFLECTIVITY_STAGE2");
        def("SPECULAR_SPECULARENABLE2");
    }
}

// Makes the defines for one description. The order matters, because uv slots go to whoever asks
// first: vertex-texture maps, surfaces, layers, lightmap, specular map. UVSET_COUNT has to follow
// them all. Failures are collected in ok and do not stop the steps.
void BuilderGen::run() {
    const bool notShadow = !d->shadowPass;
    const int32_t level = d->level;
    const int32_t blend = QoShaderMtlBlendMode(&m);
    const uint32_t vendor = QoDeviceRecord.vendorId;
    const bool hlsl = ctx->language == kQoLanguageHlsl;
    const bool cg = ctx->language == kQoLanguageCg;
    const bool separateDepth = QoShaderSetup.separateDepthTexture != 0;

    // 1 to 9.
    def("BUILD_EFFECT");
    static const char* const kVersions[7][2] = {{"0", "0"},   {"11", "11"}, {"20", "14"},
                                                {"20", "20"}, {"21", "21"}, {"21", "21"},
                                                {"30", "30"}};
    // A level outside 1 to 6 uses row 0, which gives version "0" for both programs. Levels 4 and 5
    // share version 21, and level 2 pairs vertex version 20 with pixel version 14.
    const int32_t v = level >= 1 && level <= 6 ? level : 0;
    def("VERTEX_SHADER_VERSION", kVersions[v][0]);
    def("PIXEL_SHADER_VERSION", kVersions[v][1]);
    if (blend != 0)
        def("ALPHA_BLENDED");
    if (QoShaderMtlOpaque(&m))
        def("OPAQUE");
    // Whether vertex textures may be used: by level for one vendor, by the context's option B
    // alone for the other, and not at all for any further vendor. Plants and displacement below
    // depend on it, but the vertex-texture normal map does not.
    const bool vtf = (level >= 6 && vendor == kBuilderVendorNvidia) ||
                     (vendor == kBuilderVendorAti && ctx->optionB);
    def("BACKBUFFER_INVERTED");
    if (vendor == kBuilderVendorAti)
        def("ATI");
    if (hlsl && level >= 6)
        def("ADJUSTED_LIGHTING_SUPPORTED");
    // Version 0 gets this define and the next, version 1 just the next, and version 2 neither.
    if (a->version == 0)
        def("BEFORE_OPACITY_MOVED_TO_NORMALW");
    if (a->version < 2)
        def("BEFORE_BAKED_SPECULAR_INTENSITY_FIX");
    if (F(kQoFeatSwizzledNormals) && !cg)
        def("SWIZZLE_NORMAL_MAPS");
    if (cg) {
        def("_PS3_TOOL");
        def("CG_PS3");
    } else if (hlsl) {
        def("_WINPC");
        def("SWIZZLE_PARALLAX_MAPS");
        if (notShadow && F(kQoFeatFractalDetail)) {
            def("FRACTAL");
            if (vendor != kBuilderVendorAti && F(kQoFeatFractalBump))
                def("FRACTAL_BUMP");
        }
        depthDefines(false);
    }

    // 10. The vertex-texture normal map: slot n - 1 itself.
    if (notShadow && F(kQoFeatVtfNormalMap)) {
        const int32_t n = uvNumber(a->vertexFetchUvSet);
        // The uv function is defined here because the loop of step 33 covers slots 0 to 3. With
        // number 6 the slot is 5, and no later step would define FUNC_UVSET_5.
        def(kBuilderSlotFunction[n - 1], "UVSET_ANIMATION");
        used[n - 1] = true;
        def(kBuilderSlotSource[n - 1], kBuilderSourceName[n - 1], true);
        def("VTF_NORMAL_UVSET", kBuilderSlotName[n - 1], true);
        def("VTF_NORMAL_UVSET_VAL", kBuilderSlotComponent[n - 1], true);
        def("FUNC_fs_computeVTFNormal", "VTF_SURFACE_NORMAL_MAP");
    }

    // 11. Shader type.
    if (F(kQoFeatZubo)) {
        def("SHADERTYPE_ZUBO");
        def("LAQUERED_SURFACE_BRDF");
    } else if (F(kQoFeatWaterType)) {
        def("SHADERTYPE_WATER");
    } else {
        def("SHADERTYPE_CUSTOM");
    }
    if (notShadow && F(kQoFeatZubo))
        def("ZUBO");

    // 12. Plants.
    if (vtf) {
        // A plant needs the vertex bit as well as the feature bit. Together with the wind bit the
        // car-paint bit selects the second plant transform, and the CAR_PAINT step further down
        // skips such blocks.
        if (F(kQoFeatPlantWind) && V(kQoVtxPlant)) {
            def("FUNC_computeWorldPosition", notShadow && F(kQoFeatCarPaint)
                                                 ? "VERTEX_TRANSFORM_PLANT2"
                                                 : "VERTEX_TRANSFORM_PLANT");
            def("WIND");
        }
        if (F(kQoFeatPlant2) && V(kQoVtxPlant)) {
            def("FUNC_computeWorldPosition", "VERTEX_TRANSFORM_PLANT2");
            def("WIND");
        }
    }

    // 13 to 15. The vertex transform.
    const bool skinned = QoShaderAttrSkinned(a);
    // One transform family is chosen in this order: fast blend, displacement, water, then raw or
    // skinned. Displacement without vertex-texture support falls through to the later choices.
    if (V(kQoVtxFastBlend)) {
        def("FUNC_computeWorldPosition", "VERTEX_FAST_BLEND");
    } else if (vtf && notShadow && F(kQoFeatVtfDisplacement)) {
        const int32_t n = uvNumber(a->vertexFetchUvSet);
        def(kBuilderSlotFunction[n - 1], "UVSET_ANIMATION");
        used[n - 1] = true;
        // The displacement is fetched in the vertex shader, so the define names the vertex input
        // and not a varying slot. The slot is still marked used, which keeps the level rule from
        // giving it to another map.
        def("VERTEX_FETCH_UVSET", kBuilderSourceName[n - 1], true);
        def("VERTEX_FETCH_UVSET_VAL", kBuilderSourceComponent[n - 1], true);
        def("FUNC_computeWorldPosition", "VERTEX_FETCH_DISPLACEMENT");
    } else if (notShadow && F(kQoFeatWater)) {
        def("FUNC_computeWorldPosition", "VERTEX_TRANSFORM_WATER");
    } else {
        if (V(kQoVtxRaw)) {
            def("FUNC_computeWorldPosition", "VERTEX_RAW");
            if (m.use2dW)
                def("USE2DW");
        }
        if (skinned) {
            def("FUNC_computeWorldPosition", "VERTEX_TRANSFORM_SKINNING");
            def("FUNC_computeNormal", "VERTEX_TRANSFORM_SKINNING");
            def("FUNC_computeTangent", "VERTEX_TRANSFORM_SKINNING");
            if (gen.HasSkinnedBlendShapes())
                def("HAS_BLENDSHAPE");
        }
    }
    if (m.perspectiveDivide)
        def("PERSPECTIVE_DIVIDE_IN_VERTEX_SHADER");
    // Weight code 0 stands for four weights. The test lies outside the branches above, so it also
    // applies to a skinned block that took another transform.
    if (skinned && !F(kQoFeatSkinWeights1) && !F(kQoFeatSkinWeights2))
        def("FOUR_WEIGHT_SKINNING");

    // 16. The motion-blur pass ends the generation.
    if (d->motionBlurPass) {
        // A material without a sample count gets 1, so the define is never 0 for it.
        int32_t samples = d->shadowPass ? 1 : m.motionBlurSamples;
        if (samples == 0)
            samples = 1;
        defInt("MOTION_BLUR_SAMPLES", samples, true);
        def("RENDER_TARGET_COUNT", "1", true);
        def("MOTION_BLUR_PASS");
        def("LIGHTING_STAGE", "DISABLE");
        if (notShadow && m.previousPosition)
            def("COMPUTE_PREVIOUS_WORLD_POS");
        // The texture is needed for alpha clipping alone. An untextured or opaque surface stops
        // here without uv defines; otherwise slot 0 fed by source set 0 is written out by hand,
        // because step 33 is not reached from this branch.
        if (d->shadowPass && !m.alphaTested)
            return;
        if (!QoShaderLayer0Textured(d) || QoShaderMtlOpaque(&m))
            return;
        def("MOTION_BLUR_TEXTURED_ALPHA_CLIP");
        def("varying_uvSet0_source", "vs_uvSet0", true);
        def("LAYER0_UVSET", "varying_uvSet0", true);
        def("LAYER0_UVSET_VAL", "varying_uvSet0.xy", true);
        def("FUNC_UVSET_0", "UVSET_ANIMATION");
        def("UVSET_COUNT", "1", true);
        return;
    }

    // 17. The ordinary pass.
    if (V(kQoVtxGroups))
        def("VERTEX_GROUP");
    if (V(kQoVtxWaterAmplitude))
        def("FUNC_WATERCOEF", "WATERCOEF_AMPLITUDE", true);

    // 18, 19. Surfaces.
    if (d->shadowPass) {
        def("SURFACE_TYPE", "SURFACE_SMOOTH");
    } else {
        // Stays at -1 when no map is chosen, and the uv defines are then skipped. Self-shadowing
        // goes before parallax and parallax before the plain normal map. Parallax keeps its own
        // slot on every level, even if that slot is taken, because it asks without the level rule.
        int32_t slot = -1;
        if (F(kQoFeatSelfShadowNormal)) {
            def("SURFACE_TYPE", "SURFACE_SELF_SHADOW_NORMAL_MAP");
            slot = assign(a->surfaceUvSet, true);
        } else if (F(kQoFeatParallaxMap)) {
            def("SURFACE_TYPE", "SURFACE_PARALLAX_MAP");
            slot = assign(a->surfaceUvSet, false);
        } else if (F(kQoFeatNormalMap)) {
            def("SURFACE_TYPE", "SURFACE_NORMAL_MAP");
            slot = assign(a->surfaceUvSet, true);
        } else {
            def("SURFACE_TYPE", "SURFACE_SMOOTH");
        }
        if (slot >= 0)
            uvDefines("SURFACE_UVSET", "SURFACE_UVSET_VAL", slot);
    }
    // The second surface type repeats the choice made above but takes its coordinates from layer
    // 1's selector. It depends on surfaceTexture, whereas the first type looks at the feature bits
    // alone.
    if (d->shadowPass) {
        def("SURFACE_TYPE2", "SURFACE_SMOOTH");
    } else if (present(a->surfaceTexture)) {
        const char* type = F(kQoFeatSelfShadowNormal) ? "SURFACE_SELF_SHADOW_NORMAL_MAP"
                           : F(kQoFeatParallaxMap)    ? "SURFACE_PARALLAX_MAP"
                           : F(kQoFeatNormalMap)      ? "SURFACE_NORMAL_MAP"
                                                      : nullptr;
        if (type) {
            def("SURFACE_TYPE2", type);
            uvDefines("LAYER1_UVSET", "LAYER1_UVSET_VAL", assign(a->layer1UvSet, true));
        } else {
            def("SURFACE_TYPE2", "SURFACE_SMOOTH");
        }
    }

    // 20 to 22. Vertex colour and the layers.
    const bool particle = notShadow && QoShaderMtlParticle(&m);
    // A shadow pass has use for the vertex colour when the material is alpha tested, and is given
    // it in no other case.
    if ((V(kQoVtxLayer0Colour) || particle) && (notShadow || m.alphaTested))
        def("LAYER0_COLORSET", "0");
    layers();

    // 23 to 25. Lighting.
    if (notShadow && (F(kQoFeatIndependentSpecular) || F(kQoFeatSkinLighting)))
        def("INDEPENDENT_SPECULAR");
    bool emissive = false;
    if (notShadow) {
        if (F(kQoFeatDiffuseEnv) && F(kQoFeatDiffuseEnvSpecular)) {
            def("DIFFUSE_ENV_SPECULAR");
            if (F(kQoFeatDiffuseEnvFresnel))
                def("DIFFUSE_ENV_FRESNEL");
        }
        if (F(kQoFeatEmissive)) {
            def("LIGHTING_MODEL", "LIGHTING_EMISSIVE");
            emissive = true;
        }
    }
    if (!emissive) {
        // False for shadow passes, particles and unlit blocks. An emissive block does not get
        // here, so it receives a single lighting model.
        if (!gen.IsLit()) {
            def("LIGHTING_MODEL", "DISABLE");
        } else {
            if (QoShaderAttrPredicate(a, kQoPredDiffuseEnv))
                def("DIFFUSE_ENV");
            if (F(kQoFeatAmbientModulation))
                def("MODULATE_AMB_INC");
            // The first match decides: a block with both the anisotropic and the Phong bit is lit
            // as LIGHTING_ANISO.
            if (F(kQoFeatSkinLighting)) {
                def("LIGHTING_MODEL", "LIGHTING_SKIN");
            } else if (QoShaderAttrPredicate(a, kQoPredAnisotropic)) {
                def("LIGHTING_MODEL", "LIGHTING_ANISO");
                if (QoShaderAttrPredicate(a, kQoPredAnisotropicFlip))
                    def("ANISO_FLIP");
            } else if (QoShaderAttrPredicate(a, kQoPredPhong)) {
                def("LIGHTING_MODEL", "LIGHTING_PHONG");
            } else if (QoShaderAttrPredicate(a, kQoPredBrdf)) {
                def("LIGHTING_MODEL", "LIGHTING_BRDF");
            } else {
                def("LIGHTING_MODEL", "LIGHTING_LAMBERT");
            }
        }
    }

    // 26 to 28.
    bool smooth = false;
    lightmaps(&smooth);
    if (notShadow && F(kQoFeatCarPaint) && !F(kQoFeatPlantWind) && !smooth)
        def("CAR_PAINT");
    def("LIGHTING_LIGHTS_COUNT", "3");

    // 29 to 32.
    bool envSet = false;
    bool specNeeded = false;
    environmentAndSpecular(&envSet, &specNeeded);
    if (notShadow && F(kQoFeatFresnelEdgeAlpha)) {
        def("FRESNEL_STAGE", "FRESNEL_PERPIXEL");
        def("FRESNEL_EDGE_ALPHA");
    } else if ((d->shadowPass || (!F(kQoFeatFresnelCentreAlpha) && !F(kQoFeatFresnelFinAlpha))) &&
               !envSet && !specNeeded && !QoShaderAttrPredicate(a, kQoPredFresnel)) {
        def("FRESNEL_STAGE", "DISABLE");
    } else {
        // Reflections or specular alone do not switch the stage on. UsesPerPixelFresnel also wants
        // the Fresnel bit and a factor below 1, so a cube map with a factor of 1.0 still ends in
        // DISABLE.
        def("FRESNEL_STAGE", gen.UsesPerPixelFresnel() ? "FRESNEL_PERPIXEL" : "DISABLE");
    }
    if (d->shadowPass) {
        def("REFRACTION_STAGE", "DISABLE");
    } else {
        if (F(kQoFeatFresnelFinAlpha))
            def("FRESNEL_FIN_ALPHA");
        if (F(kQoFeatFresnelCentreAlpha))
            def("FRESNEL_CENTRE_ALPHA");
        if (F(kQoFeatRefraction)) {
            def("REFRACTION_STAGE", F(kQoFeatWater)   ? "REFRACTION_WATER"
                                    : F(kQoFeatGlass) ? "REFRACTION_GLASS"
                                                      : "REFRACTION_DEFAULT");
            def("HORIZONTAL_ONLY_REFRACTION");
        } else {
            def("REFRACTION_STAGE", "DISABLE");
        }
    }

    // 33. uv sets.
    int32_t count = 0;
    // The count is the highest used slot plus one, not the number of used slots: with slots 0 and
    // 2 taken it is 3, and slot 1 gets no function.
    for (int32_t s = 0; s < 4; ++s) {
        if (used[s]) {
            def(kBuilderSlotFunction[s], "UVSET_ANIMATION");
            count = s + 1;
        }
    }
    defInt("UVSET_COUNT", count, true);

    // 34 to 43.
    if (F(kQoFeatNoShadowReceive))
        def("DONT_RECEIVE_SHADOW");
    if (d->deferred) {
        def("DEFERRED_MATERIAL");
        def("ALBEDO_OUTPUT", "2", true);
    }
    if (d->normalOutput) {
        // For a deferred description with a separate depth texture the normal goes to output 1 and
        // albedo to 2. Without one, depth takes 1, albedo 2 and the normal 3.
        def("NORMAL_OUTPUT", separateDepth ? "1" : "3", true);
        if (!V(kQoVtxNormalData0) && !V(kQoVtxNormalData1))
            def("NORMAL_OUTPUT_IS_NULL");
    }
    if (d->depthOutput)
        def("DEPTHRT_OUTPUT", separateDepth ? "3" : "1", true);
    if (notShadow && F(kQoFeatGlow))
        def("GLOW");
    if (F(kQoFeatHdrAlphaDiffuse))
        def("HDRALPHA_DIFFUSE");
    if (F(kQoFeatHdrAlphaEnvMap))
        def("HDRALPHA_ENVMAP");
    def("HDR_OUTPUT");
    if (d->mrtAlphaBlend)
        def("MRT_ALPHABLEND");
    if (d->useShadowMap) {
        def("USE_SHADOWMAP");
        def("CASCADE");
    }
    if (d->forwardLights) {
        def("USE_FORWARD_DYNAMIC_LIGHTS");
        if (a->forwardDirectional)
            def("USE_FORWARD_DIRECTIONAL_LIGHT");
        if (a->forwardPoint)
            def("USE_FORWARD_POINT_LIGHT");
    }
    // For HLSL this is the second call. It makes the same depth define again and adds the
    // shadow-map define that the first call left out.
    if (d->useShadowMap)
        depthDefines(true);
    if (d->shadowPass) {
        def("RENDER_FOR_SHADOW");
        if (m.alphaTested)
            def("RENDER_FOR_SHADOW_ALPHATESTED");
        // A shadow pass from QoShaderBuildDescMake has one target, so depth goes to output 0 when
        // there is no separate depth texture or a cube face is drawn.
        if (!separateDepth || (d->passFlags & SHADER_PASS_CUBE))
            def("DEPTHRT_OUTPUT", "0", true);
        if (d->passFlags & SHADER_PASS_DUAL_PARABOLOID)
            def("GENERATE_DUAL_PARABOLOID_SHADOWMAP");
        if (d->passFlags & SHADER_PASS_CUBE)
            def("GENERATE_CUBE_SHADOWMAP");
    }
    defInt("RENDER_TARGET_COUNT", d->targetCount > 1 ? d->targetCount : 1, true);
    if (notShadow && F(kQoFeatPlanarFog) && !V(kQoVtxRaw))
        def("FOG_STAGE", "FOG_VERTEX_PLANAR_EXPONENTIAL2");
    if (notShadow) {
        if (F(kQoFeatFlippedParallax))
            def("FLIP_PARALLAX");
        if (F(kQoFeatDapple))
            def("DAPPLE");
    }
    if (F(kQoFeatDoubleRangeNormal1))
        def("DOUBLE_RANGE_NORMAL_MAP_1");
    if (F(kQoFeatDoubleRangeNormal2))
        def("DOUBLE_RANGE_NORMAL_MAP_2");
    if (d->lowCost)
        def("LOW_COST_SHADER");
}

// The last register of the registry constants a stage holds, -1 for none.
int32_t BuilderLastRegister(int32_t stage) {
    int32_t last = -1;
    for (int32_t id = 0; id < kQoShaderConstCount; ++id) {
        const QoShaderConstRecord* r = QoShaderConstGet(id);
        if (!r || r->id < 0 || !(r->stages & stage))
            continue;
        const int32_t reg = stage == kQoShaderConstVertex ? r->vertexRegister : r->pixelRegister;
        if (reg < 0)
            continue;
        const int32_t end = reg + (r->registerCount > 0 ? r->registerCount : 1) - 1;
        if (end > last)
            last = end;
    }
    return last;
}

// Writes one program in a fixed order: exported defines, the register reservation, the
// preprocessed source and a terminator. Stage 0 is the vertex program and 1 the pixel program. On
// failure the output may hold part of a text, so the result must be checked before the text is
// used.
bool BuilderWriteProgram(ShaderBuilderGen* b, int32_t stage, QoShaderText* out) {
    QoShaderPPContext* ctx = &b->ctx;
    out->length = 0;
    ctx->stage = stage;
    bool ok = true;
    for (int32_t i = 0; i < ctx->defineCount && ok; ++i) {
        const QoShaderPPDefine& d = ctx->defines[i];
        if (!d.exported)
            continue;
        ok = QoShaderTextAppendStr(out, "#define ") && QoShaderTextAppendStr(out, d.name) &&
             QoShaderTextAppendStr(out, " ") &&
             QoShaderTextAppendStr(out, d.value ? d.value : "") &&
             QoShaderTextAppendStr(out, "\r\n");
    }
    const int32_t last =
        BuilderLastRegister(stage == 0 ? kQoShaderConstVertex : kQoShaderConstPixel);
    if (ok && last >= 0) {
        char line[64];
        // With 13 as the last register this declares reserve[14] at c0, which covers c0 to c13,
        // the range the registry's constants lie in.
        std::snprintf(line, sizeof line, "uniform float4 reserve[%d] : c0;\r\n", int(last + 1));
        ok = QoShaderTextAppendStr(out, line);
    }
    if (!ok) {
        QO_WARNING("shader generation: the output text cannot grow");
        return false;
    }
    if (!QoShaderPPRun(ctx, nullptr, out))
        return false;
    // The terminator is part of the text's length.
    if (!QoShaderTextAppend(out, "", 1)) {
        QO_WARNING("shader generation: the output text cannot grow");
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Descriptions

int32_t QoShaderMtlBlendMode(const QoMaterial* mtl) { return mtl ? (mtl->blendByte & 0x0F) : 0; }

// A null material is not opaque, although its blend mode reads as 0. The blend mode must be one of
// the five listed and the low three opacity bits must be exactly 1.
bool QoShaderMtlOpaque(const QoMaterial* mtl) {
    const int32_t blend = QoShaderMtlBlendMode(mtl);
    const bool opaqueMode = blend == 0 || blend == 8 || blend == 11 || blend == 13 || blend == 15;
    return opaqueMode && mtl && (mtl->opacityBits & 7) == 1;
}

bool QoShaderMtlParticle(const QoMaterial* mtl) {
    // Both tests together want the low three bits to be 6; 2 and 7 are not particles.
    return mtl && (mtl->particlePass & 0x3) == 2 && (mtl->particlePass & 0x4);
}

bool QoShaderLayer0Textured(const ShaderBuildDesc* desc) {
    const int32_t limit = desc->textureLimit;
    // Layer 0 counts as textured through the block's own id or through the material's override, so
    // a block without a texture can still get uv defines.
    return desc->attr->layerTexture[0] > limit || (desc->mtl && desc->mtl->overrideTexture > limit);
}

void QoShaderBuildDescMake(ShaderBuildDesc* d, const QoShaderAttr* attr, const QoMaterial* mtl,
                           int32_t passFlags, int32_t textureLimit) {
    *d = ShaderBuildDesc{};
    // The description keeps both pointers and copies nothing, so block and material must outlive
    // it. The block must not be null, because its vertex bits are read below; the material may be.
    d->attr = attr;
    d->mtl = mtl;
    // Raw vertices switch off each pass flag below. The flags as given are still stored in
    // passFlags, which is why run() looks at the cube and paraboloid flags inside its shadow
    // branch.
    const bool raw = QoShaderAttrVertex(attr, kQoVtxRaw);
    const QoMaterial& m = mtl ? *mtl : BuilderNoMaterial();
    const bool deferredClass = (m.deferredClass & 3) == 0 || (m.deferredClass & 3) == 2;
    const bool separateDepth = QoShaderSetup.separateDepthTexture != 0;
    d->level = QoShaderLevel;
    d->passFlags = passFlags;
    d->textureLimit = textureLimit;
    d->lowCost = !raw && (passFlags & SHADER_PASS_LOW_COST);
    d->shadowPass = !raw && (passFlags & SHADER_PASS_SHADOW);
    d->useShadowMap = !raw && (passFlags & SHADER_PASS_SHADOWMAP);
    d->forwardLights = !raw && (passFlags & SHADER_PASS_FORWARD_LIGHTS);
    d->deferred = !raw && !d->shadowPass && deferredClass && (passFlags & SHADER_PASS_DEFERRED);
    // Deferred output takes precedence over motion blur when both flags are given. Outside the
    // deferred pass a depth target is added on level 6 and up, if there is no separate depth
    // texture and the material's class allows it.
    if (d->deferred) {
        d->albedoOutput = true;
        d->normalOutput = true;
        d->motionBlurPass = false;
        d->depthOutput = !separateDepth;
    } else {
        d->motionBlurPass = !raw && !d->shadowPass && (passFlags & SHADER_PASS_MOTION_BLUR);
        d->depthOutput = !d->shadowPass && deferredClass && !separateDepth && d->level >= 6;
    }
    d->mrtAlphaBlend = QoShaderMtlBlendMode(&m) != 0 && !m.noMrtBlend;
    if (d->shadowPass)
        d->targetCount = 1;
    else
        d->targetCount = uint8_t(1 + (d->normalOutput ? 1 : 0) + (d->albedoOutput ? 1 : 0) +
                                 (d->depthOutput ? 1 : 0));
}

// ---------------------------------------------------------------------------
// The builder classes

ShaderBuilderGen::ShaderBuilderGen() {
    firstName[0] = '\0';
    secondName[0] = '\0';
    QoShaderPPInit(&ctx);
    int32_t count = 0;
    const QoShaderPPEmbedded* texts = QoShaderTexts(&count);
    QoShaderPPSetEmbedded(&ctx, texts, count);
    // If the buffer cannot be made the builder still exists, but source.data stays null and both
    // load functions refuse, which ParseLoaded then reports as no source loaded.
    if (!QoOwnedTextMake(&source, kQoBuilderSourceBytes))
        source = QoOwnedText{};
    second = QoOwnedText{};
}

ShaderBuilderGen::~ShaderBuilderGen() {
    QoOwnedTextFree(&source);
    QoOwnedTextFree(&second);
    QoShaderPPRelease(&ctx);
}

HLSLShaderBuilder::~HLSLShaderBuilder() = default;

namespace {

// Copies into a buffer of kQoBuilderNameChars and cuts a longer name short. The returned pointer
// lies behind the terminator of the full text, so names packed as "ab\0cd\0" can be read in turn.
// The caller must know where the pack ends. Null empties the name and returns null.
const char* BuilderCopyName(char* dest, const char* text) {
    if (!text) {
        dest[0] = '\0';
        return nullptr;
    }
    const size_t n = std::strlen(text);
    const size_t kept = n < size_t(kQoBuilderNameChars - 1) ? n : size_t(kQoBuilderNameChars - 1);
    std::memcpy(dest, text, kept);
    dest[kept] = '\0';
    return text + n + 1;
}

}  // namespace

const char* ShaderBuilderGen::SetSecondName(const char* text) {
    const char* next = BuilderCopyName(secondName, text);
    // The second name doubles as the search path, a list of folders split at semicolons that
    // LoadData walks through. The context is given the stored copy, so a path that was cut short
    // is the one used.
    QoShaderPPSetSearchPath(&ctx, secondName);
    return next;
}

const char* ShaderBuilderGen::SetFirstName(const char* text) {
    return BuilderCopyName(firstName, text);
}

void ShaderBuilderGen::SetTarget(int32_t level, int32_t maxTexcoords, int32_t maxColours) {
    ctx.level = level;
    ctx.maxTexcoords = maxTexcoords;
    ctx.maxColours = maxColours;
    // The suffix depends on the language the context has at this moment, so the language must be
    // set before the target. Below level 3, or for another language, it is empty.
    std::snprintf(ctx.centroidSuffix, sizeof ctx.centroidSuffix, "%s",
                  ctx.language == kQoLanguageHlsl && level >= 3 ? "_centroid" : "");
}

void ShaderBuilderGen::SetOptionA(uint8_t option) { ctx.optionA = option; }
void ShaderBuilderGen::SetOptionB(uint8_t option) { ctx.optionB = option; }

bool ShaderBuilderGen::Build(const QoShaderAttr* attr, QoShaderPPContext* context) {
    ShaderBuildDesc desc;
    // No material, no pass flags and a texture limit of 0: the defines of the ordinary pass for
    // the block alone.
    QoShaderBuildDescMake(&desc, attr, nullptr, 0, 0);
    return GenerateSource(&desc, context);
}

bool HLSLShaderBuilder::Build(const QoShaderAttr* attr, QoShaderPPContext* context) {
    ShaderBuildDesc desc;
    QoShaderBuildDescMake(&desc, attr, nullptr, 0, 0);
    return GenerateSource(&desc, context);
}

bool ShaderBuilderGen::HasSkinnedBlendShapes() const {
    // Does not look at plainPass, unlike the surface tests below, so a skinned shape is blended in
    // shadow passes too and its shadow follows it.
    return viewAttr && QoShaderAttrSkinned(viewAttr) &&
           QoShaderAttrVertex(viewAttr, kQoVtxBlendShape);
}

namespace {
// A surface feature of the viewed material: false in the plain pass.
bool BuilderViewFeature(const ShaderBuilderGen& g, int32_t bit) {
    // A null view is false here, which lets the callers read viewAttr after their && without
    // testing it again.
    return !g.plainPass && g.viewAttr && QoShaderAttrFeature(g.viewAttr, bit);
}
}  // namespace

bool ShaderBuilderGen::UsesPerPixelFresnel() const {
    return BuilderViewFeature(*this, kQoFeatFresnel) && viewAttr->fresnelFactor < 1.0f;
}

bool ShaderBuilderGen::UsesSphereEnvMap() const {
    return BuilderViewFeature(*this, kQoFeatCubeEnvMap) &&
           BuilderViewFeature(*this, kQoFeatShineMap);
}

bool ShaderBuilderGen::UsesShineMap() const { return BuilderViewFeature(*this, kQoFeatShineMap); }

// This test and the two after it each make environmentAndSpecular treat specular as needed, even
// if neither the Phong nor the specular bit is set.
bool ShaderBuilderGen::HasSpecularA() const {
    return BuilderViewFeature(*this, kQoFeatDiffuseEnvFresnel);
}

bool ShaderBuilderGen::HasSpecularB() const {
    return BuilderViewFeature(*this, kQoFeatDiffuseEnvSpecular);
}

bool ShaderBuilderGen::HasSpecularC() const {
    return BuilderViewFeature(*this, kQoFeatSkinLighting);
}

bool ShaderBuilderGen::UsesSmoothLightmap() const {
    // A lightmap uv-set number of 0 means no lightmap, even when the uv bits would name a source.
    // The smooth bit separates this test from the directional one, so they are not true together.
    return BuilderViewFeature(*this, kQoFeatLightmapped) &&
           BuilderViewFeature(*this, kQoFeatSmoothLightmap) && viewAttr->lightmapUvSet > 0;
}

bool ShaderBuilderGen::UsesDirectionalLightmap() const {
    return BuilderViewFeature(*this, kQoFeatLightmapped) &&
           !QoShaderAttrFeature(viewAttr, kQoFeatSmoothLightmap) && viewAttr->lightmapUvSet > 0;
}

bool ShaderBuilderGen::IsLit() const {
    // plainPass marks a shadow pass and secondPass a particle material; both are set by
    // GenerateSource.
    return !plainPass && !secondPass && viewAttr && !QoShaderAttrFeature(viewAttr, kQoFeatUnlit);
}

bool ShaderBuilderGen::GenerateSource(const ShaderBuildDesc* desc, QoShaderPPContext* context) {
    if (!desc || !desc->attr || !context)
        return false;
    // The view fields must be set before run(), because the builder's tests read them and not the
    // description. They keep their pointers after the return, so those tests may be called later
    // only while the block is still alive.
    viewAttr = desc->attr;
    viewMtl = desc->mtl;
    plainPass = desc->shadowPass ? 1 : 0;
    secondPass = QoShaderMtlParticle(desc->mtl) ? 1 : 0;
    viewLevel = desc->level;
    BuilderGen g{*this, desc, desc->attr, BuilderMtl(desc), context, {}, true};
    // Adds to whatever defines the context already holds. QoShaderBuildPair therefore clears them
    // before it calls this.
    g.run();
    return g.ok;
}

bool HLSLShaderBuilder::GenerateSource(const ShaderBuildDesc* desc, QoShaderPPContext* context) {
    if (!ShaderBuilderGen::GenerateSource(desc, context))
        return false;
    // Both stage defines are made at once, so one set of defines serves the pair; ctx->stage tells
    // the preprocessor which program to write.
    return QoShaderPPDefineName(context, "BUILD_VERTEX_SHADER", nullptr, 0) &&
           QoShaderPPDefineName(context, "BUILD_PIXEL_SHADER", nullptr, 0) &&
           QoShaderPPDefineName(context, "HLSL_LANGUAGE", nullptr, 0) &&
           // Particle vertex colours are the keys' colours in 0 to 1 as
           // they stand; other vertex colours are stored at half.
           QoShaderPPDefineName(context, "COLOR_FACTOR",
                                !desc->shadowPass && QoShaderMtlParticle(desc->mtl) ? "1.0" : "2.0",
                                1);
}

bool ShaderBuilderGen::LoadData(const char* name) {
    // Forgets the earlier source first, so after a failed load ParseLoaded refuses instead of
    // parsing the old text again.
    loaded = nullptr;
    loadedLength = 0;
    if (!name || !source.data)
        return false;
    // Embedded texts are looked at first, so a file of the same name on the search path is not
    // reached.
    for (int32_t i = 0; i < ctx.embeddedCount; ++i) {
        const QoShaderPPEmbedded& e = ctx.embedded[i];
        if (e.name && std::strcmp(e.name, name) == 0)
            return LoadDataEx(e.text, e.length);
    }
    // Along the search path.
    const char* folder = secondName;
    // With the path "a;b" and the name x.hlsl this tries a/x.hlsl and then b/x.hlsl. An empty
    // folder stands for the bare name, so an empty path still makes one attempt.
    for (;;) {
        const char* stop = std::strchr(folder, ';');
        const int folderLength = int(stop ? stop - folder : int(std::strlen(folder)));
        char path[2 * kQoBuilderNameChars];
        const int n = folderLength
                          ? std::snprintf(path, sizeof path, "%.*s/%s", folderLength, folder, name)
                          : std::snprintf(path, sizeof path, "%s", name);
        // A path that did not fit was cut short by snprintf and could name another file, so that
        // folder is skipped.
        if (n > 0 && size_t(n) < sizeof path) {
            if (const int32_t handle = QoFileOpen(path, kQoFileModeRead)) {
                const int64_t size = QoFileGetLength(handle);
                bool read = size >= 0 && size <= kQoBuilderSourceBytes;
                if (read)
                    read = QoFileRead(handle, source.data, int32_t(size)) == int32_t(size);
                // Closed before the result is looked at, so both ways out release the handle. A
                // file that opens but is too large or cannot be read ends the search; later
                // folders are not tried.
                QoFileClose(handle);
                if (!read) {
                    QO_WARNING("shader builder: \"%s\" is larger than %d bytes or unreadable", path,
                               int(kQoBuilderSourceBytes));
                    return false;
                }
                source.length = int32_t(size);
                loaded = source.data;
                loadedLength = source.length;
                return true;
            }
        }
        if (!stop)
            break;
        folder = stop + 1;
    }
    QO_WARNING("shader builder: the source \"%s\" is not found", name);
    return false;
}

bool ShaderBuilderGen::LoadDataEx(const char* text, int32_t length) {
    loaded = nullptr;
    loadedLength = 0;
    if (!text || length < 0 || !source.data)
        return false;
    if (length > kQoBuilderSourceBytes) {
        QO_WARNING("shader builder: a source of %d bytes is larger than %d", int(length),
                   int(kQoBuilderSourceBytes));
        return false;
    }
    // The caller's text is copied and may be freed afterwards, but it must not overlap the buffer.
    // No terminator is added, so loadedLength has to go along with loaded.
    std::memcpy(source.data, text, size_t(length));
    source.length = length;
    loaded = source.data;
    loadedLength = length;
    return true;
}

bool ShaderBuilderGen::ParseLoaded() {
    if (!loaded) {
        QO_WARNING("shader builder: no source loaded");
        return false;
    }
    if (!QoShaderPPParse(&ctx, loaded, loadedLength))
        return false;
    // Set after a successful parse, so what the parse put into the define pool comes before the
    // mark. A failed parse leaves the mark alone.
    QoTextPoolSetMark(&ctx.definePool);
    return true;
}

const char* QoShaderLanguageName(int32_t language) {
    return language == kQoLanguageHlsl ? "HLSL_Lang"
           : language == kQoLanguageCg ? "CG_Lang1.4"
                                       : "";
}

// ---------------------------------------------------------------------------
// Program pairs

bool QoShaderBuildPair(ShaderBuilderGen* builder, const ShaderBuildDesc* desc, QoShaderText* vertex,
                       QoShaderText* pixel) {
    if (!builder || !desc || !vertex || !pixel)
        return false;
    QoShaderPPContext* ctx = &builder->ctx;
    // Emptied before anything can fail, so an early return does not leave the previous pair in the
    // outputs. The buffers themselves are kept for reuse.
    vertex->length = 0;
    pixel->length = 0;
    if (!ctx->root) {
        QO_WARNING("shader generation: no parsed source");
        return false;
    }
    // Drops what the previous pair left in the context. The parsed source stays, so one parse
    // serves many pairs.
    QoShaderPPResetUses(ctx);
    QoShaderPPClearDefines(ctx);
    if (!builder->GenerateSource(desc, ctx))
        return false;
    // With no output these runs change nothing but the context, and the two writing runs below
    // start from the state they leave.
    for (int32_t i = 0; i < 3; ++i)
        if (!QoShaderPPRun(ctx, nullptr, nullptr))
            return false;
    // Defined after the dry runs, so the two writing runs alone see it.
    if (!QoShaderPPDefineName(ctx, "_SHADERBUILDER_DEBUG", nullptr, 0))
        return false;
    // The pixel program is not written if the vertex program fails. If the pixel program fails,
    // the vertex text is already filled, so a false result rules out both.
    return BuilderWriteProgram(builder, 0, vertex) && BuilderWriteProgram(builder, 1, pixel);
}

bool QoShaderGeneratePair(ShaderBuilderGen* builder, const QoShaderAttr* attr,
                          const QoMaterial* mtl, int32_t passFlags, QoShaderText* vertex,
                          QoShaderText* pixel) {
    // Tested here because making the description reads the block; the remaining pointers are
    // tested in QoShaderBuildPair.
    if (!attr)
        return false;
    ShaderBuildDesc desc;
    QoShaderBuildDescMake(&desc, attr, mtl, passFlags, 0);
    return QoShaderBuildPair(builder, &desc, vertex, pixel);
}

void QoShaderBuilderResetForTests() {
    // Lets the one-time warnings appear again, so a test does not depend on which tests ran before
    // it.
    g_builderCombineReported = false;
    g_builderUvSetReported = false;
    QoShaderSetup = QoShaderRenderSetup{};
}
