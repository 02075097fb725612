// libFuzzer target: any bytes as a scene's zones, portals and instances
// (counts kept to the arrays given, every index and number left as it came,
// as a damaged scene could hold them), then the zone lookup, the
// portal-visibility pass from a few eyes and the scene draw's zone record.
// Nothing may be read or written outside the arrays.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qozone.h"

namespace {

// Hands out the input front to back and then zeros without end, so that every field below gets a
// value however short the input is.
struct ZoneFuzzReader {
    const uint8_t* p;
    size_t left;
    uint8_t Byte() {
        if (!left)
            return 0;
        --left;
        return *p++;
    }
    uint16_t Word() { return uint16_t(Byte() | (Byte() << 8)); }
    // Any bit pattern may come out, including NaN, infinities and denormals; the code under test
    // has to cope with them.
    float Float() {
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= uint32_t(Byte()) << (8 * i);
        float f;
        std::memcpy(&f, &u, sizeof f);
        return f;
    }
    // Braces evaluate their items from left to right, so x, y and z take the bytes in that order.
    QoVec Vec() { return {Float(), Float(), Float()}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QoSetWarningsOff(1);
    ZoneFuzzReader r{data, size};
    const int32_t zoneCount = 1 + r.Byte() % 8;
    const int32_t portalCount = 1 + r.Byte() % 8;
    // The zones and portals hold bare pointers into these vectors. A deque leaves its earlier
    // elements in place when it grows, and each vector is filled before its data pointer is taken
    // and not resized afterwards.
    std::deque<std::vector<QoVec4>> planes;
    std::deque<std::vector<uint16_t>> links;
    std::deque<std::vector<QoVec>> points;
    std::vector<QoSceneZone> zones(static_cast<size_t>(zoneCount));
    std::vector<QoScenePortal> portals(static_cast<size_t>(portalCount));
    for (QoSceneZone& z : zones) {
        planes.emplace_back(r.Byte() % 8);
        for (QoVec4& p : planes.back())
            p = {r.Float(), r.Float(), r.Float(), r.Float()};
        links.emplace_back(r.Byte() % 6);
        // A selector byte below 200 gives an index in range, and 200 to 255 gives any 16-bit
        // value. Most links therefore lead somewhere, while some point far outside the portal
        // array.
        for (uint16_t& l : links.back())
            l = r.Byte() < 200 ? uint16_t(r.Byte() % portalCount) : r.Word();
        z.planes = planes.back().data();
        // The list may be empty; the count is then 0 and the pointer may be null.
        z.planeCount = uint8_t(planes.back().size());
        z.portals = links.back().data();
        z.portalCount = uint8_t(links.back().size());
        z.flags = r.Byte();
        z.level = r.Byte();
    }
    for (QoScenePortal& p : portals) {
        p.plane = {r.Float(), r.Float(), r.Float(), r.Float()};
        points.emplace_back(r.Byte() % 10);
        for (QoVec& v : points.back())
            v = r.Vec();
        p.points = points.back().data();
        p.pointCount = int16_t(points.back().size());
        p.zoneBehind = r.Byte() < 200 ? uint16_t(r.Byte() % zoneCount) : r.Word();
        p.zoneFront = r.Byte() < 200 ? uint16_t(r.Byte() % zoneCount) : r.Word();
        // Groups stay in 0..3, the same range that the QoScenePortalSetOpen call below draws from,
        // so its calls can hit real portals.
        p.group = int8_t(r.Byte() % 4);
        p.state = r.Byte();
    }
    std::vector<QoSceneInstance> instances(r.Byte() % 16);
    for (QoSceneInstance& i : instances) {
        i.boundsMin = r.Vec();
        i.boundsMax = r.Vec();
        i.zone = r.Byte() < 200 ? uint16_t(r.Byte() % zoneCount) : r.Word();
    }
    QoSceneDrawBlock draw{};
    draw.zones = zones.data();
    draw.zoneCount = zoneCount;
    draw.portals = portals.data();
    draw.portalCount = portalCount;
    draw.instances = instances.empty() ? nullptr : instances.data();
    draw.instanceCount = int32_t(instances.size());
    // The pass starts without a known camera zone, and portalDepth takes any byte value.
    draw.zoneFrame.cameraZone = kQoNoZone;
    draw.zoneFrame.portalDepth = r.Byte();
    QoScene scene{};
    scene.draw = &draw;

    // The camera and the zone code keep global state; resetting it makes the outcome depend on
    // this input alone, so that a crash can be repeated.
    QoCameraResetForTests();
    QoZoneResetForTests();
    // The scene is kept from one eye to the next, so portals opened or shut at the end of a round
    // change what the next round sees.
    for (int eye = 0; eye < 3; ++eye) {
        QoCameraMain.mtx.m[3][0] = r.Float();
        QoCameraMain.mtx.m[3][1] = r.Float();
        QoCameraMain.mtx.m[3][2] = r.Float();
        QoCameraUpdateMatrices(&QoCameraMain);
        const QoVec p = r.Vec();
        (void)QoSceneFindZone(&scene, &p);
        // Each visibility pass starts with a fresh volume arena, so the three passes do not add up
        // in it.
        QoVolumeArenaReset();
        QoScenePortalVisibility(&scene);
        QoSceneZoneRecord record;
        // The result may be null; otherwise reading its first word touches the record that was
        // handed back.
        if (const QoSceneZoneRecord* z = QoSceneZoneVisibility(&scene, &record))
            (void)z->zoneBits[0];
        const QoVec c = r.Vec();
        (void)QoSceneSphereVisible(&scene, &c, r.Float(), r.Word());
        QoScenePortalSetOpen(&scene, r.Byte() % 4, r.Byte() & 1);
    }
    return 0;
}
