// The tracked lighting state: its setters reach the renderer, and a restore
// sets the saved lights on the renderer again.
#include "davade/qo3d/qolightstack.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qorenderstate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The hook installed in the full-stack test captures nothing, so the lines it collects live here;
// each is stored as a string of its own.
std::vector<std::string> g_lightStackWarnings;

// Stack, tracked state, renderer record and warning hook are shared by the whole process, so they
// are reset on both sides of every test. The last test, for one, ends with a full stack and its
// hook still installed.
class LightStack : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        QoRndrLightingStackResetForTests();
        QoRndrStateRecordResetForTests();
        QoSetWarningHook(nullptr);
        g_lightStackWarnings.clear();
    }

    // Ambient (a, a, a) and three lights of colour (a, 0, 0) along x, y, z.
    static void Level(float a) {
        // Ambient fills all three channels while the lights are red only, so one number identifies
        // the whole set.
        const float ambient[3] = {a, a, a}, colour[3] = {a, 0, 0};
        const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
        QoRndrSetAmbientTracked(ambient);
        QoRndrSetDirLightsTracked(x, colour, y, colour, z, colour);
    }
    // Whether the renderer holds the lights of Level(a).
    static bool RendererHasLevel(float a) {
        // Samples a few elements instead of comparing every one. Exact equality holds because the
        // levels used (0.75, 0.5, 0.25, 0.125) have exact float values and are only passed along.
        const QoRndrStateRecord& r = QoRndrStateRec;
        return r.ambient[1] == a && r.lightColours[2][0] == a && r.lightDirections[1][1] == 1.0f &&
               r.lightDirections[2][2] == 1.0f;
    }
};

TEST_F(LightStack, TrackedSettersKeepACopyAndReachTheRenderer) {
    Level(0.5f);
    EXPECT_TRUE(RendererHasLevel(0.5f));
    EXPECT_EQ(QoLightingTracked.ambient[2], 0.5f);
    EXPECT_EQ(QoLightingTracked.colours[1][0], 0.5f);
    // One change for the ambient and one for the three directional lights, which count together as
    // a single change.
    EXPECT_EQ(QoRndrStateRec.lightingChangeCount, 2);

    const float d[3] = {0, -1, 0}, c[3] = {0.25f, 0.25f, 0.25f};
    QoRndrSetSecondDirLightsTracked(d, c, d, c, d, c);
    EXPECT_EQ(QoLightingTracked.secondDirections[2][1], -1.0f);
    EXPECT_EQ(QoRndrStateRec.lightingChangeCount, 2) << "the second set stays off the renderer";

    const float dir[3] = {0, 0, -1}, colour[4] = {1, 1, 1, 1};
    QoRndrSetSpecularTracked(dir, colour);
    // The two flags have opposite senses: a given direction clears its flag, a given colour sets
    // its own.
    EXPECT_EQ(QoLightingTracked.specularDirectionUnset, 0);
    EXPECT_EQ(QoLightingTracked.specularColourSet, 1);
    EXPECT_EQ(QoRndrStateRec.specularDirection[2], -1.0f);
    // Null arguments turn only the flags over; the last values stay in the tracked state and on
    // the renderer.
    QoRndrSetSpecularTracked(nullptr, nullptr);
    EXPECT_EQ(QoLightingTracked.specularDirectionUnset, 1);
    EXPECT_EQ(QoLightingTracked.specularColourSet, 0);
    EXPECT_EQ(QoLightingTracked.specularDirection[2], -1.0f) << "kept";
    EXPECT_EQ(QoRndrStateRec.specularColour[0], 1.0f) << "the renderer keeps its own";
}

TEST_F(LightStack, ARestoreGivesTheSavedLightsBackInNestedPairs) {
    Level(0.5f);
    // Taken by value, so the later levels can't alter it before the comparison at the end.
    const QoLightingTrackedState outer = QoLightingTracked;
    EXPECT_EQ(QoRndrPushLightingState(), 1);
    Level(0.25f);
    EXPECT_EQ(QoRndrPushLightingState(), 2);
    Level(0.125f);
    EXPECT_TRUE(RendererHasLevel(0.125f));

    // Last in, first out: 0.125 is live, the first restore brings back 0.25 and the second 0.5.
    EXPECT_TRUE(QoRndrRestoreLightingState());
    EXPECT_TRUE(RendererHasLevel(0.25f));
    EXPECT_EQ(QoLightingTracked.ambient[0], 0.25f);
    EXPECT_TRUE(QoRndrRestoreLightingState());
    EXPECT_TRUE(RendererHasLevel(0.5f));
    // Comparing bytes also covers the fields that Level doesn't write, such as the specular flags
    // and the second light set.
    EXPECT_EQ(std::memcmp(&QoLightingTracked, &outer, sizeof outer), 0);
    EXPECT_EQ(QoRndrLightingStackDepth(), 0);

    // An empty stack: a restore does nothing.
    Level(0.75f);
    // Read after Level, so only the two refused restores could still move the count.
    const int32_t changes = QoRndrStateRec.changeCount;
    EXPECT_FALSE(QoRndrRestoreLightingState());
    EXPECT_FALSE(QoRndrRestoreLightsOnly());
    EXPECT_TRUE(RendererHasLevel(0.75f));
    EXPECT_EQ(QoRndrStateRec.changeCount, changes);
}

// The specular direction comes back only when the saved state had one, the
// colour only when it had one; the lights-only restore leaves both alone.
TEST_F(LightStack, TheSpecularLightComesBackOnlyWhenTheSavedStateHadIt) {
    const float saved[3] = {0, 1, 0}, later[3] = {1, 0, 0}, colour[4] = {0.5f, 0.5f, 0.5f, 1};
    const float other[4] = {0.1f, 0.2f, 0.3f, 1};
    QoRndrSetSpecularTracked(saved, nullptr);
    QoRndrPushLightingState();
    QoRndrSetSpecularTracked(later, colour);
    // Before this the renderer holds (1, 0, 0) and 0.5. Only the direction was saved, so it
    // returns to (0, 1, 0) and the colour stays.
    QoRndrRestoreLightingState();
    EXPECT_EQ(QoRndrStateRec.specularDirection[1], 1.0f) << "the saved direction again";
    EXPECT_EQ(QoRndrStateRec.specularColour[0], 0.5f) << "no saved colour: the renderer's stays";

    QoRndrSetSpecularTracked(nullptr, other);
    QoRndrPushLightingState();
    QoRndrSetSpecularTracked(later, colour);
    // The mirrored case: the colour goes from 0.5 back to 0.1, while the direction stays at (1, 0,
    // 0).
    QoRndrRestoreLightingState();
    EXPECT_EQ(QoRndrStateRec.specularDirection[0], 1.0f) << "no saved direction";
    EXPECT_EQ(QoRndrStateRec.specularColour[0], 0.1f);

    Level(0.5f);
    QoRndrPushLightingState();
    Level(0.25f);
    QoRndrSetSpecularTracked(saved, colour);
    // The saved state still has the 0.1 colour flagged as set, so a full restore would bring it
    // back; finding 0.5 afterwards tells the two restores apart.
    QoRndrRestoreLightsOnly();
    EXPECT_TRUE(RendererHasLevel(0.5f));
    EXPECT_EQ(QoRndrStateRec.specularDirection[1], 1.0f);
    EXPECT_EQ(QoRndrStateRec.specularColour[0], 0.5f);
}

TEST_F(LightStack, AFullStackRefusesThePush) {
    QoSetWarningHook([](const char* line) { g_lightStackWarnings.push_back(line); });
    for (int32_t i = 1; i <= kQoLightingStackDepth; ++i)
        EXPECT_EQ(QoRndrPushLightingState(), i);
    // Zero can't be mistaken for a depth, since a push that succeeds returns at least 1. The
    // single warning also shows that the pushes that fitted gave none.
    EXPECT_EQ(QoRndrPushLightingState(), 0);
    EXPECT_EQ(QoRndrLightingStackDepth(), kQoLightingStackDepth);
    EXPECT_EQ(g_lightStackWarnings.size(), 1u);
}

}  // namespace
