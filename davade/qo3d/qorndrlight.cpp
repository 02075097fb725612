/*
 * Turns a dynamic light, as seen by one view, into a render-light record placed in the caller's
 * buffer. QoRndrLightBuild rejects lights that need no record, and passes point lights with shadow
 * method 2 to QoRndrLightBuildPointSplit, which makes spot sub-records from their shadow views.
 * Later steps read what earlier ones wrote: common fields first, then light matrices, forward
 * constants, shadow views and finally shadow constants. QoLightSetShaderConsts uploads the shadow
 * constants, with register counts that must agree with the layout QoRndrLightBuildConstants
 * writes. Records are not freed here; they last as long as the buffer.
 */
#include "davade/qo3d/qorndrlight.h"

#include "davade/pc/pcsettings.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"

#include <cmath>
#include <cstring>

// While nonzero, lights still get their records, but no shadow views are attached and no split
// sub-lights are made.
constinit uint8_t QoRndrShadowsSuppressed = 0;
constinit uint8_t QoRndrLightsOff = 0;

namespace {

// Start depth given to an absent slice. Paired with an end of 0 it makes a range that no depth can
// fall in.
constexpr float kRndrLightMissingStart = 10000.0f;
constexpr float kRndrLightGuard = 1025.0f / 1024.0f;
constexpr float kRndrLightGuardInv = 1024.0f / 1025.0f;
constexpr float kRndrLightDegrees = 57.29578f;
// This is 65536 / 360, so 90 degrees is 16384 units.
constexpr float kRndrLightAngleUnits = 182.04445f;  // 16-bit angle units per degree

// Only an exact zero is caught; a tiny value still gives a huge inverse.
float RndrLightSafeInv(float v) { return v != 0.0f ? 1.0f / v : 0.0f; }

// A matrix's four rows into four registers.
void RndrLightRows(QoVec4* out, const QoMtx& m) {
    for (int r = 0; r < 4; ++r)
        out[r] = {m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]};
}

// From the view space of player view v to shadow view s's clip space.
QoMtx RndrLightViewToShadow(const QoDynamicLight* light, int32_t v, const QoShadowView* s) {
    // Inverting the camera's view matrix leads from view space back to world space, and the shadow
    // view's own matrix goes on from there to its clip space. The result holds only for the camera
    // copy of view v.
    QoMtx inv;
    QoMtxInv(&inv, &light->viewMtxCopy[v]);
    QoMtx out;
    QoMtxMulFull(&out, &inv, &s->viewProj);
    return out;
}

// Slice i's per-axis scale and offset against slice 0: slice i's clip
// position = slice 0's x scale + offset, axis by axis (the slices share the
// light's orientation and differ in their orthographic extents).
void RndrLightSliceFit(const QoMtx& m0, const QoMtx& mi, float scale[3], float offset[3]) {
    for (int a = 0; a < 3; ++a) {
        const float d = m0.m[a][a];
        // Both matrices rotate alike, so one diagonal element per axis is enough to find the
        // ratio. With 0.1 and a translation of 0.5 in slice 0, and 0.05 and 0.1 in slice i, the
        // scale is 0.5 and the offset 0.1 - 0.5 * 0.5 = -0.15.
        scale[a] = d != 0.0f ? mi.m[a][a] / d : 1.0f;
        offset[a] = mi.m[3][a] - m0.m[3][a] * scale[a];
    }
}

// A view of -1 stands for the current view. Callers still have to range-check the result.
int32_t RndrLightView(int32_t view) { return view == -1 ? QoViewCurrentIndex : view; }

void* RndrLightTake(uintptr_t* cursor, uintptr_t end) {
    if (!cursor)
        return nullptr;
    // Rounds up to a multiple of 16, so 100 becomes 112. The first test below catches an address
    // that wrapped round, and the second keeps end - at from going below zero. The cursor moves
    // only when the record fits.
    const uintptr_t at = (*cursor + 15) & ~uintptr_t(15);
    if (at < *cursor || end < at || end - at < sizeof(QoRndrLight))
        return nullptr;  // does not fit: the record is not made
    *cursor = at + sizeof(QoRndrLight);
    auto* r = reinterpret_cast<QoRndrLight*>(at);
    // Callers rely on the zeroing: counts start at 0, pointers at null, and flags they do not set
    // are off.
    std::memset(static_cast<void*>(r), 0, sizeof(QoRndrLight));
    return r;
}

// The fields a point record and its sub-lights share.
void RndrLightCommon(QoRndrLight* r, const QoDynamicLight* l, int32_t v) {
    // Callers that need another notShadowMode3 or lightProj must set it after this call, because
    // both are written here.
    r->projection = l->shadowMethod;
    r->variant = l->orientMode;
    r->position = l->position;
    QoVecMtxTransform(&r->viewPosition, &l->position, &l->viewMtxCopy[v]);
    // The direction is only rotated, since the camera's translation must not affect it.
    QoVecMtxRotate(&r->viewDirection, &l->direction, &l->viewMtxCopy[v]);
    r->innerRadius = l->innerRadius;
    r->volumeFar = l->range;
    r->lightWords[0] = l->diffuse[0];
    r->lightWords[1] = l->diffuse[1];
    r->lightWords[2] = l->diffuse[2];
    r->lightWords[3] = l->ambientIntensity;
    // QoRndrLightFillForward reads these words by index: 0 to 2 diffuse, 3 ambient, 4 intensity, 5
    // specular.
    r->lightWords[4] = l->intensity;
    r->lightWords[5] = l->specularIntensity;
    r->notShadowMode3 = l->shadowKind != 3;
    r->lightView = l->viewMtxCopy[v];
    r->lightProj = l->projMtxCopy[v];
    r->lightingSetByte = l->flagBytes[0];
    r->lightingSetWord = l->overrideWord;
}

// The screen rectangle of a point record (texture space, clamped), the whole
// screen when the light centre is not in front of the camera.
void RndrLightScreenRect(QoRndrLight* r, const QoDynamicLight* l) {
    // QoCameraCurrent must be set here; this rectangle does not use the light's per-view matrix
    // copies.
    const QoCamera* cam = QoCameraCurrent;
    QoVec4 h{};
    QoVecMtxTransform4(&h, &l->position, &cam->viewProj);
    float* rect = r->screenRect;
    // Written as a negated test so that a w that is not a number also takes the whole screen.
    if (!(h.w > cam->nearclip)) {
        rect[0] = rect[1] = 0.0f;
        rect[2] = rect[3] = 1.0f;
        return;
    }
    const float u = h.x / h.w * 0.5f + 0.5f;
    // Clip space points up and texture space down, hence the subtraction.
    const float vv = 0.5f - h.y / h.w * 0.5f;
    // The field of view is in radians and is converted through degrees to 16-bit angle units: a
    // quarter turn of about 1.5708 gives a half angle of about 8192 units.
    const int32_t half = int32_t(cam->fov * 0.5f * kRndrLightDegrees * kRndrLightAngleUnits);
    const float c = QoCosAng(half);
    const float t = c != 0.0f ? QoSinAng(half) / c : 0.0f;
    // The range over the frustum's half height at the light's depth, halved for texture space. A
    // range of 10 at w = 50 with a tangent of 1 gives 0.1.
    const float ry = t != 0.0f ? l->range / (h.w * t) * 0.5f : 1.0f;
    const float rx = cam->aspect != 0.0f ? ry * cam->aspect : ry;
    rect[0] = std::fmax(u - rx, 0.0f);
    rect[1] = std::fmax(vv - ry, 0.0f);
    rect[2] = std::fmin(u + rx, 1.0f);
    rect[3] = std::fmin(vv + ry, 1.0f);
}

// True when some corner of the view's frustum may be seen by the camera.
bool RndrLightViewSeen(const QoShadowView* s, float* angle, float* nearDist, float* aspect,
                       float farDist) {
    const QoMtx& p = s->proj;
    // The frustum's shape is recovered from its projection. A y scale of 1 gives a full angle of
    // 90 degrees, the ratio of the y and x scales gives the aspect, and the near distance is where
    // the projected depth becomes 0. The caller stores all three in the sub-light's volume fields.
    const float ys = p.m[1][1];
    *angle = ys != 0.0f ? 2.0f * std::atan(1.0f / ys) * kRndrLightDegrees : 90.0f;
    *aspect = p.m[0][0] != 0.0f ? ys / p.m[0][0] : 1.0f;
    *nearDist = p.m[2][2] != 0.0f ? -p.m[3][2] / p.m[2][2] : 0.1f;
    const float ty = ys != 0.0f ? 1.0f / ys : 1.0f;
    const float tx = ty * *aspect;
    QoMtx inv;
    QoMtxInv(&inv, &s->view);
    for (int i = 0; i < 8; ++i) {
        // Bits 0 and 1 of i choose the side in x and y, and the first four corners lie on the near
        // plane. Half extents grow with depth, so a tangent of 1 at depth 10 gives 10.
        const float z = i < 4 ? *nearDist : farDist;
        const QoVec local{(i & 1 ? tx : -tx) * z, (i & 2 ? ty : -ty) * z, z};
        QoVec world;
        QoVecMtxTransform(&world, &local, &inv);
        QoVec4 h{};
        QoVecMtxTransform4(&h, &world, &QoCameraCurrent->viewProj);
        const bool out = h.w != 0.0f && std::fabs(h.x / h.w) > 1.0f &&
                         std::fabs(h.y / h.w) > 1.0f && h.z < 0.0f && h.z / h.w > 1.0f;
        if (!out)
            return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shadow constants

int32_t QoRndrLightBlockRegisters(const QoRndrLight* r) {
    if (!r)
        return 0;
    switch (r->type) {
        case kQoLightDirectional:
            // Two registers of ranges come first. Variant 2 adds four matrices of four rows, 2 +
            // 16 = 18; variants 0 and 1 add one matrix, three offsets and three scales, 2 + 4 + 3
            // + 3 = 12.
            if (r->projection == 0)
                return r->variant == 2 ? 18 : (r->variant == 0 || r->variant == 1) ? 12 : 0;
            return r->projection == 1 ? 9 : 0;
        case kQoLightPoint:
            // For projection 4 the sixth register is not written by its branch and goes up as the
            // zeros the block was cleared to.
            return r->projection == 2 ? 5 : (r->projection == 3 || r->projection == 4) ? 6 : 0;
        case kQoLightSpot:
            return 5;
        default:
            return 0;
    }
}

int32_t QoLightSetShaderConsts(const QoRndrLight* r, int32_t first) {
    if (!r || first < 0)
        return 0;
    // The common three registers go first and the projection block follows directly. With first =
    // 10 and a 12-register block, they fill 10 to 12 and 13 to 24, and 15 is returned.
    QoD3DSetPixelShaderConstantF(uint32_t(first), &r->shadowConstants[0].x, 3);
    const int32_t regs = QoRndrLightBlockRegisters(r);
    if (regs > 0)
        QoD3DSetPixelShaderConstantF(uint32_t(first + 3), &r->projectionBlock[0].x, uint32_t(regs));
    return 3 + regs;
}

// Runs after type, projection, variant, radii, view-space vectors and shadow views are in the
// record, since all of them decide what is written. The light itself supplies ranges, bias and
// matrices.
void QoRndrLightBuildConstants(QoRndrLight* r, const QoDynamicLight* l, int32_t view) {
    const int32_t v = RndrLightView(view);
    if (!r || !l || v < 0 || v >= kQoViews)
        return;
    const float strength = l->shadowKind == 2 ? l->shadowIntensity : 1.0f;
    const float span = l->shadowFalloffEnd - l->shadowFalloffStart;
    // Shadow depths are multiplied by this factor, so a bias of 0.01 leaves 0.99 of the depth.
    const float keep = 1.0f - l->shadowZBias;
    r->shadowConstants[0] = {strength, l->shadowFalloffStart, RndrLightSafeInv(span), keep};
    const QoVec& p = r->type == kQoLightDirectional ? r->viewDirection : r->viewPosition;
    // The fourth component tells a direction (0) from a position (1).
    r->shadowConstants[1] = {p.x, p.y, p.z, r->type == kQoLightDirectional ? 0.0f : 1.0f};
    r->shadowConstants[2] = {1.0f, 0.0f, 0.0f, 0.0f};

    QoVec4* b = r->projectionBlock;
    // Clearing comes first because some branches leave early or skip absent views, while the
    // upload still sends the full register count for the type.
    std::memset(static_cast<void*>(b), 0, sizeof r->projectionBlock);
    const int32_t n = r->shadowViewCount < 0                   ? 0
                      : r->shadowViewCount > kQoRndrLightViews ? kQoRndrLightViews
                                                               : r->shadowViewCount;
    // Slice i runs from s[i] to s[i + 1], so four slices read five values.
    const float* s = l->shadowRanges;
    const float R = r->volumeFar;
    const float ri = r->innerRadius;
    const float falloff = RndrLightSafeInv(R - ri);
    QoShadowView* first = n > 0 ? r->shadowViews[0] : nullptr;

    if (r->type == kQoLightDirectional && r->projection == 0) {
        float starts[4], ends[4];
        // With two views and ranges 0, 10, 40, the starts are 0, 10, 10000, 10000 and the ends 10,
        // 40, 0, 0.
        for (int i = 0; i < 4; ++i) {
            const bool present = i < n && r->shadowViews[i];
            starts[i] = present ? s[i] : kRndrLightMissingStart;
            ends[i] = present ? s[i + 1] : 0.0f;
        }
        b[0] = {starts[0], starts[1], starts[2], starts[3]};
        b[1] = {ends[0], ends[1], ends[2], ends[3]};
        if (!first)
            return;
        const QoMtx m0 = RndrLightViewToShadow(l, v, first);
        if (r->variant == 2) {
            // Each slice has its own matrix here, slice 3 ending at register 17. Absent slices
            // keep zero rows.
            for (int i = 0; i < 4 && i < n; ++i)
                if (r->shadowViews[i])
                    RndrLightRows(&b[2 + i * 4], RndrLightViewToShadow(l, v, r->shadowViews[i]));
            return;
        }
        RndrLightRows(&b[2], m0);
        float offset[3][4] = {}, scale[3][4] = {};
        for (int i = 0; i < 4; ++i) {
            // Slice 0 is the reference, so it keeps scale 1 and offset 0, as does an absent slice
            // before the factors below.
            float sc[3] = {1.0f, 1.0f, 1.0f}, of[3] = {0.0f, 0.0f, 0.0f};
            if (i > 0 && i < n && r->shadowViews[i])
                RndrLightSliceFit(m0, RndrLightViewToShadow(l, v, r->shadowViews[i]), sc, of);
            scale[0][i] = sc[0];
            offset[0][i] = of[0];
            // The slices share one map in quarters along y. A fitted y of 0.4 in slice 2 becomes
            // 0.4 * 0.25 + 0.5 = 0.6.
            scale[1][i] = sc[1] * 0.25f;
            offset[1][i] = of[1] * 0.25f + 0.25f * float(i);
            scale[2][i] = sc[2] * keep;
            // The bias factor goes on scale and offset alike, so it multiplies the slice's whole
            // fitted depth.
            offset[2][i] = of[2] * keep;
        }
        for (int a = 0; a < 3; ++a) {
            // Stored by axis, with one slice per component: registers 6 to 8 hold offsets and 9 to
            // 11 scales.
            b[6 + a] = {offset[a][0], offset[a][1], offset[a][2], offset[a][3]};
            b[9 + a] = {scale[a][0], scale[a][1], scale[a][2], scale[a][3]};
        }
        return;
    }

    if (r->type == kQoLightDirectional && r->projection == 1) {
        const float s0 = s[0];
        float q[4] = {0.0f, 0.0f, 0.0f, 0.0f}, qq[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        float xy[4] = {kRndrLightGuardInv * kRndrLightGuardInv, 0.0f, 0.0f, 0.0f};
        float zs[4] = {keep, 0.0f, 0.0f, 0.0f}, zo[4] = {};
        for (int i = 1; i < 4; ++i) {
            const bool present = i < n && r->shadowViews[i];
            // For i = 1 with ranges 10 and 20 the ratio is 2, so both squares are 4 and the xy
            // scale is half the inverse guard factor. An absent slice gets 1000 in one list and 0
            // in the other.
            const float ratio = s0 != 0.0f ? s[i] / s0 : 0.0f;
            q[i] = present ? ratio * ratio : 1000.0f;
            qq[i] = present ? ratio * ratio : 0.0f;
            xy[i] = present && s[i] != 0.0f ? s0 / s[i] * kRndrLightGuardInv : 0.0f;
        }
        if (first) {
            QoMtx m0 = RndrLightViewToShadow(l, v, first);
            for (int i = 1; i < 4 && i < n; ++i) {
                if (!r->shadowViews[i])
                    continue;
                float sc[3], of[3];
                // Only the depth part of the fit is used; the xy scales come from the range ratios
                // above.
                RndrLightSliceFit(m0, RndrLightViewToShadow(l, v, r->shadowViews[i]), sc, of);
                zs[i] = sc[2] * keep;
                zo[i] = of[2] * keep;
            }
            for (int row = 0; row < 4; ++row) {
                // Only columns 0 and 1 are enlarged, so clip x and y grow slightly while depth and
                // w stay as they were.
                m0.m[row][0] *= kRndrLightGuard;
                m0.m[row][1] *= kRndrLightGuard;
            }
            RndrLightRows(&b[0], m0);
        }
        b[4] = {q[0], q[1], q[2], q[3]};
        b[5] = {qq[0], qq[1], qq[2], qq[3]};
        b[6] = {xy[0], xy[1], xy[2], xy[3]};
        b[7] = {zs[0], zs[1], zs[2], zs[3]};
        b[8] = {zo[0], zo[1], zo[2], zo[3]};
        return;
    }

    if (r->type == kQoLightPoint && r->projection == 3) {
        // This projection takes its matrix from the fifth shadow view, so with fewer than five the
        // rows stay zero.
        if (n > 4 && r->shadowViews[4]) {
            QoMtx invLight;
            QoMtxInv(&invLight, &r->lightView);
            QoMtx m;
            QoMtxMulFull(&m, &invLight, &r->shadowViews[4]->viewProj);
            RndrLightRows(&b[0], m);
        }
        const QoMtx& cp = l->projMtxCopy[v];
        b[4] = {0.1f, R != 0.0f ? (R - 0.1f) / R : 0.0f, cp.m[2][2], cp.m[3][2]};
        // With an inner radius of 4 and a range of 20 this holds 4, 1 / 16 = 0.0625 and 20.
        b[5] = {ri, falloff, R, 0.0f};
        return;
    }
    if (r->type == kQoLightPoint && r->projection == 4) {
        if (first)
            RndrLightRows(&b[0], RndrLightViewToShadow(l, v, first));
        b[4] = {ri, falloff, 0.15f, RndrLightSafeInv(R - 0.15f)};
        return;
    }
    if (r->type == kQoLightSpot || (r->type == kQoLightPoint && r->projection == 2)) {
        if (first)
            RndrLightRows(&b[0], RndrLightViewToShadow(l, v, first));
        // Sub-lights of a split point light have projected set and pass the plain range; an
        // ordinary spot passes its inner radius and falloff slope.
        b[4] = r->projected ? QoVec4{R, 0.0f, l->intensity, 0.0f}
                            : QoVec4{ri, falloff, l->intensity, 0.0f};
    }
}

// The fourth components of the first two constants form a linear falloff, distance * (-1 / span) +
// R / span. With radii 10 and 30 they are -0.05 and 1.5, which gives 1 at 10, 0.5 at 20 and 0 at
// 30. Equal radii give 0 for both.
void QoRndrLightFillForward(QoRndrLight* r) {
    if (!r)
        return;
    const float R = r->volumeFar, ri = r->innerRadius;
    const float span = R - ri;
    const QoVec& p = r->viewPosition;
    r->forwardConstants[0] = {p.x, p.y, p.z, span != 0.0f ? -1.0f / span : 0.0f};
    r->forwardConstants[1] = {r->lightWords[0], r->lightWords[1], r->lightWords[2],
                              span != 0.0f ? R / span : 0.0f};
    r->forwardConstants[2] = {r->lightWords[5], r->lightWords[3], r->lightWords[4], 0.0f};
    // For a spot, lightToView must already be filled in.
    if (r->type == kQoLightSpot)
        RndrLightRows(&r->forwardConstants[3], r->lightToView);
}

// ---------------------------------------------------------------------------
// Building a light's record

namespace {

// The spot light's reach on the screen of view v: the bounds of the corners
// of its frustum in front of the camera, in texture space within [0, 1].
void RndrLightSpotRect(float* rect, const QoDynamicLight* l, int32_t v) {
    // The cone is a full angle in degrees, so 90 gives a half angle of 8192 units and a tangent of
    // 1.
    const int32_t half = int32_t(l->spotCone * 0.5f * kRndrLightAngleUnits);
    const float c = QoCosAng(half);
    const float t = c != 0.0f ? QoSinAng(half) / c : 0.0f;
    // The light's frame: z along its direction, y towards its up vector.
    QoVec z = l->direction;
    const float zl = std::sqrt(z.x * z.x + z.y * z.y + z.z * z.z);
    z = zl > 0.0f ? QoVec{z.x / zl, z.y / zl, z.z / zl} : QoVec{0.0f, 0.0f, 1.0f};
    const QoVec& u = l->upAxis;
    // Cross products build a right-angled frame. An up vector parallel to the direction gives a
    // zero x, which is replaced by the world x axis; a zero direction has already become +z.
    QoVec x{u.y * z.z - u.z * z.y, u.z * z.x - u.x * z.z, u.x * z.y - u.y * z.x};
    const float xl = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
    x = xl > 0.0f ? QoVec{x.x / xl, x.y / xl, x.z / xl} : QoVec{1.0f, 0.0f, 0.0f};
    const QoVec y{z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x};
    QoMtx toClip;
    QoMtxMulFull(&toClip, &l->viewMtxCopy[v], &l->projMtxCopy[v]);
    // The bounds start inverted. If no corner passes the w test they stay so, and the clamped
    // rectangle is (1, 1, 0, 0).
    float lo[2] = {2.0f, 2.0f}, hi[2] = {-2.0f, -2.0f};
    for (int i = 0; i < 8; ++i) {
        const float d = i < 4 ? l->spotNear : l->range;
        const float ey = d * t;
        const float ex = ey * l->spotAspect;
        const float a = i & 1 ? ex : -ex, b = i & 2 ? ey : -ey;
        const QoVec p{l->position.x + x.x * a + y.x * b + z.x * d,
                      l->position.y + x.y * a + y.y * b + z.y * d,
                      l->position.z + x.z * a + y.z * b + z.z * d};
        QoVec4 h{};
        QoVecMtxTransform4(&h, &p, &toClip);
        // Corners at or behind the camera would divide by zero or flip sign, so they are left out.
        if (!(h.w >= 0.001f))
            continue;
        const float px = h.x / h.w, py = h.y / h.w;
        lo[0] = std::fmin(lo[0], px), hi[0] = std::fmax(hi[0], px);
        lo[1] = std::fmin(lo[1], py), hi[1] = std::fmax(hi[1], py);
    }
    auto clamp = [](float f) { return f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f; };
    rect[0] = clamp(0.5f + 0.5f * lo[0]);
    // The top edge comes from the highest y. Bounds of -0.5 to 0.5 in x and 0 to 1 in y give
    // (0.25, 0, 0.75, 0.5).
    rect[1] = clamp(0.5f - 0.5f * hi[1]);
    rect[2] = clamp(0.5f + 0.5f * hi[0]);
    rect[3] = clamp(0.5f - 0.5f * lo[1]);
}

}  // namespace

QoRndrLight* QoRndrLightBuild(const QoDynamicLight* l, uintptr_t* cursor, uintptr_t end,
                              int32_t view) {
    const int32_t v = RndrLightView(view);
    if (!l || v < 0 || v >= kQoViews || QoRndrLightsOff || !l->enabled)
        return nullptr;
    const bool black = l->diffuse[0] == 0.0f && l->diffuse[1] == 0.0f && l->diffuse[2] == 0.0f;
    const bool shadows = QoLightSettings.shadowsEnabled != 0;
    // A black light adds nothing, but shadow kind 2 has no light pass and may be black.
    if (l->shadowKind != 2 && black)
        return nullptr;
    if (l->shadowKind == 2 && shadows && l->shadowIntensity == 0.0f)
        return nullptr;
    // Chosen before any buffer space is taken, because the split builder takes its own records.
    if (l->lightType == kQoLightPoint && l->shadowMethod == 2)
        return QoRndrLightBuildPointSplit(cursor, end, l, v);
    float rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    if (l->lightType == kQoLightSpot)
        RndrLightSpotRect(rect, l, v);
    auto* r = static_cast<QoRndrLight*>(RndrLightTake(cursor, end));
    if (!r)
        return nullptr;
    r->type = l->lightType;
    r->lightPass = l->shadowKind != 2;
    r->castsShadows = shadows && l->shadowKind != 0 && l->shadowKind != 3;
    RndrLightCommon(r, l, v);
    r->volumeAngle = l->spotCone;
    r->volumeNear = l->spotNear;
    r->volumeAspect = l->spotAspect;
    // These values must follow RndrLightCommon, which has just set notShadowMode3 from the shadow
    // kind.
    if (g_pcSettings.dynamicLightQuality < 2 || l->shadowKind == 3) {
        r->farFade = std::fmax(l->fadeFar, l->fadeNear);
        r->notShadowMode3 = 0;
    }
    std::memcpy(r->screenRect, rect, sizeof rect);
    if (l->lightType == kQoLightSpot) {
        // The spot's own projection replaces the camera projection copied by RndrLightCommon. The
        // matrices below lead from the light's space to the world and on to view space, and the
        // forward constants need them.
        r->lightProj = l->spotProj;
        QoMtxInv(&r->volumeMatrix, &l->lightFrame);
        QoMtxMulFull(&r->lightToView, &r->volumeMatrix, &l->viewMtxCopy[v]);
    }
    QoRndrLightFillForward(r);
    if (shadows && QoLightSettings.shadowMethod == 2 && r->castsShadows &&
        !QoRndrShadowsSuppressed) {
        const int32_t n = l->GetCascadeCount(v);
        for (int32_t k = 0; k < n && r->shadowViewCount < kQoRndrLightViews; ++k) {
            QoShadowView* sv = l->passes[v][k];
            // Skipped views leave no gap: the others are packed from slot 0 in their order.
            if (!sv || sv->IsEmpty())
                continue;
            // The shadow view points back into the caller's buffer, so the link is good only while
            // that buffer holds the record.
            sv->record = r;
            r->shadowViews[r->shadowViewCount++] = sv;
        }
        // Called after the loop because it reads the collected views; an empty list is allowed.
        QoRndrLightBuildConstants(r, l, v);
    }
    return r;
}

// ---------------------------------------------------------------------------
// Split point lights

QoRndrLight* QoRndrLightBuildPointSplit(uintptr_t* cursor, uintptr_t end, const QoDynamicLight* l,
                                        int32_t view) {
    const int32_t v = RndrLightView(view);
    if (!l || v < 0 || v >= kQoViews)
        return nullptr;
    // Stays null for shadow kind 2, which has no light pass, and when the buffer is full. The code
    // below handles both alike.
    QoRndrLight* point = nullptr;
    if (l->shadowKind != 2) {
        point = static_cast<QoRndrLight*>(RndrLightTake(cursor, end));
        if (point) {
            point->type = kQoLightPoint;
            point->lightPass = 1;
            RndrLightCommon(point, l, v);
            if (g_pcSettings.dynamicLightQuality < 2 || l->shadowKind == 3) {
                point->farFade = std::fmax(l->fadeFar, l->fadeNear);
                point->notShadowMode3 = 0;
            }
            QoRndrLightFillForward(point);
            RndrLightScreenRect(point, l);
        }
    }
    // Without shadow maps the point record, possibly null, is the whole result.
    if (!QoLightSettings.shadowsEnabled || QoLightSettings.shadowMethod != 2 ||
        l->shadowKind == 0 || l->shadowKind == 3 || QoRndrShadowsSuppressed)
        return point;

    QoRndrLight* result = point;
    const int32_t count = l->GetCascadeCount(v);
    for (int32_t k = 0; k < count; ++k) {
        QoShadowView* sv = l->passes[v][k];
        if (!sv || sv->IsEmpty())
            continue;
        float angle = 0.0f, nearDist = 0.0f, aspect = 1.0f;
        // The test also fills in the angle, near distance and aspect stored in the sub-light
        // below.
        if (!RndrLightViewSeen(sv, &angle, &nearDist, &aspect, l->range))
            continue;
        auto* sub = static_cast<QoRndrLight*>(RndrLightTake(cursor, end));
        // The records are all the same size and the cursor did not move, so no later one would fit
        // either.
        if (!sub)
            break;
        sub->type = kQoLightSpot;
        sub->castsShadows = 1;
        sub->projected = 1;
        sub->spotTexture = -1;
        sub->plainSpot = 1;
        RndrLightCommon(sub, l, v);
        sub->volumeAngle = angle;
        sub->volumeNear = nearDist;
        sub->volumeAspect = aspect;
        QoMtxInv(&sub->volumeMatrix, &sv->view);
        QoMtxMulFull(&sub->lightToView, &sub->volumeMatrix, &l->viewMtxCopy[v]);
        QoRndrLightFillForward(sub);
        sub->shadowViews[0] = sv;
        sub->shadowViewCount = 1;
        sv->record = sub;
        // Needs shadowViews[0] and projected set above; they supply the matrix and select the
        // range layout.
        QoRndrLightBuildConstants(sub, l, v);
        if (point) {
            if (point->subLightCount < kQoRndrLightSubLights)
                point->subLights[point->subLightCount++] = sub;
            // The point casts shadows only once a sub-light has been made for it.
            point->castsShadows = 1;
        } else if (!result) {
            // If views 0, 2 and 3 pass for shadow kind 2, the sub-light of view 0 is returned and
            // lists those of views 2 and 3.
            result = sub;
        } else if (result->subLightCount < kQoRndrLightSubLights) {
            // Without a point record the first sub-light carries the others.
            result->subLights[result->subLightCount++] = sub;
        }
    }
    return result;
}
