// Electric beams: a jagged line of points between two ends that flickers,
// re-strikes now and then and either drifts with its ends or is made anew.
// The points are bolt points (Lightning.h), split by the bolt subdivision
// with the definition's section rules.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Effects/Lightning.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

struct VfxBeamList;

struct VfxBeamDef {
    uint8_t regenerate = 0;     // the points are two ends, made anew each update
    float lifeFadeTime = 0.0f;  // the amplitude follows life / lifeFadeTime
    float restrikeMin = 0.0f;   // the re-strike interval
    float restrikeMax = 0.0f;
    float jitter = 0.0f;    // 0: the points are made anew each update
    float phaseMin = 0.0f;  // the range of phase targets
    float phaseMax = 0.0f;
    float phaseSpeed = 0.0f;    // 0: the phase stays
    VfxBoltType sections = {};  // the subdivision's rules
};

struct VfxBeam : public CSListLink<VfxBeam> {
    FRAMEWORK_CLASS_ALLOCATION(VfxBeam, g_frameworkPool)

    VfxBeam() = default;
    VfxBeam(const VfxBeam&) = delete;
    VfxBeam& operator=(const VfxBeam&) = delete;
    // Gives the points back to the shared pool.
    ~VfxBeam();

    // One frame of the beam: the phase and smoothed amplitude, life and the
    // re-strike timer (running while above 0), the amplitude, the axes and
    // offset, and the points (made anew, or moved with the ends and jittered
    // from the beam's own seed). 0 when the beam is dead (no life left or no
    // definition), else 1.
    static int32_t Update(VfxBeam* beam, float frameTime);
    // Updates every beam of the list, removing and freeing the dead ones;
    // with the list empty afterwards its active word is cleared.
    static void UpdateAll(VfxBeamList* list, float frameTime);

    QoVec start = {0.0f, 0.0f, 0.0f};
    QoVec end = {0.0f, 0.0f, 0.0f};
    QoVec prevStart = {0.0f, 0.0f, 0.0f};
    QoVec prevEnd = {0.0f, 0.0f, 0.0f};
    uint8_t paused = 0;
    float length = 0.0f;
    uint32_t seed = 0;
    float restrikeTimer = 0.0f;
    float life = 0.0f;
    VfxBolt points = {};  // the point list and its free list
    QoVec up = {0.0f, 0.0f, 0.0f};
    QoVec side = {0.0f, 0.0f, 0.0f};
    const VfxBeamDef* def = nullptr;
    float smoothedAmplitude = 0.0f;
    QoVec target = {0.0f, 0.0f, 0.0f};
    QoVec offset = {0.0f, 0.0f, 0.0f};
    float phase = 0.0f;
    float phaseTarget = 0.0f;
    float amplitude = 0.0f;
};

struct VfxBeamList {
    CSListHeader<VfxBeam> beams;
    int32_t active = 0;

    // Frees every beam and clears the active word.
    void FreeAll();
};
