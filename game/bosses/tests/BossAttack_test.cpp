// The attack list's walk, the area hit (ring, cool-down, push, who is hit),
// puppet wrappers and special groups.
#include "game/bosses/BossAttack.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscene.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/bosses/tests/bossattack_fixture.h"
#include "game/characters/CharContextIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using AreaHitTest = BossAttackTest;

// The area-hit tests measure from this point, so a character placed at (x, z) has exactly that
// offset from the centre of the attack.
const QoVec4 kAreaHitOrigin{0.0f, 0.0f, 0.0f, 1.0f};

TEST_F(AreaHitTest, RingsAndDiscs) {
    struct Case {
        float radius, width, distance;
        bool hit;
    } cases[] = {
        {2.0f, -1.0f, 0.0f, true},   // width -1: a full disc
        {2.0f, -1.0f, 1.9f, true},   //
        {2.0f, 2.0f, 0.1f, true},    // width at least the radius: a full disc
        {2.0f, 3.0f, 0.1f, true},    //
        {2.0f, 0.5f, 1.0f, false},   // inside the ring's hole
        {2.0f, 0.5f, 1.6f, true},    // on the ring
        {2.0f, -1.0f, 2.0f, false},  // exactly on the outer radius
        {2.0f, -1.0f, 2.5f, false},  // outside
    };
    for (const Case& k : cases) {
        // The factors 0.6 and 0.8 keep the total distance while using both axes: 1.6 becomes
        // (0.96, 1.28), whose length is 1.6 again.
        GameObject* c = Wren(0, k.distance * 0.6f, k.distance * 0.8f, 5.0f);
        // A cool-down left from the previous case would make the character immune and hide a hit,
        // so it is cleared before each call.
        c->areaHitCooldown = 0.0f;
        manager->HitCharactersInRadius(&kAreaHitOrigin, k.radius, k.width, 1, 1, 0.0f, 0);
        EXPECT_EQ(c->health < 8, k.hit) << k.radius << " " << k.width << " " << k.distance;
        // The cool-down may start only with a real hit; a miss has to leave it at 0.
        EXPECT_EQ(c->areaHitCooldown, k.hit ? kBossAreaHitCooldown : 0.0f);
    }
}

TEST_F(AreaHitTest, AHitCharacterIsImmuneForItsCoolDownAndNotPushed) {
    GameObject* c = Wren(0, 1.2f, 0.0f);
    manager->HitCharactersInRadius(&kAreaHitOrigin, 3.0f, -1.0f, 1, 1, 4.0f, 0);
    const int32_t after = c->health;
    EXPECT_LT(after, 8);
    EXPECT_FLOAT_EQ(c->areaHitCooldown, 2.5f);
    // The first hit pushed the character, so its velocity is zeroed here; anything but 0
    // afterwards would come from the second call.
    c->vel = {0.0f, 0.0f, 0.0f};
    c->areaHitCooldown = 0.01f;  // the last frame of the cool-down
    manager->HitCharactersInRadius(&kAreaHitOrigin, 3.0f, -1.0f, 1, 1, 4.0f, 0);
    EXPECT_EQ(c->health, after);
    EXPECT_EQ(c->vel.x, 0.0f);
    EXPECT_EQ(c->vel.y, 0.0f);
}

TEST_F(AreaHitTest, ThePushGrowsWithTheDistance) {
    struct Case {
        float x, z;
        float speed;  // horizontal; 0: no push at all
    } cases[] = {
        {0.0f, 0.0f, 0.0f},                // from the centre: no push
        {0.5f, 0.0f, 4.0f * 0.5f * 0.5f},  // within 1: the distance over 1
        {1.2f, 0.0f, 4.0f * 0.5f},         // near: the least factor 0.5
        {0.0f, -6.0f, 4.0f * 2.0f},        // 6 away: 6 / 3
    };
    for (const Case& k : cases) {
        GameObject* c = Wren(0, k.x, k.z);
        c->areaHitCooldown = 0.0f;
        c->vel = {0.0f, 0.0f, 0.0f};
        manager->HitCharactersInRadius(&kAreaHitOrigin, 10.0f, -1.0f, 1, 1, 4.0f, 0);
        EXPECT_NEAR(std::hypot(c->vel.x, c->vel.z), k.speed, 1e-5f) << k.x << " " << k.z;
        // The upward part doesn't scale with the distance: a pushed character gets 1, and one at
        // the centre gets 0.
        EXPECT_EQ(c->vel.y, k.speed > 0.0f ? 1.0f : 0.0f);
        if (k.speed > 0.0f) {  // away from the centre
            // A positive dot product of velocity and offset means the push points outward,
            // whichever axis the case uses.
            EXPECT_GT(c->vel.x * k.x + c->vel.z * k.z, 0.0f);
        }
    }
}

// Three calls widen the set of victims step by step. Characters refused by one call get no
// cool-down from it, so a later call can still hit them once their condition changes.
TEST_F(AreaHitTest, WhoIsHit) {
    GameObject* player = Wren(0, 0.5f, 0.0f);
    GameObject* partner = Wren(1, -0.5f, 0.0f, 0.0f, false);  // in the table, not controlled
    GameObject* bodiless = Wren(2, 0.0f, 0.5f);
    world->RemoveEntity(bodiless->body);
    GameObject* held = Wren(3, 0.0f, -0.5f);
    held->charFlags3 = 0x10000000u;  // without 0x2000000 in the fourth word
    manager->HitCharactersInRadius(&kAreaHitOrigin, 3.0f, -1.0f, 1, 1, 0.0f, 0);
    EXPECT_LT(player->health, 8);
    EXPECT_EQ(partner->health, 8);  // players only
    EXPECT_EQ(bodiless->health, 8);
    EXPECT_EQ(held->health, 8);
    // The fifth argument is now 0, which lets the attack reach characters that aren't controlled
    // by a player; the partner, spared above, loses health.
    manager->HitCharactersInRadius(&kAreaHitOrigin, 3.0f, -1.0f, 1, 0, 0.0f, 0);
    EXPECT_LT(partner->health, 8);
    held->charFlags4 = 0x2000000u;
    // A body out of the world counts while the character is held for a throw.
    bodiless->ctx.contextId = int16_t(CharContextId_Throw_Targeting);
    manager->HitCharactersInRadius(&kAreaHitOrigin, 3.0f, -1.0f, 1, 0, 0.0f, 0);
    EXPECT_LT(held->health, 8);
    // Elsewhere in these tests a context of -1 stands for none, so with a negative id the
    // character would not count as held and the check is skipped.
    if (CharContextId_Throw_Targeting >= 0) {
        EXPECT_LT(bodiless->health, 8);
    }
    // The body taken out above goes back, so the world holds the character's entity again when the
    // fixture is torn down.
    world->AddEntity(bodiless->body);
}

TEST_F(AreaHitTest, TheBossCharacterAttacksWithItsFlagBitRestored) {
    GameObject* c = Wren(0, 0.5f, 0.0f);
    GameObject* own = Wren(1, 20.0f, 0.0f, 0.0f, false);
    // The boss's own character leaves the player table and serves only as the attacker; at 20 away
    // it is also far outside the radius of 3.
    PlayerCharacters[1] = nullptr;
    boss.bossCharacter = own;
    // Both starting values are tried because the bit has to come back as it was, not merely end up
    // set or cleared.
    for (uint32_t before : {0u, 0x20u}) {
        own->charFlags = (own->charFlags & ~0x20u) | before;
        c->areaHitCooldown = 0.0f;
        manager->HitCharactersInRadius(&kAreaHitOrigin, 3.0f, -1.0f, 1, 1, 0.0f, 0);
        EXPECT_EQ(own->charFlags & 0x20u, before);
        // The started cool-down proves that the attack did land, so the flag comparison isn't
        // passing just because nothing happened.
        EXPECT_EQ(c->areaHitCooldown, kBossAreaHitCooldown);
    }
}

// ---- The list ----

// An attack that records its steps and may append another or finish.
struct StepAttack : BossAttack {
    FRAMEWORK_CLASS_ALLOCATION(StepAttack, g_frameworkPool)
    StepAttack(BigBossManager* m, std::vector<int>* steps, int id)
        : BossAttack(m), log(steps), me(id) {}
    // The order matters: the step is logged first, then a new attack may be appended, then another
    // one removed, and only then is this one marked finished for the walk to delete.
    void Update(float) override {
        log->push_back(me);
        if (spawn) {
            // Cleared before the insertion, so an attack spawns once and not again on the next
            // walk.
            spawn = false;
            manager->attacks.InsertAfter(new StepAttack(manager, log, me * 10), nullptr);
        }
        if (victim) {
            manager->attacks.Remove(victim);
            delete victim;
            victim = nullptr;
        }
        finished = finishNow;
    }
    // Points at a vector owned by the test, which must outlive every step of this attack.
    std::vector<int>* log;
    int me;
    bool spawn = false;
    bool finishNow = false;
    StepAttack* victim = nullptr;
};

// The walk saves the next link before it calls Update. When attack 1 appends 10, the saved link is
// 2, and 2 already links to 10 when its turn comes. When attack 2 appends 20, its saved link was
// null, so 20 waits for the next walk.
TEST_F(AreaHitTest, TheWalkReadsTheNextLinkFirst) {
    struct Case {
        int spawner;  // 1 or 2 of two attacks
        std::vector<int> steps;
    } cases[] = {
        {1, {1, 2, 10}},  // appended behind the last: stepped in the same walk
        {2, {1, 2}},      // appended by the last one: the next walk
    };
    for (const Case& k : cases) {
        std::vector<int> steps;
        auto* a = new StepAttack(manager.get(), &steps, 1);
        auto* b = new StepAttack(manager.get(), &steps, 2);
        manager->attacks.InsertAfter(a, nullptr);
        manager->attacks.InsertAfter(b, nullptr);
        (k.spawner == 1 ? a : b)->spawn = true;
        manager->StepAttacks(kDt);
        EXPECT_EQ(steps, k.steps) << k.spawner;
        // The attacks hold a pointer to this round's local vector, so they are destroyed before it
        // goes out of scope.
        manager->DestroyAttacks(false);
    }
}

TEST_F(AreaHitTest, FinishedAttacksAreDeletedAndAnUpdateMayNotRemoveAnother) {
    std::vector<int> steps;
    auto* a = new StepAttack(manager.get(), &steps, 1);
    auto* b = new StepAttack(manager.get(), &steps, 2);
    manager->attacks.InsertAfter(a, nullptr);
    manager->attacks.InsertAfter(b, nullptr);
    a->finishNow = true;
    manager->StepAttacks(kDt);
    EXPECT_EQ(Attacks(), 1);
    EXPECT_EQ(manager->attacks.Head(), b);
    auto* c = new StepAttack(manager.get(), &steps, 3);
    manager->attacks.InsertAfter(c, nullptr);
    // When b updates, the walk has already saved c as the next attack, and b then removes and
    // deletes exactly that one.
    b->victim = c;
    steps.clear();
    manager->StepAttacks(kDt);
    // Only b was stepped: the walk must notice that its saved link has left the list, count one
    // error and stop rather than touch the deleted attack.
    EXPECT_EQ(steps, std::vector<int>{2});
    EXPECT_EQ(errors, 1);
}

// ---- Puppets ----

TEST_F(AreaHitTest, APuppetLivesTwoUpdatesAfterItsLastCall) {
    GameObject* master = Wren(0, 0.0f, 0.0f);
    GameObject* puppet = Wren(1, 3.0f, 0.0f);
    CharInst inst;
    master->charInst = &inst;
    // The master's matrix is an identity with the translation (1, 2, 0), so the puppet's expected
    // place can be read straight from it.
    master->world.m[3][0] = 1.0f;
    master->world.m[3][1] = 2.0f;
    master->world.m[0][0] = master->world.m[1][1] = master->world.m[2][2] = 1.0f;
    master->world.m[3][3] = 1.0f;
    // A repeated call with the same master, joint and puppet renews the existing wrapper, so the
    // count stays at 1 through all five frames.
    for (int32_t frame = 0; frame < 5; ++frame) {  // called every frame: one wrapper
        PuppetWrapper* w = manager->AddPuppet(master, -1.0f, -1.0f, -1, puppet, 7, nullptr, false,
                                              false, kBossPuppetNoHeight, 0.5f);
        ASSERT_NE(w, nullptr);
        manager->StepAttacks(kDt);
        EXPECT_EQ(Attacks(), 1);
    }
    EXPECT_FLOAT_EQ(puppet->pos.x, 1.0f);
    EXPECT_FLOAT_EQ(puppet->pos.y, 2.5f);  // the height offset
    EXPECT_EQ(puppet->ctx.contextId, CharContextId_Puppet);
    EXPECT_EQ(puppet->ctx.ctxAnim, 7);
    // The step inside the last loop round was the first update after the final call, so this one
    // finds no renewal and ends the wrapper, which resets the puppet's context and animation to
    // -1.
    manager->StepAttacks(kDt);  // the second update after the last call
    EXPECT_EQ(Attacks(), 0);
    EXPECT_EQ(puppet->ctx.contextId, -1);
    EXPECT_EQ(puppet->ctx.ctxAnim, -1);
    // Another joint is another wrapper; a master without an instance ends it.
    manager->AddPuppet(master, -1.0f, -1.0f, -1, puppet, 7, nullptr, false, false,
                       kBossPuppetNoHeight, kBossPuppetNoHeight);
    manager->AddPuppet(master, -1.0f, -1.0f, 2, puppet, 7, nullptr, false, false,
                       kBossPuppetNoHeight, kBossPuppetNoHeight);
    EXPECT_EQ(Attacks(), 2);
    master->charInst = nullptr;
    manager->StepAttacks(kDt);
    EXPECT_EQ(Attacks(), 0);
}

TEST_F(AreaHitTest, SpecialGroupsRefuseNamesTheSceneLacks) {
    SpecialGroup* g = manager->AddSpecialGroup();
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->AddSpecial("NoSuchSpecial"));  // no scene at all
    // A refused name must not leave a half-filled entry in the group.
    EXPECT_EQ(g->specials.Count(), 0);
    manager->StepAttacks(kDt);
    EXPECT_EQ(Attacks(), 1);  // a group never finishes by itself
    manager->RemoveSpecialGroup(g);
    EXPECT_EQ(Attacks(), 0);
}

TEST_F(AreaHitTest, ASpecialGroupShowsAndHidesItsSpecialsTogether) {
    // A minimal scene built by hand: each entry ties a name to its own instance, and all three
    // instances start visible so that hiding can be seen.
    std::vector<QoSceneInstance> instances(3);
    std::vector<QoSceneSpecialEntry> entries = {{nullptr, "GlowA", &instances[0]},
                                                {nullptr, "GlowB", &instances[1]},
                                                {nullptr, "Other", &instances[2]}};
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    scene.specials = entries.data();
    scene.specialCount = int32_t(entries.size());
    scene.instanceInfo = &info;
    for (QoSceneInstance& instance : instances)
        instance.flags = kQoInstanceVisiblePair;
    BossAttack_SceneOverride = &scene;
    SpecialGroup* g = manager->AddSpecialGroup();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->AddSpecial("GlowA"));
    EXPECT_TRUE(g->AddSpecial("GlowB"));
    EXPECT_FALSE(g->AddSpecial("Missing"));
    EXPECT_EQ(g->specials.Count(), 2);
    // Visibility is read through the lookup by name, the same way a special is found in play, not
    // from the instance flags directly.
    auto visible = [&](int32_t i) {
        QoHSpecial h;
        return QoSpecialFind(&scene, &h, entries[size_t(i)].name) && QoSpecialIsVisible(&h);
    };
    // The group writes its state to its specials only when stepped. This first step hides GlowA
    // and GlowB; Other was never added, so it must stay visible.
    manager->StepAttacks(kDt);  // visible starts at 0
    EXPECT_FALSE(visible(0));
    EXPECT_FALSE(visible(1));
    EXPECT_TRUE(visible(2));
    g->visible = 1;
    manager->StepAttacks(kDt);
    EXPECT_TRUE(visible(0));
    EXPECT_TRUE(visible(1));
    manager->RemoveSpecialGroup(g);
}

}  // namespace
