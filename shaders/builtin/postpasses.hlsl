// The blur, resample and main-filter programs of the post chain. Every vertex
// program reads the full-screen quad (a position and a texture coordinate
// whose 0..1 spans the viewport); the programs are chosen by defines:
//
//   TAPS=n         the tap programs: n taps of offsetWeights (c160 on), each
//                  (du, dv, weight, 0), through scaleBias (c173)
//   ALPHA_ONE      the second form of a copy: alpha written as 1
//   INPUTS=n       the combine programs: n textures on s0.. weighted by c180..
//   FOURTAP        the four-tap blur: offsets in c0..c3, scale in c4, weights
//                  in pixel constant c0
//   EDGE           the edge fill of the working target (c128, c129)
//   THRESHOLD      the luminance threshold of the exposure metering
//   COMPOSITE      the main filter's composite, with BLOOM, DOF=1 or 2,
//                  COLOUR=1 (a colour matrix) or 2 (the colour cube) and
//                  NOISE (the film noise)
//
// The interpreter computes at full precision: clamping is written out.

struct PassVertexIn
{
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
};

uniform float4 vs_viewportScaleBias : register(c57);

// ---------------------------------------------------------------------------
// Taps

#if defined(TAPS)
uniform float4 offsetWeights[13] : register(c160);
uniform float4 scaleBias : register(c173);
uniform sampler2D layer0_sampler : register(s0);
uniform float4 tint : register(c30);

struct TapOut
{
    float4 position : POSITION;
    float4 t0 : TEXCOORD0;
#if TAPS > 1
    float4 t1 : TEXCOORD1;
#endif
#if TAPS > 2
    float4 t2 : TEXCOORD2;
#endif
#if TAPS > 3
    float4 t3 : TEXCOORD3;
#endif
#if TAPS > 4
    float4 t4 : TEXCOORD4;
#endif
#if TAPS > 5
    float4 t5 : TEXCOORD5;
    float4 t6 : TEXCOORD6;
#endif
#if TAPS > 7
    float4 t7 : TEXCOORD7;
    float4 t8 : TEXCOORD8;
#endif
#if TAPS > 9
    float4 t9 : TEXCOORD9;
    float4 t10 : TEXCOORD10;
    float4 t11 : TEXCOORD11;
    float4 t12 : TEXCOORD12;
#endif
};

float4 tapCoord(float4 uv, int k)
{
    float2 t = uv.xy * vs_viewportScaleBias.zw + vs_viewportScaleBias.xy;
    float2 c = (t + offsetWeights[k].xy) * scaleBias.xy + scaleBias.zw;
    return float4(c, offsetWeights[k].z, 0.0);
}

TapOut tapVertex(PassVertexIn i)
{
    TapOut o;
    o.position = i.position;
    o.t0 = tapCoord(i.uv, 0);
#if TAPS > 1
    o.t1 = tapCoord(i.uv, 1);
#endif
#if TAPS > 2
    o.t2 = tapCoord(i.uv, 2);
#endif
#if TAPS > 3
    o.t3 = tapCoord(i.uv, 3);
#endif
#if TAPS > 4
    o.t4 = tapCoord(i.uv, 4);
#endif
#if TAPS > 5
    o.t5 = tapCoord(i.uv, 5);
    o.t6 = tapCoord(i.uv, 6);
#endif
#if TAPS > 7
    o.t7 = tapCoord(i.uv, 7);
    o.t8 = tapCoord(i.uv, 8);
#endif
#if TAPS > 9
    o.t9 = tapCoord(i.uv, 9);
    o.t10 = tapCoord(i.uv, 10);
    o.t11 = tapCoord(i.uv, 11);
    o.t12 = tapCoord(i.uv, 12);
#endif
    return o;
}

float4 tapRead(float4 t)
{
    return tex2D(layer0_sampler, t.xy) * t.z;
}

float4 tapPixel(TapOut i) : COLOR0
{
    float4 sum = tapRead(i.t0);
#if TAPS > 1
    sum += tapRead(i.t1);
#endif
#if TAPS > 2
    sum += tapRead(i.t2);
#endif
#if TAPS > 3
    sum += tapRead(i.t3);
#endif
#if TAPS > 4
    sum += tapRead(i.t4);
#endif
#if TAPS > 5
    sum += tapRead(i.t5);
    sum += tapRead(i.t6);
#endif
#if TAPS > 7
    sum += tapRead(i.t7);
    sum += tapRead(i.t8);
#endif
#if TAPS > 9
    sum += tapRead(i.t9);
    sum += tapRead(i.t10);
    sum += tapRead(i.t11);
    sum += tapRead(i.t12);
#endif
    sum *= tint;
#if defined(ALPHA_ONE)
    sum.a = 1.0;
#endif
    return sum;
}
#endif

// ---------------------------------------------------------------------------
// Plain passes: the combine, the edge fill and the threshold share the
// plain vertex program.

struct PlainOut
{
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
};

#if defined(EDGE)
// c128: (x follows the quad, y follows the quad, x fixed, y fixed);
// c129: the used region's size and its last texel's centre, as fractions.
uniform float4 edgeMask : register(c128);
uniform float4 edgeRegion : register(c129);
#endif

PlainOut plainVertex(PassVertexIn i)
{
    PlainOut o;
    o.position = i.position;
    o.uv = i.uv;
#if defined(EDGE)
    float2 follow = i.uv.xy * edgeRegion.xy * edgeMask.xy;
    float2 fixedAt = edgeRegion.zw * edgeMask.zw;
    o.uv = float4(follow + fixedAt, 0.0, 0.0);
#endif
    return o;
}

#if defined(INPUTS)
uniform float4 combineWeights[8] : register(c180);
uniform sampler2D combine0 : register(s0);
uniform sampler2D combine1 : register(s1);
#if INPUTS > 2
uniform sampler2D combine2 : register(s2);
uniform sampler2D combine3 : register(s3);
#endif
#if INPUTS > 4
uniform sampler2D combine4 : register(s4);
uniform sampler2D combine5 : register(s5);
uniform sampler2D combine6 : register(s6);
uniform sampler2D combine7 : register(s7);
#endif

float4 combinePixel(PlainOut i) : COLOR0
{
    float4 sum = tex2D(combine0, i.uv.xy) * combineWeights[0];
    sum += tex2D(combine1, i.uv.xy) * combineWeights[1];
#if INPUTS > 2
    sum += tex2D(combine2, i.uv.xy) * combineWeights[2];
    sum += tex2D(combine3, i.uv.xy) * combineWeights[3];
#endif
#if INPUTS > 4
    sum += tex2D(combine4, i.uv.xy) * combineWeights[4];
    sum += tex2D(combine5, i.uv.xy) * combineWeights[5];
    sum += tex2D(combine6, i.uv.xy) * combineWeights[6];
    sum += tex2D(combine7, i.uv.xy) * combineWeights[7];
#endif
    return sum;
}
#endif

#if defined(EDGE)
uniform sampler2D edgeSource : register(s0);

float4 edgePixel(PlainOut i) : COLOR0
{
    return tex2D(edgeSource, i.uv.xy);
}
#endif

#if defined(THRESHOLD)
uniform sampler2D fullColor_tex : register(s0);
uniform float4 thresholdPass : register(c30);

// Writes only where the weighted luminance reaches the threshold.
float4 thresholdPixel(PlainOut i) : COLOR0
{
    float4 c = tex2D(fullColor_tex, i.uv.xy);
    clip(dot(c.rgb, thresholdPass.rgb) - thresholdPass.a);
    return c;
}
#endif

// ---------------------------------------------------------------------------
// The four-tap blur

#if defined(FOURTAP)
uniform float4 blurOffsets[4] : register(c0);
uniform float4 blurScale : register(c4);
uniform float4 blurWeights : register(c0);
uniform sampler2D blur0 : register(s0);
uniform sampler2D blur1 : register(s1);
uniform sampler2D blur2 : register(s2);
uniform sampler2D blur3 : register(s3);

struct FourTapOut
{
    float4 position : POSITION;
    float4 t0 : TEXCOORD0;
    float4 t1 : TEXCOORD1;
};

// The taps at the quad's coordinate scaled by c4.xy, shifted by c0..c3.
FourTapOut fourTapVertex(PassVertexIn i)
{
    FourTapOut o;
    o.position = i.position;
    float2 t = i.uv.xy * blurScale.xy;
    o.t0 = float4(t + blurOffsets[0].xy, t + blurOffsets[1].xy);
    o.t1 = float4(t + blurOffsets[2].xy, t + blurOffsets[3].xy);
    return o;
}

float4 fourTapPixel(FourTapOut i) : COLOR0
{
    float4 sum = tex2D(blur0, i.t0.xy) * blurWeights.x;
    sum += tex2D(blur1, i.t0.zw) * blurWeights.y;
    sum += tex2D(blur2, i.t1.xy) * blurWeights.z;
    sum += tex2D(blur3, i.t1.zw) * blurWeights.w;
    return sum;
}
#endif

// ---------------------------------------------------------------------------
// The main filter's composite

#if defined(COMPOSITE)
#if !defined(DOF)
#define DOF 0
#endif
#if !defined(COLOUR)
#define COLOUR 0
#endif

uniform float4 bloomFactors : register(c0);
uniform float4 bloomRadian_params : register(c1);
uniform float4 dofParams : register(c4);
uniform float4x4 vs_view : register(c5);
uniform float4 vs_projection_params : register(c10);
uniform float4 vs_frustum_params : register(c11);
uniform float4 noiseOffset : register(c28);
uniform float4 noiseParams : register(c29);
uniform float4 noiseParams2 : register(c30);

uniform sampler2D fullColor_tex : register(s0);
#if DOF > 0
uniform sampler2D CoC_tex : register(s1);
uniform sampler2D mipColor_tex : register(s4);
#endif
#if defined(BLOOM)
uniform sampler2D blur_tex : register(s3);
#endif
#if defined(NOISE)
uniform sampler2D noiseTex : register(s6);
#endif
#if COLOUR == 2
uniform sampler3D cubeTex : register(s7);
#endif
// Pixel constants: the noise step and amount, the output multiplier, and
// the colour matrix's rows.
uniform float4 compositeNoise : register(c29);
uniform float4 compositeOutput : register(c30);
#if COLOUR == 1
uniform float4 colourMatrix[3] : register(c31);
#endif

struct CompositeOut
{
    float4 position : POSITION;
    float4 uv : TEXCOORD0;     // xy the colour lookup, zw the raw coordinate
    float4 noiseUv : TEXCOORD1;
    float4 factors : TEXCOORD2;  // x bloom factor, y depth-of-field scale
};

CompositeOut compositeVertex(PassVertexIn i)
{
    CompositeOut o;
    o.position = i.position;
    float2 colourUv = i.uv.xy * vs_viewportScaleBias.zw + vs_viewportScaleBias.xy;
    o.uv = float4(colourUv, i.uv.xy);
    o.noiseUv = float4(i.uv.xy * noiseParams.xy + noiseOffset.xy,
                       i.uv.xy * noiseParams.xy + noiseOffset.zw);
    float3 ray = float3((i.uv.x * 2.0 - 1.0) * vs_frustum_params.x,
                        (1.0 - i.uv.y * 2.0) * vs_frustum_params.y, 1.0);
    ray = normalize(ray);
    float d = 0.5 + 0.5 * dot(ray, vs_view[1].xyz);
    float f = bloomRadian_params.x +
              bloomRadian_params.y * saturate((d - bloomRadian_params.z) * bloomRadian_params.w);
    o.factors = float4(f * bloomFactors.x, dofParams.x, 0.0, 0.0);
    return o;
}

float4 compositePixel(CompositeOut i) : COLOR0
{
    float4 colour = tex2D(fullColor_tex, i.uv.xy);
#if DOF > 0
    float c = tex2D(CoC_tex, i.uv.zw).a;
#if DOF == 2
    c = c * c;
#endif
    float4 blurred = tex2Dlod(mipColor_tex, float4(i.uv.xy, 0.0, c * i.factors.y - 1.0));
    colour = lerp(colour, blurred, saturate(c * i.factors.y));
#endif
#if defined(BLOOM)
    colour += 0.5 * i.factors.x * tex2D(blur_tex, i.uv.zw);
#endif
    colour *= compositeOutput.x;
#if defined(NOISE)
    float4 n0 = tex2D(noiseTex, i.noiseUv.xy);
    float4 n1 = tex2D(noiseTex, i.noiseUv.zw);
    float n = lerp(n0.r, n1.r, compositeNoise.z) - 0.5;
    float l = dot(colour.rgb, float3(0.3, 0.59, 0.11));
    float w = (1.0 - l * l) * compositeNoise.w;
    colour = colour + n * w;
#endif
    colour = saturate(colour);
#if COLOUR == 1
    float4 graded = colour;
    graded.r = dot(colourMatrix[0].xyz, colour.rgb) + colourMatrix[0].w;
    graded.g = dot(colourMatrix[1].xyz, colour.rgb) + colourMatrix[1].w;
    graded.b = dot(colourMatrix[2].xyz, colour.rgb) + colourMatrix[2].w;
    colour = saturate(graded);
#elif COLOUR == 2
    // The cube's texels hold the colours 0 to 1 at their centres (64 steps of
    // red, 32 of green, 16 of blue): the lookup lands on them.
    float3 cubeSteps = float3(63.0 / 64.0, 31.0 / 32.0, 15.0 / 16.0);
    float3 cubeHalf = float3(0.5 / 64.0, 0.5 / 32.0, 0.5 / 16.0);
    colour = float4(tex3D(cubeTex, colour.rgb * cubeSteps + cubeHalf).rgb, colour.a);
#endif
    return colour;
}
#endif

// ---------------------------------------------------------------------------
// The bloom preparation's bright pass: what lies above the threshold, by the
// gain. c30 = (gain, gain, gain, threshold).

#if defined(BRIGHT)
uniform sampler2D bright_tex : register(s0);
uniform float4 brightParams : register(c30);

float4 brightPixel(PlainOut i) : COLOR0
{
    float4 c = tex2D(bright_tex, i.uv.xy);
    float3 above = max(c.rgb - brightParams.aaa, float3(0.0, 0.0, 0.0));
    return float4(above * brightParams.rgb, 1.0);
}
#endif
