#include "davade/qocore/qonamelookup.h"
#include "davade/qocore/qostrhash.h"
#include "davade/qosound/qosoundrepeatmodes.h"

#include <gtest/gtest.h>

namespace {

TEST(QoNameTable, FindsByNameWithoutCaseAndByValue) {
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
    QoNameTableEntry table[3];
    QoNameTableFill(table, rows, 2, -1);
    ASSERT_EQ(table[0].hash, table[1].hash);
    EXPECT_EQ(QoNameTableFind(table, "AB"), 8);
    EXPECT_EQ(table[2].value, -1);
    EXPECT_EQ(table[2].hash, 0);
}

}  // namespace
