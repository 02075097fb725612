// The uber-shader: one source from which the shader builder makes every
// generated vertex and pixel program. The builder sets the defines of a
// material's request (davade/shaderBuilder/qoshaderbuilder.cpp); the engine's
// shader preprocessor decides the conditionals, counts the declared variables
// the programs use and prints their declarations at the anchor points; the
// shader compiler takes the rest (the language of
// platform/gfx/shader/SUBSET.md). Every constant is one of the engine
// constant registry's (davade/shaderBuilder/qoshaderconst.cpp).
//
// What works: the transforms (default, raw, skinned, perspective divide, and
// the vertex-texture displacement on vertex programs of level 6), the uv sets
// with their offsets, vertex colour, layers 0 to 3 with their combine modes
// and vertex alphas, Lambert and Phong lighting with three directional lights
// and ambient (per pixel from pixel programs 2.0 on, per vertex below), a
// specular map, glow, forward dynamic lights, fog, alpha clip, the
// shadow-pass depth, the motion-blur velocity and the deferred outputs. The
// other stages fall back to the lit path (see shaders/README.md).
#define STATIC static

// Values of the combine modes, for the conditionals and the code.
#define DISABLE 0
#define COMBINE_BASE 1
#define COMBINE_OVER 2
#define COMBINE_ADD 3
#define COMBINE_SUBTRACT 4
#define COMBINE_MULTIPLY 5

// Values of the builder's other named choices, for the conditionals only.
#pragma qor_showDefine(false)
#define LIGHTING_LAMBERT 1
#define LIGHTING_PHONG 2
#define LIGHTING_BRDF 3
#define LIGHTING_ANISO 4
#define LIGHTING_SKIN 5
#define LIGHTING_EMISSIVE 6
#define SURFACE_SMOOTH 1
#define SURFACE_NORMAL_MAP 2
#define SURFACE_PARALLAX_MAP 3
#define SURFACE_SELF_SHADOW_NORMAL_MAP 4
#define UVSET_ANIMATION 1
#define VERTEX_RAW 1
#define VERTEX_TRANSFORM_SKINNING 2
#define VERTEX_FAST_BLEND 3
#define VERTEX_FETCH_DISPLACEMENT 4
#define VERTEX_TRANSFORM_WATER 5
#define VERTEX_TRANSFORM_PLANT 6
#define VERTEX_TRANSFORM_PLANT2 7
#define VTF_SURFACE_NORMAL_MAP 1
#define WATERCOEF_AMPLITUDE 1
#define LIGHTMAP_VERTEXLIT_LAMBERT 1
#define LIGHTMAP_VERTEXLIT_PHONG 2
#define LIGHTMAP_SMOOTH_LAMBERT 3
#define LIGHTMAP_SMOOTH_PHONG 4
#define LIGHTMAP_DIRECTIONAL_LAMBERT 5
#define LIGHTMAP_DIRECTIONAL_PHONG 6
#define LIGHTMAP_DIRECTIONAL_BRDF_LAMBERT 7
#define LIGHTMAP_DIRECTIONAL_BRDF_PHONG 8
#define ENVMAP_CUBE 1
#define ENVMAP_CUBE_SM11 2
#define PS2_SHINEMAP 3
#define SPECULAR_PHONG 1
#define FRESNEL_PERPIXEL 1
#define REFRACTION_DEFAULT 1
#define REFRACTION_GLASS 2
#define REFRACTION_WATER 3
#define FOG_VERTEX_PLANAR_EXPONENTIAL2 1

// Derived choices.
#if PIXEL_SHADER_VERSION >= 20
#define PER_PIXEL_LIGHTING 1
#endif
#if LIGHTING_STAGE == DISABLE
#define NO_LIGHTING 1
#endif
#if !defined(NO_LIGHTING) && (LIGHTING_MODEL == LIGHTING_LAMBERT || LIGHTING_MODEL == LIGHTING_PHONG || LIGHTING_MODEL == LIGHTING_BRDF || LIGHTING_MODEL == LIGHTING_ANISO || LIGHTING_MODEL == LIGHTING_SKIN)
#define LIT 1
#endif
#if LIGHTING_MODEL == LIGHTING_PHONG
#define PHONG 1
#endif
#if defined(MOTION_BLUR_PASS)
#define VELOCITY_OUTPUT 1
#endif
#if defined(LIT) || defined(NORMAL_OUTPUT) || defined(USE_FORWARD_DYNAMIC_LIGHTS)
#define NEEDS_NORMAL 1
#endif
#if defined(USE_FORWARD_DYNAMIC_LIGHTS)
#define NEEDS_WORLD_POSITION 1
#endif
#if defined(PHONG)
#define NEEDS_VIEW 1
#endif
#if defined(RENDER_FOR_SHADOW) || defined(DEPTHRT_OUTPUT)
#define NEEDS_DEPTH 1
#endif
#if defined(LIT) && !defined(PER_PIXEL_LIGHTING)
#define VERTEX_LIGHTING 1
#endif
#if FOG_STAGE == FOG_VERTEX_PLANAR_EXPONENTIAL2
#define FOG_ON 1
#endif
#pragma qor_showDefine(true)

// Stages that fall back. The builder asks for them by these names; the
// programs draw them as follows until the engine binds what they need:
// - LIGHTING_MODEL LIGHTING_BRDF (LAQUERED_SURFACE_BRDF, SHADERTYPE_ZUBO,
//   ZUBO), LIGHTING_ANISO (ANISO_FLIP) and LIGHTING_SKIN
//   (INDEPENDENT_SPECULAR) light as Lambert; DIFFUSE_ENV,
//   DIFFUSE_ENV_SPECULAR, DIFFUSE_ENV_FRESNEL and MODULATE_AMB_INC add
//   nothing; SHADERTYPE_CUSTOM and SHADERTYPE_WATER draw alike;
// - SURFACE_TYPE and SURFACE_TYPE2 other than SURFACE_SMOOTH (normal,
//   parallax and self-shadowing maps read through SURFACE_UVSET,
//   SURFACE_UVSET_VAL and LAYER1_UVSET_VAL, SWIZZLE_NORMAL_MAPS, DOUBLE_RANGE_NORMAL_MAP_1 and
//   DOUBLE_RANGE_NORMAL_MAP_2, FLIP_PARALLAX), FRACTAL and FRACTAL_BUMP, and
//   the vertex-texture normal (VTF_NORMAL_UVSET, VTF_NORMAL_UVSET_VAL,
//   FUNC_fs_computeVTFNormal) keep the vertex normal;
// - ENVMAP_STAGE, SPECULAR_STAGE, REFLECTIVITY_STAGE, REFLECTIVITY_STAGE2
//   (SPECULAR_SPECULARENABLE2), FRESNEL_STAGE (FRESNEL_EDGE_ALPHA,
//   FRESNEL_CENTRE_ALPHA, FRESNEL_FIN_ALPHA), REFRACTION_STAGE
//   (HORIZONTAL_ONLY_REFRACTION), CAR_PAINT and DAPPLE add nothing to the
//   lit colour;
// - LIGHTMAP_STAGE (LIGHTMAP_UVSET, LIGHTMAP_UVSET_VAL, LMAPTODIFFUSEHACK):
//   the lights light lightmapped surfaces too; TEXTURE_ANIMATION_MAP shows
//   layer 0 unanimated;
// - FUNC_computeWorldPosition VERTEX_FAST_BLEND, VERTEX_TRANSFORM_WATER,
//   VERTEX_TRANSFORM_PLANT and VERTEX_TRANSFORM_PLANT2 (WIND), and
//   VERTEX_FETCH_DISPLACEMENT below vertex programs 3.0, take the default
//   transform; HAS_BLENDSHAPE skins without blend shapes (FUNC_computeNormal
//   and FUNC_computeTangent follow FUNC_computeWorldPosition); VERTEX_GROUP,
//   FUNC_WATERCOEF and USE2DW change nothing; uv slots 4 to 6 have no offset
//   constants (FUNC_UVSET_4 to FUNC_UVSET_6);
// - GENERATE_CUBE_SHADOWMAP and GENERATE_DUAL_PARABOLOID_SHADOWMAP write the
//   depth as a plain shadow pass does; MOTION_BLUR_SAMPLES does not change
//   the velocity; LOW_COST_SHADER draws the full program; blocks of the
//   older layouts (BEFORE_OPACITY_MOVED_TO_NORMALW,
//   BEFORE_BAKED_SPECULAR_INTENSITY_FIX) draw as the current one.

// Vertex inputs.
#pragma qor_declare(attribute, float3, vs_position, semantic_position)
#pragma qor_declare(attribute, float3, vs_normal, semantic_normal)
#pragma qor_declare(attribute, float4, vs_colorSet0, semantic_color0)
#pragma qor_declare(attribute, float4, vs_colorSet1, semantic_color1)
#pragma qor_declare(attribute, float2, vs_uvSet0, semantic_texcoord0)
#pragma qor_declare(attribute, float2, vs_uvSet1, semantic_texcoord1)
#pragma qor_declare(attribute, float2, vs_uvSet2, semantic_texcoord2)
#pragma qor_declare(attribute, float2, vs_uvSet3, semantic_texcoord3)
#pragma qor_declare(attribute, float2, vs_uvSet4, TEXCOORD4)
#pragma qor_declare(attribute, float2, vs_uvSet5, TEXCOORD5)
#pragma qor_declare(attribute, float4, vs_uvSet6, semantic_texcoord6)
#pragma qor_declare(attribute, float4, vs_blendIndices, semantic_blendIndices0)
#pragma qor_declare(attribute, float4, vs_blendWeights, semantic_blendWeight0)

// Values passed from the vertex to the pixel program.
#pragma qor_declare(varying, float4, varying_position, semantic_position)
#pragma qor_declare(varying, float2, varying_uvSet0, semantic_default)
#pragma qor_declare(varying, float2, varying_uvSet1, semantic_default)
#pragma qor_declare(varying, float2, varying_uvSet2, semantic_default)
#pragma qor_declare(varying, float2, varying_uvSet3, semantic_default)
#pragma qor_declare(varying, float2, varying_uvSet4, semantic_default)
#pragma qor_declare(varying, float2, varying_uvSet5, semantic_default)
#pragma qor_declare(varying, float2, varying_uvSet6, semantic_default)
#pragma qor_declare(varying, float4, varying_colorSet0, semantic_colorx)
#pragma qor_declare(varying, float4, varying_colorSet1, semantic_colorx)
#pragma qor_declare(varying, float3, varying_normal, semantic_default)
#pragma qor_declare(varying, float3, varying_viewDir, semantic_default)
#pragma qor_declare(varying, float3, varying_worldPos, semantic_default)
#pragma qor_declare(varying, float3, varying_vertexLight, semantic_default)
#pragma qor_declare(varying, float3, varying_vertexSpecular, semantic_default)
#pragma qor_declare(varying, float, varying_fog, semantic_default)
#pragma qor_declare(varying, float2, varying_depth, semantic_default)
#pragma qor_declare(varying, float4, varying_velocity, semantic_default)

// ---------------------------------------------------------------------------
// What each program uses. The uses come before the declarations are printed:
// the preprocessor's dry runs count them.

#if defined(BUILD_VERTEX_SHADER)
#pragma qor_use(attribute, vs_position)
#pragma qor_use(varying, varying_position)
#pragma qor_use(uniform, viewProj)

#if FUNC_computeWorldPosition == VERTEX_TRANSFORM_SKINNING
#pragma qor_use(attribute, vs_blendIndices)
#pragma qor_use(attribute, vs_blendWeights)
#pragma qor_use(uniform, skinMatrix)
#define SKINNED 1
#elif FUNC_computeWorldPosition == VERTEX_RAW
#define RAW_POSITION 1
#else
#pragma qor_use(uniform, world)
#endif
#if FUNC_computeWorldPosition == VERTEX_FETCH_DISPLACEMENT && VERTEX_SHADER_VERSION >= 30
#pragma qor_use(attribute, *VERTEX_FETCH_UVSET)
#pragma qor_use(uniform, vertexFetch_sampler)
#pragma qor_use(uniform, vtf_kHeight)
#pragma qor_use(uniform, vtf_kOffset)
#define VERTEX_FETCH 1
#endif
#if defined(NEEDS_NORMAL) || defined(VERTEX_FETCH)
#pragma qor_use(attribute, vs_normal)
#endif
#if defined(NEEDS_NORMAL)
#pragma qor_use(varying, varying_normal)
#endif
#if defined(NEEDS_VIEW) || defined(FOG_ON)
#pragma qor_use(uniform, worldCamPos)
#endif
#if defined(NEEDS_VIEW)
#pragma qor_use(varying, varying_viewDir)
#endif
#if defined(NEEDS_WORLD_POSITION)
#pragma qor_use(varying, varying_worldPos)
#endif
#if defined(NEEDS_DEPTH)
#pragma qor_use(varying, varying_depth)
#endif
#if defined(VELOCITY_OUTPUT)
#pragma qor_use(varying, varying_velocity)
#pragma qor_use(uniform, prevViewProj)
#if defined(COMPUTE_PREVIOUS_WORLD_POS) && !defined(SKINNED)
#pragma qor_use(uniform, prevWorld)
#endif
#endif
#if defined(LAYER0_COLORSET)
#pragma qor_use(attribute, vs_colorSet0)
#pragma qor_use(varying, varying_colorSet0)
#endif
#if defined(LAYER1_COLORSET)
#pragma qor_use(attribute, vs_colorSet1)
#pragma qor_use(varying, *LAYER1_COLORSET)
#endif
#if defined(VERTEX_LIGHTING)
#pragma qor_use(varying, varying_vertexLight)
#pragma qor_use(uniform, vs_lightPosition0)
#pragma qor_use(uniform, vs_lightPosition1)
#pragma qor_use(uniform, vs_lightPosition2)
#pragma qor_use(uniform, vs_lightColor0)
#pragma qor_use(uniform, vs_lightColor1)
#pragma qor_use(uniform, vs_lightColor2)
#pragma qor_use(uniform, vs_sceneAmbientColor)
#pragma qor_use(uniform, vs_ambientColor)
#if defined(PHONG)
#pragma qor_use(varying, varying_vertexSpecular)
#endif
#endif
#if defined(varying_uvSet0_source)
#pragma qor_use(attribute, *varying_uvSet0_source)
#pragma qor_use(varying, varying_uvSet0)
#endif
#if defined(varying_uvSet1_source)
#pragma qor_use(attribute, *varying_uvSet1_source)
#pragma qor_use(varying, varying_uvSet1)
#endif
#if defined(varying_uvSet2_source)
#pragma qor_use(attribute, *varying_uvSet2_source)
#pragma qor_use(varying, varying_uvSet2)
#endif
#if defined(varying_uvSet3_source)
#pragma qor_use(attribute, *varying_uvSet3_source)
#pragma qor_use(varying, varying_uvSet3)
#endif
#if defined(varying_uvSet4_source)
#pragma qor_use(attribute, *varying_uvSet4_source)
#pragma qor_use(varying, varying_uvSet4)
#endif
#if defined(varying_uvSet5_source)
#pragma qor_use(attribute, *varying_uvSet5_source)
#pragma qor_use(varying, varying_uvSet5)
#endif
#if defined(varying_uvSet6_source)
#pragma qor_use(attribute, *varying_uvSet6_source)
#pragma qor_use(varying, varying_uvSet6)
#endif
#if UVSET_COUNT >= 1
#pragma qor_use(uniform, uvOffset01)
#endif
#if UVSET_COUNT >= 3
#pragma qor_use(uniform, uvOffset23)
#endif
#endif

#if defined(BUILD_PIXEL_SHADER)
#if defined(LAYER0_UVSET) && !defined(LAYER0_DIFFUSEENABLE)
#pragma qor_use(uniform, layer0_sampler)
#define LAYER0_TEXTURED 1
#endif
#if defined(COMBINE_OP_0)
#pragma qor_use(uniform, layer0_diffuse)
#endif
#if defined(COMBINE_OP_1)
#pragma qor_use(uniform, layer1_diffuse)
#pragma qor_use(uniform, layer_kOpacities)
#if !defined(LAYER1_DIFFUSEENABLE) && defined(LAYER1_UVSET)
#pragma qor_use(uniform, layer1_sampler)
#define LAYER1_TEXTURED 1
#endif
#endif
#if defined(COMBINE_OP_2)
#pragma qor_use(uniform, layer2_diffuse)
#pragma qor_use(uniform, layer_kOpacities)
#if !defined(LAYER2_DIFFUSEENABLE) && defined(LAYER2_UVSET)
#pragma qor_use(uniform, layer2_sampler)
#define LAYER2_TEXTURED 1
#endif
#endif
#if defined(COMBINE_OP_3)
#pragma qor_use(uniform, layer3_diffuse)
#pragma qor_use(uniform, layer_kOpacities)
#if !defined(LAYER3_DIFFUSEENABLE) && defined(LAYER3_UVSET)
#pragma qor_use(uniform, layer3_sampler)
#define LAYER3_TEXTURED 1
#endif
#endif
#if defined(MOTION_BLUR_TEXTURED_ALPHA_CLIP)
#pragma qor_use(uniform, layer0_sampler)
#endif
#if defined(LAYER0_COLORSET)
#pragma qor_use(varying, varying_colorSet0)
#endif
#if defined(LAYER1_COLORSET)
#pragma qor_use(varying, *LAYER1_COLORSET)
#endif
#if defined(LAYER0_UVSET)
#pragma qor_use(varying, *LAYER0_UVSET)
#endif
#if defined(LAYER1_TEXTURED)
#pragma qor_use(varying, *LAYER1_UVSET)
#endif
#if defined(LAYER2_TEXTURED)
#pragma qor_use(varying, *LAYER2_UVSET)
#endif
#if defined(LAYER3_TEXTURED)
#pragma qor_use(varying, *LAYER3_UVSET)
#endif
#if defined(PER_PIXEL_LIGHTING) && defined(LIT)
#pragma qor_use(uniform, lightPosition0)
#pragma qor_use(uniform, lightPosition1)
#pragma qor_use(uniform, lightPosition2)
#pragma qor_use(uniform, lightColor0)
#pragma qor_use(uniform, lightColor1)
#pragma qor_use(uniform, lightColor2)
#pragma qor_use(uniform, sceneAmbientColor)
#pragma qor_use(uniform, ambientColor)
#endif
#if defined(PHONG)
#pragma qor_use(uniform, specular_params)
#pragma qor_use(uniform, specular_specular)
#if defined(SPECULAR_UVSET) && !defined(SPECULAR_SPECULARENABLE)
#pragma qor_use(uniform, specular_sampler)
#pragma qor_use(varying, *SPECULAR_UVSET)
#define SPECULAR_TEXTURED 1
#endif
#endif
#if defined(GLOW) || LIGHTING_MODEL == LIGHTING_EMISSIVE
#pragma qor_use(uniform, incandescentGlow)
#endif
#endif

// ---------------------------------------------------------------------------
// Declarations

#pragma qor_anchorPoint(uniform)
#pragma qor_anchorPoint(attribute)
#pragma qor_anchorPoint(varying)
#pragma qor_anchorPoint(vs_local)
#pragma qor_anchorPoint(fs_local)

// Helpers of the stages kept in files of their own.
#include "deferredFilterCommon.hlsl"
#include "fog.hlsl"
#include "hdr.hlsl"
#include "deferredFilterShadows.hlsl"
#include "deferredFilterLighting.hlsl"

// ---------------------------------------------------------------------------
// Vertex program

#if defined(BUILD_VERTEX_SHADER)

// A source uv set as two coordinates: set 6 lies in the z and w of its input.
float2 uvSource(float2 uv) { return uv; }
float2 uvSource(float4 uv) { return uv.zw; }

#if defined(SKINNED)
// The palette takes vertices to world space; two weights (the second is what
// the first leaves) or four.
float4x4 skinTransform(VertexInput vin)
{
    float4 w = vs_blendWeights;
#if defined(FOUR_WEIGHT_SKINNING)
    return skinMatrix[(int)vs_blendIndices.x] * w.x + skinMatrix[(int)vs_blendIndices.y] * w.y +
           skinMatrix[(int)vs_blendIndices.z] * w.z + skinMatrix[(int)vs_blendIndices.w] * w.w;
#else
    return skinMatrix[(int)vs_blendIndices.x] * w.x + skinMatrix[(int)vs_blendIndices.y] * (1.0 - w.x);
#endif
}
#endif

#if defined(VERTEX_LIGHTING)
float3 vertexDiffuse(float3 normal)
{
    float3 light = vs_sceneAmbientColor.rgb * vs_ambientColor.rgb;
    light += vs_lightColor0.rgb * saturate(dot(normal, vs_lightPosition0.xyz));
#if LIGHTING_LIGHTS_COUNT >= 2
    light += vs_lightColor1.rgb * saturate(dot(normal, vs_lightPosition1.xyz));
#endif
#if LIGHTING_LIGHTS_COUNT >= 3
    light += vs_lightColor2.rgb * saturate(dot(normal, vs_lightPosition2.xyz));
#endif
    return light;
}
#if defined(PHONG)
// Pixel programs below 2.0 have no light constants: the highlight is made
// here with a fixed exponent of 16.
float vertexHighlight(float3 normal, float3 view, float3 toLight)
{
    float r = saturate(dot(reflect(-toLight, normal), view));
    float r2 = r * r;
    float r4 = r2 * r2;
    float r8 = r4 * r4;
    return r8 * r8;
}
float3 vertexSpecular(float3 normal, float3 view)
{
    float3 highlight = vs_lightColor0.rgb * vertexHighlight(normal, view, vs_lightPosition0.xyz);
#if LIGHTING_LIGHTS_COUNT >= 2
    highlight += vs_lightColor1.rgb * vertexHighlight(normal, view, vs_lightPosition1.xyz);
#endif
#if LIGHTING_LIGHTS_COUNT >= 3
    highlight += vs_lightColor2.rgb * vertexHighlight(normal, view, vs_lightPosition2.xyz);
#endif
    return highlight;
}
#endif
#endif

VertexOutput vertexProgram(VertexInput vin)
{
    VertexOutput vout = (VertexOutput)0;
    float3 position = vs_position;
#if defined(VERTEX_FETCH)
    float height = tex2Dlod(vertexFetch_sampler, float4(VERTEX_FETCH_UVSET_VAL, 0.0, 0.0)).x;
    position += vs_normal * (height * vtf_kHeight + vtf_kOffset);
#endif

    // Position and normal in world space.
#if defined(SKINNED)
    float4x4 toWorld = skinTransform(vin);
#elif !defined(RAW_POSITION)
    float4x4 toWorld = world;
#endif
#if defined(RAW_POSITION)
    float4 worldPos = float4(position, 1.0);
    varying_position = worldPos;
#else
    float4 worldPos = mul(float4(position, 1.0), toWorld);
    varying_position = mul(worldPos, viewProj);
#endif
#if defined(PERSPECTIVE_DIVIDE_IN_VERTEX_SHADER)
    varying_position = varying_position / varying_position.w;
#endif
#if defined(NEEDS_NORMAL)
#if defined(RAW_POSITION)
    float3 normal = normalize(vs_normal);
#else
    float3 normal = normalize(mul(vs_normal, (float3x3)toWorld));
#endif
    varying_normal = normal;
#endif
#if defined(NEEDS_VIEW)
    float3 view = normalize(worldCamPos.xyz - worldPos.xyz);
    varying_viewDir = view;
#endif
#if defined(NEEDS_WORLD_POSITION)
    varying_worldPos = worldPos.xyz;
#endif
#if defined(NEEDS_DEPTH)
    varying_depth = varying_position.zw;
#endif
#if defined(VELOCITY_OUTPUT)
#if defined(COMPUTE_PREVIOUS_WORLD_POS) && !defined(SKINNED)
    float4 previous = mul(mul(float4(position, 1.0), prevWorld), prevViewProj);
#else
    float4 previous = mul(worldPos, prevViewProj);
#endif
    varying_velocity = float4(varying_position.xy / varying_position.w - previous.xy / previous.w, 0.0, 0.0);
#endif

    // Vertex colours.
#if defined(LAYER0_COLORSET)
    varying_colorSet0 = vs_colorSet0;
#endif
#if defined(LAYER1_COLORSET)
    LAYER1_COLORSET = vs_colorSet1;
#endif

    // Lighting of pixel programs without light constants.
#if defined(VERTEX_LIGHTING)
    varying_vertexLight = vertexDiffuse(normal);
#if defined(PHONG)
    varying_vertexSpecular = vertexSpecular(normal, view);
#endif
#endif

#if defined(FOG_ON)
    varying_fog = fogVisibility(worldPos.xyz);
#endif

    // uv sets, each slot from its source; slots 0 to 3 with their offsets.
#if defined(varying_uvSet0_source)
#if FUNC_UVSET_0 == UVSET_ANIMATION
    varying_uvSet0 = uvSource(varying_uvSet0_source) + uvOffset01.xy;
#else
    varying_uvSet0 = uvSource(varying_uvSet0_source);
#endif
#endif
#if defined(varying_uvSet1_source)
#if FUNC_UVSET_1 == UVSET_ANIMATION
    varying_uvSet1 = uvSource(varying_uvSet1_source) + uvOffset01.zw;
#else
    varying_uvSet1 = uvSource(varying_uvSet1_source);
#endif
#endif
#if defined(varying_uvSet2_source)
#if FUNC_UVSET_2 == UVSET_ANIMATION
    varying_uvSet2 = uvSource(varying_uvSet2_source) + uvOffset23.xy;
#else
    varying_uvSet2 = uvSource(varying_uvSet2_source);
#endif
#endif
#if defined(varying_uvSet3_source)
#if FUNC_UVSET_3 == UVSET_ANIMATION
    varying_uvSet3 = uvSource(varying_uvSet3_source) + uvOffset23.zw;
#else
    varying_uvSet3 = uvSource(varying_uvSet3_source);
#endif
#endif
#if defined(varying_uvSet4_source)
    varying_uvSet4 = uvSource(varying_uvSet4_source);
#endif
#if defined(varying_uvSet5_source)
    varying_uvSet5 = uvSource(varying_uvSet5_source);
#endif
#if defined(varying_uvSet6_source)
    varying_uvSet6 = uvSource(varying_uvSet6_source);
#endif
    return vout;
}

#endif

// ---------------------------------------------------------------------------
// Pixel program

#if defined(BUILD_PIXEL_SHADER)

struct PixelOutput {
    float4 colour0 : COLOR0;
#if RENDER_TARGET_COUNT >= 2
    float4 colour1 : COLOR1;
#endif
#if RENDER_TARGET_COUNT >= 3
    float4 colour2 : COLOR2;
#endif
#if RENDER_TARGET_COUNT >= 4
    float4 colour3 : COLOR3;
#endif
};

// A layer over the colour below it by its combine mode, weighted by its
// alpha; DISABLE leaves the colour below.
float3 combineLayer(float3 below, float4 layer, int mode)
{
    if (mode == COMBINE_OVER)
        return lerp(below, layer.rgb, layer.a);
    if (mode == COMBINE_ADD)
        return below + layer.rgb * layer.a;
    if (mode == COMBINE_SUBTRACT)
        return below - layer.rgb * layer.a;
    if (mode == COMBINE_MULTIPLY)
        return below * lerp(float3(1.0, 1.0, 1.0), layer.rgb, layer.a);
    return below;
}

// The diffuse colour: layer 0 and the layers above it.
float4 diffuseColour(VertexOutput vout)
{
#if defined(COMBINE_OP_0)
    float4 colour = layer0_diffuse;
#else
    float4 colour = float4(1.0, 1.0, 1.0, 1.0);
#endif
#if defined(LAYER0_TEXTURED) || defined(MOTION_BLUR_TEXTURED_ALPHA_CLIP)
    colour *= tex2D(layer0_sampler, LAYER0_UVSET_VAL);
#endif
#if defined(LAYER0_COLORSET)
    colour *= float4(varying_colorSet0.rgb * COLOR_FACTOR, varying_colorSet0.a);
#endif

#if defined(COMBINE_OP_1)
    float4 layer1 = layer1_diffuse;
#if defined(LAYER1_TEXTURED)
    layer1 *= tex2D(layer1_sampler, LAYER1_UVSET_VAL);
#endif
    layer1.a *= layer_kOpacities.x;
#if defined(LAYER1_ALPHA)
    layer1.a *= LAYER1_COLORSET.a;
#endif
    colour.rgb = combineLayer(colour.rgb, layer1, COMBINE_OP_1);
#endif

#if defined(COMBINE_OP_2)
    float4 layer2 = layer2_diffuse;
#if defined(LAYER2_TEXTURED)
    layer2 *= tex2D(layer2_sampler, LAYER2_UVSET_VAL);
#endif
    layer2.a *= layer_kOpacities.y;
#if defined(LAYER2_ALPHA)
    layer2.a *= LAYER1_COLORSET.a;
#endif
    colour.rgb = combineLayer(colour.rgb, layer2, COMBINE_OP_2);
#endif

#if defined(COMBINE_OP_3)
    float4 layer3 = layer3_diffuse;
#if defined(LAYER3_TEXTURED)
    layer3 *= tex2D(layer3_sampler, LAYER3_UVSET_VAL);
#endif
    layer3.a *= layer_kOpacities.z;
#if defined(LAYER3_ALPHA)
    layer3.a *= LAYER1_COLORSET.a;
#endif
    colour.rgb = combineLayer(colour.rgb, layer3, COMBINE_OP_3);
#endif
    return colour;
}

#if defined(LIT) && defined(PER_PIXEL_LIGHTING)
float3 pixelDiffuse(float3 normal)
{
    float3 light = sceneAmbientColor.rgb * ambientColor.rgb;
    light += lightColor0.rgb * saturate(dot(normal, lightPosition0.xyz));
#if LIGHTING_LIGHTS_COUNT >= 2
    light += lightColor1.rgb * saturate(dot(normal, lightPosition1.xyz));
#endif
#if LIGHTING_LIGHTS_COUNT >= 3
    light += lightColor2.rgb * saturate(dot(normal, lightPosition2.xyz));
#endif
    return light;
}
#if defined(PHONG)
float pixelHighlight(float3 normal, float3 view, float3 toLight)
{
    return pow(saturate(dot(reflect(-toLight, normal), view)), max(specular_params.x, 1.0));
}
float3 pixelSpecular(float3 normal, float3 view)
{
    float3 highlight = lightColor0.rgb * pixelHighlight(normal, view, lightPosition0.xyz);
#if LIGHTING_LIGHTS_COUNT >= 2
    highlight += lightColor1.rgb * pixelHighlight(normal, view, lightPosition1.xyz);
#endif
#if LIGHTING_LIGHTS_COUNT >= 3
    highlight += lightColor2.rgb * pixelHighlight(normal, view, lightPosition2.xyz);
#endif
    return highlight;
}
#endif
#endif

PixelOutput fragmentProgram(VertexOutput vout)
{
    PixelOutput pout = (PixelOutput)0;
    float4 diffuse = diffuseColour(vout);

    // Alpha clip of the passes that draw no colour.
#if defined(RENDER_FOR_SHADOW_ALPHATESTED) || defined(MOTION_BLUR_TEXTURED_ALPHA_CLIP)
    clip(diffuse.a - 0.5);
#endif

#if defined(VELOCITY_OUTPUT)
    pout.colour0 = float4(varying_velocity.xy * 0.5 + 0.5, 0.0, 1.0);
#elif defined(RENDER_FOR_SHADOW)
#if DEPTHRT_OUTPUT == 0
    pout.colour0 = deferredEncodeDepth(varying_depth.x / varying_depth.y);
#endif
#else
    // The lit colour.
#if defined(NEEDS_NORMAL)
    float3 normal = normalize(varying_normal);
#endif
    float3 colour = diffuse.rgb;
#if defined(LIT)
#if defined(PER_PIXEL_LIGHTING)
    float3 light = pixelDiffuse(normal);
#else
    float3 light = varying_vertexLight;
#endif
#if defined(USE_FORWARD_DYNAMIC_LIGHTS)
    light += deferredForwardLights(normal, varying_worldPos);
#endif
    colour *= light * deferredReceivedLight();
#if defined(PHONG)
#if defined(PER_PIXEL_LIGHTING)
    float3 highlight = pixelSpecular(normal, normalize(varying_viewDir));
#else
    float3 highlight = varying_vertexSpecular;
#endif
    float3 specular = specular_specular * specular_params.y;
#if defined(SPECULAR_TEXTURED)
    specular *= tex2D(specular_sampler, SPECULAR_UVSET_VAL).rgb;
#endif
    colour += highlight * specular;
#endif
#endif
#if defined(GLOW) || LIGHTING_MODEL == LIGHTING_EMISSIVE
    colour += incandescentGlow.rgb * incandescentGlow.a;
#endif
#if defined(FOG_ON)
    colour = fogApply(colour, varying_fog);
#endif
    pout.colour0 = hdrEncode(colour, diffuse);

    // The deferred targets.
#if defined(MRT_ALPHABLEND)
    float targetAlpha = diffuse.a;
#else
    float targetAlpha = 1.0;
#endif
#if defined(DEFERRED_MATERIAL) && ALBEDO_OUTPUT == 2
    pout.colour2 = float4(diffuse.rgb, targetAlpha);
#endif
#if defined(NORMAL_OUTPUT)
#if defined(NORMAL_OUTPUT_IS_NULL)
    float4 normalTarget = float4(0.5, 0.5, 0.5, 0.0);
#else
    float4 normalTarget = float4(deferredEncodeNormal(normal).rgb, targetAlpha);
#endif
#if NORMAL_OUTPUT == 1
    pout.colour1 = normalTarget;
#elif NORMAL_OUTPUT == 3
    pout.colour3 = normalTarget;
#endif
#endif
#if DEPTHRT_OUTPUT == 1
    pout.colour1 = deferredEncodeDepth(varying_depth.x / varying_depth.y);
#elif DEPTHRT_OUTPUT == 3
    pout.colour3 = deferredEncodeDepth(varying_depth.x / varying_depth.y);
#endif
#endif
    return pout;
}

#endif
