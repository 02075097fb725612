// 3-D panning: the output matrix that places an emitter around a listener on
// the speakers of a channel mask.
//
// Frames are left-handed: a listener looks along `front`, `top` is up and
// right = top x front. The azimuth of the emitter in that frame (0 ahead,
// positive to the right) is panned with constant power between the two
// neighbouring speakers of the mask: front left -30 degrees, centre 0, front
// right +30, back right +110, back left -110. The low-frequency channel gets
// nothing. An emitter at the listener's position plays from the centre.
//
// The emitter's volume curve, read at distance / curveDistanceScaler, scales
// every coefficient; without a curve the volume is 1. Cones, inner radii,
// channel radii and velocities are not modelled: every channel of an emitter
// sits at its position.
#pragma once

#include "platform/audio.h"

#include <cstdint>

namespace plat::audio {

struct SpatialInstance {
    uint32_t channelMask;
    uint32_t channelCount;
    float speedOfSound;
    uint32_t reserved[2];
};
static_assert(sizeof(SpatialInstance) == 20);

// The mask must name at least one of the six speakers and no other; the
// speed of sound must be positive. kInvalidCall otherwise.
Result spatialInitialize(uint32_t channelMask, float speedOfSound, SpatialInstance* instance);

struct Vector3 {
    float x;
    float y;
    float z;
};

struct Cone {
    float innerAngle;
    float outerAngle;
    float innerVolume;
    float outerVolume;
    float innerLowPass;
    float outerLowPass;
    float innerReverb;
    float outerReverb;
};

struct CurvePoint {
    float distance;  // 0 to 1, rising
    float setting;
};

struct DistanceCurve {
    const CurvePoint* points;
    uint32_t pointCount;
};

struct Listener {
    Vector3 front;
    Vector3 top;
    Vector3 position;
    Vector3 velocity;
    const Cone* cone;
};

struct Emitter {
    const Cone* cone;
    Vector3 front;
    Vector3 top;
    Vector3 position;
    Vector3 velocity;
    float innerRadius;
    float innerRadiusAngle;
    uint32_t channelCount;
    float channelRadius;
    const float* channelAzimuths;
    const DistanceCurve* volumeCurve;
    const DistanceCurve* lfeCurve;
    const DistanceCurve* lowPassCurve;
    const DistanceCurve* reverbCurve;
    const DistanceCurve* reverbLowPassCurve;
    float curveDistanceScaler;
    float dopplerScaler;
};

struct DspSettings {
    float* matrixCoefficients;  // sourceChannelCount x destinationChannelCount values
    float* delayTimes;
    uint32_t sourceChannelCount;
    uint32_t destinationChannelCount;
    float lowPassDirect;
    float lowPassReverb;
    float reverbLevel;
    float dopplerFactor;
    float emitterToListenerAngle;  // radians, the azimuth
    float emitterToListenerDistance;
    float emitterVelocityComponent;
    float listenerVelocityComponent;
};

// Writes matrixCoefficients[destination * sources + source] and the angle and
// distance. The settings' source count must equal the emitter's (1 or 2) and
// the destination count the instance's channel count; kInvalidCall otherwise,
// and nothing is written.
Result calculateMatrix(const SpatialInstance& instance, const Listener& listener,
                       const Emitter& emitter, DspSettings* settings);

}  // namespace plat::audio
