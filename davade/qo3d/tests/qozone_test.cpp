// Zones, portals, clip volumes, the portal-visibility pass and the instance
// box tree.
#include "davade/qo3d/qozone.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

namespace {

// Planes (normals out) of the box lo..hi.
std::vector<QoVec4> ZoneTestBox(QoVec lo, QoVec hi) {
    return {{1, 0, 0, -hi.x}, {-1, 0, 0, lo.x}, {0, 1, 0, -hi.y},
            {0, -1, 0, lo.y}, {0, 0, 1, -hi.z}, {0, 0, -1, lo.z}};
}

// A hand-made scene of zones and portals.
struct ZoneTestScene {
    std::deque<std::vector<QoVec4>> planes;
    std::deque<std::vector<uint16_t>> zonePortals;
    std::deque<std::vector<QoVec>> points;
    std::vector<QoSceneZone> zones;
    std::vector<QoScenePortal> portals;
    std::vector<QoSceneInstance> instances;
    QoSceneDrawBlock draw{};
    QoScene scene{};

    void Zone(QoVec lo, QoVec hi, std::vector<uint16_t> ports, uint32_t flags = 0,
              uint8_t level = 0) {
        planes.push_back(ZoneTestBox(lo, hi));
        zonePortals.push_back(std::move(ports));
        QoSceneZone z{};
        z.planes = planes.back().data();
        z.planeCount = 6;
        z.portals = zonePortals.back().empty() ? nullptr : zonePortals.back().data();
        z.portalCount = uint8_t(zonePortals.back().size());
        z.flags = flags;
        z.level = level;
        zones.push_back(z);
    }
    void Portal(QoVec4 plane, std::vector<QoVec> corners, uint16_t behind, uint16_t front,
                int8_t group = 0) {
        points.push_back(std::move(corners));
        QoScenePortal p{};
        p.plane = plane;
        p.points = points.back().data();
        p.pointCount = int16_t(points.back().size());
        p.zoneBehind = behind;
        p.zoneFront = front;
        p.group = group;
        p.state = kQoPortalOpen;
        portals.push_back(p);
    }
    void Instance(QoVec centre, float half, uint16_t zone) {
        QoSceneInstance i{};
        i.boundsMin = {centre.x - half, centre.y - half, centre.z - half};
        i.boundsMax = {centre.x + half, centre.y + half, centre.z + half};
        i.zone = zone;
        instances.push_back(i);
    }
    QoScene* Finish() {
        draw.zones = zones.data();
        draw.zoneCount = int32_t(zones.size());
        draw.portals = portals.empty() ? nullptr : portals.data();
        draw.portalCount = int32_t(portals.size());
        draw.instances = instances.empty() ? nullptr : instances.data();
        draw.instanceCount = int32_t(instances.size());
        draw.zoneFrame.cameraZone = kQoNoZone;
        draw.zoneFrame.portalDepth = kQoSceneDefaultPortalDepth;
        scene.draw = &draw;
        return &scene;
    }
};

// A square portal in the plane z = at, half width h, centred on (cx, 0).
std::vector<QoVec> ZoneTestSquareZ(float at, float h, float cx = 0.0f) {
    return {{cx - h, -h, at}, {cx + h, -h, at}, {cx + h, h, at}, {cx - h, h, at}};
}

// Three rooms one behind the other along +z (0: z -10..10, 1: 10..30,
// 2: 30..50) joined by square portals on the axis, and room 3 beside room 0
// (x 10..30) joined through a portal behind the camera.
QoScene* ZoneTestRooms(ZoneTestScene& s) {
    s.Zone({-10, -10, -10}, {10, 10, 10}, {0, 2});
    s.Zone({-10, -10, 10}, {10, 10, 30}, {0, 1});
    s.Zone({-10, -10, 30}, {10, 10, 50}, {1});
    s.Zone({10, -10, -10}, {30, 10, 10}, {2});
    s.Portal({0, 0, 1, -10}, ZoneTestSquareZ(10, 2), 0, 1, 1);
    s.Portal({0, 0, 1, -30}, ZoneTestSquareZ(30, 1), 1, 2, 2);
    s.Portal({1, 0, 0, -10}, {{10, -2, -8}, {10, -2, -4}, {10, 2, -4}, {10, 2, -8}}, 0, 3, 3);
    s.Instance({0, 0, 5}, 0.5f, 0);    // 0: in the camera's room
    s.Instance({0, 0, 40}, 0.5f, 2);   // 1: seen through both portals
    s.Instance({8, 0, 40}, 0.5f, 2);   // 2: in room 2 but outside the portals' cone
    s.Instance({20, 0, 0}, 0.5f, 3);   // 3: in the room behind
    s.Instance({0, 0, 20}, 0.5f, 1);   // 4: in room 1 through the first portal
    return s.Finish();
}

float ZoneTestRand(float lo, float hi) { return lo + (hi - lo) * QoRandFloat(); }

int32_t ZoneTestState(int32_t n) { return (QoVisStates[n >> 2] >> (2 * (n & 3))) & 3; }

class ZoneTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        QoZoneResetForTests();
        QoCameraResetForTests();
        QoRandResetForTests();
        QoScreenWidth = QoScreenHeight = 0;
    }
    // The main camera at the eye looking along +z, 90 degrees, square.
    static void Look(QoVec eye = {0, 0, 0}) {
        QoScreenWidth = 640;
        QoScreenHeight = 640;
        QoMtxSetIdentity(&QoCameraMain.mtx);
        QoCameraMain.mtx.m[3][0] = eye.x;
        QoCameraMain.mtx.m[3][1] = eye.y;
        QoCameraMain.mtx.m[3][2] = eye.z;
        QoCameraMain.fov = 1.5707964f;
        QoCameraMain.aspect = 1.0f;
        QoCameraMain.nearclip = 1.0f;
        QoCameraMain.farclip = 1000.0f;
        QoCameraUpdateMatrices(&QoCameraMain);
        QoCameraUpdatePlanes(&QoCameraMain);
        QoVolumeSetView(&QoCameraMain);
    }
};

TEST_F(ZoneTest, FindZoneResolvesOverlapsBySharedPortal) {
    ZoneTestScene s;
    const uint32_t o = kQoZoneOverlaps;
    s.Zone({-10, -10, -10}, {1, 10, 10}, {0}, o);         // 0
    s.Zone({-1, -10, -10}, {10, 10, 10}, {0}, o);         // 1
    s.Zone({20, -10, -10}, {30, 10, 10}, {}, o);          // 2
    s.Zone({25, -10, -10}, {35, 10, 10}, {}, o);          // 3: overlaps 2, no portal
    s.Zone({60, -10, -10}, {70, 10, 10}, {}, o, 1);       // 4
    s.Zone({60, -10, -10}, {70, 10, 10}, {1}, o, 2);      // 5
    s.Zone({60, -10, -10}, {70, 10, 10}, {1}, o, 3);      // 6: replaces 4 (lower level)
    s.Zone({80, -10, -10}, {90, 10, 10}, {});             // 7
    s.Zone({80, -10, -10}, {90, 10, 10}, {});             // 8: neither overlaps: the walk stops
    s.Zone({100, -10, -10}, {110, 10, 10}, {2}, o);       // 9
    s.Zone({100, -10, -10}, {110, 10, 10}, {2}, o);       // 10: their portal names no zone
    s.Portal({1, 0, 0, 0}, ZoneTestSquareZ(0, 1), 0, 1);
    s.Portal({1, 0, 0, -65}, ZoneTestSquareZ(0, 1), 6, 5);
    s.Portal({1, 0, 0, -105}, ZoneTestSquareZ(0, 1), 9, 999);
    QoScene* scene = s.Finish();
    const struct {
        QoVec p;
        uint16_t zone;
    } cases[] = {
        {{-5, 0, 0}, 0},          {{5, 0, 0}, 1},           {{0.5f, 0, 0}, 1},
        {{-0.5f, 0, 0}, 0},       {{0, 0, 0}, 1},  // on the plane: in front
        {{27, 0, 0}, kQoNoZone},  {{22, 0, 0}, 2},          {{64, 0, 0}, 6},
        {{66, 0, 0}, 5},          {{85, 0, 0}, kQoNoZone},  {{500, 0, 0}, kQoNoZone},
        {{104, 0, 0}, 9},         {{106, 0, 0}, kQoNoZone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QoSceneFindZone(scene, &c.p), c.zone) << c.p.x;
    const QoVec p = {0, 0, 0};
    EXPECT_EQ(QoSceneFindZone(nullptr, &p), kQoNoZone);
    EXPECT_EQ(QoSceneFindZone(scene, nullptr), kQoNoZone);
    EXPECT_EQ(QoSceneZoneCount(scene), 11);
    EXPECT_EQ(QoSceneZoneCount(nullptr), 0);
}

TEST_F(ZoneTest, PortalSwitchesByGroup) {
    ZoneTestScene s;
    s.Zone({-10, -10, -10}, {10, 10, 10}, {0, 1, 2});
    for (int8_t g : {1, 2, 1})
        s.Portal({0, 0, 1, 0}, ZoneTestSquareZ(0, 1), 0, 0, g);
    QoScene* scene = s.Finish();
    s.portals[0].state = 0x6;
    QoScenePortalSetOpen(scene, 1, 1);
    EXPECT_EQ(s.portals[0].state, 0x7u);
    QoScenePortalSetOpen(scene, 1, 0);  // clears the whole state
    EXPECT_EQ(s.portals[0].state, 0u);
    EXPECT_EQ(s.portals[2].state, 0u);
    EXPECT_EQ(s.portals[1].state, kQoPortalOpen);
    QoScenePortalOpenAll(scene);
    for (const QoScenePortal& p : s.portals)
        EXPECT_EQ(p.state, 0x3u);
    QoSceneSetPortalDepth(scene, 3);
    EXPECT_EQ(s.draw.zoneFrame.portalDepth, 3);
}

TEST_F(ZoneTest, ArenaRefusesPastItsEndAndResets) {
    const int32_t each = int32_t(sizeof(QoVolume)) + 4 * 16;
    int32_t made = 0;
    while (QoVolumeNew(4))
        ++made;
    EXPECT_EQ(made, kQoVolumeArenaSize / each);
    QoVolumeArenaReset();
    QoVolume* v = QoVolumeNew(4);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(v) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(v->planes) % 16, 0u);
    EXPECT_EQ(QoVolumeNew(-1), nullptr);
    EXPECT_EQ(QoVolumeNew(1000), nullptr);  // 16,000 bytes of planes
}

TEST_F(ZoneTest, CopyAndGroupedPlanes) {
    Look();
    QoVolume* v = QoVolumeNew(2);
    ASSERT_NE(v, nullptr);
    v->planes[0] = {1, 0, 0, 0};   // x >= 0
    v->planes[1] = {0, 1, 0, 0};   // y >= 0
    v->key = 7;
    QoVolumeSetSoA(v);
    // The six entries without a plane hold the view plane (z >= 0 here).
    for (int32_t i = 2; i < 8; ++i) {
        EXPECT_EQ(v->soa[i >> 2][2][i & 3], 1.0f) << i;
        EXPECT_EQ(v->soa[i >> 2][0][i & 3], 0.0f) << i;
    }
    const QoVec4 front = {3, 3, 5, 1}, behind = {3, 3, -5, 1}, edge = {3, 3, 1, 1};
    EXPECT_EQ(QoVolumeSphereTest(&front, v), 1);
    EXPECT_EQ(QoVolumeSphereTest(&behind, v), 0);
    EXPECT_EQ(QoVolumeSphereTest(&edge, v), 2);
    QoVolume* c = QoVolumeCopy(v);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->planes, v->planes);
    EXPECT_EQ(c->planeCount, 2);
    EXPECT_EQ(c->key, 7);
    EXPECT_EQ(c->planes[1].y, 1.0f);
    EXPECT_EQ(QoVolumeSphereTest(&front, c), 1);
}

TEST_F(ZoneTest, SphereTestEdgesAndGroupedMatchPlain) {
    Look();
    QoVolume* v = QoVolumeNew(1);
    v->planes[0] = {1, 0, 0, 0};
    QoVolumeSetSoA(v);
    const struct {
        QoVec4 s;
        int32_t result;
    } cases[] = {
        {{-2, 0, 5, 2}, 2},     // touching from outside: crossing
        {{-2.5f, 0, 5, 2}, 0},  // outside
        {{3, 0, 5, 2}, 1},      // inside
        {{2, 0, 5, 2}, 2},      // touching from inside
        {{3, 0, -2, 2}, 2},     // touching the view plane from behind
        {{3, 0, -3, 2}, 0},     // behind the eye
    };
    for (const auto& c : cases)
        EXPECT_EQ(QoVolumeSphereTest(&c.s, v), c.result) << c.s.x << " " << c.s.z;

    // Volumes of 1 to 12 planes through the eye, random spheres: the grouped
    // test answers as a plain loop over every plane and the view plane.
    for (int32_t n = 1; n <= 12; ++n) {
        QoVolumeArenaReset();
        QoVolume* w = QoVolumeNew(n);
        for (int32_t i = 0; i < n; ++i) {
            const float a = float(i) * 6.2831853f / float(n);
            w->planes[i] = {-std::cos(a), -std::sin(a), 0.8f, 0.0f};
        }
        QoVolumeSetSoA(w);
        for (int32_t k = 0; k < 400; ++k) {
            const QoVec4 s = {ZoneTestRand(-20, 20), ZoneTestRand(-20, 20), ZoneTestRand(-10, 30),
                              ZoneTestRand(0, 4)};
            int32_t want = 1;
            auto plane = [&](const QoVec4& p) {
                const float e = p.x * s.x + p.y * s.y + p.z * s.z + p.w;
                if (e < -s.w)
                    want = 0;
                else if (!(e > s.w) && want)
                    want = 2;
            };
            for (int32_t i = 0; i < n; ++i)
                plane(w->planes[i]);
            if (want)
                plane({0, 0, 1, 0});
            ASSERT_EQ(QoVolumeSphereTest(&s, w), want) << n << " " << k;
        }
    }
}

TEST_F(ZoneTest, BoxAndPortalTests) {
    Look();
    QoVolume* v = QoVolumeNew(1);
    v->planes[0] = {1, 0, 0, 0};  // x >= 0
    QoVolumeSetSoA(v);
    const QoVec half = {1, 1, 1};
    const QoVec in = {0.5f, 0, 5}, out = {-1.5f, 0, 5}, touching = {-1, 0, 5};
    EXPECT_EQ(QoVolumeBoxTest(&in, &half, v), 1);
    EXPECT_EQ(QoVolumeBoxTest(&out, &half, v), 0);
    EXPECT_EQ(QoVolumeBoxTest(&touching, &half, v), 1);

    ZoneTestScene s;
    s.Zone({-10, -10, -10}, {10, 10, 10}, {0});        // 0, level 0
    s.Zone({-10, -10, 10}, {10, 10, 30}, {0}, 0, 1);   // 1, level 1
    s.Zone({-10, -10, 10}, {10, 10, 30}, {0}, 0, 0);   // 2, level 0
    // The portal's front (z > 10) faces away from the eye at the origin.
    s.Portal({0, 0, 1, -10}, ZoneTestSquareZ(10, 2, 4), 1, 0);
    s.Portal({0, 0, 1, -10}, ZoneTestSquareZ(10, 2, -4), 1, 0);
    s.Portal({0, 0, 1, -10}, ZoneTestSquareZ(10, 2, 1), 1, 0);
    QoScene* scene = s.Finish();
    const struct {
        int32_t portal, zone, other, result;
    } cases[] = {
        {0, 0, 1, 0},  // seen from behind, its zone's level below the other's: hidden
        {0, 0, 2, 1},  // the same levels: not culled for facing
        {0, 1, 0, 1},  // from the zone of the higher level: no facing test
        {1, 1, 0, 0},  // every corner outside x >= 0
        {2, 1, 0, 2},  // crossing x = 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(QoVolumePortalTest(&s.portals[c.portal], v, scene, c.zone, c.other), c.result)
            << c.portal << " " << c.zone << " " << c.other;
}

TEST_F(ZoneTest, PortalAndRectVolumesBoundTheView) {
    ZoneTestScene s;
    s.Zone({-10, -10, -10}, {10, 10, 10}, {0});
    s.Portal({0, 0, 1, -10}, ZoneTestSquareZ(10, 2, 3), 0, 0);
    const QoScenePortal& p = s.portals[0];
    // From either side, and whichever way the corners wind, the volume holds
    // what lies beyond the portal and not what lies beside it.
    for (int32_t k = 0; k < 4; ++k) {
        const float eyeZ = (k & 1) ? 20.0f : 0.0f;
        if (k == 2)
            std::reverse(s.points[0].begin(), s.points[0].end());
        Look({0, 0, eyeZ});
        QoVolumeArenaReset();
        QoVolume* v = QoVolumeFromPortal(&p, 5);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->planeCount, 4);
        EXPECT_EQ(v->key, 5);
        const float beyond = eyeZ < 10 ? 20.0f : 0.0f;
        const float scale = (beyond - eyeZ) / (10.0f - eyeZ);
        const QoVec through = {3 * scale, 0, beyond}, beside = {-3 * scale, 0, beyond};
        const QoVec half = {0.1f, 0.1f, 0.1f};
        EXPECT_EQ(QoVolumeBoxTest(&through, &half, v), 1) << k;
        EXPECT_EQ(QoVolumeBoxTest(&beside, &half, v), 0) << k;
    }
    // Seen from the origin: the rectangle volume of its screen bounds holds
    // every corner, and a corner behind the eye gives the whole screen.
    Look();
    QoVec lo, hi;
    QoPortalScreenBounds(&p, &lo, &hi);
    EXPECT_NEAR(lo.x, 0.1f, 1e-4f);
    EXPECT_NEAR(hi.x, 0.5f, 1e-4f);
    EXPECT_NEAR(lo.y, -0.2f, 1e-4f);
    EXPECT_NEAR(hi.y, 0.2f, 1e-4f);
    QoVolume* r = QoVolumeFromRect(&lo, &hi, 3);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->boundsMax.x, hi.x);
    for (const QoVec& c : s.points[0]) {
        const QoVec4 corner = {c.x, c.y, c.z, 0.01f};
        EXPECT_NE(QoVolumeSphereTest(&corner, r), 0) << c.x << " " << c.y;
    }
    const QoVec4 left = {-1, 0, 10, 0.1f};
    EXPECT_EQ(QoVolumeSphereTest(&left, r), 0);
    s.points[0][0].z = -5;
    QoPortalScreenBounds(&p, &lo, &hi);
    EXPECT_LE(lo.x, -1.0f);
    EXPECT_GE(hi.y, 1.0f);
    // Fewer than three corners make no volume.
    QoScenePortal line = p;
    line.pointCount = 2;
    EXPECT_EQ(QoVolumeFromPortal(&line, 1), nullptr);
}

TEST_F(ZoneTest, RectIntersect) {
    const struct {
        QoVec aMin, aMax, bMin, bMax;
        int32_t result;
        QoVec oMin, oMax;
    } cases[] = {
        {{0, 0, 0}, {2, 2, 0}, {1, 1, 0}, {3, 3, 0}, 1, {1, 1, 0}, {2, 2, 0}},
        {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {3, 3, 0}, 0, {9, 9, 9}, {9, 9, 9}},  // touching
        {{0, 0, 0}, {2, 2, 0}, {0, 3, 0}, {2, 4, 0}, 0, {9, 9, 9}, {9, 9, 9}},
        {{-1, -1, 0}, {1, 1, 0}, {-5, -0.5f, 0}, {5, 0.5f, 0}, 1, {-1, -0.5f, 0}, {1, 0.5f, 0}},
    };
    for (const auto& c : cases) {
        QoVec lo = {9, 9, 9}, hi = {9, 9, 9};
        EXPECT_EQ(QoRectIntersect(&lo, &hi, &c.aMin, &c.aMax, &c.bMin, &c.bMax), c.result);
        EXPECT_EQ(lo.x, c.oMin.x);
        EXPECT_EQ(lo.y, c.oMin.y);
        EXPECT_EQ(hi.x, c.oMax.x);
        EXPECT_EQ(hi.y, c.oMax.y);
    }
}

TEST_F(ZoneTest, PassWalksOpenPortals) {
    ZoneTestScene s;
    QoScene* scene = ZoneTestRooms(s);
    Look();
    scene->drawFlags = kQoSceneDrawn;
    QoScenePortalVisibility(scene);
    EXPECT_EQ(scene->drawFlags & kQoSceneDrawn, 0u);
    EXPECT_EQ(s.draw.zoneFrame.cameraZone, 0);
    for (int32_t z = 0; z < 4; ++z)
        EXPECT_EQ((s.zones[z].flags & kQoZoneReached) != 0, z != 3) << z;
    const int32_t states[] = {1, 1, 0, 0, 1};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(ZoneTestState(i), states[i]) << i;
    EXPECT_EQ(QoSceneHasVolume(scene, 2), 1);
    EXPECT_EQ(QoSceneHasVolume(scene, 3), 0);
    EXPECT_EQ(QoSceneHasVolume(scene, kQoVolumeScreenKey), 1);
    const QoVec far = {0, 0, 45}, aside = {9, 9, 45};
    EXPECT_EQ(QoSceneSphereVisible(scene, &far, 0.1f, 2), 1);
    EXPECT_EQ(QoSceneSphereVisible(scene, &aside, 0.1f, 2), 0);
    EXPECT_EQ(QoSceneSphereVisible(scene, &aside, 0.1f, 0), 1);  // the camera's zone

    QoSceneZoneRecord record;
    ASSERT_EQ(QoSceneZoneVisibility(scene, &record), &record);
    EXPECT_EQ(record.zoneCount, 4);
    EXPECT_EQ(record.zoneBits[0], 0x7u);
    EXPECT_EQ(record.flags, 0u);  // static objects are still drawn by the scene

    const struct {
        int32_t depth;
        int8_t closedGroup;
        uint32_t reached;  // one bit per zone
    } cases[] = {{1, 0, 0x3}, {0, 0, 0x1}, {16, 1, 0x1}, {16, 2, 0x3}};
    for (const auto& c : cases) {
        QoScenePortalOpenAll(scene);
        QoScenePortalSetOpen(scene, c.closedGroup, 0);
        QoSceneSetPortalDepth(scene, c.depth);
        QoVolumeArenaReset();
        QoScenePortalVisibility(scene);
        uint32_t reached = 0;
        for (int32_t z = 0; z < 4; ++z)
            reached |= (s.zones[z].flags & kQoZoneReached) ? 1u << z : 0u;
        EXPECT_EQ(reached, c.reached) << c.depth << " " << int(c.closedGroup);
    }

    // The vis point stands in for the eye when the camera's zone is looked up.
    const QoVec room3 = {20, 0, 0};
    QoRndrSetVisPoint(&room3);
    QoVolumeArenaReset();
    QoScenePortalVisibility(scene);
    EXPECT_EQ(s.draw.zoneFrame.cameraZone, 3);
    QoRndrSetVisPoint(nullptr);
}

TEST_F(ZoneTest, PassSeesMoreWhenItCannotCull) {
    ZoneTestScene s;
    QoScene* scene = ZoneTestRooms(s);
    Look();
    QoSceneZoneRecord record;
    EXPECT_EQ(QoSceneZoneVisibility(scene, &record), nullptr);  // no pass yet
    const QoVec aside = {8, 0, 40};
    EXPECT_EQ(QoSceneSphereVisible(scene, &aside, 0.5f, 2), 1);

    // Culling off: every state set, no record.
    EXPECT_EQ(QoRndrSetPortalCulling(0), 1);
    QoScenePortalVisibility(scene);
    for (uint8_t b : QoVisStates)
        ASSERT_EQ(b, 0xFF);
    EXPECT_EQ(QoSceneZoneVisibility(scene, &record), nullptr);
    EXPECT_EQ(QoRndrSetPortalCulling(1), 0);

    // The camera in no zone.
    Look({0, 0, -100});
    QoScenePortalVisibility(scene);
    EXPECT_EQ(s.draw.zoneFrame.cameraZone, kQoNoZone);
    EXPECT_EQ(ZoneTestState(3), 3);

    // Room for the screen volume only: the rooms beyond count as seen whole
    // (instance 2, outside the portals' cone, is drawn too).
    Look();
    QoVolumeArenaReset();
    const int32_t each = int32_t(sizeof(QoVolume)) + 4 * 16;
    const int32_t fill = kQoVolumeArenaSize / each - 1;
    for (int32_t i = 0; i < fill; ++i)
        ASSERT_NE(QoVolumeNew(4), nullptr);
    QoScenePortalVisibility(scene);
    EXPECT_EQ(s.draw.zoneFrame.volumeCount, 1);
    EXPECT_EQ(s.draw.zoneFrame.openZoneCount, 2);
    const int32_t states[] = {1, 1, 1, 0, 1};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(ZoneTestState(i), states[i]) << i;
    EXPECT_EQ(QoSceneHasVolume(scene, 2), 1);

    // No room at all: everything is seen.
    QoScenePortalVisibility(scene);
    EXPECT_EQ(QoSceneZoneVisibility(scene, &record), nullptr);
    EXPECT_EQ(ZoneTestState(3), 3);

    // A scene keeps at most 16 volumes.
    QoVolumeArenaReset();
    QoScenePortalVisibility(scene);
    int32_t more = 0;
    while (QoVolumeNew(0) && more < 40)
        ++more;
    EXPECT_EQ(s.draw.zoneFrame.volumeCount, kQoSceneMaxVolumes);
    EXPECT_LT(more, kQoSceneMaxVolumes);
}

TEST_F(ZoneTest, VisMarkOrsTwoBitEntries) {
    uint8_t states[4] = {};
    const uint16_t a[] = {0, 5, 6, kQoVisMaxInstances, 60000};
    QoVisMark(3, states, a, 1);
    QoVisMark(5, states, a, 2);
    EXPECT_EQ(states[0], 0x03);
    EXPECT_EQ(states[1], 0x3C);
    EXPECT_EQ(states[2], 0x00);
}

TEST_F(ZoneTest, TreeCull) {
    Look();
    // Root crossing the view's left edge; child 0 wholly inside, child 1
    // outside, child 2 crossing with its own instance.
    const uint16_t all[] = {0, 1, 2, 3}, in[] = {1}, outside[] = {2}, own0[] = {0}, own2[] = {3};
    QoSceneTreeNode c0{{-1, -1, 10}, {1, 1, 12}, 0, nullptr, 0, in, 1, nullptr, 0};
    QoSceneTreeNode c1{{-1, -1, -12}, {1, 1, -10}, 0, nullptr, 0, outside, 1, nullptr, 0};
    QoSceneTreeNode c2{{-30, -1, 10}, {0, 1, 12}, 0, nullptr, 0, own2, 1, own2, 1};
    const QoSceneTreeNode* kids[] = {&c0, &c1, &c2};
    QoSceneTreeNode root{{-30, -30, -30}, {30, 30, 30}, 0, kids, 3, all, 4, own0, 1};
    uint8_t states[1] = {};
    QoSceneTreeCull(states, &root, 0);
    EXPECT_EQ(states[0], 0);
    QoSceneTreeCull(states, &root, 1);
    EXPECT_EQ(states[0], 0x02 | 0x04 | 0x80);

    // A chain deeper than the walk goes (and one that loops): what lies past
    // the limit is marked crossing.
    std::vector<QoSceneTreeNode> chain(200);
    std::vector<const QoSceneTreeNode*> links(200);
    const uint16_t bottom[] = {7};
    for (size_t i = 0; i < chain.size(); ++i) {
        links[i] = &chain[i];
        chain[i] = {{-30, -30, -30}, {30, 30, 30}, 0, nullptr, 0, bottom, 1, nullptr, 0};
    }
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        chain[i].children = &links[i + 1];
        chain[i].childCount = 1;
    }
    chain.back().ownInstances = bottom;
    chain.back().ownCount = 1;
    uint8_t deep[2] = {};
    QoSceneTreeCull(deep, &chain[0], 1);
    EXPECT_EQ(deep[1], 0x80);
    chain[5].children = &links[0];  // loops back to the root
    deep[1] = 0;
    QoSceneTreeCull(deep, &chain[0], 1);
    EXPECT_EQ(deep[1], 0x80);

    QoSceneTreeHolder holder{&root, 0};
    std::memset(QoVisStates, 0, sizeof QoVisStates);
    QoSceneTreeCullInstances(&holder);
    EXPECT_EQ(holder.flags, kQoTreeHolderCulled);
    EXPECT_EQ(QoVisStates[0], 0x02 | 0x04 | 0x80);
    QoRndrSetPortalCulling(0);
    QoSceneTreeCullInstances(&holder);
    EXPECT_EQ(holder.flags, 0u);
}

TEST_F(ZoneTest, CullCameraOverridesTheMain) {
    EXPECT_EQ(QoRndrGetCullCamera(), &QoCameraMain);
    QoCamera other = QoCameraMain;
    other.fov = 0.5f;
    QoRndrSetCullCamera(&other);
    other.fov = 2.0f;
    ASSERT_NE(QoRndrGetCullCamera(), &QoCameraMain);
    EXPECT_EQ(QoRndrGetCullCamera()->fov, 0.5f);
    QoRndrClearCullCamera();
    EXPECT_EQ(QoRndrGetCullCamera(), &QoCameraMain);
}

}  // namespace
