// The weapon control of a shooter: which shoot animation and target a
// press picks (ahead, then a side or the back for a player who has those
// animations, else a shootable part), the refire wait and the halved
// speed, the charge that shoots again on release, the aim state's lock and
// release, the bolt a side shot sends off without a target, the places where no shot starts, and
// the aim anim taking aim plays; a shootable blow-up under the reticle.
#include "game/characters/tests/charshot_fixture.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "game/characters/CharAbilityStandIns.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContexts.h"
#include "game/cutscenes/CutsceneList.h"
#include "game/gameplay/BoltType.h"
#include "game/gameplay/BoltTypes.h"
#include "game/gameplay/Bolts.h"
#include "game/gameplay/CharShoot.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/tests/blowup_world.h"
#include "game/hud/GameMessages.h"
#include "game/hud/PartTargets.h"
#include "game/interactions/GameSfx.h"
#include "game/progress/BoltAssist.h"

#include <gtest/gtest.h>

namespace charfight_test {
namespace {

class WeaponControlTest : public CharShotFixture {
protected:
    void TearDown() override {
        QoCameraResetForTests();
        CharShootResetForTests();
        CharAbilityStandInsResetForTests();
        Cutscene_Running = 0;
        CharShotFixture::TearDown();
    }
    // The camera behind the shooter, looking along +z at its chest height.
    static void CameraBehindShooter() {
        QoMtxSetIdentity(&QoCameraMain.mtx);
        QoCameraMain.mtx.m[3][1] = 0.5f;
        QoCameraMain.mtx.m[3][2] = -5.0f;
        QoCameraMain.fov = 1.0f;
        QoCameraMain.aspect = 0.75f;
        QoCameraMain.nearclip = 0.1f;
        QoCameraMain.farclip = 100.0f;
        QoCameraUpdateMatrices(&QoCameraMain);
    }
    // A shooter at the origin facing +z, in no state.
    GameObject& Shooter(bool player) {
        GameObject& c = player ? PlacePlayer(0, 0, 0.0f, 0.0f) : Place(0, 0.0f, 0.0f);
        c.shootAnim = int16_t(kAnimFire);
        return c;
    }
};

TEST_F(WeaponControlTest, APressPicksTheShootAnimationWhoseConeFindsATarget) {
    const int16_t fire = int16_t(kAnimFire);
    const struct {
        const char* what;
        bool player, sides, aims;
        QoVec foe;
        int32_t anim;
        bool targeted;
    } cases[] = {
        // (The model gains the side animations after the first case.)
        {"to the left without the animation", true, false, true, {5.0f, 0.0f, 0.0f}, fire, false},
        {"ahead", true, true, true, {0.0f, 0.0f, 5.0f}, fire, true},
        {"to the left", true, true, true, {5.0f, 0.0f, 0.0f}, kAnimFireLeft, true},
        {"to the right", true, true, true, {-5.0f, 0.0f, 0.0f}, kAnimFireRight, true},
        {"behind", true, true, true, {0.0f, 0.0f, -5.0f}, kAnimFireBack, true},
        {"wide ahead: the 60-degree cone", true, false, true, {2.0f, 0.0f, 5.0f}, fire, true},
        {"out of range", true, true, true, {0.0f, 0.0f, 12.0f}, fire, false},
        {"a computer shooter turns to no side", false, true, true, {5.0f, 0.0f, 0.0f}, fire, false},
        {"a shooter that never aims", true, true, false, {0.0f, 0.0f, 5.0f}, fire, false},
    };
    Give({fire});
    bool given = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.sides != given)
            Give({int16_t(kAnimFireLeft), int16_t(kAnimFireRight), int16_t(kAnimFireBack)});
        given = c.sides;
        GameObject& s = Shooter(c.player);
        // A player shoots at computer characters, a computer one at players.
        GameObject& foe =
            c.player ? Place(1, c.foe.x, c.foe.z) : PlacePlayer(1, 1, c.foe.x, c.foe.z);
        ASSERT_EQ(Character_WeaponControl(&s, 1, 1, c.aims ? 1 : 0), 1);
        EXPECT_TRUE(In(s, CharContextId_Shoot));
        EXPECT_EQ(s.ctx.ctxAnim, c.anim);
        EXPECT_EQ(s.shootTarget, c.targeted ? &foe : nullptr);
        EXPECT_EQ(s.shooting, 1);
        Place(1, 0.0f, 200.0f);
    }
}

TEST_F(WeaponControlTest, TheRefireWaitsForTheAnimationAndTheChargeShootsAgainOnRelease) {
    Give({int16_t(kAnimFire)});
    GameObject& s = Shooter(true);
    s.vel = {4.0f, 1.0f, 2.0f};
    ASSERT_EQ(Character_WeaponControl(&s, 1, 1, 1), 1);
    EXPECT_FLOAT_EQ(s.vel.x, 2.0f);
    EXPECT_FLOAT_EQ(s.vel.y, 1.0f);
    EXPECT_FLOAT_EQ(s.vel.z, 1.0f);
    EXPECT_NEAR(s.refireTimer, charleap_test::kAnimLength, 1e-4f);
    // Held for a second: a press during the refire wait starts nothing.
    int32_t shots = 0;
    for (int32_t f = 0; f < 30; ++f)
        shots += Character_WeaponControl(&s, 1, f == 3, 1);
    EXPECT_EQ(shots, 0);
    EXPECT_EQ(s.shotsStarted, 1);
    s.shooting = 0;
    // The release of a full charge begins a shot of three frames.
    EXPECT_EQ(Character_WeaponControl(&s, 0, 0, 1), 1);
    EXPECT_EQ(s.shooting, 1);
    EXPECT_EQ(s.shotCount, 3);
    EXPECT_EQ(s.chargeTimer, 0.0f);
    // A short hold shoots nothing on release.
    s.shooting = 0;
    s.refireTimer = 0.0f;
    ASSERT_EQ(Character_WeaponControl(&s, 1, 1, 1), 1);
    s.shooting = 0;
    for (int32_t f = 0; f < 5; ++f)
        Character_WeaponControl(&s, 1, 0, 1);
    EXPECT_EQ(Character_WeaponControl(&s, 0, 0, 1), 0);
    EXPECT_EQ(s.shooting, 0);
    // A freezing type refires after 0.25 s; a dead shooter does nothing.
    bolt.flags = kBoltFlagFreeze;
    s.refireTimer = 0.0f;
    s.chargeTimer = 0.0f;
    ASSERT_EQ(Character_WeaponControl(&s, 0, 1, 1), 1);
    EXPECT_FLOAT_EQ(s.refireTimer, 0.25f);
    s.refireTimer = 0.0f;
    s.health = 0;
    EXPECT_EQ(Character_WeaponControl(&s, 0, 1, 1), 0);
    // No bolt type: nothing to shoot.
    s.health = 4;
    data.boltType = -1;
    EXPECT_EQ(Character_WeaponControl(&s, 0, 1, 1), 0);
    EXPECT_EQ(Character_StartAiming(&s), 0);
    EXPECT_FALSE(In(s, CharContextId_ShootTargetting));
}

TEST_F(WeaponControlTest, WithNoCharacterAheadAPressAndAPlayersStartedShotAimAtAShootablePart) {
    bolt.farAngle = 0x1000;  // 22.5 degrees either side of the aim
    Give({int16_t(kAnimFire)});
    const struct {
        const char* what;
        bool started;  // Character_StartShot, else a press
        bool player, aims;
        bool aimed;
    } cases[] = {
        {"a press", false, true, true, true},
        {"a press of a shooter that never aims", false, true, false, false},
        {"a player's started shot", true, true, true, true},
        {"a computer character's started shot", true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FlyingPartsResetForTests();
        GameObject& s = Shooter(c.player);
        FlyingPart& part = FlyingParts_Pool[4];
        part.state = kFlyingPartLive;
        part.matrix.m[3][0] = 0.5f;
        part.matrix.m[3][1] = s.centre.y;
        part.matrix.m[3][2] = 6.0f;
        part.flagsA = kPartShootable;
        if (c.started) {
            Character_StartShot(&s, kAnimFire);
        } else {
            ASSERT_EQ(Character_WeaponControl(&s, 1, 1, c.aims ? 1 : 0), 1);
        }
        EXPECT_EQ((s.controlFlags2 & kCharControl2Aim) != 0, c.aimed);
        EXPECT_EQ(s.aimTargetObject == &part, c.aimed);
        if (c.aimed) {
            EXPECT_FLOAT_EQ(s.shootTargetPoint.z, 6.0f);
        }
    }
    FlyingPartsResetForTests();
}

TEST_F(WeaponControlTest, AnAimingPlayerLocksTheTargetHoldsTheLockAndShootsOnRelease) {
    CameraBehindShooter();
    Give({int16_t(kAnimFire)});
    GameObject& s = Shooter(true);
    GameObject& foe = Place(1, 0.0f, 5.0f);
    s.aimReticle[0] = 0.6f;
    ASSERT_EQ(Character_StartAiming(&s), 1);
    EXPECT_TRUE(In(s, CharContextId_ShootTargetting));
    EXPECT_EQ(s.aimReticle[0], 0.0f) << "centred";
    EXPECT_EQ(Sfx_PlayRecord.byId[kGameSoundTargetStart], 1);
    EXPECT_EQ(Character_WeaponControl(&s, 1, 0, 1), 0);
    EXPECT_EQ(s.lockedTarget, &foe);
    EXPECT_EQ(Sfx_PlayRecord.byId[kGameSoundLockOnP1], 1);
    EXPECT_EQ(Sfx_PlayRecord.byId[kGameSoundTargetingLoop], 1);
    EXPECT_EQ(Character_WeaponControl(&s, 1, 0, 1), 0);
    EXPECT_EQ(Sfx_PlayRecord.byId[kGameSoundLockOnP1], 1) << "the same target";
    // The target leaves the reticle: the lock holds for a second.
    Place(1, 5.0f, 0.0f);
    for (int32_t f = 0; f < 25; ++f)
        Character_WeaponControl(&s, 1, 0, 1);
    EXPECT_EQ(s.lockedTarget, &foe);
    for (int32_t f = 0; f < 10; ++f)
        Character_WeaponControl(&s, 1, 0, 1);
    EXPECT_EQ(s.lockedTarget, nullptr);
    // Back under the reticle; the release shoots at it.
    Place(1, 0.0f, 5.0f);
    Character_WeaponControl(&s, 1, 0, 1);
    ASSERT_EQ(Character_WeaponControl(&s, 0, 0, 1), 1);
    EXPECT_TRUE(In(s, CharContextId_Shoot));
    EXPECT_EQ(s.shootTarget, &foe);
    EXPECT_NEAR(s.refireTimer, charleap_test::kAnimLength, 1e-4f);
}

TEST_F(WeaponControlTest, TheAimTargetIsTheNearestEnemyInTheReticlesWindow) {
    QoMtxSetIdentity(&QoCameraMain.mtx);
    QoCameraMain.mtx.m[3][1] = 0.5f;
    QoCameraMain.fov = 1.0f;
    QoCameraMain.aspect = 0.75f;
    QoCameraMain.nearclip = 0.1f;
    QoCameraMain.farclip = 100.0f;
    QoCameraUpdateMatrices(&QoCameraMain);
    GameObject& s = Shooter(true);
    GameObject& near = Place(1, 0.2f, 10.0f);
    GameObject& centre = Place(2, 0.0f, 20.0f);
    Place(3, 0.0f, -10.0f);  // behind the camera
    AimTargetResult r;
    EXPECT_EQ(Character_FindAimTarget(nullptr, &s, 0, &r), &centre) << "nearest on screen";
    EXPECT_EQ(r.kind, kAimTargetCharacter);
    EXPECT_EQ(r.sight, 0);
    // The reticle moved over the other one; then off to the side of both.
    QoVec at;
    ASSERT_TRUE(Camera_ProjectPoint(&near.centre, 0.0f, &at, nullptr, &QoCameraMain));
    s.aimReticle[0] = at.x;
    EXPECT_EQ(Character_FindAimTarget(nullptr, &s, 0, &r), &near);
    s.aimReticle[0] = 0.5f;
    EXPECT_EQ(Character_FindAimTarget(nullptr, &s, 0, &r), nullptr);
    EXPECT_EQ(r.target, nullptr);
}

TEST_F(WeaponControlTest, AShootableBlowUpUnderTheReticleIsAimedAtLockedAndShotAtOnRelease) {
    CameraBehindShooter();
    BlowUpTestPool pool;
    BlowUpTestWorld level;
    Give({int16_t(kAnimFire)});
    GameObject& s = Shooter(true);
    BlowUp* plain = level.Add({0.0f, 0.5f, 4.0f});  // not shootable: passed over
    BlowUp* target = level.Add({0.0f, 0.5f, 8.0f}, kBlowUpShootable);
    ASSERT_TRUE(plain && target);
    AimTargetResult r;
    EXPECT_EQ(Character_FindAimTarget(level.world(), &s, 0, &r), target);
    EXPECT_EQ(r.kind, kAimTargetGizmo);
    EXPECT_EQ(r.value, int32_t(kBlowUpShootable));
    EXPECT_FLOAT_EQ(r.point.z, 8.0f);
    // A character nearer the reticle wins, unless the search leaves
    // characters out (once).
    GameObject& foe = Place(1, 0.0f, 6.0f);
    EXPECT_EQ(Character_FindAimTarget(level.world(), &s, 0, &r), &foe);
    AimSearch_SetSkipCharacters(1);
    EXPECT_EQ(Character_FindAimTarget(level.world(), &s, 0, &r), target);
    EXPECT_EQ(Character_FindAimTarget(level.world(), &s, 0, &r), &foe) << "only once";
    Place(1, 5.0f, 0.0f);  // off the screen's middle
    // Aimed at, locked as the aim target object, and shot at on release.
    ASSERT_EQ(Character_StartAiming(&s), 1);
    EXPECT_EQ(Character_WeaponControl(&s, 1, 0, 1), 0);
    EXPECT_EQ(s.aimTargetObject, target);
    EXPECT_EQ(s.lockedTarget, nullptr);
    EXPECT_EQ(Sfx_PlayRecord.byId[kGameSoundLockOnP1], 1);
    ASSERT_EQ(Character_WeaponControl(&s, 0, 0, 1), 1);
    EXPECT_TRUE(In(s, CharContextId_Shoot));
    EXPECT_TRUE(s.controlFlags2 & kCharControl2Aim);
    EXPECT_FLOAT_EQ(s.shootTargetPoint.z, 8.0f);
    // A broken one is no target.
    target->state |= kBlowUpStateDestroyed;
    EXPECT_EQ(Character_FindAimTarget(level.world(), &s, 0, &r), nullptr);
}

TEST_F(WeaponControlTest, WithoutATargetASideShotLeavesTurnedFromTheAim) {
    const struct {
        int16_t anim;
        float x, z;
    } cases[] = {
        {int16_t(kAnimFire), 0.0f, 1.0f},
        {int16_t(kAnimFireLeft), 1.0f, 0.0f},
        {int16_t(kAnimFireRight), -1.0f, 0.0f},
        {int16_t(kAnimFireBack), 0.0f, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.anim);
        BoltsResetForTests();
        GameObject& s = Shooter(true);
        s.anim.currentAnim = c.anim;
        ASSERT_EQ(Character_FireBolt(&s, 0, 0), 1);
        EXPECT_NEAR(Bolt_Pool[0].direction.x, c.x, 1e-4f);
        EXPECT_NEAR(Bolt_Pool[0].direction.z, c.z, 1e-4f);
    }
}

TEST_F(WeaponControlTest, AComputerShooterLeadsAMovingTargetAndAPlayerShootsTheFullRange) {
    for (const bool player : {false, true}) {
        SCOPED_TRACE(player);
        BoltsResetForTests();
        GameObject& s = Shooter(player);
        s.shootTargetPoint = {0.0f, 0.5f, 5.0f};
        s.shootTargetVelocity = {4.0f, 0.0f, 0.0f};
        s.controlFlags2 |= kCharControl2Aim;
        ASSERT_EQ(Character_FireBolt(&s, 0, 0), 1);
        const Bolt& b = Bolt_Pool[0];
        if (player) {
            EXPECT_NEAR(b.direction.x, 0.0f, 1e-4f);
        } else {
            // Where a bolt of speed 10 meets it: about 2 across for 5 ahead.
            EXPECT_GT(b.direction.x, 0.3f);
            EXPECT_LT(b.direction.x, 0.45f);
        }
        EXPECT_GT(b.direction.z, 0.0f);
    }
}

TEST_F(WeaponControlTest, WithoutATargetABarrelTypeFliesAlongItsWeaponsBarrel) {
    for (const bool barrel : {false, true}) {
        SCOPED_TRACE(barrel);
        BoltsResetForTests();
        bolt.flags2 = barrel ? uint32_t(kBoltFlag2AlongBarrel) : 0u;
        GameObject& s = Shooter(true);
        data.weaponShootLocators[0] = 0;
        s.locatorsPosed = 1;
        QoMtxSetIdentity(&s.locators[0]);
        // The weapon points its forward axis to +x, its barrel the other way.
        s.locators[0].m[2][0] = 1.0f;
        s.locators[0].m[2][2] = 0.0f;
        s.locators[0].m[3][1] = 1.0f;
        ASSERT_EQ(Character_FireBolt(&s, 0, 0), 1);
        const Bolt& b = Bolt_Pool[0];
        EXPECT_NEAR(b.direction.x, barrel ? -1.0f : 0.0f, 1e-4f);
        EXPECT_NEAR(b.direction.z, barrel ? 0.0f : 1.0f, 1e-4f);
        EXPECT_FLOAT_EQ(b.position.y, 1.0f) << "from the weapon point";
    }
}

}  // namespace
}  // namespace charfight_test

namespace charfight_test {
namespace {

TEST_F(WeaponControlTest, AimedAndSimpleShotsAreRefusedWhereShootingIsNotAllowed) {
    const struct {
        const char* what;
        bool cutscene, noShoot, frozen, gun, refusingMember;
        int32_t weapon, simple;  // what the weapon control and the simple shot answer
    } cases[] = {
        {"free", false, false, false, false, false, 1, 1},
        {"a cutscene plays", true, false, false, false, false, 0, 0},
        {"a no_shoot type", false, true, false, false, false, 0, 1},
        {"frozen", false, false, true, false, false, 0, 0},
        {"frozen with a gun", false, false, true, true, false, 1, 0},
        {"the party member that forbids it", false, false, false, false, true, 0, 1},
    };
    Give({int16_t(kAnimFire)});
    constexpr int32_t kMember = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Cutscene_Running = c.cutscene ? 1 : 0;
        data.flagWords[0] = (c.noShoot ? 0x4000u : 0u) | (c.refusingMember ? 0x1u : 0u);
        Shoot_RefusingMember = c.refusingMember ? kMember : -1;
        CharStandIn_Record.partyMembers = 1u << kMember;
        Sfx_PlayRecord = {};
        GameObject& s = Shooter(true);
        if (c.frozen)
            Char_EnterContext(&s, CharContextId_Frozen, -1);
        s.capabilityMask = c.gun ? kGizItemFlagGun : 0u;
        EXPECT_EQ(Character_WeaponControl(&s, 1, 1, 1), c.weapon);
        EXPECT_EQ(Sfx_PlayRecord.byId[71], c.refusingMember ? 1 : 0) << "\"menu_noentry\"";
        GameObject& t = Shooter(false);
        if (c.frozen)
            Char_EnterContext(&t, CharContextId_Frozen, -1);
        EXPECT_EQ(Character_TryShoot(&t, 1, 0, 0.2f), c.simple);
    }
    Cutscene_Running = 0;
}

TEST_F(WeaponControlTest, ASimpleShotWaitsThroughTheMiddleOfTheShootAnimation) {
    Give({int16_t(kAnimFire)});
    const float frames = CharModel_GetAnimFrames(&model, kAnimFire);
    ASSERT_GT(frames, 0.0f);
    const struct {
        const char* what;
        float share;  // of the shoot anim played
        int32_t shot;
    } cases[] = {
        {"early", 0.1f, 1},
        {"a third through", 0.35f, 0},
        {"past two thirds", 0.8f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& s = Shooter(false);
        Char_EnterContext(&s, CharContextId_Shoot, kAnimFire);
        CharAnimPlayer_SetAnim(&s.anim, kAnimFire);
        float* frame = CharAnimPlayer_GetFramePtr(&s.anim, kAnimFire, 1, 0);
        ASSERT_NE(frame, nullptr);
        *frame = 1.0f + c.share * frames;
        EXPECT_EQ(Character_TryShoot(&s, 1, 0, 0.2f), c.shot);
    }
    // In a jump a shot starts; in another state none does.
    GameObject& s = Shooter(false);
    Char_EnterContext(&s, CharContextId_Jump, -1);
    EXPECT_EQ(Character_TryShoot(&s, 1, 0, 0.2f), 1);
    Char_EnterContext(&s, CharContextId_Block, -1);
    EXPECT_EQ(Character_TryShoot(&s, 1, 0, 0.2f), 0);
}

TEST_F(WeaponControlTest, TakingAimPlaysTheFirstAimAnimationTheModelHas) {
    GameObject& s = Shooter(true);
    ASSERT_EQ(Character_StartAiming(&s), 1);
    EXPECT_EQ(s.ctx.ctxAnim, -1) << "no aim anim";
    Give({int16_t(kAnimAim2)});
    ASSERT_EQ(Character_StartAiming(&s), 1);
    EXPECT_EQ(s.ctx.ctxAnim, kAnimAim2);
    Give({int16_t(kAnimAim)});
    ASSERT_EQ(Character_StartAiming(&s), 1);
    EXPECT_EQ(s.ctx.ctxAnim, kAnimAim);
    EXPECT_TRUE(In(s, CharContextId_ShootTargetting));
}

}  // namespace
}  // namespace charfight_test
