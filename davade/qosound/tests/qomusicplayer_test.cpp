#include "davade/qosound/qomusicplayer.h"

#include "davade/qocore/qosoundevent.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qomemfile.h"
#include "davade/qosound/qosound.h"
#include "davade/qosound/tests/qosound_test_support.h"
#include "platform/audio/tests/ogg_sine.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// A configuration with every keyword. The reader skips comment-only lines,
// so a block ends at the next configuration keyword or the file's end.
constexpr const char* kMusicPlayerTestConfig =
    "STRICT\n"
    "ALBUM first\n"
    "PATH audio\\$lang\\\n"
    "ACTION act1.ogg\n"
    "  ID fight\n"
    "  STARTPOINT 10\n"
    "  IX 30\n"
    "  NOLOOP\n"
    "  bogus words\n"
    ";\n"
    "ACTION act2.ogg        ; a second ACTION track: not the current one\n"
    "QUIET calm.ogg\n"
    "  NODUCK\n"
    "  ATTENUATION -100\n"
    "OVERLAY sting.ogg\n"
    "  DUCK -6 2\n"
    "ALBUM second\n"
    "SIGNATURE sig.ogg\n"
    "  LOOPING\n"
    "CUTSCENE cut.ogg\n"
    "NOMUSIC silence.ogg\n"
    "  NOMUSIC\n"
    "  NONLOOPING\n"
    "GLOBALATTENUATION 0.5\n";

void MusicPlayerTestIgnore(QoFPar*) {}

// The player over two bare streams of a bare manager: no threads, so what is
// posted stays in the slots until Serve plays the stream thread's part.
class MusicPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        manager.streams = streams;
        manager.streamCount = 2;
        manager.music[0] = &streams[0];
        manager.music[1] = &streams[1];
        QoSoundEventManager::SetInstance(&manager);
        memory.assign(64 * 1024, 0);
    }
    void TearDown() override {
        QoSoundEventManager::SetInstance(nullptr);
        Reset();
    }
    static void Reset() {
        QoMusicPlayerResetForTests();
        QoSoundSetOff(0);
        QoFParResetForTests();
        QoFileResetForTests();
        QoMusicOff.store(0);
    }

    // Loads the text as the configuration into `bytes` of memory; every track
    // gets engine sample 10 + its position.
    void Load(const char* text, size_t bytes = 64 * 1024, const char* language = "FRE") {
        texts.emplace_back(text);
        std::string& t = texts.back();
        QoFPar* r = QoFParOpenHandle("music.cfg", QoMemFileOpen(t.data(), int32_t(t.size()), 0));
        ASSERT_NE(r, nullptr);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(memory.data());
        ASSERT_EQ(player.InitFromReader(r, language, &cursor, cursor + bytes), 1);
        QoFParClose(r);
        for (int32_t i = 0; i < player.trackCount; ++i)
            player.tracks[i].sample[0] = player.tracks[i].sample[1] = 10 + i;
    }

    // The stream threads' part: every posted message handled in slot order;
    // returns the types handled on stream n.
    std::vector<int32_t> Serve(int32_t n) {
        std::vector<int32_t> types;
        QoMusicStream& s = streams[n];
        for (QoMusicMessageSlot& slot : s.slots) {
            const int32_t type = slot.type.load();
            if (type == kQoMusicMessageFree)
                continue;
            types.push_back(type);
            const QoMusicMessage& msg = slot.message;
            lastMessage[n] = msg;
            if (type == kQoMusicMessagePlay || type == kQoMusicMessageCue)
                lastPlay[n] = msg;
            switch (type) {
                case kQoMusicMessagePlay:
                    s.state.store(kQoMusicStreamPlaying);
                    s.volume.store(msg.volume);
                    break;
                case kQoMusicMessageCue:
                case kQoMusicMessagePause:
                    s.state.store(kQoMusicStreamPaused);
                    break;
                case kQoMusicMessageResume:
                    s.state.store(kQoMusicStreamPlaying);
                    break;
                case kQoMusicMessageStop:
                    s.state.store(kQoMusicStreamIdle);
                    s.volume.store(0.0f);
                    break;
                case kQoMusicMessageVolume:
                    s.volume.store(msg.volume);
                    break;
                default:
                    break;
            }
            slot.type.store(kQoMusicMessageFree);
        }
        return types;
    }
    // Frames of dt seconds, the streams served after each.
    void Run(float seconds, float dt = 0.125f) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt) {
            QoMusicUpdate(&player, dt);
            Serve(0);
            Serve(1);
        }
    }
    QoMusicTrack* Track(int32_t id) { return player.FindTrack(id); }

    QoSoundEventManager manager;
    QoMusicStream streams[2];
    QoMusicPlayer player;
    QoMusicMessage lastMessage[2] = {};
    QoMusicMessage lastPlay[2] = {};  // the last play or cue
    std::vector<uint8_t> memory;
    std::vector<std::string> texts;
};

}  // namespace

TEST_F(MusicPlayer, ReadsTheConfiguration) {
    QoFParSetUnknownHook(MusicPlayerTestIgnore);
    Load(kMusicPlayerTestConfig);
    EXPECT_EQ(QoFParSetUnknownHook(nullptr), &MusicPlayerTestIgnore) << "STRICT put the hook back";
    EXPECT_EQ(QoMusicPlayerGlobal, &player);
    ASSERT_NE(player.bank, nullptr);
    ASSERT_EQ(player.trackCount, 7);
    EXPECT_EQ(player.tracks[7].path[0], 0) << "the table ends at an empty record";
    EXPECT_EQ(player.bank->albumCount, 2);
    EXPECT_EQ(player.bank->albums[0].trackCount, 4);
    EXPECT_EQ(player.bank->albums[1].trackCount, 3);
    EXPECT_EQ(player.globalAttenuation, 0.5f);

    // The current track of a kind is the file's first of it.
    const QoMusicTrack* action = Track(kQoMusicAction);
    ASSERT_EQ(action, &player.tracks[0]);
    EXPECT_STREQ(action->path, "audio\\FRE\\act1.ogg");
    EXPECT_STREQ(action->name, "fight");
    EXPECT_STREQ(player.tracks[1].name, "act2.ogg");
    EXPECT_EQ(action->startPointCount, 2);
    EXPECT_EQ(action->startPoint, 10.0f);
    EXPECT_EQ(action->startPoints[1], 30.0f);
    EXPECT_EQ(action->startWord, 4096);
    const struct {
        int32_t id;
        uint32_t flags;
        float attenuation;
        float duckLevel;
        float duckTime;
    } tracks[] = {
        {kQoMusicAction, 0, 1.0f, 1.0f, 1.0f},
        {kQoMusicQuiet, kQoMusicTrackLoop | kQoMusicTrackNoDuck, 0.0f, 1.0f, 1.0f},
        {kQoMusicOverlay, 0, 1.0f, 0.501f, 2.0f},
        {kQoMusicSignature, kQoMusicTrackLoop, 1.0f, 1.0f, 1.0f},
        {kQoMusicCutscene, 0, 1.0f, 1.0f, 1.0f},
        {kQoMusicNoMusic, 0, 1.0f, 1.0f, 1.0f},
    };
    for (const auto& c : tracks) {
        SCOPED_TRACE(c.id);
        const QoMusicTrack* t = Track(c.id);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->kind, c.id);
        EXPECT_EQ(t->flags, c.flags);
        EXPECT_NEAR(t->attenuation, c.attenuation, 0.001f);
        EXPECT_NEAR(t->duckLevel, c.duckLevel, 0.001f);
        EXPECT_EQ(t->duckTime, c.duckTime);
    }
    for (int32_t id : {0, 3, 64, -1})
        EXPECT_EQ(Track(id), nullptr) << id;
}

TEST_F(MusicPlayer, LevelsAreLinearOrDecibels) {
    const struct {
        const char* value;
        float stored;
    } cases[] = {{"-200", 0.0f}, {"-100", 0.0f}, {"-20", 0.1f}, {"0.5", 0.5f},
                 {"0", 0.0f},    {"2", 2.0f},    {"-6", 0.501f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string v = c.value;
        Load(("GLOBALATTENUATION " + v + "\nACTION a.ogg\nATTENUATION " + v + "\nDUCK " + v +
              " -3\n")
                 .c_str());
        const QoMusicTrack* t = Track(kQoMusicAction);
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->attenuation, c.stored, 0.001f);
        EXPECT_NEAR(t->duckLevel, c.stored, 0.001f);
        EXPECT_NEAR(player.globalAttenuation, c.stored, 0.001f);
        EXPECT_EQ(t->duckTime, -3.0f);  // as given
    }
}

// Paths come from the file: they must fit and stay below the data folder;
// tracks past the memory are dropped, the rest of the file still read.
TEST_F(MusicPlayer, HostileTracksAreDropped) {
    const std::string longName(200, 'x');
    Load(("ACTION ..\\..\\secret.ogg\n  ID bad\n"
          "QUIET c:\\calm.ogg\n"
          "SIGNATURE " + longName + "\n"
          "OVERLAY $lang$lang.ogg\n"
          "ACTION\n"
          "CUTSCENE cut.ogg\n")
             .c_str(),
         64 * 1024, "GER");
    ASSERT_EQ(player.trackCount, 2);
    EXPECT_STREQ(player.tracks[0].path, "GERGER.ogg");
    EXPECT_EQ(Track(kQoMusicAction), nullptr);
    EXPECT_EQ(Track(kQoMusicQuiet), nullptr);
    EXPECT_NE(Track(kQoMusicCutscene), nullptr);

    // Room for the bank and two tracks only.
    const size_t small = sizeof(QoMusicBank) + kQoMusicStartPointMax * sizeof(float) +
                         3 * sizeof(QoMusicTrack) + 16;
    Load("ACTION a.ogg\nQUIET b.ogg\nSIGNATURE c.ogg\nGLOBALATTENUATION 0.25\n", small);
    EXPECT_EQ(player.trackCount, 2);
    EXPECT_EQ(player.tracks[2].path[0], 0);
    EXPECT_EQ(Track(kQoMusicSignature), nullptr);
    EXPECT_EQ(player.globalAttenuation, 0.25f);

    // No memory at all: no bank.
    Load("ACTION a.ogg\n", 16);
    EXPECT_EQ(player.bank, nullptr);
    EXPECT_EQ(QoMusicPlay(&player, kQoMusicAction, 0), kQoMusicNoBank);
}

TEST_F(MusicPlayer, PlayCrossFadesAndRestartsAtStartPoints) {
    Load(kMusicPlayerTestConfig);
    QoMusicTrack* action = Track(kQoMusicAction);
    EXPECT_EQ(QoMusicPlay(&player, kQoMusicAction, 0), 1);
    EXPECT_EQ(player.slots[0].state, kQoMusicSlotStarting);
    EXPECT_EQ(Serve(0), (std::vector<int32_t>{kQoMusicMessageStop, kQoMusicMessagePlay}));
    EXPECT_EQ(lastMessage[0].startOffset, 10.0f);
    EXPECT_EQ(lastMessage[0].volume, 0.0f);
    EXPECT_EQ(action->startPoint, 30.0f) << "the next start point";
    // A non-zero start point fades in from 0.
    EXPECT_EQ(player.slots[0].level, 0.0f);
    EXPECT_EQ(player.slots[0].fadeRate, 1.0f);
    Run(0.125f);
    EXPECT_EQ(player.slots[0].state, kQoMusicSlotPlaying);
    Run(1.0f);
    EXPECT_EQ(player.slots[0].level, 1.0f);
    EXPECT_NEAR(streams[0].GetVolume(), 0.5f, 1e-4f) << "the computed volume (global 0.5)";
    EXPECT_EQ(QoMusicGetStatus(&player, kQoMusicAction | kQoMusicQuiet, nullptr), 4);

    // A second track cross-fades over one second; the old one, having start
    // points, is cued again at its next one.
    EXPECT_EQ(QoMusicPlay(&player, kQoMusicQuiet, 0), 1);
    EXPECT_EQ(player.slots[1].state, kQoMusicSlotStarting);
    EXPECT_EQ(player.slots[0].fadeRate, -1.0f);
    EXPECT_EQ(player.slots[1].fadeRate, 1.0f);
    Run(0.5f);
    EXPECT_EQ(player.slots[0].level, 0.5f);
    Run(0.5f);
    EXPECT_EQ(player.slots[0].level, 0.0f);
    EXPECT_EQ(lastPlay[0].type, kQoMusicMessageCue);
    EXPECT_EQ(lastPlay[0].startOffset, 30.0f);
    EXPECT_EQ(player.slots[1].state, kQoMusicSlotPlaying);
    Run(0.5f);
    EXPECT_EQ(player.slots[0].state, kQoMusicSlotCued);
    int32_t perKind[kQoMusicKinds];
    EXPECT_EQ(QoMusicGetStatus(&player, 0x3F, perKind), 4 | 2);
    EXPECT_EQ(perKind[0], 4);
    EXPECT_EQ(perKind[1], 2);

    // Back to the first: the cued slot resumes and takes over; the second,
    // without start points, ends paused.
    EXPECT_EQ(QoMusicPlay(&player, kQoMusicAction, 0), 1);
    EXPECT_EQ(Serve(0), (std::vector<int32_t>{kQoMusicMessageResume}));
    Run(1.5f);
    EXPECT_EQ(player.slots[0].state, kQoMusicSlotPlaying);
    EXPECT_EQ(player.slots[1].state, kQoMusicSlotCued);
    EXPECT_EQ(streams[1].state.load(), kQoMusicStreamPaused);
    EXPECT_EQ(action->startPoint, 10.0f) << "10, 30, then 10 again";
}

// The game redirects a slot to any configured track by its sample; a sample
// no track has, or -1, leaves the slot without a track.
TEST_F(MusicPlayer, SlotsTakeTheTrackOfASampleAndPlayIt) {
    Load(kMusicPlayerTestConfig);
    const int32_t first = player.tracks[0].sample[0];
    EXPECT_NE(QoMusicGetSlotTrack(&player, kQoMusicNoMusic, 0), first);
    QoMusicSetSlotTrack(&player, kQoMusicNoMusic, first);
    EXPECT_EQ(QoMusicGetSlotTrack(&player, kQoMusicNoMusic, 0), first);
    EXPECT_EQ(Track(kQoMusicNoMusic), &player.tracks[0]);
    EXPECT_EQ(QoMusicPlay(&player, kQoMusicNoMusic, 0), 1);
    EXPECT_EQ(QoMusicPlay(&player, kQoMusicNoMusic, 0), 1) << "a playing slot keeps playing";
    EXPECT_EQ(player.slots[1].state, kQoMusicSlotFree);
    for (int32_t none : {-1, 9999}) {
        QoMusicSetSlotTrack(&player, kQoMusicQuiet, none);
        EXPECT_EQ(QoMusicGetSlotTrack(&player, kQoMusicQuiet, 0), -1) << none;
        EXPECT_EQ(QoMusicPlay(&player, kQoMusicQuiet, 0), kQoMusicNoTrack) << none;
    }
    QoMusicSetSlotTrack(&player, 3, first);  // not a kind: nothing
    QoMusicSetSlotTrack(nullptr, kQoMusicQuiet, first);
    EXPECT_EQ(QoMusicGetSlotTrack(nullptr, kQoMusicQuiet, 0), -1);
    EXPECT_EQ(QoMusicReadyNotify(1), 0);
}

// A slot's track by name: only tracks of the slot's kind count, any case;
// selecting an index of another kind or outside the table changes nothing.
TEST_F(MusicPlayer, ASlotsTrackIsFoundByNameAndSelected) {
    Load(kMusicPlayerTestConfig);
    const int32_t act2 = QoMusicFindSlotTrackByName(&player, kQoMusicAction, "ACT2.OGG");
    ASSERT_GE(act2, 0);
    EXPECT_EQ(player.tracks[act2].kind, kQoMusicAction);
    EXPECT_STREQ(player.tracks[act2].name, "act2.ogg");
    struct Case {
        int32_t slot;
        const char* name;
    } misses[] = {
        {kQoMusicOverlay, "act2.ogg"},  // a track of another kind
        {kQoMusicAction, "nothing"},
        {kQoMusicAction, nullptr},
        {3, "act2.ogg"},  // not a kind
    };
    for (const Case& c : misses)
        EXPECT_EQ(QoMusicFindSlotTrackByName(&player, c.slot, c.name), -1)
            << c.slot << " " << (c.name ? c.name : "(null)");
    EXPECT_EQ(QoMusicFindSlotTrackByName(nullptr, kQoMusicAction, "act2.ogg"), -1);

    QoMusicTrack* before = Track(kQoMusicAction);
    ASSERT_NE(before, &player.tracks[act2]);
    const int32_t overlay = QoMusicFindSlotTrackByName(&player, kQoMusicOverlay, "sting.ogg");
    ASSERT_GE(overlay, 0);
    for (int32_t index : {-1, player.trackCount, overlay}) {
        QoMusicSelectSlotTrack(&player, kQoMusicAction, index);
        EXPECT_EQ(Track(kQoMusicAction), before) << index;
    }
    QoMusicSelectSlotTrack(&player, kQoMusicAction, act2);
    EXPECT_EQ(Track(kQoMusicAction), &player.tracks[act2]);
    EXPECT_EQ(QoMusicPlay(&player, kQoMusicAction, 0), 1);
}

TEST_F(MusicPlayer, AnOverlayPlaysOnTopAndHandsBackToItsMainTrack) {
    Load(kMusicPlayerTestConfig);
    ASSERT_EQ(QoMusicPlay(&player, kQoMusicAction, 0), 1);
    Run(1.5f);
    ASSERT_EQ(QoMusicPlay(&player, kQoMusicQuiet, 0), 1);
    Run(1.5f);
    ASSERT_EQ(QoMusicPlay(&player, kQoMusicAction, 0), 1);
    Run(1.5f);
    ASSERT_EQ(player.slots[1].state, kQoMusicSlotCued);

    // The overlay takes the other slot at full level; the main plays on.
    EXPECT_EQ(QoMusicPlay(&player, kQoMusicOverlay, 0), 1);
    const QoMusicSlot& s = player.slots[1];
    EXPECT_EQ(s.currentEntry, 1);
    EXPECT_EQ(s.entries[0], Track(kQoMusicQuiet));
    EXPECT_EQ(s.level, 1.0f);
    EXPECT_EQ(player.slots[0].fadeRate, 0.0f);
    Run(0.25f);
    EXPECT_EQ(s.state, kQoMusicSlotPlaying);
    // It ducks the main track (DUCK -6 2): at no less than 1.0 per second.
    Run(0.25f);
    EXPECT_NEAR(player.duckLevel, 0.75f, 0.001f);
    Run(0.25f);
    EXPECT_NEAR(player.duckLevel, 0.501f, 0.001f);
    EXPECT_NEAR(QoMusicGetDuckLevel(), 0.501f, 0.001f);
    EXPECT_NEAR(streams[0].GetVolume(), 0.501f * 0.5f, 0.001f);
    EXPECT_NEAR(streams[1].GetVolume(), 0.5f, 0.001f) << "not ducked by its own level";

    // The overlay ends: the slot cues its main track again.
    streams[1].state.store(kQoMusicStreamIdle);
    QoMusicUpdate(&player, 0.125f);
    EXPECT_EQ(s.state, kQoMusicSlotCueing);
    EXPECT_EQ(s.currentEntry, 0);
    EXPECT_EQ(s.level, 0.0f);
    EXPECT_EQ(Serve(1), (std::vector<int32_t>{kQoMusicMessageStop, kQoMusicMessageStop,
                                              kQoMusicMessageCue}));
    Run(0.5f);
    EXPECT_EQ(s.state, kQoMusicSlotCued);
    EXPECT_NEAR(player.duckLevel, 1.0f, 0.001f);
    QoMusicDuckOverride = 0.25f;
    Run(0.125f);
    EXPECT_EQ(player.duckLevel, 0.25f);
}

TEST_F(MusicPlayer, ACutsceneStopsTheMusicAndHoldsOtherRequests) {
    Load(kMusicPlayerTestConfig);
    ASSERT_EQ(QoMusicPlay(&player, kQoMusicAction, 0), 1);
    ASSERT_EQ(QoMusicPlay(&player, kQoMusicQuiet, 0), 1);
    Run(0.5f);
    EXPECT_EQ(QoAudioStreamPlay(kQoMusicCutscene), 1);
    EXPECT_EQ(player.slots[0].entries[0], Track(kQoMusicCutscene));
    EXPECT_EQ(player.slots[1].state, kQoMusicSlotFree);
    EXPECT_EQ(player.slots[1].entries[0], nullptr);
    EXPECT_EQ(Serve(1), (std::vector<int32_t>{kQoMusicMessageStop}));
    Run(0.25f);
    ASSERT_EQ(player.slots[0].state, kQoMusicSlotPlaying);
    EXPECT_EQ(lastPlay[0].cutscene, 1);

    // Other requests wait for its end.
    EXPECT_EQ(QoMusicPlay(&player, kQoMusicSignature, 0), 1);
    EXPECT_EQ(Serve(0), std::vector<int32_t>{});
    EXPECT_EQ(Serve(1), std::vector<int32_t>{});
    streams[0].state.store(kQoMusicStreamIdle);
    Run(0.25f);
    EXPECT_EQ(player.slots[0].state, kQoMusicSlotFree);
    EXPECT_EQ(player.slots[1].entries[0], Track(kQoMusicSignature));
    EXPECT_EQ(player.slots[1].state, kQoMusicSlotPlaying);
}

TEST_F(MusicPlayer, StopsFadesAndStopAll) {
    Load(kMusicPlayerTestConfig);
    ASSERT_EQ(QoMusicPlay(&player, kQoMusicQuiet, 0), 1);
    Run(0.25f);
    // Bit 0: a playing slot fades out, then stops.
    EXPECT_TRUE(QoMusicStop(&player, kQoMusicQuiet | kQoMusicAction, 1));
    EXPECT_EQ(player.slots[0].stopAfterFade, 1);
    Run(1.25f);
    EXPECT_EQ(player.slots[0].state, kQoMusicSlotFree);
    EXPECT_EQ(streams[0].state.load(), kQoMusicStreamIdle);
    // Without it, at once; nothing to stop is false.
    ASSERT_EQ(QoMusicPlay(&player, kQoMusicQuiet, 0), 1);
    EXPECT_TRUE(QoMusicStop(&player, kQoMusicQuiet, 0));
    EXPECT_EQ(player.slots[0].state, kQoMusicSlotStopping);
    EXPECT_FALSE(QoMusicStop(&player, kQoMusicSignature, 0));
    Run(0.25f);
    EXPECT_EQ(player.slots[0].state, kQoMusicSlotFree);

    // StopAll frees busy slots and leaves idle ones alone.
    ASSERT_EQ(QoMusicPlay(&player, kQoMusicQuiet, 0), 1);
    Serve(0);
    player.slots[1].state = kQoMusicSlotStopping;
    player.slots[1].level = 0.7f;
    EXPECT_EQ(QoMusicStopAll(&player), 1);
    EXPECT_EQ(player.slots[0].state, kQoMusicSlotFree);
    EXPECT_EQ(player.slots[0].entries[0], nullptr);
    EXPECT_EQ(player.slots[0].level, 0.0f);
    EXPECT_EQ(player.slots[1].state, kQoMusicSlotStopping);
    EXPECT_EQ(player.slots[1].level, 0.7f);
    EXPECT_EQ(Serve(0), (std::vector<int32_t>{kQoMusicMessageStop}));
    EXPECT_EQ(lastMessage[0].loop, 1) << "the stop's marker";
    EXPECT_EQ(Serve(1), std::vector<int32_t>{});
}

TEST_F(MusicPlayer, RefusedPlaysChangeNothing) {
    EXPECT_EQ(QoMusicPlay(nullptr, kQoMusicAction, 0), kQoMusicNoPlayer);
    EXPECT_EQ(QoAudioStreamPlay(kQoMusicAction), kQoMusicNoPlayer) << "no global player";
    Load(kMusicPlayerTestConfig);
    QoSoundSetOff(1);
    EXPECT_EQ(QoMusicPlay(&player, kQoMusicAction, 0), kQoMusicNoPlayer);
    QoSoundSetOff(0);
    EXPECT_EQ(QoMusicPlay(&player, 3, 0), kQoMusicNoTrack);
    Track(kQoMusicAction)->sample[1] = -1;
    QoMusicSetVariant(&player, 1);
    EXPECT_EQ(QoMusicPlay(&player, kQoMusicAction, 0), kQoMusicNoTrack);
    QoMusicSetVariant(&player, 0);
    EXPECT_EQ(Serve(0), std::vector<int32_t>{});

    // Music disabled: the stream refuses all but the cutscene track.
    manager.musicEnabled = 0;
    EXPECT_EQ(QoMusicPlay(&player, kQoMusicAction, 0), kQoMusicRefused);
    manager.musicEnabled = 1;

    // Both slots busy with other tracks: no slot.
    ASSERT_EQ(QoMusicPlay(&player, kQoMusicAction, 0), 1);
    ASSERT_EQ(QoMusicPlay(&player, kQoMusicQuiet, 0), 1);
    EXPECT_EQ(QoMusicPlay(&player, kQoMusicSignature, 0), kQoMusicNoSlot);
    EXPECT_EQ(QoMusicPlay(&player, kQoMusicOverlay, 0), kQoMusicNoSlot);
}

TEST_F(MusicPlayer, ASlotCuesItsTrackPaused) {
    Load(kMusicPlayerTestConfig);
    QoMusicSlot& slot = player.slots[1];
    EXPECT_EQ(slot.Cue(), kQoMusicNoEntry);
    ASSERT_EQ(slot.Assign(Track(kQoMusicAction), 0), 1);
    EXPECT_EQ(slot.Assign(Track(kQoMusicAction), 0), 0) << "already its track";
    slot.volumeSent = 0.5f;
    EXPECT_EQ(slot.Cue(), 1);
    EXPECT_EQ(slot.state, kQoMusicSlotCueing);
    EXPECT_EQ(slot.volumeSent, 0.0f);
    EXPECT_EQ(Serve(1), (std::vector<int32_t>{kQoMusicMessageStop, kQoMusicMessageCue}));
    EXPECT_EQ(lastPlay[1].startOffset, 10.0f);
    EXPECT_EQ(Track(kQoMusicAction)->startPoint, 30.0f);
    EXPECT_EQ(slot.Cue(), kQoMusicNoSlot) << "while cueing";
    Run(0.25f);
    EXPECT_EQ(slot.state, kQoMusicSlotCued);
    EXPECT_EQ(QoMusicGetStatus(&player, kQoMusicAction, nullptr), 2);
}

TEST_F(MusicPlayer, VolumesAndStartPoints) {
    Load(kMusicPlayerTestConfig);
    QoMusicSetVolume(&player, 0.0f, 2.0f);
    Run(1.0f);
    EXPECT_NEAR(player.musicVolume, 0.5f, 1e-5f);
    Run(1.0f);
    EXPECT_EQ(player.musicVolume, 0.0f);
    EXPECT_EQ(player.musicFadeRate, 0.0f);
    QoMusicSetVolume(&player, 0.75f, 0.0f);
    EXPECT_EQ(player.musicVolume, 0.75f);

    QoMusicSetMasterVolume(&player, 3.0f);
    EXPECT_EQ(player.masterVolume, 1.0f);
    QoMusicSetKindVolumes(&player, kQoMusicQuiet | kQoMusicOverlay, -1.0f);
    EXPECT_EQ(player.kindVolumes[0], 0.0f);
    EXPECT_EQ(player.kindVolumes[1], 1.0f);
    EXPECT_EQ(player.kindVolumes[3], 0.0f);

    EXPECT_EQ(QoMusicSetStartPoint(&player, kQoMusicQuiet, -4.0f), 1);
    EXPECT_EQ(Track(kQoMusicQuiet)->startPoint, 0.0f);
    EXPECT_EQ(QoMusicSetStartPoint(&player, 5, 4.0f), 0);

    // The stream volume: master x duck x level x kind x music x attenuation
    // x global (0.5 from the file).
    QoMusicSetKindVolumes(&player, 0x3F, 0.5f);
    QoMusicSetVolume(&player, 1.0f, 0.0f);
    QoMusicSetMasterVolume(&player, 0.5f);
    ASSERT_EQ(QoMusicPlay(&player, kQoMusicSignature, 0), 1);
    Run(0.25f);
    EXPECT_NEAR(streams[0].GetVolume(), 0.125f, 1e-4f);
    // Music off: nothing more is sent.
    QoMusicOff.store(1);
    QoMusicSetMasterVolume(&player, 1.0f);
    Run(0.25f);
    EXPECT_NEAR(streams[0].GetVolume(), 0.125f, 1e-4f);
}

namespace {

// The engine's streams with their threads, on the manual sink, over a scratch
// folder holding a quarter-second Ogg track.
struct MusicPlayerStreamTest : soundtest::EngineFixture {
    std::string root;
    QoMusicPlayer player;
    std::vector<uint8_t> memory = std::vector<uint8_t>(32 * 1024);

    void SetUp() override {
        QoMusicPlayerResetForTests();
        QoFileResetForTests();
        root = soundtest::OggScratchFolder("qoplayer");
        ASSERT_FALSE(root.empty());
        std::ofstream(root + "music.cfg") << "SIGNATURE m.ogg\n";
        soundtest::EngineFixture::SetUp();
        QoSoundBanksResetForTests();
    }
    void TearDown() override {
        soundtest::EngineFixture::TearDown();
        QoMusicPlayerResetForTests();
        QoFileResetForTests();
        std::system(("rm -rf '" + root + "'").c_str());
    }
    // Reads the configuration and gives its signature track an engine sample.
    void LoadSignatureTrack() {
        uintptr_t cursor = reinterpret_cast<uintptr_t>(memory.data());
        player.Init("music.cfg", "", &cursor, cursor + memory.size());
        QoMusicTrack* track = player.FindTrack(kQoMusicSignature);
        ASSERT_NE(track, nullptr);
        const int32_t index = QoSoundRegisterSample(track->path, 1);
        ASSERT_GE(index, 0);
        track->sample[0] = track->sample[1] = index;
        QoSoundSetTrackValue(index, 1);
    }
    // Frames of 10 ms until done. The stream thread decodes beside the test,
    // so the wait allows for a loaded machine: up to 4000 frames (each with
    // a 1 ms sleep), as eventually() waits elsewhere.
    bool Until(const std::function<bool()>& done) {
        for (int i = 0; i < 4000; ++i) {
            QoMusicUpdate(&player, 0.01f);
            if (done())
                return true;
            Render(480);
            plat::os::sleepMs(1);
        }
        return done();
    }
};

using MusicPlayerStreamIsolated = MusicPlayerStreamTest;

}  // namespace

TEST_F(MusicPlayerStreamIsolated, ATrackPlaysOnItsStreamAndTheSlotIsFreedAtItsEnd) {
    ASSERT_NO_FATAL_FAILURE(LoadSignatureTrack());

    ASSERT_EQ(QoMusicPlay(&player, kQoMusicSignature, 0), 1);
    ASSERT_TRUE(Until([&] { return player.slots[0].state == kQoMusicSlotPlaying; }));
    EXPECT_EQ(m->Stream(0)->state.load(), kQoMusicStreamPlaying);
    ASSERT_TRUE(Until([&] { return m->Stream(0)->GetVolume() == 1.0f; }));
    // A quarter second, not looping: the stream ends and the slot is free.
    ASSERT_TRUE(Until([&] { return player.slots[0].state == kQoMusicSlotFree; }));
    EXPECT_EQ(m->Stream(0)->IsIdle(), true);
}

TEST_F(MusicPlayer, PauseGroupHoldsThePlayingStreamsAndResumeGoesOn) {
    Load(kMusicPlayerTestConfig);
    ASSERT_EQ(QoMusicPlay(&player, kQoMusicSignature, 0), 1);
    Run(0.25f);
    ASSERT_EQ(player.slots[0].state, kQoMusicSlotPlaying);
    ASSERT_EQ(player.slots[1].Assign(Track(kQoMusicAction), 0), 1);
    ASSERT_EQ(player.slots[1].Cue(), 1);
    Run(0.25f);
    ASSERT_EQ(player.slots[1].state, kQoMusicSlotCued);

    // Other groups and a null player change nothing.
    Music_PauseGroup(&player, 0x0F);
    Music_PauseGroup(nullptr, kQoMusicGroup);
    EXPECT_TRUE(Serve(0).empty());
    EXPECT_EQ(player.pausedGroups, 0u);

    // Only the playing stream is paused, and only once.
    Music_PauseGroup(&player, kQoMusicGroup | 0x20);
    Music_PauseGroup(&player, kQoMusicGroup);
    EXPECT_EQ(Serve(0), (std::vector<int32_t>{kQoMusicMessagePause}));
    EXPECT_TRUE(Serve(1).empty());
    Run(0.5f);  // the paused stream still holds its track: the slot stays
    EXPECT_EQ(player.slots[0].state, kQoMusicSlotPlaying);
    EXPECT_EQ(streams[0].state.load(), kQoMusicStreamPaused);

    Music_ResumeGroup(&player, 0x20);
    EXPECT_TRUE(Serve(0).empty());
    Music_ResumeGroup(&player, kQoMusicGroup);
    Music_ResumeGroup(&player, kQoMusicGroup);
    EXPECT_EQ(Serve(0), (std::vector<int32_t>{kQoMusicMessageResume}));
    EXPECT_TRUE(Serve(1).empty()) << "a cued slot stays cued";
    EXPECT_EQ(streams[0].state.load(), kQoMusicStreamPlaying);

    // A slot stopped while paused is not resumed.
    Music_PauseGroup(&player, kQoMusicGroup);
    Serve(0);
    QoMusicStopAll(&player);
    Serve(0);
    Music_ResumeGroup(&player, kQoMusicGroup);
    EXPECT_TRUE(Serve(0).empty());
}

TEST_F(MusicPlayerStreamIsolated, PauseGroupKeepsTheStreamsPlace) {
    ASSERT_NO_FATAL_FAILURE(LoadSignatureTrack());
    QoMusicStream* stream = m->Stream(0);
    auto played = [&] {
        plat::audio::VoiceState st{};
        if (stream->voice)
            stream->voice->getState(&st);
        return st.samplesPlayed;
    };

    ASSERT_EQ(QoMusicPlay(&player, kQoMusicSignature, 0), 1);
    ASSERT_TRUE(Until([&] { return played() > 0; }));
    Music_PauseGroup(&player, kQoMusicGroup);
    ASSERT_TRUE(Until([&] { return stream->state.load() == kQoMusicStreamPaused; }));
    const uint64_t at = played();
    ASSERT_GT(at, 0u);
    Render(4800);
    Render(4800);
    EXPECT_EQ(played(), at) << "a paused stream does not advance";
    EXPECT_EQ(player.slots[0].state, kQoMusicSlotPlaying);

    Music_ResumeGroup(&player, kQoMusicGroup);
    ASSERT_TRUE(Until([&] { return played() > at; }));
    EXPECT_EQ(stream->state.load(), kQoMusicStreamPlaying);
    // It plays out the rest of its quarter second and ends as before.
    ASSERT_TRUE(Until([&] { return player.slots[0].state == kQoMusicSlotFree; }));
}
