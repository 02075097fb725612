// The beam services the VFX beams run on: the rebuilding of a beam's points
// and the global switches of beams.
//
// The operations sit behind VFXServices so that tests can record what is
// asked of them: VfxServicesGet() answers the installed services, else the
// built-in ones.
#pragma once

#include <cstdint>

struct VfxBeam;

// The global switches of beams.
struct VfxSwitches {
    uint8_t skipTriggers;       // kept for the beam code's switch block
    uint8_t amplitudeOverride;  // beams take fixedAmplitude
    float fixedAmplitude;
    float beamScale;
    float jitterScale;
};
extern VfxSwitches g_vfxSwitches;  // {0, 0, 1, 1, 1}

class VFXServices {
public:
    constexpr VFXServices() = default;
    virtual ~VFXServices() = default;

    // The point list becomes the start (distance 0) and the end (distance
    // the length); with subdivide, split between them by the beam
    // definition's section rules along the beam's side and up axes.
    virtual void RebuildBeamPoints(VfxBeam* beam, bool subdivide);
};

// The installed services, else the built-in ones.
VFXServices* VfxServicesGet();
// Installs services (kept by pointer); null restores the built-in ones.
void VfxServicesInstall(VFXServices* services);

// The built-in services and the switches at their start values.
void VfxServicesResetForTests();
