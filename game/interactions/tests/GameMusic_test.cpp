// The level's music choice with its hold times, the toggle sound and the
// audio settings applied to the sound interface and the music player.
#include "game/interactions/GameMusic.h"

#include "davade/qosound/qomusicplayer.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/flow/gameflow.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/GamePause.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Runs the music code against a real SoundInterface, with its memory manager set up on a private
// arena for each test.
class GameMusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        SoundInterfaceResetForTests();
        GameSfxResetForTests();
        GameMusicResetForTests();
        // The arena is 4 MiB and the pool asks for 3 MiB of it, so the pool fits. A failed ASSERT
        // here skips the test body, but TearDown still runs.
        ASSERT_TRUE(FrameworkArenaTake(&arena, 0x400000));
        ASSERT_TRUE(FrameworkMemoryStartUp(&pool, &arena.cursor, &arena.end, 0x300000, 0, nullptr));
        si = new SoundInterface;
        ASSERT_TRUE(si->Init());
        savedWorld = WorldInfo_Current;
        savedFrame = GameFrameTime;
        savedPaused = Game_Paused;
        Game_Paused = 0;
        world.level = &level;
        WorldInfo_Current = &world;
    }
    void TearDown() override {
        WorldInfo_Current = savedWorld;
        GameFrameTime = savedFrame;
        Game_Paused = savedPaused;
        // Teardown goes in the reverse order of SetUp: the interface first, then the framework
        // memory, and last the block under both. Freeing the block earlier would pull the memory
        // from under its users.
        delete si;
        FrameworkMemoryResetForTests();
        std::free(reinterpret_cast<void*>(arena.base));
        SoundInterfaceResetForTests();
        GameSfxResetForTests();
        GameMusicResetForTests();
    }
    // Frames of the music update with an action value.
    void Frames(int32_t n, int32_t action) {
        // A lambda converts to a plain function pointer only without captures, so the answer has
        // to live in a static the hook can read.
        static int32_t answer;
        answer = action;
        Music_ActionHook = [] { return answer; };
        // Half-second frames are exact in binary, so the hold timer runs down without rounding
        // error.
        GameFrameTime = 0.5f;
        for (int32_t i = 0; i < n; ++i)
            Music_Update(&level, &settings);
    }

    FrameworkArena arena{};
    MemoryManager pool;
    SoundInterface* si = nullptr;
    LevelData level{};
    WorldInfo world{};
    WorldInfo* savedWorld = nullptr;
    float savedFrame = 0.0f;
    int32_t savedPaused = 0;
    // In order: effects, music and master volume in tenths, then the music mode.
    AudioSettings settings{10, 10, 10, 1};
};

TEST_F(GameMusicTest, ActionHoldsSixSecondsAndCalmOne) {
    Frames(1, 1);
    EXPECT_EQ(Music_State.state, 1) << "the hold timer had run out: at once";
    EXPECT_FLOAT_EQ(Music_State.holdTimer, 6.0f);
    // Eleven frames take 5.5 s off the 6 s hold and leave 0.5. The next frame brings the timer to
    // 0, and only then does the calm request take effect.
    Frames(11, 0);
    EXPECT_EQ(Music_State.state, 1) << "5.5 s later the action still holds";
    Frames(1, 0);
    EXPECT_EQ(Music_State.state, 0);
    EXPECT_FLOAT_EQ(Music_State.holdTimer, 1.0f);
    // The calm hold of 1 s is down to 0.5 after this frame, so the action request has to wait for
    // one more.
    Frames(1, 1);
    EXPECT_EQ(Music_State.state, 0) << "calm holds a second";
    Frames(1, 1);
    EXPECT_EQ(Music_State.state, 1);
    // While paused the hold timer stands still.
    Game_Paused = 1;
    // Twenty frames are 10 s, well past the 6 s hold, so a timer that ran during the pause would
    // have switched the state.
    Frames(20, 0);
    EXPECT_EQ(Music_State.state, 1);
    EXPECT_FLOAT_EQ(Music_State.holdTimer, 6.0f);
    Music_SetHoldTimes(2.0f, 3.0f);
    // The hold times are indexed by music state: the second argument is the one for state 1,
    // action.
    EXPECT_EQ(Music_State.holdTimes[1], 3.0f);
    Music_Reset();
    EXPECT_EQ(Music_State.holdTimer, 0.0f);
    EXPECT_EQ(Music_State.action, 0);
}

TEST_F(GameMusicTest, TheSlotToPlayFollowsTheModeAndTheTracksTheLevelHas) {
    // A zeroed level would name track 0 in every slot; -1 marks a slot as having no track.
    for (auto& kind : level.musicIds)
        for (int32_t& id : kind)
            id = -1;
    EXPECT_EQ(Level_GetMusicTracks(nullptr).calm, nullptr);
    const LevelMusicTracks t = Level_GetMusicTracks(&level);
    // The tracks are pointers into the level's own rows and not copies, so they are valid only
    // while the level is.
    EXPECT_EQ(t.calm, level.musicIds[0]);
    EXPECT_EQ(t.plain, level.musicIds[2]);
    // Without a music bank no slot has a track: the plain slot plays.
    Frames(1, 1);
    EXPECT_EQ(Music_State.lastPlayed, kMusicSlotPlain);
    settings.musicMode = 0;
    Frames(1, 1);
    EXPECT_EQ(Music_State.lastPlayed, kMusicSlotPlain);
}

TEST_F(GameMusicTest, StartWithKeepAndAnUnchangedVariantRestartsNothing) {
    // lastPlayed serves as a marker: it is set to 0 by hand, and a start that plays something
    // overwrites it.
    Music_State.lastPlayed = 0;
    Music_Start(&level, 1, &settings);
    EXPECT_EQ(Music_State.lastPlayed, 0);
    static int32_t variant;
    variant = 1;
    Music_VariantHook = [] { return variant; };
    // The variant changes from 0 to 1, so the keep argument no longer prevents a restart.
    Music_Start(&level, 1, &settings);
    EXPECT_EQ(Music_State.variant, 1);
    EXPECT_EQ(Music_State.lastPlayed, kMusicSlotPlain);
    Music_State.lastPlayed = 0;
    // Same variant as before, so the marker stays at 0.
    Music_Start(&level, 1, &settings);
    EXPECT_EQ(Music_State.lastPlayed, 0);
    Music_Words.adventureMode = 2;  // not in game state 10 or 11: no music
    Music_Start(&level, 0, &settings);
    // The hook still answers 1, yet the variant ends at 0: with no music to play its answer is not
    // kept.
    EXPECT_EQ(Music_State.variant, 0);
}

TEST_F(GameMusicTest, VolumesReachTheSoundInterfaceAndTheMusicPlayer) {
    AudioSettings s{12, 5, 8, 1};
    // Music times master volume: 5/10 x 8/10 = 0.4.
    EXPECT_FLOAT_EQ(Options_MusicLevel(&s), 0.4f);
    EXPECT_FLOAT_EQ(Options_ApplyMusicVolume(&s), 0.4f);
    // Points into the live player, so the later checks read the volumes as they stand after each
    // call.
    const float* kinds = si->musicPlayer.kindVolumes;
    EXPECT_FLOAT_EQ(kinds[0], 0.4f);
    EXPECT_FLOAT_EQ(kinds[1], 0.4f);
    EXPECT_FLOAT_EQ(kinds[5], 0.4f);
    EXPECT_FLOAT_EQ(kinds[4], 1.0f) << "the cutscene stream is not music";
    Options_ApplyAudioVolumes(&s);
    // The effects volume is not multiplied by the master volume, which goes to masterScale on its
    // own.
    EXPECT_FLOAT_EQ(si->sfxVolume, 1.0f) << "12 tenths are held to 1";
    EXPECT_FLOAT_EQ(si->masterScale, 0.8f);
    s.masterVolume = 10;
    Options_ApplyAudioVolumes(&s);
    // Applying all the volumes does set the cutscene stream, to 0.85 at full master volume.
    EXPECT_FLOAT_EQ(kinds[4], 0.85f);
    // The titles level is silent in music mode 0.
    s.musicMode = 0;
    LevelData* const savedTitles = Levels_TitlesLevel;
    Levels_TitlesLevel = &level;
    EXPECT_EQ(Options_ApplyMusicVolume(&s), 0.0f);
    Levels_TitlesLevel = savedTitles;
    // TearDown puts the world back, so the pointer may stay null for the rest of the test.
    WorldInfo_Current = nullptr;
    EXPECT_EQ(Options_ApplyMusicVolume(&s), 1.0f) << "without a world nothing changes";
    // A reset: full volumes and the distances of a plain or vehicle area.
    AudioSettings r{3, 4, 10, 1};
    Options_ResetAudio(nullptr, &r);
    EXPECT_EQ(r.sfxVolume, 10);
    EXPECT_EQ(r.musicVolume, 10);
    EXPECT_EQ(si->globalFalloff.nearDist, 2.0f);
    EXPECT_EQ(si->globalFalloff.farDist, 15.0f);
    Music_Words.vehicleArea = 1;
    // The vehicle word moves the far distance from 15 to 80.
    Options_ResetAudio(nullptr, &r);
    EXPECT_EQ(si->globalFalloff.farDist, 80.0f);
}

TEST_F(GameMusicTest, TheToggleAlternatesAndTheStartSoundPlaysTheAmbience) {
    GameSfx_SetEngineId(47, 470);
    GameSfx_SetEngineId(48, 480);
    Sfx_PlayToggle();
    EXPECT_EQ(GameSfx_Log.engineId, 480) << "48 first";
    Sfx_PlayToggle();
    EXPECT_EQ(GameSfx_Log.engineId, 470);
    level.ambientSound = 33;
    Level_PlayStartSound(&world, 1);
    EXPECT_EQ(GameSfx_Log.engineId, 470) << "paused: only the music is told";
    Level_PlayStartSound(&world, 0);
    // 33 reaches the log unchanged although no table entry was set for it: the level stores an
    // engine id and not a game sound id.
    EXPECT_EQ(GameSfx_Log.engineId, 33);
    EXPECT_FALSE(GameSfx_Log.hasPosition) << "at the listener";
    level.ambientSound = -1;
    // The log keeps the last engine id, so silence shows only as an unchanged play count.
    const int32_t plays = GameSfx_Log.plays;
    Level_PlayStartSound(&world, 0);
    EXPECT_EQ(GameSfx_Log.plays, plays);
}

}  // namespace
