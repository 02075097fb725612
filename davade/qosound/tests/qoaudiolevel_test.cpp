#include "davade/qosound/qoaudiolevel.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qosoundevent.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qomemfile.h"
#include "davade/qosound/qosound.h"
#include "davade/qosound/qosoundstreams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The messages a stream holds, in slot order.
std::vector<QoMusicMessage> AudioLevelPosted(const QoMusicStream& s) {
    std::vector<QoMusicMessage> out;
    for (int i = 0; i < kQoMusicMessageSlots; ++i)
        if (s.slots[i].type.load() != kQoMusicMessageFree)
            out.push_back(s.slots[i].message);
    return out;
}

class AudioLevel : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        QoAudioLevelResetForTests();
        QoSoundStreamsResetForTests();
        QoSoundEventManager::SetInstance(nullptr);
        QoSoundSetOff(0);
        QoFParResetForTests();
        QoFileResetForTests();
    }

    // Reads the text's lines through the configuration keywords.
    void ReadConfig(std::string text) {
        text_ = std::move(text);
        QoFPar* r =
            QoFParOpenHandle("audio.cfg", QoMemFileOpen(text_.data(), int32_t(text_.size()), 0));
        ASSERT_NE(r, nullptr);
        QoFParPushCommands(r, AudioConfigKeywords);
        while (QoFParGetLine(r))
            if (QoFParGetWord(r))
                QoFParInterpretWord(r);
        QoFParClose(r);
    }

    std::string text_;
};

TEST_F(AudioLevel, ConvertsGainsAndDecibels) {
    const struct {
        float gain;
        float db;
    } toDb[] = {{0.0f, -100.0f}, {-1.0f, -100.0f}, {1.0f, 0.0f},
                {2.0f, 0.0f},    {0.5f, -6.0206f}, {0.1f, -20.0f}};
    for (const auto& c : toDb)
        EXPECT_NEAR(QoLinearToDb(c.gain), c.db, 0.01f) << c.gain;
    const struct {
        float db;
        float gain;
    } toLinear[] = {{-100.0f, 0.0f}, {-150.0f, 0.0f}, {0.0f, 1.0f},
                    {3.0f, 1.0f},    {-6.02f, 0.5f},  {-20.0f, 0.1f}};
    for (const auto& c : toLinear)
        EXPECT_NEAR(QoDbToLinear(c.db), c.gain, 0.001f) << c.db;
}

TEST_F(AudioLevel, ConfigurationLevelsTakeDecibelsWhenNegative) {
    QoMusicPlayer player;
    QoMusicTrack track;
    player.readTrack = &track;
    QoMusicPlayerGlobal = &player;
    const struct {
        const char* value;
        float stored;
    } cases[] = {{"-200", 0.0f}, {"-100", 0.0f}, {"-20", 0.1f}, {"0.5", 0.5f},
                 {"0", 0.0f},    {"2", 2.0f},    {"-6", 0.501f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ReadConfig(std::string("ATTENUATION ") + c.value + "\nGLOBALATTENUATION " + c.value +
                   "\nDUCK " + c.value + " 2.5\n");
        EXPECT_NEAR(track.attenuation, c.stored, 0.001f);
        EXPECT_NEAR(player.globalAttenuation, c.stored, 0.001f);
        EXPECT_NEAR(track.duckLevel, c.stored, 0.001f);
        EXPECT_EQ(track.duckTime, 2.5f);  // as given
    }
    // A negative duck time is not converted.
    ReadConfig("duck -6 -3\n");
    EXPECT_EQ(track.duckTime, -3.0f);

    // Without a track or player nothing is stored (and nothing breaks).
    player.readTrack = nullptr;
    ReadConfig("ATTENUATION 0.25\nDUCK 0.25 1\n");
    EXPECT_NEAR(track.attenuation, 0.501f, 0.001f);
    QoMusicPlayerGlobal = nullptr;
    ReadConfig("GLOBALATTENUATION 0.25\n");
    EXPECT_NEAR(player.globalAttenuation, 0.501f, 0.001f);
}

TEST_F(AudioLevel, StopAllFreesBusySlotsOnly) {
    QoSoundEventManager manager;
    QoMusicStream streams[2];
    manager.music[0] = &streams[0];
    manager.music[1] = &streams[1];
    QoSoundEventManager::SetInstance(&manager);
    QoMusicTrack track;
    for (int32_t idle : {kQoMusicSlotStopping, kQoMusicSlotFree}) {
        SCOPED_TRACE(idle);
        QoMusicPlayer player;
        player.slots[0].streamIndex = 0;
        player.slots[0].state = idle;
        player.slots[0].entries[0] = &track;
        player.slots[0].level = 0.7f;
        player.slots[1].streamIndex = 1;
        player.slots[1].state = kQoMusicSlotPlaying;
        player.slots[1].entries[0] = &track;
        player.slots[1].entries[1] = &track;
        player.slots[1].currentEntry = 1;
        player.slots[1].time = 4.0f;
        player.slots[1].fadeRate = 0.5f;
        player.slots[1].level = 0.8f;
        EXPECT_EQ(QoMusicStopAll(&player), 1);
        // The idle slot is untouched.
        EXPECT_EQ(player.slots[0].state, idle);
        EXPECT_EQ(player.slots[0].entries[0], &track);
        EXPECT_EQ(player.slots[0].level, 0.7f);
        const QoMusicSlot& s = player.slots[1];
        EXPECT_EQ(s.state, kQoMusicSlotFree);
        EXPECT_EQ(s.entries[0], nullptr);
        EXPECT_EQ(s.entries[1], nullptr);
        EXPECT_EQ(s.currentEntry, 0);
        EXPECT_EQ(s.time, 0.0f);
        EXPECT_EQ(s.fadeRate, 0.0f);
        EXPECT_EQ(s.level, 0.0f);
    }
    EXPECT_TRUE(AudioLevelPosted(streams[0]).empty());
    const auto posted = AudioLevelPosted(streams[1]);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].type, 2);
    EXPECT_EQ(posted[0].loop, 1);
}

TEST_F(AudioLevel, StopVoicesStopsOrFades) {
    QoMusicStream stream;
    QoSoundVoice voices[9];
    const int32_t states[9] = {2, 3, 6, 7, 4, 7, 7, 7, 7};
    for (int i = 0; i < 9; ++i) {
        voices[i].sound = 5;
        voices[i].state = states[i];
        voices[i].stream = &stream;
    }
    voices[4].sound = 5;  // state 4: left alone
    QoSoundObject object{voices, 9};

    // Flag bit 0: playing voices fade out; at most six voices are visited.
    EXPECT_TRUE(QoSoundStopVoices(&object, 5, 1));
    const int32_t afterFade[9] = {0, 0, 6, 7, 4, 7, 7, 7, 7};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(voices[i].state, afterFade[i]);
        const bool faded = i == 2 || i == 3 || i == 5;
        EXPECT_EQ(voices[i].release, faded ? 1 : 0);
        EXPECT_EQ(voices[i].targetLevel, faded ? -1.0f : 0.0f);
    }
    EXPECT_EQ(AudioLevelPosted(stream).size(), 2u);

    // Without the flag they stop.
    EXPECT_TRUE(QoSoundStopVoices(&object, 5, 0));
    EXPECT_EQ(voices[2].state, 0);
    EXPECT_EQ(voices[3].state, 0);
    EXPECT_EQ(voices[5].state, 0);
    EXPECT_EQ(voices[6].state, 7);  // the seventh voice of the sound

    // Another sound, sound off, or no voices: nothing handled.
    EXPECT_FALSE(QoSoundStopVoices(&object, 6, 0));
    QoSoundSetOff(1);
    EXPECT_FALSE(QoSoundStopVoices(&object, 5, 0));
    EXPECT_EQ(voices[6].state, 7);
    QoSoundSetOff(0);
    QoSoundObject empty{};
    EXPECT_FALSE(QoSoundStopVoices(&empty, 5, 0));
}

TEST_F(AudioLevel, PauseAndResumeStreams) {
    QoMusicStream streaming;
    QoMusicStream music;
    QoSoundStreamingStream = &streaming;
    QoSoundFirstMusicStream = &music;
    QoSoundListEntry sounds[3];
    sounds[0].next = &sounds[1];
    sounds[1].next = &sounds[2];
    sounds[1].marked = 1;
    QoSoundList = &sounds[0];

    QoSoundPauseStreams();
    for (const QoSoundListEntry& e : sounds)
        EXPECT_EQ(e.marked, 1);
    QoSoundResumeStreams();
    for (const QoMusicStream* s : {&streaming, &music}) {
        const auto posted = AudioLevelPosted(*s);
        ASSERT_EQ(posted.size(), 2u);
        EXPECT_EQ(posted[0].type, 2);
        EXPECT_EQ(posted[0].loop, 1);
        EXPECT_EQ(posted[1].type, 4);
    }
}

}  // namespace
