/*
 * Brightens the picture inside light volumes by drawing each one as several nested slices. The
 * slice functions work out count, matrix and colour from the light and a slice index.
 * QoVolumeLightDrawSlices feeds these to the device: each slice's mesh first marks pixels in the
 * stencil, then is drawn again to light the marked ones. QoViewVolumeLightPass clears the stencil
 * before the lights and puts the view's camera back afterwards, because each drawn light replaces
 * it.
 */
#include "davade/qo3d/qovolumelight.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoinit.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopoststate.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qomath/qomtx.h"
#include "platform/gfx/device.h"
#include "shaders/rndrbuiltin.h"
#include "shaders/utilpasses.h"

#include <cmath>
#include <cstring>

constinit float QoVolumeLightFade = 1.0f;

namespace {

namespace gfx = plat::gfx;
namespace rs = plat::gfx::rs;

// 65536 / 360, the 16-bit angle units in one degree.
constexpr float kVolumeLightAngleUnits = 182.04445f;
constexpr float kVolumeLightInner = 0.6f;
constexpr float kVolumeLightColourScale = 0.5f;
// These two masks split the stencil byte: the low seven bits hold a light's value, the top bit the
// mark of the slice being drawn.
constexpr uint32_t kVolumeLightReadMask = 127;
constexpr uint32_t kVolumeLightMarkBit = 128;
// The slice matrix's rows: the volume program transforms the unit mesh by
// them (the mesh's point as a column).
constexpr uint32_t kVolumeLightSliceRegister = 18;

// The tangent of half an angle in degrees, taken as a 16-bit angle.
float VolumeLightHalfTan(float degrees) {
    // A 90 degree opening gives 45 * 182.04445, cut to 8192 units, which is an eighth of a turn
    // and has a tangent of 1. The mask wraps negative angles into 0 to 65535.
    const int32_t units = int32_t(degrees * 0.5f * kVolumeLightAngleUnits) & 0xFFFF;
    const float radians = float(units) * (6.28318530718f / 65536.0f);
    const float c = std::cos(radians);
    return c != 0.0f ? std::sin(radians) / c : 0.0f;
}

// The level test here must agree with the one that picks the colour's register in
// QoVolumeLightDrawSlices, since the two pixel programs are given their colour in different
// registers.
QoShaderPair* VolumeLightShader() {
    using namespace qo_builtin;
    if (QoShaderLevel >= 6)
        return QoShaderPairFromCode(utilVolumeVertex3, sizeof utilVolumeVertex3, builtinP23,
                                    sizeof builtinP23);
    return QoShaderPairFromCode(utilVolumeVertex, sizeof utilVolumeVertex, utilColourPixel,
                                sizeof utilColourPixel);
}

// The preset goes first, so the reference and masks given here have the last word over it.
void VolumeLightStencil(int32_t preset, uint32_t reference, uint32_t read, uint32_t write) {
    QoRndrSetStencilMode(preset);
    QoD3DSetRenderState(rs::kStencilRef, reference);
    QoD3DSetRenderState(rs::kStencilMask, read);
    QoD3DSetRenderState(rs::kStencilWriteMask, write);
}

void VolumeLightMesh(const QoVolumeLight* light) {
    if (light->kind == kQoVolumeLightBox)
        QoRndrDrawUnitBox(0);
    else
        QoRndrDrawUnitCone(0);
}

}  // namespace

int32_t QoVolumeLightSliceCount(const QoVolumeLight* light, int32_t quality) {
    if (!light || (light->kind != kQoVolumeLightBox && light->kind != kQoVolumeLightCone))
        return 0;
    // Tested before the depth, so at low quality even a box without depth gets its one slice.
    if (quality < 1)
        return 1;
    if (light->kind == kQoVolumeLightCone)
        return kQoVolumeConeSlices;
    // The negated comparison below also turns a span that is not a number into 0 slices.
    const float span = (light->farDistance - light->nearDistance) / kQoVolumeSliceSpacing;
    // A volume of no depth (or a reversed one) draws nothing; the spacing's
    // rounding must not lose a slice that fits exactly.
    if (!(span > 0.0f))
        return 0;
    // A computed span of 3.99998 still counts as 4 slices; a depth of 0.5 gives 10, cut to 7.
    const int32_t n = int32_t(std::floor(span + 1e-4f));
    return n < kQoVolumeBoxSlicesMax ? n : kQoVolumeBoxSlicesMax;
}

void QoVolumeConeRadii(const QoVolumeLight* light, float* outer, float* inner) {
    // A null light gives radii of 0. For an opening of 90 and a far distance of 10 the outer
    // radius is 10 and the inner, from a half angle of 27 degrees, about 5.1.
    const float far = light ? light->farDistance : 0.0f;
    const float angle = light ? light->coneAngle : 0.0f;
    if (outer)
        *outer = VolumeLightHalfTan(angle) * far;
    if (inner)
        *inner = VolumeLightHalfTan(kVolumeLightInner * angle) * far;
}

void QoVolumeSliceMatrix(const QoVolumeLight* light, int32_t i, int32_t n, QoMtx* out) {
    *out = QoMtx{};
    // Runs from 0 on the first slice to 1 on the last; a single slice takes 0, which avoids
    // dividing by n - 1 = 0.
    const float t = n > 1 ? float(i) / float(n - 1) : 0.0f;
    if (light->kind == kQoVolumeLightBox) {
        const float s = n == 1
                            ? light->farDistance
                            : light->nearDistance + t * (light->farDistance - light->nearDistance);
        for (int32_t k = 0; k < 3; ++k) {
            out->m[k][k] = s;
            out->m[k][3] = light->boxColumn[k];
        }
        out->m[3][3] = 1.0f;
        return;
    }
    float outer = 0.0f, inner = 0.0f;
    QoVolumeConeRadii(light, &outer, &inner);
    const float r = n == 1 ? outer : inner + t * (outer - inner);
    // Scaling the columns applies the scale to the mesh before the placement, so the fourth
    // column, the position, stays as it is.
    const float scale[4] = {r, r, light->farDistance, 1.0f};
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t col = 0; col < 4; ++col)
            out->m[row][col] = light->placement.m[row][col] * scale[col];
}

void QoVolumeSliceColour(const QoVolumeLight* light, int32_t i, int32_t n, int32_t quality,
                         float fade, float out[4]) {
    // Falls evenly without reaching 0: four slices get 1, 0.75, 0.5 and 0.25.
    const float step = n > 0 ? 1.0f - float(i) / float(n) : 1.0f;
    if (fade == 1.0f) {
        for (int32_t c = 0; c < 3; ++c)
            out[c] = light->colour[c] * light->intensity * step * kVolumeLightColourScale;
    } else {
        // At quality 0 the draw uses one slice, so step is 1 and v comes to 1 whatever the fade.
        const float v = quality >= 1 ? step * (1.0f - fade) : fade + step * (1.0f - fade);
        for (int32_t c = 0; c < 3; ++c)
            out[c] = light->intensity * kVolumeLightColourScale * v;
    }
    out[3] = 1.0f;
}

void QoVolumeLightDrawSlices(const QoVolumeLight* light, int32_t slot) {
    if (!light || slot < 0 || slot >= int32_t(kVolumeLightReadMask))
        return;
    // Read once, so that slice count, blending and colour agree for the whole light.
    const int32_t quality = g_pcSettings.dynamicLightQuality;
    const int32_t n = QoVolumeLightSliceCount(light, quality);
    if (n <= 0)
        return;
    // Slot 0 must not use 0, the cleared value. Slot 126 gives 127, the largest value that leaves
    // the mark bit free.
    const uint32_t reference = uint32_t(slot) + 1;
    const bool twoSided = (QoDeviceRecord.caps.stencilCaps & gfx::kStencilCapsTwoSided) != 0;
    QoShaderPair* shader = VolumeLightShader();
    QoRndrSetViewProj(&light->view, &light->projection);
    // The volume program reads the product at c0, as the fixed programs do.
    QoMtx viewProj, transposed;
    QoMtxMulD3DX(&viewProj, &light->view, &light->projection);
    // The product is built for row vectors, so it is transposed for the program; the slice matrix
    // is already laid out for column points and goes up unchanged.
    QoMtxTranspose(&transposed, &viewProj);
    QoRndrSetVSConstants(0, &transposed.m[0][0], 16);
    for (int32_t i = 0; i < n; ++i) {
        QoMtx m;
        QoVolumeSliceMatrix(light, i, n, &m);
        QoRndrSetVSConstants(kVolumeLightSliceRegister, &m.m[0][0], 16);

        // Set again for every slice, because the lit draw of the slice before has changed the
        // colour writes and the stencil.
        QoRndrSetColourWrite(1);
        QoRndrSetPassMode(2);
        QoShaderPairBind(shader);
        if (twoSided) {
            VolumeLightStencil(3, reference, kVolumeLightReadMask, kVolumeLightMarkBit);
            VolumeLightMesh(light);
        } else {
            VolumeLightStencil(4, reference, kVolumeLightReadMask, kVolumeLightMarkBit);
            VolumeLightMesh(light);
            VolumeLightStencil(5, reference, kVolumeLightReadMask, kVolumeLightMarkBit);
            VolumeLightMesh(light);
        }

        QoD3DSetRenderState(rs::kColourWriteEnable, 7);
        // The reference is at most 127, so writing it through all eight bits also clears the mark,
        // and the next slice does not inherit it.
        VolumeLightStencil(6, reference, kVolumeLightMarkBit, 255);
        QoD3DSetRenderState(rs::kAlphaBlendEnable, 1);
        QoD3DSetRenderState(rs::kBlendOp, gfx::kBlendOpAdd);
        // The quality 0 factors sum to 2 * source * destination, so a source of 0.5 leaves the
        // picture unchanged; kVolumeLightColourScale turns a colour and intensity of 1 into just
        // that.
        QoD3DSetRenderState(rs::kSrcBlend, quality >= 1 ? gfx::kBlendOne : gfx::kBlendDestColour);
        QoD3DSetRenderState(rs::kDestBlend, quality >= 1 ? gfx::kBlendOne : gfx::kBlendSrcColour);

        float colour[4];
        QoVolumeSliceColour(light, i, n, quality, QoVolumeLightFade, colour);
        QoRndrSetPSConstants(QoShaderLevel >= 6 ? 133 : 0, colour, 4);
        QoShaderPairBind(shader);
        VolumeLightMesh(light);
    }
    QoD3DSetRenderState(rs::kBlendOp, gfx::kBlendOpAdd);
    QoRndrSetStencilMode(0);
    // The later passes of the view expect what the scene left: no blending,
    // every channel written.
    QoD3DSetRenderState(rs::kAlphaBlendEnable, 0);
    QoRndrSetColourWrite(0);
}

void QoViewVolumeLightPass(const QoEngineView* view) {
    if (!view || view->volumeLightCount <= 0)
        return;
    QoRenderTraceAdd(kQoRopVolumeLights, QoRenderViewIndex, view->volumeLightCount);
    // One clear serves all the lights, as each slot writes a value of its own.
    QoRndrClear(kQoClearStencil, 0, 1.0f, nullptr, 0);
    const int32_t count =
        view->volumeLightCount < kQoViewVolumeLights ? view->volumeLightCount : kQoViewVolumeLights;
    // A null entry is skipped by the draw but still uses up its slot number.
    for (int32_t i = 0; i < count; ++i)
        QoVolumeLightDrawSlices(view->volumeLights[i], i);
    QoMtx v, p;
    std::memcpy(&v, view->viewMatrix, sizeof v);
    std::memcpy(&p, view->projectionMatrix, sizeof p);
    QoRndrSetViewProj(&v, &p);
}

void QoVolumeLightResetForTests() { QoVolumeLightFade = 1.0f; }
