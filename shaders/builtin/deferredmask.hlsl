// The deferred filter's full-screen vertex program, its directional
// single-map shadow mask and its composite.
//
// The full-screen program passes the position through and gives the pixel
// programs the texture coordinate of the position, the view ray through the pixel (x and y
// of the clip position times vs_inverse_projection_xy, z = 1) and the
// projection parameters p and q that make the scene depth linear:
// z = p / (1 - d q).
//
// The mask writes how much the pixel lies in the light's shadow, in all
// three colour channels. Shadow maps live in colour targets with the depth
// packed in three 8-bit channels, as the scene depth of the packed variants.

uniform float4 vs_projection_params : register(c10);
uniform float4 vs_inverse_projection_xy : register(c54);
uniform float4 vs_viewportScaleBias : register(c57);

uniform sampler2D g_SceneDepthTex : register(s0);
uniform sampler2D g_StencilValuesTex : register(s1);
uniform sampler2D g_ShadowMapTex : register(s4);
uniform sampler2D g_LuminanceTex : register(s5);
uniform float4 g_ShadowCommon[3] : register(c150);
uniform float4 g_Parallel[12] : register(c153);

struct DeferredMaskIn
{
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
};

struct DeferredMaskOut
{
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float4 ray : TEXCOORD1;
};

DeferredMaskOut deferredMaskVertex(DeferredMaskIn v)
{
    DeferredMaskOut o;
    o.position = v.position;
    // The target's texture coordinate from the clip position (v down), within
    // the viewport's part of the target.
    float2 t = float2(v.position.x * 0.5 + 0.5, 0.5 - v.position.y * 0.5);
    o.uv = float4(t * vs_viewportScaleBias.xy + vs_viewportScaleBias.zw, 0.0, 0.0);
    o.ray = float4(v.position.xy * vs_inverse_projection_xy.xy, 1.0, 0.0);
    o.uv.zw = vs_projection_params.xy;
    return o;
}

// Three 8-bit channels, each rounded to its integer first.
float deferredMaskUnpack(float4 c)
{
    float3 b = floor(c.rgb * 255.0 + 0.5);
    return b.r / 256.0 + b.g / 65536.0 + b.b / 16777216.0;
}

float deferredMaskSceneDepth(float2 uv)
{
    float4 c = tex2D(g_SceneDepthTex, uv);
#if defined(_DEPTH_BOTH_ARG) || defined(_DEPTH_BOTH_FLOAT)
    return c.r;
#else
    return deferredMaskUnpack(c);
#endif
}

float4 deferredMaskParallelPixel(DeferredMaskOut i) : COLOR0
{
    float d = deferredMaskSceneDepth(i.uv.xy);
    float z = i.uv.z / (1.0 - d * i.uv.w);
    float3 p = i.ray.xyz * z;
    float4 l = p.x * g_Parallel[2] + p.y * g_Parallel[3] + p.z * g_Parallel[4] + g_Parallel[5];

    // The slice whose [start, end) range holds the depth; none: lit.
    float4 inside = (z >= g_Parallel[0]) * (z < g_Parallel[1]);
    float slice = -1.0;
    for (int k = 3; k >= 0; k--)
    {
        if (inside[k] > 0.5)
            slice = k;
    }
    if (slice < 0.0)
        return float4(0.0, 0.0, 0.0, 1.0);

    float4 pick = float4(slice == 0.0, slice == 1.0, slice == 2.0, slice == 3.0);
    float3 offset = float3(dot(g_Parallel[6], pick), dot(g_Parallel[7], pick), dot(g_Parallel[8], pick));
    float3 scale = float3(dot(g_Parallel[9], pick), dot(g_Parallel[10], pick), dot(g_Parallel[11], pick));
    float3 s = l.xyz * scale + offset;
    // x across the atlas; y of the slice's quarter, slice 0 at the top.
    float localY = s.y - 0.25 * slice;
    float u = s.x * 0.5 + 0.5;
    float v = 0.25 * slice + 0.125 - 0.5 * localY;
    float zl = min(s.z, 0.99);

    float quarter = ceil(4.0 * v);
    quarter = max(quarter, 1.0);
    float2 o = float2(0.5 / 1024.0, 0.5 / 4096.0) * g_ShadowCommon[2].x / quarter;
    float shadowed = 0.0;
    shadowed += deferredMaskUnpack(tex2D(g_ShadowMapTex, float2(u - o.x, v - o.y))) < zl;
    shadowed += deferredMaskUnpack(tex2D(g_ShadowMapTex, float2(u + o.x, v + o.y))) < zl;
    shadowed += deferredMaskUnpack(tex2D(g_ShadowMapTex, float2(u - o.x, v + o.y))) < zl;
    shadowed += deferredMaskUnpack(tex2D(g_ShadowMapTex, float2(u + o.x, v - o.y))) < zl;

    float4 c = g_ShadowCommon[0];
    float fade = 1.0 - saturate((z - c.y) * c.z);
    float shadow = shadowed * 0.25 * c.x * fade * (1.0 - tex2D(g_StencilValuesTex, i.uv.xy).r);
    return float4(shadow, shadow, shadow, 1.0);
}

// The composite: black with the mask as alpha, so that source-alpha blending
// leaves frame colour x (1 - shadow).
float4 deferredCompositePixel(DeferredMaskOut i) : COLOR0
{
    return float4(0.0, 0.0, 0.0, tex2D(g_LuminanceTex, i.uv.xy).r);
}
