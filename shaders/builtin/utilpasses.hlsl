// The utility passes' programs. Vertex programs are the plain full-screen
// program of postpasses.hlsl unless named here.
//
//   DEPTH_WRITE   the scene depth written from the depth texture on s5,
//                 rescaled by depth_modifiers (c175): (d - x) / (1 - x);
//                 WITH_COLOUR also writes the colour of s0, else black
//   TWO_INPUT     the sum of s0 and s1
//   COLOUR_CONSTANT  the colour of c0 alone
//   VOLUME        the light-volume slice: the unit mesh's position times the
//                 slice matrix whose rows are c18 to c21, then viewProj (c0)
//   COC           the circle-of-confusion pass: CoCParams (vertex c5) give
//                 v = x d + y and the circle sqrt(saturate((|v| - 1) / z));
//                 TECHNIQUE=0 first makes the depth linear through
//                 fs_projection_params (c36); MOTION reprojects the pixel
//                 through motion_mtx (c132) into the screen motion;
//                 MOTION_ONLY writes the motion alone

struct UtilIn
{
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
};

struct UtilOut
{
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
};

#if defined(DEPTH_WRITE)
uniform float4 depth_modifiers : register(c175);
uniform sampler2D depth_tex : register(s5);
#if defined(WITH_COLOUR)
uniform sampler2D colour_tex : register(s0);
#endif

struct DepthWriteOut
{
    float4 colour : COLOR0;
    float depth : DEPTH;
};

DepthWriteOut depthWritePixel(UtilOut i)
{
    DepthWriteOut o;
    float d = tex2D(depth_tex, i.uv.xy).r;
    o.depth = saturate((d - depth_modifiers.x) / (1.0 - depth_modifiers.x));
#if defined(WITH_COLOUR)
    o.colour = tex2D(colour_tex, i.uv.xy);
#else
    o.colour = float4(0.0, 0.0, 0.0, 0.0);
#endif
    return o;
}
#endif

#if defined(TWO_INPUT)
uniform sampler2D input0 : register(s0);
uniform sampler2D input1 : register(s1);

float4 twoInputPixel(UtilOut i) : COLOR0
{
    return saturate(tex2D(input0, i.uv.xy) + tex2D(input1, i.uv.xy));
}
#endif

#if defined(COLOUR_CONSTANT)
uniform float4 passColour : register(c0);

float4 colourPixel(UtilOut i) : COLOR0
{
    return passColour;
}
#endif

#if defined(VOLUME)
uniform float4x4 viewProj : register(c0);
uniform float4 sliceRows[4] : register(c18);

struct VolumeIn
{
    float4 position : POSITION;
};

struct VolumeOut
{
    float4 position : POSITION;
};

VolumeOut volumeVertex(VolumeIn i)
{
    float4 v = float4(i.position.xyz, 1.0);
    float4 w = float4(dot(sliceRows[0], v), dot(sliceRows[1], v), dot(sliceRows[2], v),
                      dot(sliceRows[3], v));
    VolumeOut o;
    o.position = mul(w, viewProj);
    return o;
}
#endif

#if defined(COC)
uniform float4 CoCParams : register(c5);
uniform float4 fs_projection_params : register(c36);
uniform float4x4 motion_mtx : register(c132);
uniform sampler2D depth_tex : register(s2);

struct CocOut
{
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float4 params : TEXCOORD1;
};

CocOut cocVertex(UtilIn i)
{
    CocOut o;
    o.position = i.position;
    o.uv = i.uv;
    o.params = CoCParams;
    return o;
}

float4 cocPixel(CocOut i) : COLOR0
{
    float d = tex2D(depth_tex, i.uv.xy).r;
    float4 o = float4(0.0, 0.0, d, 0.0);
#if defined(MOTION)
    float4 p = float4(i.uv.xy, d, 1.0);
    float4 q = mul(p, motion_mtx);
    float2 back = q.xy / q.w;
    o.xy = (i.uv.xy - back + 0.2) * 2.5;
#endif
#if !defined(MOTION_ONLY)
    float z = d;
#if TECHNIQUE == 0
    z = fs_projection_params.y / (d - fs_projection_params.x);
#endif
    float v = i.params.x * z + i.params.y;
    o.w = sqrt(saturate((abs(v) - 1.0) / i.params.z));
#endif
    return o;
}
#endif
