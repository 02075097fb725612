// The light pass of a view (culling, per-view update, summary) and the
// per-view set-ups of sphere-fitted directional cascades and spot lights.
#include "davade/qo3d/qolight.h"

#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qolightint.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoproj.h"

#include <cmath>

using qo_light::Add;
using qo_light::Axis;
using qo_light::Dot;
using qo_light::Scale;
using qo_light::Sub;

namespace {

constexpr float kLightCullDegToAng = 182.04445f;  // 65536 / 360
// Spot cones are kept inside this range (degrees) so that the half angle has
// a finite, nonzero tangent.
constexpr float kLightCullMinCone = 1.0f;
constexpr float kLightCullMaxCone = 179.0f;
constexpr float kLightCullMinDistance = 0.001f;

// The spot light's usable cone, aspect, near and far distances.
struct LightCullSpotShape {
    float cone, aspect, nearZ, farZ;
};
// Makes any stored spot settings usable for a projection. A zero, negative or NaN aspect fails its
// comparison and becomes 1. With near plane and range both 0 the result is near 0.001 and far
// 0.002, which keeps the divisions by near and by the depth span finite.
LightCullSpotShape LightCullSpot(const QoDynamicLight* light) {
    LightCullSpotShape s;
    s.cone = std::isnan(light->spotCone)
                 ? kLightCullMinCone
                 : std::fmin(std::fmax(light->spotCone, kLightCullMinCone), kLightCullMaxCone);
    s.aspect = light->spotAspect > 0.0f ? light->spotAspect : 1.0f;
    s.nearZ = light->spotNear > kLightCullMinDistance ? light->spotNear : kLightCullMinDistance;
    s.farZ = light->range > s.nearZ + kLightCullMinDistance ? light->range
                                                            : s.nearZ + kLightCullMinDistance;
    return s;
}

void LightCullCopyMatrices(QoDynamicLight* light, int32_t v) {
    light->viewMtxCopy[v] = QoCameraCurrent->view;
    light->projMtxCopy[v] = QoCameraCurrent->projScreen;
}

// A view that is not an element of QoViews gives -1, and LightCullRemove then leaves the per-light
// state alone.
int32_t LightCullViewIndex(const QoView* view) {
    const std::ptrdiff_t i = view - QoViews;
    return i >= 0 && i < kQoViews ? int32_t(i) : -1;
}

bool LightCullSpotOutside(const QoDynamicLight* light, const QoCamera* camera) {
    const LightCullSpotShape s = LightCullSpot(light);
    // The sine and cosine helpers take 65536 units per turn, so a 90 degree cone has a half angle
    // of 45 degrees, or 8192 units.
    const int half = int(s.cone * 0.5f * kLightCullDegToAng);
    const float t = QoSinAng(half) / QoCosAng(half);
    const float hw = s.aspect * s.nearZ * t, hh = s.nearZ * t;
    // The edges of the frustum meet at the light, so the far corners are the near ones scaled by
    // far over near.
    const float k = s.farZ / s.nearZ;
    QoMtx placement;
    const QoVec target = Add(light->position, light->direction);
    QoMtxLookAtInv(&placement, &light->position, &target, &light->upAxis);
    float pts[8][3];
    for (int i = 0; i < 8; ++i) {
        // Corners 0 to 3 are near and 4 to 7 far; bit 0 picks the side in x and bit 1 the side in
        // y. Corner 5 is thus far, +x, -y.
        const float f = i < 4 ? 1.0f : k;
        const QoVec local{(i & 1 ? hw : -hw) * f, (i & 2 ? hh : -hh) * f, s.nearZ * f};
        const QoVec4 w = qo_light::Xform(local, placement);
        pts[i][0] = w.x;
        pts[i][1] = w.y;
        pts[i][2] = w.z;
    }
    return QoCameraTestPoints(camera, &pts[0][0], 8, nullptr) != 0;
}

void LightCullRemove(QoView* view, int32_t slot, QoLight* light, int32_t v) {
    // The slot is emptied, not closed up, so the lights after it keep their list positions, by
    // which the mask words are also indexed.
    view->lists[0][slot] = nullptr;
    if (v >= 0) {
        // The list can hold plain lights, which have no registration word; viewBits is in the base
        // record and is cleared for both.
        if (auto* d = dynamic_cast<QoDynamicLight*>(light))
            d->activeInView[v] = 0;
        light->viewBits &= ~(1u << v);
    }
}

}  // namespace

QoCamera* QoViewCullLights(QoView* view, QoCamera* camera) {
    QoViewLightState* state = QoViewLights(view);
    // The flag stays set until the view's frame reset, so further calls in the same frame return
    // at once and do not create the passes again.
    if (!state || !camera || state->culled)
        return camera;
    state->culled = 1;
    view->hasCamera = 1;
    view->cameraMtx = camera->viewProjScreen;

    if (QoViewHasClipPlane(view)) {
        const QoMtx* mats[2] = {&camera->projScreen, &camera->viewProjScreen};
        for (int k = 0; k < 2; ++k) {
            // Points are row vectors here, so testing x * M against the clip plane equals testing
            // x against M * plane. The product therefore carries the plane back into the space
            // each matrix starts from.
            float p[4];
            for (int i = 0; i < 4; ++i)
                p[i] =
                    mats[k]->m[i][0] * view->clipPlane[0] + mats[k]->m[i][1] * view->clipPlane[1] +
                    mats[k]->m[i][2] * view->clipPlane[2] + mats[k]->m[i][3] * view->clipPlane[3];
            const QoVec4 n = qo_light::NormPlane(QoVec4{p[0], p[1], p[2], p[3]});
            state->derivedPlanes[k][0] = n.x;
            state->derivedPlanes[k][1] = n.y;
            state->derivedPlanes[k][2] = n.z;
            state->derivedPlanes[k][3] = n.w;
        }
        for (int i = 0; i < 4; ++i) {
            state->planeCopy[0][i] = view->clipPlane[i];
            state->planeCopy[1][i] = state->derivedPlanes[0][i];
            state->planeCopy[2][i] = state->derivedPlanes[1][i];
        }
    }

    const int32_t v = LightCullViewIndex(view);
    int32_t count = view->listCounts[0];
    // The stored count is clamped to the list's size before it is used to index the slots.
    count = count < 0 ? 0 : count > kQoViewListMax ? kQoViewListMax : count;
    for (int32_t slot = 0; slot < count; ++slot) {
        auto* base = static_cast<QoLight*>(view->lists[0][slot]);
        if (!base)
            continue;
        if (!base->enabled) {
            LightCullRemove(view, slot, base, v);
            continue;
        }
        auto* light = dynamic_cast<QoDynamicLight*>(base);
        // Directional lights reach everywhere and stay unculled. A plain light of spot type stays
        // as well, because the frustum test needs the dynamic record.
        bool culled = false;
        if (base->lightType == kQoLightSpot)
            culled = light && LightCullSpotOutside(light, camera);
        else if (base->lightType == kQoLightPoint)
            culled = QoCameraCullSphere(camera, &base->position, base->range, nullptr) != 0;
        if (culled) {
            LightCullRemove(view, slot, base, v);
            continue;
        }
        if (!light)
            continue;
        // The update works on QoViewCurrentIndex and QoCameraCurrent, not on the arguments of this
        // function, so `view` and `camera` must be the current ones when the pass runs.
        QoLightUpdateView(light);
        // The summary bytes only gather bits here, so they rely on the frame reset having cleared
        // them. Lights removed above do not count.
        state->hasKind0 |= uint8_t(light->lightingKind == 0);
        state->hasKind1 |= uint8_t(light->lightingKind == 1);
        const bool casts = qo_light::Casts(light);
        state->hasShadow |= uint8_t(casts);
        state->hasShadowM2 |= uint8_t(casts && QoLightSettings.shadowMethod == 2);
    }
    state->done = 1;
    return camera;
}

void QoLightUpdateView(QoDynamicLight* light) {
    if (light)
        light->BuildShadowViews();
}

void QoDynamicLight::BuildShadowViews() {
    QoDynamicLight* light = this;
    const int32_t v = QoViewCurrentIndex;
    if (v < 0 || v >= kQoViews)
        return;
    // Last frame's passes lived in the per-frame buffer, so their pointers must be dropped before
    // anything reads them. The zero count makes new passes start from the first slot.
    for (QoShadowView*& p : light->passes[v])
        p = nullptr;
    light->passCount[v] = 0;
    light->activeInView[v] = 1;
    switch (light->lightType) {
        case kQoLightDirectional:
            if (light->shadowMethod == 0) {
                LightCullCopyMatrices(light, v);
                QoLightSetupSphereCascades(light);
            } else if (light->shadowMethod == 1) {
                QoLightSetupCascades(light);
            } else
                LightCullCopyMatrices(light, v);
            break;
        case kQoLightSpot:
            LightCullCopyMatrices(light, v);
            QoLightSetupSpot(light);
            break;
        default:
            LightCullCopyMatrices(light, v);
            break;
    }
    // Stamped for lights without any pass too; only the early return for a view out of range skips
    // it.
    light->updateStamp = QoFrameCount;
}

// ---------------------------------------------------------------------------
// Directional cascades fitted to bounding spheres

namespace {

// Fills a cascade pass of orientation 0: the slice's sphere snapped to whole
// texels across the light, an orthographic camera 1000 units back.
void LightCullSphereMode0(QoShadowView* pass, QoVec centre, float r, const QoVec& R, const QoVec& U,
                          const QoVec& D) {
    // The sphere's diameter spans 1024 texels: radius 512 gives a texel of 1, and a centre at 10.7
    // along R moves to 10. Moving in whole texels keeps shadow edges from shimmering as the camera
    // moves. A zero radius skips the step, which would divide by zero.
    const float texel = 2.0f * r / 1024.0f;
    if (texel > 0.0f) {
        const float cr = Dot(centre, R), cu = Dot(centre, U);
        const float sr = texel * std::trunc(cr / texel), su = texel * std::trunc(cu / texel);
        centre = Add(centre, Add(Scale(R, sr - cr), Scale(U, su - cu)));
    }
    // A point is inside where the plane value is not negative. With the centre at 10 along R and
    // radius 4, the first plane accepts 6 and up, the second 14 and down. No plane faces the
    // light, so casters standing between it and the slice are still accepted.
    const float dr = Dot(R, centre), du = Dot(U, centre), dd = Dot(D, centre);
    pass->planes[0] = QoVec4{R.x, R.y, R.z, r - dr};
    pass->planes[1] = QoVec4{-R.x, -R.y, -R.z, r + dr};
    pass->planes[2] = QoVec4{U.x, U.y, U.z, r - du};
    pass->planes[3] = QoVec4{-U.x, -U.y, -U.z, r + du};
    pass->planes[4] = QoVec4{-D.x, -D.y, -D.z, r + dd};
    pass->planeCount = 5;
    pass->planeCount2 = 0;
    pass->sphere = QoVec4{centre.x, centre.y, centre.z, r};
    pass->radius = r;
    pass->eye = Sub(centre, Scale(D, 1000.0f));
    QoMtxLookAt(&pass->view, &pass->eye, &centre, &U);
    // The eye is 1000 units before the centre, so a far distance of r + 1000 ends exactly at the
    // back of the sphere.
    QoMtxSetOrthoOffCentre(&pass->proj, -r, r, -r, r, 1.0f, r + 1000.0f);
    QoMtxMulFull(&pass->viewProj, &pass->view, &pass->proj);
}

// Orientations 1 and 2: the slice's corners bound the pass across the light;
// the extents are widened by a texel and snapped to whole texels of the world
// axes, so that the pass camera moves in whole texels.
void LightCullSphereMode12(QoShadowView* pass, int32_t mode, QoVec centre, float r, const QoVec& R,
                           const QoVec& U, const QoVec& D) {
    // The caller must have filled the pass corners already. Starting from the infinities lets the
    // first corner set both ends of each extent.
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    const QoVec axes[3] = {R, U, D};
    for (const QoVec4& c : pass->corners) {
        const QoVec p{c.x, c.y, c.z};
        for (int a = 0; a < 3; ++a) {
            const float d = Dot(axes[a], p);
            lo[a] = std::fmin(lo[a], d);
            hi[a] = std::fmax(hi[a], d);
        }
    }
    // The planes take the exact extents, before the widening below, so casters are tested against
    // the slice itself while the projection is slightly larger.
    pass->planes[0] = QoVec4{R.x, R.y, R.z, -lo[0]};
    pass->planes[1] = QoVec4{-R.x, -R.y, -R.z, hi[0]};
    pass->planes[2] = QoVec4{U.x, U.y, U.z, -lo[1]};
    pass->planes[3] = QoVec4{-U.x, -U.y, -U.z, hi[1]};
    pass->planes[4] = QoVec4{-D.x, -D.y, -D.z, hi[2]};
    pass->planeCount = 5;
    pass->planeCount2 = 0;

    const float texel = 2.0f * r / 1024.0f;
    float cr = Dot(centre, R), cu = Dot(centre, U);
    if (texel > 0.0f) {
        const float sr = texel * std::trunc(cr / texel), su = texel * std::trunc(cu / texel);
        centre = Add(centre, Add(Scale(R, sr - cr), Scale(U, su - cu)));
        // The projection bounds below are relative to the pass camera, which looks through the
        // snapped centre, so the snapped coordinates must replace the old ones.
        cr = sr;
        cu = su;
        for (int a = 0; a < 2; ++a) {
            // With a texel of 1, an extent of 3.4 to 7.2 becomes 2 to 9. Both ends are whole
            // texels, as is the centre, so their difference is too.
            lo[a] = texel * (std::floor(lo[a] / texel) - 1.0f);
            hi[a] = texel * (std::ceil(hi[a] / texel) + 1.0f);
        }
    }
    pass->sphere = QoVec4{centre.x, centre.y, centre.z, r};
    pass->radius = r;
    pass->eye = Sub(centre, Scale(D, 1000.0f));
    if (mode == 1) {
        QoMtxLookAt(&pass->view, &pass->eye, &centre, &U);
        // Depth from the eye to the farthest corner: a corner at 50 along D with the centre at 20
        // gives 1030. The fallback keeps far beyond the near distance of 1.
        const float farZ = hi[2] - Dot(centre, D) + 1000.0f;
        QoMtxSetOrthoOffCentre(&pass->proj, lo[0] - cr, hi[0] - cr, lo[1] - cu, hi[1] - cu, 1.0f,
                               farZ > 1.0f ? farZ : 2.0f);
        QoMtxMulFull(&pass->viewProj, &pass->view, &pass->proj);
    } else {
        QoMtxSetZero(&pass->view);
        // The axes go into the columns, so a row vector p comes out as its distances along R, U
        // and D, with no translation.
        for (int a = 0; a < 3; ++a) {
            pass->view.m[0][a] = axes[a].x;
            pass->view.m[1][a] = axes[a].y;
            pass->view.m[2][a] = axes[a].z;
        }
        pass->view.m[3][3] = 1.0f;
    }
}

}  // namespace

void QoLightSetupSphereCascades(QoDynamicLight* light) {
    const int32_t v = QoViewCurrentIndex;
    if (!light || v < 0 || v >= kQoViews)
        return;
    const QoCamera* cam = QoCameraCurrent;
    int32_t cascades = QoLightSettings.cascadeCount;
    // Both tables hold five entries, so a larger setting must not run past them; entries beyond a
    // smaller count keep their old splits.
    cascades = cascades < 0 ? 0 : cascades > kQoLightMaxCascades ? kQoLightMaxCascades : cascades;
    for (int32_t i = 0; i < cascades; ++i)
        light->cascadeSplits[i] = light->shadowRanges[i];

    const QoVec D = qo_light::Unit(light->direction);
    const QoVec up = qo_light::UpFor(D);
    qo_light::LookAlong(&light->lightFrame, light->position, D, &up);
    QoVec R = Axis(light->lightFrame, 0), U = Axis(light->lightFrame, 1);
    // Turns the frame about the light direction, using the camera's forward axis as the up hint,
    // so that the map follows the view.
    if (light->orientMode != 0) {
        const QoVec F{cam->mtx.m[2][0], cam->mtx.m[2][1], cam->mtx.m[2][2]};
        QoMtx turned;
        qo_light::LookAlong(&turned, light->position, D, &F);
        const QoVec U2 = Axis(turned, 1);
        // The turn is quantised so that the map does not rotate with every small camera move. With
        // 30 steps s is 1/15, and a dot product of 0.5 becomes 7/15, about 0.467.
        const float s =
            QoLightSettings.orientSteps != 0.0f ? 2.0f / QoLightSettings.orientSteps : 0.0f;
        const float q = s != 0.0f ? s * std::trunc(Dot(U2, U) / s) : 0.0f;
        // R and U are perpendicular unit vectors, so weights of sqrt(1 - q * q) and q give a unit
        // up vector. The test below guards the root when rounding takes q past 1.
        const float c2 = 1.0f - q * q;
        const QoVec newUp = Add(Scale(R, c2 > 0.0f ? std::sqrt(c2) : 0.0f), Scale(U, q));
        U = newUp;
        R = qo_light::Cross(newUp, D);
        qo_light::FrameFromAxes(&light->lightFrame, R, U, D, light->position);
    }
    // Captured before the shadow test, so lights that cast nothing also hold this frame's camera
    // matrices.
    LightCullCopyMatrices(light, v);
    if (!qo_light::Casts(light))
        return;

    // Five split boundaries enclose four ranges, one pass each. Creation can fail, which is why
    // the loop below asks for the count again.
    constexpr int32_t kCascadePasses = 4;
    for (int32_t k = 0; k < kCascadePasses; ++k)
        if (QoShadowView* p = QoShadowPassCreate(light, v))
            QoShadowPassFinish(p);

    // The half-diagonal field of view of the camera.
    const float t = std::tan(cam->fov * 0.5f);
    const float tx = cam->aspect != 0.0f ? t / cam->aspect : t;
    const float tan2 = t * t + tx * tx;
    const QoVec F{cam->mtx.m[2][0], cam->mtx.m[2][1], cam->mtx.m[2][2]};
    const QoVec eye{cam->mtx.m[3][0], cam->mtx.m[3][1], cam->mtx.m[3][2]};
    const int32_t n = QoLightPassCount(light, v);
    for (int32_t k = 0; k < n && k + 1 < kQoLightMaxCascades; ++k) {
        QoShadowView* pass = light->passes[v][k];
        if (!pass)
            continue;
        const float a = light->cascadeSplits[k], b = light->cascadeSplits[k + 1];
        QoCameraFrustumCorners(cam, a, b, pass->corners);
        // At this distance the near and far corners of the slice are equally far from the centre,
        // so measuring one corner gives the radius for all eight. For a slice from 5 to 15 with
        // tan2 0.5 the distance is 15 and both squared radii are 112.5. The radius does not depend
        // on where the camera looks, which keeps the texel size steady.
        const QoVec centre = Add(eye, Scale(F, (a + b) * 0.5f * (1.0f + tan2)));
        const QoVec c0{pass->corners[0].x, pass->corners[0].y, pass->corners[0].z};
        const QoVec dc = Sub(c0, centre);
        const float r = std::sqrt(Dot(dc, dc));
        if (light->orientMode == 0)
            LightCullSphereMode0(pass, centre, r, R, U, D);
        else if (light->orientMode == 1 || light->orientMode == 2)
            LightCullSphereMode12(pass, light->orientMode, centre, r, R, U, D);
    }
}

// ---------------------------------------------------------------------------
// Spot lights

void QoLightSetupSpot(QoDynamicLight* light) {
    const int32_t v = QoViewCurrentIndex;
    if (!light || v < 0 || v >= kQoViews)
        return;
    // The same clamped shape as in the cull test, so the frustum that was tested is the one the
    // pass renders.
    const LightCullSpotShape s = LightCullSpot(light);
    const QoVec target = Add(light->position, light->direction);
    // The frame and projection are set before the shadow test because they belong to the light
    // itself and are wanted without a pass too.
    QoMtxLookAt(&light->lightFrame, &light->position, &target, &light->upAxis);
    QoMtxSetPerspectiveFov(&light->spotProj, s.cone, s.aspect, s.nearZ, s.farZ);
    LightCullCopyMatrices(light, v);
    if (!qo_light::Casts(light))
        return;
    QoShadowView* pass = QoShadowPassCreate(light, v);
    if (!pass)
        return;
    QoShadowPassFinish(pass);
    pass->view = light->lightFrame;
    pass->proj = light->spotProj;
    QoMtxMulFull(&pass->viewProj, &pass->view, &pass->proj);
    const QoMtx& m = pass->viewProj;
    // With row vectors, a point times column c is its clip coordinate c, so sums of columns are
    // planes in world space.
    auto col = [&m](int c) { return QoVec4{m.m[0][c], m.m[1][c], m.m[2][c], m.m[3][c]}; };
    const QoVec4 c0 = col(0), c1 = col(1), c2 = col(2), c3 = col(3);
    auto add = [](const QoVec4& a, const QoVec4& b, float s2) {
        return QoVec4{a.x + s2 * b.x, a.y + s2 * b.y, a.z + s2 * b.z, a.w + s2 * b.w};
    };
    // In order: far, left, right, top, bottom, near. Each is one clip condition: x <= w is column
    // 3 minus column 0, so a point with x 3 and w 2 gives -1 and is outside. Depth runs from 0 to
    // w, so the near plane is column 2 alone.
    const QoVec4 planes[6] = {add(c3, c2, -1.0f), add(c3, c0, 1.0f), add(c3, c0, -1.0f),
                              add(c3, c1, -1.0f), add(c3, c1, 1.0f), c2};
    for (int i = 0; i < 6; ++i)
        pass->planes[i] = qo_light::NormPlane(planes[i]);
    pass->planeCount = 6;
    pass->planeCount2 = 0;
}
