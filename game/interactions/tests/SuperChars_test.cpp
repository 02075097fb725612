// The super-character folder, the slot and attachment tables, the cleared
// record and the loaded types of a kind.
#include "game/interactions/SuperChars.h"

#include "davade/qo3d/qoscene.h"
#include "game/characters/tests/spawnkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Covers how character types obtain, share and give up extra scenes such as hats, and how
// attachments are placed in a draw list by id. A type's record holds a name, scene and ownership
// value per slot; SuperChars_LoadSlot can fill a slot from another record owning the same name,
// and SuperChars_FreeType empties it again. An owner's value counts its sharers, while a sharer's
// value encodes the owner's type. This state outlives a single test, so the fixtures reset it.
// CharList_CollectOfKind, which picks loaded types by their flag bits, is checked separately.
class SuperCharsTest : public ::testing::Test {
protected:
    void TearDown() override { SuperCharsResetForTests(); }
};

TEST_F(SuperCharsTest, TheFolderTakesOnlyPathsShorterThan64) {
    EXPECT_STREQ(SuperChars_GetFolder(), "chars\\super_characters");
    // A path that is too long is refused whole, not cut short, and the earlier folder stays. 63
    // characters plus the terminator make 64, the longest that fits.
    SuperChars_SetFolder(std::string(64, 'x').c_str());
    SuperChars_SetFolder(nullptr);
    EXPECT_STREQ(SuperChars_GetFolder(), "chars\\super_characters");
    SuperChars_SetFolder(std::string(63, 'y').c_str());
    EXPECT_EQ(std::string(SuperChars_GetFolder()), std::string(63, 'y'));
}

TEST_F(SuperCharsTest, TheTablesMapNamesToAttachmentIds) {
    EXPECT_STREQ(SuperChars_SlotName(0), "hat");
    EXPECT_STREQ(SuperChars_SlotName(2), "heads");
    EXPECT_EQ(SuperChars_SlotName(3), nullptr);
    EXPECT_EQ(SuperChars_SlotName(-1), nullptr);
    // The index is not the id, and a name may not settle the id either: "glasses" stands at 11 and
    // 12 with ids 12 and 13. Outside the table the answers are null and -1.
    const struct {
        int32_t index;
        const char* name;
        int32_t id;
    } cases[] = {{0, "hat", 8},      {2, "heads", 4},     {3, "cape", 10},
                 {6, "body", 1},     {11, "glasses", 12}, {12, "glasses", 13},
                 {14, "skirts", 15}, {15, nullptr, -1},   {-1, nullptr, -1}};
    for (const auto& k : cases) {
        if (k.name)
            EXPECT_STREQ(SuperChars_AttachName(k.index), k.name) << k.index;
        else
            EXPECT_EQ(SuperChars_AttachName(k.index), nullptr) << k.index;
        EXPECT_EQ(SuperChars_AttachId(k.index), k.id) << k.index;
    }
    // Every attachment id is a distinct entry of the 16-entry draw list.
    bool seen[kSuperCharDrawList] = {};
    for (int32_t i = 0; i < kSuperCharAttachNames; ++i) {
        const int32_t id = SuperChars_AttachId(i);
        // This must stop the test on a bad id, because the id indexes seen next.
        ASSERT_TRUE(id >= 0 && id < kSuperCharDrawList) << i;
        EXPECT_FALSE(seen[id]) << i;
        seen[id] = true;
    }
}

TEST_F(SuperCharsTest, AClearedRecordHasNoSlotsAndMasksOfMinusOne) {
    SuperCharRecord r;
    // The nonzero fill shows that clearing writes these fields itself; zeroed memory would hide a
    // name or scene it skipped.
    std::memset(&r, 0x5A, sizeof r);
    SuperChars_ClearRecord(&r);
    for (int32_t s = 0; s < kSuperCharSlots; ++s) {
        EXPECT_STREQ(r.names[s], "") << s;
        EXPECT_EQ(r.scenes[s], nullptr) << s;
        EXPECT_EQ(r.masks[s], -1) << s;
        EXPECT_EQ(r.ownership[s], kSuperCharNone) << s;
    }
    EXPECT_EQ(r.spare, -1);
    SuperChars_ClearRecord(nullptr);
}

}  // namespace

namespace {

TEST(CharListCollectTest, LoadedTypesWithEveryBitOfTheKind) {
    SpawnKit kit(1);
    // With mask 0x30, type 1 matches exactly and type 6 (0x31) matches despite its extra bit. Type
    // 4 (0x10) lacks 0x20, and type 9 has the bits but is unloaded.
    kit.types[1].kindFlags = 0x30;
    kit.types[4].kindFlags = 0x10;
    kit.types[6].kindFlags = 0x31;
    kit.types[9].kindFlags = 0x30;
    kit.Unload(9);
    int16_t out[8] = {};
    int32_t count = -1;
    EXPECT_EQ(CharList_CollectOfKind(0x30, out, &count, 8), 2);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 6);
    // Types 1, 4 and 6 all carry 0x10, so the limit of 2 is what stops the search. The count
    // pointer may be null.
    EXPECT_EQ(CharList_CollectOfKind(0x10, out, nullptr, 2), 2) << "at most max";
    // A mask of 0 selects nothing, although a plain test for all wanted bits would let every type
    // through. The count is still written.
    EXPECT_EQ(CharList_CollectOfKind(0, out, &count, 8), 0);
    EXPECT_EQ(count, 0);
}

}  // namespace

namespace {

class SuperCharSlotsTest : public ::testing::Test {
protected:
    void SetUp() override { SuperCharsResetForTests(); }
    void TearDown() override { SuperCharsResetForTests(); }
    // Type `type` owns a hat scene of that name (a scene record not loaded
    // from a file, which freeing leaves alone).
    void Own(int32_t type, const char* name) {
        SuperCharRecord* r = SuperChars_Record(type);
        std::strcpy(r->names[0], name);
        r->scenes[0] = &scene;
        r->ownership[0] = kSuperCharOwned;
    }
    QoScene scene{};
};

TEST_F(SuperCharSlotsTest, TypesNamingTheSameHatShareTheOwnersScene) {
    Own(3, "tophat");
    SuperCharRecord* sharer = SuperChars_Record(5);
    std::strcpy(sharer->names[0], "tophat");
    // Sharing needs no arena, so a null cursor is enough here.
    ASSERT_TRUE(SuperChars_LoadSlot(0, sharer, nullptr, 0));
    EXPECT_EQ(sharer->scenes[0], &scene);
    // The owner can be read back from the value: kSuperCharShared plus type 3. The owner's own
    // value rises by one for this sharer.
    EXPECT_EQ(sharer->ownership[0], kSuperCharShared + 3);
    EXPECT_EQ(SuperChars_Record(3)->ownership[0], kSuperCharOwned + 1);
    EXPECT_EQ(SuperChars_LoadCount, 0) << "nothing loaded";
    EXPECT_TRUE(SuperChars_LoadSlot(0, sharer, nullptr, 0)) << "already loaded";
    // A repeated load must not count the sharer twice, or freeing it once would leave the owner's
    // count too high.
    EXPECT_EQ(SuperChars_Record(3)->ownership[0], kSuperCharOwned + 1);

    // Freeing the sharer keeps the scene; freeing the owner takes it from
    // the sharers too.
    SuperChars_FreeType(5);
    EXPECT_EQ(sharer->scenes[0], nullptr);
    EXPECT_EQ(SuperChars_Record(3)->scenes[0], &scene);
    EXPECT_EQ(SuperChars_Record(3)->ownership[0], kSuperCharOwned);
    // Share again, so that freeing the owner has a sharer to clear.
    ASSERT_TRUE(SuperChars_LoadSlot(0, sharer, nullptr, 0));
    SuperChars_FreeType(3);
    EXPECT_EQ(SuperChars_Record(3)->scenes[0], nullptr);
    EXPECT_EQ(sharer->scenes[0], nullptr);
    EXPECT_EQ(sharer->ownership[0], kSuperCharNone);
}

TEST_F(SuperCharSlotsTest, AMissingNameOrSceneLeavesTheSlotEmpty) {
    Own(3, "tophat");
    SuperCharRecord* r = SuperChars_Record(4);
    EXPECT_FALSE(SuperChars_LoadSlot(0, r, nullptr, 0)) << "no name";
    // The same name as type 3's hat, but in slot 1; the search for an owner compares within one
    // slot only.
    std::strcpy(r->names[1], "tophat");
    std::vector<uint8_t> arena(256);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
    const uintptr_t start = cursor;
    EXPECT_FALSE(SuperChars_LoadSlot(1, r, &cursor, cursor + arena.size()))
        << "another slot's hat is not shared, and no scene file exists";
    EXPECT_EQ(r->scenes[1], nullptr);
    EXPECT_EQ(r->ownership[1], kSuperCharNone);
    // A failed load leaves the cursor where it was, so no arena space is used up.
    EXPECT_EQ(cursor, start);
    // Slot 3 is one past the last slot, just as kSuperCharTypes is one past the last type.
    EXPECT_FALSE(SuperChars_LoadSlot(3, r, &cursor, cursor + arena.size()));
    EXPECT_EQ(SuperChars_Record(kSuperCharTypes), nullptr);
    EXPECT_EQ(SuperChars_Record(-1), nullptr);
}

}  // namespace

namespace {

// Globals, so that the hook lambda can record its calls without capturing anything.
void* g_drawList[kSuperCharDrawList];
int g_drawListCalls = 0;

TEST(SuperCharDrawListTest, AttachmentsGoToTheirIdsAndAnEmptyRecordHandsNothing) {
    SuperChars_DrawListHook = [](void* const* list) {
        ++g_drawListCalls;
        // Copies the entries, so the checks do not depend on how long the passed list lives.
        std::memcpy(g_drawList, list, sizeof g_drawList);
    };
    int hat = 0, skirt = 0;
    void* attachments[kSuperCharAttachNames] = {};
    SuperChars_SetDrawList(attachments);
    EXPECT_EQ(g_drawListCalls, 0) << "none set";
    // Indices 0 and 14 must arrive at entries 8 and 15, the ids from the attachment table.
    attachments[0] = &hat;
    attachments[14] = &skirt;
    SuperChars_SetDrawList(attachments);
    EXPECT_EQ(g_drawListCalls, 1);
    EXPECT_EQ(g_drawList[8], &hat);
    EXPECT_EQ(g_drawList[15], &skirt);
    EXPECT_EQ(g_drawList[0], nullptr);
    // Unlike setting an empty attachment list, clearing does call the hook, with the earlier
    // entries back at null.
    SuperChars_ClearDrawList();
    EXPECT_EQ(g_drawListCalls, 2);
    EXPECT_EQ(g_drawList[8], nullptr);
    // The hook is global and would otherwise stay installed for later tests.
    SuperChars_DrawListHook = nullptr;
    EXPECT_EQ(SuperChars_Draw(3, nullptr, 7, nullptr), 0);
}

}  // namespace
