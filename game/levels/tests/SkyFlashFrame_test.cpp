// The lightning as the screen shows it: a strike run frame by frame, each
// frame's overlay drawn on the software device and read back, at frame times
// from 1/60 s up to the game's 0.1 s cap (a slow machine, or the headless
// game with its frame dumps).
#include "davade/qo3d/tests/mtl_fixture.h"
#include "davade/qo3d/tests/screen_replay.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qoprimmtl.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoview.h"
#include "game/cutscenes/CutsceneListSeams.h"
#include "game/flow/gameflow.h"
#include "game/levels/SkyFlash.h"
#include "game/maths/gamedraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kSkyFlashFrameW = 32;
constexpr uint32_t kSkyFlashFrameH = 16;
constexpr uint32_t kSkyFlashFrameClear = 0xFF606060u;

class SkyFlashFrameTest : public mtl_test::MtlShaderTest {
protected:
    void SetUp() override {
        MtlShaderTest::SetUp();
        Reset();
        GameDraw = kGameDrawEngine;
        StartShaders(kSkyFlashFrameW, kSkyFlashFrameH, 6);
        QoPrimInit();
    }
    void TearDown() override {
        if (world.lightning)  // its materials, before the material system goes
            Lightning_Release(world.lightning);
        GameFrameTime = 0.0f;
        WorldInfo_Current = nullptr;
        CutsceneListResetForTests();
        Reset();
        MtlShaderTest::TearDown();
    }
    static void Reset() {
        QoPrimSlotsResetForTests();
        QoPrimResetForTests();
        QoPrimMtlResetForTests();
        QoViewResetForTests();
    }
    // The level's controller (from its section) with two bolts, as the
    // yard has: the bolts' instances, hidden until a flash shows one.
    LightningController* Controller() {
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.data());
        world.arenaEnd = world.arenaCursor + arena.size();
        world.levelTextLength = int32_t(std::strlen(kSkyFlashFrameText));
        Lightning_Load(&world, kSkyFlashFrameText);
        LightningController* c = world.lightning;
        if (!c)
            return nullptr;
        for (int32_t i = 0; i < 2; ++i) {
            c->specials[i] = QoHSpecial{&scene, nullptr, &bolts[i]};
            QoSpecialSetVisible(&c->specials[i], 0, 0);
        }
        c->specialCount = 2;
        return c;
    }
    bool BoltShown() const { return (bolts[0].flags | bolts[1].flags) & kQoInstanceVisible; }
    bool Shown(int32_t bolt) const { return bolts[bolt].flags & kQoInstanceVisible; }
    // The frame's overlay drawn on the cleared screen: the middle pixel's
    // green.
    static int32_t DrawnGreen(LightningController* c) {
        Lightning_Draw(c);
        screen_replay::Replay(kSkyFlashFrameClear);
        const std::vector<uint32_t> pixels =
            screen_replay::Pixels(kSkyFlashFrameW, kSkyFlashFrameH);
        QoRenderBufferFlip();  // the frame's end
        return int32_t(pixels[kSkyFlashFrameH / 2 * kSkyFlashFrameW + kSkyFlashFrameW / 2] >> 8 &
                       0xFF);
    }

    static constexpr const char* kSkyFlashFrameText =
        "<lightning>\nlightning_start\n</lightning>\n";
    std::vector<uint8_t> arena = std::vector<uint8_t>(8192);
    WorldInfo world{};
    QoScene scene = {};
    QoSceneInstance bolts[2] = {};
};

// Every flash of a strike without fades brightens the screen in at least one
// frame while one of the bolts is shown; the pauses between the flashes
// darken it, and nothing is drawn before or after the strike. A playing
// cut-scene's cues each flash once, seen the same way with the cue's own
// bolt.
TEST_F(SkyFlashFrameTest, EveryFlashOfAStrikeIsSeenWithItsBoltAtAnyFrameTime) {
    LightningController* c = Controller();
    ASSERT_NE(c, nullptr);
    const int32_t clear = int32_t(kSkyFlashFrameClear >> 8 & 0xFF);
    EXPECT_EQ(DrawnGreen(c), clear) << "idle: nothing drawn";

    // Three cues ten cut-scene frames apart, their bolts taking turns; the
    // cut-scene advances a frame each game frame.
    constexpr int32_t kCues = 3;
    for (int32_t i = 0; i < kCues; ++i)
        c->cues[i] = {0, 5 + 10 * i, QoHSpecial{&scene, nullptr, &bolts[i % 2]}};
    c->cueCount = kCues;
    WorldInfo_Current = &world;
    LevelCutscene cutscene = {0, -1, nullptr, 0, 0.0f};
    CutsceneListSetForTests(&cutscene, 1, false);

    struct Case {
        const char* name;
        bool cutscene;
    };
    for (const Case& run : {Case{"strike", false}, Case{"cut-scene", true}}) {
        for (const float dt : {1.0f / 60.0f, 1.0f / 30.0f, 0.075f, 0.1f}) {
            SCOPED_TRACE(testing::Message() << run.name << " at " << dt);
            GameFrameTime = dt;
            int32_t flashes = kCues;
            if (run.cutscene) {
                Lightning_Reset(c);  // every cue armed again
                cutscene.playing = 1;
                cutscene.frame = 0.0f;
            } else {
                Lightning_StartStrike(c, false, false);
                flashes = c->flashesLeft;
            }
            int32_t seen = 0;
            bool lastBright = false;
            bool darkened = false;
            for (int32_t frame = 0;
                 frame < 200 && (c->flashesLeft > 0 || c->flashTimer > 0.0f ||
                                 c->fadeTimer > 0.0f || (run.cutscene && !c->cues[kCues - 1].done));
                 ++frame) {
                cutscene.frame += 1.0f;
                Lightning_Update(c);
                // A cue's flash shows the bolt of the last cue fired.
                int32_t cue = 0;
                while (cue + 1 < kCues && c->cues[cue + 1].done)
                    ++cue;
                const bool bolt =
                    run.cutscene ? Shown(cue % 2) && !Shown(1 - cue % 2) : BoltShown();
                const int32_t green = DrawnGreen(c);
                const bool bright = green > clear && bolt;
                seen += bright && !lastBright;  // a run of bright frames is one flash
                lastBright = bright;
                darkened |= green < clear;
            }
            cutscene.playing = 0;
            EXPECT_EQ(seen, flashes);
            EXPECT_EQ(darkened, !run.cutscene) << "the pauses between a strike's flashes";
            EXPECT_EQ(DrawnGreen(c), clear) << "idle again";
            EXPECT_FALSE(BoltShown());
        }
    }
}

}  // namespace
