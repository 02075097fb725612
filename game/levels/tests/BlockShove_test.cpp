/*
 * Tests pushable blocks: how their level records are read and written, and what happens when a
 * block is found, pushed, nudged, snapped to a point, dropped or restored from progress.
 * ShoveWriter turns a record body into bytes, and the fixture's Read feeds them to a loader
 * through the binary stream. The fixtures build on one another: ShoveTest has the pool, scene and
 * special objects, ShovePushTest adds a manager, a block and a character, and ShoveMoveTest adds a
 * floor and runs frames. They change global state, so TearDown puts it back, and the manager must
 * be deleted before the pool's memory is freed.
 */
#include "game/gizmokinds/BlockShove.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharSight.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/tests/PropClip.h"
#include "game/gizmos/tests/kinds_fixture.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/tests/fakeworld.h"

namespace {

// Warnings reported while a test runs.
int32_t BlockShoveTestWarnings = 0;

constexpr uint32_t kShovePoolBytes = 512 * 1024;

// The record writer: names are a signed length byte and the characters.
struct ShoveWriter {
    // Runs twice per Bytes call, so it must write the same bytes both times and must not use up
    // anything it captured.
    std::function<void()> body;
    // The first pass has no buffer and just measures the record; the second writes into a vector
    // of that size. The check on the second size fails if the two passes differ.
    std::vector<uint8_t> Bytes(int32_t bigEndian) const {
        GizWrite_Begin(nullptr, 0, bigEndian);
        body();
        const int32_t size = GizWrite_End();
        std::vector<uint8_t> out(size_t(size > 0 ? size : 0));
        GizWrite_Begin(out.data(), int32_t(out.size()), bigEndian);
        body();
        EXPECT_EQ(GizWrite_End(), size);
        return out;
    }
};
void ShoveName(const char* name) {
    const int32_t n = int32_t(std::strlen(name));
    // The length is a signed byte, so a name written this way can have at most 127 characters.
    GizWrite_Char(int8_t(n));
    GizWrite_Bytes(name, n);
}
// A flag takes a whole byte in a record, so the order of the list is the order in which the loader
// assigns its bits.
void ShoveFlags(std::initializer_list<int> bytes) {
    for (int b : bytes)
        GizWrite_Char(int8_t(b));
}

// A small level with five scene specials, four of which also have a special object. The fixture
// owns the pool's memory.
struct ShoveTest : ::testing::Test {
    void* region = nullptr;
    MemoryManager pool{"Game"};
    std::vector<std::string> names = {"crate", "lid", "rope", "flag", "bell"};
    // The scene entries point at the characters of these strings, so the vector must not change
    // once SetUp has filled the entries.
    std::vector<QoSceneSpecialEntry> entries;
    QoScene scene = {};
    ZuboSpecialList specials;
    WorldInfo world{};
    std::vector<ZuboSpecial*> made;
    GameCamera savedCamera;

    void SetUp() override {
        region = std::malloc(kShovePoolBytes + 16);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region);
        ASSERT_TRUE(pool.CarveRegion(&cursor, nullptr, kShovePoolBytes));
        pool.Init();
        // These globals are set before the specials are made and cleared before the region is
        // freed, so none of them is left pointing into it.
        Game_Pool = &pool;
        g_frameworkPool = &pool;
        CMListBase::SetDefaultNodePool(&pool);
        for (const std::string& n : names)
            entries.push_back({nullptr, n.c_str(), nullptr});
        scene.specials = entries.data();
        scene.specialCount = int32_t(entries.size());
        world.levelScene = &scene;
        world.specialList = &specials;
        // "bell" is in the scene but not among the level's special objects.
        for (size_t i = 0; i + 1 < names.size(); ++i)
            made.push_back(
                Gizmos_MakeSpecialObject(&specials, &scene, names[i].c_str(), nullptr, nullptr));
        QoSeamsResetForTests();
        CharSightResetForTests();
        BlastApplySeamsResetForTests();
        // The camera is global and outlives the test, so it is kept here and put back in TearDown.
        // The judder starts at 0 so that a test can see whether completing a target started one.
        savedCamera = GameCam_Main;
        GameCam_Main.judderAmplitude = 0.0f;
    }
    void TearDown() override {
        BinFileResetForTests();
        g_binFileSwap = 0;
        QoSeamsResetForTests();
        CharSightResetForTests();
        BlastApplySeamsResetForTests();
        QoReportResetForTests();
        GameCam_Main = savedCamera;
        // Back to the value for a kind that is not registered. The manager test relies on it when
        // it expects null before it has set the index itself.
        PushBlocks_KindIndex = -1;
        CMListBase::SetDefaultNodePool(nullptr);
        g_frameworkPool = nullptr;
        Game_Pool = nullptr;
        std::free(region);
    }
    // Reads the record through the binary stream; the bytes past its end
    // the reader asked for.
    int64_t Read(const ShoveWriter& w, int32_t bigEndian, const std::function<void()>& read) {
        std::vector<uint8_t> bytes = w.Bytes(bigEndian);
        // This byte lies outside the length given to the source. It keeps data() usable for an
        // empty record and is not part of what the loader may read.
        bytes.push_back(0);
        g_binFileSource = {kBinFileSourceMemory, bytes.data(), int64_t(bytes.size() - 1), nullptr};
        // Tells the stream to swap bytes for a big-endian record. It is set back to 0 below, so
        // the next read starts with the default order.
        g_binFileSwap = bigEndian;
        EXPECT_EQ(BinFileOpen(nullptr, kBinFileRead), 1);
        read();
        const int64_t past = BinFileBytesPastEnd();
        BinFileClose();
        g_binFileSwap = 0;
        return past;
    }
    ZuboSpecial* Special(const char* name) { return specials.FindByName(name); }
};

ShoveWriter V9Record(int32_t attachedCount, const std::vector<const char*>& attached) {
    // Captures by value, because the writer runs after this function's parameters are gone. The
    // count is written as given and is not taken from the list, so a caller has to pass as many
    // names as it announces.
    return {[=] {
        ShoveName("crate");
        ShoveName("BigCrate");
        GizWrite_Float(0.25f);
        // Ones and zeros alternate, so a loader that is out of step by one byte would set exactly
        // the wrong bits.
        ShoveFlags({1, 0, 1, 0, 1, 0, 1, 0});  // bits 21, 16, 24, 18
        GizWrite_Char(int8_t(attachedCount));
        for (const char* n : attached)
            ShoveName(n);
        ShoveFlags({1});  // bit 26
        GizWrite_Float(2.5f);
        // The four bytes are bits 27 and 28 of the block flags and then bits 0 and 1 of the anim
        // flags, which makes the anim word 1.
        ShoveFlags({0, 1, 1, 0});  // bit 28; second flags bit 0
    }};
}

// A section-10 record: "crate", snap radius 0.5, anim speed 3, "lid"
// attached; flag bytes for 0x200000, 0x20000, 0x40000 and 0x10000000; anim
// flag bit 0.
ShoveWriter V10Record() {
    // Unlike version 9, this layout has no second name, and its anim speed comes right after the
    // snap radius.
    return {[] {
        ShoveName("crate");
        GizWrite_Float(0.5f);
        GizWrite_Float(3.0f);
        GizWrite_Char(1);
        ShoveName("lid");
        // The ones stand at places 1, 4, 7 and 11 and give the four bits named above in that
        // order. Place 10 is 0x8000000, as the saving test shows.
        ShoveFlags({1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1});
        ShoveFlags({1, 0});
    }};
}

}  // namespace

TEST_F(ShoveTest, AVersion9RecordFillsTheBlockInBothByteOrders) {
    for (int32_t bigEndian = 0; bigEndian < 2; ++bigEndian) {
        GizmoPushblock block;
        block.flags = 0;
        // All bits start set except 22 and 17. The zero bytes in the record must therefore clear
        // bits 25, 19 and 27, while the low byte, which the record does not hold, has to come
        // through unchanged.
        block.blockFlags = 0xFFFFFFFFu & ~((1u << 22) | (1u << 17));
        const int64_t past = Read(V9Record(2, {"lid", "rope"}), bigEndian,
                                  [&] { GizmoPushblock_LoadDataV9(&block, &world); });
        EXPECT_EQ(past, 0);
        EXPECT_EQ(block.special, Special("crate"));
        // The record's second name goes to both the load name and the gizmo's own name; the first
        // one just finds the special.
        EXPECT_STREQ(block.loadName, "BigCrate");
        EXPECT_STREQ(block.name, "BigCrate");
        EXPECT_FLOAT_EQ(block.snapRadius, 0.25f);
        EXPECT_FLOAT_EQ(block.animSpeed, 2.5f);
        const uint32_t loaded =
            (1u << 21) | (1u << 16) | (1u << 24) | (1u << 18) | (1u << 26) | (1u << 28);
        const uint32_t cleared = (1u << 22) | (1u << 17) | (1u << 25) | (1u << 19) | (1u << 27);
        EXPECT_EQ(block.blockFlags & (loaded | cleared), loaded);
        EXPECT_EQ(block.blockFlags & 0xFF, 0xFFu) << "other bits stay";
        EXPECT_EQ(block.animFlags, 1u);
        EXPECT_EQ(block.attachedCount, 2);
        EXPECT_EQ(block.attached[0], Special("lid"));
        EXPECT_EQ(block.attached[1], Special("rope"));
        EXPECT_NE(block.flags & kGizmoActive, 0);
    }
}

TEST_F(ShoveTest, MoreAttachedNamesThanSlotsAreReadAndDropped) {
    GizmoPushblock block;
    // Five names are announced for two slots. The three surplus ones must still be read, or the
    // flag and the speed behind them would be taken from the wrong bytes; the 2.5 and the anim
    // word checked below show that they were.
    const int64_t past = Read(V9Record(5, {"lid", "rope", "flag", "crate", "lid"}), 0,
                              [&] { GizmoPushblock_LoadDataV9(&block, &world); });
    EXPECT_EQ(past, 0) << "the rest of the record still lines up";
    EXPECT_EQ(block.attachedCount, 2);
    EXPECT_EQ(block.attached[0], Special("lid"));
    EXPECT_EQ(block.attached[1], Special("rope"));
    EXPECT_FLOAT_EQ(block.animSpeed, 2.5f);
    EXPECT_EQ(block.animFlags, 1u);
}

TEST_F(ShoveTest, NamesTheLevelLacksAndNegativeLengthsLeaveEmptySlots) {
    GizmoPushblock block;
    const ShoveWriter w = {[] {
        ShoveName("gone");  // not in the scene
        GizWrite_Char(-3);  // a negative length: an empty name, nothing more read
        GizWrite_Float(0.5f);
        ShoveFlags({0, 0, 0, 0, 0, 0, 0, 0});
        GizWrite_Char(1);
        ShoveName("nowhere");
        ShoveFlags({0});
        GizWrite_Float(1.5f);
        ShoveFlags({0, 0, 0, 0});
    }};
    EXPECT_EQ(Read(w, 0, [&] { GizmoPushblock_LoadDataV9(&block, &world); }), 0);
    EXPECT_EQ(block.special, nullptr);
    EXPECT_STREQ(block.loadName, "");
    // The two floats stand behind the odd names, so their right values show that the reader kept
    // in step: the negative length took up its own byte and nothing more.
    EXPECT_FLOAT_EQ(block.snapRadius, 0.5f);
    EXPECT_EQ(block.attached[0], nullptr);
    EXPECT_FLOAT_EQ(block.animSpeed, 1.5f);
}

TEST_F(ShoveTest, ASceneSpecialWithoutASpecialObjectGetsOneMade) {
    GizmoPushblock block;
    ASSERT_EQ(Special("bell"), nullptr);
    EXPECT_EQ(Read(V9Record(0, {}), 0, [&] { GizmoPushblock_LoadDataV9(&block, &world); }), 0);
    EXPECT_EQ(block.special, Special("crate")) << "a listed one is taken as it is";
    const ShoveWriter bell = {[] {
        ShoveName("bell");
        GizWrite_Float(0.1f);
        GizWrite_Float(1.0f);
        GizWrite_Char(0);
        ShoveFlags({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        ShoveFlags({0, 1});
    }};
    // The same block is loaded a second time, so this read also has to replace the crate it holds
    // from the first.
    EXPECT_EQ(Read(bell, 0, [&] { GizmoPushblock_LoadDataV10(&block, &world); }), 0);
    ASSERT_NE(block.special, nullptr);
    EXPECT_EQ(block.special, Special("bell")) << "made for the level and listed";
}

TEST_F(ShoveTest, OldRecordsReadWhatTheirVersionHolds) {
    // The table shows what the versions add: attached names from 3, bit 24 from 4, bit 18 from 5,
    // bit 26 and the anim speed from 6, bit 27 and the anim flags from 7, and the gizmo's name
    // from 8.
    struct Case {
        int32_t version;
        uint32_t set;        // blockFlags bits expected set among the loaded ones
        uint32_t animFlags;  // the anim flag word
        float animSpeed;
        const char* name;  // the gizmo's name afterwards
        bool attached;     // the first attached slot filled
    };
    const uint32_t b21 = 1u << 21, b24 = 1u << 24, b18 = 1u << 18, b26 = 1u << 26, b27 = 1u << 27;
    const Case cases[] = {
        {1, b21, 2, 1.0f, "", false},
        {3, b21, 2, 1.0f, "", true},
        {4, b21 | b24, 2, 1.0f, "", true},
        {5, b21 | b24 | b18, 2, 1.0f, "", true},
        {6, b21 | b24 | b18 | b26, 2, 3.0f, "", true},
        {7, b21 | b24 | b18 | b26 | b27, 1, 3.0f, "", true},
        {8, b21 | b24 | b18 | b26 | b27, 1, 3.0f, "OldCrate", true},
    };
    const uint32_t loaded = 0x1F6F0000u;  // bits 16-19, 21, 22 and 24-28
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const int32_t v = c.version;
        const ShoveWriter w = {[v] {
            ShoveName("crate");
            if (v >= 8)
                ShoveName("OldCrate");
            GizWrite_Float(0.75f);
            ShoveFlags({1, 0, 0, 0});
            if (v >= 4)
                ShoveFlags({1, 0});
            if (v >= 5)
                ShoveFlags({1, 0});
            // New fields were not simply put at the end. The names of version 3 come after the
            // flag bytes of versions 4 and 5, so the order of these conditions is the order in the
            // record and must be kept.
            if (v >= 3) {
                // Three names for two slots, so the last one has to be read and dropped here too.
                GizWrite_Char(3);
                ShoveName("lid");
                ShoveName("rope");
                ShoveName("flag");
            }
            if (v >= 6) {
                ShoveFlags({1});
                GizWrite_Float(3.0f);
            }
            // Bits 27 and 28, then the two anim bits: 1, 0, 1, 0 gives bit 27 and an anim word of
            // 1.
            if (v >= 7)
                ShoveFlags({1, 0, 1, 0});
        }};
        GizmoPushblock block;
        block.flags = 0;
        block.blockFlags = b26 | b27 | (1u << 28);  // cleared by the reader below version 6 / 7
        // Starts at 1, so the 2 expected below version 7 must be written by the loader and cannot
        // be left over.
        block.animFlags = 1;
        EXPECT_EQ(Read(w, 0, [&] { GizmoPushblock_LoadDataOld(&block, &world, v); }), 0);
        EXPECT_EQ(block.blockFlags & loaded, c.set);
        EXPECT_EQ(block.animFlags, c.animFlags);
        EXPECT_FLOAT_EQ(block.snapRadius, 0.75f);
        EXPECT_FLOAT_EQ(block.animSpeed, c.animSpeed);
        EXPECT_STREQ(block.name, c.name);
        EXPECT_EQ(block.special, Special("crate"));
        EXPECT_EQ(block.attached[0] != nullptr, c.attached);
        EXPECT_EQ(block.attachedCount, 0) << "old records leave the count as it was";
        EXPECT_NE(block.flags & kGizmoActive, 0);
    }
}

TEST_F(ShoveTest, LoadDataChoosesTheReaderByVersion) {
    // A result of 0 does not mean that nothing was read: version 5 returns 0 and still fills in
    // its snap radius of 0.75. Version 11 leaves the block at the default 0.1 and gives one
    // warning.
    const struct {
        int32_t version;
        int result;
        float snapRadius;
        int32_t warnings;  // a record of a version no reader knows is reported
    } cases[] = {{5, 0, 0.75f, 0}, {9, 1, 0.25f, 0}, {10, 1, 0.5f, 0}, {11, 0, 0.1f, 1}};
    QoSetWarningHook([](const char*) { ++BlockShoveTestWarnings; });
    for (const auto& c : cases) {
        BlockShoveTestWarnings = 0;
        GizmoPushblock block;
        int result = -1;
        // Versions 5 and 11 get the same bytes. The last flag and float are version 6 fields,
        // which a version 5 read leaves in the stream.
        const ShoveWriter w = c.version == 9    ? V9Record(0, {})
                              : c.version == 10 ? V10Record()
                                                : ShoveWriter{[] {
                                                      ShoveName("crate");
                                                      GizWrite_Float(0.75f);
                                                      ShoveFlags({0, 0, 0, 0, 0, 0, 0, 0});
                                                      GizWrite_Char(0);
                                                      ShoveFlags({0});
                                                      GizWrite_Float(1.0f);
                                                  }};
        Read(w, 0, [&] { result = block.LoadData(&world, c.version); });
        EXPECT_EQ(result, c.result) << c.version;
        EXPECT_FLOAT_EQ(block.snapRadius, c.snapRadius) << c.version;
        EXPECT_EQ(BlockShoveTestWarnings, c.warnings) << c.version;
    }
}

TEST_F(ShoveTest, TruncatedRecordsReadZerosAndStopInBounds) {
    // Each shorter length is tried, from 0 up to one byte less than the whole record.
    std::vector<uint8_t> full = V9Record(2, {"lid", "rope"}).Bytes(0);
    for (size_t cut = 0; cut < full.size(); ++cut) {
        std::vector<uint8_t> bytes(full.begin(), full.begin() + long(cut));
        // As in Read, the extra byte is not counted in the source's length, and it gives the empty
        // record a valid address.
        bytes.push_back(0);
        g_binFileSource = {kBinFileSourceMemory, bytes.data(), int64_t(cut), nullptr};
        ASSERT_EQ(BinFileOpen(nullptr, kBinFileRead), 1);
        GizmoPushblock block;
        GizmoPushblock_LoadDataV9(&block, &world);
        // Whatever is cut off, the fixed fields behind the cut are still asked for, so the reader
        // must have gone past the end. The zeros it then gets must not lead to a count above the
        // two slots.
        EXPECT_GT(BinFileBytesPastEnd(), 0) << cut;
        BinFileClose();
        EXPECT_LE(block.attachedCount, 2);
    }
}

TEST_F(ShoveTest, ANudgePushesAwayFromTheDirection) {
    GizmoPushblock block;
    const QoVec dir = {1.0f, 0.0f, 0.0f};
    // The velocity is the direction times -0.005, so the direction to pass is the one from the
    // block towards whoever pushes it.
    GizmoPushblock_SetNudge(&block, &dir);
    EXPECT_FLOAT_EQ(block.velocity.x, -0.005f);
    EXPECT_FLOAT_EQ(block.velocity.y, 0.0f);
    EXPECT_FLOAT_EQ(block.velocity.z, 0.0f);
    EXPECT_NE(block.blockFlags & kPushSettingNudge, 0u);
}

TEST_F(ShoveTest, CompletingATargetStopsTheBlockUnlessItRunsOn) {
    const struct {
        bool runsOn;
        uint32_t stop;
    } cases[] = {{false, uint32_t(kPushSettingStopped | kPushSettingHeld)}, {true, 0u}};
    for (const auto& c : cases) {
        GizmoPushblock block;
        block.blockFlags =
            kPushSettingTargetPending | (c.runsOn ? uint32_t(kPushSettingRunsOn) : 0u);
        // The target number is a bit position in reached: 3 gives 1 << 3 = 0x08. Completing it
        // also takes away the pending flag, with or without kPushSettingRunsOn.
        GizmoPushblock_CompleteTarget(&block, 3);
        EXPECT_EQ(block.reached, 0x08);
        EXPECT_EQ(block.blockFlags & kPushSettingTargetPending, 0u);
        EXPECT_EQ(block.blockFlags & (kPushSettingStopped | kPushSettingHeld), c.stop);
    }
    GizmoPushblock block;
    // reached has a bit for targets 0 to 7. These numbers lie just below, just above and far above
    // that range, and must change neither reached nor the flags.
    for (int32_t n : {-1, 8, 40}) {
        GizmoPushblock_CompleteTarget(&block, n);
        EXPECT_EQ(block.reached, 0) << n;
        EXPECT_EQ(block.blockFlags, 0u) << n;
    }
}

TEST_F(ShoveTest, APlayerPusherFeelsTheTargetComplete) {
    GameObject pusher{};
    pusher.playerIndex = 1;
    GizmoPushblock block;
    // The pusher has a player number but not yet the flag for being under a player's control, so
    // the pad rumble and the camera judder can be told apart.
    block.pusher = &pusher;
    GizmoPushblock_CompleteTarget(&block, 0);
    EXPECT_EQ(Rumble_Record.weakCalls, 1) << "every pusher's pad rumbles";
    EXPECT_EQ(Rumble_Record.weakPad, Player_RumblePad(1));
    EXPECT_FLOAT_EQ(Rumble_Record.weakSeconds, 0.1f);
    EXPECT_EQ(GameCam_Main.judderAmplitude, 0.0f) << "only a player's camera judders";
    // With the flag set, the judder joins the rumble. Target 1 is used because target 0 has been
    // reached by now.
    pusher.charFlags = kCharFlagPlayerControlled;
    GizmoPushblock_CompleteTarget(&block, 1);
    EXPECT_EQ(Rumble_Record.weakCalls, 2);
    EXPECT_NE(GameCam_Main.judderAmplitude, 0.0f);
}

TEST_F(ShoveTest, TargetTestsAnswerForTheMaskAndTargetZeroMeansAny) {
    // -1 for a missing block can be told from the 0 for a target not reached.
    EXPECT_EQ(GizmoPushblock_IsTargetComplete(nullptr, 0), -1);
    GizmoPushblock block;
    EXPECT_EQ(GizmoPushblock_IsTargetComplete(&block, 0), 0);
    // 0x20 is bit 5, so target 5 answers 1. Target 0 answers 1 as well, since 0 asks for any bit
    // and not for bit 0, which is clear here.
    block.reached = 0x20;
    const int32_t expected[8] = {1, 0, 0, 0, 0, 1, 0, 0};
    for (int32_t n = 0; n < 8; ++n)
        EXPECT_EQ(GizmoPushblock_IsTargetComplete(&block, n), expected[n]) << n;
    EXPECT_EQ(GizmoPushblock_IsTargetComplete(&block, 9), 0);
}

TEST_F(ShoveTest, OnlyAnActiveBlockTakesAPusherAndRaisesAnAlert) {
    GameObject ch{};
    ch.charFlags = kCharFlagInUse | kCharFlagActive;
    ch.centre = {1.0f, 2.0f, 3.0f};
    GizmoPushblock block;
    // An inactive block must refuse before anything is changed: neither its pusher nor the alert
    // may be touched.
    block.flags = 0;
    EXPECT_EQ(GizmoPushblock_SetPusher(&block, &ch), 0);
    EXPECT_EQ(block.pusher, nullptr);
    EXPECT_EQ(CharSight.mainAlertTime, 0.0f);
    block.flags = kGizmoActive;
    EXPECT_EQ(GizmoPushblock_SetPusher(&block, &ch), 1);
    EXPECT_EQ(block.pusher, &ch);
    // The flag is set together with the pusher pointer, the same pair that ShoveMoveTest::Run
    // renews by hand for its frames.
    EXPECT_NE(block.blockFlags & kPushSettingPushed, 0u);
    // The main alert (not the extra one) points at the pusher's centre.
    EXPECT_EQ(CharSight.mainAlert, &ch);
    EXPECT_FLOAT_EQ(CharSight.mainAlertPoint.z, 3.0f);
    EXPECT_GT(CharSight.mainAlertTime, 0.0f);
    EXPECT_EQ(CharSight.extraAlert, nullptr);
}

TEST_F(ShoveTest, TheManagerIsTheGizmoSetsOneForTheKind) {
    // Three things must be there in turn: a world, a gizmo set in it, and a registered kind index.
    // Each is tried missing before it is supplied.
    EXPECT_EQ(PushBlocks_GetManager(nullptr), nullptr);
    EXPECT_EQ(PushBlocks_GetManager(&world), nullptr) << "no gizmo set";
    TestKindSet set;
    world.gizmos = set.get();
    EXPECT_EQ(PushBlocks_GetManager(&world), nullptr) << "the kind is not registered";
    PushBlocks_KindIndex = 12;
    GizmoManager* manager = PushBlocks_CreateManager(&world);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetKindIndex(), 12);
    set.Put(12, manager);
    EXPECT_EQ(PushBlocks_GetManager(&world), manager);
    // CreateGizmo hands its gizmo to the caller, so the test deletes it. AddGizmo below also puts
    // the block into the manager's list, and RemoveGizmo is what takes it out and deletes it.
    GizmoBase* made = manager->CreateGizmo(&world, nullptr, 0x4000);
    ASSERT_NE(dynamic_cast<GizmoPushblock*>(made), nullptr);
    EXPECT_EQ(made->angleY, 0x4000);
    delete made;
    PushBlocks_RemoveGizmo(manager, nullptr);  // nothing for null
    auto* added = static_cast<GizmoPushblock*>(manager->AddGizmo(&world, nullptr, 0, 0));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(manager->gizmos.Head(), added);
    PushBlocks_RemoveGizmo(manager, added);
    EXPECT_EQ(manager->gizmos.Head(), nullptr) << "removed and deleted";
    delete manager;
    world.gizmos = nullptr;
}

// The record bytes the block writes.
std::vector<uint8_t> ShoveSaved(GizmoPushblock& block, int32_t bigEndian) {
    // ShoveWriter calls SaveData twice, once to measure and once to write, so saving must not
    // change the block.
    return ShoveWriter{[&] { EXPECT_EQ(block.SaveData(nullptr), 1); }}.Bytes(bigEndian);
}

TEST_F(ShoveTest, AVersion10RecordReadsItsFieldsAndWritesBackTheSameBytes) {
    for (int32_t bigEndian = 0; bigEndian < 2; ++bigEndian) {
        GizmoPushblock block;
        block.flags = 0;
        // 0x400000 has a zero byte in the record and must be cleared; 0x1 has no byte at all and
        // must stay.
        block.blockFlags = 0x1u | 0x400000u;  // a run-time bit stays; a file bit is read
        block.animFlags = 2;
        int result = -1;
        EXPECT_EQ(Read(V10Record(), bigEndian, [&] { result = block.LoadData(&world, 10); }), 0);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(block.special, Special("crate"));
        EXPECT_FLOAT_EQ(block.snapRadius, 0.5f);
        EXPECT_FLOAT_EQ(block.animSpeed, 3.0f);
        EXPECT_EQ(block.attachedCount, 1);
        EXPECT_EQ(block.attached[0], Special("lid"));
        EXPECT_EQ(block.blockFlags, 0x1u | 0x200000u | 0x20000u | 0x40000u | 0x10000000u);
        EXPECT_EQ(block.animFlags, 1u);
        EXPECT_NE(block.flags & kGizmoActive, 0);
        EXPECT_EQ(block.pointCount, 0) << "the crate is not animated";
        // Saving has to mirror loading field by field. A field added to just one of the two breaks
        // this comparison, in both byte orders.
        EXPECT_EQ(ShoveSaved(block, bigEndian), V10Record().Bytes(bigEndian));
    }
}

// Only the attached objects that exist are written, and a block without a
// special writes "NO_SPECIAL", which reads back as no special.
TEST_F(ShoveTest, SavingSkipsMissingAttachedObjectsAndNamesAMissingSpecial) {
    GizmoPushblock block;
    // Two slots are in use but the first is empty. The saved count is therefore 1, and after
    // reading back, rope has moved from slot 1 to slot 0.
    block.attachedCount = 2;
    block.attached[1] = Special("rope");
    block.blockFlags = 0x8000000u | 0x100000u;  // finished is not a file bit
    const std::vector<uint8_t> expected = ShoveWriter{[] {
                                              ShoveName("NO_SPECIAL");
                                              GizWrite_Float(0.1f);
                                              GizWrite_Float(1.0f);
                                              GizWrite_Char(1);
                                              ShoveName("rope");
                                              // The one at place 10 is 0x8000000. 0x100000 has no
                                              // place among the eleven, so it is missing from the
                                              // flags that are read back.
                                              ShoveFlags({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0});
                                              // A new block's anim word is 2, which is written as
                                              // bit 0 clear and bit 1 set.
                                              ShoveFlags({0, 1});
                                          }}.Bytes(0);
    EXPECT_EQ(ShoveSaved(block, 0), expected);
    GizmoPushblock back;
    // Passes the saved bytes on unchanged as a record body, so Read can feed them to a second
    // block.
    const ShoveWriter again = {[&] { GizWrite_Bytes(expected.data(), int32_t(expected.size())); }};
    EXPECT_EQ(Read(again, 0, [&] { back.LoadData(&world, 10); }), 0);
    EXPECT_EQ(back.special, nullptr);
    EXPECT_EQ(back.attachedCount, 1);
    EXPECT_EQ(back.attached[0], Special("rope"));
    EXPECT_EQ(back.blockFlags, 0x8000000u);
}

TEST_F(ShoveTest, TruncatedVersion10RecordsStopInBounds) {
    std::vector<uint8_t> full = V10Record().Bytes(0);
    for (size_t cut = 0; cut < full.size(); ++cut) {
        std::vector<uint8_t> bytes(full.begin(), full.begin() + long(cut));
        bytes.push_back(0);
        g_binFileSource = {kBinFileSourceMemory, bytes.data(), int64_t(cut), nullptr};
        ASSERT_EQ(BinFileOpen(nullptr, kBinFileRead), 1);
        GizmoPushblock block;
        block.LoadData(&world, 10);
        EXPECT_GT(BinFileBytesPastEnd(), 0) << cut;
        BinFileClose();
        // The record announces one name, so no cut may lead to more than one attached object.
        EXPECT_LE(block.attachedCount, 1);
    }
}

// The points are the special's animation at frames 1 .. n (n = the whole
// frames AND 7); the outputs follow them.
TEST_F(ShoveTest, PointsComeFromTheSpecialsAnimationAndOutputsFollowThem) {
    // The number of points is the frame count AND 7, so nine frames give 9 & 7 = 1 point, and
    // seven is the most a block can have.
    const struct {
        int32_t frames;  // 0: not animated
        int32_t points;
    } cases[] = {{0, 0}, {5, 5}, {7, 7}, {9, 1}};
    // The special is given a pointer to its clip's bytes. A deque leaves the clips already in it
    // where they are when another is added.
    std::deque<std::vector<uint8_t>> clips;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        ZuboSpecial special;
        special.SetPosition({10.0f, 2.0f, -1.0f});
        if (c.frames) {
            clips.push_back(PropClip_Make(c.frames));
            const QoSceneTrack record = PropClip_Record();
            special.SetOwnAnimation(&record, clips.back().data());
        }
        GizmoPushblock block;
        block.special = &special;
        GizmoPushblock_ComputePoints(&block);
        ASSERT_EQ(block.pointCount, c.points);
        EXPECT_EQ(block.GetOutputCount(), c.points);
        for (int32_t k = 0; k < c.points; ++k) {
            // The clip moves one unit along x per frame, starting from the special's own place at
            // 10, so point k is expected at 10 + k.
            EXPECT_FLOAT_EQ(block.points[k].x, 10.0f + float(k)) << k;
            EXPECT_FLOAT_EQ(block.points[k].y, 2.0f) << k;
            EXPECT_FLOAT_EQ(block.points[k].z, -1.0f) << k;
        }
        EXPECT_STREQ(block.GetOutputName(0), "Any Complete");
        // Output 0 is the one for any point and outputs 1 to the point count are the points, so
        // the number after that has no name.
        EXPECT_EQ(block.GetOutputName(c.points + 1), nullptr);
        if (c.points >= 3) {
            EXPECT_STREQ(block.GetOutputName(3), "3 Complete");
            EXPECT_EQ(block.GetOutput(0, 0), 0);
            // 0x08 is bit 3, so output 3 and the output for any point turn on while output 2 stays
            // off.
            block.reached = 0x08;
            EXPECT_EQ(block.GetOutput(0, 0), 1);
            EXPECT_EQ(block.GetOutput(3, 0), 1);
            EXPECT_EQ(block.GetOutput(2, 0), 0);
        }
        block.special = nullptr;
    }
}

// A block of half size 0.5 at the origin, pushed by a character of radius
// 0.3 standing beside it.
struct ShovePushTest : ShoveTest {
    TestKindSet set;
    ZuboSpecial crate;
    GizmoPushblockManager* manager = nullptr;
    GizmoPushblock* block = nullptr;
    GameObject ch{};
    int32_t savedPushState = -1;

    void SetUp() override {
        ShoveTest::SetUp();
        // The id of the push state is global. It is set to a known number here and put back in
        // TearDown.
        savedPushState = CharContextId_Push;
        CharContextId_Push = 4;
        world.gizmos = set.get();
        PushBlocks_KindIndex = 3;
        manager = static_cast<GizmoPushblockManager*>(PushBlocks_CreateManager(&world));
        set.Put(3, manager);
        block = static_cast<GizmoPushblock*>(manager->AddGizmo(&world, nullptr, 0, 0));
        block->special = &crate;
        // The crate is at the origin, so its faces lie at -0.5 and 0.5. A character of radius 0.3
        // at x -0.9 then leaves a gap of 0.9 - 0.5 - 0.3 = 0.1, which is close enough to push.
        block->boundsMin = {-0.5f, 0.0f, -0.5f};
        block->boundsMax = {0.5f, 1.0f, 0.5f};
        ch.charFlags = kCharFlagInUse | kCharFlagActive;
        ch.radius = 0.3f;
        ch.height = 1.8f;
        ch.ctx.contextId = int16_t(CharContextId_Push);
    }
    void TearDown() override {
        // The crate belongs to the fixture, so the block lets go of it before the manager deletes
        // the block.
        block->special = nullptr;
        delete manager;  // and its blocks, before the pool goes
        world.gizmos = nullptr;
        CharContextId_Push = savedPushState;
        ShoveTest::TearDown();
    }
};

TEST_F(ShovePushTest, TheFoundBlockHonoursHeadingLocksReachAndState) {
    // A full turn is 0x10000, so 0x4000 is a quarter turn and faces along +x; the slack of 909
    // units is about 5 degrees. Flag 0x20000 locks x and 0x10000 locks z. With z locked, adding
    // 0x40000 still allows heading 0x4000 but not 0xC000, and adding 0x80000 refuses 0x4000. At x
    // -1.2 the gap has grown to 0.4 and the block is out of reach.
    const struct {
        const char* what;
        QoVec at;
        uint16_t heading;
        uint32_t blockFlags;
        bool found;
    } cases[] = {
        {"facing it along x", {-0.9f, 0.0f, 0.0f}, 0x4000, 0, true},
        {"along z", {0.0f, 0.0f, -0.9f}, 0x0000, 0, true},
        {"from the far side", {0.9f, 0.0f, 0.0f}, 0xC000, 0, true},
        {"heading just within the slack", {-0.9f, 0.0f, 0.0f}, 0x4000 + 909, 0, true},
        {"heading past the slack", {-0.9f, 0.0f, 0.0f}, 0x4000 + 910, 0, false},
        {"facing away", {-0.9f, 0.0f, 0.0f}, 0xC000, 0, false},
        {"x locked", {-0.9f, 0.0f, 0.0f}, 0x4000, 0x20000, false},
        {"both locked, along z", {0.0f, 0.0f, -0.9f}, 0x0000, 0x30000, false},
        {"z locked, one way, heading 0x4000", {-0.9f, 0.0f, 0.0f}, 0x4000, 0x50000, true},
        {"z locked, one way, heading 0xC000", {0.9f, 0.0f, 0.0f}, 0xC000, 0x50000, false},
        {"z locked, other way, heading 0x4000", {-0.9f, 0.0f, 0.0f}, 0x4000, 0x90000, false},
        {"too far", {-1.2f, 0.0f, 0.0f}, 0x4000, 0, false},
        {"beside the face", {-0.9f, 0.0f, 0.6f}, 0x4000, 0, false},
        {"above it", {-0.9f, 1.2f, 0.0f}, 0x4000, 0, false},
        {"locked block", {-0.9f, 0.0f, 0.0f}, 0x4000, 0x100, false},
        {"finished block", {-0.9f, 0.0f, 0.0f}, 0x4000, 0x100000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ch.pos = c.at;
        ch.heading = c.heading;
        // Replaces the whole flag word, so a lock from the row before cannot carry over.
        block->blockFlags = c.blockFlags;
        EXPECT_EQ(manager->FindPushable(&world, &ch, 2.0f), c.found ? block : nullptr);
    }
    ch.pos = {-0.9f, 0.0f, 0.0f};
    ch.heading = 0x4000;
    block->blockFlags = 0;
    // The squared distance is 0.9 * 0.9 = 0.81, just over the limit of 0.8.
    EXPECT_EQ(manager->FindPushable(&world, &ch, 0.8f), nullptr) << "limit on squared distance";
    ch.ctx.contextId = -1;
    EXPECT_EQ(manager->FindPushable(&world, &ch, 2.0f), nullptr) << "not in the push state";
}

TEST_F(ShovePushTest, StartingAPushTakesTheFoundActiveBlock) {
    // The place and heading of the first row in the search test, for which FindPushable returns
    // this block.
    ch.pos = {-0.9f, 0.0f, 0.0f};
    ch.heading = 0x4000;
    EXPECT_EQ(PushBlocks_StartPush(&world, &ch), 1);
    EXPECT_EQ(block->pusher, &ch);
    EXPECT_NE(block->blockFlags & kPushSettingPushed, 0u);
    block->pusher = nullptr;
    // Finding a block is not enough. The start goes through when the block takes the pusher, and
    // an inactive one refuses, so the result is 0.
    block->flags &= uint16_t(~kGizmoActive);
    EXPECT_EQ(PushBlocks_StartPush(&world, &ch), 0);
    EXPECT_EQ(block->pusher, nullptr);
    // A world without a gizmo set has no manager to ask, and the answer is 0 as well.
    WorldInfo empty{};
    EXPECT_EQ(PushBlocks_StartPush(&empty, &ch), 0);
}

// Two blocks' progress kept and given back; Init clears what a frame or a
// glide left behind.
TEST_F(ShovePushTest, ProgressKeepsActiveVisibleFinishedAndReached) {
    auto* second = static_cast<GizmoPushblock*>(manager->AddGizmo(&world, nullptr, 0, 0));
    ASSERT_NE(second, nullptr);
    // Held is the finished state that progress keeps. Stopped is set along with it, but is missing
    // from the flags after the restore.
    block->blockFlags = kPushSettingHeld | kPushSettingStopped;
    block->reached = 0x06;
    // Neither active nor visible, so the record has to bring back a block that is switched off
    // after it has been shown again.
    second->flags = 0;
    auto* record = static_cast<GizmoProgress*>(manager->CreateProgress(&world));
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->itemCount, 4);
    manager->StoreProgress(&world, record);
    // Play on: the block glides elsewhere, the second one shows again.
    block->blockFlags = kPushSettingTargetPending | 0x3000u | kPushSettingNoX;
    block->reached = 0x01;
    block->pusher = &ch;
    second->flags = kGizmoActive | kGizmoVisible;
    // Bit 7 was not set when the progress was stored, so a restore has to overwrite the mask;
    // adding the stored bits to it would leave 0x80 behind.
    second->reached = 0x80;
    manager->RestoreProgress(&world, record);
    EXPECT_EQ(block->blockFlags, kPushSettingHeld | kPushSettingNoX)
        << "finished back, the glide gone, the file bits kept";
    EXPECT_EQ(block->reached, 0x06);
    EXPECT_EQ(block->pusher, nullptr);
    EXPECT_EQ(block->flags & (kGizmoActive | kGizmoVisible), kGizmoActive | kGizmoVisible);
    EXPECT_EQ(second->flags & (kGizmoActive | kGizmoVisible), 0);
    EXPECT_EQ(second->reached, 0);
    // The defaults: every block active and visible, nothing finished or reached.
    PushBlocks_ResetProgress(&world, record);
    // The reset above changed just the record. The blocks take on the defaults with this call.
    manager->RestoreProgress(&world, record);
    EXPECT_EQ(second->flags & (kGizmoActive | kGizmoVisible), kGizmoActive | kGizmoVisible);
    EXPECT_EQ(block->blockFlags & kPushSettingHeld, 0u);
    EXPECT_EQ(block->reached, 0);
    delete record;
}

// A character touching the block's body nudges it away along the larger of
// its x and z offsets; a contact without a character is taken and does
// nothing; other bodies and finished blocks are not the block's.
TEST_F(ShovePushTest, AContactNudgesTheBlockAwayFromTheCharacter) {
    // A contact names the body it touched, and the block knows its own body by address. The
    // carrier therefore has to hand out this very object, which the assertion below makes sure of.
    auto* body = new RigidBody(new PholmDynamics, nullptr);
    PropClip_Carrier carrier;
    carrier.entity = body;
    ZuboSpecial boxed(&carrier);
    ASSERT_EQ(static_cast<void*>(boxed.GetBody()), static_cast<void*>(body));
    block->special = &boxed;
    // The axis with the larger offset decides, and the push goes to the other side. With the
    // character at x -2 and z 1, x is larger in size, so the block gets +0.005 along x; at 0.5 and
    // 3, z wins and it gets -0.005.
    const struct {
        QoVec at;
        QoVec velocity;
    } cases[] = {
        {{-2.0f, 0.0f, 1.0f}, {0.005f, 0.0f, 0.0f}},  // x larger: pushed along +x
        {{0.5f, 0.0f, 3.0f}, {0.0f, 0.0f, -0.005f}},  // z larger: along -z
        {{-1.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.0f}},   // equal: random offsets decide
    };
    for (const auto& c : cases) {
        // Flags and velocity are cleared so that the nudge of the row before cannot pass for this
        // one.
        block->blockFlags = 0;
        block->velocity = {};
        ch.pos = c.at;
        const PushBlockContact contact = {body, &ch};
        EXPECT_EQ(PushBlocks_OnContact(&world, block, &contact), 1);
        EXPECT_NE(block->blockFlags & kPushSettingNudge, 0u);
        // The values of x and z are equal in the third row alone, so this picks out the random
        // case.
        if (c.at.x != c.at.z) {
            EXPECT_NEAR(block->velocity.x, c.velocity.x, 1e-7f) << c.at.x;
            EXPECT_NEAR(block->velocity.z, c.velocity.z, 1e-7f) << c.at.x;
        } else {
            // Equal offsets are replaced by random ones of the sign of x:
            // one axis only, away from the character's side.
            EXPECT_TRUE(block->velocity.x == 0.0f || block->velocity.z == 0.0f);
            // The character is at -1 on both axes, so the push goes in the plus direction on
            // whichever axis is drawn.
            EXPECT_GE(block->velocity.x + block->velocity.z, 0.0f);
        }
        EXPECT_FLOAT_EQ(block->velocity.y, 0.0f);
    }
    block->blockFlags = 0;
    const PushBlockContact bare = {body, nullptr};
    // The manager goes by the body pointer. A contact with a block's body counts as taken even
    // without a character, while an address that is no block's body gives 0.
    EXPECT_EQ(manager->OnObjectHit(&world, body, nullptr), 1);
    EXPECT_EQ(PushBlocks_OnContact(&world, block, &bare), 1);
    EXPECT_EQ(block->blockFlags, 0u) << "no character, no nudge";
    int other = 0;
    EXPECT_EQ(manager->OnObjectHit(&world, &other, &ch), 0);
    block->blockFlags = kPushSettingHeld;
    EXPECT_EQ(PushBlocks_OnContact(&world, block, &bare), 0) << "a finished block";
    // boxed ends with this test and body is deleted next, so the block goes back to the crate,
    // which lives as long as the fixture.
    block->special = &crate;
    delete body;
}

TEST_F(ShovePushTest, TheNearBlockIsTheClosestShownActiveUnlockedOneInTheCube) {
    ZuboSpecial farBox;
    farBox.SetPosition({1.0f, 0.0f, 0.0f});
    auto* far = static_cast<GizmoPushblock*>(manager->AddGizmo(&world, nullptr, 0, 0));
    ASSERT_NE(far, nullptr);
    far->special = &farBox;
    // This point is 0.4 from the far block and 0.6 from the one at the origin, both within the
    // range of 1.2. The next is 1.5 from the origin along x, which leaves the far block alone. The
    // last is 1.3 up, and being over 1.2 on one axis is enough to put it outside.
    const QoVec nearBoth = {0.6f, 0.0f, 0.0f};
    const QoVec nearFar = {1.5f, 0.5f, 0.5f};
    const QoVec outside = {0.0f, 1.3f, 0.0f};
    EXPECT_EQ(manager->FindNear(&world, &nearBoth, 1.2f), far) << "0.4 against 0.6";
    EXPECT_EQ(manager->FindNear(&world, &nearFar, 1.2f), far);
    EXPECT_EQ(manager->FindNear(&world, &outside, 1.2f), nullptr) << "a cube, not a sphere";
    far->blockFlags = kPushSettingStopped;
    EXPECT_EQ(manager->FindNear(&world, &nearBoth, 1.2f), block) << "a locked block is skipped";
    far->blockFlags = 0;
    // Active but without the visible bit, which hides the block.
    far->flags = kGizmoActive;
    EXPECT_EQ(manager->FindNear(&world, &nearBoth, 1.2f), block) << "a hidden block is skipped";
    EXPECT_EQ(manager->FindNear(&world, nullptr, 1.2f), nullptr);
    // farBox ends with this test, whereas far lives until TearDown deletes the manager, so the
    // link is cut here.
    far->special = nullptr;
}

// Without the game's "push" anim, or in a level without hints, nobody is
// hinted at, however near; without the world's blocks neither.
TEST_F(ShovePushTest, ThePushHintNeedsBlocksAndThePushAnim) {
    WorldInfo* saved = WorldInfo_Current;
    WorldInfo_Current = &world;
    // The character stands where it could start a push, so the 0 below comes from the missing anim
    // and not from the distance.
    ch.pos = {-0.9f, 0.0f, 0.0f};
    EXPECT_EQ(PushBlocks_HintPushBlock(nullptr), 0) << "the test's game has no push anim";
    WorldInfo empty{};
    WorldInfo_Current = &empty;
    EXPECT_EQ(PushBlocks_HintPushBlock(nullptr), 0);
    // The current world is global and empty is about to go out of scope, so the saved one is put
    // back.
    WorldInfo_Current = saved;
}

TEST_F(ShovePushTest, TheManagerCountsTheBlocksItMakesAndDeletes) {
    // The 1 is the block the fixture added in SetUp.
    EXPECT_EQ(manager->blockCount, 1);
    const QoVec at = {2.0f, 0.5f, -3.0f};
    auto* made = static_cast<GizmoPushblock*>(manager->AddGizmo(&world, &at, 0x4000, 0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(manager->blockCount, 2);
    // These are the values of a block that no record has filled in. The version test counts on the
    // 0.1 when it checks that an unknown version left the block alone.
    EXPECT_FLOAT_EQ(made->snapRadius, 0.1f);
    EXPECT_EQ(made->animFlags, 2u);
    EXPECT_EQ(made->special, nullptr);
    EXPECT_EQ(made->attachedCount, 0);
    EXPECT_NE(made->flags & kGizmoActive, 0);
    EXPECT_FLOAT_EQ(made->position.z, -3.0f);
    PushBlocks_RemoveGizmo(manager, made);
    EXPECT_EQ(manager->blockCount, 1);
}

// The blocks' frame over a floor at 0 that takes pushes (the masked floor
// hit is the "push" layer), at 30 frames a second.
struct ShoveMoveTest : ShovePushTest {
    FakeWorld floor;
    float savedFrameTime = 0.0f;
    static constexpr float kDt = 1.0f / 30.0f;

    void SetUp() override {
        ShovePushTest::SetUp();
        // A floor of 100 by 100 units at height 0, wide enough that no block in these tests
        // reaches its edge.
        floor.floors.push_back({-50.0f, 50.0f, -50.0f, 50.0f, 0.0f, 0});
        floor.water.byte = Surfaces_FindLayer("push");
        savedFrameTime = GameFrameTime;
        GameFrameTime = kDt;
        // z is the larger part, so a push should move the block along z and leave x alone.
        ch.vel = {0.2f, 0.0f, 1.0f};
        PushBlocks_SetUpForLevel(&world);
    }
    void TearDown() override {
        GameFrameTime = savedFrameTime;
        ShovePushTest::TearDown();
    }
    // `frames` frames, the character pushing `pushed` throughout (null none).
    void Run(int32_t frames, GizmoPushblock* pushed) {
        for (int32_t i = 0; i < frames; ++i) {
            if (pushed) {
                // An update clears the pushed flag, which is why a block stops as soon as it is
                // let go. To go on pushing, the flag has to be renewed before the next frame.
                pushed->blockFlags |= kPushSettingPushed;
                pushed->pusher = &ch;
            }
            manager->Update(&world, kDt);
        }
    }
    GizmoPushblock* AddBlock(const QoVec& at, ZuboSpecial* special) {
        auto* b = static_cast<GizmoPushblock*>(manager->AddGizmo(&world, nullptr, 0, 0));
        special->SetPosition(at);
        b->special = special;
        b->boundsMin = block->boundsMin;
        b->boundsMax = block->boundsMax;
        // The block starts out as resting at its own place, the same state a pushed block is in
        // once it has stood on push floor.
        b->restPosition = at;
        return b;
    }
};

TEST_F(ShoveMoveTest, APushedBlockFollowsThePushersLargerAxisAndStopsWithIt) {
    // In 30 frames of 1/30 s a pusher at speed 1.0 covers 1.0 along z. The block needs time to
    // pick up speed, so it must end somewhere between 0.3 and 1.0.
    Run(30, block);
    const QoVec at = crate.GetPosition();
    EXPECT_FLOAT_EQ(at.x, 0.0f) << "the smaller axis does not move it";
    EXPECT_FLOAT_EQ(at.y, 0.0f);
    // Its motion eases towards the pusher's: slower than the pusher, never faster.
    EXPECT_GT(at.z, 0.3f);
    EXPECT_LT(at.z, 30 * kDt * ch.vel.z);
    EXPECT_FLOAT_EQ(block->restPosition.z, at.z) << "it rested on push floor";
    Run(5, nullptr);
    EXPECT_FLOAT_EQ(crate.GetPosition().z, at.z) << "let go, it stops at once";
    EXPECT_EQ(block->blockFlags & (kPushSettingPushed | kPushSettingBlocked), 0u);
}

TEST_F(ShoveMoveTest, PushingIntoAnotherBlockUndoesTheMove) {
    ZuboSpecial lid;
    // Both blocks are 1.0 deep and their centres 1.0 apart, so their faces already meet at z 0.5
    // and a move along +z makes them overlap.
    AddBlock({0.0f, 0.0f, 1.0f}, &lid);
    Run(30, block);
    EXPECT_LT(crate.GetPosition().z, 0.03f) << "held off by the tolerance at most";
    EXPECT_FLOAT_EQ(lid.GetPosition().z, 1.0f);
}

TEST_F(ShoveMoveTest, AFloorThatTakesNoPushesBlocksTheMove) {
    // The floor is still under the block, but it no longer belongs to the push layer, so the block
    // has something to stand on and still may not move.
    floor.water.byte = 0;  // the default layer
    Run(30, block);
    EXPECT_FLOAT_EQ(crate.GetPosition().z, 0.0f);
}

TEST_F(ShoveMoveTest, ABlockNearAPointGlidesOntoItAndLocksUnlessPointsAreNotFinal) {
    for (const bool notFinal : {false, true}) {
        SCOPED_TRACE(notFinal ? "points not final" : "final points");
        crate.SetPosition({0.0f, 0.0f, 0.0f});
        // Both rounds use the same block and crate. Init clears what the first glide left behind,
        // and the lines after it set the rest position and flags anew.
        block->Init(&world);
        block->restPosition = {};
        block->blockFlags = notFinal ? kPushSettingRunsOn : 0u;
        block->snapRadius = 0.3f;
        // The crate has no animation to take points from, so the counts and points are filled in
        // by hand.
        block->pointCount = block->outputCount = 2;
        block->points[0] = {};
        // 0.2 away and so within the snap radius of 0.3. Point 0 is where the block already
        // stands, yet the glide goes to point 1.
        block->points[1] = {0.0f, 0.0f, 0.2f};
        Run(1, nullptr);
        EXPECT_NE(block->blockFlags & kPushSettingTargetPending, 0u) << "the glide starts";
        Run(8, nullptr);  // 0.25 s and a frame
        EXPECT_FLOAT_EQ(crate.GetPosition().z, 0.2f);
        // 1 << 1 = 0x2. Point 0 is not marked, although the block started on it.
        EXPECT_EQ(block->reached, 0x2);
        EXPECT_EQ(block->GetOutput(1, 0), 1);
        EXPECT_EQ(block->GetOutput(0, 0), 1);
        const uint32_t locked = kPushSettingStopped | kPushSettingHeld;
        // kPushSettingRunsOn keeps the block free after it has arrived; otherwise it is both
        // stopped and finished, as CompletingATarget shows.
        EXPECT_EQ(block->blockFlags & locked, notFinal ? 0u : locked);
    }
}

TEST_F(ShoveMoveTest, ABlockWithNoFloorUnderItFallsAndLandsOnTheFloorBelow) {
    // The floor is now 1.0 below the block, too far down to carry it, so the pushed frame turns
    // into a fall.
    floor.floors = {{-50.0f, 50.0f, -50.0f, 50.0f, -1.0f, 0}};
    Run(1, block);
    EXPECT_NE(block->blockFlags & kPushSettingFalling, 0u);
    // The floor comes up to -0.05 while the block is falling. It comes to rest at -0.05 + 0.01 =
    // -0.04, and 60 frames, or two seconds, are enough for that.
    floor.floors = {{-50.0f, 50.0f, -50.0f, 50.0f, -0.05f, 0}};
    Run(60, nullptr);
    EXPECT_EQ(block->blockFlags & (kPushSettingFalling | kPushSettingLanded), 0u);
    // It settles 0.01 over the floor it fell to: the fall's floor height is
    // taken that much above the probed floor.
    EXPECT_NEAR(crate.GetPosition().y, -0.04f, 1e-4f);
}

TEST_F(ShoveMoveTest, PlacingTheBlockPutsItsSpecialUnturnedAtTheGizmo) {
    // A quarter turn about y, with the position in row 3. UpdatePlacement has to overwrite both
    // parts: m[0][2] goes from 1 to 0 and the x position from 5 to 1.
    QoMtx turned = {};
    turned.m[0][2] = 1.0f;
    turned.m[1][1] = 1.0f;
    turned.m[2][0] = -1.0f;
    turned.m[3][0] = 5.0f;
    turned.m[3][3] = 1.0f;
    crate.SetWorldMatrix(&turned);
    block->position = {1.0f, 2.0f, 3.0f};
    block->UpdatePlacement();
    const QoMtx* m = crate.GetWorldMatrix();
    EXPECT_FLOAT_EQ(m->m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(m->m[0][2], 0.0f);
    EXPECT_FLOAT_EQ(m->m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(m->m[3][1], 2.0f);
    EXPECT_FLOAT_EQ(m->m[3][2], 3.0f);
    // The start matrix moves along with the world matrix, so the two agree on the new place.
    EXPECT_FLOAT_EQ(crate.startMatrix.m[3][2], 3.0f);
    // SetVisible(0) takes away the visible bit. The run below still sets the pushed flag and the
    // pusher, so it is the update itself that must pass over a hidden block.
    block->SetVisible(0);
    EXPECT_EQ(block->flags & kGizmoVisible, 0);
    Run(10, block);
    EXPECT_FLOAT_EQ(crate.GetPosition().z, 3.0f) << "a hidden block is not pushed";
}

TEST_F(ShoveMoveTest, AfterTheLoadTheBlocksSpecialsKeepTheirPlaceInTheProgress) {
    ZuboSpecial lid;
    AddBlock({2.0f, 0.0f, 0.0f}, &lid);
    // A third block, with no special. AfterLevelLoad has to get past it, and PostLoad then removes
    // it, which takes the count from 3 to 2.
    AddBlock({4.0f, 0.0f, 0.0f}, &lid)->special = nullptr;
    manager->AfterLevelLoad(&world);
    EXPECT_NE(crate.GetFlags() & kZuboSpecialMatrixSaved, 0);
    EXPECT_NE(lid.GetFlags() & kZuboSpecialMatrixSaved, 0);
    manager->PostLoad(&world);
    EXPECT_EQ(manager->blockCount, 2) << "the block without a special went";
}
