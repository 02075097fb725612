#include "dovidaz/Serialise/EdType.h"
#include "dovidaz/Serialise/tests/registry_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct ObjectRefTest : RegistryTest {
    void SetUp() override {
        RegistryTest::SetUp();
        listed = registry().RegisterClass("Spline", &helper, 0, nullptr, nullptr);
        DeclareListed(listed);
    }
    ListInterface helper;
    EdClassInfo* listed = nullptr;
};

TEST_F(ObjectRefTest, FormatAndParseTheClassAndObjectName) {
    ListedThing* path = helper.Add("Path1");
    char out[64];
    ObjectRef{listed, path, nullptr}.Format(out, sizeof out);
    EXPECT_STREQ(out, "Spline.Path1");
    ObjectRef{nullptr, path, nullptr}.Format(out, 3);
    EXPECT_STREQ(out, "No");  // "None" cut to the size

    // A class without a name property.
    int plain = 0;
    EdClassInfo* bare = Class("Bare");
    ObjectRef{bare, &plain, nullptr}.Format(out, sizeof out);
    EXPECT_STREQ(out, "Bare.NoName");

    ObjectRef ref{};
    ref.Parse("Spline.path1", nullptr);
    EXPECT_EQ(ref.classInfo, listed);
    EXPECT_EQ(ref.object, path);
    const std::string tooLong = "Spline." + std::string(130, 'x');
    const char* failing[] = {"Path1", "Spline.Path2", "Nothing.Path1", tooLong.c_str()};
    for (const char* text : failing) {
        SCOPED_TRACE(text);
        ObjectRef r{listed, path, nullptr};
        r.Parse(text, nullptr);
        EXPECT_EQ(r.object, nullptr);
    }
}

TEST_F(ObjectRefTest, UniqueNamesRaiseTheTrailingCounter) {
    ListedThing* self = helper.Add("Self");
    for (const char* name : {"Box", "Box01", "Box009", "Lamp7", "Lamp8", "Lamp9", "Abcdefgh"})
        helper.Add(name);
    ObjectRef ref{listed, self, nullptr};
    EXPECT_TRUE(ref.IsNameFree("Self", nullptr));  // its own name
    EXPECT_FALSE(ref.IsNameFree("box", nullptr));

    struct Case {
        const char* text;
        int32_t size;
        const char* want;
    };
    const Case cases[] = {
        {"Free", 32, "Free"},    {"Box", 32, "Box02"},       {"Box009", 32, "Box010"},
        {"Lamp7", 32, "Lamp10"}, {"Abcdefgh", 8, "Abcde01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char out[32];
        ref.MakeUniqueName(c.text, out, c.size, nullptr);
        EXPECT_STREQ(out, c.want);
        EXPECT_LT(int32_t(std::strlen(out)), c.size);
    }
    // A reference without a class interface copies the text untested.
    char out[8];
    ObjectRef{Class("Bare"), self, nullptr}.MakeUniqueName("Box", out, sizeof out, nullptr);
    EXPECT_STREQ(out, "Box");
}

}  // namespace
