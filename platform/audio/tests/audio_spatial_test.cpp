// Panning: where emitters around a listener land on the six speakers, the
// volume curve, and the checks of the calculation's arguments.
#include "platform/audio_spatial.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace audio = plat::audio;

// Checks the gains that calculateMatrix writes for one emitter at a time, with a six-speaker mask
// and a stereo one. Small helpers build the listener, the emitter and a settings block with its
// own coefficient storage, so a test states only what it varies. spatialInitialize has to succeed
// first, because its instance carries the speaker layout into the calculation. The expected pans
// keep constant power: before the volume curve, the squares of an emitter's gains add up to 1.
constexpr float kCos675 = 0.38268343f;  // cos 67.5 degrees
constexpr float kSin675 = 0.92387953f;
constexpr float kHalfPower = 0.70710678f;

audio::Listener listenerAt(audio::Vector3 position, audio::Vector3 front, audio::Vector3 top) {
    audio::Listener l = {};
    l.front = front;
    l.top = top;
    l.position = position;
    return l;
}

audio::Emitter emitterAt(audio::Vector3 position, uint32_t channels = 1) {
    audio::Emitter e = {};
    e.position = position;
    e.channelCount = channels;
    e.curveDistanceScaler = 1.0f;
    e.dopplerScaler = 1.0f;
    return e;
}

// Twelve coefficients are enough for two sources on six speakers. dsp points into this same
// object, so a copy would still write to the original's array.
struct Matrix {
    float m[12] = {};
    audio::DspSettings dsp = {};
    explicit Matrix(uint32_t sources, uint32_t destinations = 6) {
        dsp.matrixCoefficients = m;
        dsp.sourceChannelCount = sources;
        dsp.destinationChannelCount = destinations;
    }
};

TEST(AudioSpatial, EmittersPanOntoTheirNeighbouringSpeakers) {
    audio::SpatialInstance inst;
    ASSERT_EQ(audio::spatialInitialize(0x3F, 343.5f, &inst), audio::kOk);
    EXPECT_EQ(inst.channelCount, 6u);
    const audio::Listener ahead = listenerAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    // Looking along +x from (10, 0, 10): right = top x front points to -z.
    const audio::Listener turned = listenerAt({10, 0, 10}, {2, 0, 0}, {0, 3, 0});
    const float s30 = 0.5f, c30 = 0.86602540f;
    struct Case {
        const char* name;
        const audio::Listener* listener;
        audio::Vector3 position;
        float gains[6];  // FL FR C LFE BL BR
    };
    // An emitter at the right, 90 degrees, lies 60 degrees past the front right speaker at 30. The
    // expected gains put the back right one at 110, so it is 60/80 = 0.75 of the way across, and
    // 0.75 of a quarter turn is 67.5 degrees: cosine to the front, sine to the back. Emitters with
    // no horizontal offset go to the centre. The turned listener's vectors are not unit length, so
    // those rows also show that only their direction counts.
    const Case cases[] = {
        {"ahead", &ahead, {0, 0, 5}, {0, 0, 1, 0, 0, 0}},
        {"at the listener", &ahead, {0, 0, 0}, {0, 0, 1, 0, 0, 0}},
        {"straight above", &ahead, {0, 4, 0}, {0, 0, 1, 0, 0, 0}},
        {"right", &ahead, {5, 0, 0}, {0, kCos675, 0, 0, 0, kSin675}},
        {"left", &ahead, {-5, 0, 0}, {kCos675, 0, 0, 0, kSin675, 0}},
        {"behind", &ahead, {0, 0, -5}, {0, 0, 0, 0, kHalfPower, kHalfPower}},
        {"on the front right speaker", &ahead, {5 * s30, 0, 5 * c30}, {0, 1, 0, 0, 0, 0}},
        {"halfway to front left",
         &ahead,
         {-std::sin(0.2617994f), 0, std::cos(0.2617994f)},
         {kHalfPower, 0, kHalfPower, 0, 0, 0}},
        {"turned listener, right", &turned, {10, 0, 5}, {0, kCos675, 0, 0, 0, kSin675}},
        {"turned listener, ahead", &turned, {30, 1, 10}, {0, 0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix out(1);
        ASSERT_EQ(audio::calculateMatrix(inst, *c.listener, emitterAt(c.position), &out.dsp),
                  audio::kOk);
        for (int ch = 0; ch < 6; ++ch)
            EXPECT_NEAR(out.m[ch], c.gains[ch], 1e-5) << ch;
    }
}

TEST(AudioSpatial, VolumeCurveReadsTheScaledDistanceForEverySourceChannel) {
    audio::SpatialInstance inst;
    ASSERT_EQ(audio::spatialInitialize(0x3F, 343.5f, &inst), audio::kOk);
    const audio::Listener l = listenerAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    // The curve is read at distance / 10: 2.5 gives 0.25 and a gain of 0.75, while 20 gives 2.0,
    // past the last point, and keeps that point's 0. Without a curve the gain stays 1 at distance
    // 20.
    const audio::CurvePoint points[] = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    const audio::DistanceCurve fade = {points, 2};
    struct Case {
        const audio::DistanceCurve* curve;
        float distance;
        float centre;
    };
    const Case cases[] = {
        {&fade, 5, 0.5f}, {&fade, 2.5f, 0.75f}, {&fade, 20, 0.0f}, {nullptr, 20, 1.0f}};
    for (const Case& c : cases) {
        Matrix out(2);
        audio::Emitter e = emitterAt({0, 0, c.distance}, 2);
        e.volumeCurve = c.curve;
        e.curveDistanceScaler = 10.0f;
        ASSERT_EQ(audio::calculateMatrix(inst, l, e, &out.dsp), audio::kOk);
        // Coefficients are grouped by speaker, at speaker * sources + source, so the centre
        // (speaker 2) of a stereo emitter is at 4 and 5.
        EXPECT_FLOAT_EQ(out.m[2 * 2 + 0], c.centre) << c.distance;
        EXPECT_FLOAT_EQ(out.m[2 * 2 + 1], c.centre) << c.distance;
        // The reported distance is the real one, not divided by the curve scaler.
        EXPECT_FLOAT_EQ(out.dsp.emitterToListenerDistance, c.distance);
    }
}

TEST(AudioSpatial, ArgumentsAreChecked) {
    audio::SpatialInstance inst;
    // The mask 0x40 has its only bit outside the six of 0x3F, and 0 names no speaker at all.
    EXPECT_EQ(audio::spatialInitialize(0x40, 343.5f, &inst), audio::kInvalidCall);
    EXPECT_EQ(audio::spatialInitialize(0, 343.5f, &inst), audio::kInvalidCall);
    EXPECT_EQ(audio::spatialInitialize(0x3F, 0.0f, &inst), audio::kInvalidCall);
    EXPECT_EQ(audio::spatialInitialize(0x3F, 343.5f, nullptr), audio::kInvalidCall);

    // A stereo mask: the centre is shared by the two front speakers.
    ASSERT_EQ(audio::spatialInitialize(0x3, 343.5f, &inst), audio::kOk);
    const audio::Listener l = listenerAt({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    Matrix stereo(1, 2);
    ASSERT_EQ(audio::calculateMatrix(inst, l, emitterAt({0, 0, 3}), &stereo.dsp), audio::kOk);
    EXPECT_NEAR(stereo.m[0], kHalfPower, 1e-6);
    EXPECT_NEAR(stereo.m[1], kHalfPower, 1e-6);

    ASSERT_EQ(audio::spatialInitialize(0x3F, 343.5f, &inst), audio::kOk);
    // The settings say two source channels but the emitter has one.
    Matrix wrongSources(2);
    EXPECT_EQ(audio::calculateMatrix(inst, l, emitterAt({0, 0, 3}, 1), &wrongSources.dsp),
              audio::kInvalidCall);
    // Two outputs do not match the six speakers of the instance.
    Matrix wrongOutputs(1, 2);
    EXPECT_EQ(audio::calculateMatrix(inst, l, emitterAt({0, 0, 3}), &wrongOutputs.dsp),
              audio::kInvalidCall);
    // Here emitter and settings agree on three channels, so it is the count itself that is
    // refused.
    Matrix three(3);
    EXPECT_EQ(audio::calculateMatrix(inst, l, emitterAt({0, 0, 3}, 3), &three.dsp),
              audio::kInvalidCall);
    Matrix far(1);
    // A marker no pan would produce: it must survive, showing that a rejected position leaves this
    // coefficient unwritten.
    far.m[0] = 7.0f;
    EXPECT_EQ(audio::calculateMatrix(inst, l, emitterAt({INFINITY, 0, 3}), &far.dsp),
              audio::kInvalidCall);
    EXPECT_EQ(far.m[0], 7.0f);
}

}  // namespace
