// Gizmo progress: the arrays' entries and bounds, the records, and a level's
// records made, stored, written through the save streams, read back and
// restored over a small registry (a kind with a record, a kind with a raw
// block, a kind whose record may be null).
#include "game/gizmos/GizKeep.h"

#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "dovidaz/Serialise/EdStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/maths/gameprobe.h"
#include "game/progress/AreaProgress.h"
#include "game/progress/LevelProgressRecords.h"
#include "game/progress/ProgressSeams.h"
#include "giz_test_double.h"

#include <cstring>
#include <vector>

namespace {

// Both counters run from Reset to the end of a test, and the tests compare exact totals. Making a
// level's records adds one, and a store adds another because it applies the defaults first, so an
// extra make or store in a test shifts the number it expects.
int32_t g_gizKeepDefaults = 0;       // progress-defaults calls on records
int32_t g_gizKeepBlockDefaults = 0;  // on blocks
// The round-trip test writes byte 23 as the block's last byte, so a smaller size would put that
// write past the end.
constexpr uint32_t kGizKeepBlockBytes = 24;

// What the block kind's progress-block function does.
enum GizKeepBlockMode {
    kGizKeepBlockFits,
    kGizKeepBlockNull,
    // The function takes its bytes from the arena but returns a pointer to g_gizKeepOutside.
    kGizKeepBlockOutside,
    // The pointer returned lies where the arena began, and only the cursor shows that too much was
    // taken.
    kGizKeepBlockOver
};
GizKeepBlockMode g_gizKeepBlockMode = kGizKeepBlockFits;
uint8_t g_gizKeepOutside[kGizKeepBlockBytes];

// The block kind's store ('s') and restore ('r') calls.
struct GizKeepBlockCall {
    char which;
    int32_t flag;
    void* context;
    void* block;
    // Lets a whole vector of calls be compared with EXPECT_EQ, which checks their order and number
    // as well as their fields.
    bool operator==(const GizKeepBlockCall&) const = default;
};
std::vector<GizKeepBlockCall> g_gizKeepBlockCalls;

// Two arrays per record: a visible bit and an int (param 0) per gizmo, in
// list order. No gizmos: no record.
class GizKeepTestManager : public TestGizmoManager {
public:
    using TestGizmoManager::TestGizmoManager;

    // Sizes both arrays from the gizmos in the list at this moment. Three gizmos give one byte of
    // bits and 3 * 4 = 12 bytes of ints; gizmos added later do not enlarge the record.
    void* CreateProgress(WorldInfo*) override {
        int32_t n = 0;
        for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
            ++n;
        if (n == 0)
            return nullptr;
        auto* p = new GizmoProgress(2);
        // With no pool, new gives null instead of an object, so the pointer is checked before
        // complete is read.
        if (p && p->complete) {
            p->Item(0)->Allocate(n);
            p->Item(1)->AllocateEntries(n, 4);
        }
        return p;
    }
    // Entries are matched to gizmos by list position alone, so a store and its restore must see
    // the same list order. Positions past the end of an array are dropped by the setters, which is
    // why no bound is checked here.
    void StoreProgress(WorldInfo*, void* progress) override {
        auto* p = static_cast<GizmoProgress*>(progress);
        stores++;
        int32_t i = 0;
        for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
            p->Item(0)->SetBit(i, g->flags & kGizmoVisible);
            p->Item(1)->SetInt(i, g->params[0]);
        }
    }
    // Null: every gizmo back to its start (visible, param 0 zero).
    void RestoreProgress(WorldInfo*, void* progress) override {
        auto* p = static_cast<GizmoProgress*>(progress);
        // Keeps the pointer even when it is null, so a test can tell "restored with nothing" from
        // "not restored at all".
        restored.push_back(p);
        int32_t i = 0;
        for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
            // A position past the bit array reads 0, so with a record too small for the list the
            // extra gizmos come out hidden, whereas with no record at all they come out visible.
            const bool visible = p ? p->Item(0)->GetBit(i) != 0 : true;
            g->flags = uint16_t(visible ? (g->flags | kGizmoVisible) : (g->flags & ~kGizmoVisible));
            // The record holds 32-bit ints and the gizmo 16-bit values. A stored -3 is widened on
            // the way in and narrowed back to -3 here.
            g->params[0] = p ? int16_t(p->Item(1)->GetInt(i)) : 0;
        }
    }

    int32_t stores = 0;
    std::vector<GizmoProgress*> restored;
};

// Start values: every visible bit set, every int -1.
void GizKeepTestDefaults(WorldInfo*, void* progress) {
    auto* p = static_cast<GizmoProgress*>(progress);
    g_gizKeepDefaults++;
    p->Item(0)->SetAll(1);
    p->Item(1)->FillInts(-1);
}

// Claims space by moving the caller's cursor. The caller can therefore compare the returned
// pointer with the stretch the cursor passed over, and the modes below each break that match in a
// different way.
void* GizKeepTestBlock(uintptr_t* cursor, uintptr_t* end) {
    switch (g_gizKeepBlockMode) {
        case kGizKeepBlockNull:
            return nullptr;
        case kGizKeepBlockOutside:
            ArenaAlloc16(cursor, end, kGizKeepBlockBytes);
            return g_gizKeepOutside;
        // The cursor jumps by twice the arena's size and so lands beyond its end, while the
        // returned pointer is the old cursor and looks valid on its own.
        case kGizKeepBlockOver: {
            void* block = reinterpret_cast<void*>(*cursor);
            *cursor += 2 * kLevelProgressBlockArena;
            return block;
        }
        default:
            return ArenaAlloc16(cursor, end, kGizKeepBlockBytes);
    }
}

int32_t GizKeepTestBlockStore(int32_t flag, void* context, void* block) {
    g_gizKeepBlockCalls.push_back({'s', flag, context, block});
    // Marks byte 2 with a value other than the 0x5A of the defaults. Finding 0x33 there and 0x5A
    // elsewhere shows that the defaults ran first and the store after them.
    static_cast<uint8_t*>(block)[2] = 0x33;
    return 1;
}

int32_t GizKeepTestBlockRestore(int32_t flag, void* context, void* block) {
    g_gizKeepBlockCalls.push_back({'r', flag, context, block});
    return 1;
}

// Fills the whole block with a non-zero pattern, so start values cannot be mistaken for memory
// that was merely cleared.
void GizKeepTestBlockDefaults(WorldInfo*, void* block) {
    g_gizKeepBlockDefaults++;
    std::memset(block, 0x5A, kGizKeepBlockBytes);
}

// The full set of defaults is copied in before single fields are set; the other way round, the
// copy would wipe them. The same order holds in the two functions below.
void GizKeepDescribeRecords(int32_t, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "KeepKind";
    desc->callbacks.progressDefaults = GizKeepTestDefaults;
}

void GizKeepDescribeBlock(int32_t, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "BlockKind";
    // With a progressBlock function the kind keeps a raw block, and its slot in the array of
    // records stays null.
    desc->callbacks.progressBlock = GizKeepTestBlock;
    desc->callbacks.progressDefaults = GizKeepTestBlockDefaults;
    desc->callbacks.storeProgress = GizKeepTestBlockStore;
    desc->callbacks.restoreProgress = GizKeepTestBlockRestore;
}

void GizKeepDescribePlain(int32_t, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "PlainKind";
}

// A kind's index is its place in this table: 0 keeps a record, 1 a raw block, and 2 has neither
// defaults nor block functions. The managers' constructor arguments and the kind numbers in the
// tests rely on this order. The null pair marks the end.
const GizmoTypeEntry kGizKeepKinds[] = {
    {GizKeepDescribeRecords, nullptr},
    {GizKeepDescribeBlock, nullptr},
    {GizKeepDescribePlain, nullptr},
    {nullptr, nullptr},
};

class GizKeepTest : public GizmoPoolTest {
protected:
    // The base set-up comes first because the gizmos and records need its pool. The kinds are
    // registered before their records are fetched, and the gizmos are added last.
    void SetUp() override {
        GizmoPoolTest::SetUp();
        Reset();
        arena.assign(4096 + 16, 0);
        // Rounds up to a multiple of 16: an address of 0x1008 becomes 0x1017 and then 0x1010. The
        // shift is at most 15 bytes, so the 16 spare bytes keep all 4096 inside the vector.
        uintptr_t cursor = (reinterpret_cast<uintptr_t>(arena.data()) + 15) & ~uintptr_t(15);
        uintptr_t end = cursor + 4096;
        ASSERT_NE(GizmoTypes_Register(&cursor, &end, kGizKeepKinds, 0), nullptr);
        for (int32_t i = 0; i < 3; ++i)
            kinds[i].record = GizmoTypes_Get(i);
        kinds[0].manager = &keeper;
        // This manager gets no gizmos, and AManagerWithoutBlockFunctionsGetsItsBlock depends on
        // that.
        kinds[1].manager = &blockMgr;
        kinds[1].context = &blockContext;
        kinds[2].manager = &plain;  // no gizmos: CreateProgress gives null
        set.kinds = kinds;
        set.kindCount = 3;
        world.gizmos = &set;
        // Level 1 is the one in use, which leaves level 0 as a valid level whose records are not
        // made.
        world.levelIndex = 1;
        LevelProgress_Records = levels;
        LevelProgress_RecordCount = 2;
        for (const char* name : {"a", "b", "c"})
            keeper.Add(name);
    }
    // The records are freed while LevelProgress_Records still points at the fixture's levels and
    // the pool is still there, so this has to come before Reset and the base tear-down.
    void TearDown() override {
        for (int32_t i = 0; i < 2; ++i)
            LevelProgress_FreeGizmoRecords(i);
        Reset();
        GizmoPoolTest::TearDown();
    }
    // Runs at both ends of a test, so a block mode, call list or counter left by one test does not
    // reach the next.
    void Reset() {
        LevelProgressRecordsResetForTests();
        GizmoTypes_ResetForTests();
        QoFileResetForTests();
        g_gizKeepDefaults = 0;
        g_gizKeepBlockDefaults = 0;
        g_gizKeepBlockMode = kGizKeepBlockFits;
        g_gizKeepBlockCalls.clear();
    }
    // A snapshot in list order, so index i matches entry i of a record. It must be taken again
    // after gizmos are added or removed.
    std::vector<GizmoBase*> Gizmos() {
        std::vector<GizmoBase*> out;
        for (GizmoBase* g = keeper.gizmos.Head(); g; g = g->Next())
            out.push_back(g);
        return out;
    }
    // The level's records written (mode 2) or read through a bit-mode save
    // stream over `bytes`; the bytes the stream moved, -1 on a refusal.
    int64_t Stream(std::vector<uint8_t>& bytes, bool write) {
        // The vector's size is the file's size, so a test cuts a save short simply by shrinking
        // the vector before reading.
        const int32_t handle = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), write ? 1 : 0);
        if (!handle)
            return -1;
        bool failed = false;
        if (write) {
            EdFileOutputStream out;
            // Bit mode is chosen before Open here and in the read branch alike, so that both
            // directions use the same layout.
            out.SetBitMode(1);
            out.Open(handle);
            EXPECT_EQ(out.mode, kEdStreamModeOutput);
            LevelProgress_SerialiseGizmos(1, &out);
            out.Close();
            // Read only after Close, so a failure that shows up while closing counts as well.
            failed = out.failed != 0;
        } else {
            EdFileInputStream in;
            in.SetBitMode(1);
            in.Open(handle);
            LevelProgress_SerialiseGizmos(1, &in);
            in.Close();
            failed = in.failed != 0;
        }
        // The stream's Close leaves the file handle open, so the position can still be taken here,
        // before the handle itself is closed.
        const int64_t end = QoFileTell(handle);
        QoFileClose(handle);
        return failed ? -1 : end;
    }

    std::vector<uint8_t> arena;
    GizKeepTestManager keeper{&world, 0, "keep"};
    GizKeepTestManager blockMgr{&world, 1, "block"};
    GizKeepTestManager plain{&world, 2, "plain"};
    int32_t blockContext = 0;
    GizmoKindEntry kinds[3] = {};
    GizmoSet set{};
    LevelProgressRecord levels[2] = {};
};

TEST_F(GizKeepTest, BitArraysTakeOneBytePerEightGizmosAndIgnoreEntriesPastIt) {
    struct Case {
        int32_t n;
        uint16_t bytes;
    };
    for (const Case c : {Case{1, 1}, Case{8, 1}, Case{9, 2}, Case{65535, 8192}}) {
        GizmoProgressItem item;
        ASSERT_NE(item.Allocate(c.n), nullptr) << c.n;
        EXPECT_EQ(item.byteCount, c.bytes) << c.n;
        EXPECT_EQ(item.entryCount, c.n);
        // The limit comes from the bytes and not from the gizmo count. Nine gizmos take 2 bytes,
        // so bits 0 to 15 can all be used and bit 16 is the first to be ignored.
        const int32_t past = c.bytes * 8;
        item.SetBit(past, 1);
        item.SetBit(-1, 1);
        EXPECT_EQ(item.GetBit(past), 0) << c.n;
        EXPECT_EQ(item.GetBit(-1), 0);
        item.SetBit(past - 1, 1);
        EXPECT_EQ(item.GetBit(past - 1), 1);
        // For nine gizmos the last bit is 15, which is bit 7 of byte 1 and gives 0x80.
        EXPECT_EQ(item.data[c.bytes - 1], 0x80) << "bit i % 8 of byte i / 8";
        item.SetBit(past - 1, 0);
        EXPECT_EQ(item.GetBit(past - 1), 0);
    }
    // Nothing to hold, or more than 16 bits can count: no array.
    for (const int32_t n : {0, -3, 65536}) {
        GizmoProgressItem item;
        // 65536 bits would need only 8192 bytes, but the entry count itself no longer fits in 16
        // bits.
        EXPECT_EQ(item.Allocate(n), nullptr) << n;
        EXPECT_EQ(item.AllocateBytes(n), nullptr) << n;
        EXPECT_EQ(item.data, nullptr);
        EXPECT_EQ(item.byteCount, 0);
        // With no array behind them the setters do nothing and the getters give zero, so callers
        // need not check that the allocation worked.
        item.SetBit(0, 1);
        item.SetAll(1);
        item.FillInts(3);
        EXPECT_EQ(item.GetBit(0), 0);
        EXPECT_EQ(item.EntryPointer(0), nullptr);
    }
    GizmoProgressItem wide;
    EXPECT_EQ(wide.AllocateEntries(20000, 4), nullptr) << "80,000 bytes do not fit 16 bits";
    EXPECT_EQ(wide.AllocateEntries(4, 3), nullptr) << "no 3-byte entries";
}

TEST_F(GizKeepTest, TypedEntriesAreBoundedByTheirCountAndBytes) {
    GizmoProgressItem shorts, ints, floats, bytes;
    ASSERT_NE(shorts.AllocateEntries(3, 2), nullptr);
    ASSERT_NE(ints.AllocateEntries(3, 4), nullptr);
    ASSERT_NE(floats.AllocateEntries(3, 4), nullptr);
    ASSERT_NE(bytes.AllocateBytes(3), nullptr);
    EXPECT_EQ(shorts.byteCount, 6);
    EXPECT_EQ(ints.byteCount, 12);
    for (const int32_t i : {-1, 0, 2, 3, 100}) {
        const bool inside = i >= 0 && i < 3;
        // The values are wider than their entries, so only the low bits stay: 0x1FE becomes 0xFE
        // and 0x1FFFE becomes 0xFFFE. GetShort gives that back as 65534 and not as -2.
        bytes.SetByte(i, 0x1FE);
        shorts.SetShort(i, 0x1FFFE);
        ints.SetInt(i, -7);
        floats.SetFloat(i, 2.5f);
        EXPECT_EQ(bytes.GetByte(i), inside ? 0xFE : 0) << i;
        EXPECT_EQ(shorts.GetShort(i), inside ? 0xFFFE : 0) << i;
        EXPECT_EQ(ints.GetInt(i), inside ? -7 : 0) << i;
        EXPECT_EQ(floats.GetFloat(i), inside ? 2.5f : 0.0f) << i;
        EXPECT_EQ(bytes.EntryPointer(i) != nullptr, inside) << i;
    }
    // A byte array read as wider entries stays within its bytes.
    bytes.SetByte(0, 1);
    bytes.SetByte(1, 0xFE);
    EXPECT_EQ(bytes.GetInt(0), 0) << "4 bytes do not fit in 3";
    // The lower byte comes first: 0x01 at byte 0 and 0xFE at byte 1 read as 0xFE01.
    EXPECT_EQ(bytes.GetShort(0), 0xFE01);
    EXPECT_EQ(bytes.GetShort(1), 0) << "entry 1 would end past byte 3";

    ints.FillInts(42);
    floats.FillFloats(-1.5f);
    bytes.FillBytes(9);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ints.GetInt(i), 42);
        EXPECT_EQ(floats.GetFloat(i), -1.5f);
        EXPECT_EQ(bytes.GetByte(i), 9);
    }
    // SetAll works on the raw bytes, whatever the entry size, so 1 turns on every bit of each
    // short instead of storing the number 1.
    shorts.SetAll(1);
    EXPECT_EQ(shorts.GetShort(2), 0xFFFF);
    shorts.SetAll(0);
    EXPECT_EQ(shorts.GetShort(2), 0);
}

TEST_F(GizKeepTest, WithoutAPoolNothingIsMadeAndEntriesAnswerZero) {
    g_frameworkPool = nullptr;
    GizmoProgressItem item;
    EXPECT_EQ(item.Allocate(4), nullptr);
    item.SetBit(0, 1);
    EXPECT_EQ(item.GetBit(0), 0);
    EXPECT_EQ(new GizmoProgress(2), nullptr);
    EXPECT_EQ(Gizmos_CreateProgress(&world), nullptr);
    EXPECT_FALSE(LevelProgress_MakeGizmoRecords(&world, 1));
    // The pool must be back before TearDown frees records. The checks above are EXPECT and not
    // ASSERT, so a failing one cannot leave the test before this line.
    g_frameworkPool = &pool;
}

TEST_F(GizKeepTest, RecordsAndArraysGoBackToThePool) {
    const auto cycle = [&] {
        ASSERT_TRUE(LevelProgress_MakeGizmoRecords(&world, 1));
        Gizmos_StoreProgress(&world, levels[1].gizmoProgress);
        LevelProgress_FreeGizmoRecords(1);
    };
    cycle();
    // Measured after one full round, when the pool has already grown to what a round needs. A
    // block that was not given back would force the second round to take new memory and raise the
    // top.
    const uintptr_t top = PoolState()[0];
    cycle();
    EXPECT_EQ(PoolState()[0], top) << "a second round reuses every block of the first";
    EXPECT_EQ(levels[1].gizmoProgress, nullptr);
    EXPECT_EQ(levels[1].gizmoBlocks, nullptr);
    Gizmos_FreeProgress(nullptr);
}

TEST_F(GizKeepTest, TheLevelLoadMakesALevelsRecordsOnce) {
    ZuboProgressAllocateProgress(&world, 0, 0);
    GizmoProgress** records = LevelProgress_GizmoRecords(&world, 1);
    ASSERT_NE(records, nullptr);
    void* block = LevelProgress_FindGizmoBlock(&world, 1, 1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(levels[0].gizmoProgress, nullptr) << "only the loaded level's";
    // Making the records again would run the defaults and lose the progress of a level already
    // visited. The unchanged pointers and the counters still at 1 rule that out.
    ZuboProgressAllocateProgress(&world, 0, 0);
    EXPECT_EQ(LevelProgress_GizmoRecords(&world, 1), records) << "a level entered again keeps them";
    EXPECT_EQ(LevelProgress_FindGizmoBlock(&world, 1, 1), block);
    EXPECT_EQ(g_gizKeepDefaults, 1);
    EXPECT_EQ(g_gizKeepBlockDefaults, 1);
    // Only two level records exist, so index 7 lies past the table and the call must refuse it.
    world.levelIndex = 7;  // no level record
    EXPECT_FALSE(LevelProgress_MakeGizmoRecords(&world, 7));
}

TEST_F(GizKeepTest, CreateGivesOneEntryPerKindWithDefaultsApplied) {
    EXPECT_EQ(Gizmos_CreateProgress(nullptr), nullptr);
    world.gizmos = nullptr;
    EXPECT_EQ(Gizmos_CreateProgress(&world), nullptr) << "no set";
    world.gizmos = &set;
    set.kindCount = 0;
    EXPECT_EQ(Gizmos_CreateProgress(&world), nullptr) << "no kinds";
    set.kindCount = 3;

    GizmoProgress** records = Gizmos_CreateProgress(&world);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(Gizmos_ProgressCount(records), 3);
    ASSERT_NE(records[0], nullptr);
    EXPECT_EQ(records[1], nullptr) << "a block kind keeps no record";
    EXPECT_EQ(records[2], nullptr) << "CreateProgress gave none";
    EXPECT_EQ(g_gizKeepDefaults, 1);
    EXPECT_EQ(records[0]->itemCount, 2);
    EXPECT_EQ(records[0]->Item(0)->byteCount, 1);
    EXPECT_EQ(records[0]->Item(1)->GetInt(2), -1);
    EXPECT_EQ(records[0]->Item(0)->GetBit(2), 1);
    // An index past the record's two arrays gives null instead of reading beyond the pointer
    // array.
    EXPECT_EQ(records[0]->Item(2), nullptr);
    Gizmos_FreeProgress(records);
    // More arrays than 16 bits can count (the pointer array's size would
    // wrap): none.
    for (const int32_t count : {0x10000, 0x20000000}) {
        // 0x10000 is one more than 16 bits can hold and would be cut to 0. 0x20000000 pointers of
        // 8 bytes take 2^32 bytes, which becomes 0 in 32 bits.
        GizmoProgress huge(count);
        EXPECT_EQ(huge.itemCount, 0) << count;
        EXPECT_EQ(huge.items, nullptr) << count;
    }
}

TEST_F(GizKeepTest, StoreSerialiseReadAndRestoreGiveTheStatesBack) {
    ASSERT_TRUE(LevelProgress_MakeGizmoRecords(&world, 1));
    ASSERT_NE(LevelProgress_FindGizmoBlock(&world, 1, 1), nullptr);
    EXPECT_EQ(g_gizKeepBlockDefaults, 1);
    std::vector<GizmoBase*> g = Gizmos();
    g[1]->flags &= ~kGizmoVisible;
    g[0]->params[0] = 5;
    g[2]->params[0] = -3;
    Gizmos_StoreProgress(&world, LevelProgress_GizmoRecords(&world, 1));
    EXPECT_EQ(keeper.stores, 1);
    EXPECT_EQ(g_gizKeepDefaults, 2) << "defaults before every store";
    EXPECT_EQ(plain.stores, 0) << "no record: skipped";
    auto* block = static_cast<uint8_t*>(LevelProgress_FindGizmoBlock(&world, 1, 1));
    // Written after the store, because the store refills the block with its start values first and
    // would wipe them.
    block[0] = 1;
    block[23] = 2;

    std::vector<uint8_t> bytes(4096, 0);
    const int64_t written = Stream(bytes, true);
    ASSERT_GT(written, 0);
    // The level is left and its progress made again from the start values
    // before the saved bytes are read into it.
    LevelProgress_FreeGizmoRecords(1);
    ASSERT_TRUE(LevelProgress_MakeGizmoRecords(&world, 1));
    EXPECT_EQ(Stream(bytes, false), written);
    // The live gizmos get values that are not in the save, so whatever is seen after the restore
    // must have come from the record.
    for (GizmoBase* each : g) {
        each->flags |= kGizmoVisible;
        each->params[0] = 77;
    }

    Gizmos_RestoreProgress(&set, &world);
    EXPECT_TRUE(g[0]->flags & kGizmoVisible);
    EXPECT_FALSE(g[1]->flags & kGizmoVisible);
    EXPECT_EQ(g[0]->params[0], 5);
    EXPECT_EQ(g[1]->params[0], 0);
    EXPECT_EQ(g[2]->params[0], -3);
    ASSERT_EQ(keeper.restored.size(), 1u);
    EXPECT_EQ(keeper.restored[0], LevelProgress_FindGizmoRecord(&world, 1, 0));
    EXPECT_EQ(plain.restored, std::vector<GizmoProgress*>{nullptr}) << "no record: reset";
    EXPECT_EQ(blockMgr.restored, std::vector<GizmoProgress*>{nullptr}) << "a block kind: reset";
    block = static_cast<uint8_t*>(LevelProgress_FindGizmoBlock(&world, 1, 1));
    EXPECT_EQ(block[0], 1);
    // Nothing but the defaults wrote byte 1, so it carries their pattern through the save.
    EXPECT_EQ(block[1], 0x5A);
    EXPECT_EQ(block[23], 2);
}

TEST_F(GizKeepTest, ATruncatedSaveLeavesWhatItCannotFillAtItsStartValues) {
    ASSERT_TRUE(LevelProgress_MakeGizmoRecords(&world, 1));
    Gizmos()[1]->params[0] = 6;
    Gizmos_StoreProgress(&world, LevelProgress_GizmoRecords(&world, 1));
    std::vector<uint8_t> bytes(4096, 0);
    const int64_t written = Stream(bytes, true);
    // Keeps the subtraction of 8 below from going under zero, which would turn into a huge size.
    ASSERT_GT(written, 8);
    LevelProgress_FreeGizmoRecords(1);
    ASSERT_TRUE(LevelProgress_MakeGizmoRecords(&world, 1));
    // The block's bytes are missing from the end.
    bytes.resize(size_t(written - 8));
    EXPECT_EQ(Stream(bytes, false), -1) << "the read is refused";
    EXPECT_EQ(LevelProgress_FindGizmoRecord(&world, 1, 0)->Item(1)->GetInt(1), 6)
        << "the record's bytes were there";
    const auto* block = static_cast<uint8_t*>(LevelProgress_FindGizmoBlock(&world, 1, 1));
    EXPECT_EQ(block[0], 0x5A) << "the block keeps its start values";
}

TEST_F(GizKeepTest, ARecordMadeForFewerGizmosRestoresTheRestAsZero) {
    // Leaves "a" and "c", so the record gets one byte of bits and two ints.
    keeper.RemoveGizmo(keeper.gizmos.Head()->Next(), 0);  // two gizmos
    ASSERT_TRUE(LevelProgress_MakeGizmoRecords(&world, 1));
    for (const char* name : {"d", "e", "f", "g", "h", "i", "j", "k"})
        keeper.Add(name);  // the gizmo file changed: ten now
    std::vector<GizmoBase*> g = Gizmos();
    g[0]->flags &= ~kGizmoVisible;
    // Index 9 lies past the two ints, so the 4 is dropped by the store and the restore reads 0.
    g[9]->params[0] = 4;
    Gizmos_StoreProgress(&world, LevelProgress_GizmoRecords(&world, 1));
    Gizmos_RestoreProgress(&set, &world);
    EXPECT_FALSE(g[0]->flags & kGizmoVisible);
    EXPECT_TRUE(g[7]->flags & kGizmoVisible) << "bit 7 still lies in the one byte";
    EXPECT_FALSE(g[8]->flags & kGizmoVisible) << "bit 8 lies past it";
    EXPECT_EQ(g[9]->params[0], 0);
}

TEST_F(GizKeepTest, WithNoRecordKeptEveryManagerResetsItsGizmos) {
    std::vector<GizmoBase*> g = Gizmos();
    g[2]->flags &= ~kGizmoVisible;
    g[2]->params[0] = 9;
    for (const int32_t level : {0, 5, -1}) {  // no records made, no level record, no level
        world.levelIndex = level;
        // Cleared on each pass so that the comparison with a single null also proves there was
        // exactly one call.
        keeper.restored.clear();
        plain.restored.clear();
        Gizmos_RestoreProgress(&set, &world);
        EXPECT_EQ(keeper.restored, std::vector<GizmoProgress*>{nullptr}) << level;
        EXPECT_EQ(plain.restored, std::vector<GizmoProgress*>{nullptr}) << level;
        EXPECT_TRUE(g[2]->flags & kGizmoVisible);
        EXPECT_EQ(g[2]->params[0], 0);
    }
    Gizmos_RestoreProgress(&set, nullptr);
    // The list was not cleared after the last pass, so its one entry and this call make two.
    EXPECT_EQ(keeper.restored.size(), 2u) << "no world: no records";
    Gizmos_RestoreProgress(nullptr, &world);
}

TEST_F(GizKeepTest, OneKindStoresAndDefaultsResetTheLevelsRecords) {
    ASSERT_TRUE(LevelProgress_MakeGizmoRecords(&world, 1));
    Gizmos()[0]->params[0] = 12;
    // -1, 3 and 64 are outside the set, 2 has no record, and 1 stores its block through its own
    // function. None of them may touch the keeper.
    for (const int32_t kind : {-1, 1, 2, 3, 64})
        Gizmos_StoreTypeProgress(&world, 1, kind);
    Gizmos_StoreTypeProgress(&world, 0, 0);  // no records for level 0
    EXPECT_EQ(keeper.stores, 0);
    Gizmos_StoreTypeProgress(&world, 1, 0);
    EXPECT_EQ(keeper.stores, 1);
    GizmoProgress* record = LevelProgress_FindGizmoRecord(&world, 1, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Item(1)->GetInt(0), 12);
    EXPECT_EQ(LevelProgress_FindGizmoRecord(&world, 1, 3), nullptr);
    EXPECT_EQ(LevelProgress_FindGizmoRecord(&world, 1, -1), nullptr);

    // Spoils one byte so that the reset has something visible to put back.
    static_cast<uint8_t*>(LevelProgress_FindGizmoBlock(&world, 1, 1))[4] = 0;
    Gizmos_ResetProgressDefaults(&world, 1);
    // The pointer taken before the reset is still used here: the defaults refill the existing
    // record in place and do not make a new one.
    EXPECT_EQ(record->Item(1)->GetInt(0), -1);
    EXPECT_EQ(static_cast<uint8_t*>(LevelProgress_FindGizmoBlock(&world, 1, 1))[4], 0x5A);
    EXPECT_EQ(LevelProgress_FindGizmoBlock(&world, 1, 0), nullptr);
}

TEST_F(GizKeepTest, AReadRefusedInsideARecordLeavesTheRecordsAfterItUnread) {
    plain.Add("p");  // a smaller record after the keeper's
    ASSERT_TRUE(LevelProgress_MakeGizmoRecords(&world, 1));
    Gizmos()[0]->params[0] = 0x1234;
    plain.gizmos.Head()->params[0] = 7;
    Gizmos_StoreProgress(&world, LevelProgress_GizmoRecords(&world, 1));
    std::vector<uint8_t> bytes(4096, 0);
    ASSERT_GT(Stream(bytes, true), 0);
    LevelProgress_FreeGizmoRecords(1);
    ASSERT_TRUE(LevelProgress_MakeGizmoRecords(&world, 1));
    // Count, the keeper's bit byte and half of its ints: the ints are refused.
    bytes.resize(4 + 1 + 6);
    EXPECT_EQ(Stream(bytes, false), -1);
    // This record needs 1 + 4 = 5 bytes and six are left in the cut save. If reading went on after
    // the refusal, it would fill up with the keeper's leftover ints.
    GizmoProgress* after = LevelProgress_FindGizmoRecord(&world, 1, 2);
    ASSERT_NE(after, nullptr);
    // Its kind has no defaults: zero, not the keeper's bytes.
    EXPECT_EQ(after->Item(0)->data[0], 0);
    EXPECT_EQ(after->Item(1)->GetInt(0), 0);
    // The refused ints stay at their start value as a whole: the first int's bytes were in the
    // save, yet 0x1234 does not appear.
    EXPECT_EQ(LevelProgress_FindGizmoRecord(&world, 1, 0)->Item(1)->GetInt(0), -1);
}

TEST_F(GizKeepTest, ALevelWhoseRecordsDifferFromTheSavedOnesSkipsTheirBytes) {
    ASSERT_TRUE(LevelProgress_MakeGizmoRecords(&world, 1));
    Gizmos()[0]->params[0] = 3;
    Gizmos_StoreProgress(&world, LevelProgress_GizmoRecords(&world, 1));
    std::vector<uint8_t> bytes(4096, 0);
    const int64_t written = Stream(bytes, true);
    ASSERT_GT(written, 4);
    LevelProgress_FreeGizmoRecords(1);
    // The reader must still move past the level's bytes, or whatever follows them in a save would
    // be read from the wrong place.
    EXPECT_EQ(Stream(bytes, false), written) << "no records made: every byte skipped";
    // Four gizmos need 16 bytes of ints where the save has 12.
    keeper.Add("d");  // another gizmo file: a larger record
    ASSERT_TRUE(LevelProgress_MakeGizmoRecords(&world, 1));
    EXPECT_EQ(Stream(bytes, false), written) << "other sizes: every byte skipped";
    EXPECT_EQ(LevelProgress_FindGizmoRecord(&world, 1, 0)->Item(1)->GetInt(0), -1);
    // The block is 24 bytes on both sides, yet it is skipped along with the record that no longer
    // matches: the saved 0x33 does not arrive.
    EXPECT_EQ(static_cast<uint8_t*>(LevelProgress_FindGizmoBlock(&world, 1, 1))[2], 0x5A);
}

TEST_F(GizKeepTest, BlockKindsStoreAndRestoreThroughTheirFunctions) {
    ASSERT_TRUE(LevelProgress_MakeGizmoRecords(&world, 1));
    auto* block = static_cast<uint8_t*>(LevelProgress_FindGizmoBlock(&world, 1, 1));
    ASSERT_NE(block, nullptr);
    block[3] = 9;
    Gizmos_StoreProgress(&world, LevelProgress_GizmoRecords(&world, 1));
    EXPECT_EQ(g_gizKeepBlockDefaults, 2) << "defaults before the store";
    EXPECT_EQ(block[3], 0x5A);
    EXPECT_EQ(block[2], 0x33);
    // Storing a single kind takes the same route to the block function, which accounts for the
    // second 's' in the list below.
    Gizmos_StoreTypeProgress(&world, 1, 1);
    Gizmos_RestoreProgress(&set, &world);
    const std::vector<GizKeepBlockCall> want = {{'s', 0, &blockContext, block},
                                                {'s', 0, &blockContext, block},
                                                {'r', 0, &blockContext, block}};
    EXPECT_EQ(g_gizKeepBlockCalls, want);
    // The manager is still called next to the block function, but with null, so it resets its
    // gizmos and never sees the raw block.
    EXPECT_EQ(blockMgr.restored, std::vector<GizmoProgress*>{nullptr});
}

// A kind with a manager and a raw block but no block functions stores and
// restores the block through its manager.
TEST_F(GizKeepTest, AManagerWithoutBlockFunctionsGetsItsBlock) {
    ASSERT_TRUE(LevelProgress_MakeGizmoRecords(&world, 1));
    // Changed only after the records were made, so the block already exists. SetUp registers the
    // kinds afresh, so the change ends with this test.
    GizmoTypeCallbacks& calls = GizmoTypes_Registry->kinds[1].callbacks;
    calls.storeProgress = nullptr;
    calls.restoreProgress = nullptr;
    void* block = LevelProgress_FindGizmoBlock(&world, 1, 1);
    ASSERT_NE(block, nullptr);
    Gizmos_StoreProgress(&world, LevelProgress_GizmoRecords(&world, 1));
    // The manager casts the raw block to a GizmoProgress but has no gizmos, so its loops never
    // read through the pointer. A gizmo added to blockMgr would make them treat the 0x5A bytes as
    // a record.
    EXPECT_EQ(blockMgr.stores, 1);
    EXPECT_EQ(g_gizKeepBlockDefaults, 2) << "defaults before the store";
    Gizmos_RestoreProgress(&set, &world);
    EXPECT_EQ(blockMgr.restored, std::vector<GizmoProgress*>{static_cast<GizmoProgress*>(block)});
    EXPECT_TRUE(g_gizKeepBlockCalls.empty());
}

TEST_F(GizKeepTest, ABorrowedSetGetsNoneOfTheLevelsRecords) {
    ASSERT_TRUE(LevelProgress_MakeGizmoRecords(&world, 1));
    // Entry 0 of the level's record is stored as hidden, so the borrowed gizmo would turn hidden
    // if that record reached it.
    Gizmos()[0]->flags &= ~kGizmoVisible;
    Gizmos_StoreProgress(&world, LevelProgress_GizmoRecords(&world, 1));
    // Drops the call made by the store, so an empty list at the end speaks for the restore alone.
    g_gizKeepBlockCalls.clear();
    GizKeepTestManager borrowed{&world, 0, "borrowed"};
    borrowed.Add("x");
    borrowed.gizmos.Head()->params[0] = 4;
    // The copies keep the same kind records and context, so the second set differs from the
    // world's in its address and its first manager, not in its kinds.
    GizmoKindEntry otherKinds[2] = {kinds[0], kinds[1]};
    otherKinds[0].manager = &borrowed;
    GizmoSet other{};
    other.kinds = otherKinds;
    other.kindCount = 2;
    Gizmos_RestoreProgress(&other, &world);
    EXPECT_EQ(borrowed.restored, std::vector<GizmoProgress*>{nullptr});
    EXPECT_TRUE(borrowed.gizmos.Head()->flags & kGizmoVisible) << "its start state";
    EXPECT_EQ(borrowed.gizmos.Head()->params[0], 0);
    EXPECT_TRUE(g_gizKeepBlockCalls.empty()) << "nor the level's blocks";
    EXPECT_EQ(blockMgr.restored, std::vector<GizmoProgress*>{nullptr});
}

TEST_F(GizKeepTest, ABlockOutsideWhatItsFunctionTookFromTheArenaIsRefused) {
    for (const GizKeepBlockMode mode :
         {kGizKeepBlockNull, kGizKeepBlockOutside, kGizKeepBlockOver}) {
        g_gizKeepBlockMode = mode;
        g_gizKeepBlockDefaults = 0;
        // A refused block does not fail the whole call: the other kinds' records are made and only
        // the block is left out.
        ASSERT_TRUE(LevelProgress_MakeGizmoRecords(&world, 1)) << mode;
        EXPECT_EQ(LevelProgress_FindGizmoBlock(&world, 1, 1), nullptr) << mode;
        // The defaults must not run on a refused block, since they would write through a null
        // pointer or into memory the arena does not own.
        EXPECT_EQ(g_gizKeepBlockDefaults, 0) << mode;
        Gizmos_StoreProgress(&world, LevelProgress_GizmoRecords(&world, 1));
        EXPECT_TRUE(g_gizKeepBlockCalls.empty()) << mode;
        // Freed in each round so that the next mode starts with no records and its block function
        // is asked again.
        LevelProgress_FreeGizmoRecords(1);
    }
}

}  // namespace
