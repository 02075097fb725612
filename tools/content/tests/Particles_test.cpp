// The "particles" block: the library it writes reads back record by record
// through the game's reader, the texture block's "path", and the checks.
#include "tools/content/Builders.h"
#include "tools/content/Content.h"

#include "davade/qofile/qobinfile.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/PtlLibrary.h"
#include "dovidaz/Serialise/BinFileSlots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Text is parsed and built in memory, and the resulting bytes are handed to the game's binary file
// reader as a memory source. The reads follow the file's layout: a leading number, the group
// names, the types and then the placed emitters. Each read moves the position on, so their order
// cannot change. The second test needs no reader: it checks under which path a texture is stored
// and that faulty lines are refused.
bool ParticlesTestBuild(const std::string& text, content::Files* files, content::Error* error) {
    std::vector<content::Block> blocks;
    return content::ParseText("particles.txt", text, &blocks, error) &&
           content::BuildAll(blocks, files, error);
}

TEST(ParticlesBlockTest, TheLibraryReadsBackThroughTheGamesReader) {
    content::Files files;
    content::Error error;
    ASSERT_TRUE(
        ParticlesTestBuild("begin particles levels/y/Y.ptl\n"
                           "  type smoke\n"
                           "    rate 20\n"
                           "    life 3\n"
                           "    kind 2\n"
                           "    velocity 0 0.8 0\n"
                           "    colours 160 160 160 40 40 40\n"
                           "  type fast\n"
                           "    rate 100\n"
                           "    on 0.001\n"
                           "  placed smoke 6 -2 4 0 90\n"
                           "end\n",
                           &files, &error))
        << error.Text();
    std::vector<uint8_t> bytes = files.files.at("levels/y/Y.ptl");
    BinFileResetForTests();
    // The source and its memory are chosen before the open, which has no file name to go by. The
    // bytes vector has to live until the close.
    BinFileSetNextSource(kBinFileSourceMemory);
    BinFileSetMemory(bytes.data(), int64_t(bytes.size()));
    ASSERT_EQ(BinFileOpen(nullptr, kBinFileRead), 1);
    // This first number is also passed to the record readers below, so it must agree with what
    // they are given.
    EXPECT_EQ(BinFileReadInt(), 50);
    EXPECT_EQ(BinFileReadInt(), 0);  // no group names
    ASSERT_EQ(BinFileReadInt(), 2);
    ParticleType smoke, fast;
    ASSERT_TRUE(Particles_ReadType(&smoke, 50));
    ASSERT_TRUE(Particles_ReadType(&fast, 50));
    EXPECT_STREQ(smoke.name, "smoke");
    EXPECT_EQ(smoke.rate, 20);
    EXPECT_FLOAT_EQ(smoke.life, 3.0f);
    EXPECT_EQ(smoke.kind, 2);
    EXPECT_FLOAT_EQ(smoke.startVelocity[1], 0.8f);
    EXPECT_EQ(smoke.colours[0].colour[0], 160);
    // The six colour numbers are two colours: the first fills slot 0 and the second is reached in
    // slot 7, the last one checked.
    EXPECT_EQ(smoke.colours[7].colour[2], 40);
    // The whole texture, stored biased; full opacity fading out.
    EXPECT_FLOAT_EQ(smoke.textureRect[0], 524288.0f);
    // The sum, 524543, is well under 2^24, so a float holds it exactly.
    EXPECT_FLOAT_EQ(smoke.textureRect[2], 524288.0f + 255.0f);
    EXPECT_FLOAT_EQ(smoke.textureRect[3], 524288.0f + 255.0f);
    EXPECT_FLOAT_EQ(smoke.alpha[0].value, 128.0f);
    EXPECT_FLOAT_EQ(smoke.alpha[1].value, 0.0f);
    // The text asks for 0.001, but at a rate of 100 the least is 1 / 100 = 0.01.
    EXPECT_FLOAT_EQ(fast.onTime, 0.01f) << "at least 1 / rate";
    ASSERT_EQ(BinFileReadInt(), 1);
    PlacedEmitter p;
    ASSERT_TRUE(Particles_ReadPlaced(&p, 50));
    EXPECT_STREQ(p.typeName, "smoke");
    EXPECT_FLOAT_EQ(p.position.y, -2.0f);
    // A full turn is 0x10000, so the 90 degrees at the end of the placed line become 0x4000.
    EXPECT_EQ(p.placeAngleY, 0x4000);
    // The placed line gives no scale, so this is the default.
    EXPECT_FLOAT_EQ(p.scale, 1.0f);
    // Nothing may be left over: a field written but not read would show up here.
    EXPECT_EQ(BinFileBytesLeft(), 0);
    BinFileClose();
    BinFileResetForTests();
}

TEST(ParticlesBlockTest, TheTexturePathAndBadLines) {
    content::Files files;
    content::Error error;
    ASSERT_TRUE(
        ParticlesTestBuild("begin texture particle\n"
                           "  path stuff/particle.dds\n"
                           "  pattern noise\n"
                           "end\n",
                           &files, &error))
        << error.Text();
    EXPECT_EQ(files.files.count("stuff/particle.dds"), 1u);
    // A name without an extension is written as it stands.
    ASSERT_TRUE(ParticlesTestBuild("begin texture rope\n  path stuff/Rope1\n  pattern noise\nend\n",
                                   &files, &error))
        << error.Text();
    EXPECT_EQ(files.files.count("stuff/Rope1"), 1u);
    // Each text breaks one kind of rule, among them a path that climbs out of the root, a setting
    // before its type, a repeated type and a number past its range. The long type name has 16
    // characters, one too many for a name that needs its end mark within 16.
    const char* const bad[] = {
        "begin texture t\n  path ../up.dds\n  pattern noise\nend\n",
        "begin texture t\n  path stuff/t.png\n  pattern noise\nend\n",
        "begin texture t\n  path stuff/\n  pattern noise\nend\n",
        "begin particles a.ptl\n  rate 3\nend\n",
        "begin particles a.ptl\n  type sixteencharslong\nend\n",
        "begin particles a.ptl\n  type a\n  type a\nend\n",
        "begin particles a.ptl\n  type a\n    kind 18\nend\n",
        "begin particles a.ptl\n  type a\n    layer 6\nend\n",
        "begin particles a.ptl\n  type a\n    colours 1 2 3 4 5 256\nend\n",
        "begin particles a.ptl\n  type a\n    glow 1\nend\n",
        "begin particles a.ptl\n  placed a 1 2\nend\n",
    };
    for (const char* text : bad) {
        // A fresh set of files for each text keeps the good results above out of these builds.
        content::Files none;
        EXPECT_FALSE(ParticlesTestBuild(text, &none, &error)) << text;
    }
}

}  // namespace
