// A level's "spline" lines: the ".spl" file they write and the lines the
// tool refuses. (The game reads the file back in
// game/flow/tests/LevelSplinesLoad_test.cpp.)
#include "tools/content/Builders.h"
#include "tools/content/Content.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr const char* kLevelSplineLevel =
    "begin texture t\n pattern checker\n size 8 8\nend\n"
    "begin level l\n player Wren\n floor 4 4 t\n";

bool LevelSplineBuild(const std::string& lines, content::Files* files, content::Error* error) {
    std::vector<content::Block> blocks;
    if (!content::ParseText("d.txt", kLevelSplineLevel + lines + "end\n", &blocks, error))
        return false;
    return content::BuildAll(blocks, files, error);
}

TEST(ContentLevelSpline, SplineLinesWriteTheLevelsSplineFile) {
    content::Files files;
    content::Error error;
    ASSERT_TRUE(
        LevelSplineBuild(" spline Rail climb_KROLIN 1 2 3 4 5 6\n"
                         " spline Look none 7 8 9\n",
                         &files, &error))
        << error.Text();
    const std::vector<uint8_t>& b = files.files.at("levels/l/l.spl");
    auto word = [&b](size_t at) {
        int32_t v;
        std::memcpy(&v, &b[at], 4);
        return v;
    };
    ASSERT_GE(b.size(), 28u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 12), "EDSPLINE v. ");
    EXPECT_EQ(word(12), 3);  // version
    EXPECT_EQ(word(16), 2);  // splines
    // The first: spare byte, name length 5, 2 points, "Rail\0", no
    // attachment, 24 bytes of points, the type name as the table has it.
    EXPECT_EQ(word(29), 5);
    EXPECT_EQ(word(33), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[37]), "Rail");
    EXPECT_EQ(b[42] | b[43] << 8, 0);
    float last;
    std::memcpy(&last, &b[44 + 20], 4);
    EXPECT_EQ(last, 6.0f);
    EXPECT_EQ(b[68], 12);
    EXPECT_EQ(std::string(b.begin() + 69, b.begin() + 81), "climb_krolin");
    // The untyped one ends in a type length of 0.
    EXPECT_EQ(b.back(), 0);
    // A level without spline lines writes no file.
    content::Files plain;
    ASSERT_TRUE(LevelSplineBuild("", &plain, &error)) << error.Text();
    EXPECT_EQ(plain.files.count("levels/l/l.spl"), 0u);
}

TEST(ContentLevelSpline, BadSplineLinesAreRefusedAtTheirLine) {
    const std::string longName(128, 'n');
    const struct {
        std::string line;
        const char* message;
    } cases[] = {
        {" spline s none 1 2 3 4\n", "d.txt:8: a spline's points are x y z each"},
        {" spline s rope 1 2 3\n", "d.txt:8: \"rope\" is not a spline type"},
        {" spline s none 1 2 2e4\n", "d.txt:8: a position of \"spline\" is within 10000 m"},
        {" spline s none 1 2 3\n spline S Wander 1 2 3\n", "d.txt:9: a second spline \"s\""},
        {" spline " + longName + " none 1 2 3\n",
         "d.txt:8: a spline's name has at most 127 characters"},
    };
    for (const auto& c : cases) {
        content::Files files;
        content::Error error;
        EXPECT_FALSE(LevelSplineBuild(c.line, &files, &error)) << c.line;
        EXPECT_EQ(error.Text(), c.message) << c.line;
    }
}

}  // namespace
