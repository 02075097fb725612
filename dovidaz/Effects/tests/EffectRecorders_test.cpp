// The records of particle requests: no particle type (-1) is ignored without
// a note.
#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleRuntime.h"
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
        g_particlesLastEmit = ParticleEmitRequest{};
    }
};

TEST_F(EffectRecordersTest, ParticlesOfNoTypeAreIgnored) {
    const QoVec at = {1.0f, 2.0f, 3.0f};
    const VuVec p(at);
    Particles_EmitAt(-1, &p, nullptr, 50, 0.1f, nullptr, nullptr);
    Particles_EmitRotated(-1, &p, 3, 0.0f, 0, 0, nullptr);
    EXPECT_EQ(g_particlesLastEmit.calls, 0);
    EXPECT_EQ(Emitter_LastCall.calls, 0);
    Particles_EmitAt(2, &p, nullptr, 50, 0.1f, nullptr, nullptr);
    Particles_EmitRotated(3, &p, 3, 0.0f, 0, 0, nullptr);
    EXPECT_EQ(g_particlesLastEmit.calls, 2) << "the rotated form emits through the point form";
    EXPECT_EQ(Emitter_LastCall.calls, 1);
    EXPECT_EQ(Emitter_LastCall.type, 3);
    EXPECT_EQ(g_particlesLastEmit.type, 3);
    EXPECT_EQ(g_particlesLastEmit.count, 3);
}

}  // namespace
