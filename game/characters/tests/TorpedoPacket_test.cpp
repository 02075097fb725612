// The torpedo packets' pool marks, their items dropped as pickups, the
// capacity rule and the packet a bolt's shooter holds.
#include "game/characters/TorpedoRack.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/levels/leveldata.h"
#include "game/progress/CoinDropSeams.h"
#include "game/progress/Darts.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// InitPerm in SetUp gives each test a new pool, so the slot identities and counts checked below
// never depend on which test ran before.
struct TorpedoPacketTest : ::testing::Test {
    void SetUp() override {
        TorpedoPackets_InitPerm(nullptr, nullptr);
        CoinDropSeamsResetForTests();
        QoSeamsResetForTests();
    }
    void TearDown() override {
        // The hit test points this global at a WorldInfo on its own stack; it must be null again
        // before a later test reads it.
        WorldInfo_Current = nullptr;
        CharActionSeamsResetForTests();
        TorpedoPacket_ClearPool();
        CoinDropSeamsResetForTests();
        QoSeamsResetForTests();
    }
};

TEST_F(TorpedoPacketTest, TheTakenBitMarksASlotAndARelease) {
    TorpedoPacket* first = TorpedoPacket_Take();
    ASSERT_NE(first, nullptr);
    // A slot is handed out with the taken bit and nothing else, so leftovers of an earlier holder
    // would show up here.
    EXPECT_EQ(first->flags, kTorpedoPacketTaken);
    // Whatever its taker writes, the slot stays taken while the bit is set.
    first->count = 4;
    // The flag is ORed in: a plain assignment would drop the taken bit and let the next Take hand
    // the same slot to a second holder.
    first->flags |= kTorpedoHandsOver;
    first->positions[3] = {1.0f, 2.0f, 3.0f};
    TorpedoPacket* second = TorpedoPacket_Take();
    EXPECT_NE(second, first);
    // Release gets the address of the holder's pointer, so it can null it as well as clear the
    // record. The pool keeps the memory, which is why first can still be read afterwards.
    void* pointer = first;
    TorpedoPacket_Release(&pointer);
    EXPECT_EQ(pointer, nullptr);
    EXPECT_EQ(first->count, 0);
    EXPECT_EQ(first->flags, 0);
    EXPECT_EQ(first->positions[3].y, 0.0f);
    // The freed slot is the one handed out next, ahead of those not used yet, while second is
    // still held.
    EXPECT_EQ(TorpedoPacket_Take(), first);

    // The permanent data load makes the pool afresh: every slot free again.
    TorpedoPackets_InitPerm(nullptr, nullptr);
    for (int32_t i = 0; i < kTorpedoPacketRecords; ++i)
        ASSERT_NE(TorpedoPacket_Take(), nullptr) << i;
    // With each record taken, Take answers null instead of reusing a held slot, so callers have to
    // expect null.
    EXPECT_EQ(TorpedoPacket_Take(), nullptr);
}

TEST_F(TorpedoPacketTest, DroppedItemsSpawnMostRecentFirst) {
    struct Case {
        int32_t stored, drop, spawned, left;
    };
    // A request is limited to what is stored: 3 stored and 5 asked spawns 3. Zero and negative
    // requests leave the packet as it was.
    const Case cases[] = {
        {3, 5, 3, 0}, {3, 2, 2, 1}, {3, 0, 0, 3}, {3, -1, 0, 3}, {0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        TorpedoPacket packet = {};
        packet.count = uint8_t(c.stored);
        // x carries the slot index, so a spawned item's x tells which slot it came from.
        for (int32_t i = 0; i < kTorpedoSlots; ++i)
            packet.positions[i] = {float(i), 10.0f, -float(i)};
        CoinDropSeamsResetForTests();
        TorpedoPacket_DropItems(&packet, c.drop);
        EXPECT_EQ(CoinSpawn_Record.itemSpawns, c.spawned) << c.stored << " " << c.drop;
        EXPECT_EQ(packet.count, c.left) << c.stored << " " << c.drop;
        // The top slot goes first: with 3 stored and 2 dropped the items appear at x = 2, then x =
        // 1, and slot 0 remains.
        for (int32_t i = 0; i < c.spawned; ++i)
            EXPECT_EQ(CoinSpawn_Record.itemAt[i].x, float(c.stored - 1 - i)) << i;
        EXPECT_EQ(packet.positions[0].x, 0.0f);  // the positions stay
        if (c.spawned) {
            EXPECT_EQ(CoinSpawn_Record.itemUp.y, 1.0f);
            EXPECT_EQ(CoinSpawn_Record.itemSpeed, 5.0f);  // the throw speed
            EXPECT_EQ(CoinSpawn_Record.itemHeight, 2000000.0f);
        }
    }

    // A stray count above the five slots drops the five, and a null packet
    // nothing.
    TorpedoPacket packet = {};
    // Nine is more than the positions array holds; the drop has to limit the count before it
    // indexes the array.
    packet.count = 9;
    CoinDropSeamsResetForTests();
    TorpedoPacket_DropItems(&packet, 9);
    EXPECT_EQ(CoinSpawn_Record.itemSpawns, kTorpedoSlots);
    EXPECT_EQ(packet.count, 0);
    TorpedoPacket_DropItems(nullptr, 3);
    // The record was not reset after the drop of five, so an unchanged total proves that the null
    // packet spawned nothing.
    EXPECT_EQ(CoinSpawn_Record.itemSpawns, kTorpedoSlots);
}

TEST_F(TorpedoPacketTest, CapacityAndTheShootersPacket) {
    CharTypeData data = {};
    CharTypeInfo type = {};
    auto ch = std::make_unique<GameObject>();
    // Without a character, or without its type data, the capacity falls back to 3.
    EXPECT_EQ(TorpedoPacket_Capacity(nullptr), 3);
    EXPECT_EQ(TorpedoPacket_Capacity(ch.get()), 3);  // no type data
    ch->type = &type;
    type.gameData = &data;
    data.torpedoCapacity = 4;
    EXPECT_EQ(TorpedoPacket_Capacity(ch.get()), 4);
    data.torpedoCapacity = 200;  // never beyond the five item slots
    EXPECT_EQ(TorpedoPacket_Capacity(ch.get()), kTorpedoSlots);

    Bolt bolt = {};
    // The lookup goes from bolt to owner to stock, and a gap at any step, including a null bolt,
    // answers null.
    EXPECT_EQ(TorpedoPacket_OfOwner(&bolt), nullptr);
    bolt.owner = ch.get();
    EXPECT_EQ(TorpedoPacket_OfOwner(&bolt), nullptr);
    ch->torpedoStock = TorpedoPacket_Take();
    EXPECT_EQ(TorpedoPacket_OfOwner(&bolt), ch->torpedoStock);
    EXPECT_EQ(TorpedoPacket_OfOwner(nullptr), nullptr);
}

TEST_F(TorpedoPacketTest, AHitTakenDropsThePacketUnlessTheLevelKeepsItems) {
    auto victim = std::make_unique<GameObject>();
    TorpedoPacket* packet = TorpedoPacket_Take();
    victim->torpedoStock = packet;
    LevelData level = {};
    WorldInfo world{};
    world.level = &level;
    WorldInfo_Current = &world;
    // A hit that hurts takes effect (1); a victim that is not in the level
    // takes none (0).
    struct Case {
        // Bit 0x4 in the level's flags keeps the items with the victim, even when the hit takes
        // effect.
        uint32_t levelFlags;
        int32_t answer, spawned, left;
    };
    const Case cases[] = {{0x4, 1, 0, 2}, {0, 0, 0, 2}, {0, 1, 2, 0}};
    for (const Case& c : cases) {
        // The last case empties the packet and a hit can change the victim, so count, health and
        // flicker time are set anew per case.
        packet->count = 2;
        level.flags = c.levelFlags;
        // Clearing the in-use and active flags is what makes Char_TakeHit answer 0 for the second
        // case.
        victim->charFlags = c.answer ? kCharFlagInUse | kCharFlagActive : 0u;
        victim->health = victim->maxHealth = 4;
        victim->flickerTime = 0.0f;
        CoinDropSeamsResetForTests();
        EXPECT_EQ(Char_TakeHit(nullptr, victim.get(), 1.0f, 0, 0, 1), c.answer);
        EXPECT_EQ(CoinSpawn_Record.itemSpawns, c.spawned) << c.levelFlags << " " << c.answer;
        EXPECT_EQ(packet->count, c.left) << c.levelFlags << " " << c.answer;
    }
}

}  // namespace
