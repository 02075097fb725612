/*
 * Calls the purchase conditions and actions of the AI scripts directly with a character's AI part,
 * and reads their effect from the message system, the reward grid or the character's purchase
 * state. Script words find characters through TestNamedChars, so a test has to call Name first for
 * a character it mentions, apart from "me", which is the caller. A state set by an action becomes
 * an entry with a key when Frame runs. The hub list tests work on a block carved from the test's
 * own arena and reached through the global HUBCharacterInfo_Perm.
 */
#include "game/ai/tests/purchase_fixture.h"

#include "game/characters/tests/namedchars.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/tests/msgboard_fixture.h"

#include <vector>

namespace {

struct PurchaseScriptTest : PurchaseTest {
    void SetUp() override {
        PurchaseTest::SetUp();
        TestNamedChars::Install();
    }
    void TearDown() override {
        AIHost_SetFindCharacter(nullptr);
        PurchaseTest::TearDown();
    }
    // Takes the first row without a name; when all are taken the call does nothing.
    void Name(const char* name, GameObject* c) {
        for (TestNamedChar& row : TestNamedChars::rows)
            if (!row.name) {
                row = {name, c};
                return;
            }
    }
    // Calls the action with own as the script's character. A firstCall of 0 plays a later frame of
    // the same action.
    int32_t AddPurchase(GameObject* own, std::vector<const char*> words, int32_t firstCall = 1) {
        std::vector<char*> w;
        for (const char* word : words)
            w.push_back(const_cast<char*>(word));
        return AIGameAct_AddPurchase(nullptr, nullptr, &own->ai, w.data(), int32_t(w.size()),
                                     firstCall, kDt);
    }
    // -1 marks a message that does not exist, which keeps it apart from one whose value is 0.
    float MessageValue(const char* name) {
        ZUBOMessage* m = ZUBOMessageSys::Find(Game_MessageSys, name, 0);
        return m ? m->value : -1.0f;
    }
    MessageBoardScope board;
};

}  // namespace

// The answer comes from the reward tied to the crate, which is not simply the number less one:
// crate 1 looks at reward 1, crate 3 at reward 0 and crate 18 at reward 17. A name without digits
// answers 0 even though a reward is collected.
TEST_F(PurchaseScriptTest, CratePurchasedClampsTheNumberAndSetsTheSlabMessage) {
    const struct {
        const char* aiName;
        int32_t collectedReward;  // -1 none
        float answer;
        const char* message;  // set to 1 when given
    } cases[] = {
        {"Crate25", 17, 1.0f, "BlueSlab"},  // crate 18, not past the table
        {"Crate25", -1, 0.0f, nullptr},    {"Crate1", 1, 1.0f, "GreenSlab"},
        {"Crate0", 1, 1.0f, "GreenSlab"},                                // held to crate 1
        {"Crate3", 0, 1.0f, "RedSlab"},    {"Crate", 1, 0.0f, nullptr},  // no digits: no crate
    };
    for (const auto& c : cases) {
        // Messages and grid are wiped for each case, or a slab message set by one case would pass
        // for the next.
        ZUBOMessageSys::ResetAllValues(Game_MessageSys);
        Hud_RewardGrid = {};
        if (c.collectedReward >= 0)
            RewardGrid::SetCollected(&Hud_RewardGrid, c.collectedReward);
        GameObject* crate = Char(2, kCrate, 0.0f, 0.0f, c.aiName);
        EXPECT_FLOAT_EQ(AIGameCond_CratePurchased(nullptr, nullptr, &crate->ai, nullptr, {}),
                        c.answer)
            << c.aiName;
        if (c.message) {
            EXPECT_FLOAT_EQ(MessageValue(c.message), 1.0f) << c.aiName;
        }
    }
}

TEST_F(PurchaseScriptTest, CrateMessageAndLanding) {
    GameObject* crate = Char(2, kCrate, 0.0f, 0.0f, "Crate4");
    EXPECT_FLOAT_EQ(AIGameCond_CrateMessage(nullptr, nullptr, &crate->ai, nullptr, {}), 0.0f);
    // A message that exists at 0.5 answers 0 just as an absent one does; after the landing action
    // the condition reads 2.
    ZUBOMessageSys::FindOrAdd(Game_MessageSys, {"Crate4", 0, nullptr})->value = 0.5f;
    EXPECT_FLOAT_EQ(AIGameCond_CrateMessage(nullptr, nullptr, &crate->ai, nullptr, {}), 0.0f);
    EXPECT_EQ(AIGameAct_SetCrateMessageLanded(nullptr, nullptr, &crate->ai, nullptr, 0, 1, kDt), 1);
    EXPECT_FLOAT_EQ(AIGameCond_CrateMessage(nullptr, nullptr, &crate->ai, nullptr, {}), 2.0f);
    // Without a name there is no message to look up, so the condition answers 0, yet the action
    // returns 1 as it does for a named crate.
    GameObject* nameless = Char(3, kCrate, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(AIGameCond_CrateMessage(nullptr, nullptr, &nameless->ai, nullptr, {}), 0.0f);
    EXPECT_EQ(AIGameAct_SetCrateMessageLanded(nullptr, nullptr, &nameless->ai, nullptr, 0, 1, kDt),
              1);
}

// The words may come in either order, and the state's name in either case. An unknown state leaves
// kPurchaseNone, and so does a character whose type is already unlocked.
TEST_F(PurchaseScriptTest, AddPurchaseMarksLockedTypesAndCrates) {
    GameObject* own = Char(1, kPerson, 0.0f, 0.0f);
    GameObject* crate = Char(2, kCrate, 0.0f, 0.0f);
    GameObject* unlocked = Char(3, 0, 0.0f, 0.0f);
    Name("Box", crate);
    Name("Free", unlocked);
    const struct {
        GameObject* target;
        std::vector<const char*> words;
        int32_t state;
    } cases[] = {
        {own, {"character=me", "type=CHARACTER_PURCHASEABLE"}, kPurchaseCharacter},
        {own, {"type=character_stillactive", "character=me"}, kPurchaseStillActive},
        {crate, {"character=Box", "type=CRATE_FALLING"}, kPurchaseCrateFalling},
        {crate, {"character=Box", "type=NotAState"}, kPurchaseNone},
        {unlocked, {"character=Free", "type=CHARACTER_PURCHASEABLE"}, kPurchaseNone},
    };
    for (const auto& c : cases) {
        Char_SetPurchaseState(c.target, kPurchaseNone);
        EXPECT_EQ(AddPurchase(own, c.words), 1);
        EXPECT_EQ(Char_GetPurchaseState(c.target), c.state) << c.words[0] << " " << c.words[1];
    }
    EXPECT_NE(PurchaseSys_Current, nullptr);  // made by the first call
}

TEST_F(PurchaseScriptTest, AddPurchaseSetsThroughTheEntryAndDisables) {
    GameObject* own = Char(1, kPerson, 30.0f, 0.0f);
    AddPurchase(own, {"character=me", "type=CHARACTER_STILLACTIVE"});
    // The key is read after a frame, since registration happens there and not in the action.
    Frame();
    const uint16_t key = own->purchaseKey;
    ASSERT_NE(key, 0);
    AddPurchase(own, {"character=me", "type=CHARACTER_PURCHASEABLE"});
    EXPECT_EQ(own->purchaseKey, key);  // kept: set through its entry
    EXPECT_EQ(Char_GetPurchaseState(own), kPurchaseCharacter);
    AddPurchase(own, {"character=me", "type=CHARACTER_PURCHASEABLE"}, 0);  // not the first call
    AddPurchase(own, {"character=me", "disable"});
    EXPECT_EQ(Char_GetPurchaseState(own), kPurchaseNone);
    EXPECT_EQ(own->purchaseKey, 0);
    // Disabling has to empty the entry too, not just the character's own fields, or the system
    // would go on pointing at it.
    for (const PurchaseEntry& e : PurchaseSys_Current->entries)
        EXPECT_NE(e.character, own);
}

// ---- The hub character lists ------------------------------------------------------

TEST_F(PurchaseScriptTest, HubListsAddFindAndReturn) {
    alignas(16) uint8_t arena[sizeof(HUBCharacterInfo) + 64];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena);
    uintptr_t end = cursor + sizeof(arena);
    HUBCharacterInfo_InitializePerm(&cursor, &end);
    ASSERT_NE(HUBCharacterInfo_Perm, nullptr);
    HUBCharacterInfo_Clear();
    EXPECT_EQ(HUBCharacterInfo_Perm->listA[5].group, -1);

    data[kVehicle].group = kPerson;  // the vehicle is of the person's group
    GameObject* person = Char(2, kPerson, 0.0f, 0.0f);
    GameObject* vehicle = Char(3, kVehicle, 0.0f, 0.0f);
    GameObject* away = Char(4, kVehicle, 0.0f, 0.0f);
    away->charFlags = kCharFlagInUse;  // not present
    away->tagByte = kCharTagExcluded;
    // A player's character of the vehicle type that is absent, beside a present vehicle of the
    // same type: the lookups below must find this one.
    PlayerCharacters[5] = away;
    Name("Person", person);
    Name("Vehicle", vehicle);

    HUBCharacterInfo_AddA(nullptr, "Person");
    HUBCharacterInfo_AddA(nullptr, "Nobody");
    HUBCharacterInfo_AddB(nullptr, "Vehicle");
    EXPECT_EQ(HUBCharacterInfo_Perm->countA, 1);
    EXPECT_EQ(HUBCharacterInfo_Perm->countB, 1);
    EXPECT_EQ(HUBCharacterInfo_Perm->listB[0].group, kPerson);
    EXPECT_TRUE(HUBCharacterInfo_GroupInA(vehicle));  // same group
    EXPECT_FALSE(HUBCharacterInfo_GroupInA(Char(6, 0, 0.0f, 0.0f)));
    // The list-B entry of the group is of another type: the player's one.
    EXPECT_EQ(HUBCharacterInfo_ListBCharacter(person), away);
    EXPECT_EQ(HUBCharacterInfo_FirstAbsentB(), away);
    EXPECT_EQ(HUBCharacterInfo_PlayerOfType(kVehicle), away);
    EXPECT_EQ(HUBCharacterInfo_PlayerOfType(kPerson), nullptr);

    // Given values that a reset has to change, so that the checks below cannot pass by chance.
    away->inactive = 1;
    away->vel = {1.0f, 0.0f, 1.0f};
    away->firstFrame = 0;
    HUBCharacterInfo_ReturnAbsentB(true);
    EXPECT_EQ(away->tagByte & kCharTagExcluded, 0);
    // Reset as at a respawn where it stood: awake, at rest, a first frame.
    EXPECT_EQ(away->inactive, 0);
    EXPECT_EQ(away->vel.x, 0.0f);
    EXPECT_EQ(away->firstFrame, 1);
    EXPECT_FLOAT_EQ(away->pos.x, 0.0f);
    EXPECT_EQ(person->firstFrame, 0);  // present: not reset
    EXPECT_EQ(lastUnlocked, kVehicle);

    // Repeats of a name are not filtered out: they fill the list, and adds beyond kHubCharListSize
    // are dropped.
    for (int32_t i = 0; i < 40; ++i)
        HUBCharacterInfo_AddB(nullptr, "Vehicle");
    EXPECT_EQ(HUBCharacterInfo_Perm->countB, kHubCharListSize);
    // The arena is on the stack, so the global must not go on pointing into it after this test.
    HUBCharacterInfo_Perm = nullptr;
}

// When the block does not fit, the cursor stays where it was and the global stays null; the list
// functions then have to cope with null.
TEST(HubListsPermTest, TooLittleRoomCarvesNothing) {
    alignas(16) uint8_t arena[16];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena);
    uintptr_t end = cursor + sizeof(arena);
    HUBCharacterInfo_InitializePerm(&cursor, &end);
    EXPECT_EQ(HUBCharacterInfo_Perm, nullptr);
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(arena));
    HUBCharacterInfo_AddA(nullptr, "Anyone");  // nothing to add to
    EXPECT_FALSE(HUBCharacterInfo_GroupInA(nullptr));
}
