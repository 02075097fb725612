// Shadow passes of dynamic lights: the cascades of directional lights with
// method 1, the shadow casters of point lights (per caster, cube faces,
// hemispheres), the box test against a pass and the fit of a pass at draw
// time.
#include "davade/qo3d/qolight.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qolightint.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoproj.h"

#include <cfloat>
#include <cmath>

using qo_light::Add;
using qo_light::Axis;
using qo_light::Dot;
using qo_light::Scale;
using qo_light::Sub;

namespace {

// Also fixes which split is the outermost one, so it must not exceed kQoLightMaxCascades, the
// length to which the split arrays are filled.
constexpr int32_t kLightShadowCascades = 4;

// Guards every use of a view number as an index into the light's per-view arrays (focus, passes,
// passCount and the matrix copies).
bool LightShadowViewOk(int32_t v) { return v >= 0 && v < kQoViews; }

// A pass is empty while its minimum exceeds its maximum on some axis. The negated form makes a NaN
// bound count as empty too, while a box flattened to a single point counts as filled.
bool LightShadowEmpty(const QoShadowView* p) {
    return !(p->boundsMin.x <= p->boundsMax.x && p->boundsMin.y <= p->boundsMax.y &&
             p->boundsMin.z <= p->boundsMax.z);
}

QoVec LightShadowCentre(const QoVec& mn, const QoVec& mx) {
    return QoVec{(mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f, (mn.z + mx.z) * 0.5f};
}

// Queues the level of static object (table run j .. end) that the camera
// distance chooses into the caster lists of the light's shadow views in
// `mask`: per entry whose material casts, its material, then the world
// matrix and draw commands before and at the entry's command index.
void LightShadowQueueStatic(QoDynamicLight* light, QoScene* scene, const QoSceneStatics& st,
                            int32_t j, int32_t end, const QoVec4& centre, const float* eye,
                            uint32_t mask) {
    const float dx = centre.x - eye[0], dy = centre.y - eye[1], dz = centre.z - eye[2];
    const float d2 = dx * dx + dy * dy + dz * dz;
    // The run holds squared distances in falling order. With 10000, 2500, 0 a camera 60 away gives
    // 3600 and stops at the second entry, and one 20 away gives 400 and runs on to `end`. The
    // closing zero therefore has a level of its own, the nearest one, and the caller must make
    // sure that `end` lies inside the table.
    int32_t k = j;
    while (k < end && st.distances[k] > d2)
        ++k;
    if (!st.levels || k >= st.levelCount || !st.commands || !scene->materials)
        return;
    const QoSceneStaticLevel& level = st.levels[k];
    const int32_t v = QoViewCurrentIndex;
    const int32_t passes = QoLightPassCount(light, v);
    for (int32_t e = 0; e < level.entryCount; ++e) {
        // A missing index array turns into a value that the range test below rejects: ~0 for the
        // material, 0 for the command. Command 0 is refused because the entry before it is read as
        // the world matrix.
        const uint32_t mi = level.materialIndices ? level.materialIndices[e] : ~0u;
        const uint32_t cmd = level.commandIndices ? level.commandIndices[e] : 0u;
        if (mi >= uint32_t(scene->materialCount) || cmd < 1 || cmd >= uint32_t(st.commandCount))
            continue;
        QoMaterial* material = scene->materials[mi];
        if (!QoSceneMaterialCastsShadow(material))
            continue;
        const QoDrawCmd& world = st.commands[cmd - 1];
        const QoDrawCmd& shape = st.commands[cmd];
        // The mask has one bit per pass, so passes from 32 on cannot be named in it and the shift
        // must stay below 32.
        for (int32_t p = 0; p < passes && p < 32; ++p) {
            if (!(mask & (1u << p)))
                continue;
            QoShadowCasterPass* slot = light->GetCasterPass(p, material);
            QoDrawList* list = slot ? slot->lists[0] : nullptr;
            if (!list)
                continue;
            // The three pushes belong together and stay in this order, since the shape's command
            // relies on the material and world matrix set just before it.
            QoDrawListPush(list, kQoCmdMaterial, kQoCmdKindCall, material);
            QoDrawListPush(list, world.code, kQoCmdKindCall, world.data);
            QoDrawListPush(list, shape.code, kQoCmdKindCall, shape.data);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Directional cascades (method 1)

void QoLightSetupCascades(QoDynamicLight* light) {
    // Builds one light frame for the current view, then up to four passes that share it and differ
    // only in the half-width of their orthographic box. The split distances have to be final
    // before the frame is placed, because the snapping step is taken from the outermost one.
    const int32_t v = QoViewCurrentIndex;
    if (!light || !LightShadowViewOk(v))
        return;
    const QoCamera* cam = QoCameraCurrent;
    const bool casts = qo_light::Casts(light);
    const QoVec focus = light->focus[v];
    const int32_t last = kLightShadowCascades - 1;

    // Distance shrink and snapping of the split distances.
    for (int32_t i = 0; i < kQoLightMaxCascades; ++i)
        light->snappedSplits[i] = light->cascadeSplits[i];
    if (casts && light->cascadeFade) {
        const QoVec camPos{cam->mtx.m[3][0], cam->mtx.m[3][1], cam->mtx.m[3][2]};
        const QoVec dv = Sub(camPos, focus);
        const float d = std::sqrt(Dot(dv, dv));
        // t is 1 at fadeNear and 0 at fadeFar, so the splits are scaled by fadeScale close to the
        // focus and left alone far away. With fadeNear 10, fadeFar 110, fadeScale 0.5 and a
        // distance of 60, t is 0.5 and k is 0.75.
        float t = QoSafeDiv(d - light->fadeFar, light->fadeNear - light->fadeFar);
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        const float k = 1.0f + t * (light->fadeScale - 1.0f);
        const float texel = light->cascadeSplits[last] / 1024.0f;
        // The outermost split is left out and keeps its full length. The others drop to a multiple
        // of its 1/1024: with an outermost split of 512 the step is 0.5 and 10.7 becomes 10.5. A
        // split shorter than one step becomes 0, which the projection step further down has to
        // allow for.
        for (int32_t i = 0; i < last; ++i) {
            const float s = k * light->cascadeSplits[i];
            light->snappedSplits[i] = texel > 0.0f ? texel * std::trunc(s / texel) : s;
        }
    }

    // The light frame.
    const QoVec D = qo_light::Unit(light->direction);
    const QoVec up0 = qo_light::UpFor(D);
    const QoVec up3 = std::fabs(D.y) > 0.999f ? up0 : QoVec{1.0f, 0.0f, 0.0f};
    QoVec R, U;
    if (light->orientMode == 0 || light->orientMode == 3) {
        QoMtx frame;
        qo_light::LookAlong(&frame, focus, D, light->orientMode == 0 ? &up0 : &up3);
        R = Axis(frame, 0);
        U = Axis(frame, 1);
    } else {
        const QoVec F{cam->mtx.m[2][0], cam->mtx.m[2][1], cam->mtx.m[2][2]};
        // The other orientations let the frame roll with the camera, but only in steps. `first`
        // takes the camera's third axis as its up hint, `second` a fixed up, and the roll between
        // the two is what gets quantised.
        QoMtx first, second;
        qo_light::LookAlong(&first, focus, D, &F);
        qo_light::LookAlong(&second, focus, D, &up0);
        const QoVec Uc = Axis(first, 1), U0 = Axis(second, 1), R0 = Axis(second, 0);
        const float n = QoLightSettings.orientSteps;
        const float step = n != 0.0f ? 2.0f / n : 0.0f;
        // s is the sine of the roll, truncated to a multiple of 2 / orientSteps. With 64 steps the
        // step is 0.03125, so 0.4 becomes 0.375. The frame then stands still during small camera
        // turns instead of making the shadow edges crawl. With orientSteps 0 there is no roll and
        // U equals U0.
        const float s = step != 0.0f ? step * std::trunc(Dot(R0, Uc) / step) : 0.0f;
        const float c2 = 1.0f - s * s;
        // The cosine is rebuilt from the truncated sine as a positive root, which keeps U of unit
        // length and on U0's side. At a sine of 1 or -1, or just past it by rounding, U is R0 or
        // its opposite and no root of a negative number is taken.
        U = c2 <= 0.0f ? Scale(R0, s) : Add(Scale(U0, std::sqrt(c2)), Scale(R0, s));
        R = qo_light::Cross(U, D);
    }

    // The focus snapped to whole texels across the light; the eye 1000 back.
    const float texel = light->snappedSplits[last] / 1024.0f;
    const float fr = Dot(focus, R), fu = Dot(focus, U);
    // The focus moves across the light in whole steps, so a moving focus does not make the shadow
    // shimmer. With a step of 0.5 a coordinate of 3.7 becomes 3.5, and the focus is shifted by
    // -0.2 along that axis. Its depth along D is untouched.
    const float sr = texel > 0.0f ? texel * std::trunc(fr / texel) : fr;
    const float su = texel > 0.0f ? texel * std::trunc(fu / texel) : fu;
    const QoVec snapped = Add(focus, Add(Scale(R, sr - fr), Scale(U, su - fu)));
    const QoVec eye = Sub(snapped, Scale(D, 1000.0f));
    qo_light::FrameFromAxes(&light->lightFrame, R, U, D, eye);

    // The copies are stored before the return for lights that cast nothing. QoShadowLightAddCaster
    // measures the fade depth with the view copy, and QoShadowPassFit inverts it, so both work
    // with the camera of this setup even if the current camera has changed since.
    light->viewMtxCopy[v] = cam->view;
    light->projMtxCopy[v] = cam->projScreen;
    if (!casts)
        return;
    for (int32_t i = 0; i < kLightShadowCascades; ++i) {
        QoShadowView* pass = QoShadowPassCreate(light, v);
        if (!pass)
            break;
        pass->view = light->lightFrame;
        const float h = light->snappedSplits[i];
        // A split that was truncated to 0 would give a box without width and a division by zero,
        // so the pass keeps the projection it was created with. With the eye 1000 back, the range
        // 1 to 2000 puts the focus about halfway in depth.
        if (h > 0.0f)
            QoMtxSetOrthoOffCentre(&pass->proj, -h, h, -h, h, 1.0f, 2000.0f);
        QoMtxMulFull(&pass->viewProj, &pass->view, &pass->proj);
        pass->eye = eye;
        QoShadowPassFinish(pass);
    }
}

// ---------------------------------------------------------------------------
// Casters

uint32_t QoShadowLightAddCaster(QoDynamicLight* light, const QoVec* a, const QoVec* b) {
    // Returns a mask with bit i set for each pass i that takes the box, and 0 when none does. The
    // corners a and b may come in any order, as they are sorted below. The method tested here is
    // the global setting, while the point light branch later chooses by the light's own
    // shadowMethod.
    const int32_t v = QoViewCurrentIndex;
    if (!light || !a || !b || !LightShadowViewOk(v) || !QoLightSettings.shadowsEnabled ||
        QoLightSettings.shadowMethod != 2)
        return 0;
    // An invalid or huge box (not finite, or beyond any world) casts nothing.
    constexpr float kLightShadowBound = 1.0e9f;
    // The comparison is negated so that NaN is refused along with infinity; a plain test for a
    // value above the bound would let NaN through into the pass bounds, which only ever grow.
    for (const QoVec* p : {a, b})
        for (float f : {p->x, p->y, p->z})
            if (!(std::fabs(f) <= kLightShadowBound))
                return 0;
    if (light->shadowKind == 0 || light->shadowKind == 3)
        return 0;
    const QoVec lo{std::fmin(a->x, b->x), std::fmin(a->y, b->y), std::fmin(a->z, b->z)};
    const QoVec hi{std::fmax(a->x, b->x), std::fmax(a->y, b->y), std::fmax(a->z, b->z)};
    QoVec corners[8];
    qo_light::BoxCorners(lo, hi, corners);
    // Beyond the shadows' fade end: every corner deeper than it along the
    // view axis of the view the light was set up for.
    const QoMtx& view = light->viewMtxCopy[v];
    bool beyond = true;
    // The loop ends at the first corner that is not past the fade end, so one near corner is
    // enough to keep a large box.
    for (int i = 0; i < 8 && beyond; ++i) {
        const QoVec& c = corners[i];
        const float depth =
            c.x * view.m[0][2] + c.y * view.m[1][2] + c.z * view.m[2][2] + view.m[3][2];
        beyond = depth > light->shadowFalloffEnd;
    }
    if (beyond)
        return 0;
    if (light->lightType == kQoLightPoint)
        return QoShadowPointLightCaster(light, &lo, &hi);
    float soa[24];
    // Lays the corners out as QoShadowPassTestBox reads them: two groups of twelve floats, each
    // with four x, four y and four z. Corner 5 goes to group 1, lane 1, which is x at 13, y at 17
    // and z at 21.
    for (int i = 0; i < 8; ++i) {
        float* g = soa + (i / 4) * 12;
        g[i % 4] = corners[i].x;
        g[4 + i % 4] = corners[i].y;
        g[8 + i % 4] = corners[i].z;
    }
    uint32_t mask = 0;
    const int32_t n = QoLightPassCount(light, v);
    for (int32_t i = 0; i < n; ++i) {
        QoShadowView* pass = light->passes[v][i];
        if (!pass || !QoShadowPassTestBox(light, soa, i))
            continue;
        // Only passes that the box reaches grow, because QoShadowPassFit later derives the depth
        // range and the caster rectangle from these bounds.
        qo_light::GrowBounds(&pass->boundsMin, &pass->boundsMax, lo, hi);
        mask |= 1u << i;
    }
    return mask;
}

uint32_t QoShadowPointLightCaster(QoDynamicLight* light, const QoVec* boxMin, const QoVec* boxMax) {
    if (!light || !boxMin || !boxMax)
        return 0;
    const QoVec c = light->position;
    const float r = light->range;
    // Written as a negation so that a NaN range is refused together with zero and negative ones.
    if (!(r > 0.0f))
        return 0;
    // The box clipped to the cube around the light; the sphere must reach it.
    const float lo[3] = {std::fmax(boxMin->x, c.x - r), std::fmax(boxMin->y, c.y - r),
                         std::fmax(boxMin->z, c.z - r)};
    const float hi[3] = {std::fmin(boxMax->x, c.x + r), std::fmin(boxMax->y, c.y + r),
                         std::fmin(boxMax->z, c.z + r)};
    const float centre[3] = {c.x, c.y, c.z};
    float gap2 = 0.0f;
    for (int k = 0; k < 3; ++k) {
        if (lo[k] > hi[k])
            return 0;
        // The gap is the distance on this axis from the light to the nearest point of the clipped
        // box, 0 when the light lies within its span. For a light at the origin with range 10 and
        // a box starting at x 8 and y 8, the squares add up to 128, more than 100, so the box is
        // dropped although it enters the cube.
        const float g = centre[k] < lo[k]   ? lo[k] - centre[k]
                        : centre[k] > hi[k] ? centre[k] - hi[k]
                                            : 0.0f;
        gap2 += g * g;
    }
    if (gap2 > r * r)
        return 0;
    // From here on the clipped box stands for the caster, so a pass never aims at or grows by the
    // part of a large object that lies outside the light's cube.
    const QoVec clo{lo[0], lo[1], lo[2]}, chi{hi[0], hi[1], hi[2]};
    QoVec corners[8];
    qo_light::BoxCorners(clo, chi, corners);
    // A caster in view whose light's way to it is out of view casts nothing
    // there: three spheres from the light to the box centre, the first
    // reaching the box, the last the size of the box.
    const QoCamera* cam = QoCameraCurrent;
    // Only a caster in view is put to this test. One out of view goes straight on to the passes,
    // since its shadow may still fall into the picture.
    if (cam &&
        QoCameraTestBox(cam, &clo, &chi, nullptr, cam->farclip, nullptr, kQoTestBoxNoGuard) != 0) {
        const QoVec mid = LightShadowCentre(clo, chi);
        const QoVec toMid = Sub(mid, c);
        const float dist = std::sqrt(Dot(toMid, toMid));
        const QoVec half = Scale(Sub(chi, clo), 0.5f);
        const float extent = std::sqrt(Dot(half, half));
        bool seen = false;
        for (int k = 0; k < 3 && !seen; ++k) {
            const float t = float(k) / 3.0f;
            const QoVec at = Add(c, Scale(toMid, t));
            // With dist 9 and extent 3 the centres lie 0, 3 and 6 along the way and the radii are
            // 9, 7 and 5. When the light is closer than the box's own size, the fmax below keeps
            // each sphere at least as large as the box.
            const float radius = dist + t * (extent - dist);
            seen = QoCameraCullSphere(cam, &at, std::fmax(radius, extent), nullptr) == 0;
        }
        if (!seen)
            return 0;
    }
    switch (light->shadowMethod) {
        case 2:
            return QoLightAddCasterPerCaster(light, &clo, &chi, corners);
        case 3:
            return QoLightAddCasterCube(light, &clo, &chi, corners);
        case 4:
            return QoLightAddCasterHemispheres(light, &clo, &chi, corners);
        default:
            return 0;
    }
}

// Covers the light's surroundings with two opposite passes. The first caster fixes the axis for
// the view, and later casters are only sorted to the front or the back of it. The second pass is
// opened once some corner falls behind.
uint32_t QoLightAddCasterHemispheres(QoDynamicLight* light, const QoVec* boxMin,
                                     const QoVec* boxMax, const QoVec* corners) {
    const int32_t v = QoViewCurrentIndex;
    if (!light || !boxMin || !boxMax || !corners || !LightShadowViewOk(v))
        return 0;
    const QoVec P = light->position;
    QoMtx rot;
    QoMtxSetRotZ(&rot, 0xC000);
    if (light->passCount[v] == 0) {
        QoShadowView* p0 = QoShadowPassCreate(light, v);
        if (!p0)
            return 0;
        QoMtx look;
        qo_light::LookAlong(&look, P, Sub(LightShadowCentre(*boxMin, *boxMax), P), nullptr);
        QoMtxMulFull(&p0->view, &look, &rot);
        // As for the other passes built here, view, projection, their product and the eye are all
        // in place before QoShadowPassFinish is called.
        QoMtxMulFull(&p0->viewProj, &p0->view, &p0->proj);
        p0->eye = P;
        QoShadowPassFinish(p0);
    }
    QoShadowView* p0 = light->passes[v][0];
    if (!p0)
        return 0;
    // Pass 0's axis: the look direction (the turn about z keeps it).
    const QoVec F = Axis(p0->view, 2);
    uint32_t marks = 0;
    // Bit 0 stands for a corner in front of the light and bit 1 for one behind it. A corner
    // exactly on the dividing plane counts as in front, and the loop stops once both bits are set,
    // as more corners cannot change the result.
    for (int i = 0; i < 8 && marks != 3u; ++i)
        marks |= Dot(Sub(corners[i], P), F) >= 0.0f ? 1u : 2u;
    if ((marks & 2u) && light->passCount[v] < 2) {
        QoShadowView* p1 = QoShadowPassCreate(light, v);
        if (p1) {
            QoMtx look;
            qo_light::LookAlong(&look, P, Scale(F, -1.0f), nullptr);
            QoMtxMulFull(&p1->view, &look, &rot);
            // The back pass takes over the front pass's projection, so the two halves are mapped
            // alike and meet at the dividing plane.
            p1->proj = p0->proj;
            QoMtxMulFull(&p1->viewProj, &p1->view, &p1->proj);
            p1->eye = P;
            QoShadowPassFinish(p1);
        }
    }
    uint32_t result = 0;
    for (int k = 0; k < 2; ++k) {
        QoShadowView* pass = k < light->passCount[v] ? light->passes[v][k] : nullptr;
        // A box across the plane goes into both passes. If the second pass could not be created
        // its bit stays clear, so the caller never gets a bit without a pass behind it.
        if ((marks & (1u << k)) && pass) {
            qo_light::GrowBounds(&pass->boundsMin, &pass->boundsMax, *boxMin, *boxMax);
            result |= 1u << k;
        }
    }
    return result;
}

// The first caster opens all six faces and turns the cube so that face 4 looks at the middle of
// its box. Later casters in the same view use that cube as it stands and are only tested against
// its faces.
uint32_t QoLightAddCasterCube(QoDynamicLight* light, const QoVec* boxMin, const QoVec* boxMax,
                              const QoVec* corners) {
    const int32_t v = QoViewCurrentIndex;
    if (!light || !boxMin || !boxMax || !corners || !LightShadowViewOk(v))
        return 0;
    const QoVec P = light->position;
    if (light->passCount[v] == 0) {
        QoShadowView* faces[6];
        for (QoShadowView*& f : faces)
            if (!(f = QoShadowPassCreate(light, v)))
                return 0;
        qo_light::LookAlong(&faces[4]->view, P, Sub(LightShadowCentre(*boxMin, *boxMax), P),
                            nullptr);
        // The axes are read from face 4 once its view exists, and the other faces are built from
        // them: 0 and 1 look along plus and minus R, 2 and 3 along plus and minus U, 5 backwards.
        // Faces 2 and 3 need F as up hint, because U is parallel to their own look direction.
        const QoVec R = Axis(faces[4]->view, 0), U = Axis(faces[4]->view, 1),
                    F = Axis(faces[4]->view, 2);
        const QoVec negF = Scale(F, -1.0f);
        qo_light::LookAlong(&faces[0]->view, P, R, &U);
        qo_light::LookAlong(&faces[1]->view, P, Scale(R, -1.0f), &U);
        qo_light::LookAlong(&faces[2]->view, P, U, &negF);
        qo_light::LookAlong(&faces[3]->view, P, Scale(U, -1.0f), &F);
        qo_light::LookAlong(&faces[5]->view, P, negF, &U);
        const float nearZ = 0.1f;
        // Keeps the far plane beyond the near one for a very small range; equal planes would
        // divide by zero in the projection.
        const float farZ = light->range > nearZ ? light->range : nearZ + 0.001f;
        for (QoShadowView* f : faces) {
            QoMtxSetPerspectiveFov(&f->proj, 90.0f, 1.0f, nearZ, farZ);
            QoMtxMulFull(&f->viewProj, &f->view, &f->proj);
            f->eye = P;
            QoShadowPassFinish(f);
        }
    }
    uint32_t result = 0;
    const int32_t n = QoLightPassCount(light, v);
    for (int32_t j = 0; j < n && j < 6; ++j) {
        QoShadowView* f = light->passes[v][j];
        if (!f)
            continue;
        // Each corner gets one bit per side of the face it lies outside of. A bit left in `all`
        // means that every corner is beyond the same side, so the box cannot touch the face.
        // Corners with x 3 and x -3 at w 2 give 0x01 and 0x02, which share no bit, so a box
        // spanning the face is kept.
        uint32_t all = 0x3F, any = 0;
        for (int i = 0; i < 8; ++i) {
            const QoVec4 c = qo_light::Xform(corners[i], f->viewProj);
            uint32_t code = 0;
            if (c.w < 0.0f)
                code |= 0x20;
            if (c.x < -c.w)
                code |= 0x02;
            if (c.x > c.w)
                code |= 0x01;
            if (c.y < -c.w)
                code |= 0x08;
            if (c.y > c.w)
                code |= 0x04;
            all &= code;
            any |= code;
        }
        if (all == 0) {
            qo_light::GrowBounds(&f->boundsMin, &f->boundsMax, *boxMin, *boxMax);
            result |= 1u << j;
        }
        // A box wholly inside one face's 90 degree pyramid cannot reach the others, so the
        // remaining faces need no test.
        if (any == 0)
            break;
    }
    return result;
}

namespace {

// True when every point lies in front of the light and inside the square
// -1 .. 1 after the divide by w; grows the projected extents.
bool LightShadowProjectInside(const QoVec* pts, int count, const QoMtx& vp, float* ext) {
    // `ext` may already have grown when a later point fails, so after false its contents must be
    // dropped. Two calls in a row with the same `ext` gather the extents of both point sets.
    for (int i = 0; i < count; ++i) {
        const QoVec4 c = qo_light::Xform(pts[i], vp);
        if (!(c.w > 0.0f))
            return false;
        const float x = c.x / c.w, y = c.y / c.w;
        if (!(x >= -1.0f && x <= 1.0f && y >= -1.0f && y <= 1.0f))
            return false;
        ext[0] = std::fmin(ext[0], x);
        ext[1] = std::fmax(ext[1], x);
        ext[2] = std::fmin(ext[2], y);
        ext[3] = std::fmax(ext[3], y);
    }
    return true;
}

}  // namespace

// Tries to put the box into an existing pass before opening a new one. Each pass is aimed afresh
// at the union of its bounds and the box, dropped if either leaves the field of view, and
// otherwise rated by how far its projection can be tightened. The result has at most one bit set.
uint32_t QoLightAddCasterPerCaster(QoDynamicLight* light, const QoVec* boxMin, const QoVec* boxMax,
                                   const QoVec* corners) {
    const int32_t v = QoViewCurrentIndex;
    if (!light || !boxMin || !boxMax || !corners || !LightShadowViewOk(v))
        return 0;
    const QoVec P = light->position;
    const QoVec up{0.0f, 1.0f, 0.0f};
    const float fov = QoLightSettings.perCasterFov;
    // The near plane is at 1, so a range of 1 or less gets a far plane just beyond it to keep the
    // depth range from being zero.
    const float farZ = light->range > 1.0f ? light->range : 1.001f;
    QoMtx camProj;
    QoMtxSetPerspectiveFov(&camProj, fov, 1.0f, 1.0f, 100.0f);

    int32_t best = -1;
    float bestScale = -1.0f;
    QoMtx bestView = {}, bestProj = {};
    const int32_t n = QoLightPassCount(light, v);
    for (int32_t i = 0; i < n; ++i) {
        QoShadowView* pass = light->passes[v][i];
        if (!pass)
            continue;
        QoVec mn = *boxMin, mx = *boxMax;
        const bool empty = LightShadowEmpty(pass);
        if (!empty) {
            mn = QoVec{std::fmin(mn.x, pass->boundsMin.x), std::fmin(mn.y, pass->boundsMin.y),
                       std::fmin(mn.z, pass->boundsMin.z)};
            mx = QoVec{std::fmax(mx.x, pass->boundsMax.x), std::fmax(mx.y, pass->boundsMax.y),
                       std::fmax(mx.z, pass->boundsMax.z)};
        }
        const QoVec dir = Sub(LightShadowCentre(mn, mx), P);
        QoMtx view, vp;
        // When the look direction is within about 2.6 degrees of vertical, the y axis is nearly
        // parallel to it and useless as an up hint, so none is passed.
        qo_light::LookAlong(&view, P, dir,
                            std::fabs(qo_light::Unit(dir).y) > 0.999f ? nullptr : &up);
        QoMtxMulFull(&vp, &view, &camProj);
        float ext[4] = {INFINITY, -INFINITY, INFINITY, -INFINITY};
        if (!LightShadowProjectInside(corners, 8, vp, ext))
            continue;
        if (!empty) {
            QoVec own[8];
            qo_light::BoxCorners(QoVec{pass->boundsMin.x, pass->boundsMin.y, pass->boundsMin.z},
                                 QoVec{pass->boundsMax.x, pass->boundsMax.y, pass->boundsMax.z},
                                 own);
            // The casters taken earlier must stay visible after the new aim as well, so the pass's
            // own box is tested too and adds to the same extents.
            if (!LightShadowProjectInside(own, 8, vp, ext))
                continue;
        }
        // A tighter projection around what the pass must hold.
        const float hx = std::fmax(std::fmax(std::fabs(ext[0]), std::fabs(ext[1])), 0.05f);
        const float hy = std::fmax(std::fmax(std::fabs(ext[2]), std::fabs(ext[3])), 0.05f);
        QoMtx fitted;
        QoMtxSetPerspectiveFov(&fitted, fov, 1.0f, 1.0f, farZ);
        fitted.m[0][0] /= hx;
        fitted.m[1][1] /= hy;
        // Keep the pass whose fitted projection magnifies most (its smaller scale).
        const float scale = std::fmin(fitted.m[0][0], fitted.m[1][1]);
        // Scales of 2 and 4 rate a pass as 2, its coarser direction. On a tie the earlier pass
        // wins.
        if (scale > bestScale) {
            bestScale = scale;
            best = i;
            bestView = view;
            bestProj = fitted;
        }
    }
    if (best >= 0) {
        QoShadowView* pass = light->passes[v][best];
        // Only the winner is changed, and only after the loop, so passes that were merely tried
        // keep their view and projection. The eye needs no update, as the light's position is the
        // eye of each pass opened here.
        pass->view = bestView;
        pass->proj = bestProj;
        QoMtxMulFull(&pass->viewProj, &pass->view, &pass->proj);
        QoShadowPassFinish(pass);
        qo_light::GrowBounds(&pass->boundsMin, &pass->boundsMax, *boxMin, *boxMax);
        return 1u << best;
    }
    if (n >= kQoLightMaxPasses)
        return 0;
    QoShadowView* pass = QoShadowPassCreate(light, v);
    if (!pass)
        return 0;
    const QoVec dir = Sub(LightShadowCentre(*boxMin, *boxMax), P);
    qo_light::LookAlong(&pass->view, P, dir,
                        std::fabs(qo_light::Unit(dir).y) > 0.999f ? nullptr : &up);
    pass->proj = camProj;
    QoMtxMulFull(&pass->viewProj, &pass->view, &pass->proj);
    pass->eye = P;
    QoShadowPassFinish(pass);
    qo_light::GrowBounds(&pass->boundsMin, &pass->boundsMax, *boxMin, *boxMax);
    return 1u << pass->index;
}

void QoShadowLightAddSceneCasters(QoDynamicLight* light, QoScene* scene) {
    // Walks the static objects along the distance table and offers each drawn one to
    // QoShadowLightAddCaster. The first walk notes the span of drawn objects in the statics block,
    // and later walks cover just that span while kQoSceneCasterCache is set. An object enabled
    // outside the span is not visited until the flag is cleared.
    const int32_t v = QoViewCurrentIndex;
    if (!light || !scene || !LightShadowViewOk(v) || !QoLightSettings.shadowsEnabled ||
        QoLightSettings.shadowMethod != 2)
        return;
    QoSceneDrawBlock* draw = scene->draw;
    if (!draw)
        return;
    QoSceneStatics& st = draw->statics;
    if (st.objectCount <= 0 || !st.distances || !st.bounds || !st.flags)
        return;
    const int32_t length = st.levelTableLength;
    const bool cached = (scene->drawFlags & kQoSceneCasterCache) != 0;
    int32_t j = 0, i = 0, last = length - 1;
    if (cached) {
        // A last run of -1 means that the first walk found no drawn object.
        if (st.casterLast < 0)
            return;
        j = st.casterFirst;
        i = st.casterFirstObject;
        last = st.casterLast;
    } else {
        st.casterFirst = st.casterFirstObject = st.casterLast = -1;
    }
    const float* eye = QoCameraCurrent ? QoCameraCurrent->mtx.m[3] : nullptr;
    for (; j >= 0 && j < length && j <= last && i < st.objectCount; ++i) {
        int32_t end = j;
        // Each object owns a run of nonzero distances closed by a zero. In the table 900, 100, 0,
        // 400, 0 object 0 has j 0 and end 2, and object 1 has j 3 and end 4.
        while (end < length && st.distances[end] != 0.0f)
            ++end;
        const uint8_t flags = st.flags[i];
        const bool drawn = (flags & kQoStaticEnabled) && !(flags & kQoStaticNeverDrawn);
        if (drawn && !cached) {
            if (st.casterFirst < 0) {
                st.casterFirst = j;
                st.casterFirstObject = i;
            }
            // Stores where the run starts, not where it ends, which is what the loop condition
            // compares with j.
            st.casterLast = j;
        }
        const QoVec4& c = st.bounds[2 * i];
        const QoVec4& h = st.bounds[2 * i + 1];
        const QoVec lo{c.x - h.x, c.y - h.y, c.z - h.z}, hi{c.x + h.x, c.y + h.y, c.z + h.z};
        const uint32_t mask = drawn ? QoShadowLightAddCaster(light, &lo, &hi) : 0u;
        // A run that reaches the table's end without a zero has no entry at `end`, so its level
        // cannot be looked up and nothing is queued for it.
        if (mask && eye && end < length)
            LightShadowQueueStatic(light, scene, st, j, end, c, eye, mask);
        // Has to happen for undrawn objects too, otherwise the table position and the object
        // number i would drift apart.
        j = end + 1;
    }
    scene->drawFlags |= kQoSceneCasterCache;
}

// ---------------------------------------------------------------------------
// Box test and fit

int32_t QoShadowPassTestBox(const QoDynamicLight* light, const float* soa, int32_t index) {
    // Returns 0 only when one plane has all eight corners on or behind it. Bad arguments and a
    // missing pass give 1, so a caller leaves nothing out by mistake, and a box near an edge of
    // the volume may pass without really touching it.
    const int32_t v = QoViewCurrentIndex;
    if (!light || !soa || !LightShadowViewOk(v) || index < 0 || index >= QoLightPassCount(light, v))
        return 1;
    const QoShadowView* pass = light->passes[v][index];
    if (!pass)
        return 1;
    // Both plane sets lie one after the other in the same array. The first is limited to the
    // array's size and the second to what is left: if there were room for 12, counts of 10 and 5
    // would give 10 and 2.
    int32_t first = pass->planeCount < 0 ? 0 : pass->planeCount;
    first = first > kQoShadowPassPlanes ? kQoShadowPassPlanes : first;
    int32_t second = pass->planeCount2 < 0 ? 0 : pass->planeCount2;
    second = second > kQoShadowPassPlanes - first ? kQoShadowPassPlanes - first : second;
    for (int32_t p = 0; p < first + second; ++p) {
        const QoVec4& pl = pass->planes[p];
        bool inside = false;
        for (int g = 0; g < 2 && !inside; ++g) {
            const float* x = soa + g * 12;
            for (int i = 0; i < 4; ++i)
                if (pl.x * x[i] + pl.y * x[4 + i] + pl.z * x[8 + i] + pl.w > 0.0f) {
                    inside = true;
                    break;
                }
        }
        if (!inside)
            return 0;
    }
    return 1;
}

namespace {

// Re-aims a cascade pass of orientation 2 along the light over the overlap of
// its camera slice and its casters (light-space x and y: the overlap; depth:
// from the casters' nearest to the slice's farthest).
void LightShadowReaim(QoShadowView* pass, const QoDynamicLight* light) {
    // A copy, because the translation in pass->view is overwritten below while the old values are
    // still needed.
    const QoMtx rotView = pass->view;
    float slo[3] = {INFINITY, INFINITY, INFINITY}, shi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const QoVec4& c : pass->corners) {
        const QoVec4 l = qo_light::Xform(QoVec{c.x, c.y, c.z}, rotView);
        const float a[3] = {l.x, l.y, l.z};
        for (int k = 0; k < 3; ++k) {
            slo[k] = std::fmin(slo[k], a[k]);
            shi[k] = std::fmax(shi[k], a[k]);
        }
    }
    // Sideways only the overlap counts, as texels outside it would be wasted. In depth the near
    // side comes from the casters alone, so that one standing between the light and the camera
    // slice still throws its shadow into it.
    const float lo[3] = {std::fmax(slo[0], pass->extentMin.x), std::fmax(slo[1], pass->extentMin.y),
                         pass->extentMin.z};
    const float hi[3] = {std::fmin(shi[0], pass->extentMax.x), std::fmin(shi[1], pass->extentMax.y),
                         shi[2]};
    const float w = hi[0] - lo[0], h = hi[1] - lo[1], depth = hi[2] - lo[2];
    if (!(w > 0.0f && h > 0.0f && depth >= 0.0f))
        return;  // nothing of the casters overlaps the slice: keep the projection
    const int32_t k = pass->index;
    const float a = k < kQoLightMaxCascades ? light->cascadeSplits[k] : 0.0f;
    const float b = k + 1 < kQoLightMaxCascades ? light->cascadeSplits[k + 1] : a;
    const QoCamera* cam = QoCameraCurrent;
    const QoVec F{cam->mtx.m[2][0], cam->mtx.m[2][1], cam->mtx.m[2][2]};
    const QoVec D = Axis(rotView, 2);
    const float cosFD = std::fabs(Dot(qo_light::Unit(F), qo_light::Unit(D)));
    const float denom = std::fmax(1.0f - cosFD, 0.01f);
    // The eye moves further back the more the camera looks along the light. Splits of 4 and 16
    // give 12 with the camera square to the light, 24 at a cosine of 0.5, and at most 1200 through
    // the floor of 0.01. The result also serves as the near plane, hence the minimum of 1.
    const float dist = std::fmax((std::sqrt(std::fmax(a * b, 0.0f)) + a) / denom, 1.0f);
    // The eye in light space, then the view moved onto it.
    const float ex = (lo[0] + hi[0]) * 0.5f, ey = (lo[1] + hi[1]) * 0.5f, ez = lo[2] - dist;
    // Subtracting the eye puts the middle of the overlap at x 0 and y 0, which the symmetric box
    // below relies on, and the nearest caster at depth `dist`, exactly on the near plane.
    pass->view.m[3][0] = rotView.m[3][0] - ex;
    pass->view.m[3][1] = rotView.m[3][1] - ey;
    pass->view.m[3][2] = rotView.m[3][2] - ez;
    const QoVec R = Axis(rotView, 0), U = Axis(rotView, 1);
    pass->eye = Add(Add(Scale(R, ex), Scale(U, ey)), Scale(D, ez));
    QoMtxSetOrthoOffCentre(&pass->proj, -w * 0.5f, w * 0.5f, -h * 0.5f, h * 0.5f, dist,
                           dist + std::fmax(depth, 0.1f));
}

}  // namespace

// Runs after all casters of the pass have been added, as it turns the gathered bounds into the
// final matrices. The steps build on each other: light-space extent, depth range, clip rectangle,
// then the matrix for sampling. An invalid v falls back to the view the pass was created for.
void QoShadowPassFit(QoShadowView* pass, int32_t v) {
    if (!pass || !pass->light)
        return;
    if (!LightShadowViewOk(v))
        v = pass->viewIndex;
    if (!LightShadowViewOk(v))
        return;
    const QoDynamicLight* light = pass->light;
    const bool empty = LightShadowEmpty(pass);

    // 1. The casters' extent in light space.
    pass->extentMin = QoVec4{FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
    pass->extentMax = QoVec4{-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};
    QoVec box[8];
    if (!empty) {
        qo_light::BoxCorners(QoVec{pass->boundsMin.x, pass->boundsMin.y, pass->boundsMin.z},
                             QoVec{pass->boundsMax.x, pass->boundsMax.y, pass->boundsMax.z}, box);
        for (const QoVec& c : box) {
            const QoVec4 l = qo_light::Xform(c, pass->view);
            pass->extentMin =
                QoVec4{std::fmin(pass->extentMin.x, l.x), std::fmin(pass->extentMin.y, l.y),
                       std::fmin(pass->extentMin.z, l.z), std::fmin(pass->extentMin.w, l.w)};
            pass->extentMax =
                QoVec4{std::fmax(pass->extentMax.x, l.x), std::fmax(pass->extentMax.y, l.y),
                       std::fmax(pass->extentMax.z, l.z), std::fmax(pass->extentMax.w, l.w)};
        }
    }

    // 2. A directional pass's depth range (sides kept).
    if (light->lightType == kQoLightDirectional && !empty) {
        QoMtx& pr = pass->proj;
        const float zmin = pass->extentMin.z, zmax = pass->extentMax.z;
        // The sides are recovered by dividing by these elements, so a projection with a zero on
        // its diagonal is left as it is.
        const bool sidesOk = pr.m[0][0] != 0.0f && pr.m[1][1] != 0.0f && pr.m[2][2] != 0.0f;
        float l = 0.0f, r = 0.0f, b = 0.0f, t = 0.0f, curFar = 0.0f;
        if (sidesOk)
            QoMtxOrthoExtents(&pr, &l, &r, &b, &t, nullptr, &curFar);
        bool rebuild = false;
        float nearZ = 0.0f, farZ = 0.0f;
        if (light->shadowMethod == 1 && sidesOk) {
            nearZ = zmin;
            // The far plane gets a tenth of the depth as a margin: casters from 50 to 150 give a
            // range of 50 to 160. A span of 10000 or more is replaced by the fixed range 1 to
            // 10000.
            farZ = zmax + 0.1f * (zmax - zmin);
            if (std::fabs(zmax - zmin) >= 10000.0f) {
                nearZ = 1.0f;
                farZ = 10000.0f;
            }
            rebuild = true;
        } else if (light->shadowMethod == 0 && (light->orientMode == 0 || light->orientMode == 1) &&
                   sidesOk) {
            const QoMtx& cp = light->projMtxCopy[v];
            // Solves for the depth that the camera projection maps to 0, its near plane: elements
            // of 1.25 and -1.25 give 1.
            const float camNear = cp.m[2][2] != 0.0f ? -cp.m[3][2] / cp.m[2][2] : 0.0f;
            // When all casters start at or beyond the present far plane, the near plane is put 30
            // before that plane: a far plane of 100 and casters from 120 give 70. Otherwise it
            // follows the nearest caster, but never comes closer than the camera's near distance.
            if (curFar <= zmin)
                nearZ = curFar - 30.0f;
            else
                nearZ = zmin < camNear ? camNear : zmin;
            farZ = std::fabs(zmax - nearZ) > 10000.0f ? 10000.0f : zmax;
            rebuild = true;
        } else if (light->shadowMethod == 0 && light->orientMode == 2) {
            LightShadowReaim(pass, light);
        }
        if (rebuild) {
            if (!(farZ - nearZ > 0.0f))
                farZ = nearZ + 0.1f;  // a flat or inverted range would divide by zero
            QoMtxSetOrthoOffCentre(&pr, l, r, b, t, nearZ, farZ);
        }
        // Every branch above may have changed the view or the projection, and both the rectangle
        // and the texture matrix below read this product.
        QoMtxMulFull(&pass->viewProj, &pass->view, &pass->proj);
    }

    // The casters' rectangle in the pass's clip space.
    if (!QoLightSettings.noCasterRect) {
        // The full square is the fallback for a pass without casters, and for a box with a corner
        // level with or behind the eye, where dividing by w would give meaningless extents.
        float rect[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
        if (!QoLightSettings.fullCasterRect && !empty) {
            float e[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
            bool ok = true;
            for (const QoVec& c : box) {
                const QoVec4 h = qo_light::Xform(c, pass->viewProj);
                if (!(h.w > 0.0f)) {
                    ok = false;
                    break;
                }
                e[0] = std::fmin(e[0], h.x / h.w);
                e[1] = std::fmin(e[1], h.y / h.w);
                e[2] = std::fmax(e[2], h.x / h.w);
                e[3] = std::fmax(e[3], h.y / h.w);
            }
            // The rectangle is widened by 0.1 on each side and then cut to the square: -0.3 to
            // 0.95 becomes -0.4 to 1.
            if (ok)
                for (int i = 0; i < 4; ++i)
                    rect[i] = std::fmin(std::fmax(e[i] + (i < 2 ? -0.1f : 0.1f), -1.0f), 1.0f);
        }
        for (int i = 0; i < 4; ++i)
            pass->casterRect[i] = rect[i];
    }

    // 3. Texture matrix: four bands stacked down the shadow texture.
    QoMtx T;
    QoMtxSetIdentity(&T);
    const bool bands = (light->lightType == kQoLightDirectional && light->shadowMethod == 0) ||
                       light->lightType == kQoLightSpot ||
                       (light->lightType == kQoLightPoint && light->shadowMethod == 2);
    // x from -1 to 1 becomes 0 to 1, and y is flipped into a quarter of the height. For pass 2, y
    // 1 lands at 0.5 and y -1 at 0.75. Point lights always use the first band, and the remaining
    // cases keep the identity and so stay in clip space.
    if (bands) {
        const int32_t k = light->lightType == kQoLightPoint ? 0 : pass->index;
        T.m[0][0] = 0.5f;
        T.m[1][1] = -0.125f;
        T.m[3][0] = 0.5f;
        T.m[3][1] = 0.125f + 0.25f * float(k);
    }

    // 4. Eye space to shadow-map texture space.
    QoMtx inv = light->viewMtxCopy[v];
    QoMtxInv(&inv, &light->viewMtxCopy[v]);
    QoMtx m;
    // The product applies from left to right: camera space back to world, world to the pass's clip
    // space, then to its band of the texture. A shader can thus look up the shadow straight from
    // an eye-space position.
    QoMtxMulFull(&m, &inv, &pass->viewProj);
    QoMtxMulFull(&pass->eyeToShadow, &m, &T);
}
