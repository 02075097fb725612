// The "sounds" block: the sound list it writes reads back through the game's
// reader, and its checks.
#include "tools/content/Builders.h"
#include "tools/content/Content.h"

#include "davade/qo3d/qoscene.h"
#include "game/levels/ObjectSfx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parses the text and builds its blocks, stopping at the first step that fails with the error of
// that step.
bool Build(const std::string& text, content::Files* files, content::Error* error) {
    std::vector<content::Block> blocks;
    return content::ParseText("sounds.txt", text, &blocks, error) &&
           content::BuildAll(blocks, files, error);
}

TEST(SfxFileTest, TheListReadsBackThroughTheGamesReader) {
    content::Files files;
    content::Error error;
    ASSERT_TRUE(
        Build("begin sounds levels/y/Y.sfx\n"
              "  group crate1 3\n"
              "  sound thud 48 1.5 9\n"
              "  sound thud_soft 32 0 0\n"
              "  group gate\n"
              "end\n",
              &files, &error))
        << error.Text();
    // A reference into the built files, not a copy, so "files" has to stay unchanged while the
    // reader uses the bytes.
    const std::vector<uint8_t>& bytes = files.files.at("levels/y/Y.sfx");
    // The scene is made by hand with only what the reader needs to find the two groups' objects by
    // name. Each entry points at its own instance, which lets the test tell that "crate1" was
    // bound to the first one.
    QoSceneInstance instances[2] = {};
    QoSceneSpecialEntry entries[2] = {{nullptr, "crate1", &instances[0]},
                                      {nullptr, "gate", &instances[1]}};
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    scene.specials = entries;
    scene.specialCount = 2;
    scene.instanceInfo = &info;
    std::vector<uint8_t> arena(0x8000);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
    uintptr_t end = cursor + arena.size();
    ObjectSfxResetForTests();
    SpecialSfxSlot* slot =
        SpecialSfx_LoadMemory(bytes.data(), int64_t(bytes.size()), &scene, &scene, &cursor, &end);
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(slot->groupCount, 2);
    // The number after the group's name comes back as its flags. The second group has no sound
    // lines, so its first sound is null.
    EXPECT_EQ(slot->groups[0].flags, 3);
    EXPECT_EQ(slot->groups[0].special.instance, &instances[0]);
    EXPECT_EQ(slot->groups[1].first, nullptr);
    ASSERT_EQ(slot->soundCount, 2);
    EXPECT_STREQ(slot->sounds[0].name, "thud");
    // Only the two bits of 0x30 are compared; 48 is both of them set.
    EXPECT_EQ(slot->sounds[0].flags & 0x30, 48);
    // The two times are stored in the opposite order to their letters: in "thud 48 1.5 9" the 1.5
    // is timeB and the 9 is timeA.
    EXPECT_FLOAT_EQ(slot->sounds[0].timeB, 1.5f);
    EXPECT_FLOAT_EQ(slot->sounds[0].timeA, 9.0f);
    EXPECT_STREQ(slot->sounds[1].name, "thud_soft");
    ObjectSfxResetForTests();
}

TEST(SfxFileTest, BadLinesAreRefusedAtTheirLine) {
    std::string many = "begin sounds a.sfx\n  group g\n";
    // Makes 161 sounds. After the hundredth (i = 99) a second group is opened, so the groups hold
    // 100 and 61 sounds and it is the total that is large, not one group alone.
    for (int32_t i = 0; i < 161; ++i)
        many += "  sound s 0 0 0\n" + std::string(i % 100 == 99 ? "  group g\n" : "");
    many += "end\n";
    const std::string cases[] = {
        "begin sounds a.sfx\n  sound s 0 0 0\nend\n",
        "begin sounds a.sfx\n  group seventeen_chars_xx\nend\n",
        "begin sounds a.sfx\n  group g 16\nend\n",
        "begin sounds a.sfx\n  group g\n  sound s 256 0 0\nend\n",
        "begin sounds a.sfx\n  group g\n  sound s 0 0\nend\n",
        "begin sounds a.sfx\n  group g\n  sound s 0 x 0\nend\n",
        "begin sounds a.sfx\n  loop g\nend\n",
        many,
    };
    // Each text must be refused somewhere after its "begin" line; the exact line and the reason
    // are not compared. The message shows only the first 80 characters, which keeps the long case
    // out of the log.
    for (const std::string& text : cases) {
        content::Files files;
        content::Error error;
        EXPECT_FALSE(Build(text, &files, &error)) << text.substr(0, 80);
        EXPECT_GT(error.at.line, 1) << error.Text();
    }
}

}  // namespace
