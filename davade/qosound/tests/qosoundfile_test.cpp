/*
 * Checks the two sound loaders against files built in memory: whole loads of wave, xWMA and XMA2
 * data, streamed wave and Ogg playback, and the codes given for damaged input. A file reaches a
 * loader as bytes passed to Load or, with a null pointer and size 0, through the sample's name and
 * the test file layer. Results land in the sample record, which Close empties again once no other
 * holder is left, so a test can use the same loader and sample for several files as long as it
 * closes in between.
 */
#include "davade/qosound/qosoundfile.h"

#include "davade/qofile/qofile.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "davade/qosound/tests/qosound_test_support.h"
#include "platform/audio/tests/ogg_sine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The sound-file state is reset after the file layer's SetUp and before its TearDown, so both
// resets run while the file layer is in place.
struct SoundFileTest : FileLayerTest {
    void SetUp() override {
        FileLayerTest::SetUp();
        QoSoundFileResetForTests();
    }
    void TearDown() override {
        QoSoundFileResetForTests();
        FileLayerTest::TearDown();
    }
    // The string is built from a byte range, not from a C string, so a zero byte does not cut a
    // binary file short.
    void putBytes(const std::string& rel, const std::vector<uint8_t>& bytes) {
        put(rel, std::string(bytes.begin(), bytes.end()));
    }
};

}  // namespace

TEST_F(SoundFileTest, LoadsAWaveFileWhole) {
    // Both 16-bit extremes are present, so a sign or conversion slip shows in the byte comparison
    // below. Six samples make the 12 bytes expected as dataSize.
    const std::vector<int16_t> pcm = {1, -2, 300, -32768, 32767, 7};
    const auto file = soundtest::WaveFile(soundtest::PcmFormat(1, 22050, 16), pcm);
    XMALoader loader;
    QoSoundSample s{};
    soundtest::NameSample(s, "a.wav");
    ASSERT_EQ(loader.Load(&s, file.data(), int32_t(file.size())), kQoSoundFileOk);
    ASSERT_NE(s.format, nullptr);
    EXPECT_EQ(s.format->kind, kQoFormatWave);
    EXPECT_EQ(s.rate, 22050);
    EXPECT_EQ(s.format->GetChannels(), 1);
    EXPECT_EQ(s.format->dataSize, int64_t(pcm.size() * 2));
    EXPECT_EQ(s.format->dataOffset, 46);  // 12 + fmt 8 + 18 + data header 8
    EXPECT_EQ(std::memcmp(s.data, pcm.data(), pcm.size() * 2), 0);
    EXPECT_EQ(s.format->GetWMABuffer(0), nullptr);
    EXPECT_EQ(s.format->GetLoopLength(), 0u);

    // From disk by name, with other chunks first and the 16-byte PCM record.
    auto extra = soundtest::Chunk("LIST", std::vector<uint8_t>(5, 'x'));  // odd: padded
    // Stereo this time: the 8 data bytes are two frames of two 16-bit samples. A reader that
    // stepped over the 5-byte LIST body without its pad byte would look for this chunk one byte
    // early.
    auto fmt16 = soundtest::Chunk("fmt ", soundtest::PcmFormat(2, 44100, 16), 16);
    auto data = soundtest::Chunk("data", soundtest::Bytes(pcm.data(), 8));
    putBytes("b.wav", soundtest::Riff("WAVE", {extra, fmt16, data}));
    QoSoundSample d{};
    soundtest::NameSample(d, "b.wav");
    ASSERT_EQ(loader.Load(&d, nullptr, 0), kQoSoundFileOk);
    EXPECT_EQ(d.rate, 44100);
    EXPECT_EQ(d.format->GetChannels(), 2);
    EXPECT_EQ(std::memcmp(d.data, pcm.data(), 8), 0);

    EXPECT_TRUE(loader.Close(&s));
    EXPECT_EQ(s.data, nullptr);
    EXPECT_EQ(s.format, nullptr);
    EXPECT_EQ(s.rate, 0);
    EXPECT_TRUE(loader.Close(&d));
    EXPECT_EQ(loader.Load(nullptr, nullptr, 0), kQoSoundFileNoSample);
}

// Damaged and hostile files: each gives its code and leaves no data.
TEST_F(SoundFileTest, DamagedFilesGiveErrors) {
    using soundtest::Chunk;
    using soundtest::Riff;
    const auto fmt = Chunk("fmt ", soundtest::PcmFormat(1, 22050, 16));
    const auto data = Chunk("data", std::vector<uint8_t>(8, 1));
    auto full = Riff("WAVE", {fmt, data});
    auto dataPastEnd = full;
    // Offset 42 is the low byte of the data chunk's size: 12 bytes of RIFF header, 26 of fmt chunk
    // and 4 of data id come before it. The size goes from 8 to 200 while 8 bytes follow.
    dataPastEnd[42] = 200;  // the data chunk claims 200 bytes
    auto truncated = full;
    // Of 54 bytes 51 remain, so the data chunk still claims 8 bytes but has 5.
    truncated.resize(truncated.size() - 3);
    auto notRiff = full;
    notRiff[0] = 'X';
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t code;
    };
    // A format the loader does not take, or 7 data bytes where a mono 16-bit frame needs 2, is
    // unusable; a data chunk that is missing or shorter than it claims is a short read. An unknown
    // form shares its code with a failed allocation, so that code alone does not tell the two
    // apart. The last two rows reuse the fmt chunk that is good enough under WAVE: the form
    // decides how long it must be.
    const Case cases[] = {
        {"no RIFF", notRiff, kQoSoundFileUnusable},
        {"empty", {}, kQoSoundFileNoFile},
        {"header only", Riff("WAVE", {}), kQoSoundFileUnusable},
        {"unknown form", Riff("AVI ", {fmt, data}), kQoSoundFileNoMemory},
        {"no fmt", Riff("WAVE", {data}), kQoSoundFileUnusable},
        {"short fmt", Riff("WAVE", {Chunk("fmt ", std::vector<uint8_t>(12, 1)), data}),
         kQoSoundFileUnusable},
        {"three channels", Riff("WAVE", {Chunk("fmt ", soundtest::PcmFormat(3, 22050, 16)), data}),
         kQoSoundFileUnusable},
        {"24 bits", Riff("WAVE", {Chunk("fmt ", soundtest::PcmFormat(1, 22050, 24)), data}),
         kQoSoundFileUnusable},
        {"no rate", Riff("WAVE", {Chunk("fmt ", soundtest::PcmFormat(1, 0, 16)), data}),
         kQoSoundFileUnusable},
        {"half a frame", Riff("WAVE", {fmt, Chunk("data", std::vector<uint8_t>(7, 1))}),
         kQoSoundFileUnusable},
        {"data past the end", dataPastEnd, kQoSoundFileShortRead},
        {"truncated data", truncated, kQoSoundFileShortRead},
        {"no data", Riff("WAVE", {fmt}), kQoSoundFileShortRead},
        {"xWMA, short fmt", Riff("XWMA", {fmt, data}), kQoSoundFileUnusable},
        {"XMA2, short fmt", Riff("XMA2", {fmt, data}), kQoSoundFileUnusable},
    };
    XMALoader loader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QoSoundSample s{};
        soundtest::NameSample(s, "x.wav");
        // The empty row passes null and size 0, which asks for a load by name; this test writes no
        // x.wav, hence the no-file code.
        EXPECT_EQ(loader.Load(&s, c.bytes.empty() ? nullptr : c.bytes.data(),
                              int32_t(c.bytes.size())),
                  c.code);
        EXPECT_EQ(s.data, nullptr);
        // Data must be null straight after the failure, but format is checked only after Close, so
        // a failed load is closed like a good one.
        loader.Close(&s);
        EXPECT_EQ(s.format, nullptr);
    }
}

TEST_F(SoundFileTest, ReadsXwmaPacketTablesAndXma2Loops) {
    using soundtest::Chunk;
    // xWMA: a 40-byte format and a packet table of three entries.
    std::vector<uint8_t> wma(40, 0);
    // The last argument counts the bytes beyond the 18-byte wave header: 22 of the 40 here, 34 of
    // the 52 for XMA2 below.
    soundtest::PutWave(wma.data(), 0x161, 2, 44100, 4000, 2230, 16, 22);
    const uint32_t packets[] = {4096, 8192, 12288};
    auto file = soundtest::Riff("XWMA", {Chunk("fmt ", wma), Chunk("data", std::vector<uint8_t>(12, 9)),
                                         Chunk("dpds", soundtest::Bytes(packets, sizeof packets))});
    XMALoader loader;
    QoSoundSample s{};
    soundtest::NameSample(s, "m.wma");
    ASSERT_EQ(loader.Load(&s, file.data(), int32_t(file.size())), kQoSoundFileOk);
    EXPECT_EQ(s.format->kind, kQoFormatXwma);
    const QoWmaBuffer* table = s.format->GetWMABuffer(0);
    ASSERT_NE(table, nullptr);
    // Twelve bytes of dpds at 4 bytes an entry give 3.
    ASSERT_EQ(table->count, 3u);
    EXPECT_EQ(table->packets[2], 12288u);
    EXPECT_TRUE(loader.Close(&s));

    // A packet table that is not whole words is refused.
    file = soundtest::Riff("XWMA", {Chunk("fmt ", wma), Chunk("data", std::vector<uint8_t>(12, 9)),
                                    Chunk("dpds", std::vector<uint8_t>(6, 1))});
    // Six bytes are one and a half entries.
    EXPECT_EQ(loader.Load(&s, file.data(), int32_t(file.size())), kQoSoundFileUnusable);
    loader.Close(&s);

    // XMA2: 52 bytes with loop points; the byte-reversed "fmt " spelling is found.
    QoXma2Format xma{};
    soundtest::PutWave(reinterpret_cast<uint8_t*>(&xma.wave), 0x166, 1, 48000, 0, 2048, 16, 34);
    xma.loopBegin = 1000;
    xma.loopLength = 5000;
    file = soundtest::Riff("XMA2", {Chunk(" tmf", soundtest::Bytes(&xma, sizeof xma)),
                                    Chunk("data", std::vector<uint8_t>(2048, 3))});
    ASSERT_EQ(loader.Load(&s, file.data(), int32_t(file.size())), kQoSoundFileOk);
    EXPECT_EQ(s.format->kind, kQoFormatXma2);
    EXPECT_EQ(s.format->GetLoopBegin(), 1000u);
    EXPECT_EQ(s.format->GetLoopLength(), 5000u);
    EXPECT_TRUE(loader.Close(&s));
}

TEST_F(SoundFileTest, StreamsAndLoops) {
    std::vector<int16_t> pcm(10);
    for (int i = 0; i < 10; ++i)
        pcm[size_t(i)] = int16_t(i + 1);
    putBytes("s.wav", soundtest::WaveFile(soundtest::PcmFormat(1, 8000, 16), pcm));
    XMALoader loader;
    QoSoundSample s{};
    soundtest::NameSample(s, "s.wav");
    EXPECT_EQ(loader.Fill(nullptr, 4, false), 0);  // nothing open
    ASSERT_NE(loader.Open(&s, 0), 0);
    EXPECT_EQ(s.useCount, 1);
    int16_t buf[8] = {};
    EXPECT_EQ(loader.Fill(buf, -1, true), -1);
    EXPECT_EQ(loader.Fill(buf, 16, true), 16);
    EXPECT_EQ(buf[0], 1);
    // A looping fill here stops at the end of the data instead of running across it: of 20 bytes
    // the first call took 16, so this one gives 4 and the next starts at sample 1. A caller must
    // not take a short count for the end.
    EXPECT_EQ(loader.Fill(buf, 16, true), 4);  // the rest of the data, then back to the start
    EXPECT_EQ(buf[1], 10);
    EXPECT_EQ(loader.Fill(buf, 4, true), 4);
    EXPECT_EQ(buf[0], 1);

    // Another holder keeps the sample: Close returns only the loader's own
    // hold, frees nothing and refuses.
    ++s.useCount;
    EXPECT_FALSE(loader.Close(&s));
    EXPECT_EQ(s.useCount, 1);
    EXPECT_NE(s.format, nullptr);
    // The loader's hold went back with the first Close, so a second one must not take the hold
    // that belongs to someone else.
    EXPECT_FALSE(loader.Close(&s));  // refused again, unchanged
    EXPECT_EQ(s.useCount, 1);
    --s.useCount;
    EXPECT_TRUE(loader.Close(&s));
    EXPECT_EQ(s.format, nullptr);
    EXPECT_FALSE(loader.Close(nullptr));

    QoSoundSample missing{};
    soundtest::NameSample(missing, "missing.wav");
    EXPECT_EQ(loader.Open(&missing, 0), 0);
    EXPECT_EQ(missing.useCount, 0);
}

TEST_F(SoundFileTest, DecodesOggStreamsAndLoops) {
    putBytes("m.ogg", audio_test::encodeSineOgg(2, 22050, 440.0, 0.25, 0.5f));
    OGGLoader loader;
    QoSoundSample s{};
    soundtest::NameSample(s, "m.ogg");
    s.kind = 1;
    ASSERT_NE(loader.Open(&s, 0), 0);
    EXPECT_EQ(s.useCount, 1);
    ASSERT_NE(s.format, nullptr);
    EXPECT_EQ(s.format->kind, kQoFormatOgg);
    EXPECT_EQ(s.rate, 22050);
    EXPECT_EQ(s.format->GetChannels(), 2);
    EXPECT_EQ(s.format->GetFormat()->bitsPerSample, 16);
    EXPECT_FALSE(s.format->ReadFormat(0, 0));
    EXPECT_EQ(loader.Load(&s, nullptr, 0), 0);  // not loadable whole

    // 0.25 s of stereo 16-bit is 22,050 bytes: without looping a short fill
    // ends the stream; a looping one goes on from its beginning in the same
    // fill, so every fill is whole.
    std::vector<uint8_t> buf(8192);
    int32_t total = 0, got = 0;
    while ((got = loader.Fill(buf.data(), 8192, false)) == 8192)
        total += got;
    // The fill that ends the loop is short but still carries sound: 8192 + 8192 + 5666 = 22050.
    // The tolerance of 8 bytes is two stereo frames, since 0.25 s at 22050 Hz is 5512.5 frames.
    total += got;
    EXPECT_NEAR(total, 22050, 8);
    EXPECT_EQ(loader.Fill(buf.data(), 8192, false), 0);
    // The stream stands at its end, so the first of these fills has to start over; the four ask
    // for 32768 bytes and so cross the end once more.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(loader.Fill(buf.data(), 8192, true), 8192);
    EXPECT_EQ(loader.Fill(buf.data(), 0, true), 0);

    // With no sample named, the loader closes the one it has open; the checks on s show that its
    // hold was given back.
    EXPECT_TRUE(loader.Close(nullptr));
    EXPECT_EQ(s.useCount, 0);
    EXPECT_EQ(s.format, nullptr);
    EXPECT_EQ(loader.imageBegin, nullptr);

    putBytes("bad.ogg", std::vector<uint8_t>(100, 'O'));
    QoSoundSample bad{};
    soundtest::NameSample(bad, "bad.ogg");
    EXPECT_EQ(loader.Open(&bad, 0), 0);
    EXPECT_EQ(bad.useCount, 0);
    EXPECT_EQ(bad.format, nullptr);
}

TEST_F(SoundFileTest, UsesTheInstalledAllocator) {
    // Static because lambdas without captures can reach them; set to zero again below so that a
    // repeated run in one process starts afresh.
    static int allocs = 0, frees = 0;
    static uint32_t lastAlign = 0;
    allocs = frees = 0;
    QoSoundLoaderSetAllocator(
        [](uint32_t size, uint32_t align) -> void* {
            ++allocs;
            lastAlign = align;
            // aligned_alloc wants a size that is a multiple of the alignment, so 4 bytes at 2048
            // are rounded up to 2048.
            return std::aligned_alloc(align, (size + align - 1) / align * align);
        },
        [](void* p, uint32_t) {
            ++frees;
            std::free(p);
        });
    const auto file = soundtest::WaveFile(soundtest::PcmFormat(1, 22050, 16), {1, 2});
    XMALoader loader;
    QoSoundSample s{};
    soundtest::NameSample(s, "a.wav");
    ASSERT_EQ(loader.Load(&s, file.data(), int32_t(file.size())), kQoSoundFileOk);
    EXPECT_EQ(allocs, 1);
    EXPECT_EQ(lastAlign, 2048u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s.data) % 2048, 0u);
    // Closed before the next allocator is installed, so the block goes back to the pair it came
    // from.
    EXPECT_TRUE(loader.Close(&s));
    EXPECT_EQ(frees, 1);

    // An allocator that fails gives code 5.
    QoSoundLoaderSetAllocator([](uint32_t, uint32_t) -> void* { return nullptr; },
                              [](void*, uint32_t) {});
    EXPECT_EQ(loader.Load(&s, file.data(), int32_t(file.size())), kQoSoundFileNoMemory);
    loader.Close(&s);
}
