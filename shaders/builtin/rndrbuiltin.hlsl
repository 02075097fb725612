// The renderer's fixed programs: one vertex entry and one pixel entry, each
// program of the table chosen by defines that name the inputs it takes.
//
// Vertex defines:
//   VIEWPROJ  viewProj (c0): world position to clip space; without it the
//             position is already in clip space (screen quads)
//   WORLD     world (c39): object to world space
//   SKIN      skinMatrix (c72, 24 matrices): the palette by the first two
//             blend indices and weights, before the world matrix
//   VIEWCAM   vs_view (c5) and worldCamPos (c9): view depth and view vector
//   FOGGED    fog_params (c4) with VIEWCAM's inputs: linear fog from the view
//             depth (start x, 1 / range y), to FOG and TEXCOORD2.w
//   UVOFFSET  uvOffset01 (c18): added to uv set 0 (xy) and uv set 1 (zw)
//   TINT      kTint (c52): multiplies the vertex colour
//   SCREEN    vs_viewportScaleBias (c57): uv set 0 scaled and offset to the
//             viewport
//   DEPTHFADE vs_projection_params (c10): the screen position of the vertex
//             (needs SCREEN and VIEWCAM) and its view depth for the depth fade
//   TEXSIZE   texSize (c200) and LODParam (c201): uv set 1 carries the texel
//             position and the level-of-detail bias (texture density view)
//   SECOND    the second program of a pair of equal inputs: takes no vertex
//             colour (white)
//
// Pixel defines:
//   LAYER0 / LAYER1 / LAYER2  layer0_sampler (s0), layer1_sampler (s1),
//             layer2_sampler (s2); layer 0 modulates the colour, layer 1 on
//             its own is a second layer by uv set 1, layer 2 a detail map
//   DIFFUSE   diffuse_tex (s0) instead of layer 0
//   LIGHTS    lightColor0-2 (c1-c3), lightPosition0-2 (c4-c6) and
//             sceneAmbientColor (c7): three point lights and ambient
//   FOGCOLOR  fog_color (c10): the fog blended in by TEXCOORD2.w
//   TEXSIZE   texSize (c200): a checker of the texels
//   UNIFORM   uniformColor at c133 (UNIFORM=133) or c31 (UNIFORM=31): the
//             colour alone
//   DEPTHFADE the depth-texture group: layer1_sampler is the scene depth,
//             read at the screen position; the colour fades out where the
//             scene is nearer than the pixel. DEPTH=1 reads the depth texture
//             as it is (value in x), DEPTH=2 as a float depth (x), DEPTH=3 as
//             a depth packed into the colour channels
//   WHITE     no texture or constant: the vertex colour's alpha in white
//   SECOND, THIRD  further programs of equal inputs: SECOND takes the
//             texture's alpha alone, THIRD doubles the fade distance
// A pixel program without any of these writes the vertex colour.

#if defined(VIEWPROJ)
uniform float4x4 viewProj : register(c0);
#endif
#if defined(FOGGED)
uniform float4 fog_params : register(c4);
#endif
#if defined(VIEWCAM) || defined(FOGGED)
uniform float4x3 vs_view : register(c5);
uniform float4 worldCamPos : register(c9);
#endif
#if defined(DEPTHFADE) && defined(VERTEX)
uniform float4 vs_projection_params : register(c10);
#endif
#if defined(UVOFFSET)
uniform float4 uvOffset01 : register(c18);
#endif
#if defined(WORLD)
uniform float4x4 world : register(c39);
#endif
#if defined(TINT)
uniform float4 kTint : register(c52);
#endif
#if defined(SCREEN)
uniform float4 vs_viewportScaleBias : register(c57);
#endif
#if defined(SKIN)
uniform float4x4 skinMatrix[24] : register(c72);
#endif
#if defined(TEXSIZE)
uniform float4 texSize : register(c200);
#endif
#if defined(TEXSIZE) && defined(VERTEX)
uniform float4 LODParam : register(c201);
#endif

#if defined(LIGHTS)
uniform float4 lightColor0 : register(c1);
uniform float4 lightColor1 : register(c2);
uniform float4 lightColor2 : register(c3);
uniform float4 lightPosition0 : register(c4);
uniform float4 lightPosition1 : register(c5);
uniform float4 lightPosition2 : register(c6);
uniform float4 sceneAmbientColor : register(c7);
#endif
#if defined(FOGCOLOR)
uniform float4 fog_color : register(c10);
#endif
#if defined(UNIFORM) && UNIFORM == 133
uniform float4 uniformColor : register(c133);
#elif defined(UNIFORM)
uniform float4 uniformColor : register(c31);
#endif
#if defined(LAYER0)
uniform sampler2D layer0_sampler : register(s0);
#endif
#if defined(DIFFUSE)
uniform sampler2D diffuse_tex : register(s0);
#endif
#if defined(LAYER1) || defined(DEPTHFADE) && !defined(VERTEX)
uniform sampler2D layer1_sampler : register(s1);
#endif
#if defined(LAYER2)
uniform sampler2D layer2_sampler : register(s2);
#endif

struct BuiltinVertexIn
{
    float3 position : POSITION;
    float4 colour : COLOR0;
    float3 normal : NORMAL;
    float4 uv0 : TEXCOORD0;
    float4 uv1 : TEXCOORD1;
    float4 blendIndices : BLENDINDICES;
    float4 blendWeights : BLENDWEIGHT;
};

struct BuiltinVertexOut
{
    float4 position : POSITION;
    float4 colour : COLOR0;
    float4 uv0 : TEXCOORD0;
    float4 uv1 : TEXCOORD1;
    float4 worldPos : TEXCOORD2;  // xyz world position, w fog amount
    float4 normal : TEXCOORD3;    // xyz world normal, w view depth
    float fog : FOG;
};

BuiltinVertexOut builtinVertex(BuiltinVertexIn v)
{
    BuiltinVertexOut o;
    float4 p = float4(v.position, 1.0);
    float4 n = float4(v.normal, 0.0);
#if defined(SKIN)
    float4x4 skin = skinMatrix[int(v.blendIndices.x)] * v.blendWeights.x +
                    skinMatrix[int(v.blendIndices.y)] * v.blendWeights.y;
    p = mul(p, skin);
    n = mul(n, skin);
#endif
#if defined(WORLD)
    p = mul(p, world);
    n = mul(n, world);
#endif
#if defined(VIEWPROJ)
    o.position = mul(p, viewProj);
#else
    o.position = p;
#endif
#if defined(SECOND)
    o.colour = float4(1.0, 1.0, 1.0, 1.0);
#else
    o.colour = v.colour;
#endif
#if defined(TINT)
    o.colour = o.colour * kTint;
#endif
    o.uv0 = v.uv0;
    o.uv1 = v.uv1;
#if defined(UVOFFSET)
    o.uv0.xy = o.uv0.xy + uvOffset01.xy;
    o.uv1.xy = o.uv1.xy + uvOffset01.zw;
#endif
#if defined(SCREEN)
    o.uv0.xy = v.uv0.xy * vs_viewportScaleBias.xy + vs_viewportScaleBias.zw;
#endif
    o.worldPos = float4(p.xyz, 0.0);
    o.normal = float4(n.xyz, 0.0);
#if defined(VIEWCAM) || defined(FOGGED)
    float3 viewPos = mul(p, vs_view);
    o.normal.w = viewPos.z;
    o.worldPos.xyz = p.xyz - worldCamPos.xyz;
#endif
    o.fog = 1.0;
#if defined(FOGGED)
    float fogAmount = saturate((viewPos.z - fog_params.x) * fog_params.y);
    o.worldPos.w = fogAmount;
    o.fog = 1.0 - fogAmount;
#endif
#if defined(DEPTHFADE) && defined(VERTEX)
    // Screen position (xy), the pixel's view depth (z) and the fade scale (w).
    float2 ndc = o.position.xy / o.position.w;
    o.uv1 = float4(ndc * vs_viewportScaleBias.xy + vs_viewportScaleBias.zw,
                   viewPos.z * vs_projection_params.x + vs_projection_params.y,
                   vs_projection_params.z);
#endif
#if defined(TEXSIZE) && defined(VERTEX)
    o.uv1 = float4(v.uv0.xy * texSize.xy, LODParam.x, LODParam.y);
#endif
    return o;
}

float4 builtinPixel(BuiltinVertexOut i) : COLOR0
{
    float4 c = i.colour;
#if defined(LAYER0)
#if defined(SECOND)
    c.a = c.a * tex2D(layer0_sampler, i.uv0.xy).a;
#else
    c = c * tex2D(layer0_sampler, i.uv0.xy);
#endif
#endif
#if defined(DIFFUSE)
    c = c * tex2D(diffuse_tex, i.uv0.xy);
#endif
#if defined(LAYER1) && !defined(DEPTHFADE)
    c = c * tex2D(layer1_sampler, i.uv1.xy);
#endif
#if defined(LAYER2)
    c.rgb = c.rgb * tex2D(layer2_sampler, i.uv0.xy * 4.0).rgb * 2.0;
#endif
#if defined(LIGHTS)
    float3 n = normalize(i.normal.xyz);
    float3 light = sceneAmbientColor.rgb;
    light = light + lightColor0.rgb * saturate(dot(n, normalize(lightPosition0.xyz - i.worldPos.xyz)));
    light = light + lightColor1.rgb * saturate(dot(n, normalize(lightPosition1.xyz - i.worldPos.xyz)));
    light = light + lightColor2.rgb * saturate(dot(n, normalize(lightPosition2.xyz - i.worldPos.xyz)));
    c.rgb = c.rgb * light;
#endif
#if defined(DEPTHFADE) && !defined(VERTEX)
    float4 d = tex2D(layer1_sampler, i.uv1.xy);
#if DEPTH == 3
    float sceneDepth = dot(d.rgb, float3(1.0, 1.0 / 255.0, 1.0 / 65025.0));
#elif DEPTH == 2
    float sceneDepth = d.x;
#else
    float sceneDepth = saturate(d.x);
#endif
#if defined(THIRD)
    c.a = c.a * saturate((sceneDepth - i.uv1.z) * i.uv1.w * 0.5);
#else
    c.a = c.a * saturate((sceneDepth - i.uv1.z) * i.uv1.w);
#endif
#endif
#if defined(FOGCOLOR)
    c.rgb = lerp(c.rgb, fog_color.rgb, i.worldPos.w);
#endif
#if defined(TEXSIZE) && !defined(VERTEX)
    float2 cell = floor(i.uv1.xy * texSize.zw);
    c = float4(frac((cell.x + cell.y) * 0.5) * 2.0, i.uv1.z, 0.5, 1.0);
#endif
#if defined(UNIFORM)
    c = uniformColor;
#endif
#if defined(WHITE)
    c = float4(1.0, 1.0, 1.0, i.colour.a);
#endif
    return c;
}
