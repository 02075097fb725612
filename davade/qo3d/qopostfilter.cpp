/*
 * Builds the shader pairs of most post-processing filters, and creates and destroys the filter
 * objects. A creation routine places a filter in an allocator block with its shader fields null;
 * CreateShaders then fills them from the program arrays, choosing by QoShaderSetup, the shader
 * level and the settings. A branch that fits no program leaves its fields untouched, so a pair
 * still null tells the passes to skip that step. The choice is made when CreateShaders runs: a
 * later change of those inputs has no effect until it is called again.
 */
#include "davade/qo3d/qopostfilter.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoinit.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/shaderBuilder/qoshaderbuilder.h"
#include "shaders/postfilter.h"

#include <new>

constinit uint8_t QoSSAOPrepared = 0;

namespace {

using namespace qo_builtin;

// The lengths come from sizeof, so both arguments must be arrays; a pointer would pass its own
// size instead of the program's.
#define POST_FILTER_PAIR(vertex, pixel) \
    QoShaderPairFromCode(vertex, sizeof vertex, pixel, sizeof pixel)

// The values index PostFilterDeferredProgram::pixel, so their order must match the initialisers in
// POST_FILTER_VARIANTS.
enum PostFilterDepthVariant { kPostFilterArg, kPostFilterFloat, kPostFilterNone, kPostFilterRgb };

struct PostFilterCode {
    const unsigned char* code;
    size_t size;
};
#define POST_FILTER_CODE(array) \
    PostFilterCode { array, sizeof array }
#define POST_FILTER_VARIANTS(name)                                      \
    {                                                                   \
        POST_FILTER_CODE(name##_Arg), POST_FILTER_CODE(name##_Float),   \
            POST_FILTER_CODE(name##_None), POST_FILTER_CODE(name##_Rgb) \
    }

// The deferred set's pixel programs in the order of the filter's fields:
// masks, shadowed pairs (first and second of each case), unshadowed pairs.
struct PostFilterDeferredProgram {
    bool lightVolume;  // the light-volume vertex program, else the full-screen one
    PostFilterCode pixel[4];
};

// Indexed by the kQoDeferredMask* values, so the rows must keep that order. Rows 0 to 4 (parallel,
// Lispsm, cascade) cover the full screen; from row 5, kQoDeferredMaskPointCube, the point and spot
// cases are drawn through the light volume.
const PostFilterDeferredProgram kPostFilterMasks[kQoDeferredMaskCount] = {
    {false, POST_FILTER_VARIANTS(deferredMask0)}, {false, POST_FILTER_VARIANTS(deferredMask1)},
    {false, POST_FILTER_VARIANTS(deferredMask2)}, {false, POST_FILTER_VARIANTS(deferredMask3)},
    {false, POST_FILTER_VARIANTS(deferredMask4)}, {true, POST_FILTER_VARIANTS(deferredMask5)},
    {true, POST_FILTER_VARIANTS(deferredMask6)},  {true, POST_FILTER_VARIANTS(deferredMask7)},
    {true, POST_FILTER_VARIANTS(deferredMask8)},  {true, POST_FILTER_VARIANTS(deferredMask9)},
};

// The light pass's programs by type (directional, point, spot) without and
// with the shadow inputs.
const PostFilterDeferredProgram kPostFilterLightPass[3][2] = {
    {{false, POST_FILTER_VARIANTS(deferredLight0)}, {false, POST_FILTER_VARIANTS(deferredShadow0)}},
    {{true, POST_FILTER_VARIANTS(deferredLight1)},
     {true, POST_FILTER_VARIANTS(deferredPointShadow3)}},
    {{true, POST_FILTER_VARIANTS(deferredSpot)}, {true, POST_FILTER_VARIANTS(deferredSpotShadow)}},
};

QoShaderPair* PostFilterDeferredPair(const PostFilterDeferredProgram& p, int32_t variant) {
    const PostFilterCode& pixel = p.pixel[variant];
    if (!pixel.code)
        return nullptr;
    if (p.lightVolume)
        return QoShaderPairFromCode(deferredLightVolumeVertex, sizeof deferredLightVolumeVertex,
                                    pixel.code, pixel.size);
    return QoShaderPairFromCode(deferredFullScreenVertex, sizeof deferredFullScreenVertex,
                                pixel.code, pixel.size);
}

// The deferred set's depth variant from the depth texture (D), the packed-
// depth byte (P) and the float-depth byte (Q); -1 when none fits. This
// device keeps shadow maps in colour targets and has no four-sample fetch,
// so without a depth texture the colour-target set serves.
int32_t PostFilterDeferredVariant() {
    const bool d = QoShaderSetup.separateDepthTexture != 0;
    const bool p = QoShaderSetup.depthPackedRgb != 0;
    const bool q = QoShaderSetup.depthFloat != 0;
    if (d && !p)
        return q ? kPostFilterFloat : kPostFilterArg;
    if (!d && !q)
        return kPostFilterRgb;
    // Two cases get here: a depth texture with packed depth, or float depth without a depth
    // texture. For example D = 1, P = 1, Q = 0 fails both tests above and gives kPostFilterRgb
    // with the vendor switch off, -1 with it on.
    if (!g_pcSettings.AllowVendorExtensions)
        return kPostFilterRgb;
    return -1;
}

}  // namespace

void QoDeferredFilter::CreateShaders() {
    ClearFrameData();
    // These two share a pixel program and do not depend on the depth variant, so they are built
    // before the test that may return early.
    composite = POST_FILTER_PAIR(deferredFullScreenVertex, deferredLuminancePixel);
    volume = POST_FILTER_PAIR(deferredLightVolumeVertex, deferredLuminancePixel);
    const int32_t variant = PostFilterDeferredVariant();
    if (variant < 0)
        return;  // no mask shaders: such lights draw nothing
    for (int32_t i = 0; i < kQoDeferredMaskCount; ++i)
        masks[i] = PostFilterDeferredPair(kPostFilterMasks[i], variant);
    // i is the light type (directional, point, spot) and j is 1 for the program with shadow
    // inputs, as in kPostFilterLightPass.
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 2; ++j)
            lightShaders[i][j] = PostFilterDeferredPair(kPostFilterLightPass[i][j], variant);
}

void QoMotionAccumFilter::CreateShaders() {
    shader = POST_FILTER_PAIR(motionAccumVertex, motionAccumPixel);
}

void QoSpeedBlurFilter::CreateShaders() {
    // The pair and constantBase must change together: the base is the vertex register where this
    // pair expects its two constants.
    if (QoShaderLevel >= 3) {
        shader = POST_FILTER_PAIR(speedBlurVertex, speedBlurPixel);
        constantBase = 128;
    } else {
        shader = POST_FILTER_PAIR(speedBlurVertexLow, speedBlurPixelLow);
        constantBase = 0;
    }
}

void QoRingEffectFilter::CreateShaders() {
    if (QoShaderLevel < 6)
        return;
    // Both composites use the same vertex program; the pixel program decides whether one or two
    // smear pairs are read.
    smearShader = POST_FILTER_PAIR(ringVertex0, ringPixel0);
    composite3 = POST_FILTER_PAIR(ringVertex1, ringPixel1);
    composite4 = POST_FILTER_PAIR(ringVertex1, ringPixel2);
}

void QoSSAOFilter::CreateShaders() {
    // Tested before depthPrep is assigned below: once a pair exists, a rebuild keeps the prepared
    // flag.
    if (!depthPrep)
        QoSSAOPrepared = 0;
    if (g_pcSettings.UseHires) {
        const bool floatDepth = QoShaderSetup.depthFloat != 0;
        if (QoShaderSetup.separateDepthTexture) {
            if (!floatDepth) {
                occlusion = POST_FILTER_PAIR(ssaoVertex, ssaoPixel_Arg);
                depthPrep = POST_FILTER_PAIR(ssaoDepthVertex, ssaoDepthPixel_Arg);
            } else {
                occlusion = POST_FILTER_PAIR(ssaoVertex, ssaoPixel_Float);
                depthPrep = POST_FILTER_PAIR(ssaoDepthVertex, ssaoDepthPixel_Float);
            }
        } else if (!(g_pcSettings.AllowVendorExtensions && floatDepth)) {
            // Without a depth texture the packed programs serve, unless vendor extensions and
            // float depth are both on; then neither pair is built here.
            occlusion = POST_FILTER_PAIR(ssaoVertex, ssaoPixel_Packed);
            depthPrep = POST_FILTER_PAIR(ssaoDepthVertex, ssaoDepthPixel_Packed);
        }
    }
    normals = POST_FILTER_PAIR(ssaoDepthVertex, ssaoNormalsPixel);
    // Catches both a configuration with no program and a pair that could not be made. The setting
    // is only ever cleared here, so a later successful build does not turn it back on.
    if (!occlusion)
        g_pcSettings.ssaoAvailable = 0;
}

void QoEdgeAAFilter::CreateShaders() { shader = POST_FILTER_PAIR(edgeAAVertex, edgeAAPixel); }

void QoLensFilter::CreateShaders() {
    // The pairs differ only in the vertex program; the sign of the strength picks one, 0 counting
    // as positive.
    positive = POST_FILTER_PAIR(lensVertex0, lensPixel);
    negative = POST_FILTER_PAIR(lensVertex1, lensPixel);
}

// ---------------------------------------------------------------------------
// The main and the motion filter

void QoMainFilter::SetSamplerClamp(uint32_t sampler) {
    QoD3DSetSamplerState(sampler, plat::gfx::ss::kAddressU, plat::gfx::kAddressClamp);
    QoD3DSetSamplerState(sampler, plat::gfx::ss::kAddressV, plat::gfx::kAddressClamp);
    QoD3DSetSamplerState(sampler, plat::gfx::ss::kAddressW, plat::gfx::kAddressClamp);
    QoRndrSetTexture(targetTexture, sampler);
}

// Address W is not set, so a sampler that went through SetSamplerClamp keeps its clamped W.
void QoMainFilter::SetSamplerWrap(uint32_t sampler) {
    QoD3DSetSamplerState(sampler, plat::gfx::ss::kAddressU, plat::gfx::kAddressWrap);
    QoD3DSetSamplerState(sampler, plat::gfx::ss::kAddressV, plat::gfx::kAddressWrap);
    QoRndrSetTexture(noiseTexture, sampler);
}

// The virtual destructor runs the concrete filter's clean-up, then a root is constructed in the
// same storage. Later virtual calls through the returned pointer reach the root's empty
// operations, and enabled is 0 again. The object must no longer be used as its former type.
QoPostFilterGen* QoPostFilterGen::Destroy(uint32_t) {
    this->~QoPostFilterGen();
    return new (this) QoPostFilterGen();
}

namespace {

// A null allocator and a full one both end in null, so callers need a single check.
template <class Filter>
Filter* PostFilterNew(const QoAllocator* allocator) {
    // Alignment 16 is required by filters with matrix members, such as QoMotionFilterGen with its
    // alignas(16) field.
    void* block = allocator ? QoMemArenaAlloc(allocator, uint32_t(sizeof(Filter)), 16) : nullptr;
    return block ? new (block) Filter() : nullptr;
}

}  // namespace

QoMainFilter* QoMainFilterNew(const QoAllocator* a) { return PostFilterNew<QoMainFilter>(a); }
QoDeferredFilter* QoDeferredFilterNew(const QoAllocator* a) {
    return PostFilterNew<QoDeferredFilter>(a);
}
QoMotionFilter* QoMotionFilterNew(const QoAllocator* a) { return PostFilterNew<QoMotionFilter>(a); }
QoMotionAccumFilter* QoMotionAccumFilterNew(const QoAllocator* a) {
    return PostFilterNew<QoMotionAccumFilter>(a);
}
QoSpeedBlurFilter* QoSpeedBlurFilterNew(const QoAllocator* a) {
    return PostFilterNew<QoSpeedBlurFilter>(a);
}
QoPostMotionBlurFilter* QoPostMotionBlurFilterNew(const QoAllocator* a) {
    return PostFilterNew<QoPostMotionBlurFilter>(a);
}
QoSSAOFilter* QoSSAOFilterNew(const QoAllocator* a) { return PostFilterNew<QoSSAOFilter>(a); }
QoEdgeAAFilter* QoEdgeAAFilterNew(const QoAllocator* a) { return PostFilterNew<QoEdgeAAFilter>(a); }
QoRingEffectFilter* QoRingEffectFilterNew(const QoAllocator* a) {
    return PostFilterNew<QoRingEffectFilter>(a);
}
QoLensFilter* QoLensFilterNew(const QoAllocator* a) { return PostFilterNew<QoLensFilter>(a); }

// Accepts a null filter. With a null allocator the filter is destroyed but its block stays, so the
// allocator passed must be the one that supplied the block.
void QoPostFilterDelete(QoPostFilterGen* filter, const QoAllocator* allocator) {
    if (!filter)
        return;
    // Must precede the free, because the destructor still reads the object; being virtual, it runs
    // the concrete filter's version through the root pointer.
    filter->~QoPostFilterGen();
    if (allocator)
        QoMemArenaFree(filter, allocator);
}

// The noise texture is only forgotten here, not released. The speed-blur values are, in order, the
// x/y scale, the depth scale and the clamp.
void QoPostFilterResetForTests() {
    QoSSAOPrepared = 0;
    QoSpeedBlurSettings = {0.01f, -0.024f, 0.02f};
    QoSSAONoiseTexture = nullptr;
}

#undef POST_FILTER_PAIR
#undef POST_FILTER_CODE
#undef POST_FILTER_VARIANTS
