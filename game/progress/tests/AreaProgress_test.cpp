// The level progress records: where a level's record lives (its area's
// record, the global slot, the local slot), what survives a second load,
// the store, restore and reset of the specials and camera-sock flags, the
// releases, and the stream form with its refusals.
#include "game/progress/AreaProgress.h"

#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/EdStream.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/LevelProp.h"
#include "game/levels/SockTable.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A stream over a byte vector.
class AreaProgressTestStream : public EdStream {
public:
    explicit AreaProgressTestStream(bool reading) {
        mode = reading ? kEdStreamModeInput : kEdStreamModeOutput;
    }
    int32_t Skip(int32_t, int32_t) override { return 0; }
    // Writing appends to the vector; reading copies from at onward and advances it. A read past
    // the end sets failed, copies nothing and leaves at where it was, and from then on each
    // transfer returns 0, so nothing after a short read is filled in.
    int32_t Transfer(void* buffer, int32_t size, int32_t count) override {
        const size_t n = size_t(size) * size_t(count);
        if (failed)
            return 0;
        if (IsWriting()) {
            const auto* p = static_cast<const uint8_t*>(buffer);
            bytes.insert(bytes.end(), p, p + n);
            return int32_t(n);
        }
        if (at + n > bytes.size()) {
            failed = 1;
            return 0;
        }
        std::memcpy(buffer, bytes.data() + at, n);
        at += n;
        return int32_t(n);
    }
    int32_t SerialiseString(char**, int32_t) override { return 0; }
    int32_t SerialiseNewString(char**) override { return 0; }
    int32_t SerialiseStringBuf(char*, int32_t) override { return 0; }
    const char* BeginChunk(const char*) override { return nullptr; }
    void EndChunk() override {}

    std::vector<uint8_t> bytes;
    size_t at = 0;
};

// Gives each test a memory pool, an area of two levels, a third level outside areas and a current
// world. Members are destroyed in reverse order, so the region outlives the pool carved from it.
struct AreaProgressTest : ::testing::Test {
    static constexpr int32_t kRegion = 1 << 20;
    std::unique_ptr<uint8_t[]> region{new uint8_t[kRegion]};
    MemoryManager pool;
    AreaData area{};
    LevelData levels[3]{};  // two of the area, one outside areas
    WorldInfo world{};
    ZuboSpecialList specials;
    std::unique_ptr<SockSet> socks = std::make_unique<SockSet>();

    void SetUp() override {
        FrameworkMemoryResetForTests();
        AreaProgressResetForTests();
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region.get());
        uintptr_t end = cursor + kRegion;
        ASSERT_TRUE(pool.CarveRegion(&cursor, &end, kRegion - 16));
        pool.Init();
        g_frameworkPool = &pool;
        area.levelCount = 2;
        for (int32_t i = 0; i < 2; ++i) {
            levels[i].areaIndex = 0;
            levels[i].areaPosition = int8_t(i);
            levels[i].area = &area;
            levels[i].index = i;
        }
        levels[2].areaIndex = -1;
        levels[2].areaPosition = -1;
        levels[2].index = 2;
        world.specialList = &specials;
        world.sockSet = socks.get();
        world.levelIndex = -1;
        WorldInfo_Current = &world;
    }
    void TearDown() override {
        // The world is a member of the fixture, so the global must not point to it afterwards. The
        // area's records and the specials are dropped before the framework memory is reset.
        WorldInfo_Current = nullptr;
        Progress_ReleaseArea(&area);
        AreaProgressResetForTests();
        specials.Clear();
        FrameworkMemoryResetForTests();
    }
    // The world holding level i, its record made as the level load makes it.
    void Load(int32_t i) {
        world.level = &levels[i];
        // A level outside areas has areaIndex -1 and gets a null area, which sends its record to
        // Progress_GlobalSlot.
        world.area = levels[i].areaIndex >= 0 ? &area : nullptr;
        // The second argument asks for a fresh record and the third picks the local slot. With
        // both 0, a record the area already holds for the level is kept.
        ZuboProgressAllocateProgress(&world, 0, 0);
    }
};

// Values written by hand mark the records: 77 in level 0's record is still there after level 1 was
// loaded and level 0 loaded again, whereas 5 in the outside level's record is 0 after its next
// load.
TEST_F(AreaProgressTest, ALevelOfAnAreaKeepsItsRecordAndOneOutsideStartsAfresh) {
    Load(0);
    LevelProgress* first = Progress_GetLevel(&world, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(area.progress, nullptr);
    EXPECT_EQ(world.progressBlock, &first->block);
    EXPECT_FLOAT_EQ(first->block.grabberHome, kLevelProgressNoGrabber);
    first->block.values[2] = 77;
    Load(1);
    EXPECT_NE(Progress_GetLevel(&world, 0), first) << "each level of the area has its own";
    Load(0);
    EXPECT_EQ(Progress_GetLevel(&world, 0), first);
    EXPECT_EQ(world.progressBlock, &first->block);
    EXPECT_EQ(first->block.values[2], 77u);
    EXPECT_EQ(Progress_GetLevelOf(&levels[0]), first);

    Load(2);
    LevelProgress* outside = Progress_GetLevel(&world, 0);
    ASSERT_EQ(outside, Progress_GlobalSlot);
    outside->block.values[0] = 5;
    Load(2);
    // The slot is read again because the second load made a fresh record, so the older pointer may
    // no longer be valid.
    ASSERT_NE(Progress_GlobalSlot, nullptr);
    EXPECT_EQ(Progress_GlobalSlot->block.values[0], 0u) << "outside areas: a fresh record";
    EXPECT_EQ(Progress_GetLevelOf(&levels[2]), Progress_GlobalSlot);

    // The builder's fresh start replaces the area's record too.
    Load(0);
    ZuboProgressAllocateProgress(&world, 1, 0);
    EXPECT_EQ(Progress_GetLevel(&world, 0)->block.values[2], 0u);
}

// Takes the lookups through their null cases as the state is built up: no world, no current level,
// an area without records, a position past the end, then missing gizmos, specials and local
// record.
TEST_F(AreaProgressTest, LookupsAnswerNullWhereThereIsNoRecord) {
    EXPECT_EQ(Progress_GetLevelSlot(nullptr, 0), nullptr);
    EXPECT_EQ(Progress_GetLevelSlot(&world, 0), nullptr) << "no current level";
    world.level = &levels[0];
    world.area = &area;
    EXPECT_EQ(Progress_GetLevelSlot(&world, 0), nullptr) << "the area has no records yet";
    EXPECT_EQ(Progress_GetLevelOf(&levels[1]), nullptr);
    Load(1);
    LevelData stray = levels[1];
    stray.areaPosition = 2;  // not below the area's level count
    EXPECT_EQ(Progress_GetLevelOf(&stray), nullptr);
    for (const int32_t kind : {-1, 0, 1})
        EXPECT_EQ(Progress_GetGizmoKind(&world, 0, kind), nullptr) << kind;
    EXPECT_EQ(Progress_GetSpecials(&world, 0), nullptr) << "an empty special list";
    EXPECT_EQ(Progress_GetLevel(&world, 1), nullptr) << "the local slot is empty";
    ZuboProgressAllocateProgress(&world, 0, 1);
    EXPECT_NE(Progress_GetLevel(&world, 1), nullptr);
    EXPECT_EQ(world.progressBlock, &Progress_GetLevel(&world, 0)->block)
        << "the local record leaves the block pointer alone";
}

// The order is that of play: link, load, give progress, store on leaving, give progress again. The
// first giving marks the record started; once it is stored, the second moves the special back from
// x 8 to the stored x 3.
TEST_F(AreaProgressTest, LeavingStoresAndTheNextStartRestores) {
    auto* lift = new ZuboSpecial(nullptr);
    // The special must be in the list before Load, since a record made over an empty list has no
    // specials.
    specials.Link(lift);
    lift->flags |= kZuboSpecialMatrixSaved;  // its place goes into its record
    socks->records[5].flags = 0x100;
    socks->records[40].flags = 0x100 | 0x1;
    Load(0);
    ASSERT_NE(Progress_GetSpecials(&world, 0), nullptr);
    SpecialsList_GiveProgress(&world);
    EXPECT_TRUE(world.progressBlock->flags & kLevelProgressStarted);

    lift->SetPosition(QoVec{3.0f, 0.0f, 0.0f});
    world.worldFlagByte = 1;
    Progress_StoreLevel(&world, 0);
    const LevelProgressBlock& block = Progress_GetLevel(&world, 0)->block;
    EXPECT_TRUE(block.flags & kLevelProgressStored);
    EXPECT_TRUE(block.flags & kLevelProgressWorldBit);
    // Each word holds the 0x100 flag of 32 records: record 5 is bit 5 of word 0, and record 40 is
    // bit 40 - 32 = 8 of word 1.
    EXPECT_EQ(block.sockFlags[0], 1u << 5);
    EXPECT_EQ(block.sockFlags[1], 1u << 8);

    lift->SetPosition(QoVec{8.0f, 0.0f, 0.0f});
    SpecialsList_GiveProgress(&world);
    EXPECT_FLOAT_EQ(lift->GetPosition().x, 3.0f) << "the stored place comes back";

    // The flags are changed in both directions: 5 and 40 lose 0x100 and 41 gains it. Restoring
    // touches just that bit, so 40 goes from 0x1 to 0x101, and 41, whose stored bit is 0, is
    // cleared.
    socks->records[5].flags = 0;
    socks->records[40].flags = 0x1;
    socks->records[41].flags = 0x100;
    Progress_RestoreSockFlags(&world);
    EXPECT_EQ(socks->records[5].flags, 0x100);
    EXPECT_EQ(socks->records[40].flags, 0x101) << "other bits stay";
    EXPECT_EQ(socks->records[41].flags, 0);

    // A restart resets the record: the specials go back to their start.
    Progress_ResetLevel(&world, 0);
    EXPECT_EQ(block.sockFlags[0], 0u);
    EXPECT_FLOAT_EQ(block.grabberHome, kLevelProgressNoGrabber);
}

// With no specials or gizmos the stream is four 4-byte presence words of 0 followed by the block:
// 16 + 1280 = 1296 bytes.
TEST_F(AreaProgressTest, AnEmptyRecordIsFourZeroWordsAndItsBlock) {
    Load(0);
    LevelProgress* record = Progress_GetLevel(&world, 0);
    // Some non-zero contents give the later comparison of the two blocks its worth; without them a
    // read that did nothing could pass.
    record->block.playedCutscenes = 0x5;
    std::strcpy(record->block.named[0].name, "gong");
    record->block.named[0].values[3] = 9;
    AreaProgressTestStream out(false);
    record->Serialise(&out);
    ASSERT_EQ(out.bytes.size(), size_t(kLevelProgressEmptyBytes));
    EXPECT_EQ(kLevelProgressEmptyBytes, 1296);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(out.bytes[size_t(i)], 0) << i;
    EXPECT_EQ(out.bytes[16 + 28], 0x5) << "the played bits at offset 28 of the block";

    Load(1);
    AreaProgressTestStream in(true);
    in.bytes = out.bytes;
    LevelProgress* other = Progress_GetLevel(&world, 0);
    other->Serialise(&in);
    EXPECT_FALSE(in.failed);
    EXPECT_EQ(std::memcmp(&other->block, &record->block, sizeof record->block), 0);

    AreaProgress whole(2);
    // Only the first of the two levels has a record, and the length is that of one record, so no
    // marker stands for the missing one.
    whole.levels[0] = new LevelProgress();
    AreaProgressTestStream all(false);
    whole.Serialise(&all);
    EXPECT_EQ(all.bytes.size(), size_t(kLevelProgressEmptyBytes)) << "absent levels write nothing";
}

// One valid stream is written and then spoiled in one way per case. Each refusal has to set failed
// and leave the record in its reset state, not half read.
TEST_F(AreaProgressTest, AStreamOfAnotherBuildIsRefusedAndTheRecordStaysReset) {
    specials.Link(new ZuboSpecial(nullptr));
    Load(0);
    LevelProgress* record = Progress_GetLevel(&world, 0);
    ASSERT_NE(record->specials, nullptr);
    AreaProgressTestStream out(false);
    record->Serialise(&out);
    // The four presence words take 4 * 4 = 16 bytes; the one linked special makes the count after
    // them 1.
    const size_t countAt = 16;  // the special count follows the presence words

    struct Case {
        const char* what;
        size_t at;
        int32_t value;
        bool truncate;
    } const cases[] = {
        {"more specials than the level has", countAt, 2, false},
        {"a negative special count", countAt, -1, false},
        {"gizmos the level does not have", 4, 1, false},
        {"a presence word that is no flag", 0, 7, false},
        {"a block cut short", 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AreaProgressTestStream in(true);
        in.bytes = out.bytes;
        // Truncation ignores at and value and drops the last 10 bytes. The other cases overwrite
        // one 4-byte word and keep the length.
        if (c.truncate)
            in.bytes.resize(in.bytes.size() - 10);
        else
            std::memcpy(in.bytes.data() + c.at, &c.value, 4);
        record->block.values[1] = 3;
        record->Serialise(&in);
        EXPECT_TRUE(in.failed);
        EXPECT_EQ(record->block.values[1], 0u);
        EXPECT_FLOAT_EQ(record->block.grabberHome, kLevelProgressNoGrabber);
    }
}

TEST_F(AreaProgressTest, ReleasesDropTheRecordsAndTheBlockPointer) {
    Load(0);
    Progress_ReleaseLevel(&world);
    EXPECT_EQ(Progress_GetLevel(&world, 0), nullptr);
    EXPECT_EQ(world.progressBlock, nullptr);
    Load(1);
    Progress_ReleaseArea(&area);
    EXPECT_EQ(area.progress, nullptr);
    EXPECT_EQ(world.progressBlock, nullptr) << "the current level's record went with its area";
    // Level 2 has no area, so its record is in the global slot, and releasing with a null area is
    // what drops that slot.
    Load(2);
    Progress_ReleaseArea(nullptr);
    EXPECT_EQ(Progress_GlobalSlot, nullptr);
    EXPECT_EQ(world.progressBlock, nullptr);
}

}  // namespace
