/*
 * Checks the search by name in a special set and the clearing of the playing list. The search
 * cases share one set of parallel names and specials; the clearing test seeds the global count
 * first and resets the shared state last.
 */
#include "game/cutscenes/CutsceneHudSeams.h"

#include "davade/qo3d/qonamedinst.h"

#include <gtest/gtest.h>

namespace {

TEST(CutsceneHudSeamsTest, TheSpecialSetIsSearchedByNameWithoutRegardToCase) {
    // The null name has to be stepped over, and of two names that differ in case the first wins:
    // "lid_lift" gives index 2, not 3.
    const char* const names[] = {"box_open", nullptr, "Lid_Lift", "lid_lift"};
    const QoHSpecial specials[4] = {};
    const CutsceneSpecialSet set{names, specials, 4};
    const CutsceneSpecialSet negative{names, specials, -2};
    struct Case {
        const CutsceneSpecialSet* set;
        const char* name;
        const QoHSpecial* found;
    } const cases[] = {
        {&set, "BOX_OPEN", &specials[0]}, {&set, "lid_lift", &specials[2]},
        {&set, "chest", nullptr},         {&set, nullptr, nullptr},
        {nullptr, "box_open", nullptr},   {&negative, "box_open", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpecialSet_FindByName(c.set, c.name), c.found) << (c.name ? c.name : "null");
}

TEST(CutsceneHudSeamsTest, ClearingThePlayingListEmptiesIt) {
    Cutscene_GuiPlayingCount = 3;
    Cutscene_ClearPlaying();
    EXPECT_EQ(Cutscene_GuiPlayingCount, 0);
    EXPECT_EQ(Cutscene_HintBlock, 0);
    CutsceneHudSeamsResetForTests();
}

}  // namespace
