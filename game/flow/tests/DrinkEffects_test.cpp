// The variant-1 drinks and bolt reactions: recipe kinds, durations, the
// start and end of each drink, the effect and reaction timers, the bolt-hit
// handler and every reaction, the float state's timer, the spell slot of an
// anim, and that game variant 2 leaves everything alone.
#include "game/flow/DrinkEffects.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/MenuListModeSeams.h"
#include "game/characters/CarryTestSeams.h"
#include "game/characters/CharChangeSeams.h"
#include "game/characters/CharStun.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/spawnkit.h"
#include "game/flow/GameHooks.h"
#include "game/flow/GameRules.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/MixerRecords.h"
#include "game/gizmos/CarriedDropSeams.h"
#include "game/interactions/Tagging.h"
#include "game/interactions/Transformation.h"
#include "game/levels/MenuInput.h"
#include "game/progress/BoltHitSeams.h"
#include "game/progress/ProgressSeams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace drink_effects_test {

// The ids differ from each other across all the groups, so the number in a text such as "change
// 8", "state 71" or "2/52" shows which setting a routine used.
constexpr int32_t kChangeType = 7, kFirstType = 8, kSecondType = 9, kSnakeType = 11;
constexpr int32_t kFloat = 70, kKnockDown = 71, kHeld = 72;
constexpr int32_t kChangeEffect = 50, kPuffA = 51, kPuffB = 52;
constexpr int32_t kBoltKinds[7] = {40, 41, 42, 43, 44, 45, 46};
constexpr int32_t kAbility = 5, kCarriedItem = 21;
constexpr float kHidden = 4.0f;
const int32_t kSparks[3] = {60, 61, 62};

int32_t g_abilityAnswer = 1;
// The character and ability last asked about (-1: not asked).
GameObject* g_abilityAsker = nullptr;
int32_t g_abilityAsked = -1;
// SetUp installs this as the ability hook. It notes who was asked about what, so a test can tell a
// refusal from a question that was never put.
int32_t AnswerAbility(GameObject* character, int32_t ability) {
    g_abilityAsker = character;
    g_abilityAsked = ability;
    return g_abilityAnswer;
}
// The victim a stun was last asked for (null: none). The test's type may
// never be stunned: the stun asks that of the type and stops there.
const GameObject* g_stunVictim = nullptr;
// Because the stun goes no further, the victim's state stays at -1, and a stun shows up in Outcome
// as "stun; " with no state beside it.
bool RecordStun(const GameObject* victim) {
    g_stunVictim = victim;
    return true;
}

// SetUp calls this first and then sets variant 1, the frame time and the hooks over it. The order
// matters: this puts the variant back to 2 and removes the ability hook.
void ResetAll() {
    DrinkEffectsResetForTests();
    CharChangeSeamsResetForTests();
    PlayerSlotsResetForTests();
    TaggingResetForTests();
    TransformationResetForTests();
    g_stunVictim = nullptr;
    CarriedDropSeamsResetForTests();
    CarryTestSeamsResetForTests();
    MenuListModeSeamsResetForTests();
    EmitterCallsResetForTests();
    ApiMenuResetForTests();
    QoSeamsResetForTests();
    MenuInputResetForTests();
    AbilityHook_Allowed = nullptr;
    CharStunResetForTests();
    g_abilityAsker = nullptr;
    g_abilityAsked = -1;
    Arcade_On = 0;
    GameVariant = kGameVariantTavi2;
    GameFrameTime = 1.0f / 60.0f;
}

class DrinkEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        CharHook_TypeUnstunnable = RecordStun;
        GameVariant = kGameVariantFenn;
        // Tenth-of-a-second frames: a countdown from 0.25 ends in the third update, and sparks at
        // 10 a second come one to a frame.
        GameFrameTime = 0.1f;
        ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
        g_abilityAnswer = 1;
        AbilityHook_Allowed = AnswerAbility;
        DrinkEffectIds& ids = DrinkEffect_Ids;
        // The index of a name here is the kind a recipe of that name gets, so Ghost gives kind 3.
        // The choice name below gives kind 4 and is matched differently: anywhere in the recipe's
        // name and in either case.
        ids.kindNames[0] = "Frog";
        ids.kindNames[1] = "Timer";
        ids.kindNames[2] = "Toad";
        ids.kindNames[3] = "Ghost";
        ids.choiceNamePart = "choose";
        ids.listModeNames[0] = "PickA";
        ids.listModeNames[1] = "PickB";
        ids.listModeNames[2] = "PickC";
        ids.listModeNames[3] = "PickD";
        ids.changeType = kChangeType;
        ids.firstType = kFirstType;
        ids.secondType = kSecondType;
        ids.creatureType = kSnakeType;
        ids.floatState = kFloat;
        ids.knockDownState = kKnockDown;
        ids.heldState = kHeld;
        Transform_Settings.transformAnims[0] = 300;
        Transform_Settings.transformAnims[1] = 301;
        ids.changeEffect = kChangeEffect;
        ids.puffEffects[0] = kPuffA;
        ids.puffEffects[1] = kPuffB;
        // Only the pointer is stored, so the array has to outlive the settings, which a constant
        // of the namespace does. The count must match it.
        ids.sparkEffects = kSparks;
        ids.sparkCount = 3;
        std::memcpy(ids.boltKinds, kBoltKinds, sizeof kBoltKinds);
        ids.boltAbility = kAbility;
        ids.carriedItem = kCarriedItem;
        ids.hiddenTime = kHidden;

        type.gameData = &data;
        // 255 marks a free slot. Left at zeros, a slot would count as taken, with number 0 and
        // anim byte 0, and would answer for a character whose mode is 0.
        for (CharSpellSlot& s : data.spells)
            s = CharSpellSlot{255, 0, 0};
        Fresh(c);
        Fresh(caster);
        caster.pos = {5.0f, 1.0f, 5.0f};
    }
    void TearDown() override { ResetAll(); }

    void Fresh(GameObject& g) {
        g = GameObject{};
        // Zero is a real reaction kind and differs from the -1 of no state, so a cleared object
        // has to be given the none values by hand.
        g.reactionKind = kReactionNone;
        g.ctx.contextId = -1;
        g.type = &type;
        g.pos = {1.0f, 2.0f, 3.0f};
    }
    // The character in player slot 0, transformed into the change type.
    void Transformed(GameObject& g) {
        // The change needs the character in a player slot and takes two steps: the begin leaves it
        // changing and the update completes it. The assertion ends this helper only, not the
        // calling test.
        PlayerCharacters[0] = &g;
        Char_BeginTransformation(&g, kChangeType, 1);
        Char_UpdateTransformation(&g, &PlayerEffects[0]);
        ASSERT_EQ(Char_TransformStage(&g), kTransformDone);
    }
    // Gives back the fixture's one recipe, so a second call overwrites the first result. The
    // zeroed name and a copy of at most one byte less than its size keep the string terminated,
    // and the kind starts at -1 so that a name without a match can be told apart.
    MixRecipe* Recipe(const char* name, float defaultTime = 0.0f) {
        recipe = MixRecipe{};
        std::strncpy(recipe.name, name, sizeof recipe.name - 1);
        recipe.defaultTime = defaultTime;
        recipe.effectKind = -1;
        MixEffect_AssignKind(&recipe);
        mixture.recipe = &recipe;
        return &recipe;
    }
    // The one-shot effects started so far.
    static int32_t Effects() { return Emitter_LastCall.effects; }
    // Their count and the last one's type as "count/type"; "" when none.
    static std::string Fired() {
        // The count runs from the last emitter reset: "3/52" after a change and its end is the
        // change effect and two puffs, the second of them type 52.
        const int32_t n = Effects();
        return n ? std::to_string(n) + "/" + std::to_string(Emitter_LastCall.type) : "";
    }

    CharTypeInfo type = {};
    CharTypeData data = {};
    GameObject c;
    GameObject caster;
    // A running effect keeps a pointer to the mixture, and the mixture one to the recipe, so both
    // live in the fixture. Writing to them changes an effect that is already running.
    MixRecipe recipe = {};
    Mixture mixture = {};
};

TEST_F(DrinkEffectsTest, RecipesGetTheirKindsByName) {
    struct Case {
        const char* name;
        int32_t kind;
        MixEffectFn start, end;
    };
    const Case cases[] = {
        {"Frog", 0, MixEffect_StartChange, nullptr},
        {"Timer", 1, MixEffect_StartTimed, nullptr},
        {"Toad", 2, MixEffect_StartChange, nullptr},
        {"Ghost", 3, MixEffect_StartHidden, nullptr},
        {"Please CHOOSE one", 4, MixEffect_StartChoice, MixEffect_EndChoice},
        {"choose", 4, MixEffect_StartChoice, MixEffect_EndChoice},
        // The four names compare exactly; anything else keeps what it had.
        {"frog", -1, nullptr, nullptr},
        {"Ghosts", -1, nullptr, nullptr},
        {"", -1, nullptr, nullptr},
    };
    for (const Case& k : cases) {
        MixRecipe* r = Recipe(k.name);
        EXPECT_EQ(r->effectKind, k.kind) << k.name;
        EXPECT_EQ(r->start, k.start) << k.name;
        EXPECT_EQ(r->end, k.end) << k.name;
    }
    // A recipe with callbacks of its own keeps them when its name is not one.
    MixRecipe kept = {"Other", 0.0f, 9, MixEffect_StartHidden, MixEffect_EndChoice};
    MixEffect_AssignKind(&kept);
    EXPECT_EQ(kept.effectKind, 9);
    EXPECT_EQ(kept.end, MixEffect_EndChoice);
    MixEffect_AssignKind(nullptr);
}

// The mixture's own time wins unless it is 0; then the recipe's counts. -2 is not 0, so it is
// returned as it is, and the start replaces a time that is not above 0 by 30. That is how a row
// can have a duration of -2 and an effect that starts at 30.
TEST_F(DrinkEffectsTest, DurationFallsBackToTheRecipeAndStartsAtThirtySeconds) {
    struct Case {
        float own, recipeDefault;
        bool hasRecipe;
        float duration, started;
    };
    const Case cases[] = {
        {5.0f, 9.0f, true, 5.0f, 5.0f},    {0.0f, 9.0f, true, 9.0f, 9.0f},
        {0.0f, 0.0f, true, 0.0f, 30.0f},   {0.0f, 0.0f, false, 0.0f, 30.0f},
        {-2.0f, 9.0f, true, -2.0f, 30.0f}, {0.0f, -1.0f, true, -1.0f, 30.0f},
    };
    for (const Case& k : cases) {
        recipe = MixRecipe{};
        recipe.defaultTime = k.recipeDefault;
        mixture = Mixture{k.hasRecipe ? &recipe : nullptr, k.own};
        EXPECT_FLOAT_EQ(MixEffect_Duration(&mixture), k.duration)
            << k.own << " " << k.recipeDefault;
        Fresh(c);
        MixEffect_StartHidden(&c, &mixture);
        EXPECT_EQ(c.effectSource, &mixture);
        EXPECT_FLOAT_EQ(c.effectTime, k.started) << k.own << " " << k.recipeDefault;
    }
    EXPECT_EQ(MixEffect_Duration(nullptr), 0.0f);
}

TEST_F(DrinkEffectsTest, TimedDrinkSavesThePlayersAndOpensTheListPage) {
    MenuInput.players[0].type = 42;
    mixture = Mixture{Recipe("Timer", 12.0f)};
    recipe.start(&c, &mixture);
    EXPECT_EQ(c.effectSource, &mixture);
    EXPECT_FLOAT_EQ(c.effectTime, 12.0f);
    EXPECT_EQ(MenuInput.players[0].type, -1);  // no player character: saved as none
    EXPECT_EQ(ApiMenu_CurrentPageId(), kMixEffectListPage);
    // This start sets mode 1 without a name to go by: Timer is not among the list mode names, and
    // a choice drink with an unlisted name gets 0.
    EXPECT_EQ(ApiMenu_ListMode, 1);
}

TEST_F(DrinkEffectsTest, ChangeDrinkStartsATimedChangeThatEndsInPuffs) {
    mixture = Mixture{Recipe("Frog")};
    c.reactionKind = 6;
    PlayerCharacters[0] = &c;
    recipe.start(&c, &mixture);
    EXPECT_EQ(c.reactionKind, 0);
    EXPECT_FLOAT_EQ(c.effectTime, 30.0f);
    // A transformation of player slot 0 into the change type, linked to the
    // mixture drunk.
    EXPECT_EQ(Char_TransformStage(&c), kTransformChanging);
    EXPECT_EQ(PlayerEffects[0].source, &c);
    EXPECT_EQ(PlayerEffects[0].typeWords[0], kChangeType);
    EXPECT_EQ(c.transformLink, &mixture);
    EXPECT_EQ(Fired(), "1/50");
    // It turns back in the puffs.
    MixEffect_Revert(&c);
    EXPECT_EQ(Char_TransformStage(&c), kTransformNone);
    EXPECT_EQ(Fired(), "3/52");
    EXPECT_FLOAT_EQ(Emitter_LastCall.position[2], 3.0f);
    MixEffect_Revert(&c);  // not transformed: no puffs
    EXPECT_EQ(Effects(), 3);
    // Each puff is its own effect; a puff of -1 plays nothing.
    DrinkEffect_Ids.puffEffects[1] = -1;
    recipe.start(&c, &mixture);
    MixEffect_Revert(&c);
    // Three effects so far, one for the second change and the one puff that is left make five, the
    // last of type 51.
    EXPECT_EQ(Fired(), "5/51");
    DrinkEffect_Ids.puffEffects[1] = kPuffB;

    // A character of the second named type changes at the next update.
    Fresh(c);
    c.typeIndex = kSecondType;
    c.stateTimer = 1.0f;
    mixture.time = 12.0f;
    MixEffect_StartChange(&c, &mixture);
    // The second type does not wait out its state timer: the 1 s is set to 0, so one update
    // finishes the change.
    EXPECT_EQ(c.stateTimer, 0.0f);
    Char_UpdateTransformation(&c, &PlayerEffects[0]);
    EXPECT_EQ(Char_TransformStage(&c), kTransformDone);
    EXPECT_FLOAT_EQ(c.transformedTime, 12.0f);  // the mixture's time
    // A character outside player slots 0 and 1 does not change: no effect.
    EmitterCallsResetForTests();
    Fresh(c);
    PlayerCharacters[0] = nullptr;
    MixEffect_StartChange(&c, &mixture);
    EXPECT_EQ(Char_TransformStage(&c), kTransformNone);
    EXPECT_EQ(c.transformLink, nullptr);
    EXPECT_EQ(Effects(), 0);
}

TEST_F(DrinkEffectsTest, HiddenDrinkHidesForTheHiddenTime) {
    mixture = Mixture{Recipe("Ghost"), 3.0f};
    // Two clocks start here. The effect runs for the mixture's 3 s, while the hiding runs on the
    // reaction timer for the 4 s of the settings. Reaction kind 3 is what later tells
    // ReactionTimer_Update to show the character again.
    recipe.start(&c, &mixture);
    EXPECT_TRUE(c.actionFlags & kCharActionHidden);
    EXPECT_FLOAT_EQ(c.reactionTimer, kHidden);
    EXPECT_EQ(c.reactionKind, 3);
    EXPECT_FLOAT_EQ(c.effectTime, 3.0f);
    EXPECT_EQ(Fired(), "2/52");
}

TEST_F(DrinkEffectsTest, ChoiceDrinkPicksItsPageAndListMode) {
    struct Case {
        const char* recipe;  // null: the mixture has none
        int32_t kindFlag;
        uint8_t arcade;
        int32_t page, mode;
    };
    const Case cases[] = {
        {"PickA", 0, 0, kMixEffectListPage, 1},
        {"PickB", 0, 0, kMixEffectListPage, 1},
        {"PickC", 0, 0, kMixEffectListPage, 2},
        {"PickD", 0, 0, kMixEffectListPage, 3},
        {"PickE", 0, 0, kMixEffectListPage, 0},
        {nullptr, 0, 0, kMixEffectListPage, 0},
        // The player's own choice outside the story opens the choice page.
        {"PickC", 1, 1, kMixEffectChoicePage, 0},
        // In the story the list page opens all the same.
        {"PickC", 1, 0, kMixEffectListPage, 2},
    };
    for (const Case& k : cases) {
        ApiMenu_Reset();
        // 7 is no expected mode, so a row that expects 0 proves that the start wrote it.
        ApiMenu_SetListMode(7);
        Arcade_On = k.arcade;
        Fresh(c);
        if (k.recipe)
            Recipe(k.recipe);
        // The fields go by position: recipe, own time, zone radius, zone centre, kindFlag and then
        // the options, left out here.
        mixture = Mixture{k.recipe ? &recipe : nullptr, 0.0f, 0.0f, {}, k.kindFlag};
        MixEffect_StartChoice(&c, &mixture);
        const char* what = k.recipe ? k.recipe : "(none)";
        EXPECT_EQ(ApiMenu_CurrentPageId(), k.page) << what;
        EXPECT_EQ(ApiMenu_ListMode, k.mode) << what;
        EXPECT_EQ(c.effectTime, kMixEffectNoEnd) << what;
        EXPECT_EQ(c.effectSource, &mixture) << what;
    }
}

TEST_F(DrinkEffectsTest, ChoiceDrinkOnAChangedCharacterRevertsIt) {
    for (uint8_t flags : {uint8_t(0x20), uint8_t(0x40)}) {
        ApiMenu_Reset();
        CharChangeSeamsResetForTests();
        g_stunVictim = nullptr;
        Fresh(c);
        Transformed(c);
        // Either of the two bits is enough for the drink to turn the character back instead of
        // starting. The extra 0x01 shows that the whole byte is cleared and not just the bit that
        // was found.
        c.changeFlags = flags | 0x01;
        mixture = Mixture{Recipe("choose")};
        MixEffect_StartChoice(&c, &mixture);
        EXPECT_EQ(Char_TransformStage(&c), kTransformNone);
        EXPECT_EQ(c.changeFlags, 0);
        EXPECT_EQ(c.effectSource, nullptr);
        EXPECT_EQ(c.effectTime, 0.0f);
        EXPECT_FALSE(ApiMenu_IsOpen());
    }
}

TEST_F(DrinkEffectsTest, ChoiceEndsOnlyThroughItsEndAndRevertsUnlessOwnChoice) {
    mixture = Mixture{Recipe("choose"), 0.0f, 0.0f, {}, 1};
    Transformed(c);
    MixEffect_StartChoice(&c, &mixture);
    // No end by time: a very long while later it still runs.
    GameFrameTime = 100.0f;
    // Ten updates of 100 s. At 10 sparks a second each would owe 1000; capped at one second's
    // worth it gives 10, and ten updates make 100.
    for (int32_t i = 0; i < 10; ++i)
        MixEffect_Update(&c);
    EXPECT_EQ(c.effectSource, &mixture);
    EXPECT_EQ(Char_TransformStage(&c), kTransformDone);
    EXPECT_EQ(Emitter_LastCall.calls, 100);  // a second's sparks a frame at most

    MixEffect_EndChoice(&c, &mixture);  // the player's own choice: kept
    EXPECT_EQ(Char_TransformStage(&c), kTransformDone);
    // The flag is read when the effect ends, not when it starts, so changing it here changes the
    // outcome of the same mixture.
    mixture.kindFlag = 0;
    MixEffect_EndChoice(&c, &mixture);
    EXPECT_EQ(Char_TransformStage(&c), kTransformNone);
    EXPECT_EQ(c.effectSource, nullptr);
}

TEST_F(DrinkEffectsTest, EffectTimeCountsDownSparksAndEndsOnce) {
    mixture = Mixture{Recipe("choose"), 0.25f};  // kind 4: its end reverts
    Transformed(c);
    // Set by hand, since MixEffect_StartChoice would give the effect no end by time. The 0.25 s
    // then go to 0.15, 0.05 and below 0, where the update runs the recipe's end routine and makes
    // no more sparks.
    c.effectSource = &mixture;
    c.effectTime = 0.25f;
    for (int32_t frame = 1; frame <= 2; ++frame) {
        MixEffect_Update(&c);
        EXPECT_EQ(c.effectSource, &mixture) << frame;
        EXPECT_EQ(QoSeamCalls("Particles_EmitRotated"), frame);  // one spark at 10 a second
    }
    EXPECT_NEAR(c.effectTime, 0.05f, 1e-6f);
    const int32_t sparkType = Emitter_LastCall.type;
    EXPECT_TRUE(sparkType >= 60 && sparkType <= 62) << sparkType;
    MixEffect_Update(&c);
    EXPECT_EQ(Char_TransformStage(&c), kTransformNone);
    EXPECT_EQ(c.effectSource, nullptr);
    EXPECT_EQ(QoSeamCalls("Particles_EmitRotated"), 2);  // no sparks once ended
    EXPECT_EQ(Effects(), 2);                             // the two puffs
    MixEffect_Update(&c);
    EXPECT_EQ(Effects(), 2);

    // Without an end routine the effect just ends.
    mixture = Mixture{Recipe("Ghost"), 0.1f};
    c.effectSource = &mixture;
    c.effectTime = 0.1f;
    MixEffect_Update(&c);
    EXPECT_EQ(c.effectSource, nullptr);
    EXPECT_EQ(c.effectTime, 0.0f);
}

// The character's z equals the zone's, so x is the distance: 2.0 is on the edge and still inside,
// 2.5 is outside. Renewing puts the time back to the recipe's 8, or to 30 where that is 0; a row
// that only counts down goes from 5 to 4.9.
TEST_F(DrinkEffectsTest, ZoneRenewsInsideAndEndsOutside) {
    struct Case {
        const char* what;
        uint32_t options;
        float x;  // the character's x; the zone is around x = 0, z = 3, radius 2
        float time;
        bool ended;
        float recipeTime = 8.0f;
    };
    const uint32_t zone = kMixtureZoneBound;
    const Case cases[] = {
        {"inside, renewing", zone | kMixtureRenewsInside, 2.0f, 8.0f, false},
        {"inside, renewing without a time", zone | kMixtureRenewsInside, 2.0f, 30.0f, false, 0.0f},
        {"inside, not renewing", zone | kMixtureEndsOutside, 1.0f, 4.9f, false},
        {"outside, ending", zone | kMixtureEndsOutside | kMixtureRenewsInside, 2.5f, 0.0f, true},
        {"outside, not ending", zone | kMixtureRenewsInside, 2.5f, 4.9f, false},
        {"not zone-bound", kMixtureEndsOutside | kMixtureRenewsInside, 9.0f, 4.9f, false},
    };
    for (const Case& k : cases) {
        Fresh(c);
        c.pos = {k.x, 50.0f, 3.0f};  // height does not count
        mixture =
            Mixture{Recipe("Frog", k.recipeTime), 0.0f, 2.0f, {0.0f, 0.0f, 3.0f}, 0, k.options};
        c.effectSource = &mixture;
        c.effectTime = 5.0f;
        MixEffect_Update(&c);
        EXPECT_EQ(c.effectSource == nullptr, k.ended) << k.what;
        EXPECT_NEAR(c.effectTime, k.time, 1e-5f) << k.what;
    }
}

TEST_F(DrinkEffectsTest, ReactionTimerEndsTheHiddenReaction) {
    ReactionTimer_Update(&c);  // kind 255: nothing
    EXPECT_EQ(c.reactionKind, kReactionNone);
    EXPECT_EQ(Effects(), 0);

    c.reactionKind = 3;
    c.reactionTimer = 0.15f;
    c.actionFlags = kCharActionHidden | 1u;
    ReactionTimer_Update(&c);
    EXPECT_EQ(c.reactionKind, 3);
    EXPECT_NEAR(c.reactionTimer, 0.05f, 1e-6f);
    ReactionTimer_Update(&c);
    EXPECT_EQ(c.reactionKind, kReactionNone);
    // 0.05 less a frame would be -0.05; the end sets the timer to 0 instead of leaving the
    // remainder.
    EXPECT_EQ(c.reactionTimer, 0.0f);
    EXPECT_EQ(c.actionFlags, 1u);
    EXPECT_EQ(Fired(), "2/52");

    // Another kind just ends, without puffs.
    c.reactionKind = 0;
    c.reactionTimer = -1.0f;
    ReactionTimer_Update(&c);
    EXPECT_EQ(c.reactionKind, kReactionNone);
    EXPECT_EQ(c.reactionTimer, 0.0f);
    EXPECT_EQ(Effects(), 2);
}

// What each reaction did, as one line.
std::string Outcome(const GameObject& c, const GameObject& caster) {
    // Reads global records, so they have to be reset before the routine under test runs. The
    // caller must also put the character in player slot 0 and the caster in state 3: a caster
    // found in another state is reported as reset.
    const CharChangeRecord& r = CharChange_Record;
    std::string s;
    if (Char_TransformStage(&c) != kTransformNone)
        s += "change " + std::to_string(PlayerEffects[0].typeWords[0]) + "; ";
    if (c.actionFlags & kCharActionHidden)
        s += "hidden; ";
    if (c.ctx.contextId != -1)
        s += "state " + std::to_string(c.ctx.contextId) + "; ";
    if (g_stunVictim == &c)
        s += "stun; ";
    if (CarriedDrop_Record.drops)
        s += "drop; ";
    if (CarryTest_Record.character)
        s += "paired; ";
    if (r.animReleases)
        s += "released " + std::to_string(caster.stateMode) + "; ";
    if (caster.spawnedCreature)
        s += "spawn; ";
    if (caster.ctx.contextId != 3)
        s += "caster reset; ";
    return s;
}

TEST_F(DrinkEffectsTest, EveryReactionOfTheTable) {
    SpawnKit level{4};
    struct Case {
        int32_t reaction;
        const char* outcome;  // "": nothing at all
    };
    const Case cases[] = {
        {0, "change 8; "},
        {1, "change 9; "},
        {2, "change 7; "},
        {3, "hidden; "},
        {4, "state 70; "},
        {5, "state 71; "},
        {6, "stun; "},
        {33, "state 71; caster reset; "},
        {34, "released 10; "},
        {35, "spawn; caster reset; "},
        {36, "state 72; caster reset; "},
    };
    // An unlisted kind of 0 to 255 is stored and does nothing else; one
    // outside 0 to 255 (-256 would wrap to 0) is not stored.
    auto check = [&](int32_t reaction) {
        const char* expected = "";
        for (const Case& k : cases)
            if (k.reaction == reaction)
                expected = k.outcome;
        CharChangeSeamsResetForTests();
        g_stunVictim = nullptr;
        CarriedDropSeamsResetForTests();
        CarryTestSeamsResetForTests();
        Fresh(c);
        Fresh(caster);
        PlayerCharacters[0] = &c;
        caster.ctx.contextId = 3;
        BoltHit_ApplyReaction(&c, &caster, reaction, 3.0f);
        EXPECT_EQ(Outcome(c, caster), expected) << reaction;
        const bool stored = reaction >= 0 && reaction <= 255;
        // kReactionNone is itself 255, so a stored 255 looks the same as nothing stored; the other
        // stored numbers can be told apart.
        EXPECT_EQ(c.reactionKind, stored ? uint8_t(reaction) : kReactionNone) << reaction;
    };
    for (int32_t reaction = -1; reaction <= 40; ++reaction)
        check(reaction);
    for (int32_t reaction : {200, 254, 255, 256, 1000, -256})
        check(reaction);
}

TEST_F(DrinkEffectsTest, ReactionDetails) {
    // 1 on a character already of the second type: at the next update.
    c.typeIndex = kSecondType;
    c.stateTimer = 1.0f;
    PlayerCharacters[0] = &c;
    BoltHit_ApplyReaction(&c, &caster, 1, 10.0f);
    EXPECT_EQ(Char_TransformStage(&c), kTransformChanging);
    EXPECT_EQ(c.stateTimer, 0.0f);
    EXPECT_EQ(Fired(), "1/50");
    MixEffect_Revert(&c);
    EXPECT_EQ(Fired(), "3/52");

    // 2: one of the two anims, kept for the character's player slot.
    PlayerCharacters[0] = nullptr;
    // In slot 1 this time, so the change has to be recorded in PlayerEffects[1] and not in the
    // first entry.
    PlayerCharacters[1] = &c;
    BoltHit_ApplyReaction(&c, &caster, 2, 10.0f);
    EXPECT_TRUE(c.ctx.ctxAnim == 300 || c.ctx.ctxAnim == 301) << c.ctx.ctxAnim;
    EXPECT_EQ(PlayerEffects[1].source, &c);
    EXPECT_EQ(PlayerEffects[1].typeWords[0], kChangeType);

    // 4: floats for 10 s; a protected, hit or non-floating character is
    // knocked down.
    struct FloatCase {
        uint32_t flags;
        float hitTime;
        int32_t state;
    };
    const FloatCase floats[] = {{0, 0.0f, kFloat},
                                {kCharFlagProtected, 0.0f, kKnockDown},
                                {kCharFlagNoFloat, 0.0f, kKnockDown},
                                {0, 0.5f, kKnockDown}};
    for (const FloatCase& k : floats) {
        Fresh(c);
        c.charFlags = k.flags;
        c.hitTime = k.hitTime;
        // The last argument does not set the length: floating takes 10 s although 1 is passed, and
        // the knock-down leaves the length at 0.
        BoltHit_ApplyReaction(&c, &caster, 4, 1.0f);
        EXPECT_EQ(c.ctx.contextId, k.state) << k.flags << " " << k.hitTime;
        EXPECT_FLOAT_EQ(c.stateLength, k.state == kFloat ? 10.0f : 0.0f);
    }

    // 5: a carried object of kind 3 is dropped and the item flies out.
    Fresh(c);
    // Carrying kind 3 takes the place of the knock-down: the state 71 that the table expects for
    // this reaction does not come up, and the state stays -1.
    CarriedDrop_Record.carriedKind = 3;
    BoltHit_ApplyReaction(&c, &caster, 5, 1.0f);
    EXPECT_EQ(CarriedDrop_Record.dropped, &c);
    EXPECT_EQ(CarriedDrop_Record.flyFrom, &c);
    EXPECT_EQ(CarriedDrop_Record.flyKind, kCarriedItem);
    EXPECT_EQ(c.ctx.contextId, -1);

    // 6: stunned by the caster.
    BoltHit_ApplyReaction(&c, &caster, 6, 1.0f);
    EXPECT_EQ(g_stunVictim, &c);

    // 33: paired when the test passes.
    CharChange_Record.pairAnswer = 1;
    // The table runs the same reaction without this answer and gets the knock-down. With it the
    // caster is paired with the victim, who is left in no state.
    BoltHit_ApplyReaction(&c, &caster, 33, 1.0f);
    EXPECT_EQ(CarryTest_Record.character, &caster);
    EXPECT_EQ(CarryTest_Record.other, &c);
    EXPECT_EQ(c.ctx.contextId, -1);

    // 36: held 5 s in mode 3.
    BoltHit_ApplyReaction(&c, &caster, 36, 1.0f);
    EXPECT_EQ(c.ctx.contextId, kHeld);
    EXPECT_FLOAT_EQ(c.stateLength, 5.0f);
    EXPECT_EQ(c.stateMode, 3);
}

TEST_F(DrinkEffectsTest, SnakeReplacesTheCastersPreviousOne) {
    // Three records: the first two snakes take one each and a plain spawn takes the last, so the
    // spawn after that must fail. The dying first snake does not give its record back in between.
    SpawnKit level{3};
    caster.heading = 0x4000;  // facing +x
    BoltHit_ApplyReaction(&c, &caster, 35, 1.0f);
    GameObject* first = caster.spawnedCreature;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, &level.types[kSnakeType]);
    // Half a unit ahead of the caster at x = 5: heading 0x4000 is a quarter turn, which points
    // along +x.
    EXPECT_NEAR(first->pos.x, 5.5f, 1e-5f);
    EXPECT_NEAR(first->pos.z, 5.0f, 1e-5f);
    // The owner is the character that was hit, while the caster holds the link to the creature.
    // The replacement below goes by the caster's link.
    EXPECT_EQ(first->creatureOwner, &c);
    EXPECT_EQ(first->deadKind, 0);

    BoltHit_ApplyReaction(&c, &caster, 35, 1.0f);
    GameObject* second = caster.spawnedCreature;
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_NE(first->deadKind, 0);  // the previous snake dies
    EXPECT_EQ(second->deadKind, 0);

    // A failed spawn (no record left) keeps the one there is; no caster:
    // nothing spawns.
    ASSERT_NE(Char_Spawn([&] {
                  CharSpawnArgs a;
                  a.type = kSnakeType;
                  a.position = &caster.pos;
                  return a;
              }()),
              nullptr);
    // The old snake is killed only once a new one exists, so a failed spawn leaves the caster with
    // the one it had.
    BoltHit_ApplyReaction(&c, &caster, 35, 1.0f);
    EXPECT_EQ(second->deadKind, 0);
    EXPECT_EQ(caster.spawnedCreature, second);
    BoltHit_ApplyReaction(&c, nullptr, 35, 1.0f);
    EXPECT_EQ(caster.spawnedCreature, second);
}

// The bolt's place among the kinds picks the reaction: second 2, third 3, fourth 6, fifth 5, sixth
// 4, seventh 36. Called directly, BoltHit_ApplyReaction stores each of these numbers; through a
// bolt, of these six only 2 and 3 are kept and the rest leave kReactionNone.
TEST_F(DrinkEffectsTest, BoltHitReactsByKind) {
    struct Case {
        const char* what;
        int32_t kind;
        // A bolt acts only on a character being hit, by the switch or by a hit time above 0. The
        // time also forbids floating, so the sixth kind gives state 71 with it and 70 with the
        // switch alone.
        bool hitSwitch;
        float hitTime;
        const char* outcome;
        int32_t reactionKind;
    };
    const Case cases[] = {
        {"second kind", kBoltKinds[1], true, 0.0f, "change 7; ", 2},
        {"third kind", kBoltKinds[2], true, 0.0f, "hidden; ", 3},
        {"fourth kind", kBoltKinds[3], true, 0.0f, "stun; ", kReactionNone},
        {"fifth kind", kBoltKinds[4], true, 0.0f, "state 71; ", kReactionNone},
        {"sixth kind, hit switch", kBoltKinds[5], true, 0.0f, "state 70; ", kReactionNone},
        {"sixth kind, hit time", kBoltKinds[5], false, 0.5f, "state 71; ", kReactionNone},
        {"seventh kind", kBoltKinds[6], true, 0.0f, "state 72; caster reset; ", kReactionNone},
        {"unknown kind", 99, true, 0.0f, "", kReactionNone},
        {"no kind", -1, true, 0.0f, "", kReactionNone},
        {"not being hit", kBoltKinds[6], false, 0.0f, "", kReactionNone},
    };
    for (const Case& k : cases) {
        CharChangeSeamsResetForTests();
        g_stunVictim = nullptr;
        Fresh(c);
        Fresh(caster);
        PlayerCharacters[0] = &c;
        caster.ctx.contextId = 3;
        c.hitSwitch = k.hitSwitch;
        c.hitTime = k.hitTime;
        BoltShot bolt = {k.kind, &caster};
        BoltHit_React(&c, &bolt);
        EXPECT_EQ(Outcome(c, caster), k.outcome) << k.what;
        EXPECT_EQ(c.reactionKind, k.reactionKind) << k.what;
    }
}

TEST_F(DrinkEffectsTest, FirstBoltKindAsksTheCastersAbility) {
    struct Case {
        bool caster;
        int32_t answer;
        bool reacts;
    };
    // The third row has an answer of 0 and still reacts: without a caster the ability is not asked
    // about.
    const Case cases[] = {{true, 1, true}, {true, 0, false}, {false, 0, true}};
    for (const Case& k : cases) {
        CharChangeSeamsResetForTests();
        g_stunVictim = nullptr;
        Fresh(c);
        PlayerCharacters[0] = &c;
        c.hitSwitch = 1;
        g_abilityAnswer = k.answer;
        g_abilityAsker = nullptr;
        g_abilityAsked = -1;
        BoltShot bolt = {kBoltKinds[0], k.caster ? &caster : nullptr};
        BoltHit_React(&c, &bolt);
        EXPECT_EQ(Char_TransformStage(&c), k.reacts ? kTransformChanging : kTransformNone)
            << k.caster << k.answer;
        // Only a caster is asked, and about the bolt's ability.
        EXPECT_EQ(g_abilityAsker, k.caster ? &caster : nullptr) << k.caster;
        EXPECT_EQ(g_abilityAsked, k.caster ? kAbility : -1) << k.caster;
        if (k.reacts) {
            EXPECT_TRUE(c.reactionKind == 0 || c.reactionKind == 1);
            EXPECT_EQ(PlayerEffects[0].typeWords[0],
                      c.reactionKind == 0 ? kFirstType : kSecondType);
        }
    }
    // Both outcomes come up.
    bool seen[2] = {};
    // The first kind picks one of two reactions. If both are equally likely, the chance that 32
    // bolts miss one of them is 2 in 2^32, about one in two billion.
    for (int32_t i = 0; i < 32; ++i) {
        Fresh(c);
        c.hitSwitch = 1;
        BoltShot bolt = {kBoltKinds[0], nullptr};
        BoltHit_React(&c, &bolt);
        seen[c.reactionKind & 1] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(DrinkEffectsTest, ProtectedAndImmuneCharactersIgnoreBolts) {
    const struct {
        uint32_t charFlags, recordFlags;
    } cases[] = {{kCharFlagProtected, 0}, {0, kCharRecordBoltImmune}};
    for (const auto& k : cases) {
        Fresh(c);
        c.hitSwitch = 1;
        // The protection can sit on the character or on its type's record; each row sets one and
        // clears the other.
        c.charFlags = k.charFlags;
        data.flagWords[1] = k.recordFlags;
        // The third kind would hide the character at once, so a bolt that got through shows in
        // both checks.
        BoltShot bolt = {kBoltKinds[2], &caster};
        BoltHit_React(&c, &bolt);
        EXPECT_EQ(c.reactionKind, kReactionNone);
        EXPECT_FALSE(c.actionFlags & kCharActionHidden);
    }
    BoltHit_React(&c, nullptr);
    BoltHit_React(nullptr, nullptr);
}

TEST_F(DrinkEffectsTest, FloatStateTimerClimbsThenPlaysItsEffect) {
    StateTimer_DebugText(&c);
    StateTimer_Update(&c);
    EXPECT_EQ(CharChange_Record.texts, 0);
    EXPECT_EQ(Effects(), 0);

    c.ctx.contextId = kFloat;
    c.stateLength = 0.25f;
    StateTimer_DebugText(&c);
    EXPECT_STREQ(CharChange_Record.text, "0.25");
    EXPECT_EQ(CharChange_Record.textColour, 255);
    EXPECT_EQ(CharChange_Record.textSize, 135);
    EXPECT_FLOAT_EQ(CharChange_Record.textAt.y, 2.0f);
    for (int32_t frame = 1; frame <= 2; ++frame) {
        StateTimer_Update(&c);
        EXPECT_EQ(Effects(), 0) << frame;
    }
    // The counter goes 0.1, 0.2 and then 0.3, which is held at the length of 0.25. Reaching the
    // length does not end the state here, so the update after this one plays the effect again.
    StateTimer_Update(&c);
    EXPECT_FLOAT_EQ(c.floatCounter, 0.25f);
    EXPECT_EQ(Fired(), "1/39");
    StateTimer_Update(&c);
    EXPECT_EQ(Fired(), "2/39");
}

TEST_F(DrinkEffectsTest, AbilitySlotOfTheCurrentAnimByte) {
    // The first number is the slot that comes back, the second the anim byte it answers to, so
    // mode 33 gives 2 although the entry sits at index 0. Mode 0 matches the anim byte of the free
    // entries, and they must not answer.
    data.spells[0] = CharSpellSlot{2, 33, 0};
    data.spells[2] = CharSpellSlot{1, 35, 1};
    const struct {
        uint8_t mode;
        int32_t slot;
    } cases[] = {{33, 2}, {35, 1}, {36, -1}, {0, -1}};  // the free slot never answers
    for (const auto& k : cases) {
        c.stateMode = k.mode;
        EXPECT_EQ(AbilitySlot_ForAnim(&c), k.slot) << int32_t(k.mode);
    }
    c.type = nullptr;
    EXPECT_EQ(AbilitySlot_ForAnim(&c), -1);
    EXPECT_EQ(AbilitySlot_ForAnim(nullptr), -1);
}

TEST_F(DrinkEffectsTest, VariantOneRulesInstallTheBoltHandlers) {
    GameRulesResetForTests();
    GameRules_InstallVariant2();
    EXPECT_EQ(GameRule_BoltReaction, nullptr);
    EXPECT_EQ(BoltHook_Hit, nullptr);
    GameRules_InstallVariant1();
    EXPECT_EQ(GameRule_BoltReaction, &BoltHit_ApplyReaction);
    EXPECT_EQ(BoltHook_Hit, &BoltHit_React);
    // ResetAll does not call this, so without it the handlers would stay installed for the tests
    // that follow.
    GameRulesResetForTests();
    EXPECT_EQ(BoltHook_Hit, nullptr);
}

TEST_F(DrinkEffectsTest, VariantTwoLeavesEverythingAlone) {
    MixRecipe* r = Recipe("Frog");
    // Recipe ran in variant 1 and gave the recipe its kind and start, so both are taken off by
    // hand before the variant changes.
    r->effectKind = -1;
    r->start = nullptr;
    GameVariant = kGameVariantTavi2;
    MixEffect_AssignKind(r);
    EXPECT_EQ(r->effectKind, -1);
    EXPECT_EQ(r->start, nullptr);

    mixture = Mixture{r, 1.0f};
    // The character is set so that variant 1 would act: it is being hit, its float time is already
    // up, its reaction timer is below 0 and a taken slot matches mode 0. Values that stay
    // unchanged then show that the variant held the rules back.
    c.hitSwitch = 1;
    c.ctx.contextId = kFloat;
    c.stateLength = 0.0f;
    c.changeFlags = 0x20;
    c.reactionKind = 3;
    c.reactionTimer = -1.0f;
    c.actionFlags = kCharActionHidden;
    data.spells[0] = CharSpellSlot{0, 0, 0};
    // Clears what the set-up recorded, so the zero counts at the end cover only the calls from
    // here on.
    QoSeamsResetForTests();
    EmitterCallsResetForTests();
    MixEffect_StartTimed(&c, &mixture);
    MixEffect_StartChange(&c, &mixture);
    MixEffect_StartHidden(&c, &mixture);
    MixEffect_StartChoice(&c, &mixture);
    MixEffect_EndChoice(&c, &mixture);
    MixEffect_Revert(&c);
    // Set by hand because no start stored it in this variant, and taken off again after the one
    // call that needs it.
    c.effectSource = &mixture;
    MixEffect_Update(&c);
    c.effectSource = nullptr;
    ReactionTimer_Update(&c);
    BoltShot bolt = {kBoltKinds[2], &caster};
    BoltHit_React(&c, &bolt);
    for (int32_t reaction : {0, 3, 4, 33, 36})
        BoltHit_ApplyReaction(&c, &caster, reaction, 1.0f);
    StateTimer_DebugText(&c);
    StateTimer_Update(&c);
    EXPECT_EQ(AbilitySlot_ForAnim(&c), -1);
    EXPECT_EQ(QoSeamCallCount(), 0);
    EXPECT_EQ(c.effectTime, 0.0f);
    EXPECT_EQ(c.changeFlags, 0x20);
    EXPECT_EQ(c.reactionKind, 3);
    EXPECT_EQ(c.reactionTimer, -1.0f);
    EXPECT_EQ(c.actionFlags, kCharActionHidden);
    EXPECT_EQ(c.ctx.contextId, kFloat);
    EXPECT_EQ(c.floatCounter, 0.0f);
    EXPECT_FALSE(ApiMenu_IsOpen());
    EXPECT_EQ(Effects(), 0);
}

}  // namespace drink_effects_test
