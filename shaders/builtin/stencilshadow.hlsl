// The stencil shadows' programs. The volume program places the shadow-volume
// positions by the world and view-projection matrices at their engine
// registers; the full-screen program passes a screen quad through, its
// texture coordinate scaled and offset to the viewport; both pair with the
// uniform-colour pixel program.
uniform float4x4 viewProj : register(c0);
uniform float4x4 world : register(c39);
uniform float4 vs_viewportScaleBias : register(c57);
uniform float4 uniformColor : register(c0);

float4 volumeVertex(float3 position : POSITION) : POSITION
{
    return mul(mul(float4(position, 1.0), world), viewProj);
}

struct FullScreenOut
{
    float4 position : POSITION;
    float4 diffuse : COLOR0;
    float2 texCoord : TEXCOORD0;
};

FullScreenOut fullScreenVertex(float4 position : POSITION, float2 texCoord : TEXCOORD0)
{
    FullScreenOut o;
    o.position = position;
    o.diffuse = float4(1.0, 1.0, 1.0, 1.0);
    o.texCoord = texCoord * vs_viewportScaleBias.xy + vs_viewportScaleBias.zw;
    return o;
}

float4 uniformColourPixel() : COLOR0
{
    return uniformColor;
}
