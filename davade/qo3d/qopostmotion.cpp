// The motion vector filter (the frame's colour smeared along the per-pixel
// velocity over seven taps, its two textures taken from the named shader
// parameters) and the post motion blur (the scene layer drawn again in the
// motion-blur draw mode over a copy of the finished scene). Render thread,
// under the device lock.
#include "davade/qo3d/qopostfilter.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qopostblur.h"
#include "davade/qo3d/qopostcontrol.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostservices.h"
#include "davade/qo3d/qopoststate.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"
#include "platform/gfx/types.h"
#include "shaders/postfilter.h"

#include <cstring>

namespace {

// Entry i is looked up into handles[i], so this order has to agree with kQoMotionColour and
// kQoMotionVelocity, which index the handles.
constexpr const char* kPostMotionNames[4] = {"postEffect.outFramebuffer", "postEffect.colorBuffer",
                                             "postEffect.velocityBuffer", "postEffect.depthBuffer"};
constexpr uint32_t kPostMotionClamp = 2;   // the descriptor's clamp addressing
constexpr uint32_t kPostMotionLinear = 2;  // the descriptor's linear filter
constexpr int32_t kPostMotionConstants = 138;

// A negative index means that the handle holds no parameter.
void PostMotionRelease(QoPostParamHandle& h) {
    if (h.index >= 0)
        QoPostShaderParamRelease(&QoPostShaderParamTable, h.index);
}

// The texture's descriptor applied to the stage unless it is there already;
// then the texture bound.
void PostMotionBind(QoTexture* texture, uint32_t stage) {
    // The stage is tested first, so the records are not indexed past their end; a stage without a
    // record gets its states sent each time.
    const QoSamplerDesc desc{texture->samplerDesc[0], texture->samplerDesc[1]};
    if (stage >= kQoSamplerDescRecords || QoRndrSamplerDescs[stage].packed != desc.packed ||
        QoRndrSamplerDescs[stage].border != desc.border)
        QoRndrSetSamplerStates(stage, &desc);
    QoRndrSetTexture(texture, stage);
}

}  // namespace

// Fills eight registers of four floats: the spread first, then one offset per tap, the same in x
// and y. `base` is a divisor and has to be non-zero. With base 2, length 1 and exponent 1 the
// spread is 0.5, and the seven offsets run from about -0.179 to 0.25.
void QoMotionTapConstants(float base, float length, float exponent,
                          float out[4 * (1 + kQoMotionTaps)]) {
    const float spread = length / base;
    const float head[4] = {spread, 0.5f, 0.0f, 0.0f};
    std::memcpy(out, head, sizeof head);
    for (int32_t i = 0; i < kQoMotionTaps; ++i) {
        // Runs from 1/7 to 1 and does not start at 0, so the taps do not lie evenly about the
        // pixel: with exponent 1 the middle one is at 0.071 of the spread.
        const float t = float(i + 1) / float(kQoMotionTaps);
        const float h = (QoPowCached(t, exponent) - 0.5f) * spread;
        float* tap = out + 4 * (i + 1);
        tap[0] = tap[1] = h;
        tap[2] = tap[3] = 0.0f;
    }
}

QoMotionFilterGen::~QoMotionFilterGen() {
    for (int32_t i = 3; i >= 0; --i)
        PostMotionRelease(handles[i]);
}

void QoMotionFilterGen::CreateShaders() {
    for (int32_t i = 0; i < 4; ++i) {
        PostMotionRelease(handles[i]);
        handles[i].table = &QoPostShaderParamTable;
        handles[i].index = QoPostShaderParamLookup(&QoPostShaderParamTable, kPostMotionNames[i], 0);
    }
    shader = QoShaderPairFromCode(qo_builtin::motionVertex, sizeof qo_builtin::motionVertex,
                                  qo_builtin::motionPixel, sizeof qo_builtin::motionPixel);
}

void QoMotionFilterGen::ReleaseShaders() {
    for (QoPostParamHandle& h : handles)
        PostMotionRelease(h);
}

void QoMotionFilterGen::Render() {
    QoPostParamValue* colour =
        QoPostShaderParamRecord(&QoPostShaderParamTable, handles[kQoMotionColour].index);
    QoPostParamValue* velocity =
        QoPostShaderParamRecord(&QoPostShaderParamTable, handles[kQoMotionVelocity].index);
    // Both textures are needed; without them (or the pair) the frame stays.
    if (!colour || !velocity || !colour->object || !velocity->object || !shader)
        return;
    colour->inUse = 1;
    velocity->inUse = 1;
    // The records hold const textures, but the address and filter calls below change the texture's
    // own sampler descriptor.
    QoTexture* c = const_cast<QoTexture*>(colour->object);
    QoTexture* v = const_cast<QoTexture*>(velocity->object);
    QoShaderPairBind(shader);
    float constants[4 * (1 + kQoMotionTaps)];
    QoMotionTapConstants(shutterBase, shutterLength, tapExponent, constants);
    // The count is in floats: 32 of them fill registers 138 to 145.
    QoRndrSetPSConstants(kPostMotionConstants, constants, 4 * (1 + kQoMotionTaps));

    // The descriptor is changed before the bind, because PostMotionBind compares and sends what
    // the texture holds at that moment.
    QoTexSetAddressUV(c, kPostMotionClamp, kPostMotionClamp);
    QoTexSetFilters(c, kPostMotionLinear, kPostMotionLinear, kPostMotionLinear);
    PostMotionBind(c, 0);
    QoTexSetAddressUV(v, kPostMotionClamp, kPostMotionClamp);
    QoTexSetFilters(v, kPostMotionLinear, kPostMotionLinear, 0);
    PostMotionBind(v, 2);

    QoRndrSetPassMode(0);
    // After the draw the colour record is emptied, so the colour has to be supplied again for each
    // run; the velocity record keeps its texture.
    QoRndrDrawFullScreen();
    *colour = QoPostParamValue{};
}

void QoMotionFilter::SetMotion(const float* firstMatrix, const float* secondMatrix,
                               const float values[3]) {
    // Each argument may be null by itself and then leaves the stored values alone. The three
    // floats are what Render hands to QoMotionTapConstants as base, length and exponent.
    if (firstMatrix)
        std::memcpy(&first, firstMatrix, sizeof first);
    if (secondMatrix)
        std::memcpy(&second, secondMatrix, sizeof second);
    if (values) {
        shutterBase = values[0];
        shutterLength = values[1];
        tapExponent = values[2];
    }
}

// ---------------------------------------------------------------------------
// Post motion blur

void QoPostMotionBlurFilterGen::Render() {
    QoD3DDeviceManager& d = QoDeviceRecord;
    QoRndrMotionRecord& m = QoRndrMotion;
    // The index addresses the per-view matrices below, so one outside the slots falls back to slot
    // 0.
    const int32_t view =
        QoRenderViewIndex >= 0 && QoRenderViewIndex < kQoMotionViewSlots ? QoRenderViewIndex : 0;
    QoPushRenderPhase(kQoPostMotionBlurPhase);
    QoRndrSetPassMode(0);
    // Kept for the end of the method, since the layer is drawn in another mode.
    const int32_t mode = QoRndrDrawMode;
    const int32_t state = QoRndrPassKind;
    m.blurMatrix = blurMatrix;
    // Half of each scale goes to the motion record and to the global factors alike: a scaleX of 1
    // stores 0.5 in both.
    m.blurParams[0] = QoPostMotionBlurFactors[0] = scaleX * 0.5f;
    m.blurParams[1] = QoPostMotionBlurFactors[1] = scaleY * 0.5f;
    m.blurParams[2] = m.blurParams[3] = 0.0f;
    m.viewSlot = view;
    // Fetched before the swap, so it goes on naming the finished scene that is read below.
    QoTexture* scene = d.sceneTargets[0];
    m.blurSource = scene;
    // A target cannot be read and drawn into at once, so drawing moves to the other scene target.
    // When the output is the back buffer the two are apart already.
    if (state != kQoTargetBackBuffer)
        QoRndrSwapSceneTargets();

    QoRndrSetTargetState(state);
    // Lays the finished scene down first; the layer is then drawn over it.
    QoPostCopyFullScreen(scene, plat::gfx::kFilterPoint);
    // Every view's scene is drawn from its scene slot.
    QoRndrDrawState.material = nullptr;
    QoDrawLayerInMode(int8_t(kQoViewSlotScene), kQoPassVelocity);

    QoRndrSetPassMode(0);
    QoPopRenderPhase();
    // Written after the layer is drawn, so until here the slot holds the matrices of this view's
    // previous run. The second product reads the first, so their order matters.
    QoMtxMulD3DX(&m.prevView[view], &blurMatrix, &QoRndrView.view);
    QoMtxMulD3DX(&m.prevViewProj[view], &m.prevView[view], &QoRndrView.projection);
    QoRndrDrawMode = mode;
}
