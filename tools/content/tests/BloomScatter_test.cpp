// The "bloom" and "scatter" blocks: the files they write read back through
// the game's readers (the yard's own as well), and the checks of their lines.
#include "tools/content/Builders.h"
#include "tools/content/Content.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "dovidaz/Effects/BloomZones.h"
#include "dovidaz/Effects/ScatterGroups.h"
#include "dovidaz/Effects/ScatterPlacements.h"
#include "dovidaz/Serialise/BinFileSlots.h"
#include "tools/testsupport/qo_test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Runs description text through the parser and then the builders, stopping at the first failure.
// The blocks are local: callers see just the built files, or the error.
bool BloomScatterBuild(const std::string& text, content::Files* files, content::Error* error) {
    std::vector<content::Block> blocks;
    return content::ParseText("effects.txt", text, &blocks, error) &&
           content::BuildAll(blocks, files, error);
}

struct BloomScatterTest : FileLayerTest {
    // Backing memory for the loaders: `perm` goes to the graphics set-up and `level` to
    // Scatter_Load. Both get raw addresses into these vectors, so the vectors must not be resized
    // during a test.
    std::vector<uint8_t> perm = std::vector<uint8_t>(1 << 17);
    std::vector<uint8_t> level = std::vector<uint8_t>(1 << 18);
    void SetUp() override {
        FileLayerTest::SetUp();
        BinFileResetForTests();
        BinFileSourceResetForTests();
        BloomZonesResetForTests();
        ScatterGroupsResetForTests();
        ScatterPlacementsResetForTests();
        // The set-up receives a cursor and an end address, which bound it to the 131072 bytes of
        // `perm`. A failed ASSERT here makes gtest skip the test body, though TearDown still runs.
        uintptr_t cursor = reinterpret_cast<uintptr_t>(perm.data());
        ASSERT_TRUE(edgraSetup(&cursor, cursor + perm.size(), 128, 16, 32));
    }
    void TearDown() override {
        // The resets run before the fixture's members are destroyed, so the loaders' globals are
        // cleared while the memory in `level` and `perm` still exists.
        ScatterPlacementsResetForTests();
        ScatterGroupsResetForTests();
        BloomZonesResetForTests();
        BinFileResetForTests();
        BinFileSourceResetForTests();
        FileLayerTest::TearDown();
    }
    // Writes one built file to disk and returns its full path for a reader. Every call reuses
    // "file.bin", so a returned path holds these bytes only until the next Put. A path that was
    // not built makes at() throw, which fails the test.
    std::string Put(const content::Files& files, const std::string& path) {
        const std::vector<uint8_t>& bytes = files.files.at(path);
        const std::string at = root + "file.bin";
        // The stream is a temporary, closed and flushed at the end of this statement, so the file
        // is complete before its path is returned.
        std::ofstream(at, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return at;
    }
};

// Builds a bloom and a scatter file from one description and reads each back. The numbers on a
// line mostly differ, so that a swapped field shows up as a wrong value.
TEST_F(BloomScatterTest, TheFilesReadBackThroughTheGamesReaders) {
    content::Files files;
    content::Error error;
    ASSERT_TRUE(
        BloomScatterBuild("begin bloom a.bur\n"
                          "  base 0.8 0.4 0.1\n"
                          "  rates 2 5 0.3 0.6 1.8 0.1\n"
                          "  zone 1 2 3  0.5 1.2 0.2  4 2\n"
                          "  zone 9 0 0  0.7 0.9 0.0  1 1\n"
                          "  angles 5 0.1 170 0.9 3\n"
                          "  source 1 0 1 0 2 0.5 90 0.25 2\n"
                          "end\n"
                          "begin scatter a.sct\n"
                          "  distances 10 40\n"
                          "  placement tuft 9  1 0 2  1\n"
                          "  pattern grid\n"
                          "  size 3 0.5 1.5\n"
                          "  sway 0.4 0.8 1\n"
                          "  placement stone 2  0 0 0  3\n"
                          "  kind instanced\n"
                          "  ground 0.5 1 0 0.1\n"
                          "  tilt 90 0\n"
                          "  range 5 8\n"
                          "end\n",
                          &files, &error))
        << error.Text();
    BLOOM_ZONES zones;
    BloomZones_Init(&zones);
    ASSERT_EQ(BloomZones_Read(Put(files, "a.bur").c_str(), &zones), 1);
    // The factor is the second number of "base 0.8 0.4 0.1". Likewise the overshoot step and lower
    // values are the fourth and sixth of "rates".
    EXPECT_FLOAT_EQ(zones.base.factor, 0.4f);
    EXPECT_FLOAT_EQ(zones.overshootStep, 0.6f);
    EXPECT_FLOAT_EQ(zones.overshootLower, 0.1f);
    ASSERT_EQ(zones.zoneCount, 2);
    EXPECT_FLOAT_EQ(zones.zones[0].centre[2], 3.0f);
    EXPECT_FLOAT_EQ(zones.zones[0].factor, 1.2f);
    // The last two numbers of a zone are its radius and its falloff width.
    EXPECT_FLOAT_EQ(zones.zones[1].falloffWidth, 1.0f);
    // The "angles" and "source" lines land in `base`, beside the values of the "base" line, and
    // not in either zone.
    EXPECT_FLOAT_EQ(zones.base.endAngle, 170.0f);
    EXPECT_EQ(zones.base.sourceAvailable, 1);
    EXPECT_FLOAT_EQ(zones.base.sourceDirection[1], 1.0f);
    EXPECT_FLOAT_EQ(zones.base.sourceFalloffPower, 2.0f);

    // Again the reverse of the placement order, so the indices checked below (tuft 1, stone 0)
    // prove a look-up by name.
    QoSceneInstance instances[2] = {};
    instances[0].name = "stone";
    instances[1].name = "tuft";
    QoSceneDrawBlock draw{};
    draw.instances = instances;
    draw.instanceCount = 2;
    QoScene scene{};
    scene.draw = &draw;
    // Scatter_Load gets the cursor by address and the end of `level` as its limit.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(level.data());
    ASSERT_EQ(Scatter_Load(Put(files, "a.sct").c_str(), &scene, &cursor, cursor + level.size()), 0);
    EXPECT_FLOAT_EQ(Scatter_NearDistance, 10.0f);
    EXPECT_FLOAT_EQ(Scatter_FarDistance, 40.0f);
    const ScatterSlot* slot = Scatter_GetSlot(0);
    // The capacity is the sum over both placements: 9 tufts plus 4 stones, as the 2 stones asked
    // for are raised to 4.
    EXPECT_EQ(slot->matrixCapacity, 9 + 4);
    EXPECT_EQ(slot->groundStored, 1);
    const ScatterPlacement* p = Scatter_Placements();
    EXPECT_EQ(p[0].instance, 1);
    EXPECT_EQ(p[0].count, 9);
    EXPECT_EQ(p[0].pattern, kScatterGrid);
    EXPECT_EQ(p[0].sizeMode, 3);
    // "sway 0.4 0.8 1" fills the scale, then groupValueB, then groupValueA, so B comes before A on
    // the line.
    EXPECT_FLOAT_EQ(p[0].swayScale, 0.4f);
    EXPECT_FLOAT_EQ(p[0].groupValueB, 0.8f);
    EXPECT_EQ(p[0].groupValueA, 1);
    EXPECT_EQ(p[1].instance, 0);
    EXPECT_EQ(p[1].count, 4) << "2 copies are raised to 4";
    EXPECT_EQ(p[1].kind, kScatterKindInstanced);
    // 90 degrees as a 16-bit fraction of a turn: 90 / 360 * 65536 = 0x4000.
    EXPECT_EQ(p[1].tiltZ, 0x4000);
    EXPECT_FLOAT_EQ(p[1].farDistance, 8.0f);
    EXPECT_EQ(p[1].snapToGround, 1);
    // Stored ground: generated at the load, the copies on the ground.
    EXPECT_FLOAT_EQ(p[1].matrices[0].m[3][1], 0.5f + 0.1f);
    EXPECT_FLOAT_EQ(p[1].matrices[3].m[3][1], 0.1f) << "a raised copy has no stored ground";
}

// Builds the whole yard description, so a mistake in any of its blocks fails this test, not just
// one in the bloom or scatter block.
TEST_F(BloomScatterTest, TheYardsFilesRead) {
    std::vector<content::Block> blocks;
    content::Error error;
    ASSERT_TRUE(content::ParseFile(std::string(QO_SOURCE_ROOT) + "/tools/content/data/yard.txt",
                                   &blocks, &error))
        << error.Text();
    content::Files files;
    ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
    BLOOM_ZONES zones;
    BloomZones_Init(&zones);
    ASSERT_EQ(BloomZones_Read(Put(files, "levels/yard/Yard.bur").c_str(), &zones), 1);
    EXPECT_EQ(zones.zoneCount, 1);
    // A single instance passed as an array of one; the yard's scatter file must load with "tuft"
    // as the only name in the scene.
    QoSceneInstance tuft = {};
    tuft.name = "tuft";
    QoSceneDrawBlock draw{};
    draw.instances = &tuft;
    draw.instanceCount = 1;
    QoScene scene{};
    scene.draw = &draw;
    uintptr_t cursor = reinterpret_cast<uintptr_t>(level.data());
    ASSERT_EQ(Scatter_Load(Put(files, "levels/yard/Yard.sct").c_str(), &scene, &cursor,
                           cursor + level.size()),
              0);
    // A lower bound, not an exact count, so the yard's planting can be changed without touching
    // this test as long as more than 100 copies remain.
    EXPECT_GT(Scatter_GetSlot(0)->copies, 100);
}

TEST_F(BloomScatterTest, BadLinesAreRefusedWithTheirPlace) {
    // Pairs a faulty description with a piece of the expected message, so a case refused for an
    // unrelated reason fails. The last case checks the total over a file: 12288 copies pass alone,
    // and one more placement of a single copy makes 12289.
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"begin bloom a.bur\n  zone 1 2 3 0.5 1 0.2 -1 2\nend\n", "radius and falloff"},
        {"begin bloom a.bur\n  source 2 0 1 0 0 1 180 0 1\nend\n", "available"},
        {"begin bloom a.bur\n  glow 1\nend\n", "glow"},
        {"begin scatter a.sct\n  pattern grid\nend\n", "needs a placement"},
        {"begin scatter a.sct\n  placement tuft 0 0 0 0 1\nend\n", "1 to 12288 copies"},
        {"begin scatter a.sct\n  placement tuft 4 0 0 0 -1\nend\n", "radius"},
        {"begin scatter a.sct\n  placement abcdefghijklmnopqrst 4 0 0 0 1\nend\n", "1 to 19"},
        {"begin scatter a.sct\n  placement tuft 4 0 0 0 1\n  pattern star\nend\n", "pattern"},
        {"begin scatter a.sct\n  placement tuft 4 0 0 0 1\n  kind table\nend\n", "kind"},
        {"begin scatter a.sct\n  placement tuft 4 0 0 0 1\n  size 5 1 2\nend\n", "size mode"},
        {"begin scatter a.sct\n  placement tuft 12288 0 0 0 1\n"
         "  placement tuft 1 0 0 0 1\nend\n",
         "12288 copies"},
    };
    for (const Case& c : cases) {
        // Files and error are fresh for each case, so neither an old message nor an old file can
        // affect the next one.
        content::Files files;
        content::Error error;
        EXPECT_FALSE(BloomScatterBuild(c.text, &files, &error)) << c.text;
        EXPECT_NE(error.Text().find(c.reason), std::string::npos) << error.Text();
        // A refused block must leave no output behind, not even a partly filled file.
        EXPECT_TRUE(files.files.empty());
    }
}

}  // namespace
