/*
 * Potion text goes through the parser here, and the resulting records are checked for names,
 * ingredients, counts and times. Each parsing test hands its text to Read, which stores it as a
 * file, runs InitPotionTable over a scratch arena and passes a hook; the test then looks at the
 * table by name or by index. The table and the list of hooked names are global, so both are
 * cleared before every test. The cases cover the accepted syntax, the fallback for a missing file,
 * the size limits and the lookup rules.
 */
#include "game/gizmokinds/variant1/PotionTable.h"

#include "davade/qofile/qofpar.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "tools/testsupport/qo_test_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_potionHookNames;
// Writes into the record as well as noting its name, so a test can prove that the hook was given
// the record Find later returns, and not a temporary copy.
void PotionTableTest_hook(MixRecipe* r) {
    g_potionHookNames.emplace_back(r->name);
    r->effectKind = 7;
}

class PotionTableTest : public FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        PotionTableResetForTests();
        g_potionHookNames.clear();
        arena.assign(16 * 1024, 0);
    }
    void TearDown() override {
        PotionTableResetForTests();
        QoFParResetForTests();
        FileLayerTest::TearDown();
    }
    // The text is always stored as potions.txt, while name picks the file to open; passing another
    // name is how a test gets a missing file. The cursor and end are locals, so every call starts
    // again at the front of the arena.
    int32_t Read(const std::string& text, const char* name = "potions.txt") {
        put("potions.txt", text);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
        uintptr_t end = cursor + arena.size();
        return GizmoInterfaceMixer::InitPotionTable(name, PotionTableTest_hook, &cursor, &end);
    }
    std::vector<uint8_t> arena;
};

TEST_F(PotionTableTest, ReadsPotionsWithTheirIngredientsAndTimes) {
    // The text mixes keyword case, a quoted name with a space, a comma before the count and a
    // hexadecimal count. The unknown last line is skipped without changing the result of 1.
    ASSERT_EQ(Read("; a comment\n"
                   "NAME Frog\n"
                   "Ingredient Puffball 2\n"
                   "ingredient Feather\n"
                   "TIME 12.5\n"
                   "\n"
                   "name \"Glow Draught\"\n"
                   "ingredient GlowJar, 0x3\n"
                   "time -5\n"
                   "name Last\n"
                   "ingredient Zero 0\n"
                   "time 0\n"
                   "unknown words here\n"),
              1);
    const MixRecipe* frog = PotionTable_Find("Frog");
    ASSERT_NE(frog, nullptr);
    EXPECT_EQ(frog->ingredientCount, 2);
    EXPECT_STREQ(frog->ingredients[0].name, "Puffball");
    EXPECT_EQ(frog->ingredients[0].count, 2);
    EXPECT_STREQ(frog->ingredients[1].name, "Feather");
    EXPECT_EQ(frog->ingredients[1].count, 1);  // no count: 1
    EXPECT_FLOAT_EQ(frog->defaultTime, 12.5f);
    EXPECT_EQ(frog->effectKind, 7);  // the hook saw it
    const MixRecipe* glow = PotionTable_Find("Glow Draught");
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->ingredients[0].count, 3);
    // A time that is zero or negative falls back to the default, just as an ingredient count of 0
    // becomes 1.
    EXPECT_FLOAT_EQ(glow->defaultTime, kPotionDefaultTime);  // -5
    const MixRecipe* last = PotionTable_Find("Last");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->ingredients[0].count, 1);                // 0
    EXPECT_FLOAT_EQ(last->defaultTime, kPotionDefaultTime);  // 0
    // Names compare exactly; keywords do not.
    EXPECT_EQ(PotionTable_Find("frog"), nullptr);
    // One call per potion, in file order, with the name already filled in.
    EXPECT_EQ(g_potionHookNames, (std::vector<std::string>{"Frog", "Glow Draught", "Last"}));
}

TEST_F(PotionTableTest, AMissingFileGivesTheDefaultPotionWithoutTheHook) {
    ASSERT_EQ(Read("name Unused\n", "nothere.txt"), 1);
    const MixRecipe* r = PotionTable_Find("default_potion");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r, PotionTable_Record(0));
    EXPECT_EQ(r->ingredientCount, 1);
    EXPECT_STREQ(r->ingredients[0].name, "default_ingredient");
    EXPECT_EQ(r->ingredients[0].count, 1);
    EXPECT_FLOAT_EQ(r->defaultTime, 30.0f);
    EXPECT_EQ(r->start, nullptr);
    EXPECT_TRUE(g_potionHookNames.empty());
    // The record after the last potion has an empty name, which is what ends a search.
    EXPECT_EQ(PotionTable_Record(1)->name[0], '\0');
}

TEST_F(PotionTableTest, LinesOutsideAPotionAndPastTheLimitsAreDropped) {
    std::string text = "ingredient Stray 4\ntime 9\n";
    // Makes P0 to P13, but the table holds twelve: P0 to P11 stay, P12 and P13 are dropped.
    for (int32_t i = 0; i < 14; ++i)
        text += "name P" + std::to_string(i) + "\n";
    text += "ingredient Late 2\ntime 3\n";  // belongs to the dropped 14th
    // Lines under a dropped potion must not spill into the last one kept, so P11 is checked below
    // for no ingredients and the default time.
    text += "name P0x\ningredient A\ningredient B\ningredient C\ningredient D\ningredient E\n";
    ASSERT_EQ(Read(text), 1);
    EXPECT_EQ(PotionTable_Find("P12"), nullptr);
    EXPECT_EQ(PotionTable_Find("P0x"), nullptr);
    const MixRecipe* p11 = PotionTable_Find("P11");
    ASSERT_NE(p11, nullptr);
    EXPECT_EQ(p11->ingredientCount, 0);
    EXPECT_FLOAT_EQ(p11->defaultTime, 30.0f);
    EXPECT_EQ(PotionTable_Record(0)->ingredientCount, 0);  // the stray lines went nowhere
    EXPECT_EQ(g_potionHookNames.size(), 12u);
    // Valid indexes run from 0 to 11; the next one gives null.
    EXPECT_EQ(PotionTable_Record(12), nullptr);
}

TEST_F(PotionTableTest, FourIngredientsAtMostAndLongNamesAreCut) {
    const std::string longName(40, 'n');
    // Names keep 31 characters: 40 become 31 and 35 become 31. The count after the overlong
    // ingredient must still be read as 2, so the cut may not shift the rest of the line.
    ASSERT_EQ(Read("name " + longName + "\n" + "ingredient " + std::string(35, 'i') +
                   " 2\ningredient B\ningredient C\ningredient D\ningredient E\n"),
              1);
    const MixRecipe* r = PotionTable_Record(0);
    EXPECT_EQ(std::string(r->name), longName.substr(0, 31));
    EXPECT_EQ(std::string(r->ingredients[0].name), std::string(31, 'i'));
    EXPECT_EQ(r->ingredients[0].count, 2);
    EXPECT_EQ(r->ingredientCount, 4);
    EXPECT_STREQ(r->ingredients[3].name, "D");
    EXPECT_EQ(PotionTable_Find(longName.substr(0, 31).c_str()), r);
}

TEST_F(PotionTableTest, FindStopsAtTheFirstEmptyNameAndAnswersTheFirstOfEquals) {
    ASSERT_EQ(Read("name Same\ntime 1\nname Same\ntime 2\nname Later\n"), 1);
    EXPECT_FLOAT_EQ(PotionTable_Find("Same")->defaultTime, 1.0f);
    // Blanking the second record hides Later in the third, although that record is still filled.
    PotionTable_Record(1)->name[0] = '\0';
    EXPECT_EQ(PotionTable_Find("Later"), nullptr);
    EXPECT_EQ(PotionTable_Find(nullptr), nullptr);
    PotionTableResetForTests();
    EXPECT_EQ(PotionTable_Find("Same"), nullptr);  // no table
}

TEST_F(PotionTableTest, TheGamesOwnFileHoldsTwoPotions) {
    // The content tool writes it into the build's data set.
    std::ifstream in(qo_test::ProgramDir() + "../data/stuff/potions.txt");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    // The real file's text is copied through the same path as the other tests, so it meets the
    // same parser and hook.
    ASSERT_EQ(Read(text.str()), 1);
    EXPECT_EQ(g_potionHookNames.size(), 2u);
    const MixRecipe* frog = PotionTable_Find("FrogBrew");
    ASSERT_NE(frog, nullptr);
    EXPECT_EQ(frog->ingredientCount, 2);
    EXPECT_FLOAT_EQ(frog->defaultTime, 12.0f);
    EXPECT_NE(PotionTable_Find("GlowDraught"), nullptr);
}

TEST_F(PotionTableTest, TheFontIsMadeOnlyWithATextFont) {
    // With null for both arguments the shared font record stays empty.
    GizmoInterfaceMixer::InitFont3D(nullptr, nullptr);
    EXPECT_EQ(Mixer_Font3D.font, nullptr);
    EXPECT_EQ(Mixer_Font3D.size, 0);
}

}  // namespace
