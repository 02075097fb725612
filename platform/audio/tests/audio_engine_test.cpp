// Voices on the manual sink: exact output, buffer and loop callbacks,
// operation sets, argument checks and destroying voices during callbacks.
#include "audio_test_support.h"
#include "platform/os.h"

#include <cstring>
#include <limits>
#include <thread>

namespace {

using namespace audio_test;

// The cast to 16 bits does not clamp, so callers choose values that fit: 64 samples from -31000 in
// steps of 977 end at 30551.
std::vector<int16_t> ramp16(size_t n, int start, int stride) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = int16_t(start + int(i) * stride);
    return s;
}

using AudioVoice = ManualEngine;

// A whole-number step leaves no fraction, so samples come through without interpolation and the
// expected values can be written directly. No output matrix is set, so the expectation carries
// kFront for the mono voice on both sides.
TEST_F(AudioVoice, Mono16BitAtHalfVolumeAndDoubleRatioGivesEverySecondSample) {
    std::vector<int16_t> samples = ramp16(64, -31000, 977);
    std::vector<uint8_t> bytes = bytes16(samples);
    audio::SourceVoice* v = voice(pcm16(1, 48000));
    audio::Buffer b = wholeBuffer(bytes);
    ASSERT_EQ(v->submitBuffer(&b), audio::kOk);
    ASSERT_EQ(v->setVolume(0.5f), audio::kOk);
    ASSERT_EQ(v->setFrequencyRatio(2.0f), audio::kOk);
    ASSERT_EQ(v->start(), audio::kOk);
    std::vector<float> left, right;
    render(40, &left, &right);
    for (size_t k = 0; k < 32; ++k) {
        float expected = float(samples[2 * k]) / 32768.0f * (0.5f * kFront);
        EXPECT_FLOAT_EQ(left[k], expected) << k;
        EXPECT_FLOAT_EQ(right[k], expected) << k;
    }
    // 64 frames at two per output frame last 32 frames; the rest of the render must be silence,
    // not a held last sample.
    for (size_t k = 32; k < 40; ++k)
        EXPECT_EQ(left[k], 0.0f) << k;
}

// Ratio 0.5 makes each odd output frame fall halfway between two source frames, so four source
// frames give eight output frames. The three formats describe nearly the same signal, which shows
// each conversion to float on its own.
TEST_F(AudioVoice, InterpolatesLinearlyBetweenFramesOfEveryFormat) {
    struct Case {
        uint16_t tag;
        uint16_t bits;
        std::vector<uint8_t> bytes;  // stereo frames 0..3
        // The values the bytes should decode to. Unsigned 8-bit samples centre on 128, so 192 is
        // (192 - 128) / 128 = 0.5 and 255 is 127/128, just short of full scale.
        float frames[4][2];
    };
    auto f32 = [](std::initializer_list<float> v) {
        std::vector<uint8_t> b(v.size() * 4);
        std::memcpy(b.data(), v.begin(), b.size());
        return b;
    };
    const Case cases[] = {
        {audio::kFormatPcm,
         8,
         {128, 128, 192, 64, 0, 255, 160, 96},
         {{0, 0}, {0.5f, -0.5f}, {-1.0f, 127.0f / 128}, {0.25f, -0.25f}}},
        {audio::kFormatPcm,
         16,
         bytes16({0, 0, 16384, -16384, -32768, 32767, 8192, -8192}),
         {{0, 0}, {0.5f, -0.5f}, {-1.0f, 32767.0f / 32768}, {0.25f, -0.25f}}},
        {audio::kFormatFloat,
         32,
         f32({0, 0, 0.5f, -0.5f, -1.0f, 0.75f, 0.25f, -0.25f}),
         {{0, 0}, {0.5f, -0.5f}, {-1.0f, 0.75f}, {0.25f, -0.25f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // A stereo voice is expected at full level, left to left and right to right, so no kFront
        // appears in these expectations.
        audio::SourceVoice* v = voice(pcmFormat(c.tag, 2, 48000, c.bits));
        audio::Buffer b = wholeBuffer(c.bytes);
        ASSERT_EQ(v->submitBuffer(&b), audio::kOk);
        v->setFrequencyRatio(0.5f);
        v->start();
        std::vector<float> left, right;
        render(8, &left, &right);
        for (int k = 0; k < 8; ++k) {
            // Output frame k reads source position k / 2; the last frame holds.
            int i = k / 2;
            // At k = 7 both i and j are 3: with nothing queued behind it, the last frame is
            // interpolated with itself.
            int j = std::min(i + 1, 3);
            float t = (k % 2) ? 0.5f : 0.0f;
            float l = c.frames[i][0] + (c.frames[j][0] - c.frames[i][0]) * t;
            float r = c.frames[i][1] + (c.frames[j][1] - c.frames[i][1]) * t;
            EXPECT_FLOAT_EQ(left[k], l) << k;
            EXPECT_FLOAT_EQ(right[k], r) << k;
        }
        v->destroy();
    }
}

// Checks both sides of the boundary: one output frame short of the length the buffer must still be
// queued, and one frame later it must have ended. A step rounded down instead of up would fail at
// 44.1 kHz, where the position would stay just under 441 after 480 frames.
TEST_F(AudioVoice, BufferEndComesAfterExactlyTheBuffersFrames) {
    struct Case {
        uint32_t rate;
        float ratio;
        uint32_t frames;
        // Source frames divided by the step: 22050 x 1.5 / 48000 = 0.6890625, and 441 / 0.6890625
        // = 640.
        uint32_t outputFrames;
    };
    const Case cases[] = {
        {48000, 1.0f, 100, 100}, {24000, 1.0f, 100, 200}, {48000, 2.0f, 100, 50},
        {96000, 1.0f, 100, 50},  {44100, 1.0f, 441, 480}, {22050, 1.5f, 441, 640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        Recorder rec;
        // Two bytes to a mono 16-bit frame. The sample values do not matter, as this test looks at
        // callbacks and counts alone.
        std::vector<uint8_t> bytes(c.frames * 2, 0x11);
        audio::SourceVoice* v = voice(pcm16(1, c.rate), &rec);
        audio::Buffer b = wholeBuffer(bytes);
        ASSERT_EQ(v->submitBuffer(&b), audio::kOk);
        v->setFrequencyRatio(c.ratio);
        v->start();
        sink->render(c.outputFrames - 1);
        EXPECT_EQ(rec.bufferEnds, 0);
        audio::VoiceState st;
        v->getState(&st);
        EXPECT_EQ(st.buffersQueued, 1u);
        sink->render(1);
        EXPECT_EQ(rec.bufferEnds, 1);
        v->getState(&st);
        EXPECT_EQ(st.buffersQueued, 0u);
        // The step is rounded up by less than one part in 2^32, so the overshoot never reaches a
        // whole frame and the count is exact.
        EXPECT_EQ(st.samplesPlayed, c.frames);
        v->destroy();
    }
}

TEST_F(AudioVoice, BuffersPlayInOrderAndTheStreamEndsAfterTheMarkedOne) {
    Recorder rec;
    std::vector<uint8_t> a(20 * 2, 1), b(30 * 2, 2);
    // The addresses of these two serve as buffer contexts, so the log can tell which buffer an
    // event belongs to.
    int ca = 0, cb = 0;
    audio::SourceVoice* v = voice(pcm16(1, 48000), &rec);
    audio::Buffer first = wholeBuffer(a, 0, &ca);
    audio::Buffer last = wholeBuffer(b, audio::kEndOfStream, &cb);
    ASSERT_EQ(v->submitBuffer(&first), audio::kOk);
    ASSERT_EQ(v->submitBuffer(&last), audio::kOk);
    audio::VoiceState st;
    v->getState(&st);
    EXPECT_EQ(st.buffersQueued, 2u);
    EXPECT_EQ(st.currentBufferContext, &ca);
    v->start();
    // The first render crosses from the 20-frame buffer into the second. An unmarked buffer's end
    // does not reset the count, so samplesPlayed is 20 + 5 = 25.
    sink->render(25);
    v->getState(&st);
    EXPECT_EQ(st.currentBufferContext, &cb);
    EXPECT_EQ(st.samplesPlayed, 25u);
    sink->render(25);
    using E = Recorder::Entry;
    // The second buffer starts within the first render, yet its start must come after the first
    // buffer's end. The stream end follows the end of the buffer that carries the flag and has no
    // context of its own.
    EXPECT_EQ(rec.log,
              (std::vector<E>{{'S', &ca}, {'E', &ca}, {'S', &cb}, {'E', &cb}, {'X', nullptr}}));
    EXPECT_EQ(rec.passStarts, 2);
    EXPECT_EQ(rec.passEnds, 2);
    v->getState(&st);
    EXPECT_EQ(st.buffersQueued, 0u);
    EXPECT_EQ(st.samplesPlayed, 0u);  // counted afresh after the stream's end
    // A started voice with nothing queued is silent and keeps being asked.
    std::vector<float> left;
    // mixVoice skips its loop when the queue is empty but still reports the end of the pass, which
    // is how a starved voice can be fed again.
    render(10, &left);
    EXPECT_EQ(left, std::vector<float>(10, 0.0f));
    EXPECT_EQ(rec.passStarts, 3);
}

// A loop count of 2 means two returns to the loop's start, so the region is heard three times. The
// output is 12 frames of play region plus 2 x 3 repeated ones, 18 in all, and the remaining 6 of
// the 24 are silent.
TEST_F(AudioVoice, LoopRegionPlaysCountPlusOneTimesInsideThePlayRegion) {
    Recorder rec;
    std::vector<int16_t> samples = ramp16(16, 1000, 1000);  // sample i = 1000 (i + 1)
    std::vector<uint8_t> bytes = bytes16(samples);
    audio::SourceVoice* v = voice(pcm16(1, 48000), &rec);
    audio::Buffer b = wholeBuffer(bytes, audio::kEndOfStream);
    b.playBegin = 2;
    b.playLength = 12;  // frames 2..13
    b.loopBegin = 5;
    b.loopLength = 3;  // frames 5..7
    b.loopCount = 2;
    ASSERT_EQ(v->submitBuffer(&b), audio::kOk);
    v->start();
    std::vector<float> left;
    render(24, &left);
    std::vector<int> order = {2, 3, 4, 5, 6, 7, 5, 6, 7, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    for (size_t k = 0; k < order.size(); ++k)
        EXPECT_FLOAT_EQ(left[k], float(samples[order[k]]) / 32768.0f * kFront) << k;
    for (size_t k = order.size(); k < left.size(); ++k)
        EXPECT_EQ(left[k], 0.0f);
    // One event for each return to the loop's start; the final run through the region carries on
    // into frame 8 and reports none.
    EXPECT_EQ(rec.count('L'), 2);
    EXPECT_EQ(rec.count('E'), 1);
    EXPECT_EQ(rec.count('X'), 1);
}

// Ten frames go round 100 times in 1000. The last return falls exactly at the end of the render
// and still counts, because the position is settled after each stretch and not at the start of the
// next pass. The end-of-stream flag has no effect while the buffer never finishes.
TEST_F(AudioVoice, EndlessLoopKeepsTheBufferQueued) {
    Recorder rec;
    std::vector<uint8_t> bytes(10 * 2, 3);
    audio::SourceVoice* v = voice(pcm16(1, 48000), &rec);
    audio::Buffer b = wholeBuffer(bytes, audio::kEndOfStream);
    b.loopCount = audio::kLoopInfinite;
    ASSERT_EQ(v->submitBuffer(&b), audio::kOk);
    v->start();
    sink->render(1000);
    EXPECT_EQ(rec.count('L'), 100);
    EXPECT_EQ(rec.bufferEnds, 0);
    audio::VoiceState st;
    v->getState(&st);
    EXPECT_EQ(st.buffersQueued, 1u);
}

// Changes given a set number must not be heard until that set is committed, and must then take
// effect in the same block. Volume, matrix, ratio and start each leave their own trace in the
// output or the count.
TEST_F(AudioVoice, HeldChangesWaitForTheirCommitAndLandTogether) {
    std::vector<float> flat(4800, 0.25f);
    std::vector<uint8_t> bytes(flat.size() * 4);
    std::memcpy(bytes.data(), flat.data(), bytes.size());
    audio::SourceVoice* v = voice(pcmFormat(audio::kFormatFloat, 1, 48000, 32));
    audio::Buffer b = wholeBuffer(bytes);
    ASSERT_EQ(v->submitBuffer(&b), audio::kOk);
    // Sends the mono source to front left alone at full level, so the result can be told from the
    // default, which reaches both sides.
    const float onlyLeft[6] = {1, 0, 0, 0, 0, 0};
    ASSERT_EQ(v->setVolume(2.0f, 7), audio::kOk);
    ASSERT_EQ(v->setOutputMatrix(mastering, 1, 6, onlyLeft, 6, 7), audio::kOk);
    ASSERT_EQ(v->setFrequencyRatio(2.0f, 7), audio::kOk);
    ASSERT_EQ(v->start(0, 7), audio::kOk);
    std::vector<float> left, right;
    render(10, &left);
    EXPECT_EQ(left, std::vector<float>(10, 0.0f));
    // Committing a set that nothing waits in must not release set 7.
    engine->commitChanges(6);  // another set
    render(10, &left);
    // render appends to the vector, so it now holds both silent renders, 10 + 10 frames.
    EXPECT_EQ(left, std::vector<float>(20, 0.0f));
    audio::VoiceState st;
    v->getState(&st);
    EXPECT_EQ(st.samplesPlayed, 0u);

    engine->commitChanges(7);
    left.clear();
    render(100, &left, &right);
    // 0.25 x volume 2 x matrix 1 = 0.5 on the left and nothing on the right. Any one change
    // arriving a block late would break the equality over all 100 frames.
    EXPECT_EQ(left, std::vector<float>(100, 0.5f));
    EXPECT_EQ(right, std::vector<float>(100, 0.0f));
    v->getState(&st);
    // 100 output frames at ratio 2, so the ratio was in force from the first frame.
    EXPECT_EQ(st.samplesPlayed, 200u);

    // Up to 64 different sets wait on one voice; commitChanges(0) takes them all.
    for (uint32_t set = 1; set <= audio::kMaxHeldSets; ++set)
        ASSERT_EQ(v->setVolume(float(set), set), audio::kOk);
    // All 64 places are taken, so a new set number is refused, while a change to a set already
    // waiting is accepted, as the next two calls show.
    EXPECT_EQ(v->setVolume(1.0f, 1000), audio::kInvalidCall);
    EXPECT_EQ(v->setVolume(3.0f, 5), audio::kOk);  // a set already held
    EXPECT_EQ(v->stop(0, 64), audio::kOk);
    engine->commitChanges(audio::kCommitAll);
    // The commit has freed the places, so the number refused before is now taken.
    EXPECT_EQ(v->setVolume(1.0f, 1000), audio::kOk);
    v->getState(&st);
    // The buffer has 4800 frames and a few hundred are used, so a count that stands still can only
    // mean the voice stopped, not that it ran dry.
    uint64_t played = st.samplesPlayed;
    sink->render(50);
    v->getState(&st);
    EXPECT_EQ(st.samplesPlayed, played);  // the held stop was applied
}

// A constant source of 1.0 with a single matrix entry set makes the output equal to that entry's
// fold gain. Front and back channels reach their own side at full level; centre and low frequency
// reach both sides at the reduced one.
TEST_F(AudioVoice, SixChannelsFoldToStereo) {
    struct Case {
        uint32_t channel;
        float left;
        float right;
    };
    const Case cases[] = {
        {audio::kChannelFrontLeft, 1, 0},        {audio::kChannelFrontRight, 0, 1},
        {audio::kChannelCenter, kFront, kFront}, {audio::kChannelLowFrequency, kFront, kFront},
        {audio::kChannelBackLeft, 1, 0},         {audio::kChannelBackRight, 0, 1},
    };
    float one = 1.0f;
    std::vector<uint8_t> bytes(16 * 4);
    for (size_t i = 0; i < 16; ++i)
        std::memcpy(&bytes[i * 4], &one, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        audio::SourceVoice* v = voice(pcmFormat(audio::kFormatFloat, 1, 48000, 32));
        float m[6] = {};
        // With one source channel, a coefficient's index is simply its output channel.
        m[c.channel] = 1.0f;
        ASSERT_EQ(v->setOutputMatrix(nullptr, 1, 6, m, 6), audio::kOk);
        audio::Buffer b = wholeBuffer(bytes);
        v->submitBuffer(&b);
        v->start();
        std::vector<float> left, right;
        render(4, &left, &right);
        EXPECT_FLOAT_EQ(left[0], c.left);
        EXPECT_FLOAT_EQ(right[0], c.right);
        v->destroy();
    }
}

// The value count has to cover sources x outputs, and the source and output counts must match the
// voice and the six-channel mix.
TEST_F(AudioVoice, OutputMatrixReadsSourceTimesSixValuesAndChecksTheCount) {
    audio::SourceVoice* stereo = voice(pcm16(2, 48000));
    // Two values per output channel: front left takes source 0 and front right takes source 1.
    float m[12] = {1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    // Two sources by six outputs need 12 values, so 8 would leave the last rows unread.
    EXPECT_EQ(stereo->setOutputMatrix(mastering, 2, 6, m, 8), audio::kInvalidCall);
    EXPECT_EQ(stereo->setOutputMatrix(mastering, 2, 6, m, 12), audio::kOk);
    EXPECT_EQ(stereo->setOutputMatrix(mastering, 1, 6, m, 12), audio::kInvalidCall);
    EXPECT_EQ(stereo->setOutputMatrix(mastering, 2, 2, m, 12), audio::kInvalidCall);
    EXPECT_EQ(stereo->setOutputMatrix(mastering, 2, 6, nullptr, 12), audio::kInvalidCall);
    // The bad value sits in the very last coefficient, so a check that stops early would miss it.
    m[11] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(stereo->setOutputMatrix(mastering, 2, 6, m, 12), audio::kInvalidCall);
    EXPECT_EQ(stereo->setVolume(std::numeric_limits<float>::infinity()), audio::kInvalidCall);
}

// The buffer is a full 48,000 frames, so it cannot run out and spoil the counts. The voice is
// created with a maximum ratio of 2.
TEST_F(AudioVoice, FrequencyRatioIsClampedAndZeroPlaysAtTheSlowestRate) {
    std::vector<uint8_t> bytes(48000 * 2, 0);
    audio::SourceVoice* v = voice(pcm16(1, 48000), nullptr, 2.0f);
    audio::Buffer b = wholeBuffer(bytes);
    v->submitBuffer(&b);
    v->start();
    EXPECT_EQ(v->setFrequencyRatio(0.0f), audio::kOk);
    sink->render(4096);
    audio::VoiceState st;
    v->getState(&st);
    // 1/1024 is an exact power of two, so the step has no rounding and 4096 output frames move the
    // position by exactly 4.
    EXPECT_EQ(st.samplesPlayed, 4u);  // 1/1024 of a frame per frame
    EXPECT_EQ(v->setFrequencyRatio(8.0f), audio::kOk);
    sink->render(100);
    v->getState(&st);
    // The earlier 4 frames plus 100 x 2; an unclamped ratio of 8 would have given 804.
    EXPECT_EQ(st.samplesPlayed, 204u);  // held at the voice's maximum of 2
}

// Separates two answers: a format tag that is not played is unsupported, while a known tag with
// impossible fields is an invalid call. The rates 1000 and 200000 are the accepted limits, and 999
// and 200001 fall just outside them.
TEST_F(AudioVoice, FormatsAreCheckedAndCompressedOnesAreUnsupported) {
    struct Case {
        audio::WaveFormat format;
        audio::Result expected;
    };
    // Returns a changed copy, so ok16 itself stays valid for the other cases. Two 16-bit channels
    // need a block of 4 bytes, which is why 2 and 0 are both refused.
    auto with = [](audio::WaveFormat f, auto change) {
        change(f);
        return f;
    };
    const audio::WaveFormat ok16 = pcm16(2, 44100);
    const Case cases[] = {
        {pcmFormat(audio::kFormatPcm, 1, 22050, 8), audio::kOk},
        {pcmFormat(audio::kFormatFloat, 2, 48000, 32), audio::kOk},
        {pcmFormat(audio::kFormatPcm, 1, 1000, 16), audio::kOk},
        {pcmFormat(audio::kFormatPcm, 2, 200000, 16), audio::kOk},
        {pcmFormat(audio::kFormatWma, 2, 44100, 16), audio::kUnsupported},
        {pcmFormat(audio::kFormatWmaPro, 2, 44100, 16), audio::kUnsupported},
        {pcmFormat(audio::kFormatXma2, 2, 44100, 16), audio::kUnsupported},
        {pcmFormat(0xFFFE, 2, 44100, 16), audio::kUnsupported},
        {pcmFormat(audio::kFormatPcm, 3, 44100, 16), audio::kInvalidCall},
        {pcmFormat(audio::kFormatPcm, 0, 44100, 16), audio::kInvalidCall},
        {pcmFormat(audio::kFormatPcm, 1, 999, 16), audio::kInvalidCall},
        {pcmFormat(audio::kFormatPcm, 1, 200001, 16), audio::kInvalidCall},
        {pcmFormat(audio::kFormatPcm, 1, 44100, 24), audio::kInvalidCall},
        {pcmFormat(audio::kFormatFloat, 1, 44100, 16), audio::kInvalidCall},
        {with(ok16, [](audio::WaveFormat& f) { f.blockAlign = 2; }), audio::kInvalidCall},
        {with(ok16, [](audio::WaveFormat& f) { f.blockAlign = 0; }), audio::kInvalidCall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format.formatTag << " " << c.format.channels << " "
                                        << c.format.samplesPerSec << " " << c.format.bitsPerSample);
        audio::SourceVoice* v = nullptr;
        EXPECT_EQ(engine->createSourceVoice(&v, &c.format, 0, 2.0f, nullptr), c.expected);
        // A refused call must leave the pointer null, so a caller can test either the result or
        // the pointer.
        EXPECT_EQ(v != nullptr, c.expected == audio::kOk);
        if (v)
            v->destroy();
    }
    audio::SourceVoice* v = nullptr;
    EXPECT_EQ(engine->createSourceVoice(&v, nullptr, 0, 2.0f, nullptr), audio::kInvalidCall);
    // A maximum frequency ratio of zero is refused although the format is good.
    EXPECT_EQ(engine->createSourceVoice(&v, &ok16, 0, 0.0f, nullptr), audio::kInvalidCall);
    // Without a mastering voice nothing plays.
    mastering->destroy();
    EXPECT_EQ(engine->createSourceVoice(&v, &ok16, 0, 2.0f, nullptr), audio::kInvalidCall);
}

// Regions are counted in frames and must lie inside the buffer's own bytes: 400 bytes at 4 per
// frame make frames 0 to 99. Each case gets a fresh voice, so an earlier accepted buffer cannot
// affect the next answer.
TEST_F(AudioVoice, BuffersAreCheckedAgainstTheirOwnBytes) {
    std::vector<uint8_t> bytes(100 * 4);  // 100 stereo 16-bit frames
    struct Case {
        const char* name;
        audio::Buffer buffer;
        audio::Result expected;
    };
    // Starts from a valid whole buffer and changes a few fields, so a refusal can be put down to
    // those fields. The buffers point into bytes, which outlives them all.
    auto make = [&](auto change) {
        audio::Buffer b = wholeBuffer(bytes);
        change(b);
        return b;
    };
    // Several cases sit right on a limit. 398 bytes is 99.5 frames; begin 10 with length 90 ends
    // exactly at 100 while 91 does not; a loop may begin at frame 99, the last one, but not at
    // 100. Loop fields are ignored while the loop count is 0. Begin 1 with length 0xFFFFFFFF would
    // wrap to 0 if added in 32 bits, and must still be refused.
    const Case cases[] = {
        {"whole", make([](audio::Buffer&) {}), audio::kOk},
        {"region", make([](audio::Buffer& b) { b.playBegin = 10, b.playLength = 90; }), audio::kOk},
        {"loop", make([](audio::Buffer& b) { b.loopBegin = 99, b.loopCount = 254; }), audio::kOk},
        {"loop fields without a count",
         make([](audio::Buffer& b) { b.loopBegin = 500, b.loopLength = 9; }), audio::kOk},
        {"half frame", make([](audio::Buffer& b) { b.audioBytes = 398; }), audio::kInvalidCall},
        {"no bytes", make([](audio::Buffer& b) { b.audioBytes = 0; }), audio::kInvalidCall},
        {"no data", make([](audio::Buffer& b) { b.audioData = nullptr; }), audio::kInvalidCall},
        {"begin past end", make([](audio::Buffer& b) { b.playBegin = 100; }), audio::kInvalidCall},
        {"region past end", make([](audio::Buffer& b) { b.playBegin = 10, b.playLength = 91; }),
         audio::kInvalidCall},
        {"huge length", make([](audio::Buffer& b) { b.playBegin = 1, b.playLength = 0xFFFFFFFF; }),
         audio::kInvalidCall},
        {"loop past play end", make([](audio::Buffer& b) {
             // The loop would end at 40 + 11 = 51, one frame past the play region's end at 50,
             // even though the buffer itself goes on to 100.
             b.playLength = 50, b.loopBegin = 40, b.loopLength = 11, b.loopCount = 1;
         }),
         audio::kInvalidCall},
        {"loop before play begin",
         make([](audio::Buffer& b) { b.playBegin = 10, b.loopBegin = 5, b.loopCount = 1; }),
         audio::kInvalidCall},
        {"loop begin at play end",
         make([](audio::Buffer& b) { b.loopBegin = 100, b.loopCount = 1; }), audio::kInvalidCall},
        {"loop count 256", make([](audio::Buffer& b) { b.loopCount = 256; }), audio::kInvalidCall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio::SourceVoice* v = voice(pcm16(2, 48000));
        EXPECT_EQ(v->submitBuffer(&c.buffer), c.expected);
        v->destroy();
    }
    audio::SourceVoice* v = voice(pcm16(2, 48000));
    EXPECT_EQ(v->submitBuffer(nullptr), audio::kInvalidCall);
    audio::Buffer b = wholeBuffer(bytes);
    // The voice is not started, so nothing leaves the queue and the count reaches its limit. The
    // same Buffer may be submitted repeatedly.
    for (uint32_t i = 0; i < audio::kMaxQueuedBuffers; ++i)
        ASSERT_EQ(v->submitBuffer(&b), audio::kOk);
    EXPECT_EQ(v->submitBuffer(&b), audio::kInvalidCall);
}

// Both voices finish their first buffer in the same block, so the other voice's end is already due
// when the first callback destroys both. It must be dropped, not delivered to a voice that is
// gone.
TEST_F(AudioVoice, VoicesDestroyedInsideCallbacksHearNothingMore) {
    Recorder selfRec, otherRec;
    std::vector<uint8_t> bytes(10 * 2, 5);
    audio::SourceVoice* self = voice(pcm16(1, 48000), &selfRec);
    audio::SourceVoice* other = voice(pcm16(1, 48000), &otherRec);
    audio::Buffer b = wholeBuffer(bytes);
    for (audio::SourceVoice* v : {self, other}) {
        v->submitBuffer(&b);
        // A second buffer is queued so that a voice that wrongly lived on would go on reporting in
        // the later render.
        v->submitBuffer(&b);
        v->start();
    }
    selfRec.atBufferEnd = [&](void*) {
        self->destroy();
        other->destroy();
    };
    sink->render(10);
    EXPECT_EQ(selfRec.bufferEnds, 1);
    EXPECT_EQ(otherRec.bufferEnds, 0);  // its end in the same block is not told
    // The pass end follows the buffer end in the same pass, so it too must be dropped once the
    // voice destroys itself.
    EXPECT_EQ(selfRec.passEnds, 0);
    sink->render(100);
    EXPECT_EQ(selfRec.bufferEnds, 1);
    EXPECT_EQ(otherRec.bufferEnds, 0);
    // The one start dates from the first render, before the destruction; the second render must
    // not add another.
    EXPECT_EQ(otherRec.passStarts, 1);
}

TEST_F(AudioVoice, DestroyFromAnotherThreadWaitsOutARunningCallback) {
    // The callback holds the mixer until this thread is about to destroy the
    // voice, then keeps running a while: destroy must not return before it
    // has finished. (A slow scheduler can only make the wait shorter, never
    // make a correct destroy fail.)
    Recorder rec;
    std::vector<uint8_t> bytes(10 * 2, 5);
    audio::SourceVoice* v = voice(pcm16(1, 48000), &rec);
    audio::Buffer b = wholeBuffer(bytes);
    // Ten frames against a render of 20: the buffer also ends in that pass, so an end event is
    // waiting behind the start callback and could wrongly reach the destroyed voice.
    v->submitBuffer(&b);
    v->start();
    std::atomic<bool> finished{false};
    plat::os::Handle inside = plat::os::createEvent(true, false);
    plat::os::Handle destroying = plat::os::createEvent(true, false);
    rec.atBufferStart = [&](void*) {
        plat::os::setEvent(inside);
        // The wait has a limit, so a failure elsewhere shows up as a failed test and not as a
        // hang.
        plat::os::waitOne(destroying, 10000);
        plat::os::sleepMs(20);
        finished = true;
    };
    std::thread mixer([&] { sink->render(20); });
    // Makes sure the callback is running before destroy is called; otherwise the test could pass
    // without the two ever overlapping.
    ASSERT_EQ(plat::os::waitOne(inside, 10000), plat::os::kWaitObject0);
    // Has to come before destroy, which blocks until the callback returns, while the callback is
    // itself waiting for this event.
    plat::os::setEvent(destroying);
    v->destroy();
    EXPECT_TRUE(finished.load());
    // Read before the join, while the mixer thread may still be finishing its pass, so an event
    // delivered after destroy returned would change the number.
    const int endsAtDestroy = rec.bufferEnds;
    mixer.join();
    EXPECT_EQ(rec.bufferEnds, endsAtDestroy);  // nothing reaches a destroyed voice
    // Closed after the join, because the callback on the other thread uses both handles.
    plat::os::closeHandle(inside);
    plat::os::closeHandle(destroying);
}

// An 8-frame buffer is pulled in blocks of 4, so it ends exactly on a block boundary. The buffer
// submitted in that callback must be in place for the next block, or a gap would show in the
// samples.
TEST_F(AudioVoice, SubmittingFromTheBufferEndKeepsTheVoiceFed) {
    Recorder rec;
    std::vector<int16_t> samples = ramp16(8, 100, 100);
    std::vector<uint8_t> bytes = bytes16(samples);
    audio::SourceVoice* v = voice(pcm16(1, 48000), &rec);
    audio::Buffer b = wholeBuffer(bytes);
    int resubmitted = 0;
    rec.atBufferEnd = [&](void*) {
        // The first three ends submit again and the fourth does not, which makes four plays of 8
        // frames, the 32 frames rendered.
        if (resubmitted++ < 3) {
            EXPECT_EQ(v->submitBuffer(&b), audio::kOk);
        }
    };
    v->submitBuffer(&b);
    v->start();
    std::vector<float> left;
    for (int i = 0; i < 8; ++i)
        render(4, &left);
    // k % 8 restarts the ramp at each resubmission, so a lost or repeated frame shifts all that
    // follow and is noticed.
    for (size_t k = 0; k < 32; ++k)
        EXPECT_FLOAT_EQ(left[k], float(samples[k % 8]) / 32768.0f * kFront) << k;
    EXPECT_EQ(rec.bufferEnds, 4);
}

TEST(AudioEngine, DeviceDetailsMasteringVoiceAndComCreation) {
    namespace com = plat::com;
    // The sink choice and other audio settings outlast an engine, so they are reset before and
    // after to keep tests independent of their order.
    audio::resetAudioForTests();
    audio::setSinkKind(audio::SinkKind::Manual);
    ASSERT_TRUE(com::succeeded(com::initialize(com::kApartmentThreaded)));
    com::Object* o = nullptr;
    EXPECT_EQ(com::createInstance(audio::kClsidEngine, audio::kIidEngine, &o), com::kOk);
    // createInstance hands out the general object type; the cast reaches the engine's own methods
    // and takes no further reference, so the single release below ends it.
    auto* engine = dynamic_cast<audio::Engine*>(o);
    ASSERT_NE(engine, nullptr);
    audio::DeviceDetails d;
    // Before initialize both the device query and the mastering voice are refused, and a second
    // initialize is refused as well.
    EXPECT_EQ(engine->getDeviceDetails(0, &d), audio::kInvalidCall);  // not initialised
    audio::MasteringVoice* m = nullptr;
    EXPECT_EQ(engine->createMasteringVoice(&m), audio::kInvalidCall);
    ASSERT_EQ(engine->initialize(), audio::kOk);
    EXPECT_EQ(engine->initialize(), audio::kInvalidCall);
    ASSERT_EQ(engine->getDeviceDetails(0, &d), audio::kOk);
    // 0x3F has six bits set, in agreement with the six channels reported next.
    EXPECT_EQ(d.channelMask, 0x3Fu);
    EXPECT_EQ(d.channels, 6u);
    EXPECT_EQ(d.sampleRate, 48000u);
    EXPECT_EQ(engine->getDeviceDetails(1, &d), audio::kInvalidCall);
    // Zeros are accepted as defaults, but a channel count, rate or last argument that does not fit
    // the one 6-channel 48,000 Hz device is refused. None of these failures may use up the single
    // mastering voice.
    EXPECT_EQ(engine->createMasteringVoice(&m, 2), audio::kInvalidCall);
    EXPECT_EQ(engine->createMasteringVoice(&m, 0, 44100), audio::kInvalidCall);
    EXPECT_EQ(engine->createMasteringVoice(&m, 0, 0, 0, 1), audio::kInvalidCall);
    // The chosen kind is not reported yet: the sink is opened together with the mastering voice,
    // and until then the engine answers Automatic.
    EXPECT_EQ(engine->sinkKind(), audio::SinkKind::Automatic);
    ASSERT_EQ(engine->createMasteringVoice(&m, 6, 48000), audio::kOk);
    EXPECT_EQ(engine->sinkKind(), audio::SinkKind::Manual);
    audio::MasteringVoice* second = nullptr;
    // An engine has one mastering voice at a time.
    EXPECT_EQ(engine->createMasteringVoice(&second), audio::kInvalidCall);
    m->destroy();
    // The sink goes away with its mastering voice, while the engine itself lives on until the
    // release below.
    EXPECT_EQ(engine->manualSink(), nullptr);
    EXPECT_EQ(o->release(), 0u);

    // The class is known here but the interface is not one it offers, so the answer is about the
    // interface.
    EXPECT_EQ(com::createInstance(audio::kClsidEngine, com::kIidGameExplorer, &o),
              com::kNoInterface);
    com::uninitialize();
    audio::resetAudioForTests();
}

TEST(AudioEngine, NullSinkPullsInRealTime) {
    audio::resetAudioForTests();
    audio::Engine* engine = engineOn(audio::SinkKind::RealtimeNull);
    EXPECT_EQ(engine->sinkKind(), audio::SinkKind::RealtimeNull);
    // This sink pulls from its own thread, so there is no manual sink to hand out.
    EXPECT_EQ(engine->manualSink(), nullptr);
    // Nothing in the test renders, so a buffer can only finish if the sink's thread is pulling the
    // mixer.
    EXPECT_TRUE(sinkPlaysABuffer(engine));
    engine->release();
    audio::resetAudioForTests();
}

// The volume belongs to the process and not to one opening: a value set through a must be read
// back through b, which is opened after a has been closed.
TEST(AudioWaveOut, VolumeIsAStoredValueSharedByEveryOpening) {
    audio::resetAudioForTests();
    audio::WaveOut* a = nullptr;
    audio::WaveOut* b = nullptr;
    ASSERT_EQ(audio::waveOutOpen(&a), audio::kOk);
    uint32_t v = 0;
    ASSERT_EQ(a->getVolume(&v), audio::kOk);
    // Both 16-bit halves are at their maximum by default.
    EXPECT_EQ(v, 0xFFFFFFFFu);
    // The two halves differ, so swapping or merging them would show when the value is read back.
    EXPECT_EQ(a->setVolume(0x80004000u), audio::kOk);
    EXPECT_EQ(a->getVolume(nullptr), audio::kInvalidCall);
    EXPECT_EQ(a->close(), audio::kOk);
    ASSERT_EQ(audio::waveOutOpen(&b), audio::kOk);
    b->getVolume(&v);
    EXPECT_EQ(v, 0x80004000u);
    b->close();
    EXPECT_EQ(audio::waveOutOpen(nullptr), audio::kInvalidCall);
    // The reset must also bring the stored volume back to its default, or this test would leak
    // into later ones.
    audio::resetAudioForTests();
    audio::waveOutOpen(&a);
    a->getVolume(&v);
    EXPECT_EQ(v, 0xFFFFFFFFu);
    a->close();
}

}  // namespace
