/*
 * Rebuilds the point list of a beam from its two ends and hands out the services object through
 * which beams ask for this. Callers go through VfxServicesGet for each use, so an installed
 * replacement takes effect at once and null brings the built-in object back.
 */
#include "dovidaz/Effects/VfxServices.h"

#include "dovidaz/Effects/Lightning.h"
#include "dovidaz/Effects/VfxBeam.h"

constinit VfxSwitches g_vfxSwitches = {0, 0, 1.0f, 1.0f, 1.0f};

namespace {
constinit VFXServices g_vfxServicesBuiltIn;
constinit VFXServices* g_vfxServicesInstalled = nullptr;
}  // namespace

void VFXServices::RebuildBeamPoints(VfxBeam* beam, bool subdivide) {
    if (!beam)
        return;
    VfxBolt& bolt = beam->points;
    VfxBoltPointsRelease(&bolt);
    VfxBoltPoint* a = VfxBoltPointNew(&bolt, &beam->start, 0.0f);
    if (a)
        VfxBoltPointAppend(&bolt, a);
    VfxBoltPoint* b = VfxBoltPointNew(&bolt, &beam->end, beam->length);
    if (b)
        VfxBoltPointAppend(&bolt, b);
    // Both ends are already in the list here, so a beam without a definition remains a plain
    // two-point line.
    if (!subdivide || !a || !b || !beam->def)
        return;
    bolt.type = &beam->def->sections;
    bolt.length = beam->length;
    bolt.followCurve = 0;
    bolt.bowAmplitude = 0.0f;
    bolt.axis1 = beam->side;
    bolt.axis2 = beam->up;
    VfxBoltSegmentCounter = 0;
    Lightning_Subdivide(&bolt, a, b);
}

VFXServices* VfxServicesGet() {
    return g_vfxServicesInstalled ? g_vfxServicesInstalled : &g_vfxServicesBuiltIn;
}

void VfxServicesInstall(VFXServices* services) { g_vfxServicesInstalled = services; }

void VfxServicesResetForTests() {
    g_vfxServicesInstalled = nullptr;
    g_vfxSwitches = VfxSwitches{0, 0, 1.0f, 1.0f, 1.0f};
}
