// The deferred filter's shadow masks and its composite.
//
// A mask writes how much the pixel lies in the light's shadow, in all three
// colour channels: the pixel's view-space position (its view ray times the
// linear scene depth) goes through the light's matrix from the projection
// block into the light's shadow map and is compared there. Shadow maps live
// in colour targets with the depth packed in three 8-bit channels, as the
// scene depth of the packed variants. One kind of light per program:
//
//   MASK_PARALLEL    directional, one map: "g_Parallel", slices by depth
//   MASK_LISPSM      directional, one map in light-space perspective:
//                    "g_LISPSM", a full matrix per slice
//   MASK_CASCADE     directional, cascaded: "g_Cascade", slices by extent
//   MASK_PARABOLOID  point, dual paraboloid: "g_DualParaboloid", the front
//                    half in the atlas's first quarter, the back in its second
//   MASK_CUBE        point, cube map: "g_Cube"
//   MASK_SPOT        spot: "g_SpotPoint"; with SPOT_TEXTURE the spot texture's
//                    red channel passes the light, the rest is shadow

#include "deferredcommon.hlsl"

uniform sampler2D g_SceneDepthTex : register(s0);
uniform sampler2D g_StencilValuesTex : register(s1);
#if defined(MASK_CUBE)
uniform samplerCUBE g_ShadowMapCubeTex : register(s4);
#else
uniform sampler2D g_ShadowMapTex : register(s4);
#endif
uniform sampler2D g_LuminanceTex : register(s5);
#if defined(SPOT_TEXTURE)
uniform sampler2D g_SpotTex : register(s7);
#endif
uniform float4 g_ShadowCommon[3] : register(c150);
#if defined(MASK_PARALLEL)
uniform float4 g_Parallel[12] : register(c153);
#elif defined(MASK_LISPSM)
uniform float4 g_LISPSM[18] : register(c153);
#elif defined(MASK_CASCADE)
uniform float4 g_Cascade[9] : register(c153);
#elif defined(MASK_PARABOLOID)
uniform float4 g_DualParaboloid[5] : register(c153);
#elif defined(MASK_CUBE)
uniform float4 g_Cube[6] : register(c153);
#elif defined(MASK_SPOT)
uniform float4 g_SpotPoint[5] : register(c153);
#endif

// A position through four rows of a block (row vector times matrix).
float4 deferredMaskRows(float3 p, float4 r0, float4 r1, float4 r2, float4 r3)
{
    return p.x * r0 + p.y * r1 + p.z * r2 + r3;
}

// The atlas position of a point of slice k's clip space (x, y in -1..1, y
// up): x across the atlas, y within the slice's quarter, slice 0 at the top.
float2 deferredMaskAtlas(float2 s, float k)
{
    return float2(s.x * 0.5 + 0.5, 0.25 * k + (0.5 - 0.5 * s.y) * 0.25);
}

#if !defined(MASK_CUBE)
// The shadowed fraction at an atlas position: four taps half a texel apart
// (the texel of the quarter that holds v), each shadowed when its depth lies
// below the pixel's.
float deferredMaskTaps(float2 uv, float zl)
{
    float quarter = max(ceil(4.0 * uv.y), 1.0);
    float2 o = float2(0.5 / 1024.0, 0.5 / 4096.0) * g_ShadowCommon[2].x / quarter;
    float shadowed = 0.0;
    shadowed += deferredUnpack(tex2D(g_ShadowMapTex, float2(uv.x - o.x, uv.y - o.y))) < zl;
    shadowed += deferredUnpack(tex2D(g_ShadowMapTex, float2(uv.x + o.x, uv.y + o.y))) < zl;
    shadowed += deferredUnpack(tex2D(g_ShadowMapTex, float2(uv.x - o.x, uv.y + o.y))) < zl;
    shadowed += deferredUnpack(tex2D(g_ShadowMapTex, float2(uv.x + o.x, uv.y - o.y))) < zl;
    return shadowed * 0.25;
}
#endif

// Light that fades from the inner to the outer radius fades its shadow too:
// 1 within r, 0 from R on (terms r and 1 / (R - r)).
float deferredMaskRadius(float d, float2 terms)
{
    return saturate(1.0 - (d - terms.x) * terms.y);
}

// The shadowed fraction of the pixel at view-space position p.
float deferredMaskShadowed(float3 p, float z)
{
#if defined(MASK_PARALLEL)
    float4 l = deferredMaskRows(p, g_Parallel[2], g_Parallel[3], g_Parallel[4], g_Parallel[5]);
    // The slice whose [start, end) range holds the depth; none: lit.
    float4 inside = (z >= g_Parallel[0]) * (z < g_Parallel[1]);
    float slice = -1.0;
    for (int k = 3; k >= 0; k--)
    {
        if (inside[k] > 0.5)
            slice = k;
    }
    if (slice < 0.0)
        return 0.0;
    float4 pick = float4(slice == 0.0, slice == 1.0, slice == 2.0, slice == 3.0);
    float3 offset = float3(dot(g_Parallel[6], pick), dot(g_Parallel[7], pick), dot(g_Parallel[8], pick));
    float3 scale = float3(dot(g_Parallel[9], pick), dot(g_Parallel[10], pick), dot(g_Parallel[11], pick));
    float3 s = l.xyz * scale + offset;
    // The y rows hold the slice's quarter: take it out again.
    float2 uv = deferredMaskAtlas(float2(s.x, (s.y - 0.25 * slice) * 4.0), slice);
    return deferredMaskTaps(uv, min(s.z, 0.99));
#elif defined(MASK_LISPSM)
    float4 inside = (z >= g_LISPSM[0]) * (z < g_LISPSM[1]);
    float slice = -1.0;
    float4 h = float4(0.0, 0.0, 0.0, 1.0);
    for (int k = 3; k >= 0; k--)
    {
        if (inside[k] > 0.5)
        {
            slice = k;
            h = deferredMaskRows(p, g_LISPSM[2 + 4 * k], g_LISPSM[3 + 4 * k], g_LISPSM[4 + 4 * k],
                                 g_LISPSM[5 + 4 * k]);
        }
    }
    if (slice < 0.0 || h.w <= 0.0)
        return 0.0;
    float3 s = h.xyz / h.w;
    return deferredMaskTaps(deferredMaskAtlas(s.xy, slice), min(s.z * g_ShadowCommon[0].w, 0.99));
#elif defined(MASK_CASCADE)
    // Slice 0's clip space, x and y widened by the guard band; slice k holds
    // the points within (s_k / s_0) of slice 0's extent: the first slice whose
    // squared extent holds the point's (a missing slice holds nothing).
    float4 l = deferredMaskRows(p, g_Cascade[0], g_Cascade[1], g_Cascade[2], g_Cascade[3]);
    float m = max(l.x * l.x, l.y * l.y);
    float4 holds = m < g_Cascade[5];
    float slice = -1.0;
    for (int k = 3; k >= 0; k--)
    {
        if (holds[k] > 0.5)
            slice = k;
    }
    if (slice < 0.0)
        return 0.0;
    float4 pick = float4(slice == 0.0, slice == 1.0, slice == 2.0, slice == 3.0);
    float2 xy = l.xy * dot(g_Cascade[6], pick);
    float zl = l.z * dot(g_Cascade[7], pick) + dot(g_Cascade[8], pick);
    return deferredMaskTaps(deferredMaskAtlas(xy, slice), min(zl, 0.99));
#elif defined(MASK_PARABOLOID)
    float3 q = deferredMaskRows(p, g_DualParaboloid[0], g_DualParaboloid[1], g_DualParaboloid[2],
                                g_DualParaboloid[3]).xyz;
    float d = length(q);
    float3 n = q / max(d, 0.0001);
    float back = n.z < 0.0;
    float2 s = n.xy / (1.0 + abs(n.z));
    s.x = back > 0.5 ? -s.x : s.x;
    float4 terms = g_DualParaboloid[4];
    float zl = min((d - terms.z) * terms.w, 0.99);
    return deferredMaskTaps(deferredMaskAtlas(s, back), zl) * deferredMaskRadius(d, terms.xy);
#elif defined(MASK_CUBE)
    // The face's projected depth between 0.1 and R along the major axis.
    float3 q = deferredMaskRows(p, g_Cube[0], g_Cube[1], g_Cube[2], g_Cube[3]).xyz;
    float major = max(max(abs(q.x), abs(q.y)), max(abs(q.z), g_Cube[4].x));
    float zl = min((1.0 - g_Cube[4].x / major) / max(g_Cube[4].y, 0.0001), 0.99);
    float shadowed = deferredUnpack(texCUBE(g_ShadowMapCubeTex, q)) < zl;
    return shadowed * deferredMaskRadius(length(q), g_Cube[5].xy);
#elif defined(MASK_SPOT)
    float4 h = deferredMaskRows(p, g_SpotPoint[0], g_SpotPoint[1], g_SpotPoint[2], g_SpotPoint[3]);
    if (h.w <= 0.0)
        return 0.0;
    float3 s = h.xyz / h.w;
    if (abs(s.x) > 1.0 || abs(s.y) > 1.0)
        return 0.0;
    float shadowed = deferredMaskTaps(deferredMaskAtlas(s.xy, 0.0), min(s.z * g_ShadowCommon[0].w, 0.99));
#if defined(SPOT_TEXTURE)
    float2 spot = float2(s.x * 0.5 + 0.5, 0.5 - s.y * 0.5);
    shadowed = 1.0 - (1.0 - shadowed) * tex2D(g_SpotTex, spot).r;
#endif
    return shadowed * deferredMaskRadius(length(p - g_ShadowCommon[1].xyz), g_SpotPoint[4].xy);
#else
    return 0.0;
#endif
}

float4 deferredMaskPixel(DeferredPixelIn i) : COLOR0
{
    float2 uv;
    float3 ray;
    deferredPixelPlace(i, uv, ray);
    float z = deferredLinearDepth(g_SceneDepthTex, uv, i.params);
    float shadowed = deferredMaskShadowed(ray * z, z);
    // Strength, the fade from "Shadow Falloff Start", and the stencil values.
    float4 c = g_ShadowCommon[0];
    float fade = 1.0 - saturate((z - c.y) * c.z);
    float shadow = shadowed * c.x * fade * (1.0 - tex2D(g_StencilValuesTex, uv).r);
    return float4(shadow, shadow, shadow, 1.0);
}

// The composite: black with the mask as alpha, so that source-alpha blending
// leaves frame colour x (1 - shadow).
float4 deferredCompositePixel(DeferredPixelIn i) : COLOR0
{
    float2 uv;
    float3 ray;
    deferredPixelPlace(i, uv, ray);
    return float4(0.0, 0.0, 0.0, tex2D(g_LuminanceTex, uv).r);
}
