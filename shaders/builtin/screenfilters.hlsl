// The full-screen effect filters that work on the finished frame: ambient
// occlusion from the scene depth, edge anti-aliasing, the lens distortion
// and the camera-speed blur. Every vertex program reads the full-screen
// quad or grid (a clip position and a texture coordinate whose 0..1 spans
// the target); the program is chosen by a define:
//
//   SSAO            the occlusion pair; the pixel program decodes the depth
//                   packed in three 8-bit channels with _DEPTH_BOTH_RGB, else
//                   reads it from the red channel
//   EDGEAA          the edge anti-aliasing pair
//   LENS            the lens pair; LENS_NEGATIVE the vertex program of a
//                   negative strength
//   SPEEDBLUR       the speed-blur pair of six taps; SPEEDBLUR_LOW the pair of
//                   four taps on four samplers of one source
//   MOTION          the motion-vector smear of seven taps along the velocity
//   MOTIONACCUM     the motion-accumulation blend of a sub-frame into the
//                   running average
//   RING            the ring effect's smear pair and composite (RING_FOUR:
//                   the composite of two smear pairs)
//
// The interpreter computes at full precision: clamping is written out.

struct ScreenVertexIn
{
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
};

// ---------------------------------------------------------------------------
// Ambient occlusion

#if defined(SSAO)
uniform float4 fs_projection_params : register(c36);
uniform float4 g_Params : register(c110);
uniform float4 g_Params3 : register(c112);
uniform float4 g_Params4 : register(c113);
uniform float4 g_FocalLen : register(c114);
uniform float4 g_Resolution : register(c115);
uniform sampler2D depth_tex : register(s2);

struct SsaoOut
{
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float4 ray : TEXCOORD1;
};

SsaoOut ssaoVertex(ScreenVertexIn v)
{
    SsaoOut o;
    o.position = v.position;
    o.uv = v.uv;
    o.ray = float4(v.position.xy / g_FocalLen.xy, 1.0, 0.0);
    return o;
}

// The linear depth stored at a texture coordinate.
float ssaoDepth(float2 uv)
{
    float4 t = tex2D(depth_tex, uv);
#if defined(_DEPTH_BOTH_RGB)
    float3 c = floor(t.rgb * 255.0 + 0.5);
    float d = c.r / 256.0 + c.g / 65536.0 + c.b / 16777216.0;
#else
    float d = t.r;
#endif
    return fs_projection_params.x / (1.0 - d * fs_projection_params.w);
}

// One sample direction's share: its depth against the tangent plane there.
float ssaoSample(float2 uv, float z0, float2 slope, float2 dir)
{
    float zp = z0 + slope.x * dir.x + slope.y * dir.y;
    float2 at = uv + float2(dir.x * g_FocalLen.x, dir.y * g_FocalLen.y) * (0.5 / z0);
    float zs = ssaoDepth(at);
    float dz = z0 - zs;
    float q = dz * dz + g_Params.x * g_Params.x;
    float counts = (zp - zs - 0.04 >= 0.0 && q <= 0.09) ? 1.0 : 0.0;
    return counts * (1.0 - q * 11.1111);
}

float4 ssaoPixel(SsaoOut i) : COLOR0
{
    float2 uv = i.uv.xy;
    float z0 = ssaoDepth(uv);
    if (z0 > g_Params3.y || z0 < g_Params4.x)
        discard;
    float zx = ssaoDepth(uv + float2(g_Resolution.z, 0.0));
    float zy = ssaoDepth(uv + float2(0.0, g_Resolution.w));
    float px = 2.0 * z0 * g_FocalLen.z * g_Resolution.z;
    float py = 2.0 * z0 * g_FocalLen.w * g_Resolution.w;
    float2 slope = float2((zx - z0) / px, (zy - z0) / py);
    float r = g_Params.x;
    float s = 0.7071 * r;
    float sum = ssaoSample(uv, z0, slope, float2(s, s));
    sum += ssaoSample(uv, z0, slope, float2(-s, s));
    sum += ssaoSample(uv, z0, slope, float2(s, -s));
    sum += ssaoSample(uv, z0, slope, float2(-s, -s));
    sum += ssaoSample(uv, z0, slope, float2(r, 0.0));
    sum += ssaoSample(uv, z0, slope, float2(-r, 0.0));
    sum += ssaoSample(uv, z0, slope, float2(0.0, r));
    sum += ssaoSample(uv, z0, slope, float2(0.0, -r));
    float ao = sum * g_Params.z * 0.125;
    float rho = 0.5 * r * g_FocalLen.x / z0;
    float edge = 1.0 - saturate(2.0 * (abs(uv.x - 0.5) + rho) - 1.0) / rho;
    float fadeFar = 1.0 - saturate((z0 - g_Params3.x) * g_Params3.z);
    float fadeNear = saturate((z0 - g_Params4.y) * g_Params4.z);
    ao = max(ao * edge * fadeFar * fadeNear, 0.0);
    return float4(0.0, 0.0, 0.0, ao);
}
#endif

// ---------------------------------------------------------------------------
// Edge anti-aliasing

#if defined(EDGEAA)
uniform float4 half_pixel_offsets : register(c20);
uniform float4 filter_params : register(c0);
uniform sampler2D layer0_sampler : register(s0);

struct EdgeOut
{
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float4 a1 : TEXCOORD1;
    float4 a2 : TEXCOORD2;
    float4 a3 : TEXCOORD3;
    float4 a4 : TEXCOORD4;
};

EdgeOut edgeAAVertex(ScreenVertexIn v)
{
    EdgeOut o;
    float2 d = half_pixel_offsets.xy;
    o.position = v.position;
    o.uv = float4(v.uv.xy, 0.0, 0.0);
    o.a1 = float4(v.uv.xy + float2(d.x, d.y), 0.0, 0.0);
    o.a2 = float4(v.uv.xy + float2(-d.x, d.y), 0.0, 0.0);
    o.a3 = float4(v.uv.xy + float2(d.x, -d.y), 0.0, 0.0);
    o.a4 = float4(v.uv.xy + float2(-d.x, -d.y), 0.0, 0.0);
    return o;
}

float4 edgeAAPixel(EdgeOut i) : COLOR0
{
    float4 c = tex2D(layer0_sampler, i.uv.xy);
    float4 sum = tex2D(layer0_sampler, i.a1.xy) + tex2D(layer0_sampler, i.a2.xy) +
                 tex2D(layer0_sampler, i.a3.xy) + tex2D(layer0_sampler, i.a4.xy);
    float3 e = saturate(abs(c.rgb - (sum.rgb - c.rgb) / 3.0) * filter_params.x);
    float m = dot(e, e) / 3.0;
    float4 avg = sum * 0.25;
    return m >= filter_params.z ? c + (avg - c) * (m * filter_params.w) : c;
}
#endif

// ---------------------------------------------------------------------------
// Lens

#if defined(LENS)
uniform float4 g_lensFilterParams : register(c0);
uniform sampler2D layer0_sampler : register(s0);

struct LensOut
{
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
};

// The scale of a point at distance d from the centre, a = |k| > 0: with l the
// root of a l^3 + l = d, d / l for a positive strength and l / d for a
// negative one; 1 at the centre, where both tend to 1.
float lensScale(float d, float a)
{
    float dd = max(d, 0.000001);
    float h = sqrt((27.0 * a * dd * dd + 4.0) / a);
    float s = h / (a * 10.3923) + dd / (2.0 * a);
    s = pow(abs(s), 1.0 / 3.0);
    float l = s - 1.0 / (3.0 * a * s);
#if defined(LENS_NEGATIVE)
    float e = l / dd;
#else
    float e = dd / l;
#endif
    return d > 0.000001 ? e : 1.0;
}

LensOut lensVertex(ScreenVertexIn v)
{
    LensOut o;
    float2 p = 2.0 * v.uv.xy - 1.0;
    float e = lensScale(length(p), g_lensFilterParams.z);
    o.position = v.position;
    o.uv = float4(saturate(0.5 * (p * e * g_lensFilterParams.xy + 1.0)), 0.0, 0.0);
    return o;
}

float4 lensPixel(LensOut i) : COLOR0
{
    return tex2D(layer0_sampler, i.uv.xy);
}
#endif

// ---------------------------------------------------------------------------
// Speed blur

#if defined(SPEEDBLUR)
uniform float4 vs_viewportScaleBias : register(c57);
#if defined(SPEEDBLUR_LOW)
uniform float4 motionFactors : register(c0);
uniform float4 motionVector : register(c1);
uniform sampler2D small_tex_pc0 : register(s0);
uniform sampler2D small_tex_pc1 : register(s1);
uniform sampler2D small_tex_pc2 : register(s2);
uniform sampler2D small_tex_pc3 : register(s3);
#else
uniform float4 motionFactors : register(c128);
uniform float4 motionVector : register(c129);
uniform sampler2D color_tex : register(s0);
uniform sampler2D small_tex : register(s9);
#endif

struct SpeedOut
{
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float4 motion : TEXCOORD1;  // the motion vector, w the factor's y
};

SpeedOut speedBlurVertex(ScreenVertexIn v)
{
    SpeedOut o;
    o.position = v.position;
    o.uv = float4(v.uv.xy * vs_viewportScaleBias.zw + vs_viewportScaleBias.xy, 0.0, 0.0);
    o.motion = float4(motionVector.xyz, motionFactors.y);
    return o;
}

float4 speedBlurPixel(SpeedOut i) : COLOR0
{
    float2 uv = i.uv.xy;
    float2 d = uv - 0.5;
    float a = saturate((length(d) - 0.03) * 2.12765956);
    float s = a * a * (3.0 - 2.0 * a);
    float2 dir = d * (s * i.motion.z) - i.motion.xy;
    float f = saturate(dot(dir, dir) * i.motion.w);
#if defined(SPEEDBLUR_LOW)
    // Four taps over the span of the six: at 1, 8/3, 13/3 and 6 steps.
    float4 colour = tex2D(small_tex_pc0, uv);
    float4 blur = tex2D(small_tex_pc0, uv + dir) + tex2D(small_tex_pc1, uv + dir * 2.6666667) +
                  tex2D(small_tex_pc2, uv + dir * 4.3333333) + tex2D(small_tex_pc3, uv + dir * 6.0);
    blur = blur * 0.25;
#else
    float4 colour = tex2D(color_tex, uv);
    float4 blur = tex2D(small_tex, uv + dir) + tex2D(small_tex, uv + dir * 2.0) +
                  tex2D(small_tex, uv + dir * 3.0) + tex2D(small_tex, uv + dir * 4.0) +
                  tex2D(small_tex, uv + dir * 5.0) + tex2D(small_tex, uv + dir * 6.0);
    blur = blur / 6.0;
#endif
    return colour + f * (blur - colour);
}
#endif

// ---------------------------------------------------------------------------
// Motion accumulation: the running average, lerp(tex1, tex0, weight).

#if defined(MOTIONACCUM)
uniform float4 vs_viewportScaleBias : register(c57);
uniform float4 motionAccumParams : register(c138);
uniform sampler2D tex0 : register(s0);
uniform sampler2D tex1 : register(s1);

struct AccumOut
{
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float4 raw : TEXCOORD1;
    float4 colour : COLOR0;
};

AccumOut motionAccumVertex(ScreenVertexIn v)
{
    AccumOut o;
    o.position = v.position;
    o.uv = float4(v.uv.xy * vs_viewportScaleBias.zw + vs_viewportScaleBias.xy, 0.0, 0.0);
    o.raw = float4(v.uv.xy, 0.0, 0.0);
    o.colour = float4(1.0, 1.0, 1.0, 1.0);
    return o;
}

float4 motionAccumPixel(AccumOut i) : COLOR0
{
    float4 average = tex2D(tex1, i.uv.xy);
    return average + motionAccumParams.x * (tex2D(tex0, i.uv.xy) - average);
}
#endif

// ---------------------------------------------------------------------------
// Motion vectors: the colour averaged over seven taps along the pixel's
// velocity, stored about 0.5 (c138.y) in the velocity texture; each tap's
// offset (c139 to c145) is scaled by the spread already.

#if defined(MOTION)
uniform float4 motionSpread : register(c138);
uniform float4 motionTaps[7] : register(c139);
uniform sampler2D color_tex : register(s0);
uniform sampler2D velocity_tex : register(s2);

struct MotionOut
{
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
};

MotionOut motionVertex(ScreenVertexIn v)
{
    MotionOut o;
    o.position = v.position;
    o.uv = float4(v.uv.xy, 0.0, 0.0);
    return o;
}

float4 motionPixel(MotionOut i) : COLOR0
{
    float2 velocity = tex2D(velocity_tex, i.uv.xy).xy - motionSpread.yy;
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    for (int k = 0; k < 7; k++)
        sum = sum + tex2D(color_tex, i.uv.xy + velocity * motionTaps[k].xy);
    return sum / 7.0;
}
#endif

// ---------------------------------------------------------------------------
// The ring effect: the smear pass draws a texture shifted by c132.xy, scaled
// by c132.w with alpha c132.z; the composite pushes each pixel's lookup of
// the scene copy sideways by the glass map (the noise texture turned by
// c134/c135 and scrolled) and adds the smear, which also blurs the lookup
// where it is bright.

#if defined(RING)
uniform float4 ringParams1 : register(c132);
uniform float4 ringParams2 : register(c133);
uniform float4 rotMtx2D[3] : register(c134);
uniform float4 vs_viewportScaleBias : register(c57);
uniform sampler2D layer0_sampler : register(s0);
uniform sampler2D layer1_sampler : register(s1);
uniform sampler2D layer2_sampler : register(s2);
#if defined(RING_FOUR)
uniform sampler2D layer3_sampler : register(s3);
#endif

struct RingSmearOut
{
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float4 params : TEXCOORD1;
    float4 colour : COLOR0;
};

RingSmearOut ringSmearVertex(ScreenVertexIn v)
{
    RingSmearOut o;
    o.position = v.position;
    o.uv = float4(v.uv.xy, 0.0, 0.0);
    o.params = ringParams1;
    o.colour = float4(1.0, 1.0, 1.0, 1.0);
    return o;
}

float4 ringSmearPixel(RingSmearOut i) : COLOR0
{
    float4 c = tex2D(layer0_sampler, i.uv.xy - i.params.xy);
    return float4(c.rgb * i.params.w, i.params.z);
}

struct RingCompositeOut
{
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float4 params : TEXCOORD1;
    float4 scales : TEXCOORD2;
};

RingCompositeOut ringCompositeVertex(ScreenVertexIn v)
{
    RingCompositeOut o;
    o.position = v.position;
    float3 q = float3(v.uv.x - 0.5, v.uv.y - 0.5, 1.0);
    float2 screen = v.uv.xy * vs_viewportScaleBias.zw + vs_viewportScaleBias.xy;
    o.uv = float4(screen, dot(q, rotMtx2D[0].xyz) + 0.5, dot(q, rotMtx2D[1].xyz) + 0.5);
    o.params = float4(ringParams1.x, ringParams1.y, rotMtx2D[0].x, rotMtx2D[1].x);
    o.scales = ringParams2;
    return o;
}

float4 ringCompositePixel(RingCompositeOut i) : COLOR0
{
    float2 dir = normalize(i.params.zw);
    float4 n = tex2D(layer1_sampler, i.uv.zw);
    float2 o = 0.02 * float2(dir.x * n.g * i.scales.x + dir.y * n.r * i.scales.y,
                             dir.y * n.g * i.scales.x + dir.x * n.r * i.scales.y);
    float4 a = tex2D(layer2_sampler, i.uv.xy);
#if defined(RING_FOUR)
    a = a + tex2D(layer3_sampler, i.uv.xy);
#endif
    float lod = (a.r + a.g + a.b) * i.params.y;
    float4 scene = tex2Dlod(layer0_sampler, float4(i.uv.xy + o, 0.0, lod));
    return float4(scene.rgb + 2.0 * a.rgb, 1.0);
}
#endif
