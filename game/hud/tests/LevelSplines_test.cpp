// The level's editor splines: the ".spl" file of each version, damaged
// files, attached splines, and the queries by name, type and nearness.
#include "game/hud/LevelSplines.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "game/flow/gameflow.h"
#include "game/hud/tests/levelsplines_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Builds spline files in memory, writes them under a temporary game root and loads them with
// LoadEditorSplines, then checks the table left in WorldInfo. The load takes its storage from the
// arena between cursor and end, and a failed load must leave cursor where it was. Later tests skip
// the file and fill the table through LevelSplinesSupport, to query it together with the splines
// of the level scene. The fixture links world, scene and instance info before a test runs.
constexpr int32_t kSplReal = INT32_MIN;

struct SplFixtureSpline {
    std::string name;
    std::vector<QoVec> points;
    std::string attach;
    std::string type;
    // Overrides of the written lengths (kSplReal: the real one).
    int32_t nameLength = kSplReal;
    // The marker is INT32_MIN and not -1 because small negative lengths and counts are themselves
    // test input.
    int32_t pointCount = kSplReal;
    int32_t attachLength = kSplReal;
};

// Copies the bytes as they lie in memory, so integers and floats go out in the machine's own byte
// order.
void SplPut(std::vector<uint8_t>& b, const void* p, size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
}
void SplInt(std::vector<uint8_t>& b, int32_t v) { SplPut(b, &v, 4); }

// A 28-byte header (12 of magic, four integers) is followed by the splines one after another, with
// no offsets between them. A reader that takes one wrong length therefore loses step for all that
// follows. A count of zero or more replaces the real number of splines, so the header can promise
// more than the file holds.
std::vector<uint8_t> SplFile(int32_t version, const std::vector<SplFixtureSpline>& splines,
                             int32_t count = -1) {
    std::vector<uint8_t> b;
    SplPut(b, "EDSPLINE v. ", 12);
    SplInt(b, version);
    SplInt(b, count >= 0 ? count : int32_t(splines.size()));
    SplInt(b, 0);
    SplInt(b, 0);
    for (const SplFixtureSpline& s : splines) {
        b.push_back(0);
        // The length includes the terminating zero, so "Rail" writes 5. An override changes only
        // this number; the name bytes below stay as they are, which is what makes the file
        // contradict itself.
        SplInt(b, s.nameLength != kSplReal ? s.nameLength : int32_t(s.name.size()) + 1);
        SplInt(b, s.pointCount != kSplReal ? s.pointCount : int32_t(s.points.size()));
        SplPut(b, s.name.c_str(), s.name.size() + 1);
        // From version 2 on the attachment name has a 16-bit length and no terminator. An empty
        // one still takes two bytes.
        if (version >= 2) {
            const int16_t n =
                int16_t(s.attachLength != kSplReal ? s.attachLength : s.attach.size());
            SplPut(b, &n, 2);
            SplPut(b, s.attach.data(), s.attach.size());
        }
        for (const QoVec& p : s.points)
            SplPut(b, &p, 12);
        if (version >= 3) {
            // The type length is a single byte, so a fixture's type name must not exceed 255
            // bytes.
            b.push_back(uint8_t(s.type.size()));
            SplPut(b, s.type.data(), s.type.size());
        }
    }
    return b;
}

class LevelSplinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        BinFileResetForTests();
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
        std::string pattern = (fs::temp_directory_path() / "qo-levelsplines-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root + "/levels/t");
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
        // Damaged files are loaded on purpose here, so warnings go to an empty hook until TearDown
        // removes it.
        QoSetWarningHook([](const char*) {});
        // The arena is filled with a nonzero pattern so that a field the loader forgets to set,
        // such as a null offset, shows up as garbage.
        arena.assign(1 << 16, 0xCD);
        cursor = reinterpret_cast<uintptr_t>(arena.data());
        end = cursor + arena.size();
        world.levelScene = &scene;
        scene.instanceInfo = &instanceInfo;
    }
    void TearDown() override {
        BinFileResetForTests();
        QoFileResetForTests();
        QoSetWarningHook(nullptr);
        QoReportResetForTests();
        LevelSplinesResetForTests();
        // With an error code, remove_all reports a failed delete here and does not throw out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The stream is a temporary that dies at the end of its statement, so the file is flushed and
    // closed before the loader opens it. Each call replaces the file of the call before.
    int32_t Load(const std::vector<uint8_t>& bytes) {
        std::ofstream(root + "/levels/t/t.spl", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return LoadEditorSplines(&world, "levels\\t\\t.spl", &cursor, &end);
    }
    // Points are stored as a flat run of floats, so point 1 is floats 3, 4 and 5.
    static QoVec Point(const EditorSpline* s, int32_t i) {
        return {s->points[3 * i], s->points[3 * i + 1], s->points[3 * i + 2]};
    }

    std::string root;
    std::vector<uint8_t> arena;
    uintptr_t cursor = 0, end = 0;
    QoScene scene = {};
    QoSceneInstanceInfo instanceInfo = {};
    WorldInfo world{};
};

TEST_F(LevelSplinesTest, EachVersionReadsTheFieldsItCarries) {
    const std::vector<SplFixtureSpline> splines = {
        {"Rail", {{0, 0, 0}, {1, 2, 3}}, "", "CLIMB_krolin"},
        {"Path", {{4, 5, 6}}, "", "Wander"},
        {"Odd", {}, "", "no such type"},
    };
    // Types stay 0 before version 3, whose files are the first to carry a type name. In version 3
    // an unknown name gives 0 as well.
    const struct {
        int32_t version;
        int16_t types[3];
    } cases[] = {{1, {0, 0, 0}}, {2, {0, 0, 0}}, {3, {kLevelSplineClimb, kLevelSplineWander, 0}}};
    for (const auto& c : cases) {
        // Rewinding gives each version the whole arena; the splines of the last round are no
        // longer needed.
        cursor = reinterpret_cast<uintptr_t>(arena.data());
        ASSERT_EQ(Load(SplFile(c.version, splines)), 3) << c.version;
        ASSERT_EQ(world.editorSplineCount, 3);
        for (int32_t i = 0; i < 3; ++i) {
            const LevelSplineEntry& e = world.editorSplines[i];
            EXPECT_STREQ(e.spline->name, splines[size_t(i)].name.c_str());
            EXPECT_EQ(e.spline->pointCount, splines[size_t(i)].points.size());
            EXPECT_EQ(e.type, c.types[i]) << c.version << " " << i;
            EXPECT_EQ(e.offset, nullptr);
        }
        // The last float of the first spline and the first float of the second: both are right
        // only if the reader kept in step across the border between them.
        EXPECT_EQ(Point(world.editorSplines[0].spline, 1).z, 3.0f);
        EXPECT_EQ(Point(world.editorSplines[1].spline, 0).x, 4.0f);
        EXPECT_LE(cursor, end);
    }
}

TEST_F(LevelSplinesTest, AMissingFileOrAWrongMagicGivesNoSplines) {
    EXPECT_EQ(LoadEditorSplines(&world, "levels\\t\\none.spl", &cursor, &end), 0);
    std::vector<uint8_t> bytes = SplFile(3, {{"Rail", {{0, 0, 0}, {1, 0, 0}}, "", ""}});
    ASSERT_EQ(Load(bytes), 1);
    // Byte 10 is the full stop in the magic, so one wrong character is enough. The good load
    // before it shows that a refused file also clears the table already there.
    bytes[10] = ',';
    EXPECT_EQ(Load(bytes), 0);
    EXPECT_EQ(world.editorSplines, nullptr);
    EXPECT_EQ(world.editorSplineCount, 0);
}

// Lengths and counts that the file cannot hold fail the whole load, also
// after good splines, and give the arena back.
TEST_F(LevelSplinesTest, DamagedFilesFailTheLoadWithNoSplines) {
    const SplFixtureSpline good = {"Good", {{0, 0, 0}, {1, 0, 0}}, "", "Wander"};
    // Each variant starts as a copy of an earlier one, with the old override put back where a
    // different field is to be damaged, so only one number is wrong per case.
    SplFixtureSpline negativeName = {"Bad", {{0, 0, 0}}, "", ""};
    negativeName.nameLength = -5;
    SplFixtureSpline longName = negativeName;
    longName.nameLength = 100000;
    SplFixtureSpline negativePoints = negativeName;
    negativePoints.nameLength = kSplReal;
    negativePoints.pointCount = -2;
    SplFixtureSpline tooManyPoints = negativePoints;
    // One more than a signed 16-bit count can hold; narrowed to 16 bits it would turn negative.
    tooManyPoints.pointCount = 32768;
    SplFixtureSpline pointsPastEnd = negativePoints;
    // 500 points need 6000 bytes, but only one point of 12 bytes was written.
    pointsPastEnd.pointCount = 500;
    SplFixtureSpline negativeAttach = negativePoints;
    negativeAttach.pointCount = kSplReal;
    negativeAttach.attachLength = -3;
    // The good spline in front makes the loader fail after it has already read something. The
    // count 0x7FFFFFFF overflows 32 bits as soon as it is multiplied by even a small entry size,
    // so it has to be checked before any such product is used.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"negative name length", SplFile(3, {good, negativeName})},
        {"name past the end", SplFile(3, {good, longName})},
        {"negative point count", SplFile(3, {good, negativePoints})},
        {"point count above 32767", SplFile(3, {good, tooManyPoints})},
        {"points past the end", SplFile(3, {good, pointsPastEnd})},
        {"negative attachment length", SplFile(3, {good, negativeAttach})},
        {"more splines than the file holds", SplFile(3, {good}, 2)},
        {"a count of millions", SplFile(3, {good}, 0x7FFFFFFF)},
        {"a truncated type",
         [&] {
             std::vector<uint8_t> b = SplFile(3, {good});
             // The length byte still says 6 for "Wander", but only "Wand" is left.
             b.resize(b.size() - 2);
             return b;
         }()},
    };
    // The loop never rewinds the cursor itself, so one load that kept arena space would fail its
    // own check.
    const uintptr_t start = cursor;
    for (const auto& c : cases) {
        EXPECT_EQ(Load(c.bytes), 0) << c.what;
        EXPECT_EQ(world.editorSplines, nullptr) << c.what;
        EXPECT_EQ(world.editorSplineCount, 0) << c.what;
        EXPECT_EQ(cursor, start) << c.what;
    }
    // An arena too small for the splines refuses them too.
    end = cursor + 64;
    // Two points and the name take 29 of the 64 bytes, which leaves too little for the records.
    EXPECT_EQ(Load(SplFile(3, {good})), 0);
    EXPECT_EQ(cursor, start);
}

// A special's name of 300 bytes and a type name of 200 are read whole (the
// points after them stay in step) and cut to 255 and 127 bytes.
TEST_F(LevelSplinesTest, LongNamesAreReadWholeAndCut) {
    const std::string longSpecial(300, 's');
    // 6 + 194 makes 200 bytes, which still fits the one-byte length.
    const std::string longType = "Wander" + std::string(194, 'x');
    QoSceneInstance instance = {};
    // The scene's special carries exactly 255 bytes, so it is found only if the loader cuts the
    // 300-byte name at that length.
    const std::string cut(255, 's');
    QoSceneSpecialEntry entry = {nullptr, cut.c_str(), &instance};
    scene.specials = &entry;
    scene.specialCount = 1;
    ASSERT_EQ(
        Load(SplFile(3, {{"A", {{1, 2, 3}}, longSpecial, longType}, {"B", {}, "", "wander"}})), 2);
    // The cut name finds the special of those 255 bytes.
    EXPECT_NE(world.editorSplines[0].offset, nullptr);
    EXPECT_EQ(world.editorSplines[0].type, 0);  // "Wander" followed by 121 more bytes
    // The lower-case name matches too, so type names are compared without regard to case.
    EXPECT_EQ(world.editorSplines[1].type, kLevelSplineWander);
    EXPECT_STREQ(world.editorSplines[1].spline->name, "B");
}

// A spline attached to a special of the level scene keeps its points in the
// special's frame in an "_offset" copy and follows the special when it
// animates; a special the scene lacks leaves the points as read.
TEST_F(LevelSplinesTest, AttachedSplinesFollowTheirSpecial) {
    // The instance starts zeroed, so the loop sets the diagonal to make an identity matrix. The
    // translation sits in row 3.
    QoSceneInstance instance = {};
    for (int32_t i = 0; i < 4; ++i)
        instance.matrix.m[i][i] = 1.0f;
    instance.matrix.m[3][0] = 10.0f;  // moved 10 along x
    QoSceneSpecialEntry entry = {nullptr, "Lift", &instance};
    scene.specials = &entry;
    scene.specialCount = 1;
    // The file says "lift" and the scene "Lift"; the match ignores case.
    ASSERT_EQ(Load(SplFile(2, {{"Ride", {{1, 0, 0}, {2, 0, 0}}, "lift", ""},
                               {"Loose", {{1, 0, 0}}, "Gone", ""}})),
              2);
    const LevelSplineEntry& ride = world.editorSplines[0];
    ASSERT_NE(ride.offset, nullptr);
    EXPECT_STREQ(ride.offset->name, "Ride_offset");
    // The copy keeps the 2 from the file, while the spline itself holds the moved points: 1 + 10 =
    // 11 and 2 + 10 = 12.
    EXPECT_EQ(Point(ride.offset, 1).x, 2.0f);
    EXPECT_EQ(Point(ride.spline, 0).x, 11.0f);
    EXPECT_EQ(Point(ride.spline, 1).x, 12.0f);
    EXPECT_EQ(world.editorSplines[1].offset, nullptr);
    EXPECT_EQ(Point(world.editorSplines[1].spline, 0).x, 1.0f);

    // Without an animation or the update flag the spline stays put.
    instance.matrix.m[3][0] = 20.0f;
    Level_UpdateAttachedSplines(&world);
    EXPECT_EQ(Point(ride.spline, 0).x, 11.0f);
    // The animation matrix takes x = 20 from the instance and adds y = 5, so the y check below
    // tells which of the two matrices was used. Points are worked out afresh from the offset copy:
    // 1 + 20 = 21, not 11 + 20 = 31, so repeated updates do not add up.
    QoMtx anim = instance.matrix;
    anim.m[3][1] = 5.0f;
    instance.anim = &anim;
    Level_UpdateAttachedSplines(&world);
    EXPECT_EQ(Point(ride.spline, 0).x, 21.0f);
    EXPECT_EQ(Point(ride.spline, 1).y, 5.0f);
    instance.anim = nullptr;
    // The flag forces an update without an animation. The instance's own matrix is used then, and
    // y falls back to 0.
    world.editorSplines[0].update = 1;
    Level_UpdateAttachedSplines(&world);
    EXPECT_EQ(Point(ride.spline, 1).y, 0.0f);
}

TEST_F(LevelSplinesTest, QueriesByNameAndTypeSearchTheLevelThenTheScene) {
    const QoVec line[2] = {{0, 0, 0}, {1, 0, 0}};
    // The support object holds the splines and entries the world refers to, in the order they were
    // added, so its indices serve as the expected answers.
    LevelSplinesSupport support;
    support.Add(&world, kLevelSplineClimb, "Rail_A", 2, line);
    support.Add(&world, kLevelSplineWander, "Walk", 2, line);
    support.Add(&world, kLevelSplineClimb, "rail_b", 2, line);
    const QoSceneSpline sceneSplines[2] = {{2, "CamSpline", &line[0].x, 2},
                                           {2, "RAIL_A", &line[0].x, 2}};
    scene.splines = sceneSplines;
    scene.splineCount = 2;

    // The scene has a "RAIL_A" as well, but the level's splines are searched first.
    EXPECT_EQ(Level_FindSplineByName(&world, "rail_a"), &support.splines[0]);
    EXPECT_EQ(Level_FindSplineByName(&world, "camspline"), &sceneSplines[0]);
    EXPECT_EQ(Level_FindSplineByName(&world, "nothing"), nullptr);
    EXPECT_EQ(Level_FindSplineByName(nullptr, "Walk"), nullptr);

    const EditorSpline* out[4] = {};
    EXPECT_EQ(Level_CollectSplinesByType(&world, kLevelSplineClimb, out, 4), 2);
    EXPECT_EQ(out[1], &support.splines[2]);
    // The result is the number written, not the number that matched: two match, but there is room
    // for one.
    EXPECT_EQ(Level_CollectSplinesByType(&world, kLevelSplineClimb, out, 1), 1);
    // The any type is no wildcard here, unlike in Level_FindNearestSpline.
    EXPECT_EQ(Level_CollectSplinesByType(&world, kSplineTypeAny, out, 4), 0);
    // Collecting by name does not stop at the first source: the level's "Rail_A" comes first, then
    // the scene's "RAIL_A".
    EXPECT_EQ(Level_CollectSplinesByName(&world, "RAIL_a", out, 4), 2);
    EXPECT_EQ(out[1], &sceneSplines[1]);
    EXPECT_EQ(Level_CollectSplinesByName(&world, "rail_a", out, 0), 0);
    // The part may stand anywhere in the name and case is ignored, so "AIL" finds both rails of
    // the level and the one in the scene.
    EXPECT_EQ(Level_CollectSplinesContaining(&world, "AIL", out, 4), 3);
    EXPECT_EQ(out[0], &support.splines[0]);
    EXPECT_EQ(out[1], &support.splines[2]);
    EXPECT_EQ(out[2], &sceneSplines[1]);
    // All five names contain an "a", so the limit of 2 is what ends the search.
    EXPECT_EQ(Level_CollectSplinesContaining(&world, "a", out, 2), 2);
}

TEST_F(LevelSplinesTest, TheNearestPointLiesOnTheSegmentsOrAtAnEnd) {
    const QoVec points[3] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}};
    const QoSceneSpline s = {3, "s", &points[0].x, 3};
    struct Case {
        QoVec p;
        QoVec nearest;
        // This version returns the squared distance, so the point beyond the end gives 1 + 1 = 2.
        float distanceSq;
        // The near index is the segment's end closer to the point found, and the far index is the
        // other end. At z = 1.5 on the second segment that gives 2 and 1.
        int32_t nearIndex, farIndex;
        // The first fraction runs from the segment's start, whichever end is nearer; the second is
        // measured along the whole length of 4. For z = 1.5 they are 1.5 / 2 = 0.75 and (2 + 1.5)
        // / 4 = 0.875.
        float segmentFraction, splineFraction;
    } cases[] = {
        {{0.5f, 1, 0}, {0.5f, 0, 0}, 1.0f, 0, 1, 0.25f, 0.125f},  // over the first segment
        {{-1, 0, 0}, {0, 0, 0}, 1.0f, 0, 1, 0.0f, 0.0f},          // beyond the start
        {{3, 0, 1.5f}, {2, 0, 1.5f}, 1.0f, 2, 1, 0.75f, 0.875f},  // beside the second segment
        {{3, 0, 3}, {2, 0, 2}, 2.0f, 2, 1, 1.0f, 1.0f},           // beyond the end
    };
    for (const Case& c : cases) {
        QoVec out = {};
        int32_t nearIndex = -1, farIndex = -1;
        float segment = -1, spline = -1, total = -1;
        EXPECT_NEAR(
            Spline_NearestPoint(&s, &c.p, &out, &nearIndex, &farIndex, &segment, &spline, &total),
            c.distanceSq, 1e-5f);
        EXPECT_NEAR(out.x, c.nearest.x, 1e-5f);
        EXPECT_NEAR(out.z, c.nearest.z, 1e-5f);
        EXPECT_EQ(nearIndex, c.nearIndex) << c.p.x;
        EXPECT_EQ(farIndex, c.farIndex) << c.p.x;
        EXPECT_NEAR(segment, c.segmentFraction, 1e-5f) << c.p.x;
        EXPECT_NEAR(spline, c.splineFraction, 1e-5f) << c.p.x;
        EXPECT_FLOAT_EQ(total, 4.0f);
    }
    // One point makes no segment: 1e9, nothing else written.
    const QoVec p = {0, 0, 0};
    const QoSceneSpline one = {1, "one", &points[0].x, 1};
    QoVec untouched = {9, 9, 9};
    int32_t index = 7;
    // Outputs the caller does not want may be null.
    EXPECT_GE(Spline_NearestPoint(&one, &p, &untouched, &index, nullptr, nullptr, nullptr, nullptr),
              1e9f);
    EXPECT_EQ(untouched.x, 9.0f);
    EXPECT_EQ(index, 7);
    EXPECT_GE(
        Spline_NearestPoint(nullptr, &p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        1e9f);
}

TEST_F(LevelSplinesTest, TheNearestSplineOfTheTypeIsFound) {
    const QoVec a[2] = {{0, 0, 5}, {0, 3, 5}};
    const QoVec b[2] = {{0, 0, 1}, {0, 3, 1}};
    // This one mirrors "near" at z = -1, so both are 1 away and the one added first must win.
    const QoVec twin[2] = {{0, 0, -1}, {0, 3, -1}};
    const QoVec c[2] = {{0, 0, 0.5f}, {0, 3, 0.5f}};
    LevelSplinesSupport support;
    support.Add(&world, kLevelSplineClimb, "far", 2, a);
    support.Add(&world, kLevelSplineClimb, "near", 2, b);
    support.Add(&world, kLevelSplineClimb, "as near", 2, twin);
    support.Add(&world, kLevelSplineWander, "other type", 2, c);
    // The scene's lines are nearer than all of the level's, yet the climb and wander searches must
    // pass over them. The two are identical, so the tie shows the order in which the scene is
    // walked.
    const QoVec sceneLine[2] = {{0, 0, 0.25f}, {0, 3, 0.25f}};
    const QoSceneSpline sceneSplines[2] = {{2, "first", &sceneLine[0].x, 2},
                                           {2, "last", &sceneLine[0].x, 2}};
    scene.splines = sceneSplines;
    scene.splineCount = 2;
    // Height 1 lies within the lines' 0 to 3, so the distance is the z gap alone: 0.5 squared is
    // 0.25 and 0.25 squared is 0.0625.
    const QoVec p = {0, 1, 0};
    const struct {
        int32_t type;
        const EditorSpline* spline;
        const LevelSplineEntry* entry;
        float distanceSq;
    } cases[] = {
        {kLevelSplineClimb, &support.splines[1], &support.entries[1], 1.0f},  // first of a tie
        {kLevelSplineWander, &support.splines[3], &support.entries[3], 0.25f},
        {kSplineTypeAny, &sceneSplines[1], nullptr, 0.0625f},  // scene splines from the last
        {kSplineTypeUntyped, &sceneSplines[1], nullptr, 0.0625f},
    };
    for (const auto& k : cases) {
        float d = 0.0f;
        QoVec nearest = {};
        // Starts as a real entry, so the null expected for a scene spline must have been written
        // by the call.
        const LevelSplineEntry* entry = &support.entries[0];
        EXPECT_EQ(Level_FindNearestSpline(&world, &p, &d, &nearest, k.type, &entry), k.spline)
            << k.type;
        EXPECT_EQ(entry, k.entry) << k.type;
        EXPECT_FLOAT_EQ(d, k.distanceSq) << k.type;
        EXPECT_FLOAT_EQ(nearest.y, 1.0f);
    }
    const LevelSplineEntry* entry = &support.entries[0];
    // When nothing is found the entry is set to null, but the distance keeps its old value, so a
    // caller must test the returned spline before using the distance.
    float d = -1.0f;
    for (int32_t type : {99, kSplineTypeNone}) {
        EXPECT_EQ(Level_FindNearestSpline(&world, &p, &d, nullptr, type, &entry), nullptr);
        EXPECT_EQ(entry, nullptr);
        EXPECT_EQ(d, -1.0f);
    }
    // Without a level scene the search gives null, although the table still holds four editor
    // splines. The entry pointer may be null.
    world.levelScene = nullptr;
    EXPECT_EQ(Level_FindNearestSpline(&world, &p, &d, nullptr, kSplineTypeAny, nullptr), nullptr);
}

}  // namespace
