/*
 * Checks the purchase system from its tables up to whole sales. ForSale places a character with a
 * purchase state, and Frame then registers it, picks the closest pair of buyer and seller as the
 * candidate, and shows prompts. Press before a Frame feeds a button: 0x20 opens the offer, 0x40
 * buys and 0x10 cancels, so a sale takes at least three frames in that order. The system must be
 * created first; its candidate, buyer and purchasing fields are shared by all players. Results are
 * read from those fields, the coins, the prompts and the recorded calls.
 */
#include "game/ai/tests/purchase_fixture.h"

#include "game/flow/GameViews.h"
#include "game/hud/GameMessages.h"
#include "game/levels/leveldata.h"

#include <string>

// ---- The name hash ---------------------------------------------------------------

TEST(HubNameHashTest, UpperCasesAndPadsToTheSizeClass) {
    using HubNames::NameHash;
    // Names are put in upper case and padded with spaces up to a size class before hashing: 2
    // letters go to 4, 18 go to 24. Null hashes like an empty name.
    const struct {
        const char* name;
        uint32_t hash;
    } known[] = {
        {"NULL", 0xCEE27B8Cu},                // fills its class: no padding
        {"me", 0xCED961CDu},                  // two spaces to 4
        {"CRATE_PURCHASEABLE", 0x131335ACu},  // six spaces to 24
        {"", 0xCD8350C5u},                    // four spaces
        {nullptr, 0xCD8350C5u},
    };
    for (const auto& k : known)
        EXPECT_EQ(NameHash(k.name), k.hash) << (k.name ? k.name : "(null)");
    // The last pair differs from the 33rd character on, and what lies past 32 is cut off before
    // hashing.
    const struct {
        const char* a;
        const char* b;
    } same[] = {
        {"crate_purchaseable", "CRATE_PURCHASEABLE"},
        {"abcde", "abcde   "},  // padded to 8
        {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz012345"},  // 32 kept
    };
    for (const auto& s : same)
        EXPECT_EQ(NameHash(s.a), NameHash(s.b)) << s.a;
    EXPECT_NE(NameHash("ab"), NameHash("ba"));
}

// ---- Crates ----------------------------------------------------------------------

TEST(CrateTableTest, PricesAndMessagesByCrate) {
    // Crates 10 and 18 cost the same but have different slabs, so the message cannot be worked out
    // from the price.
    const struct {
        int32_t crate;
        uint32_t price;
        const char* message;
        int32_t icon;
    } cases[] = {
        {1, 60000, "GreenSlab", 8},   {2, 500000, "BlueSlab", 9},  {3, 2000000, "RedSlab", 7},
        {4, 4500000, "RedSlab", 7},   {7, 6000000, "RedSlab", 7},  {10, 1000000, "RedSlab", 7},
        {11, 10000, "GreenSlab", 8},  {16, 8000000, "RedSlab", 7}, {17, 250000, "GreenSlab", 8},
        {18, 1000000, "BlueSlab", 9},
    };
    for (const auto& c : cases) {
        ASSERT_NE(Crate_Row(c.crate), nullptr) << c.crate;
        EXPECT_EQ(Crate_Price(c.crate), c.price) << c.crate;
        EXPECT_STREQ(Crate_Row(c.crate)->message, c.message) << c.crate;
        EXPECT_EQ(Crate_Row(c.crate)->icon, c.icon) << c.crate;
    }
    // Valid numbers run from 1 to 18. Outside them the row is null and the price 0, so a caller
    // has to check the row before reading it.
    for (int32_t outside : {0, 19, -1}) {
        EXPECT_EQ(Crate_Row(outside), nullptr);
        EXPECT_EQ(Crate_Price(outside), 0u);
    }
}

TEST(CrateTableTest, NumberIsTheFirstDigitRunHeldToTheTable) {
    // Digits are read until the first other character, so "c12x3" is 12 and not 123. A run too
    // long for an integer is still held to 18. No digits give 0, while a written 0 becomes 1.
    const struct {
        const char* name;
        int32_t crate;
    } cases[] = {
        {"Crate7", 7},
        {"Crate25", 18},
        {"Crate0", 1},
        {"Crate", 0},
        {nullptr, 0},
        {"c12x3", 12},
        {"99999999999999999999999", 18},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Crate_NumberFromName(c.name), c.crate) << (c.name ? c.name : "(null)");
}

// ---- Registration and clean-up ------------------------------------------------------

TEST_F(PurchaseTest, NothingRunsWithoutASystem) {
    // No system is created here: the frame, the removal and the release all have to leave the
    // character's state as it was set.
    GameObject* c = ForSale(2, kPerson, 0.0f, 0.0f, kPurchaseCharacter);
    Frame();
    EXPECT_EQ(c->purchaseKey, 0);
    PurchaseSys_Remove(c);
    PurchaseSys_ReleaseUnlocked();
    EXPECT_EQ(Char_GetPurchaseState(c), kPurchaseCharacter);
}

TEST_F(PurchaseTest, RegistersPricedCharactersAndCratesOnly) {
    PurchaseSys_Create(&world);
    GameObject* person = ForSale(2, kPerson, 10.0f, 0.0f, kPurchaseCharacter);
    GameObject* unpriced = ForSale(3, 0, 12.0f, 0.0f, kPurchaseCharacter);
    GameObject* crate = ForSale(4, kCrate, 14.0f, 0.0f, kPurchaseCrateFalling, "Crate3");
    GameObject* mounted = ForSale(5, kPerson, 16.0f, 0.0f, kPurchaseCharacter);
    mounted->linkKind = kGameObjectLinkMount;
    Frame();
    // Keys are dealt out in the order of the objects: person 1, unpriced 2 though refused, crate
    // 3. The mounted one is left out, although its type has a price.
    EXPECT_EQ(person->purchaseKey, 1);
    EXPECT_EQ(unpriced->purchaseKey, 0);  // refused, but its key was used up
    EXPECT_EQ(crate->purchaseKey, 3);
    EXPECT_EQ(mounted->purchaseKey, 0);
    EXPECT_EQ(Char_GetPurchaseState(unpriced), kPurchaseCharacter);

    // A state cleared from outside empties its entry.
    Char_SetPurchaseState(person, kPurchaseNone);
    Frame();
    EXPECT_EQ(person->purchaseKey, 0);
    int32_t held = 0;
    for (const PurchaseEntry& e : PurchaseSys_Current->entries)
        held += e.character != nullptr;
    EXPECT_EQ(held, 1);  // the crate
}

TEST_F(PurchaseTest, TheTwentyFifthWaitsForAFreeEntry) {
    chars = std::make_unique<GameObject[]>(32);
    GameObjects = chars.get();
    NumGameObjects = 32;
    PurchaseSys_Create(&world);
    // There are 24 entries, so one of these 25 is left with key 0 until another is removed. None
    // is on screen.
    for (int32_t i = 0; i < 25; ++i)
        ForSale(i, kPerson, float(i) * 10.0f, 0.0f, kPurchaseCharacter)->onScreen = 0;
    Frame();
    EXPECT_EQ(chars[24].purchaseKey, 0);
    PurchaseSys_Remove(&chars[3]);
    Frame();
    EXPECT_NE(chars[24].purchaseKey, 0);
}

TEST_F(PurchaseTest, KeyCounterSkipsZero) {
    // The key after 65535 wraps to 0 in 16 bits; 0 means not registered, so 1 is given.
    PurchaseSys_Create(&world)->keyCounter = 65535;
    GameObject* c = ForSale(2, kPerson, 10.0f, 0.0f, kPurchaseCharacter);
    Frame();
    EXPECT_EQ(c->purchaseKey, 1);
}

// ---- Choosing, offering and buying ----------------------------------------------------

TEST_F(PurchaseTest, OfferAndBuyWithExactlyThePrice) {
    PurchaseSys* s = PurchaseSys_Create(&world);
    GameObject* hero = Player(0, 0, 0.0f, 0.0f);
    GameObject* seller = ForSale(2, kPerson, 1.2f, 0.0f, kPurchaseCharacter);
    // The extra bit 0x40000 shows that joining clears the three named flags and leaves other bits
    // alone.
    seller->modeFlags = kModeFlagBaddie | kModeFlagNeutral | kModeFlagHittable | 0x40000;
    SaveGame_SetCoins(1000);
    Frame();
    EXPECT_EQ(s->candidate, seller);
    EXPECT_EQ(s->buyer, hero);
    EXPECT_EQ(s->crateNumber, 0);
    // Prompts are told apart by number: 3 and 8 while the seller is merely chosen, 243 once the
    // offer is open.
    EXPECT_NE(Prompt(seller, 3), nullptr);
    EXPECT_NE(Prompt(seller, 8), nullptr);
    EXPECT_FALSE(s->purchasing);

    Press(0, 0x20);
    Frame();
    EXPECT_TRUE(s->purchasing);
    EXPECT_EQ(GameSound_Last, kPurchaseSoundOffer);
    EXPECT_EQ(hero->ctx.contextId, CharContextId_Purchase);
    EXPECT_EQ(s->candidateState, kPurchaseCharacter);
    EXPECT_NE(Prompt(seller, 243), nullptr);

    Press(0, 0x40);
    Frame();
    EXPECT_EQ(SaveGame_Coins(), 0);
    EXPECT_EQ(GameSound_Last, kPurchaseSoundBought);
    EXPECT_EQ(lastUnlocked, kPerson);
    EXPECT_EQ(PurchaseChar_Record.joined, seller);
    EXPECT_EQ(PurchaseChar_Record.args[0], 2);
    EXPECT_EQ(PurchaseChar_Record.args[1], 1);
    EXPECT_EQ(QoSeamCalls("Char_RefreshCarriedItems"), 1);
    EXPECT_EQ(QoSeamCalls("Char_RefreshForSale"), 1);
    EXPECT_EQ(seller->modeFlags, 0x40000u);  // joined the players' side
    // A sale undoes all that tied the pair together: the seller's state and key, the system's
    // candidate and buyer, and the buyer's context.
    EXPECT_EQ(Char_GetPurchaseState(seller), kPurchaseNone);
    EXPECT_EQ(seller->purchaseKey, 0);
    EXPECT_FALSE(s->purchasing);
    EXPECT_EQ(s->candidate, nullptr);
    EXPECT_EQ(s->buyer, nullptr);
    EXPECT_EQ(hero->ctx.contextId, kCharContextNone);  // the wait ended
}

TEST_F(PurchaseTest, TooFewCoinsRefuseAtMostOnceASecond) {
    PurchaseSys* s = PurchaseSys_Create(&world);
    Player(0, 0, 0.0f, 0.0f);
    ForSale(2, kPerson, 1.2f, 0.0f, kPurchaseCharacter);
    SaveGame_SetCoins(999);
    Frame();
    Press(0, 0x20);
    Frame();
    // Counted after the offer opens, so that its own sound is not taken for a refusal.
    const int32_t before = QoSeamCalls("GameSound_Play");
    int32_t refusals = 0;
    // Refusals fall on the first frame and again after one second; a third would need two seconds,
    // more than these 45 frames.
    for (int32_t frame = 0; frame < 45; ++frame) {  // 1.5 s of pressing every frame
        Press(0, 0x40);
        const int32_t calls = QoSeamCalls("GameSound_Play");
        Frame();
        refusals += QoSeamCalls("GameSound_Play") - calls;
    }
    EXPECT_EQ(refusals, 2);  // at 0 s and once the second has passed
    EXPECT_EQ(QoSeamCalls("GameSound_Play") - before, 2);
    EXPECT_EQ(GameSound_Last, kPurchaseSoundRefused);
    EXPECT_EQ(SaveGame_Coins(), 999);
    EXPECT_TRUE(s->purchasing);  // nothing else happens
}

TEST_F(PurchaseTest, CrateBoughtWithTheHighWordAndItsNumberClamped) {
    PurchaseSys* s = PurchaseSys_Create(&world);
    Player(0, 0, 0.0f, 0.0f);
    GameObject* crate = ForSale(2, kCrate, 1.2f, 0.0f, kPurchaseCrateForSale, "Crate25");
    // Crate 18 costs 1000000. A comparison of the low 32 bits alone would see 0 coins and refuse
    // the sale.
    const int64_t coins = int64_t(1) << 32;  // low word 0
    SaveGame_SetCoins(coins);
    Frame();
    EXPECT_EQ(s->crateNumber, 18);
    Press(0, 0x20);
    Frame();
    Press(0, 0x40);
    Frame();
    EXPECT_EQ(SaveGame_Coins(), coins - 1000000);
    EXPECT_TRUE(RewardGrid::IsCollected(&Hud_RewardGrid, 17));
    EXPECT_EQ(Char_GetPurchaseState(crate), kPurchaseNone);
    EXPECT_FLOAT_EQ(s->autoSaveDelay, 0.1f);
    EXPECT_EQ(PurchaseChar_Record.joined, nullptr);  // crates join no party
}

TEST_F(PurchaseTest, CrateWithoutDigitsIsCrateOne) {
    PurchaseSys* s = PurchaseSys_Create(&world);
    Player(0, 0, 0.0f, 0.0f);
    ForSale(2, kCrate, 1.2f, 0.0f, kPurchaseCrateForSale, "Crate");
    Frame();
    // Crate_NumberFromName returns 0 for this name, but the system still settles on crate 1,
    // unlike the script condition, which answers 0.
    EXPECT_EQ(s->crateNumber, 1);
}

TEST_F(PurchaseTest, NearestPairWinsAndTheOtherShowsTheQuery) {
    PurchaseSys* s = PurchaseSys_Create(&world);
    GameObject* p1 = Player(0, 0, 0.0f, 0.0f);
    GameObject* p2 = Player(1, 1, 10.0f, 0.0f);
    GameObject* nearP1 = ForSale(2, kPerson, 1.4f, 0.0f, kPurchaseCharacter);
    GameObject* nearP2 = ForSale(3, kPerson, 11.1f, 0.0f, kPurchaseCharacter);
    (void)p1;
    // Player 1 is 1.4 from one seller, player 2 is 1.1 from the other. The system has a single
    // candidate, so the closer pair takes it and the other seller gets prompt 6.
    Frame();
    EXPECT_EQ(s->candidate, nearP2);
    EXPECT_EQ(s->buyer, p2);
    EXPECT_NE(Prompt(nearP2, 264), nullptr);  // player 2's button glyphs
    EXPECT_NE(Prompt(nearP1, 6), nullptr);
    EXPECT_EQ(Prompt(nearP2, 6), nullptr);
}

TEST_F(PurchaseTest, ReachAndHeightLimits) {
    // Reach is the sum of the two radii, 1.5. In the last row the two are about 1.22 apart in all,
    // still within it, so the height limit alone turns the seller down.
    const struct {
        float x, y;
        bool candidate;
    } cases[] = {
        {1.49f, 0.0f, true},  // radii 1.0 + 0.5
        {1.51f, 0.0f, false},
        {1.0f, 0.6f, true},
        {1.0f, 0.7f, false},  // 0.65 apart in height at most
    };
    for (const auto& c : cases) {
        PurchaseSysResetForTests();
        PurchaseSys* s = PurchaseSys_Create(&world);
        Player(0, 0, 0.0f, 0.0f);
        GameObject* seller = ForSale(2, kPerson, c.x, 0.0f, kPurchaseCharacter);
        seller->centre.y = c.y;
        Frame();
        EXPECT_EQ(s->candidate == seller, c.candidate) << c.x << " " << c.y;
    }
}

TEST_F(PurchaseTest, OfferButtonOpensNothingWhileBusy) {
    PurchaseSys* s = PurchaseSys_Create(&world);
    GameObject* hero = Player(0, 0, 0.0f, 0.0f);
    ForSale(2, kPerson, 1.2f, 0.0f, kPurchaseCharacter);
    Frame();  // chosen while free
    // The context changes after the choosing frame, so the button meets a candidate already set;
    // being busy has to count when the offer would open, not just when choosing.
    hero->ctx.contextId = int16_t(CharContextId_RideObject);
    Press(0, 0x20);
    Frame();
    EXPECT_FALSE(s->purchasing);
    EXPECT_NE(hero->ctx.contextId, CharContextId_Purchase);
}

TEST_F(PurchaseTest, CancelButtonAndWalkingAwayEndTheOffer) {
    // Both ways out lead to the same cleared state. At -5 the buyer is 6.2 from the seller, far
    // beyond reach.
    for (bool walk : {false, true}) {
        PurchaseSysResetForTests();
        PurchaseSys* s = PurchaseSys_Create(&world);
        GameObject* hero = Player(0, 0, 0.0f, 0.0f);
        ForSale(2, kPerson, 1.2f, 0.0f, kPurchaseCharacter);
        Frame();
        Press(0, 0x20);
        Frame();
        ASSERT_TRUE(s->purchasing);
        if (walk)
            hero->centre.x = -5.0f;
        else
            Press(0, 0x10);
        Frame();
        EXPECT_FALSE(s->purchasing) << walk;
        EXPECT_EQ(s->candidate, nullptr) << walk;
        EXPECT_EQ(hero->ctx.contextId, kCharContextNone) << walk;
        if (!walk) {
            EXPECT_EQ(GameSound_Last, kPurchaseSoundCancel);
        }
    }
}

TEST_F(PurchaseTest, UnlockedMeanwhileDropsTheOffer) {
    PurchaseSys* s = PurchaseSys_Create(&world);
    Player(0, 0, 0.0f, 0.0f);
    ForSale(2, kPerson, 1.2f, 0.0f, kPurchaseCharacter);
    Frame();
    Press(0, 0x20);
    Frame();
    ASSERT_TRUE(s->purchasing);
    // The type is unlocked while the offer is open: nothing is left to sell, so the next frame
    // closes it without a button.
    Collection_UnlockBytes()[kPerson] = 0xFF;
    Frame();
    EXPECT_FALSE(s->purchasing);
    EXPECT_EQ(s->candidate, nullptr);
}

TEST_F(PurchaseTest, AttachedCharactersTakeNoPartButCratesDo) {
    PurchaseSys* s = PurchaseSys_Create(&world);
    Player(0, 0, 0.0f, 0.0f);
    GameObject* seller = ForSale(2, kPerson, 1.2f, 0.0f, kPurchaseCharacter);
    seller->attachIndex = 1;
    Frame();
    EXPECT_EQ(s->candidate, nullptr);
    // The crate is farther away than the attached person, 1.3 against 1.2, and is attached itself,
    // yet it is the one chosen.
    GameObject* crate = ForSale(3, kCrate, 1.3f, 0.0f, kPurchaseCrateForSale, "Crate2");
    crate->attachIndex = 2;
    Frame();
    EXPECT_EQ(s->candidate, crate);
}

TEST_F(PurchaseTest, PromptsFadeOverSeveralFramesAfterTheyStop) {
    PurchaseSys_Create(&world);
    GameObject* falling = ForSale(2, kCrate, 20.0f, 0.0f, kPurchaseCrateFalling, "Crate1");
    for (int32_t i = 0; i < 12; ++i)
        Frame();
    const PurchasePrompt* p = Prompt(falling, 6);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->fade, 1.0f);
    falling->onScreen = 0;
    int32_t shown = 0;
    // At 3 per second a frame takes off 0.1, so about ten frames are due and the bounds allow for
    // small differences. The limit of 30 ends the loop if the prompt stays.
    for (; shown < 30 && Prompt(falling, 6); ++shown)
        Frame();
    EXPECT_GE(shown, 9);  // 1 / (3 x 1/30 s) frames
    EXPECT_LE(shown, 12);
}

TEST_F(PurchaseTest, ReleaseUnlockedLetsGoOfUnlockedTypes) {
    PurchaseSys_Create(&world);
    GameObject* person = ForSale(2, kPerson, 10.0f, 0.0f, kPurchaseCharacter);
    GameObject* vehicle = ForSale(3, kVehicle, 12.0f, 0.0f, kPurchaseCharacter);
    Frame();
    // Unlocking goes by type: the vehicle is let go, while the person, still locked, keeps state
    // and key.
    Collection_UnlockBytes()[kVehicle] = 0xFF;
    PurchaseSys_ReleaseUnlocked();
    EXPECT_EQ(Char_GetPurchaseState(vehicle), kPurchaseNone);
    EXPECT_EQ(vehicle->purchaseKey, 0);
    EXPECT_EQ(Char_GetPurchaseState(person), kPurchaseCharacter);
    EXPECT_NE(person->purchaseKey, 0);
    EXPECT_EQ(QoSeamCalls("Char_RefreshForSale"), 1);
}

// ---- Drawing ------------------------------------------------------------------------

TEST(PurchaseClampTest, KeptOnPromptsStayInTheBox) {
    // The box is not symmetric: it runs from -0.6 to 0.6 across but from -0.52 to 0.59 in height.
    // z passes through unchanged.
    const struct {
        QoVec in, out;
    } cases[] = {
        {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}},
        {{0.9f, 0.9f, 1.0f}, {0.6f, 0.59f, 1.0f}},
        {{-0.9f, -0.9f, 2.0f}, {-0.6f, -0.52f, 2.0f}},
    };
    for (const auto& c : cases) {
        const QoVec got = PurchaseSys_ClampPrompt(c.in);
        EXPECT_FLOAT_EQ(got.x, c.out.x);
        EXPECT_FLOAT_EQ(got.y, c.out.y);
        EXPECT_FLOAT_EQ(got.z, c.out.z);
    }
}

TEST_F(PurchaseTest, OfferTextFallsBackWhenTheGameTextIsMissing) {
    PurchaseSys_Create(&world);
    // Creating the system already asks for the offer text by its id; drawing later uses a fixed
    // string when there is none.
    EXPECT_EQ(GameText_LastId, kPurchaseOfferTextId);
    LevelData hub{};
    hub.flags = kLevelFlagHub;
    world.level = &hub;
    WorldInfo* saved = WorldInfo_Current;
    // The hub level is a local reached through world, so WorldInfo_Current has to be put back
    // before the test returns.
    WorldInfo_Current = &world;
    const int32_t savedState = GameViews_GameState;
    GameObject* seller = Char(2, kPerson, 0.0f, 0.0f);
    GameMessage m{};
    m.content = seller;
    m.userWord1 = 243;
    m.ownerValue = 1.0f;
    const QoVec at = {0.0f, 0.0f, 1.0f};

    GameViews_GameState = 5;  // not in a level: nothing drawn
    PurchaseSys_DrawPrompt(nullptr, &m, &at, 1.0f);
    EXPECT_EQ(ApiText_LastCall.calls, 0);

    GameViews_GameState = 10;
    PurchaseSys_DrawPrompt(nullptr, &m, &at, 1.0f);
    EXPECT_STREQ(ApiText_LastCall.text, kPurchaseOfferFallback);
    EXPECT_GT(ApiText_LastCall.calls, 1);  // the price before it

    GameViews_GameState = savedState;
    WorldInfo_Current = saved;
}
