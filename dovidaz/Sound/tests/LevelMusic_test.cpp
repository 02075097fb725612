#include "dovidaz/Sound/LevelMusic.h"

#include "davade/qocore/qosoundevent.h"
#include "davade/qosound/qosoundengine.h"
#include "davade/qosound/qosoundstreams.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr float kLevelMusicTestFrame = 1.0f / 30.0f;

// An engine with four registered music tracks and a sound interface that
// counts them; the controller at its start values.
struct LevelMusicTest : ::testing::Test {
    void SetUp() override {
        QoSoundEngineResetForTests();
        plat::audio::setSinkKind(plat::audio::SinkKind::Manual);
        QoSoundInitV(nullptr, nullptr, 0, 0);
        m = QoSoundEventManager::Get();
        ASSERT_NE(m, nullptr);
        m->useThread = 0;
        ASSERT_TRUE(FrameworkArenaTake(&arena, 0x400000));
        ASSERT_TRUE(FrameworkMemoryStartUp(&pool, &arena.cursor, &arena.end, 0x300000, 0, nullptr));
        si = new SoundInterface;
        ASSERT_TRUE(si->Init());
        const char* names[] = {"t0.ogg", "t1.ogg", "t2.ogg", "t3.ogg"};
        for (const char* name : names)
            ASSERT_GE(QoSoundRegisterSample(name, 1), 0);
        si->musicTrackCount = 4;
        LevelMusicResetForTests();
    }
    void TearDown() override {
        LevelMusicResetForTests();
        delete si;
        SoundInterfaceResetForTests();
        FrameworkMemoryResetForTests();
        std::free(reinterpret_cast<void*>(arena.base));
        QoSoundEngineResetForTests();
        QoSoundStreamsResetForTests();
        plat::audio::resetAudioForTests();
    }
    // Updates until the state leaves `state` (at most `limit` frames); the
    // frames taken.
    static int FramesIn(int32_t state, int limit) {
        int n = 0;
        while (LevelMusic_GetState() == state && n < limit) {
            LevelMusic_Update(kLevelMusicTestFrame);
            ++n;
        }
        return n;
    }

    FrameworkArena arena{};
    MemoryManager pool{"LevelMusicTestPool"};
    QoSoundEventManager* m = nullptr;
    SoundInterface* si = nullptr;
};

}  // namespace

TEST_F(LevelMusicTest, TracksAreRegisteredAtFullVolume) {
    EXPECT_EQ(m->Sample(0)->volume, 16383);
    EXPECT_EQ(m->Sample(3)->volume, 16383);
    const LevelMusicRecord fresh;
    EXPECT_EQ(fresh.overlayVolume, 0.8f);
    EXPECT_EQ(fresh.nextTrack, -1);
    EXPECT_EQ(fresh.queuedTrack, -1);
}

TEST_F(LevelMusicTest, CrossFadesTakeFiveSecondsOrHalfASecond) {
    const struct {
        int16_t state;
        int frames;
    } cases[] = {{kLevelMusicSlowFadeStop, 150},
                 {kLevelMusicFastFadeStop, 15},
                 {kLevelMusicSlowFadePause, 150},
                 {kLevelMusicFastFadePause, 15}};
    for (const auto& c : cases) {
        LevelMusicResetForTests();
        g_levelMusic.state = c.state;
        g_levelMusic.current = 0;
        g_levelMusic.previous = 1;
        g_levelMusic.frames = 30;
        EXPECT_EQ(FramesIn(c.state, 1000), c.frames) << c.state;
        EXPECT_EQ(LevelMusic_GetState(), kLevelMusicPlaying);
        EXPECT_EQ(g_levelMusic.fade, 1.0f);
        EXPECT_EQ(g_levelMusic.frames, 0);
    }
    // Locked, or no time: nothing moves.
    LevelMusicResetForTests();
    g_levelMusic.state = kLevelMusicFastFadeStop;
    LevelMusic_Update(0.0f);
    g_levelMusic.locked = 1;
    LevelMusic_Update(kLevelMusicTestFrame);
    EXPECT_EQ(g_levelMusic.fade, 0.0f);
    g_levelMusic.state = kLevelMusicWaitSlow;  // waiting for a start: the streams are never busy
    g_levelMusic.locked = 0;
    LevelMusic_Update(kLevelMusicTestFrame);
    EXPECT_EQ(LevelMusic_GetState(), kLevelMusicSlowFadeStop);
}

TEST_F(LevelMusicTest, ASecondTrackWithin64FramesWaitsForTheUpdate) {
    LevelMusic_SetStartOffset(2.5f);
    LevelMusic_FadeTo(0, -1.0f);
    EXPECT_EQ(LevelMusic_GetState(), kLevelMusicPlaying);
    EXPECT_EQ(LevelMusic_GetCurrent(), 0);
    EXPECT_EQ(g_levelMusic.lastStarted, 0);
    EXPECT_EQ(g_levelMusic.startOffset, 0.0f);  // used by the start
    for (int i = 0; i < 10; ++i)
        LevelMusic_Update(kLevelMusicTestFrame);
    EXPECT_EQ(g_levelMusic.frames, 10);

    LevelMusic_PlayTrack(4);  // not a track
    LevelMusic_PlayTrack(-1);
    EXPECT_EQ(LevelMusic_GetNextTrack(), 0);  // as the fade left it
    EXPECT_EQ(g_levelMusic.pending, 0);
    LevelMusic_PlayTrack(1);
    EXPECT_EQ(g_levelMusic.pending, 1);
    EXPECT_EQ(LevelMusic_GetNextTrack(), 1);
    EXPECT_EQ(LevelMusic_GetPrevious(), 1);
    EXPECT_EQ(g_levelMusic.queuedTrack, 1);
    int frame = 10;
    while (g_levelMusic.pending && frame < 200) {
        LevelMusic_Update(kLevelMusicTestFrame);
        ++frame;
    }
    EXPECT_EQ(frame, 65);                    // once more than 64 frames have passed
    EXPECT_EQ(g_levelMusic.lastStarted, 1);  // cued on the other stream
    EXPECT_EQ(g_levelMusic.frames, 0);
    EXPECT_EQ(LevelMusic_GetCurrent(), 0);

    // The same track again is no new request; after 64 frames a change starts at once.
    LevelMusic_PlayTrack(1);
    EXPECT_EQ(g_levelMusic.pending, 0);
    for (int i = 0; i < 64; ++i)
        LevelMusic_Update(kLevelMusicTestFrame);
    LevelMusic_PlayTrack(2);
    EXPECT_EQ(g_levelMusic.pending, 0);
    EXPECT_EQ(g_levelMusic.frames, 0);

    LevelMusic_ClearPending();
    EXPECT_EQ(LevelMusic_GetNextTrack(), -1);
    EXPECT_EQ(LevelMusic_GetPrevious(), -1);
}

TEST_F(LevelMusicTest, AnOverlayStaysWhileItsOwnerIsBusy) {
    LevelMusic_FadeTo(0, 0.0f);
    LevelMusicOwner owner{0x2};
    EXPECT_EQ(LevelMusic_PlayOverlay(2, 0, &owner), 1);
    EXPECT_EQ(LevelMusic_GetState(), kLevelMusicOverlay);
    EXPECT_EQ(g_levelMusic.fade, 1.0f);
    EXPECT_EQ(g_levelMusic.lastStarted, 1);
    for (int i = 0; i < 300; ++i)
        LevelMusic_Update(kLevelMusicTestFrame);
    EXPECT_EQ(LevelMusic_GetState(), kLevelMusicOverlay);
    EXPECT_EQ(g_levelMusic.overlayFrames, 0);

    owner.flags = 0;  // let go: the overlay ends once 8 frames have passed
    EXPECT_EQ(FramesIn(kLevelMusicOverlay, 100), 9);
    EXPECT_EQ(LevelMusic_GetState(), kLevelMusicPlaying);
    EXPECT_EQ(LevelMusic_GetCurrent(), 0);

    // Held overlays wait for their release.
    EXPECT_EQ(LevelMusic_PlayOverlay(3, kLevelMusicOverlayHeld, nullptr), 1);
    EXPECT_EQ(FramesIn(kLevelMusicOverlayHeld, 100), 100);
    LevelMusic_SetOwner(nullptr, 0);
    EXPECT_EQ(LevelMusic_GetState(), kLevelMusicOverlay);
    EXPECT_EQ(FramesIn(kLevelMusicOverlay, 100), 1);  // nobody held it meanwhile
}

TEST_F(LevelMusicTest, OverlayCountdownOwnerAndTrackChanges) {
    LevelMusicOwner a{0}, b{0};
    EXPECT_EQ(LevelMusic_PlayOverlay(1, 0, &a), 1);
    EXPECT_EQ(LevelMusic_GetState(), kLevelMusicOverlayFromIdle);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(LevelMusic_StartCountdownDone(), 0) << i;
    EXPECT_EQ(LevelMusic_StartCountdownDone(), 1);
    LevelMusic_ClearOwner(&b);  // not the owner
    EXPECT_EQ(g_levelMusic.owner, &a);
    LevelMusic_ClearOwner(nullptr);
    EXPECT_EQ(g_levelMusic.owner, nullptr);

    // A level track asked for during an overlay waits for 64 frames, then
    // starts on the active stream.
    LevelMusic_PlayTrack(2);
    EXPECT_EQ(LevelMusic_GetState(), kLevelMusicOverlay);
    EXPECT_EQ(LevelMusic_GetCurrent(), 2);
    EXPECT_EQ(g_levelMusic.pending, 1);
    g_levelMusic.owner = &a;
    a.flags = 0x2;  // held by its owner until the track has started
    int frames = 0;
    while (g_levelMusic.pending && frames < 200) {
        LevelMusic_Update(kLevelMusicTestFrame);
        ++frames;
    }
    EXPECT_EQ(frames, 65);
    EXPECT_EQ(g_levelMusic.lastStarted, g_levelMusic.active);

    // The cued track is resumed rather than started again.
    LevelMusicResetForTests();
    LevelMusic_CrossTo(3);
    EXPECT_EQ(LevelMusic_GetNextTrack(), 3);
    EXPECT_EQ(LevelMusic_PlayOverlay(3, 0, nullptr), 0);
}

TEST_F(LevelMusicTest, SwapsSwitchesAndTheLock) {
    LevelMusic_FadeTo(0, 0.0f);
    LevelMusic_CrossTo(1);
    LevelMusic_SwapStreams(1);
    EXPECT_EQ(g_levelMusic.active, 1);
    EXPECT_EQ(LevelMusic_GetCurrent(), 1);
    EXPECT_EQ(LevelMusic_GetPrevious(), 0);
    EXPECT_EQ(LevelMusic_GetState(), kLevelMusicPlaying);
    EXPECT_EQ(g_levelMusic.fade, 1.0f);

    LevelMusic_SwapStreams(2);
    EXPECT_EQ(LevelMusic_GetState(), kLevelMusicSlowFadePause);
    EXPECT_EQ(g_levelMusic.fade, 0.0f);
    for (int i = 0; i < 30; ++i)
        LevelMusic_Update(kLevelMusicTestFrame);
    LevelMusic_SwapStreams(3);  // a running fade continues mirrored
    EXPECT_EQ(LevelMusic_GetState(), kLevelMusicFastFadePause);
    EXPECT_NEAR(g_levelMusic.fade, 0.8f, 1e-5f);

    LevelMusic_SwitchTrack(2, 0);
    EXPECT_EQ(LevelMusic_GetState(), kLevelMusicPlaying);
    EXPECT_EQ(LevelMusic_GetCurrent(), 2);
    EXPECT_EQ(g_levelMusic.lastStarted, g_levelMusic.active);
    const int16_t active = g_levelMusic.active;
    LevelMusic_SwitchTrack(9, 3);  // no track: only the swap
    EXPECT_EQ(g_levelMusic.active, 1 - active);
    EXPECT_EQ(LevelMusic_GetState(), kLevelMusicPlaying);

    g_levelMusic.queuedTrack = 3;
    LevelMusic_Resume(1);
    EXPECT_EQ(g_levelMusic.locked, 1);
    LevelMusic_Update(kLevelMusicTestFrame);
    EXPECT_EQ(g_levelMusic.frames, 0);  // locked: nothing counts
    LevelMusic_Unlock();
    EXPECT_EQ(g_levelMusic.locked, 0);
    EXPECT_EQ(LevelMusic_GetNextTrack(), 3);  // the queued track is asked for again

    LevelMusic_SetMusicVolume(0.5f);
    EXPECT_EQ(g_levelMusic.musicVolume, 0.5f);
    LevelMusic_StopAll();
    EXPECT_EQ(LevelMusic_GetState(), kLevelMusicIdle);
    EXPECT_EQ(LevelMusic_GetCurrent(), -1);
    EXPECT_EQ(g_levelMusic.musicVolume, 0.5f);  // volumes survive the reset
}

// A configured track is found by kind and name (either case); a track of
// another kind, an unregistered sample, an unknown or empty name, tracks past
// the table's empty record and a missing player give -1.
TEST(MusicFindTrack, ByKindAndName) {
    QoMusicTrack tracks[5] = {};
    const struct {
        const char* name;
        int32_t kind;
        int32_t sample;
    } rows[] = {{"theme", kQoMusicAction, 3},
                {"theme", kQoMusicQuiet, 5},
                {"lost", kQoMusicNoMusic, -1},
                {"", 0, 0},  // the table ends here
                {"late", kQoMusicQuiet, 9}};
    for (int32_t i = 0; i < 5; ++i) {
        std::snprintf(tracks[i].path, sizeof tracks[i].path, "%s", i == 3 ? "" : "audio\\x.ogg");
        std::snprintf(tracks[i].name, sizeof tracks[i].name, "%s", rows[i].name);
        tracks[i].kind = rows[i].kind;
        tracks[i].sample[0] = tracks[i].sample[1] = rows[i].sample;
    }
    QoMusicPlayer player;
    player.tracks = tracks;
    player.trackCount = 5;
    const struct {
        int32_t kind;
        const char* name;
        int32_t id;
    } cases[] = {{kQoMusicAction, "theme", 3},  {kQoMusicAction, "THEME", 3},
                 {kQoMusicQuiet, "Theme", 5},   {kQoMusicNoMusic, "theme", -1},
                 {kQoMusicNoMusic, "lost", -1}, {kQoMusicQuiet, "late", -1},
                 {kQoMusicAction, "", -1},      {kQoMusicAction, nullptr, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(Music_FindTrackIn(&player, c.kind, c.name), c.id) << c.kind << " " << c.name;
    EXPECT_EQ(Music_FindTrackIn(nullptr, kQoMusicAction, "theme"), -1);
    player.tracks = nullptr;  // the player does not own the table
}
