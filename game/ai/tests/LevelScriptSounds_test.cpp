// "PlaySfx" and "PlayOverlay": the sample of the sound configuration played
// at once, registered with the level when its line is read, and the overlay
// track of the music configuration put on a stream.
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qomemfile.h"
#include "davade/qosound/qomusicplayer.h"
#include "game/ai/FlowActions.h"
#include "game/characters/BlastApplySeams.h"
#include "game/flow/tests/LevelSoundTestSupport.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/levels/LevelSfx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fixture's world is made current for the length of a test. The seams are reset on both sides,
// so that records pass neither into a test nor out of it.
class LevelScriptSoundsTest : public LevelSoundFixture {
protected:
    void SetUp() override {
        LevelSoundFixture::SetUp();
        BlastApplySeamsResetForTests();
        LevelSfxResetForTests();
        savedWorld = WorldInfo_Current;
        WorldInfo_Current = &world;
    }
    void TearDown() override {
        WorldInfo_Current = savedWorld;
        BlastApplySeamsResetForTests();
        LevelSfxResetForTests();
        QoMusicPlayerResetForTests();
        LevelSoundFixture::TearDown();
    }
    // Takes a script line by its table row: parse is the step done when the level is read, run the
    // one done when the script reaches the line. There is room for four words.
    static void Line(int32_t row, const std::vector<const char*>& words, bool load = false) {
        char* args[4] = {};
        for (size_t i = 0; i < words.size(); ++i)
            args[i] = const_cast<char*>(words[i]);
        const FlowActionEntry& e = FlowActionTable[row];
        (load ? e.parse : e.run)(nullptr, nullptr, args, int32_t(words.size()));
    }
    WorldInfo* savedWorld = nullptr;
};

TEST_F(LevelScriptSoundsTest, PlaySfxPlaysTheNamedSample) {
    // The sound number is the place in this list, so ping is 1 and clank is 2.
    Samples({"hum", "ping", "clank"});
    struct Case {
        std::vector<const char*> words;
        int32_t calls, sound;
    } cases[] = {
        {{"name=ping"}, 1, 1}, {{"NAME=Clank"}, 1, 2}, {{"name=missing"}, 0, -1}, {{"ping"}, 0, -1},
        {{}, 0, -1},
    };
    for (const Case& c : cases) {
        BlastApplySeamsResetForTests();
        // Set by hand, since 0 is a real sample (hum) and a line that plays nothing has to read as
        // -1.
        Sfx_RawRecord.sound = -1;
        Line(30, c.words);
        EXPECT_EQ(Sfx_RawRecord.calls, c.calls) << (c.words.empty() ? "" : c.words[0]);
        EXPECT_EQ(Sfx_RawRecord.sound, c.sound) << (c.words.empty() ? "" : c.words[0]);
    }
}

TEST_F(LevelScriptSoundsTest, PlaySfxLoadRegistersTheSampleWithTheLevel) {
    Line(30, {"name=ping"}, true);
    // Without "name=" the line registers nothing, so the count stays at 1.
    Line(30, {"other"}, true);
    ASSERT_EQ(LevelSfx_Record.registeredCount, 1);
    EXPECT_STREQ(LevelSfx_Record.registered[0], "ping");
    EXPECT_EQ(Sfx_RawRecord.calls, 0);
}

TEST_F(LevelScriptSoundsTest, PlayOverlayTakesTheOverlayOfThatName) {
    std::string text =
        "QUIET calm.ogg\n  ID calm\nOVERLAY sting.ogg\n  ID sting\nOVERLAY horn.ogg\n  ID horn\n";
    std::vector<uint8_t> memory(64 * 1024);
    QoMusicPlayer player;
    QoFPar* r = QoFParOpenHandle("music.cfg", QoMemFileOpen(text.data(), int32_t(text.size()), 0));
    ASSERT_NE(r, nullptr);
    // The player takes its memory from this block, between cursor and the end passed with it. The
    // vector is declared before the player and so outlives it.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(memory.data());
    ASSERT_EQ(player.InitFromReader(r, "ENG", &cursor, cursor + memory.size()), 1);
    QoFParClose(r);
    ASSERT_NE(player.bank, nullptr);
    // Asking by kind gives the overlay in use, which after loading is the first in the file,
    // sting, and not horn.
    QoMusicTrack* first = player.FindTrack(kQoMusicOverlay);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "sting");
    struct Case {
        const char* word;
        const char* current;  // the overlay afterwards
    } cases[] = {
        {"name=HORN", "horn"},
        {"name=calm", "horn"},  // not an overlay
        {"name=none", "horn"},
        {"name=sting", "sting"},
    };
    // The cases build on one another: horn, chosen first, has to survive "calm", a quiet track,
    // and "none", which no track has, until sting replaces it.
    for (const Case& c : cases) {
        Line(32, {c.word});
        ASSERT_NE(player.FindTrack(kQoMusicOverlay), nullptr);
        EXPECT_STREQ(player.FindTrack(kQoMusicOverlay)->name, c.current) << c.word;
    }
}

}  // namespace
