// The bolts' owner hooks and the hooks' set-up, the hit test, the aim
// hand-over and the boss-fight switches.
#include "game/progress/BoltAssist.h"
#include "game/gameplay/Bolts.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/PlayStyle.h"
#include "game/characters/TorpedoRack.h"
#include "game/characters/gameobject.h"
#include "game/gizmos/GizQuarry.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/progress/Darts.h"
#include "game/progress/GameplayLookups.h"
#include "game/progress/ProgressSeams.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int32_t kBoltAssistTestJump = 0;
constexpr int32_t kBoltAssistTestDodge = 36;

// Each test gets a bolt owned by a shooter of radius 0.3. The context ids are globals, so SetUp
// gives them values and TearDown sets them back to -1.
struct BoltAssistTest : ::testing::Test {
    void SetUp() override {
        TorpedoPacket_ClearPool();
        shooter->radius = 0.3f;
        bolt.owner = shooter.get();
        CharContextId_Jump = kBoltAssistTestJump;
        CharContextId_Dodge = kBoltAssistTestDodge;
    }
    void TearDown() override {
        TorpedoPacket_ClearPool();
        BoltAssistResetForTests();
        GameplayLookupsResetForTests();
        GizQuarryResetForTests();
        GizmoPlugResetForTests();
        CharContextId_Jump = -1;
        CharContextId_Dodge = -1;
        CharGameMode = 0;
        QoSeamsResetForTests();
    }

    std::unique_ptr<GameObject> shooter = std::make_unique<GameObject>();
    Bolt bolt = {};
};

// The first impact sets the pending flag, makes fired 1, zeroes the time and stores the vector (1,
// 2, 3). The second only adds the bouncing flag: the stored x stays 1, the time 0.5 and fired 1.
TEST_F(BoltAssistTest, TheFirstImpactIsRecordedLaterOnesOnlyMarked) {
    const QoVec first = {1.0f, 2.0f, 3.0f};
    const QoVec second = {7.0f, 8.0f, 9.0f};
    Bolt_RecordOwnerImpact(&bolt, &first);  // no packet: nothing
    Bolt_RecordOwnerImpact(nullptr, &first);
    TorpedoPacket* packet = TorpedoPacket_Take();
    shooter->torpedoStock = packet;
    // Starting from 5 lets the test see that the first impact sets the time to 0.
    packet->bounceTime = 5.0f;

    Bolt_RecordOwnerImpact(&bolt, &first);
    EXPECT_EQ(packet->flags, kTorpedoPacketTaken | kTorpedoBouncePending);
    EXPECT_EQ(packet->fired, 1);
    EXPECT_EQ(packet->bounceTime, 0.0f);
    EXPECT_EQ(packet->bounceNormal.z, 3.0f);
    packet->bounceTime = 0.5f;
    Bolt_RecordOwnerImpact(&bolt, &second);
    EXPECT_EQ(packet->flags, kTorpedoPacketTaken | kTorpedoBouncePending | kTorpedoBouncing);
    EXPECT_EQ(packet->bounceNormal.x, 1.0f);
    EXPECT_EQ(packet->bounceTime, 0.5f);
    EXPECT_EQ(packet->fired, 1);

    // While the impact lock is set nothing is recorded.
    TorpedoPacket locked = {};
    // A non-null target address is what locks the packet; the integer's value is not used.
    int32_t target = 0;
    locked.target = &target;
    shooter->torpedoStock = &locked;
    Bolt_RecordOwnerImpact(&bolt, &first);
    EXPECT_EQ(locked.flags, 0);
    EXPECT_EQ(locked.fired, 0);
}

// Eight radii are 8 * 0.3 = 2.4 here; without a bolt or an owner the reach falls back to a fixed
// 3.
TEST_F(BoltAssistTest, TheReachIsEightRadiiOfTheShooter) {
    EXPECT_EQ(Bolt_OwnerReach(&bolt), 8.0f * 0.3f);
    EXPECT_EQ(Bolt_OwnerReach(nullptr), 3.0f);
    bolt.owner = nullptr;
    EXPECT_EQ(Bolt_OwnerReach(&bolt), 3.0f);
}

void BoltAssistTest_impact(Bolt*, const QoVec*) {}
float BoltAssistTest_reach(Bolt*) { return 1.0f; }

// Three types cover the outcomes. Plain has no default flag and ends with no hooks, even losing
// the reach left in its slot. Defaulted has the flag but no row, so both hooks are the defaults.
// Own is matched to the row named own without regard to case, keeps that row's impact hook and
// gets the default reach in place of the null one.
TEST_F(BoltAssistTest, TypesTakeTheirRowsHooksAndTheDefaultsFillTheEmptyOnes) {
    const char* names[] = {"Plain", "Defaulted", "Own"};
    BoltType_Names = names;
    BoltType_NameCount = 3;
    BoltTypeRecord records[3] = {};
    records[1].flags = kBoltTypeDefaultHooks;
    records[2].flags = kBoltTypeDefaultHooks;
    BoltType_Records = records;
    BoltType_RecordCount = 3;
    // The second row names no known type and is passed over.
    BoltTypeHookRow rows[] = {
        {"own", {{}, BoltAssistTest_impact, nullptr}},
        {"Missing", {{}, BoltAssistTest_impact, BoltAssistTest_reach}},
    };
    BoltTypes_HookTable = rows;
    BoltTypes_HookTableCount = 2;
    BoltType_Hooks[0].reach = BoltAssistTest_reach;  // a last level's: cleared

    BoltTypes_SetUp();
    EXPECT_EQ(BoltType_Hooks[0].onImpact, nullptr);
    EXPECT_EQ(BoltType_Hooks[0].reach, nullptr);
    EXPECT_EQ(BoltType_Hooks[1].onImpact, &Bolt_RecordOwnerImpact);
    EXPECT_EQ(BoltType_Hooks[1].reach, &Bolt_OwnerReach);
    EXPECT_EQ(BoltType_Hooks[2].onImpact, &BoltAssistTest_impact);
    EXPECT_EQ(BoltType_Hooks[2].reach, &Bolt_OwnerReach);
}

// Dodging escapes even an aimed and forced shot. With no state, a character is hit when it stands,
// is second of a pair or the shot is forced. A first jump is hit on the ground unless it is of
// kind 5; in the air an unforced shot must be aimed, and a shield of the type or of the item stops
// it. A second jump is not hit. Shields do not help a standing character in another state.
TEST_F(BoltAssistTest, WhichCharactersABoltMayHit) {
    CharTypeData data = {};
    CharTypeInfo type = {};
    type.gameData = &data;
    auto ch = std::make_unique<GameObject>();
    ch->type = &type;
    const BoltShooterItem shielding = {kBoltItemShields};
    struct Case {
        const char* what;
        int32_t state, kind, jumps, onGround, pairMode;
        bool typeShield;
        const BoltShooterItem* item;
        int32_t aimed, force;
        bool hit;
    };
    const int32_t J = kBoltAssistTestJump, D = kBoltAssistTestDodge;
    const Case cases[] = {
        {"dodging", D, 0, 0, 1, 0, false, nullptr, 1, 1, false},
        {"standing, no state", -1, 0, 0, 1, 0, false, nullptr, 0, 0, true},
        {"second of a pair, no state", -1, 0, 0, 0, 2, false, nullptr, 0, 0, true},
        {"airborne, no state", -1, 0, 0, 0, 1, false, nullptr, 1, 0, false},
        {"airborne, no state, forced", -1, 0, 0, 0, 0, false, nullptr, 0, 1, true},
        {"airborne, other state", 5, 0, 0, 0, 0, false, nullptr, 1, 0, false},
        {"standing, other state", 5, 0, 0, 1, 0, true, &shielding, 0, 0, true},
        {"jump on the ground", J, 0, 1, 1, 0, false, nullptr, 0, 0, true},
        {"jump forced", J, 0, 1, 0, 0, false, nullptr, 0, 1, true},
        {"second jump", J, 0, 2, 1, 0, false, nullptr, 0, 0, false},
        {"jump of kind 5", J, 5, 1, 1, 0, false, nullptr, 0, 0, false},
        {"airborne jump, aimed", J, 0, 1, 0, 0, false, nullptr, 1, 0, true},
        {"airborne jump, not aimed", J, 0, 1, 0, 0, false, nullptr, 0, 0, false},
        {"airborne jump, type shielded", J, 0, 0, 0, 0, true, nullptr, 1, 0, false},
        {"airborne jump, item shields", J, 0, 0, 0, 0, false, &shielding, 1, 0, false},
        {"airborne second jump, aimed", J, 0, 2, 0, 0, false, nullptr, 1, 0, false},
    };
    // One character serves the whole table, so each row rewrites its state, jump, ground and pair
    // fields and the type's shield flag; a value left from the row before would change the answer.
    for (const Case& c : cases) {
        ch->ctx.contextId = int16_t(c.state);
        ch->ctx.ctxKind = int8_t(c.kind);
        ch->ctx.jumpCount = uint8_t(c.jumps);
        ch->onGround = uint8_t(c.onGround);
        ch->pairMode = c.pairMode;
        data.flagWords[0] = c.typeShield ? kCharTypeBoltShielded : 0u;
        EXPECT_EQ(Bolt_CanHitCharacter(c.item, ch.get(), c.aimed, c.force), c.hit) << c.what;
    }
    // A null character is not hit, though the shot is both aimed and forced.
    EXPECT_FALSE(Bolt_CanHitCharacter(nullptr, nullptr, 1, 1));
}

// The target's point and vector are copied into the shooter, the aim control bit is set, and the
// target's address is kept as the object. The answer is 1 in each call here, a null shooter
// included, so it does not tell whether anything was stored.
TEST_F(BoltAssistTest, AnAimTargetIsHandedToTheShooter) {
    const BoltAimTarget target = {{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 1.0f}};
    EXPECT_EQ(Char_SetAimTarget(shooter.get(), &target), 1);
    EXPECT_EQ(shooter->aimTargetPoint.y, 2.0f);
    EXPECT_EQ(shooter->aimTargetVector.z, 1.0f);
    EXPECT_EQ(shooter->aimTargetObject, &target);
    EXPECT_TRUE(shooter->controlFlags2 & kCharControl2Aim);
    CharGameMode = 1;  // the mode keeps no object
    EXPECT_EQ(Char_SetAimTarget(shooter.get(), &target), 1);
    EXPECT_EQ(shooter->aimTargetObject, nullptr);
    EXPECT_EQ(Char_SetAimTarget(nullptr, &target), 1);
}

// Setting the mode starts a counter at 2. The loop sets it again after each update, so it does not
// run out there. After the last setting the first update leaves the mode on, the second turns it
// off and the third changes nothing, with the counter at 0 and not below.
TEST_F(BoltAssistTest, TheBossTargetingModeLastsTwoFramesUnlessSetAgain) {
    EXPECT_EQ(Targeting_SetBossMode(1), 1);
    EXPECT_EQ(Gizmos_BossTargetingCounter, 2);
    for (int32_t frame = 0; frame < 5; ++frame) {
        Bolt_UpdateAll(nullptr);
        EXPECT_EQ(Gizmos_BossTargeting, 1) << frame;
        Targeting_SetBossMode(1);  // the boss keeps it, frame by frame
    }
    Bolt_UpdateAll(nullptr);
    EXPECT_EQ(Gizmos_BossTargeting, 1);
    Bolt_UpdateAll(nullptr);
    EXPECT_EQ(Gizmos_BossTargeting, 0);
    Bolt_UpdateAll(nullptr);
    EXPECT_EQ(Gizmos_BossTargeting, 0);
    EXPECT_EQ(Gizmos_BossTargetingCounter, 0);

    // The two bytes a boss sets keep their value until their readers clear
    // them.
    EXPECT_EQ(AimSearch_SetSkipCharacters(1), 1);
    EXPECT_EQ(AimSearch_GetSkipCharacters(), 1);
    GizmoPlugs_SetGlowSuppressed(1);
    EXPECT_EQ(GizmoPlugs_IsGlowSuppressed(), 1);
}

}  // namespace
