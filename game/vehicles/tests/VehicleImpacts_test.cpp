// Vehicle impacts: contacts stored from the contact callback (own body
// first, the best by closing speed, eight a frame), the push and the damage
// decision between two karts, the soft bump, the masks and flags that keep a
// hit off, armour, the rammed window that lets the level knock a vehicle
// out, the knock-out and the damage look.
#include "game/vehicles/VehicleContacts.h"

#include "game/gizmos/CollisionCallBack.h"
#include "game/vehicles/VehicleFx.h"
#include "game/vehicles/VehicleHitSeams.h"
#include "game/vehicles/tests/vehicle_world_support.h"
#include "physics/collision/compoundgeom.h"
#include "physics/collision/pholmcontact.h"
#include "physics/dynamics/entitypair.h"

namespace {

struct VehicleImpactsTest : VehicleWorldTest {
    VehicleRecord* a = nullptr;
    VehicleRecord* b = nullptr;

    // Two karts 3 apart on z, a facing b; classes 0 and 1 that hurt each
    // other; b a baddie.
    void Two(int32_t headingB = 0x8000, float bx = 0.0f) {
        a = Kart(KartTestPose(0.0f, 0.0f));
        b = Kart(KartTestPose(bx, 3.0f, headingB));
        for (int32_t i = 0; i < 2; ++i) {
            DamageClass& c = Class(i);
            c.classBit = 1u << i;
            c.damageClassMask = 0xFF;
            c.minImpactForceVehicle = 1.5f;
            c.minImpactForceTerrain = 1.5f;
            c.minImpactForceArmour = 2.5f;
            c.impactHitPointDamage = 1;
        }
        a->damageClass = 0;
        b->damageClass = 1;
        b->character->modeFlags |= kModeFlagBaddie;
        Frames(10);  // settled on the wheels
    }
    static PholmDynamics* Dyn(const VehicleRecord* r) { return Chassis(r)->dynamics; }
    static void Velocity(VehicleRecord* r, float z) {
        Chassis(r)->SetVelocity(PholmVec{0.0f, 0.0f, z, 1.0f});
    }
    // The vehicle's one contact of the frame against the other, at the point.
    static void Touch(VehicleRecord* own, VehicleRecord* other, const QoVec& point, float closing,
                      uint8_t ownByte = 0, uint8_t otherByte = 0) {
        VehicleContact& c = own->contacts[0];
        const QoVec o = Position(own);
        c.point = {point.x, point.y, point.z, 1.0f};
        c.ownBody = Chassis(own);
        c.ownCentre = {o.x, o.y, o.z, 1.0f};
        if (other) {
            const QoVec t = Position(other);
            c.otherBody = Chassis(other);
            c.otherCentre = {t.x, t.y, t.z, 1.0f};
        }
        c.closingSpeed = closing;
        c.ownShapeByte = ownByte;
        c.otherShapeByte = otherByte;
        own->contactCount = 1;
        own->bestContact = 0;
    }
    static void TouchWall(VehicleRecord* own, Entity* wall, const QoVec& point, float closing) {
        Touch(own, nullptr, point, closing);
        own->contacts[0].otherBody = wall;
        own->contacts[0].otherCentre = own->contacts[0].point;
    }
};

PholmContact ImpactsContact(float depth, uint8_t byteA, uint8_t byteB) {
    PholmContact c = {};
    c.normal = {0.0f, 0.0f, -1.0f, 1.0f};  // from b towards a
    c.pointA = {0.0f, 0.2f, 1.0f, 1.0f};
    c.pointB = {0.0f, 0.2f, 1.1f, 1.0f};
    c.userByteA = byteA;
    c.userByteB = byteB;
    c.depth = depth;
    return c;
}

// ---- Storing contacts ---------------------------------------------------------------

TEST_F(VehicleImpactsTest, ContactsKeepTheOwnBodyFirstTheBestAndAtMostEight) {
    Two();
    Velocity(a, 2.0f);
    Velocity(b, -1.0f);
    Entity* ca = Chassis(a);
    Entity* cb = Chassis(b);
    // Seen from b the pair is swapped: b's body, point and byte come first,
    // and the normal is the line from b's centre to a's.
    VehicleContacts_Add(b, ca, cb, ImpactsContact(0.5f, 1, 7));
    const VehicleContact& s = b->contacts[0];
    EXPECT_EQ(s.ownBody, cb);
    EXPECT_EQ(s.otherBody, ca);
    EXPECT_EQ(s.ownShapeByte, 7);
    EXPECT_EQ(s.otherShapeByte, 1);
    EXPECT_FLOAT_EQ(s.point.z, 1.1f);
    EXPECT_FLOAT_EQ(s.contactValue, 0.5f);
    EXPECT_NEAR(s.normal.z, -1.0f, 1e-3f);
    EXPECT_NEAR(s.closingSpeed, 3.0f, 1e-3f);  // (-1 - 2) . -z
    EXPECT_NEAR(s.relVelocity.z, -3.0f, 1e-3f);

    // Against the static ground the contact's normal is turned towards the
    // other body; the best contact is the fastest closing one, ties keep
    // the older; a ninth contact is dropped.
    a->contactCount = 0;
    struct Case {
        float speed;
        uint16_t best;
    } cases[] = {{1.0f, 0}, {3.0f, 1}, {3.0f, 1}, {-1.0f, 1}, {4.0f, 4},
                 {0.0f, 4}, {0.5f, 4}, {2.0f, 4}, {9.0f, 4}};
    for (const Case& c : cases) {
        Velocity(a, c.speed);
        PholmContact g = ImpactsContact(0.0f, 0, 0);
        g.normal = {0.0f, 0.0f, 1.0f, 1.0f};
        VehicleContacts_Add(a, ground, ca, g);  // a's body second: swapped
        EXPECT_EQ(a->bestContact, c.best) << c.speed;
    }
    EXPECT_EQ(a->contactCount, 8);
    EXPECT_EQ(a->contacts[1].otherBody, ground);
    EXPECT_NEAR(a->contacts[1].normal.z, 1.0f, 1e-5f);
    EXPECT_NEAR(a->contacts[1].closingSpeed, 3.0f, 1e-3f);
}

TEST_F(VehicleImpactsTest, TwoKartsDrivenTogetherPushAsComputedAndLoseNothing) {
    PholmWorld::SetCallBacks(&Game_CollisionCallBack);
    Two();
    // a drives into b at 5, b at 1: a is the rammer.
    for (int32_t i = 0; i < 20 && a->contactCount == 0; ++i) {
        Velocity(a, 5.0f);
        Velocity(b, -1.0f);
        a->contactCount = b->contactCount = 0;
        world->Step(kKartTestDt);
    }
    PholmWorld::SetCallBacks(nullptr);
    ASSERT_GT(a->contactCount, 0);
    ASSERT_GT(b->contactCount, 0);
    const VehicleContact c = a->contacts[a->bestContact];
    EXPECT_EQ(c.ownBody, Chassis(a));
    EXPECT_EQ(c.otherBody, Chassis(b));
    ASSERT_GT(c.closingSpeed, 1.0f);

    // By hand: the push line is a's forward (z) lifted by 0.1; strength
    // I = min(closing / 2, 2); both classes hit each other, so each push J
    // is at least 2, times 1.5, at most 3: a gains -J along the line (its
    // lift floored at 0), b +J. Neither is a player's: no hit points go.
    const float strength =
        std::min(std::max(std::min(c.closingSpeed * 0.5f, 2.0f), 2.0f) * 1.5f, 3.0f);
    const float len = std::sqrt(1.0f + 0.01f);
    const PholmVec va = Dyn(a)->linearVelocity, vb = Dyn(b)->linearVelocity;
    b->contactCount = 0;
    Vehicle_UpdateImpacts(a);
    EXPECT_NEAR(Dyn(a)->linearVelocity.z - va.z, -strength / len, 0.02f);
    EXPECT_NEAR(Dyn(a)->linearVelocity.y - va.y, 0.0f, 1e-4f);
    EXPECT_NEAR(Dyn(b)->linearVelocity.z - vb.z, strength / len, 0.02f);
    EXPECT_NEAR(Dyn(b)->linearVelocity.y - vb.y, 0.1f * strength / len, 0.01f);
    EXPECT_EQ(a->character->health, 5);
    EXPECT_EQ(b->character->health, 5);
    EXPECT_FLOAT_EQ(a->hitCooldown, 1.0f);
    EXPECT_FLOAT_EQ(b->hitCooldown, 1.0f);
    EXPECT_FLOAT_EQ(a->physicsVehicle->driveLossTime, 0.25f);
    // While a cools down the next impact does nothing.
    Touch(a, b, {0.0f, 0.2f, 1.5f}, 4.0f);
    const float zb = Dyn(b)->linearVelocity.z;
    Vehicle_UpdateImpacts(a);
    EXPECT_EQ(Dyn(b)->linearVelocity.z, zb);
}

TEST_F(VehicleImpactsTest, ASoftBumpPausesBothDrivesForASecond) {
    Two();
    Touch(a, b, {0.0f, 0.2f, 1.5f}, 0.5f);
    Vehicle_UpdateImpacts(a);
    EXPECT_FLOAT_EQ(a->physicsVehicle->driveLossTime, 1.0f);
    EXPECT_FLOAT_EQ(b->physicsVehicle->driveLossTime, 1.0f);
    // A player's vehicle keeps its drive; below 0.1 nothing happens at all.
    a->physicsVehicle->driveLossTime = b->physicsVehicle->driveLossTime = 0.0f;
    a->state |= kVehicleStatePlayerControlled;
    Touch(a, b, {0.0f, 0.2f, 1.5f}, 0.5f);
    Vehicle_UpdateImpacts(a);
    EXPECT_EQ(a->physicsVehicle->driveLossTime, 0.0f);
    EXPECT_FLOAT_EQ(b->physicsVehicle->driveLossTime, 1.0f);
    b->physicsVehicle->driveLossTime = 0.0f;
    Touch(a, b, {0.0f, 0.2f, 1.5f}, 0.05f);
    Vehicle_UpdateImpacts(a);
    EXPECT_EQ(b->physicsVehicle->driveLossTime, 0.0f);
}

// ---- The damage decision ----------------------------------------------------------------

TEST_F(VehicleImpactsTest, WhoLosesHitPointsWhenAPlayerRams) {
    struct Case {
        const char* name;
        int32_t headingB;  // b at (0, 3) facing this way
        float pointZ;      // the contact on the line of the two
        uint8_t maskB, flagsOffB;
        bool armourB;
        int32_t hpA, hpB;
        bool armourLeft;
    } cases[] = {
        // a's front into b's rear: only b is hit.
        {"front into rear", 0, 1.5f, 0xFF, 0, false, 5, 4, false},
        // Front against front, facing each other: both.
        {"head on", 0x8000, 1.5f, 0xFF, 0, false, 4, 4, false},
        // b's mask holds no class: b takes nothing.
        {"mask 0", 0, 1.5f, 0x00, 0, false, 5, 5, false},
        // b's class takes no vehicle impacts.
        {"no impact damage", 0, 1.5f, 0xFF, kDamageClassImpactVehicle, false, 5, 5, false},
        // b's armour keeps the hit off unless a's class can destroy it.
        {"armour", 0, 1.5f, 0xFF, 0, true, 5, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->DestroyAll();
        Two(c.headingB);
        Player(a);
        a->state |= kVehicleStatePlayerControlled;
        a->character->modeFlags = 0;
        Class(1).damageClassMask = c.maskB;
        Class(1).flags = uint8_t(Class(1).flags & ~c.flagsOffB);
        if (c.armourB)
            b->character->status |= kCharStatusArmour;
        Velocity(a, 4.0f);
        Touch(a, b, {0.0f, 0.2f, c.pointZ}, 4.0f);
        Vehicle_UpdateImpacts(a);
        EXPECT_EQ(a->character->health, c.hpA);
        EXPECT_EQ(b->character->health, c.hpB);
        EXPECT_EQ((b->character->status & kCharStatusArmour) != 0, c.armourLeft);
        DamageClassesResetForTests();
    }
}

TEST_F(VehicleImpactsTest, ArmourBreaksFirstThenHitPointsGo) {
    Two(0);
    Class(0).flags |= kDamageClassCanDestroyArmour;
    a->state |= kVehicleStatePlayerControlled;
    b->character->status |= kCharStatusArmour;
    Velocity(a, 4.0f);
    Touch(a, b, {0.0f, 0.2f, 1.5f}, 4.0f);
    Vehicle_UpdateImpacts(a);
    EXPECT_EQ(b->character->status & kCharStatusArmour, 0);
    EXPECT_TRUE(b->flags3 & kVehicleFlags3ArmourSparkle);
    EXPECT_EQ(b->character->health, 5);
    a->hitCooldown = b->hitCooldown = 0.0f;
    Touch(a, b, {0.0f, 0.2f, 1.5f}, 4.0f);
    Vehicle_UpdateImpacts(a);
    EXPECT_EQ(b->character->health, 4);
}

TEST_F(VehicleImpactsTest, ARammedVehiclePushedIntoAWallLosesAHitPointToPlayerOne) {
    Two(0);
    Class(0).knockoutClassMask = 0x2;  // the player's class may knock b's out
    GameObject* one = Character("Wren");
    PlayerCharacters[0] = one;
    a->state |= kVehicleStatePlayerControlled;
    Velocity(a, 4.0f);
    Touch(a, b, {0.0f, 0.2f, 1.5f}, 0.5f);
    Vehicle_UpdateImpacts(a);
    EXPECT_EQ(b->rammedTime, 0.0f);  // a soft bump opens no window
    Touch(a, b, {0.0f, 0.2f, 1.5f}, 4.0f);
    Vehicle_UpdateImpacts(a);
    EXPECT_FLOAT_EQ(b->rammedTime, 3.0f);
    EXPECT_FLOAT_EQ(b->hitCooldown, 0.1f);  // the window cuts b's cooldown
    const int32_t hp = b->character->health;

    // Within the window b meets a wall hard enough while moving: one point
    // goes, credited to player one; the window closes.
    RigidBody* wall = Box({0.0f, 0.5f, 6.0f}, {3.0f, 1.0f, 0.5f});
    VehicleHitSeamsResetForTests();
    Velocity(b, 2.0f);
    for (int32_t i = 0; i < 4; ++i) {  // the cooldown runs out first
        b->contactCount = 0;
        Vehicle_UpdateImpacts(b);
    }
    b->character->protectTime = b->character->flickerTime = 0.0f;  // the ram's flicker is over
    TouchWall(b, wall, {0.0f, 0.2f, 5.5f}, 2.0f);
    Vehicle_UpdateImpacts(b);
    EXPECT_EQ(b->character->health, hp - 1);
    EXPECT_EQ(VehicleHitSeams_Record.hitAttacker, one);
    EXPECT_EQ(b->rammedTime, 0.0f);
    EXPECT_FLOAT_EQ(b->hitCooldown, 1.0f);
    // After the window the wall takes nothing.
    b->hitCooldown = 0.0f;
    TouchWall(b, wall, {0.0f, 0.2f, 5.5f}, 2.0f);
    Vehicle_UpdateImpacts(b);
    EXPECT_EQ(b->character->health, hp - 1);
}

// ---- Knock-out and damage look ------------------------------------------------------------

TEST_F(VehicleImpactsTest, NoHitPointsKnockTheVehicleOutOnce) {
    Two();
    a->character->health = 0;
    a->character->charFlags |= kVehicleImpactNoKnockOut;
    Vehicle_KnockOut(a);
    EXPECT_FALSE(a->state & kVehicleStateRemove);
    a->character->charFlags &= ~kVehicleImpactNoKnockOut;
    a->contactCount = 3;
    ResolveParticleSlots();
    VehicleFxResetForTests();
    Vehicle_KnockOut(a);
    EXPECT_TRUE(a->state & kVehicleStateRemove);
    EXPECT_EQ(a->contactCount, 0);
    // The explosion: "EXPLO_ORAN_3A", "EXPLO_ORAN_3B" and "EXPLO_ORAN_3C".
    EXPECT_EQ(VehicleFx_Calls.starts, 3);
    EXPECT_STREQ(kVehicleParticleNames[VehicleFx_Calls.lastSlot - 100], "EXPLO_ORAN_3C");
    Vehicle_KnockOut(a);  // already marked
    EXPECT_EQ(VehicleFx_Calls.starts, 3);
    b->character->health = 1;
    Vehicle_KnockOut(b);
    EXPECT_FALSE(b->state & kVehicleStateRemove);
    // A type without hit points never had any to lose.
    b->character->health = b->character->maxHealth = 0;
    Vehicle_KnockOut(b);
    EXPECT_FALSE(b->state & kVehicleStateRemove);
}

// A wheel on ground of user byte 1 empties a land vehicle's hit points, and
// the knock-out follows in the same step; boats and aircraft are spared.
TEST_F(VehicleImpactsTest, GroundDeadlyToWheelsKnocksOutALandVehicle) {
    struct Case {
        int32_t type;
        uint8_t groundByte;
        bool knockedOut;
    };
    for (const Case& c : {Case{kVehicleTypeCar, 1, true}, Case{kVehicleTypeBike, 1, true},
                          Case{kVehicleTypeBoat, 1, false}, Case{kVehicleTypeAircraft, 1, false},
                          Case{kVehicleTypeCar, 10, false}, Case{kVehicleTypeCar, 0, false}}) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " byte " << int(c.groundByte));
        Two();
        ResolveParticleSlots();
        a->vehicleType = c.type;
        const int32_t hp = a->character->health;
        ASSERT_GT(hp, 0);
        ASSERT_GT(a->physicsVehicle->wheelCount, 1);
        a->physicsVehicle->wheels[1]->groundByte = c.groundByte;
        Vehicle_UpdateImpacts(a);
        EXPECT_EQ(bool(a->state & kVehicleStateRemove), c.knockedOut);
        EXPECT_EQ(a->character->health, c.knockedOut ? 0 : hp);
    }
}

// The wheels report the user byte of the ground they stand on: in its next
// frame a kart on deadly ground is knocked out.
TEST_F(VehicleImpactsTest, WheelsOnDeadlyGroundKnockTheKartOutInItsFrame) {
    Two();
    ResolveParticleSlots();
    for (uint32_t i = 0; i < a->physicsVehicle->wheelCount; ++i)
        EXPECT_EQ(a->physicsVehicle->wheels[i]->groundByte, 0) << i;
    GameObject* kart = a->character;
    ASSERT_GT(kart->health, 0);
    ground->GetGeom()->SetUserByte(kVehicleShapeWeapon);
    Frames(1);
    // Knocked out, the kart has lost its physics vehicle or is marked to go.
    EXPECT_EQ(kart->health, 0);
    EXPECT_TRUE(!a->physicsVehicle || (a->state & kVehicleStateRemove));
}

// A snowmobile's blade (child 15 of a compound body shape) takes the weapon
// byte at speed, 23 when slow and 0 at rest; another type's shape is left.
TEST_F(VehicleImpactsTest, ASnowmobilesBladeCutsOnlyWhileItMoves) {
    Two();
    auto* compound = new CompoundGeom(16);
    for (int32_t i = 0; i < 16; ++i)
        ASSERT_TRUE(compound->AddChild(new BoxGeom({0.1f, 0.1f, 0.1f, 0.0f})));
    Geom* blade = compound->GetChildAt(15);
    Entity* chassis = Chassis(a);
    Geom* own = chassis->GetGeom();
    chassis->SetGeom(compound);
    struct Case {
        const char* typeName;
        float speed;
        uint8_t byte;
    };
    for (const Case& c :
         {Case{"snowmobile", 2.0f, kVehicleShapeWeapon}, Case{"SnowMobile", 0.5f, 23},
          Case{"snowmobile", 0.05f, 0}, Case{"Kart", 2.0f, 7}}) {
        SCOPED_TRACE(testing::Message() << c.typeName << " at " << c.speed);
        type.fileName = c.typeName;
        blade->SetUserByte(7);
        a->physicsVehicle->absForwardSpeed = c.speed;
        Vehicle_UpdateImpacts(a);
        EXPECT_EQ(blade->userByte, c.byte);
    }
    type.fileName = nullptr;
    chassis->SetGeom(own);
    delete compound;
}

TEST_F(VehicleImpactsTest, TheDamageLookFollowsHitPointsAndArmour) {
    Two();
    GameObject* ch = a->character;
    for (int32_t i = 0; i < 8; ++i)
        ch->damageStages[i] = {uint8_t(0x1 | (i >= 4 ? 0x2 : 0)), 0x100u << i, 0x1u << i};
    ch->damageStages[6].flags = 0;  // an unset entry
    struct Case {
        int32_t hp;
        bool armour;
        uint16_t level;  // 0xFFFF for "unchanged"
        uint32_t layersOn;
        bool armourAfter;
    } cases[] = {
        {1, false, 0xFFFF, 0x100, false},  // 1 hit point: entry 0, level -1
        {5, false, 3, 0x800, false},       // h - 2
        {8, false, 6, 0x800, false},       // entry 6 unset: nothing changes
        {12, false, 8, 0x800, false},      // level 8: no entry 8 of 8
        {4, true, 2, 0x800, true},         // armoured: entry 3, which has no armour bit
        {5, true, 3, 0x1000, true},        // armoured: entry 4, armour kept
        {9, true, 7, 0x1000, true},        // armoured entry 8 is outside: unset
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        ch->health = uint8_t(c.hp);
        ch->status = uint8_t(c.armour ? kCharStatusArmour : 0);
        const uint16_t before = a->damageLevel;
        Vehicle_UpdateDamageLook(a);
        if (c.hp == 8 || c.hp == 12 || c.hp == 9) {
            EXPECT_EQ(a->damageLevel, before);
        } else {
            EXPECT_EQ(a->damageLevel, c.level);
            EXPECT_EQ(ch->damageLayersOn, c.layersOn);
        }
        if (c.hp == 4)
            EXPECT_EQ(ch->status & kCharStatusArmour, 0);  // broken by the plain entry
        else
            EXPECT_EQ((ch->status & kCharStatusArmour) != 0, c.armourAfter);
    }
    // The reset sets both levels at once.
    ch->health = 0;
    Vehicle_ResetDamageLook(a);
    EXPECT_EQ(a->damageLevel, 0xFFFF);
    EXPECT_EQ(a->shownDamageLevel, 0xFFFF);
    ch->health = 20;
    Vehicle_ResetDamageLook(a);
    EXPECT_EQ(a->damageLevel, 8);
}

}  // namespace
