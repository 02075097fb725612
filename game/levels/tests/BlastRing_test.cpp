// The blast ring and explosions: the ring of eight with its wrap, the
// explosion's effects, sounds, shake and judder (big and small, radius 0),
// the feedback of one blast and the per-frame walk of the ring.
#include "game/levels/BlastRing.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Effects/ExplosionTypes.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/hud/DebrisPartsSeams.h"
#include "game/levels/GameCamExtras.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

namespace {

// Clears the ring, the call recorders, the camera and the random numbers before a test, so counts
// can be checked as absolute numbers. The explosion test calls SetUp again for its cases for the
// same reason.
class BlastRingTest : public ::testing::Test {
protected:
    void SetUp() override {
        BlastRingResetForTests();
        QoSeamsResetForTests();
        CharInteractionsResetForTests();
        CharEffectSeamsResetForTests();
        // The explosion cases without judder expect an amplitude of 0, which comes from this fresh
        // camera.
        GameCam_Main = GameCamera{};
        BlastApplySeamsResetForTests();
        DebrisPartsSeamsResetForTests();
        GameRandom_Reset();
        ExplosionTypes_Reset();
    }
    void TearDown() override {
        BlastRingResetForTests();
        ExplosionTypes_Reset();
    }
};

TEST_F(BlastRingTest, TheNinthBlastReplacesTheFirst) {
    GameObject owner{};
    owner.playerIndex = 1;
    BlastRecord* first = nullptr;
    // Nine blasts go into eight slots: blast 8 lands in slot 8 % 8 = 0 and leaves the index at 1.
    // It is the one with an owner, so slots 0 and 1 show the owner fields with and without one.
    for (int32_t i = 0; i < 9; ++i) {
        const QoVec at = {float(i), 0.0f, 0.0f};
        BlastRecord* b = Blasts_Add(&at, 1.0f + float(i), 0.25f, i == 8 ? &owner : nullptr, 3,
                                    0x10u + uint32_t(i), 2);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b, &Blasts_Ring[i % kBlastRing]);
        if (i == 0)
            first = b;
    }
    EXPECT_EQ(Blasts_Index, 1);
    // The ring holds blasts 1 to 8; slot 0 has the ninth.
    EXPECT_EQ(first->position.x, 8.0f);
    EXPECT_EQ(first->radius, 9.0f);
    EXPECT_EQ(first->owner, &owner);
    EXPECT_EQ(first->ownerGroup, 1u);                    // the owner's player number
    EXPECT_EQ(Blasts_Ring[1].ownerGroup, uint32_t(-1));  // no owner
    // The hit flags handed on: the owner's hit-type bits, none without one.
    EXPECT_EQ(first->hitFlags, Char_HitTypeBits(&owner));
    EXPECT_EQ(Blasts_Ring[1].hitFlags, 0u);
    for (int32_t i = 1; i < kBlastRing; ++i)
        EXPECT_EQ(Blasts_Ring[i].position.x, float(i));
    // Slot 3 still has blast 3, so its flags are 0x10 + 3 = 0x13. The age and work fields show
    // what a new blast starts with.
    const BlastRecord& b = Blasts_Ring[3];
    EXPECT_EQ(b.duration, 0.25f);
    EXPECT_EQ(b.age, 0.0f);
    EXPECT_EQ(b.kind, 3);
    EXPECT_EQ(b.flags, 0x13u);
    EXPECT_EQ(b.team, 2);
    EXPECT_EQ(b.work[0], 0u);
    EXPECT_EQ(b.work[1], 0u);
    EXPECT_EQ(b.work16, 0);
    EXPECT_EQ(b.work8a, 1);
    EXPECT_EQ(b.work8b, 255);
    // Neighbours must differ, so the value is drawn per blast.
    EXPECT_NE(Blasts_Ring[3].random, Blasts_Ring[4].random);
    // Clearing empties the ring.
    Blasts_Clear();
    EXPECT_EQ(Blasts_Index, 0);
    EXPECT_EQ(Blasts_Ring[0].radius, 0.0f);
}

TEST_F(BlastRingTest, ExplosionsSmallBigAndWithoutRadius) {
    // blast tells whether a ring entry is expected. The sound, shake and judder columns are
    // checked whether or not there is one.
    struct Case {
        const char* name;
        uint32_t flags;
        float radius;
        bool blast;
        float blastRadius, duration;
        int32_t sounds;
        float shake;
        int32_t judders;
    };
    // A big explosion of radius 2.0 is registered with 3.5 and lasts 0.875 s, which is 1.75 times
    // the given radius and 1.75 times the small one's 0.5 s. A radius of 0 or less adds no blast,
    // yet a big explosion still has its second sound, stronger shake and judder.
    const Case cases[] = {
        {"small", 0x1, 1.0f, true, 1.0f, 0.5f, 1, 1.0f, 0},
        {"big", kExplosionBig, 2.0f, true, 3.5f, 0.875f, 2, 2.0f, 1},
        {"radius 0", 0x1, 0.0f, false, 0, 0, 1, 1.0f, 0},
        {"big, negative radius", kExplosionBig, -1.0f, false, 0, 0, 2, 2.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Particles_ExplosionTypes[0] = 4;
        Particles_ExplosionTypes[1] = 5;
        Particles_ExplosionTypes[2] = 6;
        // The judder phase depends on the next random number, so that number is worked out here,
        // before Explosion_Spawn draws it. From a state of 0 the step gives 1, which is below
        // 0x8000, so the phase would be 1.
        const int32_t next = (Rand16Peek() * 9421 + 1) & 0xFFFF;
        const QoVec at = {1.0f, 2.0f, 3.0f};
        GameCam_Main.eye = at;  // the judder's source at the eye: full amplitude
        BlastRecord* b = Explosion_Spawn(&at, c.flags, c.radius);
        // The effects, debris, rumble, sound and shake happen in every case.
        EXPECT_EQ(CharEffectSeams_Record.effects, 3);
        EXPECT_EQ(CharEffectSeams_Record.lastType, 6);
        EXPECT_EQ(CharEffectSeams_Record.lastPos.z, 3.0f);
        EXPECT_EQ(Parts_SpawnRecord.calls, 1);
        EXPECT_EQ(Parts_SpawnRecord.slot, 4);
        EXPECT_EQ(Rumble_Record.allCalls, 1);
        EXPECT_EQ(Rumble_Record.allStrength, 0.5f);
        EXPECT_EQ(Rumble_Record.allTicks, 2);
        EXPECT_EQ(Sfx_PlayRecord.calls, c.sounds);
        EXPECT_EQ(Sfx_PlayRecord.sound, kExplosionSound);
        EXPECT_EQ(Sfx_PlayRecord.position.y, 2.0f);
        EXPECT_EQ(GameCam_Main.shakeTarget, c.shake);
        EXPECT_EQ(GameCam_Main.shakeTime, 1.0f);
        EXPECT_EQ(GameCam_Main.shakeSpeed, 1.0f);
        EXPECT_EQ(GameCam_Main.judderAmplitude, c.judders ? 2.0f : 0.0f);
        if (c.judders) {
            EXPECT_EQ(GameCam_Main.judderPhase, next < 0x8000 ? 1 : 0);
            EXPECT_EQ(GameCam_Main.judderKind, 2);
        }
        if (!c.blast) {
            EXPECT_EQ(b, nullptr);
            EXPECT_EQ(Blasts_Index, 0) << "no blast registered";
            continue;
        }
        ASSERT_EQ(b, &Blasts_Ring[0]);
        EXPECT_FLOAT_EQ(b->radius, c.blastRadius);
        EXPECT_FLOAT_EQ(b->duration, c.duration);
        // The caller's flags are kept and the explosion bit is added, the bit that decides the
        // feedback in Blast_Rumble.
        EXPECT_EQ(b->flags, c.flags | kBlastExplosion);
        EXPECT_EQ(b->owner, nullptr);
        EXPECT_EQ(b->kind, -1);
        EXPECT_EQ(b->team, 255);
    }
    // A null position is refused although the radius is valid.
    EXPECT_EQ(Explosion_Spawn(nullptr, 0, 1.0f), nullptr);
}

TEST_F(BlastRingTest, BlastRumbleByKind) {
    const QoVec at = {};
    GameObject owner{};
    owner.playerIndex = 1;
    // An explosion rumbles all pads and judders the camera. It has an owner here, yet that
    // player's pad gets no weak rumble of its own.
    BlastRecord* explosion = Blasts_Add(&at, 1.0f, 1.0f, &owner, -1, kBlastExplosion, 255);
    Blast_Rumble(explosion);
    EXPECT_EQ(Rumble_Record.allCalls, 1);
    EXPECT_EQ(Rumble_Record.allStrength, 0.5f);
    EXPECT_FLOAT_EQ(GameCam_Main.judderAmplitude, 0.2f);
    EXPECT_EQ(Rumble_Record.weakCalls, 0);

    // Without the explosion bit the rumble goes to the owner's pad, for 0.1 s.
    BlastRecord* owned = Blasts_Add(&at, 1.0f, 1.0f, &owner, 0, 0x2, 1);
    Blast_Rumble(owned);
    EXPECT_EQ(Rumble_Record.weakCalls, 1);
    EXPECT_EQ(Rumble_Record.weakPad, Player_RumblePad(1));
    EXPECT_EQ(Rumble_Record.weakSeconds, 0.1f);

    BlastRecord* ownerless = Blasts_Add(&at, 1.0f, 1.0f, nullptr, 0, 0x2, 1);
    // Neither a blast without an owner nor a null blast adds a call, so both counts stay at 1.
    Blast_Rumble(ownerless);
    Blast_Rumble(nullptr);
    EXPECT_EQ(Rumble_Record.weakCalls, 1);
    EXPECT_EQ(Rumble_Record.allCalls, 1);
}

TEST_F(BlastRingTest, TheRingWalkAgesDropsOwnersAndApplies) {
    const QoVec at = {};
    // charFlags bit 0 marks an owner still in play. gone has it clear, so the first update in
    // which its blast is applied drops it.
    GameObject active{}, gone{};
    active.charFlags = 0x1;
    Blasts_Add(&at, 1.0f, 0.3f, &active, 0, 0, 0);
    Blasts_Add(&at, 1.0f, 0.3f, &gone, 0, 0, 0);
    Blasts_Update(0.2f);
    EXPECT_FLOAT_EQ(Blasts_Ring[0].age, 0.2f);
    EXPECT_EQ(Blasts_Ring[0].owner, &active);
    EXPECT_EQ(Blasts_Ring[1].owner, nullptr);
    // The age reaches the duration: capped, and the blast is over: the owner
    // check (part of applying) does not run that frame, nor ever again.
    active.charFlags = 0;
    // 0.2 + 0.2 would make 0.4, so the age is held at 0.3.
    Blasts_Update(0.2f);
    EXPECT_EQ(Blasts_Ring[0].age, 0.3f);
    EXPECT_EQ(Blasts_Ring[0].owner, &active);
    Blasts_Update(0.2f);
    EXPECT_EQ(Blasts_Ring[0].owner, &active);
}

TEST_F(BlastRingTest, ABlastNoLongerThanAFrameIsNeverApplied) {
    // An owner that has left play would be forgotten by an application.
    const QoVec at = {};
    GameObject gone{};
    // One duration is shorter than the frame and one equals it. In both cases the age reaches the
    // duration in the first update, and the owner that stays is the sign that the blast was not
    // applied.
    for (float duration : {0.01f, 1.0f / 30.0f}) {
        BlastRecord* b = Blasts_Add(&at, 1.0f, duration, &gone, 0, 0, 0);
        Blasts_Update(1.0f / 30.0f);
        EXPECT_EQ(b->age, duration);
        EXPECT_EQ(b->owner, &gone) << duration;
    }
}

TEST_F(BlastRingTest, ANonPlayerOwnerGivesNoPadRumble) {
    const QoVec at = {};
    GameObject monster{};
    // With -1 the blast has an owner but no player number, and so no pad to rumble.
    monster.playerIndex = -1;
    Blast_Rumble(Blasts_Add(&at, 1.0f, 1.0f, &monster, 0, 0x2, 1));
    EXPECT_EQ(Rumble_Record.weakCalls, 0);
}

}  // namespace
