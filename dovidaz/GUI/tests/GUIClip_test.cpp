#include "dovidaz/GUI/GUIClip.h"
#include "dovidaz/GUI/GUIParser.h"
#include "dovidaz/GUI/GameGUIThing.h"

#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/Serialise/ParseNode.h"
#include "dovidaz/Support/Misc/NameTable.h"
#include "dovidaz/Support/Misc/StringMemory.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// Strings and parse nodes come from `strings`, the name table from a pool of
// its own, so that every block taken from `strings` can be seen to come back.
struct GUITeardownTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(NameTable_Init(&names.pool, 64));
        SetStringMemoryManager(&pool);
        g_parseTreePool = &pool;
        g_guiObjectPool = &names.pool;  // objects elsewhere: only strings come from `strings`
    }
    void TearDown() override {
        GUIResetForTests();
        g_parseTreePool = nullptr;
        FrameworkMemoryResetForTests();
    }

    bool AllReturned() { return strings.AllReturned(); }

    TestArenaPool strings{"GUI tests"};
    TestArenaPool names{"GUI test names"};
    MemoryManager& pool = strings.pool;
};

TEST_F(GUITeardownTest, PageReleasesItsSecondStringThenItsFirst) {
    GUIPage* page = new GUIPage;
    ASSERT_NE(page, nullptr);
    page->inputFocus.SetCStr("StartButton");  // both 16-byte blocks
    page->nextScreen.SetCStr("Options");
    const char* first = page->inputFocus.GetBuffer();
    const char* second = page->nextScreen.GetBuffer();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    // Deleted as a draw object, torn down as a page.
    delete static_cast<GUIDrawObject*>(page);
    // The last block given back is the first one handed out again.
    void* again = pool.AllocMem(16, 16);
    void* then = pool.AllocMem(16, 16);
    EXPECT_EQ(again, first);
    EXPECT_EQ(then, second);
    pool.FreeMem(again, 16);
    pool.FreeMem(then, 16);
    EXPECT_TRUE(AllReturned());
}

TEST_F(GUITeardownTest, PageWithoutStringsReleasesNothing) {
    const uintptr_t cursorBefore = strings.cursor;
    GUIClip* clip = new GUIPage;
    delete clip;
    EXPECT_EQ(strings.cursor, cursorBefore);
    EXPECT_EQ(pool.freeListHead, nullptr);
    for (int i = 0; i < MemoryManager::kBucketCount; ++i)
        EXPECT_EQ(pool.bucketHeads[i], nullptr);
}

TEST_F(GUITeardownTest, ParserTearsDownItsTreeOnTheHeapOrInPlace) {
    TreeParser* onHeap = new GUIParser;
    ASSERT_NE(onHeap->root.AddChild("Page"), nullptr);
    ASSERT_NE(onHeap->root.children.Head()->AddChild("Button"), nullptr);
    EXPECT_GT(strings.cursor, strings.start);
    delete onHeap;  // the tree back to its pool, the parser to the heap
    EXPECT_TRUE(AllReturned());

    // In storage of the caller's: the tree goes, the storage stays usable.
    alignas(GUIParser) unsigned char storage[sizeof(GUIParser)];
    for (int round = 0; round < 2; ++round) {
        GUIParser* inPlace = new (storage) GUIParser;
        ASSERT_NE(inPlace->root.AddChild("Page"), nullptr);
        inPlace->~GUIParser();
        EXPECT_TRUE(AllReturned());
    }
}

}  // namespace
