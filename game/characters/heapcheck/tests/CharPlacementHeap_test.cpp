// The centre and box of every character are recomputed each frame without
// taking heap memory: a counting operator new for this program (it has no
// other tests), and the engine heap's running total for engine memory.
#include "game/characters/CharPlacement.h"

#include "game/characters/CharModels.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charmodel_fixture.h"
#include "game/characters/tests/charplacement_fixture.h"
#include "game/flow/gameflow.h"
#include "tools/testsupport/qo_counting_new.h"

#include "davade/qocore/qomem.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kCharPlacementHeapRecords = 64;
GameObject g_charPlacementHeapRecords[kCharPlacementHeapRecords];

TEST(CharPlacementHeap, CentreUpdateOverTheArrayAllocatesNothing) {
    // Every third character stands on its own; the next rides with its
    // centre at a posed locator; the next is fully mounted at its mount
    // locator.
    CharPlacementTypeFixture standing;
    CharPlacementTypeFixture riding;
    riding.data.singleLocators[kCharLocCollision] = 3;
    CharPlacementTypeFixture mounted;
    mounted.data.singleLocators[kCharLocShield] = 6;
    CharModelFixtureDef def(true, {3, 6});
    CharModel model{};
    model.definition = &def.def;
    const CharPlacementTypeFixture* types[3] = {&standing, &riding, &mounted};
    GameFrameTime = 1.0f / 30.0f;
    for (int32_t i = 0; i < kCharPlacementHeapRecords; ++i) {
        GameObject& c = g_charPlacementHeapRecords[i];
        c.charFlags = 0x2001;
        c.pos = {float(i), 0.0f, 0.0f};
        c.prevPos = c.pos;
        types[i % 3]->Apply(&c);
        if (i % 3 == 0)
            continue;
        c.model = &model;
        c.ridingMode = 1;
        c.locatorsPosed = 1;
        c.mountWeight = 1.0f;
        c.mountedLocator = 1;
        c.locators[3].m[3][0] = float(i);
        c.locators[3].m[3][1] = 10.0f;
        c.locators[6].m[3][0] = float(i);
        c.locators[6].m[3][1] = 20.0f;
    }
    const uint64_t before = QoCountingNewCount();
    const int32_t engineBefore = QoMemGetHeapTotal();
    for (GameObject& c : g_charPlacementHeapRecords)
        Char_UpdateCentre(&c);
    EXPECT_EQ(QoCountingNewCount(), before);
    EXPECT_EQ(QoMemGetHeapTotal(), engineBefore);
    EXPECT_FLOAT_EQ(g_charPlacementHeapRecords[63].centre.x, 63.0f);
    EXPECT_FLOAT_EQ(g_charPlacementHeapRecords[63].centre.y, 0.8f);
    EXPECT_FLOAT_EQ(g_charPlacementHeapRecords[63].boxMax.y, 1.6f);
    // The paths taken: the centre locator with the middle added, and the
    // mount locator exactly.
    EXPECT_FLOAT_EQ(g_charPlacementHeapRecords[61].centre.x, 61.0f);
    EXPECT_FLOAT_EQ(g_charPlacementHeapRecords[61].centre.y, 10.8f);
    EXPECT_FLOAT_EQ(g_charPlacementHeapRecords[62].centre.x, 62.0f);
    EXPECT_FLOAT_EQ(g_charPlacementHeapRecords[62].centre.y, 20.0f);
    for (GameObject& c : g_charPlacementHeapRecords)
        c.model = nullptr;  // the model goes with this test
}

}  // namespace
