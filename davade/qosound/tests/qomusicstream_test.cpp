#include "davade/qocore/qosoundevent.h"

#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qosound/tests/qosound_test_support.h"
#include "platform/audio/tests/ogg_sine.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {

// The engine's first music stream, its thread real, on the manual sink, over
// a scratch folder holding a quarter-second Ogg track.
struct MusicStreamTest : soundtest::EngineFixture {
    std::string root;
    QoSoundSample track{};
    QoMusicStream* stream = nullptr;

    void SetUp() override {
        QoFileResetForTests();
        root = soundtest::OggScratchFolder("qostream");
        ASSERT_FALSE(root.empty());
        soundtest::NameSample(track, "m.ogg");
        track.kind = 2;
        soundtest::EngineFixture::SetUp();
        QoSoundBanksResetForTests();
        stream = m->music[0];
        ASSERT_NE(stream, nullptr);
        ASSERT_GE(stream->threadSlot, 0);
    }
    void TearDown() override {
        soundtest::EngineFixture::TearDown();
        QoMusicOff.store(0);
        QoFileResetForTests();
        std::system(("rm -rf '" + root + "'").c_str());
    }
    void Post(int32_t type, float volume = 1.0f, uint8_t loop = 0) {
        ASSERT_EQ(stream->PostMessage(QoMusicMessage{type, &track, 0.0f, volume, 0, loop}), 1);
    }
    // Waits (a millisecond at a time, two seconds at most) for the thread.
    static bool Until(const std::function<bool()>& done) {
        for (int i = 0; i < 2000; ++i) {
            if (done())
                return true;
            plat::os::sleepMs(1);
        }
        return done();
    }
    bool InState(int32_t state) {
        return Until([&] { return stream->IsIdle() ? state == 0 : stream->state.load() == state; });
    }
};

// Stream threads take thread slots, which never come back: each test runs in
// a process of its own.
using MusicStreamIsolated = MusicStreamTest;

}  // namespace

TEST_F(MusicStreamIsolated, AShortTrackPlaysOnceAndTheStreamGoesIdle) {
    Post(kQoMusicMessagePlay, 0.75f);
    ASSERT_TRUE(InState(kQoMusicStreamPlaying));
    EXPECT_EQ(stream->GetStatus(), 1);
    EXPECT_EQ(stream->GetVolume(), 0.75f);
    // One buffer, shorter than a whole one, marked as the stream's end.
    EXPECT_EQ(stream->submit.flags, plat::audio::kEndOfStream);
    EXPECT_LT(stream->submit.audioBytes, uint32_t(kQoMusicBufferBytes));
    EXPECT_EQ(stream->nextBuffer, 1);
    EXPECT_EQ(QoSoundStreamStarting.load(), 0);
    Render(24000);  // half a second at the output's 48 kHz
    EXPECT_TRUE(InState(kQoMusicStreamIdle));
    EXPECT_EQ(stream->voice, nullptr);
    EXPECT_EQ(stream->GetStatus(), 0);
    EXPECT_EQ(track.useCount, 0);  // the loader let the track go
}

TEST_F(MusicStreamIsolated, ALoopingTrackFillsWholeBuffersAndKeepsPlaying) {
    Post(kQoMusicMessagePlay, 1.0f, 1);
    ASSERT_TRUE(InState(kQoMusicStreamPlaying));
    EXPECT_EQ(stream->submit.flags, 0u);
    EXPECT_EQ(stream->submit.audioBytes, uint32_t(kQoMusicBufferBytes));
    EXPECT_EQ(stream->nextBuffer, 2);  // two buffers primed
    Render(96000 + 4800);              // a buffer lasts two seconds at 22.05 kHz
    EXPECT_TRUE(Until([&] { return stream->nextBuffer == 0; }));  // the third went in
    EXPECT_EQ(stream->state.load(), kQoMusicStreamPlaying);
}

TEST_F(MusicStreamIsolated, MessagesCuePauseResumeVolumeAndStop) {
    Post(kQoMusicMessageCue, 0.5f, 1);
    ASSERT_TRUE(InState(kQoMusicStreamPaused));
    ASSERT_NE(stream->voice, nullptr);
    Post(kQoMusicMessageResume);
    ASSERT_TRUE(InState(kQoMusicStreamPlaying));
    Post(kQoMusicMessageVolume, 0.25f);
    EXPECT_TRUE(Until([&] { return stream->GetVolume() == 0.25f; }));
    Post(kQoMusicMessagePause);
    ASSERT_TRUE(InState(kQoMusicStreamPaused));
    Post(kQoMusicMessageFree);  // traced and ignored
    Post(kQoMusicMessageStop);
    ASSERT_TRUE(InState(kQoMusicStreamIdle));
    EXPECT_EQ(stream->voice, nullptr);
    EXPECT_EQ(stream->GetVolume(), 0.0f);
    EXPECT_TRUE(Until([&] { return !stream->MessagePending(INT32_MIN); }));

    // With music off a play starts at volume 0.
    QoMusicOff.store(1);
    Post(kQoMusicMessagePlay, 1.0f, 1);
    ASSERT_TRUE(InState(kQoMusicStreamPlaying));
    EXPECT_EQ(stream->GetVolume(), 0.0f);
}

TEST_F(MusicStreamIsolated, AStopBehindAPlayLeavesTheStreamIdleWithoutAVoice) {
    // Both are queued before the thread handles the play: the start sees the
    // stop waiting and gives up.
    stream->SetState(kQoMusicStreamIdle);
    Post(kQoMusicMessagePlay, 1.0f, 1);
    Post(kQoMusicMessageStop);
    ASSERT_TRUE(InState(kQoMusicStreamIdle));
    EXPECT_TRUE(Until([&] { return stream->GetStatus() == 0; }));
    EXPECT_EQ(stream->voice, nullptr);

    // A missing track: the start ends without a voice, in the starting state.
    soundtest::NameSample(track, "none.ogg");
    Post(kQoMusicMessagePlay);
    EXPECT_TRUE(Until([&] { return !stream->MessagePending(kQoMusicMessagePlay); }));
    EXPECT_EQ(stream->voice, nullptr);
    EXPECT_EQ(stream->GetStatus(), 2);
    EXPECT_EQ(QoSoundStreamStarting.load(), 0);
}

TEST_F(MusicStreamIsolated, EnginePostsReachTheStreams) {
    const int32_t s = QoSoundRegisterSample("m.ogg", 1);
    ASSERT_GE(s, 0);
    m->Sample(s)->kind = 2;
    m->Sample(s)->trackValue = 0;  // loops
    // Music disabled: only a cutscene track is posted.
    m->musicEnabled = 0;
    EXPECT_EQ(QoMusicStreamPlayTags(2, 0, 3, s, 6, 16383, 12, 99, 1), 0);
    EXPECT_EQ(QoMusicStreamPlayTags(2, 0, 3, s, 9, 0, 13, 16, 1), 1);
    ASSERT_TRUE(InState(kQoMusicStreamPaused));  // cued
    EXPECT_EQ(stream->cutscene, 1);
    EXPECT_EQ(stream->loop, 1);
    m->musicEnabled = 1;
    m->ResumeStream(0);
    ASSERT_TRUE(InState(kQoMusicStreamPlaying));
    QoSoundSetStreamVolumeScaled(0, 8192);
    EXPECT_TRUE(Until([&] { return stream->GetVolume() == 8192.0f / 16383.0f; }));
    QoSoundPauseAllStreams(1);
    QoSoundPauseAllStreams(0);
    EXPECT_EQ(QoSoundStreamStatus(0), 1);
    EXPECT_EQ(QoSoundStreamStatus(7), 0);
    QoSoundStopEffectsAndMusic();
    ASSERT_TRUE(InState(kQoMusicStreamIdle));
    EXPECT_TRUE(Until([&] { return QoSoundStreamStatus(0) == 0; }));
    EXPECT_EQ(m->PostStreamPlay(nullptr), 0);
}
