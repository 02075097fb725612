// Shared by the audio tests: an engine on the manual sink, formats, and a
// callback that records what the mixer told it.
#pragma once

#include "platform/audio.h"
#include "platform/os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace audio_test {

namespace audio = plat::audio;

inline audio::WaveFormat pcmFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    audio::WaveFormat f = {};
    f.formatTag = tag;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.blockAlign = uint16_t(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

inline audio::WaveFormat pcm16(uint16_t channels, uint32_t rate) {
    return pcmFormat(audio::kFormatPcm, channels, rate, 16);
}

// Little-endian 16-bit samples as bytes.
inline std::vector<uint8_t> bytes16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> b(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        b[2 * i] = uint8_t(uint16_t(samples[i]) & 0xFF);
        b[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
    }
    return b;
}

inline audio::Buffer wholeBuffer(const std::vector<uint8_t>& bytes, uint32_t flags = 0,
                                 void* context = nullptr) {
    audio::Buffer b;
    b.flags = flags;
    b.audioBytes = uint32_t(bytes.size());
    b.audioData = bytes.data();
    b.context = context;
    return b;
}

// What a voice was told, in order: 'S' buffer start, 'E' buffer end, 'L' loop
// end, 'X' stream end (with the buffer context where there is one).
struct Recorder : audio::VoiceCallback {
    struct Entry {
        char what;
        void* context;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> log;
    std::atomic<int> passStarts{0};
    std::atomic<int> passEnds{0};
    std::atomic<int> bufferEnds{0};
    std::function<void(void*)> atBufferEnd;
    std::function<void(void*)> atBufferStart;

    void onVoiceProcessingPassStart(uint32_t) override { ++passStarts; }
    void onVoiceProcessingPassEnd() override { ++passEnds; }
    void onStreamEnd() override { log.push_back({'X', nullptr}); }
    void onBufferStart(void* c) override {
        log.push_back({'S', c});
        if (atBufferStart)
            atBufferStart(c);
    }
    void onBufferEnd(void* c) override {
        log.push_back({'E', c});
        ++bufferEnds;
        if (atBufferEnd)
            atBufferEnd(c);
    }
    void onLoopEnd(void* c) override { log.push_back({'L', c}); }
    int count(char what) const {
        int n = 0;
        for (const Entry& e : log)
            n += e.what == what;
        return n;
    }
};

// An initialised engine with a mastering voice on the manual sink.
class ManualEngine : public ::testing::Test {
protected:
    void SetUp() override {
        audio::resetAudioForTests();
        audio::setSinkKind(audio::SinkKind::Manual);
        ASSERT_EQ(audio::createEngine(&engine), audio::kOk);
        ASSERT_EQ(engine->initialize(), audio::kOk);
        ASSERT_EQ(engine->createMasteringVoice(&mastering), audio::kOk);
        sink = engine->manualSink();
        ASSERT_NE(sink, nullptr);
    }
    void TearDown() override {
        if (engine)
            engine->release();
        audio::resetAudioForTests();
    }

    audio::SourceVoice* voice(const audio::WaveFormat& f, audio::VoiceCallback* cb = nullptr,
                              float maxRatio = 2.0f) {
        audio::SourceVoice* v = nullptr;
        EXPECT_EQ(engine->createSourceVoice(&v, &f, 0, maxRatio, cb), audio::kOk);
        return v;
    }

    // Renders and keeps the left and right channels.
    void render(uint32_t frames, std::vector<float>* left, std::vector<float>* right = nullptr) {
        const float* out = sink->render(frames);
        for (uint32_t i = 0; i < frames; ++i) {
            if (left)
                left->push_back(out[2 * i]);
            if (right)
                right->push_back(out[2 * i + 1]);
        }
    }

    audio::Engine* engine = nullptr;
    audio::MasteringVoice* mastering = nullptr;
    audio::ManualSink* sink = nullptr;
};

constexpr float kFront = 0.70710678f;  // a mono voice's level on each front speaker

// An initialised engine whose mastering voice opened the sink of `kind`.
inline audio::Engine* engineOn(audio::SinkKind kind) {
    audio::setSinkKind(kind);
    audio::Engine* engine = nullptr;
    audio::MasteringVoice* mastering = nullptr;
    EXPECT_EQ(audio::createEngine(&engine), audio::kOk);
    EXPECT_EQ(engine->initialize(), audio::kOk);
    EXPECT_EQ(engine->createMasteringVoice(&mastering), audio::kOk);
    return engine;
}

// Plays 10 ms on a new voice of the engine and waits for the buffer's end:
// true once the sink has pulled that far (a bound of 10 s, never reached).
inline bool sinkPlaysABuffer(audio::Engine* engine) {
    Recorder rec;
    plat::os::Handle ended = plat::os::createEvent(true, false);
    rec.atBufferEnd = [&](void*) { plat::os::setEvent(ended); };
    std::vector<uint8_t> bytes(480 * 4, 0);
    audio::SourceVoice* v = nullptr;
    audio::WaveFormat f = pcm16(2, 48000);
    EXPECT_EQ(engine->createSourceVoice(&v, &f, 0, 2.0f, &rec), audio::kOk);
    audio::Buffer b = wholeBuffer(bytes, audio::kEndOfStream);
    v->submitBuffer(&b);
    v->start();
    bool ok = plat::os::waitOne(ended, 10000) == plat::os::kWaitObject0;
    v->destroy();
    plat::os::closeHandle(ended);
    return ok;
}

}  // namespace audio_test
