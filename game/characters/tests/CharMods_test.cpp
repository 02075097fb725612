// The character modification slots: the pool's first-free search, the
// modification test, the link to the players at the level start and the
// switch that stops the timers, on characters of synthetic types.
#include "game/gameplay/CharMods.h"

#include "davade/qocore/qobgproc.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "game/characters/CharCreate.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharTypes.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/TypeSwap.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/spawnkit.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/SwapRecords.h"
#include "game/levels/GamePause.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs before and after every test: the slot pool, the player table and the pause flag are
// globals, and a slot still marked in use would shift the first-free search of the next test.
void CharModsResetAll() {
    CharCreateResetForTests();
    CharEffectSeamsResetForTests();
    SwapRecordsResetForTests();
    QoSeamsResetForTests();
    CharInteractionsResetForTests();
    for (GameObject*& c : PlayerCharacters)
        c = nullptr;
    Game_Paused = 0;
}

struct CharModsTest : ::testing::Test {
    void SetUp() override {
        CharModsResetAll();
        kit.Unload(3);
        // Half a second a frame, so that one update takes a timer of 1.2 seconds to 0.7.
        GameFrameTime = 0.5f;
        c = Char_Create();
        c->type = &types[0];
        c->typeIndex = 0;
        c->heldItemType = -1;
        c->groundY = kGameObjectNoGround;
    }
    void TearDown() override {
        QoJobsFlushPending();
        CharModsResetAll();
    }

    // Declared before types, which is initialised from it: members are initialised in the order of
    // their declaration.
    SpawnKit kit{2};
    CharTypeInfo* types = kit.types;
    GameObject* c = nullptr;
};

TEST_F(CharModsTest, AFullPoolGivesNoSlotAndNoNewChange) {
    for (int32_t i = 0; i < kSwapRecordPoolSize; ++i) {
        TypeSwapRecord* r = CharMods_FindFree();
        ASSERT_NE(r, nullptr) << i;
        EXPECT_EQ(r, &SwapRecords.records[i]);
        EXPECT_EQ(CharMods_FindFree(), r) << "finding does not take";
        // Setting inUse is what takes the slot. Until then the search gives the same record again;
        // afterwards it moves on from records[i] to records[i + 1].
        r->inUse = 1;
    }
    EXPECT_EQ(kSwapRecordPoolSize, 16);
    EXPECT_EQ(CharMods_FindFree(), nullptr);
    // With all 16 slots in use the timed swap gives up before it touches the character, so the
    // type index stays at 0.
    EXPECT_EQ(TypeSwap_Timed(c, 5.0f, 1, 0, 1), nullptr);
    EXPECT_EQ(c->typeIndex, 0);

    CharMods_Clear();
    EXPECT_EQ(CharMods_FindFree(), &SwapRecords.records[0]);
    TypeSwapRecord* r = TypeSwap_Timed(c, 5.0f, 1, 0, 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->inUse, 1);
}

TEST_F(CharModsTest, ASlotStartsEmpty) {
    TypeSwapRecord slot = {};
    slot.flags = 7;
    slot.timeLeft = 3.0f;
    slot.inUse = 1;
    CharMod_Init(&slot);
    EXPECT_EQ(slot.flags, 0u);
    EXPECT_EQ(slot.timeLeft, 0.0f);
    // Compared as a signed 16-bit value, so that a key with all its bits set counts as -1.
    EXPECT_EQ(int16_t(slot.key), -1);
    EXPECT_EQ(slot.restoreType, -1);
    EXPECT_EQ(slot.inUse, 0);
    CharMod_Init(nullptr);
}

TEST_F(CharModsTest, TheModificationTestFollowsTheSlotsLocks) {
    EXPECT_EQ(Character_CanBeModified(nullptr, 1), 0);
    EXPECT_EQ(Character_CanBeModified(c, 1), 1) << "no slot";
    // Each slot below has key 1. A locked slot refuses every kind tried here, while
    // kTypeSwapRefuseSameKey refuses kind 1, which equals the key, and lets kind 2 through.
    struct Case {
        uint32_t flags;
        int32_t kind;
        int32_t can;
    } cases[] = {
        {0, 1, 1},
        {kTypeSwapLocked, 2, 0},
        {kTypeSwapLocked, 1, 0},
        {kTypeSwapRefuseSameKey, 1, 0},
        {kTypeSwapRefuseSameKey, 2, 1},
    };
    for (const Case& k : cases) {
        TypeSwapRecord slot = {};
        CharMod_Init(&slot);
        slot.key = 1;
        slot.flags = k.flags;
        c->typeSwap = &slot;
        EXPECT_EQ(Character_CanBeModified(c, k.kind), k.can) << k.flags << " " << k.kind;
        // The slot is a local of this loop pass, so the character must let go of it before it goes
        // out of scope.
        c->typeSwap = nullptr;
    }
}

TEST_F(CharModsTest, TheLevelStartLinksSlotsToTheActiveCharactersOfTheirPlayer) {
    auto otherRecord = std::make_unique<GameObject>();
    auto idleRecord = std::make_unique<GameObject>();
    GameObject* other = otherRecord.get();
    GameObject* idle = idleRecord.get();
    // c sits at index 0 of PlayerCharacters but has playerIndex 1. The slot for player 1 must
    // therefore be matched by the field and not by the place in the table.
    c->playerIndex = 1;
    c->active = 1;
    other->playerIndex = 0;
    other->active = 1;
    idle->playerIndex = 1;
    idle->active = 0;
    PlayerCharacters[0] = c;
    PlayerCharacters[1] = other;
    PlayerCharacters[2] = idle;
    TypeSwapRecord* mine = SwapRecords.Take();
    mine->playerSlot = 1;
    TypeSwapRecord* nobody = SwapRecords.Take();  // no player
    ASSERT_NE(nobody, nullptr);
    CharMods_LinkToPlayers();
    EXPECT_EQ(c->typeSwap, mine);
    EXPECT_EQ(other->typeSwap, nullptr);
    EXPECT_EQ(idle->typeSwap, nullptr) << "not active";
    c->typeSwap = nullptr;
}

TEST_F(CharModsTest, TheSwitchHoldsTheTimers) {
    TypeSwapRecord* r = TypeSwap_Timed(c, 1.2f, 1, 0, 1);
    ASSERT_NE(r, nullptr);
    CharMods_SetNoTimeLimit(1);
    // Ten updates stand for 5 seconds, far more than the 1.2 on the timer, so a timer that still
    // ran would have ended the swap.
    for (int32_t i = 0; i < 10; ++i)
        TypeSwap_Update(c);
    EXPECT_FLOAT_EQ(r->timeLeft, 1.2f);
    EXPECT_EQ(c->typeIndex, 1);
    CharMods_SetNoTimeLimit(0);
    TypeSwap_Update(c);
    EXPECT_FLOAT_EQ(r->timeLeft, 0.7f);
}

}  // namespace
