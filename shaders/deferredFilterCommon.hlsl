// Helpers shared by the deferred targets of the generated shaders and the
// deferred filter, included by uberShader.hlsl: how depth and normals are
// stored in colour targets.
//
// _DEPTH_BOTH_RGB: depth packed into three 8-bit channels; _DEPTH_BOTH_FLOAT
// and _DEPTH_BOTH_ARG: depth in the red channel of a float target (the depth
// texture itself is read elsewhere); otherwise the depth in every channel.

#if defined(BUILD_PIXEL_SHADER)
float4 deferredEncodeDepth(float depth)
{
#if defined(_DEPTH_BOTH_RGB)
    float3 packed = frac(depth * float3(1.0, 255.0, 65025.0));
    packed.xy -= packed.yz * (1.0 / 255.0);
    return float4(packed, 1.0);
#elif defined(_DEPTH_BOTH_FLOAT) || defined(_DEPTH_BOTH_ARG)
    return float4(depth, 0.0, 0.0, 1.0);
#else
    return float4(depth, depth, depth, 1.0);
#endif
}

float4 deferredEncodeNormal(float3 normal)
{
    return float4(normal * 0.5 + 0.5, 1.0);
}
#endif
