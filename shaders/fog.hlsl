// Fog of the generated shaders, included by uberShader.hlsl.
//
// FOG_STAGE FOG_VERTEX_PLANAR_EXPONENTIAL2: the vertex program computes how
// much of the surface shows through the fog (1 none fogged, 0 all fog) from
// the distance to the camera and the height above the fog plane, with
// fog_params = {density, plane height, height falloff, unused}; the pixel
// program mixes fog_color in. FOG_ON says the stage is on (uberShader.hlsl).

#if defined(FOG_ON)
#if defined(BUILD_VERTEX_SHADER)
#pragma qor_use(uniform, fog_params)
#pragma qor_use(uniform, worldCamPos)
#pragma qor_use(varying, varying_fog)
float fogVisibility(float3 worldPos)
{
    float d = distance(worldPos, worldCamPos.xyz) * fog_params.x;
    float above = saturate((worldPos.y - fog_params.y) * fog_params.z);
    return saturate(exp2(-(d * d)) + above);
}
#endif
#if defined(BUILD_PIXEL_SHADER)
#pragma qor_use(uniform, fog_color)
float3 fogApply(float3 colour, float visibility)
{
    return lerp(fog_color.rgb, colour, visibility);
}
#endif
#endif
