/*
 * Works out which zones of a scene, and which instances in them, can be seen through chains of
 * open portals. A pass takes the view of the cull camera, finds the zone that holds the viewpoint
 * and walks outwards from it, building a narrower volume at each portal; instance spheres are then
 * tested against the volumes of their zone and the answers go into QoVisStates. Volumes come from
 * one arena, and a generation number ties a scene's results to it, so after QoVolumeArenaReset old
 * results answer "seen" until the next pass. The builders and tests share one stored view, which
 * QoVolumeSetView must set first. A separate box tree walk adds its marks to the same states, so
 * it has to follow the pass that clears them.
 */
#include "davade/qo3d/qozone.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoprimshape.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qoangle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

// Two bits per instance, four instances to a byte: 0 unseen, 1 wholly inside, 2 crossing an edge.
// Marks are ORed together, so 3 also occurs and means seen.
uint8_t QoVisStates[kQoVisMaxInstances / 4];
constinit int32_t QoSceneTreeDebug = 0;

namespace {

// Volumes and their planes are packed back to back in the arena, and the sphere test uses aligned
// SSE loads. A size that is not a multiple of 16 would misalign the next volume.
static_assert(sizeof(QoVolume) % 16 == 0);

// The screen rectangle the bounds and the screen volume use: the view's
// -1..1 square with a small guard band, so that the rounding of the 16-bit
// angle never narrows the screen volume inside the real view.
constexpr float kZoneScreenGuard = 1.02f;

// A bump allocator: volumes are never freed one by one, only all together by a reset.
alignas(16) uint8_t ZoneArena[kQoVolumeArenaSize];
int32_t ZoneArenaCursor = 0;
// Counts the arena's resets: a scene's volumes are gone once it moves on.
uint32_t ZoneArenaGeneration = 1;

// The view the builders and tests use.
QoVec ZoneEye = {0.0f, 0.0f, 0.0f};
QoMtx ZoneCameraMtx = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
// The plane through the eye, facing along the view; points in front of it have a positive
// distance.
QoVec4 ZoneViewPlane = {0.0f, 0.0f, 1.0f, 0.0f};

QoScene* ZoneCurrentScene = nullptr;

QoCamera ZoneCullCamera;
bool ZoneCullCameraSet = false;
int32_t ZonePortalCulling = 1;
QoVec ZoneVisPoint;
bool ZoneVisPointSet = false;

// The sign has two readings here: a zone's planes face outwards, so a positive value is outside,
// while a volume's planes face inwards, so a negative value is outside.
float ZonePlaneDot(const QoVec4& p, const QoVec& v) { return p.x * v.x + p.y * v.y + p.z * v.z + p.w; }

QoSceneDrawBlock* ZoneDraw(const QoScene* scene) { return scene ? scene->draw : nullptr; }

// A point on a plane counts as inside, so neighbouring zones both claim a point on their shared
// wall. A zone with neither planes nor a plane count holds every point.
bool ZoneInside(const QoSceneZone& zone, const QoVec& p) {
    if (!zone.planes)
        return zone.planeCount == 0;
    for (int32_t i = 0; i < zone.planeCount; ++i)
        if (ZonePlaneDot(zone.planes[i], p) > 0.0f)
            return false;
    return true;
}

bool ZoneIsOpen(const QoSceneZoneFrame& f, int32_t key) {
    for (int32_t i = 0; i < f.openZoneCount && i < kQoSceneMaxVolumes; ++i)
        if (f.openZones[i] == key)
            return true;
    return false;
}

// Answers every visibility question with "seen" for the scene.
bool ZoneSeesAll(const QoScene* scene) {
    // A false answer also proves that the scene and its draw block exist, which is why callers use
    // scene->draw afterwards without a check.
    const QoSceneDrawBlock* draw = ZoneDraw(scene);
    return !draw || draw->portalCount <= 0 || !draw->zoneFrame.culled ||
           draw->zoneFrame.generation != ZoneArenaGeneration;
}

}  // namespace

// ---------------------------------------------------------------------------
// Zones and portals

uint16_t QoSceneFindZone(const QoScene* scene, const QoVec* point) {
    const QoSceneDrawBlock* draw = ZoneDraw(scene);
    if (!draw || !point || !draw->zones)
        return kQoNoZone;
    // Keeps every index below kQoNoZone, so a found zone cannot be mistaken for none.
    const int32_t count = std::min<int32_t>(draw->zoneCount, kQoNoZone);
    int32_t a = -1, b = -1, found = 0;
    for (int32_t i = 0; i < count && found < 3; ++i) {
        if (!ZoneInside(draw->zones[i], *point))
            continue;
        ++found;
        if (found == 1) {
            a = i;
        } else if (found == 2) {
            b = i;
            // Two plain zones can only meet at a shared wall, so the search ends. If either one
            // carries the overlap flag, it goes on for a third zone.
            if (!(draw->zones[a].flags & kQoZoneOverlaps) && !(draw->zones[b].flags & kQoZoneOverlaps))
                break;
        } else if (draw->zones[a].level < draw->zones[b].level) {
            // The third zone replaces the one with the lower level, or the second when the levels
            // are equal. With levels 2 and 5 the zone at level 2 gives way.
            a = i;
        } else {
            b = i;
        }
    }
    if (found == 0)
        return kQoNoZone;
    if (found == 1)
        return uint16_t(a);
    const QoSceneZone& za = draw->zones[a];
    const QoSceneZone& zb = draw->zones[b];
    if (!za.portals || !zb.portals)
        return kQoNoZone;
    // Two candidates are settled by the first portal they share: its plane tells which side the
    // point is on, and a point exactly on the plane goes to the front zone.
    for (int32_t i = 0; i < za.portalCount; ++i)
        for (int32_t k = 0; k < zb.portalCount; ++k) {
            const uint16_t p = za.portals[i];
            if (p != zb.portals[k] || p >= draw->portalCount || !draw->portals)
                continue;
            const QoScenePortal& portal = draw->portals[p];
            const uint16_t zone =
                ZonePlaneDot(portal.plane, *point) < 0.0f ? portal.zoneBehind : portal.zoneFront;
            return zone < count ? zone : kQoNoZone;
        }
    // Without a shared portal the answer stays open, and the visibility pass then treats
    // everything as seen.
    return kQoNoZone;
}

uint16_t QoSceneZoneCount(const QoScene* scene) {
    const QoSceneDrawBlock* draw = ZoneDraw(scene);
    return draw ? uint16_t(std::clamp<int32_t>(draw->zoneCount, 0, 0xFFFF)) : 0;
}

void QoScenePortalSetOpen(QoScene* scene, int32_t group, int32_t open) {
    QoSceneDrawBlock* draw = ZoneDraw(scene);
    if (!draw || !draw->portals)
        return;
    for (int32_t i = 0; i < draw->portalCount; ++i) {
        QoScenePortal& p = draw->portals[i];
        if (p.group != group)
            continue;
        // Opening sets one bit and leaves the others, while closing clears the whole state,
        // including the second bit that QoScenePortalOpenAll sets.
        if (open)
            p.state |= kQoPortalOpen;
        else
            p.state = 0;
    }
}

void QoScenePortalOpenAll(QoScene* scene) {
    QoSceneDrawBlock* draw = ZoneDraw(scene);
    if (!draw || !draw->portals)
        return;
    for (int32_t i = 0; i < draw->portalCount; ++i)
        draw->portals[i].state |= 0x3;
}

void QoSceneSetPortalDepth(QoScene* scene, int32_t depth) {
    // The field is 16 bits wide, so the depth is clamped instead of wrapped: -1 becomes 0, which
    // keeps the walk in the camera's zone.
    if (QoSceneDrawBlock* draw = ZoneDraw(scene))
        draw->zoneFrame.portalDepth = uint16_t(std::clamp<int32_t>(depth, 0, 0xFFFF));
}

// ---------------------------------------------------------------------------
// Volumes

void QoVolumeArenaReset() {
    // Rewinding makes every earlier volume pointer stale, because the next volume overwrites that
    // memory. With the current scene cleared as well, volumes built before the next pass join no
    // scene's list.
    ZoneArenaCursor = 0;
    ++ZoneArenaGeneration;
    ZoneCurrentScene = nullptr;
}

QoVolume* QoVolumeNew(int32_t planeCount) {
    // The upper limit is what the 16-bit plane count can hold.
    if (planeCount < 0 || planeCount > 0x7FFF)
        return nullptr;
    QoSceneDrawBlock* draw = ZoneDraw(ZoneCurrentScene);
    if (draw && draw->zoneFrame.volumeCount >= kQoSceneMaxVolumes) {
        QO_WARNING("QoVolumeNew: the scene already has %d volumes", kQoSceneMaxVolumes);
        return nullptr;
    }
    const int32_t size = int32_t(sizeof(QoVolume)) + planeCount * int32_t(sizeof(QoVec4));
    // Compared with the room left, before the cursor moves, so a failed request leaves the arena
    // as it was.
    if (size > kQoVolumeArenaSize - ZoneArenaCursor) {
        QO_WARNING("QoVolumeNew: no room for %d planes in the volume arena", planeCount);
        return nullptr;
    }
    auto* volume = reinterpret_cast<QoVolume*>(ZoneArena + ZoneArenaCursor);
    ZoneArenaCursor += size;
    std::memset(static_cast<void*>(volume), 0, size_t(size));
    // The planes follow directly behind the volume in the same block, so both go away with the
    // same reset.
    volume->planes = reinterpret_cast<QoVec4*>(volume + 1);
    volume->planeCount = int16_t(planeCount);
    volume->key = -1;
    // The volume joins the scene's list before its planes are filled in. The builders therefore
    // check their arguments before asking for one, so that no empty volume stays listed.
    if (draw)
        draw->zoneFrame.volumes[draw->zoneFrame.volumeCount++] = volume;
    return volume;
}

QoVolume* QoVolumeCopy(const QoVolume* volume) {
    if (!volume)
        return nullptr;
    QoVolume* copy = QoVolumeNew(volume->planeCount);
    if (!copy)
        return nullptr;
    // Copying the whole struct overwrites the plane pointer, so the copy's own pointer is saved
    // here and put back. Otherwise both volumes would share one set of planes.
    QoVec4* planes = copy->planes;
    std::memcpy(static_cast<void*>(copy), volume, sizeof(QoVolume));
    copy->planes = planes;
    if (volume->planeCount > 0 && volume->planes)
        std::memcpy(planes, volume->planes, size_t(volume->planeCount) * sizeof(QoVec4));
    return copy;
}

void QoVolumeSetSoA(QoVolume* volume) {
    if (!volume)
        return;
    // Takes the first eight planes only; QoVolumeSphereTest reads any further ones from the plane
    // array.
    const int32_t n = volume->planes ? std::clamp<int32_t>(volume->planeCount, 0, 8) : 0;
    for (int32_t i = 0; i < 8; ++i) {
        // Spare lanes repeat the view plane, which the sphere test checks anyway, so they never
        // reject anything extra. The copy is taken now, so the view must be set before this call.
        const QoVec4& p = i < n ? volume->planes[i] : ZoneViewPlane;
        // Planes are stored by component, four to a group, so that one SSE operation handles four
        // of them. Plane 5 goes to group 1, lane 1.
        float(&g)[4][4] = volume->soa[i >> 2];
        g[0][i & 3] = p.x;
        g[1][i & 3] = p.y;
        g[2][i & 3] = p.z;
        g[3][i & 3] = p.w;
    }
}

void QoVolumeSetView(const QoCamera* camera) {
    if (!camera)
        return;
    ZoneCameraMtx = camera->mtx;
    const float* e = camera->mtx.m[3];
    const float* f = camera->mtx.m[2];
    ZoneEye = {e[0], e[1], e[2]};
    // The last term makes the distance zero at the eye. Looking along +z from z = 5 it is -5, and
    // a point at z = 8 gets 3.
    ZoneViewPlane = {f[0], f[1], f[2], -(f[0] * e[0] + f[1] * e[1] + f[2] * e[2])};
}

QoVolume* QoVolumeFromRect(const QoVec* minimum, const QoVec* maximum, int32_t key) {
    if (!minimum || !maximum)
        return nullptr;
    QoVolume* volume = QoVolumeNew(4);
    if (!volume)
        return nullptr;
    const QoCamera* camera = QoRndrGetCullCamera();
    // Converts half the field of view from radians to 16-bit angle units, where 65536 is a full
    // turn. A field of 90 degrees gives about 8192, whose tangent is 1.
    const int angle = int(camera->fov * 0.5f * 10430.378f);
    const float t = QoSinAng(angle) / QoCosAng(angle);
    // The aspect here is height over width: a vertical tangent of 0.5 with an aspect of 0.5 gives
    // a horizontal tangent of 1.
    const float m = camera->aspect != 0.0f ? t / camera->aspect : t;
    const float x0 = minimum->x, y0 = minimum->y, x1 = maximum->x, y1 = maximum->y;
    // Camera-space planes for left and right, then bottom and top, all through the eye. With m = 1
    // and x1 = 0.5 the first is (-1, 0, 0.5): at depth 10 a point at x = 5 lies on it and one at x
    // = 6 gets -1, outside.
    const QoVec local[4] = {{-1.0f, 0.0f, m * x1}, {1.0f, 0.0f, -m * x0},
                            {0.0f, 1.0f, -t * y0}, {0.0f, -1.0f, t * y1}};
    const QoMtx& c = ZoneCameraMtx;
    for (int32_t i = 0; i < 4; ++i) {
        // Unit normals make the plane values real distances, which the sphere test compares with a
        // radius. One of x and y is always 1 or -1 and the other 0, hence the 1 in the sum.
        const float s = 1.0f / std::sqrt(1.0f + local[i].z * local[i].z);
        const float u = local[i].x * s, v = local[i].y * s, w = local[i].z * s;
        QoVec4& p = volume->planes[i];
        p.x = u * c.m[0][0] + v * c.m[1][0] + w * c.m[2][0];
        p.y = u * c.m[0][1] + v * c.m[1][1] + w * c.m[2][1];
        p.z = u * c.m[0][2] + v * c.m[1][2] + w * c.m[2][2];
        // Chosen so that the rotated plane passes through the eye.
        p.w = -(p.x * ZoneEye.x + p.y * ZoneEye.y + p.z * ZoneEye.z);
    }
    volume->boundsMin = *minimum;
    volume->boundsMax = *maximum;
    volume->key = int16_t(key);
    QoVolumeSetSoA(volume);
    return volume;
}

QoVolume* QoVolumeFromPortal(const QoScenePortal* portal, int32_t key) {
    if (!portal || !portal->points || portal->pointCount < 3)
        return nullptr;
    QoVolume* volume = QoVolumeNew(portal->pointCount);
    if (!volume)
        return nullptr;
    // The eye's side of the portal decides which way the edge planes face, since the same corners
    // run the other way round when seen from behind.
    const float s = ZonePlaneDot(portal->plane, ZoneEye);
    const int32_t n = portal->pointCount;
    // The corners' mean lies inside every edge of a convex polygon: a plane
    // that leaves it outside belongs to a polygon wound the other way round,
    // and is turned (else the volume would hold everything but the portal).
    QoVec mid = {0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < n; ++i) {
        mid.x += portal->points[i].x;
        mid.y += portal->points[i].y;
        mid.z += portal->points[i].z;
    }
    mid = {mid.x / float(n), mid.y / float(n), mid.z / float(n)};
    for (int32_t i = 0; i < n; ++i) {
        const QoVec& p0 = portal->points[i];
        const QoVec& p1 = portal->points[i + 1 < n ? i + 1 : 0];
        const QoVec a = {ZoneEye.x - p1.x, ZoneEye.y - p1.y, ZoneEye.z - p1.z};
        const QoVec b = {ZoneEye.x - p0.x, ZoneEye.y - p0.y, ZoneEye.z - p0.z};
        // The cross product of the lines from two neighbouring corners to the eye is the normal of
        // the plane holding the eye and that edge. The portal's own surface adds no plane, so the
        // volume also covers the space in front of it; the key limits it to one zone.
        QoVec nrm = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        const float len = std::sqrt(nrm.x * nrm.x + nrm.y * nrm.y + nrm.z * nrm.z);
        // An edge of no length, or one in line with the eye, has no plane. The zero plane put in
        // its place gives distance 0 everywhere, so it rejects nothing but keeps the sphere test
        // from answering wholly inside.
        if (len > 0.0f)
            nrm = {nrm.x / len, nrm.y / len, nrm.z / len};
        else
            nrm = {0.0f, 0.0f, 0.0f};
        const float d = nrm.x * ZoneEye.x + nrm.y * ZoneEye.y + nrm.z * ZoneEye.z;
        QoVec4 plane = s < 0.0f ? QoVec4{nrm.x, nrm.y, nrm.z, -d} : QoVec4{-nrm.x, -nrm.y, -nrm.z, d};
        if (ZonePlaneDot(plane, mid) < 0.0f)
            plane = {-plane.x, -plane.y, -plane.z, -plane.w};
        volume->planes[i] = plane;
    }
    // The walk needs the screen rectangle later, to cut down portals seen through this one.
    QoPortalScreenBounds(portal, &volume->boundsMin, &volume->boundsMax);
    volume->key = int16_t(key);
    QoVolumeSetSoA(volume);
    return volume;
}

void QoPortalScreenBounds(const QoScenePortal* portal, QoVec* minimum, QoVec* maximum) {
    if (!minimum || !maximum)
        return;
    const float g = kZoneScreenGuard;
    // Starts inside out, so the first corner sets both ends. A portal off to the right, from x = 2
    // to 3, ends up with both ends at 1.02, an empty width that QoRectIntersect turns down.
    QoVec lo = {g, g, 0.0f}, hi = {-g, -g, 0.0f};
    const int32_t n = portal && portal->points ? portal->pointCount : 0;
    bool whole = n <= 0;
    const QoMtx& vp = QoRndrGetCullCamera()->viewProj;
    for (int32_t i = 0; i < n && !whole; ++i) {
        const QoVec& p = portal->points[i];
        float c[4];
        for (int32_t k = 0; k < 4; ++k)
            c[k] = p.x * vp.m[0][k] + p.y * vp.m[1][k] + p.z * vp.m[2][k] + vp.m[3][k];
        // A corner at or behind the eye has no place on the screen: the
        // polygon may cover any of it.
        if (!(c[3] > 0.0f)) {
            whole = true;
            break;
        }
        const float x = c[0] / c[3], y = c[1] / c[3];
        lo.x = std::min(lo.x, x);
        lo.y = std::min(lo.y, y);
        hi.x = std::max(hi.x, x);
        hi.y = std::max(hi.y, y);
    }
    if (whole) {
        lo = {-g, -g, 0.0f};
        hi = {g, g, 0.0f};
    }
    *minimum = {std::clamp(lo.x, -g, g), std::clamp(lo.y, -g, g), 0.0f};
    *maximum = {std::clamp(hi.x, -g, g), std::clamp(hi.y, -g, g), 0.0f};
}

// Gives 0 when the sphere is outside, 1 when it is wholly inside and 2 when it crosses a plane.
// With radius 2, a plane distance of -3 gives 0, one of -1 gives 2, and distances of 3 to every
// plane give 1.
int32_t QoVolumeSphereTest(const QoVec4* sphere, const QoVolume* volume) {
    if (!sphere || !volume)
        return 0;
    const float r = sphere->w;
    bool inside = true;
#if defined(__SSE__)
    const __m128 cx = _mm_set1_ps(sphere->x), cy = _mm_set1_ps(sphere->y),
                 cz = _mm_set1_ps(sphere->z), pr = _mm_set1_ps(r), nr = _mm_set1_ps(-r);
    const float(&s0)[4][4] = volume->soa[0];
    const float(&s1)[4][4] = volume->soa[1];
    const __m128 e0 = _mm_add_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(s0[0]), cx), _mm_mul_ps(_mm_load_ps(s0[1]), cy)),
                   _mm_mul_ps(_mm_load_ps(s0[2]), cz)),
        _mm_load_ps(s0[3]));
    const __m128 e1 = _mm_add_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(s1[0]), cx), _mm_mul_ps(_mm_load_ps(s1[1]), cy)),
                   _mm_mul_ps(_mm_load_ps(s1[2]), cz)),
        _mm_load_ps(s1[3]));
    // One lane beyond its plane by more than the radius is enough to reject the sphere.
    if (_mm_movemask_ps(_mm_or_ps(_mm_cmplt_ps(e0, nr), _mm_cmplt_ps(e1, nr))))
        return 0;
    // Both groups are combined lane by lane, so the mask is 0xF only when all eight planes are
    // cleared by more than the radius.
    inside = _mm_movemask_ps(_mm_and_ps(_mm_cmpgt_ps(e0, pr), _mm_cmpgt_ps(e1, pr))) == 0xF;
#else
    for (int32_t i = 0; i < 8; ++i) {
        const float(&s)[4][4] = volume->soa[i >> 2];
        const int32_t l = i & 3;
        const float e = s[0][l] * sphere->x + s[1][l] * sphere->y + s[2][l] * sphere->z + s[3][l];
        if (e < -r)
            return 0;
        // Negated so that NaN counts as not inside, as it does in the SSE comparison.
        if (!(e > r))
            inside = false;
    }
#endif
    const QoVec c = {sphere->x, sphere->y, sphere->z};
    for (int32_t i = 8; i < volume->planeCount && volume->planes; ++i) {
        const float e = ZonePlaneDot(volume->planes[i], c);
        if (e < -r)
            return 0;
        if (!(e > r))
            inside = false;
    }
    // The volumes built here have side planes through the eye and no near plane, so this rejects
    // spheres behind the viewer.
    const float v = ZonePlaneDot(ZoneViewPlane, c);
    if (v < -r)
        return 0;
    return inside && v > r ? 1 : 2;
}

int32_t QoVolumeBoxTest(const QoVec* centre, const QoVec* halfExtents, const QoVolume* volume) {
    // A volume without planes bounds nothing, so the box passes; a missing argument fails.
    if (!centre || !halfExtents || !volume || !volume->planes)
        return volume && centre && halfExtents ? 1 : 0;
    for (int32_t i = 0; i < volume->planeCount; ++i) {
        const QoVec4& p = volume->planes[i];
        // The box's half size measured along the plane's normal. For the normal (0.6, 0.8, 0) and
        // half sizes (1, 2, 3) it is 2.2, so a centre at -2 still touches and one at -3 is out.
        const float reach = std::fabs(p.x) * halfExtents->x + std::fabs(p.y) * halfExtents->y +
                            std::fabs(p.z) * halfExtents->z;
        if (ZonePlaneDot(p, *centre) < -reach)
            return 0;
    }
    return 1;
}

int32_t QoVolumePortalTest(const QoScenePortal* portal, const QoVolume* volume,
                           const QoScene* scene, int32_t zone, int32_t otherZone) {
    if (!portal || !volume || !portal->points || portal->pointCount <= 0)
        return 0;
    const QoSceneDrawBlock* draw = ZoneDraw(scene);
    // Going from a lower level to a higher one, the portal counts only when the eye is on the side
    // of the zone being left, or exactly on the plane.
    if (draw && draw->zones && zone >= 0 && zone < draw->zoneCount && otherZone >= 0 &&
        otherZone < draw->zoneCount && draw->zones[zone].level < draw->zones[otherZone].level) {
        const float e = ZonePlaneDot(portal->plane, ZoneEye);
        if ((zone == portal->zoneFront && e < 0.0f) || (zone == portal->zoneBehind && e > 0.0f))
            return 0;
    }
    bool crossing = false;
    for (int32_t i = 0; i < volume->planeCount && volume->planes; ++i) {
        int32_t out = 0;
        for (int32_t k = 0; k < portal->pointCount; ++k)
            if (ZonePlaneDot(volume->planes[i], portal->points[k]) < 0.0f)
                ++out;
        // The portal is dropped only if a single plane has all its corners outside. One that slips
        // past the meeting of two planes is kept as crossing, so the test may keep too much but
        // does not lose a visible portal.
        if (out == portal->pointCount)
            return 0;
        crossing = crossing || out > 0;
    }
    return crossing ? 2 : 1;
}

int32_t QoSceneHasVolume(const QoScene* scene, int32_t key) {
    if (ZoneSeesAll(scene))
        return 1;
    const QoSceneZoneFrame& f = scene->draw->zoneFrame;
    if (ZoneIsOpen(f, key))
        return 1;
    for (int32_t i = 0; i < f.volumeCount && i < kQoSceneMaxVolumes; ++i)
        if (f.volumes[i] && f.volumes[i]->key == key)
            return 1;
    return 0;
}

int32_t QoSceneSphereVisible(const QoScene* scene, const QoVec* centre, float radius,
                             int32_t key) {
    if (ZoneSeesAll(scene) || !centre)
        return 1;
    const QoSceneZoneFrame& f = scene->draw->zoneFrame;
    // The camera's own zone and zones marked open have no volume to test against, so their spheres
    // count as seen without a check.
    if (key == f.cameraZone || ZoneIsOpen(f, key))
        return 1;
    const QoVec4 sphere = {centre->x, centre->y, centre->z, radius};
    for (int32_t i = 0; i < f.volumeCount && i < kQoSceneMaxVolumes; ++i) {
        if (!f.volumes[i] || f.volumes[i]->key != key)
            continue;
        // A zone reached through several portals has several volumes. The first one the sphere
        // touches gives the answer.
        if (const int32_t r = QoVolumeSphereTest(&sphere, f.volumes[i]))
            return r;
    }
    return 0;
}

int32_t QoRectIntersect(QoVec* outMin, QoVec* outMax, const QoVec* aMin, const QoVec* aMax,
                        const QoVec* bMin, const QoVec* bMax) {
    if (!outMin || !outMax || !aMin || !aMax || !bMin || !bMax)
        return 0;
    // All corners are read before anything is written, so the output may be one of the inputs. On
    // failure the output keeps its old values.
    const float x0 = std::max(aMin->x, bMin->x), y0 = std::max(aMin->y, bMin->y);
    const float x1 = std::min(aMax->x, bMax->x), y1 = std::min(aMax->y, bMax->y);
    // Rectangles that only share an edge do not overlap: 0..1 and 1..2 give 0.
    if (!(x1 > x0) || !(y1 > y0))
        return 0;
    *outMin = {x0, y0, 0.0f};
    *outMax = {x1, y1, 0.0f};
    return 1;
}

// ---------------------------------------------------------------------------
// Cameras and switches

void QoRndrSetCullCamera(const QoCamera* camera) {
    if (!camera)
        return;
    // Takes a copy, so later moves of the caller's camera have no effect until it is set again.
    ZoneCullCamera = *camera;
    ZoneCullCameraSet = true;
}

void QoRndrClearCullCamera() { ZoneCullCameraSet = false; }

QoCamera* QoRndrGetCullCamera() { return ZoneCullCameraSet ? &ZoneCullCamera : &QoCameraMain; }

int32_t QoRndrSetPortalCulling(int32_t on) {
    // The previous setting is returned so that a caller can put it back.
    const int32_t previous = ZonePortalCulling;
    ZonePortalCulling = on ? 1 : 0;
    return previous;
}

int32_t QoRndrGetPortalCulling() { return ZonePortalCulling; }

void QoRndrSetVisPoint(const QoVec* point) {
    // A null point returns the zone search to the eye. The point only chooses the starting zone;
    // the planes are still built from the camera.
    ZoneVisPointSet = point != nullptr;
    if (point)
        ZoneVisPoint = *point;
}

// ---------------------------------------------------------------------------
// Instance states and the pass

void QoVisMark(int32_t count, uint8_t* states, const uint16_t* instances, int32_t state) {
    if (!states || !instances)
        return;
    const uint32_t bits = uint32_t(state) & 3u;
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t n = instances[i];
        if (n >= kQoVisMaxInstances)
            continue;
        // For instance 6 and state 2, byte 1 gets 2 << 4 = 0x20. Bits are only added, so the array
        // must be cleared before a new pass.
        states[n >> 2] = uint8_t(states[n >> 2] | (bits << (2 * (n & 3))));
    }
}

namespace {

// One step of the walk: a zone and the volume it is seen through.
struct ZoneWalkItem {
    const QoVolume* volume;
    uint16_t zone;
    uint16_t from;  // the portal it was reached through, 0xFFFF none
    int32_t depth;
};

// Counts the zone as reached; false when it is a new zone past the limit.
bool ZoneReach(QoSceneDrawBlock* draw, uint16_t zone, int32_t* reached) {
    QoSceneZone& z = draw->zones[zone];
    if (z.flags & kQoZoneReached)
        return true;
    // A zone already reached passes above without counting again, so it can be entered through
    // more portals even once the limit is met.
    if (*reached >= kQoSceneMaxVolumes)
        return false;
    ++*reached;
    z.flags |= kQoZoneReached;
    return true;
}

void ZoneMarkOpen(QoSceneZoneFrame& f, uint16_t zone) {
    // Each entry is a different reached zone, and ZoneReach stops at the same limit, so the walk
    // cannot overfill this list.
    if (!ZoneIsOpen(f, zone) && f.openZoneCount < kQoSceneMaxVolumes)
        f.openZones[f.openZoneCount++] = zone;
}

void ZoneSeeEverything(QoSceneDrawBlock* draw) {
    std::memset(QoVisStates, 0xFF, sizeof QoVisStates);
    // With this flag off, later queries about the scene answer "seen" without looking at the
    // volumes.
    draw->zoneFrame.culled = 0;
    for (int32_t i = 0; i < draw->zoneCount; ++i)
        draw->zones[i].flags |= kQoZoneReached;
}

// Goes breadth first from the camera's zone, so zones behind fewer portals get their volumes
// before the list runs out.
void ZoneWalk(QoScene* scene, const QoVolume* screen) {
    QoSceneDrawBlock* draw = scene->draw;
    QoSceneZoneFrame& f = draw->zoneFrame;
    const QoVec screenMin = {-kZoneScreenGuard, -kZoneScreenGuard, 0.0f};
    const QoVec screenMax = {kZoneScreenGuard, kZoneScreenGuard, 0.0f};
    // Every item but the first holds a volume of the list or its parent's,
    // and the list holds at most 16 volumes, so a queue of a few hundred
    // items is more than the walk can fill before its limits stop it.
    constexpr int32_t kQueueSize = 256;
    ZoneWalkItem queue[kQueueSize];
    int32_t head = 0, tail = 0;
    int32_t reached = 0;
    ZoneReach(draw, f.cameraZone, &reached);
    queue[tail++] = {screen, f.cameraZone, 0xFFFF, 0};
    while (head < tail) {
        const ZoneWalkItem item = queue[head++];
        // A depth limit of 0 stops here at once and leaves only the camera's zone reached. The
        // limit also ends walks through rings of zones.
        if (item.depth >= f.portalDepth)
            continue;
        const QoSceneZone& z = draw->zones[item.zone];
        for (int32_t i = 0; i < z.portalCount && z.portals; ++i) {
            const uint16_t pi = z.portals[i];
            // Skips the portal just passed, which would lead straight back.
            if (pi >= draw->portalCount || pi == item.from)
                continue;
            const QoScenePortal& portal = draw->portals[pi];
            if (!(portal.state & kQoPortalOpen))
                continue;
            const uint16_t other = portal.zoneFront == item.zone ? portal.zoneBehind : portal.zoneFront;
            if (other == item.zone || other >= draw->zoneCount)
                continue;
            const int32_t test = QoVolumePortalTest(&portal, item.volume, scene, item.zone, other);
            if (test == 0)
                continue;
            QoVec rMin, rMax;
            // A portal wholly inside the current volume can use its own edges as the next one. A
            // crossing portal is narrowed to the overlap of the two screen rectangles instead,
            // which is looser than its outline but cheap to build.
            if (test == 2) {
                QoVec pMin, pMax;
                QoPortalScreenBounds(&portal, &pMin, &pMax);
                const QoVec* vMin = item.volume ? &item.volume->boundsMin : &screenMin;
                const QoVec* vMax = item.volume ? &item.volume->boundsMax : &screenMax;
                if (!QoRectIntersect(&rMin, &rMax, &pMin, &pMax, vMin, vMax))
                    continue;
            }
            // Comes after all the visibility tests, so zones that cannot be seen do not use up the
            // limit.
            if (!ZoneReach(draw, other, &reached))
                continue;
            const QoVolume* next = test == 1 ? QoVolumeFromPortal(&portal, other)
                                             : QoVolumeFromRect(&rMin, &rMax, other);
            // Happens when the scene's list or the arena is full, or the portal has fewer than
            // three corners.
            if (!next) {
                // Seen whole, and walked on through what it was seen through.
                ZoneMarkOpen(f, other);
                next = item.volume;
            }
            // Slots are not reused, so this bounds the whole walk and not just what is waiting. A
            // zone that finds no slot counts as seen whole but is not walked through.
            if (tail < kQueueSize)
                queue[tail++] = {next, other, pi, item.depth + 1};
            else
                ZoneMarkOpen(f, other);
        }
    }
}

}  // namespace

void QoScenePortalVisibility(QoScene* scene) {
    QoSceneDrawBlock* draw = ZoneDraw(scene);
    if (!draw || !draw->zones || draw->zoneCount <= 0 || !draw->portals || draw->portalCount <= 0)
        return;
    scene->drawFlags &= ~kQoSceneDrawn;
    QoSceneZoneFrame& f = draw->zoneFrame;
    // The record is emptied and stamped before any volume is built. The stamp ties it to the
    // current arena, so a reset later makes ZoneSeesAll ignore it.
    f.volumeCount = 0;
    f.openZoneCount = 0;
    f.culled = 0;
    f.generation = ZoneArenaGeneration;
    for (int32_t i = 0; i < draw->zoneCount; ++i)
        draw->zones[i].flags &= ~kQoZoneReached;
    // Must be set before the first volume is made, since QoVolumeNew adds volumes to the current
    // scene. The view comes next because the zone search may use the eye.
    ZoneCurrentScene = scene;
    QoVolumeSetView(QoRndrGetCullCamera());
    const QoVec point = ZoneVisPointSet ? ZoneVisPoint : ZoneEye;
    f.cameraZone = QoSceneFindZone(scene, &point);
    if (!ZonePortalCulling || f.cameraZone == kQoNoZone) {
        ZoneSeeEverything(draw);
        return;
    }
    std::memset(QoVisStates, 0, sizeof QoVisStates);
    const QoVec screenMin = {-kZoneScreenGuard, -kZoneScreenGuard, 0.0f};
    const QoVec screenMax = {kZoneScreenGuard, kZoneScreenGuard, 0.0f};
    // The screen volume takes one of the scene's slots and has a key of its own, so it is the
    // start of the walk and not the volume of a zone.
    const QoVolume* screen = QoVolumeFromRect(&screenMin, &screenMax, kQoVolumeScreenKey);
    if (!screen) {
        ZoneSeeEverything(draw);
        return;
    }
    // Set before the instances are tested, as the sphere query would otherwise call each of them
    // seen.
    f.culled = 1;
    ZoneWalk(scene, screen);
    if (!draw->instances)
        return;
    const int32_t count = std::min(draw->instanceCount, kQoVisMaxInstances);
    for (int32_t i = 0; i < count; ++i) {
        const QoSceneInstance& inst = draw->instances[i];
        const QoVec c = {(inst.boundsMin.x + inst.boundsMax.x) * 0.5f,
                         (inst.boundsMin.y + inst.boundsMax.y) * 0.5f,
                         (inst.boundsMin.z + inst.boundsMax.z) * 0.5f};
        const float hx = (inst.boundsMax.x - inst.boundsMin.x) * 0.5f;
        const float hy = (inst.boundsMax.y - inst.boundsMin.y) * 0.5f;
        const float hz = (inst.boundsMax.z - inst.boundsMin.z) * 0.5f;
        // Half the box's diagonal, so the sphere holds the whole box: half sizes of 3, 4 and 12
        // give 13.
        const float r = std::sqrt(hx * hx + hy * hy + hz * hz);
        const uint16_t index = uint16_t(i);
        QoVisMark(1, QoVisStates, &index, QoSceneSphereVisible(scene, &c, r, inst.zone));
    }
}

// ---------------------------------------------------------------------------
// Instance box tree

namespace {

struct ZoneTreeItem {
    const QoSceneTreeNode* node;
    int32_t depth;
};

void ZoneTreeOutline(const QoSceneTreeNode* node, uint32_t colour) {
    if (QoSceneTreeDebug)
        QoPrimBoxWire3d(&node->boxMin, &node->boxMax, nullptr, colour);
}

}  // namespace

// Walks the tree with a stack of its own. A node wholly inside settles its subtree in one step, a
// node outside leaves it unmarked, and one that crosses marks its own instances and passes the
// question to its children. Null arguments or a zero switch mark nothing.
void QoSceneTreeCull(uint8_t* states, const QoSceneTreeNode* root, int32_t enable) {
    if (!states || !root || !enable)
        return;
    // Links that loop or fan out too widely cannot keep the walk going for
    // ever: past this many nodes what is left is marked crossing.
    constexpr int32_t kBudget = 1 << 16;
    int32_t visits = 0;
    ZoneTreeItem stack[kQoSceneTreeMaxDepth];
    int32_t top = 0;
    stack[top++] = {root, 0};
    while (top > 0) {
        const ZoneTreeItem item = stack[--top];
        const QoSceneTreeNode* node = item.node;
        if (++visits > kBudget) {
            QoVisMark(node->subtreeCount, states, node->subtreeInstances, 2);
            continue;
        }
        // As the other box tests: a far distance of 0 keeps the camera's own.
        const float far = node->farDistance > 0.0f ? node->farDistance : QoCameraMain.farclip;
        float nearest = 0.0f;
        const int32_t test = QoCameraTestBox(&QoCameraMain, &node->boxMin, &node->boxMax, &nearest,
                                             far, nullptr, kQoTestBoxNoGuard);
        // Leaves the states as they are, so marks made earlier for these instances stay.
        if (test == 0)
            continue;
        if (test == 1) {
            // The subtree list covers the nodes below as well, so none of them is visited.
            QoVisMark(node->subtreeCount, states, node->subtreeInstances, 1);
            ZoneTreeOutline(node, 0xff0000ffu);
            continue;
        }
        QoVisMark(node->ownCount, states, node->ownInstances, 2);
        const int32_t children = node->children ? std::max(node->childCount, 0) : 0;
        if (children == 0) {
            ZoneTreeOutline(node, 0xff00ff00u);
            continue;
        }
        int32_t live = 0;
        // Null children take no stack slot, so only the live ones count in the room check below.
        for (int32_t i = 0; i < children; ++i)
            live += node->children[i] != nullptr;
        if (item.depth + 1 >= kQoSceneTreeMaxDepth || top + live > kQoSceneTreeMaxDepth) {
            // Too deep (or too wide) to walk: everything below counts as
            // crossing.
            QoVisMark(node->subtreeCount, states, node->subtreeInstances, 2);
            continue;
        }
        // Pushed backwards so that the first child is walked first.
        for (int32_t i = children - 1; i >= 0; --i)
            if (node->children[i])
                stack[top++] = {node->children[i], item.depth + 1};
    }
}

void QoSceneTreeCullInstances(QoSceneTreeHolder* holder) {
    if (!holder)
        return;
    // The flag records whether the tree was applied; without a tree, or with portal culling off,
    // the states are left alone.
    if (holder->tree && ZonePortalCulling) {
        QoSceneTreeCull(QoVisStates, holder->tree, 1);
        holder->flags |= kQoTreeHolderCulled;
    } else {
        holder->flags &= ~kQoTreeHolderCulled;
    }
}

// ---------------------------------------------------------------------------
// The scene draw's zone record

namespace {
// Room for one bit for each of up to 65535 zones, rounded up to whole words: 65566 / 32 gives
// 2048.
uint32_t ZoneRecordBits[(0xFFFF + 31) / 32];
}

// Turns the reached flags of the last pass into a bit set. Null means there is no record to cull
// by, as when everything counts as seen.
QoSceneZoneRecord* QoSceneZoneVisibility(QoScene* scene, QoSceneZoneRecord* out) {
    const QoSceneDrawBlock* draw = ZoneDraw(scene);
    if (!out || ZoneSeesAll(scene) || !draw->zones || draw->zoneCount <= 0)
        return nullptr;
    const int32_t count = std::min<int32_t>(draw->zoneCount, 0xFFFF);
    // Clears only the words in use: 33 zones need (33 + 31) / 32 = 2. Zone 37 would be bit 5 of
    // word 1.
    std::memset(ZoneRecordBits, 0, size_t((count + 31) / 32) * sizeof(uint32_t));
    for (int32_t i = 0; i < count; ++i)
        if (draw->zones[i].flags & kQoZoneReached)
            ZoneRecordBits[i >> 5] |= 1u << (i & 31);
    *out = {};
    out->zoneCount = count;
    // Points at shared storage, so the bits hold only until the next call, whichever scene that is
    // for.
    out->zoneBits = ZoneRecordBits;
    return out;
}

void QoZoneResetForTests() {
    ZoneArenaCursor = 0;
    ZoneArenaGeneration = 1;
    ZoneEye = {0.0f, 0.0f, 0.0f};
    ZoneCameraMtx = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    ZoneViewPlane = {0.0f, 0.0f, 1.0f, 0.0f};
    ZoneCurrentScene = nullptr;
    // Only the flag is reset; the stored camera keeps its contents but is not read while the flag
    // is off.
    ZoneCullCameraSet = false;
    ZonePortalCulling = 1;
    ZoneVisPointSet = false;
    QoSceneTreeDebug = 0;
    std::memset(QoVisStates, 0, sizeof QoVisStates);
}
