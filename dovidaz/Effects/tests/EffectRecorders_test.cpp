// The recorders that stand in for the particle emitters: no particle type
// (-1) is ignored without a note.
#include "davade/qocore/qoseams.h"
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
        EmitterCallsResetForTests();
        ParticleEmitSeamsResetForTests();
    }
};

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
    EXPECT_EQ(Emitter_LastCall.calls, 1);
    EXPECT_EQ(Emitter_LastCall.type, 3);
}

}  // namespace
