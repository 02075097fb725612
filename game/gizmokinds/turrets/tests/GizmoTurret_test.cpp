// The turrets: their records in versions 3, 5, 8 and 9 (and what a later
// version adds), the written record read back, the outputs, progress, the
// target pick in turn, the zone, damage and destruction with its coins, and
// aiming and volleys at a target with a bolt type of the test's own.
#include "game/gizmokinds/turrets/GizmoTurret.h"

#include "davade/qomath/qomtx.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/CamCloseUp.h"
#include "game/gameplay/tests/sent_bolt.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmokinds/turrets/tests/turretkinds_support.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/tests/gizsection_bytes.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/PropGroups.h"
#include "game/maths/gamemaths.h"
#include "game/progress/Darts.h"
#include "game/progress/GameplayLookups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

const char* const kGizmoTurretTestBoltNames[] = {"dart", "flak"};

class GizmoTurretTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const GizmoTypeEntry kList[] = {{GizmoTurret_Describe, nullptr}, {nullptr, nullptr}};
        ASSERT_TRUE(kinds.Make(kList));
        manager = GizmoTurret_GetManager(&world);
        ASSERT_NE(manager, nullptr);
        bolts[1].speed = 20.0f;
        bolts[1].lifeTime = 2.0f;
        bolts[1].damage = 2;
        for (BoltTypeRecord& t : bolts)
            t.specials[0].instance = &t;  // a bolt object to fly
        BoltType_Records = bolts;
        BoltType_RecordCount = 2;
        BoltType_Names = kGizmoTurretTestBoltNames;
        BoltType_NameCount = 2;
        DartsResetForTests();
        BoltsResetForTests();
        CoinSpawnResetForTests();
        CamCloseUpResetForTests();
        GameRandom_Reset();
        GameFrameTime = 1.0f / 30.0f;
    }
    void TearDown() override {
        BoltType_Records = nullptr;
        BoltType_RecordCount = 0;
        BoltType_Names = nullptr;
        BoltType_NameCount = 0;
        DartsResetForTests();
        BoltsResetForTests();
        CoinSpawnResetForTests();
        CamCloseUpResetForTests();
        kinds.Clear();
    }
    GizmoTurret* Add(const QoVec& at = {}) {
        GizmoTurret* t = GizmoTurret_From(manager->AddGizmo(&world, &at, 0, 0));
        EXPECT_NE(t, nullptr);
        if (t)
            t->Init(&world);
        return t;
    }

    // A member special at rest at the matrix, in the role.
    GameAnimObj* AddMember(GizmoTurret* t, const QoMtx& rest, uint8_t role) {
        auto* special = new ZuboSpecial();
        special->startMatrix = rest;
        special->SetWorldMatrix(&rest);
        kinds.specials->Link(special);
        GameAnimObj* member = GameAnimSet_AddObject(t->animSet, special, nullptr, 0.0f, 0.0f, 1, 0);
        EXPECT_NE(member, nullptr);
        if (member && member->extra)
            static_cast<TurretMemberData*>(member->extra)->role = role;
        return member;
    }
    // A turret whose barrel is a special at the point.
    GizmoTurret* AddWithBarrel(const QoVec& at) {
        GizmoTurret* t = Add(at);
        QoMtx rest;
        QoMtxSetIdentity(&rest);
        QoMtxSetTrans(&rest, &at);
        GameAnimObj* member = AddMember(t, rest, kTurretRoleBarrel);
        t->Init(&world);
        EXPECT_EQ(t->barrel, member);
        return t;
    }

    // A type part of the version, as the file of that version holds it:
    // six muzzles (of which four are kept), flags 0x1801, the bolt "flak".
    static std::vector<uint8_t> Record(int32_t v) {
        return GizSectionBytes_Write([v] {
            if (v >= 8) {
                GizWrite_String("gun");
            } else {
                char raw[16] = "gun";
                GizWrite_Bytes(raw, 16);
            }
            GizWrite_UChar(3);  // an empty animation-set record
            GizWrite_UChar(0);
            const QoVec p = {1, 2, 3}, zone = {4, 5, 6}, aim = {7, 8, 9}, ext = {2, 3, 4};
            for (const QoVec* q : {&p, &zone, &aim, &ext})
                GizWrite_Vec3(q);
            for (int32_t a : {100, -100, 2000, -2000, 50, 60})
                GizWrite_Int(a);
            if (v > 1)
                GizWrite_UInt(0x1801);
            GizWrite_UChar(6);
            for (int32_t i = 0; i < 6; ++i) {
                const QoVec o = {float(i), 0.5f, 0.0f};
                GizWrite_Vec3(&o);
            }
            for (float f : {15.0f, 12.0f, 0.3f, 0.5f, 4.0f, 5.0f})
                GizWrite_Float(f);
            GizWrite_UShort(30);
            GizWrite_UShort(0x100);
            GizWrite_UShort(0x200);
            const QoVec off = {0, 1, 0};
            GizWrite_Vec3(&off);
            if (v >= 6)
                GizWrite_Float(3.0f);
            GizWrite_UChar(3);
            if (v > 3) {
                GizWrite_UChar(2);
                GizWrite_UShort(0x4000);
            }
            GizWrite_String("flak");
            GizWrite_String("");
            GizWrite_String("");
            if (v >= 7)
                GizWrite_String("");
            GizWrite_String("spare");
            GizWrite_UShort(0x1234);
        });
    }

    TurretKindsWorld kinds;
    WorldInfo& world = kinds.world;
    GizmoTurretManager* manager = nullptr;
    BoltTypeRecord bolts[2] = {};
};

TEST_F(GizmoTurretTest, RecordsOfEveryVersionLoad) {
    struct Case {
        int32_t version;
        int answer;        // 1: the common fields follow
        uint8_t shots;     // shots for output
        uint16_t heading;  // read from version 4
        float spread;      // read from version 6
    } cases[] = {{3, 0, 1, 0, 1.75f},
                 {5, 0, 2, 0x4000, 1.75f},
                 {8, 0, 2, 0x4000, 3.0f},
                 {9, 1, 2, 0x4000, 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        GizmoTurret* t = Add();
        t->angleY = 0;
        EXPECT_EQ(
            GizSectionBytes_Read(Record(c.version), [&] { return t->LoadData(&world, c.version); }),
            c.answer);
        EXPECT_STREQ(t->name, "gun");
        EXPECT_EQ(t->position.z, 3.0f);
        EXPECT_EQ(t->zoneExtents.y, 3.0f);
        EXPECT_EQ(t->yawLower, -2000);
        EXPECT_EQ(t->turretFlags, 0x1801u);
        EXPECT_EQ(t->muzzleCount, kTurretMuzzlesMax) << "six in the file, four kept";
        EXPECT_EQ(t->muzzleOffsets[3].x, 3.0f);
        EXPECT_EQ(t->yawRate, 5.0f);
        EXPECT_EQ(t->coinValue, 30);
        EXPECT_EQ(t->coinSpread, c.spread);
        EXPECT_EQ(t->maxHitPoints, 3);
        EXPECT_EQ(t->shotsForOutput, c.shots);
        EXPECT_EQ(t->angleY, c.heading);
        EXPECT_EQ(t->boltType, 1);
        EXPECT_EQ(t->fireSound, -1);
        EXPECT_EQ(t->zoneYaw, 0x1234) << "every offset was read past";
    }
    // A cut record fails.
    std::vector<uint8_t> cut = Record(9);
    cut.resize(cut.size() - 3);
    GizmoTurret* t = Add();
    EXPECT_EQ(GizSectionBytes_Read(cut, [&] { return t->LoadData(&world, 9); }), 0);
}

TEST_F(GizmoTurretTest, TheWrittenRecordReadsBack) {
    GizmoTurret* t = Add({1, 0, 2});
    std::snprintf(t->name, sizeof t->name, "cannon");
    t->turretFlags = kTurretZone | kTurretFireRangeIsTarget;
    t->zoneExtents = {3, 4, 0};
    t->muzzleCount = 2;
    t->muzzleOffsets[1] = {0.5f, 0.25f, -1};
    t->boltType = 1;
    t->yawUpper = 0x2000;
    const std::vector<uint8_t> bytes =
        GizSectionBytes_Write([&] { EXPECT_EQ(t->SaveData(nullptr), 1); });
    EXPECT_EQ(t->targetRange, 5.0f) << "the zone's length";
    EXPECT_EQ(t->fireRange, 5.0f);
    GizmoTurret* back = Add();
    EXPECT_EQ(GizSectionBytes_Read(bytes, [&] { return back->LoadData(&world, 9); }), 1);
    EXPECT_STREQ(back->name, "cannon");
    EXPECT_EQ(back->muzzleCount, 2);
    EXPECT_EQ(back->muzzleOffsets[1].z, -1.0f);
    EXPECT_EQ(back->targetRange, 5.0f);
    EXPECT_EQ(back->boltType, 1);
    EXPECT_EQ(back->yawUpper, 0x2000);
}

TEST_F(GizmoTurretTest, OutputsAndProgress) {
    GizmoTurret* a = Add();
    GizmoTurret* b = Add();
    EXPECT_STREQ(a->GetOutputName(0), "destroyed");
    EXPECT_STREQ(a->GetOutputName(1), "fired");
    a->shotsForOutput = 12;
    EXPECT_STREQ(a->GetOutputName(2), "Fired 12 Shots");
    EXPECT_EQ(a->GetOutput(2, 0), 0);
    a->shotsForOutput = 0;
    EXPECT_EQ(a->GetOutput(2, 0), 1) << "0 shots: on from the start";

    a->maxHitPoints = b->maxHitPoints = 5;
    a->Init(&world);
    b->Init(&world);
    auto* record = static_cast<GizmoProgress*>(manager->CreateProgress(&world));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->itemCount, 7);
    a->hitPoints = 2;
    b->stateFlags |= kTurretStateHidden | kTurretStateCoinsThrown;
    manager->StoreProgress(&world, record);
    EXPECT_EQ(record->Item(6)->GetByte(0), 2);
    record->Item(6)->SetByte(1, 255);
    a->stateFlags = 0;
    b->stateFlags = 0;
    manager->RestoreProgress(&world, record);
    EXPECT_EQ(a->hitPoints, 2);
    EXPECT_EQ(b->hitPoints, 5) << "255 keeps the maximum";
    EXPECT_EQ(b->stateFlags & (kTurretStateHidden | kTurretStateCoinsThrown),
              kTurretStateHidden | kTurretStateCoinsThrown);
    EXPECT_EQ(b->GetOutput(0, 0), 1);
    delete record;
}

// Three turrets: one is re-targeted a frame, each every third frame.
TEST_F(GizmoTurretTest, OneTurretIsRetargetedAFrameInTurn) {
    GizmoTurret* t[3] = {Add({0, 0, 0}), Add({5, 0, 0}), Add({-5, 0, 0})};
    GameObject near = {}, far = {}, player = {};
    near.pos = {1, 0, 0};
    far.pos = {4, 0, 0};
    player.pos = {8, 0, 0};
    player.charFlags = kCharFlagPlayerControlled;
    GameObject* goodies[] = {&far, &near, &player};
    GameObject* baddies[] = {&far};
    std::vector<int32_t> picked;
    for (int32_t frame = 0; frame < 6; ++frame) {
        for (GizmoTurret* g : t)
            g->target = &player;  // a mark the pick clears
        GizmoTurrets_PickTarget(&world, 3, goodies, 1, baddies);
        for (int32_t i = 0; i < 3; ++i)
            if (t[i]->target != &player)
                picked.push_back(i);
    }
    EXPECT_EQ(picked, (std::vector<int32_t>{1, 2, 0, 1, 2, 0}));
    // The nearest to the zone origin, the preferred kind first, the baddies
    // with flag 0x4; out of range nobody.
    struct Case {
        uint32_t flags;
        QoVec at;
        GameObject* target;
    } cases[] = {{0, {0, 0, 0}, &near},
                 {kTurretPreferPlayers, {0, 0, 0}, &player},
                 {kTurretTargetsBaddies, {0, 0, 0}, &far},
                 {0, {30, 0, 0}, nullptr},
                 {kTurretZone, {0, 0, 0}, nullptr}};  // a zone of 0 x 0 x 0
    for (const Case& c : cases) {
        manager->turnIndex = 2;  // the next pick is the first turret
        t[0]->turretFlags = c.flags;
        t[0]->zoneOrigin = c.at;
        t[0]->zoneExtents = {0, 0, 0};
        GizmoTurrets_PickTarget(&world, 3, goodies, 1, baddies);
        EXPECT_EQ(t[0]->target, c.target) << c.flags;
    }
}

TEST_F(GizmoTurretTest, TheZoneIsABoxTurnedByItsYaw) {
    GizmoTurret* t = Add();
    t->turretFlags |= kTurretZone;
    t->zoneOrigin = {0, 0, 0};
    t->zoneExtents = {1, 2, 4};
    t->zoneYaw = 0x4000;  // a quarter turn: its depth lies along x
    const struct {
        QoVec p;
        bool in;
    } cases[] = {{{3.5f, 1, 0}, true},
                 {{0, 1, 3.5f}, false},
                 {{0, -0.1f, 0}, false},
                 {{0, 2.1f, 0}, false},
                 {{0.5f, 0, 0.9f}, true}};
    for (const auto& c : cases)
        EXPECT_EQ(GizmoTurret_InZone(t, &c.p), c.in) << c.p.x << " " << c.p.y << " " << c.p.z;
}

TEST_F(GizmoTurretTest, DamageDestroysOnceAndThrowsTheCoinsOnce) {
    GizmoTurret* t = Add({2, 0, 0});
    t->maxHitPoints = 3;
    t->coinValue = 40;
    t->Init(&world);
    EXPECT_EQ(GizmoTurret_TakeDamage(&world, t, nullptr, -1, 0), 0) << "no damage";
    EXPECT_EQ(GizmoTurret_TakeDamage(&world, t, nullptr, -1, 1), 1);
    EXPECT_EQ(t->hitPoints, 2);
    EXPECT_EQ(t->GetOutput(0, 0), 0);
    // A hit far above the hit points stops at 0: it destroys.
    EXPECT_EQ(GizmoTurret_TakeDamage(&world, t, nullptr, -1, 1000), 1);
    EXPECT_EQ(t->hitPoints, 0);
    EXPECT_EQ(t->GetOutput(0, 0), 1);
    EXPECT_TRUE(t->stateFlags & kTurretStateHidden);
    EXPECT_EQ(CoinSpawn_Record.itemSpawns, 1);
    EXPECT_EQ(CoinSpawn_Record.itemAmount, 40);
    EXPECT_EQ(CoinSpawn_Record.itemSpeed, 2.0f);
    EXPECT_EQ(CoinSpawn_Record.itemUp.y, 1.0f) << "straight up without coin angles";
    EXPECT_EQ(GizmoTurret_TakeDamage(&world, t, nullptr, -1, 1), 0) << "already destroyed";
    // Revived and destroyed again (-1 at once): no more coins, unless every
    // destruction pays.
    t->SetActive(1);
    EXPECT_EQ(t->hitPoints, 3);
    EXPECT_EQ(t->GetOutput(0, 0), 0);
    EXPECT_EQ(GizmoTurret_TakeDamage(&world, t, nullptr, -1, -1), 1);
    EXPECT_EQ(CoinSpawn_Record.itemSpawns, 1);
    t->turretFlags |= kTurretCoinsEveryTime | kTurretWreckStays;
    t->SetActive(1);
    EXPECT_EQ(GizmoTurret_TakeDamage(&world, t, nullptr, -1, -1), 1);
    EXPECT_EQ(CoinSpawn_Record.itemSpawns, 2);
    EXPECT_TRUE(t->stateFlags & kTurretStateWreck) << "a wreck that stays";
    // An inactive turret swallows a hit.
    t->SetActive(0);
    EXPECT_EQ(GizmoTurret_TakeDamage(&world, t, nullptr, -1, 5), 1);
    EXPECT_EQ(GizmoTurrets_TotalCoinValue(&world), 40);
}

// A target in range: the turret turns toward it (within its yaw limit) and
// fires a bolt from each of its two muzzles per volley; the cooldown spaces
// the volleys; a special view holds them; each volley counts a shot.
TEST_F(GizmoTurretTest, ItAimsAndFiresVolleysAtItsTarget) {
    GizmoTurret* t = Add();
    t->boltType = 1;
    t->muzzleCount = 2;
    t->turretFlags |= kTurretSnap | kTurretBoltFlag10;
    t->shotsForOutput = 2;
    GameObject target = {};
    target.pos = {-5, 0, -5};  // a turn of an eighth to the left of -z
    t->target = &target;
    manager->PostUpdate(&world, 1.0f / 30.0f);
    EXPECT_NEAR(t->yaw, 0x2000, 2);
    EXPECT_EQ(t->GetOutput(1, 0), 1) << "\"fired\"";
    EXPECT_EQ(Bolt_Record.fired, 2);
    int32_t flagged = 0;
    for (const Bolt& b : Bolt_Pool)
        flagged += b.live && (b.flags & 0x10) ? 1 : 0;
    EXPECT_EQ(flagged, 2);
    EXPECT_EQ(t->shotCount, 1);
    manager->PostUpdate(&world, 1.0f / 30.0f);
    EXPECT_EQ(Bolt_Record.fired, 2) << "cooling down";
    EXPECT_EQ(t->GetOutput(1, 0), 0);
    // The limit holds the yaw.
    t->yawUpper = 0x1000;
    t->cooldown = 0.0f;
    GameCam_SpecialViewState = 1;
    manager->PostUpdate(&world, 1.0f / 30.0f);
    EXPECT_EQ(t->yaw, 0x1000);
    EXPECT_EQ(Bolt_Record.fired, 2) << "no volley in a special view";
    GameCam_SpecialViewState = 0;
    t->cooldown = 0.0f;
    manager->PostUpdate(&world, 1.0f / 30.0f);
    EXPECT_EQ(Bolt_Record.fired, 4);
    EXPECT_EQ(t->GetOutput(2, 0), 1) << "two volleys";
    // Out of its fire range it only turns; without a bolt type it never fires.
    target.pos = {0, 0, -30};
    t->cooldown = 0.0f;
    manager->PostUpdate(&world, 1.0f / 30.0f);
    EXPECT_EQ(Bolt_Record.fired, 4);
    t->boltType = -1;
    t->turretFlags |= kTurretBlindFire;
    manager->PostUpdate(&world, 1.0f / 30.0f);
    EXPECT_EQ(Bolt_Record.fired, 4);
}

// Blind fire that waits to be seen (flag 0x100): a volley only while the
// barrel's scene object was drawn at its last draw; a barrel without a
// scene object never is.
TEST_F(GizmoTurretTest, BlindFireWaitsForTheBarrelToBeDrawn) {
    GizmoTurret* t = AddWithBarrel({0.0f, 1.0f, 0.0f});
    ASSERT_NE(t, nullptr);
    t->boltType = 1;
    t->turretFlags |= kTurretBlindFire | kTurretFireWhenDrawn;
    SceneObject object;
    struct Case {
        bool hasObject;
        bool drawn;
        int32_t fired;
    } const cases[] = {{false, false, 0}, {true, false, 0}, {true, true, 1}};
    for (const Case& c : cases) {
        DartsResetForTests();
        t->barrel->special->sceneObject = c.hasObject ? &object : nullptr;
        object.sceneFlags = uint8_t(c.drawn ? object.sceneFlags | SceneObject::kDrawn
                                            : object.sceneFlags & ~SceneObject::kDrawn);
        t->cooldown = 0.0f;
        manager->PostUpdate(&world, 1.0f / 30.0f);
        EXPECT_EQ(Bolt_Record.fired, c.fired) << c.hasObject << c.drawn;
    }
    t->barrel->special->sceneObject = nullptr;
    // Without the flag an unseen barrel fires all the same.
    DartsResetForTests();
    t->turretFlags &= ~kTurretFireWhenDrawn;
    t->cooldown = 0.0f;
    manager->PostUpdate(&world, 1.0f / 30.0f);
    EXPECT_EQ(Bolt_Record.fired, 1);
}

// A bolt's swept points at the barrel: the bolt type's damage; an
// invulnerable turret takes none and the bolt ricochets; points elsewhere
// and a turret without a barrel are missed.
TEST_F(GizmoTurretTest, SweptBoltsHitTheBarrel) {
    GizmoTurret* bare = Add({0, 1, 0});  // no barrel: never hit
    GizmoTurret* t = Add({0, 1, 0});
    auto* special = new ZuboSpecial();
    special->SetPosition({0.0f, 1.0f, 0.0f});
    kinds.specials->Link(special);
    GameAnimObj* member = GameAnimSet_AddObject(t->animSet, special, nullptr, 0.0f, 0.0f, 1, 0);
    ASSERT_NE(member, nullptr);
    ASSERT_NE(member->extra, nullptr);
    static_cast<TurretMemberData*>(member->extra)->role = kTurretRoleBarrel;
    t->maxHitPoints = 3;
    t->Init(&world);
    ASSERT_EQ(t->barrel, member);
    bare->maxHitPoints = 3;
    bare->Init(&world);
    Bolt bolt = {};
    bolt.type = 1;
    bolt.position = {0.0f, 1.2f, 0.0f};
    const QoVec near[3] = {{0, 1.2f, 2}, {0, 1.2f, 1}, {0, 1.2f, 0}};
    const QoVec far[3] = {{5, 1, 2}, {5, 1, 1}, {5, 1, 0}};
    EXPECT_EQ(manager->FindSweptTarget(&world, nullptr, far, 3, 0.3f, 0, 0, &bolt, 1, 0), 0);
    EXPECT_EQ(manager->FindSweptTarget(&world, nullptr, near, 3, 0.3f, 0, 0, &bolt, 1, 0), 1);
    EXPECT_EQ(t->hitPoints, 1) << "the bolt type's damage of 2";
    EXPECT_EQ(bare->hitPoints, 3);
    t->turretFlags |= kTurretInvulnerable;
    bolt.typeRecord = &bolts[1];
    bolt.direction = {0.0f, -1.0f, 0.0f};  // dropping onto the barrel
    EXPECT_EQ(manager->FindSweptTarget(&world, nullptr, near, 3, 0.3f, 0, 0, &bolt, 1, 0), 1);
    EXPECT_EQ(t->hitPoints, 1);
    const Bolt* off = bolt_test::SentBolt::Sent();
    ASSERT_NE(off, nullptr) << "it ricochets";
    EXPECT_GT(off->direction.y, 0.7f) << "up off the barrel";
    EXPECT_EQ(off->type, 1);
    // An attack of kind 2 destroys at once.
    t->turretFlags &= ~kTurretInvulnerable;
    EXPECT_EQ(manager->FindSweptTarget(&world, nullptr, near, 3, 0.3f, 0, 0, nullptr, 2, 0), 1);
    EXPECT_EQ(t->GetOutput(0, 0), 1);
}

// Bolts that report a level object hit: with the level's hit table the
// members take their specials' hit indices and the turret is hit by index
// only (no longer by swept points); the shooter rules and the bolt type's
// damage; a hit that does nothing deflects the bolt.
TEST_F(GizmoTurretTest, BoltsThatHitAMemberDamageTheTurret) {
    GizmoTurret* t = Add({0, 1, 0});
    auto* special = new ZuboSpecial();
    special->SetPosition({0.0f, 1.0f, 0.0f});
    kinds.specials->Link(special);
    GameAnimObj* member = GameAnimSet_AddObject(t->animSet, special, nullptr, 0.0f, 0.0f, 1, 0);
    ASSERT_NE(member, nullptr);
    static_cast<TurretMemberData*>(member->extra)->role = kTurretRoleBarrel;
    t->maxHitPoints = 20;
    t->Init(&world);
    EXPECT_EQ(static_cast<TurretMemberData*>(member->extra)->hitIndex, -1) << "no hit table";
    EXPECT_FALSE(t->stateFlags & kTurretStateHittable);
    int table = 0;
    world.hitObjects = &table;
    t->Init(&world);
    const int32_t index = ZuboSpecial_GetHitIndex(special);
    ASSERT_NE(index, -1);
    EXPECT_EQ(static_cast<TurretMemberData*>(member->extra)->hitIndex, index);
    EXPECT_TRUE(t->stateFlags & kTurretStateHittable);
    ZuboSpecial loose;
    EXPECT_EQ(ZuboSpecial_GetHitIndex(&loose), -1) << "in no list";
    EXPECT_EQ(ZuboSpecial_GetHitIndex(nullptr), -1);
    const QoVec near[3] = {{0, 1.2f, 2}, {0, 1.2f, 1}, {0, 1.2f, 0}};
    EXPECT_EQ(manager->FindSweptTarget(&world, nullptr, near, 3, 0.3f, 0, 0, nullptr, 1, 0), 0);

    int partner = 0;
    GameObject player = {}, ally = {}, pilot = {};
    player.charFlags = kCharFlagPlayerControlled;
    pilot.charFlags = kCharFlagPlayerControlled;
    pilot.control = &partner;
    struct Case {
        uint32_t turretFlags;
        uint32_t boltFlags;
        GameObject* shooter;
        int32_t hitObject;  // -2: the member's
        int32_t taken;
        int32_t damage;
    } const cases[] = {
        {0, 0, nullptr, -2, 1, 2},
        {0, 0, nullptr, -1, 0, 0},
        {0, 0, nullptr, 9999, 0, 0},
        {kTurretInvulnerable, 0, &player, -2, 1, 0},
        {kTurretFlag4BoltsOnly, 0, nullptr, -2, 1, 0},
        {kTurretFlag4BoltsOnly, 0x4, nullptr, -2, 1, 2},
        {kTurretPartnerBoltsOnly, 0, &player, -2, 1, 0},
        {kTurretPartnerBoltsOnly, 0, &pilot, -2, 1, 2},
        {kTurretPlayerBoltsOnly, 0, &ally, -2, 1, 0},
        {kTurretPlayerBoltsOnly, 0, &player, -2, 1, 2},
    };
    for (const Case& c : cases) {
        t->turretFlags = (t->turretFlags & ~(kTurretInvulnerable | kTurretFlag4BoltsOnly |
                                             kTurretPartnerBoltsOnly | kTurretPlayerBoltsOnly)) |
                         c.turretFlags;
        t->hitPoints = 20;
        BoltsResetForTests();
        Bolt bolt = {};
        bolt.type = 1;
        bolt.typeRecord = &bolts[1];
        bolt.flags = c.boltFlags;
        bolt.owner = c.shooter;
        bolt.position = {0.0f, 1.2f, 0.0f};
        bolt.direction = {0.0f, 0.0f, -1.0f};
        bolt.hitObject = c.hitObject == -2 ? index : c.hitObject;
        EXPECT_EQ(manager->OnObjectHit(&world, &bolt, nullptr), c.taken) << c.turretFlags;
        EXPECT_EQ(t->hitPoints, 20 - c.damage) << c.turretFlags;
        const Bolt* off = bolt_test::SentBolt::Sent();
        EXPECT_EQ(off != nullptr, c.taken && !c.damage) << c.turretFlags;
        if (off) {
            EXPECT_GT(off->direction.z, 0.7f) << "back along its flight";
        }
    }
    // With the hit surface's normal it ricochets off the surface.
    t->turretFlags |= kTurretInvulnerable;
    BoltsResetForTests();
    Bolt glancing = {};
    glancing.type = 1;
    glancing.typeRecord = &bolts[1];
    glancing.position = {0.0f, 1.2f, 0.0f};
    glancing.direction = {0.0f, -0.6f, -0.8f};
    glancing.hitNormal = {0.0f, 1.0f, 0.0f};
    glancing.hitObject = index;
    EXPECT_EQ(manager->OnObjectHit(&world, &glancing, nullptr), 1);
    const Bolt* off = bolt_test::SentBolt::Sent();
    ASSERT_NE(off, nullptr);
    EXPECT_GT(off->direction.y, 0.0f) << "up off the surface";
    EXPECT_LT(off->direction.z, 0.0f) << "still onward";
    t->turretFlags &= ~kTurretInvulnerable;
    // Destroyed, it is no longer hit.
    t->turretFlags &= ~(kTurretPlayerBoltsOnly);
    EXPECT_EQ(GizmoTurret_TakeDamage(&world, t, &t->position, -1, -1), 1);
    Bolt bolt = {};
    bolt.type = 1;
    bolt.hitObject = index;
    EXPECT_EQ(manager->OnObjectHit(&world, &bolt, nullptr), 0);
    EXPECT_EQ(manager->OnObjectHit(&world, nullptr, nullptr), 0);
    world.hitObjects = nullptr;
}

// The builder's copies: a clone takes every setting (state bits 0 to 11
// only) and a set of its own whose barrel is its own member; an instance
// of a template moves its static members and origins from the template's
// centre to its place and heading. The preview draws nothing without a
// turret.
TEST_F(GizmoTurretTest, ClonesAndInstancesOfATemplateStandWhereTheyArePut) {
    GizmoTurret* source = AddWithBarrel({1.0f, 0.0f, 0.0f});
    ASSERT_NE(source, nullptr);
    source->turretFlags |= kTurretOutlined | kTurretPredictive;
    source->fireInterval = 0.7f;
    source->coinValue = 30;
    source->muzzleCount = 3;
    source->muzzleOffsets[2] = {0.1f, 0.2f, 0.3f};
    source->stateFlags |= 0x1000 | kTurretStateCoinsThrown;
    const QoVec at = {5.0f, 0.0f, 5.0f};
    EXPECT_EQ(manager->CloneGizmo(nullptr, source, &at, 0, 0, 0, nullptr), nullptr);
    EXPECT_EQ(manager->CloneGizmo(&world, nullptr, &at, 0, 0, 0, nullptr), nullptr);
    GizmoTurret* copy =
        GizmoTurret_From(manager->CloneGizmo(&world, source, &at, 0, 0x4000, 0, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_FLOAT_EQ(copy->position.x, 5.0f);
    EXPECT_EQ(copy->angleY, 0x4000);
    EXPECT_EQ(copy->turretFlags, source->turretFlags);
    EXPECT_FLOAT_EQ(copy->fireInterval, 0.7f);
    EXPECT_EQ(copy->coinValue, 30);
    EXPECT_EQ(copy->muzzleCount, 3);
    EXPECT_FLOAT_EQ(copy->muzzleOffsets[2].z, 0.3f);
    EXPECT_EQ(copy->stateFlags, kTurretStateCoinsThrown) << "bits above 11 stay the copy's";
    ASSERT_NE(copy->animSet, source->animSet);
    ASSERT_NE(copy->barrel, nullptr);
    EXPECT_NE(copy->barrel, source->barrel);
    EXPECT_NE(copy->barrel->special, source->barrel->special);

    // An instance of the source: its static barrel goes from the template's
    // centre (the barrel at x 1) to the instance's place, turned a quarter.
    copy->templateGizmo = source;
    source->zoneOrigin = {1.0f, 0.0f, 2.0f};
    source->aimOrigin = {1.0f, 1.0f, 0.0f};
    copy->UpdatePlacement();
    const QoMtx* m = copy->barrel->special->GetWorldMatrix();
    EXPECT_NEAR(m->m[3][0], 5.0f, 1e-4f);
    EXPECT_NEAR(m->m[3][2], 5.0f, 1e-4f);
    // The zone origin 2 m along +z of the centre, turned by the quarter turn
    // the set's matrices take.
    QoMtx turn;
    QoMtxSetIdentity(&turn);
    QoMtxRotateY(&turn, 0x4000);
    EXPECT_NEAR(copy->zoneOrigin.x, 5.0f + 2.0f * turn.m[2][0], 1e-4f);
    EXPECT_NEAR(copy->zoneOrigin.z, 5.0f + 2.0f * turn.m[2][2], 1e-4f);
    EXPECT_NEAR(copy->aimOrigin.y, 1.0f, 1e-4f);
    EXPECT_NEAR(copy->aimOrigin.x, 5.0f, 1e-4f);
    // The template itself and a turret without one do not move.
    source->UpdatePlacement();
    EXPECT_NEAR(source->barrel->special->GetWorldMatrix()->m[3][0], 1.0f, 1e-4f);
    EXPECT_EQ(manager->DrawPreview(nullptr, &at, 0, 0, 0, 1.0f, 0xFF000000u), 0);
    EXPECT_EQ(manager->DrawPreview(copy, nullptr, 0, 0, 0, 1.0f, 0xFF000000u), 0);
}

// A player on a turret: each stick axis blends toward the end stop it is
// pushed to (limits 0 only toward angle 0), a centred stick leaves the
// angle; without a partner the turret turns back to rest.
TEST_F(GizmoTurretTest, TheStickTurnsAMannedTurretTowardItsStops) {
    GizmoTurret* t = Add();
    t->pitchUpper = 0x1000;
    t->pitchLower = -0x1000;
    t->yawUpper = 0x2000;
    t->yawLower = -0x2000;
    t->turretFlags |= kTurretSnap;  // the stick blends even so
    PadInput pad = {};
    int partner = 0;
    GameObject op = {};
    op.charFlags = kCharFlagPlayerControlled;
    op.control = &partner;
    op.input = &pad;
    t->operatorCharacter = &op;
    struct Case {
        float x, y;
        int32_t pitchSign, yawSign;  // the direction each angle moves
    };
    const Case cases[] = {{0, 1, 1, 0}, {0, -1, -1, 0}, {1, 0, 0, 1}, {-1, 0, 0, -1}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        t->pitch = t->yaw = 0;
        pad.stickX = c.x;
        pad.stickY = c.y;
        manager->PostUpdate(&world, 1.0f / 30.0f);
        const auto sign = [](int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
        EXPECT_EQ(sign(t->pitch), c.pitchSign) << c.x << "," << c.y;
        EXPECT_EQ(sign(t->yaw), c.yawSign) << c.x << "," << c.y;
        EXPECT_LT(std::abs(t->pitch), 0x1000);
    }
    // Limits 0: pushed either way it only turns toward 0.
    t->yawUpper = t->yawLower = 0;
    t->yaw = 0x1000;
    pad.stickX = -1.0f;
    manager->PostUpdate(&world, 1.0f / 30.0f);
    EXPECT_LT(t->yaw, 0x1000);
    EXPECT_GE(t->yaw, 0);
    // No partner: back to rest.
    op.control = nullptr;
    t->yaw = 0x1000;
    manager->PostUpdate(&world, 1.0f / 30.0f);
    EXPECT_EQ(t->yaw, 0);
}

// Holding fire fires every fifth of the interval; a tap at most once an
// interval.
TEST_F(GizmoTurretTest, HeldFireIsRapidATapOncePerInterval) {
    GizmoTurret* t = Add();
    t->boltType = 1;
    t->fireInterval = 1.0f;
    PadInput pad = {};
    int partner = 0;
    GameObject op = {};
    op.charFlags = kCharFlagPlayerControlled;
    op.control = &partner;
    op.input = &pad;
    t->operatorCharacter = &op;
    const float dt = 0.05f;
    // Tap on the first frame, then nothing held: one volley in a second.
    for (int32_t f = 0; f < 19; ++f) {
        pad.pressed = pad.held = f == 0 ? kTurretFireButton : 0;
        manager->PostUpdate(&world, dt);
    }
    EXPECT_EQ(Bolt_Record.fired, 1);
    DartsResetForTests();
    t->cooldown = 0.0f;
    // Held for two seconds: the first shot, then one every 0.2 s.
    for (int32_t f = 0; f < 40; ++f) {
        pad.held = kTurretFireButton;
        pad.pressed = f == 0 ? kTurretFireButton : 0;
        manager->PostUpdate(&world, dt);
    }
    EXPECT_GE(Bolt_Record.fired, 8) << "a shot about every 0.2 s, not every second";
    EXPECT_LE(Bolt_Record.fired, 11);
}

// The predicted aim leads a moving target; with the cone test an intercept
// behind the barrel gives the barrel's forward axis and the start point.
TEST_F(GizmoTurretTest, PredictedAimLeadsAndTheConeFallsBackToTheBarrel) {
    QoMtx barrel;
    QoMtxSetIdentity(&barrel);  // forward is -z
    const QoVec start = {0, 0, 0}, ahead = {0, 0, -10}, still = {0, 0, 0}, across = {5, 0, 0};
    QoVec aim, point;
    GizmoTurret_PredictAim(&start, &barrel, &ahead, &still, 20.0f, &aim, &point, true);
    EXPECT_NEAR(aim.z, -10.0f, 1e-3f);
    GizmoTurret_PredictAim(&start, &barrel, &ahead, &across, 20.0f, &aim, &point, true);
    EXPECT_GT(aim.x, 1.0f) << "it leads";
    EXPECT_NEAR(point.x, aim.x, 1e-3f);
    const QoVec behind = {0, 0, 10};
    GizmoTurret_PredictAim(&start, &barrel, &behind, &still, 20.0f, &aim, &point, true);
    EXPECT_NEAR(aim.z, -1.0f, 1e-5f);
    EXPECT_EQ(point.z, 0.0f);
    GizmoTurret_PredictAim(&start, &barrel, &behind, &still, 20.0f, &aim, &point, false);
    EXPECT_NEAR(aim.z, 10.0f, 1e-3f) << "no cone test";
}

// Auto-aim: the nearest baddie in play inside the cone; goodies, dying,
// out-of-cone and off-stage characters are passed over. A manned
// predictive turret's volley goes toward it.
TEST_F(GizmoTurretTest, AutoAimTakesTheNearestBaddieInTheCone) {
    constexpr uint32_t kIn = kCharFlagInUse | kCharFlagActive;
    GameObject chars[6] = {};
    const struct {
        QoVec pos;
        uint32_t flags, side;
        uint8_t dying;
    } rows[6] = {
        {{0, 0, -3}, kIn, 0, 0},             // a goodie
        {{0, 0, -4}, kIn, 1, 1},             // dying
        {{0, 0, 5}, kIn, 1, 0},              // behind
        {{0, 0, -2}, kCharFlagInUse, 1, 0},  // not placed
        {{1, 0, -8}, kIn, 1, 0},             // the one
        {{0, 0, -9}, kIn, 1, 0},             // farther
    };
    for (int32_t i = 0; i < 6; ++i) {
        chars[i].pos = rows[i].pos;
        chars[i].charFlags = rows[i].flags;
        chars[i].sideFlags = rows[i].side;
        chars[i].dying = rows[i].dying;
    }
    GameObject* savedChars = GameObjects;
    const int32_t savedCount = NumGameObjects;
    GameObjects = chars;
    NumGameObjects = 6;
    QoMtx barrel;
    QoMtxSetIdentity(&barrel);
    EXPECT_EQ(GizmoTurret_FindAssistTarget(nullptr, &barrel), &chars[4]);
    // Fired from a manned predictive turret facing -z: the bolt heads for it.
    GizmoTurret* t = Add();
    t->boltType = 1;
    t->turretFlags |= kTurretPredictive;
    PadInput pad = {};
    pad.pressed = pad.held = kTurretFireButton;
    int partner = 0;
    GameObject op = {};
    op.charFlags = kCharFlagPlayerControlled;
    op.control = &partner;
    op.input = &pad;
    t->operatorCharacter = &op;
    manager->PostUpdate(&world, 1.0f / 30.0f);
    ASSERT_EQ(Bolt_Record.fired, 1);
    const Bolt* fired = nullptr;
    for (const Bolt& b : Bolt_Pool)
        if (b.live)
            fired = &b;
    ASSERT_NE(fired, nullptr);
    EXPECT_GT(fired->velocity.x, 0.0f) << "turned toward the baddie at x 1";
    GameObjects = savedChars;
    NumGameObjects = savedCount;
}

// The turning sound plays when a turn is more than 0x400 from its goal
// with a player near, once while the turn goes on.
TEST_F(GizmoTurretTest, TheTurningSoundPlaysOnceATurnWithAPlayerNear) {
    GizmoTurret* t = Add();
    t->turningSound = 7;
    t->yawRate = 1.0f;
    GameObject target = {};
    target.pos = {-5, 0, 5};
    t->target = &target;
    GameObject player = {};
    player.charFlags = kCharFlagInUse;
    player.pos = {10, 0, 0};
    GameObject* saved[2] = {CurrentPlayerChar[0], CurrentPlayerChar[1]};
    CurrentPlayerChar[0] = &player;
    CurrentPlayerChar[1] = nullptr;
    GameSfxResetForTests();
    manager->PostUpdate(&world, 1.0f / 30.0f);
    EXPECT_EQ(Sfx_RawRecord.calls, 0) << "nobody near";
    player.pos = {1, 0, 0};
    manager->PostUpdate(&world, 1.0f / 30.0f);
    EXPECT_EQ(Sfx_RawRecord.calls, 1);
    EXPECT_EQ(Sfx_RawRecord.sound, 7);
    EXPECT_TRUE(t->stateFlags & kTurretStateTurning);
    manager->PostUpdate(&world, 1.0f / 30.0f);
    EXPECT_EQ(Sfx_RawRecord.calls, 1) << "still turning";
    t->yaw = t->pitch = 0;
    t->target = nullptr;
    manager->PostUpdate(&world, 1.0f / 30.0f);
    EXPECT_FALSE(t->stateFlags & kTurretStateTurning) << "at rest";
    CurrentPlayerChar[0] = saved[0];
    CurrentPlayerChar[1] = saved[1];
}

// Aim assist at the barrels: the nearest in the cone, the shooter's own
// aim target only as a fallback at 1e9; none without a bolt type, behind
// the shooter, or with the no-aim flag.
TEST_F(GizmoTurretTest, RayTargetsAreTheNearestBarrelInTheCone) {
    GizmoTurret* nearer = AddWithBarrel({0, 0, -5});
    GizmoTurret* farther = AddWithBarrel({0, 0, -8});
    GizmoTurret* behind = AddWithBarrel({0, 0, 4});
    (void)behind;
    bolts[1].nearRangeSqr = 100.0f;
    bolts[1].midRangeSqr = 400.0f;
    bolts[1].nearAngle = bolts[1].midAngle = bolts[1].farAngle = 0x1000;
    GameObject shooter = {};
    const QoVec from = {0, 0, 0}, ahead = {0, 0, -1};
    BoltAimTarget* target = nullptr;
    float distance = 0.0f;
    const auto ask = [&](int32_t type) {
        target = nullptr;
        return manager->FindRayTarget(&world, &shooter, &from, &ahead, 20.0f, 400.0f, 1, 0, type,
                                      &target, &distance);
    };
    EXPECT_EQ(ask(-1), 0) << "no bolt type";
    ASSERT_EQ(ask(1), 1);
    EXPECT_EQ(target, &nearer->aim);
    EXPECT_NEAR(distance, 25.0f, 1e-3f);
    EXPECT_NEAR(target->position.z, -5.0f, 1e-5f);
    shooter.aimTargetObject = &nearer->aim;
    ASSERT_EQ(ask(1), 1);
    EXPECT_EQ(target, &farther->aim);
    farther->turretFlags |= kTurretNoAimTarget;
    ASSERT_EQ(ask(1), 1);
    EXPECT_EQ(target, &nearer->aim) << "the fallback";
    EXPECT_EQ(distance, 1e9f);
    nearer->turretFlags |= kTurretNoAimTarget;
    EXPECT_EQ(ask(1), 0) << "the one behind is outside the cone";
}

// Barrel and turntable specials carry the turret: the yaw is taken in the
// turntable's rest frame and turns the turntable, the barrel rides on it
// and pitches; a barrel alone turns from its own rest matrix.
TEST_F(GizmoTurretTest, TheBarrelAndTurntableSpecialsTurnTowardTheTarget) {
    const auto forward = [](const QoMtx* m) {
        return QoVec{-m->m[2][0], -m->m[2][1], -m->m[2][2]};
    };
    GameObject target = {};
    {
        GizmoTurret* t = Add();
        QoMtx tableRest, barrelRest;
        QoMtxSetIdentity(&tableRest);
        QoMtxSetRotY(&tableRest, 0x4000);  // the emplacement faces a quarter round
        const QoVec base = {0, 0, 0}, top = {0, 1, 0};
        QoMtxSetTrans(&tableRest, &base);
        barrelRest = tableRest;
        QoMtxSetTrans(&barrelRest, &top);
        GameAnimObj* table = AddMember(t, tableRest, kTurretRoleTurntable);
        GameAnimObj* barrel = AddMember(t, barrelRest, kTurretRoleBarrel);
        t->turretFlags |= kTurretSnap;
        t->Init(&world);
        ASSERT_EQ(t->barrel, barrel);
        ASSERT_EQ(t->turntable, table);
        const QoVec restAhead = forward(&tableRest);
        // A target ahead of the rest frame and above the barrel: no yaw,
        // the barrel pitches up, the turntable stays level.
        target.pos = {restAhead.x * 5.0f, 3.0f, restAhead.z * 5.0f};
        t->target = &target;
        manager->PostUpdate(&world, 1.0f / 30.0f);
        EXPECT_NEAR(t->yaw, 0, 2);
        EXPECT_NE(t->pitch, 0);
        const QoVec f = forward(barrel->special->GetWorldMatrix());
        EXPECT_NEAR(f.y / std::sqrt(f.x * f.x + f.z * f.z), 2.0f / 5.0f, 0.02f)
            << "the barrel points at the target";
        EXPECT_NEAR(forward(table->special->GetWorldMatrix()).y, 0.0f, 1e-5f);
        // A target to the side: the turntable turns by the yaw.
        target.pos = {-restAhead.z * 5.0f, 1.0f, restAhead.x * 5.0f};
        manager->PostUpdate(&world, 1.0f / 30.0f);
        const QoVec ft = forward(table->special->GetWorldMatrix());
        EXPECT_NEAR(ft.x * restAhead.x + ft.z * restAhead.z, 0.0f, 0.02f) << "a quarter round";
        const QoMtx* bm = barrel->special->GetWorldMatrix();
        EXPECT_NEAR(bm->m[3][1], 1.0f, 1e-4f) << "the barrel rides on the turntable";
    }
    {
        // A barrel alone, at rest facing -z: it turns from its rest matrix.
        GizmoTurret* t = AddWithBarrel({0, 1, 0});
        t->turretFlags |= kTurretSnap;
        target.pos = {-5, 1, -5};
        t->target = &target;
        manager->PostUpdate(&world, 1.0f / 30.0f);
        EXPECT_NEAR(t->yaw, 0x2000, 2);
        const QoVec f = forward(t->barrel->special->GetWorldMatrix());
        EXPECT_NEAR(f.x, -std::sqrt(0.5f), 0.01f);
        EXPECT_NEAR(f.z, -std::sqrt(0.5f), 0.01f);
    }
}

}  // namespace
