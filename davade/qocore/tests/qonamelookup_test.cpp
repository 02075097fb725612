/*
 * Checks two kinds of tables that map names to numbers without regard to case. QoNameTable entries
 * carry a hash that has to be filled in before a lookup, and an equal hash still needs an equal
 * name; QoNameValue entries have no hash. Both end at a null name, but a miss gives -1 in the
 * first kind and 0 in the second.
 */
#include "davade/qocore/qonamelookup.h"
#include "davade/qocore/qostrhash.h"
#include "davade/qosound/qosoundrepeatmodes.h"

#include <gtest/gtest.h>

namespace {

TEST(QoNameTable, FindsByNameWithoutCaseAndByValue) {
    // Has to run before the table is read, since lookups depend on the hashes.
    QoSoundRepeatModesInit();
    const QoNameTableEntry* t = QoSoundRepeatModeTable;
    EXPECT_EQ(t[3].hash, QoStrHash("PINGPONG"));
    EXPECT_EQ(t[kQoSoundRepeatModes].name, nullptr);
    EXPECT_EQ(t[kQoSoundRepeatModes].value, 0);

    struct Case {
        const char* word;
        int32_t value;
    };
    const Case cases[] = {{"NOREPEAT", 0}, {"SomeRepeat", 1}, {"linear", 2}, {"pingpong", 3},
                          {"PING", -1},    {"", -1},          {nullptr, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(QoNameTableFind(t, c.word), c.value) << (c.word ? c.word : "(null)");

    EXPECT_STREQ(QoNameTableName(t, 1), "SOMEREPEAT");
    EXPECT_EQ(QoNameTableName(t, 4), nullptr);
    EXPECT_EQ(QoNameTableFind(nullptr, "LINEAR"), -1);
    EXPECT_EQ(QoNameTableName(nullptr, 0), nullptr);
}

TEST(QoNameTable, AnEqualHashWithAnotherNameIsSkipped) {
    // Trailing spaces inside one size class keep the hash: "AB" and "AB  "
    // share it, but only the name equal without case matches.
    const QoNameTableRow rows[] = {{7, "AB  "}, {8, "ab"}};
    // Two rows and the end entry, whose value is the last argument of the fill, -1.
    QoNameTableEntry table[3];
    QoNameTableFill(table, rows, 2, -1);
    ASSERT_EQ(table[0].hash, table[1].hash);
    // Row 0 has the right hash but another name, so the search must go on to row 1 and return 8,
    // not 7.
    EXPECT_EQ(QoNameTableFind(table, "AB"), 8);
    EXPECT_EQ(table[2].value, -1);
    EXPECT_EQ(table[2].hash, 0);
}

TEST(QoNameTable, OneEntryTakesItsNameValueAndHash) {
    // The old values would show through if a field were left unwritten.
    QoNameTableEntry e{-5, -5, "stale"};
    NameTableEntryInit(&e, "Neck", 9);
    EXPECT_EQ(e.hash, QoStrHash("NECK"));
    EXPECT_EQ(e.value, 9);
    EXPECT_STREQ(e.name, "Neck");
    NameTableEntryInit(&e, nullptr, 4);  // the end entry: no hash
    EXPECT_EQ(e.hash, 0);
    EXPECT_EQ(e.value, 4);
    EXPECT_EQ(e.name, nullptr);
    NameTableEntryInit(nullptr, "Neck", 1);  // nothing to fill
}

TEST(QoNameValue, FindsTheFirstNameWithoutCase) {
    // The empty name is an ordinary entry; the null name ends the table, and its 99 is not
    // returned. "Red" comes before "red", so 3 is not found either. A miss gives 0, which looks
    // the same as an entry whose value is 0.
    const QoNameValue table[] = {{"Red", 1}, {"GREEN", 2}, {"red", 3}, {"", 4}, {nullptr, 99}};
    struct Case {
        const char* name;
        int32_t value;
    };
    const Case cases[] = {{"RED", 1},  {"green", 2}, {"", 4},
                          {"blue", 0}, {"Gree", 0},  {nullptr, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(NameValueFind(table, c.name), c.value) << (c.name ? c.name : "(null)");
    EXPECT_EQ(NameValueFind(nullptr, "Red"), 0);
    const QoNameValue empty[] = {{nullptr, 7}};
    EXPECT_EQ(NameValueFind(empty, "Red"), 0);
}

}  // namespace
