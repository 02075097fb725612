// The depth-texture pass: instanced geometry drawn into a single-channel
// float target with its own depth texture. The vertex program places each
// instance by the four matrix rows of its instance data (stream 1) and passes
// the view-space position and the camera distance on; the pixel programs
// write the distance, shaded by the material's inputs when they have them.
//
// Pixel programs: FULL reads the reflection, ambient and colour inputs and the
// depth buffer; BASE_DIFF or DIFFUSE name the base texture; without FULL only
// the lighting adjustment and the projection parameters are read.

uniform float4x4 viewProj : register(c0);
uniform float4 vs_screenSize : register(c17);
uniform float4x4 world : register(c39);
uniform float4 VSParams;
uniform float4 VSParams2;
uniform float4x4 vs_view;
uniform float4 worldCamPos;

struct DepthPassVertexIn
{
    float4 position : POSITION0;
    float4 row0 : POSITION1;
    float4 row1 : POSITION2;
    float4 row2 : POSITION3;
    float4 row3 : POSITION4;
    float4 extra : POSITION5;
};

struct DepthPassVertexOut
{
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float4 view : TEXCOORD1;
};

DepthPassVertexOut depthPassVertex(DepthPassVertexIn i)
{
    float4 p = i.position.x * i.row0 + i.position.y * i.row1 + i.position.z * i.row2 + i.row3;
    float4 w = mul(p, world);
    DepthPassVertexOut o;
    o.position = mul(w, viewProj);
    float4 v = mul(w, vs_view);
    float3 d = w.xyz - worldCamPos.xyz;
    o.view = float4(v.xyz, sqrt(dot(d, d)));
    o.uv = i.extra * VSParams + VSParams2 + float4(o.position.xy * vs_screenSize.zw, 0.0, 0.0);
    return o;
}

uniform float4 fs_lightingAdjust;
uniform float4 fs_projection_params;
#if defined(FULL)
uniform float4 PSParams;
uniform float4 PSParams2;
uniform float4 PSParams3;
uniform float4 PSReflectParams;
uniform sampler2D depth_buffer;
uniform samplerCUBE diffenv_tex;
uniform float4x4 envMtx;
uniform float4 fs_screenSize;
uniform float4 kBaseAmbientColour;
uniform float4 kBaseColour;
#endif
#if defined(BASE_DIFF)
uniform sampler2D base_diff_tex;
#endif
#if defined(DIFFUSE)
uniform sampler2D diffuse_tex;
#endif

float4 depthPassPixel(float4 uv : TEXCOORD0, float4 view : TEXCOORD1) : COLOR0
{
    float depth = (view.w - fs_projection_params.x) * fs_projection_params.w;
    float4 c = float4(depth, depth, depth, 1.0) * fs_lightingAdjust;
#if defined(BASE_DIFF)
    c = c * tex2D(base_diff_tex, uv.xy);
#endif
#if defined(DIFFUSE)
    c = c * tex2D(diffuse_tex, uv.xy);
#endif
#if defined(FULL)
    float4 env = texCUBE(diffenv_tex, mul(float4(view.xyz, 0.0), envMtx).xyz);
    float4 scene = tex2D(depth_buffer, uv.zw * fs_screenSize.zw);
    c = c * kBaseColour + kBaseAmbientColour + env * PSReflectParams
        + (PSParams + PSParams2 * scene + PSParams3) * 0.001;
#endif
    return c;
}
