// Faders: the "faders" section (options, lines ignored, the records in the
// level buffer), hiding at set-up and the draw pass's alpha by the animation
// or by the camera's distance.
#include "game/levels/Veils.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelStartRelease.h"
#include "game/maths/tests/drawrecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The fixture builds a scene of four specials whose index is also their place along x and the
// argument of Handle. The entries point into names and instances, so neither may grow or move once
// SetUp has run. A test calls Load first and then reads the records through world.faders.
class VeilsTest : public ::testing::Test {
protected:
    static constexpr uint32_t kArenaBytes = 4096;
    std::vector<std::string> names = {"lamp", "door", "anchor", "glass"};
    QoSceneInstance instances[4] = {};
    std::vector<QoSceneSpecialEntry> entries;
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    WorldInfo world = {};
    // The cursor starts at most one byte into the block and the end lies 4096 bytes after the
    // cursor, so at least 4097 bytes are needed.
    std::unique_ptr<uint8_t[]> arena{new uint8_t[kArenaBytes + 3]};
    std::string text;

    void SetUp() override {
        for (size_t i = 0; i < names.size(); ++i) {
            QoSceneInstance& in = instances[i];
            for (int32_t k = 0; k < 4; ++k)
                in.matrix.m[k][k] = in.baseMatrix.m[k][k] = 1.0f;
            in.matrix.m[3][0] = in.baseMatrix.m[3][0] = float(i) * 10.0f;  // special i at x = 10 i
            in.flags = kQoInstanceVisible;
            entries.push_back({nullptr, names[i].c_str(), &instances[i]});
        }
        scene.specials = entries.data();
        scene.specialCount = int32_t(entries.size());
        scene.instanceInfo = &info;
        world.levelScene = &scene;
        // An odd start: the records begin at the next boundary.
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.get()) | 1;
        world.arenaEnd = world.arenaCursor + kArenaBytes;
        // The camera is a global that outlives the fixture, so it is zeroed here and again in
        // TearDown; otherwise a test would start with the position another one left.
        GameCam_Main.eye = {};
    }
    void TearDown() override { GameCam_Main.eye = {}; }

    // The loader gets only the start of the text. The length travels in world.levelTextLength and
    // has to be set before the call.
    LevelFader* Load(const std::string& lines) {
        text = "<faders>\n" + lines + "\n</faders>\n";
        world.levelTextLength = int32_t(text.size());
        Faders_Load(&world, text.c_str());
        return world.faders;
    }
    // The records' alignment: at least 4, as their handles need.
    static uintptr_t Aligned(uintptr_t at) {
        constexpr uintptr_t a = alignof(LevelFader) > 4 ? alignof(LevelFader) : 4;
        // Adding a - 1 and clearing the low bits rounds up, as a is a power of two: with a = 4,
        // address 5 gives 8, and 8 stays 8.
        return (at + a - 1) & ~(a - 1);
    }
    QoHSpecial Handle(int32_t i) { return {&scene, &entries[size_t(i)], &instances[i]}; }
};

TEST_F(VeilsTest, LinesBecomeRecordsInTheLevelBuffer) {
    const uintptr_t start = world.arenaCursor;
    // Only the last two lines give records. The fourth shows that upper-case keywords match and
    // that extra words do no harm, the fifth that an unknown driver name or a draw_at without a
    // name does not cost the record.
    const LevelFader* f = Load(
        "fader ghost while_animating door\n"  // no such special: nothing, the section goes on
        "lamp while_animating door\n"         // not a fader line
        "fader\n"
        "FADER lamp while_animating door draw_at anchor FADE_UP spare words\n"
        "fader glass while_animating nobody draw_at\n");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(world.faderCount, 2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(f), Aligned(start));
    // The records lie back to back and the cursor stops right behind the second, so the next user
    // of the buffer cannot overlap them.
    EXPECT_EQ(world.arenaCursor, reinterpret_cast<uintptr_t>(f + 2));
    EXPECT_EQ(world.arenaCursor % 4, 0u);

    QoHSpecial lamp = Handle(0), door = Handle(1), anchor = Handle(2), glass = Handle(3);
    EXPECT_TRUE(QoSpecialIsSame(&f[0].special, &lamp));
    EXPECT_TRUE(QoSpecialIsSame(&f[0].whileAnimating, &door));
    EXPECT_TRUE(QoSpecialIsSame(&f[0].drawAt, &anchor));
    EXPECT_EQ(f[0].flags, kFaderFadeUp);
    EXPECT_TRUE(QoSpecialIsSame(&f[1].special, &glass));
    EXPECT_FALSE(QoSpecialExists(&f[1].whileAnimating)) << "a missing name leaves it zero";
    EXPECT_FALSE(QoSpecialExists(&f[1].drawAt));
    EXPECT_EQ(f[1].flags, 0);

    Faders_HideAll(&world);
    EXPECT_FALSE(QoSpecialIsVisible(&lamp));
    EXPECT_FALSE(QoSpecialIsVisible(&glass));
    EXPECT_TRUE(QoSpecialIsVisible(&door)) << "only the faders' own specials";
}

TEST_F(VeilsTest, NoValidLineNoSceneOrNoRoomLeavesNothing) {
    const uintptr_t start = world.arenaCursor;
    EXPECT_EQ(Load("fader ghost\nlamp\n"), nullptr);
    EXPECT_EQ(world.faderCount, 0);
    EXPECT_EQ(world.arenaCursor, Aligned(start)) << "only aligned";

    // The lamp is a valid name, so only the null scene can make this load fail. The scene is put
    // back for the part below.
    world.levelScene = nullptr;
    EXPECT_EQ(Load("fader lamp\n"), nullptr);
    world.levelScene = &scene;

    // Room for one record: the second line is not read.
    world.arenaCursor = Aligned(start);
    // Two bytes remain behind the first record, fewer than another one needs, so the load has to
    // stop there to stay inside the buffer.
    world.arenaEnd = world.arenaCursor + sizeof(LevelFader) + 2;
    ASSERT_NE(Load("fader lamp\nfader door\n"), nullptr);
    EXPECT_EQ(world.faderCount, 1);
    EXPECT_LE(world.arenaCursor, world.arenaEnd);
}

TEST_F(VeilsTest, CameraDistanceSetsTheAlpha) {
    Load("fader lamp\nfader door draw_at anchor\n");
    ASSERT_EQ(world.faderCount, 2);
    // (distance from the lamp at the origin, draws, alpha: 0 at 0.5, so not
    // drawn there); the door is drawn at
    // the anchor (x 20), always far away.
    const struct {
        float distance;
        int32_t draws;
        float alpha;
    } kCases[] = {{0.0f, 1, 0},     {0.49f, 1, 0},   {0.5f, 1, 0},
                  {1.25f, 2, 0.5f}, {2.0f, 2, 1.0f}, {7.0f, 2, 1.0f}};
    for (const auto& c : kCases) {
        DrawRecorder rec;
        // The eye moves along y only, so the lamp is exactly c.distance away while the anchor at x
        // 20 is never nearer than 20.
        GameCam_Main.eye = {0.0f, c.distance, 0.0f};
        Faders_Draw(&world);
        ASSERT_EQ(int32_t(rec.calls.size()), c.draws) << c.distance;
        // The door's record comes second and the lamp may be left out, so the door is found as the
        // last call whether there are one or two.
        const DrawRecorder::Call& door = rec.calls.back();
        EXPECT_EQ(door.special, &world.faders[1].special);
        EXPECT_EQ(door.matrix.m[3][0], 20.0f) << "drawn at the anchor";
        EXPECT_EQ(door.alpha, 1.0f);
        if (c.draws == 2) {
            EXPECT_EQ(rec.calls[0].kind, DrawRecorder::kFaded);
            EXPECT_FLOAT_EQ(rec.calls[0].alpha, c.alpha) << c.distance;
        }
    }
}

TEST_F(VeilsTest, WithoutAnAnimationTheDriverGivesOpaqueOrNothing) {
    Load("fader lamp while_animating door\nfader glass while_animating door fade_up\n");
    ASSERT_EQ(world.faderCount, 2);
    // At 0.1 the distance rule would leave the lamp out, so its opaque draw shows that the driver
    // decides. The door has no animation: a plain fader is then drawn at alpha 1, and one with
    // fade_up is not drawn.
    GameCam_Main.eye = {0.0f, 0.1f, 0.0f};  // the distance plays no part
    DrawRecorder rec;
    Faders_Draw(&world);
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].special, &world.faders[0].special);
    EXPECT_EQ(rec.calls[0].alpha, 1.0f);
}

}  // namespace
