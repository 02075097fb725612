// What the deferred filter's mask and light programs share: the full-screen
// and light-volume vertex programs and the pixel's place on the screen and in
// view space.
//
// Both vertex programs hand the pixel programs the clip position, the
// projection parameters that make the scene depth linear (z = p / (1 - d q):
// p the near distance, x of vs_projection_params, q = (far - near) / far, its
// w), vs_inverse_projection_xy (the view ray through the pixel is (x, y of
// the divided clip position times its x and y plus its z and w, 1)) and the
// viewport's scale and bias on the target. The pixel programs divide the clip
// position themselves, so that a volume's pixels get the same screen place
// and ray as the full-screen quad's.

uniform float4x4 viewProj : register(c0);
uniform float4 vs_projection_params : register(c10);
uniform float4 vs_screenSize : register(c17);  // width, height, 1 / width, 1 / height
uniform float4x4 world : register(c39);
uniform float4 vs_inverse_projection_xy : register(c54);
uniform float4 vs_viewportScaleBias : register(c57);

struct DeferredFullScreenIn
{
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
};

struct DeferredPixelIn
{
    float4 position : POSITION;
    float4 clip : TEXCOORD0;
    float4 params : TEXCOORD1;     // p, q
    float4 inverse : TEXCOORD2;    // the inverse projection's x and y terms
    float4 scaleBias : TEXCOORD3;  // the viewport on the target
};

DeferredPixelIn deferredPixelInputs(float4 clip)
{
    DeferredPixelIn o;
    o.position = clip;
    o.clip = clip;
    o.params = float4(vs_projection_params.x, vs_projection_params.w, 0.0, 0.0);
    o.inverse = vs_inverse_projection_xy;
    o.scaleBias = vs_viewportScaleBias;
    return o;
}

DeferredPixelIn deferredMaskVertex(DeferredFullScreenIn v)
{
    return deferredPixelInputs(float4(v.position.xy, 0.0, 1.0));
}

// A light volume (the sphere of a point light, the frustum of a spot) placed
// by the world and view-projection matrices, moved by the half pixel the
// full-screen quad is moved by (the device's pixel-centre rule), so that a
// volume covers the pixels the quad would.
DeferredPixelIn deferredVolumeVertex(float3 position : POSITION)
{
    float4 h = mul(mul(float4(position, 1.0), world), viewProj);
    h.xy += float2(-vs_screenSize.z, vs_screenSize.w) * h.w;
    return deferredPixelInputs(h);
}

// The pixel's texture coordinate on the scene targets (v down, within the
// viewport) and its view ray (z = 1).
void deferredPixelPlace(DeferredPixelIn i, out float2 uv, out float3 ray)
{
    float2 ndc = i.clip.xy / i.clip.w;
    float2 t = float2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
    uv = t * i.scaleBias.xy + i.scaleBias.zw;
    ray = float3(ndc * i.inverse.xy + i.inverse.zw, 1.0);
}

// Three 8-bit channels, each rounded to its integer first.
float deferredUnpack(float4 c)
{
    float3 b = floor(c.rgb * 255.0 + 0.5);
    return b.r / 256.0 + b.g / 65536.0 + b.b / 16777216.0;
}

// The scene depth at the pixel made linear: packed in three channels, or a
// plain value in red where the scene keeps a depth texture.
float deferredLinearDepth(sampler2D depthTex, float2 uv, float4 params)
{
    float4 c = tex2D(depthTex, uv);
#if defined(_DEPTH_BOTH_ARG) || defined(_DEPTH_BOTH_FLOAT)
    float d = c.r;
#else
    float d = deferredUnpack(c);
#endif
    return params.x / (1.0 - d * params.y);
}
