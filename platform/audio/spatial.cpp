// The panning matrix of an emitter for a listener: azimuth in the listener's
// left-handed frame, constant-power pan between the two neighbouring
// speakers, and the emitter's volume curve over the scaled distance.
#include "platform/audio_spatial.h"

#include <bit>
#include <cfloat>
#include <cmath>

namespace plat::audio {
namespace {

constexpr double kSpatialPi = 3.14159265358979323846;

struct SpatialSpeaker {
    uint32_t bit;
    // Zero is straight ahead and negative angles are to the left. The neighbour search in
    // spatialPan relies on the table rising by this value.
    double degrees;
};

// In the order of their angles, left to right through the front.
constexpr SpatialSpeaker kSpatialSpeakers[] = {
    {kSpeakerBackLeft, -110.0}, {kSpeakerFrontLeft, -30.0}, {kSpeakerFrontCenter, 0.0},
    {kSpeakerFrontRight, 30.0}, {kSpeakerBackRight, 110.0},
};

struct SpatialVec {
    double x, y, z;
};

SpatialVec spatialVec(const Vector3& v) { return {v.x, v.y, v.z}; }
double spatialDot(const SpatialVec& a, const SpatialVec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Operand order sets the handedness: top (0,1,0) crossed with front (0,0,1) gives right (1,0,0).
SpatialVec spatialCross(const SpatialVec& a, const SpatialVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
SpatialVec spatialScale(const SpatialVec& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
SpatialVec spatialSub(const SpatialVec& a, const SpatialVec& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
// Scales to unit length in place, or returns false and leaves the vector as it was. The negated
// comparison also turns away a NaN length.
bool spatialNormalise(SpatialVec* v) {
    double len = std::sqrt(spatialDot(*v, *v));
    if (!(len > 1e-12) || !std::isfinite(len))
        return false;
    *v = spatialScale(*v, 1.0 / len);
    return true;
}

// The listener's right and front axes, made orthonormal. A missing front
// looks along +z; a top along the front is replaced by a perpendicular.
void spatialAxes(const Listener& l, SpatialVec* right, SpatialVec* front) {
    SpatialVec f = spatialVec(l.front);
    if (!spatialNormalise(&f))
        f = {0, 0, 1};
    SpatialVec t = spatialVec(l.top);
    // Takes away the part of top that lies along front, so a tilted top still gives a right axis
    // at a right angle to front.
    t = spatialSub(t, spatialScale(f, spatialDot(t, f)));
    if (!spatialNormalise(&t)) {
        // The 0.9 test picks an axis well away from front, so the projection below cannot come out
        // as zero. With front (0,1,0), top becomes (1,0,0) and right becomes (0,0,1).
        t = std::fabs(f.y) < 0.9 ? SpatialVec{0, 1, 0} : SpatialVec{1, 0, 0};
        t = spatialSub(t, spatialScale(f, spatialDot(t, f)));
        spatialNormalise(&t);
    }
    *right = spatialCross(t, f);
    *front = f;
}

// Gains of the mask's output channels for an azimuth in degrees (-180..180].
void spatialPan(uint32_t mask, double azimuth, float* gains, uint32_t channelCount) {
    // Channels whose speaker has no angle in the table, such as low frequency, keep this zero.
    for (uint32_t c = 0; c < channelCount; ++c)
        gains[c] = 0.0f;
    const SpatialSpeaker* present[5];
    uint32_t n = 0;
    for (const SpatialSpeaker& s : kSpatialSpeakers)
        if (mask & s.bit)
            present[n++] = &s;
    // A speaker's output channel is the number of mask bits below its own: in mask 1001 (binary),
    // bit 1000 has one set bit below it and so is channel 1.
    auto channelOf = [mask](uint32_t bit) { return uint32_t(std::popcount(mask & (bit - 1))); };
    if (n == 0)
        return;
    if (n == 1) {
        gains[channelOf(present[0]->bit)] = 1.0f;
        return;
    }
    // Starts with the pair that closes the circle, last speaker to first. It stands unless the
    // loop finds two neighbours with the azimuth between them, which leaves a < b.
    uint32_t a = n - 1;
    uint32_t b = 0;
    for (uint32_t i = 0; i + 1 < n; ++i) {
        if (azimuth >= present[i]->degrees && azimuth <= present[i + 1]->degrees) {
            a = i;
            b = i + 1;
            break;
        }
    }
    double span = present[b]->degrees - present[a]->degrees;
    double offset = azimuth - present[a]->degrees;
    // With all five speakers and azimuth 180, the span is -220 + 360 = 140 and the offset 70, an
    // even share for both back speakers. Azimuth -180 gives -290, which wraps to the same 70.
    // Adding 720 keeps the fmod operand positive.
    if (a > b) {  // round the back
        span += 360.0;
        offset = std::fmod(offset + 720.0, 360.0);
    }
    double share = offset / span;
    // On a speaker the sound is that speaker's alone.
    double ga = share <= 0.0 ? 1.0 : share >= 1.0 ? 0.0 : std::cos(share * (kSpatialPi / 2));
    // Sine and cosine of the same angle keep the summed power at 1: halfway between two speakers
    // each gets about 0.707.
    double gb = share <= 0.0 ? 0.0 : share >= 1.0 ? 1.0 : std::sin(share * (kSpatialPi / 2));
    gains[channelOf(present[a]->bit)] = float(ga);
    gains[channelOf(present[b]->bit)] = float(gb);
}

// Expects points in rising distance. Before the first point and past the last the end settings
// hold, and between points it is linear: (0, 1) and (1, 0) give 0.75 at 0.25. A missing or empty
// curve means full volume.
double spatialCurve(const DistanceCurve* curve, double x) {
    if (!curve || !curve->points || curve->pointCount == 0)
        return 1.0;
    const CurvePoint* p = curve->points;
    if (x <= p[0].distance)
        return p[0].setting;
    for (uint32_t i = 1; i < curve->pointCount; ++i) {
        if (x <= p[i].distance) {
            double span = double(p[i].distance) - p[i - 1].distance;
            if (!(span > 0))
                return p[i].setting;
            double t = (x - p[i - 1].distance) / span;
            return p[i - 1].setting + (double(p[i].setting) - p[i - 1].setting) * t;
        }
    }
    return p[curve->pointCount - 1].setting;
}

}  // namespace

Result spatialInitialize(uint32_t channelMask, float speedOfSound, SpatialInstance* instance) {
    if (!instance || channelMask == 0 || (channelMask & ~kMixChannelMask) != 0 ||
        !(speedOfSound > 0.0f) || !std::isfinite(speedOfSound))
        return kInvalidCall;
    instance->channelMask = channelMask;
    instance->channelCount = uint32_t(std::popcount(channelMask));
    instance->speedOfSound = speedOfSound;
    instance->reserved[0] = 0;
    instance->reserved[1] = 0;
    return kOk;
}

Result calculateMatrix(const SpatialInstance& instance, const Listener& listener,
                       const Emitter& emitter, DspSettings* settings) {
    uint32_t mask = instance.channelMask;
    // The instance is checked again because its fields can be set without spatialInitialize. The
    // mask bounds the channel count, which in turn bounds the writes to the local gains array
    // below.
    if (!settings || !settings->matrixCoefficients || mask == 0 || (mask & ~kMixChannelMask) != 0 ||
        instance.channelCount != uint32_t(std::popcount(mask)))
        return kInvalidCall;
    uint32_t sources = emitter.channelCount;
    if (sources < 1 || sources > kMaxSourceChannels || settings->sourceChannelCount != sources ||
        settings->destinationChannelCount != instance.channelCount)
        return kInvalidCall;

    SpatialVec right, front;
    spatialAxes(listener, &right, &front);
    SpatialVec d = spatialSub(spatialVec(emitter.position), spatialVec(listener.position));
    double distance = std::sqrt(spatialDot(d, d));
    if (!std::isfinite(distance))
        return kInvalidCall;
    // Height drops out of the direction here but still counts in the distance. The angle is
    // measured from front towards right: x = 1, z = 0 gives 90 degrees.
    double x = spatialDot(d, right);
    double z = spatialDot(d, front);
    // At the listener (or straight above it) the sound comes from the centre.
    double azimuth = distance > 1e-6 && (x != 0.0 || z != 0.0) ? std::atan2(x, z) : 0.0;

    float gains[kMixChannels];
    spatialPan(mask, azimuth * (180.0 / kSpatialPi), gains, instance.channelCount);
    double scaler = emitter.curveDistanceScaler;
    // A scaler of zero or less puts anything away from the listener beyond the curve's last point,
    // while a distance of zero stays at its start.
    double scaled = scaler > 0 ? distance / scaler : (distance > 0 ? DBL_MAX : 0.0);
    float volume = float(spatialCurve(emitter.volumeCurve, scaled));

    // One row per output channel and one column per source channel, the layout mixVoice reads. The
    // source channels share the same gains, so a stereo emitter is panned as a single point.
    for (uint32_t c = 0; c < instance.channelCount; ++c)
        for (uint32_t s = 0; s < sources; ++s)
            settings->matrixCoefficients[c * sources + s] = gains[c] * volume;
    // The angle is handed out in radians; degrees are used for the panning alone.
    settings->emitterToListenerAngle = float(azimuth);
    settings->emitterToListenerDistance = float(distance);
    return kOk;
}

}  // namespace plat::audio
