/*
 * Checks text tables held in numbered slots, of which one is current. A text id carries the slot
 * in its top byte and the entry index in the low 24 bits. The fixture owns the entries and strings
 * in its vectors and the tables only point at them, so clearing a table leaves the data alone. The
 * settings are shared by the whole process, which is why TearDown resets them after each test.
 */
#include "davade/qocore/qotexttable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TextTableTest : ::testing::Test {
    void TearDown() override { QoTextResetForTests(); }

    // Fills table `slot` with `count` entries whose texts are "t<slot>.<i>".
    void Fill(int32_t slot, int32_t count) {
        auto& e = entries[size_t(slot)];
        auto& t = texts[size_t(slot)];
        t.clear();
        for (int32_t i = 0; i < count; ++i)
            t.push_back("t" + std::to_string(slot) + "." + std::to_string(i));
        e.assign(size_t(count), QoTextEntry{});
        // Pointers are taken only once all strings are in place: a growing vector moves its
        // strings, and a short one may keep its characters inside the object, so an earlier
        // c_str() could dangle.
        for (int32_t i = 0; i < count; ++i)
            e[size_t(i)].text = t[size_t(i)].c_str();
        QoTextSelectTable(slot);
        QoTextTable* table = QoTextGetTable(slot);
        table->entries = e.data();
        table->count = count;
        table->reserved = count + 1;
        // One bucket is made non-null so that the clear test has something to see emptied. This
        // needs a count of at least 1.
        table->buckets[7] = &e[0];
    }
    static std::string Text(uint32_t id) {
        const void* t = QoTextGetById(id);
        return t ? static_cast<const char*>(t) : "<null>";
    }

    std::vector<QoTextEntry> entries[kQoTextTableCount];
    std::vector<std::string> texts[kQoTextTableCount];
};

TEST_F(TextTableTest, SettingsAndTheirStartValues) {
    EXPECT_EQ(QoTextGetWide(), 1);
    QoTextSetWide(0);
    EXPECT_EQ(QoTextGetWide(), 0);
    EXPECT_EQ(QoTextGetCurrentSlot(), 0);
    QoTextSelectTable(3);
    EXPECT_EQ(QoTextGetCurrentSlot(), 3);
    // A slot outside 0 to 3 is ignored and the current one stays.
    for (int32_t ignored : {4, 7, -1})
        QoTextSelectTable(ignored);
    EXPECT_EQ(QoTextGetCurrentSlot(), 3);
    EXPECT_EQ(QoTextGetTable(4), nullptr);

    EXPECT_EQ(QoTextGetPlatform(), nullptr);
    QoTextSetPlatform("PC");
    EXPECT_STREQ(QoTextGetPlatform(), "PC");
    const char* group = "Menu";
    // Compares addresses: the group is kept as the caller's pointer.
    EXPECT_EQ(QoTextSetGroup(group), group);
    EXPECT_EQ(QoTextGetGroup(), group);
    QoTextSetGroup(nullptr);
    EXPECT_EQ(QoTextGetGroup(), nullptr);
}

TEST_F(TextTableTest, GetByIdNamesTableAndEntry) {
    Fill(0, 8);
    Fill(2, 6);
    // 0x02000005 is slot 2, entry 5, the last of six, so 0x02000006 is one too far. Slot 1 was
    // never filled, and 0x04000000 names a slot that does not exist.
    const struct {
        uint32_t id;
        const char* text;
    } cases[] = {
        {5, "t0.5"},
        {0, "t0.0"},
        {0x02000005, "t2.5"},
        {0x00FFFFFF, "<null>"},
        {0x01000000, "<null>"},
        {0x02000006, "<null>"},
        {0x04000000, "<null>"},
        {0xFF000001, "<null>"},
        {0xFFFFFFFF, "<null>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.id), c.text) << std::hex << c.id;
}

TEST_F(TextTableTest, ClearEmptiesOnlyTheCurrentSlot) {
    Fill(1, 3);
    Fill(2, 3);
    // Fill left slot 2 current, so slot 1 has to be selected again before the clear.
    QoTextSelectTable(1);
    QoTextClearTable();
    const QoTextTable* t = QoTextGetTable(1);
    EXPECT_EQ(t->entries, nullptr);
    EXPECT_EQ(t->count, 0);
    EXPECT_EQ(t->reserved, 0);
    for (const QoTextEntry* b : t->buckets)
        EXPECT_EQ(b, nullptr);
    EXPECT_EQ(Text(0x01000000), "<null>");
    EXPECT_EQ(Text(0x02000000), "t2.0");
    // The entries themselves are untouched: nothing is freed.
    EXPECT_STREQ(static_cast<const char*>(entries[1][0].text), "t1.0");
}

}  // namespace

namespace {

// Labels equal without regard to case (the Latin-1 fold) share a chain.
TEST(TextTableBucket, IgnoresCaseAndStaysInRange) {
    EXPECT_EQ(QoTextBucket("gen_yes"), QoTextBucket("GEN_YES"));
    EXPECT_EQ(QoTextBucket("caf\xE9"), QoTextBucket("CAF\xC9"));
    for (const char* label :
         {"", "a", "PC_GAMESAVING", "\xFF\xFE\x80", static_cast<const char*>(nullptr)}) {
        const int32_t b = QoTextBucket(label);
        EXPECT_GE(b, 0);
        EXPECT_LT(b, kQoTextBucketCount);
    }
}

}  // namespace
