#include "game/gizmokinds/BlockShove.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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
#include "game/characters/CharSight.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/tests/kinds_fixture.h"

namespace {

// Warnings reported while a test runs.
int32_t BlockShoveTestWarnings = 0;

constexpr uint32_t kShovePoolBytes = 512 * 1024;

// The record writer: names are a signed length byte and the characters.
struct ShoveWriter {
    std::function<void()> body;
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
    GizWrite_Char(int8_t(n));
    GizWrite_Bytes(name, n);
}
void ShoveFlags(std::initializer_list<int> bytes) {
    for (int b : bytes)
        GizWrite_Char(int8_t(b));
}

struct ShoveTest : ::testing::Test {
    void* region = nullptr;
    MemoryManager pool{"Game"};
    std::vector<std::string> names = {"crate", "lid", "rope", "flag", "bell"};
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
        bytes.push_back(0);
        g_binFileSource = {kBinFileSourceMemory, bytes.data(), int64_t(bytes.size() - 1), nullptr};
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
    return {[=] {
        ShoveName("crate");
        ShoveName("BigCrate");
        GizWrite_Float(0.25f);
        ShoveFlags({1, 0, 1, 0, 1, 0, 1, 0});  // bits 21, 16, 24, 18
        GizWrite_Char(int8_t(attachedCount));
        for (const char* n : attached)
            ShoveName(n);
        ShoveFlags({1});  // bit 26
        GizWrite_Float(2.5f);
        ShoveFlags({0, 1, 1, 0});  // bit 28; second flags bit 0
    }};
}

}  // namespace

TEST_F(ShoveTest, AVersion9RecordFillsTheBlockInBothByteOrders) {
    for (int32_t bigEndian = 0; bigEndian < 2; ++bigEndian) {
        GizmoPushblock block;
        block.flags = 0;
        block.settings = 0xFFFFFFFFu & ~((1u << 22) | (1u << 17));
        const int64_t past = Read(V9Record(2, {"lid", "rope"}), bigEndian,
                                  [&] { GizmoPushblock_LoadDataV9(&block, &world); });
        EXPECT_EQ(past, 0);
        EXPECT_EQ(block.blockSpecial, Special("crate"));
        EXPECT_STREQ(block.blockName, "BigCrate");
        EXPECT_STREQ(block.name, "BigCrate");
        EXPECT_FLOAT_EQ(block.setting1, 0.25f);
        EXPECT_FLOAT_EQ(block.setting2, 2.5f);
        const uint32_t loaded =
            (1u << 21) | (1u << 16) | (1u << 24) | (1u << 18) | (1u << 26) | (1u << 28);
        const uint32_t cleared = (1u << 22) | (1u << 17) | (1u << 25) | (1u << 19) | (1u << 27);
        EXPECT_EQ(block.settings & (loaded | cleared), loaded);
        EXPECT_EQ(block.settings & 0xFF, 0xFFu) << "other bits stay";
        EXPECT_EQ(block.flags2, 1u);
        EXPECT_EQ(block.attachedCount, 2);
        EXPECT_EQ(block.attached[0], Special("lid"));
        EXPECT_EQ(block.attached[1], Special("rope"));
        EXPECT_NE(block.flags & kGizmoActive, 0);
    }
}

TEST_F(ShoveTest, MoreAttachedNamesThanSlotsAreReadAndDropped) {
    GizmoPushblock block;
    const int64_t past = Read(V9Record(5, {"lid", "rope", "flag", "crate", "lid"}), 0,
                              [&] { GizmoPushblock_LoadDataV9(&block, &world); });
    EXPECT_EQ(past, 0) << "the rest of the record still lines up";
    EXPECT_EQ(block.attachedCount, 2);
    EXPECT_EQ(block.attached[0], Special("lid"));
    EXPECT_EQ(block.attached[1], Special("rope"));
    EXPECT_FLOAT_EQ(block.setting2, 2.5f);
    EXPECT_EQ(block.flags2, 1u);
}

TEST_F(ShoveTest, NamesTheLevelLacksAndNegativeLengthsLeaveEmptySlots) {
    GizmoPushblock block;
    const ShoveWriter w = {[] {
        ShoveName("bell");  // in the scene, not a special object of the level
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
    EXPECT_EQ(block.blockSpecial, nullptr);
    EXPECT_STREQ(block.blockName, "");
    EXPECT_FLOAT_EQ(block.setting1, 0.5f);
    EXPECT_EQ(block.attached[0], nullptr);
    EXPECT_FLOAT_EQ(block.setting2, 1.5f);
}

TEST_F(ShoveTest, OldRecordsReadWhatTheirVersionHolds) {
    struct Case {
        int32_t version;
        uint32_t set;     // settings bits expected set among the loaded ones
        uint32_t flags2;  // second flags word
        float setting2;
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
            if (v >= 3) {
                GizWrite_Char(3);
                ShoveName("lid");
                ShoveName("rope");
                ShoveName("flag");
            }
            if (v >= 6) {
                ShoveFlags({1});
                GizWrite_Float(3.0f);
            }
            if (v >= 7)
                ShoveFlags({1, 0, 1, 0});
        }};
        GizmoPushblock block;
        block.flags = 0;
        block.settings = b26 | b27 | (1u << 28);  // cleared by the reader below version 6 / 7
        block.flags2 = 1;
        EXPECT_EQ(Read(w, 0, [&] { GizmoPushblock_LoadDataOld(&block, &world, v); }), 0);
        EXPECT_EQ(block.settings & loaded, c.set);
        EXPECT_EQ(block.flags2, c.flags2);
        EXPECT_FLOAT_EQ(block.setting1, 0.75f);
        EXPECT_FLOAT_EQ(block.setting2, c.setting2);
        EXPECT_STREQ(block.name, c.name);
        EXPECT_EQ(block.blockSpecial, Special("crate"));
        EXPECT_EQ(block.attached[0] != nullptr, c.attached);
        EXPECT_EQ(block.attachedCount, 0) << "old records leave the count as it was";
        EXPECT_NE(block.flags & kGizmoActive, 0);
    }
}

TEST_F(ShoveTest, LoadDataChoosesTheReaderByVersion) {
    const struct {
        int32_t version;
        int result;
        float setting1;
        int32_t warnings;  // a record of a version no reader knows is reported
    } cases[] = {{5, 0, 0.75f, 0}, {9, 1, 0.25f, 0}, {10, 1, 0.1f, 1}};
    QoSetWarningHook([](const char*) { ++BlockShoveTestWarnings; });
    for (const auto& c : cases) {
        BlockShoveTestWarnings = 0;
        GizmoPushblock block;
        int result = -1;
        const ShoveWriter w = c.version == 9 ? V9Record(0, {}) : ShoveWriter{[] {
            ShoveName("crate");
            GizWrite_Float(0.75f);
            ShoveFlags({0, 0, 0, 0, 0, 0, 0, 0});
            GizWrite_Char(0);
            ShoveFlags({0});
            GizWrite_Float(1.0f);
        }};
        Read(w, 0, [&] { result = block.LoadData(&world, c.version); });
        EXPECT_EQ(result, c.result) << c.version;
        EXPECT_FLOAT_EQ(block.setting1, c.setting1) << c.version;
        EXPECT_EQ(BlockShoveTestWarnings, c.warnings) << c.version;
    }
}

TEST_F(ShoveTest, TruncatedRecordsReadZerosAndStopInBounds) {
    std::vector<uint8_t> full = V9Record(2, {"lid", "rope"}).Bytes(0);
    for (size_t cut = 0; cut < full.size(); ++cut) {
        std::vector<uint8_t> bytes(full.begin(), full.begin() + long(cut));
        bytes.push_back(0);
        g_binFileSource = {kBinFileSourceMemory, bytes.data(), int64_t(cut), nullptr};
        ASSERT_EQ(BinFileOpen(nullptr, kBinFileRead), 1);
        GizmoPushblock block;
        GizmoPushblock_LoadDataV9(&block, &world);
        EXPECT_GT(BinFileBytesPastEnd(), 0) << cut;
        BinFileClose();
        EXPECT_LE(block.attachedCount, 2);
    }
}

TEST_F(ShoveTest, ANudgePushesAwayFromTheDirection) {
    GizmoPushblock block;
    const QoVec dir = {1.0f, 0.0f, 0.0f};
    GizmoPushblock_SetNudge(&block, &dir);
    EXPECT_FLOAT_EQ(block.nudge.x, -0.005f);
    EXPECT_FLOAT_EQ(block.nudge.y, 0.0f);
    EXPECT_FLOAT_EQ(block.nudge.z, 0.0f);
    EXPECT_NE(block.settings & kPushSettingNudge, 0u);
}

TEST_F(ShoveTest, CompletingATargetStopsTheBlockUnlessItRunsOn) {
    const struct {
        bool runsOn;
        uint32_t stop;
    } cases[] = {{false, uint32_t(kPushSettingStopped | kPushSettingHeld)}, {true, 0u}};
    for (const auto& c : cases) {
        GizmoPushblock block;
        block.settings = kPushSettingTargetPending | (c.runsOn ? uint32_t(kPushSettingRunsOn) : 0u);
        GizmoPushblock_CompleteTarget(&block, 3);
        EXPECT_EQ(block.targetsDone, 0x08);
        EXPECT_EQ(block.settings & kPushSettingTargetPending, 0u);
        EXPECT_EQ(block.settings & (kPushSettingStopped | kPushSettingHeld), c.stop);
    }
    GizmoPushblock block;
    for (int32_t n : {-1, 8, 40}) {
        GizmoPushblock_CompleteTarget(&block, n);
        EXPECT_EQ(block.targetsDone, 0) << n;
        EXPECT_EQ(block.settings, 0u) << n;
    }
}

TEST_F(ShoveTest, APlayerPusherFeelsTheTargetComplete) {
    GameObject pusher{};
    pusher.playerIndex = 1;
    GizmoPushblock block;
    block.pusher = &pusher;
    GizmoPushblock_CompleteTarget(&block, 0);
    EXPECT_EQ(Rumble_Record.weakCalls, 1) << "every pusher's pad rumbles";
    EXPECT_EQ(Rumble_Record.weakPad, Player_RumblePad(1));
    EXPECT_FLOAT_EQ(Rumble_Record.weakSeconds, 0.1f);
    EXPECT_EQ(GameCam_Main.judderAmplitude, 0.0f) << "only a player's camera judders";
    pusher.charFlags = kCharFlagPlayerControlled;
    GizmoPushblock_CompleteTarget(&block, 1);
    EXPECT_EQ(Rumble_Record.weakCalls, 2);
    EXPECT_NE(GameCam_Main.judderAmplitude, 0.0f);
}

TEST_F(ShoveTest, TargetTestsAnswerForTheMaskAndTargetZeroMeansAny) {
    EXPECT_EQ(GizmoPushblock_IsTargetComplete(nullptr, 0), -1);
    GizmoPushblock block;
    EXPECT_EQ(GizmoPushblock_IsTargetComplete(&block, 0), 0);
    block.targetsDone = 0x20;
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
    block.flags = 0;
    EXPECT_EQ(GizmoPushblock_SetPusher(&block, &ch), 0);
    EXPECT_EQ(block.pusher, nullptr);
    EXPECT_EQ(CharSight.mainAlertTime, 0.0f);
    block.flags = kGizmoActive;
    EXPECT_EQ(GizmoPushblock_SetPusher(&block, &ch), 1);
    EXPECT_EQ(block.pusher, &ch);
    EXPECT_NE(block.settings & kPushSettingPushed, 0u);
    // The main alert (not the extra one) points at the pusher's centre.
    EXPECT_EQ(CharSight.mainAlert, &ch);
    EXPECT_FLOAT_EQ(CharSight.mainAlertPoint.z, 3.0f);
    EXPECT_GT(CharSight.mainAlertTime, 0.0f);
    EXPECT_EQ(CharSight.extraAlert, nullptr);
}

TEST_F(ShoveTest, TheManagerIsTheGizmoSetsOneForTheKind) {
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
