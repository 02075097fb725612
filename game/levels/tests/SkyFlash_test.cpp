// The level's lightning: its section (keywords, the 16-bolt and 32-cue
// limits, keyed words taken only when they start with their key), a strike
// from start to idle as drawn, the fades, cut-scene flashes and automatic
// strikes without bolts.
#include "game/levels/SkyFlash.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qorand.h"
#include "game/cutscenes/CutsceneListSeams.h"
#include "game/flow/gameflow.h"
#include "game/maths/tests/drawrecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The frame counts in the tests follow from this step: 0.1 s is 3 frames, 0.4 s is 12 and a second
// is 30.
constexpr float kSkyFlashDt = 1.0f / 30.0f;

class SkyFlashTest : public ::testing::Test {
protected:
    static constexpr uint32_t kArenaBytes = 8192;
    std::vector<std::string> names = {"bolt1", "bolt2", "bolt3", "bolt4"};
    QoSceneInstance instances[4] = {};
    uint8_t visibility[4] = {1, 1, 1, 1};
    // Each entry points into names and instances, so neither may be resized or moved once SetUp
    // has filled the table.
    std::vector<QoSceneSpecialEntry> entries;
    QoSceneInstanceInfo info = {0, visibility, 4};
    QoScene scene = {};
    std::unique_ptr<uint8_t[]> arena{new uint8_t[kArenaBytes]};
    WorldInfo world{};
    std::string text;
    DrawRecorder draws;

    void SetUp() override {
        for (size_t i = 0; i < names.size(); ++i) {
            // The bolts start visible, so a hidden one shows that loading or an update touched it.
            instances[i].flags = kQoInstanceVisible;
            entries.push_back({nullptr, names[i].c_str(), &instances[i]});
        }
        scene.specials = entries.data();
        scene.specialCount = int32_t(entries.size());
        scene.instanceInfo = &info;
        world.levelScene = &scene;
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.get());
        world.arenaEnd = world.arenaCursor + kArenaBytes;
        WorldInfo_Current = &world;
        GameFrameTime = kSkyFlashDt;
        // A fixed seed makes the random choices of a strike repeat from one test run to the next.
        QoRandSetSeed(7);
        CutsceneListResetForTests();
    }
    void TearDown() override {
        // Tests whose section makes no controller leave this null.
        if (world.lightning)
            Lightning_Release(world.lightning);
        WorldInfo_Current = nullptr;
        GameFrameTime = 0.0f;
        QoRandResetForTests();
        CutsceneListResetForTests();
    }
    // Neither the arena cursor nor world.lightning is rewound here, so a second call in one test
    // meets whatever the first one left. The text is kept in a member and outlives the call.
    LightningController* Load(const std::string& lines) {
        text = "<lightning>\n" + lines + "</lightning>\n";
        world.levelTextLength = int32_t(text.size());
        Lightning_Load(&world, text.c_str());
        return world.lightning;
    }
    bool Shown(int32_t i) const { return instances[i].flags & kQoInstanceVisible; }
    // The alpha of the last rectangle drawn, -1 when the last draw drew none.
    int32_t DrawAlpha() {
        // Clearing first leaves just this draw's calls in the recorder. That keeps -1, no
        // rectangle at all, apart from 0, a rectangle drawn fully clear.
        draws.calls.clear();
        Lightning_Draw(world.lightning);
        if (draws.calls.empty())
            return -1;
        return int32_t(draws.calls.back().colour >> 24);
    }
};

TEST_F(SkyFlashTest, TheSectionMakesOneControllerAndReadsItsKeywords) {
    std::string lines =
        "add_special bolt4\n"  // before the start: no controller yet
        "lightning_start\nSET_AUTOMATE\nadd_special bolt2\nadd_special nothing\n";
    // With the two add_special lines above, these make 18 bolts after the start line, two more
    // than fit.
    for (int32_t i = 0; i < 16; ++i)
        lines += "add_special bolt3\n";
    lines +=
        "lightning_start\n"                    // a second start keeps the controller
        "add_cutscene_strike special=bolt1\n"  // no frame: nothing
        "add_cutscene_strike frame=120 special=bolt1\n"
        "add_cutscene_strike \"frame=30\"\n"
        "add_cutscene_strike xframe=5 frame= special\n"  // no keyed word: nothing
        "lightning_end\nadd_special bolt4\n";
    const LightningController* c = Load(lines);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 16, 0u);
    // The section spells the keyword in capitals and a later test in small letters, so case must
    // not matter.
    EXPECT_TRUE(c->flags & kLightningAutomatic);
    EXPECT_TRUE(c->flags & kLightningFadeAtEnd);
    EXPECT_EQ(c->specialCount, 16);  // the 17th and later are ignored
    EXPECT_STREQ(QoSpecialGetName(&c->specials[0]), "bolt2");
    EXPECT_FALSE(QoSpecialExists(&c->specials[1]));  // not found: an empty slot, counted
    EXPECT_FALSE(Shown(1));
    EXPECT_FALSE(Shown(2));
    EXPECT_TRUE(Shown(3)) << "nothing before the start line or after the end line is read";
    // Of the four cue lines only the two with a word that starts with "frame=" and has a number
    // count; the quoted one is among them.
    ASSERT_EQ(c->cueCount, 2);
    EXPECT_EQ(c->cues[0].frame, 120);
    EXPECT_STREQ(QoSpecialGetName(&c->cues[0].special), "bolt1");
    EXPECT_FALSE(Shown(0)) << "a cue's bolt is hidden";
    EXPECT_EQ(c->cues[1].frame, 30);
    EXPECT_FALSE(QoSpecialExists(&c->cues[1].special));

    // A world that has a controller reads nothing more.
    const uintptr_t cursor = world.arenaCursor;
    Load("lightning_start\nset_automate\nlightning_end\n");
    // The same pointer and an unmoved arena cursor show that the second section neither replaced
    // the controller nor took memory.
    EXPECT_EQ(world.lightning, c);
    EXPECT_EQ(world.arenaCursor, cursor);
}

TEST_F(SkyFlashTest, NoControllerWithoutStartOrRoom) {
    EXPECT_EQ(Load("set_automate\nadd_special bolt1\n"), nullptr);
    EXPECT_TRUE(Shown(0));
    // The room left is 16 bytes short of a controller, so the load must fail wherever the cursor
    // stands.
    world.arenaEnd = world.arenaCursor + sizeof(LightningController) - 16;
    EXPECT_EQ(Load("lightning_start\nadd_special bolt1\n"), nullptr);
    // With no controller made, the add_special line must not hide its bolt either.
    EXPECT_TRUE(Shown(0));
}

TEST_F(SkyFlashTest, CutsceneStrikesBeyondThirtyTwoAreDropped) {
    std::string lines = "lightning_start\n";
    for (int32_t i = 0; i < 40; ++i)
        lines += "add_cutscene_strike frame=" + std::to_string(i) + "\n";
    const LightningController* c = Load(lines);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->cueCount, 32);
    // Frame 31 in the last slot shows that the first 32 cues are kept and the later ones dropped.
    EXPECT_EQ(c->cues[31].frame, 31);
}

// A strike without fades: its flashes each show one bolt for about 0.1 s
// under the flash overlay, with pauses of up to 0.4 s between them drawn
// grey at alpha 20; then all is idle and nothing is drawn.
TEST_F(SkyFlashTest, AStrikeShowsItsFlashesWithPausesBetween) {
    LightningController* c = Load("lightning_start\nadd_special bolt1\nadd_special bolt2\n");
    ASSERT_NE(c, nullptr);
    // The seed is set once in SetUp, so the runs draw on successive random numbers and cover
    // different flash counts and pauses.
    for (int32_t run = 0; run < 20; ++run) {
        Lightning_StartStrike(c, false, false);
        // This is read before the first update, because the updates count it down to 0.
        const int32_t flashes = c->flashesLeft;
        ASSERT_GE(flashes, 3);
        ASSERT_LE(flashes, 5);
        int32_t flashesSeen = 0, flashFrames = 0, pauseFrames = 0, longestPause = 0;
        bool wasShown = false;
        // The longest strike, 5 flashes of 4 frames with pauses of 13 between them, takes about 72
        // frames. The rest of the 200 check that nothing is drawn once it is over.
        for (int32_t frame = 0; frame < 200; ++frame) {
            Lightning_Update(c);
            const bool shown = Shown(0) || Shown(1);
            // Only the change from hidden to shown counts, so a flash lasting several frames adds
            // one. Two flashes without a hidden frame between them would count as one and fail the
            // total below.
            flashesSeen += shown && !wasShown;
            wasShown = shown;
            const int32_t alpha = DrawAlpha();
            if (alpha < 0) {
                EXPECT_FALSE(shown);
                continue;
            }
            const DrawRecorder::Call& rect = draws.calls.back();
            EXPECT_EQ(rect.rect[0], -32);
            EXPECT_EQ(rect.rect[1], -12);
            EXPECT_EQ(rect.rect[2], 10260);
            EXPECT_EQ(rect.rect[3], 3592);
            // Both fades are off in this strike, so a running fade timer can only mean a pause
            // between flashes.
            if (c->fadeTimer > 0.0f) {
                ++pauseFrames;
                longestPause = std::max(longestPause, pauseFrames);
                EXPECT_EQ(rect.colour, 20u << 24 | 40u << 16 | 40u << 8 | 40u);
                EXPECT_EQ(rect.material, c->darkenMtl.material);
            } else {
                pauseFrames = 0;
                ++flashFrames;
                EXPECT_LE(alpha, 124);
                EXPECT_EQ(rect.colour & 0xFFFFFF, 40u << 16 | 40u << 8 | 35u);
                EXPECT_EQ(rect.material, c->flashMtl.material);
            }
        }
        EXPECT_EQ(flashesSeen, flashes) << "run " << run;
        // A flash of 0.1 s covers 3 or 4 frames, with one frame of slack for the whole strike: 3
        // flashes may take 8 to 12 frames.
        EXPECT_GE(flashFrames, 3 * flashes - 1);
        EXPECT_LE(flashFrames, 4 * flashes);
        EXPECT_LE(longestPause, 13);  // 0.4 s of 1/30 s frames, and one over
        EXPECT_EQ(c->flashesLeft, 0);
        EXPECT_FALSE(Shown(0) || Shown(1));
        EXPECT_FALSE(QoSpecialExists(&c->current));
    }
}

TEST_F(SkyFlashTest, FadesRiseBeforeAndFallAfterTheStrike) {
    LightningController* c = Load("lightning_start\nadd_special bolt1\n");
    ASSERT_NE(c, nullptr);
    Lightning_StartStrike(c, true, true);
    EXPECT_GE(c->fadeLength, 1.5f);
    EXPECT_LT(c->fadeLength, 2.5f);
    EXPECT_EQ(DrawAlpha(), 0) << "the fade-in starts clear";
    std::vector<int32_t> rise;
    // The cap of 200 ends the loop if the timer never runs down. The longest fade-in, under 2.5 s,
    // needs about 75 frames.
    while (c->fadeTimer > 0.0f && rise.size() < 200) {
        // Drawing comes before the update, so the first sample is the clear start and the last is
        // taken with the timer still above 0. That is why the end is checked against 19 and not
        // 20.
        rise.push_back(DrawAlpha());
        Lightning_Update(c);
    }
    ASSERT_GT(rise.size(), 30u);
    for (size_t i = 1; i < rise.size(); ++i)
        EXPECT_GE(rise[i], rise[i - 1]) << i;
    EXPECT_GE(rise.back(), 19);
    // Flashes, then the fade-out, falling from 20 to clear.
    int32_t frames = 0;
    // The flashes in between are skipped. The loop may also end at its 300 frame cap, so the flag
    // is asserted afterwards.
    while (!(c->flags & kLightningFadingOut) && frames++ < 300)
        Lightning_Update(c);
    ASSERT_TRUE(c->flags & kLightningFadingOut);
    EXPECT_GE(c->fadeLength, 2.0f);
    std::vector<int32_t> fall;
    while (c->fadeTimer > 0.0f && fall.size() < 200) {
        fall.push_back(DrawAlpha());
        Lightning_Update(c);
    }
    // A fade-out of at least 2 s gives about 60 samples at 30 frames a second.
    ASSERT_GT(fall.size(), 50u);
    EXPECT_GE(fall.front(), 19);
    for (size_t i = 1; i < fall.size(); ++i)
        EXPECT_LE(fall[i], fall[i - 1]) << i;
    EXPECT_LE(fall.back(), 1);
    Lightning_Update(c);
    EXPECT_EQ(DrawAlpha(), -1);
}

TEST_F(SkyFlashTest, CutsceneCuesFlashTheirBoltOnceAtTheirFrame) {
    LightningController* c = Load(
        "lightning_start\nadd_special bolt1\nadd_cutscene_strike frame=40 special=bolt3\n"
        "add_cutscene_strike frame=60\n");
    ASSERT_NE(c, nullptr);
    // Only the second cut-scene plays, so its frame must be the one used although it is not first
    // in the list. Frame 45 is past the cue at 40 and short of the one at 60.
    LevelCutscene list[2] = {{0, -1, nullptr}, {0, -1, nullptr, 1, 45.0f}};
    CutsceneListSetForTests(list, 2, false);
    Lightning_Update(c);
    EXPECT_TRUE(c->cues[0].done);
    EXPECT_FALSE(c->cues[1].done);
    EXPECT_TRUE(Shown(2)) << "the cue's own bolt, not a random one";
    EXPECT_FALSE(Shown(0));
    EXPECT_FLOAT_EQ(c->flashLength, kLightningCutsceneFlashLength);
    // Five updates, about 0.17 s, outlast the flash. The frame stays at 45, still past the cue, so
    // only its done mark keeps the bolt from being shown again.
    for (int32_t i = 0; i < 5; ++i)
        Lightning_Update(c);
    EXPECT_FALSE(Shown(2));
    list[1].frame = 61.0f;
    Lightning_Update(c);
    EXPECT_TRUE(c->cues[1].done);
    EXPECT_GT(DrawAlpha(), 0) << "a cue without a bolt still flashes the screen";
    // The bolt from add_special is not put in place of the missing one.
    EXPECT_FALSE(Shown(0) || Shown(2));
    // The reset arms both cues again and hides the bolts.
    Lightning_Reset(c);
    EXPECT_FALSE(c->cues[0].done || c->cues[1].done);
    EXPECT_FALSE(Shown(0) || Shown(2));
    // No cut-scene playing: no cue fires.
    list[1].playing = 0;
    // The frame still stands at 61, past both cues, so nothing but the playing flag holds them
    // back.
    for (int32_t i = 0; i < 5; ++i)
        Lightning_Update(c);
    EXPECT_FALSE(c->cues[0].done);
    // A cue firing during a random flash hides that flash's bolt.
    Lightning_StartStrike(c, false, false);
    // The strike need not show its bolt on the first update, so this waits for it. bolt1 is the
    // only bolt a random flash can pick here; bolt3 belongs to the cue.
    for (int32_t i = 0; i < 100 && !Shown(0); ++i)
        Lightning_Update(c);
    ASSERT_TRUE(Shown(0));
    list[1].playing = 1;
    list[1].frame = 45.0f;
    Lightning_Update(c);
    EXPECT_TRUE(c->cues[0].done);
    EXPECT_TRUE(Shown(2));
    EXPECT_FALSE(Shown(0));
}

TEST_F(SkyFlashTest, AutomaticStrikesWithoutBoltsStillFlashTheScreen) {
    LightningController* c = Load("lightning_start\nset_automate\nadd_special missing\n");
    ASSERT_NE(c, nullptr);
    int32_t flashFrames = 0, firstFlash = -1;
    // These 16 s reach past the latest start of the first strike, at 15 s.
    for (int32_t frame = 0; frame < 30 * 16; ++frame) {
        Lightning_Update(c);
        const int32_t alpha = DrawAlpha();
        // Frames with the fade timer running are fades or pauses, which also draw with an alpha
        // above 0, so they are not counted as flashes.
        if (alpha > 0 && c->fadeTimer <= 0.0f) {
            ++flashFrames;
            if (firstFlash < 0)
                firstFlash = frame;
        }
    }
    // Frames count from 0, so a wait of 5 s may end at frame 149; 15 s with a frame to spare gives
    // 451.
    EXPECT_GE(firstFlash, 5 * 30 - 1) << "the first strike waits 5 to 15 s";
    EXPECT_LE(firstFlash, 15 * 30 + 1);
    EXPECT_GT(flashFrames, 0);
    EXPECT_FALSE(QoSpecialExists(&c->current));
}

}  // namespace
