// The fallback pair: draws a material whose generated shader is not ready in
// one flat colour. The vertex program places the vertex by the world and the
// view-projection matrices at their engine registers; the pixel program
// writes the colour the material set-up uploads (pixel register 133, or 31
// for pixel programs below 3.0).
uniform float4x4 viewProj : register(c0);
uniform float4x4 world : register(c39);
#if defined(FALLBACK_LOW)
uniform float4 fallbackColour : register(c31);
#else
uniform float4 fallbackColour : register(c133);
#endif

float4 vertexProgram(float3 position : POSITION) : POSITION
{
    return mul(mul(float4(position, 1.0), world), viewProj);
}

float4 fragmentProgram() : COLOR0
{
    return fallbackColour;
}
