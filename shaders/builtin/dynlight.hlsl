// The dynamic-light accumulation pass's programs. The light buffer holds the
// lights at half strength (its clear value 0.5 means "unlit"), so each
// program's output is doubled on the way into the scene: the composite
// program writes scene x light x 2 itself; the modulate and light-scale
// programs write the light buffer or a constant for the multiply blend
// (source x destination + destination x source) to double.
// Stage 0 holds the scene (composite) or the light buffer (modulate), stage 1
// the light buffer (composite).
uniform sampler2D stage0_tex : register(s0);
uniform sampler2D stage1_tex : register(s1);
uniform float4 lightScale : register(c0);

struct DynLightQuadOut
{
    float4 position : POSITION;
    float2 texCoord : TEXCOORD0;
};

DynLightQuadOut dynLightQuadVertex(float4 position : POSITION, float2 texCoord : TEXCOORD0)
{
    DynLightQuadOut o;
    o.position = position;
    o.texCoord = texCoord;
    return o;
}

float4 dynLightCompositePixel(float2 texCoord : TEXCOORD0) : COLOR0
{
    float4 scene = tex2D(stage0_tex, texCoord);
    float4 light = tex2D(stage1_tex, texCoord);
    return float4(scene.rgb * light.rgb * 2.0, scene.a);
}

float4 dynLightModulatePixel(float2 texCoord : TEXCOORD0) : COLOR0
{
    return tex2D(stage0_tex, texCoord);
}

float4 dynLightScalePixel() : COLOR0
{
    return lightScale;
}
