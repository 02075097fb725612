// The lessons and medals: the lesson table and its lookup, the lesson texts
// filled at start-up, the award of a medal (and the rows it refuses), and
// the medal display's phases and timing.
#include "game/flow/Lessons.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qotexttable.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypeTable.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/hud/HudProgressSeams.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace lessons_test {

// The award test expects this id to become the current page, so it has to be one of the pages that
// SetUp registers blank.
constexpr int32_t kMedalPage = 32;

// Runs on both sides of a test, so a test neither inherits state nor leaves any behind. It ends in
// kGameVariantTavi2 and a 1/60 s frame; SetUp then overrides both.
void ResetAll() {
    LessonsResetForTests();
    HudProgressSeamsResetForTests();
    ApiMenuResetForTests();
    EmitterCallsResetForTests();
    ParticleTypesResetForTests();
    ParticleSystemResetForTests();
    QoTextResetForTests();
    QoSeamsResetForTests();
    GameVariant = kGameVariantTavi2;
    GameFrameTime = 1.0f / 60.0f;
}

// The lessons keep their state in globals (Lesson_Table, Medal_State, Medal_PageId), so the
// fixture resets them around each test and puts the table back byte for byte.
class LessonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        // Awards need this variant. Under kGameVariantTavi2, which ResetAll leaves set,
        // Lesson_AwardMedal changes nothing.
        GameVariant = kGameVariantFenn;
        // One update moves the medal's time by 0.1 s, and the expected times and frame counts
        // below are worked out from that step.
        GameFrameTime = 0.1f;
        Medal_PageId = kMedalPage;
        ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
        // Some tests overwrite bits and texts in the global table. The byte copy keeps the text
        // pointers as they are, so TearDown restores the same strings.
        std::memcpy(savedTable, Lesson_Table, sizeof savedTable);
    }
    void TearDown() override {
        std::memcpy(Lesson_Table, savedTable, sizeof savedTable);
        ResetAll();
    }
    // The particle types with "LessonStar" at index 2.
    void StarType() {
        // The type table has to be started first, because the name is written into its existing
        // entry 2. strncpy also fills the rest of the name field with zeros.
        ParticlesStartForTests(2);
        std::strncpy(g_particleTypeTable.entries[2]->name, "lessonstar", kParticleTypeNameSize);
    }

    LessonRow savedTable[kLessonCount];
    std::vector<ParticleType> store;
    std::vector<ParticleType*> entries;
};

// Row number and bit number agree in the table as shipped, which is why later tests can expect row
// 5 to set 1u << 5. A test that needs another bit writes it into the row itself.
TEST_F(LessonsTest, TableRowsAreLessonsWithMedalsAndTheirBits) {
    for (int32_t row = 0; row < kLessonCount; ++row) {
        const LessonRow& lesson = Lesson_Table[row];
        EXPECT_EQ(std::strncmp(lesson.name, "LESSON_", 7), 0) << row;
        // The prefix is 7 characters long, so a longer name has something after it.
        EXPECT_GT(std::strlen(lesson.name), 7u) << row;
        EXPECT_EQ(std::strncmp(lesson.medal, "medal_", 6), 0) << row;
        EXPECT_EQ(lesson.bit, uint32_t(row));
        // Looking a row up by its own name must give that same row, which also rules out two rows
        // sharing a name.
        EXPECT_EQ(Lesson_FindByName(lesson.name), row);
    }
}

// The match is on the whole name and its case: a different case, one extra letter or the bare
// prefix gives -1, as do the empty and the null name.
TEST_F(LessonsTest, FindsLessonsByExactName) {
    const struct {
        const char* name;
        int32_t row;
    } cases[] = {{"LESSON_JUMP", 0},   {"LESSON_TEACH", 17}, {"lesson_jump", -1},
                 {"LESSON_JUMPS", -1}, {"LESSON_", -1},      {"", -1},
                 {nullptr, -1}};
    for (const auto& k : cases)
        EXPECT_EQ(Lesson_FindByName(k.name), k.row) << (k.name ? k.name : "(null)");
}

TEST_F(LessonsTest, TextsComeFromTheGameTextsOrTheDefault) {
    QoTextEntry entry{};
    entry.label = "LESSON_SWIM";
    entry.text = "Swim across";
    // The entry is linked by hand, so its hash and its bucket must both come from the same label
    // for the lookup to reach it.
    entry.hash = QoTextLabelHash(entry.label);
    QoTextTable* table = QoTextGetTable(0);
    // The table borrows the local entry, so it is usable only until this test body ends.
    table->entries = &entry;
    table->count = 1;
    table->buckets[QoTextBucket(entry.label)] = &entry;
    Lessons_FillMissingTexts();
    EXPECT_STREQ(Lesson_Table[2].text, "Swim across");
    // This compares addresses, not letters: rows without a game text share the one default string.
    for (int32_t row : {0, 1, 3, 17})
        EXPECT_EQ(Lesson_Table[row].text, kLessonDefaultText) << row;
    EXPECT_STREQ(kLessonDefaultText, "Default Lesson Text");
}

TEST_F(LessonsTest, AwardSetsTheBitRefreshesStartsAndPushesTheMedalPage) {
    Lesson_AwardMedal(nullptr, 5);
    EXPECT_EQ(Medal_State.row, 5);
    EXPECT_EQ(Medal_State.earned[0], 1u << 5);
    EXPECT_EQ(Medal_State.earned[1], 0u);
    EXPECT_EQ(Hud_ProgressRefreshes, 1);
    EXPECT_EQ(Medal_State.phase, kMedalPhaseAppear);
    // No star exists yet; it is started when the vanish phase begins.
    EXPECT_EQ(Medal_State.starEmitter, -1);
    EXPECT_EQ(ApiMenu_CurrentPageId(), kMedalPage);

    // Earned again: the row is current, nothing else happens.
    Lesson_AwardMedal(nullptr, 17);
    // Puts the display in the middle of a pulse, so that a restart by the next award would show in
    // the phase and the time.
    Medal_State.phase = kMedalPhasePulse;
    Medal_State.time = 0.5f;
    Lesson_AwardMedal(nullptr, 5);
    EXPECT_EQ(Medal_State.row, 5);
    EXPECT_EQ(Medal_State.earned[0], (1u << 5) | (1u << 17));
    EXPECT_EQ(Hud_ProgressRefreshes, 2);
    EXPECT_EQ(Medal_State.phase, kMedalPhasePulse);
    EXPECT_FLOAT_EQ(Medal_State.time, 0.5f);
    // The two pages come from the first awards of rows 5 and 17; the repeated award of row 5
    // pushed none.
    EXPECT_EQ(ApiMenu_GetStackDepth(), 2);

    // No medal page named: none is pushed.
    Medal_PageId = -1;
    // Row 6 is newly earned, so the display restarts from the pulse set above, but the stack keeps
    // its depth.
    Lesson_AwardMedal(nullptr, 6);
    EXPECT_EQ(Medal_State.phase, kMedalPhaseAppear);
    EXPECT_EQ(ApiMenu_GetStackDepth(), 2);
}

// The low byte picks the word and the bit in it: 0x128 has low byte 0x28, which is 40, so it lands
// in the second word at 40 - 32 = 8.
TEST_F(LessonsTest, BitNumbersUseTheirLowByteAcrossBothWords) {
    const struct {
        uint32_t bit;
        uint32_t earned[2];
    } cases[] = {{31, {0x80000000u, 0}}, {32, {0, 1}},
                 {63, {0, 0x80000000u}}, {0x128, {0, 1u << 8}},  // low byte 40
                 {64, {0, 0}},                                   // past the mask: ignored
                 {255, {0, 0}}};
    for (const auto& k : cases) {
        // Clears the earned bits, so each case sees only its own bit.
        LessonsResetForTests();
        Lesson_Table[4].bit = k.bit;
        Lesson_AwardMedal(nullptr, 4);
        EXPECT_EQ(Medal_State.earned[0], k.earned[0]) << k.bit;
        EXPECT_EQ(Medal_State.earned[1], k.earned[1]) << k.bit;
    }
}

// All rows' bits into the earned set at once; bit indices past the 64 are
// passed by. The bits read back in game variant 1; every other variant
// answers true for every bit.
TEST_F(LessonsTest, BuildingTheBitsSetsEveryRowsBitAndTheyReadBack) {
    Lesson_Table[3].bit = 64;
    Lesson_Table[5].bit = 200;
    Lesson_Table[6].bit = 40;
    Lessons_BuildBits();
    // The 18 rows give 0x3FFFF. Rows 3, 5 and 6 were moved off their own bits, which leaves
    // 0x3FF97; of these only row 6 comes back, as bit 8 of the second word.
    EXPECT_EQ(Medal_State.earned[0], 0x3FFFFu & ~(1u << 3) & ~(1u << 5) & ~(1u << 6));
    EXPECT_EQ(Medal_State.earned[1], 1u << 8);
    // The first element spells out std::pair and the other braces take their type from it. Bit 3
    // reads false because its row now carries 64.
    for (const auto& [bit, set] : {std::pair{0, true},
                                   {3, false},
                                   {40, true},
                                   {17, true},
                                   {63, false},
                                   {64, false},
                                   {-1, false}})
        EXPECT_EQ(Lessons_IsBitSet(bit), set) << bit;
    GameVariant = kGameVariantTavi2;
    // 64 and -1 lie outside the mask and read false in the other variant, so no range check
    // decides the answer here.
    for (int32_t bit : {3, 63, 64, -1})
        EXPECT_TRUE(Lessons_IsBitSet(bit)) << bit;
}

// With no award the current row is -1 and the text is null, so a caller must be ready for null.
TEST_F(LessonsTest, TheCurrentTextIsTheCurrentLessonsOrNone) {
    EXPECT_EQ(Lessons_GetCurrentText(), nullptr);
    Lesson_Table[4].text = "Carry it";
    Lesson_AwardMedal(nullptr, 4);
    EXPECT_STREQ(Lessons_GetCurrentText(), "Carry it");
    // No medal special: nothing is drawn (and nothing breaks).
    Lessons_DrawMedal();
}

TEST_F(LessonsTest, RowsOutsideTheTableChangeNothing) {
    // 18 is the first row past the table. 40 and 63 would fit the 64-bit mask but are no rows, so
    // the limit is the table's size and not the mask's.
    for (int32_t row : {-1, 18, 40, 63, 64, 1000, INT_MIN, INT_MAX}) {
        Lesson_AwardMedal(nullptr, row);
        EXPECT_EQ(Medal_State.row, -1) << row;
        EXPECT_EQ(Medal_State.earned[0] | Medal_State.earned[1], 0u) << row;
        EXPECT_EQ(Medal_State.phase, kMedalPhaseIdle) << row;
    }
    EXPECT_EQ(Lesson_FindByName("LESSON_NOPE"), -1);
    // A failed lookup can be passed straight on: its -1 is refused like any other row outside the
    // table.
    Lesson_AwardMedal(nullptr, Lesson_FindByName("LESSON_NOPE"));
    EXPECT_EQ(Hud_ProgressRefreshes, 0);
    EXPECT_FALSE(ApiMenu_IsOpen());
}

TEST_F(LessonsTest, OtherVariantsAwardNothing) {
    GameVariant = kGameVariantTavi2;
    Lesson_AwardMedal(nullptr, 3);
    EXPECT_EQ(Medal_State.row, -1);
    EXPECT_EQ(Medal_State.earned[0], 0u);
    EXPECT_EQ(Hud_ProgressRefreshes, 0);
}

TEST_F(LessonsTest, StartWithoutACurrentMedalStaysIdle) {
    // A time other than zero shows that neither the start nor the update touches the state while
    // no row is current.
    Medal_State.time = 0.4f;
    MedalDisplay_Start();
    EXPECT_EQ(Medal_State.phase, kMedalPhaseIdle);
    EXPECT_FLOAT_EQ(Medal_State.time, 0.4f);
    MedalDisplay_Update();
    EXPECT_EQ(Medal_State.phase, kMedalPhaseIdle);
    EXPECT_FLOAT_EQ(Medal_State.time, 0.4f);
}

TEST_F(LessonsTest, EachPhaseSizesFadesAndMovesOn) {
    // One update: the state going in, the size and opacity it draws with, and the state it leaves
    // for the next frame.
    struct Case {
        const char* what;
        int32_t phase;
        float time, pulse, spin;
        float size, opacity;
        int32_t nextPhase;
        float nextTime, nextPulse, nextSpin;
    };
    // Appearing lasts 0.8 s: at 0.4 s the opacity is 0.4 / 0.8 = 0.5 and the size 1 - cos(45°) =
    // 0.29289. Vanishing lasts 0.2 s with size cos(90° * t / 0.2), so 0.05 s gives cos(22.5°) =
    // 0.92388. Its opacity falls twice as fast and reaches -1 at the end, so it is not clamped at
    // 0. A finished phase hands over with time 0.1, the frame's step already added; idle stays at
    // 0. The pulse drops by 0.2 a frame and stops at 0.
    const Case cases[] = {
        {"appear, first frame", 1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1, 0.1f, 0.0f, 0.0f},
        {"appear, half way", 1, 0.4f, 0.0f, 0.0f, 0.29289f, 0.5f, 1, 0.5f, 0.0f, 0.0f},
        {"appear, done", 1, 0.8f, 0.0f, 0.0f, 1.0f, 1.0f, 2, 0.1f, 0.0f, 0.0f},
        {"pulse, none", 2, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 2, 0.1f, 0.0f, 1.0f / 3.0f},
        {"pulse, half", 2, 0.6f, 0.5f, 0.0f, 0.9375f, 1.0f, 2, 0.7f, 0.3f, 0.58333f},
        {"pulse, done", 2, 1.3f, 0.0f, 0.5f, 1.0f, 1.0f, 3, 0.1f, 0.5f, 0.0f},
        {"vanish, first frame", 3, 0.0f, 0.5f, 0.0f, 1.0f, 1.0f, 3, 0.1f, 0.5f, 0.0f},
        {"vanish, quarter", 3, 0.05f, 0.5f, 0.0f, 0.92388f, 0.5f, 3, 0.15f, 0.5f, 0.0f},
        {"vanish, done", 3, 0.2f, 0.5f, 0.0f, 0.0f, -1.0f, 0, 0.0f, 0.5f, 0.0f},
    };
    for (const Case& k : cases) {
        MedalState& m = Medal_State;
        m = MedalState{};
        // A fresh state has no current row, and without one the update would return early.
        m.row = 0;
        m.phase = k.phase;
        m.time = k.time;
        m.pulse = k.pulse;
        m.spin = k.spin;
        MedalDisplay_Update();
        EXPECT_NEAR(m.size, k.size, 1e-4f) << k.what;
        EXPECT_NEAR(m.opacity, k.opacity, 1e-5f) << k.what;
        EXPECT_EQ(m.phase, k.nextPhase) << k.what;
        EXPECT_NEAR(m.time, k.nextTime, 1e-5f) << k.what;
        EXPECT_NEAR(m.pulse, k.nextPulse, 1e-5f) << k.what;
        EXPECT_NEAR(m.spin, k.nextSpin, 1e-4f) << k.what;
    }
}

TEST_F(LessonsTest, VanishStartsTheStarTurnedAtItsPlace) {
    StarType();
    MedalDisplay_SetPhase(kMedalPhaseVanish);
    EXPECT_EQ(Medal_State.phase, kMedalPhaseVanish);
    // Entering the vanish phase sets the pulse to 0.5, whatever it was before.
    EXPECT_FLOAT_EQ(Medal_State.pulse, 0.5f);
    EXPECT_GE(Medal_State.starEmitter, 0);
    EXPECT_EQ(Emitter_LastCall.effects, 1);
    EXPECT_EQ(Emitter_LastCall.matrixMoves, 1);
    EXPECT_FLOAT_EQ(Emitter_LastCall.position[1], 0.27f);
    EXPECT_FLOAT_EQ(Emitter_LastCall.position[2], 2.0f);
    // The emitter that was moved is the one the state remembers.
    EXPECT_EQ(Emitter_LastCall.handle, Medal_State.starEmitter);

    // Without the star type no emitter is moved; other phases start none.
    ParticleSystemResetForTests();
    ParticleTypesResetForTests();
    EmitterCallsResetForTests();
    Medal_State.starEmitter = -1;  // as a new display starts
    MedalDisplay_SetPhase(kMedalPhaseVanish);
    EXPECT_EQ(Medal_State.starEmitter, -1);
    EXPECT_EQ(Emitter_LastCall.matrixMoves, 0);
    MedalDisplay_SetPhase(kMedalPhasePulse);
    // The count is from the vanish call just above: the effect is asked for even when the type is
    // missing, and only the move is left out. The pulse phase adds nothing.
    EXPECT_EQ(Emitter_LastCall.effects, 1);
    EXPECT_FLOAT_EQ(Medal_State.time, 0.0f);
}

TEST_F(LessonsTest, AwardedMedalRunsThroughItsPhasesOnce) {
    StarType();
    Lesson_AwardMedal(nullptr, 9);
    // Indexed by phase number: idle 0, appear 1, pulse 2, vanish 3.
    int32_t frames[4] = {};
    int32_t previous = kMedalPhaseAppear;
    int32_t order = 0;
    // The limit of 100 frames ends the loop even if the display fails to become idle.
    for (int32_t frame = 0; frame < 100 && Medal_State.phase != kMedalPhaseIdle; ++frame) {
        ++frames[Medal_State.phase];
        MedalDisplay_Update();
        if (Medal_State.phase != previous) {
            ++order;
            // The phases go 1, 2, 3 and back to 0, as (3 + 1) % 4 is 0.
            EXPECT_EQ(Medal_State.phase, (previous + 1) % 4) << frame;
            previous = Medal_State.phase;
        }
    }
    EXPECT_EQ(order, 3);
    // One frame of slack, because adding 0.1f repeatedly can land just below or above a phase's
    // limit.
    EXPECT_NEAR(frames[1], 9, 1);   // 0.8 s at 0.1 s a frame, the last frame moving on
    EXPECT_NEAR(frames[2], 13, 1);  // 1.3 s, entered 0.1 s in
    EXPECT_NEAR(frames[3], 2, 1);   // 0.2 s, entered 0.1 s in
    EXPECT_EQ(Emitter_LastCall.effects, 1);
}

}  // namespace lessons_test
