// The "anm" block: the file it writes reads back through the game's reader
// for a scene of the named instances, and the checks of its lines.
#include "tools/content/Builders.h"
#include "tools/content/Content.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "dovidaz/Effects/EmitterAnims.h"
#include "dovidaz/Serialise/BinFileSlots.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Takes a description from memory through the same parse and build steps as the tool. The
// "anims.txt" name is only a label passed to the parser, and the build is skipped when parsing
// fails, so `error` keeps the parser's place and reason.
bool AnimsTestBuild(const std::string& text, content::Files* files, content::Error* error) {
    std::vector<content::Block> blocks;
    return content::ParseText("anims.txt", text, &blocks, error) &&
           content::BuildAll(blocks, files, error);
}

// The reader under test keeps its result in globals such as g_anmTable, so the state is reset on
// both sides of a test: before, so that nothing is inherited, and after, so that nothing leaks
// into later tests.
struct AnimsBlockTest : FileLayerTest {
    void SetUp() override {
        FileLayerTest::SetUp();
        BinFileResetForTests();
        BinFileSourceResetForTests();
        AnmResetForTests();
    }
    void TearDown() override {
        AnmResetForTests();
        BinFileResetForTests();
        BinFileSourceResetForTests();
        // The base fixture is set up first and torn down last, so the resets run while it is still
        // in place.
        FileLayerTest::TearDown();
    }
};

// Builds one file with two records, writes it to disk and loads it with the game's own reader. The
// first record uses each kind of sub-line, the second has none, which shows that the sub-lines
// stay with the record above them.
TEST_F(AnimsBlockTest, TheFileReadsBackThroughTheGamesReader) {
    content::Files files;
    content::Error error;
    ASSERT_TRUE(
        AnimsTestBuild("begin anm levels/y/Y.anm\n"
                       "  record marker 12\n"
                       "    emitter spark 0 0.2 0\n"
                       "    emitter smoke 1 2 3 25 1 90 180\n"
                       "    event puff 1 30 0 1 0\n"
                       "    values 1 2 3\n"
                       "  record gate 4 -1 7.5 0.25\n"
                       "end\n",
                       &files, &error))
        << error.Text();
    const std::vector<uint8_t>& bytes = files.files.at("levels/y/Y.anm");
    mk("levels");
    mk("levels/y");
    std::ofstream(root + "levels/y/Y.anm", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The instances stand in the opposite order to the records, so a right instanceIndex can only
    // come from matching names: "marker" is record 0 but instance 1. Equal orders would let a
    // plain record counter pass.
    QoSceneInstance instances[2] = {};
    instances[0].name = "gate";
    instances[1].name = "marker";
    QoSceneDrawBlock draw{};
    draw.instances = instances;
    draw.instanceCount = 2;
    QoScene scene{};
    scene.draw = &draw;
    ASSERT_EQ(Anm_Load((root + "levels/y/Y.anm").c_str(), &scene, 3), 0);
    ASSERT_EQ(g_anmTable.count, 2);
    const AnimEmitterRecord& m = g_anmTable.records[0];
    EXPECT_EQ(m.instanceIndex, 1);
    EXPECT_EQ(m.triggerMode, 12);
    // "record marker 12" gives no switch, and the omitted value reads back as -1, the same value
    // that the gate record spells out.
    EXPECT_EQ(m.triggerSwitch, -1);
    ASSERT_EQ(m.emitterCount, 2);
    // The spark line stops after its three offsets, so its burst reads back as 0. The smoke line
    // goes on with burst 25, play-only 1 and the two angles.
    EXPECT_STREQ(m.entryNames[0], "spark");
    EXPECT_EQ(m.entryBursts[0], 0);
    EXPECT_FLOAT_EQ(m.entryOffsets[0].y, 0.2f);
    EXPECT_STREQ(m.entryNames[1], "smoke");
    EXPECT_EQ(m.entryBursts[1], 25);
    EXPECT_EQ(m.entryPlayOnly[1], 1);
    EXPECT_FLOAT_EQ(m.entryOffsets[1].z, 3.0f);
    // Angles are stored as 16-bit fractions of a full turn: 90 / 360 * 65536 = 16384 = 0x4000, and
    // 180 degrees gives 0x8000. The second is beyond the positive range of a signed 16-bit value,
    // so the cast compares its bit pattern.
    EXPECT_EQ(m.entryAngles[1][0], 0x4000);
    EXPECT_EQ(uint16_t(m.entryAngles[1][1]), 0x8000);
    ASSERT_EQ(m.eventCount, 1);
    EXPECT_STREQ(m.eventNames[0], "puff");
    // In "event puff 1 30 0 1 0" the time is the number after the mode, and the last three are the
    // offset.
    EXPECT_FLOAT_EQ(m.eventTimes[0], 30.0f);
    EXPECT_FLOAT_EQ(m.eventOffsets[0].y, 1.0f);
    EXPECT_FLOAT_EQ(m.valueB, 2.0f);
    const AnimEmitterRecord& g = g_anmTable.records[1];
    EXPECT_EQ(g.instanceIndex, 0);
    EXPECT_EQ(g.triggerMode, 4);
    EXPECT_FLOAT_EQ(g.triggerDistance, 7.5f);
    EXPECT_FLOAT_EQ(g.triggerValue, 0.25f);
    EXPECT_EQ(g.emitterCount, 0);
}

// Checks refusals on the build side alone; no file is written or loaded.
TEST(AnimsBlockChecks, BadLinesAreRefusedAtTheirLine) {
    // Each text has a single mistake, named beside it, so a refusal can be put down to that rule.
    // The long name, for instance, has 20 characters.
    const char* cases[] = {
        "begin anm a.anm\n  emitter spark 0 0 0\nend\n",                       // no record
        "begin anm a.anm\n  record m 7\nend\n",                                // no such mode
        "begin anm a.anm\n  record m 1 128\nend\n",                            // switch
        "begin anm a.anm\n  record twentycharacterslong 1\nend\n",             // name
        "begin anm a.anm\n  record m 1\n  emitter spark 0 0\nend\n",           // point
        "begin anm a.anm\n  record m 1\n  emitter spark 0 0 0 -1\nend\n",      // burst
        "begin anm a.anm\n  record m 1\n  emitter spark 0 0 0 1 0 90\nend\n",  // one angle
        "begin anm a.anm\n  record m 1\n  event e 1.5 30 0 0 0\nend\n",        // mode
        "begin anm a.anm\n  record m 1\n  glow 1\nend\n",                      // keyword
        "begin anm a.anm\n  record m 1\n  values 1 2\nend\n",                  // values
    };
    for (const char* text : cases) {
        content::Files files;
        content::Error error;
        EXPECT_FALSE(AnimsTestBuild(text, &files, &error)) << text;
        EXPECT_GT(error.at.line, 1) << text;
    }
    // A ninth emitter is refused at its line.
    std::string nine = "begin anm a.anm\n  record m 1\n";
    for (int i = 0; i < 9; ++i)
        nine += "  emitter spark 0 0 0\n";
    nine += "end\n";
    content::Files files;
    content::Error error;
    EXPECT_FALSE(AnimsTestBuild(nine, &files, &error));
    EXPECT_EQ(error.at.line, 11);
}

}  // namespace
