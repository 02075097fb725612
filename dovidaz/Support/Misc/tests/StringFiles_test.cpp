// Strings and the file layer: the current folder and file checks.
#include "davade/pc/qoreport.h"
#include "davade/qofile/qofilefolder.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Support/Misc/DynamicString.h"
#include "dovidaz/Support/Misc/FixedString.h"
#include "dovidaz/Support/Misc/StringMemory.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_stringFilesWarnings;
void CaptureStringFilesWarning(const char* line) { g_stringFilesWarnings.emplace_back(line); }

// Extends the file layer's fixture with two files, levels/hub.txt and top.txt. Which of them a
// bare name can reach tells which current folder is in force.
struct StringFiles : FileLayerTest {
    void SetUp() override {
        FileLayerTest::SetUp();
        mk("levels");
        put("levels/hub.txt", "hub");
        put("top.txt", "top");
        g_stringFilesWarnings.clear();
        QoSetWarningHook(CaptureStringFilesWarning);
    }
    void TearDown() override {
        // The steps of SetUp are undone in reverse, with the base fixture last. The string manager
        // is cleared here because the pool is a member and is destroyed soon after.
        SetStringMemoryManager(nullptr);
        QoSetWarningHook(nullptr);
        FileLayerTest::TearDown();
    }
    // Pooled strings take their blocks from a small pool of the test's own.
    bool UseStringPool() {
        // Call this before the test makes its first DynamicString. On failure the string manager
        // is left as it was.
        uintptr_t at = reinterpret_cast<uintptr_t>(region.data());
        if (!pool.CarveRegion(&at, nullptr, 0x800))
            return false;
        SetStringMemoryManager(&pool);
        return true;
    }
    std::vector<uint8_t> region = std::vector<uint8_t>(0x1000);
    MemoryManager pool{"FolderPool"};

    static std::string Folder() {
        // The call is given no size, so the buffer has to hold the longest folder the file layer
        // accepts, terminator included.
        char buffer[kQoFileFolderMax];
        QoFileGetFolder(buffer);
        return buffer;
    }
};

TEST_F(StringFiles, TheTextBecomesTheCurrentFolder) {
    InlineFixedString<64> hub("hub.txt");
    EXPECT_FALSE(hub.FileExists());
    // The trailing backslash is part of the folder's text and comes back with it.
    InlineFixedString<64>("levels\\").SetFileFolder();
    EXPECT_EQ(Folder(), "levels\\");
    EXPECT_TRUE(hub.FileExists());
    // The file exists on disk, but the name is now looked up under levels. An empty name is no
    // file either, even with a folder set.
    EXPECT_FALSE(InlineFixedString<64>("top.txt").FileExists());
    EXPECT_FALSE(InlineFixedString<64>().FileExists());

    // The capacity counts the terminator, so 5 leaves room for four characters.
    InlineFixedString<5> small;
    small.GetFileFolder();  // cut to the capacity
    EXPECT_STREQ(small.CStr(), "leve");
    InlineFixedString<64> whole;
    whole.GetFileFolder();
    EXPECT_STREQ(whole.CStr(), "levels\\");

    InlineFixedString<8>().SetFileFolder();  // an empty text clears it
    EXPECT_EQ(Folder(), "");
    EXPECT_TRUE(InlineFixedString<64>("top.txt").FileExists());
}

TEST_F(StringFiles, DynamicStringReadsTheCurrentFolder) {
    ASSERT_TRUE(UseStringPool());
    {
        // The strings end with this block, while the pool is still the string manager.
        DynamicString folder("levels\\");
        folder.SetFileFolder();
        DynamicString read;
        read.GetFileFolder();
        EXPECT_STREQ(read.CStr(), "levels\\");
        EXPECT_TRUE(DynamicString("hub.txt").FileExists());
    }
}

TEST_F(StringFiles, TheBaseFolderComesInAndGoesOut) {
    InlineFixedString<64> name("levels\\hub.txt");
    EXPECT_FALSE(name.RemoveBaseFolder());  // no current folder: nothing changes
    EXPECT_STREQ(name.CStr(), "levels\\hub.txt");
    ASSERT_TRUE(QoFileSetFolder("levels\\"));
    EXPECT_TRUE(name.RemoveBaseFolder());
    EXPECT_STREQ(name.CStr(), "hub.txt");
    // The first call took the folder out of the name, so there is nothing left to remove.
    EXPECT_FALSE(name.RemoveBaseFolder());
    // This replaces the whole text, "hub.txt" included, rather than putting the folder in front of
    // it.
    name.SetToBaseFolder();
    EXPECT_STREQ(name.CStr(), "levels\\");
    EXPECT_EQ(name.GetLength(), 7);

    ASSERT_TRUE(UseStringPool());
    {
        DynamicString path("data\\levels\\hub.txt");
        EXPECT_TRUE(path.RemoveBaseFolder());  // the first occurrence, wherever it is
        EXPECT_STREQ(path.CStr(), "data\\hub.txt");
        EXPECT_FALSE(path.RemoveBaseFolder());
    }
}

TEST_F(StringFiles, AFolderTooLongIsRefused) {
    ASSERT_TRUE(QoFileSetFolder("levels\\"));
    // The maximum counts the terminator: a text of kQoFileFolderMax characters is one too long and
    // leaves the old folder in place, while one character less is accepted.
    const std::string tooLong(kQoFileFolderMax, 'f');
    EXPECT_FALSE(QoFileSetFolder(tooLong.c_str()));
    EXPECT_EQ(g_stringFilesWarnings.size(), 1u);
    EXPECT_EQ(Folder(), "levels\\");
    const std::string longest(kQoFileFolderMax - 1, 'f');
    EXPECT_TRUE(QoFileSetFolder(longest.c_str()));
    EXPECT_EQ(Folder(), longest);
    // Null clears the current folder, just as an empty text does.
    EXPECT_TRUE(QoFileSetFolder(nullptr));
    EXPECT_EQ(Folder(), "");
}

}  // namespace
