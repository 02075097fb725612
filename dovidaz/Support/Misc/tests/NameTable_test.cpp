/*
 * Exercises a global table of names keyed by hash, together with the NameRef and NameHash helpers
 * that work on its entries. The fixture gives each test a fresh pool carved from its own buffer
 * and collects the warnings, and the test then makes the table from that pool. Because the table
 * is global and its entries lie in pool memory, it has to be reset before that memory goes. The
 * last test gets its table through the framework's start-up instead of the fixture.
 */
#include "dovidaz/Support/Misc/NameTable.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostrhash.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_nameTableWarnings;
// The hook receives nothing but the line, so the lines are collected in a global that SetUp clears
// for each test.
void CaptureNameTableWarning(const char* line) { g_nameTableWarnings.emplace_back(line); }

class NameTableTest : public ::testing::Test {
protected:
    static constexpr uint32_t kRegion = 0x8000;

    void SetUp() override {
        // The buffer is 16 bytes larger than the region carved from it, so a start moved up by as
        // much as 16 bytes still fits.
        region.resize(kRegion + 16);
        uintptr_t at = reinterpret_cast<uintptr_t>(region.data());
        ASSERT_TRUE(pool.CarveRegion(&at, nullptr, kRegion));
        g_nameTableWarnings.clear();
        QoSetWarningHook(CaptureNameTableWarning);
    }
    void TearDown() override {
        QoSetWarningHook(nullptr);
        // TearDown runs before the members are destroyed, so the table lets go of its entries
        // while their memory still exists.
        NameTable_ResetForTests();
    }

    // Declared before the pool: members are destroyed in reverse order, so the memory outlives the
    // manager that works in it.
    std::vector<uint8_t> region;
    MemoryManager pool{"NameTablePool"};
};

TEST_F(NameTableTest, FindsOnlyWhatWasAddedByKey) {
    ASSERT_TRUE(NameTable_Init(&pool, kNameTableFrameworkCapacity));
    EXPECT_EQ(NameTable_GetCapacity(), 64);
    EXPECT_EQ(NameTable_GetCount(), 0);
    EXPECT_EQ(NameTable_Find("event"), nullptr);

    NameTableEntry* a1 = NameTable_Add("a");
    NameTableEntry* a2 = NameTable_Add("a");  // duplicates are not looked for
    ASSERT_NE(a1, nullptr);
    EXPECT_NE(a1, a2);
    EXPECT_EQ(NameTable_GetCount(), 2);
    // With two entries under one key, the one added first is found. Letter case and trailing
    // spaces make no difference to the key.
    EXPECT_EQ(NameTable_Find("a"), a1);
    EXPECT_EQ(NameTable_Find("A  "), a1);  // the same key
    EXPECT_STREQ(a1->name.CStr(), "a");
    EXPECT_EQ(a1->hash, QoStrHash("a"));
    EXPECT_EQ(NameTable_Find("b"), nullptr);
}

TEST_F(NameTableTest, NameRefSharesOneEntryPerKey) {
    ASSERT_TRUE(NameTable_Init(&pool, 8));
    NameRef first, second, other;
    NameTableEntry* event = first.Set("event");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(first.entry, event);
    // Unlike NameTable_Add, Set reuses an entry whose key is already there. The three Set calls
    // therefore leave two entries, and the shared one keeps its first spelling, "event".
    EXPECT_EQ(second.Set("Event"), event);
    EXPECT_EQ(second.entry, event);
    EXPECT_NE(other.Set("collection"), event);
    EXPECT_EQ(NameTable_GetCount(), 2);
    EXPECT_STREQ(event->name.CStr(), "event");
}

// The comparison goes by the stored hash: names of one key are equal, a
// long name only whole; no entry or no name equals nothing.
TEST_F(NameTableTest, NameHashComparesTheStoredHash) {
    ASSERT_TRUE(NameTable_Init(&pool, 4));
    // 40 characters are more than the 31 an entry keeps. The stored text is then a cut form whose
    // hash differs from the stored hash, which is why comparing the entry with its own text gives
    // false below.
    const std::string longName(40, 'c');
    NameRef clip, longer, none;
    ASSERT_NE(clip.Set("clip"), nullptr);
    ASSERT_NE(longer.Set(longName.c_str()), nullptr);
    const struct {
        const NameRef* object;
        const char* name;
        bool equal;
    } cases[] = {
        {&clip, "clip", true},
        {&clip, "CLIP", true},
        {&clip, "page", false},
        {&clip, nullptr, false},
        {&longer, longName.c_str(), true},
        {&longer, longer.entry->name.CStr(), false},
        {&none, "clip", false},
        {nullptr, "clip", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameHash_Equals(c.object, c.name), c.equal) << (c.name ? c.name : "(null)");
        // Differs has to be the exact opposite in each row, so a null object, a null name or a
        // reference without an entry counts as different.
        EXPECT_EQ(NameHash_Differs(c.object, c.name), !c.equal) << (c.name ? c.name : "(null)");
    }
}

TEST_F(NameTableTest, LongNamesAreCutButKeyedWhole) {
    ASSERT_TRUE(NameTable_Init(&pool, 4));
    const std::string forty = "timelinecallfunction_with_a_longer_name";  // 39
    const std::string name = forty + "X";
    ASSERT_EQ(name.size(), 40u);
    NameTableEntry* e = NameTable_Add(name.c_str());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name.GetLength(), 31);
    EXPECT_EQ(std::string(e->name.CStr()), name.substr(0, 31));
    // The hash is taken from all 40 characters and not from the 31 that are kept. Only the full
    // name finds the entry again; its first 31 characters, though equal to the stored text, have
    // another key.
    EXPECT_EQ(e->hash, QoStrHash(name.c_str()));
    EXPECT_EQ(NameTable_Find(name.c_str()), e);
    EXPECT_EQ(NameTable_Find(name.substr(0, 31).c_str()), nullptr);
}

TEST_F(NameTableTest, AFullTableRefusesWithAWarning) {
    ASSERT_TRUE(NameTable_Init(&pool, kNameTableFrameworkCapacity));
    for (int i = 0; i < kNameTableFrameworkCapacity; ++i)
        ASSERT_NE(NameTable_Add(("type" + std::to_string(i)).c_str()), nullptr) << i;
    EXPECT_TRUE(g_nameTableWarnings.empty());
    NameRef ref;
    // The name is new, so Set would have to add it; the table is full, and both the result and the
    // reference's entry are null.
    EXPECT_EQ(ref.Set("one too many"), nullptr);
    EXPECT_EQ(ref.entry, nullptr);
    EXPECT_EQ(NameTable_Add("another"), nullptr);
    // One warning for each refused name, the first through Set and the second through
    // NameTable_Add.
    EXPECT_EQ(g_nameTableWarnings.size(), 2u);
    EXPECT_EQ(NameTable_GetCount(), kNameTableFrameworkCapacity);
    // Names already in keep being found.
    EXPECT_NE(ref.Set("type63"), nullptr);
    EXPECT_STREQ(ref.entry->name.CStr(), "type63");
}

TEST_F(NameTableTest, WithoutATableNothingIsAdded) {
    EXPECT_EQ(NameTable_Add("event"), nullptr);
    EXPECT_EQ(NameTable_Find("event"), nullptr);
    // Only the Add warns; a Find without a table returns null silently.
    EXPECT_EQ(g_nameTableWarnings.size(), 1u);
    EXPECT_FALSE(NameTable_Init(nullptr, 64));

    // Capacity 0 still takes a block, and refuses every name.
    const uintptr_t top = pool.ownCursor;
    ASSERT_TRUE(NameTable_Init(&pool, 0));
    // The cursor moves up by the size of the block taken, which is 8 bytes even when there is no
    // entry to hold.
    EXPECT_EQ(pool.ownCursor - top, 8u);
    EXPECT_EQ(NameTable_Add("event"), nullptr);
}

TEST_F(NameTableTest, ThePoolHasNoRoom) {
    MemoryManager tiny("TinyNamePool");
    std::vector<uint8_t> small(256);
    uintptr_t at = reinterpret_cast<uintptr_t>(small.data());
    ASSERT_TRUE(tiny.CarveRegion(&at, nullptr, 128));
    // 128 bytes for 64 entries would be 2 bytes each, far less than a name and its hash need. The
    // failed call leaves the capacity at 0, so the Add after it is refused.
    EXPECT_FALSE(NameTable_Init(&tiny, 64));
    EXPECT_EQ(NameTable_GetCapacity(), 0);
    EXPECT_EQ(NameTable_Add("event"), nullptr);
}

TEST(NameTableStartUp, TheFrameworkMakesSixtyFourEntriesFromItsPool) {
    FrameworkArena arena{};
    ASSERT_TRUE(FrameworkArenaTake(&arena, 0x20000));
    MemoryManager pool(kFrameworkPoolName);
    ASSERT_TRUE(FrameworkMemoryStartUp(&pool, &arena.cursor, &arena.end, 0x10000, 0, nullptr));
    // No NameTable_Init is called here: the start-up has already made the table.
    EXPECT_EQ(NameTable_GetCapacity(), kNameTableFrameworkCapacity);
    NameTableEntry* e = NameTable_Add("SingleKeyframe");
    ASSERT_NE(e, nullptr);
    const uintptr_t at = reinterpret_cast<uintptr_t>(e);
    // An address between the pool's start and its own end shows that the entries came from this
    // pool.
    EXPECT_GE(at, pool.regionStart);
    EXPECT_LT(at, pool.ownEnd);
    // No fixture cleans up after this test, and the table's memory lies in the arena, so the reset
    // has to come before the arena is freed.
    FrameworkMemoryResetForTests();
    EXPECT_EQ(NameTable_GetCapacity(), 0);
    std::free(reinterpret_cast<void*>(arena.base));
}

}  // namespace
