/*
 * Checks the per-voice effects that change volume and panning: timed fades, distance attenuation,
 * choice of listener, split-screen panning and surround bleed. The simple curves are tested on
 * bare objects, while the rest run on an engine with the manual sink. Listeners hold pointers to
 * camera matrices owned by the test, so a camera must outlive its use and can be moved by editing
 * it in place. Results are read either from the rendered peak or straight from a positional
 * effect's coefficients.
 */
#include "davade/qosound/qosounddecorators.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qosound/tests/qosound_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A camera matrix at `at` looking along +z.
struct DecoratorsCamera {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    explicit DecoratorsCamera(float x = 0, float y = 0, float z = 0) {
        m[12] = x;
        m[13] = y;
        m[14] = z;
    }
};

struct SoundDecorators : soundtest::EngineFixture {
    void SetUp() override {
        soundtest::EngineFixture::SetUp();
        // A constant signal makes the peak depend on gain alone and not on where in the loop a
        // render starts.
        pcm.assign(4800, 8000);
    }
    // Renders as it measures, so each call moves the output on by that many frames.
    float Peak(uint32_t frames) {
        const float* out = Render(frames);
        float peak = 0.0f;
        for (uint32_t i = 0; i < frames * 2; ++i)  // folded to two channels
            peak = std::max(peak, std::fabs(out[i]));
        return peak;
    }
};

}  // namespace

// Kind 1 is a straight line between the two distances: at 8.5 with near 2 and far 15 it gives (15
// - 8.5) / 13 = 0.5. It isn't capped inside the near distance, so at 1 it gives 14/13. Kind 0
// stays at 1 up to the near distance and is down to 0.25 one unit beyond it. Equal distances must
// not divide by zero, and kind 7 leaves the sound at full gain.
TEST(SoundAttenuation, CurvesByKind) {
    struct Case {
        int32_t kind;
        float nearDist, farDist, distance, gain;
    } const cases[] = {
        {0, 2, 15, 1, 1},     {0, 2, 15, 2, 1},    {0, 2, 15, 3, 0.25f}, {0, 2, 15, 15.5f, 0},
        {1, 2, 15, 2, 1},     {1, 2, 15, 8.5f, 0.5f}, {1, 2, 15, 16, 0}, {1, 2, 15, 1, 14.0f / 13.0f},
        {1, 4, 4, 3, 1},      {0, 5, 3, 1, 0},     {7, 2, 15, 9, 1},
    };
    for (const Case& c : cases) {
        // The cast picks the constructor that takes a voice, which a bare nullptr might leave
        // ambiguous. The attenuation is then set by hand for the case.
        PositionalSFX p(static_cast<PlayingSFX*>(nullptr), nullptr, nullptr, 1);
        p.attenuation = QoAttenuation{c.nearDist, c.farDist, c.kind};
        EXPECT_FLOAT_EQ(QoSoundAttenuation(&p, c.distance), c.gain)
            << c.kind << " " << c.nearDist << " " << c.farDist << " " << c.distance;
    }
}

TEST(SoundListenerDistance, OffsetListenersMeasureFromAheadOfTheCamera) {
    DecoratorsCamera camera(1, 0, 0);
    QoSoundListener l;
    l.matrix = camera.m;
    const float ahead[3] = {1, 0, 5};
    const float behind[3] = {1, 0, -1};
    EXPECT_FLOAT_EQ(QoSoundListenerDistance(&l, ahead, 15), 5.0f);
    // With the offset on, the point 5 units ahead reads 2 instead of 5, and the point 1 unit
    // behind reads 10/3 instead of 1. Sounds in front are thus favoured over sounds at the back.
    l.offset = 1;
    EXPECT_FLOAT_EQ(QoSoundListenerDistance(&l, ahead, 15), 2.0f);
    EXPECT_NEAR(QoSoundListenerDistance(&l, behind, 15), 10.0f / 3.0f, 1e-5f);
}

TEST_F(SoundDecorators, NearestListenerIsEnabledAndClosest) {
    const float p[3] = {0, 0, 10};
    QoSoundListener* found = nullptr;
    // No listener has a matrix yet, so the search reports 0.
    EXPECT_EQ(FindNearestListener(&found, p, 15), 0);
    DecoratorsCamera far(0, 0, 0), nearer(0, 0, 8), nearest(0, 0, 9.5f);
    m->listeners[1].matrix = far.m;
    m->listeners[2].matrix = nearer.m;
    m->listeners[3].matrix = nearest.m;
    // Listener 3 is only 0.5 away but disabled, so listener 2 at distance 2 wins over listener 1
    // at distance 10.
    m->listeners[3].enabled = 0;
    ASSERT_EQ(FindNearestListener(&found, p, 15), 1);
    EXPECT_EQ(found, &m->listeners[2]);
    m->listeners[1].enabled = m->listeners[2].enabled = 0;
    ASSERT_EQ(FindNearestListener(&found, p, 15), 1);
    EXPECT_EQ(found, &m->listeners[1]);  // none enabled: the first with a matrix
}

TEST(SoundDecoratorsTimed, StopAndAdjustVolume) {
    PlayingSFX v;
    StopSFX stop(0, 0.5f);
    v.work.volume = 1.0f;
    stop.Update(&v, 0.25f);
    EXPECT_FLOAT_EQ(v.work.volume, 0.5f);
    EXPECT_EQ(v.stop.load(), 0);
    v.work.volume = 1.0f;
    // The effect keeps its own elapsed time: 0.25 + 0.3 = 0.55 s is past the 0.5 s fade, so the
    // volume is 0 and the voice is marked to stop, although the volume was put back to 1 in
    // between.
    stop.Update(&v, 0.3f);
    EXPECT_EQ(v.work.volume, 0.0f);  // never negative
    EXPECT_EQ(v.stop.load(), 1);

    PlayingSFX w;
    // A fade of zero length silences and stops the voice on its first step, with no division by
    // the duration showing in the result.
    StopSFX now(0, 0.0f);
    now.Update(&w, 0.016f);
    EXPECT_EQ(w.work.volume, 0.0f);
    EXPECT_EQ(w.stop.load(), 1);

    // The volume moves in a line from 1 towards the target: target 0.5 over 1 s gives 0.75 after
    // half a second. Past the end it holds the target, a target above 1 is allowed, and a zero
    // duration reaches it at once.
    struct Case {
        float target, duration, step, expected;
    } const cases[] = {{0.5f, 1, 0.5f, 0.75f}, {0.5f, 1, 1.5f, 0.5f}, {2, 1, 0.5f, 1.5f}, {0.2f, 0, 0.1f, 0.2f}};
    for (const Case& c : cases) {
        AdjustVolume a(&v, c.target, c.duration);
        v.work.volume = 1.0f;
        a.Update(&v, c.step);
        EXPECT_FLOAT_EQ(v.work.volume, c.expected) << c.target << " " << c.step;
    }
}

TEST_F(SoundDecorators, PositionalVoicesAreSilentWithoutListenersAndAttenuated) {
    const int32_t s = Load("a.wav");
    const float at[3] = {0, 0, 3};
    ASSERT_EQ(m->PlaySample(s, -1, 1, at, 48000, 1.0f, nullptr, 0, 0), 0);
    PlayingSFX* v = m->Voice(0);
    ASSERT_NE(v->positional, nullptr);
    EXPECT_EQ(v->decoratorCount, 1);
    m->SetVoicePosition(v, at);  // already placed: no second decorator
    EXPECT_EQ(v->decoratorCount, 1);
    m->Update(1);
    EXPECT_EQ(Peak(480), 0.0f);  // no listener yet

    DecoratorsCamera camera(0, 0, 2);  // 1 unit away: gain 1
    QoSoundSetListener(camera.m, 0);
    // Renews the looping voice before each update, so its keep-alive can't run out, and gives the
    // gain two updates to take effect before the peak is measured.
    for (int i = 0; i < 2; ++i)
        m->PlaySample(s, 0, 1, nullptr, 48000, 1.0f, nullptr, 0, 0), m->Update(1);
    const float close = Peak(480);
    EXPECT_GT(close, 0.0f);
    // Editing the matrix is enough to move the listener, because the engine reads it through the
    // pointer it was given.
    camera.m[14] = 0;  // 3 units: gain 0.25
    for (int i = 0; i < 2; ++i)
        m->PlaySample(s, 0, 1, nullptr, 48000, 1.0f, nullptr, 0, 0), m->Update(1);
    EXPECT_NEAR(Peak(480), close * 0.25f, close * 1e-3f);

    // Listener 0 cleared follows the renderer's camera.
    QoSoundSetListener(nullptr, 0);
    EXPECT_EQ(m->listeners[0].matrix, &QoRndrCameraCopy.mtx.m[0][0]);
}

namespace {

// A camera at (x, 0, 0) turned by `degrees` about the up axis.
DecoratorsCamera DecoratorsTurned(float x, float degrees) {
    // A positive angle turns the view from +z towards +x: 90 degrees gives a forward row of (1, 0,
    // 0). The pair below, at x = -1 with 30 and x = 1 with -30, therefore looks inward.
    const float a = degrees * 3.14159265f / 180.0f;
    DecoratorsCamera c(x, 0, 0);
    c.m[0] = std::cos(a);
    c.m[2] = -std::sin(a);
    c.m[8] = std::sin(a);
    c.m[10] = std::cos(a);
    return c;
}

}  // namespace

TEST_F(SoundDecorators, SplitScreenPansFromHalfwayBetweenEqualListeners) {
    const int32_t s = Load("a.wav");
    const float at[3] = {0, 0, 10};
    ASSERT_EQ(m->PlaySample(s, -1, 1, at, 48000, 1.0f, nullptr, 0, 0), 0);
    PlayingSFX* v = m->Voice(0);
    PositionalSFX* p = v->positional;
    ASSERT_NE(p, nullptr);

    // Mirrored players: equally loud, so the blend is the identity at the origin.
    DecoratorsCamera left = DecoratorsTurned(-1, 30), right = DecoratorsTurned(1, -30);
    m->listeners[0].matrix = left.m;
    m->listeners[1].matrix = right.m;
    m->listeners[0].offset = m->listeners[1].offset = 1;
    p->Update(v, 0.0f);
    float split[12];
    // Copied, because the next Update overwrites the coefficients in place.
    std::memcpy(split, p->coefficients, sizeof split);

    DecoratorsCamera middle;
    m->listeners[1].matrix = nullptr;
    m->listeners[0].matrix = middle.m;
    m->listeners[0].offset = m->listeners[1].offset = 0;
    // Clearing the countdown makes the following Update work out the panning again from the
    // changed listeners.
    p->countdown = 0;
    p->Update(v, 0.0f);
    bool any = false;
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(split[i], p->coefficients[i], 1e-4f) << i;
        any = any || p->coefficients[i] != 0.0f;
    }
    // Two all-zero sets would also match, so at least one coefficient must be non-zero.
    EXPECT_TRUE(any);
    // A control: turning the lone camera by 60 degrees has to change the front pair, which shows
    // that the match above depends on direction.
    DecoratorsCamera turned = DecoratorsTurned(0, 60);
    m->listeners[0].matrix = turned.m;
    p->countdown = 0;
    p->Update(v, 0.0f);
    EXPECT_GT(std::fabs(p->coefficients[0] - split[0]) + std::fabs(p->coefficients[1] - split[1]), 1e-3f);
}

TEST_F(SoundDecorators, SurroundBleedFeedsTheOppositeSpeakers) {
    const int32_t s = Load("a.wav");
    const float at[3] = {1, 0, 2};
    ASSERT_EQ(m->PlaySample(s, -1, 1, at, 48000, 1.0f, nullptr, 0, 0), 0);
    PlayingSFX* v = m->Voice(0);
    DecoratorsCamera camera;  // 2.236 units away
    QoSoundSetListener(camera.m, 0);
    v->positional->Update(v, 0.0f);
    const float* k = v->positional->coefficients;
    // k points at the live coefficients that the bleed changes, so the starting values are saved
    // for the comparison.
    const float before[6] = {k[0], k[1], k[2], k[3], k[4], k[5]};
    SurroundBleedFX bleed(v, 0, 1.0f, 4.0f, 0.5f, 1);
    bleed.Update(v, 0.0f);
    // The feed fades out between 1 and 4 units: at 2.236 it is (4 - 2.236) / 3 * 0.5, about 0.294.
    // Each speaker receives that share of the values from before the bleed, not of ones already
    // raised.
    const float b = (4.0f - std::sqrt(5.0f)) / 3.0f * 0.5f;
    EXPECT_NEAR(k[0], before[0] + b * (before[2] + before[4]), 1e-5f);
    EXPECT_NEAR(k[1], before[1] + b * (before[2] + before[5]), 1e-5f);
    EXPECT_NEAR(k[4], before[4] + b * (before[0] + before[5]), 1e-5f);
    EXPECT_NEAR(k[5], before[5] + b * (before[1] + before[4]), 1e-5f);
    EXPECT_EQ(k[2], before[2]);
    // Beyond the far distance nothing is fed.
    SurroundBleedFX faint(v, 0, 0.5f, 2.0f, 0.5f, 1);
    // A new snapshot is needed since the first bleed has already changed the values. The second
    // effect ends at 2 units, short of the 2.236 to the sound.
    const float after[6] = {k[0], k[1], k[2], k[3], k[4], k[5]};
    faint.Update(v, 0.0f);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(k[i], after[i]);
}
