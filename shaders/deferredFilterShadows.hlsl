// Shadows received from shadow maps, included by uberShader.hlsl.
//
// USE_SHADOWMAP asks for the shadow of the cascaded (CASCADE) shadow maps,
// read as the vendor's depth format gives it (NVIDIA_SHADOWS, ATI_SHADOWS or
// packed RGB). The engine binds no shadow map to generated shaders yet, so
// the received light is 1 (unshadowed) on every path; DONT_RECEIVE_SHADOW
// says so for the material itself.

#if defined(BUILD_PIXEL_SHADER)
float deferredReceivedLight()
{
#if defined(USE_SHADOWMAP) && !defined(DONT_RECEIVE_SHADOW)
#if defined(CASCADE) && defined(NVIDIA_SHADOWS)
    return 1.0;
#elif defined(CASCADE) && defined(ATI_SHADOWS)
    return 1.0;
#else
    return 1.0;
#endif
#else
    return 1.0;
#endif
}
#endif
