// The text layer's play-start reset: the short form resets the value and
// the marks and keeps the records; the long form clears the records too.
#include "davade/qofile/qotextplaystart.h"

#include <gtest/gtest.h>

namespace {

class TextPlayStartTest : public ::testing::Test {
protected:
    void SetUp() override { TextPlayStartResetForTests(); }
    void TearDown() override { TextPlayStartResetForTests(); }
};

TEST_F(TextPlayStartTest, TheShortFormKeepsTheRecordsAndTheLongFormClearsThem) {
    struct Case {
        int32_t shortForm;
        int32_t recordWord;  // the last record's last word after the reset
    };
    for (const Case& c : {Case{1, 7}, Case{2, 7}, Case{0, 0}}) {
        TextPlayStart& s = Text_PlayStart;
        s.value = 5;
        s.marks[0] = 1;
        s.marks[2] = 9;
        s.records[0][0] = 3;
        s.records[kTextPlayStartRecords - 1][kTextPlayStartRecordWords - 1] = 7;
        Text_ResetPlayStart(c.shortForm);
        EXPECT_EQ(s.value, 0) << c.shortForm;
        for (int32_t mark : s.marks)
            EXPECT_EQ(mark, -1) << c.shortForm;
        EXPECT_EQ(s.records[kTextPlayStartRecords - 1][kTextPlayStartRecordWords - 1], c.recordWord)
            << c.shortForm;
        EXPECT_EQ(s.records[0][0], c.shortForm ? 3 : 0) << c.shortForm;
    }
}

}  // namespace
