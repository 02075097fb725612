// The terrain surface set-up fills the AI properties' surfaces table.
#include "dovidaz/ai/AIProperties.h"
#include "game/ai/TerrainRegistrySeams.h"
#include "game/levels/surfacetypes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct SurfaceFeedTest : ::testing::Test {
    void SetUp() override {
        SurfaceTypesResetForTests();
        TerrainRegistrySeamsResetForTests();
        AIPropertiesResetForTests();
    }
    void TearDown() override {
        TerrainRegistrySeamsResetForTests();
        AIPropertiesResetForTests();
        SurfaceTypesResetForTests();
    }
};

// The game's 32 types, "kill" second: every type used but "kill"; the
// types whose names merely contain "kill" stay used. A second set-up starts
// the table afresh.
TEST_F(SurfaceFeedTest, EveryTerrainTypeBecomesASurface) {
    ASSERT_STREQ(SurfaceTypeTable[1].name, "kill");
    for (int32_t pass = 0; pass < 2; ++pass) {
        Surfaces_Register();
        ASSERT_EQ(AISurfaceTable::Count(), kSurfaceTypeCount);
        for (int32_t i = 0; i < kSurfaceTypeCount; ++i) {
            const AISurface* s = AISurfaceTable::Get(i);
            EXPECT_EQ(s->index, i);
            EXPECT_EQ(std::strncmp(s->name, SurfaceTypeTable[i].name, 16), 0);
            EXPECT_EQ(s->usage, i == 1 ? 0 : 3) << s->name;
            EXPECT_EQ(s->weighting, 0.0f);
        }
        EXPECT_EQ(g_AIProperties.currentSurface, AISurfaceTable::Get(0));
    }
}

// A name that fills its 16 bytes has no terminator: the surface keeps the
// 16 characters and nothing after them.
TEST_F(SurfaceFeedTest, AFullNameIsCutAtItsField) {
    std::memset(SurfaceTypeTable[4].name, 'q', sizeof SurfaceTypeTable[4].name);
    Surfaces_Register();
    EXPECT_EQ(std::strlen(AISurfaceTable::Name(4)), 16u);
}

}  // namespace
