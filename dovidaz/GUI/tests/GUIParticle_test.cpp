// GUI particle objects and the sweep after the GUI's drawing.
#include "dovidaz/GUI/GUIParticle.h"

#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/GUI/tests/gui_fixture.h"

namespace {

using GUIParticleTest = gui_test::GUITest;

TEST_F(GUIParticleTest, TheSweepReleasesTheHiddenAndStopsTheUndrawn) {
    EmitterCallsResetForTests();
    QoMtx at;
    QoMtxSetIdentity(&at);
    GUIParticle shown, hidden, skipped, neverShown;
    neverShown.visible = 0.0f;
    // All four get a Draw call, but only the three visible ones register with the sweep.
    for (GUIParticle* p : {&shown, &hidden, &skipped, &neverShown})
        p->Draw(&at, 0xFFFFFFFFu);
    EXPECT_EQ(GUI_ParticleCount(), 3) << "an invisible one does not join";
    EXPECT_EQ(neverShown.registered, 0);
    GUI_SweepParticles();
    EXPECT_EQ(GUI_ParticleCount(), 3);

    // The next frame: one hidden by its page, one whose parent was not drawn.
    hidden.visible = 0.0f;
    shown.Draw(&at, 0xFFFFFFFFu);
    // The hidden particle still receives its Draw call, while the skipped one gets none. That
    // difference decides whether the sweep releases the emitter or stops it.
    hidden.Draw(&at, 0xFFFFFFFFu);
    // The counters keep running, so the test compares differences across the sweep and not totals.
    const int32_t stops = Emitter_LastCall.stops, releases = Emitter_LastCall.releases;
    GUI_SweepParticles();
    EXPECT_EQ(GUI_ParticleCount(), 1);
    EXPECT_EQ(shown.registered, 1);
    // The sweep clears the mark on those it keeps, so a particle has to be drawn again each frame
    // to stay registered.
    EXPECT_EQ(shown.drawn, 0);
    EXPECT_EQ(hidden.registered, 0);
    EXPECT_EQ(skipped.registered, 0);
    EXPECT_EQ(Emitter_LastCall.releases - releases, 1) << "the hidden one's particles finish";
    EXPECT_EQ(Emitter_LastCall.stops - stops, 1) << "the undrawn one stops at once";
    // Shown again, it joins again.
    skipped.Draw(&at, 0xFFFFFFFFu);
    EXPECT_EQ(GUI_ParticleCount(), 2);
}

TEST_F(GUIParticleTest, ParticlesComeFromGUIFiles) {
    GUIParser parser;
    ISerialise* made = parser.CreateBlockObject("Particle", nullptr);
    auto* particle = dynamic_cast<GUIParticle*>(made);
    ASSERT_NE(particle, nullptr);
    particle->type = 7;
    // The clone carries the type over but has no emitter of its own yet, shown by -1. The test
    // owns both objects and deletes them.
    ISerialise* copy = GUIParser::CloneObject(particle);
    ASSERT_NE(dynamic_cast<GUIParticle*>(copy), nullptr);
    EXPECT_EQ(static_cast<GUIParticle*>(copy)->type, 7);
    EXPECT_EQ(static_cast<GUIParticle*>(copy)->emitter, -1);
    delete copy;
    delete made;
}

}  // namespace
