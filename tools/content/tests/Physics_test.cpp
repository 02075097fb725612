// The "physics" block: a physics data file of named bodies at the path the
// block names, read back by the game's physics data reader, and the block's
// checks.
#include "tools/content/Content.h"

#include "physics/data/pholmdata.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs block text through the content tool in memory, with no disk access, and checks both the
// good and the refused results. PhysicsBuild parses the text and builds only if parsing succeeded,
// so one error object carries the failure of either step. The first test hands the built bytes to
// the game's reader and compares the records with the text; the second expects each bad block to
// fail with a given reason and line.
bool PhysicsBuild(const std::string& text, content::Files* files, content::Error* error) {
    std::vector<content::Block> blocks;
    return content::ParseText("physics.txt", text, &blocks, error) &&
           content::BuildAll(blocks, files, error);
}

TEST(PhysicsBlockTest, EachLineIsANamedDynamicBodyWithItsMassAndShape) {
    content::Files files;
    content::Error error;
    ASSERT_TRUE(
        PhysicsBuild("begin physics stuff/p.phm\n"
                     "  box Chassis 400  1.2 0.3 2.0\n"
                     "  sphere Ball 2.5  0.25  1 2 3\n"
                     "end\n",
                     &files, &error))
        << error.Text();
    // Checked before the lookup below, because operator[] would quietly add an empty file for a
    // missing path.
    ASSERT_EQ(files.files.count("stuff/p.phm"), 1u);
    const std::vector<uint8_t>& bytes = files.files["stuff/p.phm"];
    // The reader works on a 16-byte aligned, writable copy.
    std::vector<uint8_t> memory(bytes.size() + 16 + (1 << 16));
    // Rounding up skips at most 15 bytes, which the 16 spare bytes in the size cover.
    auto* block = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(memory.data()) + 15) &
                                             ~uintptr_t(15));
    std::memcpy(block, bytes.data(), bytes.size());
    // The reader's working space starts at the first 16-byte boundary after the file and runs to
    // the end of the vector.
    uint8_t* cursor = block + ((bytes.size() + 15) & ~size_t(15));
    PholmDataHeader* h =
        PholmData_Prepare(block, bytes.size(), &cursor, memory.data() + memory.size());
    ASSERT_NE(h, nullptr);
    // The counts must hold before the fixed indices 0 and 1 below are used.
    ASSERT_EQ(h->entities.count, 2);
    ASSERT_EQ(h->shapes.count, 2);
    EXPECT_STREQ(h->names.items[h->entities.items[0].name], "Chassis");
    EXPECT_STREQ(h->names.items[h->entities.items[1].name], "Ball");
    EXPECT_EQ(h->entities.items[0].mass, 400.0f);
    EXPECT_EQ(h->entities.items[1].mass, 2.5f);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(h->entities.items[i].kind, 1);    // a rigid body
        EXPECT_EQ(h->entities.items[i].motion, 1);  // dynamic
        EXPECT_EQ(h->shapes.items[i].owner, i);
    }
    const PholmShapeRecord& box = h->shapes.items[0];
    EXPECT_EQ(box.kind, kPholmShapeRecordBox);
    EXPECT_FLOAT_EQ(box.a, 0.6f);  // half the width
    EXPECT_FLOAT_EQ(box.b, 0.15f);
    EXPECT_FLOAT_EQ(box.c, 1.0f);
    EXPECT_EQ(h->shapes.items[1].kind, kPholmShapeRecordSphere);
    // The sphere's size is kept as written, unlike the box's sides, which are halved.
    EXPECT_FLOAT_EQ(h->shapes.items[1].a, 0.25f);
    const QoMtx& at = h->matrices.items[h->entities.items[1].matrix];
    // One sum checks all three coordinates and their order: 1 + 2 * 10 + 3 * 100 = 321, while x
    // and z swapped would give 123.
    EXPECT_EQ(at.m[3][0] + at.m[3][1] * 10.0f + at.m[3][2] * 100.0f, 321.0f);
    PholmData_Release(block);
}

TEST(PhysicsBlockTest, BadBlocksAreRefusedAtTheirLine) {
    struct Case {
        const char* text;
        const char* reason;
        int32_t line;
    };
    const Case cases[] = {
        {"begin physics stuff/p.txt\n  box a 1 1 1 1\nend\n", "ends in \".phm\"", 1},
        {"begin physics stuff/p.phm\nend\n", "has no body", 1},
        {"begin physics stuff/p.phm\n  box a 1 1 1 1\n  sphere A 1 1\nend\n", "a second body \"A\"",
         3},
        {"begin physics stuff/p.phm\n  box a 0 1 1 1\nend\n", "mass is from above 0", 2},
        {"begin physics stuff/p.phm\n  sphere a 1 -1\nend\n", "from above 0 to 1000 m", 2},
        {"begin physics stuff/p.phm\n  box a 1 1 1 1 2 3\nend\n", "x y z, or none", 2},
        {"begin physics stuff/p.phm\n  sphere a 1 1 0 0 4000\nend\n", "within 1000 m", 2},
        {"begin physics stuff/p.phm\n  box a/b 1 1 1 1\nend\n", "a plain name", 2},
        {"begin physics stuff/p.phm\n  box a one 1 1 1\nend\n", "number", 2},
        {"begin physics stuff/p.phm\n  cone a 1 1\nend\n", "cone", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        content::Files files;
        content::Error error;
        EXPECT_FALSE(PhysicsBuild(c.text, &files, &error));
        // Only a part of the reason is matched, and a mismatch does not stop the remaining cases.
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.Text();
        EXPECT_EQ(error.at.line, c.line) << error.Text();
    }
}

}  // namespace
