// The power and projectile actions over a small level: magic objects,
// blow-ups and a painting in a gizmo set, a special to throw, characters
// with opponents and players.
#include "game/aiactions/MagicActions.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/ai/LinkKinds.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharCreate.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/CharShoot.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizmoMagic.h"
#include "game/gizmokinds/magic/MagicPush.h"
#include "game/gizmokinds/scenes/GizmoPainting.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/interactions/TakeOver.h"
#include "game/maths/gamemaths.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// A small level of three gizmo kinds, a list of specials and characters 0 to 3, each with its own
// pad. The tests drive the actions through character 0 and then read the request, target and state
// fields the actions leave on it.
class MagicActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        // The kind indices and the player count are globals that other tests share, so they are
        // saved before the set is built and put back in TearDown.
        savedKinds[0] = GizKind_Magic;
        savedKinds[1] = Gizmo_LinkedKindIndex[2];
        savedKinds[2] = GizKind_Painting;
        savedPlayers = Players_Count;
        gizmos = std::make_unique<GizTestSet>(
            std::initializer_list<GizTestKind>{
                {"GizMagic", "mag_"}, {"Blowup", "blo_"}, {"GizPainting", "pnt_"}},
            &world);
        // The indices follow the order of the table above: 0 magic, 1 blow-ups, 2 paintings.
        // Magic() and Blow() pass the same numbers to Add, so a new order of the table has to be
        // carried through in all of these places.
        GizKind_Magic = 0;
        Gizmo_LinkedKindIndex[2] = 1;
        GizKind_Painting = 2;
        world.specialList = &specials;
        WorldInfo_Current = &world;
        // Character i stands at x = i. Character 1 is therefore the nearest to character 0, and
        // every other one of the four lies towards +x; the tests on distance and direction rely on
        // this.
        for (int32_t i = 0; i < 4; ++i) {
            GameObject* c = Char(i, 0, {float(i), 0.0f, 0.0f});
            c->self = c;
            c->input = &pads[i];
        }
        own = &chars[0];
    }
    void TearDown() override {
        // The current level is a member of this fixture, so the global pointer must not outlive
        // the test.
        WorldInfo_Current = nullptr;
        gizmos.reset();
        GizKind_Magic = savedKinds[0];
        Gizmo_LinkedKindIndex[2] = savedKinds[1];
        GizKind_Painting = savedKinds[2];
        Players_Count = savedPlayers;
        // The take-over test raises this flag, so it is lowered here for the tests that follow.
        TakeOverBlockFlag = 0;
        AIActionKit::TearDown();
    }

    // One call with words made at run time.
    int32_t CallWords(const char* action, std::vector<std::string> words, GameObject* c,
                      int32_t first = 1) {
        // The pointers lead into the strings of the by-value copy, so the words are writable and
        // last for the whole call. The null added at the end is not part of the count passed to
        // the action.
        std::vector<char*> pointers;
        for (std::string& w : words)
            pointers.push_back(w.data());
        pointers.push_back(nullptr);
        const AIScriptActionDef* row = AIScript_FindAction(action);
        return row->fn(&sys, Instance(c), c ? &c->ai : nullptr, pointers.data(),
                       int32_t(words.size()), first, kDt);
    }
    // Every character out of its state, as none had entered one.
    void Unstate() {
        // A take-over leaves the taker in its get-in state with its target set. Without this
        // reset, the next case of a table could pass or fail on what the case before it left.
        for (int32_t i = 0; i < kChars; ++i) {
            chars[i].ctx.contextId = -1;
            chars[i].ctx.ctxTarget = nullptr;
        }
    }
    GizmoMagic* Magic(const char* name, bool visible = true) {
        auto* m = static_cast<GizmoMagic*>(gizmos->Add(0, name, new GizmoMagic()));
        if (!visible)
            m->flags &= uint16_t(~kGizmoVisible);
        return m;
    }
    BlowUp* Blow(const char* name) {
        return static_cast<BlowUp*>(gizmos->Add(1, name, new BlowUp()));
    }

    WorldInfo world{};
    ZuboSpecialList specials;
    std::unique_ptr<GizTestSet> gizmos;
    PadInput pads[4] = {};
    GameObject* own = nullptr;
    int32_t savedKinds[3] = {};
    int32_t savedPlayers = 0;
};

// ---- "UseMagic" ----

TEST_F(MagicActionsTest, UseMagicChoosesOnlyVisibleObjectsNotDestroyedAmongTheFirstSixteenNames) {
    // Each object fails for one reason only: the first is not visible, the second carries the run
    // flag that bars it, and the third is fit for use but is named too late in the list.
    Magic("hidden", false);
    Magic("gone")->runFlags |= kUseMagicNotChosen;
    Magic("late");
    std::vector<std::string> many;
    // Names that match nothing still use up the places, so these fill all of them and "late"
    // becomes the first name beyond the limit.
    for (int32_t i = 0; i < kUseMagicNames; ++i)
        many.push_back("nobody" + std::to_string(i));
    many.push_back("late");
    const std::vector<std::string> cases[] = {{"hidden", "name=gone"}, many};
    for (const std::vector<std::string>& words : cases) {
        EXPECT_EQ(CallWords("UseMagic", words, own), 1) << words.back() << ": finished at once";
        EXPECT_EQ(own->magicRequest, 0u) << words.back();
        EXPECT_EQ(own->magicTarget, nullptr) << words.back();
    }
    // The list keeps its length, but "late" now takes the first place and the last unknown name
    // falls outside the limit. This shows that the position alone kept the object from being
    // chosen.
    many.pop_back();
    many.insert(many.begin(), "late");
    EXPECT_EQ(CallWords("UseMagic", many, own), 1) << "the same name first is chosen";
    EXPECT_NE(own->magicTarget, nullptr);
}

TEST_F(MagicActionsTest, UseMagicPicksItsCandidateByTheSixteenBitRandomNumber) {
    GizmoMagic* a = Magic("a");
    GizmoMagic* b = Magic("b");
    for (int32_t seed : {1, 2, 3, 40000, 65000}) {
        // The first seeding lets the test read the number the action is going to draw; the second
        // rewinds the generator so that the action draws that same number.
        Seed(seed);
        const int32_t r = Rand16();
        Seed(seed);
        a->fileFlags |= kMagicFileReturns;  // never usable: the line keeps pressing
        b->fileFlags |= kMagicFileReturns;
        // The unknown name is no candidate, so the choice is between two objects and not three.
        EXPECT_EQ(Call("UseMagic", {"a", "hidden_name", "name=b"}, own), 0);
        // The divisor is 65535 / 2 + 1 = 32768: a draw of 20000 gives index 0, object a, and 40000
        // gives index 1, object b. Without the + 1 a draw of 65535 would give 65535 / 32767 = 2,
        // past the last candidate.
        EXPECT_EQ(own->magicTarget, r / (65535 / 2 + 1) == 0 ? a : b) << "seed " << seed;
        EXPECT_TRUE(own->magicRequest & kMagicRequestUse);
        // The face target is the address of the object's own position, not of a copy.
        EXPECT_EQ(own->ai.faceTarget, &static_cast<GizmoMagic*>(own->magicTarget)->position);
    }
}

TEST_F(MagicActionsTest, UseMagicPressesUntilTheObjectCanBeUsedAndWaitsWhileItIsInactive) {
    GizmoMagic* m = Magic("rock");
    // With this flag the object stays unusable even once it is active, which separates the two
    // kinds of waiting: inactive gives no press, active but unusable gives a press and still
    // returns 0.
    m->fileFlags |= kMagicFileReturns;
    m->flags &= uint16_t(~kGizmoActive);
    EXPECT_EQ(Call("UseMagic", {"rock"}, own), 0) << "inactive: it waits";
    EXPECT_EQ(own->magicRequest, 0u);
    m->flags |= kGizmoActive;
    EXPECT_EQ(Call("UseMagic", {"rock"}, own, 0), 0);
    EXPECT_EQ(own->magicTarget, m);
    m->fileFlags &= ~kMagicFileReturns;
    EXPECT_EQ(Call("UseMagic", {"rock"}, own, 0), 1) << "usable now";
}

TEST_F(MagicActionsTest, UseMagicTriggeredByHitMarksTheObjectFirstAndPressesFromTheSecondCall) {
    GizmoMagic* m = Magic("bell");
    EXPECT_EQ(Call("UseMagic", {"triggered_by_hit", "bell"}, own), 0);
    EXPECT_TRUE(m->runFlags & kUseMagicTriggered);
    EXPECT_EQ(own->magicRequest, 0u) << "not on the first call";
    // The second call presses and finishes at once, because the object can already be used.
    EXPECT_EQ(Call("UseMagic", {"triggered_by_hit", "bell"}, own, 0), 1);
    EXPECT_TRUE(own->magicRequest & kMagicRequestUse);
    EXPECT_EQ(own->magicTarget, m);
}

TEST_F(MagicActionsTest, UseMagicThrowableKeepsTheInputOnlyWithANearestOpponent) {
    GizmoMagic* m = Magic("crate");
    // The action returns 1 with and without an opponent, so the difference shows only in the
    // request and the target left on the character.
    EXPECT_EQ(Call("UseMagic", {"throwable", "crate"}, own), 1);
    EXPECT_EQ(own->magicRequest & kMagicRequestUse, 0u) << "no opponent: cleared";
    EXPECT_EQ(own->magicTarget, nullptr);
    own->ai.nearestOpponent = &chars[1].ai;
    EXPECT_EQ(Call("UseMagic", {"throwable", "crate"}, own), 1);
    EXPECT_TRUE(own->magicRequest & kMagicRequestUse) << "left set for the throw";
    EXPECT_EQ(own->magicTarget, m);
}

// ---- "MagicPush" ----

TEST_F(MagicActionsTest, MagicPushWithAnEmptyPartyKeepsNoTargetAndPressesEveryUpdate) {
    // A target left from before, so that the null expected below proves that the action clears it.
    own->pushTarget = &chars[2];
    for (int32_t n = 0; n < 5; ++n) {
        // Both inputs are cleared before every update, so a bit found afterwards was set by that
        // update and not by an earlier one.
        own->magicRequest = 0;
        pads[0].pressed = 0;
        EXPECT_EQ(Call("MagicPush", {"target=nearestparty"}, own, n == 0 ? 1 : 0), 0);
        EXPECT_TRUE(own->magicRequest & kMagicRequestPush) << n;
        EXPECT_TRUE(pads[0].pressed & kPadInputCarry) << n;
        EXPECT_EQ(own->pushTarget, nullptr) << n;
    }
}

TEST_F(MagicActionsTest, MagicPushTargetsFinishAtOnceWhenNoCharacterIsFound) {
    // Unlike "nearestparty", which goes on pressing without a target, an opponent or a named
    // character that cannot be found ends the action on its first call.
    EXPECT_EQ(Call("MagicPush", {"target=opponent"}, own), 1);
    EXPECT_EQ(Call("MagicPush", {"target=Nobody"}, own), 1);
    EXPECT_EQ(own->magicRequest, 0u) << "nothing pressed";
}

TEST_F(MagicActionsTest, MagicPushPicksTheNearestPlayerAndSetsTheHighlightBit) {
    chars[0].charFlags |= kCharFlagPlayerControlled;  // itself never counts
    // Character 1 is nearer but has no player flag, so it is passed over; of the two that have it,
    // character 2 at distance 2 beats character 3 at distance 3.
    chars[3].charFlags |= kCharFlagPlayerControlled;
    chars[2].charFlags |= kCharFlagPlayerControlled;
    EXPECT_EQ(Call("MagicPush", {"target=nearestplayer", "forcepush_highlight_only"}, own), 0);
    EXPECT_EQ(own->pushTarget, &chars[2]);
    EXPECT_TRUE(own->powerFlags & kCharPowerHighlightOnly);
}

TEST_F(MagicActionsTest, MagicPushFinishesWhenThePushStateTakesAnotherVictim) {
    own->ai.opponent = &chars[1].ai;
    EXPECT_EQ(Call("MagicPush", {"target=opponent"}, own), 0);
    EXPECT_EQ(own->pushTarget, &chars[1]);
    EXPECT_FALSE(own->powerFlags & kCharPowerHighlightOnly);
    // The push state is set by hand, so the test decides which victim it holds at each call.
    own->ctx.contextId = int16_t(CharContextId_MagicPush);
    own->ctx.ctxTarget = &chars[1];
    // This call notes character 1 as the victim. The next finds the same one and goes on; when the
    // state then holds null, that counts as another victim and the action returns 1.
    EXPECT_EQ(Call("MagicPush", {"target=opponent"}, own, 0), 0) << "the victim is remembered";
    EXPECT_EQ(Call("MagicPush", {"target=opponent"}, own, 0), 0);
    own->ctx.ctxTarget = nullptr;
    EXPECT_EQ(Call("MagicPush", {"target=opponent"}, own, 0), 1);
}

// ---- "ThrowPart" ----

TEST_F(MagicActionsTest, ThrowPartThrowsTheSpecialAtTheOpponentOnly) {
    auto* rock = new ZuboSpecial();
    std::snprintf(rock->name, sizeof rock->name, "%s", "rock");
    specials.Link(rock);
    // Counts only live parts of the thrown type, so other parts in the pool do not disturb the
    // result.
    auto live = [] {
        int32_t n = 0;
        for (const FlyingPart& p : FlyingParts_Pool)
            n += (p.state & kFlyingPartLive) && p.flagsA == kThrowPartType ? 1 : 0;
        return n;
    };
    EXPECT_EQ(Call("ThrowPart", {"special=rock"}, own), 1);
    EXPECT_EQ(live(), 0) << "no target";
    // The opponent stands at x = 3 and the thrower at x = 0, hence the positive x velocity
    // expected below.
    own->ai.opponent = &chars[3].ai;
    EXPECT_EQ(Call("ThrowPart", {"special=nothing", "target=opponent"}, own), 1);
    EXPECT_EQ(live(), 0) << "no such special";
    EXPECT_EQ(Call("ThrowPart", {"special=rock", "target=opponent", "yOffset=1"}, own), 1);
    // This must stop the test on failure: with no live part the loop below would check nothing and
    // still pass.
    ASSERT_EQ(live(), 1);
    for (const FlyingPart& p : FlyingParts_Pool)
        if ((p.state & kFlyingPartLive) && p.flagsA == kThrowPartType) {
            EXPECT_EQ(p.owner, own);
            EXPECT_FLOAT_EQ(Parts_Position(&p).y, 1.0f) << "launched at the offset";
            EXPECT_GT(p.velocity.x, 0.0f) << "towards the opponent";
        }
}

// ---- "TakeOver" ----

TEST_F(MagicActionsTest, TakeOverChoosesTheTakerAndLeapsItOntoTheTarget) {
    // The permission belongs to the character type, here type 1, which is the type of the mount
    // that "target=Thief" finds.
    data[1].abilities = kTakeOverGameDataCanBeTaken;
    GameObject* mount = Char(5, 1, {0.0f, 0.0f, 1.0f});
    GameObject* buddy = Char(6, 3);
    Players_Count = 1;
    // The "player=" word counts from 1: "player=1" finds the player made here with number 0. With
    // one player in use, 0 and 2 are both out of range and fall back to the script's character.
    MakePlayer(&chars[3], 0);
    struct Case {
        const char* what;
        std::initializer_list<const char*> words;
        GameObject* taker;
    } cases[] = {
        {"the script's character", {"target=Thief"}, own},
        {"player number 0", {"player=0", "target=Thief"}, own},
        {"a number above the players in use", {"player=2", "target=Thief"}, own},
        {"player 1", {"player=1", "target=Thief"}, &chars[3]},
        {"a named taker", {"character=Buddy", "target=Thief"}, buddy},
        {"the opponent as target", {"Opponent"}, own},
    };
    own->ai.opponent = &mount->ai;
    for (const Case& c : cases) {
        Unstate();
        // Set to 1 before each case, so the test shows both that the take-over succeeds all the
        // same and that the action leaves the flag as it found it.
        TakeOverBlockFlag = 1;
        EXPECT_EQ(Call("TakeOver", c.words, own), 1) << c.what;
        EXPECT_EQ(TakeOverBlockFlag, 1) << c.what << ": the block flag is put back";
        EXPECT_EQ(c.taker->ctx.contextId, CharContextId_GetIn) << c.what;
        EXPECT_EQ(c.taker->ctx.ctxTarget, mount) << c.what;
    }
    EXPECT_EQ(Call("TakeOver", {"target=Thief"}, own, 0), 1) << "a later call only finishes";
}

TEST_F(MagicActionsTest, TakeOverRefusesBusyTakenForbiddenAndInactiveTargets) {
    data[1].abilities = kTakeOverGameDataCanBeTaken;
    GameObject* mount = Char(5, 1);
    struct Case {
        const char* what;
        uint32_t mountKind, takerKind, canBeTaken;
        int16_t state;
        bool ridden, active;
        // 0: the action waits and will try again. 1: it finishes without a take-over. -1 is no
        // return value but marks the case in which the take-over happens, where the action returns
        // 1 as well.
        int32_t result;
    } cases[] = {
        {"a busy state of its type", kTakeOverTypeBusyInStates, 0, 1, kTakeOverBusyStates[1], false,
         true, 0},
        {"the same state of another type", 0, 0, 1, kTakeOverBusyStates[1], false, true, -1},
        {"a target already ridden", 0, 0, 1, -1, true, true, 1},
        {"a type that cannot be taken", 0, 0, 0, -1, false, true, 1},
        {"a taker that may not take over", 0, kTakeOverTypeCannotTake, 1, -1, false, true, 1},
        {"an inactive target", 0, 0, 1, -1, false, false, 0},
    };
    for (const Case& c : cases) {
        Unstate();
        // Each case writes all of its inputs, including the zero ones, so nothing carries over
        // from the case before. The taker is of type 0 and the mount of type 1.
        types[1].kindFlags = c.mountKind;
        types[0].kindFlags = c.takerKind;
        data[1].abilities = c.canBeTaken ? kTakeOverGameDataCanBeTaken : 0;
        mount->ctx.contextId = c.state;
        mount->rider = c.ridden ? &chars[9] : nullptr;
        // Only the active bit varies. An inactive target makes the action wait, while a ridden or
        // forbidden one makes it finish.
        mount->charFlags = kCharFlagInUse | (c.active ? kCharFlagActive : 0u);
        const int32_t r = Call("TakeOver", {"target=Thief"}, own);
        if (c.result >= 0) {
            EXPECT_EQ(r, c.result) << c.what;
            EXPECT_NE(own->ctx.contextId, CharContextId_GetIn) << c.what;
        } else {
            EXPECT_EQ(r, 1) << c.what;
            EXPECT_EQ(own->ctx.contextId, CharContextId_GetIn) << c.what << ": taken";
        }
    }
}

TEST_F(MagicActionsTest, TakeOverReleaseWithoutATargetEndsTheTakersRide) {
    GameObject* mount = Char(5, 1);
    // The link runs both ways through the same field, rider pointing to mount and mount to rider,
    // so a release has to clear both ends.
    own->rider = mount;
    mount->rider = own;
    EXPECT_EQ(Call("TakeOver", {"release"}, own), 1);
    EXPECT_EQ(own->rider, nullptr);
    EXPECT_EQ(mount->rider, nullptr);
}

// ---- "CycleCharacter" ----

TEST_F(MagicActionsTest, CycleCharacterPressesEveryIntervalUntilTheCharacterHasTheAbility) {
    own->playerIndex = 0;
    AILinkKind_Clear();
    // The ability name stands for the mask 0x20; the action finishes once the character's
    // capability mask has that bit, which the loop below sets.
    AILinkKind_Register("Climb", "Climb", 0x20, nullptr, 0);
    int32_t presses = 0, calls = 0;
    // Each call is 0.1 s, so a press is due about every fifth call. The 45 calls before the
    // ability appears make 4.5 s, or nine intervals; the range of 7 to 9 leaves room for rounding
    // and for when the first press falls.
    for (; calls < 60; ++calls) {
        pads[0].pressed = 0;
        // The ability is given before the call of the same round, so that call already returns 1
        // and the count stops at exactly 45.
        if (calls == 45)
            own->capabilityMask = 0x20;
        const int32_t r =
            Call("CycleCharacter", {"time=0.5", "ability=Climb"}, own, calls == 0 ? 1 : 0, 0.1f);
        presses += (pads[0].pressed & kPadInputCycle) == kPadInputCycle ? 1 : 0;
        if (r)
            break;
    }
    EXPECT_EQ(calls, 45) << "finished once it had the ability";
    EXPECT_GE(presses, 7);
    EXPECT_LE(presses, 9) << "about every half second";
    pads[0].pressed = 0;
    EXPECT_EQ(Call("CycleCharacter", {"time=0.5", "ability=Climb"}, own), 1)
        << "it has the ability: at once";
    EXPECT_EQ(pads[0].pressed, 0u);
    AILinkKind_Clear();
}

TEST_F(MagicActionsTest, CycleCharacterWithoutAnAbilityRunsOnceAndNeedsTheFlagAndAPlayer) {
    struct Case {
        const char* what;
        std::initializer_list<const char*> words;
        int8_t player;
        int32_t allowed;
        bool pressed;
    } cases[] = {
        {"a single switch", {"SingleSwitch"}, 0, 1, true},
        {"no switch", {"time=0"}, 0, 1, false},
        {"a minimum speed above the run speed", {"min_speed=5", "time=0"}, 0, 1, true},
        {"a minimum speed it runs at", {"min_speed=1", "time=0"}, 0, 1, false},
        {"cycling not allowed", {"SingleSwitch"}, 0, 0, false},
        {"no player", {"SingleSwitch"}, -1, 1, false},
    };
    // The run speed of 2 lies between the two minimum speeds: 5 is above it and brings a switch, 1
    // is below it and brings none. Both lines also say "time=0", which by itself presses nothing,
    // as the second case shows.
    data[0].runSpeed = 2.0f;
    for (const Case& c : cases) {
        own->playerIndex = c.player;
        Players_CycleAllowed = c.allowed;
        pads[0].pressed = 0;
        EXPECT_EQ(Call("CycleCharacter", c.words, own), 1) << c.what;
        EXPECT_EQ((pads[0].pressed & kPadInputCycle) == kPadInputCycle, c.pressed) << c.what;
    }
}

// ---- "SetAmmo", "TriggerBlowUp", "PaintingShootBolt" ----

TEST_F(MagicActionsTest, SetAmmoStoresMinusOneWithoutAKnownNameAndTheChoiceFollowsIt) {
    // Starts at a value other than -1, so the check shows that an unknown colour is written as -1
    // and does not leave the old choice in place.
    own->scriptBoltType = 3;
    EXPECT_EQ(Call("SetAmmo", {"colour=red"}, own), 1);
    EXPECT_EQ(own->scriptBoltType, -1);
    data[0].boltType = 2;
    EXPECT_EQ(Character_GetBoltType(own), 2) << "-1 leaves its own";
    own->scriptBoltType = 5;
    EXPECT_EQ(Character_GetBoltType(own), 5);
    // The script's choice of 5 is still stored, but a character under a player's control ignores
    // it and uses the 2 of its type data.
    own->charFlags |= kCharFlagPlayerControlled;
    EXPECT_EQ(Character_GetBoltType(own), 2) << "a player's is its own";
}

TEST_F(MagicActionsTest, TriggerBlowUpCountsOneHitAndLeavesABlownUpObject) {
    BlowUp* wall = Blow("wall");
    wall->hitsLeft = 3;
    // The second name finds nothing and does not undo the first, so the wall still takes its hit:
    // 3 becomes 2.
    EXPECT_EQ(Call("TriggerBlowUp", {"name=wall", "name=missing"}, own), 1);
    EXPECT_EQ(wall->hitsLeft, 2) << "the last found wins: one hit";
    BlowUp* done = Blow("done");
    done->hitsLeft = 2;
    done->state |= kBlowUpStateBlown;
    // Called without a character, as from a level script: the action needs only the object's name.
    // The object is already blown up, so its count stays at 2.
    EXPECT_EQ(Call("TriggerBlowUp", {"name=done"}, nullptr), 1);
    EXPECT_EQ(done->hitsLeft, 2);
}

TEST_F(MagicActionsTest, PaintingShootBoltWaitsForItsThreeInputsThenFinishes) {
    gizmos->Add(2, "portrait", new GizmoPainting());
    // "targetplayer=1" matches the number given here, unlike "player=1" of "TakeOver", which
    // matches number 0.
    MakePlayer(&chars[3], 1);
    struct Case {
        const char* what;
        std::initializer_list<const char*> words;
        GameObject* script;
        int32_t result;
    } cases[] = {
        {"no painting", {"painting=nothing", "targetplayer=1"}, own, 0},
        {"no target", {"painting=portrait", "targetplayer=7"}, own, 0},
        {"no source", {"painting=portrait", "sourceobject=Nobody", "targetplayer=1"}, own, 0},
        {"a level script's line", {"painting=portrait", "targetplayer=1"}, nullptr, 0},
        {"all three", {"painting=portrait", "targetplayer=1"}, own, 1},
        {"a named target", {"painting portrait", "targetobject Hero"}, own, 1},
    };
    // The target of the last case, found by its type's name. That case also writes its words with
    // a space in place of "=", which is accepted too.
    Char(9, 2, {0.0f, 1.0f, 5.0f});
    for (const Case& c : cases)
        for (int32_t first : {1, 0})
            EXPECT_EQ(Call("PaintingShootBolt", c.words, c.script, first), c.result) << c.what;
}

}  // namespace
