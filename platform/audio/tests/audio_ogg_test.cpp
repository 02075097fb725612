// An Ogg Vorbis tone decoded with vorbisfile and streamed through a voice the
// way music streams feed theirs: three rotating buffers, refilled when one
// ends, the last one marked as the end of the stream.
#include "audio_test_support.h"
#include "ogg_sine.h"

#include <cmath>

namespace {

using namespace audio_test;

using AudioOgg = ManualEngine;

// Encodes half a second of a 441 Hz stereo tone, decodes it piece by piece in the refill lambda
// and queues the PCM on one voice, while render() on the manual sink drives playback. The
// recorder's count of ended buffers tells the loop when to decode more, and its 'X' entry ends the
// loop. The left channel gathered on the way is then checked for length, pitch and level.
TEST_F(AudioOgg, DecodedSineStreamsThroughAVoiceToItsEnd) {
    const int rate = 44100;
    const double hz = 441.0, seconds = 0.5;
    std::vector<uint8_t> ogg = encodeSineOgg(2, rate, hz, seconds, 0.5f);
    ASSERT_FALSE(ogg.empty());
    OggMemory memory{&ogg};
    OggVorbis_File file;
    ASSERT_TRUE(openOggMemory(&memory, &file));
    vorbis_info* info = ov_info(&file, -1);
    ASSERT_EQ(info->channels, 2);
    ASSERT_EQ(info->rate, rate);

    Recorder rec;
    audio::SourceVoice* v = voice(pcm16(2, uint32_t(rate)), &rec);
    constexpr size_t kBytes = 8192;
    std::vector<uint8_t> buffers[3] = {std::vector<uint8_t>(kBytes), std::vector<uint8_t>(kBytes),
                                       std::vector<uint8_t>(kBytes)};
    int next = 0;
    bool decodedAll = false;
    auto refill = [&] {
        std::vector<uint8_t>& b = buffers[next];
        size_t filled = 0;
        // ov_read may return fewer bytes than asked for, so reading goes on until the buffer is
        // full or a result of zero (end) or less (error) comes back.
        while (filled < kBytes) {
            int section = 0;
            long got = ov_read(&file, reinterpret_cast<char*>(b.data() + filled),
                               int(kBytes - filled), 0, 2, 1, &section);
            if (got <= 0)
                break;
            filled += size_t(got);
        }
        if (filled < kBytes)
            decodedAll = true;
        if (filled == 0)
            return;
        audio::Buffer sub;
        sub.audioBytes = uint32_t(filled);
        sub.audioData = b.data();
        // Only a short buffer carries the end flag: 22050 frames of 4 bytes are 88200 bytes, so
        // ten full buffers and an eleventh of 6280.
        sub.flags = filled < kBytes ? audio::kEndOfStream : 0;
        ASSERT_EQ(v->submitBuffer(&sub), audio::kOk);
        next = (next + 1) % 3;
    };
    // Two buffers are queued and the third stays spare, so the refill after a buffer ends never
    // writes into one still queued.
    refill();
    refill();
    v->start();

    std::vector<float> left;
    int handled = 0;
    size_t endedAt = 0;
    for (int block = 0; block < 200 && !endedAt; ++block) {
        render(480, &left);
        // One render may end several buffers, so handled catches up one refill at a time.
        for (; handled < rec.bufferEnds; ++handled)
            if (!decodedAll)
                refill();
        if (rec.count('X'))
            endedAt = left.size();
    }
    ov_clear(&file);

    // The whole tone, resampled to 48 kHz, came out before the stream ended.
    const double expectedFrames = seconds * 48000;
    ASSERT_NE(endedAt, 0u);
    EXPECT_GE(double(endedAt), expectedFrames);
    // The length is taken after a whole block, hence up to 480 frames of slack.
    EXPECT_LE(double(endedAt), expectedFrames + 480);
    size_t crossings = 0;
    float peak = 0;
    for (size_t i = 1; i < size_t(expectedFrames); ++i) {
        crossings += (left[i - 1] < 0) != (left[i] < 0);
        peak = std::max(peak, std::fabs(left[i]));
    }
    // A sine crosses zero twice per cycle: 2 * 441 * 0.5 = 441.
    EXPECT_NEAR(double(crossings), 2 * hz * seconds, 6);
    EXPECT_GT(peak, 0.4f);
    EXPECT_LT(peak, 0.6f);
}

}  // namespace
