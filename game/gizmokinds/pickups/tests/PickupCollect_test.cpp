// Collecting: the search for the touched pickup (magnet, riding, veto),
// what collecting pays (coins with the combo, hearts), and the spawning of
// coins, the heart roll and the coin loss.
#include "pickups_support.h"

#include <cstring>

#include "dovidaz/Effects/FlyingParts.h"
#include "game/characters/Boosts.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/PickupCharSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/gizmokinds/PickupSet.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/gizmokinds/pickups/PickupTypes.h"
#include "game/hud/GameMessages.h"
#include "game/interactions/GameSfx.h"
#include "game/progress/PickupProgressSeams.h"

namespace {

using PickupCollectTest = PickupsTest;

TEST_F(PickupCollectTest, ACharacterCollectsWhatItTouchesOncePerFrame) {
    GameObject* c = Player({0.0f, 0.0f, 0.0f});
    GizmoPickup* silver = Add('s', {0.0f, 0.4f, 0.1f}, "silver");
    GizmoPickup* gold = Add('g', {0.0f, 0.4f, -0.1f}, "gold");
    Pickups_CollectFor(&world, c);
    EXPECT_EQ(PickupCollect_Record.collected, 1) << "one a frame";
    EXPECT_NE(silver->state & kPickupCollected, 0);
    EXPECT_STREQ(PickupCollect_Record.lastSound, "PickupCoin");
    EXPECT_EQ(c->purse->amount, 10u) << "paid at once without a message table";
    Pickups_CollectFor(&world, c);
    EXPECT_NE(gold->state & kPickupCollected, 0);
    EXPECT_EQ(c->purse->amount, 110u);
    EXPECT_EQ(silver->GetOutput(0, 0), 1);
    // A pickup not drawn this frame is not taken.
    GizmoPickup* unseen = Add('s', {0.0f, 0.4f, 0.0f}, "unseen");
    unseen->state &= uint16_t(~kPickupDrawn);
    Pickups_CollectFor(&world, c);
    EXPECT_EQ(unseen->state & kPickupCollected, 0);
}

TEST_F(PickupCollectTest, TheMagnetWidensCoinsOnly) {
    GameObject* c = Player({0.0f, 0.0f, 0.0f});
    // 0.45 scaled radius for a coin, 0.4 for a heart: placed 0.9 away.
    GizmoPickup* coin = Add('s', {0.9f, 0.4f, 0.0f}, "coin");
    GizmoPickup* heart = Add('h', {0.0f, 0.4f, 0.9f}, "heart");
    Pickups_CollectFor(&world, c);
    EXPECT_EQ(coin->state & kPickupCollected, 0);
    c->coinMagnetTime = 5.0f;
    Pickups_CollectFor(&world, c);
    EXPECT_NE(coin->state & kPickupCollected, 0);
    EXPECT_EQ(c->purse->amount, 20u) << "doubled under the magnet";
    Pickups_CollectFor(&world, c);
    EXPECT_EQ(heart->state & kPickupCollected, 0) << "hearts keep their base size";
}

TEST_F(PickupCollectTest, AVetoMarksThePickupAndEndsTheSearch) {
    GameObject* c = Player({0.0f, 0.0f, 0.0f});
    GizmoPickup* refused = Add('s', {0.0f, 0.4f, 0.0f}, "refused");
    GizmoPickup* other = Add('g', {0.0f, 0.4f, 0.0f}, "other");
    Pickups_Level.vetoHook = [](GameObject*, int32_t row) { return row == 0 ? 1 : 0; };
    EXPECT_EQ(PickupManager_FindTouched(Manager(), c, 1), nullptr);
    EXPECT_NE(refused->state & kPickupRefused, 0);
    EXPECT_EQ(other->state & kPickupCollected, 0) << "the search stopped";
}

TEST_F(PickupCollectTest, ARidingCharacterIsTestedOnAStrictCircle) {
    GameObject* c = Player({0.0f, 0.0f, 0.0f});
    void* link = c;
    c->rideLinks[0] = link;
    // The heart's radius 0.4 and the character's 0.2: exactly 0.6 away is out.
    const struct {
        float x;
        bool taken;
    } cases[] = {{0.6f, false}, {0.59f, true}};
    for (const auto& k : cases) {
        GizmoPickup* h = Add('h', {k.x, 0.4f, 0.0f}, "heart");
        EXPECT_EQ(PickupManager_FindTouched(Manager(), c, 1) == h, k.taken) << k.x;
        Manager()->RemoveGizmo(h, 0);
    }
}

TEST_F(PickupCollectTest, HeartsAndHealth) {
    GameObject* c = Player({0.0f, 0.0f, 0.0f});
    c->health = 1;
    c->healthLevel = 0;
    Add('h', {0.0f, 0.4f, 0.0f}, "heart");
    Pickups_CollectFor(&world, c);
    EXPECT_EQ(c->health, 2);
    EXPECT_EQ(c->healthLevel, 1);
    EXPECT_EQ(Sfx_PlayRecord.byId[60], 1);
    Add('e', {0.0f, 0.4f, 0.0f}, "health");
    Pickups_CollectFor(&world, c);
    EXPECT_EQ(c->health, 4);
}

TEST_F(PickupCollectTest, TheComboMultipliesTheCoinBeforeItRises) {
    GameObject* c = Player({0.0f, 0.0f, 0.0f});
    c->purse->combo = 2;
    Coin_OnCollect(&world, &c->pos, 1, 0, c);
    EXPECT_EQ(c->purse->amount, 200u) << "paid at the combo of 2";
    EXPECT_EQ(c->purse->combo, 2) << "the cap is the combo itself";
    PickupChar_Answers.bonusPlayers = 1;
    Coin_OnCollect(&world, &c->pos, 1, 0, c);
    EXPECT_EQ(c->purse->amount, 400u);
    EXPECT_EQ(c->purse->combo, 3);
    EXPECT_FLOAT_EQ(c->purse->comboTimer, 0.5f);
    // The combo runs out with its timer (once the attacker's state is known,
    // and not while the player is in it).
    GameFrameTime = 0.6f;
    const int32_t savedState = CharContextId_SpecialMoveAttacker;
    CharContextId_SpecialMoveAttacker = 50;
    c->ctx.contextId = 50;
    CoinCombo_Update(c->purse, 1, 0);
    EXPECT_EQ(c->purse->combo, 3) << "held while attacking";
    c->ctx.contextId = -1;
    CoinCombo_Update(c->purse, 1, 0);
    EXPECT_EQ(c->purse->combo, 1);
    CharContextId_SpecialMoveAttacker = savedState;
    // Idle: everything back to rest.
    c->purse->combo = 3;
    CoinCombo_Update(c->purse, 0, 0);
    EXPECT_EQ(c->purse->combo, 1);
    EXPECT_FLOAT_EQ(c->purse->pulse, 1.0f);
    GameFrameTime = 0.0f;
}

// The amounts Pickups_SpawnCoins pays a player directly (flying, without a
// message table: each coin is paid as it leaves).
TEST_F(PickupCollectTest, SpawnedAmountsAreRoundedCappedAndSplit) {
    GameObject* c = Player({0.0f, 0.0f, 0.0f});
    const struct {
        uint64_t amount;
        uint64_t paid;
        int32_t capSounds;
    } cases[] = {{9, 0, 0}, {12345, 12340, 0}, {600000, 512000, 1}};
    for (const auto& k : cases) {
        c->purse->amount = 0;
        Sfx_PlayRecord = SfxPlayRecord{};
        Pickups_SpawnCoins(int32_t(k.amount), 0, 0, 0, 0, &c->pos, nullptr, 5.0f, 0, 1.0f,
                           kPickupNoGround, 0, 0, 1);
        EXPECT_EQ(c->purse->amount, k.paid) << k.amount;
        EXPECT_EQ(Sfx_PlayRecord.byId[237], k.capSounds) << k.amount;
    }
    int32_t counts[kCoinSplitRows] = {};
    Pickups_SplitCoins(11110, counts);
    for (int32_t r = 0; r < 4; ++r)
        EXPECT_EQ(counts[r], 1) << r;
    // A random split of 10 is always one silver coin.
    for (int32_t i = 0; i < 20; ++i) {
        c->purse->amount = 0;
        Pickups_SpawnCoins(10, 0, 0, 0, 0, &c->pos, nullptr, 5.0f, 0, 1.0f, kPickupNoGround, 0, 1,
                           1);
        EXPECT_EQ(c->purse->amount, 10u);
    }
}

TEST_F(PickupCollectTest, FlyingCoinsLeaveATenthOfASecondApart) {
    std::vector<uint8_t> table(sizeof(GameMessage) * kGameMessageSlots + 64);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(table.data());
    uintptr_t end = cursor + table.size();
    GameMessages_InitPerm(&cursor, &end);
    ASSERT_NE(GameMessages_Table, nullptr);
    GameObject* c = Player({0.0f, 0.0f, 0.0f});
    // Give the coin models a drawable look: none here, so the flights cannot
    // start and pay at once; the delays still step.
    Coins_FlyToCounter(30, &c->pos, 0, 1.0f, 0);
    EXPECT_FLOAT_EQ(Pickups_Level.flyDelay[0], 0.3f);
    EXPECT_EQ(c->purse->amount, 30u);
}

TEST_F(PickupCollectTest, TheHeartRollAndTheCoinLoss) {
    GameObject* c = Player({0.0f, 0.0f, 0.0f});
    for (int32_t i = 0; i < 50; ++i)
        EXPECT_EQ(Pickups_RollHeartDrop(), 0) << "full hearts: no chance";
    c->health = 0;
    EXPECT_EQ(Pickups_RollHeartDrop(), 1) << "every heart missing: certain";
    c->purse->amount = 500;
    EXPECT_EQ(Char_LoseCoins(c, 1), 500);
    EXPECT_EQ(c->purse->amount, 0u);
    c->purse->amount = 5000;
    EXPECT_EQ(Char_LoseCoins(c, 2), 1000);
    EXPECT_EQ(Char_LoseCoins(c, 7), 0);
    EXPECT_EQ(c->purse->amount, 4000u);
    EXPECT_EQ(Char_LoseCoins(nullptr, 1), 0);
}

TEST_F(PickupCollectTest, ASettledCoinPartBecomesAShortLivedPickup) {
    FlyingPart part = {};
    part.instance = 183;  // the gold coin's third model
    part.matrix.m[3][0] = 1.0f;
    part.matrix.m[3][2] = 2.0f;
    CoinPart_Settle(&part);
    GizmoPickupManager* m = Manager();
    ASSERT_EQ(m->dynamicList.GetCount(), 1);
    auto* p = static_cast<GizmoPickup*>(m->dynamicList.Head());
    EXPECT_EQ(p->typeIndex, 1);
    EXPECT_EQ(p->variant, 2);
    EXPECT_FLOAT_EQ(p->life, 5.0f);
    EXPECT_FLOAT_EQ(p->position.z, 2.0f);
    GameObject* c = Player({1.0f, -0.4f, 2.0f});
    Pickups_CollectFor(&world, c);
    EXPECT_EQ(c->purse->amount, 100u);
    EXPECT_EQ(m->dynamicList.GetCount(), 0) << "a collected dynamic pickup is deleted";
    int32_t row = -1, variant = -1;
    Pickups_TypeFromModel(999, &row, &variant);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(variant, 0);
}

TEST_F(PickupCollectTest, TypeEnablesFollowTheModes) {
    Pickups_UpdateTypeEnables(&world);
    EXPECT_EQ(Pickups_Row(0)->disabled, 0);
    EXPECT_EQ(Pickups_Row(10)->disabled, 1) << "the charkit outside a challenge";
    Game_ChallengeState = 1;
    Pickups_UpdateTypeEnables(&world);
    EXPECT_EQ(Pickups_Row(0)->disabled, 1);
    EXPECT_EQ(Pickups_Row(10)->disabled, 0);
    Game_ChallengeState = 0;
    PickupProgress_Answers.areaSlabs = 0x04;
    Pickups_UpdateTypeEnables(&world);
    EXPECT_EQ(Pickups_Row(8)->disabled, 1) << "the green slab is found";
    EXPECT_EQ(Pickups_Row(7)->disabled, 0);
}

TEST_F(PickupCollectTest, TheTablesOfBothVariants) {
    EXPECT_EQ(Pickups_Types.count, 22);
    EXPECT_STREQ(Pickups_Row(21)->name, "Green Balloon Counter");
    EXPECT_EQ(Pickups_RoleRow(kPickupRoleCurioReplacement), 2);
    EXPECT_EQ(Pickups_RoleRow(kPickupRoleCrest0), -1);
    EXPECT_EQ(PickupKinds_Table.count, 22) << "the older views follow";
    EXPECT_EQ(Pickups_GameSet.coinType, 0);
    PickupTypes_Select(1);
    EXPECT_EQ(Pickups_Types.count, 17);
    EXPECT_EQ(Pickups_Row(4)->model, 197);
    EXPECT_EQ(Pickups_RoleRow(kPickupRoleGreenSlab), -1);
    EXPECT_EQ(Pickups_RoleRow(kPickupRoleCrest3), 16);
    PickupTypes_Select(2);
}

}  // namespace
