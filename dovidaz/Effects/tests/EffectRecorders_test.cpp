// The recorders that stand in for the particle emitters and dynamic lights:
// no light and no particle type (-1) are ignored without a note.
#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/DynLightSeams.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleEmitSeams.h"
#include "dovidaz/Maths/vuvec.h"

#include <gtest/gtest.h>

namespace {

class EffectRecordersTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        QoSeamsResetForTests();
        DynLightSeamsResetForTests();
        EmitterCallsResetForTests();
        ParticleEmitSeamsResetForTests();
    }
};

TEST_F(EffectRecordersTest, LightPlacementsKeepWhatTheyAreGivenAndIgnoreNoLight) {
    const QoVec at = {1.0f, 2.0f, 3.0f}, red = {1.0f, 0.0f, 0.0f}, blue = {0.0f, 0.0f, 1.0f};
    for (int32_t light : {-1, -5}) {
        DynLight_SetPosition(light, &at);
        DynLight_SetRange(light, 0.5f, 1.5f);
        DynLight_SetColours(light, &red, &blue);
    }
    EXPECT_EQ(DynLight_Record.placements, 0);
    EXPECT_EQ(QoSeamCallCount(), 0);
    DynLight_SetPosition(4, &at);
    DynLight_SetRange(4, 0.5f, 1.5f);
    DynLight_SetColours(4, &red, &blue);
    DynLight_SetColours(4, nullptr, &red);  // the first colour stays
    EXPECT_EQ(DynLight_Record.placements, 4);
    EXPECT_EQ(DynLight_Record.light, 4);
    EXPECT_EQ(DynLight_Record.position.z, 3.0f);
    EXPECT_EQ(DynLight_Record.range[1], 1.5f);
    EXPECT_EQ(DynLight_Record.colours[0].x, 1.0f);
    EXPECT_EQ(DynLight_Record.colours[1].x, 1.0f);
}

TEST_F(EffectRecordersTest, ParticlesOfNoTypeAreIgnored) {
    const QoVec at = {1.0f, 2.0f, 3.0f};
    const VuVec p(at);
    Particles_Emit(-1, &at, nullptr, 50.0f);
    Particles_EmitRotated(-1, &p, 3, 0.0f, 0, 0, nullptr);
    EXPECT_EQ(ParticleEmit_Record.calls, 0);
    EXPECT_EQ(Emitter_LastCall.calls, 0);
    Particles_Emit(2, &at, nullptr, 50.0f);
    Particles_EmitRotated(3, &p, 3, 0.0f, 0, 0, nullptr);
    EXPECT_EQ(ParticleEmit_Record.calls, 1);
    EXPECT_EQ(Emitter_LastCall.type, 3);
}

}  // namespace
