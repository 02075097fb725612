// The state record query: the row's hook answers; every refusal leaves the
// record zeroed, whatever the hook wrote.
#include "game/characters/CharStateRecordSeams.h"

#include "game/characters/gameobject.h"

#include <gtest/gtest.h>

namespace {

// Adds to the weight instead of assigning it, so a record that reached the hook still holding the
// caller's 9.0 would come out as 9.5 and not the expected 0.5.
bool Answers(const GameObject*, CharStateRecord* out) {
    out->weight += 0.5f;  // the hook is handed a zeroed record
    out->phase = 3;
    return true;
}

// Fills both fields before refusing, so the zeros the test expects can only come from the query
// clearing the record after the hook has run.
bool WritesAndRefuses(const GameObject*, CharStateRecord* out) {
    out->weight = 2.0f;
    out->phase = 7;
    return false;
}

TEST(CharStateRecordSeamsTest, OnlyAHookThatAnswersGivesARecord) {
    CharState_RecordQueries[1] = Answers;
    CharState_RecordQueries[2] = WritesAndRefuses;
    const struct {
        const char* what;
        int32_t state;
        bool known;
        float weight;
    } cases[] = {
        {"a hook that answers", 1, true, 0.5f},
        {"a hook that writes and refuses", 2, false, 0.0f},
        {"no hook", 3, false, 0.0f},
        {"below the rows", -1, false, 0.0f},
        {"past the rows", kCharStateRecordRows, false, 0.0f},
    };
    GameObject c{};
    for (const auto& k : cases) {
        c.ctx.contextId = k.state;
        CharStateRecord r;
        // Both fields start at 9, a value no case expects, so a query that returned without
        // touching the record would fail here.
        r.weight = 9.0f;
        r.phase = 9;
        EXPECT_EQ(CharState_Record(&c, &r), k.known) << k.what;
        EXPECT_EQ(r.weight, k.weight) << k.what;
        EXPECT_EQ(r.phase, k.known ? 3 : 0) << k.what;
    }
    CharStateRecord r;
    r.phase = 9;
    EXPECT_FALSE(CharState_Record(nullptr, &r));
    EXPECT_EQ(r.phase, 0);
    EXPECT_FALSE(CharState_Record(&c, nullptr));
    // The hooks sit in a global table, so rows 1 and 2 would otherwise stay filled for whatever
    // test runs next.
    CharStateRecordSeamsResetForTests();
}

}  // namespace
