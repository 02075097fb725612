/*
 * Checks when the arcade message and panel draw, how the lookups answer null input, and how a
 * curio's load state limits its fitting. These calls share global state, so the fixture clears it
 * before and after each test. Panel draws return nothing to compare, so they are counted through
 * the recorded seam calls.
 */
#include "game/progress/ProgressHudSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/progress/ArcadeManager.h"
#include "game/progress/ProgressSeams.h"

#include <gtest/gtest.h>

namespace {

class ProgressHudSeamsTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        g_arcadeManager.Destroy();
        ProgressSeamsResetForTests();
        ProgressHudSeamsResetForTests();
        QoSeamsResetForTests();
        Arcade_On = 0;
    }
};

TEST_F(ProgressHudSeamsTest, TheArcadePanelAndMessageDrawOnlyWhileArcadePlayIsOn) {
    // The message also needs the game unpaused; the panel does not.
    struct Case {
        const char* what;
        bool built;
        uint8_t on;
        int32_t mode, paused;
        int32_t message, panel;
    } const cases[] = {
        {"playing", true, 1, 3, 0, 1, 1},
        {"paused", true, 1, 3, 1, 0, 1},
        {"arcade play off", true, 0, 3, 0, 0, 0},
        {"no mode", true, 1, -1, 0, 0, 0},
        {"mode past the last", true, 1, 9, 0, 0, 0},
        {"no manager", false, 1, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Without this, the last row would still find the manager built by an earlier one, and the
        // panel count would reach 2 on the second row.
        Reset();
        if (c.built)
            g_arcadeManager.Build()->mode = c.mode;
        Arcade_On = c.on;
        EXPECT_EQ(ArcadeManager_DrawMessage(c.paused), c.message) << c.what;
        ArcadeManager_DrawPanel();
        EXPECT_EQ(QoSeamCalls("ArcadeManager_DrawPanel"), c.panel) << c.what;
    }
}

TEST_F(ProgressHudSeamsTest, NoGridHasFreeCharactersAndTheSearchesTakeNull) {
    // Starting at 7 shows that the call itself writes -1 to both outputs.
    int32_t first = 7, second = 7;
    EXPECT_EQ(Collection_CountFreeChars(nullptr, nullptr, &first, &second), 0);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(Collection_CountFreeChars(nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(SpecialList_FindOwned(nullptr, "box", nullptr), nullptr);
    // 5 reads back as 1, so the flag keeps only whether the value was nonzero.
    CurioDisplay_SetPaused(5);
    EXPECT_EQ(CurioDisplay_Paused, 1);
}

TEST_F(ProgressHudSeamsTest, NoCurioModelLoadsSoNoneIsFitted) {
    CurioHolder holder{};
    // Set beforehand so that the 0 below proves a failed load clears it, though the requested
    // index is still recorded.
    holder.loaded = 1;
    EXPECT_EQ(Curio_Load(&holder, 3, nullptr, 0, 0), 0);
    EXPECT_EQ(holder.loaded, 0);
    EXPECT_EQ(holder.modelIndex, 3);
    EXPECT_EQ(Curio_Fit(&holder, 10, nullptr, 0), 0) << "empty";
    // Set by hand because loading leaves it 0; now the kit size alone decides.
    holder.loaded = 1;
    EXPECT_EQ(Curio_Fit(&holder, 12, nullptr, 0), 0) << "kits are 10 or 15";
    EXPECT_EQ(Curio_Fit(&holder, 15, nullptr, 0), 1);
    EXPECT_EQ(Curio_Load(nullptr, 0, nullptr, 0, 0), 0);
}

}  // namespace
