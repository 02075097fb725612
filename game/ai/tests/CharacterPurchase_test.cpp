// "ProcCharacterPurchase" on the purchases' hub scene (purchase_fixture.h):
// type 1 costs 1000, type 0 has no price (-1, read as 4294967295).
#include "game/ai/tests/purchase_fixture.h"

#include "dovidaz/ai/AICritter.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/hud/Panel.h"

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kBuy = 0x40;

// The HUD panel, its purchase panel faded fully in, counting its appear
// sounds.
struct CountingPanel : GamePanel {
    void PlayAppearSound() override { ++sounds; }
    int32_t sounds = 0;
};

struct CharacterPurchaseTest : PurchaseTest {
    void SetUp() override {
        PurchaseTest::SetUp();
        GameVariant = kGameVariantFenn;
        panel.purchaseFade = 1.0f;
        Game_Panel = &panel;
    }
    void TearDown() override {
        GameVariant = kGameVariantTavi2;
        Game_Panel = nullptr;
        PurchaseTest::TearDown();
    }
    CountingPanel panel;
    // One call of the action on the character's script.
    int32_t Proc(GameObject* own, std::vector<const char*> words, int32_t firstCall) {
        std::vector<char*> w;
        for (const char* word : words)
            w.push_back(const_cast<char*>(word));
        return AIGameAct_ProcCharacterPurchase(nullptr, &instance, &own->ai, w.data(),
                                               int32_t(w.size()), firstCall, kDt);
    }
    AIScriptInst instance{};
};

TEST_F(CharacterPurchaseTest, TheVariantOfThisGameFinishesAtOnce) {
    GameVariant = kGameVariantTavi2;
    GameObject* seller = Char(2, kPerson, 0.0f, 0.0f);
    Player(0, 0, 0.5f, 0.0f);
    SaveGame_SetCoins(5000);
    Press(0, kBuy);
    EXPECT_EQ(Proc(seller, {}, 1), 1);
    EXPECT_EQ(SaveGame_Coins(), 5000);
    EXPECT_EQ(panel.purchaseCharacter, -1);
}

TEST_F(CharacterPurchaseTest, PegsPayThePriceWithTheBorrow) {
    const struct {
        int32_t type;
        uint64_t pegs;
        bool bought;
        uint64_t left;
    } cases[] = {
        {kPerson, 1000, true, 0},
        {kPerson, 999, false, 999},
        {kPerson, 1ull << 32, true, (1ull << 32) - 1000},
        {kPerson, (1ull << 32) | 5, true, (1ull << 32) + 5 - 1000},
        {0, 4294967294ull, false, 4294967294ull},
        {0, 4294967295ull, true, 0},
    };
    for (const auto& c : cases) {
        GameObject* seller = Char(2, c.type, 0.0f, 0.0f);
        seller->tagByte = kCharTagExcluded;
        GameObject* wren = Player(0, 0, 0.5f, 0.0f);
        SaveGame_SetCoins(int64_t(c.pegs));
        lastUnlocked = -1;
        Collection_UnlockBytes()[kPerson] = 0;  // locked again for each case
        instance = AIScriptInst{};
        // Standing there without the button: the price shows, it waits.
        EXPECT_EQ(Proc(seller, {}, 1), 0);
        EXPECT_EQ(panel.purchaseCharacter, c.type);
        EXPECT_EQ(panel.purchaseRequest, 1.0f);
        Press(0, kBuy);
        EXPECT_EQ(Proc(seller, {}, 0), c.bought ? 1 : 0) << c.pegs;
        EXPECT_EQ(uint64_t(SaveGame_Coins()), c.left) << c.pegs;
        // Type 0 is owned already: the collection changes nothing.
        EXPECT_EQ(lastUnlocked, c.bought && c.type != 0 ? c.type : -1) << c.pegs;
        EXPECT_EQ(seller->tagByte & kCharTagExcluded, c.bought ? 0 : kCharTagExcluded);
        EXPECT_EQ(panel.purchaseRequest, c.bought ? 0.0f : 1.0f) << "hidden once bought";
        pads[0].pressed = 0;
        (void)wren;
    }
    EXPECT_EQ(panel.sounds, 4);
}

TEST_F(CharacterPurchaseTest, TheFirstClosePlayerInTableOrderIsTheOneTested) {
    GameObject* seller = Char(2, kPerson, 0.0f, 0.0f);
    Player(0, 0, 0.5f, 0.0f);
    Player(1, 1, 0.0f, 0.5f);
    SaveGame_SetCoins(2000);
    // The second presses; the first is close and does not: no purchase.
    Press(1, kBuy);
    EXPECT_EQ(Proc(seller, {}, 1), 0);
    EXPECT_EQ(SaveGame_Coins(), 2000);
    // The first walks away: the second is tested and buys.
    PlayerCharacters[0]->pos = {5.0f, 0.0f, 0.0f};
    Press(1, kBuy);
    EXPECT_EQ(Proc(seller, {}, 0), 1);
    EXPECT_EQ(SaveGame_Coins(), 1000);
}

TEST_F(CharacterPurchaseTest, WalkingAwayHidesOnlyThisTypesPrice) {
    GameObject* seller = Char(2, kPerson, 0.0f, 0.0f);
    GameObject* wren = Player(0, 0, 0.5f, 0.0f);
    EXPECT_EQ(Proc(seller, {}, 1), 0);
    EXPECT_EQ(panel.purchaseRequest, 1.0f);
    wren->pos = {2.0f, 0.0f, 0.0f};  // squared distance 4: out of reach
    EXPECT_EQ(Proc(seller, {}, 0), 0);
    EXPECT_EQ(panel.purchaseRequest, 0.0f);
    // Another type's price stays.
    GamePanel_ShowPrice(kVehicle);
    EXPECT_EQ(Proc(seller, {}, 0), 0);
    EXPECT_EQ(panel.purchaseCharacter, kVehicle);
    EXPECT_EQ(panel.purchaseRequest, 1.0f);
    // A named character that is not there: it waits.
    EXPECT_EQ(Proc(seller, {"character=nobody"}, 1), 0);
}

TEST_F(CharacterPurchaseTest, DontResetContextKeepsTheAnimation) {
    for (bool keep : {false, true}) {
        GameObject* seller = Char(2, kPerson, 0.0f, 0.0f);
        seller->stateBlock.state = 7;
        Player(0, 0, 0.5f, 0.0f);
        SaveGame_SetCoins(1000);
        instance = AIScriptInst{};
        Press(0, kBuy);
        std::vector<const char*> words;
        if (keep)
            words.push_back("DontResetContext");
        EXPECT_EQ(Proc(seller, words, 1), 1);
        EXPECT_EQ(seller->stateBlock.state, keep ? 7 : -1);
    }
}

}  // namespace
