// Test support: RIFF sound files built in memory and blank sample records.
#pragma once

#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qosound/qosoundengine.h"
#include "davade/qosound/qosoundfile.h"

#include "platform/audio/tests/ogg_sine.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace soundtest {

inline std::vector<uint8_t> Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + n);
}

inline void Put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

// An 18-byte wave format record at p.
inline void PutWave(uint8_t* p, uint16_t tag, uint16_t channels, uint32_t rate, uint32_t avg,
                    uint16_t align, uint16_t bits, uint16_t extra) {
    Put16(p, tag);
    Put16(p + 2, channels);
    Put32(p + 4, rate);
    Put32(p + 8, avg);
    Put16(p + 12, align);
    Put16(p + 14, bits);
    Put16(p + 16, extra);
}

inline std::vector<uint8_t> PcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
    std::vector<uint8_t> f(18);
    const uint16_t align = uint16_t(channels * bits / 8);
    PutWave(f.data(), 1, channels, rate, rate * align, align, bits, 0);
    return f;
}

// A chunk: id, size, the first `keep` bytes of data (all by default), padded
// to an even length.
inline std::vector<uint8_t> Chunk(const char* id, std::vector<uint8_t> data, size_t keep = SIZE_MAX) {
    if (keep < data.size())
        data.resize(keep);
    std::vector<uint8_t> c(8);
    std::memcpy(c.data(), id, 4);
    Put32(c.data() + 4, uint32_t(data.size()));
    c.insert(c.end(), data.begin(), data.end());
    if (data.size() & 1)
        c.push_back(0);
    return c;
}

inline std::vector<uint8_t> Riff(const char* form, std::initializer_list<std::vector<uint8_t>> chunks) {
    std::vector<uint8_t> f(12);
    std::memcpy(f.data(), "RIFF", 4);
    std::memcpy(f.data() + 8, form, 4);
    for (const auto& c : chunks)
        f.insert(f.end(), c.begin(), c.end());
    Put32(f.data() + 4, uint32_t(f.size() - 8));
    return f;
}

inline std::vector<uint8_t> WaveFile(const std::vector<uint8_t>& format, const std::vector<int16_t>& pcm) {
    return Riff("WAVE", {Chunk("fmt ", format), Chunk("data", Bytes(pcm.data(), pcm.size() * 2))});
}

// Names a cleared sound-effect record.
inline void NameSample(QoSoundSample& s, const char* name) {
    std::strncpy(s.name, name, sizeof s.name - 1);
    s.kind = kQoSampleKindEffect;
}

// A scratch folder made the file layer's root, holding "m.ogg", a
// quarter-second stereo Ogg track at 22.05 kHz. Returns the folder with its
// trailing '/', empty when it cannot be made.
inline std::string OggScratchFolder(const char* stem) {
    std::string tmpl = std::string("/tmp/") + stem + "XXXXXX";
    if (!mkdtemp(tmpl.data()))
        return {};
    const std::string root = tmpl + "/";
    QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    std::strcpy(g_qoHostDevice.root, root.c_str());
    const auto ogg = audio_test::encodeSineOgg(2, 22050, 440.0, 0.25, 0.5f);
    std::ofstream(root + "m.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(ogg.data()), std::streamsize(ogg.size()));
    return root;
}

// A fresh engine on the manual sink for each test, and a pcm buffer for
// the samples it loads.
struct EngineFixture : ::testing::Test {
    QoSoundEventManager* m = nullptr;
    std::vector<int16_t> pcm;

    void SetUp() override {
        QoSoundEngineResetForTests();
        QoSoundFileResetForTests();
        plat::audio::setSinkKind(plat::audio::SinkKind::Manual);
        QoSoundInitV(nullptr, nullptr, 0, 0);
        m = QoSoundEventManager::Get();
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->xaudio2, nullptr);
    }
    void TearDown() override {
        QoSoundEngineResetForTests();
        plat::audio::resetAudioForTests();
    }
    // Registers `name` and loads pcm into it as a mono 16-bit sample at 48 kHz.
    int32_t Load(const char* name) {
        const int32_t index = QoSoundRegisterSample(name, 0);
        const auto file = WaveFile(PcmFormat(1, 48000, 16), pcm);
        EXPECT_EQ(m->loader->Load(m->Sample(index), file.data(), int32_t(file.size())), 0);
        return index;
    }
    // The next `frames` frames of the output (two channels).
    const float* Render(uint32_t frames) { return m->xaudio2->manualSink()->render(frames); }
};

}  // namespace soundtest
