/*
 * Checks the game side of the hint system: what initialisation selects for a variant, how ability
 * masks compare, what the single hint tests answer, and which hints the per-frame hook asks for.
 * The fixture builds four characters and installs them in the global tables; a test then calls
 * Init, arranges players, vehicles or items around x = 0, and calls the hint functions directly.
 * Most state is global, so Clean runs before and after a test body. Hint ids are row numbers
 * counted from 1, and the literal ids in the tests refer to the variant 2 table.
 */
#include "game/ai/GameHints.h"

#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/scenes/GizmoHint.h"
#include "game/gizmos/UseMaskItemSeams.h"
#include "game/levels/LevelStateFlags.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class GameHintsTest : public ::testing::Test {
protected:
    static constexpr int32_t kChars = 4;

    void SetUp() override {
        Clean();
        chars = std::make_unique<GameObject[]>(kChars);
        for (int32_t i = 0; i < kChars; ++i) {
            chars[i] = GameObject{};
            chars[i].index = i;
        }
        GameObjects = chars.get();
        NumGameObjects = kChars;
        type.gameData = &data;
        boatType.gameData = &boatData;
        // Init passes raw addresses into this buffer, so it must not be resized once Init has run.
        arena.resize(64 * 1024);
    }
    void TearDown() override { Clean(); }
    // Runs from SetUp, from TearDown and between variants inside a test. Besides resetting the
    // modules it nulls the global pointers into the fixture's character array, so they do not
    // outlive the array.
    void Clean() {
        HintSystemResetForTests();
        GameHintsResetForTests();
        GizmoHintResetForTests();
        UseMaskItemSeamsResetForTests();
        Players_ClearSlots();
        CurrentPlayerChar[0] = CurrentPlayerChar[1] = nullptr;
        GameObjects = nullptr;
        NumGameObjects = 0;
        LevelState_Flags = 0;
        CharTypeId_Rickshaw = -1;
        GameVariant = kGameVariantTavi2;
    }
    // The variant is stored before InitGameHintSys because the choice of table depends on it. The
    // cursor starts at the front of the arena on every call, so a second Init reuses the same
    // memory and needs a Clean before it.
    void Init(int32_t variant, const GameHintDef* table = nullptr, int32_t count = 0) {
        GameVariant = variant;
        uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
        uintptr_t end = cursor + arena.size();
        InitGameHintSys(&cursor, &end, table, count);
    }
    // A character present in the level at (x, 0, 0).
    GameObject* Present(int32_t i, float x, CharTypeInfo* t) {
        GameObject* c = &chars[i];
        // Both bits matter: the ability test answers 0 for a character whose active bit is
        // cleared, even if it has the capability.
        c->charFlags = kCharFlagInUse | kCharFlagActive;
        c->pos = {x, 0.0f, 0.0f};
        c->type = t;
        return c;
    }
    // Fills the PlayerCharacters slot but leaves CurrentPlayerChar alone. The truck test sets
    // CurrentPlayerChar itself.
    GameObject* Player(int32_t i, int32_t slot, float x) {
        GameObject* c = Present(i, x, &type);
        c->charFlags |= kCharFlagPlayerControlled;
        PlayerCharacters[slot] = c;
        return c;
    }
    static HintRecord Record(int32_t id) {
        HintRecord r{};
        r.id = int16_t(id);
        return r;
    }

    std::unique_ptr<GameObject[]> chars;
    // Characters made with the same type share its data block, so a write to data.flagWords or
    // data.abilities affects the player and any other character of that type at once.
    CharTypeInfo type = {}, boatType = {};
    CharTypeData data = {}, boatData = {};
    std::vector<uint8_t> arena;
};

// The same two-row table is passed for every variant. Variants 2 and 3 ignore it and report 59
// rows, variant 1 reports none, and variant 9 takes the two rows passed in. The ability filter and
// the frame hook belong to variant 2 alone among these cases.
TEST_F(GameHintsTest, InitChoosesTheVariantsTableAndHooks) {
    const GameHintDef own[] = {{1, "A", nullptr, 1}, {2, "B", nullptr, 1}};
    struct Case {
        int32_t variant;
        int32_t count;
        bool abilityTest, hook;
        int32_t paddle, pickUp, wheelie;
    } cases[] = {
        {2, 59, true, true, 1, 53, 4},
        {3, 59, false, false, 1, 53, 4},
        {1, 0, false, false, 0, 0, 0},  // that variant's rows are not in the data
        {9, 2, false, false, 0, 0, 0},  // the table passed in
    };
    for (const Case& c : cases) {
        Clean();
        Init(c.variant, own, 2);
        EXPECT_EQ(GameHints_Count, c.count) << c.variant;
        EXPECT_EQ(GizmoHint_GetFilter() == HintAbilityTest, c.abilityTest) << c.variant;
        EXPECT_EQ(Hints_GetFrameHook() == Hints_VehicleHook, c.hook) << c.variant;
        EXPECT_EQ(HintId_Paddle, c.paddle) << c.variant;
        EXPECT_EQ(HintId_ItemCanPickUp, c.pickUp) << c.variant;
        EXPECT_EQ(HintId_Wheelie, c.wheelie) << c.variant;
        EXPECT_EQ(HintId_Scream, c.paddle ? 17 : 0) << c.variant;
    }
    Clean();
    Init(2);
    EXPECT_EQ(Hints_Count(), kVariant2HintRows);
    EXPECT_EQ(HintMask_AllAbilities, 0x40000u);
    EXPECT_EQ(HintMask_Negate, 1u);
    // Ids count from 1 and table rows from 0, so id 58 must carry the name in row 57.
    for (int32_t id = 1; id <= kVariant2HintRows; ++id) {
        const HintRecord* r = Hints_FindById(id);
        ASSERT_NE(r, nullptr) << id;
        EXPECT_STREQ(r->name, Variant2_HintTable[id - 1].name);
    }
    EXPECT_STREQ(Hints_FindById(58)->name, "TAVI2_THROW_SWORD_NEG");
}

TEST_F(GameHintsTest, RowsThatStartFinishedNeverShow) {
    Init(2);
    for (int32_t id : {7, 20, 28, 39, 40, 41, 54, 55, 56}) {
        // Both ways of bringing up a hint are tried, because a finished row must refuse a request
        // as well as a direct show.
        Hint_Request(id);
        Hint_Show(id);
        EXPECT_EQ(Hints_CurrentId(), 0) << id;
        EXPECT_EQ(Hints_FindById(id)->state, kHintFinished) << id;
    }
    // A row that does not start finished is accepted, which shows that the zeros above come from
    // the finished state and not from a system that shows nothing.
    Hint_Request(2);
    EXPECT_EQ(Hints_CurrentId(), 2);
}

// The two special bits are set by hand, so this needs no Init. With the all-abilities bit, asked
// and held must be equal: 0x18 against 0x08 gives 0, and adding the negate bit turns that into 1.
// Without it only the lowest asked bit counts: for 0x18 that is 0x08, so holding 0x10 alone gives
// 0.
TEST_F(GameHintsTest, MaskCompare) {
    HintMask_AllAbilities = 0x40000;
    HintMask_Negate = 0x1;
    struct Case {
        uint32_t mask, asked, held;
        int32_t result;
    } cases[] = {
        {0x40000, 0, 0, 1},  // asks nothing, holds nothing: equal
        {0x40001, 0, 0, 0},       {0x40018, 0x18, 0x18, 1}, {0x40018, 0x18, 0x08, 0},
        {0x40019, 0x18, 0x08, 1}, {0x18, 0x18, 0x08, 1},  // the lowest asked bit decides
        {0x18, 0x18, 0x10, 0},    {0x19, 0x18, 0x10, 1},    {0x0, 0, 0, 0},  // nothing asked
        {0x1, 0, 0, 0},  // whatever the negate bit
    };
    for (const Case& c : cases)
        EXPECT_EQ(HintMask_Compare(c.mask, c.asked, c.held), c.result) << std::hex << c.mask;
}

TEST_F(GameHintsTest, AbilityTestReadsCapabilitiesTypeWordsAndThePlayers) {
    Init(2);
    GameObject* a = Player(0, 0, 0.0f);
    // This capability answers mask bit 0x2, while the ability word 0x800 set on the type answers
    // bit 0x8. Bit 0x4 stays unmet until the second player arrives.
    a->capabilityMask = 0x4000;
    data.abilities = 0x800;
    struct Case {
        uint32_t mask;
        int32_t result;
    } cases[] = {
        {0x2, 1},  // capability 0x4000
        {0x4, 0},  // capability 0x1
        {0x8, 1},  // ability word 0x800
        {0x5, 1},  // negated
        {0x40000 | 0x2 | 0x8, 1},
        {0x40000 | 0x2 | 0x4, 0},
        {0x40000, 1},
        {0x40001, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HintAbilityTest(a, c.mask), c.result) << std::hex << c.mask;

    // All players together: the second one brings capability 0x1.
    GameObject* b = Player(1, 1, 5.0f);
    b->capabilityMask = 0x1;
    // A null character together with bit 0x20000 pools the players: a supplies 0x2 and b supplies
    // 0x4, so the request for both holds. The next line asks a alone and fails.
    EXPECT_EQ(HintAbilityTest(nullptr, 0x20000 | 0x40000 | 0x2 | 0x4), 1);
    EXPECT_EQ(HintAbilityTest(a, 0x40000 | 0x2 | 0x4), 0);
    // A character not in the level is not considered.
    a->charFlags &= ~kCharFlagActive;
    EXPECT_EQ(HintAbilityTest(a, 0x2), 0);
}

TEST_F(GameHintsTest, PaddleTestAsksForItsOwnHintWhenThePlayerHasThePaddle) {
    Init(2);
    boatData.flagWords[1] = 0x2000000;
    Present(2, 0.5f, &boatType);
    GameObject* p = Player(0, 0, 0.0f);
    HintRecord r = Record(1);
    EXPECT_EQ(HintTest_Paddle(&r), 1);
    HintRecord other = Record(2);
    EXPECT_EQ(HintTest_Paddle(&other), 0);

    // Having the paddle makes the test answer 0, but as a side effect it requests hint 1 itself,
    // so the call count and the current id both change.
    p->capabilityMask = 0x20000;
    EXPECT_EQ(HintTest_Paddle(&r), 0);
    EXPECT_EQ(Hint_RequestRecord.calls, 1);
    EXPECT_EQ(Hints_CurrentId(), 1);

    // The boat stands at x = 0.5, so the player is now 1.0 away, where the first check was 0.5
    // away. The capability is cleared as well, leaving distance as the only reason for the 0.
    p->pos.x = 1.5f;  // too far from the boat
    p->capabilityMask = 0;
    EXPECT_EQ(HintTest_Paddle(&r), 0);
    // The player returns to x = 0, where the live boat passed, so only the boat's death can
    // explain the result.
    chars[2].deadKind = 1;
    p->pos.x = 0.0f;
    EXPECT_EQ(HintTest_Paddle(&r), 0);  // a dead boat
}

TEST_F(GameHintsTest, VariantTwoTests) {
    Init(2);
    GameObject* p = Player(0, 0, 0.0f);
    HintRecord pick = Record(53), v50 = Record(50), v51 = Record(51), other = Record(52);
    EXPECT_EQ(HintTest_PickUp(&pick), 0);
    p->interactionKind = 13;
    EXPECT_EQ(HintTest_PickUp(&pick), 1);

    // A vehicle nobody drives beside the player, while the level allows it.
    GameObject* v = Present(2, 0.5f, &type);
    v->controlFlags = 0x1000;
    EXPECT_EQ(HintTest_VehicleAbility(&v50), 0);
    LevelState_Flags = kLevelStateVehicleHints;
    EXPECT_EQ(HintTest_VehicleAbility(&v50), 1);
    EXPECT_EQ(HintTest_VehicleAbility(&other), 0);
    // The player's own vehicle that cannot reverse.
    EXPECT_EQ(HintTest_VehicleAbility(&v51), 0);
    // The same control bit that marked the parked vehicle now marks the player as one, which is
    // what hint 51 needs.
    p->controlFlags = 0x1000;
    EXPECT_EQ(HintTest_VehicleAbility(&v51), 1);
    // This bit in the shared type data says that the vehicle can reverse, so the hint no longer
    // applies.
    data.flagWords[2] = 0x4000;
    EXPECT_EQ(HintTest_VehicleAbility(&v51), 0);

    HintRecord never = Record(47);
    EXPECT_EQ(HintTest_Never(&never), 0);

    // The truck: the driving state at sub-state 2.
    HintRecord truck = Record(48);
    // The truck test reads the current player character, and it needs both the context id to equal
    // the known driving state and the stage to be 2.
    CurrentPlayerChar[0] = p;
    p->ctx.contextId = 12;
    p->ctx.ctxStage = 2;
    EXPECT_EQ(HintTest_Truck(&truck), 0);  // no driving state known
    GameHints_DrivingStateId = 12;
    EXPECT_EQ(HintTest_Truck(&truck), 1);
    p->ctx.ctxStage = 1;
    EXPECT_EQ(HintTest_Truck(&truck), 0);
}

TEST_F(GameHintsTest, SwordTestAndTheVehicleHook) {
    Init(2);
    GameObject* p = Player(0, 0, 0.0f);
    // The item's use word contains 0x4. A player with use bits 0x4 therefore matches and gets hint
    // 57, while one with 0x1 does not match and gets hint 58.
    UseMaskItem items[] = {{{1.0f, 0.0f, 0.0f}, 0x2, int16_t(0x8004)}};
    GizItems_UseMaskItems = items;
    GizItems_UseMaskItemCount = 1;
    HintRecord pos = Record(57), neg = Record(58);
    struct Case {
        int32_t useBits;
        uint32_t flags;
        float x;
        int32_t pos, neg;
    } cases[] = {
        {0x4, 0x2, 1.0f, 1, 0},
        {0x1, 0x2, 1.0f, 0, 1},
        {0x4, 0x0, 1.0f, 0, 0},  // the item asks for no use
        {0x4, 0x2, 2.5f, 0, 0},  // too far
    };
    for (const Case& c : cases) {
        p->itemUseWord = c.useBits;
        items[0].flags = c.flags;
        items[0].pos.x = c.x;
        EXPECT_EQ(HintTest_Sword(&pos), c.pos) << c.useBits << " " << c.x;
        EXPECT_EQ(HintTest_Sword(&neg), c.neg) << c.useBits << " " << c.x;
    }

    // The hook asks for the sword hints when the hint button is held at
    // such an item; the rickshaw's hint starts finished.
    items[0].flags = 0x2;
    PadInput pad{};
    p->input = &pad;
    // The loop left the item at x = 2.5, which the sword test refused as too far. The hook still
    // accepts it, because it goes by the player's interaction and not by distance.
    p->interaction = &items[0];
    p->interactionKind = 11;
    CharTypeId_Rickshaw = 7;
    p->typeIndex = 7;
    Hints_VehicleHook();
    EXPECT_EQ(Hints_CurrentId(), 0);  // the button is not held
    pad.held = 0x80;
    Hints_VehicleHook();
    EXPECT_EQ(Hints_CurrentId(), 57);
    // One hint can be current at a time, so 57 is shown and 58 waits as pending.
    EXPECT_EQ(Hints_FindById(58)->pending, 1);
    EXPECT_EQ(Hints_FindById(54)->state, kHintFinished);
}

}  // namespace
