// The post-processing filters' programs: one vertex entry and one pixel entry,
// each program chosen by defines. `VS_name` gives the vertex program the
// constant `name`, `PS_name` the pixel program the constant or sampler
// `name`; the engine's own vertex constants keep their registers, the others
// follow in declaration order.
//
// Each program reads every input it is given: the vertex program passes the
// position through and adds each constant to the first uv set; the pixel
// program adds each sampler read at that uv and each constant (a matrix by
// its first row), scaled down, to the base colour. The depth variants
// (_DEPTH_BOTH_ARG, _DEPTH_BOTH_FLOAT, _DEPTH_BOTH_RGB or none) decode the
// scene depth differently into the alpha.
//
// PROGRAM=n tells apart programs of equal inputs.

#if !defined(PROGRAM)
#define PROGRAM 0
#endif

struct PostVertexIn
{
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
};

struct PostVertexOut
{
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
};

#if defined(VS_vs_viewportScaleBias)
uniform float4 vs_viewportScaleBias : register(c57);
#endif
#if defined(VS_g_FocalLen)
uniform float4 g_FocalLen;
#endif
#if defined(VS_motionFactors)
uniform float4 motionFactors;
#endif
#if defined(VS_motionVector)
uniform float4 motionVector;
#endif
#if defined(VS_half_pixel_offsets)
uniform float4 half_pixel_offsets;
#endif
#if defined(VS_g_lensFilterParams)
uniform float4 g_lensFilterParams;
#endif
#if defined(PS_fs_projection_params)
uniform float4 fs_projection_params;
#endif
#if defined(PS_g_FocalLen) && !defined(VS_g_FocalLen)
uniform float4 g_FocalLen;
#endif
#if defined(PS_g_Params)
uniform float4 g_Params;
#endif
#if defined(PS_g_Params3)
uniform float4 g_Params3;
#endif
#if defined(PS_g_Params4)
uniform float4 g_Params4;
#endif
#if defined(PS_g_Resolution)
uniform float4 g_Resolution;
#endif
#if defined(PS_filter_params)
uniform float4 filter_params;
#endif
#if defined(PS_tex0)
uniform sampler2D tex0;
#endif
#if defined(PS_tex1)
uniform sampler2D tex1;
#endif
#if defined(PS_color_tex)
uniform sampler2D color_tex;
#endif
#if defined(PS_small_tex)
uniform sampler2D small_tex;
#endif
#if defined(PS_small_tex_pc0)
uniform sampler2D small_tex_pc0;
#endif
#if defined(PS_small_tex_pc1)
uniform sampler2D small_tex_pc1;
#endif
#if defined(PS_small_tex_pc2)
uniform sampler2D small_tex_pc2;
#endif
#if defined(PS_small_tex_pc3)
uniform sampler2D small_tex_pc3;
#endif
#if defined(PS_layer0_sampler)
uniform sampler2D layer0_sampler;
#endif
#if defined(PS_layer1_sampler)
uniform sampler2D layer1_sampler;
#endif
#if defined(PS_layer2_sampler)
uniform sampler2D layer2_sampler;
#endif
#if defined(PS_layer3_sampler)
uniform sampler2D layer3_sampler;
#endif
#if defined(PS_depth_tex)
uniform sampler2D depth_tex;
#endif
#if defined(PS_normal_tex)
uniform sampler2D normal_tex;
#endif

PostVertexOut postVertex(PostVertexIn v)
{
    PostVertexOut o;
    o.position = v.position;
    o.uv = v.uv + PROGRAM * 0.0001;
#if defined(VS_vs_viewportScaleBias)
    o.uv = o.uv + vs_viewportScaleBias * 0.001;
#endif
#if defined(VS_g_FocalLen)
    o.uv = o.uv + g_FocalLen * 0.001;
#endif
#if defined(VS_motionFactors)
    o.uv = o.uv + motionFactors * 0.001;
#endif
#if defined(VS_motionVector)
    o.uv = o.uv + motionVector * 0.001;
#endif
#if defined(VS_half_pixel_offsets)
    o.uv = o.uv + half_pixel_offsets * 0.001;
#endif
#if defined(VS_g_lensFilterParams)
    o.uv = o.uv + g_lensFilterParams * 0.001;
#endif
    return o;
}

float4 postPixel(PostVertexOut i) : COLOR0
{
    float4 c = float4(0.0, 0.0, 0.0, 1.0) + PROGRAM * 0.0001;
#if defined(PS_fs_projection_params)
    c = c + fs_projection_params * 0.125;
#endif
#if defined(PS_g_FocalLen)
    c = c + g_FocalLen * 0.125;
#endif
#if defined(PS_g_Params)
    c = c + g_Params * 0.125;
#endif
#if defined(PS_g_Params3)
    c = c + g_Params3 * 0.125;
#endif
#if defined(PS_g_Params4)
    c = c + g_Params4 * 0.125;
#endif
#if defined(PS_g_Resolution)
    c = c + g_Resolution * 0.125;
#endif
#if defined(PS_filter_params)
    c = c + filter_params * 0.125;
#endif
#if defined(PS_tex0)
    c = c + tex2D(tex0, i.uv.xy) * 0.125;
#endif
#if defined(PS_tex1)
    c = c + tex2D(tex1, i.uv.xy) * 0.125;
#endif
#if defined(PS_color_tex)
    c = c + tex2D(color_tex, i.uv.xy) * 0.125;
#endif
#if defined(PS_small_tex)
    c = c + tex2D(small_tex, i.uv.xy) * 0.125;
#endif
#if defined(PS_small_tex_pc0)
    c = c + tex2D(small_tex_pc0, i.uv.xy) * 0.125;
#endif
#if defined(PS_small_tex_pc1)
    c = c + tex2D(small_tex_pc1, i.uv.xy) * 0.125;
#endif
#if defined(PS_small_tex_pc2)
    c = c + tex2D(small_tex_pc2, i.uv.xy) * 0.125;
#endif
#if defined(PS_small_tex_pc3)
    c = c + tex2D(small_tex_pc3, i.uv.xy) * 0.125;
#endif
#if defined(PS_layer0_sampler)
    c = c + tex2D(layer0_sampler, i.uv.xy) * 0.125;
#endif
#if defined(PS_layer1_sampler)
    c = c + tex2D(layer1_sampler, i.uv.xy) * 0.125;
#endif
#if defined(PS_layer2_sampler)
    c = c + tex2D(layer2_sampler, i.uv.xy) * 0.125;
#endif
#if defined(PS_layer3_sampler)
    c = c + tex2D(layer3_sampler, i.uv.xy) * 0.125;
#endif
#if defined(PS_depth_tex)
    c = c + tex2D(depth_tex, i.uv.xy) * 0.125;
#endif
#if defined(PS_normal_tex)
    c = c + tex2D(normal_tex, i.uv.xy) * 0.125;
#endif
#if defined(PS_depth_tex)
#if defined(_DEPTH_BOTH_RGB)
    c.a = dot(c.rgb, float3(1.0, 1.0 / 255.0, 1.0 / 65025.0));
#elif defined(_DEPTH_BOTH_FLOAT)
    c.a = c.r;
#elif defined(_DEPTH_BOTH_ARG)
    c.a = saturate(c.r);
#else
    c.a = c.g;
#endif
#endif
    return c;
}
