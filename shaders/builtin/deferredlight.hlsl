// The deferred filter's light passes: one light's light added to the frame
// (additive blending) from the scene targets. The pass binds the normals on
// s1 (stored as n x 0.5 + 0.5), the scene depth on s2, the light's mask on s5
// and the colour the light falls on on s6; "g_Light" holds the light's
// forward constants:
//
//   g_Light[0]  view-space position, -1 / (R - r)
//   g_Light[1]  "Base Color", R / (R - r)
//   g_Light[2]  specular, ambient and diffuse intensities
//
// so that the radius term dist x g_Light[0].w + g_Light[1].w is 1 within the
// inner radius r and 0 from the outer radius R on. A directional light
// (DIRECTIONAL) reaches every pixel from the direction of its position.
// SHADOWED lights are darkened by their mask, drawn just before. The
// exponent of the highlight is g_LightCommon.x.

#include "deferredcommon.hlsl"

uniform sampler2D g_NormalsTex : register(s1);
uniform sampler2D g_SceneDepthTex : register(s2);
#if defined(SHADOWED)
uniform sampler2D g_LuminanceTex : register(s5);
#endif
uniform sampler2D g_AlbedoTex : register(s6);
uniform float4 g_Light[3] : register(c180);
uniform float4 g_LightCommon : register(c187);

float4 deferredLightPixel(DeferredPixelIn i) : COLOR0
{
    float2 uv;
    float3 ray;
    deferredPixelPlace(i, uv, ray);
    float3 p = ray * deferredLinearDepth(g_SceneDepthTex, uv, i.params);
    float3 n = normalize(tex2D(g_NormalsTex, uv).xyz * 2.0 - 1.0);

#if defined(DIRECTIONAL)
    float3 toLight = normalize(g_Light[0].xyz);
    float reach = 1.0;
#else
    float3 offset = g_Light[0].xyz - p;
    float dist = length(offset);
    float3 toLight = offset / max(dist, 0.0001);
    float reach = saturate(dist * g_Light[0].w + g_Light[1].w);
#endif
    float diffuse = saturate(dot(n, toLight)) * g_Light[2].z + g_Light[2].y;
    float3 halfway = normalize(toLight - normalize(p));
    float highlight = pow(max(dot(n, halfway), 0.0001), g_LightCommon.x) * g_Light[2].x;
    float3 albedo = tex2D(g_AlbedoTex, uv).rgb;
    float3 light = (albedo * diffuse + highlight) * g_Light[1].rgb * reach;
#if defined(SHADOWED)
    light *= 1.0 - tex2D(g_LuminanceTex, uv).r;
#endif
    return float4(light, 1.0);
}
