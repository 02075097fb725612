// The scrolling backdrop strips: the section's two passes (platform tags,
// the object and block limits, the follow lists), the filling of a strip
// around the camera in both directions, the pick of the next object, the
// drop of passed instances and the full pool.
#include "game/levels/ScrollStrips.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/maths/gamemaths.h"
#include "game/maths/tests/drawrecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class ScrollStripsTest : public ::testing::Test {
protected:
    static constexpr uint32_t kArenaBytes = 64 * 1024;
    std::vector<std::string> names = {"a", "b", "c", "wide"};
    QoSceneInstance instances[4] = {};
    std::vector<QoSceneSpecialEntry> entries;
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    std::unique_ptr<uint8_t[]> arena{new uint8_t[kArenaBytes]};
    WorldInfo world{};
    std::string text;

    void SetUp() override {
        for (size_t i = 0; i < names.size(); ++i) {
            instances[i].boundsMin = {-1.0f, 0.0f, -1.0f};
            instances[i].boundsMax = {1.0f, 1.0f, 1.0f};
            entries.push_back({nullptr, names[i].c_str(), &instances[i]});
        }
        instances[3].boundsMax.x = 5.0f;  // "wide" is 6 long on x
        scene.specials = entries.data();
        scene.specialCount = int32_t(entries.size());
        scene.instanceInfo = &info;
        world.levelScene = &scene;
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.get());
        world.arenaEnd = world.arenaCursor + kArenaBytes;
        WorldInfo_Current = &world;
        GameCam_Main = GameCamera{};
        GameFrameTime = 0.0f;
        GameRandom_Reset();
    }
    void TearDown() override {
        WorldInfo_Current = nullptr;
        GameCam_Main = GameCamera{};
        GameFrameTime = 0.0f;
        GameRandom_Reset();
    }
    // Reads the section into a fresh level buffer.
    BackdropRecord* Load(const std::string& lines) {
        world.backdrop = nullptr;
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.get());
        text = "<backdrop>\n" + lines + "</backdrop>\n";
        world.levelTextLength = int32_t(text.size());
        Backdrop_Load(&world, text.c_str());
        return world.backdrop;
    }
    static std::vector<const BackdropInstance*> Live(const BackdropGroup& g) {
        std::vector<const BackdropInstance*> out;
        for (const BackdropInstance* i = g.active; i; i = i->next)
            out.push_back(i);
        return out;
    }
    static std::string Sequence(const BackdropGroup& g) {
        std::string s;
        for (const BackdropInstance* i : Live(g))
            s += QoSpecialGetName(&i->object->special);
        return s;
    }
};

TEST_F(ScrollStripsTest, APlusXStripFillsFromTheDropLineBackToItsStart) {
    BackdropRecord* b = Load(
        "backdrop_start\nobj a\nvelx 2\nsizex 4\nstartposx -10\n"
        "startposy 7\nstartposz 30\ndeletedist 20\nbackdrop_end\n");
    ASSERT_NE(b, nullptr);
    GameCam_Main.eye = {100.0f, 0.0f, 0.0f};
    Backdrop_Update(b);
    EXPECT_EQ(b->mode, kBackdropPlusX);
    // The first half its length in from the drop line at 120, then every 4
    // back to the first at or below 90.
    const auto live = Live(b->groups[0]);
    ASSERT_EQ(live.size(), 8u);
    for (size_t i = 0; i < live.size(); ++i) {
        EXPECT_FLOAT_EQ(live[i]->matrix.m[3][0], 118.0f - 4.0f * float(i)) << i;
        EXPECT_FLOAT_EQ(live[i]->matrix.m[3][1], 7.0f);
        EXPECT_FLOAT_EQ(live[i]->matrix.m[3][2], 30.0f);
        EXPECT_EQ(live[i]->group, &b->groups[0]);
    }
    // Half a second on the back has left 90 and a new one joins behind it.
    GameFrameTime = 0.5f;
    Backdrop_Update(b);
    const auto moved = Live(b->groups[0]);
    ASSERT_EQ(moved.size(), 9u);
    EXPECT_FLOAT_EQ(moved.front()->matrix.m[3][0], 119.0f);
    EXPECT_FLOAT_EQ(moved.back()->matrix.m[3][0], 87.0f);
    // Two more seconds: the front passes the drop line and is gone.
    GameFrameTime = 2.0f;
    Backdrop_Update(b);
    EXPECT_FLOAT_EQ(Live(b->groups[0]).front()->matrix.m[3][0], 119.0f);
    EXPECT_FLOAT_EQ(Live(b->groups[0]).back()->matrix.m[3][0], 87.0f);
    EXPECT_EQ(Live(b->groups[0]).size(), 9u);
}

TEST_F(ScrollStripsTest, ObjectsFollowInFileOrderOrFromTheirLists) {
    // Moving -x: the followed lists pick; an empty list takes the next
    // object, the last the first.
    BackdropRecord* b = Load(
        "backdrop_start\nobj a\nobj b\nobj c\nsizex 1\nstartposx 10\n"
        "deletedist 0\nbackdrop_end\n");
    ASSERT_NE(b, nullptr);
    Backdrop_Update(b);
    EXPECT_EQ(b->mode, kBackdropMinusX);               // the default velocity
    EXPECT_EQ(Sequence(b->groups[0]), "abcabcabcab");  // x 0.5 to 10.5
    EXPECT_FLOAT_EQ(Live(b->groups[0]).back()->matrix.m[3][0], 10.5f);

    b = Load(
        "backdrop_start\nobj a\nfollowed_by c\nobj b\nobj c\nfollowed_by a\nsizex 1\n"
        "startposx 5\nbackdrop_end\n");
    Backdrop_Update(b);
    EXPECT_EQ(Sequence(b->groups[0]), "acacac");
    // Moving +x the preceded lists pick (at random among several).
    b = Load(
        "backdrop_start\nobj a\npreceeded_by b\npreceeded_by c\nobj b\npreceeded_by a\n"
        "obj c\npreceeded_by a\nvelx 1\nsizex 1\nstartposx -30\nbackdrop_end\n");
    Backdrop_Update(b);
    const std::string s = Sequence(b->groups[0]);
    ASSERT_EQ(s.size(), 31u);
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        EXPECT_EQ(s[i], 'a') << s;
        EXPECT_NE(s[i + 1], 'a') << s;
    }
    EXPECT_NE(s.find('b'), std::string::npos) << s;
    EXPECT_NE(s.find('c'), std::string::npos) << s;
}

TEST_F(ScrollStripsTest, BoundingBoxesGiveTheLengths) {
    BackdropRecord* b = Load(
        "backdrop_start\nobj wide\nobj a\nuseBB 1\nsizex 100\n"
        "startposx 12\nbackdrop_end\n");
    ASSERT_NE(b, nullptr);
    Backdrop_Update(b);
    const auto live = Live(b->groups[0]);
    ASSERT_GE(live.size(), 3u);
    EXPECT_FLOAT_EQ(live[0]->matrix.m[3][0], 3.0f);
    EXPECT_FLOAT_EQ(live[1]->matrix.m[3][0], 7.0f);  // (6 + 2) / 2 on
    EXPECT_FLOAT_EQ(live[2]->matrix.m[3][0], 11.0f);
}

TEST_F(ScrollStripsTest, PlatformTagsAndLimitsChooseWhatIsRead) {
    std::string lines =
        "backdrop_start PC XBOX\nobj b\nvelz 3\nbackdrop_end\n"
        "backdrop_start PC ZOD\n";
    for (int32_t i = 0; i < 13; ++i) {
        lines += i == 12 ? "obj c\n" : "obj a\n";
        if (i == 5)
            lines += "followed_by a\n";
    }
    lines += "backdrop_end\n";
    for (int32_t i = 0; i < 8; ++i)
        lines += "backdrop_start\nobj b\nvely " + std::to_string(i + 1) + "\nbackdrop_end\n";
    BackdropRecord* b = Load(lines);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    EXPECT_EQ(b->groupCount, 8);
    const BackdropGroup& g = b->groups[0];
    EXPECT_EQ(g.objectCount, 12);  // the 13th "obj" is ignored
    EXPECT_FLOAT_EQ(g.velocity.z, 0.0f) << "the PC block is skipped";
    EXPECT_FLOAT_EQ(g.velocity.x, -1.0f);
    // Pass 2 makes the group's first "a" current for every "obj a" line: the
    // link after the sixth lands on the first, not on the sixth object read.
    EXPECT_EQ(g.objects[5].followedCount, 0);
    ASSERT_EQ(g.objects[0].followedCount, 1);
    EXPECT_EQ(g.objects[0].followedBy[0], &g.objects[0]);
    EXPECT_FLOAT_EQ(b->groups[7].velocity.y, 7.0f) << "the ninth block is ignored";
}

TEST_F(ScrollStripsTest, ThePoolOfThirtyTwoRunsOut) {
    BackdropRecord* b = Load(
        "backdrop_start\nobj a\nsizex 1\nstartposx 100\nbackdrop_end\n"
        "backdrop_start\nobj b\nsizex 1\nstartposx 100\nbackdrop_end\n");
    ASSERT_NE(b, nullptr);
    Backdrop_Update(b);
    EXPECT_EQ(Live(b->groups[0]).size() + Live(b->groups[1]).size(), 32u);
    EXPECT_EQ(Backdrop_Spawn(b, &b->groups[1]), nullptr);
    EXPECT_EQ(b->freeList, nullptr);
    {
        DrawRecorder draws;
        Backdrop_Draw(b);
        ASSERT_EQ(draws.Count(DrawRecorder::kSpecial), 32);
        EXPECT_STREQ(QoSpecialGetName(draws.calls[0].special), "a");
    }
    // Moving on, instances pass the drop line and the strips take them.
    GameFrameTime = 3.5f;
    Backdrop_Update(b);
    EXPECT_EQ(Live(b->groups[0]).size() + Live(b->groups[1]).size(), 32u);
    Backdrop_Reset(b);
    EXPECT_EQ(Live(b->groups[0]).size() + Live(b->groups[1]).size(), 0u);
    int32_t free = 0;
    for (const BackdropInstance* i = b->freeList; i; i = i->next)
        ++free;
    EXPECT_EQ(free, 32);
}

TEST_F(ScrollStripsTest, NothingWithoutSceneSectionOrRoom) {
    world.levelScene = nullptr;
    EXPECT_EQ(Load("backdrop_start\nobj a\nbackdrop_end\n"), nullptr);
    // Nor does a record an earlier level left stay.
    world.backdrop = reinterpret_cast<BackdropRecord*>(arena.get());
    Backdrop_Load(&world, text.c_str());
    EXPECT_EQ(world.backdrop, nullptr);
    world.levelScene = &scene;
    text = "<other>\n</other>\n";
    Backdrop_Load(&world, text.c_str());
    EXPECT_EQ(world.backdrop, nullptr);
    world.arenaEnd = world.arenaCursor + 1024;
    EXPECT_EQ(Load("backdrop_start\nobj a\nbackdrop_end\n"), nullptr);
    // A group without objects spawns nothing.
    world.arenaEnd = world.arenaCursor + kArenaBytes;
    BackdropRecord* b = Load("backdrop_start\nobj\nbackdrop_end\n");
    ASSERT_NE(b, nullptr);
    Backdrop_Update(b);
    EXPECT_EQ(b->groups[0].active, nullptr);
}

}  // namespace
