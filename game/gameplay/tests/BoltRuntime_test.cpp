// The bolt pool: taking records, the end of a bolt's life and its hit
// sound, the character test and its single-point form, the threat query,
// the off-screen cull, the reflection and the ground the shadow lies on.
#include "game/gameplay/tests/bolt_fixture.h"

#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/VfxLibrary.h"
#include "dovidaz/Effects/VfxThing.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharGround.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/flow/DrinkEffects.h"
#include "game/flow/ItemHooks.h"
#include "game/frontend/ExtrasSeams.h"
#include "game/levels/BlastRing.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/gamemaths.h"
#include "game/maths/tests/fakeworld.h"
#include "physics/collision/boxgeom.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

namespace bolt_test {
namespace {

// Both bolt types fly straight along +z at 10 units a second for 1 s. At the 30 frames a second
// the tests count on, a bolt covers a third of a unit per frame and ends after about 30 frames.
// The types start out different only in their hit sound.
struct BoltRuntimeTest : BoltFixture {
    BoltType types[2] = {};
    // Counts runs of the hit effect, which SetUp replaces with a counter.
    int32_t hitEffects = 0;
    // Points at the running test, because the hit effect lambda captures nothing and needs another
    // way to reach the counter.
    static BoltRuntimeTest* current;

    void SetUp() override {
        BoltFixture::SetUp();
        for (BoltType& t : types) {
            t = kBoltTypeTemplate;
            t.speed = 10.0f;
            t.lifeTime = 1.0f;
            t.specials[0].instance = &t;  // a bolt object to fly
        }
        // With -2 a bolt of type 1 ends without a hit sound.
        types[1].sfxHit = -2;
        BoltType_Records = types;
        BoltType_RecordCount = 2;
        current = this;
        BoltSystem_Main.hitEffect = [](Bolt*, const QoVec*, int32_t, const QoVec*, int32_t) {
            ++current->hitEffects;
        };
        BoltSys_Current = &BoltSystem_Main;
    }
    // Returns the pool record itself, so a test can still read it after the bolt has ended, until
    // another bolt takes that record. The type is an index into types; one past the two entries,
    // such as 5, fires nothing.
    Bolt* Fire(GameObject* shooter, QoVec at, int32_t type = 0) {
        QoMtx m;
        QoMtxSetIdentity(&m);  // along +z
        return Bolt_Fire(shooter, &at, &m, type, 0);
    }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            Bolt_UpdateAll(&world);
    }
};
BoltRuntimeTest* BoltRuntimeTest::current = nullptr;

TEST_F(BoltRuntimeTest, ATypeWithoutItsObjectFiresNothing) {
    EXPECT_EQ(Fire(nullptr, {}, 5), nullptr);
    // Emptying the entry takes the object away from type 0 alone, so type 1 must still fire.
    types[0].specials[0] = {};
    EXPECT_EQ(Fire(nullptr, {}, 0), nullptr);
    EXPECT_NE(Fire(nullptr, {}, 1), nullptr);
}

TEST_F(BoltRuntimeTest, AFullPoolReplacesTheRecordAtTheCursorAfterItsHitEffect) {
    // Free records are taken in order from 0, which leaves the cursor back at 0 once the pool is
    // full. The checks below depend on that start.
    for (int32_t i = 0; i < kBoltPoolSize; ++i)
        ASSERT_EQ(Fire(nullptr, {float(i), 0.0f, 0.0f}), &Bolt_Pool[i]);
    EXPECT_EQ(hitEffects, 0);
    // With no record free, the bolt in record 0 is ended through its hit effect before the new one
    // moves in.
    EXPECT_EQ(Fire(nullptr, {}), &Bolt_Pool[0]);
    EXPECT_EQ(hitEffects, 1);
    // Players' bolts are kept while another record is free to take.
    GameObject* player = Char(0, {0.0f, 0.0f, -50.0f}, true);
    // The reset frees the records and puts the cursor back at 0, so the player's bolt lands just
    // where the search of the full pool will begin.
    Bolts_Reset();
    ASSERT_EQ(Fire(player, {}), &Bolt_Pool[0]);
    for (int32_t i = 1; i < kBoltPoolSize; ++i)
        Fire(nullptr, {});
    EXPECT_EQ(Fire(nullptr, {}), &Bolt_Pool[1]);  // the player's record 0 is passed by
    // Every record a player's: the one at the cursor goes.
    Bolts_Reset();
    for (int32_t i = 0; i < kBoltPoolSize; ++i)
        Fire(player, {});
    EXPECT_EQ(Fire(player, {}), &Bolt_Pool[0]);
}

TEST_F(BoltRuntimeTest, ABoltFliesItsTimeAndEndsWithItsHitSoundUnlessItHasNone) {
    Bolt* b = Fire(nullptr, {});
    ASSERT_NE(b, nullptr);
    // 15 frames are 0.5 s, and at 10 units a second that makes z 5.
    Frames(15);
    EXPECT_TRUE(b->live);
    EXPECT_NEAR(b->position.z, 5.0f, 1e-3f);
    // 31 frames in total, one more than the life time of 1 s, so rounding in the summed frame
    // times does not matter.
    Frames(16);
    EXPECT_FALSE(b->live);
    EXPECT_EQ(Sfx_PlayRecord.byId[kBoltGameSoundHit], 1);
    Bolt* quiet = Fire(nullptr, {}, 1);
    Frames(31);
    EXPECT_FALSE(quiet->live);
    // Still 1 from the first bolt: the quiet one has added nothing.
    EXPECT_EQ(Sfx_PlayRecord.byId[kBoltGameSoundHit], 1);
    // No world to probe: a sweep at the start and one after each further
    // 0.2 s of the 1 s flight.
    EXPECT_EQ(Bolts_Counts.probes, 2 * 5);
}

TEST_F(BoltRuntimeTest, ABoltHitsACharacterInItsPathAndEndsThere) {
    const struct {
        const char* what;
        uint32_t flags;
        float x;  // the character's place beside the path
        bool hit;
    } cases[] = {
        {"three points", 0, 0.0f, true},
        {"single", kBoltFlagSingle, 0.0f, true},
        {"beside the path", 0, 1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        // The type table and the current system are set again after Reset, so that firing does not
        // rest on what the reset leaves in them.
        BoltType_Records = types;
        BoltType_RecordCount = 2;
        BoltSys_Current = &BoltSystem_Main;
        types[0].flags = c.flags;
        Char(1, {c.x, -0.5f, 3.0f});
        Bolt* b = Fire(nullptr, {});
        // 12 frames carry the bolt 4 units, past the character at z 3, so a miss is a real miss
        // and not a bolt still on its way.
        Frames(12);
        EXPECT_EQ(Bolts_Counts.characterHits, c.hit ? 1 : 0);
        // A hit ends the bolt, while a miss leaves it flying with 0.4 s of its 1 s gone.
        EXPECT_EQ(b->live != 0, !c.hit);
        EXPECT_EQ(Sfx_PlayRecord.byId[kBoltGameSoundHit], c.hit ? 1 : 0);
    }
}

TEST_F(BoltRuntimeTest, AFreezingBoltFreezesWhereAnotherHurts) {
    ASSERT_GT(CharContextIds_SetAll(), 0);
    // Both passes use a damage of 1, so the flag alone decides: hurt and not frozen, or frozen
    // with health kept at 3. The first pass hurts the target, so Char has to give it back with
    // full health for the second.
    for (const bool freezing : {false, true}) {
        SCOPED_TRACE(freezing);
        Bolts_Reset();
        types[0].flags = freezing ? kBoltFlagFreeze : 0u;
        types[0].damage = 1;
        GameObject* target = Char(1, {0.0f, -0.5f, 3.0f});
        Fire(nullptr, {});
        Frames(12);
        EXPECT_EQ((target->controlFlags2 & kCharControl2Frozen) != 0, freezing);
        EXPECT_EQ(target->health < 3, !freezing);
    }
    CharContextIdsResetForTests();
}

TEST_F(BoltRuntimeTest, ABoltPassesThroughItsShootersMountAndRider) {
    const struct {
        const char* what;
        bool shooterRides, ridesShooter;
        bool hit;
    } cases[] = {
        {"a stranger", false, false, true},
        {"the shooter's mount", true, false, false},
        {"the shooter's rider", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bolts_Reset();
        // Cleared here so that characterHits counts this case alone.
        Bolts_Counts = {};
        GameObject* shooter = Char(0, {0.0f, -0.5f, -1.0f});
        GameObject* other = Char(1, {0.0f, -0.5f, 3.0f});
        // The link is held by the one who rides: the shooter's own link names its mount, while a
        // rider's link names the shooter. A bolt therefore has to look at the links of both
        // characters.
        if (c.shooterRides) {
            shooter->linked = other;
            shooter->linkKind = kGameObjectLinkMount;
        }
        if (c.ridesShooter) {
            other->linked = shooter;
            other->linkKind = kGameObjectLinkMount;
        }
        Fire(shooter, {});
        Frames(12);
        EXPECT_EQ(Bolts_Counts.characterHits, c.hit ? 1 : 0);
    }
}

TEST_F(BoltRuntimeTest, ATargetSendsTheBoltBackLetsItGlanceOffOrLetsItPass) {
    // The CharContextId_ values get their numbers here, so this has to run before the case table
    // copies them.
    ASSERT_GT(CharContextIds_SetAll(), 0);
    CharTypeData deflector{};
    deflector.flagWords[1] = 1u << 24;  // "deflect_bolts"
    // The ability reaches the target through type and then gameData, so both locals have to stay
    // alive while the frames below run.
    CharTypeInfo deflectorType{};
    deflectorType.gameData = &deflector;
    // How each outcome shows: kHurt lowers health; kSentBack gives a new bolt owned by the target;
    // kSpent ends the bolt with a sound and sends none; kGlanced gives a new bolt without an owner
    // that climbs; kShielded is a counted hit with no harm, no new bolt and neither of the two
    // sounds; kPassed counts no hit.
    enum Outcome { kHurt, kSentBack, kSpent, kGlanced, kShielded, kPassed };
    const struct {
        const char* what;
        int32_t state;
        bool ability, invulnerable, player, isProtected;
        uint32_t flags;
        // 0.3 is less than one frame's flight of 0.33, so the bolt has only just left its muzzle.
        // At that distance a deflecting target stops it without sending it back, while a player
        // with the ability still returns it.
        float z;  // where the target stands
        Outcome outcome;
    } cases[] = {
        {"a plain target", kCharContextNone, false, false, false, false, 0, 3.0f, kHurt},
        {"deflecting", CharContextId_MagicDeflect, false, false, false, false, 0, 3.0f, kSentBack},
        {"deflecting a nodeflect bolt", CharContextId_MagicDeflect, false, false, false, false,
         kBoltFlagNoDeflect, 3.0f, kHurt},
        {"deflecting a bolt only just fired", CharContextId_MagicDeflect, false, false, false,
         false, 0, 0.3f, kSpent},
        {"a player with the ability, nodeflect", kCharContextNone, true, false, true, false,
         kBoltFlagNoDeflect, 0.3f, kSentBack},
        {"invulnerable", kCharContextNone, false, true, false, false, 0, 3.0f, kGlanced},
        {"invulnerable, no deflected bolt", kCharContextNone, false, true, false, false,
         kBoltFlagNoDeflectedBolt, 3.0f, kSpent},
        {"invulnerable, shield damage", kCharContextNone, false, true, false, false,
         kBoltFlagDamagesShields, 3.0f, kShielded},
        {"protected", kCharContextNone, false, false, false, true, 0, 3.0f, kPassed},
        {"dodging", CharContextId_Dodge, false, false, false, false, 0, 3.0f, kPassed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bolts_Reset();
        Bolts_Counts = {};
        Sfx_PlayRecord = {};
        types[0].flags = c.flags;
        types[0].damage = 1;
        GameObject* target = Char(1, {0.0f, -0.5f, c.z}, c.player);
        target->ctx.contextId = int16_t(c.state);
        // 1 s outlasts the run of at most 12 frames, or 0.4 s.
        target->invulnerableTime = c.invulnerable ? 1.0f : 0.0f;
        if (c.ability)
            target->type = &deflectorType;
        if (c.isProtected)
            target->charFlags |= kCharFlagProtected;
        Fire(nullptr, {});
        // Stops at the first counted hit, so that a bolt sent off is examined right after it was
        // made and before it can fly on. A bolt that passes gets the full 12 frames, 4 units, to
        // clear the target at z 3.
        for (int32_t f = 0; f < 12 && !Bolts_Counts.characterHits; ++f)
            Frames(1);
        EXPECT_EQ(Bolts_Counts.characterHits, c.outcome == kPassed ? 0 : 1);
        EXPECT_EQ(target->health < 3, c.outcome == kHurt);
        // The bolt sent off has a record of its own, so it is found by its flag and not through
        // the record that was fired.
        const Bolt* sent = nullptr;
        for (const Bolt& b : Bolt_Pool)
            if (b.live && (b.flags & kBoltLiveDeflected))
                sent = &b;
        const bool sends = c.outcome == kSentBack || c.outcome == kGlanced;
        // This must stop the test on failure, because the checks below read through sent.
        ASSERT_EQ(sent != nullptr, sends);
        // A spent bolt makes the deflect sound, except with kBoltFlagNoDeflectedBolt: there the
        // invulnerable target gives the ricochet sound although no bolt leaves it.
        const bool deflects = c.outcome == kSentBack || c.outcome == kSpent;
        EXPECT_EQ(Sfx_PlayRecord.byId[kBoltGameSoundDeflect],
                  deflects && c.flags != kBoltFlagNoDeflectedBolt ? 1 : 0);
        EXPECT_EQ(Sfx_PlayRecord.byId[kBoltGameSoundRicochet],
                  c.outcome == kGlanced || c.flags == kBoltFlagNoDeflectedBolt ? 1 : 0);
        if (c.outcome == kSentBack) {
            EXPECT_EQ(sent->owner, target);
            EXPECT_LT(sent->direction.z, 0.0f) << "back toward the shooter's side";
        }
        if (c.outcome == kGlanced) {
            EXPECT_EQ(sent->owner, nullptr);
            EXPECT_GT(sent->direction.y, 0.0f) << "it climbs away";
        }
    }
    CharContextIdsResetForTests();
}

TEST_F(BoltRuntimeTest, ABoltStartsOverItsShootersGroundAndWater) {
    // Water counts only together with ground: in the last case the shooter is in water at 0.5, yet
    // the bolt takes neither height.
    const struct {
        const char* what;
        uint8_t groundKind, inWater;
        float ground, water;  // what the bolt takes
    } cases[] = {
        {"on the ground", kGroundKindGround, 0, -1.0f, kBoltNoHeight},
        {"standing in water", kGroundKindGround, 1, -1.0f, 0.5f},
        {"no ground under it", kGroundKindNone, 1, kBoltNoHeight, kBoltNoHeight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bolts_Reset();
        GameObject* shooter = Char(0, {0.0f, 0.0f, -1.0f});
        shooter->groundKind = c.groundKind;
        shooter->groundY = -1.0f;
        // The two slopes differ, so an angle taken from the wrong one would show: the check wants
        // 0x200, from the second.
        shooter->groundSlope[0] = 0x100;
        shooter->groundSlope[1] = 0x200;
        shooter->atWaterSurface = c.inWater;
        shooter->waterHeight = 0.5f;
        const Bolt* b = Fire(shooter, {});
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->groundHeight, c.ground);
        EXPECT_EQ(b->waterHeight, c.water);
        EXPECT_EQ(b->groundAngles[1], c.groundKind == kGroundKindGround ? 0x200 : 0);
    }
    EXPECT_EQ(Fire(nullptr, {})->groundHeight, kBoltNoHeight) << "no shooter";
}

TEST_F(BoltRuntimeTest, TheBoltsEffectsPlayThroughTheLevelsEffectPlayer) {
    // The library, the player and the manager are made while g_frameworkPool points at this arena.
    // The arena is a local, so the saved pool has to be back before the test returns.
    TestArenaPool arena{"bolt vfx", 1 << 20};
    MemoryManager* savedPool = g_frameworkPool;
    g_frameworkPool = &arena.pool;
    // Two effects in text order: glow is number 0 and splash number 1, which vfxBolt and vfxHit
    // refer to below.
    Vfx_ReadDataTextForTests("Begin glow\nSFX thud 5\nEnd\nBegin splash\nSFX thud 5\nEnd\n", 0);
    auto* vfx = new VfxThing;
    vfx->Init();
    ThingManager* things = new ThingManager("bolts", 0);
    things->vfxThing = vfx;
    world.thingManager = things;
    WorldInfo_Current = &world;
    // The counter from SetUp would start no effect, so the default hit effect takes its place.
    BoltSystem_Main.hitEffect = Bolt_DefaultHitEffect;
    types[0].vfxBolt = 0;
    types[0].vfxHit = 1;
    types[0].flags2 = kBoltFlag2VfxGroundImpact;
    GameObject* shooter = Char(0, {0.0f, 0.0f, -1.0f});
    shooter->groundKind = kGroundKindGround;
    // The ground lies at -2 while the bolt flies at height 1, so an effect found at -2 must have
    // been placed on the ground.
    shooter->groundY = -2.0f;
    Bolt* b = Fire(shooter, {0.0f, 1.0f, 0.0f});
    ASSERT_NE(b, nullptr);
    // Drawn, the bolt carries its own effect along.
    Bolt_DrawAll(&world);
    const int32_t own = b->vfxHandle;
    // The handle is -1 while a bolt has no effect, so 0 or more means that drawing has started
    // one.
    ASSERT_GE(own, 0);
    // After 3 frames the bolt is at z 1. Drawing it again must move the running effect there and
    // not start another.
    Frames(3);
    Bolt_DrawAll(&world);
    EXPECT_EQ(b->vfxHandle, own);
    QoMtx m;
    ASSERT_TRUE(vfx->GetMatrix(own, &m));
    EXPECT_FLOAT_EQ(m.m[3][2], b->position.z);
    const int32_t before = vfx->LiveCount();
    // Its end stops its own effect and starts the hit effect on the ground.
    Frames(30);
    ASSERT_FALSE(b->live);
    EXPECT_EQ(b->vfxHandle, -1);
    EXPECT_FALSE(vfx->GetMatrix(own, &m));
    EXPECT_EQ(vfx->LiveCount(), before);  // one ended, one started
    bool onGround = false;
    // The bolt does not keep the handle of its hit effect, so the first 64 ids are searched for
    // one at the ground's height.
    for (int32_t id = 0; id < 64; ++id)
        if (vfx->GetMatrix(id, &m) && m.m[3][1] == -2.0f)
            onGround = true;
    EXPECT_TRUE(onGround);
    // The manager is taken out of the world and parted from vfx before the two are deleted. The
    // pool goes back last, once the objects made during the arena's time are gone.
    world.thingManager = nullptr;
    WorldInfo_Current = nullptr;
    things->vfxThing = nullptr;
    delete things;
    delete vfx;
    VfxLibraryResetForTests();
    VfxThingResetForTests();
    g_frameworkPool = savedPool;
}

TEST_F(BoltRuntimeTest, TheThreatIsTheNearestBoltOnCourseWithinHalfItsSpeed) {
    GameObject* me = Char(0, {0.0f, -0.5f, 0.0f});
    GameObject* player = Char(1, {0.0f, 0.0f, -40.0f}, true);
    // Speed 10 with a life time of 1 s makes the reach 5, so a bolt 4 away counts and one 6 away
    // does not. Bolts fly along +z and the character stands at z 0, so one starting at z 1 is
    // already past it. No frame is run, so the query sees each bolt where it was fired.
    const struct {
        const char* what;
        GameObject* shooter;
        QoVec from;
        int32_t skipPlayers;
        bool found;
    } cases[] = {
        {"ahead, on course", nullptr, {0.0f, 0.0f, -4.0f}, 1, true},
        {"beyond half its speed", nullptr, {0.0f, 0.0f, -6.0f}, 1, false},
        {"wide", nullptr, {2.0f, 0.0f, -4.0f}, 1, false},
        {"behind, flying away", nullptr, {0.0f, 0.0f, 1.0f}, 1, false},
        {"a player's, skipped", player, {0.0f, 0.0f, -4.0f}, 1, false},
        {"a player's, asked for", player, {0.0f, 0.0f, -4.0f}, 0, true},
        {"its own", me, {0.0f, 0.0f, -4.0f}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bolts_Reset();
        Bolt* b = Fire(c.shooter, c.from);
        ASSERT_NE(b, nullptr);
        // The pool holds just this one bolt, so the answer is either b or null.
        EXPECT_EQ(Bolt_FindThreat(me, c.skipPlayers, 0), c.found ? b : nullptr);
    }
}

TEST_F(BoltRuntimeTest, ASeenBoltOffScreenForASecondEndsButAPlayersDoesNot) {
    GameObject* player = Char(1, {0.0f, 0.0f, -40.0f}, true);
    // A bolt needs an object to be fired at all, so the three are fired with types[0] and moved to
    // this copy afterwards, which leaves Bolt_DrawAll with nothing to draw for them.
    BoltType unseen = types[0];
    unseen.specials[0] = {};  // nothing is drawn
    Bolt* a = Fire(nullptr, {});
    Bolt* p = Fire(player, {5.0f, 0.0f, 0.0f});
    Bolt* never = Fire(nullptr, {9.0f, 0.0f, 0.0f});
    for (Bolt* b : {a, p, never})
        b->typeRecord = &unseen;
    // The third bolt is left unmarked: one that has not been seen yet must stay alive however long
    // it is off screen.
    a->seen = p->seen = 1;
    // 29 draws make 29/30 s, just short of the limit, and the two further draws make 31/30 s.
    // Bolt_UpdateAll is not called, and the other two bolts have the same life time yet stay live,
    // so it is the cull that ends this one.
    for (int32_t i = 0; i < 29; ++i)
        Bolt_DrawAll(&world);
    EXPECT_TRUE(a->live);
    Bolt_DrawAll(&world);
    Bolt_DrawAll(&world);
    EXPECT_FALSE(a->live);
    EXPECT_TRUE(p->live);
    EXPECT_TRUE(never->live);
}

// A wall across the path, 0.5 thick with its near face at z 2.75, of
// surface type 5.
PholmWorld* BoltRuntimeTest_wall() {
    // Built on first use, shared by the wall tests and kept until the program ends. The box takes
    // half sizes, so 0.25 about the centre at z 3 spans 2.75 to 3.25. Tests change how it behaves
    // through row 5 of SurfaceTypeTable and leave the wall itself alone.
    static PholmWorld* world = [] {
        auto* w = new PholmWorld(64);
        auto* shape = new BoxGeom(PholmVec{4.0f, 4.0f, 0.25f, 0.0f});
        shape->SetMaterial(5);
        auto* wall = new RigidBody(nullptr, shape);
        QoMtx at;
        QoMtxSetIdentity(&at);
        at.m[3][2] = 3.0f;
        wall->SetMatrix(at);
        w->AddEntity(wall);
        return w;
    }();
    return world;
}

TEST_F(BoltRuntimeTest, AtAWallABoltEndsWithItsHitSoundOrBouncesOffADeflectingSurface) {
    World_SetPhysicsWorld(BoltRuntimeTest_wall());
    // The surface table outlives the test, so the row changed here is put back at the end.
    const uint32_t saved = SurfaceTypeTable[5].flags;
    for (const bool bounce : {false, true}) {
        SCOPED_TRACE(bounce);
        Bolts_Reset();
        Sfx_PlayRecord = {};
        SurfaceTypeTable[5].flags = bounce ? kSurfaceFlagDeflecto : 0u;
        Bolt* b = Fire(nullptr, {});
        int32_t frames = 0;
        // The frame limit keeps a bolt that stays live from looping for ever.
        while (b->live && frames < 30) {
            Bolt_UpdateAll(&world);
            ++frames;
        }
        EXPECT_FALSE(b->live);
        // 2.75 units at 10 a second take 0.275 s, or 8.25 frames; the slack of 1.5 admits 7 to 9.
        EXPECT_NEAR(float(frames), 2.75f / 10.0f * 30.0f, 1.5f);
        // The fired bolt is no longer live, so what this search finds can only be the bolt sent
        // back.
        const Bolt* back = Bolt_FindNearest(-1, nullptr, nullptr, ~0u, ~0u);
        EXPECT_EQ(back != nullptr, bounce);
        if (back) {
            EXPECT_LT(back->direction.z, 0.0f);
            EXPECT_NE(back->flags & kBoltLiveDeflected, 0u);
        }
        EXPECT_EQ(Sfx_PlayRecord.byId[kBoltGameSoundRicochet], bounce ? 1 : 0);
        EXPECT_EQ(Sfx_PlayRecord.byId[kBoltGameSoundHit], bounce ? 0 : 1);
    }
    // Fired with its muzzle in the wall's face it ends at once.
    Bolts_Reset();
    Sfx_PlayRecord = {};
    SurfaceTypeTable[5].flags = 0;
    // The muzzle is 0.01 in front of the face, so the sweep made at firing already meets the wall.
    // Bolt_Fire still returns the record, but the bolt in it has ended and its hit sound has
    // played.
    Bolt* inside = Fire(nullptr, {0.0f, 0.0f, 2.74f});
    ASSERT_NE(inside, nullptr);
    EXPECT_FALSE(inside->live);
    EXPECT_EQ(Sfx_PlayRecord.byId[kBoltGameSoundHit], 1);
    SurfaceTypeTable[5].flags = saved;
    World_SetPhysicsWorld(nullptr);
}

// A gizmo or a catcher sends off a bolt that is still flying and ends it
// afterwards: the bolt it sends takes another record even when the cursor
// stands on the flying one.
TEST_F(BoltRuntimeTest, ABoltSentOffWhileStillFlyingKeepsItsRecord) {
    Bolt* flying = Fire(nullptr, {});
    // Filling the rest of the pool brings the cursor round to record 0, where the bolt to be
    // deflected is still flying.
    for (int32_t i = 1; i < kBoltPoolSize; ++i)
        Fire(nullptr, {float(i), 0.0f, 0.0f});
    // Kept to show that a mark put on the record while the new bolt picks its own does not stay
    // behind.
    const uint32_t flags = flying->flags;
    const QoVec normal = {0.0f, 0.0f, -1.0f};
    Bolt* sent = Bolt_Deflect(flying, &flying->direction, &normal, nullptr);
    ASSERT_NE(sent, nullptr);
    EXPECT_NE(sent, flying);
    EXPECT_TRUE(flying->live);
    EXPECT_EQ(flying->flags, flags) << "not left protected";
    // A straight mirror of (0, 0, 1) about this normal gives z -1. For a unit direction the bound
    // accepts up to about 45 degrees off that.
    EXPECT_LT(sent->direction.z, -0.7f);
    EXPECT_EQ(sent->owner, nullptr);
    EXPECT_NE(sent->flags & kBoltLiveDeflected, 0u);
}

// An exploding bolt's blast is its shooter's: the blast spares and credits
// the shooter (a player's by its index); without a shooter it is nobody's.
TEST_F(BoltRuntimeTest, AnExplodingBoltsBlastIsItsShooters) {
    types[0].flags2 |= kBoltFlag2ImpactDetonate;
    GameObject* player = Char(0, {0.0f, 0.0f, -50.0f}, true);
    GameObject* enemy = Char(1, {0.0f, 0.0f, -60.0f});
    // The big-blast extra (entry 1) makes a player's blast the big one.
    ExtraEntry extras[2] = {};
    // The table now points at a local array, so the resets at the end have to take it off again.
    ExtrasTable.extras = extras;
    ExtrasTable.extraCount = 2;
    ItemHook_Settings.bigBlastExtra = 1;
    // The credit is 0, the player's index, for a player's bolt and 255 for a computer's or
    // nobody's. The blast is big only when a player fired and the extra is on; the enemy's and the
    // ownerless one stay small even with it on.
    const struct {
        GameObject* shooter;
        uint8_t credited;
        bool extraOn, big;
    } cases[] = {{player, 0, false, false},
                 {player, 0, true, true},
                 {enemy, 255, true, false},
                 {nullptr, 255, false, false},
                 {nullptr, 255, true, false}};
    for (const auto& c : cases) {
        // Emptied for each case, so that entry 0 of the ring is the blast of this one.
        Blasts_Clear();
        extras[1].current = c.extraOn ? 1 : 0;
        Bolt* b = Fire(c.shooter, {});
        ASSERT_NE(b, nullptr);
        // The bolt meets nothing here and ends by its life time, which must set off the blast too.
        Frames(31);
        ASSERT_FALSE(b->live);
        const BlastRecord& blast = Blasts_Ring[0];
        EXPECT_GT(blast.radius, 0.0f) << "detonated";
        EXPECT_EQ(blast.owner, c.shooter);
        EXPECT_EQ(blast.work8b, c.credited);
        EXPECT_EQ(blast.flags & kExplosionBig, c.big ? kExplosionBig : 0u);
    }
    Blasts_Clear();
    ItemHooksResetForTests();
    ExtrasSeamsResetForTests();
}

TEST_F(BoltRuntimeTest, TheReflectionMirrorsAboutTheNormal) {
    const QoVec n = {0.0f, 1.0f, 0.0f}, v = {1.0f, -2.0f, 3.0f};
    QoVec out;
    // The mirror is v - 2(v.n)n. Here v.n is -2, so 4 is added to y: (1, -2, 3) becomes (1, 2, 3),
    // and the parts along the surface stay as they are.
    Bolt_ReflectVector(&n, &v, &out);
    EXPECT_FLOAT_EQ(out.x, 1.0f);
    EXPECT_FLOAT_EQ(out.y, 2.0f);
    EXPECT_FLOAT_EQ(out.z, 3.0f);
}

}  // namespace
}  // namespace bolt_test

namespace bolt_test {
namespace {

TEST_F(BoltRuntimeTest, TheInFlightProbeTiltsTheShadowWithTheGroundUnderTheBolt) {
    FakeWorld ground;
    const QoVec normal = {0.3f, 0.9f, -0.2f};
    // The bolts below have no shooter and so start without a ground height; a height of -1 can
    // only come from the probe meeting this floor.
    ground.floors.push_back({-5.0f, 5.0f, -5.0f, 5.0f, -1.0f, 0, normal});
    uint16_t x = 0, z = 0;
    DirToAnglesXZ(&normal, &x, &z);
    // A normal that gave two zero angles would make the case with a shadow look the same as the
    // one without.
    ASSERT_TRUE(x != 0 || z != 0);
    for (const bool shadow : {false, true}) {
        SCOPED_TRACE(shadow);
        Bolts_Reset();
        // Any non-null pointer serves as the shadow object. Without one the probe leaves the
        // angles at 0 and the height unset.
        types[0].shadowObj.instance = shadow ? &types[0] : nullptr;
        Bolt* b = Fire(nullptr, {});
        ASSERT_NE(b, nullptr);
        // 8 frames are 0.27 s and 2.7 units, which is still over the floor that ends at 5.
        Frames(8);  // past the first 0.2 s probe
        ASSERT_TRUE(b->live);
        EXPECT_EQ(b->groundAngles[0], shadow ? x : 0);
        EXPECT_EQ(b->groundAngles[1], shadow ? z : 0);
        EXPECT_EQ(b->groundHeight, shadow ? -1.0f : kBoltNoHeight);
    }
    types[0].shadowObj.instance = nullptr;
}

}  // namespace
}  // namespace bolt_test

namespace bolt_test {
namespace {

TEST_F(BoltRuntimeTest, AFreezingBoltsTrailAlsoShowsAtItsShootersWeapon) {
    const struct {
        const char* what;
        bool freezing, shooter;
        int32_t effects;  // trail effects started in one frame
    } cases[] = {
        {"a plain bolt", false, true, 1},
        {"a freezing bolt", true, true, 2},
        {"a freezing bolt nobody fired", true, false, 1},
    };
    // With a type and a rate set the bolt leaves a trail as it moves; the end of the test puts
    // back -1 and 0, which mean no trail.
    types[0].debrisMoving[0] = 3;
    types[0].debrisRate[0] = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bolts_Reset();
        types[0].flags = c.freezing ? kBoltFlagFreeze : 0u;
        GameObject* shooter = c.shooter ? Char(0, {2.0f, 0.0f, -1.0f}) : nullptr;
        Bolt* b = Fire(shooter, {});
        ASSERT_NE(b, nullptr);
        // Cleared after firing, so that only the effects of the single frame below are counted.
        EmitterCallsResetForTests();
        Frames(1);
        ASSERT_TRUE(b->live);
        EXPECT_EQ(Emitter_LastCall.effects, c.effects);
        // The call at the weapon comes last: the shooter stands at x 2, while the bolt flies along
        // x 0.
        if (c.effects == 2) {
            EXPECT_FLOAT_EQ(Emitter_LastCall.position[0], 2.0f) << "at the shooter";
        }
    }
    types[0].flags = 0;
    types[0].debrisMoving[0] = -1;
    types[0].debrisRate[0] = 0;
}

}  // namespace
}  // namespace bolt_test

namespace bolt_test {
namespace {

TEST_F(BoltRuntimeTest, ARicochetSurfaceSendsBoltsGlancingOffAndIsShinyToAPlayersBolt) {
    World_SetPhysicsWorld(BoltRuntimeTest_wall());
    const uint32_t saved = SurfaceTypeTable[5].flags;
    // A surface that sends bolts off gives one ricochet sound whoever fired, and a player's bolt
    // adds the hit sound to it. A plain wall gives the hit sound alone and sends nothing off.
    const struct {
        const char* what;
        uint32_t surface;
        bool player;
        int32_t ricochets, hits;  // sounds
        bool sentOff;
    } cases[] = {
        {"a computer's bolt off a ricochet surface", kSurfaceFlagRicochet, false, 1, 0, true},
        {"a player's bolt off a ricochet surface", kSurfaceFlagRicochet, true, 1, 1, true},
        {"a player's bolt off a bouncing surface", kSurfaceFlagDeflecto, true, 1, 1, true},
        {"a player's bolt at a plain wall", 0, true, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bolts_Reset();
        Sfx_PlayRecord = {};
        SurfaceTypeTable[5].flags = c.surface;
        QoMtx m;
        QoMtxSetIdentity(&m);
        const QoVec at = {};
        GameObject* shooter = c.player ? Char(0, {0.0f, 0.0f, -1.0f}, true) : nullptr;
        // Fired directly and not through Fire, which passes 0 as the last argument, because a
        // player's bolt needs its fire flags here.
        Bolt* b = Bolt_Fire(shooter, &at, &m, 0, c.player ? kBoltFirePlayer | kBoltFirePlayer1 : 0);
        ASSERT_NE(b, nullptr);
        // 30 frames are ample, as the wall is met after about 8.
        for (int32_t f = 0; b->live && f < 30; ++f)
            Bolt_UpdateAll(&world);
        EXPECT_FALSE(b->live);
        // The fired bolt has ended by now, so a bolt found here is the one the surface sent off.
        const Bolt* off = Bolt_FindNearest(-1, nullptr, nullptr, ~0u, ~0u);
        EXPECT_EQ(off != nullptr, c.sentOff);
        if (off) {
            EXPECT_LT(off->direction.z, 0.0f) << "away from the wall";
        }
        EXPECT_EQ(Sfx_PlayRecord.byId[kBoltGameSoundRicochet], c.ricochets);
        EXPECT_EQ(Sfx_PlayRecord.byId[kBoltGameSoundHit], c.hits);
    }
    SurfaceTypeTable[5].flags = saved;
    World_SetPhysicsWorld(nullptr);
}

}  // namespace
}  // namespace bolt_test
