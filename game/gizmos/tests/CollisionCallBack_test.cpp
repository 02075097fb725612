// The game's physics handler with stand-in entities: a character body whose
// user data is a character record, a super-heavy special's falling body, a
// game vehicle's body, a rag doll of the statue boss.
#include "game/gizmos/CollisionCallBack.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Editor/Placeable.h"
#include "game/bosses/BossSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlowSeams.h"
#include "game/gizmos/LevelProp.h"
#include "game/interactions/InteractionSeams.h"
#include "game/vehicles/VehicleContacts.h"
#include "game/vehicles/VehicleHitSeams.h"
#include "physics/collision/pholmcontact.h"
#include "physics/dynamics/entitypair.h"
#include "physics/dynamics/rigidbody.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint8_t kCollisionTestHealth = 10;
// The statue boss's character: in the level.
constexpr uint32_t kBossFlags = kCharFlagInUse | kCharFlagActive;

struct CollisionTestDoll : Controller {
    int GetKind() const override { return kPholmControllerRagDoll; }
    const char* GetName() const override { return "doll"; }
};

struct CollisionCallBackTest : ::testing::Test {
    void SetUp() override {
        QoSeamsResetForTests();
        character->self = character.get();
        character->selfKind = kGameObjectUserCharacter;
        character->height = 1.0f;
        character->scale = 2.0f;  // height x scale 2
        // In the level with hit points, so that a hit shows as hit points lost.
        character->charFlags = kCharFlagInUse | kCharFlagActive;
        character->health = character->maxHealth = kCollisionTestHealth;
        characterBody.SetUserObject(&character->self);
        carrier.entity = body;
        body->SetUserObject(static_cast<Placeable*>(&carrier));
        special = std::make_unique<ZuboSpecial>(&carrier);
        special->SetScriptFlags(kZuboScriptSuperHeavy, 1);
        contact.depth = 0.0f;
    }
    void TearDown() override {
        special.reset();
        delete body;
        Game_BossManager = nullptr;
        Game_VehicleManager = nullptr;
        VehicleHitSeamsResetForTests();
        InteractionSeamsResetForTests();
        BossSeamsResetForTests();
        QoSeamsResetForTests();
    }

    // The special's body at (x, y, z) moving at v.
    void Place(float x, float y, float z, PholmVec v) {
        body->matrix.m[3][0] = x;
        body->matrix.m[3][1] = y;
        body->matrix.m[3][2] = z;
        body->dynamics->linearVelocity = v;
    }
    // Hit points the character has lost.
    int32_t Lost() const { return kCollisionTestHealth - character->health; }
    void Touch(Entity* touched) {
        Game_CollisionCallBack.MoveContact(&characterBody, touched, &contact);
    }

    std::unique_ptr<GameObject> character = std::make_unique<GameObject>();
    Entity characterBody{kPholmEntityCharacter};
    RigidBody* body = new RigidBody(new PholmDynamics, nullptr);
    EntityObject carrier;
    std::unique_ptr<ZuboSpecial> special;
    PholmContact contact = {};
};

TEST_F(CollisionCallBackTest, AFallingSuperHeavySpecialHurtsTheCharacterAndBouncesOff) {
    // 1.9 above the feet (ratio 0.95), 3 along x and 4 along z away.
    Place(3.0f, 1.9f, 4.0f, {1.0f, -5.0f, 2.0f, 7.0f});
    Touch(body);
    EXPECT_EQ(Lost(), 1);  // one hit point, from no attacker
    EXPECT_EQ(VehicleHitSeams_Record.hitAttacker, nullptr);
    EXPECT_EQ(VehicleHitSeams_Record.hitVictim, character.get());
    const PholmVec v = body->dynamics->linearVelocity;
    EXPECT_FLOAT_EQ(v.x, 0.7f * (1.0f + 0.6f));
    EXPECT_FLOAT_EQ(v.y, 3.5f);
    EXPECT_FLOAT_EQ(v.z, 0.7f * (2.0f + 0.8f));
    EXPECT_FLOAT_EQ(v.w, 7.0f);

    // Straight above: no horizontal push.
    Place(0.0f, 1.9f, 0.0f, {0.0f, -5.0f, 0.0f, 0.0f});
    character->flickerTime = 0.0f;  // the first hit's flicker would turn it away
    Touch(body);
    EXPECT_EQ(Lost(), 2);
    EXPECT_FLOAT_EQ(body->dynamics->linearVelocity.x, 0.0f);
    EXPECT_FLOAT_EQ(body->dynamics->linearVelocity.z, 0.0f);
}

TEST_F(CollisionCallBackTest, TheFallingHitNeedsHeightFallAndTheHeavyBit) {
    struct Case {
        const char* what;
        float y, vy, height;
        bool heavy;
        float depth;
    };
    const Case cases[] = {
        {"ratio 0.85", 1.7f, -5.0f, 1.0f, true, 0.0f},
        {"rising", 1.9f, 0.5f, 1.0f, true, 0.0f},
        {"barely falling", 1.9f, -0.01f, 1.0f, true, 0.0f},
        {"not super heavy", 1.9f, -5.0f, 1.0f, false, 0.0f},
        {"no height", 1.9f, -5.0f, 0.0f, true, 0.0f},
        {"negative contact value", 1.9f, -5.0f, 1.0f, true, -0.001f},
    };
    for (const Case& c : cases) {
        character->height = c.height;
        special->SetScriptFlags(kZuboScriptSuperHeavy, c.heavy ? 1 : 0);
        contact.depth = c.depth;
        Place(0.0f, c.y, 0.0f, {0.0f, c.vy, 0.0f, 0.0f});
        Touch(body);
        EXPECT_EQ(Lost(), 0) << c.what;
        EXPECT_FLOAT_EQ(body->dynamics->linearVelocity.y, c.vy) << c.what;
    }
    // A moving entity that is not a character record reacts to nothing.
    character->selfKind = 0;
    Place(0.0f, 1.9f, 0.0f, {0.0f, -5.0f, 0.0f, 0.0f});
    special->SetScriptFlags(kZuboScriptSuperHeavy, 1);
    contact.depth = 0.0f;
    Touch(body);
    EXPECT_EQ(Lost(), 0);
    // Once the special is gone its scene object no longer leads to it.
    character->selfKind = kGameObjectUserCharacter;
    special.reset();
    EXPECT_EQ(carrier.gameRecord, nullptr);
    Touch(body);
    EXPECT_EQ(Lost(), 0);
}

TEST_F(CollisionCallBackTest, AFastGameVehicleRunsTheCharacterOver) {
    CharTypeData data = {};
    data.flagWords[0] = kCharTypeRunsOver;
    CharTypeInfo type = {};
    type.gameData = &data;
    GameObject driver = {};
    driver.type = &type;
    poVehicle vehicle;
    vehicle.gameData.character = &driver;
    body->ownerController = &vehicle;
    struct Case {
        PholmVec v;
        uint32_t victimFlags;
        int32_t runOvers;
    };
    const Case cases[] = {
        {{0.75f, 0.0f, 0.0f, 0.0f}, 0, 0},
        {{0.0f, 9.0f, 0.7f, 0.0f}, 0, 0},  // the vertical speed does not count
        {{0.0f, 0.0f, 0.76f, 0.0f}, 0, 1},
        {{0.6f, 0.0f, 0.6f, 0.0f}, 0, 2},  // 0.85 across
        {{5.0f, 0.0f, 0.0f, 0.0f}, kCharFlagVehicleLinked, 2},
    };
    for (const Case& c : cases) {
        character->charFlags = c.victimFlags;
        Place(0.0f, 1.9f, 0.0f, c.v);
        Touch(body);
        EXPECT_EQ(InteractionSeams_Record.runOvers, c.runOvers) << c.v.x << " " << c.v.z;
    }
    EXPECT_EQ(InteractionSeams_Record.runOverVehicle, &driver);
    EXPECT_EQ(InteractionSeams_Record.runOverVictim, character.get());
    // A vehicle whose type lacks the bit runs nobody over; a vehicle's body
    // is no falling special.
    data.flagWords[0] = 0;
    character->charFlags = 0;
    Place(0.0f, 1.9f, 0.0f, {5.0f, -5.0f, 0.0f, 0.0f});
    Touch(body);
    EXPECT_EQ(InteractionSeams_Record.runOvers, 2);
    EXPECT_EQ(VehicleHitSeams_Record.hits, 0);  // no hit
    body->ownerController = nullptr;
}

TEST_F(CollisionCallBackTest, TheStatueBossRagDollHitsWithItsStrikeBitHeldForTheCall) {
    GameObject bossCharacter = {};
    bossCharacter.charFlags = kBossFlags;
    QuennaStatueBoss boss;
    boss.character = &bossCharacter;
    BigBossManager manager;
    manager.currentBoss = &boss;
    Game_BossManager = &manager;
    CollisionTestDoll doll;
    body->ownerController = &doll;
    special->SetScriptFlags(kZuboScriptSuperHeavy, 0);

    Touch(body);
    // The hit's end hands the vehicle code the attacker with its flags as
    // they are during the call.
    EXPECT_EQ(VehicleHitSeams_Record.hits, 1);
    EXPECT_EQ(VehicleHitSeams_Record.hitAttacker, &bossCharacter);
    EXPECT_EQ(VehicleHitSeams_Record.hitVictim, character.get());
    EXPECT_EQ(VehicleHitSeams_Record.hitAttackerFlags, kBossFlags | kCharFlagBossStrike);
    EXPECT_EQ(character->lastAttacker, &bossCharacter);
    EXPECT_EQ(bossCharacter.charFlags, kBossFlags);
    bossCharacter.charFlags = kBossFlags | kCharFlagBossStrike;  // kept when it was set before
    Touch(body);
    EXPECT_EQ(bossCharacter.charFlags, kBossFlags | kCharFlagBossStrike);
    EXPECT_EQ(VehicleHitSeams_Record.hits, 2);

    // A body that is no rag doll, a warm statue, a boss that is not the
    // statue, or one without a character hits nobody; nor does a rag doll
    // without a current boss or without a boss manager.
    body->ownerController = nullptr;
    Touch(body);
    body->ownerController = &doll;
    manager.currentBoss = nullptr;
    Touch(body);
    manager.currentBoss = &boss;
    Game_BossManager = nullptr;
    Touch(body);
    Game_BossManager = &manager;
    boss.statueState = 1;
    Touch(body);
    boss.statueState = 0;
    boss.character = nullptr;
    Touch(body);
    BigBoss other;
    other.character = &bossCharacter;
    manager.currentBoss = &other;
    Touch(body);
    EXPECT_EQ(VehicleHitSeams_Record.hits, 2);
    body->ownerController = nullptr;
    manager.boss = nullptr;  // the test's own boss, not the manager's to delete
}

TEST_F(CollisionCallBackTest, ContactsGoToTheVehicleFirstElseToTheBossOfARagDoll) {
    BigBossManager manager;
    QuennaStatueBoss boss;
    manager.currentBoss = &boss;
    Game_BossManager = &manager;
    CollisionTestDoll doll;
    GameObject driver = {};
    poVehicle vehicle;
    vehicle.gameData.character = &driver;
    Entity dollBody{kPholmEntityRigidBody};
    dollBody.ownerController = &doll;
    Entity other{kPholmEntityRigidBody};
    other.SetLayer(kPholmLayerStatic);  // motion kind 1
    EntityPair pair{0};
    pair.entityA = &other;
    pair.entityB = &dollBody;
    PholmContactList list = {};

    EXPECT_EQ(Game_CollisionCallBack.Contacts(&pair, &list), 0);
    EXPECT_EQ(BossSeams_Record.collisions, 1);
    EXPECT_EQ(BossSeams_Record.lastRagDoll, &dollBody);
    EXPECT_EQ(BossSeams_Record.lastOther, &other);
    EXPECT_FALSE(Vehicle_OnContacts(&pair, &list));  // no vehicle manager: no vehicle branch

    // With a vehicle manager, a pair with a vehicle's body never reaches the
    // boss.
    alignas(16) unsigned char managerStandIn[16] = {};
    Game_VehicleManager = reinterpret_cast<VehicleManager*>(managerStandIn);
    other.ownerController = &vehicle;
    Game_CollisionCallBack.Contacts(&pair, &list);
    EXPECT_TRUE(Vehicle_OnContacts(&pair, &list));  // an empty list is stored nowhere
    EXPECT_EQ(BossSeams_Record.collisions, 1);

    // Both entities of vehicles: the vehicle branch takes the pair.
    GameObject secondDriver = {};
    poVehicle secondVehicle;
    secondVehicle.gameData.character = &secondDriver;
    dollBody.ownerController = &secondVehicle;
    Game_CollisionCallBack.Contacts(&pair, &list);
    EXPECT_TRUE(Vehicle_OnContacts(&pair, &list));
    EXPECT_EQ(BossSeams_Record.collisions, 1);
    dollBody.ownerController = &doll;

    // A vehicle manager with no vehicle in the pair lets the rag doll's
    // contacts through to the boss.
    other.ownerController = nullptr;
    Game_CollisionCallBack.Contacts(&pair, &list);
    EXPECT_FALSE(Vehicle_OnContacts(&pair, &list));
    EXPECT_EQ(BossSeams_Record.collisions, 2);

    // The other entity must be of motion kind 1; without a boss nothing.
    other.SetLayer(kPholmLayerDynamic);
    Game_CollisionCallBack.Contacts(&pair, &list);
    EXPECT_EQ(BossSeams_Record.collisions, 2);
    other.SetLayer(kPholmLayerStatic);
    manager.currentBoss = nullptr;
    Game_CollisionCallBack.Contacts(&pair, &list);
    EXPECT_EQ(BossSeams_Record.collisions, 2);

    // The first entity may be the rag doll too; a later match replaces an
    // earlier one.
    manager.boss = &boss;
    pair.entityA = &dollBody;
    pair.entityB = &other;
    Game_CollisionCallBack.Contacts(&pair, &list);
    EXPECT_EQ(BossSeams_Record.collisions, 3);
    EXPECT_EQ(BossSeams_Record.lastRagDoll, &dollBody);
    EXPECT_EQ(BossSeams_Record.lastOther, &other);
    manager.boss = nullptr;  // the test's own boss
}

TEST_F(CollisionCallBackTest, EverythingElsePassesAndTheVehicleTestsReadTheController) {
    Entity a{kPholmEntityRigidBody}, b{kPholmEntityRigidBody};
    EXPECT_TRUE(Game_CollisionCallBack.AllowPair(&a, &b));
    EXPECT_TRUE(Game_CollisionCallBack.AllowCollision(&a, &b));
    poVehicle vehicle;
    EXPECT_FALSE(Entity_IsGameVehicle(&a));
    EXPECT_FALSE(Char_VehicleInvolved(character.get(), &a));
    a.ownerController = &vehicle;
    EXPECT_TRUE(Entity_IsGameVehicle(&a));
    EXPECT_TRUE(Char_VehicleInvolved(nullptr, &a));
    character->charFlags = kCharFlagVehicleLinked;
    EXPECT_TRUE(Char_VehicleInvolved(character.get(), &b));
    EXPECT_FALSE(Entity_IsGameVehicle(nullptr));
    a.ownerController = nullptr;
}

}  // namespace
