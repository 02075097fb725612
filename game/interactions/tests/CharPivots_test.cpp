// The pivot list read from text into an arena, its bound, and the turn about
// a pivot on characters built in code.
#include "game/interactions/CharPivots.h"

#include "davade/qofile/qofpar.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charmodel_fixture.h"
#include "game/flow/gameflow.h"
#include "game/levels/CharLists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace char_pivots_test {
namespace {

// Indexes into the fixture's anim name table, and so the values an entry's action holds once its
// word has been looked up.
enum : int16_t { kWalk = 0, kRun = 3, kSkid = 7 };

// Gives the reader two character types and three anim names to resolve words against, and a plain
// byte buffer in place of level memory.
class CharPivotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const char* const kNames[] = {"Wren", "Bramble"};
        for (int32_t i = 0; i < 2; ++i) {
            types[i].fileName = kNames[i];
            types[i].gameData = &data[i];
            // 255 in each byte leaves the type without pivot locators of its own, so the list read
            // from text decides. The test of the definition's locators overwrites the first two.
            std::memset(data[i].pivotLocators, 255, sizeof data[i].pivotLocators);
        }
        CharList_Set(types, 2);
        // The table spans all anim ids and is null where no name is set here, so looking up a word
        // such as "cartwheel" has to cope with null names.
        animNames.assign(kCharAnimIdCount, nullptr);
        animNames[kWalk] = "walk";
        animNames[kRun] = "run";
        animNames[kSkid] = "skid";
        CharAnimNames_Set(animNames.data(), nullptr);
        arena.assign(1024, 0);
        savedFrameTime = GameFrameTime;
        // A frame of 0.1 s makes each velocity change ten times the offset it covers: 1 m becomes
        // 10 m/s.
        GameFrameTime = 0.1f;
    }
    void TearDown() override {
        GameFrameTime = savedFrameTime;
        CharPivotsResetForTests();
        CharListsResetForTests();
        CharModelsResetForTests();
    }

    // Reads the text into the arena from its start up to `room` bytes on
    // (0: all of it), at an odd cursor.
    uint32_t Read(const std::string& text, size_t room = 0) {
        // One byte past the buffer's aligned start, so the reader has to skip 3 bytes before its
        // first entry.
        begin = reinterpret_cast<uintptr_t>(arena.data()) + 1;
        cursor = begin;
        // The room counts from the odd cursor, not from the aligned table, so the alignment bytes
        // come out of it.
        uintptr_t end =
            room ? begin + room : reinterpret_cast<uintptr_t>(arena.data()) + arena.size();
        QoFPar* r = QoFParOpenText("chars\\pivots.txt", text.c_str(), int32_t(text.size()));
        EXPECT_NE(r, nullptr);
        // The return value is the number of bytes taken, alignment included; the cursor moves on
        // by the same amount.
        const uint32_t used = CharPivot_InitReader(r, &cursor, &end);
        QoFParRelease(r);
        return used;
    }

    CharTypeInfo types[2] = {};
    CharTypeData data[2] = {};
    std::vector<const char*> animNames;
    std::vector<uint8_t> arena;
    uintptr_t begin = 0, cursor = 0;
    float savedFrameTime = 0.0f;
};

TEST_F(CharPivotsTest, LinesNeedACharacterAndAnActionAndKeepOnlyLocatorsBelowFifty) {
    // Four of the eight lines make entries: the first and the last three. Names match in any case,
    // unknown words such as "colour red" are passed over, and a locator outside 0 to 49 becomes -1
    // without losing the entry. The start_frame at the very end has no number after it and reads
    // as 0.
    const std::string text =
        "character Wren action run locator 4 start_frame 2 end_frame 9.5\n"
        "action run locator 1\n"                       // no character
        "character Wren locator 1\n"                   // no action
        "character Wren action cartwheel locator 1\n"  // unknown anim
        "character Nobody action run\n"                // unknown type
        "character bramble colour red action SKID locator 50\n"
        "character Wren action walk locator -2 end_frame 3\n"
        "character Bramble action run locator 49 start_frame\n";
    const uint32_t used = Read(text);
    ASSERT_NE(CharPivot_Table, nullptr);
    ASSERT_EQ(CharPivot_Count, 4);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(CharPivot_Table), begin + 3) << "aligned up to 4";
    // Five records are paid for though the count is 4: a closing one with character -1 follows the
    // entries, and the last row below checks it.
    EXPECT_EQ(cursor, begin + 3 + 5 * sizeof(CharPivotEntry));
    EXPECT_EQ(used, cursor - begin);
    const struct {
        int16_t character, action, locator;
        float start, end;
    } want[] = {{0, kRun, 4, 2.0f, 9.5f},
                {1, kSkid, -1, 0.0f, 0.0f},
                {0, kWalk, -1, 0.0f, 3.0f},
                {1, kRun, 49, 0.0f, 0.0f},
                {-1, -1, -1, 0.0f, 0.0f}};
    for (int32_t i = 0; i < 5; ++i) {
        const CharPivotEntry& e = CharPivot_Table[i];
        EXPECT_EQ(e.character, want[i].character) << i;
        EXPECT_EQ(e.action, want[i].action) << i;
        EXPECT_EQ(e.locator, want[i].locator) << i;
        EXPECT_FLOAT_EQ(e.startFrame, want[i].start) << i;
        EXPECT_FLOAT_EQ(e.endFrame, want[i].end) << i;
    }
}

TEST_F(CharPivotsTest, TheLoadEndStopsEntriesThatWouldPassIt) {
    const std::string line = "character Wren action run locator 1\n";
    // An entry takes 16 bytes and the closing record another 16. A room of 3 + 48 holds three
    // records, so two entries; one byte less holds two records, so one entry. With 31 bytes after
    // the alignment not even one entry and its closing record fit, and a room of 2 ends before the
    // aligned start.
    const struct {
        size_t room;  // from the odd cursor, so 3 bytes go to the alignment
        int32_t entries;
    } cases[] = {{3 + 16 * 4, 3}, {3 + 16 * 3, 2}, {3 + 16 * 3 - 1, 1}, {3 + 31, 0}, {2, 0}};
    for (const auto& k : cases) {
        const uint32_t used = Read(line + line + line, k.room);
        EXPECT_EQ(CharPivot_Count, k.entries) << k.room;
        if (k.entries == 0) {
            // With no entry to keep, even the alignment bytes are given back: the cursor stands
            // where it began and 0 bytes count as used.
            EXPECT_EQ(CharPivot_Table, nullptr) << k.room;
            EXPECT_EQ(cursor, begin) << k.room;
            EXPECT_EQ(used, 0u) << k.room;
        } else {
            EXPECT_LE(cursor, begin + k.room) << k.room;
            // The closing record has to lie inside the room too, so an entry is taken only if one
            // more record still fits after it.
            EXPECT_EQ(CharPivot_Table[k.entries].character, -1) << k.room;
        }
    }
}

TEST_F(CharPivotsTest, AMissingFileOrOneWithoutEntriesLeavesNoTable) {
    uintptr_t c = reinterpret_cast<uintptr_t>(arena.data());
    uintptr_t end = c + arena.size();
    const uintptr_t start = c;
    EXPECT_EQ(CharPivot_Init("chars\\no_such_pivots.txt", &c, &end), 0u);
    EXPECT_EQ(CharPivot_Table, nullptr);
    EXPECT_EQ(c, start);
    // The text opens, but a comment line and a character without an action make no entry, so the
    // outcome is the same as for the missing file.
    EXPECT_EQ(Read("# nothing\ncharacter Wren\n"), 0u);
    EXPECT_EQ(CharPivot_Table, nullptr);
}

// Wren (type 0) at the origin, turned this frame from +z to +x on her way
// round to -z, with her model's
// locators 1 at (1, 0, 0) and 2 at (0, 0, 2).
class CharPivotTurnTest : public CharPivotsTest {
protected:
    void SetUp() override {
        CharPivotsTest::SetUp();
        model.definition = &def.def;
        Pose();
        // The two speeds bound the blend between the definition's locators: at 1 or below the
        // first counts alone, at 3 or above the second.
        data[0].walkSpeed = 1.0f;
        data[0].runSpeed = 3.0f;
    }
    void Pose() {
        // A new character each time, so that what one case changes, such as a nulled model, can't
        // reach the next.
        ch = std::make_unique<GameObject>();
        ch->type = &types[0];
        ch->typeIndex = 0;
        ch->model = &model;
        // The locator matrices count only while this is set; one of the cases below clears it and
        // expects no turn.
        ch->locatorsPosed = 1;
        ch->locators[1].m[3][0] = 1.0f;
        ch->locators[2].m[3][2] = 2.0f;
        ch->prevHeading = 0;
        // Headings are 16-bit angles with 0x10000 to the full circle. The target is still a
        // quarter ahead, which keeps the turn under way; a character that already faces its target
        // gets no compensation.
        ch->heading = 0x4000;  // turned a quarter this frame, on toward a half
        ch->targetHeading = 0x8000;
        ch->anim.currentAnim = kRun;
        ch->anim.frame = 5.0f;
    }
    // Works on its own copy of the velocity and returns the changed one. The call may also turn
    // the character, so the tests look at its heading as well.
    QoVec Turned(QoVec v = {0.0f, 0.0f, 0.0f}) {
        Char_TurnAboutPivot(ch.get(), &v);
        return v;
    }
    // The model has locators 1 and 2 only; asking for 7 is how the last test reaches the fallback.
    CharModelFixtureDef def{true, {1, 2}};
    CharModel model{};
    std::unique_ptr<GameObject> ch;
};

TEST_F(CharPivotTurnTest, TheVelocityKeepsTheTurnAboutThePivot) {
    // A quarter turn about (1, 0, 0): turned back by it the offset is
    // (0, 0, 1), so the pivot is 1 m off in x and -1 m in z over 0.1 s.
    Read("character Wren action run locator 1 start_frame 1 end_frame 9\n");
    // The velocity gets the pivot's old place less its new one, over the frame time: ((0, 0, 1) -
    // (1, 0, 0)) / 0.1 = (-10, 0, 10). It is added to what was there, so x ends at 0.5 - 10, and y
    // is left alone because the turn is about the vertical.
    const QoVec v = Turned({0.5f, 2.0f, 0.0f});
    EXPECT_NEAR(v.x, 0.5f - 10.0f, 1e-4f);
    EXPECT_FLOAT_EQ(v.y, 2.0f);
    EXPECT_NEAR(v.z, 10.0f, 1e-4f);

    // The previous position counts: there the turned offset already is.
    ch->prevPos = {1.0f, 0.0f, -1.0f};
    const QoVec still = Turned();
    EXPECT_NEAR(still.x, 0.0f, 1e-4f);
    EXPECT_NEAR(still.z, 0.0f, 1e-4f);
}

TEST_F(CharPivotTurnTest, NothingTurnsAboutAPivotOutsideItsEntry) {
    Read(
        "character Wren action run locator 1 start_frame 1 end_frame 9\n"
        "character Bramble action walk locator 2\n");
    // Each row breaks one condition of a pose that would otherwise turn about locator 1, so a zero
    // velocity can be put down to that condition alone.
    const struct {
        const char* what;
        void (*set)(GameObject&);
    } cases[] = {
        {"facing its target", [](GameObject& c) { c.targetHeading = c.prevHeading = c.heading; }},
        {"before the start frame", [](GameObject& c) { c.anim.frame = 0.5f; }},
        {"after the end frame", [](GameObject& c) { c.anim.frame = 9.5f; }},
        {"another anim", [](GameObject& c) { c.anim.currentAnim = kWalk; }},
        {"another type", [](GameObject& c) { c.typeIndex = 1; }},  // Bramble walks about locator 2
        {"locators not posed", [](GameObject& c) { c.locatorsPosed = 0; }},
        {"no model", [](GameObject& c) { c.model = nullptr; }},
    };
    for (const auto& k : cases) {
        Pose();
        k.set(*ch);
        const QoVec v = Turned();
        EXPECT_FLOAT_EQ(v.x, 0.0f) << k.what;
        EXPECT_FLOAT_EQ(v.z, 0.0f) << k.what;
        // Checked besides the velocity, because a missed entry must not fall through to the turn
        // in place either.
        EXPECT_EQ(ch->heading, 0x4000) << k.what;
    }
}

TEST_F(CharPivotTurnTest, AnEntryWithoutALocatorTurnsAtOnceUnlessTheHeadingIsLocked) {
    Read("character Wren action run start_frame 1 end_frame 9\n");
    // All headings start at 0, so a jump straight to the target of 0x8000 shows that the gradual
    // turn was skipped.
    ch->heading = ch->heading2 = ch->prevHeading = 0;  // not turned yet
    const QoVec v = Turned({1.0f, 0.0f, 1.0f});
    EXPECT_EQ(ch->heading, 0x8000);
    EXPECT_EQ(ch->heading2, 0x8000);
    // Without a locator there is no pivot to hold still, so the velocity comes back as it went in.
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.z, 1.0f);
    ch->heading = ch->heading2 = 0;
    // The entry still matches in type, anim and frame; the lock alone keeps both headings at 0.
    ch->modeFlags |= kModeFlagHeadingLocked;
    Turned();
    EXPECT_EQ(ch->heading, 0);
    EXPECT_EQ(ch->heading2, 0);
}

TEST_F(CharPivotTurnTest, TheDefinitionsLocatorComesFirstBlendedByTheSpeed) {
    // The list would turn her in place; the definition's locators 2 and 1
    // take over, blended from 2 toward 1 as she runs faster.
    Read("character Wren action run start_frame 1 end_frame 9\n");
    data[0].pivotLocators[0] = 2;
    data[0].pivotLocators[1] = 1;
    // The share of the second locator is (speed - 1) / (3 - 1), held between 0 and 1. Speed 2
    // gives one half, the point midway between (0, 0, 2) and (1, 0, 0); 0.5 and 8 fall outside and
    // give the ends.
    const struct {
        float speed;
        QoVec pivot;
    } cases[] = {
        {0.5f, {0.0f, 0.0f, 2.0f}}, {2.0f, {0.5f, 0.0f, 1.0f}}, {8.0f, {1.0f, 0.0f, 0.0f}}};
    for (const auto& k : cases) {
        ch->speedXZ = k.speed;
        QoVec want = {0.0f, 0.0f, 0.0f};
        // The expected velocity comes from the compensation itself, fed with the blended pivot.
        // This test therefore checks which pivot is chosen; the arithmetic is pinned by numbers in
        // the first turn test.
        Char_PivotCompensate(ch.get(), &want, &k.pivot);
        const QoVec v = Turned();
        EXPECT_NEAR(v.x, want.x, 1e-4f) << k.speed;
        EXPECT_NEAR(v.z, want.z, 1e-4f) << k.speed;
        EXPECT_EQ(ch->heading, 0x4000) << "no turn in place at " << k.speed;
    }
    // A definition locator the model lacks falls back to the list.
    data[0].pivotLocators[0] = 7;
    Turned();
    // The list's entry has no locator, so the jump to the target shows that the list was used.
    EXPECT_EQ(ch->heading, 0x8000);
}

}  // namespace
}  // namespace char_pivots_test
