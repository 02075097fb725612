// The colour a generated pixel program writes, included by uberShader.hlsl.
//
// HDR_OUTPUT: the colour goes out unclamped (the scene targets hold more
// than 1); without it, clamped to 0..1. The alpha is 1 for an OPAQUE
// material, the diffuse alpha for others (ALPHA_BLENDED), or with
// HDRALPHA_DIFFUSE the diffuse brightness and with HDRALPHA_ENVMAP the
// environment's (the environment map falls back to the diffuse colour).

#if defined(BUILD_PIXEL_SHADER)
float4 hdrEncode(float3 colour, float4 diffuse)
{
#if defined(OPAQUE) && !defined(ALPHA_BLENDED)
    float alpha = 1.0;
#else
    float alpha = diffuse.a;
#endif
#if defined(HDRALPHA_DIFFUSE) || defined(HDRALPHA_ENVMAP)
    alpha = saturate(dot(diffuse.rgb, float3(0.299, 0.587, 0.114)));
#endif
#if defined(HDR_OUTPUT)
    return float4(colour, alpha);
#else
    return float4(saturate(colour), alpha);
#endif
}
#endif
