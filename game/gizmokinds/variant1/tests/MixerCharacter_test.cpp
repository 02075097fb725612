// The character side of the mixers, run through the character control's
// hook: the reach measured on the ring, drinking (its time, the effect, the
// shrink), starting a deposit and handing the drop to the item state, the
// end of a deposit with nothing left to drop, and the pull onto the ring.
#include "game/gizmokinds/variant1/Mixer.h"

#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/CharGizmoHookSeams.h"
#include "game/gizmokinds/variant1/PotionTable.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/WareDeeds.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The tests move one character through the mixer states a frame at a time and check the state,
// target and mixer fields after each frame. Add places mixers that share the fixture's recipe,
// Carry loads the character, and Step feeds the pad and calls the hook. An offer becomes the
// target only when its frame ends, so a test needs one Step to be offered a mixer and another with
// a press to act on it. Nothing here advances animations, so PlayAnim must be called before the
// Step that is to see one running.
constexpr float kMixerCharTestDt = 0.05f;

int32_t MixerCharTest_noId(const char*) { return -1; }

int32_t g_mixerCharDrinks = 0;
GameObject* g_mixerCharDrinker = nullptr;
// The recipe's start callback. It counts calls as well as keeping the drinker, so a test can tell
// an effect applied once from one applied on several frames; SetUp clears both.
void MixerCharTest_apply(GameObject* c, Mixture*) {
    ++g_mixerCharDrinks;
    g_mixerCharDrinker = c;
}

class MixerCharacterTest : public CharAnimFixture {
protected:
    MixerCharacterTest() : CharAnimFixture("mixer character tests", MixerCharTest_noId) {}

    void SetUp() override {
        // A fatal assertion only leaves the function it stands in, so without this wrapper SetUp
        // would go on after the base fixture had failed.
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        // Both entries must be in the definition before BuildAnimTable turns it into the table the
        // states look their animations up in.
        AddEntry(kMixerDepositAnim, 15);
        AddEntry(kMixerDrinkAnim, 30);
        fixture->def.BuildAnimTable();
        MakeGlobalTable();
        CharContextIdsResetForTests();
        CharContextIds_SetAll();
        GizmoTypes_ResetForTests();
        GizmoMixerResetForTests();
        PotionTableResetForTests();
        // Static, so the list stays valid after SetUp returns whatever the registry keeps of it.
        static const GizmoTypeEntry kList[] = {{GizmoMixer_Describe, "Potion"}, {nullptr, nullptr}};
        registryArena.assign(16 * 1024, 0);
        // Rounds up to 16 bytes: an address ending in 8 moves on by 8. At most 15 bytes are lost,
        // so the 15 KB handed out still fit in the 16 KB buffer.
        uintptr_t r = (reinterpret_cast<uintptr_t>(registryArena.data()) + 15) & ~uintptr_t(15);
        uintptr_t rEnd = r + 15 * 1024;
        ASSERT_NE(GizmoTypes_Register(&r, &rEnd, kList, 0), nullptr);
        levelArena.assign(32 * 1024 + 16, 0);
        world.arenaCursor = (reinterpret_cast<uintptr_t>(levelArena.data()) + 15) & ~uintptr_t(15);
        world.arenaEnd = world.arenaCursor + 32 * 1024;
        world.level = &level;
        // The kind has to be registered by now, because the manager fetched below comes from the
        // set built here.
        world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
        ASSERT_NE(world.gizmos, nullptr);
        manager = GizmoMixer_GetManager(&world);
        ASSERT_NE(manager, nullptr);
        // Step's hook is passed the character alone, so the world and the frame time reach it as
        // globals.
        WorldInfo_Current = &world;
        GameFrameTime = kMixerCharTestDt;
        g_mixerCharDrinks = 0;
        g_mixerCharDrinker = nullptr;
        recipe = MixRecipe{};
        recipe.ingredientCount = 1;
        // Two are wanted so that a single deposit leaves the recipe unfinished and the mixer idle.
        recipe.ingredients[0].count = 2;
        recipe.start = MixerCharTest_apply;
        ingredient = GizItemType{};
        ingredient.flags = kMixerIngredientCap;
        ingredient.typeIndex = 3;
        ingredient.holdLocator.scale = 1.0f;
        ingredient.holdLocator.locator = 0;
        for (int16_t& s : ingredient.sounds)
            s = -1;
        data = CharTypeData{};
        type = CharTypeInfo{};
        type.gameData = &data;
        // The character is rebuilt here and points into the fixture (type, model, pad).
        // Char_ResetCarry has to follow this assignment, which would otherwise overwrite what it
        // set.
        ch = GameObject{};
        ch.charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
        ch.ctx.contextId = -1;
        ch.type = &type;
        ch.typeIndex = 0;
        ch.model = &model;
        ch.radius = 0.1f;
        ch.onGround = 1;
        ch.anim.currentAnim = -1;
        ch.interactionKind = kGlowNone;
        ch.interactFrameKind = kGlowNone;
        ch.itemAnim = -1;
        ch.playerIndex = -1;
        ch.scaleFactor = 1.0f;
        ch.input = &pad;
        Char_ResetCarry(&ch);
    }
    void TearDown() override {
        // The carry records point at the items, so they are emptied before the items are deleted.
        Char_ResetCarry(&ch);
        for (GizItem* i : items)
            delete i;
        Gizmos_DestroySet(world.gizmos);
        world.gizmos = nullptr;
        GizmoTypes_ResetForTests();
        GizmoMixerResetForTests();
        PotionTableResetForTests();
        GlowTargetsResetForTests();
        WareDeedsResetForTests();
        CharContextIdsResetForTests();
        CharContextsResetForTests();
        CharAnimFixture::TearDown();
    }
    // A mixer at the point, or null when the manager gives none. The slot's type index is written
    // by hand, since the recipe's ingredient has no name to look up; it must equal the carried
    // item's index (3) for a deposit to match.
    GizmoMixer* Add(QoVec at = {}) {
        auto* m = GizmoMixer_From(manager->AddGizmo(&world, &at, 0, 0));
        if (m) {
            m->Init(&world);
            m->mix.recipe = &recipe;
            m->slots[0].typeIndex = ingredient.typeIndex;
        }
        return m;
    }
    // The character carries n ingredients, stowed.
    void Carry(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            auto* item = new GizItem();
            item->type = &ingredient;
            item->flagsB = kGizItemAvailable;
            // The vector owns the item from here on, before the assertion that may leave the
            // function, so a failed pick-up still gets deleted in TearDown.
            items.push_back(item);
            ASSERT_NE(Char_PickUpItem(&ch, item, 0, 0, 0, 0.0f, 1), nullptr);
        }
        ch.capabilityMask |= kMixerIngredientCap;
    }
    // One frame of the character's mixer step, through the character
    // control's hook; the frame's offer becomes the shown target at its end.
    void Step(uint32_t pressed = 0) {
        // Assigned afresh on each call, so a press lasts exactly one frame.
        pad.pressed = pressed;
        Mixers_CharacterHook(&ch);
        Character_EndInteractFrame(&ch);
    }
    // Starts the state's animation as the anim player would.
    void PlayAnim() { ch.anim.startAnim = ch.anim.currentAnim = ch.ctx.ctxAnim; }
    bool In(int32_t id) const { return ch.ctx.contextId == id; }

    WorldInfo world{};
    LevelData level{};
    GizmoMixerManager* manager = nullptr;
    std::vector<uint8_t> registryArena, levelArena;
    MixRecipe recipe;
    GizItemType ingredient{};
    std::vector<GizItem*> items;
    CharTypeData data{};
    CharTypeInfo type{};
    PadInput pad{};
    GameObject ch{};
};

TEST_F(MixerCharacterTest, ReachIsMeasuredOnTheRing) {
    // Squares are compared: the distance squared less the ring radius squared (0.0634) must stay
    // below 0.1225, which is 0.35 squared, for a character radius of 0.1.
    const struct {
        float distance, radius;
        bool within;
    } cases[] = {
        {kMixerRingRadius, 0.0f, true},  // on the ring: any radius
        {0.4f, 0.1f, true},              // |0.16 - 0.0634| = 0.0966 < 0.1225
        {0.5f, 0.1f, false},             // 0.1866
        {0.0f, 0.1f, true},              // 0.0634: under the cauldron
    };
    GizmoMixer* m = Add();
    // A mixed mixer can be offered to a character that carries nothing, which leaves the distance
    // as the one thing that varies.
    m->state = kMixerMixed;
    for (const auto& c : cases) {
        // Clears what the previous case left; a stale flag or target would pass for an offer in a
        // case that is out of reach.
        ch.itemFlagWord = 0;
        ch.interaction = nullptr;
        ch.interactionKind = kGlowNone;
        ch.radius = c.radius;
        ch.pos = {c.distance, 0.0f, 0.0f};
        Step();
        EXPECT_EQ((ch.itemFlagWord & 0x1000000) != 0, c.within) << c.distance;
        EXPECT_EQ(Char_GetTargetGizmo(&ch) == m, c.within) << c.distance;
    }
    // No manager (a level without mixers): nothing.
    Char_UpdateMixer(nullptr, &ch);
}

TEST_F(MixerCharacterTest, DrinkingTakesThreeAndAHalfSecondsAndAppliesTheEffectOnce) {
    GizmoMixer* m = Add({0.0f, 0.0f, 1.0f});
    m->state = kMixerMixed;
    ch.pos = {0.0f, 0.0f, 1.0f - kMixerRingRadius};
    // A quarter turn away from the cauldron, so the heading of 0 checked below can only come from
    // the turn at the start of the drink.
    ch.heading = 0x4000;
    Step();
    ASSERT_EQ(Char_GetTargetGizmo(&ch), m);
    EXPECT_FALSE(In(CharContextId_MixerDrink)) << "only on a press";
    Step(kPadInputCarry);
    ASSERT_TRUE(In(CharContextId_MixerDrink));
    EXPECT_EQ(ch.heading, 0) << "turned to the cauldron (+z)";
    EXPECT_EQ(ch.ctx.ctxObject, m);
    PlayAnim();
    int32_t frames = 0;
    // The bound of 200 frames (10 s) ends the loop if the state never does.
    for (; frames < 200 && In(CharContextId_MixerDrink); ++frames) {
        Step();
        // The Step that ends the drink is counted in frames but skips these checks, since the
        // mixer need not be in use any more.
        if (In(CharContextId_MixerDrink)) {
            EXPECT_TRUE(m->mixFlags & kMixerInUse);
            PlayAnim();
        }
    }
    // 3.5 s at 0.05 s a frame is 70 frames; one frame either way is accepted.
    EXPECT_NEAR(frames * kMixerCharTestDt, 3.5f, kMixerCharTestDt + 1e-4f);
    EXPECT_EQ(g_mixerCharDrinks, 1);
    EXPECT_EQ(g_mixerCharDrinker, &ch);
    EXPECT_FLOAT_EQ(ch.scaleFactor, 1.0f) << "no shrink without shared special 64";
}

TEST_F(MixerCharacterTest, WithSharedSpecial64ADrinkerShrinksTowardTwoThirds) {
    // 65 entries make index 64 the last valid one.
    std::vector<WorldSpecial> specials(65);
    specials[64].present = 1;
    world.specials = specials.data();
    world.specialCount = 65;
    GizmoMixer* m = Add();
    m->state = kMixerMixed;
    ch.pos = {kMixerRingRadius, 0.0f, 0.0f};
    Step();
    Step(kPadInputCarry);
    ASSERT_TRUE(In(CharContextId_MixerDrink));
    PlayAnim();
    Step();
    // The scale falls by 5 a second: 1 - 5 * 0.05 = 0.75 after the first frame.
    EXPECT_NEAR(ch.scaleFactor, 1.0f - 5.0f * kMixerCharTestDt, 1e-5f);
    // One more frame at that rate would give 0.5, so the remaining frames show that the scale
    // stops at its floor and stays there.
    for (int32_t i = 0; i < 10; ++i) {
        PlayAnim();
        Step();
    }
    EXPECT_FLOAT_EQ(ch.scaleFactor, 0.66f);
    // The vector dies with this function, before TearDown destroys the set, so the world must not
    // keep pointing at it.
    world.specials = nullptr;
    world.specialCount = 0;
}

TEST_F(MixerCharacterTest, APressWithAnIngredientStartsTheDropIntoTheCauldron) {
    GizmoMixer* m = Add({1.0f, 0.0f, 0.0f});
    Carry(2);
    ch.pos = {1.0f - kMixerRingRadius, 0.0f, 0.0f};
    // Without an ingredient capability the unmixed mixer is not offered.
    ch.capabilityMask = 0;
    Step();
    EXPECT_EQ(Char_GetTargetGizmo(&ch), nullptr);
    ch.capabilityMask = kMixerIngredientCap;
    Step();
    Step(kPadInputCarry);
    ASSERT_TRUE(In(CharContextId_MixerDeposit));
    EXPECT_EQ(ch.ctx.ctxObject, m);
    PlayAnim();
    Step();
    // The item state's drop (phase 9) with the ingredient and the mixer.
    ASSERT_TRUE(Char_InItemState(&ch));
    EXPECT_EQ(ch.itemKind, kMixerDropPhase);
    EXPECT_EQ(ch.itemSecondTarget, m);
    // The drop aims at the mixer's own x, not at the character's place on the ring.
    EXPECT_FLOAT_EQ(ch.itemPoint.x, 1.0f);
    ASSERT_NE(ch.itemTarget, nullptr);
    EXPECT_EQ(static_cast<CarriedItem*>(ch.itemTarget)->item->type, &ingredient);
    EXPECT_GT(ch.itemTimer, 0.0f);
    EXPECT_TRUE(m->mixFlags & kMixerInUse);
    // The drop's end puts it in.
    GizmoMixer_EndDrop(&ch, m, static_cast<CarriedItem*>(ch.itemTarget)->item);
    // One of the two wanted, so the slot counts it and the mixer is still unmixed.
    EXPECT_EQ(m->slots[0].deposited, 1);
    EXPECT_EQ(m->state, kMixerIdle);
}

TEST_F(MixerCharacterTest, ADepositWithNothingLeftToDropEnds) {
    GizmoMixer* m = Add();
    Carry(1);
    ch.pos = {kMixerRingRadius, 0.0f, 0.0f};
    Step();
    Step(kPadInputCarry);
    ASSERT_TRUE(In(CharContextId_MixerDeposit));
    // Only the carry is emptied; the item itself still belongs to the items vector.
    Char_ResetCarry(&ch);  // the ingredient is gone meanwhile
    PlayAnim();
    Step();
    EXPECT_FALSE(In(CharContextId_MixerDeposit));
    EXPECT_FALSE(Char_InItemState(&ch));
    EXPECT_EQ(m->slots[0].deposited, 0);
}

TEST_F(MixerCharacterTest, AModelWithoutTheDrinkIsOfferedTheDepositAtAMixedMixer) {
    GizmoMixer* m = Add();
    m->state = kMixerMixed;
    Carry(1);
    ch.pos = {kMixerRingRadius, 0.0f, 0.0f};
    // Without a model there is no drink animation to play, so the press falls through to the
    // deposit although the mixer is mixed.
    ch.model = nullptr;
    Step();
    Step(kPadInputCarry);
    EXPECT_TRUE(In(CharContextId_MixerDeposit));
    EXPECT_EQ(g_mixerCharDrinks, 0);
}

TEST_F(MixerCharacterTest, TheStatesDrawTheCharacterOntoTheRing) {
    GizmoMixer* m = Add({0.0f, 0.0f, 0.0f});
    for (int32_t id :
         {CharContextId_MixerDeposit, CharContextId_MixerMix, CharContextId_MixerDrink}) {
        EXPECT_EQ(CharContext_Row(id)->handler, &MixerState_Control) << id;
        ch.ctx.ctxObject = m;
        // One unit from the centre, outside the ring. The control asks for the offset to the
        // nearest ring point, so z is the ring radius less 1: negative, toward the mixer.
        ch.pos = {0.0f, 0.0f, 1.0f};
        EXPECT_EQ(MixerState_Control(&ch, 0, nullptr, 0.0f, nullptr), 1);
        EXPECT_NEAR(ch.wantedVel.x, 0.0f, 1e-6f);
        EXPECT_NEAR(ch.wantedVel.z, kMixerRingRadius - 1.0f, 1e-5f);
    }
}

}  // namespace
