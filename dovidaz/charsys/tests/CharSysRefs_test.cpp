/*
 * Reads and writes single fields of character system records through reference objects, many of
 * them told which field to use by a numeric code. GetValue and SetValue take the record, a buffer
 * and its size, and return zero when they refuse. The fixture carves a pool out of one malloc
 * block and hands it to the module before a test body runs, as the names kept in records are
 * copied strings. The cases go from flag bits and packed masks to names put together on reading
 * and a name that can be replaced or cleared.
 */
#include "dovidaz/charsys/CharSysRefs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "davade/pc/qoreport.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharAttachment.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharMaterialMapping.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysSettings.h"

namespace {

class CharSysRefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QoSetWarningHook([](const char*) {});
        region = std::malloc(kRegion);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region);
        ASSERT_TRUE(pool.CarveRegion(&cursor, nullptr, kRegion - 16));
        CharSysModuleResetForTests();
        CharSys_SetMemory(&pool);
    }
    // Both resets run before the destructor frees the region, so the module lets go of the pool
    // while its memory still exists.
    void TearDown() override {
        CharSysSettingsResetForTests();
        CharSysModuleResetForTests();
        QoSetWarningHook(nullptr);
    }
    ~CharSysRefsTest() override { std::free(region); }

    template <class Ref>
    static std::string Text(Ref& ref, void* object, int32_t size = 256) {
        char out[256] = "unchanged";
        return ref.GetValue(object, 0, out, size) > 0 ? std::string(out) : std::string("<none>");
    }

    static constexpr size_t kRegion = 0x10000;
    void* region = nullptr;
    MemoryManager pool;
};

// The codes have their top bit set and do not fit a positive int32_t. The cast keeps the bits:
// 0x80000001 becomes -2147483647.
int32_t CharSysRefsTest_code(uint32_t code) { return int32_t(code); }

TEST_F(CharSysRefsTest, EntryFlagsReadAsOneByteAndSetFromBitZero) {
    struct Row {
        uint32_t code;
        uint8_t flag;
    };
    // Codes 1 to 5 take bits 2 to 6 in order, but code 6 goes back to bit 0, so the bit cannot be
    // worked out from the code by one shift.
    const Row rows[] = {
        {0x80000001u, 0x04}, {0x80000002u, 0x08}, {0x80000003u, 0x10},
        {0x80000004u, 0x20}, {0x80000005u, 0x40}, {0x80000006u, 0x01},
    };
    for (const Row& row : rows) {
        CharAnimEntryRef ref("Char", "Flag", CharSysRefsTest_code(row.code), 0, 0);
        CharAnimEntry entry;
        // The flag under test starts clear while others are set, so a write that disturbs its
        // neighbours is seen. The start value is 0x8A, or 0x82 for the row whose own flag is 0x08.
        entry.flags = uint8_t(0x82 | (row.flag == 0x08 ? 0 : 0x08));
        const uint8_t others = entry.flags;
        uint8_t value = 1;
        EXPECT_EQ(ref.SetValue(&entry, 0, &value, 1), 1);
        EXPECT_EQ(entry.flags, others | row.flag) << std::hex << row.code;
        uint8_t read = 0;
        EXPECT_EQ(ref.GetValue(&entry, 0, &read, 1), 1);
        // A set flag reads as 0xFF although 1 was written. Only bit 0 of the written byte counts,
        // which is why 0xFE clears the flag below.
        EXPECT_EQ(read, 0xFF);
        value = 0xFE;  // bit 0 clear
        EXPECT_EQ(ref.SetValue(&entry, 0, &value, 1), 1);
        EXPECT_EQ(entry.flags, others);
        EXPECT_EQ(ref.GetValue(&entry, 0, &read, 1), 1);
        EXPECT_EQ(read, 0);
        EXPECT_EQ(ref.GetValue(&entry, 0, &read, 0), 0);  // no room
        EXPECT_EQ(ref.SetValue(&entry, 0, nullptr, 1), 0);
        EXPECT_EQ(ref.GetValue(nullptr, 0, &read, 1), 0);
    }
    CharAnimEntry entry;
    EXPECT_EQ(entry.flags, kCharAnimEntryCycle);  // a new entry cycles
}

TEST_F(CharSysRefsTest, PackedMasksAreWrittenFromFlagListsAndNotRead) {
    CharAnimEntry entry;
    const uint16_t twelve = 0x0C, wide = 0xFFFF;
    CharAnimEntryRef all("Short", "Anim Files Packed", CharSysRefsTest_code(0x80000007u), 0,
                         0x30800000u);
    // The two lowest bits of the flag list are dropped and seven bits are kept: 0x0C becomes 0x03,
    // and 0xFFFF becomes 0x7F.
    EXPECT_EQ(all.SetValue(&entry, 0, &twelve, 2), 2);
    EXPECT_EQ(entry.packedMask, 0x03);
    EXPECT_EQ(all.SetValue(&entry, 0, &wide, 2), 2);
    EXPECT_EQ(entry.packedMask, 0x7F);
    EXPECT_EQ(all.SetValue(&entry, 0, &twelve, 1), 0);  // a short needs two bytes
    // The nines show that a refused read leaves the caller's buffer alone.
    uint8_t read[2] = {9, 9};
    EXPECT_EQ(all.GetValue(&entry, 0, read, 2), 0);
    EXPECT_EQ(read[0], 9);
    // Codes 0x80000008 to 0x8000000B reach packedMasks[0] to [3]. The value shifts with the index,
    // and the code after the last one is refused below.
    for (uint32_t i = 0; i < 4; ++i) {
        CharAnimEntryRef one("Short", "Packed", CharSysRefsTest_code(0x80000008u + i), 0,
                             0x30800000u);
        const uint16_t value = uint16_t(0x104 << i);
        EXPECT_EQ(one.SetValue(&entry, 0, &value, 2), 2);
        EXPECT_EQ(entry.packedMasks[i], CharSysPackedMaskOf(value));
    }
    EXPECT_EQ(entry.flags, kCharAnimEntryCycle);
    CharAnimEntryRef beyond("Short", "Beyond", CharSysRefsTest_code(0x8000000Cu), 0, 0);
    EXPECT_EQ(beyond.SetValue(&entry, 0, &twelve, 2), 0);

    // An attachment's animation has the same masks under other codes: 1 for the whole mask, 2 to 5
    // for the four single ones, 6 being past the end. Two bytes are written here as well, though
    // the type name says Int.
    CharAttachmentAnim anim;
    CharAttachmentAnimRef animAll("Int", "Anim Files Packed", CharSysRefsTest_code(0x80000001u), 0,
                                  0x30800000u);
    EXPECT_EQ(animAll.SetValue(&anim, 0, &twelve, 2), 2);
    EXPECT_EQ(anim.packedMask, 0x03);
    EXPECT_EQ(animAll.GetValue(&anim, 0, read, 2), 0);
    for (uint32_t i = 0; i < 4; ++i) {
        CharAttachmentAnimRef one("Int", "Packed", CharSysRefsTest_code(0x80000002u + i), 0,
                                  0x30800000u);
        // The values 4, 8, 12 and 16 pack to 1, 2, 3 and 4, so each slot must hold its own number.
        const uint16_t value = uint16_t(4 * (i + 1));
        EXPECT_EQ(one.SetValue(&anim, 0, &value, 2), 2);
        EXPECT_EQ(anim.packedMasks[i], i + 1);
    }
    CharAttachmentAnimRef outside("Int", "Outside", CharSysRefsTest_code(0x80000006u), 0, 0);
    EXPECT_EQ(outside.SetValue(&anim, 0, &twelve, 2), 0);
}

TEST_F(CharSysRefsTest, EntryNamesShowActionAndSubAction) {
    struct Row {
        const char* action;
        const char* subAction;
        const char* shown;
    };
    // The sub-action is left out when it repeats the action in another case, as "WALK" does for
    // "Walk". Null and empty strings count alike as missing.
    const Row rows[] = {
        {"Walk", "walk_fast", "Walk (walk_fast)"},
        {"Walk", "WALK", "Walk"},
        {"Walk", nullptr, "Walk"},
        {nullptr, "walk_fast", "(walk_fast)"},
        {nullptr, nullptr, ""},
        {"", "walk_fast", "(walk_fast)"},
        {"Walk", "", "Walk"},
    };
    CharAnimEntryNameRef ref("String", "AnimEntry Name", 0, 64, 0x30800002u);
    for (const Row& row : rows) {
        CharAnimEntry entry;
        entry.action = CharSysStrDup(row.action);
        entry.subAction = CharSysStrDup(row.subAction);
        EXPECT_EQ(Text(ref, &entry), row.shown);
    }
    CharAnimEntry entry;
    entry.action = CharSysStrDup("Walk");
    EXPECT_EQ(Text(ref, &entry, 4), "<none>");  // "Walk" and its zero need 5 bytes
    EXPECT_EQ(Text(ref, &entry, 5), "Walk");
    EXPECT_EQ(ref.SetValue(&entry, 0, "Run", 4), 0);  // computed: not written
}

TEST_F(CharSysRefsTest, MappingAndAttachmentNamesAreComputed) {
    const char* const slots[] = {"None", "Body", "Arms"};
    CharSysSettings settings{};
    settings.materialSlotNames = slots;
    settings.materialSlotCount = 3;
    CharSys_InstallSettings(settings);
    CharMaterialMappingNameRef mapping("String", "Material Mapping Name", 0, 64, 0x30800002u);
    CharMaterialMapping m;
    // With three names installed, slot 2 is the last that has one. Slots 3 and -1 lie just outside
    // and show the bare number without brackets.
    m.materialSlot = 2;
    EXPECT_EQ(Text(mapping, &m), "Arms (2)");
    m.materialSlot = 3;
    EXPECT_EQ(Text(mapping, &m), "3");
    m.materialSlot = -1;
    EXPECT_EQ(Text(mapping, &m), "-1");

    CharAttachmentNameRef attachment("String", "Attachment Name", 0, 64, 0x30800002u);
    CharAttachment a;
    a.locator = 5;
    EXPECT_EQ(Text(attachment, &a), "(5)");
    a.name = CharSysStrDup("Sword");
    EXPECT_EQ(Text(attachment, &a), "Sword (5)");
    EXPECT_EQ(Text(attachment, nullptr), "<none>");
}

TEST_F(CharSysRefsTest, AnAnimSetReferenceShowsItsPendingNameUntilItsSetLoads) {
    CharAnimSetRefEdRef nameRef("String", "Name", CharSysRefsTest_code(0x80000001u), 64,
                                0x60800002u);
    CharAnimSetRefEdRef setRef("Int", "Animation Set", CharSysRefsTest_code(0x80000002u), 0,
                               0x50000000u);
    CharAnimSetRef ref;
    // With neither a set nor a pending name the read still succeeds and gives an empty string.
    EXPECT_EQ(Text(nameRef, &ref), "");
    // The size of 13 counts the ending zero after 12 letters. Success returns 1 here, not the
    // number of bytes.
    EXPECT_EQ(nameRef.SetValue(&ref, 0, "hero_default", 13), 1);
    EXPECT_STREQ(ref.pendingName, "hero_default");
    EXPECT_EQ(Text(nameRef, &ref), "hero_default");
    // The source is the very string being replaced. Freeing the old name before reading the new
    // one would lose it.
    EXPECT_EQ(nameRef.SetValue(&ref, 0, ref.pendingName, 13), 1);  // its own name
    EXPECT_EQ(Text(nameRef, &ref), "hero_default");
    // The first four bytes hold no ending zero, so the write is refused and the earlier name
    // stays.
    EXPECT_EQ(nameRef.SetValue(&ref, 0, "unterminated", 4), 0);
    EXPECT_EQ(Text(nameRef, &ref), "hero_default");
    EXPECT_EQ(setRef.GetFieldPtr(&ref), nullptr);  // no set is held
    EXPECT_EQ(nameRef.GetFieldPtr(&ref), nullptr);
    EXPECT_EQ(setRef.SetValue(&ref, 0, "other", 6), 0);  // not writable
    EXPECT_EQ(Text(setRef, &ref), "<none>");
    // Null with size 0 is a valid write that clears the name, unlike the null source that the flag
    // references refuse.
    EXPECT_EQ(nameRef.SetValue(&ref, 0, nullptr, 0), 1);
    EXPECT_EQ(ref.pendingName, nullptr);
}

}  // namespace
