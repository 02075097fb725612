// Forward dynamic lights, included by uberShader.hlsl.
//
// USE_FORWARD_DYNAMIC_LIGHTS adds the dynamic lights of the light set-up to
// the lit colour: USE_FORWARD_DIRECTIONAL_LIGHT one directional light
// (fs_lightParams[0].xyz towards the light, colour fs_lightColors[0]),
// USE_FORWARD_POINT_LIGHT one point light (fs_lightParams[1]: position and
// radius, colour fs_lightColors[1]). Pixel programs without those constants
// (levels 1 and 2) add nothing.

#if defined(BUILD_PIXEL_SHADER) && defined(USE_FORWARD_DYNAMIC_LIGHTS)
#if defined(PER_PIXEL_LIGHTING)
#pragma qor_use(uniform, fs_lightParams)
#pragma qor_use(uniform, fs_lightColors)
#endif
#endif

#if defined(BUILD_PIXEL_SHADER)
float3 deferredForwardLights(float3 normal, float3 worldPos)
{
    float3 light = float3(0.0, 0.0, 0.0);
#if defined(USE_FORWARD_DYNAMIC_LIGHTS) && defined(USE_fs_lightParams) && defined(USE_fs_lightColors)
#if defined(USE_FORWARD_DIRECTIONAL_LIGHT)
    light += fs_lightColors[0].rgb * saturate(dot(normal, fs_lightParams[0].xyz));
#endif
#if defined(USE_FORWARD_POINT_LIGHT)
    float3 toLight = fs_lightParams[1].xyz - worldPos;
    float distanceToLight = length(toLight);
    float falloff = saturate(1.0 - distanceToLight / max(fs_lightParams[1].w, 0.0001));
    light += fs_lightColors[1].rgb * saturate(dot(normal, toLight / max(distanceToLight, 0.0001))) * falloff;
#endif
#endif
    return light;
}
#endif
