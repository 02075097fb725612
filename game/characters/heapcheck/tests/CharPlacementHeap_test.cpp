// The centre and box of every character are recomputed each frame without
// taking heap memory: a counting operator new for this program (it has no
// other tests).
#include "game/characters/CharPlacement.h"

#include "game/characters/gameobject.h"
#include "game/characters/tests/charplacement_fixture.h"
#include "game/flow/gameflow.h"
#include "tools/testsupport/qo_counting_new.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kCharPlacementHeapRecords = 64;
GameObject g_charPlacementHeapRecords[kCharPlacementHeapRecords];

TEST(CharPlacementHeap, CentreUpdateOverTheArrayAllocatesNothing) {
    CharPlacementTypeFixture fixture;
    GameFrameTime = 1.0f / 30.0f;
    for (int32_t i = 0; i < kCharPlacementHeapRecords; ++i) {
        GameObject& c = g_charPlacementHeapRecords[i];
        c.charFlags = 0x2001;
        c.pos = {float(i), 0.0f, 0.0f};
        c.prevPos = c.pos;
        fixture.Apply(&c);
    }
    const uint64_t before = QoCountingNewCount();
    for (GameObject& c : g_charPlacementHeapRecords)
        Char_UpdateCentre(&c);
    EXPECT_EQ(QoCountingNewCount(), before);
    EXPECT_FLOAT_EQ(g_charPlacementHeapRecords[63].centre.x, 63.0f);
    EXPECT_FLOAT_EQ(g_charPlacementHeapRecords[63].centre.y, 0.8f);
    EXPECT_FLOAT_EQ(g_charPlacementHeapRecords[63].boxMax.y, 1.6f);
}

}  // namespace
