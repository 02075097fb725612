// The "parts" block: the part file it writes reads back through the game's
// reader, definitions and spawners, and the checks of its lines.
#include "tools/content/Builders.h"
#include "tools/content/Content.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Effects/PartSpawners.h"
#include "dovidaz/Serialise/BinFileSlots.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Text is built into a part file, which is written under the fixture's root and read back by the
// game's part reader with a small scene. The definition and the spawner are then looked up in the
// game's own tables and compared with the numbers in the text. Those tables and the binary file
// slots are global, so the fixture clears them around the test. The checks of bad lines use the
// builder alone and need no fixture.
bool PartsTestBuild(const std::string& text, content::Files* files, content::Error* error) {
    std::vector<content::Block> blocks;
    return content::ParseText("parts.txt", text, &blocks, error) &&
           content::BuildAll(blocks, files, error);
}

struct PartsBlockTest : FileLayerTest {
    // The base fixture is set up first and taken down last, as the part tables are filled from
    // files under its root. InitParts comes after the resets, which would otherwise undo it.
    void SetUp() override {
        FileLayerTest::SetUp();
        PartDefsResetForTests();
        BinFileResetForTests();
        BinFileSourceResetForTests();
        InitParts(288, nullptr, nullptr, 0);
    }
    void TearDown() override {
        PartDefsResetForTests();
        BinFileResetForTests();
        BinFileSourceResetForTests();
        FileLayerTest::TearDown();
    }
};

TEST_F(PartsBlockTest, TheFileReadsBackThroughTheGamesReader) {
    content::Files files;
    content::Error error;
    ASSERT_TRUE(
        PartsTestBuild("begin parts levels/y/Y.par\n"
                       "  def pebble\n"
                       "    instance pebble\n"
                       "    instance null 1\n"
                       "    choice 1\n"
                       "    life 4 1\n"
                       "    fade 0.1 0.2 0.3 0.4\n"
                       "    launch 1.5\n"
                       "    gravity -9.8\n"
                       "    rate 6\n"
                       "    bounce 0.5\n"
                       "    spread 1.5 0 0.1\n"
                       "    velocity 0.4 0.5 1.2\n"
                       "    burst 0.5\n"
                       "    gap 2.5 0.5\n"
                       "    rotation 90 0 0 0 180 0\n"
                       "    flags 1048577\n"
                       "    collision 4\n"
                       "    trigger 30\n"
                       "    tint 1 0.5 0.25\n"
                       "    surface 2 -1.5\n"
                       "    counts 3 0 2\n"
                       "    bouncepart pebble\n"
                       "    radius 0.06\n"
                       "  spawner pebble 6 0.2 1.8 90 0 0 1 7\n"
                       "end\n",
                       &files, &error))
        << error.Text();
    const std::vector<uint8_t>& bytes = files.files.at("levels/y/Y.par");
    // The parent folder is made before its child, as each call is given one more level.
    mk("levels");
    mk("levels/y");
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before the reader opens it.
    std::ofstream(root + "levels/y/Y.par", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The pebble is put second on purpose of the check below: its instance must come back as 1,
    // which a field left at 0 would not.
    QoSceneSpecialEntry specials[2] = {{nullptr, "box", nullptr}, {nullptr, "pebble", nullptr}};
    QoScene scene{};
    scene.specials = specials;
    scene.specialCount = 2;
    ASSERT_EQ(Parts_ReadPartFileWithScene("levels/y/Y.par", 1, &scene), 1);
    const int32_t index = Parts_FindByName("pebble");
    const PartDef* d = Parts_GetDef(index);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->instances[0], 1);
    EXPECT_EQ(d->instances[1], kPartInstanceNull);
    // The instance line for null carries a source of 1, kept in the same slot as the instance.
    EXPECT_EQ(d->sources[1], 1);
    EXPECT_EQ(d->choiceMode, 1);
    EXPECT_FLOAT_EQ(d->lifeRandom, 1.0f);
    EXPECT_FLOAT_EQ(d->scaleShrinkOut, 0.4f);
    EXPECT_FLOAT_EQ(d->gravity, -9.8f);
    EXPECT_FLOAT_EQ(d->bounce, 0.5f);
    EXPECT_FLOAT_EQ(d->positionSpread[0], 1.5f);
    EXPECT_FLOAT_EQ(d->velocitySpread[2], 1.2f);
    EXPECT_FLOAT_EQ(d->gapRandom, 0.5f);
    // Angles are stored with 65536 to a turn, so 90 degrees is 16384 and 180 is 32768. The first
    // three numbers of the rotation line are the base and the next three the range.
    EXPECT_EQ(d->rotationBase[0], 16384);
    EXPECT_EQ(d->rotationRange[1], 32768);
    // 1048577 is 0x100000 + 1, so a high and a low bit both have to survive.
    EXPECT_EQ(d->flags, 0x100001u);
    EXPECT_EQ(d->collision, 4u);
    EXPECT_FLOAT_EQ(d->triggerDistance, 30.0f);
    EXPECT_FLOAT_EQ(d->tint[2], 0.25f);
    EXPECT_EQ(d->surfaceMode, 2);
    EXPECT_FLOAT_EQ(d->surfaceHeight, -1.5f);
    // The text sets no surface type, so -1 is the default, as is the trail rate of 60 further
    // down.
    EXPECT_EQ(d->surfaceType, -1);
    EXPECT_EQ(d->instanceCounts[2], 2);
    // The definition names itself as its bounce part, so the name has to resolve to its own index.
    EXPECT_EQ(d->bouncePart, index);
    EXPECT_FLOAT_EQ(d->radius, 0.06f);
    EXPECT_FLOAT_EQ(d->trailRateA, 60.0f);
    ASSERT_EQ(Parts_CountSpawners(), 1);
    const PartSpawner& r = PartSpawnerRows[0];
    EXPECT_EQ(r.def, index);
    EXPECT_FLOAT_EQ(r.position[2], 1.8f);
    // The first angle on the spawner line, the 90, comes back in the last slot and not in the
    // first. The line's last two numbers, 1 and 7, are the switch mode and index.
    EXPECT_EQ(r.angles[2], 16384);
    EXPECT_EQ(r.switchMode, 1);
    EXPECT_EQ(r.switchIndex, 7);
}

TEST(PartsBlockChecks, BadLinesAreRefusedAtTheirLine) {
    // The texts include a setting before its definition, a third trail where two fit, a spawner of
    // an unknown definition and one with only two coordinates.
    const char* cases[] = {
        "begin parts a.par\n  life 3\nend\n",
        "begin parts a.par\n  def sixteencharslong\nend\n",
        "begin parts a.par\n  def a\n  def a\nend\n",
        "begin parts a.par\n  def a\n    glow 1\nend\n",
        "begin parts a.par\n  def a\n    instance b 2\nend\n",
        "begin parts a.par\n  def a\n    sound s 5\nend\n",
        "begin parts a.par\n  def a\n    surface 3 0\nend\n",
        "begin parts a.par\n  def a\n    counts 256\nend\n",
        "begin parts a.par\n  def a\n    trail x\n    trail y\n    trail z\nend\n",
        "begin parts a.par\n  def a\n  spawner b 0 0 0\nend\n",
        "begin parts a.par\n  def a\n  spawner a 0 0\nend\n",
        "begin parts a.par\n  def a\n    flags 1.5\nend\n",
    };
    for (const char* text : cases) {
        content::Files files;
        content::Error error;
        EXPECT_FALSE(PartsTestBuild(text, &files, &error)) << text;
        EXPECT_GT(error.at.line, 1) << text;
    }
}

}  // namespace
