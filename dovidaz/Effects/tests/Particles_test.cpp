// The particles' draw of a view: layer set 1, then 0, with the repeat flag.
#include <gtest/gtest.h>

#include "dovidaz/Effects/Particles.h"

namespace {

TEST(ParticlesDraw, AViewDrawsLayerSetOneThenZero) {
    ParticlesDrawResetForTests();
    Particles_DrawView(1);
    EXPECT_EQ(g_particlesDraw.drawViews, 1);
    EXPECT_EQ(g_particlesDraw.renderLayers, 2);
    EXPECT_EQ(g_particlesDraw.lastLayerSet, 0);
    EXPECT_EQ(g_particlesDraw.lastRepeat, 1);
    ParticlesDrawResetForTests();
}

}  // namespace
